/*
 * Turns bytes into hex text or a QVariant and back. Reading differs in strictness: hex text that
 * breaks off at a bad digit still counts as read, while a variant list with one unfit item raises
 * KzError and gives nothing.
 */
#include "common/util/KzStreamUtils.h"

#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

#include <QVariantList>

QString StreamToHex(const QByteArray &stream)
{
    return QString::fromLatin1(stream.toHex().toUpper());
}

namespace {
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}
} // namespace

bool HexToStream(const QString &text, QByteArray *stream)
{
    if (text.isEmpty() || stream == nullptr)
        return false;
    const qsizetype count = text.size() / 2;
    // Sizes and clears the whole result first, so that a stop at a bad pair leaves zeros behind
    // it: "41G042" gives the bytes 41 00 00.
    stream->fill('\0', count);
    for (qsizetype i = 0; i < count; ++i) {
        const int high = hexValue(text.at(2 * i));
        const int low = hexValue(text.at(2 * i + 1));
        if (high < 0 || low < 0)
            break;
        (*stream)[i] = static_cast<char>(high * 16 + low);
    }
    return true;
}

QVariant BytesToVariant(const QByteArray &bytes)
{
    return QVariant(bytes);
}

QByteArray VariantToBytes(const QVariant &value)
{
    if (kzIsNull(value))
        return QByteArray();
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList items = value.toList();
        QByteArray bytes;
        bytes.reserve(items.size());
        for (const QVariant &item : items) {
            bool ok = false;
            const int byte = item.toInt(&ok);
            // Checked before the cast to char, which would turn 256 into 0 without notice.
            if (!ok || byte < 0 || byte > 255)
                throw KzError(QStringLiteral("变体数组中含有非字节的值"));
            bytes.append(static_cast<char>(byte));
        }
        return bytes;
    }
    throw KzError(QStringLiteral("该值不是字节数组"));
}
