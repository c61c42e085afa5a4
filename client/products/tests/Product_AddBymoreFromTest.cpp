// The dialog that prices several chosen products at once, as the picker runs
// it: rows typed in the grid, the batch boxes, the history of the current
// row's product, serial numbers, and what OK and Cancel leave in the
// picker's chosen lines.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "ProductEditorsFixture.h"
#include "TestRows.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/Product_AddBymore.h"
#include "client/products/Select_Product.h"
#include "client/products/SetProduct_Serial.h"
#include "client/testsupport/FreeForm.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzField.h"
#include "common/types/KzVariant.h"

namespace {

using BatchForm = std::unique_ptr<TProduct_AddBymoreFrom, FreeForm>;

// SetUp makes this warehouse a row and puts stock in it. The same id binds the stock join in
// listed and goes to the form in open, so the rows and the dialog speak of one warehouse.
const QString kBatchStorage = QStringLiteral("S-1");
// saleLine and purchaseLine write the same party ids that open gives the form. The history tests
// need that match, since the history is looked up by customer or supplier.
const QString kCustomer = QStringLiteral("C-1");
const QString kSupplier = QStringLiteral("V-1");

// A row's price, discount, quantity and total as texts ("" for empty).
struct Cells
{
    // Expected values are compared as texts, not as amounts: "8.5" passes where "8.50" would fail.
    // They must be written as KzMoney::toString gives them.
    const char *price;
    const char *agio;
    const char *num;
    const char *total;
};

// Each test opens the dialog over products that SetUp has put in the database, types into it
// through the grid's model or its boxes, and then reads either the form's own rows
// (ClientDataSet1) or target, the chosen lines. The forms are locals of the test bodies and target
// is a member of the fixture, so target outlives each form that holds a pointer to it.
class Product_AddBymoreFromTest : public ProductEditorsTest
{
protected:
    void SetUp() override
    {
        ProductEditorsTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, not this one.
        // Without this check the inserts below would run with no database or login behind them.
        if (IsSkipped() || HasFatalFailure())
            return;
        kzInsertRow(db(), QStringLiteral("Product_Type"),
                    {{QStringLiteral("Product_Type_ID"), QStringLiteral("T-1")},
                     {QStringLiteral("Product_Type_Name"), QStringLiteral("办公用品")},
                     {QStringLiteral("Product_Type_ParentID"), QStringLiteral("1")}});
        addStorage(db(), kBatchStorage, QStringLiteral("总仓"));
        // The prices are picked for the arithmetic of the tests: 10, 20 and 30 give round totals,
        // P-4 has no list price to work a discount from, and 10.25 lands on a tie when halved
        // (5.125). P-S is the one product that tracks serial numbers.
        product(QStringLiteral("P-1"), QStringLiteral("签字笔"), "10", "6");
        product(QStringLiteral("P-2"), QStringLiteral("笔记本"), "20", "12");
        product(QStringLiteral("P-3"), QStringLiteral("订书机"), "30", "18");
        product(QStringLiteral("P-4"), QStringLiteral("赠品"), "0", "0");
        product(QStringLiteral("P-5"), QStringLiteral("标签纸"), "10.25", "5");
        product(QStringLiteral("P-S"), QStringLiteral("扫描枪"), "100", "60", true);
        for (const char *id : {"P-1", "P-2", "P-3", "P-4", "P-5", "P-S"})
            addStock(db(), QStringLiteral("N-") + QLatin1String(id), QLatin1String(id), kBatchStorage, money("50"));
        // This gives target the columns of the picker's chosen lines. The tests count on it
        // starting without rows: several expect RecordCount to be 0 after a refused OK.
        target.setData(DM_DataAccessForm->GetData(QStringLiteral("Select_ProductForm_SelectedList"), {}, {}));
    }

    // A function that returns a value cannot use ASSERT, so a text that does not parse is reported
    // as a failure and the test goes on with whatever value holds.
    static KzMoney money(const char *text)
    {
        KzMoney value;
        EXPECT_TRUE(KzMoney::fromString(QString::fromLatin1(text), &value)) << text;
        return value;
    }

    void product(const QString &id, const QString &name, const char *price, const char *cost, bool useSerial = false)
    {
        // addProduct is handed the cost but neither the sales price nor the type, so the update
        // below fills in those two. The cost matters later for Product_Cost and Product_CostTotal.
        addProduct(db(), id, name, money(cost), true, useSerial);
        exec(QStringLiteral("update Product set Product_Price=%1, Product_Type_ID='T-1' where Product_ID=%2")
                 .arg(p(1), p(2)),
             {QVariant::fromValue(money(price)), id});
    }

    // The picker's list of products, as its queries give it: the product,
    // its type's name and its stock in the warehouse.
    std::unique_ptr<KzDataSet> listed(const QStringList &ids)
    {
        // Builds one placeholder per product for the "in" list. At least one id is needed, because
        // PostgreSQL takes no empty list there.
        QStringList marks;
        QVariantList binds{kBatchStorage};
        for (const QString &id : ids) {
            // The warehouse already sits in binds as value 1, so the first product gets
            // placeholder 2 and the second 3. The mark must be made before the id is appended, or
            // each number would be one too high.
            marks.append(p(int(binds.size()) + 1));
            binds.append(id);
        }
        // Both joins are left joins, so a product without a type or without stock in the warehouse
        // would still be listed, with nulls in those columns.
        return kzTestRows(
            db(),
            QStringLiteral(
                "select Product.*, Product_Type.Product_Type_Name, Product_Num.Product_Num_Amount "
                "from Product left join Product_Type on Product_Type.Product_Type_ID=Product.Product_Type_ID "
                "left join Product_Num on Product_Num.Product_ID=Product.Product_ID "
                "and Product_Num.Product_Storage_ID=%1 where Product.Product_ID in (%2) "
                "order by Product.Product_ID")
                .arg(p(1), marks.join(QLatin1Char(','))),
            binds);
    }

    // The dialog as the picker opens it: one row per product, on the first.
    BatchForm open(const QStringList &ids, TSelect_ProductType kind = SPTSale)
    {
        BatchForm form(CreateForm<TProduct_AddBymoreFrom>());
        std::unique_ptr<KzDataSet> products = listed(ids);
        // Rows are added in the order of ids, not in the query's order, so the row numbers used in
        // the tests are positions in ids. For {P-S, P-1} row 0 is P-S, although the query sorts
        // P-1 first.
        for (const QString &id : ids) {
            EXPECT_TRUE(products->Locate(QStringLiteral("Product_ID"), id)) << id.toStdString();
            form->AppendProduct(*products);
        }
        form->ClientDataSet1.First();
        // The kind, the parties, the warehouse and the target are all set before show(), so that
        // anything the form does from then on, the history lookup included, already finds them.
        form->Select_ProductType = kind;
        form->Cust_ID = kCustomer;
        form->Provide_ID = kSupplier;
        form->StorageID = kBatchStorage;
        form->TargetData = &target;
        form->show();
        return form;
    }

    // Types a value into a cell of the product grid, as the grid's editor
    // writes it when the user leaves the cell.
    static void type(TProduct_AddBymoreFrom &form, int row, const QString &field, const char *text)
    {
        // Typing goes through the grid's model and not straight into the data set, so the column's
        // editable flag and the form's repricing take part as they do for a user.
        TKzGrid *grid = form.KzGrid1;
        const int column = grid->model()->columnByField(field);
        // A fatal assertion here leaves only this helper. The test that called it goes on and will
        // usually fail again at its next comparison.
        ASSERT_GE(column, 0) << field.toStdString();
        // The quantity is typed as text, the money cells as money.
        QVariant value;
        // For a money column an empty text leaves value as an invalid QVariant, which is how a
        // cell is cleared. The "price cleared" case depends on it.
        if (grid->model()->column(column).editor == KzGridEditor::Text)
            value = QString::fromUtf8(text);
        else if (*text)
            value = QVariant::fromValue(money(text));
        // row counts records of the data set, while the model counts rows as the grid shows them,
        // so the number is mapped first. Without that a sorted grid would have the wrong row
        // edited.
        const QModelIndex index = grid->model()->index(grid->model()->rowOfDataRow(row), column);
        ASSERT_TRUE(grid->model()->flags(index) & Qt::ItemIsEditable) << field.toStdString();
        EXPECT_TRUE(grid->model()->setData(index, value, Qt::EditRole)) << field.toStdString();
    }

    static QString text(const KzDataSet &ds, int row, const char *field)
    {
        // Null is turned into an empty text first, so an empty cell can be expected as "" whatever
        // the column's type. Money goes through KzMoney::toString and other values through
        // QVariant's own text.
        const QVariant v = ds.valueAt(row, ds.fieldIndex(QLatin1String(field)));
        if (kzIsNull(v))
            return QString();
        return v.canConvert<KzMoney>() ? v.value<KzMoney>().toString() : v.toString();
    }

    static void expectCells(const KzDataSet &ds, int row, const Cells &want)
    {
        // These are EXPECT checks, so one wrong cell does not hide the other three. A repricing
        // mistake often shows in several cells at once.
        EXPECT_EQ(text(ds, row, "Product_Price"), QLatin1String(want.price));
        EXPECT_EQ(text(ds, row, "Product_Agio"), QLatin1String(want.agio));
        EXPECT_EQ(text(ds, row, "Product_Num"), QLatin1String(want.num));
        EXPECT_EQ(text(ds, row, "Product_Total"), QLatin1String(want.total));
    }

    // The chosen lines by product: "price agio num total".
    QMap<QString, QString> chosen() const
    {
        // The map is keyed by product, so two lines of the same product would show as one, the
        // later replacing the earlier. Tests that must rule out a second line check
        // target.RecordCount() as well.
        QMap<QString, QString> lines;
        for (int row = 0; row < target.RecordCount(); ++row)
            lines.insert(text(target, row, "Product_ID"),
                         QStringLiteral("%1 %2 %3 %4")
                             .arg(text(target, row, "Product_Price"), text(target, row, "Product_Agio"),
                                  text(target, row, "Product_Num"), text(target, row, "Product_Total")));
        return lines;
    }

    // A reviewed (or not) order line of the product with the party, dated.
    void saleLine(const QString &no, const char *date, bool reviewed, const QString &productId, const char *price,
                  const char *agio)
    {
        // The order's and the detail's ids are built from no, so no must differ between calls
        // within one test.
        const QString orderId = QStringLiteral("SO-") + no;
        kzInsertRow(db(), QStringLiteral("Sale_Order"),
                    {{QStringLiteral("Sale_Order_ID"), orderId},
                     {QStringLiteral("Sale_Order_SerialNO"), no},
                     {QStringLiteral("Cust_ID"), kCustomer},
                     {QStringLiteral("Sale_Order_Date"),
                      QDateTime(QDate::fromString(QLatin1String(date), Qt::ISODate), QTime(0, 0), Qt::UTC)},
                     {QStringLiteral("Sale_Order_Review"), reviewed ? 1 : 0}});
        // The line has a quantity of 1, so its total equals its price. The price is written as
        // given and is not worked out from the discount: "9" with "90" stands for a list price of
        // 10 less a tenth.
        kzInsertRow(db(), QStringLiteral("Sale_Order_Detail"),
                    {{QStringLiteral("Sale_Order_Detail_ID"), QStringLiteral("SD-") + no},
                     {QStringLiteral("Sale_Order_ID"), orderId},
                     {QStringLiteral("Product_ID"), productId},
                     {QStringLiteral("Product_Price"), QVariant::fromValue(money(price))},
                     {QStringLiteral("Product_Agio"), QVariant::fromValue(money(agio))},
                     {QStringLiteral("Product_Num"), QVariant::fromValue(money("1"))},
                     {QStringLiteral("Product_Total"), QVariant::fromValue(money(price))}});
    }
    // The purchase counterpart of saleLine, tied to the supplier instead of the customer. Its
    // discount is fixed at 100, so the price given is the full one.
    void purchaseLine(const QString &no, const char *date, bool reviewed, const QString &productId, const char *price)
    {
        const QString orderId = QStringLiteral("ST-") + no;
        kzInsertRow(db(), QStringLiteral("Stock"),
                    {{QStringLiteral("Stock_ID"), orderId},
                     {QStringLiteral("Stock_SerialNO"), no},
                     {QStringLiteral("Provide_ID"), kSupplier},
                     {QStringLiteral("Stock_Date"),
                      QDateTime(QDate::fromString(QLatin1String(date), Qt::ISODate), QTime(0, 0), Qt::UTC)},
                     {QStringLiteral("Stock_Review"), reviewed ? 1 : 0}});
        kzInsertRow(db(), QStringLiteral("Stock_Detail"),
                    {{QStringLiteral("Stock_Detail_ID"), QStringLiteral("TD-") + no},
                     {QStringLiteral("Stock_ID"), orderId},
                     {QStringLiteral("Product_ID"), productId},
                     {QStringLiteral("Product_Price"), QVariant::fromValue(money(price))},
                     {QStringLiteral("Product_Agio"), QVariant::fromValue(money("100"))},
                     {QStringLiteral("Product_Num"), QVariant::fromValue(money("1"))},
                     {QStringLiteral("Product_Total"), QVariant::fromValue(money(price))}});
    }

    // Waits until the history shows `rows` rows of the product.
    static bool historyOf(TProduct_AddBymoreFrom &form, const QString &productId, int rows)
    {
        // qWaitFor keeps the event loop running while it polls, which the form's timer needs in
        // order to fire. It returns false when its time runs out, so callers must check the
        // result.
        return QTest::qWaitFor([&] {
            const KzDataSet &h = form.ClientDataSet2;
            if (h.RecordCount() != rows)
                return false;
            // The count alone would not do: after a move the old product's history may have just
            // as many rows. When rows is 0 this loop checks nothing and the timer test below
            // decides.
            for (int row = 0; row < rows; ++row)
                if (text(h, row, "Product_ID") != productId)
                    return false;
            // A running timer means that the lookup is still to come. An empty history on a newly
            // opened form would otherwise pass for a finished lookup that found nothing.
            return !form.Timer1->isActive();
        });
    }

    // Stands in for the picker's chosen lines. open hands its address to the form, and a test may
    // fill it beforehand to see what OK and Cancel do to lines already there.
    KzDataSet target;
};

// Three chosen, quantities typed for two: OK adds those two, priced as typed;
// a line's cost follows its quantity as for a line priced alone.
TEST_P(Product_AddBymoreFromTest, OkAddsTheRowsWithAQuantity)
{
    BatchForm form = open({QStringLiteral("P-1"), QStringLiteral("P-2"), QStringLiteral("P-3")});
    // A fresh row starts at the list price with a discount of 100 and a quantity of 0. That zero
    // is what keeps P-2, which is never typed into, out of the chosen lines.
    expectCells(form->ClientDataSet1, 0, {"10", "100", "0", "0"});
    type(*form, 0, QStringLiteral("Product_Num"), "2");
    type(*form, 2, QStringLiteral("Product_Num"), "3");
    form->Button_OK->click();

    EXPECT_EQ(form->result(), QDialog::Accepted);
    const QMap<QString, QString> want{{QStringLiteral("P-1"), QStringLiteral("10 100 2 20")},
                                      {QStringLiteral("P-3"), QStringLiteral("30 100 3 90")}};
    EXPECT_EQ(chosen(), want);
    ASSERT_TRUE(target.Locate(QStringLiteral("Product_ID"), QStringLiteral("P-3")));
    EXPECT_EQ(target.FieldByName(QStringLiteral("Product_Name")).AsString(), QStringLiteral("订书机"));
    EXPECT_EQ(target.FieldByName(QStringLiteral("Product_Type_Name")).AsString(), QStringLiteral("办公用品"));
    // Product_Cost stays the cost of one unit, 18, while Product_CostTotal is 18 x 3 = 54. The
    // sales total of 90 comes from the price and has no part in it.
    EXPECT_EQ(target.FieldByName(QStringLiteral("Product_Cost")).AsCurrency(), money("18"));
    EXPECT_EQ(target.FieldByName(QStringLiteral("Product_CostTotal")).AsCurrency(), money("54"));
}

// What a typed price, discount or quantity does to its row. A typed price or
// discount is rounded to the currency's places with ties to even; a list
// price of 0 has no discount to work out, and the row stays usable.
TEST_P(Product_AddBymoreFromTest, TypedCellsRepriceTheirRow)
{
    // Steps are typed in the order listed. Most cases give the quantity first, so that the later
    // price or discount has a total to change; "discount then quantity" goes the other way round.
    struct Step
    {
        const char *field;
        const char *value;
    };
    struct Case
    {
        const char *name;
        const char *product;
        std::vector<Step> steps;
        // 10.125 becomes 10.12, as 2 is even; against the list price of 10 that is 101.2 %, and
        // twice 10.12 is 20.24. Half of 10.25 is 5.125, which becomes 5.12 and totals 10.24. With
        // a list price of 0 a typed price of 5 leaves the discount at 100. A cleared price leaves
        // the discount and the total as they stood.
        Cells want;
    } cases[] = {
        {"price 10.125 x 2",
         "P-1",
         {{"Product_Num", "2"}, {"Product_Price", "10.125"}},
         {"10.12", "101.2", "2", "20.24"}},
        {"quantity at the price", "P-2", {{"Product_Num", "3"}}, {"20", "100", "3", "60"}},
        {"discount 90", "P-2", {{"Product_Num", "3"}, {"Product_Agio", "90"}}, {"18", "90", "3", "54"}},
        {"discount rounds to even",
         "P-5",
         {{"Product_Num", "2"}, {"Product_Agio", "50"}},
         {"5.12", "50", "2", "10.24"}},
        {"discount then quantity", "P-1", {{"Product_Agio", "85"}, {"Product_Num", "4"}}, {"8.5", "85", "4", "34"}},
        {"list price 0, price typed", "P-4", {{"Product_Num", "2"}, {"Product_Price", "5"}}, {"5", "100", "2", "10"}},
        {"list price 0, discount typed", "P-4", {{"Product_Num", "2"}, {"Product_Agio", "80"}}, {"0", "80", "2", "0"}},
        {"price cleared", "P-1", {{"Product_Num", "2"}, {"Product_Price", ""}}, {"", "100", "2", "20"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BatchForm form = open({QLatin1String(c.product)});
        for (const Step &step : c.steps)
            type(*form, 0, QLatin1String(step.field), step.value);
        expectCells(form->ClientDataSet1, 0, c.want);
        // Cells alone would not show a step that raised a message on the way. This matters most
        // for the list price of 0, where working out a discount would mean dividing by zero.
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    }
}

// A quantity that is no number is refused with the number reader's message;
// the row keeps its cells.
TEST_P(Product_AddBymoreFromTest, AQuantityThatIsNoNumberIsRefused)
{
    BatchForm form = open({QStringLiteral("P-1")});
    type(*form, 0, QStringLiteral("Product_Num"), "2");
    TKzGrid *grid = form->KzGrid1;
    const QModelIndex num = grid->model()->index(0, grid->model()->columnByField(QStringLiteral("Product_Num")));
    // The model is called directly because type() expects the edit to be accepted. Here false is
    // the right answer, together with exactly one message.
    EXPECT_FALSE(grid->model()->setData(num, QStringLiteral("两个"), Qt::EditRole));
    EXPECT_EQ(messages.errors.size(), 1);
    expectCells(form->ClientDataSet1, 0, {"10", "100", "2", "20"});
}

// The places a typed price keeps are the system option's.
TEST_P(Product_AddBymoreFromTest, TypedPricesKeepTheCurrencysPlaces)
{
    // The option is set before the dialog opens, so the form finds it whenever it reads it.
    option(QStringLiteral("CurrencyDecimals"), QStringLiteral("0"));
    BatchForm form = open({QStringLiteral("P-1")});
    type(*form, 0, QStringLiteral("Product_Num"), "3");
    type(*form, 0, QStringLiteral("Product_Price"), "10.5");
    // With no decimal places 10.5 goes down to 10 and 11.5 below goes up to 12. The two ties
    // together tell rounding to even from rounding up or cutting off. The discount follows the
    // rounded price: 12 against 10 is 120 %, and 3 x 12 is 36.
    expectCells(form->ClientDataSet1, 0, {"10", "100", "3", "30"});
    type(*form, 0, QStringLiteral("Product_Price"), "11.5");
    expectCells(form->ClientDataSet1, 0, {"12", "120", "3", "36"});
}

// Batch mode gives every row one quantity and one discount on OK: 5 x 90 % on
// rows priced 10 and 20 gives 9 and 18, totals 45 and 90.
TEST_P(Product_AddBymoreFromTest, BatchOkPricesEveryRow)
{
    BatchForm form = open({QStringLiteral("P-1"), QStringLiteral("P-2")});
    type(*form, 0, QStringLiteral("Product_Price"), "12"); // the batch starts again from the list price
    form->KzCheckBox1->click();
    form->ed_Num->setText(QStringLiteral("5"));
    form->ed_Agio->setText(QStringLiteral("90"));
    form->Button_OK->click();

    EXPECT_EQ(form->result(), QDialog::Accepted);
    // Had the typed 12 been kept, P-1 would come out at 10.8 with a total of 54. The expected 9
    // and 45 show that the discount is taken from the list price of 10.
    const QMap<QString, QString> want{{QStringLiteral("P-1"), QStringLiteral("9 90 5 45")},
                                      {QStringLiteral("P-2"), QStringLiteral("18 90 5 90")}};
    EXPECT_EQ(chosen(), want);
}

// The batch buttons: a quantity for every row, a discount for every row (not
// rounded: 95 % of 10.25 stays 9.7375), and a quantity that is no number
// changes nothing.
TEST_P(Product_AddBymoreFromTest, BatchButtonsApplyToEveryRow)
{
    BatchForm form = open({QStringLiteral("P-1"), QStringLiteral("P-5")});
    form->KzCheckBox1->click();
    form->ed_Num->setText(QStringLiteral("2"));
    form->bn_Num->click();
    expectCells(form->ClientDataSet1, 0, {"10", "100", "2", "20"});
    expectCells(form->ClientDataSet1, 1, {"10.25", "100", "2", "20.5"});

    // The quantity of 2 set by the other button must survive this one. P-5 then totals 2 x 9.7375
    // = 19.475, so the total is not rounded either.
    form->ed_Agio->setText(QStringLiteral("95"));
    form->bn_Agio->click();
    expectCells(form->ClientDataSet1, 0, {"9.5", "95", "2", "19"});
    expectCells(form->ClientDataSet1, 1, {"9.7375", "95", "2", "19.475"});

    form->ed_Num->setText(QStringLiteral("两个"));
    form->bn_Num->click();
    // The quantity button answers text that is no number with the NumIsEmpty message, whereas OK
    // answers "5x" with NumIsError. The whole list is compared, so a second message would fail
    // too.
    EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("Product_AddForm_NumIsEmpty"))});
    expectCells(form->ClientDataSet1, 0, {"9.5", "95", "2", "19"});
    EXPECT_EQ(target.RecordCount(), 0);
}

// The checks of OK in batch mode: each refuses with its message, the dialog
// stays open and nothing reaches the chosen lines.
TEST_P(Product_AddBymoreFromTest, BatchOkChecksItsBoxes)
{
    // Each case spoils one box and leaves the other valid, so the message names the box at fault.
    // A quantity of blanks counts as empty, and a discount of 0 is refused like a missing one.
    struct Case
    {
        const char *num;
        const char *agio;
        const char *key;
    } cases[] = {
        {"", "90", "Product_AddForm_NumIsEmpty"},   {"   ", "90", "Product_AddForm_NumIsEmpty"},
        {"5x", "90", "Product_AddForm_NumIsError"}, {"5", "", "Product_AddForm_AgioIsError"},
        {"5", "0", "Product_AddForm_AgioIsError"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.num) + "/" + c.agio);
        // The messages gather in the fixture across cases. Without clearing them the comparison
        // with a one-entry list would fail from the second case on.
        messages.errors.clear();
        BatchForm form = open({QStringLiteral("P-1"), QStringLiteral("P-2")});
        form->KzCheckBox1->click();
        form->ed_Num->setText(QString::fromUtf8(c.num));
        form->ed_Agio->setText(QString::fromUtf8(c.agio));
        form->Button_OK->click();
        EXPECT_EQ(messages.errors, QStringList{kzUiText(QLatin1String(c.key))});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(target.RecordCount(), 0);
        // The rows must still be as opened: a refused OK may not have applied the valid box before
        // it found the bad one.
        expectCells(form->ClientDataSet1, 0, {"10", "100", "0", "0"});
    }
    // Blanks around the quantity are taken away.
    BatchForm form = open({QStringLiteral("P-1")});
    // The discount box is left alone and holds 100, so P-1 keeps its list price and 3 x 10 gives
    // 30.
    form->KzCheckBox1->click();
    form->ed_Num->setText(QStringLiteral(" 3 "));
    form->Button_OK->click();
    EXPECT_EQ(chosen(), (QMap<QString, QString>{{QStringLiteral("P-1"), QStringLiteral("10 100 3 30")}}));
}

// A product already among the chosen lines is overwritten by its row here;
// Cancel leaves the chosen lines as they were.
TEST_P(Product_AddBymoreFromTest, OkOverwritesAChosenLineAndCancelAddsNothing)
{
    // The earlier line differs from what the dialog would write in price, discount, quantity and
    // total, so any leftover of it shows. Post is needed to store the appended row.
    target.Append();
    target.FieldByName(QStringLiteral("Product_ID")).setValue(QStringLiteral("P-1"));
    target.FieldByName(QStringLiteral("Product_Price")).setAsCurrency(money("7"));
    target.FieldByName(QStringLiteral("Product_Agio")).setAsCurrency(money("70"));
    target.FieldByName(QStringLiteral("Product_Num")).setAsCurrency(money("1"));
    target.FieldByName(QStringLiteral("Product_Total")).setAsCurrency(money("7"));
    target.Post();
    const QMap<QString, QString> before{{QStringLiteral("P-1"), QStringLiteral("7 70 1 7")}};

    BatchForm cancelled = open({QStringLiteral("P-1"), QStringLiteral("P-2")});
    type(*cancelled, 0, QStringLiteral("Product_Num"), "4");
    // P-2 gets a quantity as well, so a Cancel that wrote anything would show either as a changed
    // P-1 or as a new P-2.
    type(*cancelled, 1, QStringLiteral("Product_Num"), "1");
    cancelled->Button_Cancel->click();
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
    EXPECT_EQ(chosen(), before);

    BatchForm form = open({QStringLiteral("P-1"), QStringLiteral("P-2")});
    type(*form, 0, QStringLiteral("Product_Num"), "4");
    form->Button_OK->click();
    EXPECT_EQ(chosen(), (QMap<QString, QString>{{QStringLiteral("P-1"), QStringLiteral("10 100 4 40")}}));
    // chosen() would fold two lines of P-1 into one, so only the count proves that the line was
    // overwritten and not added a second time.
    EXPECT_EQ(target.RecordCount(), 1);
}

// The history of the current row's product comes once the grid rests on the
// row: reviewed lines of the customer for sales, of the supplier for
// purchases, none for quotations; a double click on it prices the row.
TEST_P(Product_AddBymoreFromTest, HistoryFollowsTheCurrentRow)
{
    // XS-3 is the newest sale of P-1 but not reviewed, so it must stay out and leave two rows. P-2
    // has one sale and one purchase, and P-1 has no purchase; the row counts in the table below
    // follow from this.
    saleLine(QStringLiteral("XS-1"), "2026-11-01", true, QStringLiteral("P-1"), "9", "90");
    saleLine(QStringLiteral("XS-2"), "2026-12-01", true, QStringLiteral("P-1"), "8.5", "85");
    saleLine(QStringLiteral("XS-3"), "2026-12-10", false, QStringLiteral("P-1"), "5", "50");
    saleLine(QStringLiteral("XS-4"), "2026-12-02", true, QStringLiteral("P-2"), "19", "95");
    purchaseLine(QStringLiteral("CG-1"), "2026-10-01", true, QStringLiteral("P-2"), "11");

    struct Case
    {
        TSelect_ProductType kind;
        int p1Rows;
        int p2Rows;
        const char *numberField;
        const char *historyKey;
        const char *numKey;
    } cases[] = {
        {SPTSale, 2, 1, "Sale_Order_SerialNO", "Product_AddForm_History", "SetSale_OrderForm_Product_Num"},
        {SPTSaleback, 2, 1, "Sale_Order_SerialNO", "Product_AddForm_History", "SetSale_OrderForm_Product_Num"},
        {SPTStock, 0, 1, "Stock_SerialNO", "Product_AddForm_History1", "SetStock_OrderForm_Product_Num"},
        {SPTStockback, 0, 1, "Stock_SerialNO", "Product_AddForm_History1", "SetStock_OrderForm_Product_Num"},
        {SPTCustomerQuote, 0, 0, "Sale_Order_SerialNO", "Product_AddForm_History", "SetSale_OrderForm_Product_Num"},
        {SPTProvideQuote, 0, 0, "Stock_SerialNO", "Product_AddForm_History1", "SetStock_OrderForm_Product_Num"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        BatchForm form = open({QStringLiteral("P-1"), QStringLiteral("P-2")}, c.kind);
        EXPECT_EQ(form->GroupBox_History->title(), kzUiText(QLatin1String(c.historyKey)));
        EXPECT_EQ(form->Label_Num->text(), kzUiText(QLatin1String(c.numKey)));
        EXPECT_NE(form->KzGrid2->columnByField(QLatin1String(c.numberField)), nullptr);
        if (c.p1Rows + c.p2Rows == 0) {
            // An empty history is there from the start, so waiting for it would prove nothing. The
            // test lets 150 ms pass instead, longer than the timer's 100 ms, and then looks
            // whether anything came.
            QTest::qWait(150);
            EXPECT_EQ(form->ClientDataSet2.RecordCount(), 0);
            continue;
        }
        EXPECT_TRUE(historyOf(*form, QStringLiteral("P-1"), c.p1Rows));
        // A move starts the wait again; the history then follows the row.
        form->KzGrid1->focusDataRow(1);
        // Checked straight after the move, before the event loop runs again, so the timer cannot
        // have fired yet.
        EXPECT_TRUE(form->Timer1->isActive());
        EXPECT_TRUE(historyOf(*form, QStringLiteral("P-2"), c.p2Rows));
        EXPECT_EQ(form->Timer1->interval(), 100);
    }

    // The newest line shows first; a double click on it prices the row.
    BatchForm form = open({QStringLiteral("P-1")});
    // Both reviewed sales must have arrived before the sort and the pick below, or there would be
    // no current history record to take a price from.
    ASSERT_TRUE(historyOf(*form, QStringLiteral("P-1"), 2));
    type(*form, 0, QStringLiteral("Product_Num"), "2");
    // The data set is put into the order the grid shows, so that First() lands on the line a user
    // sees at the top: XS-2 of December, ahead of XS-1 of November.
    SortLikeGridView(form->ClientDataSet2, *form->KzGrid2);
    form->ClientDataSet2.First();
    EXPECT_EQ(form->ClientDataSet2.FieldByName(QStringLiteral("Sale_Order_SerialNO")).AsString(),
              QStringLiteral("XS-2"));
    // The handler is called directly in place of a double click. It takes price 8.5 and discount
    // 85 from the history's current record and keeps the typed quantity: 2 x 8.5 = 17.
    form->HistoryPick();
    expectCells(form->ClientDataSet1, 0, {"8.5", "85", "2", "17"});
}

// Serial numbers for a row set its quantity to their units and its total to
// price x units; the serial button shows for serial-tracked products only and
// never in batch mode.
TEST_P(Product_AddBymoreFromTest, SerialsSetTheQuantity)
{
    BatchForm form = open({QStringLiteral("P-S"), QStringLiteral("P-1")}, SPTStock);
    // The button's state for a row is settled only after the form's timer has run, hence the wait
    // instead of a plain check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->KzButton1->isVisible(); }));
    form->KzCheckBox1->click();
    EXPECT_FALSE(form->KzButton1->isVisible());
    form->KzCheckBox1->click();
    EXPECT_TRUE(form->KzButton1->isVisible());

    // The handler must be set before the click below, because that click does not return until the
    // serial dialog has closed.
    whenModalShows([](QWidget *modal) {
        auto *serials = qobject_cast<TSetProduct_SerialForm *>(modal);
        if (!serials) {
            ADD_FAILURE() << "not the serial dialog";
            // An unexpected dialog has to be closed here too, or the click that opened it would
            // never return and the test would hang.
            qobject_cast<QDialog *>(modal)->reject();
            return;
        }
        for (const auto &[name, count] : {std::pair{"SN-01", "2"}, std::pair{"SN-02", "1"}}) {
            serials->Edit_Name->setText(QLatin1String(name));
            serials->Edit_Num->setText(QLatin1String(count));
            serials->Button_Add->click();
        }
        serials->KzButton1->click();
    });
    form->KzButton1->click();
    // SN-01 stands for 2 units and SN-02 for 1, so the quantity is 3, not the 2 serials entered,
    // and the total is 3 x 100 = 300.
    expectCells(form->ClientDataSet1, 0, {"100", "100", "3", "300"});
    EXPECT_EQ(text(form->ClientDataSet1, 0, "Product_Serial"), QStringLiteral("SN-01;2,SN-02;1"));

    // On P-1, which has no serials, the button must go. The wait for the timer comes first, as the
    // button follows the row only then.
    form->KzGrid1->focusDataRow(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->Timer1->isActive(); }));
    EXPECT_FALSE(form->KzButton1->isVisible());

    form->Button_OK->click();
    ASSERT_TRUE(target.Locate(QStringLiteral("Product_ID"), QStringLiteral("P-S")));
    EXPECT_EQ(target.FieldByName(QStringLiteral("Product_Serial")).AsString(), QStringLiteral("SN-01;2,SN-02;1"));
    // P-1 never got a quantity, so the serial-tracked product is the only line OK hands over.
    EXPECT_EQ(target.RecordCount(), 1);
}

// Batch mode locks the priced columns of the grid and shows its boxes.
TEST_P(Product_AddBymoreFromTest, BatchModeLocksThePricedColumns)
{
    BatchForm form = open({QStringLiteral("P-1"), QStringLiteral("P-2")});
    // Reads the flags of the grid's first row. The lock belongs to the column as a whole, so one
    // row is enough.
    const auto editable = [&](const char *field) {
        KzGridModel *model = form->KzGrid1->model();
        return bool(model->flags(model->index(0, model->columnByField(QLatin1String(field)))) & Qt::ItemIsEditable);
    };
    // Off, on and off again: the last pass shows that leaving batch mode unlocks the columns and
    // hides the boxes. The box is clicked only when its state differs, since a click toggles it.
    for (bool batch : {false, true, false}) {
        SCOPED_TRACE(batch);
        if (form->KzCheckBox1->isChecked() != batch)
            form->KzCheckBox1->click();
        for (const char *field : {"Product_Price", "Product_Agio", "Product_Num"})
            EXPECT_EQ(editable(field), !batch) << field;
        EXPECT_FALSE(editable("Product_Total"));
        EXPECT_FALSE(editable("Product_Name"));
        for (QWidget *box : {static_cast<QWidget *>(form->ed_Num), static_cast<QWidget *>(form->ed_Agio),
                             static_cast<QWidget *>(form->bn_Num), static_cast<QWidget *>(form->bn_Agio)})
            EXPECT_EQ(box->isVisible(), batch) << box->objectName().toStdString();
    }
    // Nothing was typed in the box, so this is its starting value: no discount until the user
    // gives one.
    EXPECT_EQ(form->ed_Agio->valueText(), QStringLiteral("100"));
}

// Two products chosen at once in the picker of a purchase come here at their
// sales price (the list price of the batch, whatever the kind), and the rows
// with a quantity become the picker's chosen lines.
TEST_P(Product_AddBymoreFromTest, ThePickerHandsSeveralProductsOver)
{
    std::unique_ptr<TSelect_ProductForm, FreeForm> picker(CreateForm<TSelect_ProductForm>());
    picker->SetDefaultStorageID(kBatchStorage);
    picker->Select_ProductType = SPTStock;
    picker->Provide_ID = kSupplier;
    picker->show();
    // The search has to find both P-1 and P-2; if it missed one, the check for two rows in the
    // batch dialog below would fail.
    picker->KzEdit1->setText(QStringLiteral("NO-"));
    picker->KzButton1->click();
    QItemSelectionModel *selection = picker->KzGrid1->view()->selectionModel();
    // The search may leave a row selected. Clearing first makes sure that the two products picked
    // in the loop are the whole selection.
    selection->clearSelection();
    const KzDataSet &listed = *picker->KzGrid1->dataSet();
    for (int row = 0; row < picker->KzGrid1->model()->rowCount(); ++row) {
        // The grid's row is turned into the data set's record before the product is read, while
        // the selection below takes the grid's row. Mixing the two would select other products in
        // a sorted grid.
        const int data = picker->KzGrid1->model()->dataRowOf(row);
        const QString id = text(listed, data, "Product_ID");
        if (id == QStringLiteral("P-1") || id == QStringLiteral("P-2"))
            selection->select(picker->KzGrid1->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The checks inside the handler run only if a dialog appears. Without this flag a picker that
    // opened none would skip them unnoticed.
    bool seen = false;
    whenModalShows([&](QWidget *modal) {
        auto *batch = qobject_cast<TProduct_AddBymoreFrom *>(modal);
        if (!batch || batch->ClientDataSet1.RecordCount() != 2) {
            ADD_FAILURE() << "not the batch dialog with the two products";
            qobject_cast<QDialog *>(modal)->reject();
            return;
        }
        seen = true;
        // The order in which the picker hands the products over is not assumed. p1 is the row of
        // P-1, 0 or 1, and 1 - p1 is the other one.
        const int p1 = text(batch->ClientDataSet1, 0, "Product_ID") == QStringLiteral("P-1") ? 0 : 1;
        // The kind is a purchase, yet the rows show the sales prices 10 and 20 and not the costs 6
        // and 12. The cost travels in its own column, checked next.
        expectCells(batch->ClientDataSet1, p1, {"10", "100", "0", "0"});
        expectCells(batch->ClientDataSet1, 1 - p1, {"20", "100", "0", "0"});
        EXPECT_EQ(text(batch->ClientDataSet1, p1, "Product_Cost"), QStringLiteral("6"));
        type(*batch, p1, QStringLiteral("Product_Num"), "2");
        batch->Button_OK->click();
    });
    picker->Button_Add->click();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    // P-2 was handed over but kept its quantity of 0, so only P-1 comes back. Its cost total is 2
    // x 6 = 12.
    ASSERT_EQ(picker->TargetDataSet.RecordCount(), 1);
    EXPECT_EQ(text(picker->TargetDataSet, 0, "Product_ID"), QStringLiteral("P-1"));
    expectCells(picker->TargetDataSet, 0, {"10", "100", "2", "20"});
    EXPECT_EQ(text(picker->TargetDataSet, 0, "Product_CostTotal"), QStringLiteral("12"));
}

// The dialog as the user sees it, with batch mode off and on.
TEST_P(Product_AddBymoreFromTest, Screens)
{
    // One reviewed sale gives the history grid something to show. The wait for it below keeps the
    // picture from being taken while the grid is still empty.
    saleLine(QStringLiteral("XS-1"), "2026-11-01", true, QStringLiteral("P-1"), "9", "90");
    BatchForm form = open({QStringLiteral("P-1"), QStringLiteral("P-2"), QStringLiteral("P-S")});
    type(*form, 0, QStringLiteral("Product_Num"), "2");
    type(*form, 1, QStringLiteral("Product_Agio"), "95");
    form->KzGrid1->focusDataRow(0);
    ASSERT_TRUE(historyOf(*form, QStringLiteral("P-1"), 1));
    QApplication::processEvents();
    // The name of the current test parameter goes into the file names, so that runs on different
    // databases do not overwrite each other's pictures.
    const QString suffix = QString::fromStdString(testRoadName({GetParam(), 0}));
    kzGrabWidget(form.get(), QStringLiteral("Product_AddBymoreFrom-") + suffix);
    form->KzCheckBox1->click();
    form->ed_Num->setText(QStringLiteral("5"));
    QApplication::processEvents();
    kzGrabWidget(form.get(), QStringLiteral("Product_AddBymoreFrom-batch-") + suffix);
}

// Runs each TEST_P above once for every value the macro lists. Without this line none of them
// would run.
INSTANTIATE_TEST_SUITE_P(Roads, Product_AddBymoreFromTest, PRODUCT_EDITORS_ROADS);

} // namespace
