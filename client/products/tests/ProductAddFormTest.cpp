// The order-line dialog offscreen on both databases: what it proposes for a
// new and an existing line of each kind of document from the product and the
// party's reviewed history, the boxes' rules as the user types, the history
// pick, the serial button, the checks of OK in their order with the stock
// check per kind, and the face's request -> dialog -> result.
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include "StockDialogsFixture.h"
#include "client/core/KzUiText.h"
#include "client/products/Product_Add.h"
#include "client/products/SetProduct_Serial.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/types/KzVariant.h"

namespace {

// The tests open the order-line dialog on a seeded set of products, stock rows and past orders,
// and compare its boxes with values worked out by hand. A Line describes what an editor would pass
// in; open() copies it into a new form and shows it, after which boxes() and historyNumbers() read
// the outcome back as text. Most tests are tables of such lines run in a loop, sharing one
// database and one message recorder. Where a dialog opens modally, the callback that works and
// closes it is registered before the call that opens it.
const QString kAddStorage = QStringLiteral("W-1");

// Holds one dialog at a time: each open() replaces the form of the case before, so widget pointers
// taken from an earlier form must not be kept across it.
class ProductAddFormTest : public StockDialogsTest
{
protected:
    void SetUp() override
    {
        StockDialogsTest::SetUp();
        // A skip or fatal failure in the base SetUp does not end this function, so it has to stop
        // itself before touching the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        addStorage(db(), kAddStorage, QStringLiteral("一号仓"));
        addStorage(db(), QStringLiteral("W-2"), QStringLiteral("二号仓"));
        // Sold at 120, bought at 80 on average, 5 in stock.
        addProductPriced(QStringLiteral("P-SALE"), QStringLiteral("服务器"), "120", "80", true, false);
        addStock(db(), QStringLiteral("N-SALE"), QStringLiteral("P-SALE"), kAddStorage, money("5"));
        // Stock-kept but never stocked in W-1 (only in W-2), never bought.
        addProductPriced(QStringLiteral("P-NEW"), QStringLiteral("交换机"), "100", "0", true, false);
        // The row in the other warehouse makes the lookup prove that it goes by warehouse: one
        // that went by product alone would find these 4 and the cases without a stock row would
        // pass OK.
        addStock(db(), QStringLiteral("N-NEW2"), QStringLiteral("P-NEW"), QStringLiteral("W-2"), money("4"));
        // A service: no stock, no price.
        addProductPriced(QStringLiteral("P-FREE"), QStringLiteral("上门服务"), "0", "0", false, false);
        // Serial-tracked, 3 in stock.
        addProductPriced(QStringLiteral("P-SER"), QStringLiteral("笔记本"), "50", "40", true, true);
        addStock(db(), QStringLiteral("N-SER"), QStringLiteral("P-SER"), kAddStorage, money("3"));

        // Customer C-1 bought P-SALE twice (reviewed), once more without
        // review; customer C-2 once.
        addSale(QStringLiteral("S-OLD"), QStringLiteral("C-1"), QDate(2024, 1, 10), true, "96", "80", "2");
        addSale(QStringLiteral("S-NEW"), QStringLiteral("C-1"), QDate(2024, 6, 1), true, "108", "90", "1");
        // Later than both reviewed sales and at 50 %, so a query that forgot the review flag would
        // propose 60 instead of 108.
        addSale(QStringLiteral("S-DRAFT"), QStringLiteral("C-1"), QDate(2024, 9, 1), false, "60", "50", "1");
        // Also later than S-NEW, at 70 %: a query that forgot the customer would propose 84.
        addSale(QStringLiteral("S-OTHER"), QStringLiteral("C-2"), QDate(2024, 8, 1), true, "84", "70", "1");
        // Supplier V-1 sold P-SALE to us once (reviewed) and once more unreviewed.
        addPurchase(QStringLiteral("B-1"), QStringLiteral("V-1"), QDate(2024, 5, 1), true, "76", "95", "10");
        // Newer than B-1 but unreviewed. Counting it would propose 60 % of the cost 80, which is
        // 48, instead of 76.
        addPurchase(QStringLiteral("B-2"), QStringLiteral("V-1"), QDate(2024, 7, 1), false, "48", "60", "10");
    }
    void TearDown() override
    {
        // The dialog is destroyed first, while what the base class set up for it still stands.
        form.reset();
        StockDialogsTest::TearDown();
    }

    // addProduct takes no sale price, so the price, specification and unit are added by an update.
    // The specification and unit are the same for each product; the caption test relies on the
    // unit 台.
    void addProductPriced(const QString &id, const QString &name, const char *price, const char *cost, bool isStorage,
                          bool useSerial)
    {
        addProduct(db(), id, name, money(cost), isStorage, useSerial);
        db().exec(QStringLiteral("update Product set Product_Price=%1, Product_Spec=%2, Product_Unit=%3 "
                                 "where Product_ID=%4")
                      .arg(db().p(1), db().p(2), db().p(3), db().p(4)),
                  {QVariant::fromValue(money(price)), QStringLiteral("2U"), QStringLiteral("台"), id});
    }
    // The order number is "XS-" plus the id, so S-NEW is shown as XS-S-NEW in the history. The
    // discount is given in percent, as the dialog shows it.
    void addSale(const QString &id, const QString &customer, QDate date, bool reviewed, const char *price,
                 const char *agio, const char *num)
    {
        kzInsertRow(db(), QStringLiteral("Sale_Order"),
                    {{QStringLiteral("Sale_Order_ID"), id},
                     {QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("XS-") + id},
                     {QStringLiteral("Cust_ID"), customer},
                     {QStringLiteral("Sale_Order_Date"), QDateTime(date, QTime(9, 30))},
                     {QStringLiteral("Sale_Order_Review"), reviewed ? 1 : 0}});
        addLine(QStringLiteral("Sale_Order_Detail"), QStringLiteral("Sale_Order"), id, price, agio, num);
    }
    // The supplier's counterpart of addSale, with "CG-" before the id: B-1 becomes CG-B-1.
    void addPurchase(const QString &id, const QString &supplier, QDate date, bool reviewed, const char *price,
                     const char *agio, const char *num)
    {
        kzInsertRow(db(), QStringLiteral("Stock"),
                    {{QStringLiteral("Stock_ID"), id},
                     {QStringLiteral("Stock_SerialNO"), QStringLiteral("CG-") + id},
                     {QStringLiteral("Provide_ID"), supplier},
                     {QStringLiteral("Stock_Date"), QDateTime(date, QTime(14, 0))},
                     {QStringLiteral("Stock_Review"), reviewed ? 1 : 0}});
        addLine(QStringLiteral("Stock_Detail"), QStringLiteral("Stock"), id, price, agio, num);
    }
    // Serves both order tables by building the key columns from the table names, such as
    // Sale_Order_Detail_ID and Sale_Order_ID. The line id comes from the order id, so an order can
    // have one line here, and its product is P-SALE throughout. The total is price times quantity,
    // rounded: 96 x 2 gives 192.
    void addLine(const QString &table, const QString &head, const QString &headId, const char *price, const char *agio,
                 const char *num)
    {
        kzInsertRow(db(), table,
                    {{table + QStringLiteral("_ID"), QStringLiteral("L-") + headId},
                     {head + QStringLiteral("_ID"), headId},
                     {QStringLiteral("Product_ID"), QStringLiteral("P-SALE")},
                     {QStringLiteral("Product_Name"), QStringLiteral("服务器")},
                     {QStringLiteral("Product_Price"), QVariant::fromValue(money(price))},
                     {QStringLiteral("Product_Agio"), QVariant::fromValue(money(agio))},
                     {QStringLiteral("Product_Num"), QVariant::fromValue(money(num))},
                     {QStringLiteral("Product_Total"), QVariant::fromValue((money(price) * money(num)).rounded())}});
    }

    // A line of an order of `kind` for the product, as an editor opens it.
    struct Line
    {
        // A new line.
        Line(TSelect_ProductType kind, const char *product, const char *party)
            : kind(kind), product(QString::fromLatin1(product)), party(QString::fromLatin1(party))
        {
        }
        // An existing line with its price, discount, quantity and total.
        Line(TSelect_ProductType kind, const char *product, const char *party, const char *price, const char *agio,
             const char *quantity, const char *total)
            : Line(kind, product, party)
        {
            // This flag alone makes open() pass the price, discount, quantity and total on.
            // Without it they would be ignored.
            existing = true;
            this->price = price;
            this->agio = agio;
            this->quantity = QString::fromLatin1(quantity);
            this->total = total;
        }
        TSelect_ProductType kind;
        QString product;
        QString party; // the customer for sale kinds, the supplier otherwise
        bool existing = false;
        // The defaults of the price and of the discount below are not handed to the form: open()
        // reads both just for existing lines, and that constructor sets them.
        const char *price = "-1";
        const char *agio = "1";
        QString quantity;
        // Null means that the line brings no total, which open() passes on as an empty optional
        // rather than as 0.
        const char *total = nullptr;
        QString serial;
    };
    // Sets the dialog up from the line and shows it without a modal loop, so the test goes on
    // straight away. The kind, product, party, warehouse and serials are all in place before
    // show(), and the boxes are read after it.
    TProduct_AddForm &open(const Line &line)
    {
        form.reset(CreateForm<TProduct_AddForm>());
        form->Select_ProductType = line.kind;
        form->Product_ID = line.product;
        // Purchases, purchase returns and supplier quotations name a supplier; the remaining kinds
        // name a customer. The other party's field keeps the form's own default.
        if (line.kind == SPTStock || line.kind == SPTStockback || line.kind == SPTProvideQuote)
            form->Provide_ID = line.party;
        else
            form->Cust_ID = line.party;
        form->Product_Storage_ID = kAddStorage;
        form->Product_Serial = line.serial;
        if (line.existing) {
            form->Product_Price = money(line.price);
            form->Product_Agio = money(line.agio);
            form->PresetLine(line.quantity,
                             line.total ? std::optional<KzMoney>(money(line.total)) : std::optional<KzMoney>());
        } else {
            // A new line passes a negative discount, which cannot be mistaken for a real one such
            // as the 0 of an existing line. Its price and quantity are left unset, so what the
            // boxes show is the dialog's own proposal.
            form->Product_Agio = -KzProductLinePricing::one();
        }
        form->show();
        return *form;
    }

    // valueText() gives the plain number, where text() gives the formatted display: 90 against
    // 90.0000%.
    static QString box(const TKzDBCurrencyEdit *edit) { return edit->valueText(); }
    // The boxes as "unit price | discount | quantity | total".
    QString boxes() const
    {
        // The numbers in the widget names do not follow this order: box 5 is the unit price, 3 the
        // discount and 2 the total, while the quantity is a plain edit.
        return QStringList{box(form->cxCurrencyEdit5), box(form->cxCurrencyEdit3), form->KzEdit1->text(),
                           box(form->cxCurrencyEdit2)}
            .join(QStringLiteral(" | "));
    }
    // Maps the letters used in the step tables to the boxes. Any letter but p, d and t means the
    // quantity.
    QLineEdit *boxNamed(char name) const
    {
        switch (name) {
        case 'p': return form->cxCurrencyEdit5;
        case 'd': return form->cxCurrencyEdit3;
        case 't': return form->cxCurrencyEdit2;
        default: return form->KzEdit1;
        }
    }
    // Reads the field from each row of the data set behind the shown view, in the set's own order,
    // so comparing the lists also checks the sorting.
    QStringList historyNumbers(const QString &field) const
    {
        QStringList numbers;
        const KzDataSet &history =
            form->shownHistoryView() == form->SaleOrderView ? form->CustomerDataSet : form->ProvideDataSet;
        // A history that was not opened counts as empty, so it matches a case that expects no
        // orders.
        if (!history.Active())
            return numbers;
        for (int row = 0; row < history.RecordCount(); ++row)
            numbers.append(history.valueAt(row, history.fieldIndex(field)).toString());
        return numbers;
    }

    struct FormFree
    {
        void operator()(TProduct_AddForm *f) const { delete f; }
    };
    std::unique_ptr<TProduct_AddForm, FormFree> form;
};

// What a line starts with, per kind of document and history.
TEST_P(ProductAddFormTest, ALineStartsFromTheListPriceByKindAndTheNewestReviewedDiscount)
{
    // The expected boxes follow from the seeded numbers. With history, the sale takes 90 % of 120
    // = 108 and the purchase 95 % of the cost 80 = 76. The existing line comes in with price 100
    // and total 200, but its 50 % is applied to today's 120: unit price 60, and for 2 pieces 120.
    const struct
    {
        const char *name;
        Line line;
        const char *boxes;
        const char *listPrice;
        QStringList history; // order numbers in the shown view, newest first
        bool saleView;
    } cases[] = {
        // No reviewed sale of the product for the customer: full price.
        {"sale without history", {SPTSale, "P-SALE", "C-9"}, "120 | 100 | 1 | 120", "120", {}, true},
        // The newest reviewed sale's 90 % on today's 120; the draft and the
        // other customer's sale do not count.
        {"sale with history", {SPTSale, "P-SALE", "C-1"}, "108 | 90 | 1 | 108", "120", {"XS-S-NEW", "XS-S-OLD"}, true},
        // Purchases start from the cost and the supplier's newest reviewed purchase.
        {"purchase with history", {SPTStock, "P-SALE", "V-1"}, "76 | 95 | 1 | 76", "80", {"CG-B-1"}, false},
        {"purchase at cost 0", {SPTStock, "P-NEW", "V-1"}, "0 | 100 | 1 | 0", "0", {}, false},
        // Quotations and returns propose no discount: it follows the price.
        {"customer quotation", {SPTCustomerQuote, "P-SALE", "C-1"}, "120 | 100 | 1 | 120", "120", {}, true},
        {"sales return", {SPTSaleback, "P-SALE", "C-1"}, "120 | 100 | 1 | 120", "120", {"XS-S-NEW", "XS-S-OLD"}, true},
        {"purchase return", {SPTStockback, "P-SALE", "V-1"}, "80 | 100 | 1 | 80", "80", {"CG-B-1"}, false},
        // No percent of a list price 0: the discount box keeps its first 1.
        {"supplier quotation at cost 0", {SPTProvideQuote, "P-NEW", "V-1"}, "0 | 1 | 1 | 0", "0", {}, false},
        // An existing line: its discount on today's list price, its quantity.
        {"existing line, list price changed",
         {SPTSale, "P-SALE", "C-1", "100", "50", "2", "200"},
         "60 | 50 | 2 | 120",
         "120",
         {"XS-S-NEW", "XS-S-OLD"},
         true},
        {"existing line at list price 0",
         {SPTSale, "P-FREE", "C-1", "35", "80", "3", "105"},
         "0 | 80 | 3 | 0",
         "0",
         {},
         true},
        // A discount of 0 leaves the line's own price.
        {"existing line at discount 0",
         {SPTStock, "P-SALE", "V-1", "12.5", "0", "4", "50"},
         "12.5 | 0 | 4 | 50",
         "80",
         {"CG-B-1"},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.line);
        EXPECT_EQ(boxes(), QString::fromUtf8(c.boxes));
        // The list price sits in a box of its own that the user does not see, so it is read from
        // there although the next check wants it hidden.
        EXPECT_EQ(box(form->cxCurrencyEdit4), QString::fromLatin1(c.listPrice));
        // isHidden() tells that the box itself was hidden; isVisible() would also be false merely
        // because a parent is not shown.
        EXPECT_TRUE(form->cxCurrencyEdit4->isHidden());
        // The two histories are pages of one stacked widget, so the kind of document decides which
        // page is on top.
        EXPECT_EQ(form->KzGrid1->currentWidget(), c.saleView ? form->SaleOrderView : form->StockOrderView);
        EXPECT_EQ(form->shownHistoryView(), form->KzGrid1->currentWidget());
        EXPECT_EQ(historyNumbers(c.saleView ? QStringLiteral("Sale_Order_SerialNO") : QStringLiteral("Stock_SerialNO")),
                  c.history);
        // The list is not cleared between cases, so an error shown by one case also fails those
        // after it.
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    }
}

TEST_P(ProductAddFormTest, TheDialogShowsTheProductItsStockAndTheKindsCaptions)
{
    open({SPTSale, "P-SALE", "C-1"});
    EXPECT_EQ(form->Edit_Product_Name->text(), QStringLiteral("服务器"));
    EXPECT_EQ(form->Edit_Product_Unit->text(), QStringLiteral("台"));
    // The 5 is the seeded stock of P-SALE in W-1, the warehouse open() sets.
    EXPECT_EQ(form->cxDBLabel6->text(), QStringLiteral("5"));
    EXPECT_TRUE(form->KzDBCheckBox1->isChecked());
    EXPECT_TRUE(form->KzDBCheckBox1->isEnabled());
    EXPECT_TRUE(form->KzButton3->isHidden());
    EXPECT_EQ(form->Group_History->title(), kzUiText(QStringLiteral("Product_AddForm_History")));
    EXPECT_EQ(form->Label_Product_SourcePrice->text(), kzUiText(QStringLiteral("Product_AddForm_SourcePrice")));
    EXPECT_EQ(form->SaleOrderView->column(QStringLiteral("Column_Sale_Order_Date"))->caption,
              kzUiText(QStringLiteral("Sale_Order_Date")));
    EXPECT_EQ(form->SaleOrderView->column(QStringLiteral("Column_Product_Agio"))->displayFormat,
              QStringLiteral("0.0000%"));
    EXPECT_EQ(form->cxCurrencyEdit3->DisplayFormat, QStringLiteral("0.0000%"));
    // The box holds 90, not 0.9; the format adds the places and the sign.
    EXPECT_EQ(form->cxCurrencyEdit3->text(), QStringLiteral("90.0000%")) << "shown as a percent";

    open({SPTStock, "P-NEW", "V-1"});
    // P-NEW has 4 pieces in W-2. The field stays empty instead of showing them, or showing 0.
    EXPECT_EQ(form->cxDBLabel6->text(), QString()) << "no stock row in the order's warehouse";
    EXPECT_EQ(form->Group_History->title(), kzUiText(QStringLiteral("Product_AddForm_History1")));
    EXPECT_EQ(form->StockOrderView->column(QStringLiteral("Column_Stock_Date"))->caption,
              kzUiText(QStringLiteral("Stock_Order_Date")));

    open({SPTSale, "P-FREE", "C-1"});
    EXPECT_FALSE(form->KzDBCheckBox1->isChecked());
    EXPECT_FALSE(form->KzDBCheckBox1->isEnabled()) << "a product without stock";

    open({SPTStock, "P-SER", "V-1"});
    EXPECT_FALSE(form->KzButton3->isHidden()) << "serial-tracked, whatever the kind";
}

// The boxes' rules as the user types, through the dialog, and what OK keeps.
TEST_P(ProductAddFormTest, TypedValuesRecomputeTheOtherBoxesAndOkStoresThePriceRounded)
{
    // One entry into one box and the state of all four after it. Steps build on each other within
    // a case, so their order matters.
    struct Step
    {
        char box; // p: unit price, d: discount, q: quantity, t: total
        const char *text;
        const char *boxes;
    };
    // At list price 120, a typed 10.125 counts as 10.12, so the discount is 10.12 / 120 = 8.4333 %
    // and two pieces cost 20.24, while the box keeps the text as typed. A typed 8.4375 % gives
    // exactly 10.125, and two pieces cost 20.25. The same unit price thus leads to two totals,
    // depending on which box was typed in. For the typed total, 250 / 4 = 62.5, which is 78.125 %
    // of 80.
    const struct
    {
        const char *name;
        Line line;
        QList<Step> steps;
        // Not always the price in the box: after a typed discount the box shows 10.125 and the row
        // gets 10.12. The total is not worked out again from it and stays 20.25, not 20.24.
        const char *stored; // the product row's price after OK
        const char *total;
    } cases[] = {
        // A typed price counts rounded to the currency's places, ties to even.
        {"typed price 10.125 x 2",
         {SPTSale, "P-SALE", "C-9"},
         {{'p', "10.125", "10.125 | 8.4333 | 1 | 10.12"}, {'q', "2", "10.125 | 8.4333 | 2 | 20.24"}},
         "10.12",
         "20.24"},
        // A typed discount gives the unrounded price; OK stores it rounded
        // and keeps the total shown.
        {"typed discount",
         {SPTSale, "P-SALE", "C-9"},
         {{'q', "2", "120 | 100 | 2 | 240"}, {'d', "8.4375", "10.125 | 8.4375 | 2 | 20.25"}},
         "10.12",
         "20.25"},
        // A typed total divides by the quantity.
        {"typed total",
         {SPTStock, "P-SALE", "V-9"},
         {{'q', "4", "80 | 100 | 4 | 320"}, {'t', "250", "62.5 | 78.125 | 4 | 250"}},
         "62.5",
         "250"},
        // List price 0 and a total typed at quantity 0 change nothing, and
        // later edits still recompute.
        {"list price 0, total at quantity 0",
         {SPTSale, "P-FREE", "C-9"},
         {{'q', "0", "0 | 100 | 0 | 0"},
          {'t', "50", "0 | 100 | 0 | 50"},
          {'q', "3", "0 | 100 | 3 | 0"},
          {'p', "7", "7 | 100 | 3 | 21"}},
         "7",
         "21"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.line);
        for (const Step &step : c.steps) {
            SCOPED_TRACE(step.text);
            // Setting the text has to be enough to recompute the other boxes, since no key press
            // or change of focus follows before they are read.
            boxNamed(step.box)->setText(QString::fromLatin1(step.text));
            EXPECT_EQ(boxes(), QString::fromLatin1(step.boxes));
        }
        form->KzButton1->click();
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
        // If OK refused the line, the stored price and total below would say nothing, so the test
        // ends here.
        ASSERT_TRUE(form->Succeed);
        EXPECT_EQ(form->ClientDataSet2.FieldByName(QStringLiteral("Product_Price")).AsCurrency(), money(c.stored));
        // Total() may be empty, so it is compared as an optional: a missing total fails the check
        // instead of being read as a number.
        EXPECT_EQ(form->Total(), std::optional<KzMoney>(money(c.total)));
        EXPECT_FALSE(form->isVisible());
    }
}

// Each check shows its message and leaves the dialog open; the first that
// fails speaks. The stock row is needed only where goods leave a warehouse
// or go back to a supplier.
TEST_P(ProductAddFormTest, OkChecksInOrderWithTheStockCheckPerKind)
{
    // Cases with two faults fix the order of the checks: price, then quantity missing, then
    // quantity not a number, then stock row. P-NEW has no row in W-1, yet with "abc" as quantity
    // the number is what gets reported. P-FREE has no stock row either and passes, because it is
    // not kept in stock.
    const struct
    {
        const char *name;
        Line line;
        // Null and empty differ: null leaves the proposed price alone, while an empty text clears
        // the box to provoke the first check.
        const char *price; // null: as proposed
        const char *quantity;
        const char *refusal; // null: accepted
    } cases[] = {
        {"no price", {SPTSale, "P-SALE", "C-9"}, "", "1", "Product_AddForm_PriceIsEmpty"},
        {"no price, no quantity", {SPTSale, "P-NEW", "C-9"}, "", "", "Product_AddForm_PriceIsEmpty"},
        {"no quantity", {SPTSale, "P-SALE", "C-9"}, nullptr, "", "Product_AddForm_NumIsEmpty"},
        {"quantity no number", {SPTSale, "P-SALE", "C-9"}, nullptr, "2x", "Product_AddForm_NumIsError"},
        {"quantity no number, no stock row", {SPTSale, "P-NEW", "C-9"}, nullptr, "abc", "Product_AddForm_NumIsError"},
        {"sale, no stock row", {SPTSale, "P-NEW", "C-9"}, nullptr, "1", "Product_AddForm_StorageIsEmpty"},
        {"sales return, no stock row", {SPTSaleback, "P-NEW", "C-9"}, nullptr, "1", "Product_AddForm_StorageIsEmpty"},
        {"purchase return, no stock row",
         {SPTStockback, "P-NEW", "V-9"},
         nullptr,
         "1",
         "Product_AddForm_StorageIsEmpty"},
        {"purchase, no stock row", {SPTStock, "P-NEW", "V-9"}, nullptr, "1", nullptr},
        {"customer quotation, no stock row", {SPTCustomerQuote, "P-NEW", "C-9"}, nullptr, "1", nullptr},
        {"supplier quotation, no stock row", {SPTProvideQuote, "P-NEW", "V-9"}, nullptr, "1", nullptr},
        {"sale of a product without stock", {SPTSale, "P-FREE", "C-9"}, nullptr, "1", nullptr},
        {"sale, stock row", {SPTSale, "P-SALE", "C-9"}, nullptr, "1.5", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.line);
        if (c.price)
            form->cxCurrencyEdit5->setText(QString::fromLatin1(c.price));
        form->KzEdit1->setText(QString::fromLatin1(c.quantity));
        // Cleared after the boxes are filled, so that what is compared below comes from the click
        // on OK.
        messages.errors.clear();
        form->KzButton1->click();
        if (c.refusal) {
            // Comparing the whole list shows that the first failing check stops the others: a
            // second message would make it longer.
            EXPECT_EQ(messages.errors, QStringList{kzUiText(QString::fromLatin1(c.refusal))});
            EXPECT_FALSE(form->Succeed);
            EXPECT_TRUE(form->isVisible());
        } else {
            EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
            EXPECT_TRUE(form->Succeed);
            EXPECT_FALSE(form->isVisible());
        }
        // Nothing clears the questions in this loop, so a question raised in any case would still
        // be seen in the later ones.
        EXPECT_TRUE(messages.questions.isEmpty());
    }
}

// A serial count other than the quantity is asked about; No keeps the
// dialog open, Yes takes the line with both values.
TEST_P(ProductAddFormTest, ASerialCountOtherThanTheQuantityIsAskedAbout)
{
    // A serial entry may carry its count after a semicolon, and one without it counts as 1. "A;2"
    // is 2 against a quantity of 3, so the question comes; "A;2,B" is 2 + 1 = 3 and passes
    // unasked. An empty list counts 0, which differs from 1 and is asked about too.
    const struct
    {
        const char *serial;
        const char *quantity;
        // Where no question is expected the answer is still No, so a question asked by mistake
        // would also keep the dialog open.
        KzClientMessages::Answer answer;
        bool asked, accepted;
    } cases[] = {
        {"A;2", "3", KzClientMessages::No, true, false},
        {"A;2", "3", KzClientMessages::Yes, true, true},
        {"A;2,B", "3", KzClientMessages::No, false, true},
        {"", "1", KzClientMessages::No, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.serial) + " / " + c.quantity);
        // P-SER is serial-tracked and has a stock row in W-1, so a sale of it gets past the stock
        // check and on to the comparison of counts.
        Line line{SPTSale, "P-SER", "C-9"};
        line.serial = QString::fromLatin1(c.serial);
        open(line);
        form->KzEdit1->setText(QString::fromLatin1(c.quantity));
        messages.questions.clear();
        // The answer must be set before the click, as the question is answered while OK is still
        // running.
        messages.answer = c.answer;
        form->KzButton1->click();
        EXPECT_EQ(messages.questions,
                  c.asked ? QStringList{kzUiText(QStringLiteral("Product_AddForm_NumErrorQuery"))} : QStringList{});
        EXPECT_EQ(form->Succeed, c.accepted);
        EXPECT_EQ(form->isVisible(), !c.accepted);
        // The dialog changes neither value to fit the other, whichever answer is given.
        EXPECT_EQ(form->QuantityText(), QString::fromLatin1(c.quantity));
        EXPECT_EQ(form->Product_Serial, QString::fromLatin1(c.serial));
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    }
}

// The serial button opens the serial entry on the line's serials and
// warehouse; its OK sets the serials and the quantity, which prices the line.
TEST_P(ProductAddFormTest, TheSerialButtonSetsTheSerialsAndTheQuantity)
{
    // The same serials are entered in both passes, so the Cancel pass shows that they are dropped
    // and not just that none were typed.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Line line{SPTStock, "P-SER", "V-9"};
        line.serial = QStringLiteral("S1;2");
        open(line);
        QString seen;
        // Must come before the click on KzButton3: the serial entry opens modally, and the
        // callback is what closes it again. It captures locals by reference, which works because
        // it runs within this pass of the loop.
        whenModalShowsOnce<TSetProduct_SerialForm>([&](TSetProduct_SerialForm *serials) {
            // Takes down what the line handed over before anything is changed: serials, product,
            // warehouse, stock row and kind of document. The kind is written as its number, which
            // is 1 for SPTStock.
            seen = QStringList{serials->GetProduct_Serial(), serials->Product_ID, serials->StorageID,
                               serials->Product_Num_ID, QString::number(serials->Select_ProductType)}
                       .join(u' ');
            serials->SetProduct_Serial(QStringLiteral("X;2,Y,Z;4"));
            (ok ? serials->KzButton1 : serials->KzButton2)->click();
        });
        form->KzButton3->click();
        // N-SER is the stock row of P-SER in W-1, so the line dialog has looked it up and passed
        // it on.
        EXPECT_EQ(seen, QStringLiteral("S1;2 P-SER W-1 N-SER 1"));
        if (ok) {
            // The entry typed without a count comes back as "Y;1". The quantity is the sum 2 + 1 +
            // 4 = 7, and at the cost of 40 the line comes to 280.
            EXPECT_EQ(form->Product_Serial, QStringLiteral("X;2,Y;1,Z;4"));
            EXPECT_EQ(boxes(), QStringLiteral("40 | 100 | 7 | 280"));
        } else {
            EXPECT_EQ(form->Product_Serial, QStringLiteral("S1;2"));
            // The quantity is still the proposed 1 although S1;2 counts 2: serials brought in with
            // the line do not set it, the OK of the serial entry does.
            EXPECT_EQ(boxes(), QStringLiteral("40 | 100 | 1 | 40"));
        }
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    }
}

// A double click on a history row takes its price as the unit price.
TEST_P(ProductAddFormTest, ADoubleClickedHistoryRowGivesItsPrice)
{
    // The discount follows from the price taken: 96 of 120 is 80 %, and 76 of the cost 80 is 95 %.
    // The older sale is chosen on purpose, since it is not the first row and its price differs
    // from the 108 of the newest.
    const struct
    {
        const char *name;
        Line line;
        const char *order; // null: no row
        const char *boxes;
    } cases[] = {
        {"older sale", {SPTSale, "P-SALE", "C-1"}, "XS-S-OLD", "96 | 80 | 1 | 96"},
        {"purchase on a return", {SPTStockback, "P-SALE", "V-1"}, "CG-B-1", "76 | 95 | 1 | 76"},
        {"no history", {SPTSale, "P-SALE", "C-9"}, nullptr, "120 | 100 | 1 | 120"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.line);
        TKzGrid *view = form->shownHistoryView();
        if (c.order) {
            KzDataSet &history = *view->dataSet();
            // The two histories name their order number differently, so the field is looked up by
            // the view that is shown.
            const int number = history.fieldIndex(view == form->SaleOrderView ? QStringLiteral("Sale_Order_SerialNO")
                                                                              : QStringLiteral("Stock_SerialNO"));
            // The row is found by its order number, so the case does not depend on the sorting. If
            // none matched, the focus would stay where it was and the boxes below would differ.
            for (int row = 0; row < history.RecordCount(); ++row)
                if (history.valueAt(row, number).toString() == QString::fromLatin1(c.order))
                    view->focusDataRow(row);
        }
        // The signal is emitted directly, without a mouse event. In the case without history it
        // arrives with no row to take, and the boxes must stay as proposed.
        Q_EMIT view->doubleClicked();
        EXPECT_EQ(boxes(), QString::fromLatin1(c.boxes));
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    }
}

// The face's half: the request opens the dialog as an editor does and the
// result carries the product row and the line's values.
TEST_P(ProductAddFormTest, TheFaceOpensTheDialogFromARequestAndGivesItsResult)
{
    // The request leaves NewLine at its default for the first run. The later runs use the same
    // object again, so product, customer and warehouse carry over.
    KzProductLineRequest request;
    request.Kind = SPTSale;
    request.Product_ID = QStringLiteral("P-SALE");
    request.Cust_ID = QStringLiteral("C-9");
    request.Product_Storage_ID = kAddStorage;

    QString shown;
    // Registered before kzEditProductLine is called, because that call gives its result once the
    // dialog is closed, and the click closing it is in here.
    whenModalShowsOnce<TProduct_AddForm>([&](TProduct_AddForm *dialog) {
        dialog->cxCurrencyEdit5->setText(QStringLiteral("10.125"));
        dialog->KzEdit1->setText(QStringLiteral("2"));
        dialog->KzButton1->click();
    });
    KzProductLineResult result = kzEditProductLine(request);
    ASSERT_TRUE(result.Succeed);
    // The row carries the price as OK rounded it, not the 10.125 typed, while the cost next to it
    // stays what the product has.
    EXPECT_EQ(kzToMoney(result.Product.value(QStringLiteral("Product_Price"))), money("10.12"));
    EXPECT_EQ(kzToMoney(result.Product.value(QStringLiteral("Product_Cost"))), money("80"));
    EXPECT_EQ(result.Product.value(QStringLiteral("Product_Name")).toString(), QStringLiteral("服务器"));
    EXPECT_EQ(result.Product.value(QStringLiteral("Product_ID")).toString(), QStringLiteral("P-SALE"));
    // contains() is asked instead of the value, because value() on a missing key gives an invalid
    // variant just as an empty column might.
    EXPECT_TRUE(result.Product.contains(QStringLiteral("Product_Type_Name")));
    EXPECT_FALSE(result.Product.contains(QStringLiteral("Product_Image")));
    EXPECT_EQ(result.QuantityText, QStringLiteral("2"));
    EXPECT_EQ(result.Total, money("20.24"));
    // Worked out from the rounded price, 10.12 / 120, and kept in percent at four places. The
    // unrounded price would give 8.4375.
    EXPECT_EQ(result.Product_Agio, money("8.4333"));

    // An existing line: its discount on today's list price, its serials.
    request.NewLine = false;
    // The price 100 and the total 200 below are meant to lose against today's list price: 50 % of
    // 120 is 60, and two pieces make 120. Only the discount and the quantity survive.
    request.Product_Price = money("100");
    request.Product_Agio = money("50");
    request.QuantityText = QStringLiteral("2");
    request.Total = money("200");
    request.Product_Serial = QStringLiteral("A;2");
    whenModalShowsOnce<TProduct_AddForm>([&](TProduct_AddForm *dialog) {
        // Read before OK is clicked, so it shows what the dialog proposed when it opened,
        // untouched by the user.
        shown = dialog->cxCurrencyEdit5->valueText() + u' ' + dialog->cxCurrencyEdit2->valueText();
        dialog->KzButton1->click();
    });
    result = kzEditProductLine(request);
    EXPECT_EQ(shown, QStringLiteral("60 120"));
    ASSERT_TRUE(result.Succeed);
    EXPECT_EQ(kzToMoney(result.Product.value(QStringLiteral("Product_Price"))), money("60"));
    EXPECT_EQ(result.QuantityText, QStringLiteral("2"));
    EXPECT_EQ(result.Total, money("120"));
    EXPECT_EQ(result.Product_Agio, money("50"));
    // The serials come back as they went in, although P-SALE is not serial-tracked.
    EXPECT_EQ(result.Product_Serial, QStringLiteral("A;2"));

    // The callbacks above served one dialog each, so this run needs its own to press Cancel.
    whenModalShowsOnce<TProduct_AddForm>([](TProduct_AddForm *dialog) { dialog->KzButton2->click(); });
    result = kzEditProductLine(request);
    EXPECT_FALSE(result.Succeed);
    // A cancelled dialog gives back no product row at all, so a caller has to look at Succeed
    // before reading any value from it.
    EXPECT_TRUE(result.Product.isEmpty());
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

TEST_P(ProductAddFormTest, Screenshots)
{
    // The suffix keeps the pictures of the two databases apart, which would otherwise be saved
    // under the same names.
    const QString suffix = GetParam() == TestRoad::LocalSqlite ? QString() : QStringLiteral("-pg");
    open({SPTSale, "P-SALE", "C-1"});
    // The two rows are the reviewed sales of C-1; a third would mean that the draft is shown as
    // well.
    EXPECT_EQ(form->SaleOrderView->visibleRowCount(), 2);
    kzGrabWidget(form.get(), QStringLiteral("Product_AddForm-sale") + suffix);
    open({SPTStock, "P-SALE", "V-1"});
    // Of the two purchases from V-1 one is reviewed.
    EXPECT_EQ(form->StockOrderView->visibleRowCount(), 1);
    kzGrabWidget(form.get(), QStringLiteral("Product_AddForm-purchase") + suffix);
}

// Each test runs once per database, with SetUp seeding anew for each run. The screenshot test
// gives "-pg" to any road but LocalSqlite, so a third road added here would need a suffix of its
// own.
INSTANTIATE_TEST_SUITE_P(Roads, ProductAddFormTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
