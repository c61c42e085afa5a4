// Received mail kept whole, from a real Dovecot: text after a header block
// no empty line closes is stored and the mail taken off the server only when
// its stored copy holds every byte read; a plain-text mail keeps its lines in
// the preview and in the reply's quote; a charset chosen under 编码 decodes
// the mail again from what was received.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTextDocument>

#include "CommunicationFixture.h"
#include "client/communication/MailEdit.h"
#include "client/communication/MailManager.h"
#include "client/communication/MailReceiveThread.h"
#include "client/widgets/KzDHTMLEdit.h"
#include "client/widgets/KzWebBrowser.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

class MailReceivedWhole : public CommunicationFixture
{
protected:
    void prepareSuite() override
    {
        if (!KzDovecot::available())
            GTEST_SKIP() << "dovecot is not installed";
        server = std::make_unique<KzDovecot>(QStringList{QStringLiteral("bob")});
        ASSERT_TRUE(server->running()) << server->log().toStdString();
    }
    void TearDown() override
    {
        if (TMailEditForm *open = TMailEditForm::instance())
            delete open;
        delete window;
        CommunicationFixture::TearDown();
        server.reset();
    }
    // Bob's account, keeping mail on the server or not; received at once.
    QString receiveAll(bool keep)
    {
        const QString id = insertAccount(QStringLiteral("bob"), QStringLiteral("bob@example.com"), server->plainPort,
                                         QStringLiteral("bob"), KzDovecot::password(QStringLiteral("bob")), keep);
        const QList<int> counts = receiveAndWait([&] { dm->ReceiveMail(id, false); });
        EXPECT_EQ(lastFailures, QStringList());
        Q_UNUSED(counts);
        return id;
    }
    QByteArray column(const QString &subject, const char *field)
    {
        return db()
            .value(QStringLiteral("select %1 from Mail_Info where Mail_Info_Subject = %2")
                       .arg(QString::fromLatin1(field), db().p(1)),
                   {subject})
            .toByteArray();
    }
    QByteArray sourceOf(const QString &subject)
    {
        return db()
            .value(QStringLiteral("select a.Mail_AttachmentInfo_Content from Mail_AttachmentInfo a join Mail_Info m "
                                  "on m.Mail_Info_ID = a.Mail_Info_ID where m.Mail_Info_Subject = %1 "
                                  "and a.Mail_AttachmentInfo_Type = 3")
                       .arg(db().p(1)),
                   {subject})
            .toByteArray();
    }
    TMailManagerForm *openWindow(const QString &accountId)
    {
        TMailManagerDMForm *registered = TMailManagerDMForm::instance();
        registered->InitData();
        Q_UNUSED(accountId);
        window = CreateForm<TMailManagerForm>();
        window->resize(1280, 760);
        window->show();
        return window;
    }

    std::unique_ptr<KzDovecot> server;
    TMailManagerForm *window = nullptr;
    MessageRecorder messages;
};

INSTANTIATE_TEST_SUITE_P(Roads, MailReceivedWhole, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

// The rule that lets a receive take a mail off the server: the stored copy
// holds every byte that was read.
TEST(MailStoredWhole, OnlyACopyWithEveryByteReadLetsTheMailGo)
{
    struct Case
    {
        QByteArray source;
        qint64 read;
        bool whole;
    } cases[] = {
        {"0123456789", 10, true}, {"0123456789", 11, false}, {QByteArray(), 10, false},
        {QByteArray(), 0, true},  {"x", -1, false},
    };
    for (const Case &c : cases) {
        TMail_Info mail;
        mail.Mail_Info_Source = c.source;
        mail.Mail_Info_Content = QStringLiteral("a long body that is no measure of what was read");
        EXPECT_EQ(kzMailStoredWhole(mail, c.read), c.whole) << c.source.size() << " of " << c.read;
    }
}

// Mails whose header block no empty line closes (text straight after it, a
// line of blanks in the empty line's place, binary bytes) are stored with
// their text and their every byte, and only then taken off the server.
TEST_P(MailReceivedWhole, TextAfterAnUnclosedHeaderBlockIsStoredAndTheMailTakenOffWhenWhole)
{
    if (!ready || !server)
        return;
    struct Case
    {
        const char *subject;
        QByteArray raw;
        QString text;
    } cases[] = {
        {"no-empty-line",
         "From: a@example.com\r\nTo: bob@example.com\r\nSubject: no-empty-line\r\nDear Bob,\r\nthe order ships "
         "today.\r\n",
         QStringLiteral("the order ships today.")},
        {"blank-holding-line",
         "From: a@example.com\r\nTo: bob@example.com\r\nSubject: blank-holding-line\r\n  \r\nPrice list attached\r\n",
         QStringLiteral("Price list attached")},
        {"binary-body",
         "From: a@example.com\r\nTo: bob@example.com\r\nSubject: binary-body\r\n\x89PNG\x1a\x01\x02\r\nafter the "
         "bytes\r\n",
         QStringLiteral("after the bytes")},
    };
    for (const Case &c : cases)
        server->deliver(QStringLiteral("bob"), c.raw);
    receiveAll(false);
    for (const Case &c : cases) {
        const QString subject = QString::fromLatin1(c.subject);
        const QString body = QString::fromUtf8(column(subject, "Mail_Info_Content"));
        EXPECT_TRUE(body.contains(c.text)) << c.subject << ": " << body.toStdString();
        EXPECT_EQ(sourceOf(subject), c.raw) << c.subject << ": the message as it was read";
    }
    EXPECT_EQ(server->stored(QStringLiteral("bob")), 0) << "stored whole, so taken off the server";
    EXPECT_EQ(rows(QStringLiteral("Mail_AttachmentInfo"), QStringLiteral("Mail_AttachmentInfo_Type = 2")), 0)
        << "the message as received is no attachment";
}

// A plain-text mail shows with its lines in the preview and is quoted with
// them in a reply.
TEST_P(MailReceivedWhole, APlainTextMailKeepsItsLinesInThePreviewAndTheReplyQuote)
{
    if (!ready || !server)
        return;
    server->deliver(QStringLiteral("bob"),
                    "From: a@example.com\r\nTo: bob@example.com\r\nSubject: lines\r\n"
                    "Content-Type: text/plain; charset=utf-8\r\n\r\n"
                    "first line\r\nsecond line\r\n\r\nthird <after> a gap\r\n");
    const QString id = receiveAll(true);
    openWindow(id);
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("bob"), QStringLiteral("1")));
    ASSERT_TRUE(window->SelectMail(QStringLiteral("lines")));
    const QString shown = window->KzWebBrowser1->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("first line\nsecond line\n\nthird <after> a gap")))
        << shown.toStdString();
    kzGrabWidget(window, QStringLiteral("mail-plain-text-preview"));

    TMailManagerDMForm *registered = TMailManagerDMForm::instance();
    registered->EditMail(id, window->SelectedMailID(), QString(), etReply);
    TMailEditForm *composer = TMailEditForm::instance();
    ASSERT_TRUE(composer);
    QStringList files;
    const QString quoted = composer->KzDHTMLEdit1->GetHtml(files);
    QTextDocument document;
    document.setHtml(quoted);
    EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("first line\nsecond line\n\nthird <after> a gap")))
        << document.toPlainText().toStdString();
}

// The charset chosen under 编码 decodes the mail again from what was
// received: its own charset shows it as it came, and a mail that declares
// the wrong charset reads right under the one it is in.
TEST_P(MailReceivedWhole, ChoosingACharsetDecodesTheMailAgainFromWhatWasReceived)
{
    if (!ready || !server)
        return;
    server->deliver(QStringLiteral("bob"),
                    "From: a@example.com\r\nTo: bob@example.com\r\nSubject: own\r\n"
                    "Content-Type: text/html; charset=gb2312\r\n\r\n"
                    "<p>\xd5\xfd\xce\xc4\xc4\xda\xc8\xdd</p>\r\n");
    server->deliver(QStringLiteral("bob"),
                    "From: a@example.com\r\nTo: bob@example.com\r\nSubject: mislabelled\r\n"
                    "Content-Type: text/html; charset=utf-8\r\n\r\n"
                    "<p>\xd5\xfd\xce\xc4\xc4\xda\xc8\xdd</p>\r\n");
    const QString id = receiveAll(true);
    openWindow(id);
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("bob"), QStringLiteral("1")));
    ASSERT_EQ(window->Charsets.size(), 17);
    ASSERT_TRUE(window->SelectMail(QStringLiteral("own")));
    EXPECT_TRUE(window->KzWebBrowser1->toPlainText().contains(QStringLiteral("正文内容")));
    window->Charsets.at(0)->trigger(); // 简体中文(GB2312)
    EXPECT_TRUE(window->KzWebBrowser1->toPlainText().contains(QStringLiteral("正文内容")))
        << "its own charset garbles nothing: " << window->KzWebBrowser1->toPlainText().toStdString();
    ASSERT_TRUE(window->SelectMail(QStringLiteral("mislabelled")));
    EXPECT_TRUE(window->KzWebBrowser1->toPlainText().contains(QStringLiteral("正文内容")))
        << "kept for the next mail: " << window->KzWebBrowser1->toPlainText().toStdString();
    window->Charsets.at(1)->trigger(); // 自动选择: as stored
    EXPECT_FALSE(window->KzWebBrowser1->toPlainText().contains(QStringLiteral("正文内容")));
    window->Charsets.at(0)->trigger();
    EXPECT_TRUE(window->KzWebBrowser1->toPlainText().contains(QStringLiteral("正文内容")));
    kzGrabWidget(window, QStringLiteral("mail-charset-chosen"));
}
