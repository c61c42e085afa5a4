// The decoding of received mail text: the charset table, encoded words in
// headers with their blanks, the spam tag and bytes a charset cannot read.
#include <gtest/gtest.h>

#include "client/communication/MailCharset.h"
#include "client/communication/tests/Utf8Text.h"

using namespace KzMailCharset;

namespace {

} // namespace

TEST(CharsetTable, WindowsCodePageReadsTheNumberAfterTheName)
{
    struct Case
    {
        const char *charset;
        int page;
    };
    const Case cases[] = {
        {"windows-1252", 1252},
        {"windows-874", 874},
        {"windows-1252;", 1252},
        {"WINDOWS-1251", 1251},
        {"text/plain; charset=\"windows-1251\"", 1251},
        {"windows-abc", -1},
        {"gbk", -1},
        {"", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowsCodePage(QString::fromLatin1(c.charset)), c.page) << c.charset;
}

TEST(CharsetTable, BytesBecomeTextByTheFirstNameTheCharsetContains)
{
    struct Case
    {
        const char *charset;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"utf-8", "\xe4\xb8\xad\xe6\x96\x87", u("中文")},
        {"text/html; charset=UTF-8", "\xe4\xb8\xad", u("中")},
        {"gb2312", "\xd6\xd0\xce\xc4", u("中文")},
        {"gb18030", "\xd6\xd0\xce\xc4", u("中文")},
        // Every gb* label (and no label) reads through GB18030: the euro
        // sign and the four-byte characters survive.
        {"gb18030", "\xa2\xe3\x94\x39\xfc\x36\xd6\xd0", u("€😀中")},
        {"GB2312", "\xa2\xe3\x94\x39\xfc\x36", u("€😀")},
        {"gbk", "\x94\x39\xfc\x36\xa2\xe3", u("😀€")},
        {"", "\x94\x39\xfc\x36", u("😀")},
        {"", "\xd6\xd0\xce\xc4", u("中文")},
        {"us-ascii", "plain", u("plain")},
        {"big5", "\xa4\xa4\xa4\xe5", u("中文")},
        {"utf-7", "+Ti1lhw-", u("中文")},
        {"WINDOWS-1251", "\xcf\xf0\xe8", u("При")},
        {"windows-1251", "\xcf\xf0\xe8", u("При")},
        {"text/plain; charset=windows-1251", "\xcf\xf0\xe8", u("При")},
        // No number after the name: the bytes are read as GBK.
        {"windows-abc", "\xd6\xd0", u("中")},
        // A byte the charset cannot read is marked; the rest stays.
        {"utf-8",
         "ab\xff"
         "cd",
         u("ab\xef\xbf\xbd"
           "cd")},
        {"gbk", "ab\xff", u("ab\xef\xbf\xbd")},
        {"big5", "\xa4\xa4\xff\xa4\xe5",
         u("中\xef\xbf\xbd"
           "文")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CharsetBytesToText(QString::fromLatin1(c.charset), c.bytes), c.text) << c.charset;
}

TEST(CharsetHeaders, EncodedWordsAreDecodedEachByItsOwnCharset)
{
    struct Case
    {
        QByteArray raw;
        const char *mailCharset;
        QString text;
    };
    const Case cases[] = {
        {"=?gb2312?B?1tDOxA==?=", "", u("中文")},
        {"=?gb2312?B?ouOUOfw2?=", "", u("€😀")},
        // The blank after a plain word stays.
        {"Re: =?utf-8?B?5Lit5paH?=", "", u("Re: 中文")},
        {"Re:  Fwd: =?utf-8?B?5Lit?=", "", u("Re:  Fwd: 中")},
        {"=?big5?Q?=A4=A4=A4=E5?=", "", u("中文")},
        {"=?utf-8?B?KioqU1BBTSoqKiAtIOeJueS7tw==?=", "", u(" 特价")},
        {"=?windows-1251?B?z/Do?=", "", u("При")},
        {"=?WINDOWS-1251?Q?=CF=F0=E8?=", "", u("При")},
        // Blanks between two adjacent encoded words go, also across a fold.
        {"=?utf-8?B?5Lit?= =?utf-8?B?5paH?=", "", u("中文")},
        {"=?utf-8?B?5Lit?=\r\n =?utf-8?B?5paH?=", "", u("中文")},
        {"=?utf-8?B?5Lit?= and =?utf-8?B?5paH?=", "", u("中 and 文")},
        {"=?utf-8?b?5Lit5paH?=", "", u("中文")},
        {"=?utf-8?Q?a_b=e4=b8=ad?=", "", u("a b中")},
        // A character outside the alphabet keeps the value its place had.
        {"=?utf-8?B?5Lit*paH?=", "", u("中文")},
        // An unknown letter decodes to nothing between the plain text.
        {"x =?utf-8?X?abc?= y", "", u("x  y")},
        // Not an encoded word: read as plain text.
        {"=?utf-8?B?5Lit", "", u("=?utf-8?B?5Lit")},
        // Without encoded words the bytes follow the mail's charset.
        {"\xd6\xd0\xce\xc4", "gb2312", u("中文")},
        {"\xe4\xb8\xad\xe6\x96\x87", "utf-8", u("中文")},
        {"Hello  world", "", u("Hello  world")},
        // Raw UTF-8 beside an encoded word of a value that names utf-8.
        {"\xe4\xb8\xad =?utf-8?B?5paH?=", "", u("中 文")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeHeader(c.raw, QString::fromLatin1(c.mailCharset)), c.text) << c.raw.constData();
}

TEST(CharsetHeaders, LongTextBehindAWordIsKeptWhole)
{
    const QByteArray tail(1500, 'x');
    EXPECT_EQ(DecodeHeader("=?utf-8?B?5Lit?=" + tail, QString()), u("中") + QString::fromLatin1(tail));
}

TEST(CharsetHeaders, CharsetOfAContentTypeValue)
{
    EXPECT_EQ(CharsetOfContentType("text/plain; charset=\"GB2312\""), QStringLiteral("gb2312"));
    EXPECT_EQ(CharsetOfContentType("text/plain;\r\n\tcharset=utf-8; format=flowed"), QStringLiteral("utf-8"));
    EXPECT_EQ(CharsetOfContentType("multipart/mixed; boundary=x"), QString());
}

// A decoded header is one line of text: the control characters an encoded
// word (or the raw value) holds become blanks, so that a line break decoded
// from a sender's header can never end a protocol line it is written into.
TEST(CharsetHeaders, ControlCharactersOfADecodedHeaderBecomeBlanks)
{
    auto word = [](const QByteArray &charset, const QByteArray &bytes) {
        return "=?" + charset + "?B?" + bytes.toBase64() + "?=";
    };
    struct Case
    {
        QByteArray raw;
        QString text;
    };
    const Case cases[] = {
        {word("utf-8", "good@example.com,a@b.c\r\nDATA\r\n.\r\nNOOP"), u("good@example.com,a@b.c  DATA  .  NOOP")},
        {"=?utf-8?Q?a=0D=0Ab?=", u("a  b")},
        {"=?utf-8?Q?a=00b=7Fc?=", u("a b c")},
        {word("gb2312", "\xd6\xd0\n\xce\xc4"), u("中 文")},
        {word("utf-8", "x\xc2\x85y"), u("x y")}, // NEL, a control of its own
        {"plain\x01value", u("plain value")},
        {"tab =?utf-8?Q?=09?=", u("tab  ")},
    };
    for (const Case &c : cases) {
        const QString text = DecodeHeader(c.raw, QString());
        EXPECT_EQ(text, c.text) << c.raw.constData();
        for (const QChar ch : text)
            EXPECT_NE(ch.category(), QChar::Other_Control) << c.raw.constData();
    }
}

// Long Chinese bodies whose text fills the converter's 4,096-byte output
// buffer exactly, one byte short of it, one over, and many times over:
// every character comes through and none is taken for an unreadable byte.
TEST(CharsetTable, LongBodiesThatFillTheOutputBufferComeThroughWhole)
{
    struct Charset
    {
        const char *name;
        QByteArray zhong, wen; // 中, 文
    };
    const Charset charsets[] = {
        {"gb2312", "\xd6\xd0", "\xce\xc4"},
        {"big5", "\xa4\xa4", "\xa4\xe5"},
    };
    for (const Charset &cs : charsets) {
        for (int ascii = 0; ascii <= 2; ++ascii) {
            // Three bytes of UTF-8 a character: the buffer fills at a
            // character's edge for one of the three ASCII prefixes.
            for (int count : {1364, 1365, 1366, 1367, 2730, 2731, 6000}) {
                QByteArray bytes(ascii, 'a');
                QString text(ascii, QLatin1Char('a'));
                for (int i = 0; i < count; ++i) {
                    bytes += i % 2 ? cs.wen : cs.zhong;
                    text += i % 2 ? u("文") : u("中");
                }
                const QString decoded = CharsetBytesToText(QString::fromLatin1(cs.name), bytes);
                EXPECT_EQ(decoded.size(), text.size()) << cs.name << " " << ascii << "+" << count;
                EXPECT_EQ(decoded, text) << cs.name << " " << ascii << "+" << count;
            }
        }
    }
}
