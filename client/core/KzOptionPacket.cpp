/*
 * Turns a data set's packet into hexadecimal text and back, reporting unreadable text under the
 * caller's error key.
 */
#include "client/core/KzOptionPacket.h"

#include <QRegularExpression>

#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/PacketCodec.h"
#include "common/types/KzError.h"

namespace KzOptionPacket {

QString encode(const KzDataSet &dataSet)
{
    return QString::fromLatin1(kzEncodePacket(dataSet.data()).toHex().toUpper());
}

KzDataPacket decode(const QString &text, const QString &errorKey)
{
    static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    const QString trimmed = text.trimmed();
    // QByteArray::fromHex skips invalid characters silently, so they are refused first. Whole
    // pairs are required: "0AF" fails, "0AFF" passes.
    if (!hex.match(trimmed).hasMatch())
        throw KzError(kzUiText(errorKey));
    try {
        return kzDecodeDataPacket(QByteArray::fromHex(trimmed.toLatin1()));
    } catch (const KzError &) {
        throw KzError(kzUiText(errorKey));
    }
}

} // namespace KzOptionPacket
