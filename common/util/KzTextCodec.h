#pragma once

#include <QByteArray>
#include <QString>

// Bytes in a Windows code page (936 GBK, 950 Big5, 1251, 1252, 65001 UTF-8 ...)
// as text. Code pages are decoded through ICU; a code page that this system
// cannot decode is read as Latin-1 so that no byte is lost.
QString CodePageToWide(const QByteArray &bytes, int codePage);

// Decodes one RFC 2047 encoded word ("=?charset?B|Q?...?=") with the text
// around it. Big5 words are converted to the system's 8-bit encoding (UTF-8
// here); other character sets are left as bytes. A word that is not encoded,
// or whose Base64 is damaged, comes back unchanged.
QByteArray DecodeMimeWord(const QByteArray &word);
// Decodes every encoded word of a header split at blanks; the pieces are joined
// without separators. A header without "=?" followed by "?=" comes back unchanged.
QByteArray DecodeMimeHeader(const QByteArray &header);
