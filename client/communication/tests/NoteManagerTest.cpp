// The short-message window against the local SOAP stub and real databases:
// batches of 85, cleaning the list, each answer of a batch, the checks
// before sending, sending without the window against the balance, the
// content dialog's limit and the account stored sealed.
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "client/widgets/tests/KzWidgetGrab.h"
#include <gtest/gtest.h>

#include "ModuleClientTest.h"
#include "NoteServiceStub.h"
#include "TestRows.h"
#include "client/communication/MessagingServices.h"
#include "client/communication/NoteDialogs.h"
#include "client/communication/NoteManager.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/settings/KzSecretBox.h"
#include "common/util/KzUtils.h"

namespace {

using Stub = KzNoteServiceStub;

QString opOf(const Stub::Request &r)
{
    const QByteArray a = r.soapAction();
    return QString::fromUtf8(a.mid(a.lastIndexOf('/') + 1)).remove(u'"');
}

// Runs the window in process against a stub that answers from the fields below. The responder
// reads balance and batchAnswers when a request arrives, so a test may change them at any time
// after SetUp and the next request sees the change. A test that assigns stub.respond replaces all
// of this, including the counting in batches and sizes.
class NoteManager : public KzModuleClientTest
{
protected:
    void SetUp() override
    {
        if (!logInAsSystemUser())
            return;
        // The endpoint must be set before a window sends or asks for the balance. With an empty
        // value those calls stop with a text of their own and no request goes out.
        access->setUserConfigValue(QStringLiteral("NoteServiceURL"), stub.url());
        access->setUserConfigValue(QStringLiteral("NoteServiceNamespace"), QStringLiteral("http://kz.test/"));
        stub.respond = [this](const Stub::Request &r) {
            const QString op = opOf(r);
            if (op == QLatin1String("SendSM")) {
                ++batches;
                // 13 is the length of the tag "<pMobileList>", so from points at the first digit
                // of the list.
                const qsizetype from = r.body.indexOf("<pMobileList>") + 13;
                // The numbers travel as one comma-separated text, so the pieces of the split are
                // the batch size. An empty list would still count as 1, because splitting an empty
                // text gives one empty piece.
                sizes << int(r.body.mid(from, r.body.indexOf("</pMobileList>") - from).split(',').size());
                // With nothing queued a batch is accepted. Queued answers are used up from the
                // front, so a test that queues one refusal gets "true" again for the batch after
                // it.
                if (batchAnswers.isEmpty())
                    return Stub::Answer{Stub::Mode::Reply, 200, Stub::result(op, QStringLiteral("true"))};
                return batchAnswers.takeFirst();
            }
            // The answer for operations not named here, the signature query among them. It must
            // not be blank, or Send would stop at the signature check.
            QString value = QStringLiteral("科智");
            if (op == QLatin1String("QueryAccount"))
                value = QString::number(balance);
            else if (op == QLatin1String("GetNoteLen"))
                value = QStringLiteral("70");
            return Stub::Answer{Stub::Mode::Reply, 200, Stub::result(op, value)};
        };
        // Send refuses to start without an account row. The password is put in as plain text, and
        // the password test later enters this same "pw" as the old password.
        kzInsertRow(db(), QStringLiteral("Note_Config"),
                    {{QStringLiteral("Note_Config_ID"), NewGUIDText()},
                     {QStringLiteral("Note_Config_AccountName"), QStringLiteral("acc")},
                     {QStringLiteral("Note_Config_Password"), QStringLiteral("pw")}});
        ready = true;
    }
    // A customer with `count` contacts numbered from 13800000000.
    QString customer(int count, const QStringList &extra = {})
    {
        // Returns the new customer's key. Numbering restarts with each call, so customer(2) and
        // customer(1) both own a contact with 13800000000, under different contact keys.
        const QString id = NewGUIDText();
        kzInsertRow(db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), id},
                     {QStringLiteral("Cust_Name"), QStringLiteral("短信客户")},
                     {QStringLiteral("User_ID"), DM_ClientForm->User_ID()}});
        QStringList numbers;
        // The LL suffix keeps the sum in 64 bits; 13800000000 does not fit a 32-bit int.
        for (int i = 0; i < count; ++i)
            numbers << QString::number(13800000000LL + i);
        // The extra numbers go in as given, after the generated ones, so a test can place
        // repeated, short or empty numbers in the table for the window to deal with.
        for (const QString &n : numbers + extra)
            kzInsertRow(db(), QStringLiteral("Contact"),
                        {{QStringLiteral("Contact_ID"), NewGUIDText()},
                         {QStringLiteral("Cust_ID"), id},
                         {QStringLiteral("Contact_Name"), QStringLiteral("联系人")},
                         {QStringLiteral("Contact_Mobile"), n}});
        return id;
    }
    // Opens the window as a caller would: AfterConstruction first, then the customer's contacts as
    // recipients. The caller owns the window, and it closes when the pointer goes out of scope.
    std::unique_ptr<TNoteManagerForm> window(const QString &cust)
    {
        auto w = std::make_unique<TNoteManagerForm>();
        w->AfterConstruction();
        w->LoadRecipients(QStringLiteral("NoteManager_GetCustomerByID"), QStringLiteral("Cust_ID"), cust, true, true);
        return w;
    }
    // Counts the whole table, not one send, so a test that sends in several rounds has to clear
    // Note_Log or allow for the earlier rows.
    qint64 logged() { return db().count(QStringLiteral("select count(*) from Note_Log")); }

    Stub stub;
    int balance = 100;
    // Counts SendSM requests as they arrive, before an answer is picked, so refused and unanswered
    // batches are included.
    int batches = 0;
    QList<int> sizes;
    QList<Stub::Answer> batchAnswers;
    bool ready = false;
};

// 170 is exactly two full batches and shows that no empty third one follows; 171 leaves a
// remainder of one number, which must still go out.
TEST_P(NoteManager, NumbersGoOutInBatchesOf85AfterCleaningAndEachIsLogged)
{
    const struct
    {
        int numbers;
        QList<int> sizes;
    } cases[] = {{170, {85, 85}}, {171, {85, 85, 1}}};
    for (const auto &c : cases) {
        // The stub keeps adding to sizes and the table keeps its rows, so both are emptied before
        // the second case; otherwise its figures would include the first.
        sizes.clear();
        db().exec(QStringLiteral("delete from Note_Log"));
        // A repeated number and a 10-character one are dropped first.
        auto w = window(customer(c.numbers, {QStringLiteral("13800000000"), QStringLiteral("1380000000")}));
        // Loading does not filter: the repeated and the short number are still listed here. Send
        // removes them, which is why the count has dropped by two afterwards.
        ASSERT_EQ(w->NoteDataSet.RecordCount(), c.numbers + 2);
        w->NoteContent = QStringLiteral("周五下午三点开会");
        w->Send();
        EXPECT_EQ(sizes, c.sizes) << c.numbers;
        // The log has one row per number rather than per batch: 170 rows for two requests.
        EXPECT_EQ(logged(), c.numbers);
        EXPECT_EQ(w->NoteDataSet.RecordCount(), c.numbers);
        // The closing success message arrives in messages.errors too, so it is the last entry and
        // not a sign of failure.
        EXPECT_EQ(messages.errors.last(), QStringLiteral("短信已发送完毕！"));
    }
}

TEST_P(NoteManager, ABatchIsLoggedOnlyWhenTheServiceSaidTrue)
{
    // 200 numbers make batches of 85, 85 and 30, one for each of the three answers queued below.
    const QString cust = customer(200);
    // Nothing came back for the first batch: said, and the next goes on;
    // then a refusal ends the sending with its text.
    batchAnswers = {
        Stub::Answer{Stub::Mode::Reply, 200, {}},
        Stub::Answer{Stub::Mode::Reply, 200, Stub::result(QStringLiteral("SendSM"), QStringLiteral("true"))},
        Stub::Answer{Stub::Mode::Reply, 200, Stub::result(QStringLiteral("SendSM"), QStringLiteral("余额不足"))}};
    auto w = window(cust);
    w->NoteContent = QStringLiteral("通知");
    EXPECT_EQ(errorOf([&] { w->Send(); }), QStringLiteral("余额不足"));
    // The two failures take different ways: the missing answer is only shown as a message and the
    // loop goes on, while the refusal leaves Send and reaches errorOf. The list therefore holds
    // the first text alone.
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("网络不通，请重试！")});
    EXPECT_EQ(batches, 3);
    EXPECT_EQ(logged(), 85) << "only the batch the service took";
    // A fault ends it with the fault's text.
    batchAnswers = {Stub::Answer{Stub::Mode::Reply, 500, Stub::fault(QStringLiteral("账户已停用"))}};
    // Only one answer is queued. Had sending gone on after the fault, the next batch would have
    // been answered "true" and the log would have grown beyond 85.
    EXPECT_EQ(errorOf([&] { w->Send(); }), QStringLiteral("账户已停用"));
    EXPECT_EQ(logged(), 85);
}

// Each step removes the cause of the previous error and leaves the next one in place, so the text
// that comes back shows which check ran first.
TEST_P(NoteManager, SendingChecksContentAccountAndSignatureInThatOrder)
{
    auto w = window(customer(2));
    EXPECT_EQ(errorOf([&] { w->Send(); }), QStringLiteral("短信内容不能为空！"));
    w->NoteContent = QStringLiteral("x");
    // Takes the account out of the set the window holds. InitData below reads it back, which lets
    // the next Send get past this check.
    w->NoteConfig.DeleteUnlogged();
    EXPECT_EQ(errorOf([&] { w->Send(); }), QStringLiteral("请先配置好账户!"));
    w->InitData();
    // Every operation now answers two spaces. The signature made only of spaces has to count as
    // empty, so the check cannot be a plain test for zero length.
    stub.respond = [](const Stub::Request &r) {
        return Stub::Answer{Stub::Mode::Reply, 200, Stub::result(opOf(r), QStringLiteral("  "))};
    };
    EXPECT_EQ(errorOf([&] { w->Send(); }), QStringLiteral("签名不能为空！"));
    EXPECT_EQ(logged(), 0);
}

TEST_P(NoteManager, SendNoteSendsOnlyWhatTheBalanceCoversAndLogsOnlyATrueAnswer)
{
    // Stray spaces around two numbers and a three-digit entry at the end: after cleaning, three
    // numbers remain, and that is the figure compared with the balance.
    const QString numbers = QStringLiteral("13800138000\n 13900139000 \n13700137000\n123");
    balance = 2;
    TNoteManagerForm::SendNote(numbers, QStringLiteral("提醒"), QStringLiteral("客户"), QStringLiteral("张三"));
    EXPECT_EQ(batches, 0);
    EXPECT_EQ(logged(), 0);
    // Equal to the number of recipients, so it is just enough; with 2 the call above sent nothing
    // at all.
    balance = 3;
    batchAnswers = {
        Stub::Answer{Stub::Mode::Reply, 200, Stub::result(QStringLiteral("SendSM"), QStringLiteral("失败"))}};
    TNoteManagerForm::SendNote(numbers, QStringLiteral("提醒"), QStringLiteral("客户"), QStringLiteral("张三"));
    EXPECT_EQ(sizes, QList<int>{3});
    EXPECT_EQ(logged(), 0) << "an answer other than true is not logged as sent";
    // The queued refusal has been used up, so this same call is now answered "true" and is the
    // only one of the three to be logged.
    TNoteManagerForm::SendNote(numbers, QStringLiteral("提醒"), QStringLiteral("客户"), QStringLiteral("张三"));
    // Unlike the window's Send, this path writes one row for the whole call, with the numbers
    // joined by commas. p(1) supplies the parameter marker because the test runs on two databases.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Note_Log where Contact_Mobile = %1").arg(db().p(1)),
                         {QStringLiteral("13800138000,13900139000,13700137000")}),
              1);
    // SendNote stays silent in all three outcomes: balance too low, refused and sent.
    EXPECT_TRUE(messages.errors.isEmpty());
}

TEST_P(NoteManager, TheContentLimitAndTheSealedAccount)
{
    // The limit counts characters, not bytes: 70 of these take 210 bytes in UTF-8 and are still
    // accepted, while 71 are refused and leave IsOK false.
    TSetNoteContentForm content(70);
    content.Memo->setPlainText(QString(70, u'字'));
    EXPECT_EQ(content.Counter->text(), QStringLiteral("最多可以输入70个汉字,目前已输入70个。"));
    content.OKClick();
    EXPECT_TRUE(content.IsOK);
    TSetNoteContentForm longer(70);
    longer.Memo->setPlainText(QString(71, u'字'));
    longer.OKClick();
    EXPECT_FALSE(longer.IsOK);
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("内容过长！")});

    auto w = window(customer(1));
    // The dialog edits the window's own NoteConfig set. With an empty password OKClick must store
    // nothing, not even the new account name, hence the count of 0.
    TSetNoteAccountForm account(w->NoteConfig);
    account.Note_Config_AccountName->setText(QStringLiteral("newacc"));
    account.Note_Config_Password->setText(QString());
    account.OKClick();
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Note_Config where Note_Config_AccountName = 'newacc'")),
              0);
    account.Note_Config_Password->setText(QStringLiteral("s3cret"));
    account.OKClick();
    // Reads without a where clause, so it relies on Note_Config holding the single account row.
    const QString stored = db().value(QStringLiteral("select Note_Config_Password from Note_Config")).toString();
    EXPECT_TRUE(KzSecretBox::isSealed(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
    // Loads the account again from the database, so the two checks below prove that the sealed
    // text opens to the password that was typed.
    w->InitData();
    EXPECT_EQ(w->AccountName(), QStringLiteral("newacc"));
    EXPECT_EQ(w->AccountPassword(), QStringLiteral("s3cret"));
}

TEST_P(NoteManager, APasswordChangeIsKeptAndTheSignatureHoldsFourCharacters)
{
    auto w = window(customer(1));
    // Opening the window may already have sent requests, so the test compares with the count at
    // this point instead of with zero.
    const int before = int(stub.requests.size());
    TSetNotePasswordForm password(w->NoteConfig, w->AccountName());
    password.OldPassword->setText(QStringLiteral("pw"));
    password.NewPassword->setText(QStringLiteral("new1"));
    password.ConfirmPassword->setText(QStringLiteral("new2"));
    password.OKClick();
    EXPECT_EQ(int(stub.requests.size()), before) << "a mistyped confirmation contacts no service";
    EXPECT_EQ(messages.errors.last(), QStringLiteral("两次输入的新密码不相同！"));
    // The password service reports success with the text "true"; the signature service below is
    // answered the same way.
    stub.respond = [](const Stub::Request &r) {
        return Stub::Answer{Stub::Mode::Reply, 200, Stub::result(opOf(r), QStringLiteral("true"))};
    };
    password.ConfirmPassword->setText(QStringLiteral("new1"));
    password.OKClick();
    EXPECT_EQ(messages.errors.last(), QStringLiteral("密码修改成功！"));
    w->InitData();
    EXPECT_EQ(w->AccountPassword(), QStringLiteral("new1")) << "later sends use the new password";

    TSetNoteUnderwriteForm signature(w->AccountName(), w->AccountPassword());
    const int asked = int(stub.requests.size());
    // Five characters, one over the limit. The refusal comes before any request, so the count
    // stays at asked; the four-character text after it goes out.
    signature.Underwrite->setText(QStringLiteral("科智软件公"));
    signature.OKClick();
    EXPECT_EQ(messages.errors.last(), QStringLiteral("签名过长！"));
    EXPECT_EQ(int(stub.requests.size()), asked);
    signature.Underwrite->setText(QStringLiteral("科智软件"));
    signature.OKClick();
    EXPECT_EQ(messages.errors.last(), QStringLiteral("设置成功！"));
    EXPECT_TRUE(stub.requests.last().body.contains("<Underwrite>科智软件</Underwrite>"));
}

// A service case's party and contact, and a staff member, become the list;
// neither can be turned into activities.
TEST_P(NoteManager, ServiceCaseAndStaffRecipientsTakeNoActivities)
{
    const QString serviceId = NewGUIDText();
    // No Customers row exists for C-9, so the expected party name can only come from the case's
    // own Service_CustName.
    kzInsertRow(db(), QStringLiteral("Service"),
                {{QStringLiteral("Service_ID"), serviceId},
                 {QStringLiteral("Service_CustID"), QStringLiteral("C-9")},
                 {QStringLiteral("Service_CustName"), QStringLiteral("服务客户")},
                 {QStringLiteral("Service_Contact"), QStringLiteral("王工")},
                 {QStringLiteral("Service_Mobile"), QStringLiteral("13900000001")}});
    // A second case that must stay out of the list; without it, a load that ignored the key would
    // also give one row.
    kzInsertRow(db(), QStringLiteral("Service"),
                {{QStringLiteral("Service_ID"), NewGUIDText()},
                 {QStringLiteral("Service_CustName"), QStringLiteral("别的案子")},
                 {QStringLiteral("Service_Mobile"), QStringLiteral("13900000002")}});
    // Starting from a customer's contacts leaves the activity button enabled, so finding it
    // disabled later is an effect of the calls under test.
    auto w = window(customer(1));
    ASSERT_TRUE(w->Button_AddActive->isEnabled());
    // This object is given no window, yet its calls change the list in w: the window already open
    // is filled again. The second case must also replace the first one's row, so the count stays
    // 1.
    KzMessagingServices messaging;
    struct Case
    {
        std::function<void()> open;
        QString party, contact;
    } cases[] = {
        {[&] { messaging.CreateByService_ID(serviceId); }, QStringLiteral("服务客户"), QStringLiteral("王工")},
        {[&] { messaging.CreateByServiceUser_ID(DM_ClientForm->User_ID()); }, QStringLiteral(" "),
         DM_ClientForm->User_Name()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.party.toStdString());
        c.open();
        ASSERT_EQ(w->NoteDataSet.RecordCount(), 1);
        EXPECT_EQ(kzFieldText(w->NoteDataSet, QStringLiteral("Cust_Name")), c.party);
        EXPECT_EQ(kzFieldText(w->NoteDataSet, QStringLiteral("Contact_Name")), c.contact);
        EXPECT_FALSE(w->Button_AddActive->isEnabled());
    }
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

// Sending to nobody, or with no service set on this workstation, says so:
// not "网络不通" for a service never set, not silence for an empty list.
TEST_P(NoteManager, SendingWithoutARecipientOrAServiceSaysWhy)
{
    const QString noRecipient = kzUiText("NoteManagerForm_NoRecipient");
    const QString noService = kzUiText("NoteManagerForm_NoService");
    EXPECT_TRUE(noService.contains(QStringLiteral("NoteServiceURL"))) << "it names the setting";
    // Opened from the menu: no list at all; a customer without contacts; only
    // invalid numbers, cleaned away before anything goes out.
    auto fromMenu = std::make_unique<TNoteManagerForm>();
    // LoadRecipients is left out on purpose, so Send meets a window whose list was never loaded.
    fromMenu->AfterConstruction();
    fromMenu->NoteContent = QStringLiteral("x");
    EXPECT_EQ(errorOf([&] { fromMenu->Send(); }), noRecipient);
    for (const QStringList &numbers : {QStringList(), QStringList{QStringLiteral("123"), QString()}}) {
        auto w = window(customer(0, numbers));
        w->NoteContent = QStringLiteral("x");
        EXPECT_EQ(errorOf([&] { w->Send(); }), noRecipient) << numbers.join(u',').toStdString();
    }
    EXPECT_EQ(batches, 0);
    // No endpoint: every call says that no service is set, and nothing is tried.
    access->setUserConfigValue(QStringLiteral("NoteServiceURL"), QString());
    // Opened after the setting is emptied, with valid recipients and content, so the missing
    // service is the one thing left to complain about.
    auto w = window(customer(2));
    w->NoteContent = QStringLiteral("x");
    const int asked = int(stub.requests.size());
    EXPECT_EQ(errorOf([&] { w->Send(); }), noService);
    EXPECT_EQ(errorOf([&] { w->QueryBalance(); }), noService);
    EXPECT_EQ(int(stub.requests.size()), asked);
    EXPECT_EQ(logged(), 0);
}

// Several contacts chosen elsewhere (the search centre) become the list in
// one call; a party given by its key brings all its contacts; a channel's or
// a supplier's contact is found among its own kind's recipients.
TEST_P(NoteManager, SeveralRecipientsComeInOneCall)
{
    // The first contacts of a and b share the number 13800000000, and both must still be listed:
    // the list is kept unique by contact, not by mobile number.
    const QString a = customer(2), b = customer(1), c = customer(3);
    // Sorting by mobile makes at(0) the contact with the lowest number, so the cases below pick
    // the same one on both databases.
    const auto contactsOf = [&](const QString &cust) {
        const KzDataPacket rows = db().query(
            QStringLiteral("select Contact_ID from Contact where Cust_ID = %1 order by Contact_Mobile").arg(db().p(1)),
            {cust});
        QStringList ids;
        for (qsizetype r = 0; r < rows.rows.size(); ++r)
            ids << rows.rows.at(r).toRow().value(0).toString();
        return ids;
    };
    kzInsertRow(db(), QStringLiteral("Channel"),
                {{QStringLiteral("Channel_ID"), QStringLiteral("CH-1")},
                 {QStringLiteral("Channel_Name"), QStringLiteral("华东渠道")}});
    // A channel's contacts sit in the Contact table as well, with the channel's key in Cust_ID.
    for (int i = 1; i <= 2; ++i)
        kzInsertRow(db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), QStringLiteral("CH-K%1").arg(i)},
                     {QStringLiteral("Cust_ID"), QStringLiteral("CH-1")},
                     {QStringLiteral("Contact_Name"), QStringLiteral("渠道联系人%1").arg(i)},
                     {QStringLiteral("Contact_Mobile"), QStringLiteral("1370000000%1").arg(i)}});
    auto w = window(customer(1));
    KzMessagingServices messaging;
    using R = IKzMessagingServices::NoteRecipients;
    struct Case
    {
        const char *name;
        R recipients;
        int rows;
    } cases[] = {
        {"a contact of each of two customers", R{KzPartyKind::Customer, {contactsOf(a).at(0), contactsOf(b).at(0)}, {}},
         2},
        // The contact of `a` listed already comes once.
        {"and all of two more customers'", R{KzPartyKind::Customer, {contactsOf(a).at(0), contactsOf(b).at(0)}, {c, a}},
         6},
        {"one of a channel's two contacts", R{KzPartyKind::Channel, {QStringLiteral("CH-K2")}, {}}, 1},
        {"nobody", R{KzPartyKind::Provide, {}, {}}, 0},
    };
    // The same window serves all cases, so each call must replace the list. In the second case the
    // two chosen contacts, c's three and the one of a not yet listed make 2 + 3 + 1 = 6.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        messaging.CreateByRecipients(k.recipients);
        EXPECT_EQ(w->NoteDataSet.RecordCount(), k.rows);
        EXPECT_TRUE(w->Button_AddActive->isEnabled() || k.rows == 0);
    }
    messaging.CreateByChannelContact_ID(QStringLiteral("CH-K1"));
    ASSERT_EQ(w->NoteDataSet.RecordCount(), 1);
    EXPECT_EQ(kzFieldText(w->NoteDataSet, QStringLiteral("Cust_Name")), QStringLiteral("华东渠道"));
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

// The service network chosen is kept by the workstation and comes back
// when the window opens again.
TEST_P(NoteManager, TheServerChoiceSurvivesReopening)
{
    {
        auto w = window(customer(1));
        EXPECT_EQ(w->Button_NoteServer->currentIndex(), 0);
        EXPECT_EQ(w->Button_NoteServer->itemText(1), QStringLiteral("网通"));
        w->Button_NoteServer->setCurrentIndex(1);
        // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the
        // test emits it to have the choice saved.
        Q_EMIT w->Button_NoteServer->activated(1);
    }
    // The first window is gone by now, closed with its block, so index 1 can only come from what
    // was stored.
    auto again = window(customer(1));
    EXPECT_EQ(again->Button_NoteServer->currentIndex(), 1);
    again->resize(1280, 800);
    again->show();
    QCoreApplication::processEvents();
    kzGrabWidget(again.get(), QStringLiteral("kz-note-manager"));
}

INSTANTIATE_TEST_SUITE_P(Roads, NoteManager, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
