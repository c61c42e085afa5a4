/*
 * Runs the dialog that edits one product line of a document: its price, discount, quantity and
 * total, next to the product's data and earlier lines. kzEditProductLine fills the form's fields
 * before exec(); showing the form loads the rows and then starts the pricing, which reads them.
 * The values live in m_pricing. The boxes pass typed input to it and are rewritten by showPricing,
 * while m_showing keeps those rewrites from counting as input. OK runs checkLine, puts the price
 * on the product row and closes; the result is then read from the form.
 */
#include "client/products/Product_Add.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzLinePrices.h"
#include "client/core/KzSerialText.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/ProductLineHistory.h"
#include "client/products/SetProduct_Serial.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzField.h"
#include "common/types/KzVariant.h"

namespace {

// The caption key of one of the dialog's controls.
QString controlCaptionKey(const QString &controlName)
{
    // InitUI passes the labels' object names here, so Label_Product_Name becomes the key
    // Product_AddForm_Label_Product_Name. Renaming a control therefore changes its caption key
    // too.
    return QStringLiteral("Product_AddForm_") + controlName;
}

const QString kPercentFormat = QStringLiteral("0.0000%");

// The places a line's unit price is rounded to; 2 before the options are read.
int currencyDecimals()
{
    if (DM_ClientForm && DM_ClientForm->SystemOptions())
        return DM_ClientForm->SystemOptions()->CurrencyDecimals;
    return 2;
}

// A money box's value: none for an empty box, and for text that is no
// amount yet (a lone "-" or "." while typing).
std::optional<KzMoney> boxValue(const TKzDBCurrencyEdit *box)
{
    const QString text = box->valueText().trimmed();
    KzMoney value;
    if (text.isEmpty() || !KzMoney::fromString(text, &value))
        return std::nullopt;
    return value;
}

// Compares values, not texts: "5.0" in the box equals 5 and is left as typed, where a rewrite
// would disturb the user in the middle of a number. A lone "-" counts as no value, so it also
// stays while the value is none.
void showValue(TKzDBCurrencyEdit *box, std::optional<KzMoney> value)
{
    if (boxValue(box) != value)
        box->setText(value ? value->toString() : QString());
}

// Keeps a missing value apart from zero: an absent or null field gives none, a stored 0 gives 0.
std::optional<KzMoney> productAddMoneyOf(const KzField *field)
{
    if (!field || field->IsNull())
        return std::nullopt;
    return field->AsCurrency();
}

// The pattern allows up to 13 digits before the point and 4 after it, with every part optional so
// that unfinished input is accepted. The validator restrains typing only; text set by showValue
// does not pass through it.
TKzDBCurrencyEdit *makeMoneyBox(QWidget *owner, const QString &name)
{
    auto *box = new TKzDBCurrencyEdit(owner);
    box->setObjectName(name);
    // Amounts carry four decimals; a sign and a point may be typed first.
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{0,13}(\\.[0-9]{0,4})?")), box));
    return box;
}

// Shows one field of the product and follows its source, so loading the data set fills the box.
// The object name is derived from the field, such as Edit_Product_Name.
TKzDBEdit *makeProductBox(QWidget *owner, KzDataSource *source, const QString &field)
{
    auto *box = new TKzDBEdit(owner);
    box->setObjectName(QStringLiteral("Edit_") + field);
    box->setReadOnly(true);
    box->setDataBinding(source, field);
    return box;
}

// One history view: the order's number and date (newest first), then the
// line's price, discount, quantity and total.
TKzGrid *makeHistoryView(QWidget *owner, const QString &name, KzDataSource *source, const QString &serialField,
                         const QString &dateField)
{
    auto *view = new TKzGrid(owner);
    view->setObjectName(name);
    view->addColumn(serialField);
    view->addColumn(dateField);
    view->addColumn(QStringLiteral("Product_Price"), QString(), KzGridEditor::Money);
    view->addColumn(QStringLiteral("Product_Agio"), QString(), KzGridEditor::Money).displayFormat = kPercentFormat;
    // A quantity, not an amount: no currency sign.
    view->addColumn(QStringLiteral("Product_Num"));
    view->addColumn(QStringLiteral("Product_Total"), QString(), KzGridEditor::Money);
    const QList<QPair<QString, int>> widths{{serialField, 130},
                                            {dateField, 150},
                                            {QStringLiteral("Product_Price"), 90},
                                            {QStringLiteral("Product_Agio"), 90},
                                            {QStringLiteral("Product_Num"), 70},
                                            {QStringLiteral("Product_Total"), 100}};
    // Columns are addressed by "Column_" and the field's name, here and for the sorting and
    // captions.
    for (const auto &[field, width] : widths)
        view->setColumnWidth(QStringLiteral("Column_") + field, width);
    view->setAllReadOnly(true);
    view->setNavigatorVisible(false);
    view->setCellSelect(false);
    view->setDataSource(source);
    view->setSorting({{QStringLiteral("Column_") + dateField, true}});
    return view;
}

// Fields and keys are paired by position, so `keys` needs at least as many entries as `fields`.
void setViewCaptions(TKzGrid *view, const QStringList &fields, const QStringList &keys)
{
    for (int i = 0; i < fields.size(); ++i)
        view->setColumnCaption(QStringLiteral("Column_") + fields.at(i), kzUiText(keys.at(i)));
}

} // namespace

TProduct_AddForm::TProduct_AddForm(QWidget *AOwner) : TSetForm(AOwner), m_pricing(currencyDecimals())
{
    setObjectName(QStringLiteral("Product_AddForm"));
    // The sources come first, because the boxes and views made below are bound to them.
    ProductSource = new KzDataSource(&ClientDataSet2, this);
    CustomerSource = new KzDataSource(&CustomerDataSet, this);
    ProvideSource = new KzDataSource(&ProvideDataSet, this);

    const QStringList productFields{QStringLiteral("Product_SerialNO"),  QStringLiteral("Product_Name"),
                                    QStringLiteral("Product_Type_Name"), QStringLiteral("Product_Spec"),
                                    QStringLiteral("Product_Unit"),      QStringLiteral("Product_Memo")};
    QList<TKzDBEdit *> productBoxes;
    for (const QString &field : productFields) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label_") + field);
        m_productLabels.append(label);
        productBoxes.append(makeProductBox(this, ProductSource, field));
    }
    // The indexes follow the order of productFields, and so do the labels in the layout below. A
    // field inserted in the list shifts both.
    Edit_Product_SerialNO = productBoxes.at(0);
    Edit_Product_Name = productBoxes.at(1);
    Edit_Product_Type_Name = productBoxes.at(2);
    Edit_Product_Spec = productBoxes.at(3);
    Edit_Product_Unit = productBoxes.at(4);
    Edit_Product_Memo = productBoxes.at(5);

    Label_StorageNum = new QLabel(this);
    cxDBLabel6 = new TKzLabel(this);
    cxDBLabel6->setObjectName(QStringLiteral("cxDBLabel6"));
    cxDBLabel6->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    KzDBCheckBox1 = new TKzDBCheckBox(this);
    KzDBCheckBox1->setObjectName(QStringLiteral("KzDBCheckBox1"));
    KzDBCheckBox1->setDataBinding(ProductSource, QStringLiteral("Product_IsStorage"));
    // It shows the product's setting; the line cannot change it.
    KzDBCheckBox1->setAttribute(Qt::WA_TransparentForMouseEvents);
    KzDBCheckBox1->setFocusPolicy(Qt::NoFocus);

    Label_Product_SourcePrice = new QLabel(this);
    Label_Product_SourcePrice->setObjectName(QStringLiteral("Label_Product_SourcePrice"));
    Label_Product_SourcePrice->hide();
    // Holds the list price. It starts hidden, but showPricing fills it all the same.
    cxCurrencyEdit4 = makeMoneyBox(this, QStringLiteral("cxCurrencyEdit4"));
    cxCurrencyEdit4->setReadOnly(true);
    cxCurrencyEdit4->hide();
    cxCurrencyEdit5 = makeMoneyBox(this, QStringLiteral("cxCurrencyEdit5"));
    cxCurrencyEdit3 = makeMoneyBox(this, QStringLiteral("cxCurrencyEdit3"));
    cxCurrencyEdit3->DisplayFormat = kPercentFormat;
    cxCurrencyEdit3->EditFormat.clear();
    KzEdit1 = new TKzEdit(this);
    KzEdit1->setObjectName(QStringLiteral("KzEdit1"));
    cxCurrencyEdit2 = makeMoneyBox(this, QStringLiteral("cxCurrencyEdit2"));
    Label_Price = new QLabel(this);
    Label_Agio = new QLabel(this);
    Label_Num = new QLabel(this);
    Label_Total = new QLabel(this);
    KzButton3 = new QPushButton(this);
    KzButton3->setObjectName(QStringLiteral("KzButton3"));
    // In a dialog, push buttons are auto-default and could be pressed by Enter while a number is
    // being typed. The three buttons here turn that off.
    KzButton3->setAutoDefault(false);
    // Stays hidden until loadRows finds that the product uses serials. checkLine reads the same
    // visibility to decide whether serials are to be counted.
    KzButton3->hide();

    buildHistoryViews();

    KzButton1 = new QPushButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    KzButton1->setAutoDefault(false);
    KzButton2 = new QPushButton(this);
    KzButton2->setObjectName(QStringLiteral("KzButton2"));
    KzButton2->setAutoDefault(false);
    using namespace KzLayouting;
    const QList<QLabel *> &labels = m_productLabels;
    // clang-format off
    Column{
        Grid{Field(labels[0], Edit_Product_SerialNO), Field(labels[1], Edit_Product_Name), br,
             Field(labels[2], Edit_Product_Type_Name), Field(labels[3], Edit_Product_Spec), br,
             Field(labels[4], Edit_Product_Unit),
             Field(Label_StorageNum, Row{stretch(cxDBLabel6, 1), KzDBCheckBox1}), br,
             Field(labels[5], span(Edit_Product_Memo, 3))},
        Grid{Field(Label_Price, cxCurrencyEdit5), Field(Label_Agio, cxCurrencyEdit3), br,
             Field(Label_Num, KzEdit1), Field(Label_Total, cxCurrencyEdit2), br,
             Field(Label_Product_SourcePrice, cxCurrencyEdit4), Space{}, align(KzButton3, Qt::AlignRight)},
        Group_History,
        Row{Stretch{}, KzButton1, KzButton2},
    }.attachTo(this);
    // clang-format on

    m_pricing.boxesChanged = [this] { showPricing(); };
    // Connected only after all boxes exist, so that nothing set during construction runs a pricing
    // rule.
    connectBoxes();
    kzConnectCommand(KzButton3, &QPushButton::clicked, this, [this] { editSerials(); });
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { DoAction(); });
    // Cancel clears Succeed before closing, since kzEditProductLine reads that flag and not the
    // result of exec().
    connect(KzButton2, &QPushButton::clicked, this, [this] {
        Succeed = false;
        reject();
    });

    // Comes last, because it sets texts on all the controls made above. The caller has not set the
    // kind of document yet, so FormShow applies the captions that depend on it once more.
    InitUI();
}

// Builds both histories once and stacks them; applyKindCaptions only chooses which one is on top.
void TProduct_AddForm::buildHistoryViews()
{
    Group_History = new QGroupBox(this);
    Group_History->setObjectName(QStringLiteral("Group_History"));
    KzGrid1 = new QStackedWidget(Group_History);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    SaleOrderView = makeHistoryView(KzGrid1, QStringLiteral("SaleOrderView"), CustomerSource,
                                    QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("Sale_Order_Date"));
    StockOrderView = makeHistoryView(KzGrid1, QStringLiteral("StockOrderView"), ProvideSource,
                                     QStringLiteral("Stock_SerialNO"), QStringLiteral("Stock_Date"));
    KzGrid1->addWidget(SaleOrderView);
    KzGrid1->addWidget(StockOrderView);
    KzGrid1->setMinimumSize(600, 180);
    auto *box = new QVBoxLayout(Group_History);
    box->addWidget(KzGrid1);
    // Both views share one handler, which works out the shown view itself.
    for (TKzGrid *view : {SaleOrderView, StockOrderView})
        connect(view, &TKzGrid::doubleClicked, this, kzCommandSlot([this] { pickHistoryRow(); }));
}

void TProduct_AddForm::connectBoxes()
{
    // A change the dialog made itself, or a box showing its value anew,
    // leaves the value as it is: only a new value runs its rule.
    connect(cxCurrencyEdit5, &QLineEdit::textChanged, this, kzCommandSlot([this] {
                // Two guards: m_showing stops changes written by showPricing, and the comparison
                // stops edits that leave the amount equal, such as 5 becoming 5.0. Without them a
                // box filled with a calculated value would start a calculation of its own.
                if (!m_showing && boxValue(cxCurrencyEdit5) != m_pricing.unitPrice())
                    m_pricing.setUnitPrice(boxValue(cxCurrencyEdit5));
            }));
    connect(cxCurrencyEdit3, &QLineEdit::textChanged, this, kzCommandSlot([this] {
                if (!m_showing && boxValue(cxCurrencyEdit3) != m_pricing.discount())
                    m_pricing.setDiscount(boxValue(cxCurrencyEdit3));
            }));
    connect(cxCurrencyEdit2, &QLineEdit::textChanged, this, kzCommandSlot([this] {
                if (!m_showing && boxValue(cxCurrencyEdit2) != m_pricing.total())
                    m_pricing.setTotal(boxValue(cxCurrencyEdit2));
            }));
    connect(KzEdit1, &QLineEdit::textChanged, this, kzCommandSlot([this] {
                // The quantity is compared as text, since m_pricing keeps it as it was typed.
                if (!m_showing && KzEdit1->text() != m_pricing.quantityText())
                    m_pricing.setQuantityText(KzEdit1->text());
            }));
}

// Writes the values of m_pricing to the boxes. setText emits textChanged before it returns, so
// raising the flag around these calls is enough to silence the handlers.
void TProduct_AddForm::showPricing()
{
    // The former value is put back at the end rather than false, so that a nested call does not
    // lower the flag while the outer one is still writing.
    const bool was = m_showing;
    m_showing = true;
    showValue(cxCurrencyEdit4, m_pricing.listPrice());
    showValue(cxCurrencyEdit5, m_pricing.unitPrice());
    showValue(cxCurrencyEdit3, m_pricing.discount());
    showValue(cxCurrencyEdit2, m_pricing.total());
    if (KzEdit1->text() != m_pricing.quantityText())
        KzEdit1->setText(m_pricing.quantityText());
    m_showing = was;
}

// For a line that already exists: takes over its quantity and total before the dialog is shown.
// startPricing passes neither of them later, so this call is their only way in.
void TProduct_AddForm::PresetLine(const QString &quantityText, std::optional<KzMoney> total)
{
    m_pricing.preset(quantityText, total);
    showPricing();
}

QString TProduct_AddForm::QuantityText() const
{
    return m_pricing.quantityText();
}

std::optional<KzMoney> TProduct_AddForm::Total() const
{
    return m_pricing.total();
}

std::optional<KzMoney> TProduct_AddForm::Discount() const
{
    return m_pricing.discount();
}

// Runs in the constructor, after the controls are made. The base class goes first, then the texts
// that are the same for every kind, then those that depend on it.
void TProduct_AddForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Product_AddForm_Caption")));
    for (QLabel *label : m_productLabels)
        label->setText(kzUiText(controlCaptionKey(label->objectName())));
    Label_StorageNum->setText(kzUiText(QStringLiteral("Product_AddForm_Label_StorageNum")));
    KzDBCheckBox1->setText(kzUiText(QStringLiteral("Product_AddForm_KzDBCheckBox1")));
    Label_Price->setText(kzUiText(QStringLiteral("Product_AddForm_Label_Price")));
    Label_Agio->setText(kzUiText(QStringLiteral("Product_AddForm_Label_Agio")));
    KzButton3->setText(kzUiText(QStringLiteral("Product_AddForm_KzButton3")));
    KzButton1->setText(kzUiText(QStringLiteral("Product_AddForm_KzButton1")));
    KzButton2->setText(kzUiText(QStringLiteral("Product_AddForm_KzButton2")));
    applyKindCaptions();
}

// The one place that decides between sale and stock history. The view, its data set and the
// captions all ask here, so they cannot disagree.
bool TProduct_AddForm::usesSaleHistory() const
{
    return kzShowsSaleHistory(Select_ProductType);
}

void TProduct_AddForm::applyKindCaptions()
{
    // This order must match the last four caption keys in the lists below. It need not match the
    // order of the columns, because captions are set by column name.
    const QStringList lineFields{QStringLiteral("Product_Price"), QStringLiteral("Product_Num"),
                                 QStringLiteral("Product_Total"), QStringLiteral("Product_Agio")};
    if (usesSaleHistory()) {
        KzGrid1->setCurrentWidget(SaleOrderView);
        Label_Product_SourcePrice->setText(kzUiText(QStringLiteral("Product_AddForm_SourcePrice")));
        Label_Num->setText(kzUiText(QStringLiteral("Product_AddForm_Num")));
        Label_Total->setText(kzUiText(QStringLiteral("Product_AddForm_Total")));
        Group_History->setTitle(kzUiText(QStringLiteral("Product_AddForm_History")));
        setViewCaptions(
            SaleOrderView,
            QStringList{QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("Sale_Order_Date")} + lineFields,
            {QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("Sale_Order_Date"),
             QStringLiteral("SetSale_OrderForm_Product_Price"), QStringLiteral("SetSale_OrderForm_Product_Num"),
             QStringLiteral("SetSale_OrderForm_Product_Total"), QStringLiteral("SetSale_OrderForm_Product_Agio")});
        return;
    }
    KzGrid1->setCurrentWidget(StockOrderView);
    Label_Product_SourcePrice->setText(kzUiText(QStringLiteral("Product_AddForm_SourcePrice_1")));
    Label_Num->setText(kzUiText(QStringLiteral("Product_AddForm_Num_1")));
    Label_Total->setText(kzUiText(QStringLiteral("Product_AddForm_Total_1")));
    Group_History->setTitle(kzUiText(QStringLiteral("Product_AddForm_History1")));
    // Field names and caption keys differ here: the column Stock_SerialNO takes its caption from
    // the key Stock_Order_SerialNO, so one cannot be derived from the other.
    setViewCaptions(
        StockOrderView, QStringList{QStringLiteral("Stock_SerialNO"), QStringLiteral("Stock_Date")} + lineFields,
        {QStringLiteral("Stock_Order_SerialNO"), QStringLiteral("Stock_Order_Date"),
         QStringLiteral("SetStock_OrderForm_Product_Price"), QStringLiteral("SetStock_OrderForm_Product_Num"),
         QStringLiteral("SetStock_OrderForm_Product_Total"), QStringLiteral("SetStock_OrderForm_Product_Agio")});
}

TKzGrid *TProduct_AddForm::shownHistoryView() const
{
    return usesSaleHistory() ? SaleOrderView : StockOrderView;
}

// The partner of shownHistoryView: a row number taken from that view is looked up in this set.
KzDataSet &TProduct_AddForm::historyDataSet()
{
    return usesSaleHistory() ? CustomerDataSet : ProvideDataSet;
}

void TProduct_AddForm::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    // Repeated here because the caller sets the kind only after the constructor has run.
    applyKindCaptions();
    // Loading must come first: the pricing starts from the product's price and cost and from the
    // newest history row. If loading throws, the pricing is not started on half the data.
    kzRunCommand([this] {
        loadRows();
        startPricing();
    });
    // The quantity is selected as well, so the first digit typed replaces what is there.
    KzEdit1->setFocus();
    KzEdit1->selectAll();
}

// Reads the history, the product and its stock row in the line's warehouse, then sets the controls
// that depend on them.
void TProduct_AddForm::loadRows()
{
    // Only reviewed orders tell what the party really paid.
    kzReadLineHistory(Select_ProductType, Cust_ID, Provide_ID, Product_ID,
                      usesSaleHistory() ? CustomerDataSet : ProvideDataSet);
    ClientDataSet2.setData(DM_DataAccessForm->GetData(QStringLiteral("Product_AddForm_GetProductByProduct_ID"),
                                                      {QStringLiteral("Product_ID")}, {Product_ID}));
    ClientDataSet1.setData(DM_DataAccessForm->GetData(
        QStringLiteral("Product_AddForm_GetProductNum"),
        {QStringLiteral("Product_ID"), QStringLiteral("Product_Storage_ID")}, {Product_ID, Product_Storage_ID}));
    // Quotations read no history.
    if (historyDataSet().Active()) {
        // Puts the data in the order the view shows, newest first. startPricing relies on this
        // when it takes the first row as the latest order.
        SortLikeGridView(historyDataSet(), *shownHistoryView());
        historyDataSet().First();
    }

    const std::optional<KzMoney> amount =
        productAddMoneyOf(ClientDataSet1.FindField(QStringLiteral("Product_Num_Amount")));
    // An empty text has a meaning: checkLine takes it as no stock row in this warehouse. A row
    // whose amount is 0 still shows its amount, so it is not confused with a missing one.
    cxDBLabel6->setText(!ClientDataSet1.IsEmpty() && amount ? amount->toString() : QString());
    const KzField *useSerial = ClientDataSet2.FindField(QStringLiteral("Product_UseSerial"));
    // A missing product row or a missing field counts as a product without serials.
    KzButton3->setVisible(!ClientDataSet2.IsEmpty() && useSerial && useSerial->AsBoolean());
    const KzField *isStorage = ClientDataSet2.FindField(QStringLiteral("Product_IsStorage"));
    KzDBCheckBox1->setEnabled(!ClientDataSet2.IsEmpty() && isStorage && isStorage->AsBoolean());
}

// Gathers the starting values for m_pricing and shows what it makes of them. Without a product row
// the price and cost keep the defaults of Start.
void TProduct_AddForm::startPricing()
{
    KzProductLinePricing::Start start;
    start.kind = Select_ProductType;
    if (!ClientDataSet2.IsEmpty()) {
        start.productPrice = ClientDataSet2.FieldByName(QStringLiteral("Product_Price")).AsCurrency();
        start.productCost = ClientDataSet2.FieldByName(QStringLiteral("Product_Cost")).AsCurrency();
    }
    // The line's own values as the caller set them; for a new line kzEditProductLine gives a
    // discount of minus one and no price.
    start.linePrice = Product_Price;
    start.lineAgio = Product_Agio;
    // The newest reviewed order's discount: the history is shown newest first.
    if ((Select_ProductType == SPTSale || Select_ProductType == SPTStock) && !historyDataSet().IsEmpty()) {
        // Only sales and purchases take over an earlier discount; for the other kinds the value
        // stays unset. The first row is the newest because loadRows sorted the set.
        historyDataSet().First();
        start.newestHistoryAgio = productAddMoneyOf(historyDataSet().FindField(QStringLiteral("Product_Agio")));
    }
    m_pricing.start(start);
    showPricing();
}

// Takes over only the unit price of the row double-clicked. It goes through setUnitPrice as a
// typed price would, so the other values follow the same rule.
void TProduct_AddForm::pickHistoryRow()
{
    KzDataSet &history = historyDataSet();
    const int row = shownHistoryView()->focusedDataRow();
    // A double click with no data row focused gives a negative index, which must not reach
    // valueAt.
    if (!history.Active() || history.IsEmpty() || row < 0)
        return;
    // Read by row index, so the current record of the set need not move.
    const QVariant price = history.valueAt(row, history.fieldIndex(QStringLiteral("Product_Price")));
    // An old line without a price changes nothing; going on would put a converted null into the
    // box.
    if (price.isNull())
        return;
    m_pricing.setUnitPrice(kzToMoney(price));
    showPricing();
}

// Opens the serials dialog for this line. If it is confirmed, the line takes both the serials and
// their number as its quantity.
void TProduct_AddForm::editSerials()
{
    // The form is released through kzFreeForm and not by delete; the unique_ptr does so on the
    // early return as well.
    const auto free = [](TSetProduct_SerialForm *form) { kzFreeForm(form); };
    const std::unique_ptr<TSetProduct_SerialForm, decltype(free)> form(CreateForm<TSetProduct_SerialForm>(this), free);
    form->Product_ID = Product_ID;
    form->Select_ProductType = Select_ProductType;
    form->StorageID = Product_Storage_ID;
    // Without a stock row in the warehouse the dialog gets no row ID.
    if (!ClientDataSet1.IsEmpty())
        form->Product_Num_ID = ClientDataSet1.FieldByName(QStringLiteral("Product_Num_ID")).AsString();
    form->SetProduct_Serial(Product_Serial);
    form->exec();
    // On cancel both the serials and the quantity stay as they were.
    if (!form->Successed)
        return;
    Product_Serial = form->GetProduct_Serial();
    // Quantity and serials now agree, so checkLine asks only if one of them is changed afterwards.
    m_pricing.setQuantityText(QString::number(form->GetProductNumber()));
    showPricing();
}

// Checks in a fixed order and stops at the first refusal, so the user sees one message at a time.
// It changes nothing on the line.
bool TProduct_AddForm::checkLine()
{
    const auto refuse = [](const char *key) {
        KzClientMessages::showError(kzUiText(QString::fromLatin1(key)));
        return false;
    };
    // Only a missing price is refused; a price of zero is accepted.
    if (cxCurrencyEdit5->valueText().trimmed().isEmpty() || !m_pricing.unitPrice())
        return refuse("Product_AddForm_PriceIsEmpty");
    if (KzEdit1->text().trimmed().isEmpty())
        return refuse("Product_AddForm_NumIsEmpty");
    // A text that is filled but cannot be read as a quantity gets its own message, different from
    // the one for an empty box.
    const std::optional<KzMoney> quantity = kzReadQuantity(KzEdit1->text());
    if (!quantity)
        return refuse("Product_AddForm_NumIsError");
    // Goods leaving a warehouse (and a return to a supplier) need the stock
    // row there; purchases and quotations do not.
    const bool leavesStock =
        Select_ProductType == SPTSale || Select_ProductType == SPTSaleback || Select_ProductType == SPTStockback;
    // All three must hold: the product is kept in stock, the warehouse has no row for it, and the
    // kind needs one. The amount on stock is not compared with the quantity.
    if (KzDBCheckBox1->isChecked() && cxDBLabel6->text().isEmpty() && leavesStock)
        return refuse("Product_AddForm_StorageIsEmpty");
    // isHidden() tells whether the button itself was hidden, whatever the state of its window.
    // With 3 serials and a quantity of 3 no question is asked; with a quantity of 5 it is, and
    // only Yes goes on.
    if (!KzButton3->isHidden() && KzMoney::fromInteger(Product_SerialNum(Product_Serial)) != *quantity
        && QueryMessage(kzUiText(QStringLiteral("Product_AddForm_NumErrorQuery"))) != KzClientMessages::Yes)
        return false;
    return true;
}

void TProduct_AddForm::DoAction()
{
    TSetForm::DoAction();
    if (!checkLine())
        return;
    if (!ClientDataSet2.IsEmpty()) {
        // The loaded product row carries the price out of the dialog: kzEditProductLine returns
        // this row as the result's product. The price written is the rounded one, not the text in
        // the box.
        ClientDataSet2.Edit();
        ClientDataSet2.FieldByName(QStringLiteral("Product_Price")).setAsCurrency(m_pricing.roundedUnitPrice());
        ClientDataSet2.Post();
    }
    // Set only after all checks passed; a refused line returns earlier and leaves the dialog open.
    Succeed = true;
    accept();
}

// Edits one line in a dialog of its own and returns the outcome. All inputs are set before exec(),
// because showing the form reads them to load its rows. After a cancel the result carries only
// Succeed = false.
KzProductLineResult kzEditProductLine(const KzProductLineRequest &request)
{
    const auto free = [](TProduct_AddForm *form) { kzFreeForm(form); };
    const std::unique_ptr<TProduct_AddForm, decltype(free)> form(CreateForm<TProduct_AddForm>(), free);
    form->Select_ProductType = request.Kind;
    form->Product_ID = request.Product_ID;
    form->Cust_ID = request.Cust_ID;
    form->Provide_ID = request.Provide_ID;
    form->Product_Storage_ID = request.Product_Storage_ID;
    form->Product_Serial = request.Product_Serial;
    if (request.NewLine) {
        // A new line starts with a discount of minus one and without price, quantity or total. An
        // existing line brings its own values instead.
        form->Product_Agio = -KzProductLinePricing::one();
    } else {
        form->Product_Price = request.Product_Price;
        form->Product_Agio = request.Product_Agio;
        form->PresetLine(request.QuantityText, request.Total);
    }
    form->exec();

    KzProductLineResult result;
    result.Succeed = form->Succeed;
    if (!result.Succeed)
        return result;
    // The form lives until this function returns, so its data can still be read after the dialog
    // has closed.
    if (!form->ClientDataSet2.IsEmpty()) {
        form->ClientDataSet2.First();
        result.Product = form->ClientDataSet2.CurrentValues();
        // The picture stays with the product: no line keeps it.
        result.Product.remove(QStringLiteral("Product_Image"));
    }
    result.QuantityText = form->QuantityText();
    // A total or discount that was left empty is returned as zero, so the caller cannot tell the
    // two apart.
    result.Total = form->Total().value_or(KzMoney());
    result.Product_Agio = form->Discount().value_or(KzMoney());
    result.Product_Serial = form->Product_Serial;
    return result;
}
