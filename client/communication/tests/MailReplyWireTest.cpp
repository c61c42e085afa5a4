// Answers and composed mails on the wire, through the composer and a real
// aiosmtpd: a received sender crafted to smuggle SMTP commands into the
// reply's envelope delivers nothing but the reply, and the client reports
// what happened; a reply goes to the reply-to or the sender and never to the
// copies the sender chose; a composed mail goes as GB2312.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "SmtpSendFixture.h"
#include "client/communication/MailEdit.h"
#include "client/communication/MailMime.h"
#include "client/communication/MailSendThread.h"
#include "client/communication/components/KzMSNPop.h"
#include "client/widgets/KzDHTMLEdit.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/util/KzUtils.h"

namespace {

// The sender of the crafted mail: one encoded word that decodes to an
// address, a line break, DATA, a whole message of the attacker's, its end
// and a NOOP to swallow the client's closing ">".
const QByteArray kSmuggled = "good@example.com,a@b.c>\r\nDATA\r\nFrom:boss@example.com\r\nSubject:pwned\r\n\r\n"
                             "wire-the-money\r\n.\r\nNOOP";

class MailReplyWire : public SmtpSendFixture
{
protected:
    QString accountName() const override { return QStringLiteral("回信帐户"); }

    void SetUp() override
    {
        SmtpSendFixture::SetUp();
        if (!ready || !server)
            return;
        store = TMailManagerDMForm::instance();
        ASSERT_TRUE(store);
        store->InitData();
    }
    void TearDown() override
    {
        if (TMailEditForm *open = TMailEditForm::instance())
            delete open;
        SmtpSendFixture::TearDown();
    }

    // A received mail stored as the receive thread stores it: parsed from
    // its raw text, with its source; listed in the store's set.
    QString receive(const QByteArray &raw, const QString &uid)
    {
        const KzParsedMail parsed = KzMailMime::parse(raw);
        TMail_Info in;
        in.Mail_Config_ID = account;
        in.Mail_Info_ID = TMailManagerDMForm::IndexText(uid, account);
        in.Mail_Info_Type = QStringLiteral("1");
        in.Mail_Info_Subject = parsed.subject;
        in.Mail_Info_Form = parsed.from;
        in.Mail_Info_To = parsed.to;
        in.Mail_Info_Reply = parsed.replyTo;
        in.Mail_Info_CC = parsed.cc;
        in.Mail_Info_BCC = parsed.bcc;
        in.Mail_Info_ReceiptAddress = parsed.receiptAddress;
        in.Mail_Info_ReceiptUser = parsed.receiptUser;
        in.Mail_Info_Receipt = !parsed.receiptAddress.isEmpty();
        in.Mail_Info_Date = QDateTime(QDate(2026, 4, 1), QTime(8, 0));
        in.Mail_Info_Format = QStringLiteral("html");
        in.Mail_Info_Content = parsed.body;
        in.Mail_Info_Source = raw;
        store->SaveMailInfo(in);
        return in.Mail_Info_ID;
    }
    // Opens the composer on a stored mail as the mail window does: the
    // account's mails listed first (a save leaves only the saved one there).
    TMailEditForm *edit(const QString &id, TEditType type)
    {
        store->Mail_InfoDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"),
                                                                   {QStringLiteral("Mail_Config_ID")}, {account}));
        store->EditMail(account, id, QString(), type);
        return TMailEditForm::instance();
    }
    // The composer's send command, and the wait (the main loop running)
    // until the send thread is gone.
    Ended sendFromComposer()
    {
        Ended ended;
        QObject guard;
        QObject::connect(store, &TMailManagerDMForm::sendFinished, &guard,
                         [&](const QString &, int sent, int failed, bool moved) {
                             ended = {sent, failed, moved};
                         });
        store->SendEdit();
        waitForSends(*store);
        return ended;
    }
    QString outboxSubjectType(const QString &subject)
    {
        return db()
            .value(QStringLiteral("select Mail_Info_Type from Mail_Info where Mail_Info_Subject = %1").arg(db().p(1)),
                   {subject})
            .toString();
    }
    QByteArray allCaptured()
    {
        QByteArray all;
        for (const auto &c : server->captured())
            all += c.data + c.rcptTos.join(QLatin1Char(',')).toUtf8();
        return all;
    }

    TMailManagerDMForm *store = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Roads, MailReplyWire, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

// The crafted sender of a received mail: the reply delivers none of the
// attacker's message, the line is offered as failed with its reason, the
// mail stays in the outbox and the notice counts nothing sent. Given back as
// the real address, only the reply goes, to that address.
TEST_P(MailReplyWire, ACraftedSenderDeliversNothingButTheReplyAndTheClientSaysSo)
{
    if (!ready || !server)
        return;
    const QByteArray raw = "From: =?utf-8?B?" + kSmuggled.toBase64()
        + "?=\r\nTo: ann@example.com\r\nSubject: hello\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nhi\r\n";
    const QString id = receive(raw, QStringLiteral("crafted-1"));
    const QString from =
        db().value(QStringLiteral("select Mail_Info_Form from Mail_Info where Mail_Info_ID = %1").arg(db().p(1)), {id})
            .toString();
    EXPECT_FALSE(from.contains(QLatin1Char('\r')) || from.contains(QLatin1Char('\n')))
        << "a decoded sender holds no line break";

    TMailEditForm *composer = edit(id, etReply);
    ASSERT_TRUE(composer);
    EXPECT_TRUE(composer->RecipientsEdit->text().startsWith(QStringLiteral("good@example.com")));
    Ended ended = sendFromComposer();
    EXPECT_FALSE(allCaptured().contains("pwned")) << "the attacker's message was delivered";
    EXPECT_TRUE(server->captured().isEmpty()) << "nothing went out";
    EXPECT_EQ(ended.sent, 0);
    EXPECT_EQ(ended.failed, 1);
    EXPECT_FALSE(ended.moved);
    EXPECT_EQ(outboxSubjectType(QStringLiteral("Re:hello")), QStringLiteral("2")) << "not filed as sent";
    ASSERT_EQ(dialogReasons.size(), 1);
    EXPECT_TRUE(dialogReasons.at(0).value(0).startsWith(QStringLiteral("邮件地址格式不正确")))
        << dialogReasons.at(0).value(0).toStdString();
    ASSERT_TRUE(store->LastNotice);
    EXPECT_TRUE(store->LastNotice->MessageText.contains(QStringLiteral("1封发送失败")))
        << store->LastNotice->MessageText.toStdString();

    // The user keeps only the real address: only the reply goes, to it.
    answers << QStringList{QStringLiteral("good@example.com")};
    composer = edit(id, etReply);
    ASSERT_TRUE(composer);
    ended = sendFromComposer();
    EXPECT_EQ(ended.sent, 1);
    EXPECT_EQ(ended.failed, 0);
    EXPECT_TRUE(ended.moved);
    const auto got = server->captured();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.at(0).rcptTos, QStringList{QStringLiteral("good@example.com")});
    EXPECT_EQ(KzMailMime::parse(got.at(0).data).subject, QStringLiteral("Re:hello"));
    EXPECT_FALSE(allCaptured().contains("pwned"));
}

// A reply goes to the reply-to the sender named, else to the sender; the
// received copies, blind copies and reply-to stay behind, and nothing goes
// to an address the user cannot see. A forward starts with no recipient at
// all. A mail of the user's own opens with every row that holds an address
// shown.
TEST_P(MailReplyWire, AReplyGoesToTheReplyToOrTheSenderAndNeverToTheReceivedCopies)
{
    if (!ready || !server)
        return;
    const QString withReplyTo =
        receive("From: boss@example.com\r\nTo: ann@example.com\r\nCc: cc@example.com\r\n"
                "Bcc: spy@example.com\r\nReply-To: desk@example.com\r\nSubject: one\r\n\r\nx\r\n",
                QStringLiteral("r-1"));
    const QString withoutReplyTo =
        receive("From: Boss <boss@example.com>\r\nTo: ann@example.com\r\nCc: cc@example.com\r\n"
                "Bcc: spy@example.com\r\nSubject: two\r\n\r\nx\r\n",
                QStringLiteral("r-2"));
    struct Case
    {
        QString id;
        TEditType type;
        QString to, subject;
    } cases[] = {
        {withReplyTo, etReply, QStringLiteral("desk@example.com"), QStringLiteral("Re:one")},
        {withoutReplyTo, etReply, QStringLiteral("Boss <boss@example.com>"), QStringLiteral("Re:two")},
        {withReplyTo, etTransmit, QString(), QStringLiteral("Fw:one")},
    };
    for (const Case &c : cases) {
        TMailEditForm *composer = edit(c.id, c.type);
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->RecipientsEdit->text(), c.to) << c.subject.toStdString();
        EXPECT_TRUE(composer->CopyEdit->text().isEmpty()) << c.subject.toStdString();
        EXPECT_TRUE(composer->HiddenSendEdit->text().isEmpty()) << c.subject.toStdString();
        EXPECT_TRUE(composer->RevertEdit->text().isEmpty()) << c.subject.toStdString();
        if (c.type == etReply) {
            const Ended ended = sendFromComposer();
            EXPECT_EQ(ended.sent, 1) << c.subject.toStdString();
        } else {
            delete composer;
        }
    }
    const auto got = server->captured();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got.at(0).rcptTos, QStringList{QStringLiteral("desk@example.com")});
    EXPECT_EQ(got.at(1).rcptTos, QStringList{QStringLiteral("boss@example.com")});
    for (const auto &c : got) {
        EXPECT_FALSE(c.data.contains("cc@example.com"));
        EXPECT_FALSE(c.data.contains("spy@example.com"));
        EXPECT_FALSE(c.data.contains("Reply-To: desk")) << "the answer carries the user's reply-to, not the sender's";
        EXPECT_TRUE(c.data.contains("Reply-To: ann@example.com")) << c.data.toStdString();
    }

    // The user's own saved mail with a blind copy and another reply-to:
    // both rows are shown when it opens.
    TMail_Info own;
    own.Mail_Config_ID = account;
    own.Mail_Info_Type = QStringLiteral("2");
    own.Mail_Info_Subject = QStringLiteral("own");
    own.Mail_Info_Form = QStringLiteral("ann@example.com");
    own.Mail_Info_To = QStringLiteral("x@example.com");
    own.Mail_Info_BCC = QStringLiteral("boss@example.com");
    own.Mail_Info_Reply = QStringLiteral("desk@example.com");
    own.Mail_Info_Content = QStringLiteral("<p>x</p>");
    store->SaveMailInfo(own);
    TMailEditForm *composer = edit(own.Mail_Info_ID, etEdit);
    ASSERT_TRUE(composer);
    EXPECT_TRUE(composer->HiddenSendRow->isVisibleTo(composer));
    EXPECT_TRUE(composer->RevertRow->isVisibleTo(composer));
    EXPECT_TRUE(composer->MailHead_HiddenSendMenu->isChecked());
    composer->resize(1000, 640);
    composer->show();
    QApplication::processEvents();
    kzGrabWidget(composer, QStringLiteral("mail-composer-hidden-rows"));
    delete composer;

    // A mail whose reply-to is its sender keeps that row hidden; no blind
    // copy, no blind-copy row.
    own.Mail_Info_ID = NewGUIDText();
    own.Mail_Info_BCC.clear();
    own.Mail_Info_Reply = own.Mail_Info_Form;
    store->SaveMailInfo(own);
    composer = edit(own.Mail_Info_ID, etEdit);
    ASSERT_TRUE(composer);
    EXPECT_FALSE(composer->HiddenSendRow->isVisibleTo(composer));
    EXPECT_FALSE(composer->RevertRow->isVisibleTo(composer));
}

// A mail written in the composer goes as GB2312 when GBK can carry its text:
// the editor's empty paragraphs hold no-break blanks, which go as the HTML
// entity, and the page declares the charset it goes in.
TEST_P(MailReplyWire, AComposedMailGoesAsGb2312)
{
    if (!ready || !server)
        return;
    TMailEditForm::CreateByMailAddress(QStringList{QStringLiteral("li@example.com")});
    TMailEditForm *composer = TMailEditForm::instance();
    ASSERT_TRUE(composer);
    composer->SubjectEdit->setText(QStringLiteral("报价单"));
    ASSERT_TRUE(composer->Mail_Info().Mail_Info_Content.contains(QChar(0x00A0)))
        << "the editor's empty paragraphs hold no-break blanks";
    const Ended ended = sendFromComposer();
    EXPECT_EQ(ended.sent, 1);
    const auto got = server->captured();
    ASSERT_EQ(got.size(), 1);
    const QByteArray data = got.at(0).data;
    EXPECT_TRUE(data.contains("text/html; charset=gb2312")) << data.left(2000).toStdString();
    EXPECT_FALSE(data.contains("charset=utf-8"));
    const KzParsedMail back = KzMailMime::parse(data);
    EXPECT_EQ(back.charset, QStringLiteral("gb2312"));
    EXPECT_TRUE(back.body.contains(QStringLiteral("您好！"))) << back.body.toStdString();
    EXPECT_TRUE(back.body.contains(QStringLiteral("&nbsp;")));
    EXPECT_FALSE(back.body.contains(QStringLiteral("charset=utf-8"), Qt::CaseInsensitive))
        << "the page declares the charset it went in";
}

// The read-receipt address and the copies go the same road as the
// recipients: a crafted receipt address or copy sends nothing of the
// attacker's, and the line is offered as failed.
TEST_P(MailReplyWire, ACraftedReceiptAddressOrCopySendsNothingOfTheAttackers)
{
    if (!ready || !server)
        return;
    const QByteArray raw = "From: buyer@example.com\r\nTo: ann@example.com\r\nSubject: receipt\r\n"
                           "Disposition-Notification-To: =?utf-8?B?"
        + kSmuggled.toBase64() + "?=\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nhi\r\n";
    const QString id = receive(raw, QStringLiteral("receipt-1"));
    store->Mail_InfoDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"),
                                                               {QStringLiteral("Mail_Config_ID")}, {account}));
    messages.answer = KzClientMessages::Yes;
    ASSERT_TRUE(store->Browse(id, nullptr));
    EXPECT_EQ(messages.questions.size(), 1) << "the receipt is asked for";
    waitForSends(*store);
    EXPECT_FALSE(allCaptured().contains("pwned"));
    EXPECT_TRUE(server->captured().isEmpty());
    ASSERT_EQ(dialogReasons.size(), 1);
    EXPECT_TRUE(dialogReasons.at(0).value(0).startsWith(QStringLiteral("邮件地址格式不正确")));

    // A copy that smuggles commands: the line fails, nothing goes out.
    TMail_Info mail;
    mail.Mail_Config_ID = account;
    mail.Mail_Info_Type = QStringLiteral("2");
    mail.Mail_Info_Subject = QStringLiteral("copied");
    mail.Mail_Info_Form = QStringLiteral("ann@example.com");
    mail.Mail_Info_To = QStringLiteral("good@example.com");
    mail.Mail_Info_CC = QString::fromUtf8(kSmuggled).section(QLatin1Char(','), 1);
    mail.Mail_Info_Content = QStringLiteral("<p>x</p>");
    store->SaveMailInfo(mail);
    QObject guard;
    int sent = -1;
    QObject::connect(store, &TMailManagerDMForm::sendFinished, &guard,
                     [&](const QString &, int count, int, bool) { sent = count; });
    store->FMail_Info = mail;
    store->SendMail(account);
    waitForSends(*store);
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(server->captured().isEmpty());
    ASSERT_EQ(dialogReasons.size(), 2);
    EXPECT_TRUE(dialogReasons.at(1).value(0).startsWith(QStringLiteral("邮件地址格式不正确")));
}
