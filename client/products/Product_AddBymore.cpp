/*
 * Lets the user price several chosen products together in one grid and hands the priced rows to
 * the caller's `TargetData`. `AppendProduct` fills `ClientDataSet1`; after that, cell edits, a
 * picked history price, serial numbers and the batch boxes take the same path: `currentRow` reads
 * the row, a pricing rule changes it, `writeRow` puts it back. Moving in the grid starts `Timer1`,
 * which reads the history of the current product into `ClientDataSet2`. The caller sets the kind
 * of document, the party and the target before showing, since `FormShow` builds the history view
 * from the kind. `DoAction` copies the rows that have a quantity and closes the dialog.
 */
#include "client/products/Product_AddBymore.h"
#include "client/kit/KzGridCommands.h"

#include <QDoubleValidator>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzLinePrices.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/ProductLineHistory.h"
#include "client/products/SetProduct_Serial.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "client/widgets/SetGridForm.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

const QString kId = QStringLiteral("Product_ID");
const QString kPrice = QStringLiteral("Product_Price");
const QString kAgio = QStringLiteral("Product_Agio");
const QString kNum = QStringLiteral("Product_Num");
const QString kTotal = QStringLiteral("Product_Total");
const QString kCost = QStringLiteral("Product_Cost");
const QString kCostTotal = QStringLiteral("Product_CostTotal");
const QString kSerial = QStringLiteral("Product_Serial");
const QString kAddBymoreUseSerial = QStringLiteral("Product_UseSerial");
const QString kPercent = QStringLiteral("0.0000%");

// The fields a chosen product brings from the product list; its quantity,
// total, discount and cost total start afresh.
const char *const kProductFields[] = {
    "Product_ID",          "Product_SerialNO",    "Product_Name",        "Product_Type_Name",   "Product_Spec",
    "Product_Unit",        "Product_TextCustom1", "Product_TextCustom2", "Product_TextCustom3", "Product_TextCustom4",
    "Product_TextCustom5", "Product_TextCustom6", "Product_Select1",     "Product_Select2",     "Product_Select3",
    "Product_Price",       "Product_UseSerial",   "Product_Memo",        "Product_Num_Amount",  "Product_IsStorage",
    "Product_Cost"};

// The product grid: the columns the user prices in are the editable ones.
struct ProductColumn
{
    const char *field;
    // A key for `kzUiText`; the columns are created without captions and `InitUI` fills them in.
    const char *captionKey;
    KzGridEditor editor;
    bool editable;
    int width;
};
const ProductColumn kProductColumns[] = {
    {"Product_Name", "ProductManagerForm_Product_Name", KzGridEditor::Text, false, 150},
    {"Product_Type_Name", "ProductManagerForm_Product_Type_Name", KzGridEditor::Text, false, 90},
    {"Product_Spec", "ProductManagerForm_Product_Spec", KzGridEditor::Text, false, 90},
    {"Product_Unit", "ProductManagerForm_Product_Unit", KzGridEditor::Text, false, 50},
    {"Product_Num_Amount", "ProductManagerForm_Product_Num_Amount", KzGridEditor::Text, false, 76},
    {"Product_Price", "Product_AddForm_SourcePrice", KzGridEditor::Money, true, 80},
    {"Product_Agio", "Product_AddForm_Agio", KzGridEditor::Money, true, 80},
    // A quantity is a number, not money: no currency sign.
    {"Product_Num", "Product_AddForm_Num", KzGridEditor::Text, true, 60},
    {"Product_Total", "Product_AddForm_Total", KzGridEditor::Money, false, 90},
    {"Product_IsStorage", "Product_AddForm_IsStorage", KzGridEditor::Check, false, 74},
};
// These are the columns marked editable in `kProductColumns`. The two lists must agree, because
// leaving batch mode makes exactly these columns writable again.
const char *const kPricedFields[] = {"Product_Price", "Product_Agio", "Product_Num"};

// The history views: the order's number and date, then the line's money,
// each with its caption in the sale view and in the purchase view.
struct HistoryColumn
{
    const char *saleField;
    const char *purchaseField;
    // The two keys are looked up through `kzUiText` when the columns are built, unlike the product
    // grid's captions, which `InitUI` sets.
    const char *saleKey;
    const char *purchaseKey;
};
const HistoryColumn kHistoryColumns[] = {
    {"Sale_Order_SerialNO", "Stock_SerialNO", "Sale_Order_SerialNO", "Stock_Order_SerialNO"},
    {"Sale_Order_Date", "Stock_Date", "Sale_Order_Date", "Stock_Order_Date"},
    {"Product_Price", "Product_Price", "SetSale_OrderForm_Product_Price", "SetStock_OrderForm_Product_Price"},
    {"Product_Agio", "Product_Agio", "SetSale_OrderForm_Product_Agio", "SetStock_OrderForm_Product_Agio"},
    {"Product_Num", "Product_Num", "SetSale_OrderForm_Product_Num", "SetStock_OrderForm_Product_Num"},
    {"Product_Total", "Product_Total", "SetSale_OrderForm_Product_Total", "SetStock_OrderForm_Product_Total"},
};
// This and the next constant are positions in `kHistoryColumns`: row 1 is the date the view sorts
// by, and the line's figures start at row 2. Reordering that table means changing them too.
constexpr int kHistoryDateColumn = 1;
constexpr int kHistoryMoneyFrom = 2;

// Keeps an empty field apart from a zero: null gives no value. Callers that want zero instead add
// `value_or`.
std::optional<KzMoney> productAddBymoreMoneyOf(const KzField &field)
{
    if (field.IsNull())
        return std::nullopt;
    return field.AsCurrency();
}

// The way back from `productAddBymoreMoneyOf`: no value clears the field to null rather than
// writing 0.
void setMoney(KzField &field, std::optional<KzMoney> value)
{
    if (value)
        field.setAsCurrency(*value);
    else
        field.Clear();
}

// Columns are created by field but addressed by name, so Product_Price is reached as
// Column_Product_Price. The width, caption, read-only and sorting calls here depend on this
// prefix.
QString columnName(const QString &field)
{
    return QStringLiteral("Column_") + field;
}

// Falls back to 2 decimals when the client module or its options do not exist, so the form can be
// built without them.
int productAddBymoreCurrencyDecimals()
{
    return DM_ClientForm && DM_ClientForm->SystemOptions() ? DM_ClientForm->SystemOptions()->CurrencyDecimals : 2;
}

} // namespace

// The order matters: the datasets get their columns before the data sources and grids are
// attached, and the controls exist before the layout, the connections and `InitUI` use them.
TProduct_AddBymoreFrom::TProduct_AddBymoreFrom(QWidget *AOwner)
    : TSetForm(AOwner), m_pricing(productAddBymoreCurrencyDecimals())
{
    setObjectName(QStringLiteral("Product_AddBymoreFrom"));
    ClientDataSet1.setName(QStringLiteral("ClientDataSet1"));
    ClientDataSet2.setName(QStringLiteral("ClientDataSet2"));
    // Both start empty with the chosen lines' columns, so that a priced row
    // goes into the picker's lines field by field.
    const KzDataPacket lines = DM_DataAccessForm->GetData(QStringLiteral("Select_ProductForm_SelectedList"), {}, {});
    ClientDataSet1.setData(lines);
    ClientDataSet2.setData(lines);
    // A row added other than through AppendProduct keeps the price it was
    // first posted with as its list price.
    ClientDataSet1.AfterPost = [this](KzDataSet &) { rememberListPrice(); };
    DataSource1 = new KzDataSource(&ClientDataSet1, this);
    DataSource2 = new KzDataSource(&ClientDataSet2, this);

    createGrids();

    KzCheckBox1 = new TKzCheckBox(this);
    KzCheckBox1->setObjectName(QStringLiteral("KzCheckBox1"));
    Label_Num = new QLabel(this);
    Label_Num->setObjectName(QStringLiteral("Label_Num"));
    ed_Num = new TKzEdit(this);
    ed_Num->setObjectName(QStringLiteral("ed_Num"));
    ed_Num->setMaximumWidth(90);
    Label_Num->setBuddy(ed_Num);
    bn_Num = new QPushButton(this);
    bn_Num->setObjectName(QStringLiteral("bn_Num"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter in a box could
    // then click it. The other buttons here are set the same way.
    bn_Num->setAutoDefault(false);
    Label_Agio = new QLabel(this);
    Label_Agio->setObjectName(QStringLiteral("Label_Agio"));
    ed_Agio = new TKzDBCurrencyEdit(this);
    ed_Agio->setObjectName(QStringLiteral("ed_Agio"));
    // Four places, the same as the validator below; change the two together.
    ed_Agio->DecimalPlaces = 4;
    ed_Agio->DisplayFormat = kPercent;
    // A discount is never below 0; more than four places would not be kept.
    auto *atLeastZero = new QDoubleValidator(0.0, std::numeric_limits<double>::max(), 4, ed_Agio);
    // Standard notation refuses exponents such as 1e2.
    atLeastZero->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes the point the decimal sign whatever the system's regional settings are.
    atLeastZero->setLocale(QLocale::c());
    ed_Agio->setValidator(atLeastZero);
    // A starting value that passes the discount check in `DoAction`, so a batch needs only a
    // quantity typed.
    ed_Agio->setText(QStringLiteral("100"));
    ed_Agio->setMaximumWidth(110);
    Label_Agio->setBuddy(ed_Agio);
    bn_Agio = new QPushButton(this);
    bn_Agio->setObjectName(QStringLiteral("bn_Agio"));
    bn_Agio->setAutoDefault(false);

    KzButton1 = new QPushButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    KzButton1->setAutoDefault(false);
    // Stays hidden until `updateSerialButton` finds a current row whose product uses serial
    // numbers.
    KzButton1->setVisible(false);
    Button_OK = new QPushButton(this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setAutoDefault(false);
    Button_Cancel = new QPushButton(this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    Button_Cancel->setAutoDefault(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // With a single shot of 100 ms, moves at 0, 60 and 120 ms lead to one history read at about
    // 220 ms instead of three.
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);

    using namespace KzLayouting;
    Column{
        stretch(KzGrid1, 3),
        Row{KzCheckBox1, Space{12}, Label_Num, ed_Num, bn_Num, Space{12}, Label_Agio, ed_Agio, bn_Agio, Stretch{}},
        stretch(group(GroupBox_History, Column{KzGrid2}), 2),
        Row{KzButton1, Stretch{}, Button_OK, Button_Cancel},
    }
        .attachTo(this);

    connect(KzCheckBox1, &QCheckBox::toggled, this, [this] { KzCheckBox1Click(); });
    kzConnectCommand(bn_Num, &QPushButton::clicked, this, [this] { bn_NumClick(); });
    kzConnectCommand(bn_Agio, &QPushButton::clicked, this, [this] { bn_AgioClick(); });
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    kzConnectCommand(Button_OK, &QPushButton::clicked, this, [this] { DoAction(); });
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    kzConnectCommand(KzGrid2, &TKzGrid::doubleClicked, this, [this] { HistoryPick(); });
    kzConnectCommand(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Every move restarts the wait: the history is read once the grid rests.
    connect(DataSource1, &KzDataSource::currentChanged, Timer1, qOverload<>(&QTimer::start));

    // Called from a constructor, this runs the version of this class even if a derived class
    // overrides it. It needs the grid columns and the popup menu to exist already.
    InitUI();
    // The box starts unticked and no `toggled` signal comes for that, so the call is made by hand
    // to hide the batch controls and open the priced columns.
    KzCheckBox1Click();
}

// Builds both grids before the constructor lays them out. The product grid's columns are fixed
// from here on, while the history columns made at the end are replaced in `FormShow`.
void TProduct_AddBymoreFrom::createGrids()
{
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setViewName(QStringLiteral("KzGrid1DBTableView1"));
    for (const ProductColumn &c : kProductColumns) {
        const QString field = QString::fromLatin1(c.field);
        KzGrid1->addColumn(field, QString(), c.editor).readOnly = !c.editable;
        KzGrid1->setColumnWidth(columnName(field), c.width);
    }
    KzGrid1->columnByField(kAgio)->displayFormat = kPercent;
    // Cells show the percent sign, but the editor works on the bare number with four places.
    KzGrid1->columnByField(kAgio)->editFormat = QStringLiteral("0.0000");
    KzGrid1->setDataSource(DataSource1);
    KzGrid1->setNewItemRowVisible(false);
    KzGrid1->setNavigatorVisible(false);
    // The dialog keeps the size it opens with: wide enough for every column.
    KzGrid1->setMinimumSize(870, 220);
    // The column is captured by reference and is valid only while this callback runs, so the work
    // must not be put off to a later event.
    KzGrid1->OnEditValueChanged() = [this](const KzGridColumn &column, const QVariant &) {
        kzRunCommand([this, &column] { cellEdited(column); });
    };
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_commands.create<TProduct_AddBymoreFrom>(this, {{.name = "SetGridView", .run = [this] { SetGridUI(KzGrid1); }}});
    // `InitUI` captions the first action of this menu as the column chooser, so that command has
    // to stay first.
    PopupMenu1->addActions(m_commands.actions());
    kzAttachGridMenu(KzGrid1, PopupMenu1);

    GroupBox_History = new QGroupBox(this);
    GroupBox_History->setObjectName(QStringLiteral("GroupBox_History"));
    KzGrid2 = new TKzGrid(GroupBox_History);
    KzGrid2->setObjectName(QStringLiteral("KzGrid2"));
    KzGrid2->setDataSource(DataSource2);
    KzGrid2->setNewItemRowVisible(false);
    KzGrid2->setNavigatorVisible(false);
    KzGrid2->setCellSelect(false);
    KzGrid2->setMinimumHeight(150);
    createHistoryColumns();
}

// Runs in the constructor with the kind the form starts with and again in `FormShow` with the
// caller's kind, which is why it first empties the grid. It also sets `m_saleHistory`, which
// `FormShow` reads for its captions.
void TProduct_AddBymoreFrom::createHistoryColumns()
{
    // One of the two views shows: the sale orders' or the purchases'.
    while (KzGrid2->columnCount() > 0)
        KzGrid2->removeColumn(KzGrid2->columnAt(0).name);
    m_saleHistory = kzShowsSaleHistory(Select_ProductType);
    KzGrid2->setViewName(m_saleHistory ? QStringLiteral("SaleOrderView") : QStringLiteral("StockOrderView"));
    for (int i = 0; i < int(std::size(kHistoryColumns)); ++i) {
        const HistoryColumn &c = kHistoryColumns[i];
        const QString field = QString::fromLatin1(m_saleHistory ? c.saleField : c.purchaseField);
        // Product_Num is past the money limit but is a quantity. So the date (row 1) and
        // Product_Num (row 4) get text columns, and Product_Total (row 5) a money column.
        const bool money = i >= kHistoryMoneyFrom && field != kNum;
        KzGrid2->addColumn(field, kzUiText(QString::fromLatin1(m_saleHistory ? c.saleKey : c.purchaseKey)),
                           money ? KzGridEditor::Money : KzGridEditor::Text);
        KzGrid2->setColumnWidth(columnName(field), i < kHistoryMoneyFrom ? 110 : 80);
    }
    KzGrid2->columnByField(kAgio)->displayFormat = kPercent;
    KzGrid2->setAllReadOnly(true);
    // The newest line first.
    const HistoryColumn &date = kHistoryColumns[kHistoryDateColumn];
    KzGrid2->setSorting({{columnName(QString::fromLatin1(m_saleHistory ? date.saleField : date.purchaseField)), true}});
}

// Sets the texts that do not depend on the kind of document. The quantity label and the history
// title do depend on it and wait for `FormShow`.
void TProduct_AddBymoreFrom::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Product_AddForm_Caption")));
    for (const ProductColumn &c : kProductColumns)
        KzGrid1->setColumnCaption(columnName(QString::fromLatin1(c.field)),
                                  kzUiText(QString::fromLatin1(c.captionKey)));
    KzButton1->setText(kzUiText(QStringLiteral("Product_AddForm_Product_Serial")));
    const QString batch = kzUiText(QStringLiteral("Product_AddForm_BatchEdit"));
    KzCheckBox1->setText(batch);
    bn_Num->setText(batch);
    bn_Agio->setText(batch);
    Label_Agio->setText(kzUiText(QStringLiteral("Product_AddForm_Agio")));
    Button_OK->setText(kzUiText(QStringLiteral("Product_AddBymoreFrom_Button_OK")));
    Button_Cancel->setText(kzUiText(QStringLiteral("Product_AddBymoreFrom_Button_Cancel")));
    PopupMenu1->actions().constFirst()->setText(kzUiText(QStringLiteral("MainForm_ShowColumn")));
}

void TProduct_AddBymoreFrom::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    // The kind is known only now: the history view and its captions follow it.
    createHistoryColumns();
    Label_Num->setText(kzUiText(m_saleHistory ? QStringLiteral("SetSale_OrderForm_Product_Num")
                                              : QStringLiteral("SetStock_OrderForm_Product_Num")));
    GroupBox_History->setTitle(kzUiText(m_saleHistory ? QStringLiteral("Product_AddForm_History")
                                                      : QStringLiteral("Product_AddForm_History1")));
    // Reads the history of the first current row too, even if the user does not move in the grid.
    Timer1->start();
}

// Only the product grid's layout is loaded and saved; the history columns are rebuilt at every
// show. Without the client module the layout step is left out.
void TProduct_AddBymoreFrom::RestoreUI()
{
    TSetForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1});
}

void TProduct_AddBymoreFrom::StoreUI()
{
    TSetForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1});
}

// Adds one product as a new, posted row. Fields that `Products` lacks are skipped, so lists with
// fewer columns can be passed. The pricing rule `added` then gives price, discount, quantity and
// total their starting values from the product's price, with a null price counted as zero.
void TProduct_AddBymoreFrom::AppendProduct(const KzDataSet &Products)
{
    ClientDataSet1.Append();
    for (const char *name : kProductFields) {
        const KzField *from = Products.FindField(QString::fromLatin1(name));
        if (from)
            ClientDataSet1.FieldByName(QString::fromLatin1(name)).setValue(from->Value());
    }
    const KzPricedRow row =
        KzProductRowsPricing::added(productAddBymoreMoneyOf(ClientDataSet1.FieldByName(kPrice)).value_or(KzMoney()));
    writeRow(row);
    ClientDataSet1.FieldByName(kCostTotal).setAsCurrency(KzMoney());
    // Has to come before `Post`: the `AfterPost` hook stores a list price only for an unknown
    // product, so the one recorded here stands. Appending the same Product_ID again replaces the
    // entry.
    m_listPrices.insert(ClientDataSet1.FieldByName(kId).AsString(), row.listPrice);
    ClientDataSet1.Post();
}

// The price cell cannot serve as the list price, because pricing writes its result into that same
// cell. The remembered price is looked up by Product_ID; without one the cell's present price is
// used, and without rows the result is zero.
KzMoney TProduct_AddBymoreFrom::ListPrice() const
{
    if (!ClientDataSet1.Active() || ClientDataSet1.IsEmpty())
        return KzMoney();
    const QString id = ClientDataSet1.FieldByName(kId).AsString();
    const auto known = m_listPrices.constFind(id);
    if (known != m_listPrices.constEnd())
        return *known;
    return productAddBymoreMoneyOf(ClientDataSet1.FieldByName(kPrice)).value_or(KzMoney());
}

// The first post of a product decides. If a row is first posted at 80 and later at 72, its list
// price stays 80.
void TProduct_AddBymoreFrom::rememberListPrice()
{
    const QString id = ClientDataSet1.FieldByName(kId).AsString();
    if (!m_listPrices.contains(id))
        m_listPrices.insert(id, productAddBymoreMoneyOf(ClientDataSet1.FieldByName(kPrice)).value_or(KzMoney()));
}

// A snapshot of the current row for the pricing rules. Empty cells stay without a value, and the
// list price comes from `ListPrice`, not from a field.
KzPricedRow TProduct_AddBymoreFrom::currentRow() const
{
    KzPricedRow row;
    row.listPrice = ListPrice();
    row.Product_Price = productAddBymoreMoneyOf(ClientDataSet1.FieldByName(kPrice));
    row.Product_Agio = productAddBymoreMoneyOf(ClientDataSet1.FieldByName(kAgio));
    row.Product_Num = productAddBymoreMoneyOf(ClientDataSet1.FieldByName(kNum));
    row.Product_Total = productAddBymoreMoneyOf(ClientDataSet1.FieldByName(kTotal));
    return row;
}

// Writes the four priced fields of the current row and no others. Opening the row for editing and
// posting it are left to the caller; the list price is not written, as it is kept in
// `m_listPrices`.
void TProduct_AddBymoreFrom::writeRow(const KzPricedRow &row)
{
    setMoney(ClientDataSet1.FieldByName(kPrice), row.Product_Price);
    setMoney(ClientDataSet1.FieldByName(kAgio), row.Product_Agio);
    setMoney(ClientDataSet1.FieldByName(kNum), row.Product_Num);
    setMoney(ClientDataSet1.FieldByName(kTotal), row.Product_Total);
}

// Runs on each change of a cell's value. The edited column selects the rule, and columns other
// than price, discount and quantity return before anything is written.
void TProduct_AddBymoreFrom::cellEdited(const KzGridColumn &column)
{
    // The grid has written the typed value into the row; the rule of the
    // cell works out the others.
    KzPricedRow row = currentRow();
    if (column.fieldName.compare(kPrice, Qt::CaseInsensitive) == 0)
        m_pricing.priceTyped(row, row.Product_Price);
    else if (column.fieldName.compare(kAgio, Qt::CaseInsensitive) == 0)
        m_pricing.discountTyped(row, row.Product_Agio);
    else if (column.fieldName.compare(kNum, Qt::CaseInsensitive) == 0)
        m_pricing.quantityTyped(row, ClientDataSet1.FieldByName(kNum).AsString());
    else
        return;
    // The row is not posted here, so the user can go on editing it.
    writeRow(row);
}

// Takes over the price of the chosen history line as if the user had typed it into the current
// product row. The history line's discount and quantity are not used. Without rows on either side,
// or without a price column in the history, nothing changes.
void TProduct_AddBymoreFrom::HistoryPick()
{
    if (!ClientDataSet2.Active() || ClientDataSet2.IsEmpty() || ClientDataSet1.IsEmpty())
        return;
    const KzField *price = ClientDataSet2.FindField(kPrice);
    if (!price)
        return;
    KzPricedRow row = currentRow();
    ClientDataSet1.Edit();
    m_pricing.priceTyped(row, productAddBymoreMoneyOf(*price));
    writeRow(row);
}

// Brings what depends on the current row up to date once the grid has rested: the history lines of
// its product and the serial number button. With no rows both stay as they were.
void TProduct_AddBymoreFrom::Timer1Timer()
{
    if (!ClientDataSet1.Active() || ClientDataSet1.IsEmpty())
        return;
    kzReadLineHistory(Select_ProductType, Cust_ID, Provide_ID, ClientDataSet1.FieldByName(kId).AsString(),
                      ClientDataSet2);
    updateSerialButton();
}

// Shows the button only for a product with serial numbers and only outside batch mode, where the
// quantity comes from the batch box. The field is read last, after the checks that there is a row.
void TProduct_AddBymoreFrom::updateSerialButton()
{
    const bool serials = ClientDataSet1.Active() && !ClientDataSet1.IsEmpty()
        && ClientDataSet1.FieldByName(kAddBymoreUseSerial).AsBoolean();
    KzButton1->setVisible(serials && !KzCheckBox1->isChecked());
}

// Switches between pricing in the cells and pricing from the batch boxes. Ticking the box changes
// no row by itself; that happens on the batch buttons or in `DoAction`.
void TProduct_AddBymoreFrom::KzCheckBox1Click()
{
    const bool batch = KzCheckBox1->isChecked();
    for (QWidget *control :
         {static_cast<QWidget *>(Label_Num), static_cast<QWidget *>(ed_Num), static_cast<QWidget *>(bn_Num),
          static_cast<QWidget *>(Label_Agio), static_cast<QWidget *>(ed_Agio), static_cast<QWidget *>(bn_Agio)})
        control->setVisible(batch);
    // In batch mode the batch boxes price every row.
    for (const char *field : kPricedFields)
        KzGrid1->setColumnReadOnly(columnName(QString::fromLatin1(field)), batch);
    updateSerialButton();
}

// Tells only whether the text can be read as an amount. The demand that it be above zero is made
// in `DoAction`.
std::optional<KzMoney> TProduct_AddBymoreFrom::batchDiscount() const
{
    KzMoney discount;
    if (!KzMoney::fromString(ed_Agio->valueText().trimmed(), &discount))
        return std::nullopt;
    return discount;
}

// Calls `apply` once per row, with that row current. `apply` must leave the same row current,
// because `Next` steps on from there. If it throws, the loop stops, rows already posted keep their
// changes, and the position and the grid are still restored.
template <typename Apply>
void TProduct_AddBymoreFrom::forEveryRow(Apply apply)
{
    // Ends an edit still open in a cell first, so that the position is remembered and the loop
    // starts from a settled dataset.
    ClientDataSet1.CheckBrowseMode();
    // The grid is detached while the rows change: one repaint at the end.
    struct Detached
    {
        TProduct_AddBymoreFrom &form;
        int recNo;
        // Remembers the position when it is constructed, so the object has to exist before `First`
        // moves away from the user's row.
        explicit Detached(TProduct_AddBymoreFrom &f) : form(f), recNo(f.ClientDataSet1.RecNo())
        {
            form.KzGrid1->BeginUpdate();
            form.ClientDataSet1.DisableControls();
        }
        // Runs after the last row and also when `apply` throws, so the grid is attached again in
        // both cases, in the reverse order of detaching.
        ~Detached()
        {
            // A destructor must not let an exception out: that would end the program, so errors
            // from cancelling or moving stop here.
            try {
                // An `apply` that failed between `Edit` and `Post` leaves its row half written;
                // that row is cancelled before moving.
                if (form.ClientDataSet1.State() != KzDataSetState::Browse)
                    form.ClientDataSet1.Cancel();
                // Returns to the user's row, for example row 3 of 5. A number outside the present
                // rows is skipped.
                if (recNo > 0 && recNo <= form.ClientDataSet1.RecordCount())
                    form.ClientDataSet1.setRecNo(recNo);
            } catch (const KzError &) {
                // The rows stay where they are; the grid is attached again below.
            }
            form.ClientDataSet1.EnableControls();
            form.KzGrid1->EndUpdate();
        }
    } detached(*this);
    ClientDataSet1.First();
    while (!ClientDataSet1.Eof()) {
        apply();
        ClientDataSet1.Next();
    }
}

// Reads the discount before touching the rows, so unreadable text changes none of them. The
// discount then goes into every row, replacing those typed in single cells.
void TProduct_AddBymoreFrom::bn_AgioClick()
{
    const std::optional<KzMoney> discount = batchDiscount();
    if (!discount)
        throw KzError(kzUiText(QStringLiteral("Product_AddForm_AgioIsError")));
    forEveryRow([&] {
        KzPricedRow row = currentRow();
        KzProductRowsPricing::applyDiscount(row, *discount);
        // The new values are worked out before the row is opened, and the row is posted before the
        // loop moves on.
        ClientDataSet1.Edit();
        writeRow(row);
        ClientDataSet1.Post();
    });
}

// Like the discount button, but text that is no quantity brings a message and a plain return
// instead of an exception; the rows stay untouched.
void TProduct_AddBymoreFrom::bn_NumClick()
{
    const std::optional<KzMoney> quantity = kzReadQuantity(ed_Num->text());
    if (!quantity) {
        KzClientMessages::showError(kzUiText(QStringLiteral("Product_AddForm_NumIsEmpty")));
        return;
    }
    forEveryRow([&] {
        KzPricedRow row = currentRow();
        KzProductRowsPricing::applyQuantity(row, *quantity);
        ClientDataSet1.Edit();
        writeRow(row);
        ClientDataSet1.Post();
    });
}

// Lets the user set the serial numbers of the current row and takes the quantity from them: if the
// serial form reports 3, quantity 3 is applied to the row. Leaving that form without success
// changes nothing.
void TProduct_AddBymoreFrom::KzButton1Click()
{
    if (!ClientDataSet1.Active() || ClientDataSet1.IsEmpty())
        return;
    // Used as the deleter, so the form is released through `kzFreeForm` on every way out,
    // including the early return and an exception.
    const auto free = [](TSetProduct_SerialForm *form) { kzFreeForm(form); };
    const std::unique_ptr<TSetProduct_SerialForm, decltype(free)> form(CreateForm<TSetProduct_SerialForm>(this), free);
    form->Product_ID = ClientDataSet1.FieldByName(kId).AsString();
    form->Select_ProductType = Select_ProductType;
    form->StorageID = StorageID;
    // Hands over the serial numbers the row already has, so the user goes on from them.
    form->SetProduct_Serial(ClientDataSet1.FieldByName(kSerial).AsString());
    form->exec();
    if (!form->Successed)
        return;
    KzPricedRow row = currentRow();
    ClientDataSet1.Edit();
    ClientDataSet1.FieldByName(kSerial).setAsString(form->GetProduct_Serial());
    KzProductRowsPricing::applyQuantity(row, KzMoney::fromInteger(form->GetProductNumber()));
    writeRow(row);
}

// Checks the batch input, prices the rows in batch mode, and copies those with a quantity into the
// target. The checks come before the row loop, so a wrong batch value changes no row's price, and
// an exception skips `accept`, which comes last.
void TProduct_AddBymoreFrom::DoAction()
{
    ClientDataSet1.CheckBrowseMode();
    std::optional<KzMoney> quantity;
    std::optional<KzMoney> discount;
    if (KzCheckBox1->isChecked()) {
        // Removing the spaces makes a box with only blanks count as empty, with its own message,
        // and turns "1 000" into "1000".
        const QString text = ed_Num->text().remove(QLatin1Char(' '));
        if (text.isEmpty())
            throw KzError(kzUiText(QStringLiteral("Product_AddForm_NumIsEmpty")));
        quantity = kzReadQuantity(text);
        if (!quantity)
            throw KzError(kzUiText(QStringLiteral("Product_AddForm_NumIsError")));
        discount = batchDiscount();
        // The test for a missing value comes first, since only then may the amount be compared.
        // Zero is refused along with negative discounts.
        if (!discount || *discount <= KzMoney())
            throw KzError(kzUiText(QStringLiteral("Product_AddForm_AgioIsError")));
    }
    forEveryRow([&] {
        // Set only in batch mode, and by then the discount has passed its check too, so both can
        // be used. The batch values replace what was typed into single rows.
        if (quantity) {
            KzPricedRow row = currentRow();
            KzProductRowsPricing::applyBatch(row, *quantity, *discount);
            ClientDataSet1.Edit();
            writeRow(row);
            ClientDataSet1.Post();
        }
        // An empty quantity counts as zero. With quantities 2, empty and 0, only the first row
        // reaches the target.
        if (productAddBymoreMoneyOf(ClientDataSet1.FieldByName(kNum)).value_or(KzMoney()) != KzMoney())
            copyIntoTarget();
    });
    accept();
}

// Copies the current row into the caller's lines. Without an open target nothing is copied and the
// row's cost total stays as it is.
void TProduct_AddBymoreFrom::copyIntoTarget()
{
    if (!TargetData || !TargetData->Active())
        return;
    // The cost of the line follows its quantity, as for a line priced alone.
    const KzMoney cost = productAddBymoreMoneyOf(ClientDataSet1.FieldByName(kCost)).value_or(KzMoney());
    const KzMoney num = productAddBymoreMoneyOf(ClientDataSet1.FieldByName(kNum)).value_or(KzMoney());
    ClientDataSet1.Edit();
    // Has to be written and posted before the fields are copied, so that the target line gets it.
    // A cost of 2.50 and a quantity of 4 give 10.00; an empty cost counts as zero.
    ClientDataSet1.FieldByName(kCostTotal).setAsCurrency((cost * num).rounded());
    ClientDataSet1.Post();

    const QVariant id = ClientDataSet1.FieldByName(kId).Value();
    // A product already among the target's lines has its line overwritten instead of getting a
    // second one, so the quantity is replaced and not added: 2 there and 5 here gives 5.
    if (TargetData->Locate(kId, id))
        TargetData->Edit();
    else
        TargetData->Append();
    // Both have the chosen lines' columns: field by field, by position.
    const int fields = std::min(ClientDataSet1.FieldCount(), TargetData->FieldCount());
    for (int i = 0; i < fields; ++i)
        TargetData->Fields(i).setValue(ClientDataSet1.Fields(i).Value());
    TargetData->Post();
}
