// Service cases over real databases: which cases a search lists (visibility
// by receiver, data scope and staff; party kind; dates only when both are
// given; the search text with quotes and wildcards), the case dialog's
// required fields, the log's evaluator rule, a duplicate staff member, and a
// case deleted with its staff and log while its document links stay.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "FaceRecorders.h"
#include "ModuleClientTest.h"
#include "OfficeListShape.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/KzRights.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMessagingServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzDetailTabPages.h"
#include "client/kit/KzDocumentFiles.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/office/OfficeCommandNames.h"
#include "client/office/ServiceEdit.h"
#include "client/office/ServiceManager.h"
#include "client/office/ServiceManagerDM.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/Select_User.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

// As typed by the user: the bound field follows.
void type(QLineEdit *box, const QString &text)
{
    box->setText(text);
    // setText() emits textChanged but not textEdited, so the signal that a keystroke would send is
    // raised by hand. Code that listens to textEdited alone would otherwise miss the new value.
    Q_EMIT box->textEdited(text);
}

// Fixture of the cases below: it logs in, adds two more users and builds a data module, then lets
// each test store cases directly in the database and compare what the module or the window shows.
// Rows written by storeCase() reach a data set only through a later search.
class ServiceManager : public KzModuleClientTest
{
protected:
    static inline const QString userB = QStringLiteral("U-B");
    static inline const QString userC = QStringLiteral("U-C");
    // Report times in the tests are counted from this constant and not from the machine's clock,
    // so "today" and "yesterday" in the expected lists stay in step with the stored rows.
    static inline const QDate today = QDate(2026, 12, 16);

    void SetUp() override
    {
        // A plain return does not keep gtest from running the test body, so ready stays false here
        // and each test checks it before touching dm, which is still null.
        if (!logInAsSystemUser(QDateTime(today, QTime(10, 0))))
            return;
        kzInsertUser(db(), userB, QStringLiteral("李四"), QString());
        kzInsertUser(db(), userC, QStringLiteral("王五"), QString());
        // Built only once the login has succeeded and the users exist, so the module never starts
        // without a logged-in user.
        dm = std::make_unique<TServiceManagerDMForm>();
        ready = true;
    }
    // Also runs after a failed login, when dm is still null; reset() then does nothing.
    void TearDown() override { dm.reset(); }
    // Counts in the database itself, not in a data set, so it shows what was really saved. The
    // condition goes into the statement as written: rows("Service_UserList") becomes "select
    // count(*) from Service_UserList where 1=1". Values inside it must already be quoted by the
    // caller.
    qint64 rows(const QString &table, const QString &where = QStringLiteral("1=1"))
    {
        return db().count(QStringLiteral("select count(*) from %1 where %2").arg(table, where), {});
    }
    // Name and customer are derived from the id: "A" gives 服务A for 客户A. The receiver is stored by
    // user name, not by user id, and no customer key is set, so a test that needs one must add it.
    void storeCase(const QString &id, const QString &receiver, int source, const QDateTime &reported,
                   const QString &feedback)
    {
        kzInsertRow(db(), QStringLiteral("Service"),
                    {{QStringLiteral("Service_ID"), id},
                     {QStringLiteral("Service_Name"), QStringLiteral("服务") + id},
                     {QStringLiteral("User_Name"), receiver},
                     {QStringLiteral("Service_Source"), source},
                     {QStringLiteral("Service_CustName"), QStringLiteral("客户") + id},
                     {QStringLiteral("Service_FeedbackDate"), reported},
                     {QStringLiteral("Service_Feedback"), feedback}});
    }
    // Ids now in ServiceDataSet, whichever call filled it last. They are sorted so that the
    // expected lists need not follow the query's order; duplicates are kept, so a case listed
    // twice makes the comparison fail.
    QStringList listed()
    {
        QStringList out;
        const int f = dm->ServiceDataSet.fieldIndex(QStringLiteral("Service_ID"));
        for (int r = 0; r < dm->ServiceDataSet.RecordCount(); ++r)
            out << dm->ServiceDataSet.valueAt(r, f).toString();
        out.sort();
        return out;
    }

    bool ready = false;
    // Tests that open a TServiceManagerForm work through that form's own DM instead of this one.
    std::unique_ptr<TServiceManagerDMForm> dm;
};

// Each test runs once on SQLite and once on PostgreSQL, so its SQL text has to be valid on both.
INSTANTIATE_TEST_SUITE_P(Roads, ServiceManager, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

// Own cases, a case where the user is on the staff, a case received by a
// user of the data scope, never a stranger's;
// the party kind always filters; one date alone is no condition; a quote
// or a percent sign in the text keeps the statement whole.
TEST_P(ServiceManager, SearchListsTheVisibleCasesByTheFilters)
{
    if (!ready)
        return;
    // Both times lie inside their day, so equal from and to dates find a case only if the end date
    // counts as a whole day: "yesterday only" has to list B, reported at 17:30.
    const QDateTime yesterday(today.addDays(-1), QTime(17, 30));
    const QDateTime now(today, QTime(9, 15));
    // Each case stands for one rule. A is the plain own case, B has the other date and both
    // special characters, E is the only one of party kind 1, and C, D and F belong to other
    // receivers.
    storeCase(QStringLiteral("A"), QStringLiteral("admin"), 0, now, QStringLiteral("屏幕不亮"));
    storeCase(QStringLiteral("B"), QStringLiteral("admin"), 0, yesterday, QStringLiteral("O'Brien 100% 坏了"));
    storeCase(QStringLiteral("C"), QStringLiteral("李四"), 0, now, QStringLiteral("员工参与"));
    storeCase(QStringLiteral("D"), QStringLiteral("王五"), 0, now, QStringLiteral("陌生人"));
    storeCase(QStringLiteral("E"), QStringLiteral("admin"), 1, now, QStringLiteral("渠道"));
    storeCase(QStringLiteral("F"), QStringLiteral("赵六"), 0, now, QStringLiteral("范围内"));
    kzInsertUser(db(), QStringLiteral("U-D"), QStringLiteral("赵六"), QString());
    // This row brings 赵六, and with him case F, into the data scope. 王五 gets no such row, which is
    // why D appears in none of the expected lists.
    kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("Q1")},
                 {QStringLiteral("User_ID"), QStringLiteral("U-D")},
                 {QStringLiteral("Right_Module_ID"), DM_ClientForm->Right_Module_ID()}});
    // Case C is received by 李四, so being on its staff is the user's only link to it; without this
    // row C would be as hidden as D.
    kzInsertRow(db(), QStringLiteral("Service_UserList"),
                {{QStringLiteral("Service_UserList_ID"), QStringLiteral("S1")},
                 {QStringLiteral("Service_ID"), QStringLiteral("C")},
                 {QStringLiteral("User_ID"), DM_ClientForm->User_ID()}});

    struct Case
    {
        const char *what;
        // Its five values are given in the order party kind, receiver, from date, to date and
        // search text. An empty receiver, date or text sets no condition, while the kind 0 still
        // means customers.
        KzServiceFilter filter;
        QStringList expected;
    };
    const Case cases[] = {
        {"customers, no dates", {0, {}, {}, {}, {}}, {"A", "B", "C", "F"}},
        {"channels", {1, {}, {}, {}, {}}, {"E"}},
        {"today only", {0, {}, today, today, {}}, {"A", "C", "F"}},
        {"yesterday only", {0, {}, today.addDays(-1), today.addDays(-1), {}}, {"B"}},
        {"one date alone", {0, {}, today, {}, {}}, {"A", "B", "C", "F"}},
        {"the other date alone", {0, {}, {}, today, {}}, {"A", "B", "C", "F"}},
        {"receiver", {0, QStringLiteral("李四"), {}, {}, {}}, {"C"}},
        {"quote", {0, {}, {}, {}, QStringLiteral("O'Brien")}, {"B"}},
        {"percent", {0, {}, {}, {}, QStringLiteral("100%")}, {"B"}},
        {"trimmed", {0, {}, {}, {}, QStringLiteral("  屏幕  ")}, {"A"}},
        {"nothing", {0, {}, {}, {}, QStringLiteral("没有这个")}, {}},
    };
    // One data module runs all the searches in turn, so each must replace the rows of the one
    // before; the last expects an empty list right after a search that found A.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dm->Search(c.filter);
        EXPECT_EQ(listed(), c.expected);
    }
}

// Required fields in order, nothing saved; a saved case, a log entry whose
// evaluation makes the saving user the evaluator and its emptying none; the
// awaiting-evaluation list; a duplicate staff member refused; the case
// deleted with staff and log, its document link kept.
TEST_P(ServiceManager, CasesLogAndStaffAreSavedWithTheirChecks)
{
    if (!ready)
        return;
    // The table is still empty, so this leaves ServiceDataSet with zero rows, the state to which
    // the refused case below must return it.
    dm->Search({});
    QStringList refused;
    KzDialogPlays<TServiceManagerDMForm, TServiceEditForm, TService_LogEditForm> dialogs([&](QDialog &d) {
        // The cast is to a reference, so a dialog of another type throws std::bad_cast instead of
        // being filled in wrongly.
        auto &dialog = dynamic_cast<TServiceEditForm &>(d);
        // Presses OK and keeps the refusal's text. Each later try mends just the field named
        // before, so the four texts also prove the order of the checks: subject, customer, date,
        // description.
        const auto tryOk = [&] { refused << errorOf([&] { dialog.DoAction(); }); };
        tryOk();
        type(dialog.Edit_Service_Name, QStringLiteral("退货"));
        tryOk();
        type(dialog.Edit_Service_CustName, QStringLiteral("某公司"));
        // The date has to be emptied on purpose: the next dialog saves without touching this box,
        // so a new case already comes with a date.
        dialog.Edit_Service_FeedbackDate->clearDate();
        tryOk();
        dialog.Edit_Service_FeedbackDate->setDate(today);
        tryOk();
    });
    dm->NewService();
    EXPECT_EQ(refused,
              (QStringList{QStringLiteral("主题不能为空！"), QStringLiteral("投诉客户不能为空！"),
                           QStringLiteral("反馈日期不能为空！"), QStringLiteral("反馈内容不能为空！")}));
    // Leaving the dialog after a refusal must undo the new case in both places, the table and the
    // row that was being entered in the data set.
    EXPECT_EQ(rows(QStringLiteral("Service")), 0);
    EXPECT_EQ(dm->ServiceDataSet.RecordCount(), 0);

    // Declared while the first player still exists, so the newest one has to be the one that
    // plays; the first would leave the case unsaved again.
    KzDialogPlays<TServiceManagerDMForm, TServiceEditForm, TService_LogEditForm> dialogs2([&](QDialog &d) {
        auto &dialog = dynamic_cast<TServiceEditForm &>(d);
        type(dialog.Edit_Service_Name, QStringLiteral("退货"));
        type(dialog.Edit_Service_CustName, QStringLiteral("某公司"));
        dialog.Edit_Service_Feedback->setPlainText(QStringLiteral("机器坏了"));
        dialog.DoAction();
    });
    dm->NewService();
    // The dialog was given neither receiver nor party kind, so admin and 0 are values that
    // NewService() filled in by itself.
    ASSERT_EQ(rows(QStringLiteral("Service"),
                   QStringLiteral("Service_Name = '退货' and User_Name = 'admin' and Service_Source = 0")),
              1);
    // The new case has to be the current one after saving; its id is needed further down for the
    // evaluation list and the document link.
    const QString id = dm->CurrentService_ID();

    QString message;
    KzDialogPlays<TServiceManagerDMForm, TServiceEditForm, TService_LogEditForm> dialogs3([&](QDialog &d) {
        auto &dialog = dynamic_cast<TService_LogEditForm &>(d);
        // The first OK comes with an empty description and must be refused while the dialog stays
        // usable; the second, on the same dialog, saves the entry.
        message = errorOf([&] { dialog.DoAction(); });
        dialog.Edit_Service_Describing->setPlainText(QStringLiteral("上门检查"));
        dialog.Edit_Service_Estimate->setPlainText(QStringLiteral("及时"));
        dialog.DoAction();
    });
    dm->NewLog();
    EXPECT_EQ(message, QStringLiteral("问题描述不能为空！"));
    EXPECT_EQ(rows(QStringLiteral("ServiceLog"),
                   QStringLiteral("Service_EstimateUser = 'admin' and Service_UserName = 'admin'")),
              1);
    // This fills the same ServiceDataSet as Search(). The only case has just been evaluated, so
    // none is waiting and the list is empty.
    dm->GetWorktableDataByEstimate(QStringLiteral("admin"));
    EXPECT_TRUE(listed().isEmpty());
    // The call above left no case in the data set, so it is searched again. Tab 1 is the log, and
    // LoadDetail() then loads its entry, which EditLog() needs as its current row.
    dm->Search({});
    dm->DetailTab = 1;
    dm->LoadDetail();
    KzDialogPlays<TServiceManagerDMForm, TServiceEditForm, TService_LogEditForm> dialogs4([&](QDialog &d) {
        auto &dialog = dynamic_cast<TService_LogEditForm &>(d);
        dialog.Edit_Service_Estimate->setPlainText(QString());
        dialog.DoAction();
    });
    dm->EditLog();
    // Either null or an empty string counts as having no evaluator, so the test does not depend on
    // which of them is stored.
    EXPECT_EQ(
        rows(QStringLiteral("ServiceLog"), QStringLiteral("Service_EstimateUser is null or Service_EstimateUser = ''")),
        1);
    dm->GetWorktableDataByEstimate(QStringLiteral("admin"));
    EXPECT_EQ(listed(), QStringList{id});

    // 李四 added; then 李四 again refused with the picker still open and 王五
    // taken; then 李四 refused and the picker cancelled: nothing added.
    QStringList choices{userB, userB, userC, userB};
    // Each pass of the picker's loop adds one entry: empty when the picker opens, the refusal's
    // text after a refused choice. Opening 1 gives one empty entry and takes 李四. Opening 2 gives
    // an empty entry, a refusal of 李四, and takes 王五. Opening 3 gives an empty entry and a refusal,
    // then cancels: five entries in all.
    QStringList refusals;
    // The picker as a user works it: each choice confirmed with OK; a
    // refused one leaves the picker open with its message shown.
    KzDialogPlay<TSelect_UserForm> picker([&](TSelect_UserForm &dialog) {
        QString why;
        for (;;) {
            refusals << why;
            // The choices are shared by all three openings, so they run out only in the third,
            // after its refusal, and that one ends with Cancel.
            if (choices.isEmpty()) {
                dialog.KzButton2->click();
                return;
            }
            dialog.LocateByUserID(choices.takeFirst());
            // The number of messages before the click is the index of the first one the click
            // adds. value() gives an empty string if there is none, so a silent refusal would show
            // up in the comparison below.
            const qsizetype shown = messages.errors.size();
            dialog.KzButton1->click();
            // Only an accepted choice sets this result. After a refusal the dialog is still open
            // and the loop goes on with the next user.
            if (dialog.result() == QDialog::Accepted)
                return;
            why = messages.errors.value(shown);
        }
    });
    dm->AddUserList();
    dm->AddUserList();
    dm->AddUserList();
    EXPECT_EQ(refusals,
              (QStringList{QString(), QString(), QStringLiteral("该服务人员已存在！"), QString(),
                           QStringLiteral("该服务人员已存在！")}));
    // 李四 and 王五 once each; neither the refusals nor the cancelled picker left a row.
    EXPECT_EQ(rows(QStringLiteral("Service_UserList")), 2);

    // Written straight to the table, so that there is a link that deleting the case could wrongly
    // take along.
    kzInsertRow(db(), QStringLiteral("Service_Document_List"),
                {{QStringLiteral("Service_Document_List_ID"), QStringLiteral("L1")},
                 {QStringLiteral("Service_ID"), id},
                 {QStringLiteral("Document_ID"), QStringLiteral("F1")}});
    // The data set still holds the awaiting-evaluation list, so a normal search makes the case
    // current again before it is deleted.
    dm->Search({});
    // The answer has to be set before the call, as the question about deleting is answered from
    // here and not by a user.
    messages.answer = KzClientMessages::Yes;
    dm->DeleteService();
    EXPECT_EQ(rows(QStringLiteral("Service")), 0);
    EXPECT_EQ(rows(QStringLiteral("Service_UserList")), 0);
    EXPECT_EQ(rows(QStringLiteral("ServiceLog")), 0);
    EXPECT_EQ(rows(QStringLiteral("Service_Document_List")), 1);
}

// A stored case keeps its own kind of party whatever the window's source
// selector shows: its party picker and "view customer" are those of the
// case's kind (customer by key, channel and supplier by name).
TEST_P(ServiceManager, AStoredCaseUsesThePickersAndWindowOfItsOwnKind)
{
    if (!ready)
        return;
    KzCustomersServicesStandIn customers;
    KzPartnersServicesStandIn partners;
    KzCustomersFace::install(&customers);
    KzPartnersFace::install(&partners);
    struct Case
    {
        int source;
        // Differs from source in each row, so code that asked the window's selector instead of the
        // stored case would open the wrong picker.
        int windowShows;
        QString picker, shown, partyLabel;
    };
    const Case cases[] = {
        {0, 2, QStringLiteral("SelectCustomer"), QStringLiteral("ShowCustomerByCust_ID K0"),
         QStringLiteral("投诉客户")},
        {1, 0, QStringLiteral("SelectChannel"), QStringLiteral("ShowChannelByChannel_Name 客户K1"),
         QStringLiteral("渠道名称")},
        {2, 1, QStringLiteral("SelectProvide"), QStringLiteral("ShowProvideByProvide_Name 客户K2"),
         QStringLiteral("供应商名称")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        const QString id = QStringLiteral("K%1").arg(c.source);
        storeCase(id, QStringLiteral("admin"), c.source, QDateTime(today, QTime(8, 0)), QStringLiteral("问题"));
        // storeCase() sets no customer key, so it is made equal to the case's id here. Key and
        // name then differ, K0 against 客户K0, and the recorded call shows which of the two was
        // passed on.
        db().exec(QStringLiteral("update Service set Service_CustID = Service_ID, Service_CustName = '客户' || "
                                 "Service_ID where Service_ID = '%1'")
                      .arg(id));
        // Cases of earlier rounds stay in the table, but each is of another party kind, so
        // filtering by kind leaves just the new one, which becomes the current case.
        dm->Search({c.source, {}, {}, {}, {}});
        ASSERT_EQ(listed(), QStringList{id});
        // Set after the search, which took the case's own kind; from here on the selector reports
        // a different one. The lambda refers to this round's c and is replaced in the next round.
        dm->SourceIndex = [&c] { return c.windowShows; };
        // Cleared in each round, since exactly two calls are expected per case.
        customers.calls.clear();
        partners.calls.clear();
        QString partyLabel;
        KzDialogPlays<TServiceManagerDMForm, TServiceEditForm, TService_LogEditForm> dialogs([&](QDialog &d) {
            auto &dialog = dynamic_cast<TServiceEditForm &>(d);
            partyLabel = dialog.Label_Service_CustName->text();
            dialog.Edit_Service_CustNamePropertiesButtonClick();
        });
        dm->EditService();
        EXPECT_EQ(partyLabel, c.partyLabel) << "the party box names the case's kind of party";
        dm->ViewCustomer();
        // Both records are joined so that a call to either face is counted: the picker opened from
        // the dialog comes first, the window opened by ViewCustomer() second, and nothing else may
        // follow.
        const QStringList calls = customers.calls + partners.calls;
        ASSERT_EQ(calls.size(), 2) << calls.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(calls.at(0).startsWith(c.picker)) << calls.at(0).toStdString();
        EXPECT_EQ(calls.at(1), c.shown);
        // Editing must not write the selector's kind into the case.
        EXPECT_EQ(rows(QStringLiteral("Service"),
                       QStringLiteral("Service_ID = '%1' and Service_Source = %2").arg(id).arg(c.source)),
                  1);
    }
    KzCustomersFace::install(nullptr);
    KzPartnersFace::install(nullptr);
}

// The contact's numbers replace the case's; a call dialled from the case is
// filed on its log with its recording, which plays, and deleting the entry removes the
// recording too.
TEST_P(ServiceManager, ContactNumbersAndTheCallLog)
{
    if (!ready)
        return;
    storeCase(QStringLiteral("A"), QStringLiteral("admin"), 0, QDateTime(today, QTime(8, 0)), QStringLiteral("问题"));
    // Found through the customer key CU1 and the name 张三, the two values that the dialog below
    // puts into the case.
    kzInsertRow(db(), QStringLiteral("Contact"),
                {{QStringLiteral("Contact_ID"), QStringLiteral("CT1")},
                 {QStringLiteral("Cust_ID"), QStringLiteral("CU1")},
                 {QStringLiteral("Contact_Name"), QStringLiteral("张三")},
                 {QStringLiteral("Contact_PhoneWork"), QStringLiteral("010-1234")},
                 {QStringLiteral("Contact_Mobile"), QStringLiteral("13800000000")},
                 {QStringLiteral("Contact_Mail"), QStringLiteral("z@example.com")}});
    dm->Search({});
    KzDialogPlays<TServiceManagerDMForm, TServiceEditForm, TService_LogEditForm> dialogs([&](QDialog &d) {
        auto &dialog = dynamic_cast<TServiceEditForm &>(d);
        // Inside this lambda the name hides the fixture's rows(), which counts in the database.
        KzDataSet &rows = dm->ServiceDataSet;
        rows.FieldByName(QStringLiteral("Service_CustID")).setAsString(QStringLiteral("CU1"));
        // An old number is put in first, to show that FillContact() replaces a filled field and
        // not just an empty one.
        rows.FieldByName(QStringLiteral("Service_Phone")).setAsString(QStringLiteral("旧号码"));
        rows.FieldByName(QStringLiteral("Service_Contact")).setAsString(QStringLiteral("张三"));
        dialog.FillContact();
        dialog.DoAction();
    });
    dm->EditService();
    EXPECT_EQ(rows(QStringLiteral("Service"),
                   QStringLiteral("Service_Phone = '010-1234' and Service_Mobile = "
                                  "'13800000000' and Service_EMail = 'z@example.com'")),
              1);

    KzMessagingServicesStandIn messaging;
    KzMessagingFace::install(&messaging);
    dm->ToPhone();
    ASSERT_EQ(messaging.calls.size(), 1);
    // The first three entries are left out of the comparison. From the fourth on come the numbers
    // to dial, the mobile one before the work phone.
    EXPECT_EQ(messaging.calls.at(0).recipients.mid(3),
              (QStringList{QStringLiteral("13800000000"), QStringLiteral("010-1234")}));
    // Only the key is stored: the test needs a recording that can be named and deleted, not one
    // with sound.
    kzInsertRow(db(), QStringLiteral("Shorthand_Record"),
                {{QStringLiteral("Shorthand_Record_ID"), QStringLiteral("R1")}});
    // Plays the end of the call through the callback that ToPhone() handed over. Its three
    // arguments land in the log entry as Service_Describing, Service_Result and
    // Shorthand_Record_ID.
    messaging.lastPhone.AddActive(QStringLiteral("去电"), QStringLiteral("约好上门"), QStringLiteral("R1"));
    KzMessagingFace::install(nullptr);
    EXPECT_EQ(rows(QStringLiteral("ServiceLog"),
                   QStringLiteral("Service_ID = 'A' and Service_Describing = '去电' "
                                  "and Service_Result = '约好上门' and "
                                  "Shorthand_Record_ID = 'R1'")),
              1);
    KzCustomersServicesStandIn customers;
    KzCustomersFace::install(&customers);
    // LoadDetail() is not called in between, so the entry filed by the callback must already be
    // the log's current row for R1 to be found.
    dm->RecordPlay();
    dm->RecordStop();
    KzCustomersFace::install(nullptr);
    EXPECT_EQ(customers.calls, (QStringList{QStringLiteral("RecordPlayEx R1"), QStringLiteral("RecordStopEx")}));
    messages.answer = KzClientMessages::Yes;
    dm->DeleteLog();
    EXPECT_EQ(rows(QStringLiteral("ServiceLog")), 0);
    EXPECT_EQ(rows(QStringLiteral("Shorthand_Record")), 0);
}

// The contact's numbers and addresses are one-line boxes: Enter puts no line
// break into a phone number. Their drop-down memo edits the values one a
// line; its OK gives them to the case, its Cancel leaves the box alone.
TEST_P(ServiceManager, ContactNumbersAreOneLineBoxesWithADropDownMemo)
{
    if (!ready)
        return;
    dm->Search({});
    KzDialogPlays<TServiceManagerDMForm, TServiceEditForm, TService_LogEditForm> dialogs([&](QDialog &d) {
        auto &dialog = dynamic_cast<TServiceEditForm &>(d);
        // The subject box serves as the measure of one line: a multi-line editor would ask for
        // more height.
        for (KzPopupMemoEdit *box : {dialog.Edit_Service_Phone, dialog.Edit_Service_Mobile, dialog.Edit_Service_EMail,
                                     dialog.Edit_Service_QQ, dialog.Edit_Service_MSN})
            EXPECT_EQ(box->sizeHint().height(), dialog.Edit_Service_Name->sizeHint().height())
                << box->objectName().toStdString();
        // Real key events are sent, as setText() would bypass the handling of Enter. With Enter
        // adding nothing, the digits join up to 010-12345, the value checked in the database at
        // the end.
        QTest::keyClicks(dialog.Edit_Service_Phone, QStringLiteral("010-1234"));
        QTest::keyClick(dialog.Edit_Service_Phone, Qt::Key_Return);
        QTest::keyClicks(dialog.Edit_Service_Phone, QStringLiteral("5"));
        messages.errors.clear(); // Enter pressed OK, which found the subject empty

        // The runner takes the place of the user at the drop-down memo: it gets the memo's editor,
        // and its result stands for OK when true and Cancel when false.
        KzPopupMemoEdit::setRunner([](QPlainTextEdit &memo) {
            memo.setPlainText(QStringLiteral("13800000000\n13900000000"));
            kzGrabWidget(memo.window(), QStringLiteral("service-number-memo"));
            return true;
        });
        dialog.Edit_Service_Mobile->openPopup();
        // The second opening checks that the memo starts from the box's value, one number a line,
        // then changes it and cancels, so the new text must not reach the box.
        KzPopupMemoEdit::setRunner([](QPlainTextEdit &memo) {
            EXPECT_EQ(memo.toPlainText(), QStringLiteral("13800000000\n13900000000"));
            memo.setPlainText(QStringLiteral("作废"));
            return false;
        });
        dialog.Edit_Service_Mobile->openPopup();
        // The runner is set for the class, not for one box, so it is removed here to keep it out
        // of later tests.
        KzPopupMemoEdit::setRunner({});
        // The box shows a single line, yet its text keeps the line break between the two numbers,
        // and so does the saved field.
        EXPECT_EQ(dialog.Edit_Service_Mobile->text(), QStringLiteral("13800000000\n13900000000"));

        type(dialog.Edit_Service_Name, QStringLiteral("报修"));
        type(dialog.Edit_Service_CustName, QStringLiteral("某公司"));
        dialog.Edit_Service_Feedback->setPlainText(QStringLiteral("不能开机"));
        dialog.show();
        QApplication::processEvents(); // the fixed border takes the content's size
        kzGrabWidget(&dialog, QStringLiteral("service-case-dialog"));
        dialog.DoAction();
    });
    dm->NewService();
    // The refusal caused by Enter was cleared inside the dialog, so anything left here would come
    // from the memo or from the final save.
    EXPECT_EQ(messages.errors, QStringList());
    EXPECT_EQ(db().value(QStringLiteral("select Service_Phone from Service")).toString(), QStringLiteral("010-12345"));
    EXPECT_EQ(db().value(QStringLiteral("select Service_Mobile from Service")).toString(),
              QStringLiteral("13800000000\n13900000000"));
}

// The window on a few cases, looked at.
TEST_P(ServiceManager, WindowGrab)
{
    // Runs on the SQLite road only; on the other it returns at once and counts as passed.
    if (!ready || GetParam() != TestRoad::LocalSqlite)
        return;
    storeCase(QStringLiteral("A"), QStringLiteral("admin"), 0, QDateTime(today, QTime(8, 0)),
              QStringLiteral("屏幕不亮"));
    TServiceManagerForm form;
    form.resize(1280, 800);
    form.show();
    // Emptying one of the two dates is enough to lift the date condition, because a single date
    // does not filter.
    form.Edit_From->clearDate();
    form.Button_SearchClick();
    EXPECT_EQ(form.KzGrid1->view()->model()->rowCount(), 1);
    kzGrabWidget(&form, QStringLiteral("service-window"));
    // Each dialog is only shown and grabbed under its class name. DoAction() is not called, so the
    // callback saves nothing.
    KzDialogPlays<TServiceManagerDMForm, TServiceEditForm, TService_LogEditForm> dialogs([](QDialog &d) {
        d.show();
        kzGrabWidget(&d, QString::fromLatin1(d.metaObject()->className()));
    });
    form.DM->EditService();
    form.DM->NewLog();
}

// A group that may read cases but not change them, may not read the log and
// may not print: the log tab is gone, the other tabs stay, editing is
// disabled (a double click opens nothing) and the print items are hidden.
TEST_P(ServiceManager, TheWindowFollowsTheGroupsRights)
{
    if (!ready)
        return;
    storeCase(QStringLiteral("A"), QStringLiteral("admin"), 0, QDateTime(today, QTime(8, 0)), QStringLiteral("问题"));
    // Logs in anew as a member of a group with just these rights: cases read-only, and nothing for
    // the log and for printing.
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-LIMITED"),
                        {{QStringLiteral("rcService"), KzRightBits::ReadOnly},
                         {QStringLiteral("rcServiceLog"), 0},
                         {QStringLiteral("rcPrint"), 0}});
    // This module was built under the system user's login. The window is created after the second
    // login, so its tabs and actions follow the limited rights.
    dm.reset();
    TServiceManagerForm form;
    form.Edit_From->clearDate();
    form.Button_SearchClick();
    // A case must be listed, or the double click below would open nothing for lack of a row and
    // prove nothing about rights.
    ASSERT_EQ(form.DM->ServiceDataSet.RecordCount(), 1);
    EXPECT_TRUE(form.KzPageControl1->isTabVisible(0));
    EXPECT_FALSE(form.KzPageControl1->isTabVisible(1));
    EXPECT_TRUE(form.KzPageControl1->isTabVisible(2));
    bool opened = false;
    KzDialogPlays<TServiceManagerDMForm, TServiceEditForm, TService_LogEditForm> dialogs(
        [&](QDialog &) { opened = true; });
    form.KzGrid1DBTableView1DblClick();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(form.DM->Action(QLatin1String(KzOfficeCommand::NewService))->isEnabled());
    // All four menus are searched by the name's prefix, so PrintMain, PrintLog and the others are
    // covered without a list; export items are not checked.
    for (QMenu *menu : {form.Menu_Main, form.Menu_UserList, form.Menu_Log, form.Menu_Document})
        for (QAction *action : menu->actions()) {
            if (action->objectName().startsWith(QLatin1String("Print"))) {
                EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
            }
        }
}

// A stored file linked to the case, viewed through a copy, and the link
// removed while the file stays in the store.
TEST_P(ServiceManager, DocumentLinksAreAddedViewedAndRemoved)
{
    if (!ready)
        return;
    storeCase(QStringLiteral("A"), QStringLiteral("admin"), 0, QDateTime(today, QTime(8, 0)), QStringLiteral("问题"));
    // The stored name has a folder part on purpose. The copy's path must end in /报告.txt and hold
    // no "..", so only the last part of the name may be used for the file.
    kzInsertRow(db(), QStringLiteral("Document_File"),
                {{QStringLiteral("Document_File_ID"), QStringLiteral("F1")},
                 {QStringLiteral("Document_File_Name"), QStringLiteral("../报告.txt")},
                 {QStringLiteral("Document_File_Create_ID"), DM_ClientForm->User_ID()},
                 {QStringLiteral("Document_File_Size"), 5},
                 {QStringLiteral("Document_File_Body"), QByteArray("hello")}});
    // Answers the document picker with F1. It is held by pointer so that it can be removed right
    // after NewDocument(), before the file is viewed.
    auto documents = std::make_unique<KzDocumentRecording>();
    documents->recorder.answer = QStringLiteral("F1");
    QStringList opened;
    // Takes the place of the system's file opener: it notes the path of the copy and reports
    // success, so no other program starts.
    KzDocumentFiles::setOpener([&](const QUrl &url) {
        opened << url.toLocalFile();
        return true;
    });
    dm->Search({});
    dm->NewDocument();
    documents.reset();
    EXPECT_EQ(rows(QStringLiteral("Service_Document_List"), QStringLiteral("Service_ID = 'A' and Document_ID = 'F1'")),
              1);
    // Without a window there is no tab to switch, so the document tab is chosen by number and
    // loaded directly instead of through the detail timer.
    dm->DetailTab = 2;
    dm->LoadDetail();
    ASSERT_EQ(dm->DocumentDataSet.RecordCount(), 1);
    // The stored file holds only its creator's id; the name shown is looked up from the user when
    // the tab is loaded.
    EXPECT_EQ(dm->DocumentDataSet.FieldByName(QStringLiteral("User_Name")).AsString(), QStringLiteral("admin"));
    dm->ViewDocument();
    // The opener refers to the local list above, so it is removed before that list goes out of
    // scope.
    KzDocumentFiles::setOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.at(0).endsWith(QStringLiteral("/报告.txt")));
    EXPECT_FALSE(opened.at(0).contains(QStringLiteral("..")));
    messages.answer = KzClientMessages::Yes;
    dm->DeleteDocument();
    EXPECT_EQ(rows(QStringLiteral("Service_Document_List")), 0);
    EXPECT_EQ(rows(QStringLiteral("Document_File")), 1);
}

// The detail tabs: a switch loads the shown tab's rows of the current case
// once the detail timer fires, and the document tab counts its files.
TEST_P(ServiceManager, TheDetailTabsLoadTheShownTabAndCountTheFiles)
{
    if (!ready)
        return;
    storeCase(QStringLiteral("A"), QStringLiteral("admin"), 0, QDateTime(today, QTime(8, 0)), QStringLiteral("问题"));
    for (const char *id : {"F1", "F2"}) {
        kzInsertRow(db(), QStringLiteral("Document_File"),
                    {{QStringLiteral("Document_File_ID"), QString::fromLatin1(id)},
                     {QStringLiteral("Document_File_Name"), QString::fromLatin1(id) + QStringLiteral(".txt")},
                     {QStringLiteral("Document_File_Create_ID"), DM_ClientForm->User_ID()}});
        kzInsertRow(db(), QStringLiteral("Service_Document_List"),
                    {{QStringLiteral("Service_Document_List_ID"), QStringLiteral("L-") + QLatin1String(id)},
                     {QStringLiteral("Service_ID"), QStringLiteral("A")},
                     {QStringLiteral("Document_ID"), QString::fromLatin1(id)}});
    }
    // The window brings its own data module, so the fixture's is not needed here.
    dm.reset();
    TServiceManagerForm form;
    form.Edit_From->clearDate();
    form.Button_SearchClick();
    ASSERT_EQ(form.DM->ServiceDataSet.RecordCount(), 1);
    EXPECT_EQ(form.KzPageControl1->tabText(2), QStringLiteral("相关文档"));
    // The switch itself sets DetailTab and starts Timer1; the rows follow only when the timer
    // fires, which the next three checks follow step by step.
    form.KzPageControl1->setCurrentIndex(2);
    EXPECT_EQ(form.DM->DetailTab, 2);
    EXPECT_TRUE(form.DM->Timer1->isActive());
    // qWaitFor() keeps the event loop running, without which the timer could not fire. It gives up
    // after five seconds, and the check then fails.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.DM->DocumentDataSet.RecordCount() == 2; }, 5000));
    // The count appears in the footer of the file name column.
    EXPECT_EQ(form.KzGrid4->footerText(QStringLiteral("Column_Document_File_Name")), QStringLiteral("2"));
    QStringList captions;
    for (const char *field : {"Document_File_Name", "Document_File_Size", "Document_ModifyTime", "User_Name"})
        captions << form.KzGrid4->columnByField(QString::fromLatin1(field))->caption;
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("文件名"), QStringLiteral("大小"), QStringLiteral("最后修改日期"),
                           QStringLiteral("创建者")}));
}

// The worktable's entry: today's cases of every receiver, narrowed to the
// user's own by the grid's filter, which stays for a later search.
TEST_P(ServiceManager, TheWorktableEntryNarrowsTodaysCases)
{
    if (!ready)
        return;
    const QDateTime now(today, QTime(8, 0));
    // A is the user's own case of today, B another receiver's of today, and C his own from two
    // days before, which the date keeps out of both worktable calls.
    storeCase(QStringLiteral("A"), QStringLiteral("admin"), 0, now, QStringLiteral("我的"));
    storeCase(QStringLiteral("B"), QStringLiteral("李四"), 0, now, QStringLiteral("李四的"));
    storeCase(QStringLiteral("C"), QStringLiteral("admin"), 0, now.addDays(-2), QStringLiteral("前天"));
    // Puts the user on the staff of B, which makes a case received by 李四 visible to him.
    kzInsertRow(db(), QStringLiteral("Service_UserList"),
                {{QStringLiteral("Service_UserList_ID"), QStringLiteral("S1")},
                 {QStringLiteral("Service_ID"), QStringLiteral("B")},
                 {QStringLiteral("User_ID"), DM_ClientForm->User_ID()}});
    TServiceManagerForm form;
    // Rows that pass the grid's filter, as against RecordCount(), which counts what was loaded;
    // the two differ once the filter is on.
    const auto shown = [&] { return form.KzGrid1->view()->model()->rowCount(); };
    form.GetWorktableData(true, false);
    EXPECT_EQ(form.DM->ServiceDataSet.RecordCount(), 2);
    EXPECT_EQ(shown(), 2);
    // With false as the first argument the grid hides B and only A stays in view.
    form.GetWorktableData(false, false);
    EXPECT_EQ(shown(), 1);
    // The search now loads just B, but the filter set by the worktable still lets through the
    // user's own cases only, so one row is loaded and none is shown.
    form.Edit_User_Name->setCurrentIndex(form.Edit_User_Name->findText(QStringLiteral("李四")));
    form.Button_SearchClick();
    EXPECT_EQ(form.DM->ServiceDataSet.RecordCount(), 1);
    EXPECT_EQ(shown(), 0);
}

// The window as the user meets it: the filters over the cases over their
// tabs, and each menu's commands in groups before the grid's own.
TEST_P(ServiceManager, TheWindowsRowsAndMenusAsTheUserSeesThem)
{
    if (!ready)
        return;
    TServiceManagerForm form;
    // Each string is one row of the window from top to bottom, with the object names of its
    // controls from left to right, so renaming or moving a control changes the result.
    EXPECT_EQ(kzOfficeWindowShape(&form),
              (QStringList{
                  QStringLiteral("Label_Source Edit_Source Label_User_Name Edit_User_Name Label_From Edit_From "
                                 "Label_To Edit_To KzComboBox3 Label_Search Edit_Search Button_Search"),
                  QStringLiteral("KzGrid1 KzPageControl1"),
              }));
    // Each item is written as name=caption, with "-" for a separator. Order, grouping and wording
    // are compared together, so a new command has to be entered here at its exact place.
    const std::pair<QMenu *, QStringList> menus[] = {
        {form.Menu_Main,
         {"NewService=新建服务",
          "EditService=编辑服务",
          "DeleteService=删除服务",
          "-",
          "ViewCustomer=查看客户资料",
          "-",
          "OpenQQ=打开QQ",
          "OpenMSN=打开MSN",
          "ToPhone=拨打电话",
          "-",
          "SendNote=发送短信",
          "SendMail=发送邮件",
          "-",
          "PrintMain=打印",
          "ExportMain=导出",
          "-",
          "SetGridMain=显示/隐藏列",
          "-",
          "FullExpandMain=全部展开",
          "FullCollapseMain=全部折叠"}},
        {form.Menu_UserList,
         {"AddUserList=添加服务人员", "DeleteUserList=删除用户", "-", "ToPhone_1=拨打电话", "-", "SendNote_1=发送短信",
          "SendMail_1=发送邮件", "-", "PrintUserList=打印", "ExportUserList=导出", "-", "SetGridUserList=显示/隐藏列",
          "-", "FullExpandUserList=全部展开", "FullCollapseUserList=全部折叠"}},
        {form.Menu_Log,
         {"NewLog=新建服务记录", "EditLog=编辑服务记录", "DeleteLog=删除服务记录", "-", "RecordPlay=播放录音",
          "RecordStop=停止播放", "RecordSave=录音另存为...", "-", "PrintLog=打印", "ExportLog=导出", "-",
          "SetGridLog=显示/隐藏列", "-", "FullExpandLog=全部展开", "FullCollapseLog=全部折叠"}},
        {form.Menu_Document,
         {"NewDocument=添加文件", "ViewDocument=查看文件", "DeleteDocument=删除文件", "-", "PrintDocument=打印",
          "ExportDocument=导出", "-", "SetGridDocument=显示/隐藏列", "-", "FullExpandDocument=全部展开",
          "FullCollapseDocument=全部折叠"}},
    };
    // The menu's name goes into the message, since all four are checked by the same line.
    for (const auto &[menu, items] : menus)
        EXPECT_EQ(kzOfficeMenuShape(menu), items) << menu->objectName().toStdString();
}
