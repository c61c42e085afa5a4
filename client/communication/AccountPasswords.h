#pragma once

#include <QString>

// The passwords of the mail and note accounts as stored: sealed under the
// key file of the data folder (the one that seals UserConfig.kz's
// passwords), so a copied database gives none away.

// The password sealed; an empty or already sealed one as it is.
QString kzSealAccountPassword(const QString &plain);
// The stored password opened; one stored in clear as it is, and an empty
// text when the key cannot open it (another data folder's key).
QString kzUnsealAccountPassword(const QString &stored);
