// The product picker offscreen on both databases: what a warehouse offers
// by type for each kind of document (a sale hides products stocked only
// elsewhere, a purchase offers every stock-kept one, a transfer only
// stock-kept ones), the keyword search with quotes and wildcards, the add
// rules that refuse without pricing anything, removing chosen lines, and what
// OK and Cancel leave the caller.
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeWidget>

#include <set>

#include "StockDialogsFixture.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzProductsServices.h"
#include "client/kit/KzScriptSteps.h"
#include "client/products/Product_Add.h"
#include "client/products/Product_AddBymore.h"
#include "client/products/Product_TypeAttribute.h"
#include "client/products/Select_Product.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

// W-1 is the default warehouse of open(). W-2 holds the stock that a document on W-1 must not be
// offered, so a product's row in one or the other decides most expected lists.
const QString kW1 = QStringLiteral("W-1");
const QString kW2 = QStringLiteral("W-2");

// Seeds one set of types, products and stock rows for each test, then offers helpers that work the
// picker as a user would: open() shows it, choose() picks a type, select() marks grid rows, and
// listed() or ids() read back what a dataset holds. The tests press the form's own buttons and
// compare its SourceDataSet (offered) and TargetDataSet (chosen).
class Select_ProductFormTest : public StockDialogsTest
{
protected:
    void SetUp() override
    {
        StockDialogsTest::SetUp();
        // A skip or a fatal failure in the base SetUp() returns from that function alone, so it
        // has to be asked for here. Otherwise the inserts below would run without a usable
        // database.
        if (IsSkipped() || HasFatalFailure())
            return;
        addStorage(db(), kW1, QStringLiteral("一号仓"));
        addStorage(db(), kW2, QStringLiteral("二号仓"));
        // "1" is the id of the tree's root. T-PC and T-KW hang directly below it and T-NB below
        // T-PC, which gives one parent with a child type to prove that choosing the parent leaves
        // the child's products out.
        addType(QStringLiteral("T-PC"), QStringLiteral("电脑"), QStringLiteral("1"));
        addType(QStringLiteral("T-NB"), QStringLiteral("笔记本"), QStringLiteral("T-PC"));
        addType(QStringLiteral("T-KW"), QStringLiteral("杂项"), QStringLiteral("1"));
        // The computers: kept in W-1, kept only in W-2, never stocked, a
        // service, and a service that has a row in W-2 only.
        product(QStringLiteral("P-HERE"), QStringLiteral("T-PC"), QStringLiteral("台式机"), true);
        product(QStringLiteral("P-ELSE"), QStringLiteral("T-PC"), QStringLiteral("工作站"), true);
        product(QStringLiteral("P-NONE"), QStringLiteral("T-PC"), QStringLiteral("一体机"), true);
        product(QStringLiteral("P-SERV"), QStringLiteral("T-PC"), QStringLiteral("上门安装"), false);
        product(QStringLiteral("P-SERV2"), QStringLiteral("T-PC"), QStringLiteral("延保"), false);
        product(QStringLiteral("P-SUB"), QStringLiteral("T-NB"), QStringLiteral("轻薄本"), true);
        // The amounts differ between the computers, so an expected "P-HERE=5" also proves that the
        // figure came from the right stock row and not from another product's.
        addStock(db(), QStringLiteral("N-1"), QStringLiteral("P-HERE"), kW1, money("5"));
        addStock(db(), QStringLiteral("N-2"), QStringLiteral("P-ELSE"), kW2, money("7"));
        addStock(db(), QStringLiteral("N-3"), QStringLiteral("P-SERV2"), kW2, money("1"));
        addStock(db(), QStringLiteral("N-4"), QStringLiteral("P-SUB"), kW1, money("2"));
        // The keywords' products.
        product(QStringLiteral("K-QUOTE"), QStringLiteral("T-KW"), QStringLiteral("O'Brien 键盘"), true);
        // This name and the next form a pair: the pattern 100% matches both "100%纯铜线" and
        // "1000兆网卡", while a literal percent sign would match the first alone. Neither has a stock
        // row, so a sale on W-1 may still list them.
        product(QStringLiteral("K-PCT"), QStringLiteral("T-KW"), QStringLiteral("100%纯铜线"), true);
        product(QStringLiteral("K-1000"), QStringLiteral("T-KW"), QStringLiteral("1000兆网卡"), true);
        // The same kind of pair for the underscore: as a wildcard it stands for any one character,
        // so A_B finds both this name and "AxB 转接头".
        product(QStringLiteral("K-US"), QStringLiteral("T-KW"), QStringLiteral("A_B 转接头"), true);
        product(QStringLiteral("K-AXB"), QStringLiteral("T-KW"), QStringLiteral("AxB 转接头"), true);
        // Shares O'Brien with K-QUOTE but is stocked in W-2 alone, so one keyword shows both the
        // quote handling and the warehouse rule.
        product(QStringLiteral("K-ELSE"), QStringLiteral("T-KW"), QStringLiteral("O'Brien 鼠标"), true);
        addStock(db(), QStringLiteral("N-5"), QStringLiteral("K-QUOTE"), kW1, money("3"));
        addStock(db(), QStringLiteral("N-6"), QStringLiteral("K-ELSE"), kW2, money("3"));
    }

    void addType(const QString &id, const QString &name, const QString &parent)
    {
        kzInsertRow(db(), QStringLiteral("Product_Type"),
                    {{QStringLiteral("Product_Type_ID"), id},
                     {QStringLiteral("Product_Type_Name"), name},
                     {QStringLiteral("Product_Type_ParentID"), parent}});
    }
    // Cost 80, price 100; the memo carries the id, so a search by memo finds it.
    void product(const QString &id, const QString &type, const QString &name, bool isStorage)
    {
        // The number and the memo are built from the id, so "NO-P-HERE" finds one product by its
        // number, "memo-P-SUB" one by its memo, and plain "NO-" matches all of them.
        kzInsertRow(db(), QStringLiteral("Product"),
                    {{QStringLiteral("Product_ID"), id},
                     {QStringLiteral("Product_Type_ID"), type},
                     {QStringLiteral("Product_Name"), name},
                     {QStringLiteral("Product_SerialNO"), QStringLiteral("NO-") + id},
                     {QStringLiteral("Product_Cost"), QVariant::fromValue(money("80"))},
                     {QStringLiteral("Product_Price"), QVariant::fromValue(money("100"))},
                     {QStringLiteral("Product_IsStorage"), isStorage ? 1 : 0},
                     {QStringLiteral("Product_UseSerial"), 0},
                     {QStringLiteral("Product_Memo"), QStringLiteral("memo-") + id}});
    }

    // Shows the form without running it modally, so the test keeps control and can drive the
    // widgets directly. Warehouse, kind and usedStorage are set after AfterConstruction() and
    // before show(), so the form already has them when it appears. The caller owns the form.
    std::unique_ptr<TSelect_ProductForm> open(TSelect_ProductType kind, bool usedStorage = false,
                                              const QString &storage = kW1)
    {
        auto picker = std::make_unique<TSelect_ProductForm>();
        picker->AfterConstruction();
        picker->SetDefaultStorageID(storage);
        picker->Select_ProductType = kind;
        picker->UsedStorage = usedStorage;
        picker->show();
        return picker;
    }

    static QTreeWidgetItem *node(const TSelect_ProductForm &picker, const QString &typeId)
    {
        // The iterator walks the whole tree, sub-types included, so the root "1" and nested types
        // are found the same way. An unknown id gives null.
        for (QTreeWidgetItemIterator it(picker.KzTreeView1); *it; ++it)
            if (kzTypeId(*it) == typeId)
                return *it;
        return nullptr;
    }
    static void choose(TSelect_ProductForm &picker, const QString &typeId)
    {
        QTreeWidgetItem *item = node(picker, typeId);
        // A fatal assertion leaves this helper only; the calling test runs on with the list as it
        // was and reports its own mismatch too.
        ASSERT_NE(item, nullptr) << typeId.toStdString();
        // Qt signals a change of the current item only when it really changes, so choosing the
        // node that is already current reads nothing again.
        picker.KzTreeView1->setCurrentItem(item);
    }

    // The listed products as "id=amount" ("id=-" for no stock row).
    static std::set<std::string> listed(const KzDataSet &rows)
    {
        // A set ignores row order and folds repeats, so the tests compare what is offered and not
        // how it is sorted.
        std::set<std::string> out;
        const int id = rows.fieldIndex(QStringLiteral("Product_ID"));
        const int amount = rows.fieldIndex(QStringLiteral("Product_Num_Amount"));
        for (int row = 0; row < rows.RecordCount(); ++row) {
            const QVariant value = rows.valueAt(row, amount);
            // Null has to stay apart from zero: null means that the warehouse has no stock row for
            // the product. P-HERE in W-1 becomes "P-HERE=5", P-NONE becomes "P-NONE=-".
            out.insert((rows.valueAt(row, id).toString() + u'='
                        + (value.isNull() ? QStringLiteral("-") : value.value<KzMoney>().toString()))
                           .toStdString());
        }
        return out;
    }
    // For checks where the amount does not matter. It needs just the Product_ID column, so it
    // reads the chosen lines as well as the offered products.
    static std::set<std::string> ids(const KzDataSet &rows)
    {
        std::set<std::string> out;
        for (int row = 0; row < rows.RecordCount(); ++row)
            out.insert(rows.valueAt(row, rows.fieldIndex(QStringLiteral("Product_ID"))).toString().toStdString());
        return out;
    }

    // Selects the listed products of these ids in the product grid.
    static void select(TKzGrid &grid, const QStringList &productIds)
    {
        QItemSelectionModel *selection = grid.view()->selectionModel();
        // Each call replaces the earlier selection. Selecting through the model does not move the
        // current index, which is why tests that add a single product also call Locate() on the
        // source dataset first.
        selection->clearSelection();
        const KzDataSet &rows = *grid.dataSet();
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            // Grid rows and dataset rows are numbered separately, so the id must be read through
            // this mapping. A negative result stands for a grid row without a record and is passed
            // over. Ids that are not listed are ignored silently, so a test that depends on the
            // count has to check it.
            const int data = grid.model()->dataRowOf(row);
            if (data >= 0
                && productIds.contains(rows.valueAt(data, rows.fieldIndex(QStringLiteral("Product_ID"))).toString()))
                selection->select(grid.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // A chosen line, as the line dialog would leave it.
    static void chooseLine(TSelect_ProductForm &picker, const QString &productId, const char *num,
                           const QString &name = QString())
    {
        // Writes straight into the form's target dataset, so no line dialog opens and no product
        // has to be listed, or even exist. Without a name the id serves as one.
        KzDataSet &lines = picker.TargetDataSet;
        lines.Append();
        lines.FieldByName(QStringLiteral("Product_ID")).setAsString(productId);
        lines.FieldByName(QStringLiteral("Product_Name")).setAsString(name.isEmpty() ? productId : name);
        lines.FieldByName(QStringLiteral("Product_Num")).setAsCurrency(money(num));
        lines.FieldByName(QStringLiteral("Product_Price")).setAsCurrency(money("100"));
        // The total has to agree with the fixed price of 100 set above: a quantity of "2" gives
        // 200.
        lines.FieldByName(QStringLiteral("Product_Total")).setAsCurrency(money(num) * 100);
        lines.Post();
        // Clears the pending changes, so the prepared line looks settled and a later ChangeCount()
        // of 0 speaks for the form's own action.
        lines.MergeChangeLog();
    }

    // Counts the dialogs that open meanwhile, closing each as Cancel.
    struct DialogWatch
    {
        // Object names in the order the dialogs were closed. An empty list after a click means
        // that no dialog was met while the click ran.
        QStringList opened;
        QTimer poll;
        DialogWatch()
        {
            // The timer fires only while an event loop runs. A modal dialog started by a click
            // runs its own loop, so the poll reaches it there although the test itself is blocked
            // in click(). The watch must therefore exist before the click.
            poll.setInterval(5);
            QObject::connect(&poll, &QTimer::timeout, [this] {
                // Without a modal widget the pointer is null and qobject_cast passes the null on,
                // so the check simply fails until a dialog is up. Waiting for isVisible() avoids
                // closing one that is still being shown.
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                    dialog && dialog->isVisible()) {
                    opened.append(dialog->objectName());
                    // Ends the dialog's loop, without which an unexpected dialog would hang the
                    // test instead of failing it.
                    dialog->reject();
                }
            });
            poll.start();
        }
    };
};

TEST_P(Select_ProductFormTest, EachKindListsWhatTheWarehouseOffersByType)
{
    struct Case
    {
        const char *what;
        TSelect_ProductType kind;
        bool usedStorage;
        std::set<std::string> expected;
    };
    // Stocked only elsewhere (P-ELSE) is no sale's; a purchase may bring any
    // stock-kept product in; a transfer moves only stock-kept ones. The
    // service with a row elsewhere (P-SERV2) is nobody's; the sub-type's
    // product (P-SUB) is not under its parent.
    const std::set<std::string> saleable{"P-HERE=5", "P-NONE=-", "P-SERV=-"};
    // The expected amounts are those of W-1. P-ELSE has 7 in W-2, so a purchase lists it as
    // "P-ELSE=-". With usedStorage set, the kind makes no difference: the sale and the purchase
    // rows expect the same two products, and P-SERV drops out because it keeps no stock.
    const Case cases[] = {
        {"sale", SPTSale, false, saleable},
        {"customer quotation", SPTCustomerQuote, false, saleable},
        {"sales return", SPTSaleback, false, saleable},
        {"purchase return", SPTStockback, false, saleable},
        {"supplier quotation", SPTProvideQuote, false, saleable},
        {"purchase", SPTStock, false, {"P-HERE=5", "P-NONE=-", "P-SERV=-", "P-ELSE=-"}},
        {"transfer", SPTSale, true, {"P-HERE=5", "P-NONE=-"}},
        {"transfer of a purchase kind", SPTStock, true, {"P-HERE=5", "P-NONE=-"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto picker = open(c.kind, c.usedStorage);
        choose(*picker, QStringLiteral("T-PC"));
        EXPECT_EQ(listed(picker->SourceDataSet), c.expected);
        // The second choice in the same picker shows that a new type replaces the list and does
        // not add to it.
        choose(*picker, QStringLiteral("T-NB"));
        EXPECT_EQ(listed(picker->SourceDataSet), (std::set<std::string>{"P-SUB=2"}));
    }
}

// The mirror image of the sale on W-1: P-HERE is now the one stocked elsewhere and disappears,
// while P-ELSE shows its 7. P-SERV2 appears as well, since its row is in this warehouse.
TEST_P(Select_ProductFormTest, AnotherWarehouseOffersItsOwnStock)
{
    auto picker = open(SPTSale, false, kW2);
    choose(*picker, QStringLiteral("T-PC"));
    EXPECT_EQ(listed(picker->SourceDataSet), (std::set<std::string>{"P-ELSE=7", "P-NONE=-", "P-SERV=-", "P-SERV2=1"}));
}

TEST_P(Select_ProductFormTest, NothingIsListedUntilATypeOrAKeywordNarrowsTheList)
{
    auto picker = open(SPTSale);
    // The dataset is open although it has no rows, so its fields can be used before anything has
    // been chosen.
    ASSERT_TRUE(picker->SourceDataSet.Active());
    EXPECT_EQ(picker->SourceDataSet.RecordCount(), 0);
    // The tree: the root with the two top types, the sub-type below its parent.
    ASSERT_EQ(picker->KzTreeView1->topLevelItemCount(), 1);
    QTreeWidgetItem *root = picker->KzTreeView1->topLevelItem(0);
    EXPECT_EQ(root->text(0), kzUiText(QStringLiteral("ProductManagerForm_All")));
    EXPECT_EQ(root->childCount(), 2);
    EXPECT_EQ(node(*picker, QStringLiteral("T-NB"))->parent(), node(*picker, QStringLiteral("T-PC")));

    // The root reads nothing: the list keeps what it shows.
    choose(*picker, QStringLiteral("1"));
    EXPECT_EQ(picker->SourceDataSet.RecordCount(), 0);
    // Listing the sub-type first makes the next step meaningful: if the root read anything or
    // cleared the list, P-SUB would not be the one product left.
    choose(*picker, QStringLiteral("T-NB"));
    choose(*picker, QStringLiteral("1"));
    EXPECT_EQ(ids(picker->SourceDataSet), (std::set<std::string>{"P-SUB"}));
    // No node at all empties it.
    picker->KzTreeView1->setCurrentItem(nullptr);
    EXPECT_EQ(picker->SourceDataSet.RecordCount(), 0);
}

TEST_P(Select_ProductFormTest, KeywordsMatchAsTypedWithQuotesSafeAndWildcardsKept)
{
    struct Case
    {
        const char *keyword;
        TSelect_ProductType kind;
        bool usedStorage;
        std::set<std::string> expected;
    };
    // The padded, lower-case keyword must find the same product as the plain one, so blanks are
    // trimmed and case is ignored. The "or 1=1" text would list everything if it became part of
    // the statement; as a mere keyword it matches no product. The last case shows that a transfer
    // hides stock held elsewhere even for a purchase kind.
    const Case cases[] = {
        // A quote neither breaks the statement nor changes its meaning; the
        // product kept only in W-2 is no sale's.
        {"O'Brien", SPTSale, false, {"K-QUOTE"}},
        {"  o'brien  ", SPTSale, false, {"K-QUOTE"}},
        {"O'Brien", SPTStock, false, {"K-QUOTE", "K-ELSE"}},
        {"' or 1=1 --", SPTSale, false, {}},
        // % and _ stay wildcards, as in every search box.
        {"100%", SPTSale, false, {"K-PCT", "K-1000"}},
        {"A_B", SPTSale, false, {"K-US", "K-AXB"}},
        // Number, model and memo are searched too, of every type.
        {"NO-P-HERE", SPTSale, false, {"P-HERE"}},
        {"memo-P-SUB", SPTSale, false, {"P-SUB"}},
        // A transfer's search also finds products that keep no stock.
        {"上门", SPTSale, true, {"P-SERV"}},
        {"NO-P-ELSE", SPTStock, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyword);
        // A new picker for each case, with no type chosen, so the result comes from the keyword
        // alone and spans all types.
        auto picker = open(c.kind, c.usedStorage);
        picker->KzEdit1->setText(QString::fromUtf8(c.keyword));
        picker->KzButton1->click();
        // A case that expects no rows would also pass if the search had failed with a message, so
        // the messages are checked before the rows.
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u' ').toStdString();
        EXPECT_EQ(ids(picker->SourceDataSet), c.expected);
    }
}

TEST_P(Select_ProductFormTest, ThePriceColumnShowsTheCostForPurchaseKinds)
{
    const struct
    {
        TSelect_ProductType kind;
        const char *field;
        const char *caption;
    } cases[] = {
        {SPTSale, "Product_Price", "ProductManagerForm_Product_Price"},
        {SPTCustomerQuote, "Product_Price", "ProductManagerForm_Product_Price"},
        {SPTSaleback, "Product_Price", "ProductManagerForm_Product_Price"},
        {SPTStock, "Product_Cost", "ProductManagerForm_Product_Cost"},
        {SPTStockback, "Product_Cost", "ProductManagerForm_Product_Cost"},
        {SPTProvideQuote, "Product_Cost", "ProductManagerForm_Product_Cost"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        // Built without open(), as no warehouse matters here. The kind is still set before show(),
        // and the column is read afterwards.
        auto picker = std::make_unique<TSelect_ProductForm>();
        picker->AfterConstruction();
        picker->Select_ProductType = c.kind;
        picker->show();
        // The column keeps its name whichever field it shows, so it is looked up by that name and
        // then checked for the field and caption behind it.
        const KzGridColumn *price = picker->KzGrid1->column(QStringLiteral("Column_Product_Price"));
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->fieldName, QString::fromLatin1(c.field));
        EXPECT_EQ(price->caption, kzUiText(QString::fromLatin1(c.caption)));
        // Both grids hide the id column, though the datasets behind them still carry the id that
        // the form and these tests work with.
        EXPECT_FALSE(picker->KzGrid1->columnVisible(QStringLiteral("Column_Product_ID")));
        EXPECT_FALSE(picker->cxGrid1->columnVisible(QStringLiteral("Column_Product_ID")));
    }
}

TEST_P(Select_ProductFormTest, AddingAnAlreadyChosenProductAloneDoesNothing)
{
    auto picker = open(SPTSale);
    choose(*picker, QStringLiteral("T-PC"));
    chooseLine(*picker, QStringLiteral("P-HERE"), "2");
    // A single product is prepared twice over: Locate() makes it the current record and select()
    // marks its grid row, so both point at the same product when Add is pressed.
    ASSERT_TRUE(picker->SourceDataSet.Locate(QStringLiteral("Product_ID"), QStringLiteral("P-HERE")));
    select(*picker->KzGrid1, {QStringLiteral("P-HERE")});
    DialogWatch watch;
    picker->Button_Add->click();
    EXPECT_TRUE(watch.opened.isEmpty()) << watch.opened.join(u' ').toStdString();
    EXPECT_TRUE(messages.errors.isEmpty());
    ASSERT_EQ(picker->TargetDataSet.RecordCount(), 1);
    // The line still has its quantity of 2: the second Add neither raised it nor appended another
    // line.
    EXPECT_EQ(picker->TargetDataSet.FieldByName(QStringLiteral("Product_Num")).AsCurrency(), money("2"));
}

TEST_P(Select_ProductFormTest, AddingAProductAloneOpensTheLineDialogForIt)
{
    auto picker = open(SPTStock);
    picker->Cust_ID = QStringLiteral("C-1");
    picker->Provide_ID = QStringLiteral("S-1");
    choose(*picker, QStringLiteral("T-PC"));
    ASSERT_TRUE(picker->SourceDataSet.Locate(QStringLiteral("Product_ID"), QStringLiteral("P-NONE")));
    select(*picker->KzGrid1, {QStringLiteral("P-NONE")});
    // The expectations inside the handler run only if the dialog appears, so this flag is what
    // fails the test when none does.
    bool seen = false;
    // Armed before the click because click() does not return until the dialog has closed. The
    // captured references stay valid, since the handler runs inside that call.
    whenModalShowsOnce<TProduct_AddForm>([&](TProduct_AddForm *dialog) {
        seen = true;
        EXPECT_EQ(dialog->Product_ID, QStringLiteral("P-NONE"));
        EXPECT_EQ(dialog->Select_ProductType, SPTStock);
        EXPECT_EQ(dialog->Cust_ID, QStringLiteral("C-1"));
        EXPECT_EQ(dialog->Provide_ID, QStringLiteral("S-1"));
        EXPECT_EQ(dialog->Product_Storage_ID, kW1);
        EXPECT_EQ(dialog->Product_Agio, KzMoney::fromInteger(-1)); // a new line
        dialog->reject();
    });
    picker->Button_Add->click();
    EXPECT_TRUE(seen);
    // Cancelled: nothing chosen.
    EXPECT_EQ(picker->TargetDataSet.RecordCount(), 0);
}

// In the line dialog: the quantity, the price when given, then OK.
void priceLine(const char *qty, const char *price = nullptr)
{
    // This only arms the handler, so it must come right before the action that opens the line
    // dialog. The pointers are captured as they are and have to stay valid until then, which
    // string literals do. The script actions return an empty text on success, so a failure prints
    // its reason.
    whenModalShowsOnce<TProduct_AddForm>([qty, price](TProduct_AddForm *dialog) {
        EXPECT_EQ(KzScriptActions::typeInto(*dialog, QStringLiteral("KzEdit1"), QString::fromLatin1(qty)), QString());
        if (price) {
            EXPECT_EQ(KzScriptActions::typeInto(*dialog, QStringLiteral("cxCurrencyEdit5"), QString::fromLatin1(price)),
                      QString());
        }
        EXPECT_EQ(KzScriptActions::press(*dialog, QStringLiteral("KzButton1")), QString());
    });
}

TEST_P(Select_ProductFormTest, ALinePricedInTheLineDialogIsChosenAndPricedAgainByEditing)
{
    struct Case
    {
        const char *what;
        TSelect_ProductType kind;
        const char *qty;
        const char *price;
        // Price, quantity, total, discount, cost total.
        const char *expected[5];
        const char *edited[5]; // after the quantity became 3
    };
    // In the sale, 2 x 10.12 = 20.24 and 3 x 10.12 = 30.36, while the cost total follows the cost
    // of 80: 160, then 240. In the purchase the discount reads 100 at a price of 80, so it is not
    // measured against the list price of 100.
    const Case cases[] = {
        // 10.125 keeps two decimals, ties to even; the discount is of the
        // list price 100.
        {"sale at a typed price",
         SPTSale,
         "2",
         "10.125",
         {"10.12", "2", "20.24", "10.12", "160"},
         {"10.12", "3", "30.36", "10.12", "240"}},
        // A purchase starts from the cost.
        {"purchase at the cost",
         SPTStock,
         "2",
         nullptr,
         {"80", "2", "160", "100", "160"},
         {"80", "3", "240", "100", "240"}},
    };
    // The field order here must match the order of the expected arrays, since the two lists are
    // compared position by position.
    const auto line = [](const KzDataSet &lines) {
        QStringList values;
        for (const char *field : {"Product_Price", "Product_Num", "Product_Total", "Product_Agio", "Product_CostTotal"})
            values << lines.FieldByName(QString::fromLatin1(field)).AsCurrency().toString();
        return values;
    };
    // Taking the array by reference keeps its length of five in the type, so an array of another
    // size would not compile.
    const auto strings = [](const char *const(&values)[5]) {
        QStringList out;
        for (const char *v : values)
            out << QString::fromLatin1(v);
        return out;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto picker = open(c.kind);
        choose(*picker, QStringLiteral("T-PC"));
        ASSERT_TRUE(picker->SourceDataSet.Locate(QStringLiteral("Product_ID"), QStringLiteral("P-HERE")));
        select(*picker->KzGrid1, {QStringLiteral("P-HERE")});
        priceLine(c.qty, c.price);
        picker->Button_Add->click();
        EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u' ').toStdString();
        KzDataSet &lines = picker->TargetDataSet;
        ASSERT_EQ(lines.RecordCount(), 1);
        EXPECT_EQ(line(lines), strings(c.expected));
        EXPECT_EQ(lines.FieldByName(QStringLiteral("Product_Name")).AsString(), QStringLiteral("台式机"));
        EXPECT_EQ(lines.FieldByName(QStringLiteral("Product_SerialNO")).AsString(), QStringLiteral("NO-P-HERE"));
        EXPECT_EQ(lines.FieldByName(QStringLiteral("Product_Type_Name")).AsString(), QStringLiteral("电脑"));
        EXPECT_EQ(lines.FieldByName(QStringLiteral("Product_Cost")).AsCurrency(), money("80"));
        // The chosen line carries no pending change, so nothing about it is left to be saved or
        // undone in the target dataset.
        EXPECT_EQ(lines.ChangeCount(), 0);

        // No price is typed this time, so the edit has to start from the line's own price. If it
        // fell back to the list price, the sale's total would be 300 and not 30.36.
        priceLine("3");
        picker->Product_Edit();
        ASSERT_EQ(lines.RecordCount(), 1);
        EXPECT_EQ(line(lines), strings(c.edited));
    }
}

TEST_P(Select_ProductFormTest, SeveralProductsWithOneLackingAStockRowAreAllRefused)
{
    // Each pair has one product with a row in W-1 (P-HERE) and one without, placed both first and
    // second, so the refusal cannot depend on the order of the selection.
    const struct
    {
        TSelect_ProductType kind;
        QStringList chosen;
    } cases[] = {
        {SPTSale, {QStringLiteral("P-HERE"), QStringLiteral("P-NONE")}},
        {SPTSale, {QStringLiteral("P-SERV"), QStringLiteral("P-HERE")}},
        // Also on a purchase, where the product would come into the warehouse.
        {SPTStock, {QStringLiteral("P-HERE"), QStringLiteral("P-ELSE")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen.join(u',').toStdString());
        // The message list is shared by all cases, and the check below expects exactly one
        // message.
        messages.errors.clear();
        auto picker = open(c.kind);
        choose(*picker, QStringLiteral("T-PC"));
        select(*picker->KzGrid1, c.chosen);
        // select() skips ids that are not listed, and a single selected product would take the
        // other path through the line dialog, so the count is made certain first.
        ASSERT_EQ(picker->KzGrid1->selectedDataRows().size(), 2);
        DialogWatch watch;
        picker->Button_Add->click();
        EXPECT_TRUE(watch.opened.isEmpty()) << watch.opened.join(u' ').toStdString();
        EXPECT_EQ(messages.errors, QStringList{kzUiText(QStringLiteral("Product_AddForm_NumIsEmpty"))});
        EXPECT_EQ(picker->TargetDataSet.RecordCount(), 0);
    }
}

TEST_P(Select_ProductFormTest, SeveralProductsWithStockGoToTheBatchDialog)
{
    auto picker = open(SPTSale);
    picker->Cust_ID = QStringLiteral("C-1");
    KzDataSet *seenTarget = nullptr;
    QString seenStorage;
    whenModalShowsOnce<TProduct_AddBymoreFrom>([&](TProduct_AddBymoreFrom *dialog) {
        // Kept as an address and compared after the dialog is gone. It must be the picker's own
        // dataset, so that lines the batch dialog adds land among the chosen ones without being
        // copied.
        seenTarget = dialog->TargetData;
        seenStorage = dialog->StorageID;
        EXPECT_EQ(dialog->Cust_ID, QStringLiteral("C-1"));
        EXPECT_EQ(dialog->Select_ProductType, SPTSale);
        dialog->reject();
    });
    // Both have a stock row in W-1; the search lists them of two types.
    picker->KzEdit1->setText(QStringLiteral("NO-"));
    // The keyword search is used because a type node lists one type at a time, and K-QUOTE and
    // P-SUB belong to different types.
    picker->KzButton1->click();
    select(*picker->KzGrid1, {QStringLiteral("K-QUOTE"), QStringLiteral("P-SUB")});
    picker->Button_Add->click();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u' ').toStdString();
    EXPECT_EQ(seenTarget, &picker->TargetDataSet);
    EXPECT_EQ(seenStorage, kW1);
}

TEST_P(Select_ProductFormTest, RemovingTakesTheSelectedChosenLines)
{
    auto picker = open(SPTSale);
    // These ids have no product behind them, so removal is shown to depend on the chosen lines
    // alone.
    for (const char *id : {"L-1", "L-2", "L-3", "L-4"})
        chooseLine(*picker, QString::fromLatin1(id), "1");
    select(*picker->cxGrid1, {QStringLiteral("L-1"), QStringLiteral("L-3")});
    picker->Button_Delete->click();
    EXPECT_EQ(ids(picker->TargetDataSet), (std::set<std::string>{"L-2", "L-4"}));
    // One selected: that line goes.
    picker->cxGrid1->focusDataRow(1);
    select(*picker->cxGrid1, {QStringLiteral("L-4")});
    picker->Button_Delete->click();
    EXPECT_EQ(ids(picker->TargetDataSet), (std::set<std::string>{"L-2"}));
    EXPECT_EQ(picker->TargetDataSet.ChangeCount(), 0);
}

TEST_P(Select_ProductFormTest, EditingALineOfAProductNotListedDoesNothing)
{
    auto picker = open(SPTSale);
    chooseLine(*picker, QStringLiteral("P-HERE"), "2");
    // Nothing has been chosen in the tree yet, so the source list is empty and the product of the
    // current line cannot be found there.
    DialogWatch watch;
    picker->Product_Edit(); // the list is empty
    EXPECT_TRUE(watch.opened.isEmpty());
    choose(*picker, QStringLiteral("T-PC"));
    bool seen = false;
    // From here a dialog is expected. Left running, the watch could reject it before the handler
    // below has made its checks.
    watch.poll.stop();
    whenModalShowsOnce<TProduct_AddForm>([&](TProduct_AddForm *dialog) {
        seen = true;
        EXPECT_EQ(dialog->Product_ID, QStringLiteral("P-HERE"));
        EXPECT_EQ(dialog->Product_Price, money("100"));
        EXPECT_EQ(dialog->Product_Storage_ID, kW1);
        dialog->reject();
    });
    picker->Product_Edit();
    EXPECT_TRUE(seen);
    // The handler rejected the dialog, so the line keeps the quantity it had.
    EXPECT_EQ(picker->TargetDataSet.FieldByName(QStringLiteral("Product_Num")).AsCurrency(), money("2"));
}

TEST_P(Select_ProductFormTest, TheCallerGetsTheChosenLinesAfterOkAndNoneAfterCancel)
{
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        KzProductPickRequest request;
        request.Kind = SPTSaleback;
        request.DefaultStorageID = kW1;
        request.Cust_ID = QStringLiteral("C-9");
        // The form is created inside kzSelectProducts(), so this handler is the one place to see
        // that each value of the request reached it. Both lines are chosen before either button is
        // pressed; the empty result after Cancel thus means that they were dropped.
        whenModalShowsOnce<TSelect_ProductForm>([&](TSelect_ProductForm *picker) {
            EXPECT_EQ(picker->DefaultStorageID(), kW1);
            EXPECT_EQ(picker->Select_ProductType, SPTSaleback);
            EXPECT_EQ(picker->Cust_ID, QStringLiteral("C-9"));
            chooseLine(*picker, QStringLiteral("P-HERE"), "2");
            chooseLine(*picker, QStringLiteral("P-NONE"), "3");
            (ok ? picker->KzButton2 : picker->KzButton3)->click();
        });
        KzDataSet lines;
        EXPECT_EQ(kzSelectProducts(request, lines), ok);
        // The caller's dataset goes in unopened and comes back open with its fields in both
        // outcomes, so a caller may read it after Cancel too and finds no rows.
        ASSERT_TRUE(lines.Active());
        EXPECT_NE(lines.FindField(QStringLiteral("Product_Serial")), nullptr);
        EXPECT_EQ(ids(lines), ok ? (std::set<std::string>{"P-HERE", "P-NONE"}) : std::set<std::string>{});
    }
}

TEST_P(Select_ProductFormTest, Screenshot)
{
    // The two databases would otherwise write to the same picture name, the later one replacing
    // the earlier.
    const QString suffix = GetParam() == TestRoad::LocalSqlite ? QString() : QStringLiteral("-pg");
    auto picker = open(SPTSale);
    choose(*picker, QStringLiteral("T-PC"));
    chooseLine(*picker, QStringLiteral("P-HERE"), "2", QStringLiteral("台式机"));
    chooseLine(*picker, QStringLiteral("P-SERV"), "1", QStringLiteral("上门安装"));
    // Typed but not searched for, so the picture shows a filled search box above the list of the
    // chosen type.
    picker->KzEdit1->setText(QStringLiteral("台式"));
    kzGrabWidget(picker.get(), QStringLiteral("Select_ProductForm") + suffix);
}

// Runs each test above once per database, with the road's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Roads, Select_ProductFormTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
