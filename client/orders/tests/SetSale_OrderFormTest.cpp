// The sale-order editor opened for real through the sales face, over the
// customer window's order list, on a local SQLite file and on the throwaway
// PostgreSQL: numbering, the checks of OK in their order, the stored review
// state read again at save, the money question, copied lines, closing
// without saving, and the warehouse that is locked while lines exist.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QScopeGuard>

#include "DocumentFormTest.h"
#include "SetSale_OrderFixture.h"
#include "client/core/KzIntegralLevels.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/orders/SalesManagerDM.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzStoragePicker.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/util/KzUtils.h"

namespace {

using Line = PickedLinesProducts::Line;

// Adds nothing to SetSale_OrderFixture; it gives the cases below a suite name of their own, which
// the instantiation near the end of the file runs over its parameters. The tests share one
// pattern: rows are stored straight in the database, a row is appended or located in list, and
// openEditor runs a callback while the dialog is open. Checks inside the callback see the live
// form, checks after it see what closing left in list and in the tables.
class SetSale_OrderFormTest : public SetSale_OrderFixture
{
};

// The shared kzExpectNextNumbers gets the prefix and three callbacks: one empties the order table,
// one stores an order under a given number, one asks for the next number. NewSerialNO is static,
// so the question needs no open dialog.
TEST_P(SetSale_OrderFormTest, TheNextNumberFollowsTheHighestOfThePrefixAndLength)
{
    // Leaves before the body touches the database or a form when the test is already skipped or
    // has failed fatally. The same guard opens the other tests.
    if (IsSkipped() || HasFatalFailure())
        return;
    // The callbacks go through storeOrder and db() of this fixture, so the numbers are derived
    // from rows really stored in the database under test.
    kzExpectNextNumbers(
        QStringLiteral("SO"), [this] { db().exec(QStringLiteral("delete from Sale_Order")); },
        [this](const QString &id, const QString &number) { storeOrder(id, number, QStringLiteral("CS")); },
        [] { return TSetSale_OrderForm::NewSerialNO(); });
}

// Follows one number through the dialog: SO0041 is stored, so the dialog shows SO0042; that number
// is then taken by another order, and the save has to move on to SO0043. The shown number is
// therefore a proposal, and the one that counts is taken when OK is pressed.
TEST_P(SetSale_OrderFormTest, ANewOrderIsSavedWithItsLinesUnderTheNumberTakenAtSave)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Gives the numbering a highest value to start from; on an empty table the first number would
    // be SO0001.
    storeOrder(QStringLiteral("OLD"), QStringLiteral("SO0041"), QStringLiteral("C1"));
    const QString id = appendNew();
    // Kept outside the callback because the text has to be compared after the dialog has closed.
    QString shown;
    openEditor(SOETNew, [&](TSetSale_OrderForm *dialog) {
        shown = dialog->Edit_SerialNO->text();
        EXPECT_TRUE(dialog->Edit_SerialNO->isReadOnly());
        EXPECT_EQ(dialog->Edit_Maker->text(), QStringLiteral("admin"));
        EXPECT_EQ(kzStorageKey(dialog->Edit_StorageName), QStringLiteral("W1"));
        // Quantity 2 at 15.5 and quantity 1 at 30 make 31 + 30 = 61, the order amount expected
        // below. The last figure of a line does not enter that amount.
        addLines(products, dialog,
                 {{QStringLiteral("P1"), money("2"), money("15.5"), money("10")},
                  {QStringLiteral("P2"), money("1"), money("30"), money("20")}});
        // Another user saves the shown number meanwhile.
        storeOrder(QStringLiteral("OTHER"), QStringLiteral("SO0042"), QStringLiteral("C1"));
        // The click runs the whole save before it returns, so the next line can already tell
        // success from refusal: a saved order hides the dialog, a refused one leaves it visible.
        dialog->KzButton1->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_EQ(shown, QStringLiteral("SO0042"));
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    // SO0042 was free when the dialog opened but not when OK was pressed, so the stored number
    // must differ from the one kept in shown.
    EXPECT_EQ(storedOrder(id, QStringLiteral("Sale_Order_SerialNO")).toString(), QStringLiteral("SO0043"));
    EXPECT_EQ(storedOrder(id, QStringLiteral("Cust_ID")).toString(), QStringLiteral("CS"));
    EXPECT_EQ(storedOrder(id, QStringLiteral("Product_Storage_ID")).toString(), QStringLiteral("W1"));
    // Lists filled for the user's choice choose nothing themselves.
    EXPECT_EQ(storedOrder(id, QStringLiteral("Sale_Order_ConsignmentUser")).toString(), QString());
    EXPECT_EQ(storedOrder(id, QStringLiteral("Sale_Order_User")).toString(), QString());
    // The amount is read back from the table and not from the form, which shows that the sum of
    // the lines was written with the order.
    EXPECT_EQ(
        moneyAt(queryDb(db(),
                        QStringLiteral("select Sale_Order_Money from Sale_Order where Sale_Order_ID=%1").arg(db().p(1)),
                        {id}),
                0, 0),
        money("61"));
    EXPECT_EQ(storedCount(QStringLiteral("Sale_Order_Detail"), QStringLiteral("Sale_Order_ID"), id), 2);
    // The list stands on the saved order, with nothing pending.
    EXPECT_EQ(kzFieldText(list, QStringLiteral("Sale_Order_ID")), id);
    EXPECT_EQ(list.ChangeCount(), 0);
    EXPECT_EQ(kzFieldText(list, QStringLiteral("Sale_Order_SerialNO")), QStringLiteral("SO0043"));
    // The party's last contact and the customer window's lists heard of it.
    EXPECT_TRUE(KzCustomersFace::standIn().calls.contains(QStringLiteral("UpdateCust_LastTime CS")))
        << KzCustomersFace::standIn().calls.join(u'|').toStdString();
}

// Every case starts from an order that could be saved and spoils one thing in it. Exactly one
// message must then appear, the dialog must stay open and neither table may hold a row for the
// order.
TEST_P(SetSale_OrderFormTest, OKChecksTheEntriesInOrderAndSavesNothingOnARefusal)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        const char *label;
        // Runs after one valid line has been added and just before OK is clicked, so it sees a
        // complete order.
        std::function<void(TSetSale_OrderForm *)> spoil;
        QString message;
    };
    // Reaches the field in the row behind the form, so a case can put in a value or clear it
    // without going through the entry widgets.
    const auto field = [](TSetSale_OrderForm *d, const char *name) -> KzField & {
        return d->Sale_OrderDataSource->DataSet()->FieldByName(QString::fromLatin1(name));
    };
    const QList<Case> cases = {
        {"a name no customer has",
         [&](TSetSale_OrderForm *d) { field(d, "Cust_Name").setAsString(QStringLiteral("无此客户")); },
         kzUiText(QStringLiteral("SetSale_OrderForm_CustomerIsEmpty"))},
        {"no date", [&](TSetSale_OrderForm *d) { field(d, "Sale_Order_Date").Clear(); },
         kzUiText(QStringLiteral("SetSale_OrderForm_SaleDateIsEmpty"))},
        {"no lines",
         [](TSetSale_OrderForm *d) {
             // Deleting works on the focused row. The order has a single line, so removing row 0
             // leaves it with none.
             d->KzGrid1->focusDataRow(0);
             d->DeleteProduct->trigger();
         },
         kzUiText(QStringLiteral("SetSale_OrderForm_Sale_Order_MoneyIsEmpty"))},
        {"no paid amount", [&](TSetSale_OrderForm *d) { field(d, "Sale_Order_PayMoney").Clear(); },
         kzUiText(QStringLiteral("SetSale_OrderForm_Sale_Order_PayMoneyIsEmpty"))},
        {"the customer deleted meanwhile",
         [this](TSetSale_OrderForm *) { db().exec(QStringLiteral("delete from Customers where Cust_ID='CS'")); },
         kzUiText(QStringLiteral("DM_ClientForm_CustomerNotExisted"))},
    };
    // The cases share one database, one list and one message collector, so what a round leaves
    // behind has to be cleared at the start of the next.
    for (const Case &c : cases) {
        // The check below compares the whole list of errors, so a message left from the round
        // before would fail it.
        messages.errors.clear();
        // The customer back, as the last case deletes it.
        db().exec(QStringLiteral("delete from Customers where Cust_ID='CS'"));
        // The row is deleted first and then inserted, so this works both when the customer is
        // still there and when the last round removed it. A plain insert would meet the existing
        // key.
        kzInsertCustomer(db(), QStringLiteral("CS"), me());
        list.Close();
        const QString id = appendNew();
        // Noted inside the callback because the dialog is closed by the time openEditor returns,
        // and its visibility would then say nothing about the refusal.
        bool stayedOpen = false;
        openEditor(SOETNew, [&](TSetSale_OrderForm *dialog) {
            addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
            // For the case of the deleted customer this changes nothing in the dialog, which
            // opened while the customer still existed. The refusal can then come only from asking
            // the database again at save.
            c.spoil(dialog);
            dialog->KzButton1->click();
            stayedOpen = dialog->isVisible();
        });
        EXPECT_TRUE(stayedOpen) << c.label;
        // Comparing with a list of one entry proves two things: the right check refused, and no
        // second check added a message after it.
        EXPECT_EQ(messages.errors, QStringList{c.message}) << c.label;
        // Both tables are counted, so an order without lines or lines without an order would be
        // noticed too.
        EXPECT_EQ(storedCount(QStringLiteral("Sale_Order"), QStringLiteral("Sale_Order_ID"), id), 0) << c.label;
        EXPECT_EQ(storedCount(QStringLiteral("Sale_Order_Detail"), QStringLiteral("Sale_Order_ID"), id), 0) << c.label;
        // Closing dropped the appended row.
        EXPECT_FALSE(list.Locate(QStringLiteral("Sale_Order_ID"), id)) << c.label;
    }
}

// The failure is put on the insert of the lines, the second table of the save. If order and lines
// were not written as one unit, the order row would remain; the count of 0 inside the callback
// rules that out.
TEST_P(SetSale_OrderFormTest, AFailedSaveWritesNeitherOrderNorLinesAndOKCanBePressedAgain)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString id = appendNew();
    // Stays in force until dropFailure is called for the same table and operation, so the first
    // click fails and the second can succeed.
    failOn(QStringLiteral("Sale_Order_Detail"), QStringLiteral("insert"));
    openEditor(SOETNew, [&](TSetSale_OrderForm *dialog) {
        addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
        dialog->KzButton1->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(messages.errors.size(), 1);
        // Checked while the dialog is still open and before the retry, since the second click
        // stores the order under this same ID.
        EXPECT_EQ(storedCount(QStringLiteral("Sale_Order"), QStringLiteral("Sale_Order_ID"), id), 0);
        dropFailure(QStringLiteral("Sale_Order_Detail"), QStringLiteral("insert"));
        // Uses the same dialog with the same entries: after a failed save the pending order and
        // its line must still be there to be written.
        dialog->KzButton1->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    // Still one message, the one from the first click, so the retry raised none.
    EXPECT_EQ(messages.errors.size(), 1);
    // With no other order stored the first number is SO0001. The failed attempt used up no number.
    EXPECT_EQ(storedOrder(id, QStringLiteral("Sale_Order_SerialNO")).toString(), QStringLiteral("SO0001"));
    // One line and not two: pressing OK again must not write the line twice.
    EXPECT_EQ(storedCount(QStringLiteral("Sale_Order_Detail"), QStringLiteral("Sale_Order_ID"), id), 1);
    EXPECT_EQ(list.ChangeCount(), 0);
}

// The list keeps the unreviewed state it loaded, while the database row is reviewed behind its
// back. Only a save that reads the stored state again can refuse here.
TEST_P(SetSale_OrderFormTest, AnOrderReviewedMeanwhileIsRefusedAtSave)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    storeOrder(QStringLiteral("O1"), QStringLiteral("SO0007"), QStringLiteral("CS"), false,
               {{QStringLiteral("P1"), money("1"), money("8"), money("5")}});
    // Loaded after the order is stored, so the list has the row to edit.
    loadList();
    // The editor works on the current row of the list, so a failed search has to end the test
    // before the dialog opens.
    ASSERT_TRUE(list.Locate(QStringLiteral("Sale_Order_ID"), QStringLiteral("O1")));
    openEditor(SOETEdit, [&](TSetSale_OrderForm *dialog) {
        EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 1);
        // Puts a pending change into the row, which gives the checks after closing something that
        // has to be undone.
        dialog->Sale_OrderDataSource->DataSet()
            ->FieldByName(QStringLiteral("Sale_Order_Memo"))
            .setAsString(QStringLiteral("改了"));
        // Written straight to the database and not through the list, as a review made by another
        // user would be.
        db().exec(QStringLiteral("update Sale_Order set Sale_Order_Review=1 where Sale_Order_ID='O1'"));
        dialog->KzButton1->click();
        EXPECT_TRUE(dialog->isVisible());
    });
    EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("DM_ClientForm_CheckOrderStateError"))});
    // The stored memo is still NULL, so the refused save wrote nothing of the edited text.
    EXPECT_TRUE(storedOrder(QStringLiteral("O1"), QStringLiteral("Sale_Order_Memo")).isNull());
    // The edit was undone in the list.
    EXPECT_EQ(kzFieldText(list, QStringLiteral("Sale_Order_Memo")), QString());
    EXPECT_EQ(list.ChangeCount(), 0);
}

// The dialog is asked for with SOETEdit and turns itself read-only because the order is reviewed.
// The test checks the controls, that the row was left alone, and that OK still refuses although
// nothing could be edited.
TEST_P(SetSale_OrderFormTest, AReviewedOrderOpensReadOnlyAndOKIsRefused)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The argument true stores the order as reviewed; the other tests that edit a stored order
    // pass false here.
    storeOrder(QStringLiteral("O1"), QStringLiteral("SO0007"), QStringLiteral("CS"), true,
               {{QStringLiteral("P1"), money("1"), money("8"), money("5")}});
    loadList();
    ASSERT_TRUE(list.Locate(QStringLiteral("Sale_Order_ID"), QStringLiteral("O1")));
    openEditor(SOETEdit, [&](TSetSale_OrderForm *dialog) {
        EXPECT_EQ(dialog->Sale_OrderEditType, SOETReadOnly);
        EXPECT_EQ(dialog->windowTitle(), kzUiText(QStringLiteral("SetSale_OrderForm_ViewSale")));
        EXPECT_FALSE(dialog->AddProduct->isEnabled());
        EXPECT_FALSE(dialog->DeleteProduct->isEnabled());
        EXPECT_TRUE(dialog->Edit_Cust_Name->isReadOnly());
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        // The warehouse must be shown although its box is disabled, so locking the box must not
        // leave it without a value.
        EXPECT_EQ(kzStorageKey(dialog->Edit_StorageName), QStringLiteral("W1"));
        // Showing it changed nothing of the row.
        EXPECT_EQ(list.State(), KzDataSetState::Browse);
        // The button can still be pressed in read-only mode; the refusal gives the same message as
        // for an order reviewed while it was being edited.
        dialog->KzButton1->click();
        EXPECT_TRUE(dialog->isVisible());
    });
    EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("DM_ClientForm_CheckOrderStateError"))});
}

// The line is worth 1 x 5 = 5 and the paid amount is 6, so OK asks about the money. Both answers
// are run: No must save nothing and keep the dialog open, Yes must store the order and close it.
TEST_P(SetSale_OrderFormTest, NoToTheMoneyQuestionSavesNothingAndKeepsTheDialogOpen)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const KzClientMessages::Answer answer : {KzClientMessages::No, KzClientMessages::Yes}) {
        messages.questions.clear();
        // Set before the dialog opens, because the question comes up and is answered within the
        // click on OK.
        messages.answer = answer;
        list.Close();
        const QString id = appendNew();
        bool stayedOpen = false;
        openEditor(SOETNew, [&](TSetSale_OrderForm *dialog) {
            addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
            // Set after the line is added, so that the paid amount of 6 is what OK finds against
            // an order amount of 5.
            dialog->Sale_OrderDataSource->DataSet()
                ->FieldByName(QStringLiteral("Sale_Order_PayMoney"))
                .setAsCurrency(money("6"));
            dialog->KzButton1->click();
            stayedOpen = dialog->isVisible();
            // CanClose has to agree with the answer: true once Yes has let the order be saved,
            // false after No.
            EXPECT_EQ(dialog->CanClose, answer == KzClientMessages::Yes);
        });
        // The question must be asked in both rounds and once in each; the list was cleared at the
        // start of the round.
        EXPECT_EQ(messages.questions, QStringList{kzUiText(QStringLiteral("SetSale_OrderForm_MoneyError"))});
        EXPECT_EQ(stayedOpen, answer == KzClientMessages::No);
        EXPECT_EQ(storedCount(QStringLiteral("Sale_Order"), QStringLiteral("Sale_Order_ID"), id),
                  answer == KzClientMessages::Yes ? 1 : 0);
    }
}

// Two ways to open a new order that already has lines: from an existing order and from a
// quotation. In both the dialog is saved without further input, and the stored lines must have
// keys of their own and no cost.
TEST_P(SetSale_OrderFormTest, CopiedAndQuotedLinesComeWithoutCostUnderNewKeys)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The source of the copy is reviewed and its lines are worth 2 x 8 + 1 x 30 = 46, the amount
    // expected of the copy.
    storeOrder(QStringLiteral("O1"), QStringLiteral("SO0007"), QStringLiteral("CS"), true,
               {{QStringLiteral("P1"), money("2"), money("8"), money("5")},
                {QStringLiteral("P2"), money("1"), money("30"), money("20")}});
    // The quotation has one line, 3 pieces at 25 with a total of 75, which is the amount expected
    // of the order made from it.
    kzInsertRow(db(), QStringLiteral("Quote_Detail"),
                {{QStringLiteral("Quote_Detail_ID"), QStringLiteral("QD1")},
                 {QStringLiteral("Quote_ID"), QStringLiteral("Q1")},
                 {QStringLiteral("Product_ID"), QStringLiteral("P2")},
                 {QStringLiteral("Product_Name"), QStringLiteral("商品P2")},
                 {QStringLiteral("Product_Price"), 25},
                 {QStringLiteral("Product_Agio"), 100},
                 {QStringLiteral("Product_Num"), 3},
                 {QStringLiteral("Product_Total"), 75}});
    struct Case
    {
        const char *label;
        // Fills the request before the dialog opens, since the request decides where the first
        // lines come from.
        std::function<void(KzSale_OrderEditorRequest &)> from;
        int lines;
        const char *money;
    };
    const QList<Case> cases = {
        // The copying caller copies the order's fields, its warehouse among them.
        {"copy",
         [this](KzSale_OrderEditorRequest &r) {
             // ReNewID names the order whose lines are taken over. The new order keeps the ID of
             // the row that appendNew added.
             r.ReNewID = QStringLiteral("O1");
             list.FieldByName(QStringLiteral("Product_Storage_ID")).setAsString(QStringLiteral("W1"));
         },
         2, "46"},
        {"quotation",
         [](KzSale_OrderEditorRequest &r) {
             // Here the warehouse comes with the request and not from the appended row: SetStorage
             // goes together with the value in Product_Storage_ID.
             r.FQuote_ID = QStringLiteral("Q1");
             r.SetStorage = true;
             r.Product_Storage_ID = QStringLiteral("W1");
         },
         1, "75"},
    };
    for (const Case &c : cases) {
        list.Close();
        const QString id = appendNew();
        openEditor(
            SOETNew,
            [&](TSetSale_OrderForm *dialog) {
                // Opening with lines from elsewhere does not change the mode; the order is still a
                // new one, with its own warehouse and today's date.
                EXPECT_EQ(dialog->Sale_OrderEditType, SOETNew) << c.label;
                EXPECT_EQ(kzStorageKey(dialog->Edit_StorageName), QStringLiteral("W1")) << c.label;
                EXPECT_EQ(dialog->Edit_Date->date(), today()) << c.label;
                // No line is added by hand, so whatever is stored was loaded when the dialog
                // opened.
                dialog->KzButton1->click();
            },
            c.from);
        EXPECT_TRUE(messages.errors.isEmpty()) << c.label << messages.errors.join(u'|').toStdString();
        const KzDataPacket rows = queryDb(
            db(),
            QStringLiteral("select Sale_Order_Detail_ID, Product_Cost, Product_CostTotal from Sale_Order_Detail "
                           "where Sale_Order_ID=%1")
                .arg(db().p(1)),
            {id});
        // Ends the test on a wrong count, as the loop over no rows at all would otherwise pass
        // without checking anything.
        ASSERT_EQ(rows.rows.size(), c.lines) << c.label;
        for (const auto &row : rows.rows) {
            // A key that begins with O1- would be a line key of the copied order used again.
            EXPECT_FALSE(row[0].toString().startsWith(QStringLiteral("O1-"))) << c.label;
            // The cost must be NULL and not merely zero, although the copied lines were stored
            // with cost figures.
            EXPECT_TRUE(row[1].isNull()) << c.label;
            EXPECT_TRUE(row[2].isNull()) << c.label;
        }
        EXPECT_EQ(
            moneyAt(
                queryDb(db(),
                        QStringLiteral("select Sale_Order_Money from Sale_Order where Sale_Order_ID=%1").arg(db().p(1)),
                        {id}),
                0, 0),
            money(c.money))
            << c.label;
        // The new order is unreviewed whatever its source was.
        EXPECT_EQ(storedOrder(id, QStringLiteral("Sale_Order_Review")).toInt(), 0) << c.label;
    }
    // The copied order keeps its lines.
    EXPECT_EQ(storedCount(QStringLiteral("Sale_Order_Detail"), QStringLiteral("Sale_Order_ID"), QStringLiteral("O1")),
              2);
}

// O1 is stored and loaded first, so the list has a row that must outlive the cancel; an emptied
// list would not pass as a dropped row.
TEST_P(SetSale_OrderFormTest, CancellingANewOrderLeavesNoRowBehind)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    storeOrder(QStringLiteral("O1"), QStringLiteral("SO0007"), QStringLiteral("CS"));
    loadList();
    // Counted before appendNew, so it does not include the new row that has to disappear.
    const int before = list.RecordCount();
    const QString id = appendNew();
    openEditor(SOETNew, [&](TSetSale_OrderForm *dialog) {
        // The order has a line when Cancel is pressed, so the unsaved line has to go together with
        // the order.
        addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
        dialog->KzButton2->click();
    });
    EXPECT_EQ(list.RecordCount(), before);
    EXPECT_FALSE(list.Locate(QStringLiteral("Sale_Order_ID"), id));
    // The new row must vanish without trace: a removal left as a pending change would still count
    // here.
    EXPECT_EQ(list.ChangeCount(), 0);
    EXPECT_EQ(storedCount(QStringLiteral("Sale_Order"), QStringLiteral("Sale_Order_ID"), id), 0);
}

// Adds two lines, then deletes them one by one. The warehouse box stays disabled until the last
// line is gone, and the amount goes from 2 x 5 + 1 x 0.3333 = 10.3333 to 0.3333 and then to zero.
// The price with four decimals shows that the sum is not rounded to cents.
TEST_P(SetSale_OrderFormTest, TheWarehouseIsLockedWhileLinesExistAndTheAmountFollowsThem)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    appendNew();
    openEditor(SOETNew, [&](TSetSale_OrderForm *dialog) {
        KzDataSet &order = *dialog->Sale_OrderDataSource->DataSet();
        EXPECT_TRUE(dialog->Edit_StorageName->isEnabled());
        addLines(products, dialog,
                 {{QStringLiteral("P1"), money("2"), money("5"), money("1")},
                  {QStringLiteral("P2"), money("1"), money("0.3333"), money("1")}});
        // Both lines came from a single request for products. The test ends here if there is none,
        // because the next lines read the first entry.
        ASSERT_EQ(products.picks.size(), 1);
        // The request for products carries the warehouse and the customer of the order.
        EXPECT_EQ(products.picks[0].DefaultStorageID, QStringLiteral("W1"));
        EXPECT_EQ(products.picks[0].Cust_ID, QStringLiteral("CS"));
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        EXPECT_EQ(order.FieldByName(QStringLiteral("Sale_Order_Money")).AsCurrency(), money("10.3333"));
        dialog->KzGrid1->focusDataRow(0);
        dialog->DeleteProduct->trigger();
        // One line is left, so the box must still be locked; unlocking after the first deletion
        // would be wrong.
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        EXPECT_EQ(order.FieldByName(QStringLiteral("Sale_Order_Money")).AsCurrency(), money("0.3333"));
        // The remaining line has moved up to row 0, so the same index now means the second
        // product.
        dialog->KzGrid1->focusDataRow(0);
        dialog->DeleteProduct->trigger();
        EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 0);
        EXPECT_TRUE(dialog->Edit_StorageName->isEnabled());
        EXPECT_EQ(order.FieldByName(QStringLiteral("Sale_Order_Money")).AsCurrency(), KzMoney());
    });
}

// The refusal must come before products are asked for: no request is recorded, no line appears,
// and the one message is about the warehouse.
TEST_P(SetSale_OrderFormTest, LinesNeedAWarehouseFirst)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    appendNew();
    openEditor(SOETNew, [&](TSetSale_OrderForm *dialog) {
        // Index -1 takes away the selection of the combo box, so the order has no warehouse when
        // lines are requested.
        dialog->Edit_StorageName->setCurrentIndex(-1);
        addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
        EXPECT_TRUE(products.picks.isEmpty());
        EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 0);
    });
    EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("SetSale_OrderForm_StorageNameIsEmpty"))});
}

// The party is a channel and not a customer, which the request states through SOTChannel. Its ID
// is checked in the row once the dialog is open and again in the stored order.
TEST_P(SetSale_OrderFormTest, AChannelOrderFindsItsChannelByName)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    loadList(QStringLiteral("HS"));
    // The appended row belongs to the same party that the list was loaded for.
    const QString id = appendNew(QStringLiteral("HS"), QStringLiteral("渠道HS"));
    openEditor(
        SOETNew,
        [&](TSetSale_OrderForm *dialog) {
            EXPECT_EQ(kzFieldText(*dialog->Sale_OrderDataSource->DataSet(), QStringLiteral("Cust_ID")),
                      QStringLiteral("HS"));
            addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
            dialog->KzButton1->click();
        },
        [](KzSale_OrderEditorRequest &r) { r.Sale_OrderType = SOTChannel; });
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(storedOrder(id, QStringLiteral("Cust_ID")).toString(), QStringLiteral("HS"));
}

// Choosing a consignee must fill three fields of the order. The phone joins work number and mobile
// with a comma, 010-1234 and 139 giving 010-1234,139. The address is the contact's own or, where
// the contact has none, that of the customer.
TEST_P(SetSale_OrderFormTest, ChoosingTheConsigneeFillsPhoneFaxAndAddressFromTheContact)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // All contacts get the same numbers and differ in party, name and address, so the address
    // shows which contact was used.
    const auto contact = [this](const QString &id, const QString &party, const QString &name, const QString &address) {
        kzInsertRow(db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), id},
                     {QStringLiteral("Cust_ID"), party},
                     {QStringLiteral("Contact_Name"), name},
                     {QStringLiteral("Contact_PhoneWork"), QStringLiteral("010-1234")},
                     {QStringLiteral("Contact_Mobile"), QStringLiteral("139")},
                     {QStringLiteral("Contact_Fax"), QStringLiteral("010-9")},
                     {QStringLiteral("Contact_Address"), address}});
    };
    contact(QStringLiteral("K1"), QStringLiteral("CS"), QStringLiteral("王五"), QStringLiteral("北京"));
    contact(QStringLiteral("K2"), QStringLiteral("CS"), QStringLiteral("赵六"), QString());
    contact(QStringLiteral("K3"), QStringLiteral("HS"), QStringLiteral("钱七"), QStringLiteral("上海"));
    // Gives the customer an address that no contact has. When it appears in the order, it can only
    // be the customer's.
    db().exec(QStringLiteral("update Customers set Cust_Address='天津' where Cust_ID='CS'"));
    struct Case
    {
        const char *party;
        const char *name;
        // Goes into Sale_OrderType of the request, so the same steps run for customers and for a
        // channel.
        int kind;
        const char *consignee;
        const char *address; // after the choice
        int contacts;        // offered
    };
    const QList<Case> cases = {
        {"CS", "客户CS", SOTCustomer, "王五", "北京", 2},
        // A contact without an address keeps the customer's.
        {"CS", "客户CS", SOTCustomer, "赵六", "天津", 2},
        {"HS", "渠道HS", SOTChannel, "钱七", "上海", 1},
    };
    for (const Case &c : cases) {
        // The rounds use different parties, so the list is closed and loaded anew for the party of
        // the case.
        list.Close();
        loadList(QString::fromLatin1(c.party));
        appendNew(QString::fromLatin1(c.party), QString::fromUtf8(c.name));
        openEditor(
            SOETNew,
            [&](TSetSale_OrderForm *dialog) {
                KzDataSet &order = *dialog->Sale_OrderDataSource->DataSet();
                // CS has two contacts and HS one. The counts show that the boxes offer the
                // contacts of the order's own party and not all three.
                EXPECT_EQ(dialog->Edit_Sale_Order_User->count(), c.contacts) << c.consignee;
                EXPECT_EQ(dialog->Edit_SignUser->count(), c.contacts) << c.consignee;
                // Stands for the user's choice; the fields are read straight afterwards from the
                // row, without saving.
                dialog->Edit_Sale_Order_User->setCurrentText(QString::fromUtf8(c.consignee));
                EXPECT_EQ(kzFieldText(order, QStringLiteral("Sale_Order_Phone")), QStringLiteral("010-1234,139"))
                    << c.consignee;
                EXPECT_EQ(kzFieldText(order, QStringLiteral("Sale_Order_Fax")), QStringLiteral("010-9")) << c.consignee;
                EXPECT_EQ(kzFieldText(order, QStringLiteral("Sale_Order_Address")), QString::fromUtf8(c.address))
                    << c.consignee;
            },
            [&](KzSale_OrderEditorRequest &r) { r.Sale_OrderType = c.kind; });
    }
}

// The line dialog is replaced by a prepared result. The test checks what the order dialog asks
// with, the old product P1 and quantity 2, and then that the line takes over the figures that came
// back.
TEST_P(SetSale_OrderFormTest, ALineChangedInTheLineDialogTakesItsFiguresAndTheProductsCost)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    appendNew();
    openEditor(SOETNew, [&](TSetSale_OrderForm *dialog) {
        addLines(products, dialog, {{QStringLiteral("P1"), money("2"), money("5"), money("1")}});
        KzProductLineResult result;
        result.Succeed = true;
        result.Product = {{QStringLiteral("Product_ID"), QStringLiteral("P2")},
                          {QStringLiteral("Product_Name"), QStringLiteral("商品P2")},
                          {QStringLiteral("Product_Price"), QVariant::fromValue(money("12.5"))},
                          {QStringLiteral("Product_Cost"), QVariant::fromValue(money("20"))},
                          {QStringLiteral("Product_Memo"), QStringLiteral("换货")}};
        result.QuantityText = QStringLiteral("3");
        // The total is taken as returned: 3 x 12.5 = 37.5. The 90 in Product_Agio does not lower
        // it again, or 33.75 would come out.
        result.Total = money("37.5");
        result.Product_Agio = money("90");
        result.Product_Serial = QStringLiteral("S1,S2;2");
        // Must be set before EditProduct is triggered, because the answer is used within that
        // call.
        products.nextEdit = result;
        dialog->KzGrid1->focusDataRow(0);
        dialog->EditProduct->trigger();
        // Makes sure that exactly one request was recorded before the reference to the first one
        // is taken.
        ASSERT_EQ(products.edits.size(), 1);
        const KzProductLineRequest &asked = products.edits[0];
        EXPECT_FALSE(asked.NewLine);
        EXPECT_EQ(asked.Product_ID, QStringLiteral("P1"));
        // The quantity travels as text in both directions, so it is compared with the text 2 and
        // not with an amount.
        EXPECT_EQ(asked.QuantityText, QStringLiteral("2"));
        EXPECT_EQ(asked.Product_Storage_ID, QStringLiteral("W1"));
        KzDataSet &line = dialog->Detail_DataSet;
        EXPECT_EQ(kzFieldText(line, QStringLiteral("Product_ID")), QStringLiteral("P2"));
        EXPECT_EQ(kzFieldText(line, QStringLiteral("Product_Memo")), QStringLiteral("换货"));
        EXPECT_EQ(line.FieldByName(QStringLiteral("Product_Price")).AsCurrency(), money("12.5"));
        EXPECT_EQ(line.FieldByName(QStringLiteral("Product_Agio")).AsCurrency(), money("90"));
        EXPECT_EQ(line.FieldByName(QStringLiteral("Product_Num")).AsCurrency(), money("3"));
        EXPECT_EQ(line.FieldByName(QStringLiteral("Product_Cost")).AsCurrency(), money("20"));
        // The result holds no total cost, so it has to be worked out here: 3 pieces at the new
        // product's cost of 20 make 60.
        EXPECT_EQ(line.FieldByName(QStringLiteral("Product_CostTotal")).AsCurrency(), money("60"));
        EXPECT_EQ(kzFieldText(line, QStringLiteral("Product_Serial")), QStringLiteral("S1,S2;2"));
        // The order amount follows the changed line, from 2 x 5 = 10 to 37.5.
        EXPECT_EQ(dialog->Sale_OrderDataSource->DataSet()->FieldByName(QStringLiteral("Sale_Order_Money")).AsCurrency(),
                  money("37.5"));
    });
}

// One edited and one new order are saved, and each must be reported to the customer window with
// its ID and a closing figure, 1 for the edited order and 2 for the new one. The calendar entry is
// made from the open dialog with a button of its own.
TEST_P(SetSale_OrderFormTest, SavingTellsTheCustomerWindowAndTheCalendarGetsTheOrder)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    QStringList events;
    // Turns each call into one line of text made of kind, ID, title, message and party name. The
    // last two arguments are not looked at.
    KzSchedulerServices::setAddEvent([&events](KzSchedulerServices::PartyKind kind, const QString &ID,
                                               const QString &ATitle, const QString &AMSG, const QString &APartyName,
                                               const QString &, const QString &) {
        events << QStringList{QString::number(int(kind)), ID, ATitle, AMSG, APartyName}.join(u' ');
    });
    // The handler is global and holds a reference to events. It is taken off on every way out of
    // the test, also after a failed ASSERT, and before events is destroyed.
    const auto noCalendar = qScopeGuard([] { KzSchedulerServices::setAddEvent({}); });
    storeOrder(QStringLiteral("O1"), QStringLiteral("SO0007"), QStringLiteral("CS"), false,
               {{QStringLiteral("P1"), money("1"), money("8"), money("5")}});
    loadList();
    ASSERT_TRUE(list.Locate(QStringLiteral("Sale_Order_ID"), QStringLiteral("O1")));
    // Drops the calls made so far, so the check for O1 can only be met by what this dialog causes.
    KzCustomersFace::standIn().calls.clear();
    openEditor(SOETEdit, [&](TSetSale_OrderForm *dialog) {
        dialog->Sale_OrderDataSource->DataSet()
            ->FieldByName(QStringLiteral("Sale_Order_Memo"))
            .setAsString(QStringLiteral("周五送"));
        // Pressed before OK, because OK closes the dialog. The memo is not stored yet at this
        // point, so the text in the event comes from the row being edited.
        dialog->KzButton4->click();
        dialog->KzButton1->click();
    });
    EXPECT_EQ(events, QStringList{QStringLiteral("0 O1 SO0007 周五送 客户CS")});
    EXPECT_EQ(storedOrder(QStringLiteral("O1"), QStringLiteral("Sale_Order_Memo")).toString(),
              QStringLiteral("周五送"));
    EXPECT_TRUE(KzCustomersFace::standIn().calls.contains(QStringLiteral("SyncSale Sale_Order_ID O1 1")))
        << KzCustomersFace::standIn().calls.join(u'|').toStdString();
    const QString id = appendNew();
    openEditor(SOETNew, [&](TSetSale_OrderForm *dialog) {
        addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
        dialog->KzButton1->click();
    });
    EXPECT_TRUE(KzCustomersFace::standIn().calls.contains(QStringLiteral("SyncSale Sale_Order_ID ") + id
                                                          + QStringLiteral(" 2")))
        << KzCustomersFace::standIn().calls.join(u'|').toStdString();
}

// The sale-order module has an order list and a line list of its own beside the list of the
// customer window. Saving through the editor must update the order's row there, but the lines only
// when the saved order is the one the module stands on.
TEST_P(SetSale_OrderFormTest, TheSaleOrderModulesListsFollowTheSavedOrder)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    storeOrder(QStringLiteral("O1"), QStringLiteral("SO0007"), QStringLiteral("CS"), false,
               {{QStringLiteral("P1"), money("1"), money("8"), money("5")}});
    storeOrder(QStringLiteral("O2"), QStringLiteral("SO0008"), QStringLiteral("CS"), false,
               {{QStringLiteral("P2"), money("1"), money("30"), money("20")}});
    auto *sales = static_cast<TSalesManagerDMForm *>(
        client->GetDataModule(QStringLiteral("SalesManagerDMForm"), [] { return new TSalesManagerDMForm(nullptr); }));
    sales->Sale_OrderDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetSaleList"),
                                                                {QStringLiteral("Customers.Cust_ID")},
                                                                {QStringLiteral("CS")}));
    // Makes O1 the module's current order, the position that decides whose lines are to be shown
    // from here on.
    ASSERT_TRUE(sales->Sale_OrderDataSet.Locate(QStringLiteral("Sale_Order_ID"), QStringLiteral("O1")));
    // Reads by row number and so leaves the current record where it is. The local products hides
    // the fixture's member of that name inside this lambda.
    const auto moduleLines = [&] {
        QStringList products;
        KzDataSet &lines = sales->Sale_Order_DetailDataSet;
        for (int row = 0; row < lines.RecordCount(); ++row)
            products << lines.valueAt(row, lines.fieldIndex(QStringLiteral("Product_ID"))).toString();
        return products;
    };
    // Looks the row up by its key, so asking for O2 does not move the module's list away from O1.
    const auto moduleMemo = [&](const QString &id) {
        return sales->Sale_OrderDataSet.ValuesByKey(QStringLiteral("Sale_Order_ID"), id)
            .value(QStringLiteral("Sale_Order_Memo"))
            .toString();
    };
    // Loads the lines of O1 to match the current row, as the state before the first save.
    sales->Sale_Order_DetailDataSet.setData(DM_DataAccessForm->GetData(
        QStringLiteral("SetSale_OrderForm_GetDetail"), {QStringLiteral("Sale_Order_ID")}, {QStringLiteral("O1")}));
    loadList();
    // Changes the memo and adds one line, so both the row and the lines of the saved order differ
    // from before. A failed ASSERT in here leaves the lambda but not the test.
    const auto edit = [&](const QString &id, const QString &memo, const QString &product) {
        ASSERT_TRUE(list.Locate(QStringLiteral("Sale_Order_ID"), id));
        openEditor(SOETEdit, [&](TSetSale_OrderForm *dialog) {
            dialog->Sale_OrderDataSource->DataSet()->FieldByName(QStringLiteral("Sale_Order_Memo")).setAsString(memo);
            addLines(products, dialog, {{product, money("1"), money("5"), money("1")}});
            dialog->KzButton1->click();
        });
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    };
    // The module's current order: its row and its lines.
    edit(QStringLiteral("O1"), QStringLiteral("一"), QStringLiteral("P2"));
    EXPECT_EQ(moduleMemo(QStringLiteral("O1")), QStringLiteral("一"));
    // O1 had P1 and the edit added P2, so the module must show both, in this order.
    EXPECT_EQ(moduleLines(), (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
    // Another order: its row; the lines shown stay the current order's.
    edit(QStringLiteral("O2"), QStringLiteral("二"), QStringLiteral("P1"));
    EXPECT_EQ(moduleMemo(QStringLiteral("O2")), QStringLiteral("二"));
    // The lines of O2 would now read P2, P1. The unchanged order P1, P2 shows that they were not
    // loaded over those of O1.
    EXPECT_EQ(moduleLines(), (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
    // A new order is added to the list, which stays where it stood.
    const QString id = appendNew();
    openEditor(SOETNew, [&](TSetSale_OrderForm *dialog) {
        addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5"), money("1")}});
        dialog->KzButton1->click();
    });
    EXPECT_TRUE(sales->Sale_OrderDataSet.ContainsKey(QStringLiteral("Sale_Order_ID"), id));
    EXPECT_EQ(kzFieldText(sales->Sale_OrderDataSet, QStringLiteral("Sale_Order_ID")), QStringLiteral("O1"));
    // O1, O2 and the new order: three rows, so the new one was added once.
    EXPECT_EQ(sales->Sale_OrderDataSet.RecordCount(), 3);
    // Rows brought over after a save are already stored, so they must not count as changes that
    // still wait to be saved.
    EXPECT_EQ(sales->Sale_OrderDataSet.ChangeCount(), 0);
    EXPECT_EQ(sales->Sale_Order_DetailDataSet.ChangeCount(), 0);
}

// Turns on currencies and points in the options, opens a new order and saves it with what the
// dialog preselected. Without any choice by the user, the first currency and the default points
// level must reach the database.
TEST_P(SetSale_OrderFormTest, PointsAndCurrenciesShowWhenInUseAndTheDefaultLevelIsPreselected)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TSystemOptions *options = client->SystemOptions();
    // The options are set before the dialog opens, so that it finds them when it prepares its
    // boxes.
    options->UseMoneyType = true;
    options->MoneyTypeList = QStringLiteral("RMB\nUSD");
    options->setUseIntegral(true);
    KzDataSet levels;
    KzIntegralLevels::createDataSet(levels);
    // The default level is the second one, so a box that simply took the first entry would show 10
    // and fail.
    for (const auto &[value, isDefault] : {std::pair{10.0, false}, std::pair{20.0, true}}) {
        levels.Append();
        levels.FieldByName(QStringLiteral("ID")).setAsString(NewGUIDText());
        levels.FieldByName(QStringLiteral("IsDefault")).setAsBoolean(isDefault);
        levels.FieldByName(QStringLiteral("IntegralValue")).setValue(value);
        levels.Post();
    }
    // The levels go into the options in encoded form, the way the dialog gets them from there.
    options->IntegralConfig = KzIntegralLevels::encode(levels);
    storeOrder(QStringLiteral("O1"), QStringLiteral("SO0007"), QStringLiteral("CS"), true,
               {{QStringLiteral("P1"), money("2"), money("8"), money("5")}});
    // Becomes part of the image names, so that runs with different parameters do not overwrite
    // each other's pictures.
    const QString road = QString::number(int(GetParam()));
    const QString id = appendNew();
    openEditor(SOETNew, [&](TSetSale_OrderForm *dialog) {
        EXPECT_TRUE(dialog->Edit_CurrencyFormat->isVisible());
        EXPECT_EQ(dialog->Edit_CurrencyFormat->count(), 2);
        EXPECT_TRUE(dialog->Label_Integral_1->isVisible());
        // The value 20.0 is shown without decimals.
        EXPECT_EQ(dialog->Edit_Integral->currentText(), QStringLiteral("20"));
        addLines(products, dialog,
                 {{QStringLiteral("P1"), money("2"), money("15.5"), money("10")},
                  {QStringLiteral("P2"), money("1"), money("30"), money("20")}});
        dialog->Sale_OrderDataSource->DataSet()
            ->FieldByName(QStringLiteral("Sale_Order_Memo"))
            .setAsString(QStringLiteral("加急"));
        kzGrabWidget(dialog, QStringLiteral("SetSale_OrderForm-new-") + road);
        dialog->KzButton1->click();
    });
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(storedOrder(id, QStringLiteral("CurrencyFormat")).toString(), QStringLiteral("RMB"));
    // The points stored are those of the preselected level, 20, and not a figure worked out from
    // the order amount of 61.
    EXPECT_EQ(
        moneyAt(
            queryDb(db(),
                    QStringLiteral("select Sale_Order_Integral from Sale_Order where Sale_Order_ID=%1").arg(db().p(1)),
                    {id}),
            0, 0),
        money("20"));
    // The list held the new order until now; it is loaded again to reach O1, which is reviewed and
    // therefore opens read-only for the second picture.
    loadList();
    ASSERT_TRUE(list.Locate(QStringLiteral("Sale_Order_ID"), QStringLiteral("O1")));
    openEditor(SOETEdit, [&](TSetSale_OrderForm *dialog) {
        kzGrabWidget(dialog, QStringLiteral("SetSale_OrderForm-readonly-") + road);
    });
}

// Runs the suite once for each value in SALE_EDIT_ROADS. Google Test matches tests and
// instantiation by suite name, so the test that follows below is included as well.
INSTANTIATE_TEST_SUITE_P(Roads, SetSale_OrderFormTest, SALE_EDIT_ROADS);

} // namespace

// What a new user meets on opening a new order: the keys of OK, Cancel and
// the line commands, and quantity, price and total inside the grid as the
// dialog opens, left of the product's other facts.
TEST_P(SetSale_OrderFormTest, ANewOrderOpensWithKeysAndTheFiguresInSight)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    appendNew();
    openEditor(SOETNew, [&](TSetSale_OrderForm *dialog) {
        EXPECT_EQ(dialog->KzButton1->text(), QStringLiteral("确定(&O)"));
        EXPECT_EQ(dialog->KzButton2->text(), QStringLiteral("取消(&C)"));
        EXPECT_EQ(dialog->AddProduct->text(), QStringLiteral("添加商品(&A)"));
        // 5 pieces at 12 give a total of 60, the two amounts looked for as text further down.
        addLines(products, dialog, {{QStringLiteral("P1"), money("5"), money("12"), money("1")}});
        const QTableView *view = dialog->KzGrid1->view();
        // The width of the area that shows cells, without headers and scroll bars; a column ending
        // beyond it would need scrolling.
        const int viewport = view->viewport()->width();
        for (const char *field : {"Product_Name", "Product_Num", "Product_Price", "Product_Total"}) {
            SCOPED_TRACE(field);
            const KzGridColumn *column = dialog->KzGrid1->column(QStringLiteral("Column_") + QLatin1String(field));
            // Ends the test with the field name from the trace if the column is missing, since its
            // name is read on the next line.
            ASSERT_NE(column, nullptr);
            const int logical = dialog->KzGrid1->model()->columnByName(column->name);
            // Left edge plus width gives the right edge of the column, so this demands that the
            // whole column is visible and not just its beginning.
            EXPECT_LE(view->columnViewportPosition(logical) + view->columnWidth(logical), viewport)
                << "seen without scrolling";
        }
        // Price and total read as money, as the amount box does.
        const KzGridModel &model = *dialog->KzGrid1->model();
        // Compares the text a cell displays and not the value behind it, which is how the currency
        // sign and the two decimals are covered.
        EXPECT_EQ(model.cellText(0, model.columnByName(QStringLiteral("Column_Product_Price"))),
                  QStringLiteral("￥12.00"));
        EXPECT_EQ(model.cellText(0, model.columnByName(QStringLiteral("Column_Product_Total"))),
                  QStringLiteral("￥60.00"));
        // Checks the order of the columns themselves: the total has to come before the
        // specification however wide the window is.
        EXPECT_LT(dialog->KzGrid1->model()->columnByName(QStringLiteral("Column_Product_Total")),
                  dialog->KzGrid1->model()->columnByName(QStringLiteral("Column_Product_Spec")));
    });
}
