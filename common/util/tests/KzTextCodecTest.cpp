/*
 * Checks the decoding of code-page bytes to text and of MIME encoded words to bytes.
 * DecodeMimeWord handles one word with the text around it, and DecodeMimeHeader deals with a
 * header holding several. Both mostly return bytes in the word's own charset, so turning them into
 * text is a separate step such as CodePageToWide.
 */
#include "common/util/KzTextCodec.h"

#include <gtest/gtest.h>

TEST(KzTextCodec, CodePageToWideDecodesChineseAndWesternPages)
{
    // The first three rows spell the same two characters in different bytes, so ignoring the page
    // number would fail.
    const struct
    {
        QByteArray bytes;
        int codePage;
        const char16_t *expected;
    } cases[] = {
        {"\xd6\xd0\xce\xc4", 936, u"中文"},
        {"\xa4\xa4\xa4\xe5", 950, u"中文"},
        {"\xe4\xb8\xad\xe6\x96\x87", 65001, u"中文"},
        {"caf\xe9", 1252, u"café"},
        {"\xcf\xf0\xe8\xe2\xe5\xf2", 1251, u"Привет"},
        {"abc", 20127, u"abc"},
        {"\xe9", 987654, u"é"}, // an unknown code page keeps every byte (Latin-1)
    };
    for (const auto &c : cases)
        EXPECT_EQ(CodePageToWide(c.bytes, c.codePage), QString::fromUtf16(c.expected)) << c.codePage;
}

TEST(KzTextCodec, DecodeMimeWord)
{
    // The gb2312 row yields D6 D0 CE C4, the same bytes that CodePageToWide reads under page 936.
    // In Q encoding "_" stands for a blank and "=C3" for one byte.
    const struct
    {
        QByteArray word;
        QByteArray expected;
    } cases[] = {
        {"plain", "plain"},
        {"=?gb2312?B?1tDOxA==?=", "\xd6\xd0\xce\xc4"}, // other charsets stay bytes
        {"=?utf-8?Q?caf=C3=A9_au_lait?=", "caf\xc3\xa9 au lait"},
        {"<=?us-ascii?Q?a=3Db?=>", "<a=b>"},                    // text around the word kept
        {"=?iso-8859-1?Q?=e9?=", "=e9"},                        // lower-case hex is no byte
        {"=?x?X?abc?=", ""},                                    // unknown encoding: nothing
        {"=?gb2312?B?not*base64?=", "=?gb2312?B?not*base64?="}, // damaged Base64: unchanged
        {"=?"
         "?=",
         "=?"
         "?="},
        {"?=abc=?", "?=abc=?"},
        {"=?big5?B?pKSk5Q==?=", "\xe4\xb8\xad\xe6\x96\x87"}, // Big5 becomes UTF-8
        {"=?utf-8?Q?***SPAM***_x-real?=", "real"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeMimeWord(c.word), c.expected) << c.word.constData();
}

TEST(KzTextCodec, DecodeMimeWordKeepsAtMost999CharactersAfterTheWord)
{
    // 1500 is well past the limit; the result is the decoded "a" plus 999 characters.
    const QByteArray tail(1500, 'x');
    EXPECT_EQ(DecodeMimeWord("=?utf-8?Q?a?=" + tail), "a" + tail.left(999));
}

TEST(KzTextCodec, DecodeMimeHeader)
{
    // Blanks next to an encoded word are dropped, even towards plain text: "Re: " loses its blank
    // before the decoded part.
    const struct
    {
        QByteArray header;
        QByteArray expected;
    } cases[] = {
        {"Hello world", "Hello world"}, // nothing encoded: unchanged
        {"=? only", "=? only"},
        {"Re: =?utf-8?B?5Lit5paH?= mail", "Re:\xe4\xb8\xad\xe6\x96\x87mail"},
        {"=?utf-8?Q?a?= =?utf-8?Q?b?=", "ab"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeMimeHeader(c.header), c.expected) << c.header.constData();
}
