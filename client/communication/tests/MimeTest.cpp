// Received mails taken apart: a table of fixture mails and what the user
// sees of each (subject, sender, body, attachments), and parsing on two
// threads at once.
#include <thread>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "client/communication/MailMime.h"
#include "client/communication/tests/Utf8Text.h"

namespace {

// Feeds raw mail bytes to KzMailMime and compares the parsed fields with expected text, mostly row
// by row from tables. MailCase rows pass through parse, and attachmentsOf flattens the parts so
// that a plain list comparison covers names, types and order. The same rows serve the thread test,
// so a row added there is also parsed concurrently. The header-end and unclosed-header tests keep
// their own tables and write each mail to a temporary file, so that parse and parseFile must meet
// the same expectations. The last two tests pin the exact HTML made from plain text and the effect
// of a chosen charset.
struct MailCase
{
    const char *name;
    QByteArray raw;
    QString subject;
    QString from;
    // Matched as a substring, so a row need not spell out the HTML wrapping that a plain text body
    // gets.
    QString body;            // contained in the body
    // In the expected order and complete: an empty list asserts that the mail yields no
    // attachment, not that attachments go unchecked.
    QStringList attachments; // "name:type"
};

// An attachment named logo.png with type 1 becomes "logo.png:1". The rows show 1 for the image
// that the HTML refers to by its Content-ID and 2 for the other parts.
QStringList attachmentsOf(const KzParsedMail &mail)
{
    QStringList out;
    for (const KzMailAttachment &a : mail.attachments)
        out << QStringLiteral("%1:%2").arg(a.name).arg(a.type);
    return out;
}

// clang-format off
const QList<MailCase> &mailCases()
{
    // Built once, on the first call, and only read afterwards, which lets two threads walk it.
    // When adding bytes, note that a \x escape takes every hex digit after it: "ab\xff" "cd" is
    // split so that c and d stay letters. That row expects the one bad byte to come out as U+FFFD,
    // with the text on both sides kept.
    static const QList<MailCase> cases = {
        {"gb2312-word",
         "From: =?gb2312?B?1tDOxA==?= <a@example.com>\r\nSubject: =?gb2312?B?sai827Wl?=\r\n"
         "Content-Type: text/plain; charset=gb2312\r\n\r\n\xd5\xfd\xce\xc4\r\n",
         u("报价单"), u("中文 <a@example.com>"), u("正文"), {}},
        {"re-utf8",
         "From: b@example.com\r\nSubject: Re: =?utf-8?B?5L2g5aW977yM5LiW55WM?=\r\nMIME-Version: 1.0\r\n"
         "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n5q2j5paH\r\n",
         u("Re: 你好，世界"), u("b@example.com"), u("正文"), {}},
        {"big5-q",
         "From: c@example.com\r\nSubject: =?big5?Q?=A4=A4=A4=E5?=\r\nContent-Type: text/plain; charset=big5\r\n\r\n"
         "\xa4\xa4\xa4\xe5\r\n",
         u("中文"), u("c@example.com"), u("中文"), {}},
        {"spam-tag",
         "From: d@example.com\r\nSubject: =?utf-8?B?KioqU1BBTSoqKiAtIOeJueS7tw==?=\r\n\r\nbody\r\n",
         u(" 特价"), u("d@example.com"), u("body"), {}},
        {"windows-1251-upper",
         "From: e@example.com\r\nSubject: =?WINDOWS-1251?B?z/Do?=\r\nContent-Type: text/plain; charset=WINDOWS-1251\r\n"
         "Content-Transfer-Encoding: 8bit\r\n\r\n\xcf\xf0\xe8\r\n",
         u("При"), u("e@example.com"), u("При"), {}},
        {"windows-1251-lower-qp",
         "From: e@example.com\r\nSubject: =?windows-1251?Q?=CF=F0=E8?=\r\nContent-Type: text/plain; charset=windows-1251\r\n"
         "Content-Transfer-Encoding: quoted-printable\r\n\r\n=CF=F0=E8\r\n",
         u("При"), u("e@example.com"), u("При"), {}},
        {"utf8-8bit",
         "From: f@example.com\r\nSubject: s\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
         "Content-Transfer-Encoding: 8bit\r\n\r\n\xe6\xad\xa3\xe6\x96\x87\r\n",
         u("s"), u("f@example.com"), u("正文"), {}},
        {"alternative-html-last",
         "From: g@example.com\r\nSubject: alt\r\nMIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"b1\"\r\n\r\n"
         "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nplain text\r\n"
         "--b1\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\nPHA+5L2g5aW9PC9wPg==\r\n"
         "--b1--\r\n",
         u("alt"), u("g@example.com"), u("<p>你好</p>"), {}},
        {"cid-image-upper",
         "From: h@example.com\r\nSubject: pic\r\nMIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"r\"\r\n\r\n"
         "--r\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<img src=\"CID:Logo01@x\">\r\n"
         "--r\r\nContent-Type: image/png; name=\"logo.png\"\r\nContent-ID: <Logo01@x>\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw==\r\n"
         "--r--\r\n",
         u("pic"), u("h@example.com"), u("<img src=\"logo.png\">"), {u("logo.png:1")}},
        {"nameless-and-path-named",
         "From: i@example.com\r\nSubject: files\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"m\"\r\n\r\n"
         "--m\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nsee files\r\n"
         "--m\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\nAAEC\r\n"
         "--m\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"C:\\\\temp\\\\..\\\\evil.txt\"\r\n\r\nx\r\n"
         "--m\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"../../etc/passwd\"\r\n\r\ny\r\n"
         "--m\r\nContent-Type: text/plain\r\nContent-Disposition: attachment;\r\n filename*=gb2312''%B1%A8%BC%DB%B5%A5.txt\r\n\r\nz\r\n"
         "--m--\r\n",
         u("files"), u("i@example.com"), u("see files"),
         {u("unknown:2"), u("evil.txt:2"), u("passwd:2"), u("报价单.txt:2")}},
        {"rfc2047-file-name",
         "From: i@example.com\r\nSubject: f\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"m\"\r\n\r\n"
         "--m\r\nContent-Type: text/plain\r\n\r\nt\r\n"
         "--m\r\nContent-Type: application/octet-stream; name=\"=?gb2312?B?sai827WlLnR4dA==?=\"\r\n\r\nz\r\n"
         "--m--\r\n",
         u("f"), u("i@example.com"), u("t"), {u("报价单.txt:2")}},
        {"bad-utf8-byte",
         "From: j@example.com\r\nSubject: bad\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nab\xff" "cd\r\n",
         u("bad"), u("j@example.com"), u("ab\xef\xbf\xbd" "cd"), {}},
        {"malformed",
         "From: k@example.com\r\nSubject: broken\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"never\"\r\n\r\n"
         "this text has no part boundary\r\n",
         u("broken"), u("k@example.com"), u("this text has no part boundary"), {}},
    };
    return cases;
}
// clang-format on

} // namespace

TEST(MimeDecode, FixtureMailsShowTheirTextAndParts)
{
    // The checks are EXPECT, not ASSERT, so a failing row does not hide the later ones; the
    // streamed name tells which row failed.
    for (const MailCase &c : mailCases()) {
        const KzParsedMail mail = KzMailMime::parse(c.raw);
        EXPECT_EQ(mail.subject, c.subject) << c.name;
        // The display name is expected decoded in front of the address in angle brackets; a sender
        // without a name is expected as the bare address.
        EXPECT_EQ(mail.from, c.from) << c.name;
        EXPECT_TRUE(mail.body.contains(c.body)) << c.name << ": " << mail.body.toStdString();
        // File names are expected decoded and cut to their last path component: "../../etc/passwd"
        // gives "passwd", and a part without a name gives "unknown". A text/plain part marked as
        // an attachment is listed here too, while the text part that became the body is not.
        EXPECT_EQ(attachmentsOf(mail), c.attachments) << c.name;
    }
}

TEST(MimeDecode, ReceiptPriorityAndDate)
{
    const KzParsedMail mail = KzMailMime::parse(
        "From: a@example.com\r\nSubject: r\r\nX-Priority: 1 (Highest)\r\nDate: Tue, 3 Mar 2026 10:20:30 +0800 (CST)\r\n"
        "Disposition-Notification-To: =?utf-8?B?5Lit5paH?= <back@example.com>\r\n\r\nx\r\n");
    EXPECT_EQ(mail.receiptAddress, QStringLiteral("back@example.com"));
    // The encoded display name of the receipt header is decoded and kept apart from the address.
    EXPECT_EQ(mail.receiptUser, u("中文"));
    // Only the leading number counts; the "(Highest)" after it must not spoil the value.
    EXPECT_EQ(mail.priority, 1);
    // 10:20:30 at +0800 is 02:20:30 UTC. The numeric offset decides and the trailing "(CST)"
    // changes nothing; comparing in UTC keeps the result independent of the machine's time zone.
    EXPECT_EQ(mail.date.toUTC(), QDateTime(QDate(2026, 3, 3), QTime(2, 20, 30), Qt::UTC));
    // A mail without an X-Priority header reports 3.
    EXPECT_EQ(KzMailMime::parse("Subject: x\r\n\r\ny").priority, 3);
}

TEST(MimeDecode, TheSameMailsParseAlikeOnTwoThreads)
{
    // One run yields a string per row and round, 20 times the 13 rows, so 260 strings. Repeating
    // the table keeps both threads parsing long enough to overlap.
    auto parseAll = [] {
        QStringList out;
        for (int round = 0; round < 20; ++round)
            for (const MailCase &c : mailCases()) {
                const KzParsedMail m = KzMailMime::parse(c.raw);
                out << m.subject + m.from + m.body + attachmentsOf(m).join(QLatin1Char(','));
            }
        return out;
    };
    // The reference is parsed on one thread before the others start. It holds two runs because it
    // is compared with the results of both threads joined together.
    const QStringList inRow = parseAll() + parseAll();
    QStringList a, b;
    // Each thread fills only its own list, so the lists need no lock; what the threads share is
    // the constant table and whatever KzMailMime uses inside.
    std::thread one([&] { a = parseAll(); });
    std::thread two([&] { b = parseAll(); });
    // Both joins must come before a and b are read, and a std::thread destroyed while still
    // joinable would end the program.
    one.join();
    two.join();
    EXPECT_EQ(a + b, inRow);
}

// The header block ends at its first empty line, written with CRLF or with
// a bare LF, whichever comes first; a lone "\r" line after a bare LF is no
// end. Read from memory and from a file alike.
TEST(MimeDecode, HeaderBlockEndsAtTheFirstEmptyLineOfEitherForm)
{
    struct HeaderEndCase
    {
        const char *name;
        QByteArray raw;
        QString subject, to, body;
        bool malformed;
        // Rows that leave this out get true; only the lone "\r" row sets it to false, and its body
        // is then not compared at all.
        bool bodyFromHeaderEnd = true; // else GMime's structure decides where the body starts
    };
    // clang-format off
    const QList<HeaderEndCase> cases = {
        {"bare-lf", "Subject: lf\nTo: a@example.com\n\nbody\nTo: not@header\n",
         u("lf"), u("a@example.com"), u("body\nTo: not@header\n"), false},
        {"lf-before-crlf", "Subject: one\r\nTo: a@example.com\n\nTo: b@example.com\r\n\r\nrest\r\n",
         u("one"), u("a@example.com"), u("To: b@example.com\r\n\r\nrest\r\n"), false},
        {"lone-cr-line-is-no-end", "Subject: cr\n\r\nTo: c@example.com\r\n\r\ntext\r\n",
         u("cr"), u("c@example.com"), QString(), false, false},
        {"folded-over-lf", "Subject: =?utf-8?B?5Lit?=\n =?utf-8?B?5paH?=\nTo: d@example.com\n\nx\n",
         u("中文"), u("d@example.com"), u("x\n"), false},
        {"headers-only", "Subject: none\r\nTo: e@example.com\r\n",
         u("none"), u("e@example.com"), QString(), false},
        {"malformed-keeps-lf-body",
         "Subject: m\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"never\"\n\nline one\nline two\n",
         u("m"), QString(), u("line one\nline two\n"), true},
    };
    // clang-format on
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const HeaderEndCase &c : cases) {
        // The row name doubles as the file name, so names must be unique and valid as file names.
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        // Opened without the Text flag, since a translation of line ends would destroy the very
        // difference between LF and CRLF under test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.raw);
        // Closing flushes the buffered bytes to disk; parseFile opens the path on its own and
        // could otherwise read a short file.
        file.close();
        // Both results are held to the same expectations, so the two ways of reading cannot drift
        // apart.
        for (const KzParsedMail &mail : {KzMailMime::parse(c.raw), KzMailMime::parseFile(path)}) {
            EXPECT_EQ(mail.subject, c.subject) << c.name;
            EXPECT_EQ(mail.to, c.to) << c.name;
            // Here the whole body is compared, not a part of it, so a header line leaking in or a
            // lost first line shows up. A mail of headers only must give a truly empty body,
            // without any HTML wrapping.
            if (c.bodyFromHeaderEnd) {
                // A text body is kept as HTML with its lines.
                EXPECT_EQ(mail.body, c.body.isEmpty() ? QString() : KzMailMime::PlainTextToHtml(c.body)) << c.name;
            }
            EXPECT_EQ(mail.malformed, c.malformed) << c.name;
        }
    }
}

// Text after a header block that no empty line closes: the text straight
// after the header lines, a line of blanks or a tab in the empty line's
// place, binary bytes straight after the headers. The body is the text behind
// the header lines; nothing of it is lost. A stray line among header lines
// that an empty line closes is no body (as the structure reads it).
TEST(MimeDecode, TextAfterAnUnclosedHeaderBlockIsTheBody)
{
    // In "html-without-empty-line" the declared text/html must still be honoured, so an escaped
    // "&lt;p&gt;" is forbidden. In "base64-decoding-to-nothing" the text "!!!!" holds no base64
    // character, and the raw text is expected in place of an empty body.
    struct UnclosedCase
    {
        const char *name;
        QByteArray raw;
        QString subject;
        // Strings that contain "<br>\n" also prove that the recovered text went through the plain
        // text conversion with its line order kept.
        QStringList inBody; // each contained in the body
        // Empty means nothing is forbidden. For the line of blanks it is "&nbsp;", which would
        // appear if that separator line were shown as part of the body.
        QString notInBody;
    };
    // clang-format off
    const QList<UnclosedCase> cases = {
        {"no-empty-line", "From: a@example.com\r\nSubject: x\r\nHello world\r\nline two\r\n",
         u("x"), {u("Hello world<br>\nline two")}, QString()},
        {"blank-holding-line", "From: a@example.com\r\nSubject: x\r\n   \r\nfirst line\r\nsecond line\r\n",
         u("x"), {u("first line<br>\nsecond line")}, u("&nbsp;")},
        {"tab-line", "From: a@example.com\r\nSubject: x\r\n\t\r\ntabbed body\r\n",
         u("x"), {u("tabbed body")}, QString()},
        {"lf-blank-holding-line", "Subject: x\n \nbody over lf\nline two\n",
         u("x"), {u("body over lf<br>\nline two")}, QString()},
        {"binary-straight-after", "Subject: x\r\nContent-Type: text/plain; charset=utf-8\r\n"
                                  "\x89PNG\x01\x02 after\r\nrest of it\r\n",
         u("x"), {u("PNG"), u("after<br>\nrest of it")}, QString()},
        {"html-without-empty-line", "Subject: h\r\nContent-Type: text/html; charset=utf-8\r\n<p>\xe6\xad\xa3\xe6\x96\x87</p>\r\n",
         u("h"), {u("<p>正文</p>")}, u("&lt;p&gt;")},
        {"stray-line-among-headers",
         "From: a@example.com\r\nnot a header line\r\nSubject: kept\r\nContent-Type: text/html\r\n\r\n<b>body</b>\r\n",
         u("kept"), {u("<b>body</b>")}, u("not a header")},
        {"base64-decoding-to-nothing",
         "Subject: b\r\nMIME-Version: 1.0\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n\r\n!!!!\r\n",
         u("b"), {u("!!!!")}, QString()},
    };
    // clang-format on
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const UnclosedCase &c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.raw);
        file.close();
        for (const KzParsedMail &mail : {KzMailMime::parse(c.raw), KzMailMime::parseFile(path)}) {
            EXPECT_EQ(mail.subject, c.subject) << c.name;
            for (const QString &part : c.inBody)
                EXPECT_TRUE(mail.body.contains(part)) << c.name << ": " << mail.body.toStdString();
            // Every string contains the empty string, so without this guard the rows that forbid
            // nothing would fail.
            if (!c.notInBody.isEmpty()) {
                EXPECT_FALSE(mail.body.contains(c.notInBody)) << c.name << ": " << mail.body.toStdString();
            }
        }
    }
}

// A text part that is not HTML is shown and quoted as HTML: its lines end in
// breaks, what HTML gives a meaning to is escaped, runs of blanks keep their
// width. An HTML part stays as it came.
TEST(MimeDecode, PlainTextKeepsItsLines)
{
    const KzParsedMail plain = KzMailMime::parse("Subject: p\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
                                                 "line one\r\nline two\r\n\r\n  a <tag> & \"q\"\tend");
    // The two leading blanks become one blank and one &nbsp;, and the tab becomes a blank and
    // three &nbsp;, four columns wide. The last line has no line end, so no break follows "end".
    EXPECT_EQ(plain.body,
              u("<html><body>line one<br>\nline two<br>\n<br>\n &nbsp;a &lt;tag&gt; &amp; "
                "&quot;q&quot; &nbsp;&nbsp;&nbsp;end</body></html>"));
    // Without a Content-Type the text is treated as plain. Its final LF does produce a closing
    // break, unlike the mail above.
    const KzParsedMail bare = KzMailMime::parse("Subject: p\n\nno type\nsecond\n");
    EXPECT_EQ(bare.body, u("<html><body>no type<br>\nsecond<br>\n</body></html>"));
    const KzParsedMail html = KzMailMime::parse("Subject: h\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
                                                "<p>a</p>\r\n<p>b</p>\r\n");
    EXPECT_EQ(html.body, u("<p>a</p>\r\n<p>b</p>\r\n"));
    // CR, LF and CRLF each make one break, so four lines give three breaks; counting CRLF as two
    // would put an empty line between c and d.
    EXPECT_EQ(KzMailMime::PlainTextToHtml(u("a\rb\nc\r\nd")), u("<html><body>a<br>\nb<br>\nc<br>\nd</body></html>"));
}

// A charset chosen for a stored mail reads every text part by it, whatever
// the part declares.
TEST(MimeDecode, AChosenCharsetReadsEveryTextPart)
{
    // The body holds the same four bytes as the gb2312 row of the table, but the header wrongly
    // declares utf-8.
    const QByteArray raw = "Subject: c\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n\xd5\xfd\xce\xc4\r\n";
    // The counter-check: read by the declared charset the text must not appear, otherwise the next
    // line would pass without the argument having any effect.
    EXPECT_FALSE(KzMailMime::parse(raw).body.contains(u("正文")));
    EXPECT_TRUE(KzMailMime::parse(raw, QStringLiteral("GB2312")).body.contains(u("正文")));
    EXPECT_TRUE(KzMailMime::parse(raw, QStringLiteral("GB2312")).charset == QStringLiteral("utf-8"))
        << "the charset the mail declares is still reported";
}
