/*
 * Turns passwords into salted hashes and checks a login against them. Scheme, iteration count,
 * salt and hash share one text, so a check derives with the stored values, and texts made with
 * another count still verify. For saves, the passwords in a delta are replaced by such texts in
 * place.
 */
#include "common/engine/PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "common/engine/KzPbkdf2.h"
#include "common/packet/DataPacket.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

namespace {

constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
const QLatin1String kScheme("pbkdf2-sha256");

QByteArray derive(const QString &password, const QByteArray &salt, int iterations, int length)
{
    return kzPbkdf2Sha256(password.toUtf8(), salt, iterations, length);
}

} // namespace

QString kzHashPassword(const QString &password)
{
    return kzHashPassword(password, kIterations);
}

QString kzHashPassword(const QString &password, int iterations)
{
    // A fresh random salt per call gives equal passwords different stored texts.
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        throw KzError(QStringLiteral("密码加密失败！"));
    const QByteArray hash = derive(password, salt, iterations, kHashBytes);
    // Base64 never contains '$', so the check's split finds exactly four parts.
    return QStringList{kScheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join(u'$');
}

void kzPreparePasswordChecks()
{
    // One round of the same derivation: the library is loaded and bound by
    // its first call.
    const QByteArray salt(kSaltBytes, '\0');
    const QByteArray hash = derive(QString(), salt, 1, kHashBytes);
    Q_UNUSED(hash);
}

bool kzVerifyPassword(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    // The count comes from the stored text, so this range bounds the time one check can take.
    if (!ok || iterations < 1 || iterations > 10000000)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto expected =
        QByteArray::fromBase64Encoding(parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !expected || salt.decoded.isEmpty() || expected.decoded.size() < 16 || expected.decoded.size() > 64)
        return false;
    try {
        const QByteArray actual = derive(password, salt.decoded, iterations, int(expected.decoded.size()));
        // The comparison takes the same time wherever the first difference lies; both sides have
        // equal length because the derivation was asked for the expected size.
        return CRYPTO_memcmp(actual.constData(), expected.decoded.constData(), size_t(actual.size())) == 0;
    } catch (const KzError &) {
        return false;
    }
}

bool kzIsPasswordColumn(const QString &name)
{
    return name.compare(kzUserRightPasswordColumn, Qt::CaseInsensitive) == 0;
}

void kzHashDeltaPasswords(KzDeltaPacket &delta)
{
    for (int f = 0; f < delta.fields.size(); ++f) {
        if (!kzIsPasswordColumn(delta.fields[f].name))
            continue;
        for (KzDeltaRow &row : delta.rows) {
            if (row.status != KzUpdateStatus::Inserted && row.status != KzUpdateStatus::Modified)
                continue;
            if (!row.isAssigned(f) || f >= row.values.size() || kzIsNull(row.values[f]))
                continue;
            // Nothing here recognises a value that is already hashed: a second pass over the same
            // delta would hash the hash, and the password would no longer verify. Call this once
            // per delta.
            row.values[f] = kzHashPassword(row.values[f].toString());
        }
    }
}
