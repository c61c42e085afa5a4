/*
 * Copies the text one UTF-16 unit at a time, leaving out what a receiver must not get. A surrogate
 * pair is taken as a whole, so both halves survive or neither does.
 */
#include "server/KzMessageText.h"

namespace {

bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString kzCleanInstantMessage(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                clean.append(text.at(i));
                clean.append(text.at(++i));
            }
            continue;
        }
        if (QChar::isLowSurrogate(c) || isBidiControl(c) || c == 0x7F)
            continue;
        // "a\r\nb\rc" becomes "a\nb\nc": the LF after a CR is skipped, so one line end does not
        // turn into two.
        if (c == u'\r') {
            clean.append(u'\n');
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            continue;
        }
        if (c < 0x20 && c != u'\n' && c != u'\t')
            continue;
        clean.append(text.at(i));
    }
    return clean;
}
