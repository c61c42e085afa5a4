/*
 * Decodes bytes of numbered code pages and the encoded words of mail headers. A header is cut at
 * blanks and each piece decoded by itself into bytes, which keep their character set unless the
 * piece names Big5; only then does the word decoder go through the code page routine. Input that
 * cannot be decoded is mostly handed on as it came rather than reported as an error.
 */
#include "common/util/KzTextCodec.h"

#include "common/util/KzUtils.h"

#include <QByteArrayList>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtDebug>

namespace {

QByteArray codePageName(int codePage)
{
    switch (codePage) {
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 20127: return "US-ASCII";
    case 936: return "GBK";
    case 54936: return "GB18030";
    case 950: return "Big5";
    case 932: return "Shift_JIS";
    case 949: return "windows-949";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    default: break;
    }
    // The last digit is the part number of the standard: 28592 gives ISO-8859-2.
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    if (codePage == 874 || (codePage >= 1250 && codePage <= 1258))
        return "windows-" + QByteArray::number(codePage);
    return "cp" + QByteArray::number(codePage);
}

} // namespace

QString CodePageToWide(const QByteArray &bytes, int codePage)
{
    QStringDecoder decoder(codePageName(codePage).constData());
    if (!decoder.isValid()) {
        qWarning("CodePageToWide: code page %d is not available, reading the bytes as Latin-1", codePage);
        return QString::fromLatin1(bytes);
    }
    return decoder.decode(bytes);
}

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "Q" encoding: "_" is a blank, "=" and two upper-case hex digits a byte.
QByteArray decodeQ(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '_') {
            out.append(' ');
        } else if (c == '=' && i + 2 < text.size() && hexDigit(text.at(i + 1)) >= 0 && hexDigit(text.at(i + 2)) >= 0) {
            out.append(static_cast<char>(hexDigit(text.at(i + 1)) * 16 + hexDigit(text.at(i + 2))));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace

QByteArray DecodeMimeWord(const QByteArray &word)
{
    const qsizetype open = word.indexOf("=?");
    const qsizetype close = word.lastIndexOf("?=");
    // The last test rejects "=?=", where both marks share one question mark and the length below
    // would be negative.
    if (open < 0 || close <= 0 || close < open + 2)
        return word;

    // For "=?utf-8?B?QUI=?=" this gives "utf-8?B?QUI=", then "B?QUI=" once the character set is
    // cut off; the first character picks the encoding and the text from index 2, "QUI=", decodes
    // to "AB".
    QByteArray inner = word.mid(open + 2, close - open - 2);
    const qsizetype charsetEnd = inner.indexOf('?');
    inner = charsetEnd < 0 ? QByteArray() : inner.mid(charsetEnd + 1);
    if (inner.isEmpty())
        return word;
    const char encoding = inner.at(0);
    const QByteArray encoded = inner.mid(2);

    QByteArray decoded;
    if (encoding == 'B' || encoding == 'b') {
        const auto result = QByteArray::fromBase64Encoding(
            encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return word;
        decoded = result.decoded;
    } else if (encoding == 'Q' || encoding == 'q') {
        decoded = decodeQ(encoded);
    }

    QByteArray result = word.left(open) + decoded + word.mid(close + 2, 999);

    // Cuts through the first "-" of the whole result. Without a "-" indexOf gives -1, so mid(0)
    // keeps everything.
    const qsizetype spam = result.indexOf("***SPAM***");
    if (spam >= 0)
        result = result.mid(result.indexOf('-') + 1);

    if (word.toLower().contains("big5"))
        result = QStringEncoder(QStringConverter::System).encode(CodePageToWide(result, 950));
    return result;
}

QByteArray DecodeMimeHeader(const QByteArray &header)
{
    const qsizetype open = header.indexOf("=?");
    if (open < 0 || header.indexOf("?=", open + 2) < 0)
        return header;
    QByteArray result;
    // Latin-1 maps each byte to one character and back, so raw 8-bit bytes survive the trip
    // through QString. Blanks between pieces are lost; a blank inside a Q word is written "_" and
    // is therefore kept.
    for (const QString &piece : SplitToArray(QStringLiteral(" "), QString::fromLatin1(header)))
        result += DecodeMimeWord(piece.toLatin1());
    return result;
}
