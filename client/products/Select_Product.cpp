/*
 * Lets the user pick products from a list and turn them into priced document lines. A type chosen
 * in the tree or a keyword search fills SourceDataSet. Adding a row opens a line dialog, for one
 * product or for several, and its result lands in TargetDataSet, shown in the right-hand grid. The
 * default warehouse enters each product query and each line dialog. kzSelectProducts wraps it all:
 * it sets the request's values before showing the picker, then copies the lines to the caller.
 */
#include "client/products/Select_Product.h"
#include "client/kit/KzGridCommands.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzLinePrices.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/products/ProductCommandNames.h"
#include "client/products/Product_Add.h"
#include "client/products/Product_AddBymore.h"
#include "client/products/Product_TypeAttribute.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "client/widgets/SetGridForm.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kProductId = QStringLiteral("Product_ID");
const QString kProductIdColumn = QStringLiteral("Column_Product_ID");
const QString kPriceColumn = QStringLiteral("Column_Product_Price");
const QString kGetProductList = QStringLiteral("Select_ProductForm_GetProductList");
const QString kGetProductListEx = QStringLiteral("Select_ProductForm_GetProductListEx");
// Names the placeholder for the warehouse in the product queries. Names and values are matched by
// position, so Search, which puts the keyword's name in front, has to put its value first too.
const QString kStorageParam = QStringLiteral("&Product_Storage_ID");
// The product columns take the product window's captions.
const QString kCaptionPrefix = QStringLiteral("ProductManagerForm_");

// The product columns a chosen line takes from the line dialog's product row.
const QStringList kLineProductFields = {
    QStringLiteral("Product_ID"),          QStringLiteral("Product_SerialNO"),    QStringLiteral("Product_Name"),
    QStringLiteral("Product_Type_Name"),   QStringLiteral("Product_Spec"),        QStringLiteral("Product_Unit"),
    QStringLiteral("Product_TextCustom1"), QStringLiteral("Product_TextCustom2"), QStringLiteral("Product_TextCustom3"),
    QStringLiteral("Product_TextCustom4"), QStringLiteral("Product_TextCustom5"), QStringLiteral("Product_TextCustom6"),
    QStringLiteral("Product_Select1"),     QStringLiteral("Product_Select2"),     QStringLiteral("Product_Select3"),
    QStringLiteral("Product_Price"),       QStringLiteral("Product_UseSerial"),   QStringLiteral("Product_Memo"),
};

// Purchases, purchase returns and supplier quotations are priced from the
// cost, so the list shows the cost where sales show the price.
bool pricedByCost(TSelect_ProductType kind)
{
    return kind == SPTStock || kind == SPTStockback || kind == SPTProvideQuote;
}

QPushButton *selectProductMakeButton(QWidget *owner, const QString &name)
{
    auto *button = new QPushButton(owner);
    button->setObjectName(name);
    // Qt makes push buttons in a dialog auto-default, and Enter in a field would then click one of
    // them. Turning that off leaves Enter to the handlers set in the constructor.
    button->setAutoDefault(false);
    return button;
}

// A dialog made as forms are made, freed however the scope ends.
template <class T>
auto makeDialog(QWidget *owner)
{
    // The deleter goes through kzFreeForm instead of a plain delete, and the unique_ptr runs it
    // even when exec or the code after it throws.
    const auto free = [](T *form) { kzFreeForm(form); };
    return std::unique_ptr<T, decltype(free)>(CreateForm<T>(owner), free);
}

// The products to choose from: every column read-only, several rows at a time.
TKzGrid *selectProductListGrid(QWidget *owner, KzDataSource *source)
{
    auto *grid = new TKzGrid(owner);
    grid->setObjectName(QStringLiteral("KzGrid1"));
    grid->setViewName(QStringLiteral("KzGrid1DBTableView1"));
    const struct
    {
        const char *field;
        int width;
    } listColumns[] = {{"Product_Type_Name", 80},  {"Product_Name", 140}, {"Product_Spec", 90},
                       {"Product_Unit", 50},       {"Product_Price", 80}, {"Product_SerialNO", 100},
                       {"Product_Num_Amount", 70}, {"Product_ID", 100}};
    for (const auto &column : listColumns)
        grid->addColumn(QString::fromLatin1(column.field)).width = column.width;
    // The id column is hidden by its column name, which is the field name with "Column_" in front.
    grid->setColumnVisible(kProductIdColumn, false);
    grid->setAllReadOnly(true);
    grid->setNavigatorVisible(false);
    grid->setCellSelect(false);
    grid->setMultiSelect(true);
    grid->setDataSource(source);
    // The seven visible columns add up to 610, so 660 shows them all with 50 to spare.
    grid->setMinimumWidth(660);
    return grid;
}

// The chosen products with their quantities and amounts summed below.
TKzGrid *selectProductChosenGrid(QWidget *owner, KzDataSource *source)
{
    auto *grid = new TKzGrid(owner);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    grid->setViewName(QStringLiteral("cxGridDBTableView1"));
    grid->addColumn(QStringLiteral("Product_Name")).width = 120;
    // A quantity is no amount of money: it shows as a plain number.
    KzGridColumn &num = grid->addColumn(QStringLiteral("Product_Num"));
    num.width = 60;
    num.footerSummary = KzSummaryKind::Sum;
    KzGridColumn &total = grid->addColumn(QStringLiteral("Product_Total"), QString(), KzGridEditor::Money);
    total.width = 90;
    total.footerSummary = KzSummaryKind::Sum;
    // The id is of no use to the reader but has to stay a grid column: Product_Delete asks this
    // grid for the ids of the selected rows.
    grid->addColumn(kProductId);
    grid->setColumnVisible(kProductIdColumn, false);
    grid->setFooterVisible(true);
    grid->setAllReadOnly(true);
    grid->setNavigatorVisible(false);
    grid->setCellSelect(false);
    grid->setMultiSelect(true);
    grid->setDataSource(source);
    grid->setMinimumWidth(320);
    return grid;
}

} // namespace

TSelect_ProductForm::TSelect_ProductForm(QWidget *AOwner) : TSetForm(AOwner)
{
    // The data sources come first because the grids built further down are bound to them. The data
    // is read at the end, when the tree and grids that show it exist.
    setObjectName(QStringLiteral("Select_ProductForm"));
    SourceDataSource = new KzDataSource(&SourceDataSet, this);
    TargetDataSource = new KzDataSource(&TargetDataSet, this);

    Label1 = new QLabel(this);
    KzEdit1 = new TKzEdit(this);
    KzEdit1->setObjectName(QStringLiteral("KzEdit1"));
    Label1->setBuddy(KzEdit1);
    KzButton1 = selectProductMakeButton(this, QStringLiteral("KzButton1"));

    Panel_Storage = new QWidget(this);
    Panel_Storage->setObjectName(QStringLiteral("Panel_Storage"));
    KzComboBox1 = new TKzComboBox(Panel_Storage);
    KzComboBox1->setObjectName(QStringLiteral("KzComboBox1"));
    KzLayouting::Row{KzComboBox1}.margins(0).attachTo(Panel_Storage);
    Panel_Storage->hide();

    KzTreeView1 = new TKzTreeView(this);
    KzTreeView1->setObjectName(QStringLiteral("KzTreeView1"));
    KzTreeView1->setHeaderHidden(true);

    KzGrid1 = selectProductListGrid(this, SourceDataSource);

    Button_Add = selectProductMakeButton(this, QStringLiteral("Button_Add"));
    Button_Delete = selectProductMakeButton(this, QStringLiteral("Button_Delete"));
    for (QPushButton *button : {Button_Add, Button_Delete})
        button->setMaximumWidth(40);

    cxGrid1 = selectProductChosenGrid(this, TargetDataSource);

    KzButton2 = selectProductMakeButton(this, QStringLiteral("KzButton2"));
    KzButton3 = selectProductMakeButton(this, QStringLiteral("KzButton3"));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    using F = TSelect_ProductForm;
    // The commands must be created before the menus are filled, since the menus look their actions
    // up by command name. Their order in each menu matters as well: InitUI sets the texts by
    // position.
    m_commands.create<F>(this,
                         {
                             {.name = KzProductCommand::N_Add, .operation = &F::Product_Add},
                             {.name = KzProductCommand::N_SetGrid, .run = [this] { SetGridUI(KzGrid1); }},
                             {.name = KzProductCommand::N_Edit, .operation = &F::Product_Edit},
                             {.name = KzProductCommand::N_Delete, .operation = &F::Product_Delete},
                         });
    PopupMenu1->addActions({m_commands.find(QLatin1String(KzProductCommand::N_Add)),
                            m_commands.find(QLatin1String(KzProductCommand::N_SetGrid))});
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addActions({m_commands.find(QLatin1String(KzProductCommand::N_Edit)),
                            m_commands.find(QLatin1String(KzProductCommand::N_Delete))});
    kzAttachGridMenu(KzGrid1, PopupMenu1);
    kzAttachGridMenu(cxGrid1, PopupMenu2);

    using namespace KzLayouting;
    auto *left = new QWidget(this);
    Column{Panel_Storage, KzTreeView1}.margins(0).attachTo(left);
    auto *listSplit = new QSplitter(this);
    listSplit->addWidget(left);
    listSplit->addWidget(KzGrid1);
    listSplit->setStretchFactor(1, 1);
    listSplit->setSizes({150, 660});
    Column{
        Row{Label1, stretch(KzEdit1, 1), KzButton1},
        stretch(
            Row{stretch(listSplit, 5), Column{Stretch{}, Button_Add, Button_Delete, Stretch{}}, stretch(cxGrid1, 2)},
            1),
        Row{Stretch{}, KzButton2, KzButton3},
    }
        .attachTo(this);
    // The tree's 150, the list's 660, up to 40 for the two buttons and the lines' 320 make 1170,
    // so a width of 1230 leaves 60 for margins and spacing.
    resize(1230, 600);

    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { Search(); });
    // Enter in the keyword box searches; it must not close the picker.
    kzEnterPresses(KzEdit1, KzButton1);
    // Passes the new current node straight to ListByType. The node is null when the tree loses its
    // current item, and ListByType handles that case.
    connect(KzTreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { kzRunCommand([this, node] { ListByType(node); }); });
    kzConnectCommand(Button_Add, &QPushButton::clicked, this, [this] { Product_Add(); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { Product_Add(); });
    kzConnectCommand(Button_Delete, &QPushButton::clicked, this, [this] { Product_Delete(); });
    kzConnectCommand(cxGrid1, &TKzGrid::doubleClicked, this, [this] { Product_Edit(); });
    // textActivated comes only from a choice by the user, so filling the box and setting its index
    // in FormShow does not rebuild the tree.
    connect(KzComboBox1, &QComboBox::textActivated, this,
            [this](const QString &name) { kzRunCommand([this, name] { chooseStorage(name); }); });
    kzConnectCommand(KzButton2, &QPushButton::clicked, this, [this] { accept(); });
    connect(KzButton3, &QPushButton::clicked, this, &QDialog::reject);
    // Whatever closes the picker but OK (Cancel, Esc, the close box) leaves
    // the caller no line.
    connect(this, &QDialog::rejected, this, [this] {
        if (TargetDataSet.Active())
            TargetDataSet.EmptyDataSet();
    });

    // A product id no product has: nothing is listed until a type or a
    // keyword narrows the list.
    readProductList(kGetProductList, {QStringLiteral("Product.Product_ID")}, {NewGUIDText()});
    // takeLine writes to the lines by field name, so this query has to supply the columns it
    // fills: those of kLineProductFields and also Product_Num, Product_Total, Product_Agio,
    // Product_Serial, Product_Cost and Product_CostTotal.
    TargetDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Select_ProductForm_SelectedList"), {}, {}));
    Product_TypeDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Product_GetType"), {}, {}));
    createTree();
    // Runs last because it sets texts on widgets, menus and grid columns that must all exist by
    // now.
    InitUI();
}

void TSelect_ProductForm::InitUI()
{
    TSetForm::InitUI();
    const auto text = [](const char *key) { return kzUiText(QString::fromLatin1(key)); };
    setWindowTitle(text("Select_ProductForm_Caption"));
    Label1->setText(text("Select_ProductForm_Label1"));
    KzButton1->setText(text("Select_ProductForm_KzButton1"));
    KzButton2->setText(text("Select_ProductForm_KzButton2"));
    KzButton3->setText(text("Select_ProductForm_KzButton3"));
    Button_Add->setText(text("Select_ProductForm_Button_Add"));
    Button_Add->setToolTip(text("Select_ProductForm_Add"));
    Button_Delete->setText(text("Select_ProductForm_Button_Delete"));
    Button_Delete->setToolTip(text("Select_ProductForm_Delete"));
    // Positions follow the order in which the constructor added the actions: 0 is adding a
    // product, 1 the grid settings. In the second menu 0 is editing a line and 1 deleting it. An
    // action inserted in front would shift the texts.
    const QList<QAction *> listItems = PopupMenu1->actions();
    listItems[0]->setText(text("Select_ProductForm_Add"));
    listItems[1]->setText(text("SetGridForm_Caption"));
    const QList<QAction *> lineItems = PopupMenu2->actions();
    lineItems[0]->setText(text("Select_ProductForm_Edit"));
    lineItems[1]->setText(text("Select_ProductForm_Delete"));
    for (int i = 0; i < KzGrid1->columnCount(); ++i) {
        KzGridColumn &column = KzGrid1->columnAt(i);
        if (column.fieldName == kProductId)
            continue; // hidden
        // The caption's key is built from the field the column shows at the moment: Product_Name,
        // for example, takes ProductManagerForm_Product_Name. Grid columns added later need a text
        // under such a key.
        column.caption = kzUiText(kCaptionPrefix + column.fieldName);
        KzGrid1->columnChanged(column.name);
    }
    cxGrid1->setColumnCaption(QStringLiteral("Column_Product_Name"), text("ProductManagerForm_Product_Name"));
    cxGrid1->setColumnCaption(QStringLiteral("Column_Product_Num"), text("ProductManagerForm_Product_Num"));
    cxGrid1->setColumnCaption(QStringLiteral("Column_Product_Total"), text("Select_ProductForm_Product_Total"));
    // Sets the price column again after the loop, so that its field and caption both follow the
    // kind of document.
    showPriceColumn();
}

void TSelect_ProductForm::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    // The constructor already ran this through InitUI, but kzSelectProducts sets
    // Select_ProductType only afterwards. Without this second call a purchase would still show the
    // sales price.
    showPriceColumn();
    QStringList storages;
    DM_ClientForm->StockServices().FillMuti_Storage(storages);
    KzComboBox1->clear();
    KzComboBox1->addItems(storages);
    // The box is set by name, so the warehouse id is translated first. A name that is not in the
    // list gives index -1, which leaves the box with nothing selected.
    KzComboBox1->setCurrentIndex(
        storages.indexOf(DM_ClientForm->StockServices().GetStorageNameByID(FDefaultStorageID)));
    KzEdit1->setFocus();
}

void TSelect_ProductForm::StoreUI()
{
    TSetForm::StoreUI();
    // The same two grids are listed in RestoreUI; a grid added to one of the lists has to be added
    // to the other. The check covers a picker that closes when the client data module is gone.
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1, cxGrid1});
}

void TSelect_ProductForm::RestoreUI()
{
    TSetForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1, cxGrid1});
}

void TSelect_ProductForm::showPriceColumn()
{
    KzGridColumn *price = KzGrid1->column(kPriceColumn);
    if (!price)
        return;
    // The column's field changes but its name stays Column_Product_Price, so later calls still
    // find it and can switch it back.
    const bool byCost = pricedByCost(Select_ProductType);
    price->fieldName = byCost ? QStringLiteral("Product_Cost") : QStringLiteral("Product_Price");
    price->caption = kzUiText(byCost ? QStringLiteral("ProductManagerForm_Product_Cost")
                                     : QStringLiteral("ProductManagerForm_Product_Price"));
    KzGrid1->columnChanged(kPriceColumn);
}

void TSelect_ProductForm::SetDefaultStorageID(const QString &Value)
{
    // Queries and line dialogs read FDefaultStorageID, so the id is stored before anything else
    // happens. The types are then read again and the tree rebuilt, which drops the user's place in
    // it.
    FDefaultStorageID = Value;
    FProduct_Storage_ID = Value;
    Product_TypeDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Product_GetType"), {}, {}));
    createTree();
}

void TSelect_ProductForm::chooseStorage(const QString &name)
{
    // The box holds only names, so the id is looked up again from the chosen one.
    SetDefaultStorageID(DM_ClientForm->StockServices().GetStorageIDByName(name));
}

void TSelect_ProductForm::createTree()
{
    // Rebuilding the tree changes its current item. With its signals blocked, that does not run
    // ListByType and replace the product list behind the user's back.
    const QSignalBlocker quiet(KzTreeView1);
    kzBuildProductTypeTree(*KzTreeView1, &Product_TypeDataSet);
}

void TSelect_ProductForm::readProductList(const QString &queryName, const QVariantList &params,
                                          const QVariantList &values)
{
    // The condition fields in params pair up by position with values. The warehouse travels apart
    // from them, as a quoted literal put in place of the placeholder, so every query named here
    // has to contain it.
    SourceDataSet.setData(
        DM_DataAccessForm->GetData(queryName, params, values, kStorageParam, {kzQuotedLiteral(FDefaultStorageID)}));
}

void TSelect_ProductForm::ListByType(const QTreeWidgetItem *node)
{
    QString type;
    // No node means nothing to list, and a fresh id that no type has gives an empty result with
    // the columns still in place. The root, which has no parent, leaves the present list as it is.
    if (!node)
        type = NewGUIDText();
    else if (!node->parent())
        return; // all types: every product would be read
    else
        type = kzTypeId(node);
    const QString typeParam = QStringLiteral("Product.Product_Type_ID");
    // UsedStorage is tested first and adds the condition that Product_IsStorage is true. It also
    // outranks the kind: a purchase with UsedStorage set reads the plain list, and only one
    // without it reads the Ex query.
    if (UsedStorage)
        readProductList(kGetProductList, {typeParam, QStringLiteral("Product.Product_IsStorage")}, {type, true});
    else
        readProductList(Select_ProductType == SPTStock ? kGetProductListEx : kGetProductList, {typeParam}, {type});
}

void TSelect_ProductForm::Search()
{
    // Follows the same split as ListByType: a purchase without UsedStorage has a query of its own,
    // and everything else shares the other one. The whole list is replaced, whatever type is
    // current in the tree.
    const bool purchase = Select_ProductType == SPTStock && !UsedStorage;
    SourceDataSet.setData(DM_DataAccessForm->GetData(purchase ? QStringLiteral("Product_GetSearch1")
                                                              : QStringLiteral("Product_GetSearch"),
                                                     {}, {}, QStringLiteral("&searchkeyword,") + kStorageParam,
                                                     {KzEdit1->text().trimmed(), kzQuotedLiteral(FDefaultStorageID)}));
}

void TSelect_ProductForm::Product_Add()
{
    // Double clicks, the button and the menu all arrive here, also while the list is empty, and
    // addOne needs a current row to read.
    if (!SourceDataSet.Active() || SourceDataSet.IsEmpty())
        return;
    const QList<int> rows = KzGrid1->selectedDataRows();
    // None or one selected row goes to the single dialog, which works on the dataset's current
    // row. Two or more go to the batch dialog with their row numbers.
    if (rows.size() < 2)
        addOne();
    else
        addSeveral(rows);
}

void TSelect_ProductForm::addOne()
{
    const QString productId = SourceDataSet.FieldByName(kProductId).AsString();
    // Already chosen: the line is priced by editing it.
    if (TargetDataSet.Locate(kProductId, productId))
        return;
    const auto dialog = makeDialog<TProduct_AddForm>(this);
    // The dialog reads these values when it runs, so all of them have to be set before exec. The
    // customer, supplier and kind are handed on as the caller of the picker gave them.
    dialog->Cust_ID = Cust_ID;
    dialog->Provide_ID = Provide_ID;
    dialog->Select_ProductType = Select_ProductType;
    dialog->Product_ID = productId;
    dialog->Product_Storage_ID = FDefaultStorageID;
    dialog->Product_Agio = KzMoney::fromInteger(-1); // a new line
    dialog->exec();
    // Without Succeed the dialog was left unconfirmed, and the lines stay untouched.
    if (dialog->Succeed)
        takeLine(*dialog, true);
}

void TSelect_ProductForm::addSeveral(const QList<int> &rows)
{
    const int stock = SourceDataSet.fieldIndex(QStringLiteral("Product_Num_Amount"));
    const int id = SourceDataSet.fieldIndex(kProductId);
    QStringList chosen;
    // Checks every row before the dialog is made, so a refusal leaves nothing half done. With
    // three rows chosen and the second lacking a stock figure, the error is thrown and none of the
    // three is added. A figure of 0 is not null and passes.
    for (const int row : rows) {
        // A product without a stock row in the warehouse cannot be priced
        // in a batch: the whole choice is refused.
        if (SourceDataSet.valueAt(row, stock).isNull())
            throw KzError(kzUiText(QStringLiteral("Product_AddForm_NumIsEmpty")));
        chosen.append(SourceDataSet.valueAt(row, id).toString());
    }
    const auto dialog = makeDialog<TProduct_AddBymoreFrom>(this);
    // The rows are found again by id because AppendProduct is given the whole dataset, and Locate
    // puts it on the product meant. This moves the list's current row.
    for (const QString &productId : std::as_const(chosen))
        if (SourceDataSet.Locate(kProductId, productId))
            dialog->AppendProduct(SourceDataSet);
    if (dialog->ClientDataSet1.Active())
        dialog->ClientDataSet1.First();
    dialog->Cust_ID = Cust_ID;
    dialog->Provide_ID = Provide_ID;
    dialog->StorageID = FDefaultStorageID;
    dialog->Select_ProductType = Select_ProductType;
    // Unlike addOne, nothing is copied back after exec: the batch dialog gets the lines dataset
    // itself to work on, so takeLine plays no part here.
    dialog->TargetData = &TargetDataSet;
    dialog->exec();
}

void TSelect_ProductForm::takeLine(const TProduct_AddForm &dialog, bool newLine)
{
    const KzDataSet &product = dialog.ClientDataSet2;
    // A new line is appended. Otherwise the current line is changed, so the dataset must still
    // stand on the line that Product_Edit read.
    if (newLine)
        TargetDataSet.Append();
    else
        TargetDataSet.Edit();
    // A column the product row lacks is skipped, and an edited line then keeps its old value
    // there. The cost is not in this list because it is written separately below.
    for (const QString &field : kLineProductFields)
        if (const KzField *from = product.FindField(field))
            TargetDataSet.FieldByName(field).setValue(from->Value());
    // The quantity is read from the text the user typed and may be missing. A missing one leaves
    // Product_Num null instead of 0.
    const std::optional<KzMoney> quantity = kzReadQuantity(dialog.QuantityText());
    const KzMoney cost = product.FieldByName(QStringLiteral("Product_Cost")).AsCurrency();
    KzField &num = TargetDataSet.FieldByName(QStringLiteral("Product_Num"));
    if (quantity)
        num.setAsCurrency(*quantity);
    else
        num.Clear();
    // Total and discount may be missing as well, and a missing value clears the field, so an
    // edited line does not keep its former amount.
    const auto setMoney = [this](const char *field, std::optional<KzMoney> value) {
        KzField &target = TargetDataSet.FieldByName(QString::fromLatin1(field));
        if (value)
            target.setAsCurrency(*value);
        else
            target.Clear();
    };
    setMoney("Product_Total", dialog.Total());
    setMoney("Product_Agio", dialog.Discount());
    TargetDataSet.FieldByName(QStringLiteral("Product_Serial")).setAsString(dialog.Product_Serial);
    TargetDataSet.FieldByName(QStringLiteral("Product_Cost")).setAsCurrency(cost);
    // A cost of 12 and a quantity of 3 give 36. A missing quantity counts as 0 here, so the cost
    // total becomes 0 while Product_Num stays null.
    TargetDataSet.FieldByName(QStringLiteral("Product_CostTotal"))
        .setAsCurrency((cost * quantity.value_or(KzMoney())).rounded());
    TargetDataSet.Post();
    TargetDataSet.MergeChangeLog();
}

void TSelect_ProductForm::Product_Edit()
{
    if (!TargetDataSet.Active() || TargetDataSet.IsEmpty())
        return;
    const QString productId = TargetDataSet.FieldByName(kProductId).AsString();
    // Only a product the list shows can be priced again.
    if (!SourceDataSet.Active() || !SourceDataSet.Locate(kProductId, productId))
        return;
    const KzField &num = TargetDataSet.FieldByName(QStringLiteral("Product_Num"));
    const KzField &total = TargetDataSet.FieldByName(QStringLiteral("Product_Total"));
    const auto dialog = makeDialog<TProduct_AddForm>(this);
    dialog->Cust_ID = Cust_ID;
    dialog->Provide_ID = Provide_ID;
    dialog->Select_ProductType = Select_ProductType;
    dialog->Product_ID = productId;
    // Price, discount and serial come from the line and not from the product list, so the dialog
    // opens with what was agreed before. The real discount takes the place of the -1 that marks a
    // new line in addOne.
    dialog->Product_Price = TargetDataSet.FieldByName(QStringLiteral("Product_Price")).AsCurrency();
    dialog->Product_Agio = TargetDataSet.FieldByName(QStringLiteral("Product_Agio")).AsCurrency();
    dialog->Product_Serial = TargetDataSet.FieldByName(QStringLiteral("Product_Serial")).AsString();
    dialog->Product_Storage_ID = FDefaultStorageID;
    // A null quantity becomes an empty text and a null total no value at all, so a line without
    // them opens blank and not with zeros.
    dialog->PresetLine(num.IsNull() ? QString() : num.AsCurrency().toString(),
                       total.IsNull() ? std::nullopt : std::optional<KzMoney>(total.AsCurrency()));
    dialog->exec();
    // The line is overwritten only after a confirmed dialog, and false makes takeLine edit it in
    // place instead of appending a second one.
    if (dialog->Succeed)
        takeLine(*dialog, false);
}

void TSelect_ProductForm::Product_Delete()
{
    if (!TargetDataSet.Active() || TargetDataSet.IsEmpty())
        return;
    const QVariantList ids = cxGrid1->selectedValues(kProductId);
    // With none or one row selected, the dataset's current line is the one deleted.
    if (ids.size() <= 1) {
        TargetDataSet.Delete();
    } else {
        cxGrid1->BeginUpdate();
        // The ids were collected before the first deletion, because deleting shifts the rows
        // behind it. Each line is found afresh by id, and an id no longer there is passed over.
        for (const QVariant &id : ids)
            if (TargetDataSet.Locate(kProductId, id))
                TargetDataSet.Delete();
        cxGrid1->EndUpdate();
    }
    TargetDataSet.MergeChangeLog();
}

bool kzSelectProducts(const KzProductPickRequest &request, KzDataSet &Lines)
{
    const auto picker = makeDialog<TSelect_ProductForm>(nullptr);
    // All settings go in before exec, since showing the form reads the warehouse for the box and
    // the kind for the price column.
    picker->SetDefaultStorageID(request.DefaultStorageID);
    picker->Select_ProductType = request.Kind;
    picker->Cust_ID = request.Cust_ID;
    picker->Provide_ID = request.Provide_ID;
    picker->UsedStorage = request.UsedStorage;
    const bool chosen = picker->exec() == QDialog::Accepted;
    // The picker is freed when this function ends, so its lines are copied out first. After a
    // cancel the copy is emptied too, and whatever the caller had in Lines is not kept.
    Lines.CopyFrom(picker->TargetDataSet, false);
    if (!chosen)
        Lines.EmptyDataSet();
    return chosen;
}
