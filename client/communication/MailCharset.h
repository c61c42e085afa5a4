#pragma once

#include <QByteArray>
#include <QString>

// How received mail text becomes Unicode. Pure functions with no state kept
// between calls, so receive threads of several accounts decode side by side.
//
// The charset rule is one table, tested by substring of the lowercased
// charset text (a whole Content-Type value may stand for the name):
//   "utf-8" → UTF-8, "utf-7" → UTF-7, "big5" → code page 950,
//   "windows-NNN" → that Windows code page, anything else → GB18030
// (GB2312 and GBK are subsets of it, and so is ASCII).
// A byte the charset cannot read becomes U+FFFD; the rest of the text stays.
namespace KzMailCharset {

// The number after "windows-" (five characters tried, then four), or -1.
int WindowsCodePage(const QString &charset);

// The bytes as text by the table above.
QString CharsetBytesToText(const QString &charset, const QByteArray &bytes);

// The bytes an encoded word's text stands for: "B" (base64, a character
// outside the alphabet keeping the value its place had) or "Q"; lower-case
// letters are taken as their upper-case forms. Empty for another letter.
QByteArray DecodeWordBytes(QChar encoding, const QByteArray &text);

// A header value with its encoded words (=?charset?B|Q?text?=) decoded, each
// by its own charset. The bytes outside encoded words are read by
// `plainCharset`; when the value holds an encoded word, by UTF-8 if the value
// names utf-8 and by GB18030 otherwise. Blanks between two adjacent encoded words
// go; every other blank stays. A word whose text carries the "***SPAM***" tag
// keeps only what follows the tag's first "-". The text holds no control
// characters: each one (a line break an encoded word decoded to) is a blank.
QString DecodeHeader(const QByteArray &rawValue, const QString &plainCharset);

// The charset parameter of a Content-Type value ("" when it names none).
QString CharsetOfContentType(const QByteArray &contentType);

} // namespace KzMailCharset
