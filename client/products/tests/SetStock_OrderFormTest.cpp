// The purchase-order editor opened for real as the products face opens it, over
// an order list, on a local SQLite file and on the throwaway PostgreSQL:
// numbering, the checks of OK in their order, the supplier resolved by its
// name, the stored review state read again at save, the money question,
// quotation and copied lines, closing without saving, and the warehouse that
// is locked while lines exist.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMenu>
#include <QScopeGuard>

#include "DocumentFormTest.h"
#include "PurchaseEditorFixture.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/products/ProductsServices.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzStoragePicker.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

using Line = QueuedLinesProducts::Line;
// The table name the fixture's helpers take to seed, list and count purchase orders.
const QString kStock = QStringLiteral("Stock");

// Tests append or locate a row in the fixture's `list`, openEditor hands that list to the editor,
// and storedOrder reads back what reached the database. The state of the list and the stored state
// are thus checked separately, which matters for refused saves and for cancel.
class SetStock_OrderFormTest : public PurchaseEditorFixture
{
protected:
    // Opens the editor through the products face on the list's current row
    // and lets `act` work in it; a dialog still open afterwards is cancelled.
    bool openEditor(TStock_OrderType type, const std::function<void(TSetStock_OrderForm *)> &act,
                    const std::function<void(KzStock_OrderEditorRequest &)> &prepare = {})
    {
        KzStock_OrderEditorRequest request;
        // The editor gets a pointer to the fixture's own list, so after it closes a test can see
        // there what became of the row and whether changes are still pending.
        request.OrderDataSet = &list;
        request.Type = type;
        // Runs after the defaults are filled in and before the editor opens, so a case can add a
        // source order or quotation, or change the list row. Calling an empty std::function would
        // throw, hence the check.
        if (prepare)
            prepare(request);
        bool shown = false;
        // Set before the editor is opened, because kzShowStock_OrderEditor blocks until the modal
        // dialog closes. The captured locals stay alive for that whole call.
        auto watch = whenModalShows<TSetStock_OrderForm>([&](TSetStock_OrderForm *dialog) {
            shown = true;
            act(dialog);
            // After a refused OK the dialog stays open, and the modal call would not return unless
            // something closed it.
            if (dialog->isVisible())
                dialog->Button_Cancel->click();
        });
        const bool saved = kzShowStock_OrderEditor(request);
        // The expectations in `act` count for nothing if the dialog never came up, so its
        // appearance is checked here for all callers.
        EXPECT_TRUE(shown);
        return saved;
    }
    QVariant storedOrder(const QString &id, const char *column)
    {
        return stored(kStock, id, QString::fromLatin1(column));
    }
};

TEST_P(SetStock_OrderFormTest, ANewOrderIsSavedWithItsLinesUnderTheNumberTakenAtSave)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // CG0041 is the highest stored number, so the editor first shows CG0042. OTHER then stores
    // CG0042 while the dialog is open, and the save has to move on to CG0043.
    storeDocument(kStock, QStringLiteral("OLD"), QStringLiteral("CG0041"), QStringLiteral("S1"));
    const QString id = appendNew(kStock);
    QString shown;
    const bool saved = openEditor(SOTNew, [&](TSetStock_OrderForm *dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("SetStock_OrderForm"));
        // Copied out while the dialog is open, to be compared with the stored number after it has
        // closed.
        shown = dialog->Edit_SerialNO->text();
        EXPECT_TRUE(dialog->Edit_SerialNO->isReadOnly());
        EXPECT_EQ(dialog->Edit_Maker->text(), QStringLiteral("admin"));
        EXPECT_EQ(kzStorageKey(dialog->Edit_StorageName), QStringLiteral("W1"));
        // The total follows from these lines: 2 x 15.5 + 1 x 30 = 61, the amount expected in
        // Stock_Money below.
        addLines(products, dialog,
                 {{QStringLiteral("P1"), money("2"), money("15.5")}, {QStringLiteral("P2"), money("1"), money("30")}});
        // value(0) answers a default request when no pick was recorded, so a missing pick shows as
        // a failed expectation instead of an access out of range.
        EXPECT_EQ(products.picks.value(0).Kind, SPTStock);
        EXPECT_EQ(products.picks.value(0).Provide_ID, QStringLiteral("S1"));
        EXPECT_EQ(products.picks.value(0).DefaultStorageID, QStringLiteral("W1"));
        // Another user saves the shown number meanwhile.
        storeDocument(kStock, QStringLiteral("OTHER"), QStringLiteral("CG0042"), QStringLiteral("S1"));
        dialog->Button_OK->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(shown, QStringLiteral("CG0042"));
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(storedOrder(id, "Stock_SerialNO").toString(), QStringLiteral("CG0043"));
    EXPECT_EQ(storedOrder(id, "Provide_ID").toString(), QStringLiteral("S1"));
    EXPECT_EQ(storedOrder(id, "Product_Storage_ID").toString(), QStringLiteral("W1"));
    EXPECT_EQ(storedOrder(id, "Stock_Maker").toString(), QStringLiteral("admin"));
    // The amount is compared as money, not as text, so the way a database spells a number does not
    // matter. db().p(1) supplies the placeholder for the parameter, which lets one statement serve
    // both databases.
    EXPECT_EQ(
        moneyAt(queryDb(db(), QStringLiteral("select Stock_Money from Stock where Stock_ID=%1").arg(db().p(1)), {id}),
                0, 0),
        money("61"));
    EXPECT_EQ(storedCount(QStringLiteral("Stock_Detail"), QStringLiteral("Stock_ID"), id), 2);
    // The list stands on the saved order, with nothing pending.
    EXPECT_EQ(kzFieldText(list, QStringLiteral("Stock_ID")), id);
    // A row saved to the database but still logged as a change in the list would be caught here.
    EXPECT_EQ(list.ChangeCount(), 0);
}

TEST_P(SetStock_OrderFormTest, TheNextNumberFollowsTheHighestOfThePrefixAndLength)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The form is created but never shown, since NewSerialNO can be asked without an order being
    // edited.
    std::unique_ptr<TSetStock_OrderForm> form(CreateForm<TSetStock_OrderForm>());
    // The shared helper gets three callbacks: one empties the table, one stores an order under a
    // given number, one asks for the next number. Orders stored by it all belong to S1, as the
    // supplier plays no part here.
    kzExpectNextNumbers(
        QStringLiteral("CG"), [this] { db().exec(QStringLiteral("delete from Stock")); },
        [this](const QString &id, const QString &number) { storeDocument(kStock, id, number, QStringLiteral("S1")); },
        [&form] { return form->NewSerialNO(); });
}

TEST_P(SetStock_OrderFormTest, OKChecksTheEntriesInOrderAndSavesNothingOnARefusal)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // One way to spoil an order that is otherwise complete: the label names the case in a failure,
    // `spoil` breaks a single entry, and `message` is the one refusal expected for it.
    struct Case
    {
        const char *label;
        std::function<void(TSetStock_OrderForm *)> spoil;
        QString message;
    };
    // Reaches the order row through the form's data source, without going through the widgets. The
    // return type is written out because a lambda would otherwise deduce a value and return a copy
    // of the field.
    const auto field = [](TSetStock_OrderForm *d, const char *name) -> KzField & {
        return d->Stock_OrderDataSource->DataSet()->FieldByName(QString::fromLatin1(name));
    };
    const QList<Case> cases = {
        {"no supplier", [&](TSetStock_OrderForm *d) { field(d, "Provide_Name").Clear(); },
         kzUiText(QStringLiteral("SetStock_OrderForm_ProvideIsEmpty"))},
        // A name no supplier has is no supplier, whatever id the row kept.
        {"a name no supplier has",
         [&](TSetStock_OrderForm *d) { field(d, "Provide_Name").setAsString(QStringLiteral("无此供应商")); },
         kzUiText(QStringLiteral("SetStock_OrderForm_ProvideIsEmpty"))},
        {"no date", [&](TSetStock_OrderForm *d) { field(d, "Stock_Date").Clear(); },
         kzUiText(QStringLiteral("SetStock_OrderForm_StockDateIsEmpty"))},
        {"no lines",
         [](TSetStock_OrderForm *d) {
             // DeleteProduct works on the focused row. The order has one line, so removing row 0
             // leaves it without lines.
             d->KzGrid1->focusDataRow(0);
             d->DeleteProduct->trigger();
         },
         kzUiText(QStringLiteral("SetStock_OrderForm_Stock_MoneyIsEmpty"))},
        {"no paid amount", [&](TSetStock_OrderForm *d) { field(d, "Stock_PayMoney").Clear(); },
         kzUiText(QStringLiteral("SetStock_OrderForm_Stock_PayMoneyIsEmpty"))},
    };
    for (const Case &c : cases) {
        messages.errors.clear();
        // Closing the list drops whatever the previous case left in it, so appendNew starts afresh
        // for each case.
        list.Close();
        const QString id = appendNew(kStock);
        bool stayedOpen = false;
        openEditor(SOTNew, [&](TSetStock_OrderForm *dialog) {
            // The order gets a valid line before it is spoiled, so the refusal can be traced to
            // the spoiled entry and not to missing lines.
            addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5")}});
            c.spoil(dialog);
            dialog->Button_OK->click();
            // Has to be read inside the callback: openEditor cancels a dialog that is still open,
            // so afterwards it is closed in either case.
            stayedOpen = dialog->isVisible();
        });
        EXPECT_TRUE(stayedOpen) << c.label;
        // Comparing the whole list also proves that OK stops at the first failed check and does
        // not go on to report others.
        EXPECT_EQ(messages.errors, QStringList{c.message}) << c.label;
        // The order and its lines are in two tables, so both are counted. A save that wrote one of
        // them before the refusal would show.
        EXPECT_EQ(storedCount(kStock, QStringLiteral("Stock_ID"), id), 0) << c.label;
        EXPECT_EQ(storedCount(QStringLiteral("Stock_Detail"), QStringLiteral("Stock_ID"), id), 0) << c.label;
        // Closing dropped the appended row.
        EXPECT_FALSE(list.Locate(QStringLiteral("Stock_ID"), id)) << c.label;
    }
}

TEST_P(SetStock_OrderFormTest, ASupplierNameTypedWithoutPickingIsTheSupplierSaved)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The order was written for S1; the user types S2's name over it.
    const QString id = appendNew(kStock);
    openEditor(SOTNew, [&](TSetStock_OrderForm *dialog) {
        addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5")}});
        // Types over the old name as a user would and then moves the focus to the grid. Leaving
        // the field ends the entry, and the contacts of the new supplier are expected right after
        // it, before OK.
        dialog->Edit_Provide->setFocus();
        dialog->Edit_Provide->selectAll();
        dialog->Edit_Provide->insert(QStringLiteral("供应商二"));
        dialog->KzGrid1->setFocus();
        // The supplier's contacts are offered; choosing one fills its phones.
        ASSERT_EQ(dialog->Edit_Contact->findText(QStringLiteral("张三")), 0);
        // Choosing the contact also has to bring its details into the order: the test enters no
        // fax number or address itself, yet both are expected in the stored row.
        dialog->Edit_Contact->setCurrentText(QStringLiteral("张三"));
        dialog->Button_OK->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(storedOrder(id, "Provide_Name").toString(), QStringLiteral("供应商二"));
    // The row began with S1. An order stored with the new name and the old id would pass the check
    // of the name and fail here.
    EXPECT_EQ(storedOrder(id, "Provide_ID").toString(), QStringLiteral("S2"));
    EXPECT_EQ(storedOrder(id, "Stock_User").toString(), QStringLiteral("张三"));
    EXPECT_EQ(storedOrder(id, "Stock_Fax").toString(), QStringLiteral("010-9999"));
    EXPECT_EQ(storedOrder(id, "Stock_Address").toString(), QStringLiteral("北京"));
}

TEST_P(SetStock_OrderFormTest, AnOrderReviewedMeanwhileIsRefusedAtSaveAndAReviewedOneOpensReadOnly)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Stored as not reviewed, so the editor first opens it for editing.
    storeDocument(kStock, QStringLiteral("O1"), QStringLiteral("CG0007"), QStringLiteral("S1"), false,
                  {{QStringLiteral("P1"), money("1"), money("8")}});
    loadList(kStock);
    // The editor opens the list's current row, so the list has to stand on O1 first.
    ASSERT_TRUE(list.Locate(QStringLiteral("Stock_ID"), QStringLiteral("O1")));
    openEditor(SOTEdit, [&](TSetStock_OrderForm *dialog) {
        EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 1);
        // A new order starts with W1. Seeing W2 shows that the box took the warehouse of the
        // stored order and not the default.
        EXPECT_EQ(kzStorageKey(dialog->Edit_StorageName), QStringLiteral("W2"));
        // Leaves a visible change in the row, so that the checks below can tell a refused save
        // from one that had nothing to write.
        dialog->Stock_OrderDataSource->DataSet()
            ->FieldByName(QStringLiteral("Stock_Memo"))
            .setAsString(QStringLiteral("改了"));
        // The database changes behind the open editor while the list still says unreviewed. Only a
        // fresh read at save can notice it.
        db().exec(QStringLiteral("update Stock set Stock_Review=1 where Stock_ID='O1'"));
        dialog->Button_OK->click();
        EXPECT_TRUE(dialog->isVisible());
    });
    EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("DM_ClientForm_CheckOrderStateError"))});
    EXPECT_TRUE(storedOrder(QStringLiteral("O1"), "Stock_Memo").toString().isEmpty());
    // Cancelling has to undo the memo in the list as well. Otherwise the list would show a text
    // that was never stored, and the change would stay pending.
    EXPECT_EQ(kzFieldText(list, QStringLiteral("Stock_Memo")), QString());
    EXPECT_EQ(list.ChangeCount(), 0);

    // Listed as reviewed now: the editor opens read-only, and OK is refused.
    messages.errors.clear();
    // The list is read again so that its row carries the review set above.
    loadList(kStock);
    ASSERT_TRUE(list.Locate(QStringLiteral("Stock_ID"), QStringLiteral("O1")));
    openEditor(SOTEdit, [&](TSetStock_OrderForm *dialog) {
        // The test asked for SOTEdit. The editor itself switches to read-only when the row it is
        // given is reviewed.
        EXPECT_EQ(dialog->Stock_OrderType, SOTReadOnly);
        EXPECT_EQ(dialog->windowTitle(), kzUiText(QStringLiteral("SetStock_OrderForm_ViewStock")));
        EXPECT_FALSE(dialog->AddProduct->isEnabled());
        EXPECT_TRUE(dialog->Edit_PayMoney->isReadOnly());
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        // OK can still be clicked in the read-only editor, and it ends in the same refusal as an
        // order reviewed during the edit.
        dialog->Button_OK->click();
        EXPECT_TRUE(dialog->isVisible());
    });
    EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("DM_ClientForm_CheckOrderStateError"))});
}

TEST_P(SetStock_OrderFormTest, NoToTheMoneyQuestionSavesNothingAndKeepsTheDialogOpen)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The same order goes through both answers, so any difference in the outcome comes from the
    // answer alone.
    for (const KzClientMessages::Answer answer : {KzClientMessages::No, KzClientMessages::Yes}) {
        messages.questions.clear();
        messages.answer = answer;
        list.Close();
        const QString id = appendNew(kStock);
        bool stayedOpen = false;
        openEditor(SOTNew, [&](TSetStock_OrderForm *dialog) {
            addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("100")}});
            // The line makes a total of 1 x 100 and the paid amount is 120. Paying more than the
            // total brings up the question.
            dialog->Stock_OrderDataSource->DataSet()
                ->FieldByName(QStringLiteral("Stock_PayMoney"))
                .setAsCurrency(money("120"));
            dialog->Button_OK->click();
            stayedOpen = dialog->isVisible();
            // Cancel still closes after a No.
        });
        // Asked exactly once per OK, whichever answer follows.
        EXPECT_EQ(messages.questions, QStringList{kzUiText(QStringLiteral("SetStock_OrderForm_MoneyError"))});
        EXPECT_EQ(stayedOpen, answer == KzClientMessages::No);
        // Yes leaves one stored order, No leaves none. The list has to agree: the row stays after
        // Yes and is gone once the dialog has been cancelled after No.
        EXPECT_EQ(storedCount(kStock, QStringLiteral("Stock_ID"), id), answer == KzClientMessages::Yes ? 1 : 0);
        EXPECT_EQ(list.Locate(QStringLiteral("Stock_ID"), id), answer == KzClientMessages::Yes);
    }
}

TEST_P(SetStock_OrderFormTest, CopiedAndQuotedLinesBecomeNewLinesOfTheNewOrder)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The source order comes to 2 x 8 + 1 x 30 = 46, the amount expected for the copy. It is
    // stored as reviewed, which must not keep its lines from being copied.
    storeDocument(kStock, QStringLiteral("O1"), QStringLiteral("CG0007"), QStringLiteral("S1"), true,
                  {{QStringLiteral("P1"), money("2"), money("8")}, {QStringLiteral("P2"), money("1"), money("30")}});
    // A single quotation line of 3 x 25 = 75 is stored, without a Quote row to go with it: opening
    // with a Quote_ID has to work from the lines alone.
    kzInsertRow(db(), QStringLiteral("Quote_Detail"),
                {{QStringLiteral("Quote_Detail_ID"), QStringLiteral("QD1")},
                 {QStringLiteral("Quote_ID"), QStringLiteral("Q1")},
                 {QStringLiteral("Product_ID"), QStringLiteral("P2")},
                 {QStringLiteral("Product_Name"), QStringLiteral("商品P2")},
                 {QStringLiteral("Product_Price"), 25},
                 {QStringLiteral("Product_Agio"), 100},
                 {QStringLiteral("Product_Num"), 3},
                 {QStringLiteral("Product_Total"), 75}});
    // `from` fills the request before the editor opens. `lines` and `money` are what the new order
    // must hold, the amount written as text for money().
    struct Case
    {
        const char *label;
        std::function<void(KzStock_OrderEditorRequest &)> from;
        int lines;
        const char *money;
    };
    const QList<Case> cases = {
        // The copying caller copies the order's fields, its warehouse among them.
        {"copy",
         [this](KzStock_OrderEditorRequest &r) {
             r.ReNewID = QStringLiteral("O1");
             list.FieldByName(QStringLiteral("Product_Storage_ID")).setAsString(QStringLiteral("W2"));
         },
         2, "46"},
        {"quotation",
         [](KzStock_OrderEditorRequest &r) {
             // The quotation's warehouse travels in the request, whereas the copy puts it into the
             // list row. Both use W2, which differs from the W1 a new order starts with, so a lost
             // warehouse would be noticed.
             r.Quote_ID = QStringLiteral("Q1");
             r.Product_Storage_ID = QStringLiteral("W2");
         },
         1, "75"},
    };
    for (const Case &c : cases) {
        list.Close();
        const QString id = appendNew(kStock);
        openEditor(
            SOTNew,
            [&](TSetStock_OrderForm *dialog) {
                EXPECT_EQ(kzStorageKey(dialog->Edit_StorageName), QStringLiteral("W2")) << c.label;
                // The lines have to be there as soon as the editor opens. Nothing is added by hand
                // before OK.
                EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), c.lines) << c.label;
                dialog->Button_OK->click();
                EXPECT_FALSE(dialog->isVisible()) << c.label;
            },
            c.from);
        EXPECT_TRUE(messages.errors.isEmpty()) << c.label << messages.errors.join(u'|').toStdString();
        // Counting by the new order's id shows that the lines were saved as its own and not under
        // the order or quotation they came from.
        EXPECT_EQ(storedCount(QStringLiteral("Stock_Detail"), QStringLiteral("Stock_ID"), id), c.lines) << c.label;
        EXPECT_EQ(
            moneyAt(
                queryDb(db(), QStringLiteral("select Stock_Money from Stock where Stock_ID=%1").arg(db().p(1)), {id}),
                0, 0),
            money(c.money))
            << c.label;
        EXPECT_EQ(storedOrder(id, "Product_Storage_ID").toString(), QStringLiteral("W2")) << c.label;
    }
    // The copied order keeps its own lines.
    EXPECT_EQ(storedCount(QStringLiteral("Stock_Detail"), QStringLiteral("Stock_ID"), QStringLiteral("O1")), 2);
}

// A reviewed supplier quotation becomes a new order through the products
// face: the quotation's supplier, amount, memo, number and warehouse, its
// lines copied, saved at OK into a list opened for it. A quotation that is
// gone, unreviewed or a customer's opens no editor and makes no order.
TEST_P(SetStock_OrderFormTest, AReviewedSupplierQuotationBecomesANewOrderWithItsLines)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Stores a quotation with two lines, 2 x 10 = 20 and 3 x 25 = 75, which add up to its
    // Quote_Money of 95. As used below, type 1 is a supplier's quotation and type 0 a customer's.
    const auto quotation = [this](const QString &id, int type, bool reviewed) {
        kzInsertRow(db(), QStringLiteral("Quote"),
                    {{QStringLiteral("Quote_ID"), id},
                     {QStringLiteral("Quote_SerialNO"), QStringLiteral("BJ-") + id},
                     {QStringLiteral("Quote_Type"), type},
                     {QStringLiteral("Quote_CustID"), QStringLiteral("S2")},
                     {QStringLiteral("Quote_Customer"), QStringLiteral("供应商二")},
                     {QStringLiteral("Quote_Money"), QVariant::fromValue(money("95"))},
                     {QStringLiteral("Quote_Memo"), QStringLiteral("年度采购")},
                     {CurrencyColumn, QStringLiteral("RMB")},
                     {QStringLiteral("Quote_Review"), reviewed ? 1 : 0},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("W2")}});
        const struct
        {
            const char *product;
            int num;
            int price;
        } lines[] = {{"P1", 2, 10}, {"P2", 3, 25}};
        // The line ids begin with the quotation's id, as in Q-S-P1, so the three quotations can
        // share one table without duplicate keys.
        for (const auto &l : lines)
            kzInsertRow(db(), QStringLiteral("Quote_Detail"),
                        {{QStringLiteral("Quote_Detail_ID"), id + QLatin1Char('-') + QLatin1String(l.product)},
                         {QStringLiteral("Quote_ID"), id},
                         {QStringLiteral("Product_ID"), QString::fromLatin1(l.product)},
                         {QStringLiteral("Product_Name"), QStringLiteral("商品") + QLatin1String(l.product)},
                         {QStringLiteral("Product_Price"), l.price},
                         {QStringLiteral("Product_Agio"), 100},
                         {QStringLiteral("Product_Num"), l.num},
                         {QStringLiteral("Product_Total"), l.num * l.price}});
    };
    // Q-S meets all the conditions. Each of the next two differs from it in one point, the review
    // or the type, so its refusal can be put down to that point.
    quotation(QStringLiteral("Q-S"), 1, true);
    quotation(QStringLiteral("Q-OPEN"), 1, false);
    quotation(QStringLiteral("Q-CUST"), 0, true);
    const struct
    {
        const char *quote;
        bool opens;
    } cases[] = {{"Q-GONE", false}, {"Q-OPEN", false}, {"Q-CUST", false}, {"Q-S", true}};
    // The conversion is asked of an object made here and not of the fixture's `products`, whose
    // queued lines play no part: the lines have to come from the quotation.
    KzProductsServices services;
    for (const auto &c : cases) {
        // Adds the quotation's id to any failure in this round, including those raised inside the
        // dialog callback.
        SCOPED_TRACE(c.quote);
        // A fresh dataset for each case, not opened by the test: the conversion has to open the
        // list itself.
        KzDataSet orders;
        bool shown = false;
        // For the three refused quotations no editor may appear, so the callback does not run and
        // `shown` stays false.
        auto watch = whenModalShows<TSetStock_OrderForm>([&](TSetStock_OrderForm *dialog) {
            shown = true;
            EXPECT_EQ(dialog->Edit_Provide->text(), QStringLiteral("供应商二"));
            EXPECT_EQ(kzStorageKey(dialog->Edit_StorageName), QStringLiteral("W2"));
            EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 2);
            dialog->Button_OK->click();
            if (dialog->isVisible())
                dialog->Button_Cancel->click();
        });
        // True is expected for Q-S alone, whose editor is closed by a successful OK.
        EXPECT_EQ(services.ConvertToStock(orders, QString::fromLatin1(c.quote)), c.opens);
        EXPECT_EQ(shown, c.opens);
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
        // The saved order stays the list's current row.
        EXPECT_EQ(kzFieldText(orders, QStringLiteral("Quote_Order_ID")),
                  c.opens ? QStringLiteral("BJ-Q-S") : QString());
    }
    // The table is read without a condition, so the single row also proves that the three refused
    // quotations stored no order. Quote_Order_ID holds the quotation's number, BJ-Q-S, not its id,
    // Q-S. The order starts unpaid and unreviewed, and takes CG0001 because no order was stored
    // before it.
    EXPECT_EQ(
        queryTexts(db(),
                   QStringLiteral("select Provide_ID, Provide_Name, Stock_Money, Stock_Memo, Quote_Order_ID, "
                                  "Product_Storage_ID, Stock_PayMoney, Stock_Review, Stock_UserName, "
                                  "Stock_SerialNO from Stock")),
        QStringList{QStringLiteral("S2/供应商二/95/年度采购/BJ-Q-S/W2/0/0/%1/CG0001").arg(DM_ClientForm->User_Name())});
    // Each text is product, quantity, price and total, such as 2 x 10 = 20 for P1. Lines copied
    // from the other two quotations would show as extra rows.
    EXPECT_EQ(queryTexts(db(),
                         QStringLiteral("select Product_ID, Product_Num, Product_Price, Product_Total from "
                                        "Stock_Detail")),
              (QStringList{QStringLiteral("P1/2/10/20"), QStringLiteral("P2/3/25/75")}));
}

TEST_P(SetStock_OrderFormTest, TheWarehouseIsLockedWhileLinesExistAndCancelLeavesNoRow)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString id = appendNew(kStock);
    openEditor(SOTNew, [&](TSetStock_OrderForm *dialog) {
        // Without a warehouse no line can be added.
        kzSetStorageKey(dialog->Edit_StorageName, QString());
        // The selection is cleared along with the stored key, so neither of them can still supply
        // a warehouse.
        dialog->Edit_StorageName->setCurrentIndex(-1);
        addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5")}});
        // The missing warehouse has to be noticed before the picker opens, not after products have
        // been chosen.
        EXPECT_TRUE(products.picks.isEmpty());
        EXPECT_EQ(dialog->Detail_DataSet.RecordCount(), 0);
        // Puts a warehouse back, without which the next addLines would be refused in the same way.
        dialog->SetStorageNameByID(QStringLiteral("W1"));
        addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5")}});
        EXPECT_FALSE(dialog->Edit_StorageName->isEnabled());
        // Removes the one line there is, after which the warehouse may be changed again.
        dialog->KzGrid1->focusDataRow(0);
        dialog->DeleteProduct->trigger();
        EXPECT_TRUE(dialog->Edit_StorageName->isEnabled());
        // Another line is added before cancelling, so that Cancel has a line to discard as well as
        // the order.
        addLines(products, dialog, {{QStringLiteral("P2"), money("1"), money("5")}});
        dialog->Button_Cancel->click();
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_EQ(storedCount(kStock, QStringLiteral("Stock_ID"), id), 0);
    EXPECT_EQ(storedCount(QStringLiteral("Stock_Detail"), QStringLiteral("Stock_ID"), id), 0);
    EXPECT_FALSE(list.Locate(QStringLiteral("Stock_ID"), id));
    EXPECT_EQ(list.ChangeCount(), 0);
}

// A user whom no warehouse lists meets an empty warehouse box: told where
// the warehouses are granted, not asked to choose one.
TEST_P(SetStock_OrderFormTest, AnEmptyWarehouseListSaysWhereWarehousesAreGranted)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    appendNew(kStock);
    openEditor(SOTNew, [&](TSetStock_OrderForm *dialog) {
        // Empties the box itself, unlike the test above, where the warehouses are still listed and
        // none is chosen. The two situations call for different messages.
        dialog->Edit_StorageName->clear();
        kzSetStorageKey(dialog->Edit_StorageName, QString());
        messages.errors.clear();
        addLines(products, dialog, {{QStringLiteral("P1"), money("1"), money("5")}});
        EXPECT_TRUE(products.picks.isEmpty());
        // The message key is one named after the sales order editor. The next check looks into the
        // text itself, which has to name the warehouse rights.
        EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("SetSale_OrderForm_NoStorageRight"))});
        EXPECT_TRUE(messages.errors.value(0).contains(QStringLiteral("仓库权限")));
        dialog->Button_Cancel->click();
    });
}

TEST_P(SetStock_OrderFormTest, TheCalendarEntryNamesTheOrderAndItsSupplier)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    QStringList entries;
    // Stands in for the calendar and records the party kind, id, title and party name. The
    // remaining arguments are ignored.
    KzSchedulerServices::setAddEvent([&](KzSchedulerServices::PartyKind kind, const QString &id, const QString &title,
                                         const QString &, const QString &party, const QString &, const QString &) {
        entries << QStringLiteral("%1 %2 %3 %4")
                       .arg(kind == KzSchedulerServices::PartyKind::Provide ? QStringLiteral("provide")
                                                                            : QStringLiteral("other"),
                            id, title, party);
    });
    // The installed function refers to the local `entries`, so it must be gone before that list
    // is. The guard is declared after `entries` and therefore runs first, however the test is
    // left.
    const auto restore = qScopeGuard([] { KzSchedulerServices::setAddEvent(nullptr); });
    const QString id = appendNew(kStock);
    openEditor(SOTNew, [&](TSetStock_OrderForm *dialog) { dialog->Button_Scheduler->click(); });
    // The order was never saved, so its id and number come from the open row. CG0001 is the first
    // number, as no order is stored.
    EXPECT_EQ(entries, QStringList{QStringLiteral("provide %1 CG0001 供应商一").arg(id)});
}

TEST_P(SetStock_OrderFormTest, CurrenciesAndPrintTemplatesAreOfferedAndTheEditorIsDrawnWhole)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TSystemOptions *options = client->SystemOptions();
    // Both options are set before the editor opens. The currency list is one text with a currency
    // on each line, which gives the two entries counted below.
    options->UseMoneyType = true;
    options->MoneyTypeList = QStringLiteral("RMB\nUSD");
    // Stored under ReportType_ID 3, the template has to turn up in this editor's print menu.
    kzInsertRow(db(), QStringLiteral("Report"),
                {{QStringLiteral("Report_ID"), QStringLiteral("R1")},
                 {QStringLiteral("ReportType_ID"), QStringLiteral("3")},
                 {QStringLiteral("Report_Name"), QStringLiteral("采购单模板")}});
    // Stored as reviewed, so that the second half of the test meets the read-only editor.
    storeDocument(kStock, QStringLiteral("O1"), QStringLiteral("CG0007"), QStringLiteral("S2"), true,
                  {{QStringLiteral("P1"), money("2"), money("8")}});
    // Becomes part of the picture names, so that the run on one database does not overwrite the
    // pictures of the other.
    const QString road = QString::number(int(GetParam()));
    const QString id = appendNew(kStock);
    openEditor(SOTNew, [&](TSetStock_OrderForm *dialog) {
        EXPECT_TRUE(dialog->Edit_CurrencyFormat->isVisible());
        EXPECT_EQ(dialog->Edit_CurrencyFormat->count(), 2);
        // The stored template beside the default the connection installs.
        QStringList templates;
        for (const QAction *item : dialog->PrintMenu->actions())
            templates << item->text();
        // Sorting leaves the order of the menu entries out of the check: what counts is that these
        // two are there and no others.
        templates.sort();
        EXPECT_EQ(templates, (QStringList{QStringLiteral("采购单模板"), QStringLiteral("默认格式")}));
        addLines(products, dialog,
                 {{QStringLiteral("P1"), money("2"), money("15.5")}, {QStringLiteral("P2"), money("1"), money("30")}});
        // USD is not the first entry of the list, so a choice that was not saved would show in the
        // stored order.
        dialog->Edit_CurrencyFormat->setCurrentText(QStringLiteral("USD"));
        dialog->Stock_OrderDataSource->DataSet()
            ->FieldByName(QStringLiteral("Stock_Memo"))
            .setAsString(QStringLiteral("加急"));
        // The picture is taken before OK, while the filled editor is still on screen.
        kzGrabWidget(dialog, QStringLiteral("SetStock_OrderForm-new-") + road);
        dialog->Button_OK->click();
    });
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(storedOrder(id, "CurrencyFormat").toString(), QStringLiteral("USD"));
    loadList(kStock);
    ASSERT_TRUE(list.Locate(QStringLiteral("Stock_ID"), QStringLiteral("O1")));
    openEditor(SOTEdit, [&](TSetStock_OrderForm *dialog) {
        // O1 has to show its own currency, RMB, and not the USD chosen for the order saved just
        // before.
        EXPECT_EQ(dialog->Edit_CurrencyFormat->currentText(), QStringLiteral("RMB"));
        kzGrabWidget(dialog, QStringLiteral("SetStock_OrderForm-readonly-") + road);
    });
}

// Covers the TEST_P further down as well, since googletest joins tests and parameters only when
// the run starts.
INSTANTIATE_TEST_SUITE_P(Roads, SetStock_OrderFormTest, PURCHASE_EDIT_ROADS);

} // namespace

// A new purchase order opens as a new user meets it: OK, Cancel and the line
// commands with their keys, price and total as money beside the quantity.
TEST_P(SetStock_OrderFormTest, ANewOrderOpensWithKeysAndTheFiguresAsMoney)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    appendNew(kStock);
    openEditor(SOTNew, [&](TSetStock_OrderForm *dialog) {
        EXPECT_EQ(dialog->Button_OK->text(), QStringLiteral("确定(&O)"));
        EXPECT_EQ(dialog->Button_Cancel->text(), QStringLiteral("取消(&C)"));
        EXPECT_EQ(dialog->AddProduct->text(), QStringLiteral("添加商品(&A)"));
        addLines(products, dialog, {{QStringLiteral("P1"), money("5"), money("12")}});
        // Reads the text the grid displays rather than the stored value: 5 x 12 = 60 has to appear
        // with the currency sign and two decimals.
        const KzGridModel &model = *dialog->KzGrid1->model();
        EXPECT_EQ(model.cellText(0, model.columnByName(QStringLiteral("Column_Product_Total"))),
                  QStringLiteral("￥60.00"));
        // Compares positions in the grid's model, so the total has to come before the
        // specification column.
        EXPECT_LT(model.columnByName(QStringLiteral("Column_Product_Total")),
                  model.columnByName(QStringLiteral("Column_Product_Spec")));
    });
}
