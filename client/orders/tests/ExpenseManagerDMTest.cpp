// The expense data module on a local SQLite file and on the throwaway
// PostgreSQL: what the list shows a user (scope, party kinds, filters,
// keywords), the review toggle and its right, the refusals that read the
// stored review flag, the party kind a command opens the dialog with, and
// the entries other modules use.
#include <gtest/gtest.h>

#include <optional>

#include "ExpenseTestClient.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/orders/ExpenseEdit.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

using U = KzStandardCustomers;

// The tests put rows into the database with store(), read them into the module with search(), pick
// one with locate() and run a command on it. The order matters: the list knows only what was
// stored when it was read, and several tests change the database afterwards on purpose to make it
// stale. Questions are answered from messages.answer, which is set before the command. Results are
// checked in the database, in the list and in the recorded calls to the customer face. The
// party-kind tests replace the dialog with a recorder; the others leave the real one in place.
class ExpenseManagerDMTest : public ExpenseTestClient
{
protected:
    // The dialog as the commands open it: the kind it was opened with, and
    // the row left as a closed dialog leaves it (cancelled).
    void recordEditorKinds()
    {
        editor.emplace([this](KzExpenseEditing &editing) {
            KzDataSet &list = editing.list;
            kinds << editing.kind;
            // The values are copied before Cancel, which throws away a row that was only appended.
            opened << list.CurrentValues();
            list.Cancel();
        });
    }
    void TearDown() override
    {
        // The recorder goes before the base class tears down, so it is not left in place while the
        // client is being taken apart.
        editor.reset();
        ExpenseTestClient::TearDown();
    }

    // Empty until recordEditorKinds is called, so a test that needs the real dialog simply does
    // not call it.
    std::optional<KzRequestPlay<KzExpenseEditing>> editor;
    // Filled together with `opened`, one entry in each list for every time the editor is asked
    // for.
    QList<TExpenseType> kinds;
    QList<QVariantMap> opened;
};

// ---------------------------------------------------------------- scope

TEST_P(ExpenseManagerDMTest, TheListHoldsWhatTheUserMaySeeOfEveryKindOnce)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // One stored expense and what the list must make of it; partyName is looked at only for listed
    // rows.
    struct Case
    {
        StoredExpense expense;
        bool listed;
        const char *partyName; // the name the list shows
    };
    // 李四 (U-B) is in the data scope of the user's group; 张三 (U-A) is not.
    kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("Q-B")},
                 {QStringLiteral("User_ID"), U::userB},
                 {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
    // These two shares open one customer and one channel to the user, whose expenses below belong
    // to 张三.
    share(QStringLiteral("Cust_User_List"), QStringLiteral("Cust_ID"), QStringLiteral("C2"));
    share(QStringLiteral("Channel_UserList"), QStringLiteral("Channel_ID"), QStringLiteral("HA"));
    // The rows differ in one respect at a time. E-A-C1 and E-A-C2-SHARED have the same owner, and
    // only the share on C2 brings the second into the list. E-B-C3-SCOPE has no share and is
    // listed through its owner's scope. E-A-NONE has no party that could be shared, so its owner,
    // outside the scope, keeps it hidden.
    const QList<Case> cases = {
        {{"E-OWN-C", me(), "CS", ""}, true, "客户CS"},
        {{"E-A-C1", U::userA, "C1", ""}, false, ""},
        {{"E-A-C2-SHARED", U::userA, "C2", ""}, true, "客户C2"},
        {{"E-B-C3-SCOPE", U::userB, "C3", ""}, true, "客户C3"},
        {{"E-OWN-P", me(), "PS", ""}, true, "供应商PS"},
        {{"E-A-P", U::userA, "PA", ""}, false, ""},
        {{"E-OWN-H", me(), "HS", "HS"}, true, "渠道HS"},
        {{"E-A-H-SHARED", U::userA, "HA", "HA"}, true, "渠道HA"},
        {{"E-OWN-NONE", me(), "", ""}, true, ""},
        {{"E-A-NONE", U::userA, "", ""}, false, ""},
    };
    for (const Case &c : cases)
        store(c.expense);
    QStringList expected;
    for (const Case &c : cases)
        if (c.listed)
            expected << c.expense.id;
    // The ids are compared in sorted order. Comparing whole lists also catches a row listed twice,
    // for example once for its owner and once for a share.
    expected.sort();
    EXPECT_EQ(search(), expected);
    for (const Case &c : cases) {
        if (!c.listed)
            continue;
        ASSERT_TRUE(locate(c.expense.id)) << c.expense.id.toStdString();
        EXPECT_EQ(kzFieldText(module().ExpenseDataSet, QStringLiteral("Cust_Name")), QString::fromUtf8(c.partyName))
            << c.expense.id.toStdString();
    }
}

TEST_P(ExpenseManagerDMTest, StateAndDatesNarrowTheList)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Four rows cover reviewed and open, this month and earlier. Two months back is always before
    // the first of this month: from 30 April, addMonths(-2) gives the last day of February.
    store({"E-OPEN-TODAY", me(), "CS", ""});
    store({"E-DONE-TODAY", me(), "PS", "", "", "", true});
    store({"E-OPEN-OLD", me(), "HS", "HS", "", "", false, today().addMonths(-2)});
    store({"E-DONE-OLD", me(), "", "", "", "", true, today().addMonths(-2)});
    struct Case
    {
        int state;
        QDate from, to;
        QStringList ids;
    };
    // On the first of a month this equals today(), and the range is a single day that must still
    // hold today's rows, so both ends count.
    const QDate monthStart(today().year(), today().month(), 1);
    // State 0 takes every row, 1 the reviewed and 2 the open ones. With state 2 and this month's
    // dates, E-OPEN-OLD falls out by date and E-DONE-TODAY by state, which leaves E-OPEN-TODAY.
    const QList<Case> cases = {
        {0, {}, {}, {"E-DONE-OLD", "E-DONE-TODAY", "E-OPEN-OLD", "E-OPEN-TODAY"}},
        {1, {}, {}, {"E-DONE-OLD", "E-DONE-TODAY"}},
        {2, {}, {}, {"E-OPEN-OLD", "E-OPEN-TODAY"}},
        {0, monthStart, today(), {"E-DONE-TODAY", "E-OPEN-TODAY"}},
        {2, monthStart, today(), {"E-OPEN-TODAY"}},
        // One date alone does not narrow.
        {1, monthStart, {}, {"E-DONE-OLD", "E-DONE-TODAY"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(search({c.state, c.from, c.to, QString()}), c.ids) << c.state;
}

TEST_P(ExpenseManagerDMTest, KeywordsMatchAsInEveryWindowsSearchBox)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    store({"E-QUOTE", me(), "CS", "", "O'Brien"});
    store({"E-PERCENT", me(), "PS", "", "100% paid"});
    store({"E-UNDERSCORE", me(), "HS", "HS", "a_b"});
    // There to be matched by the keyword a_b, whose underscore stands for any one character.
    store({"E-AXB", me(), "", "", "axb"});
    store({"E-ORDER", me(), "CS", "", "", "SO-0001"});
    struct Case
    {
        const char *keyword;
        QStringList ids;
    };
    // A lone quote must arrive as text and not end the SQL literal. A keyword of blanks acts like
    // an empty one and lists all five rows.
    const QList<Case> cases = {
        {"O'B", {"E-QUOTE"}},
        {"'", {"E-QUOTE"}},
        // % and _ are wildcards.
        {"100%", {"E-PERCENT"}},
        {"%", {"E-AXB", "E-ORDER", "E-PERCENT", "E-QUOTE", "E-UNDERSCORE"}},
        {"a_b", {"E-AXB", "E-UNDERSCORE"}},
        // The party's name and the order number are searched too, ignoring case.
        {"渠道hs", {"E-UNDERSCORE"}},
        {"so-0001", {"E-ORDER"}},
        {"  ", {"E-AXB", "E-ORDER", "E-PERCENT", "E-QUOTE", "E-UNDERSCORE"}},
        {"nowhere", {}},
    };
    for (const Case &c : cases) {
        // A fresh filter for each keyword, so neither state nor dates narrow the result.
        KzExpenseFilter filter;
        filter.Keyword = QString::fromUtf8(c.keyword);
        EXPECT_EQ(search(filter), c.ids) << c.keyword;
    }
}

TEST_P(ExpenseManagerDMTest, AnExpenseWithoutPartyOrSearchedTextIsListed)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Nothing to search in but its date and amount: an empty keyword lists it.
    store({"E-BARE", me(), "", ""});
    EXPECT_EQ(search(), QStringList{QStringLiteral("E-BARE")});
}

// ---------------------------------------------------------------- review

TEST_P(ExpenseManagerDMTest, ReviewTogglesTheStoredFlagWithReviewerAndDate)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    store({"E-1", me(), "CS", ""});
    search();
    ASSERT_TRUE(locate(QStringLiteral("E-1")));
    // Set beforehand, because the question is asked and answered inside ReviewExecute.
    messages.answer = KzClientMessages::Yes;
    module().ReviewExecute();
    EXPECT_EQ(messages.questions, QStringList{kzUiText(QStringLiteral("ExpenseManagerForm_ReviewQuestion"))});
    EXPECT_TRUE(storedReviewed(QStringLiteral("E-1")));
    EXPECT_EQ(storedValue(QStringLiteral("E-1"), QStringLiteral("Expense_ReviewUserName")).toString(),
              QStringLiteral("admin"));
    EXPECT_EQ(storedValue(QStringLiteral("E-1"), QStringLiteral("Expense_ReviewDate")).toDateTime().date(), today());
    // The list's own row shows the new flag without another search, and the next line makes sure
    // it does not count as an unsaved change.
    EXPECT_TRUE(module().ExpenseDataSet.FieldByName(QStringLiteral("Expense_Reviewed")).AsBoolean());
    EXPECT_EQ(module().ExpenseDataSet.ChangeCount(), 0);

    messages.questions.clear();
    // The same command now finds the row reviewed and goes the other way, clearing the reviewer
    // and the date.
    module().ReviewExecute();
    EXPECT_EQ(messages.questions, QStringList{kzUiText(QStringLiteral("ExpenseManagerForm_UnReviewQuestion"))});
    EXPECT_FALSE(storedReviewed(QStringLiteral("E-1")));
    EXPECT_TRUE(storedValue(QStringLiteral("E-1"), QStringLiteral("Expense_ReviewUserName")).isNull());
    EXPECT_TRUE(storedValue(QStringLiteral("E-1"), QStringLiteral("Expense_ReviewDate")).isNull());
    // The open customer window's lists follow both changes.
    EXPECT_EQ(KzCustomersFace::standIn().calls.filter(QStringLiteral("SyncExpense")).size(), 2);
}

TEST_P(ExpenseManagerDMTest, DecliningTheReviewQuestionChangesNothing)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    store({"E-1", me(), "CS", ""});
    search();
    // No locate is needed: the list's single row is the current one after the search.
    messages.answer = KzClientMessages::No;
    module().ReviewExecute();
    // The question was asked, so it is the answer that stopped the review and not an earlier
    // check.
    EXPECT_EQ(messages.questions.size(), 1);
    EXPECT_FALSE(storedReviewed(QStringLiteral("E-1")));
    EXPECT_FALSE(module().ExpenseDataSet.FieldByName(QStringLiteral("Expense_Reviewed")).AsBoolean());
    EXPECT_TRUE(KzCustomersFace::standIn().calls.filter(QStringLiteral("SyncExpense")).isEmpty());
}

TEST_P(ExpenseManagerDMTest, AGroupWithoutTheReviewRightIsRefusedByTheModuleItself)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    store({"E-1", me(), "CS", ""});
    kzLoginLimitedGroup(db(), *client, QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000EX"),
                        {{QStringLiteral("rcExpenseReview"), 15}});
    // Gives the new group a query right of the kind the scope test uses, so that E-1 is still
    // listed and ReviewExecute has a row to refuse.
    kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("Q-ME")},
                 {QStringLiteral("User_ID"), me()},
                 {QStringLiteral("Right_Module_ID"), QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000EX")}});
    search();
    // The answer would be Yes, so only the missing right can stop the review.
    messages.answer = KzClientMessages::Yes;
    EXPECT_EQ(errorOf([this] { module().ReviewExecute(); }), kzUiText(QStringLiteral("MainForm_NotRight")));
    // The right is checked before the user is asked.
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_FALSE(storedReviewed(QStringLiteral("E-1")));
}

// ---------------------------------------------------------------- deletion

TEST_P(ExpenseManagerDMTest, DeletingRemovesTheStoredExpenseAndMirrorsIt)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    store({"E-1", me(), "CS", ""});
    // The second row shows that only the current one is deleted.
    store({"E-2", me(), "CS", ""});
    search();
    ASSERT_TRUE(locate(QStringLiteral("E-1")));
    messages.answer = KzClientMessages::Yes;
    module().DeleteExecute();
    EXPECT_EQ(messages.questions, QStringList{kzUiText(QStringLiteral("ExpenseManagerForm_DeleteQuestion"))});
    EXPECT_EQ(storedCount(QStringLiteral("E-1")), 0);
    // Looks at the list as the command left it, without a new search.
    EXPECT_EQ(listedIds(), QStringList{QStringLiteral("E-2")});
    EXPECT_EQ(KzCustomersFace::standIn().calls.filter(QStringLiteral("SyncExpense")).size(), 1);
}

TEST_P(ExpenseManagerDMTest, AnExpenseReviewedMeanwhileIsNeitherDeletedNorSaved)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    store({"E-1", me(), "CS", ""});
    // Read before the update below, so the list still shows E-1 as not reviewed while the database
    // says otherwise.
    search();
    ASSERT_TRUE(locate(QStringLiteral("E-1")));
    // Another user reviews it after the list was read.
    db().exec(QStringLiteral("update Expense set Expense_Reviewed=1 where Expense_ID='E-1'"));
    const QString refusal = kzUiText(QStringLiteral("DM_ClientForm_CheckOrderStateError"));

    messages.answer = KzClientMessages::Yes;
    // The user is willing to delete, so the refusal has to come from the stored flag.
    EXPECT_EQ(errorOf([this] { module().DeleteExecute(); }), refusal);
    EXPECT_EQ(storedCount(QStringLiteral("E-1")), 1);
    EXPECT_EQ(listedIds(), QStringList{QStringLiteral("E-1")});
    // The refused deletion must be taken back in the list too; a pending one would go out with a
    // later save.
    EXPECT_EQ(module().ExpenseDataSet.ChangeCount(), 0);

    // The dialog's save of the stale row is refused the same way.
    ASSERT_TRUE(locate(QStringLiteral("E-1")));
    // recordEditorKinds was not called, so this is the real dialog. Its refused save keeps it
    // open, and the second click cancels it.
    auto watch = whenModalShows<TExpenseEditForm>([](TExpenseEditForm *dialog) {
        dialog->KzDBMemo1->setPlainText(QStringLiteral("changed"));
        dialog->KzButton1->click();
        dialog->KzButton2->click();
    });
    module().EditExecute();
    // The dialog reports the refusal through the messages, whereas DeleteExecute above raises it
    // to its caller.
    EXPECT_TRUE(messages.errors.contains(refusal)) << messages.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(storedValue(QStringLiteral("E-1"), QStringLiteral("Expense_Memo")).isNull());
    // Cancelling also takes the typed text out of the list's row.
    EXPECT_TRUE(kzFieldText(module().ExpenseDataSet, QStringLiteral("Expense_Memo")).isEmpty());
    EXPECT_TRUE(KzCustomersFace::standIn().calls.filter(QStringLiteral("SyncExpense")).isEmpty());
}

TEST_P(ExpenseManagerDMTest, AListedReviewedExpenseIsNotOfferedForDeletion)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    store({"E-1", me(), "CS", "", "", "", true});
    search();
    messages.answer = KzClientMessages::Yes;
    module().DeleteExecute();
    // Here the list itself already shows the review, so the command ends quietly before asking,
    // unlike the stale row of the test above.
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_EQ(storedCount(QStringLiteral("E-1")), 1);
}

// Two users' lists of one expense: the other user reviews, unreviews or
// deletes it after this user's list was read, and edits its memo. This
// user's review or unreview from the stale list changes nothing stored,
// shows the row as stored now and says why.
TEST_P(ExpenseManagerDMTest, AReviewFromAStaleListChangesNothingAndShowsTheStoredRow)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // In the first case the row starts unreviewed and 李四 reviews it. This user's list still shows
    // it open, so ReviewExecute tries to review, is refused with SalesManagerForm_OrderIsReviewed,
    // and 李四 stays the stored reviewer. The member pointer lets the table choose which command the
    // other user runs.
    struct Case
    {
        const char *name;
        bool reviewedBefore;
        void (TExpenseManagerDMForm::*otherUsersAction)();
        const char *refusalKey;
        bool gone;
        bool storedReviewed;
        const char *storedReviewer; // nullptr: none stored
    } cases[] = {
        {"reviewed meanwhile", false, &TExpenseManagerDMForm::ReviewExecute, "SalesManagerForm_OrderIsReviewed", false,
         true, "李四"},
        {"unreviewed meanwhile", true, &TExpenseManagerDMForm::ReviewExecute, "SalesManagerForm_OrderIsNotReviewed",
         false, false, nullptr},
        {"deleted meanwhile", false, &TExpenseManagerDMForm::DeleteExecute, "SalesManagerForm_OrderIsNotExisted", true,
         false, nullptr},
    };
    // Answers the questions of both users' commands.
    messages.answer = KzClientMessages::Yes;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new id for each case, because rows of earlier cases stay in the database and in the
        // list.
        const QString id = QStringLiteral("E-%1").arg(++n);
        store({id, me(), "CS", "", "", "", c.reviewedBefore});
        // The earlier reviewer is neither of the two users, so a name found afterwards shows who
        // wrote it. db().p(1) supplies the parameter's placeholder, as the test runs on two
        // databases.
        if (c.reviewedBefore)
            db().exec(
                QStringLiteral("update Expense set Expense_ReviewUserName='王五' where Expense_ID=%1").arg(db().p(1)),
                {id});
        // Both users' lists hold the expense as it was.
        search();
        // A second module with its own list plays the other user. It has to search before anything
        // changes, as this user's list does.
        TExpenseManagerDMForm other;
        other.Search({});
        ASSERT_TRUE(other.ExpenseDataSet.Locate(QStringLiteral("Expense_ID"), id));
        ASSERT_TRUE(locate(id));

        // The user name belongs to the client both modules share, so it is switched for the other
        // user's command and set back before this user's.
        DM_ClientForm->setUser_Name(QStringLiteral("李四"));
        (other.*c.otherUsersAction)();
        DM_ClientForm->setUser_Name(QStringLiteral("admin"));
        // The edit goes straight to the database, so the new memo can reach the stale list only if
        // the row is read again. In the deleted case it changes no row.
        db().exec(QStringLiteral("update Expense set Expense_Memo='李四改过' where Expense_ID=%1").arg(db().p(1)),
                  {id});
        // Taken after the other user's action, to show that the refused command did not write a
        // date of its own.
        const QVariant reviewDate = storedValue(id, QStringLiteral("Expense_ReviewDate"));
        // The other user's command left a question and a mirroring call in the same recorders.
        KzCustomersFace::standIn().calls.clear();
        messages.questions.clear();

        EXPECT_EQ(errorOf([this] { module().ReviewExecute(); }), kzUiText(QLatin1String(c.refusalKey)));
        // Asked as the stale list showed it, then refused.
        EXPECT_EQ(messages.questions.size(), 1);
        EXPECT_EQ(storedCount(id), c.gone ? 0 : 1);
        EXPECT_EQ(storedReviewed(id), c.storedReviewed);
        EXPECT_EQ(storedValue(id, QStringLiteral("Expense_ReviewUserName")).toString(),
                  c.storedReviewer ? QString::fromUtf8(c.storedReviewer) : QString());
        EXPECT_EQ(storedValue(id, QStringLiteral("Expense_ReviewDate")), reviewDate);
        EXPECT_TRUE(KzCustomersFace::standIn().calls.filter(QStringLiteral("SyncExpense")).isEmpty());

        // The stale list now shows the row as stored, or no longer lists it.
        KzDataSet &list = module().ExpenseDataSet;
        // Bringing the row up to date must not look like an edit waiting to be saved.
        EXPECT_EQ(list.ChangeCount(), 0);
        if (c.gone) {
            // A row that no longer exists must leave the list without a new search.
            EXPECT_FALSE(locate(id));
        } else {
            ASSERT_TRUE(locate(id));
            EXPECT_EQ(list.FieldByName(QStringLiteral("Expense_Reviewed")).AsBoolean(), c.storedReviewed);
            EXPECT_EQ(kzFieldText(list, QStringLiteral("Expense_ReviewUserName")),
                      c.storedReviewer ? QString::fromUtf8(c.storedReviewer) : QString());
            EXPECT_EQ(kzFieldText(list, QStringLiteral("Expense_Memo")), QStringLiteral("李四改过"));
        }
    }
}

// ---------------------------------------------------------------- party kinds

TEST_P(ExpenseManagerDMTest, EditOpensTheDialogWithThePartyKindOfTheStoredIds)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        StoredExpense expense;
        TExpenseType kind;
    };
    // E-C and E-P both hold only a Cust_ID, so the kind depends on which sort of party the id
    // belongs to. E-H has the same id in both columns, and the channel decides.
    const QList<Case> cases = {
        {{"E-C", me(), "CS", ""}, etCustomer},
        {{"E-P", me(), "PS", ""}, etProvide},
        {{"E-H", me(), "HS", "HS"}, etChannel},
        {{"E-N", me(), "", ""}, etNull},
    };
    for (const Case &c : cases)
        store(c.expense);
    search();
    // Installed before the loop; otherwise EditExecute would open the modal dialog and wait.
    recordEditorKinds();
    for (const Case &c : cases) {
        ASSERT_TRUE(locate(c.expense.id));
        // Emptied for each row, so comparing with a list of one also proves that the editor was
        // asked for exactly once.
        kinds.clear();
        module().EditExecute();
        EXPECT_EQ(kinds, QList<TExpenseType>{c.kind}) << c.expense.id.toStdString();
    }
}

TEST_P(ExpenseManagerDMTest, AnOrdersExpenseOpensForItsParty)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        const char *cust, *name, *provide, *channel;
        TExpenseType kind;
        const char *storedCust; // Cust_ID of the row the dialog gets
    };
    // A supplier's id goes into Cust_ID, so PS given as the supplier is expected there. A
    // channel's id does not at this stage, so Cust_ID is still empty in the row the dialog gets.
    // An order that names nobody opens the dialog for a supplier.
    const QList<Case> cases = {
        {"CS", "客户CS", "", "", etCustomer, "CS"},
        {"", "渠道HS", "", "HS", etChannel, ""},
        {"", "供应商PS", "PS", "", etProvide, "PS"},
        {"", "", "", "", etProvide, ""},
    };
    search();
    recordEditorKinds();
    for (const Case &c : cases) {
        kinds.clear();
        opened.clear();
        module().AddExpenseByOrderID(QStringLiteral("SO-7"), QString::fromUtf8(c.cust), QString::fromUtf8(c.name),
                                     QString::fromUtf8(c.provide), QString::fromUtf8(c.channel));
        // Stops the test here if nothing was recorded, since the lines below read the first
        // entries.
        ASSERT_EQ(kinds.size(), 1);
        EXPECT_EQ(kinds[0], c.kind) << c.name;
        // The snapshot the recorder took; the row itself has been cancelled by now.
        const QVariantMap row = opened[0];
        EXPECT_EQ(row.value(QStringLiteral("Cust_ID")).toString(), QString::fromUtf8(c.storedCust)) << c.name;
        EXPECT_EQ(row.value(QStringLiteral("Order_ID")).toString(), QStringLiteral("SO-7"));
        EXPECT_EQ(row.value(QStringLiteral("Cust_Name")).toString(), QString::fromUtf8(c.name));
        // An id the order does not give stays null, so the lists can tell a
        // channel's expense.
        EXPECT_EQ(row.value(QStringLiteral("Channel_ID")).isNull(), QString::fromUtf8(c.channel).isEmpty());
    }
}

} // namespace

// Runs each test above once for every value in EXPENSE_ROADS, the same set the dialog's tests use.
INSTANTIATE_TEST_SUITE_P(Roads, ExpenseManagerDMTest, EXPENSE_ROADS);
