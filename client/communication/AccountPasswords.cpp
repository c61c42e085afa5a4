/*
 * Seals and opens single passwords with a key file in the data folder; text that needs no work
 * passes straight through.
 */
#include "client/communication/AccountPasswords.h"

#include <QDir>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientFiles.h"
#include "common/settings/KzSecretBox.h"
#include "common/types/KzError.h"

namespace {

QString keyFile()
{
    return QDir(DM_DataAccessForm->dataFolder()).filePath(QString::fromLatin1(kzUserConfigKeyFileName));
}

} // namespace

QString kzSealAccountPassword(const QString &plain)
{
    // Because a sealed value passes through, sealing the same text again changes nothing.
    if (plain.isEmpty() || KzSecretBox::isSealed(plain))
        return plain;
    return KzSecretBox::openOrCreate(keyFile()).seal(plain);
}

QString kzUnsealAccountPassword(const QString &stored)
{
    if (stored.isEmpty() || !KzSecretBox::isSealed(stored))
        return stored;
    // A KzError from opening the key file or from unsealing ends here as an empty text.
    try {
        return KzSecretBox::open(keyFile()).unseal(stored);
    } catch (const KzError &) {
        return QString();
    }
}
