#pragma once

#include <QString>

// Stored passwords: salted PBKDF2-SHA256, written as
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
QString kzHashPassword(const QString &password);
// False for a wrong password and for a stored text that is not such a hash.
bool kzVerifyPassword(const QString &password, const QString &stored);
