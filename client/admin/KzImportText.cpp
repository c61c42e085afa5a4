#include "client/admin/KzImportText.h"

#include <QStringDecoder>

#include <charconv>
#include <cmath>

QString kzImportNumberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString out = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (out == QLatin1String("-0"))
        out = QStringLiteral("0");
    return out;
}

bool kzAcceptableSourceText(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7F)
            return false;
    }
    return true;
}

namespace {

// The bytes in one set; ok false when they are not valid in it.
KzSourceText decodeIn(QStringDecoder &decoder, QByteArrayView bytes)
{
    KzSourceText out;
    out.text = decoder.decode(bytes);
    out.ok = !decoder.hasError();
    return out;
}

} // namespace

bool kzKnownCharset(const QString &charset)
{
    if (charset.trimmed().isEmpty())
        return true;
    return QStringDecoder(charset.trimmed().toLatin1().constData()).isValid();
}

KzSourceText kzDecodeSourceText(QByteArrayView bytes, const QString &charset)
{
    KzSourceText out;
    const QString name = charset.trimmed();
    if (name.isEmpty()) {
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        out = decodeIn(utf8, bytes);
        if (!out.ok) {
            QStringDecoder gb("GB18030", QStringConverter::Flag::Stateless);
            out = gb.isValid() ? decodeIn(gb, bytes) : KzSourceText{QString(), false};
        }
    } else {
        QStringDecoder decoder(name.toLatin1().constData(), QStringConverter::Flag::Stateless);
        out = decoder.isValid() ? decodeIn(decoder, bytes) : KzSourceText{QString(), false};
    }
    if (out.ok && !kzAcceptableSourceText(out.text))
        out.ok = false;
    if (!out.ok)
        out.text.clear();
    return out;
}
