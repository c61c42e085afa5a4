// Activities of the current customer through the customer data module, on a
// local SQLite file and on the throwaway PostgreSQL: a new activity through
// the activity editor with its link and the customer's last contact, the row
// checks, editing, deleting with links, contract links and call record,
// marking done, logging a call, and failed saves that leave the lists as
// they were with nothing pending.
#include <QApplication>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTimer>

#include "CustomerActivitiesFixture.h"
#include "client/customers/Cust_ActiveEdit.h"
#include "client/widgets/KzControls.h"

namespace {

// Runs the customer data module's activity commands on the open activities of 甲公司 and checks that
// the database, the module's lists and its working state agree afterwards. SetUp stores the rows
// first and then shows the tab, because the lists are loaded from the database. Commands that open
// the editor are answered by a runner, which has to be installed before the command is called.
// Failures are caused by renaming a table away or by making its inserts fail, and the table is
// restored before the results are read.
const QString kA1 = QStringLiteral("A-1");
const QString kA2 = QStringLiteral("A-2");

class CustomerActivitiesTest : public CustomerActivityModuleTest
{
protected:
    void SetUp() override
    {
        CustomerActivityModuleTest::SetUp();
        // An ASSERT or a skip in the base SetUp leaves just that function, so it has to be asked
        // for here; otherwise the inserts would run without an opened module.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Two open activities of 甲公司, each with a customer link, a
        // contract link and a call record; one of 乙公司 that must stay.
        for (const auto &[id, cust] : {std::pair{kA1, QStringLiteral("C-ONE")}, std::pair{kA2, QStringLiteral("C-ONE")},
                                       std::pair{QStringLiteral("A-OTHER"), QStringLiteral("C-TWO")}}) {
            // The other keys are built from the activity id: A-1 gets the link A-1-L, the contract
            // link A-1-CL and the call record A-1-R. traces() depends on the -R ending.
            insert(QStringLiteral("Cust_Active"),
                   {{QStringLiteral("Cust_Active_ID"), id},
                    {QStringLiteral("Cust_ID"), cust},
                    {QStringLiteral("Cust_Active_Name"), QStringLiteral("拜访") + id},
                    {QStringLiteral("Shorthand_Record_ID"), id + QStringLiteral("-R")},
                    {QStringLiteral("Cust_Active_Done"), 0}});
            insert(QStringLiteral("Cust_Active_List"),
                   {{QStringLiteral("Cust_Active_List_ID"), id + QStringLiteral("-L")},
                    {QStringLiteral("Cust_Active_ID"), id},
                    {QStringLiteral("Cust_ID"), cust},
                    {QStringLiteral("Active_Type"), 0}});
            insert(QStringLiteral("Contract_ActiveList"),
                   {{QStringLiteral("Contract_ActiveList_ID"), id + QStringLiteral("-CL")},
                    {QStringLiteral("Contract_ID"), QStringLiteral("CT-X")},
                    {QStringLiteral("Cust_Active_ID"), id}});
            insert(QStringLiteral("Shorthand_Record"),
                   {{QStringLiteral("Shorthand_Record_ID"), id + QStringLiteral("-R")},
                    {QStringLiteral("Shorthand_Record_Path"), QStringLiteral("x.wav")}});
        }
        showTab(ctsActive);
        // Three activities are stored, but A-OTHER belongs to C-TWO and must not be listed for the
        // current customer.
        ASSERT_EQ(dm->Cust_ActiveDataSet.RecordCount(), 2);
    }
    KzDataSet &actives() { return dm->Cust_ActiveDataSet; }
    KzDataSet &links() { return dm->Cust_Active_ListDataSet; }
    // Reads the current row, so a test first locates an activity or relies on the command having
    // left the right one current.
    KzField &active(const char *name) { return actives().FieldByName(QString::fromLatin1(name)); }
    // The rows an activity has in each of its four tables.
    QList<qint64> traces(const QString &id)
    {
        // The order is activity, links, contract links, call record, so {1, 1, 1, 1} means
        // untouched and {0, 0, 0, 0} fully deleted. The call record is looked up by the id that
        // SetUp built, not through the activity row, so it is still found if it outlives its
        // activity.
        return {
            rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_ID"), id),
            rows(QStringLiteral("Cust_Active_List"), QStringLiteral("Cust_Active_ID"), id),
            rows(QStringLiteral("Contract_ActiveList"), QStringLiteral("Cust_Active_ID"), id),
            rows(QStringLiteral("Shorthand_Record"), QStringLiteral("Shorthand_Record_ID"), id + QStringLiteral("-R"))};
    }
    // The activity editor as a user works it: types the subject and presses
    // OK (again and again, `tries` times, while it stays open).
    void answerEditorWith(const QString &subject, int tries = 1)
    {
        // The runner stands in for running the dialog and stays installed for later commands until
        // it is replaced or TearDown clears it. The subject and the number of tries are copied
        // into it, because it runs after this method has returned.
        kzSetCustomerDialogRunner([this, subject, tries](QDialog *dialog) {
            auto *form = qobject_cast<TCust_ActiveEditForm *>(dialog);
            // ASSERT_NE would not compile here, since it returns without a value and this lambda
            // must return the dialog's result.
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            form->show();
            // Remembers which customer the editor was opened for. A test that clears it first can
            // tell from an empty string that no editor opened.
            shownFor = form->Cust_ID;
            // The text arrives as typed input, so it is added to what the field already holds. For
            // an edit, 拜访A-2 followed by ，改期 becomes 拜访A-2，改期.
            QInputMethodEvent typed;
            typed.setCommitString(subject);
            QApplication::sendEvent(form->BE_Cust_Active_Name, &typed);
            // A successful save closes the editor and ends the loop early. With two tries, the
            // first press can fail, beforeRetry puts things right, and the second press acts on
            // the same open form.
            for (int i = 0; i < tries && form->isVisible(); ++i) {
                if (i > 0 && beforeRetry)
                    beforeRetry();
                form->KzButton1->click();
            }
            // An editor that is still open after the last try is closed, as when a user gives up.
            if (form->isVisible())
                form->close();
            return form->result();
        });
    }
    QString shownFor;
    // Runs before the second and any later press of OK; leave it empty when nothing has to change
    // between tries.
    std::function<void()> beforeRetry;
};

TEST_P(CustomerActivitiesTest, ANewActivityIsSavedWithItsLinkAndTheCustomersLastContact)
{
    answerEditorWith(QStringLiteral("电话'回访 100%"));
    dm->NewCust_Active();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(shownFor, QStringLiteral("C-ONE"));

    ASSERT_EQ(actives().RecordCount(), 3);
    const QString id = active("Cust_Active_ID").AsString();
    EXPECT_EQ(id.size(), 36);
    const QDateTime now = defaultNow();
    // The values are bound in the order of p(1) to p(5). Finding the row by its exact subject
    // shows that the quote and the percent sign were stored unchanged.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active where Cust_Active_ID = %1 and Cust_ID = %2 and "
                                   "Cust_Active_Name = %3 and User_Name = %4 and User_ID = %5 and "
                                   "Cust_Active_Done = 0 and Cust_Active_Edit = 1 and IsScheduler = 0")
                        .arg(p(1), p(2), p(3), p(4), p(5)),
                    {id, QStringLiteral("C-ONE"), QStringLiteral("电话'回访 100%"), QStringLiteral("admin"),
                     QString(kzSystemUserId)}),
              1);
    EXPECT_EQ(active("Cust_Active_Start").AsDateTime(), now);
    // A new activity lasts half an hour by default: it ends 1800 seconds after its start.
    EXPECT_EQ(active("Cust_Active_End").AsDateTime(), now.addSecs(1800));
    EXPECT_EQ(active("Cust_Name").AsString(), QStringLiteral("甲公司"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active_List where Cust_Active_ID = %1 and Cust_ID = %2 "
                                   "and Active_Type = 0")
                        .arg(p(1), p(2)),
                    {id, QStringLiteral("C-ONE")}),
              1);
    // The last contact is today's date, saved with it; the other customer
    // keeps none.
    EXPECT_EQ(dm->CustomerDataSet.FieldByName(QStringLiteral("Cust_LastTime")).AsDateTime().date(), now.date());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_LastTime is not null")), 1);
    EXPECT_EQ(rows(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")), 1);

    for (KzDataSet *ds : {&actives(), &links(), &dm->CustomerDataSet})
        EXPECT_EQ(ds->ChangeCount(), 0);
    // The two links loaded by SetUp plus the new one.
    EXPECT_EQ(links().RecordCount(), 3);
    // The save also changes the customer row, so the loading of details must be allowed again
    // afterwards and no delayed load may be waiting. The state and the inserted id must be cleared
    // too, or the next command could take its row for a new activity.
    EXPECT_TRUE(dm->CanGetDetail);
    EXPECT_FALSE(dm->CustomerTimer->isActive());
    EXPECT_EQ(dm->FCust_ActiveState, csCust_ActiveNull);
    EXPECT_TRUE(dm->FInsertCust_Active_ID.isEmpty());

    // Without customers nothing opens.
    shownFor.clear();
    dm->GetCustomerList(KzCustomerListKind::Standard, {QStringLiteral("Cust_ID")}, {QStringLiteral("NONE")});
    dm->NewCust_Active();
    EXPECT_TRUE(shownFor.isEmpty());
}

TEST_P(CustomerActivitiesTest, RowChecksRefuseTheRowAndKeepItBeingTyped)
{
    const QDateTime start(QDate(2024, 4, 2), QTime(9, 0));
    const struct
    {
        const char *what;
        const char *name;
        QDateTime start, end;
        const char *error; // null: saved
    } cases[] = {
        {"no subject", "", start, start, "主题不能为空！"},
        {"start after end", "拜访", start.addSecs(60), start, "开始时间不能晚于结束时间!"},
        {"equal start and end", "拜访", start, start, nullptr},
        {"no end", "拜访", start, QDateTime(), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        actives().Append();
        active("Cust_Active_Name").setAsString(QString::fromUtf8(c.name));
        active("Cust_Active_Start").setValue(c.start);
        // A missing end is passed as an empty QVariant so that the field becomes null; this case
        // shows that the order check then does not apply.
        active("Cust_Active_End").setValue(c.end.isValid() ? QVariant(c.end) : QVariant());
        // Append has already given the row its key. It is read before Post so that the stored row
        // can be looked up by it, or shown to be missing.
        const QString id = active("Cust_Active_ID").AsString();
        EXPECT_EQ(errorOf([&] { actives().Post(); }), c.error ? QString::fromUtf8(c.error) : QString());
        if (c.error) {
            // A refused row stays in insert state so that the user can correct it. It has to be
            // cancelled here before the next round appends its own row.
            EXPECT_EQ(actives().State(), KzDataSetState::Insert);
            EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_ID"), id), 0);
            actives().Cancel();
        } else {
            // Posting the row directly, without the editor, stores its customer link as well.
            EXPECT_EQ(rows(QStringLiteral("Cust_Active_List"), QStringLiteral("Cust_Active_ID"), id), 1);
        }
    }
    // The customer's own post runs the check of the activity tab's row.
    ASSERT_TRUE(actives().Locate(QStringLiteral("Cust_Active_ID"), kA1));
    actives().Edit();
    active("Cust_Active_Name").setAsString(QString());
    // CheckDetailData reports the error without saving the row, so the edit is still open and is
    // cancelled below.
    EXPECT_EQ(errorOf([&] { dm->CheckDetailData(); }), QStringLiteral("主题不能为空！"));
    actives().Cancel();
}

TEST_P(CustomerActivitiesTest, AnEditSavesTheActivityAlone)
{
    ASSERT_TRUE(actives().Locate(QStringLiteral("Cust_Active_ID"), kA2));
    answerEditorWith(QStringLiteral("，改期"));
    dm->EditCust_Active();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Cust_Active where Cust_Active_ID = %1 and Cust_Active_Name = %2")
                  .arg(p(1), p(2)),
              {kA2, QStringLiteral("拜访A-2，改期")}),
        1);
    // Still one link: an edit must not add another, and the next check shows that it leaves the
    // date of last contact alone.
    EXPECT_EQ(traces(kA2), (QList<qint64>{1, 1, 1, 1}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_LastTime is not null")), 0);
    EXPECT_EQ(actives().ChangeCount(), 0);
    // The id of the edited activity is kept after the command, while the state goes back to
    // csCust_ActiveNull.
    EXPECT_EQ(dm->FEditCust_Active_ID, kA2);
    EXPECT_EQ(dm->FCust_ActiveState, csCust_ActiveNull);
}

TEST_P(CustomerActivitiesTest, AnEditAfterANewActivityWasGivenUpAddsNoLink)
{
    // This runner presses the editor's KzButton2 without typing anything. The row that
    // NewCust_Active had appended must then vanish, leaving the two loaded ones.
    kzSetCustomerDialogRunner([](QDialog *dialog) {
        dialog->show();
        dialog->findChild<QPushButton *>(QStringLiteral("KzButton2"))->click();
        return dialog->result();
    });
    dm->NewCust_Active();
    EXPECT_EQ(actives().RecordCount(), 2);
    ASSERT_TRUE(actives().Locate(QStringLiteral("Cust_Active_ID"), kA2));
    answerEditorWith(QStringLiteral("，改期"));
    dm->EditCust_Active();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_Name"), QStringLiteral("拜访A-2，改期")),
              1);
    // The table holds three links because 乙公司's is counted too; the loaded list below holds the
    // two of 甲公司.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active_List")), 3);
    EXPECT_EQ(links().RecordCount(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_LastTime is not null")), 0);
    // An id left over from the abandoned activity could make the following edit look like an
    // insert, with a link and a contact date of its own.
    EXPECT_TRUE(dm->FInsertCust_Active_ID.isEmpty());
}

TEST_P(CustomerActivitiesTest, DeletingRemovesTheLinksContractLinksAndCallRecordOfThatActivityOnly)
{
    // SetUp answers questions with Yes, so the refusal has to be set first. A-1 stays current
    // after it, and the second call needs no new Locate.
    messages.answer = KzClientMessages::No;
    ASSERT_TRUE(actives().Locate(QStringLiteral("Cust_Active_ID"), kA1));
    dm->DeleteCust_Active();
    EXPECT_EQ(messages.questions, QStringList{QStringLiteral("确实要删除该活动记录吗？")});
    EXPECT_EQ(traces(kA1), (QList<qint64>{1, 1, 1, 1}));

    messages.answer = KzClientMessages::Yes;
    dm->DeleteCust_Active();
    EXPECT_EQ(traces(kA1), (QList<qint64>{0, 0, 0, 0}));
    EXPECT_EQ(traces(kA2), (QList<qint64>{1, 1, 1, 1}));
    EXPECT_EQ(traces(QStringLiteral("A-OTHER")), (QList<qint64>{1, 1, 1, 1}));
    EXPECT_EQ(column(actives(), QStringLiteral("Cust_Active_ID")), QStringList{kA2});
    EXPECT_EQ(column(links(), QStringLiteral("Cust_Active_ID")), QStringList{kA2});
    EXPECT_EQ(actives().ChangeCount(), 0);
    EXPECT_EQ(links().ChangeCount(), 0);
    EXPECT_TRUE(dm->FDeleteCust_Active_ID.isEmpty());
    EXPECT_EQ(dm->FCust_ActiveState, csCust_ActiveNull);
}

TEST_P(CustomerActivitiesTest, MarkingDoneSavesTheFlagAndOnlyLeavesTheOpenList)
{
    ASSERT_TRUE(actives().Locate(QStringLiteral("Cust_Active_ID"), kA1));
    dm->Active_Done();
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Cust_Active where Cust_Active_ID = %1 and Cust_Active_Done = 1")
                  .arg(p(1)),
              {kA1}),
        1);
    EXPECT_EQ(traces(kA1), (QList<qint64>{1, 1, 1, 1}));
    // The row leaves the list because it is no longer open, not because it was deleted: its four
    // traces are intact, and the tab of finished activities shows it below.
    EXPECT_EQ(column(actives(), QStringLiteral("Cust_Active_ID")), QStringList{kA2});
    EXPECT_EQ(actives().ChangeCount(), 0);
    showTab(ctsActived);
    EXPECT_EQ(column(actives(), QStringLiteral("Cust_Active_ID")), QStringList{kA1});
}

TEST_P(CustomerActivitiesTest, FailedSavesLeaveTheRowsAsTheyWereAndNothingPending)
{
    // Each case takes away a different table, so a command may already have changed other tables
    // when it fails. Those changes must be undone as well, in the database and in the loaded
    // lists.
    const struct
    {
        const char *what;
        const char *table; // taken away meanwhile
        std::function<void(TCustomerManagerDMForm &)> command;
    } cases[] = {
        {"delete, contract links failing", "Contract_ActiveList",
         [](TCustomerManagerDMForm &m) { m.DeleteCust_Active(); }},
        {"delete, call records failing", "Shorthand_Record", [](TCustomerManagerDMForm &m) { m.DeleteCust_Active(); }},
        {"done, activities failing", "Cust_Active", [](TCustomerManagerDMForm &m) { m.Active_Done(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QString::fromLatin1(c.table);
        ASSERT_TRUE(actives().Locate(QStringLiteral("Cust_Active_ID"), kA1));
        renameTable(table, QStringLiteral("Kz_Away"));
        // These commands let the error reach their caller, whereas a failed save in the editor is
        // shown through messages and leaves the editor open.
        EXPECT_FALSE(errorOf([&] { c.command(*dm); }).isEmpty());
        // The table must be back before the checks, since traces() reads all four tables.
        renameTable(QStringLiteral("Kz_Away"), table);

        // Still current, as it was, and listed with its link.
        EXPECT_EQ(actives().FieldByName(QStringLiteral("Cust_Active_ID")).AsString(), kA1);
        EXPECT_FALSE(actives().FieldByName(QStringLiteral("Cust_Active_Done")).AsBoolean());
        EXPECT_EQ(traces(kA1), (QList<qint64>{1, 1, 1, 1}));
        EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_Done"), QStringLiteral("1")), 0);
        EXPECT_EQ(column(actives(), QStringLiteral("Cust_Active_ID")), (QStringList{kA1, kA2}));
        EXPECT_EQ(column(links(), QStringLiteral("Cust_Active_ID")), (QStringList{kA1, kA2}));
        EXPECT_EQ(actives().ChangeCount(), 0);
        EXPECT_EQ(links().ChangeCount(), 0);
        EXPECT_EQ(actives().State(), KzDataSetState::Browse);
        EXPECT_EQ(dm->FCust_ActiveState, csCust_ActiveNull);
        EXPECT_TRUE(dm->FDeleteCust_Active_ID.isEmpty());
    }
    // Afterwards the deletion goes through.
    ASSERT_TRUE(actives().Locate(QStringLiteral("Cust_Active_ID"), kA1));
    // The same deletion must now succeed on the same module, which shows that the failures left no
    // state behind to block it.
    dm->DeleteCust_Active();
    EXPECT_EQ(traces(kA1), (QList<qint64>{0, 0, 0, 0}));
}

TEST_P(CustomerActivitiesTest, ANewActivityWhoseSaveFailedIsSavedWithOneLinkWhenOkIsPressedAgain)
{
    // With the link table away, the first press of OK fails. beforeRetry brings the table back
    // just before the second press.
    renameTable(QStringLiteral("Cust_Active_List"), QStringLiteral("Kz_Away"));
    beforeRetry = [this] { renameTable(QStringLiteral("Kz_Away"), QStringLiteral("Cust_Active_List")); };
    answerEditorWith(QStringLiteral("第二次才保存"), 2);
    dm->NewCust_Active();
    // One message, from the first press; the second press saves without a word.
    ASSERT_EQ(messages.errors.size(), 1);
    const QString id = active("Cust_Active_ID").AsString();
    EXPECT_EQ(active("Cust_Active_Name").AsString(), QStringLiteral("第二次才保存"));
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_ID"), id), 1);
    // The link prepared for the failed attempt must be reused or replaced on the retry; a second
    // one would make this count 2.
    EXPECT_EQ(rows(QStringLiteral("Cust_Active_List"), QStringLiteral("Cust_Active_ID"), id), 1);
    EXPECT_EQ(actives().ChangeCount(), 0);
    EXPECT_EQ(links().ChangeCount(), 0);
    EXPECT_EQ(links().RecordCount(), 3);
    EXPECT_TRUE(dm->CanGetDetail);

    // Given up after a failure: neither the activity nor a link stays.
    renameTable(QStringLiteral("Cust_Active_List"), QStringLiteral("Kz_Away"));
    beforeRetry = nullptr;
    answerEditorWith(QStringLiteral("放弃"), 1);
    dm->NewCust_Active();
    // The table comes back only after the editor has been given up, so this activity never had a
    // chance to be saved.
    renameTable(QStringLiteral("Kz_Away"), QStringLiteral("Cust_Active_List"));
    // The messages were not cleared, so this counts the failure of the first part as well. The
    // three activities and links below likewise include the one saved there.
    EXPECT_EQ(messages.errors.size(), 2);
    EXPECT_EQ(actives().RecordCount(), 3);
    EXPECT_EQ(links().RecordCount(), 3);
    EXPECT_EQ(actives().ChangeCount(), 0);
    EXPECT_EQ(links().ChangeCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_Name"), QStringLiteral("放弃")), 0);
    EXPECT_TRUE(dm->CanGetDetail);
}

// The customer's date of last contact, the activity and its link are one
// unit: whichever part the database refuses, none is stored, the customer
// row shows its stored date with nothing pending, and the user reads the
// system's text, never the database's.
TEST_P(CustomerActivitiesTest, ANewActivityIsSavedWhollyOrNotAtAll)
{
    // The activity and its link are refused in turn, so whichever is written first, one round
    // fails after the other part may already have been written.
    for (const char *table : {"Cust_Active_List", "Cust_Active"}) {
        SCOPED_TRACE(table);
        messages.errors.clear();
        failOn(QString::fromLatin1(table), QStringLiteral("insert"));
        answerEditorWith(QStringLiteral("全有或全无"));
        dm->NewCust_Active();
        dropFailure(QString::fromLatin1(table), QStringLiteral("insert"));

        EXPECT_EQ(messages.errors, QStringList{QStringLiteral("数据库拒绝了这次保存，修改没有保存！")});
        EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_LastTime is not null")), 0);
        EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_Name"), QStringLiteral("全有或全无")),
                  0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active_List")), 3);
        KzDataSet &customers = dm->CustomerDataSet;
        EXPECT_EQ(customers.State(), KzDataSetState::Browse);
        // The loaded customer row must also lose the new date; otherwise the screen would show a
        // contact that was never stored.
        EXPECT_TRUE(customers.FieldByName(QStringLiteral("Cust_LastTime")).IsNull());
        EXPECT_EQ(customers.ChangeCount(), 0);
        EXPECT_EQ(links().ChangeCount(), 0);
        EXPECT_EQ(links().RecordCount(), 2);
        EXPECT_TRUE(dm->CanGetDetail);
    }
    // Then it is saved whole.
    messages.errors.clear();
    // The same module saves after both refusals, so neither may leave a pending row or a locked
    // state behind.
    answerEditorWith(QStringLiteral("保存"));
    dm->NewCust_Active();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_LastTime is not null")), 1);
    EXPECT_EQ(
        rows(QStringLiteral("Cust_Active_List"), QStringLiteral("Cust_Active_ID"), active("Cust_Active_ID").AsString()),
        1);
}

TEST_P(CustomerActivitiesTest, ACallIsLoggedAsAnActivityAlsoWhenTheTabWasNeverShown)
{
    // SetUp has already shown the tab, so closing both lists recreates the state before its first
    // showing. AddCallActive then has to open them itself.
    dm->Cust_ActiveDataSet.Close();
    dm->Cust_Active_ListDataSet.Close();
    dm->AddCallActive(QStringLiteral("来电"), QStringLiteral("询价"), QStringLiteral("R-9"));
    const QString id = active("Cust_Active_ID").AsString();
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Cust_Active where Cust_Active_ID = %1 and Cust_ID = %2 and "
                             "Cust_Active_Name = %3 and Cust_Active_Msg = %4 and Shorthand_Record_ID = %5")
                  .arg(p(1), p(2), p(3), p(4), p(5)),
              {id, QStringLiteral("C-ONE"), QStringLiteral("来电"), QStringLiteral("询价"), QStringLiteral("R-9")}),
        1);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active_List"), QStringLiteral("Cust_Active_ID"), id), 1);

    // A call without a record keeps the field null; an empty subject is refused
    // and leaves nothing behind.
    dm->AddCallActive(QStringLiteral("去电"), QString(), QString());
    EXPECT_TRUE(active("Shorthand_Record_ID").IsNull());
    // Unlike a row typed by the user, a refused call has nobody to correct it, so its row must be
    // removed and the count stay the same.
    const int before = actives().RecordCount();
    EXPECT_EQ(errorOf([&] { dm->AddCallActive(QString(), QStringLiteral("x"), QString()); }),
              QStringLiteral("主题不能为空！"));
    EXPECT_EQ(actives().RecordCount(), before);
    EXPECT_EQ(actives().ChangeCount(), 0);
}

// Runs every TEST_P of this suite once on SQLite and once on PostgreSQL, so SQL written in a test
// must be understood by both.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerActivitiesTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
