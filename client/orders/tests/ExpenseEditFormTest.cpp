// The expense dialog over the expense list, opened for real through the
// sales face on a local SQLite file and on the throwaway PostgreSQL: the
// party of each kind found among the parties the user may see, the amount
// check, the save with its mirroring, and the row a cancelled dialog leaves.
#include <gtest/gtest.h>

#include "ExpenseTestClient.h"
#include "FaceRecorders.h"
#include "client/faces/KzPartnersServices.h"
#include "client/orders/ExpenseEdit.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// Each test arms whenModalShows with the clicks to make, then calls something that opens the
// dialog, and afterwards compares the stored row, the recorded messages and the recorded calls to
// the customer face. The watcher has to be armed first, because the opening call is modal and the
// results are read as soon as it returns. Most tests go through addThroughDialog, which works on
// the module's own ExpenseDataSet, so a row left behind or a pending change shows up in the later
// checks.
class ExpenseEditFormTest : public ExpenseTestClient
{
protected:
    // Loads the list up front, so the tests can append to ExpenseDataSet or count its rows without
    // searching first.
    void prepareSuite() override { search(); }

    // Appends an expense as the window's Add does, opens the dialog of the
    // kind on it, lets `act` fill it and presses OK; a dialog still open
    // (its check failed) is cancelled. The new expense's id.
    QString addThroughDialog(TExpenseType kind, const std::function<void(TExpenseEditForm *)> &act)
    {
        KzDataSet &list = module().ExpenseDataSet;
        list.Append();
        // The counter goes up before use, so a test's first row is E-NEW-1 and its second E-NEW-2.
        // Distinct ids let storedCount look at one round of a loop alone.
        const QString id = QStringLiteral("E-NEW-%1").arg(++m_added);
        list.FieldByName(QStringLiteral("Expense_ID")).setAsString(id);
        list.FieldByName(QStringLiteral("User_ID")).setAsString(me());
        list.FieldByName(QStringLiteral("Expense_Date")).setValue(today());
        list.FieldByName(QStringLiteral("Expense_Reviewed")).setValue(false);
        list.FieldByName(QStringLiteral("Expense_Money")).setValue(0);
        // `act` is captured by value, and the watcher stays in a local variable until the editor
        // call below has returned.
        auto watch = whenModalShows<TExpenseEditForm>([act](TExpenseEditForm *dialog) {
            act(dialog);
            dialog->KzButton1->click();
            // A successful save has closed the dialog by now, and the second click is skipped.
            // After a refusal it is still open and would keep the modal call from returning.
            if (dialog->isVisible())
                dialog->KzButton2->click();
        });
        KzSalesFace::get().ShowExpenseEditor(list, kind, QStringLiteral("InsertLog_Expense"));
        return id;
    }
    static void typeParty(TExpenseEditForm *dialog, const QString &name)
    {
        // Only the name goes into the row, no id, so finding the party is left to the OK click.
        dialog->DataSource1->DataSet()->FieldByName(QStringLiteral("Cust_Name")).setAsString(name);
    }

    // Number of rows addThroughDialog has appended in this test; googletest builds a new fixture
    // for each test, so it starts at 0 again.
    int m_added = 0;
};

TEST_P(ExpenseEditFormTest, ThePartyIsFoundAmongThoseOfItsKindTheUserMaySee)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // A channel named like a customer: an expense of nobody in particular
    // resolves a name among customers, as its button offers them.
    party(QStringLiteral("Channel"), QStringLiteral("Channel"), QStringLiteral("HX"), QStringLiteral("客户CS"), me());
    struct Case
    {
        TExpenseType kind;
        const char *typed;
        const char *custId;    // stored Cust_ID ("" null), or nothing stored
        const char *channelId; // stored Channel_ID ("" null)
        const char *message;   // the refusal's key, or ""
    };
    // A null custId selects the refusal branch of the loop, an empty one a saved row without
    // party. So an empty name is refused for etCustomer but saved for etNull, and 渠道HS is stored
    // in both id columns for etChannel but refused for etNull, which looks among customers only.
    const QList<Case> cases = {
        {etCustomer, "客户CS", "CS", "", ""},
        {etCustomer, "客户C1", nullptr, nullptr, "ExpenseEditForm_NotSelectCustomer"}, // 张三's, not shared
        {etCustomer, "", nullptr, nullptr, "ExpenseEditForm_NotSelectCustomer"},
        {etProvide, "供应商PS", "PS", "", ""},
        {etProvide, "供应商PA", nullptr, nullptr, "ExpenseEditForm_NotSelectProvide"},
        {etChannel, "渠道HS", "HS", "HS", ""},
        {etChannel, "渠道HA", nullptr, nullptr, "ExpenseEditForm_NotSelectChannel"},
        {etNull, "", "", "", ""},
        {etNull, "客户CS", "CS", "", ""},
        {etNull, "渠道HS", nullptr, nullptr, "ExpenseEditForm_NotSelectCustomer"},
    };
    for (const Case &c : cases) {
        // The refusal is compared with the whole error list, so a message from the round before
        // would break it.
        messages.errors.clear();
        const QString id = addThroughDialog(c.kind, [&](TExpenseEditForm *dialog) {
            typeParty(dialog, QString::fromUtf8(c.typed));
            // With an amount given, the party is the only thing left that can be refused.
            dialog->DataSource1->DataSet()->FieldByName(QStringLiteral("Expense_Money")).setValue(25);
        });
        const std::string label = std::to_string(int(c.kind)) + " " + c.typed;
        if (!c.custId) {
            EXPECT_EQ(messages.errors, QStringList{kzUiText(QString::fromLatin1(c.message))}) << label;
            EXPECT_EQ(storedCount(id), 0) << label;
            // The refused dialog was cancelled by addThroughDialog, so the appended row must be
            // gone from the list as well.
            EXPECT_FALSE(locate(id)) << label;
            continue;
        }
        EXPECT_TRUE(messages.errors.isEmpty()) << label << messages.errors.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(storedCount(id), 1) << label;
        EXPECT_EQ(storedValue(id, QStringLiteral("Cust_ID")).toString(), QString::fromUtf8(c.custId)) << label;
        // toString() gives an empty text for null and for "" alike; this line tells them apart, so
        // an expense without party must hold a real null.
        EXPECT_EQ(storedValue(id, QStringLiteral("Cust_ID")).isNull(), QString::fromUtf8(c.custId).isEmpty()) << label;
        EXPECT_EQ(storedValue(id, QStringLiteral("Channel_ID")).toString(), QString::fromUtf8(c.channelId)) << label;
    }
}

TEST_P(ExpenseEditFormTest, AChannelOrdersExpenseIsSavedAndListedAsTheChannels)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    QString id;
    // AddExpenseByOrderID makes the row itself, so its id can only be picked up from the dialog's
    // data set while the dialog is open.
    auto watch = whenModalShows<TExpenseEditForm>([&id](TExpenseEditForm *dialog) {
        id = kzFieldText(*dialog->DataSource1->DataSet(), QStringLiteral("Expense_ID"));
        EXPECT_EQ(dialog->ExpenseType, etChannel);
        dialog->DataSource1->DataSet()->FieldByName(QStringLiteral("Expense_Money")).setValue(40);
        dialog->KzButton1->click();
    });
    // Only the order, the party's name and the channel id are given; the customer and supplier ids
    // are empty. The Cust_ID checked below is therefore filled in on the way to the stored row.
    module().AddExpenseByOrderID(QStringLiteral("SO-9"), QString(), QStringLiteral("渠道HS"), QString(),
                                 QStringLiteral("HS"));
    // An empty id means the dialog never appeared, and the stored values below would have no row
    // to come from.
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(storedValue(id, QStringLiteral("Cust_ID")).toString(), QStringLiteral("HS"));
    EXPECT_EQ(storedValue(id, QStringLiteral("Channel_ID")).toString(), QStringLiteral("HS"));
    EXPECT_EQ(storedValue(id, QStringLiteral("Order_ID")).toString(), QStringLiteral("SO-9"));
    // Listed once, with the channel's name, after a new search.
    EXPECT_EQ(search(), QStringList{id});
    ASSERT_TRUE(locate(id));
    EXPECT_EQ(kzFieldText(module().ExpenseDataSet, QStringLiteral("Cust_Name")), QStringLiteral("渠道HS"));
}

TEST_P(ExpenseEditFormTest, AnExpenseWithoutAmountIsNotSaved)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString id = addThroughDialog(etCustomer, [](TExpenseEditForm *dialog) {
        typeParty(dialog, QStringLiteral("客户CS"));
        // Replaces the 0 that addThroughDialog put in with null. The party is a valid one, so the
        // amount alone causes the refusal.
        dialog->DataSource1->DataSet()->FieldByName(QStringLiteral("Expense_Money")).Clear();
    });
    EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("ExpenseEditForm_IsEmpty"))});
    EXPECT_EQ(storedCount(id), 0);
}

TEST_P(ExpenseEditFormTest, SavingStoresTheRowMirrorsItAndCancelLeavesNothing)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString saved = addThroughDialog(etCustomer, [](TExpenseEditForm *dialog) {
        typeParty(dialog, QStringLiteral("客户CS"));
        KzDataSet *ds = dialog->DataSource1->DataSet();
        ds->FieldByName(QStringLiteral("Expense_Money")).setValue(12.5);
        // The opinion is typed into the control and not set on the field, so the check on
        // Expense_Estimate also covers the control's link to the row.
        dialog->KzDBMemo2->setPlainText(QStringLiteral("同意"));
    });
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedValue(saved, QStringLiteral("Expense_Estimate")).toString(), QStringLiteral("同意"));
    // The opinion's author is whoever saved a non-empty opinion.
    EXPECT_EQ(storedValue(saved, QStringLiteral("Expense_EstimateUser")).toString(), QStringLiteral("admin"));
    EXPECT_EQ(module().ExpenseDataSet.ChangeCount(), 0);
    const QStringList syncs = KzCustomersFace::standIn().calls.filter(QStringLiteral("SyncExpense"));
    ASSERT_EQ(syncs.size(), 1);
    // The recorded call must name the new expense's id; one call of the right kind for another row
    // would not do.
    EXPECT_TRUE(syncs[0].contains(saved)) << syncs[0].toStdString();

    // Cancel: the appended row goes, nothing is stored, nothing mirrored.
    KzDataSet &list = module().ExpenseDataSet;
    // Counted after the first save, so the cancelled row has to bring the list back to exactly
    // this number.
    const int rows = list.RecordCount();
    list.Append();
    list.FieldByName(QStringLiteral("Expense_ID")).setAsString(QStringLiteral("E-CANCELLED"));
    auto watch = whenModalShows<TExpenseEditForm>([](TExpenseEditForm *dialog) { dialog->KzButton2->click(); });
    KzSalesFace::get().ShowExpenseEditor(list, etCustomer, QStringLiteral("InsertLog_Expense"));
    EXPECT_EQ(list.RecordCount(), rows);
    EXPECT_EQ(list.ChangeCount(), 0);
    EXPECT_EQ(storedCount(QStringLiteral("E-CANCELLED")), 0);
    // The one call is still that of the first save.
    EXPECT_EQ(KzCustomersFace::standIn().calls.filter(QStringLiteral("SyncExpense")).size(), 1);
}

TEST_P(ExpenseEditFormTest, AReviewedExpenseIsShownReadOnlyAndOkChangesNothing)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    store({"E-DONE", me(), "CS", "", "kept", "", true});
    search();
    ASSERT_TRUE(locate(QStringLiteral("E-DONE")));
    // Starts as false, so the test also fails if the dialog never opens.
    bool readOnly = false;
    auto watch = whenModalShows<TExpenseEditForm>([&readOnly](TExpenseEditForm *dialog) {
        readOnly = dialog->Edit_Cust->isReadOnly() && dialog->KzDBMemo1->isReadOnly()
            && dialog->KzDBCurrencyEdit1->isReadOnly() && dialog->Edit_Custom[0]->isReadOnly();
        dialog->KzButton1->click();
    });
    module().EditExecute();
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedValue(QStringLiteral("E-DONE"), QStringLiteral("Expense_Memo")).toString(), QStringLiteral("kept"));
    // OK on a read-only row must not leave the list in an editing state.
    EXPECT_EQ(module().ExpenseDataSet.State(), KzDataSetState::Browse);
}

TEST_P(ExpenseEditFormTest, ThePartyButtonOffersThePickerOfTheKind)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The supplier picker chooses 供应商PS; the save then finds it.
    struct PickingPartners : KzPartnersServicesStandIn
    {
        KzPartyChoice SelectProvide(KzField *ID, KzField *Name) override
        {
            KzPartnersServicesStandIn::SelectProvide(ID, Name);
            ID->setAsString(QStringLiteral("PS"));
            Name->setAsString(QStringLiteral("供应商PS"));
            return KzPartyChoice{QStringLiteral("PS"), QStringLiteral("供应商PS")};
        }
    } partners;
    // Declared after `partners` and so destroyed before it; the installed object outlives its
    // installation.
    const KzFaceInstall<KzPartnersFace, IKzPartnersServices> installed(partners);
    struct Case
    {
        TExpenseType kind;
        int customerPickers, supplierPickers;
    };
    // etNull shares the customer picker with etCustomer, and etChannel must reach neither of the
    // two counted here.
    const QList<Case> cases = {
        {etCustomer, 1, 0},
        {etNull, 1, 0},
        {etProvide, 0, 1},
        {etChannel, 0, 0},
    };
    for (const Case &c : cases) {
        // Both recorders are emptied each round, because the expected numbers are per round.
        KzCustomersFace::standIn().calls.clear();
        partners.calls.clear();
        // No name is typed, so the party can only come from the picker. Whether the save succeeds
        // is not checked in the loop; addThroughDialog closes a refused dialog, and the next round
        // starts without one.
        addThroughDialog(c.kind, [](TExpenseEditForm *dialog) {
            dialog->PartyButtonClick();
            dialog->DataSource1->DataSet()->FieldByName(QStringLiteral("Expense_Money")).setValue(5);
        });
        EXPECT_EQ(KzCustomersFace::standIn().calls.filter(QStringLiteral("SelectCustomer")).size(), c.customerPickers)
            << int(c.kind);
        EXPECT_EQ(partners.calls.filter(QStringLiteral("SelectProvide")).size(), c.supplierPickers) << int(c.kind);
    }
    // The supplier's expense was saved with the picked supplier.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Expense where Cust_ID='PS'")), 1);
}

} // namespace

// Runs each test above once for every value in EXPENSE_ROADS.
INSTANTIATE_TEST_SUITE_P(Roads, ExpenseEditFormTest, EXPENSE_ROADS);
