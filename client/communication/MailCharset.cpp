/*
 * Turns raw mail bytes into text in layers. DecodeHeader unfolds a header value and cuts it into
 * encoded words and the stretches between them; each word goes through DecodeWordBytes for its
 * bytes and then CharsetBytesToText for its characters, and control characters are blanked last.
 * CharsetBytesToText picks a decoder from the charset text and falls back to GB18030 when iconv
 * does not know the code page. In between, header bytes travel as Latin-1 text, one character per
 * byte, so they can be searched as text and turned back into the same bytes.
 */
#include "client/communication/MailCharset.h"

#include <QRegularExpression>

#include <optional>

#include <cerrno>
#include <iconv.h>

namespace KzMailCharset {

namespace {

// The bytes through glibc's iconv into UTF-8; a byte it cannot read (or a
// sequence cut at the end) becomes U+FFFD and reading goes on behind it.
// Null when iconv does not know the code page.
std::optional<QString> throughIconv(const char *codePage, const QByteArray &bytes)
{
    iconv_t cd = iconv_open("UTF-8", codePage);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    QByteArray out;
    out.reserve(bytes.size() * 2 + 16);
    char buffer[4096];
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    // Each round fills at most one buffer. iconv moves `in` and `inLeft` past what it converted
    // even when it stops early, so the next round starts where this one stopped. Read as GB18030,
    // the bytes 41 FF 42 give "A", then U+FFFD for FF, then "B".
    while (inLeft > 0) {
        char *o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, qsizetype(o - buffer));
        if (r != size_t(-1))
            continue;
        // The buffer was full, not the input bad: what was converted is already in `out`, so the
        // next round goes on with an empty buffer.
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: one unreadable byte.
        out.append("\xEF\xBF\xBD");
        ++in;
        --inLeft;
        // Back to the initial state, so the bytes behind the bad one are not read in a shift state
        // left over from before it.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char *o = buffer;
    size_t oLeft = sizeof buffer;
    // A call without input writes out what the converter still holds back at the end of the text,
    // so it must come before iconv_close.
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    out.append(buffer, qsizetype(o - buffer));
    iconv_close(cd);
    return QString::fromUtf8(out);
}

// GB2312 and GBK are subsets of GB18030, so one decoder reads all three (and
// ASCII) and keeps the euro sign, emoji and every other four-byte character.
QString gb18030(const QByteArray &bytes)
{
    // Latin-1 is the last resort when iconv offers no GB18030: it has a character for each byte
    // value and cannot fail.
    return throughIconv("GB18030", bytes).value_or(QString::fromLatin1(bytes));
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The 6-bit value of a base64 character, or -1 for one outside the alphabet, which includes the
// padding "=".
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

const QString kSpamTag = QStringLiteral("***SPAM***");

} // namespace

int WindowsCodePage(const QString &charset)
{
    const QString lower = charset.toLower();
    const qsizetype at = lower.indexOf(QStringLiteral("windows-"));
    if (at < 0)
        return -1;
    const QString rest = lower.mid(at + 8);
    // Five characters serve five-digit pages; four serve a four-digit page with more text behind
    // it. For "windows-1252; format=flowed" the first try reads "1252;" and fails, the second
    // reads 1252.
    for (int width : {5, 4}) {
        bool ok = false;
        const int number = rest.left(width).toInt(&ok);
        if (ok)
            return number;
    }
    return -1;
}

QString CharsetBytesToText(const QString &charset, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    const QString lower = charset.toLower();
    if (lower.contains(QStringLiteral("utf-8")))
        return QString::fromUtf8(bytes);
    if (lower.contains(QStringLiteral("utf-7")))
        return throughIconv("UTF-7", bytes).value_or(gb18030(bytes));
    if (lower.contains(QStringLiteral("big5")))
        return throughIconv("CP950", bytes).value_or(gb18030(bytes));
    if (lower.contains(QStringLiteral("windows-"))) {
        const int page = WindowsCodePage(lower);
        // Without a usable number, or with a page iconv does not know, control falls through to
        // GB18030 below.
        if (page > 0) {
            const QByteArray name = "CP" + QByteArray::number(page);
            if (std::optional<QString> text = throughIconv(name.constData(), bytes))
                return *text;
        }
    }
    return gb18030(bytes);
}

QByteArray DecodeWordBytes(QChar encoding, const QByteArray &text)
{
    const char letter = char(encoding.toUpper().toLatin1());
    QByteArray out;
    if (letter == 'B') {
        // Declared outside the loop on purpose of the rule in the header: a character without a
        // value leaves its place as the group before set it, or 0 in the first group.
        int slot[4] = {0, 0, 0, 0};
        for (qsizetype at = 0; at + 4 <= text.size(); at += 4) {
            const char *group = text.constData() + at;
            for (int j = 0; j < 4; ++j) {
                const int value = base64Value(group[j]);
                if (value >= 0)
                    slot[j] = value;
            }
            if (group[0] == '=')
                continue;
            // Four 6-bit values make 24 bits, cut into three bytes. "SGk=" gives 18, 6 and 36, so
            // the first two bytes are 48 and 69 hex, "Hi"; the "=" in the last place then ends the
            // group before a leftover value there can become a byte.
            const int bits = (slot[0] << 18) | (slot[1] << 12) | (slot[2] << 6) | slot[3];
            out.append(char((bits >> 16) & 0xFF));
            if (group[2] == '=')
                continue;
            out.append(char((bits >> 8) & 0xFF));
            if (group[3] == '=')
                continue;
            out.append(char(bits & 0xFF));
        }
        return out;
    }
    if (letter == 'Q') {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text.at(i);
            if (c == '_') {
                out.append(' ');
            } else if (c == '=' && i + 2 < text.size() && hexValue(text.at(i + 1)) >= 0
                       && hexValue(text.at(i + 2)) >= 0) {
                // "=E4" gives 14 * 16 + 4 = 228 as one byte; the loop's own step passes the "="
                // and this one the two digits. A "=" without two hex digits behind it is kept as
                // it stands.
                out.append(char(hexValue(text.at(i + 1)) * 16 + hexValue(text.at(i + 2))));
                i += 2;
            } else {
                out.append(c);
            }
        }
        return out;
    }
    return out;
}

namespace {

// A decoded header is one line of text: a control character it came to hold
// (a line break inside an encoded word) becomes a blank, so that it can
// never end a line of a protocol or a header it is written into.
QString withoutControls(QString text)
{
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

QString decodeHeaderWords(const QByteArray &rawValue, const QString &plainCharset)
{
    // An encoded word: no blank and no "?" inside its parts.
    static const QRegularExpression word(QStringLiteral("=\\?([^?\\s]*)\\?([^?\\s])\\?([^?\\s]*)\\?="));
    // Folded lines are one line.
    QByteArray value = rawValue;
    value.replace("\r\n", "\n");
    static const QRegularExpression fold(QStringLiteral("\\n[ \\t]"));
    // A line break with a blank or tab behind it becomes one blank, and any other "\n" goes. A
    // lone "\r" passes through here and is blanked later by withoutControls.
    const QString latin = QString::fromLatin1(value).replace(fold, QStringLiteral(" ")).remove(QLatin1Char('\n'));

    QRegularExpressionMatchIterator it = word.globalMatch(latin);
    if (!it.hasNext())
        return CharsetBytesToText(plainCharset, latin.toLatin1());
    // The test covers the whole value, so a charset name inside an encoded word is enough to have
    // the text around the words read as UTF-8.
    const QString plain = latin.toLower().contains(QStringLiteral("utf-8")) ? QStringLiteral("utf-8") : QString();

    QString out;
    qsizetype last = 0;
    bool previousWasWord = false;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // For "=?utf-8?B?SGk=?= =?utf-8?Q?_you?=" this is a single blank after a word, so it is
        // dropped and the result is "Hi you", its blank coming from the "_". Blanks before the
        // first word are kept, as previousWasWord is still false.
        const QString between = latin.mid(last, m.capturedStart() - last);
        // Blanks alone between two encoded words belong to neither.
        if (!(previousWasWord && between.trimmed().isEmpty()))
            out += CharsetBytesToText(plain, between.toLatin1());
        const QString charset = m.captured(1);
        const QByteArray bytes = DecodeWordBytes(m.captured(2).at(0), m.captured(3).toLatin1());
        QString decoded = CharsetBytesToText(charset, bytes);
        const qsizetype tag = decoded.indexOf(kSpamTag);
        if (tag >= 0) {
            // The search for the dash starts at the tag, so earlier dashes do not count, and text
            // before the tag goes too: "***SPAM***5-Offer" becomes "Offer". Without a dash behind
            // the tag the word stays whole.
            const qsizetype dash = decoded.indexOf(QLatin1Char('-'), tag);
            if (dash >= 0)
                decoded = decoded.mid(dash + 1);
        }
        out += decoded;
        last = m.capturedEnd();
        previousWasWord = true;
    }
    out += CharsetBytesToText(plain, latin.mid(last).toLatin1());
    return out;
}

} // namespace

QString DecodeHeader(const QByteArray &rawValue, const QString &plainCharset)
{
    return withoutControls(decodeHeaderWords(rawValue, plainCharset));
}

QString CharsetOfContentType(const QByteArray &contentType)
{
    // The value ends at a quote, a semicolon or white space, so both charset=GB2312 and
    // charset="GB2312"; format=flowed give "gb2312".
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charset.match(QString::fromLatin1(contentType));
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

} // namespace KzMailCharset
