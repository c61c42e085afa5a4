// Sending saved mails through a real aiosmtpd: recipient lines with and
// without copies, a refused line sent again from the failure list, a
// connection cut before and after the end of data, a server that is not there, two sends back
// to back, a sender that is no address; the mail is filed as sent only when
// every line went out, and each line sent becomes an activity.
#include <gtest/gtest.h>

#include "ModalDialogs.h"
#include "SmtpSendFixture.h"
#include "client/communication/MailEdit.h"
#include "client/communication/MailLayout.h"
#include "client/communication/MailManager.h"
#include "client/communication/MailMime.h"
#include "client/communication/MailProgress.h"
#include "client/communication/MailSendThread.h"
#include "client/communication/components/KzMSNPop.h"
#include "client/faces/KzCustomersServices.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>

#include <new>
#include <stdexcept>

namespace {

// Puts mails through the mail manager's send path against a local SMTP server and checks what the
// server captured, what sendFinished reported and the stored folder type: "2" is the outbox, "3"
// the sent folder. outboxMail stores a mail; send hands it to the manager and waits for its
// thread, which works while the main loop runs. The TEST_P cases run once per database road and
// return early if the fixture is not ready or has no server. One test starts the send thread
// itself with a store that raises; the progress window test feeds codes to a form and needs no
// server.
class SmtpSend : public SmtpSendFixture
{
protected:
    QString accountName() const override { return QStringLiteral("发信帐户"); }

    // A mail saved to the outbox, as the composer's save leaves it.
    TMail_Info outboxMail(const QString &to, const QStringList &lines = {})
    {
        TMail_Info m;
        m.Mail_Config_ID = account;
        m.Mail_Info_Type = QStringLiteral("2");
        // The ID is read here without being assigned first, so it has to be there from
        // construction. Its first eight characters make the subject, by which tests find a mail in
        // the window and tell two mails apart on the server.
        m.Mail_Info_Subject = QStringLiteral("测试 ") + m.Mail_Info_ID.left(8);
        m.Mail_Info_Form = QStringLiteral("ann@example.com");
        m.Mail_Info_Reply = m.Mail_Info_Form;
        m.Mail_Info_To = to;
        m.Mail_Info_MailList = lines;
        m.Mail_Info_Date = QDateTime::currentDateTime();
        m.Mail_Info_Content = QStringLiteral("<p>正文</p>");
        // The row is written before a test adds copies or changes the sender. Such later edits
        // live in the returned struct and reach the send through FMail_Info, not through the
        // stored row.
        dm->SaveMailInfo(m);
        return m;
    }
    // Sends the mail and waits (the main loop running) until the thread is
    // gone.
    Ended send(const TMail_Info &mail)
    {
        Ended ended;
        // Context object of the connection: it dies on return and takes the lambda's connection
        // with it. The lambda holds ended and mail by reference, so a later sendFinished would
        // otherwise write into a stack frame that is gone.
        QObject guard;
        QObject::connect(dm.get(), &TMailManagerDMForm::sendFinished, &guard,
                         [&](const QString &id, int sent, int failed, bool moved) {
                             // The signal reports any send of this manager, so the result is taken
                             // for this mail's ID alone.
                             if (id == mail.Mail_Info_ID)
                                 ended = {sent, failed, moved};
                         });
        // SendMail is given just the account; the mail it sends is the one in FMail_Info, which
        // therefore has to be set first.
        dm->FMail_Info = mail;
        dm->SendMail(account);
        // The wait has to happen before returning, while the connection above still exists;
        // otherwise ended would go back without the counts.
        waitForSends();
        return ended;
    }
    // This name hides the fixture's function of the same name, so the call has to be qualified;
    // unqualified, it would find this overload, which takes no argument.
    void waitForSends() { SmtpSendFixture::waitForSends(*dm); }
};

// Runs each TEST_P of this suite twice, once on SQLite and once on PostgreSQL. The plain TEST at
// the end is not part of it.
INSTANTIATE_TEST_SUITE_P(Roads, SmtpSend, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

TEST_P(SmtpSend, OneLineOfTwoAddressesGoesOnceWithItsCopies)
{
    if (!ready || !server)
        return;
    // Two addresses in the To field, with no list of lines, are one line and so one message: sent
    // counts 1, while the envelope holds four recipients, these two plus the CC and the BCC.
    TMail_Info m = outboxMail(QStringLiteral("李四 <li@example.com>, wang@example.com"));
    m.Mail_Info_CC = QStringLiteral("cc@example.com");
    m.Mail_Info_BCC = QStringLiteral("hidden@example.com");
    const Ended ended = send(m);
    EXPECT_EQ(ended.sent, 1);
    EXPECT_EQ(ended.failed, 0);
    EXPECT_TRUE(ended.moved);
    EXPECT_EQ(typeOf(m), QStringLiteral("3"));
    const auto got = server->captured();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.at(0).mailFrom, QStringLiteral("ann@example.com"));
    QStringList rcpts = got.at(0).rcptTos;
    // Sorted because the order of the RCPT commands is not under test; the expected list below is
    // in alphabetical order.
    rcpts.sort();
    EXPECT_EQ(rcpts,
              (QStringList{QStringLiteral("cc@example.com"), QStringLiteral("hidden@example.com"),
                           QStringLiteral("li@example.com"), QStringLiteral("wang@example.com")}));
    EXPECT_FALSE(got.at(0).data.contains("hidden@example.com")) << "BCC only in the envelope";
    const KzParsedMail parsed = KzMailMime::parse(got.at(0).data);
    EXPECT_EQ(parsed.subject, m.Mail_Info_Subject);
    EXPECT_TRUE(parsed.cc.contains(QStringLiteral("cc@example.com")));
    EXPECT_TRUE(dialogLines.isEmpty());
    ASSERT_TRUE(dm->LastNotice);
}

TEST_P(SmtpSend, EachLineIsAMessageOfItsOwnWithoutCopiesAndAnActivityPerContact)
{
    if (!ready || !server)
        return;
    kzInsertRow(
        db(), QStringLiteral("Customers"),
        {{QStringLiteral("Cust_ID"), QStringLiteral("C-1")}, {QStringLiteral("Cust_Name"), QStringLiteral("甲公司")}});
    insertContact(QStringLiteral("K-1"), QStringLiteral("C-1"), QStringLiteral("李雷"),
                  QStringLiteral("lilei@example.com"));
    insertContact(QStringLiteral("K-2"), QStringLiteral("C-1"), QStringLiteral("韩梅梅"),
                  QStringLiteral("han@example.com"));
    // With a list of lines the To field stays empty, and each line becomes a message with one
    // recipient. CC and BCC are set below to show that they are left out in this mode.
    TMail_Info m = outboxMail(QString(),
                              {QStringLiteral("lilei@example.com"), QStringLiteral("han@example.com"),
                               QStringLiteral("stranger@example.com")});
    m.Mail_Info_CC = QStringLiteral("cc@example.com");
    m.Mail_Info_BCC = QStringLiteral("hidden@example.com");
    const Ended ended = send(m);
    EXPECT_EQ(ended.sent, 3);
    EXPECT_EQ(typeOf(m), QStringLiteral("3"));
    const auto got = server->captured();
    ASSERT_EQ(got.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The captures are compared by index, so this also checks that the lines go out in list
        // order. The exact match on one recipient rules out both the CC and the BCC in the
        // envelope.
        EXPECT_EQ(got.at(i).rcptTos, QStringList{m.Mail_Info_MailList.at(i)});
        EXPECT_TRUE(KzMailMime::parse(got.at(i).data).to.contains(m.Mail_Info_MailList.at(i)));
        EXPECT_FALSE(got.at(i).data.contains("cc@example.com"));
    }
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_ID = 'C-1' and Cust_Active_Name = '发送邮件'")),
              2);
}

TEST_P(SmtpSend, ARefusedLineIsOfferedAndTheEditedListSentAgain)
{
    if (!ready || !server)
        return;
    // Two of the four lines fail for different reasons: the server answers 550 to a local part
    // beginning with "refuse", and "not an address" is no address at all.
    TMail_Info m = outboxMail(QString(),
                              {QStringLiteral("one@example.com"), QStringLiteral("refuse-x@example.com"),
                               QStringLiteral("not an address"), QStringLiteral("two@example.com")});
    // The prepared answer to the failure list: two failed lines go in and one corrected line comes
    // back, so the second round has a single line to send.
    answers << QStringList{QStringLiteral("fixed@example.com")};
    const Ended ended = send(m);
    ASSERT_EQ(dialogLines.size(), 1);
    EXPECT_EQ(dialogLines.at(0),
              (QStringList{QStringLiteral("refuse-x@example.com"), QStringLiteral("not an address")}));
    EXPECT_TRUE(dialogReasons.at(0).at(0).contains(QStringLiteral("refuse-x@example.com")));
    // Two lines from the first round plus the corrected one make 3. Failed is 0 because the edited
    // list takes the place of the lines that failed, and so the mail counts as sent in full.
    EXPECT_EQ(ended.sent, 3);
    EXPECT_EQ(ended.failed, 0);
    EXPECT_EQ(typeOf(m), QStringLiteral("3"));
    QStringList all;
    for (const auto &c : server->captured())
        all << c.rcptTos;
    EXPECT_EQ(all,
              (QStringList{QStringLiteral("one@example.com"), QStringLiteral("two@example.com"),
                           QStringLiteral("fixed@example.com")}))
        << "each line once, nothing to the refused address";
}

TEST_P(SmtpSend, AFailedLineGivenUpLeavesTheMailInTheOutbox)
{
    if (!ready || !server)
        return;
    TMail_Info m = outboxMail(QString(), {QStringLiteral("one@example.com"), QStringLiteral("refuse-x@example.com")});
    // No answer is queued this time, so the failure list is given up and the refused line stays
    // failed.
    const Ended ended = send(m);
    EXPECT_EQ(dialogLines.size(), 1);
    EXPECT_EQ(ended.sent, 1);
    EXPECT_EQ(ended.failed, 1);
    EXPECT_FALSE(ended.moved);
    // One line did go out, yet the mail keeps its outbox type, because filing it as sent needs all
    // its lines delivered.
    EXPECT_EQ(typeOf(m), QStringLiteral("2"));
    ASSERT_TRUE(dm->LastNotice);
    EXPECT_TRUE(dm->LastNotice->MessageText.contains(QStringLiteral("1封发送失败")))
        << dm->LastNotice->MessageText.toStdString();
}

TEST_P(SmtpSend, ALostConnectionSendsAgainOnlyWhenTheMessageWasNotComplete)
{
    if (!ready || !server)
        return;
    struct Case
    {
        const char *what;
        const char *to;
        // How many captures this case adds, not the server's total.
        int copiesOnServer;
        bool filedAsSent;
        // Whether the line turns up in the failure list with a reason saying that it may already
        // have been sent.
        bool offeredAsPossiblySent;
    };
    const Case cases[] = {
        // Lost at RCPT, before the final ".": sent again on a new connection.
        {"lost before the end of data", "droponce@example.com", 1, true, false},
        // The server kept it and the answer never came: once on the server,
        // and the user decides from the failure list.
        {"kept, then lost before the answer", "keepcut@example.com", 1, false, true},
        // Lost after the end of data, nothing kept: still not sent again.
        {"lost after the end of data", "cutonce@example.com", 0, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One server serves all three cases and keeps its captures, so the totals run 1, 2, 2
        // while the cases add 1, 1 and 0.
        const qsizetype before = server->captured().size();
        // The recorded dialogs would otherwise carry over, and the checks for an empty list or
        // exactly one dialog would see those of the case before.
        dialogLines.clear();
        dialogReasons.clear();
        TMail_Info m = outboxMail(QString::fromLatin1(c.to));
        const Ended ended = send(m);
        // An automatic second try would show here. The server keeps a keepcut message on each
        // delivery, so a resend would add 2; it cuts cutonce just the first time, so a resend
        // would get through and add 1 instead of 0.
        EXPECT_EQ(server->captured().size() - before, c.copiesOnServer);
        EXPECT_EQ(ended.sent, c.filedAsSent ? 1 : 0);
        EXPECT_EQ(typeOf(m), c.filedAsSent ? QStringLiteral("3") : QStringLiteral("2"));
        if (!c.offeredAsPossiblySent) {
            EXPECT_TRUE(dialogLines.isEmpty());
            continue;
        }
        ASSERT_EQ(dialogLines.size(), 1);
        EXPECT_EQ(dialogLines.value(0), QStringList{QString::fromLatin1(c.to)});
        EXPECT_TRUE(dialogReasons.value(0).value(0).contains(QStringLiteral("可能已经发出")))
            << dialogReasons.value(0).value(0).toStdString();
    }
}

TEST_P(SmtpSend, NoServerOffersEveryLineAndSendsNothing)
{
    if (!ready || !server)
        return;
    TMail_Info m = outboxMail(QStringLiteral("one@example.com"));
    // Stopped after the mail is saved and before the send, so that the connection itself fails and
    // no recipient is ever offered to a server.
    server->stop();
    const Ended ended = send(m);
    EXPECT_EQ(ended.sent, 0);
    ASSERT_EQ(dialogLines.size(), 1) << "the failure list follows a connection failure too";
    EXPECT_EQ(dialogLines.at(0), QStringList{QStringLiteral("one@example.com")});
    EXPECT_EQ(typeOf(m), QStringLiteral("2"));
}

TEST_P(SmtpSend, TwoSendsBackToBackEachGoOutOnce)
{
    if (!ready || !server)
        return;
    const TMail_Info a = outboxMail(QStringLiteral("a@example.com"));
    const TMail_Info b = outboxMail(QStringLiteral("b@example.com"));
    // Each send must take its own copy of the mail when SendMail is called. FMail_Info is replaced
    // right after each call, finally by an empty mail, so a thread reading it later would send b
    // twice or nothing useful.
    dm->FMail_Info = a;
    dm->SendMail(account);
    // The composer's next save replaces the module's mail at once.
    dm->FMail_Info = b;
    dm->SendMail(account);
    dm->FMail_Info = TMail_Info();
    waitForSends();
    QStringList subjects;
    for (const auto &c : server->captured())
        subjects << KzMailMime::parse(c.data).subject;
    // The two sends overlap and may reach the server in either order, so both lists are sorted
    // before they are compared.
    subjects.sort();
    QStringList expected{a.Mail_Info_Subject, b.Mail_Info_Subject};
    expected.sort();
    EXPECT_EQ(subjects, expected);
    EXPECT_EQ(typeOf(a), QStringLiteral("3"));
    EXPECT_EQ(typeOf(b), QStringLiteral("3"));
}

TEST_P(SmtpSend, ASenderThatIsNoAddressSendsNothingAndSaysWhy)
{
    if (!ready || !server)
        return;
    TMail_Info m = outboxMail(QStringLiteral("one@example.com"));
    // Changed in the struct after saving: the stored row still has the good sender, and the send
    // has to judge the one it was handed.
    m.Mail_Info_Form = QStringLiteral("ann at example");
    const Ended ended = send(m);
    EXPECT_EQ(ended.sent, 0);
    EXPECT_TRUE(server->captured().isEmpty());
    EXPECT_EQ(typeOf(m), QStringLiteral("2"));
    ASSERT_FALSE(messages.errors.isEmpty());
    EXPECT_TRUE(messages.errors.constLast().contains(QStringLiteral("ann at example")));
}

TEST_P(SmtpSend, APreviewAsksOnceForTheReceiptAndSendsItFromTheReceivingAccount)
{
    if (!ready || !server)
        return;
    TMail_Info in;
    in.Mail_Config_ID = account;
    in.Mail_Info_ID = QStringLiteral("uid-7@") + account;
    in.Mail_Info_Type = QStringLiteral("1");
    in.Mail_Info_Subject = QStringLiteral("合同");
    in.Mail_Info_Form = QStringLiteral("buyer@example.com");
    in.Mail_Info_To = QStringLiteral("\"别名\" <alias@example.com>");
    in.Mail_Info_Receipt = true;
    in.Mail_Info_ReceiptAddress = QStringLiteral("receipts@example.com");
    in.Mail_Info_Content = QStringLiteral("<html><body>正文<img src=\"logo.png\"></body></html>");
    TMail_AttachmentInfo image;
    // Type 1 is the picture the page refers to. It is written beside the page but not listed as an
    // attachment, which is why the attachment dataset below holds one record, not two.
    image.AttachmentInfo_Type = 1;
    image.AttachmentInfo_Name = QStringLiteral("logo.png");
    image.Mail_AttachmentInfo_Content = "PNGDATA";
    TMail_AttachmentInfo file;
    // A name that would climb out of the preview folder if used as a path; the listed name must be
    // reduced to its last part.
    file.AttachmentInfo_Name = QStringLiteral("../../合同.doc");
    file.Mail_AttachmentInfo_Content = "DOC";
    in.Mail_AttachmentInfoList = {image, file};
    dm->SaveMailInfo(in);
    // Fills the manager's mail dataset with this account's stored mails, the new one among them,
    // before Browse is given nothing but an ID.
    dm->Mail_InfoDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"),
                                                            {QStringLiteral("Mail_Config_ID")}, {account}));
    messages.answer = KzClientMessages::Yes;
    ASSERT_TRUE(dm->Browse(in.Mail_Info_ID, nullptr));
    EXPECT_EQ(messages.questions.size(), 1);
    // The receipt goes out through a send of its own, so the captures are complete only after this
    // wait.
    waitForSends();
    const auto got = server->captured();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.at(0).mailFrom, QStringLiteral("ann@example.com")) << "from the receiving account's own address";
    EXPECT_EQ(got.at(0).rcptTos, QStringList{QStringLiteral("receipts@example.com")});
    const KzParsedMail receipt = KzMailMime::parse(got.at(0).data);
    EXPECT_EQ(receipt.subject, QStringLiteral("已读：合同"));
    EXPECT_TRUE(receipt.body.contains(QStringLiteral("收件人:ann@example.com"))) << receipt.body.toStdString();
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_Subject = '已读：合同'")), 0)
        << "a receipt is not stored";

    // The page and its image side by side in the preview's own folder; the
    // file attachment listed under its safe name.
    const QDir folder(dm->ViewFolder());
    EXPECT_TRUE(folder.exists(QStringLiteral("Receive.htm")));
    EXPECT_TRUE(folder.exists(QStringLiteral("logo.png")));
    // No read permission for group or others, so the content of a mail being previewed stays
    // closed to other users of the machine.
    EXPECT_EQ(QFileInfo(folder.path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    ASSERT_EQ(dm->AttachmentInfoDataSet.RecordCount(), 1);
    dm->AttachmentInfoDataSet.First();
    EXPECT_EQ(kzFieldText(dm->AttachmentInfoDataSet, QStringLiteral("Mail_AttachmentInfo_Name")),
              QStringLiteral("合同.doc"));

    // Asked once only.
    ASSERT_TRUE(dm->Browse(in.Mail_Info_ID, nullptr));
    // The list of questions was not cleared, so 1 means that the second preview added none;
    // likewise the one capture below is still the first receipt.
    EXPECT_EQ(messages.questions.size(), 1);
    waitForSends();
    EXPECT_EQ(server->captured().size(), 1);
}

// Sending a mail from the outbox as a user does (the window's 发送 on the
// listed mail, then the composer's 发送) sends it once and moves it to the
// sent folder: no copy stays in the outbox to be sent a second time. A new
// mail saved twice before it is sent is one mail too. A sent mail sent again
// keeps its first copy in the sent folder. The open folder follows each.
TEST_P(SmtpSend, AMailSentFromTheOutboxLeavesItForTheSentFolderOnce)
{
    if (!ready || !server)
        return;
    // The window and the composer are not handed a store by the test, so it uses the shared
    // instance and waits on that one's send count.
    TMailManagerDMForm *store = TMailManagerDMForm::instance();
    ASSERT_TRUE(store);
    store->InitData();
    // Stands in for the question box on closing, which would block the test. A saved mail must
    // close without asking, so any question fails the test, and No is returned to let it go on.
    TMailEditForm::setCloseQuestion([](const QString &text, bool) {
        ADD_FAILURE() << "asked on closing a saved mail: " << text.toStdString();
        return int(QMessageBox::No);
    });
    auto sendFromComposer = [&] {
        TMailEditForm *composer = TMailEditForm::instance();
        if (!composer)
            return false;
        composer->SendMenu->trigger();
        // Both conditions are needed: the count is also 0 before a send has started, and the
        // composer being gone does not by itself show that the send has ended.
        return waitUntil([&] { return store->SendingCount() == 0 && !TMailEditForm::instance(); }, 60000);
    };
    auto count = [&](const char *type, const QString &subject) {
        // The type goes into the condition as text and the subject as a bound value. db().p(1)
        // supplies the placeholder for the first parameter, so one condition serves both
        // databases.
        return rows(QStringLiteral("Mail_Info"),
                    QStringLiteral("Mail_Info_Type = '%1' and Mail_Info_Subject = %2")
                        .arg(QString::fromLatin1(type), db().p(1)),
                    {subject});
    };
    const TMail_Info saved = outboxMail(QStringLiteral("buyer@example.com"));
    const QString subject = saved.Mail_Info_Subject;
    std::unique_ptr<TMailManagerForm> window(CreateForm<TMailManagerForm>());
    window->resize(1280, 760);
    window->show();
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("发信帐户"), QStringLiteral("2")));
    ASSERT_TRUE(window->SelectMail(subject));
    window->MenuSend->trigger();
    ASSERT_TRUE(sendFromComposer());
    // The captures add up over the whole test: 1 here, 2 after sending again and 3 after the new
    // mail.
    EXPECT_EQ(server->captured().size(), 1);
    EXPECT_EQ(count("2", subject), 0) << "no copy left in the outbox";
    EXPECT_EQ(count("3", subject), 1);
    EXPECT_EQ(window->KzListView1->topLevelItemCount(), 0) << "the open outbox shows it gone";

    // Sent again from the sent folder: a second copy there, the first kept.
    ASSERT_TRUE(window->SelectFolder(QStringLiteral("发信帐户"), QStringLiteral("3")));
    ASSERT_TRUE(window->SelectMail(subject));
    window->PopupMenuSendAgain->trigger();
    ASSERT_TRUE(sendFromComposer());
    EXPECT_EQ(server->captured().size(), 2);
    // The second copy has the same subject, so 2 shows that sending again made a row of its own
    // instead of overwriting the first.
    EXPECT_EQ(count("3", subject), 2);
    EXPECT_EQ(count("2", subject), 0);
    EXPECT_EQ(window->KzListView1->topLevelItemCount(), 2) << "the open sent folder shows both";

    // A new mail saved, saved again and sent: one mail, in the sent folder.
    TMailEditForm::CreateByMailAddress(QStringList{QStringLiteral("new@example.com")});
    TMailEditForm *composer = TMailEditForm::instance();
    ASSERT_TRUE(composer);
    composer->SubjectEdit->setText(QStringLiteral("新邮件"));
    composer->SaveMenu->trigger();
    // The second save has to update the row made by the first; if it inserted another, the count
    // below would be 2 and one copy would stay in the outbox after the send.
    composer->SaveMenu->trigger();
    EXPECT_EQ(count("2", QStringLiteral("新邮件")), 1);
    ASSERT_TRUE(sendFromComposer());
    EXPECT_EQ(count("2", QStringLiteral("新邮件")), 0);
    EXPECT_EQ(count("3", QStringLiteral("新邮件")), 1);
    EXPECT_EQ(server->captured().size(), 3);
    // The hook is static and would outlast this test, so it is taken out again.
    TMailEditForm::setCloseQuestion({});
}

namespace {

// The mail store with one of its send calls raising something that is no
// KzError; every other call goes to the real store.
class RaisingSendStore : public IKzMailSendStore
{
public:
    // Selects which of the three store calls raises; the other two pass through.
    enum class Call { Sent, Failed, Complete };
    RaisingSendStore(TMailManagerDMForm &store, Call raising, std::function<void()> raise)
        : m_store(store), m_raising(raising), m_raise(std::move(raise))
    {
    }
    // Hands out the real store's object, so that whatever the thread does with it works as in an
    // ordinary send.
    QObject *mailStoreObject() override { return &m_store; }
    void MailSent(const TMail_Info &mail) override
    {
        // Raises before the real call, so the store does none of its work for this line, as if
        // recording the activity had failed at once.
        if (m_raising == Call::Sent)
            m_raise();
        real().MailSent(mail);
    }
    QStringList MailSendFailed(const QStringList &lines, const QStringList &reasons) override
    {
        if (m_raising == Call::Failed)
            m_raise();
        return real().MailSendFailed(lines, reasons);
    }
    void SendComplete(const QString &Mail_Info_ID, const QString &Mail_Config_ID, int sent, int failed, bool everyLine,
                      const QStringList &errors) override
    {
        // Raising here keeps the real SendComplete from running, so sendFinished is not emitted
        // and no error is shown for that case.
        if (m_raising == Call::Complete)
            m_raise();
        real().SendComplete(Mail_Info_ID, Mail_Config_ID, sent, failed, everyLine, errors);
    }

private:
    // Calls go through the interface type, the same way the send thread makes them.
    IKzMailSendStore &real() { return m_store; }
    TMailManagerDMForm &m_store;
    Call m_raising;
    std::function<void()> m_raise;
};

} // namespace

// A store call that raises anything at all ends where the thread calls the
// store: the thread is not left waiting, the mail stays in the outbox, and
// the failure is shown with the send's end (a raising end has nobody left
// to tell and only ends the thread).
TEST_P(SmtpSend, AStoreThatRaisesAnythingFailsTheSendAndTheThreadEnds)
{
    if (!ready || !server)
        return;
    using Call = RaisingSendStore::Call;
    struct Case
    {
        const char *name;
        Call raising;
        std::function<void()> raise;
        QStringList lines;
        QString shown; // the failure's text among the errors shown; empty: none shown
        int captured;  // messages the server took
    };
    const QList<Case> cases{
        {"activity of a sent line",
         Call::Sent,
         [] { throw std::runtime_error("activity table locked"); },
         {QStringLiteral("one@example.com")},
         QStringLiteral("activity table locked"),
         1},
        {"the failure list",
         Call::Failed,
         [] { throw 42; },
         {QStringLiteral("one@example.com"), QStringLiteral("refuse-x@example.com")},
         kzUiText(QStringLiteral("KzCommand_Failed")),
         1},
        {"the send's end",
         Call::Complete,
         [] { throw std::bad_alloc(); },
         {QStringLiteral("one@example.com")},
         QString(),
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype capturedBefore = server->captured().size();
        messages.errors.clear();
        const TMail_Info m = outboxMail(QString(), c.lines);
        RaisingSendStore store(*dm, c.raising, c.raise);
        // moved starts as true so that the later check for false proves that the signal arrived
        // and said so.
        bool finished = false, moved = true;
        QObject guard;
        QObject::connect(dm.get(), &TMailManagerDMForm::sendFinished, &guard,
                         [&](const QString &id, int, int, bool wasMoved) {
                             if (id == m.Mail_Info_ID) {
                                 finished = true;
                                 moved = wasMoved;
                             }
                         });
        TProxyConfig proxy;
        const TMailConfig config = dm->GetReceiveConfig(account, &proxy);
        // The thread object deletes itself when it has ended, and the QPointer then turns null.
        // That is how the test sees the end, so it must not delete the thread itself.
        QPointer<TMailSendThread> thread = new TMailSendThread(&store, account, config, proxy, m);
        thread->start();
        ASSERT_TRUE(waitUntil([&] { return thread.isNull(); }, 30000)) << "the thread is left waiting";
        // Holds in all three cases although the server took a message: a mail moves to the sent
        // folder only through an end of send that ran without a failure.
        EXPECT_EQ(typeOf(m), QStringLiteral("2")) << "stays in the outbox";
        EXPECT_EQ(server->captured().size() - capturedBefore, c.captured);
        if (c.shown.isEmpty()) {
            EXPECT_FALSE(finished) << "the store's end raised before it ran";
        } else {
            EXPECT_TRUE(finished);
            EXPECT_FALSE(moved);
            EXPECT_TRUE(messages.errors.join(QLatin1Char('\n')).contains(c.shown))
                << messages.errors.join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST(MailSendProgress, TheWindowFollowsASendsCodesAndClosesAtItsEnd)
{
    auto *form = new TMailProgressForm;
    // The form deletes itself at the end of the send; this pointer turns null then and makes that
    // visible without touching a dead object.
    QPointer<TMailProgressForm> alive(form);
    form->Label1->setText(QStringLiteral("ann@example.com"));
    form->show();
    form->WMMailProgress(KzMailProgressCode::SendStarted, 0);
    EXPECT_EQ(form->ProgressType, -1) << "connecting: cancel does nothing yet";
    form->WMMailProgress(KzMailProgressCode::SendConnected, 0);
    form->WMMailProgress(KzMailProgressCode::SendCount, 3);
    // The size sets the bar's range and the transfer code its position, so 400 of 1000 gives a
    // value of 400. Count 3 and index 2 make the text "共3封邮件，正在发送第2封...".
    form->WMMailProgress(KzMailProgressCode::SendSize, 1000);
    form->WMMailProgress(KzMailProgressCode::SendIndex, 2);
    form->WMMailProgress(KzMailProgressCode::SendTransfer, 400);
    EXPECT_EQ(form->ProgressType, 1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("正在发送邮件..."));
    EXPECT_EQ(form->Label2->text(), QStringLiteral("共3封邮件，正在发送第2封..."));
    EXPECT_EQ(form->cxProgressBar1->value(), 400);
    kzGrabWidget(form, QStringLiteral("mail-send-progress"));
    // A close request during a send has to be refused, since the thread's later codes still need
    // the window.
    form->close();
    EXPECT_TRUE(form->isVisible()) << "the user cannot close it before the end";
    form->WMMailProgress(KzMailProgressCode::SendEnded, 0);
    // No event loop runs in this test, so the deletion posted by the end code has to be carried
    // out by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}
