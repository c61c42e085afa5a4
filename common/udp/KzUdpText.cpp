/*
 * Converts text between QString and GBK by way of UTF-8 and one iconv helper, and reports failure
 * instead of substituting characters.
 */
#include "common/udp/KzUdpText.h"

#include "common/types/KzError.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace {

// glibc's iconv holds GBK whether or not Qt was built with ICU.
bool convert(const char *to, const char *from, const QByteArray &in, QByteArray &out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return false;
    // Four bytes for each input byte is ample both ways: a two-byte GBK character takes three in
    // UTF-8. The extra 16 keep the buffer non-empty for empty input.
    std::vector<char> buffer(size_t(in.size()) * 4 + 16);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = buffer.data();
    size_t dstLeft = buffer.size();
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // Stopping at an invalid or cut-off character fails the whole text; no converted part is
    // handed out.
    if (rc == size_t(-1) || srcLeft != 0)
        return false;
    out = QByteArray(buffer.data(), qsizetype(buffer.size() - dstLeft));
    return true;
}

} // namespace

QByteArray kzUdpEncodeTextOr(const QString &text, bool *ok)
{
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    // Lone surrogates become U+FFFD in toUtf8, which GBK cannot hold: refused as well.
    const bool done = convert("GBK", "UTF-8", utf8, out) && QString::fromUtf8(utf8) == text;
    if (ok)
        *ok = done;
    // An empty result is also what empty text gives, so only ok tells failure apart.
    return done ? out : QByteArray();
}

QByteArray kzUdpEncodeText(const QString &text)
{
    bool ok = false;
    QByteArray out = kzUdpEncodeTextOr(text, &ok);
    if (!ok)
        throw KzError(QStringLiteral("文本中含有无法用GBK编码的字符"));
    return out;
}

QString kzUdpDecodeText(const QByteArray &bytes, bool *ok)
{
    QByteArray utf8;
    const bool done = convert("UTF-8", "GBK", bytes, utf8);
    if (ok)
        *ok = done;
    return done ? QString::fromUtf8(utf8) : QString();
}
