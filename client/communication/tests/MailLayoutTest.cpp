// The layout of an outgoing mail, parsed back: its parts, the charset of the
// HTML, content ids that match the rewritten references, Chinese names, the
// headers (no BCC ever); and the rewriting of image references.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "client/communication/MailCharset.h"
#include "client/communication/MailLayout.h"
#include "client/communication/MailManagerDM.h"
#include "client/communication/MailMime.h"

namespace {

// Builds the draft that the layout tests start from. Each test gets its own copy and may change it
// freely. It holds one ordinary file and one inline image (type 1), and sets no priority and no
// type on the file, so the first test also shows what those defaults turn into.
TMail_Info sample()
{
    TMail_Info m;
    m.Mail_Info_Subject = QStringLiteral("报价单 第3版");
    m.Mail_Info_Form = QStringLiteral("张三 <zhang@example.com>");
    m.Mail_Info_Reply = QStringLiteral("zhang@example.com");
    m.Mail_Info_CC = QStringLiteral("cc@example.com");
    // Filled in so that the first test can show this address never reaches the built message.
    m.Mail_Info_BCC = QStringLiteral("secret@example.com");
    // The source is a percent-encoded full path, while the image attached below is named "my
    // logo.png". The two meet only if the rewriting decodes %20 and drops the directories.
    m.Mail_Info_Content =
        QStringLiteral("<html><body><p>您好</p><img src=\"file:///tmp/my%20logo.png\"></body></html>");
    TMail_AttachmentInfo file;
    file.AttachmentInfo_Name = QStringLiteral("合同草案.pdf");
    file.Mail_AttachmentInfo_Content = QByteArray("%PDF-1.4 fake", 13);
    TMail_AttachmentInfo image;
    image.AttachmentInfo_Type = 1;
    image.AttachmentInfo_Name = QStringLiteral("my logo.png");
    // The explicit length counts the eight bytes of the PNG signature, which includes control
    // characters and a byte above 127.
    image.Mail_AttachmentInfo_Content = QByteArray("\x89PNG\r\n\x1a\n", 8);
    m.Mail_AttachmentInfoList = {file, image};
    return m;
}

// Cuts at the first blank line, so the headers of the single MIME parts are not included and a
// match means the message itself carries the header.
QByteArray headerBlock(const QByteArray &raw)
{
    return raw.left(raw.indexOf("\r\n\r\n"));
}

} // namespace

TEST(MailLayout, AMessageParsesBackIntoItsPartsAndHeaders)
{
    const TMail_Info m = sample();
    const QString to = QStringLiteral("李四 <li@example.com>, wang@example.com");
    // The true lets the Cc header through; the copies test builds the same draft with false and
    // finds none. The date is fixed, with whole seconds, so that it can be compared exactly after
    // parsing.
    const KzMailLayout::Built built =
        KzMailLayout::BuildMessage(m, to, true, QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    EXPECT_FALSE(built.bodyAsUtf8);
    const QByteArray raw = built.bytes;
    const QByteArray head = headerBlock(raw);
    // The search for a line break before the name would miss a Bcc on the very first line, hence
    // the second check.
    EXPECT_FALSE(head.contains("\nBcc:") || head.startsWith("Bcc:")) << head.toStdString();
    EXPECT_FALSE(raw.contains("secret@example.com"));
    EXPECT_TRUE(head.contains("multipart/mixed"));
    EXPECT_TRUE(raw.contains("\r\n\r\nmoravelcrm\r\n")) << "the preamble";
    EXPECT_TRUE(head.contains("X-Priority: 3"));
    // The \s+ spans the line break between the two headers, so the base64 encoding must directly
    // follow the gb2312 content type within the same part.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("text/html; charset=gb2312\\s+Content-Transfer-Encoding: base64"),
                                   QRegularExpression::CaseInsensitiveOption)
                    .match(QString::fromLatin1(raw))
                    .hasMatch())
        << raw.toStdString();
    // The file name goes as RFC 2231 parameters.
    EXPECT_TRUE(raw.contains("filename*=utf-8''") || raw.contains("filename*=UTF-8''")) << raw.toStdString();

    const KzParsedMail parsed = KzMailMime::parse(raw);
    ASSERT_FALSE(parsed.malformed);
    EXPECT_EQ(parsed.subject, m.Mail_Info_Subject);
    EXPECT_TRUE(parsed.from.contains(QStringLiteral("张三"))) << parsed.from.toStdString();
    EXPECT_TRUE(parsed.from.contains(QStringLiteral("zhang@example.com")));
    EXPECT_TRUE(parsed.to.contains(QStringLiteral("李四")) && parsed.to.contains(QStringLiteral("wang@example.com")));
    EXPECT_TRUE(parsed.cc.contains(QStringLiteral("cc@example.com")));
    EXPECT_TRUE(parsed.bcc.isEmpty());
    EXPECT_EQ(parsed.date, QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    // The receiving side turns a content id it holds back into the image's
    // name: so the reference and the part's id agree.
    EXPECT_TRUE(parsed.body.contains(QStringLiteral("<p>您好</p><img src=\"my logo.png\">")))
        << parsed.body.toStdString();
    // The parts come back in the order of the draft's list, the file first and the image second,
    // which the indexes below rely on.
    ASSERT_EQ(parsed.attachments.size(), 2);
    EXPECT_EQ(parsed.attachments.at(0).name, QStringLiteral("合同草案.pdf"));
    EXPECT_EQ(parsed.attachments.at(0).type, 2);
    EXPECT_EQ(parsed.attachments.at(0).content, m.Mail_AttachmentInfoList.at(0).Mail_AttachmentInfo_Content);
    EXPECT_EQ(parsed.attachments.at(1).type, 1);
    // A content id is the plain file name, its space kept, then @ and the shared domain constant.
    const QString cid = QStringLiteral("my logo.png@") + QLatin1String(kzMailContentIdDomain);
    EXPECT_EQ(parsed.attachments.at(1).contentId, cid);
    // The HTML part itself: GBK bytes with the reference by content id.
    const qsizetype at = raw.indexOf("base64\r\n\r\n") + 10;
    // The marker is ten characters long, so the slice starts at the first encoded byte of the
    // first base64 part, which has to be the HTML. It ends at the next boundary; base64 contains
    // no hyphen, so the search cannot stop inside the data.
    const QByteArray gbk = QByteArray::fromBase64(raw.mid(at, raw.indexOf("\r\n--", at) - at));
    EXPECT_EQ(KzMailCharset::CharsetBytesToText(QStringLiteral("gb2312"), gbk),
              KzMailLayout::RewriteImageReferences(m.Mail_Info_Content));
    // Pins the rewriting itself. The comparison above only shows that the message and the function
    // agree, which they would also do if neither replaced the reference.
    EXPECT_TRUE(KzMailLayout::RewriteImageReferences(m.Mail_Info_Content)
                    .contains(QStringLiteral("src=\"cid:") + cid + QLatin1Char('"')));
}

TEST(MailLayout, TheBodyIsGbkUnlessACharacterHasNoGbkForm)
{
    TMail_Info m = sample();
    // Keeps attachment parts out of the searches over the whole message below.
    m.Mail_AttachmentInfoList.clear();
    for (const QString &body : {QStringLiteral("<p>中文正文</p>"), QStringLiteral("<p>笑脸 \U0001F600</p>")}) {
        m.Mail_Info_Content = body;
        const KzMailLayout::Built built =
            KzMailLayout::BuildMessage(m, QStringLiteral("li@example.com"), false, QDateTime::currentDateTime());
        QByteArray gbk;
        // The conversion decides what is expected: a body that fits goes out as GBK with the flag
        // off, and one that does not, such as the emoji's, is labelled utf-8 with the flag on.
        const bool fits = KzMailLayout::ToGbk(body, &gbk);
        EXPECT_EQ(built.bodyAsUtf8, !fits);
        EXPECT_EQ(built.bytes.contains("charset=utf-8"), !fits);
        if (fits) {
            // Eight base64 characters stand for the first six bytes: <p>, the two bytes of 中 and
            // the first byte of 文. That is enough to tell GBK from UTF-8, where 中 takes three
            // bytes.
            EXPECT_TRUE(built.bytes.contains(gbk.toBase64().left(8)));
        }
        EXPECT_EQ(KzMailMime::parse(built.bytes).body, body) << "nothing of the body is lost";
    }
}

TEST(MailLayout, CopiesOnlyForASingleLineAndPriorityAndReceiptHeaders)
{
    TMail_Info m = sample();
    m.Mail_Info_Receipt = true;
    m.Mail_Info_ReceiptAddress = QStringLiteral("zhang@example.com");
    m.Mail_Info_ReceiptUser = QStringLiteral("张三");
    // With false the Cc stays out although the draft has one. The date passed is an invalid
    // QDateTime, and nothing here checks the date header.
    const QByteArray many =
        headerBlock(KzMailLayout::BuildMessage(m, QStringLiteral("a@example.com"), false, QDateTime()).bytes);
    EXPECT_FALSE(many.contains("cc@example.com"));
    EXPECT_TRUE(many.contains("Disposition-Notification-To:"));
    // The receipt name is Chinese, so it is compared after parsing and not as raw header bytes.
    const KzParsedMail parsed =
        KzMailMime::parse(KzMailLayout::BuildMessage(m, QStringLiteral("a@example.com"), false, QDateTime()).bytes);
    EXPECT_EQ(parsed.receiptAddress, QStringLiteral("zhang@example.com"));
    EXPECT_EQ(parsed.receiptUser, QStringLiteral("张三"));
    struct Case
    {
        int stored;
        const char *header;
    } cases[] = {{1, "X-Priority: 1"},  {2, "X-Priority: 2"}, {3, "X-Priority: 3"}, {5, "X-Priority: 5"},
                 {-2, "X-Priority: 3"}, {0, "X-Priority: 3"}, {9, "X-Priority: 3"}};
    // The priorities 1, 2, 3 and 5 pass through unchanged, while the values tried outside that
    // range, -2, 0 and 9, go out as the normal 3.
    for (const Case &c : cases) {
        m.Mail_Info_Priority = c.stored;
        EXPECT_TRUE(
            headerBlock(KzMailLayout::BuildMessage(m, QStringLiteral("a@example.com"), false, QDateTime()).bytes)
                .contains(c.header))
            << c.stored;
    }
}

TEST(MailRewrite, LocalImagesBecomeContentIdsAndRemoteOnesStay)
{
    const QString d = QStringLiteral("@") + QLatin1String(kzMailContentIdDomain);
    struct Case
    {
        QString in, out;
    } cases[] = {
        {QStringLiteral("<img src=\"file:///C:/My%20Pictures/a%20b.png\">"),
         QStringLiteral("<img src=\"cid:a b.png") + d + QStringLiteral("\">")},
        {QStringLiteral("<img src=\"C:\\pics\\x.gif\">"),
         QStringLiteral("<img src=\"cid:x.gif") + d + QStringLiteral("\">")},
        {QStringLiteral("<img src=\"/home/u/tmp/y.jpg\">"),
         QStringLiteral("<img src=\"cid:y.jpg") + d + QStringLiteral("\">")},
        // Remote sources stay, and the walk goes on past them.
        {QStringLiteral("<img src=\"http://h/a.png\"><img src=\"https://h/b.png\"><img src=\"file:///t/c.png\">"),
         QStringLiteral("<img src=\"http://h/a.png\"><img src=\"https://h/b.png\"><img src=\"cid:c.png") + d
             + QStringLiteral("\">")},
        {QStringLiteral("<img src=\"cid:k.png@x\"><img src=\"data:image/png;base64,AA\">"),
         QStringLiteral("<img src=\"cid:k.png@x\"><img src=\"data:image/png;base64,AA\">")},
        // The same file twice: both references.
        {QStringLiteral("<img src=\"/t/s.png\"><img src=\"/t/s.png\">"),
         QStringLiteral("<img src=\"cid:s.png") + d + QStringLiteral("\"><img src=\"cid:s.png") + d
             + QStringLiteral("\">")},
        // The first background only, quoted or bare.
        {QStringLiteral("<body background=\"/t/bg.jpg\"><td background=/t/bg2.jpg>"),
         QStringLiteral("<body background=\"cid:bg.jpg") + d + QStringLiteral("\"><td background=/t/bg2.jpg>")},
        {QStringLiteral("<td background=/t/bg.jpg>x"),
         QStringLiteral("<td background=cid:bg.jpg") + d + QStringLiteral(">x")},
        {QStringLiteral("<td background=\"http://h/bg.jpg\">"), QStringLiteral("<td background=\"http://h/bg.jpg\">")},
        {QStringLiteral("<p>no images</p>"), QStringLiteral("<p>no images</p>")},
        {QStringLiteral("<img src=\"unterminated.png"), QStringLiteral("<img src=\"cid:unterminated.png") + d},
    };
    // Two cases mark where a value ends: a bare background stops at the closing bracket, and an
    // image source without a closing quote runs to the end of the text and is still rewritten.
    for (const Case &c : cases)
        EXPECT_EQ(KzMailLayout::RewriteImageReferences(c.in), c.out) << c.in.toStdString();
}

TEST(MailAddresses, AddressTextsSplitIntoBareAddresses)
{
    struct Case
    {
        QString text;
        bool ok;
        QStringList out;
    } cases[] = {
        {QStringLiteral("a@x.com"), true, {QStringLiteral("a@x.com")}},
        {QStringLiteral("\"Li, Lei\" <li@x.com>; b@x.com,"),
         true,
         {QStringLiteral("li@x.com"), QStringLiteral("b@x.com")}},
        {QStringLiteral("李四 <li@x.com>, not an address"), false, {QStringLiteral("li@x.com")}},
        {QStringLiteral(""), true, {}},
    };
    for (const Case &c : cases) {
        QStringList out;
        // The result and the list are checked separately, because a text with one bad entry
        // returns false and still hands over the good address before it.
        EXPECT_EQ(KzMailLayout::Addresses(c.text, &out), c.ok) << c.text.toStdString();
        EXPECT_EQ(out, c.out) << c.text.toStdString();
    }
}
