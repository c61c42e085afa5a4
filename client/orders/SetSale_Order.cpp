#include "client/orders/SetSale_Order.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzIntegralLevels.h"
#include "client/core/KzLinePrices.h"
#include "client/core/KzUiText.h"
#include "client/faces/ISyncActive.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzProductsServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/kit/KzDocumentLines.h"
#include "client/kit/KzDocumentSave.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/orders/KzSalesParty.h"
#include "client/orders/SalesManagerDM.h"
#include "client/widgets/FastLookup.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzPrintMenu.h"
#include "client/widgets/KzStoragePicker.h"
#include "client/widgets/LookupForm.h"
#include "client/widgets/Select_User.h"
#include "client/widgets/SetGridForm.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kOrderId = QStringLiteral("Sale_Order_ID");
const QString kLineId = QStringLiteral("Sale_Order_Detail_ID");
const QString kGetDetail = QStringLiteral("SetSale_OrderForm_GetDetail");
const QString kSerialKind = QStringLiteral("Sale_OrderNO");

QString key(const QString &item)
{
    return QStringLiteral("SetSale_OrderForm_") + item;
}

template <class W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

} // namespace

TSetSale_OrderForm::TSetSale_OrderForm(QWidget *AOwner)
    : KzDocumentEditorForm(AOwner), m_storagePicker(DM_ClientForm->StockServices())
{
    setObjectName(QStringLiteral("SetSale_OrderForm"));
    setButtonKeys(key(QStringLiteral("KzButton1")), key(QStringLiteral("KzButton2")));
    Sale_OrderDataSource = DataSource1;
    Sale_OrderDataSource->setObjectName(QStringLiteral("Sale_OrderDataSource"));
    Detail_DataSource = new KzDataSource(&Detail_DataSet, this);
    Detail_DataSource->setObjectName(QStringLiteral("Detail_DataSource"));

    Edit_Cust_Name = named(new TKzDBButtonEdit, QStringLiteral("Edit_Cust_Name"));
    Edit_Date = named(new TKzDBDateEdit, QStringLiteral("Edit_Date"));
    Edit_SerialNO = named(new TKzDBEdit, QStringLiteral("Edit_SerialNO"));
    Edit_NO = named(new TKzDBEdit, QStringLiteral("Edit_NO"));
    Edit_Sale_Order_Type = named(new TKzDBButtonEdit, QStringLiteral("Edit_Sale_Order_Type"));
    Edit_Sale_Order_User = named(new TKzComboBox, QStringLiteral("Edit_Sale_Order_User"));
    Edit_Sale_Order_User->setEditable(true);
    Edit_Phone = named(new TKzDBEdit, QStringLiteral("Edit_Phone"));
    Edit_Fax = named(new TKzDBEdit, QStringLiteral("Edit_Fax"));
    Edit_Sale_Order_Address = named(new TKzDBEdit, QStringLiteral("Edit_Sale_Order_Address"));
    Edit_SignUser = named(new TKzComboBox, QStringLiteral("Edit_SignUser"));
    Edit_SignUser->setEditable(true);
    Edit_SignDate = named(new TKzDBDateEdit, QStringLiteral("Edit_SignDate"));
    Edit_ConsignmentUser = named(new TKzComboBox, QStringLiteral("Edit_ConsignmentUser"));
    Edit_ConsignmentUser->setEditable(true);
    Edit_ConsignmentDate = named(new TKzDBDateEdit, QStringLiteral("Edit_ConsignmentDate"));
    Edit_Maker = named(new TKzDBEdit, QStringLiteral("Edit_Maker"));
    Edit_Maker->setReadOnly(true);
    Edit_Quote_Order_ID = named(new TKzDBEdit, QStringLiteral("Edit_Quote_Order_ID"));
    Edit_Quote_Order_ID->setReadOnly(true);
    Edit_Memo = named(new TKzDBMemo, QStringLiteral("Edit_Memo"));
    Edit_Money = named(new TKzDBCurrencyEdit, QStringLiteral("Edit_Money"));
    Edit_Money->setReadOnly(true);
    Edit_PayMoney = named(new TKzDBCurrencyEdit, QStringLiteral("Edit_PayMoney"));
    Edit_User_Name = named(new TKzDBEdit, QStringLiteral("Edit_User_Name"));
    Edit_User_Name->setReadOnly(true);
    SpeedButton2 = named(new QToolButton, QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("..."));
    Edit_Integral = named(new TKzComboBox, QStringLiteral("Edit_Integral"));
    Label_Integral_1 = named(new TKzLabel(this), QStringLiteral("Label_Integral_1"));
    Label_Integral_2 = named(new QLabel(this), QStringLiteral("Label_Integral_2"));
    Edit_CurrencyFormat = named(new TKzComboBox, QStringLiteral("Edit_CurrencyFormat"));
    Edit_Sale_Order_Review = named(new TKzDBCheckBox, QStringLiteral("Edit_Sale_Order_Review"));
    Edit_Sale_Order_Review->setEnabled(false);
    Edit_StorageName = named(new TKzComboBox, QStringLiteral("Edit_StorageName"));

    QWidget *page = addPage(QStringLiteral("TabBase"));
    QGridLayout *grid = gridOf(page);
    const auto f = [](const char *name) { return QString::fromLatin1(name); };
    m_partyLabel = addField(grid, 0, 0, f("Cust_Name"), Edit_Cust_Name, key(f("Cust_Name")), 0, 3);
    addField(grid, 0, 4, f("Sale_Order_SerialNO"), Edit_SerialNO, f("Sale_Order_SerialNO"));
    addField(grid, 1, 0, f("Sale_Order_Date"), Edit_Date, f("Sale_Order_Date"));
    addField(grid, 1, 2, f("Sale_Order_NO"), Edit_NO, f("Sale_Order_NO"));
    addField(grid, 1, 4, f("Sale_Order_Type"), Edit_Sale_Order_Type, key(f("Sale_Order_Type")));
    addField(grid, 2, 0, f("Sale_Order_User"), Edit_Sale_Order_User, key(f("Sale_Order_User")));
    addField(grid, 2, 2, f("Sale_Order_Phone"), Edit_Phone, key(f("Sale_Order_Phone")));
    addField(grid, 2, 4, f("Sale_Order_Fax"), Edit_Fax, key(f("Sale_Order_Fax")));
    addField(grid, 3, 0, f("Sale_Order_Address"), Edit_Sale_Order_Address, key(f("Sale_Order_Address")), 0, 5);
    addField(grid, 4, 0, f("Sale_Order_SignUser"), Edit_SignUser, key(f("Sale_Order_SignUser")));
    addField(grid, 4, 2, f("Sale_Order_SignDate"), Edit_SignDate, key(f("Sale_Order_SignDate")));
    m_storageLabel = addField(grid, 4, 4, QString(), Edit_StorageName, key(f("StorageName")));
    m_storageLabel->setObjectName(QStringLiteral("Label_StorageName"));
    addField(grid, 5, 0, f("Sale_Order_ConsignmentUser"), Edit_ConsignmentUser, key(f("Sale_Order_ConsignmentUser")));
    addField(grid, 5, 2, f("Sale_Order_ConsignmentDate"), Edit_ConsignmentDate, key(f("Sale_Order_ConsignmentDate")));
    addField(grid, 5, 4, f("Sale_Order_Maker"), Edit_Maker, key(f("Sale_Order_Maker")));
    addField(grid, 6, 0, f("Sale_Order_Money"), Edit_Money, f("Sale_Order_Money"));
    addField(grid, 6, 2, f("Sale_Order_PayMoney"), Edit_PayMoney, f("Sale_Order_PayMoney"));
    auto *salesperson = new QHBoxLayout;
    salesperson->setContentsMargins(0, 0, 0, 0);
    salesperson->addWidget(Edit_User_Name, 1);
    salesperson->addWidget(SpeedButton2);
    QLabel *userLabel = addFieldOutsideGrid(f("User_Name"), Edit_User_Name, f("Sale_Order_User_Name"));
    grid->addWidget(userLabel, 6, 4);
    grid->addLayout(salesperson, 6, 5);
    m_currencyLabel = addField(grid, 7, 0, QString(), Edit_CurrencyFormat, key(f("CurrencyFormat")));
    m_currencyLabel->setObjectName(QStringLiteral("Label_CurrencyFormat"));
    auto *points = new QHBoxLayout;
    points->setContentsMargins(0, 0, 0, 0);
    points->addWidget(Edit_Integral, 1);
    points->addWidget(Label_Integral_2);
    grid->addWidget(Label_Integral_1, 7, 2);
    grid->addLayout(points, 7, 3);
    addField(grid, 7, 4, f("Quote_Order_ID"), Edit_Quote_Order_ID, key(f("Quote_Order_ID")));
    QLabel *memo = addField(grid, 8, 0, f("Sale_Order_Memo"), Edit_Memo, f("Sale_Order_Memo"), 0, 5);
    grid->setAlignment(memo, Qt::AlignTop | Qt::AlignRight);
    Edit_Memo->setFixedHeight(54);
    addCheckField(grid, 9, 1, f("Sale_Order_Review"), Edit_Sale_Order_Review, f("Sale_Order_Review"));
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);

    KzGrid1 = named(new TKzGrid(page), QStringLiteral("KzGrid1"));
    KzGrid1->setDataSource(Detail_DataSource);
    KzGrid1->setMultiSelect(true);
    KzGrid1->setCellSelect(false);
    KzGrid1->setNavigatorVisible(false);
    // Figures read-only, the line's own texts typed straight into the grid.
    KzDocumentLines::addColumns(*KzGrid1);
    KzGrid1->setMinimumHeight(180);
    grid->addWidget(KzGrid1, 10, 0, 1, 6);
    grid->setRowStretch(10, 1);

    auto *lineBar = new QHBoxLayout;
    const KzDocumentLines::Commands lineCommands = KzDocumentLines::addCommands(this, KzGrid1, lineBar);
    PopupMenu1 = lineCommands.PopupMenu1;
    AddProduct = lineCommands.AddProduct;
    EditProduct = lineCommands.EditProduct;
    DeleteProduct = lineCommands.DeleteProduct;
    SetGrid = lineCommands.SetGrid;
    grid->addLayout(lineBar, 9, 2, 1, 4);

    KzButton3 = named(new QPushButton(this), QStringLiteral("KzButton3"));
    KzButton4 = named(new QPushButton(this), QStringLiteral("KzButton4"));
    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    KzButton3->setMenu(PrintMenu);
    buttonRow()->insertWidget(0, KzButton3);
    buttonRow()->insertWidget(1, KzButton4);
    KzButton1->setDefault(true);

    bindFields();
    for (QWidget *box : {static_cast<QWidget *>(Edit_Sale_Order_User), static_cast<QWidget *>(Edit_SignUser),
                         static_cast<QWidget *>(Edit_ConsignmentUser), static_cast<QWidget *>(Edit_CurrencyFormat),
                         static_cast<QWidget *>(Edit_StorageName), static_cast<QWidget *>(Edit_Date)})
        box->setMinimumWidth(150);

    kzConnectCommand(AddProduct, &QAction::triggered, this, [this] { AddProductClick(); });
    kzConnectCommand(EditProduct, &QAction::triggered, this, [this] { EditProductClick(); });
    kzConnectCommand(DeleteProduct, &QAction::triggered, this, [this] { DeleteProductClick(); });
    kzConnectCommand(SetGrid, &QAction::triggered, this, [this] { SetGridClick(); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { EditProductClick(); });
    kzConnectCommand(Edit_Cust_Name, &TKzButtonEdit::ButtonClick, this,
                     [this] { KzDBButtonEdit1PropertiesButtonClick(); });
    kzConnectCommand(Edit_Cust_Name, &QLineEdit::textEdited, this, [this] { Edit_Cust_NamePropertiesChange(); });
    kzConnectCommand(Edit_Cust_Name, &QLineEdit::textChanged, this,
                     [this] { Edit_Cust_NamePropertiesEditValueChanged(); });
    kzConnectCommand(Edit_Sale_Order_User, &QComboBox::currentTextChanged, this,
                     [this] { Edit_Sale_Order_UserPropertiesEditValueChanged(); });
    kzConnectCommand(Edit_Sale_Order_Type, &TKzButtonEdit::ButtonClick, this,
                     [this] { Edit_Sale_Order_TypePropertiesButtonClick(); });
    kzConnectCommand(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    kzConnectCommand(KzButton4, &QPushButton::clicked, this, [this] { KzButton4Click(); });
    kzConnectCommand(Edit_Integral, &QComboBox::currentTextChanged, this, [this] {
        KzMoney rate;
        if (Inited && !readOnly() && KzMoney::fromString(Edit_Integral->currentText(), &rate))
            setDocumentField(QStringLiteral("Sale_Order_Integral"), QVariant::fromValue(rate));
    });
    kzRunCommand([this] { InitUI(); });
}

TSetSale_OrderForm::~TSetSale_OrderForm()
{
    TFastLookupForm::CloseSelf();
}

// ------------------------------------------------------------------ helpers

void TSetSale_OrderForm::SetStorageNameByID(const QString &Product_Storage_ID)
{
    m_storagePicker.SetStorageNameByID(Edit_StorageName, Product_Storage_ID);
}

QString TSetSale_OrderForm::NewSerialNO()
{
    return DM_ClientForm->GetNextSerialNO(kSerialKind);
}

// ------------------------------------------------------------------ preparing

void TSetSale_OrderForm::InitUI()
{
    KzDocumentEditorForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SetSale_OrderForm_Caption")));
    PageControl1->setTabText(0, kzUiText(QStringLiteral("SetSale_OrderForm_TabBase")));
    m_partyLabel->setText(kzUiText(channel() ? QStringLiteral("SetSale_OrderForm_Channel_Name")
                                             : QStringLiteral("SetSale_OrderForm_Cust_Name")));
    Label_Integral_1->setText(kzUiText(QStringLiteral("SetSale_OrderForm_Label_Integral_1")));
    Label_Integral_2->setText(kzUiText(QStringLiteral("SetSale_OrderForm_Label_Integral_2")));
    for (QAction *action : {AddProduct, EditProduct, DeleteProduct, SetGrid})
        action->setText(kzUiText(key(action->objectName())));
    KzButton3->setText(kzUiText(QStringLiteral("SetSale_OrderForm_KzButton3")));
    KzButton4->setText(kzUiText(QStringLiteral("SetSale_OrderForm_KzButton4")));
    for (int i = 0; i < KzGrid1->columnCount(); ++i) {
        KzGridColumn &column = KzGrid1->columnAt(i);
        // The order's own figures take the editor's captions, the product's
        // columns the product window's.
        static const QStringList own = {QStringLiteral("Product_Price"), QStringLiteral("Product_Agio"),
                                        QStringLiteral("Product_Num"), QStringLiteral("Product_Total"),
                                        QStringLiteral("Product_Serial")};
        const QString captionKey = own.contains(column.fieldName)
            ? key(column.fieldName)
            : QStringLiteral("ProductManagerForm_") + column.fieldName;
        column.caption = kzUiText(captionKey);
        KzGrid1->columnChanged(column.name);
    }
    if (!DM_ClientForm || Edit_StorageName->count() > 0)
        return;
    const TSystemOptions *options = DM_ClientForm->SystemOptions();
    const bool currencies = options && options->UseMoneyType;
    if (currencies)
        Edit_CurrencyFormat->addItems(options->MoneyTypeList.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    Edit_CurrencyFormat->setVisible(currencies);
    m_currencyLabel->setVisible(currencies);
    m_storagePicker.FillMuti_Storage(Edit_StorageName);
    m_storagePicker.GetStorageIDByName(Edit_StorageName);
    kzFillPrintMenu(*PrintMenu, KzPrintDocument::Sale, [this] {
        return KzPrintSource{document(), &Detail_DataSet, KzGrid1};
    });
}

void TSetSale_OrderForm::initPoints()
{
    const bool points = DM_ClientForm->UseIntegral();
    Label_Integral_1->setVisible(points);
    Edit_Integral->setVisible(points);
    Label_Integral_2->setVisible(points);
    if (!points)
        return;
    KzDataSet levels;
    KzIntegralLevels::decode(DM_ClientForm->SystemOptions()->IntegralConfig, levels);
    const QSignalBlocker quiet(Edit_Integral);
    Edit_Integral->clear();
    QString preselected;
    for (levels.First(); !levels.Eof(); levels.Next()) {
        const QString text =
            KzMoney::fromDouble(levels.FieldByName(QStringLiteral("IntegralValue")).Value().toDouble()).toString();
        Edit_Integral->addItem(text);
        if (levels.FieldByName(QStringLiteral("IsDefault")).AsBoolean() && preselected.isEmpty())
            preselected = text;
    }
    KzDataSet *ds = document();
    KzMoney rate;
    if (Sale_OrderEditType == SOETNew && KzMoney::fromString(preselected, &rate)) {
        Edit_Integral->setCurrentText(preselected);
        setDocumentField(QStringLiteral("Sale_Order_Integral"), QVariant::fromValue(rate));
        return;
    }
    const KzField *stored = ds && ds->Active() ? ds->FindField(QStringLiteral("Sale_Order_Integral")) : nullptr;
    Edit_Integral->setCurrentIndex(
        stored && !stored->IsNull() ? Edit_Integral->findText(stored->AsCurrency().toString()) : -1);
}

// ------------------------------------------------------------------ loading

void TSetSale_OrderForm::InitData()
{
    KzDocumentEditorForm::InitData();
    initPoints();
    loadLines();
}

void TSetSale_OrderForm::loadLines()
{
    if (!FQuote_ID.isEmpty() || !ReNewID.isEmpty()) {
        Detail_DataSet.setData(DM_DataAccessForm->GetData(kGetDetail, {kOrderId}, {NewGUIDText()}));
        if (!FQuote_ID.isEmpty())
            TempDataSet.setData(DM_DataAccessForm->GetData(
                QStringLiteral("QuoteManager_Detail"), {QStringLiteral("Quote_ID")}, {FQuote_ID},
                TDM_ClientForm::DataScopeParams(), DM_ClientForm->DataScopeValues()));
        else
            TempDataSet.setData(DM_DataAccessForm->GetData(kGetDetail, {kOrderId}, {ReNewID}));
        copyLines(TempDataSet);
    } else {
        Detail_DataSet.setData(DM_DataAccessForm->GetData(kGetDetail, {kOrderId}, {documentText(kOrderId)}));
    }
    Detail_DataSet.First();
    KzDataSet *ds = document();
    if (ds && ds->Active() && ds->FieldByName(QStringLiteral("Sale_Order_Review")).AsBoolean())
        Sale_OrderEditType = SOETReadOnly;
    updateTotal();
}

void TSetSale_OrderForm::copyLines(const KzDataSet &source)
{
    const QStringList fields = KzDocumentLines::copiedFields();
    KzDataSet &from = const_cast<KzDataSet &>(source);
    for (from.First(); !from.Eof(); from.Next())
        appendLine(from, fields);
}

void TSetSale_OrderForm::appendLine(const KzDataSet &source, const QStringList &fields)
{
    Detail_DataSet.Append();
    Detail_DataSet.FieldByName(kLineId).setAsString(NewGUIDText());
    Detail_DataSet.FieldByName(kOrderId).setAsString(documentText(kOrderId));
    for (const QString &field : fields) {
        const KzField *from = source.FindField(field);
        KzField *to = Detail_DataSet.FindField(field);
        if (from && to)
            to->setValue(from->Value());
    }
    Detail_DataSet.Post();
}

void TSetSale_OrderForm::updateTotal()
{
    KzMoney total;
    const int totalField = Detail_DataSet.Active() ? Detail_DataSet.fieldIndex(QStringLiteral("Product_Total")) : -1;
    const int lines = Detail_DataSet.Active() ? Detail_DataSet.RecordCount() : 0;
    if (totalField >= 0) {
        const int keep = Detail_DataSet.RecNo();
        Detail_DataSet.DisableControls();
        for (Detail_DataSet.First(); !Detail_DataSet.Eof(); Detail_DataSet.Next())
            total += Detail_DataSet.Fields(totalField).AsCurrency();
        if (keep > 0)
            Detail_DataSet.setRecNo(keep);
        Detail_DataSet.EnableControls();
    }
    Edit_StorageName->setEnabled(lines == 0 && !readOnly());
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return;
    KzField &money = ds->FieldByName(QStringLiteral("Sale_Order_Money"));
    if (!money.IsNull() && money.AsCurrency() == total)
        return;
    if (editable())
        money.setAsCurrency(total);
}

// ------------------------------------------------------------------ showing

void TSetSale_OrderForm::FormShow(QObject *Sender)
{
    KzDocumentEditorForm::FormShow(Sender);
    InitUI();
    {
        // Filling the list is no choice of the user's: the row keeps its value.
        const QSignalBlocker quiet(Edit_ConsignmentUser);
        Edit_ConsignmentUser->clear();
        Edit_ConsignmentUser->addItems(DM_ClientForm->UserNames());
        Edit_ConsignmentUser->setCurrentText(documentText(QStringLiteral("Sale_Order_ConsignmentUser")));
    }
    InitData();
    applyEditType();
    const bool automatic = DM_ClientForm->SystemOptions()->AutoCreateSales_SerialNO;
    if (!Edit_SerialNO->isReadOnly())
        Edit_SerialNO->setReadOnly(automatic);
    Inited = true;
    Edit_Cust_NamePropertiesEditValueChanged();
}

void TSetSale_OrderForm::applyEditType()
{
    KzDataSet *ds = document();
    switch (Sale_OrderEditType) {
    case SOETEdit:
        if (ds && ds->Active() && !kzEditing(*ds))
            ds->Edit();
        break;
    case SOETReadOnly: {
        Edit_Cust_Name->setReadOnly(true);
        if (auto *button = Edit_Cust_Name->findChild<QAction *>(QStringLiteral("ButtonEditButton")))
            button->setVisible(false);
        for (QWidget *box :
             {static_cast<QWidget *>(Edit_Date), static_cast<QWidget *>(Edit_Memo), static_cast<QWidget *>(Edit_Money),
              static_cast<QWidget *>(Edit_PayMoney), static_cast<QWidget *>(Edit_Sale_Order_Type),
              static_cast<QWidget *>(Edit_SerialNO), static_cast<QWidget *>(Edit_User_Name)})
            if (auto *line = qobject_cast<QLineEdit *>(box))
                line->setReadOnly(true);
            else if (auto *memo = qobject_cast<QPlainTextEdit *>(box))
                memo->setReadOnly(true);
            else
                box->setEnabled(false);
        SpeedButton2->setEnabled(false);
        Edit_Integral->setEnabled(false);
        Edit_CurrencyFormat->setEnabled(false);
        Edit_StorageName->setEnabled(false);
        KzGrid1->setContextMenuPolicy(Qt::NoContextMenu);
        AddProduct->setEnabled(false);
        EditProduct->setEnabled(false);
        DeleteProduct->setEnabled(false);
        KzGrid1->setAllReadOnly(true);
        setWindowTitle(kzUiText(QStringLiteral("SetSale_OrderForm_ViewSale")));
        break;
    }
    case SOETNew: {
        if (!ds || !ds->Active())
            break;
        if (DM_ClientForm->SystemOptions()->AutoCreateSales_SerialNO)
            setDocumentField(QStringLiteral("Sale_Order_SerialNO"), NewSerialNO());
        setDocumentField(QStringLiteral("Sale_Order_Date"), QDateTime(DM_ClientForm->GetDate(), QTime(0, 0)));
        const QString currency = Edit_CurrencyFormat->count() > 0 ? Edit_CurrencyFormat->itemText(0) : QString();
        Edit_CurrencyFormat->setCurrentIndex(Edit_CurrencyFormat->count() > 0 ? 0 : -1);
        setDocumentField(QStringLiteral("CurrencyFormat"), currency);
        setDocumentField(QStringLiteral("Sale_Order_Maker"), DM_ClientForm->User_Name());
        break;
    }
    }
    if (Sale_OrderEditType != SOETNew || !ReNewID.isEmpty())
        m_storagePicker.SetStorageNameByID(Edit_StorageName, documentText(QStringLiteral("Product_Storage_ID")));
    updateTotal();
}

void TSetSale_OrderForm::StoreUI()
{
    KzDocumentEditorForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1});
}

void TSetSale_OrderForm::RestoreUI()
{
    KzDocumentEditorForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1});
}

// ------------------------------------------------------------------ party and contacts

void TSetSale_OrderForm::KzDBButtonEdit1PropertiesButtonClick()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return;
    TFastLookupForm::CloseSelf();
    m_pickerOpen = true;
    const auto resume = qScopeGuard([this] { m_pickerOpen = false; });
    KzSalesParty(channel()).pick(*ds);
    m_pickerOpen = false;
    Edit_Cust_NamePropertiesEditValueChanged();
}

void TSetSale_OrderForm::Edit_Cust_NamePropertiesChange()
{
    if (!Inited || m_pickerOpen)
        return;
    TFastLookupForm::SetType(Edit_Cust_Name, channel() ? fltChannel : fltCustomer);
}

void TSetSale_OrderForm::Edit_Cust_NamePropertiesEditValueChanged()
{
    KzDataSet *ds = document();
    if (!Inited || m_pickerOpen || !ds || !ds->Active())
        return;
    const QString name = Edit_Cust_Name->text();
    if (m_lookedUpParty && *m_lookedUpParty == name)
        return;
    m_lookedUpParty = name;
    const KzSalesParty::Found party = KzSalesParty(channel()).lookUp(name);
    if (!readOnly() && kzFieldText(*ds, QStringLiteral("Cust_ID")) != party.Id)
        setDocumentField(QStringLiteral("Cust_ID"), party.Id.isEmpty() ? QVariant() : QVariant(party.Id));
    fillContacts(party.Contacts);
    if (ds->State() == KzDataSetState::Insert && !party.Id.isEmpty())
        setDocumentField(QStringLiteral("Sale_Order_Address"), party.Address);
}

void TSetSale_OrderForm::fillContacts(const QStringList &contacts)
{
    for (QComboBox *box : {static_cast<QComboBox *>(Edit_Sale_Order_User), static_cast<QComboBox *>(Edit_SignUser)}) {
        const QString typed = box->currentText();
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(contacts);
        box->setCurrentText(typed);
    }
}

void TSetSale_OrderForm::Edit_Sale_Order_UserPropertiesEditValueChanged()
{
    KzDataSet *ds = document();
    if (!Inited || !ds || !ds->Active() || !kzEditing(*ds))
        return;
    const KzSalesParty::Contact contact =
        KzSalesParty(channel()).contact(Edit_Cust_Name->text(), Edit_Sale_Order_User->currentText());
    if (!contact.Known)
        return;
    setDocumentField(QStringLiteral("Sale_Order_Phone"), contact.Phone);
    setDocumentField(QStringLiteral("Sale_Order_Fax"), contact.Fax);
    if (!contact.Address.isEmpty())
        setDocumentField(QStringLiteral("Sale_Order_Address"), contact.Address);
}

void TSetSale_OrderForm::Edit_Sale_Order_TypePropertiesButtonClick()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return;
    kzRunPreparedDialog<TLookupForm>(this, [ds](TLookupForm &form) {
        form.setLookupFieldName(QStringLiteral("Sale_Order_Type"));
        form.setLookupField(ds->FindField(QStringLiteral("Sale_Order_Type")));
    });
}

void TSetSale_OrderForm::SpeedButton2Click()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return;
    kzRunPreparedDialog<TSelect_UserForm>(this, [ds](TSelect_UserForm &form) {
        form.setUser_Name(ds->FindField(QStringLiteral("User_Name")));
        form.LocateByUserName(kzFieldText(*ds, QStringLiteral("User_Name")));
    });
}

// ------------------------------------------------------------------ lines

void TSetSale_OrderForm::AddProductClick()
{
    if (!AddProduct->isEnabled() || !Detail_DataSet.Active())
        return;
    const QString storage = kzStorageKey(Edit_StorageName);
    if (storage.isEmpty()) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("SetSale_OrderForm_StorageNameIsEmpty")));
        return;
    }
    KzProductPickRequest request;
    request.Kind = SPTSale;
    request.DefaultStorageID = storage;
    request.Cust_ID = documentText(QStringLiteral("Cust_ID"));
    KzDataSet picked;
    KzProductsFace::get().SelectProducts(request, picked);
    if (picked.Active()) {
        const QStringList fields = KzDocumentLines::pickedFields();
        for (picked.First(); !picked.Eof(); picked.Next())
            appendLine(picked, fields);
    }
    updateTotal();
}

void TSetSale_OrderForm::EditProductClick()
{
    if (!EditProduct->isEnabled() || !kzHasRows(Detail_DataSet))
        return;
    KzProductLineRequest request;
    request.Kind = SPTSale;
    request.NewLine = false;
    request.Cust_ID = documentText(QStringLiteral("Cust_ID"));
    request.Product_ID = kzFieldText(Detail_DataSet, QStringLiteral("Product_ID"));
    request.Product_Price = Detail_DataSet.FieldByName(QStringLiteral("Product_Price")).AsCurrency();
    request.Product_Agio = Detail_DataSet.FieldByName(QStringLiteral("Product_Agio")).AsCurrency();
    request.QuantityText = kzFieldText(Detail_DataSet, QStringLiteral("Product_Num"));
    request.Total = Detail_DataSet.FieldByName(QStringLiteral("Product_Total")).AsCurrency();
    request.Product_Serial = kzFieldText(Detail_DataSet, QStringLiteral("Product_Serial"));
    request.Product_Storage_ID = kzStorageKey(Edit_StorageName);
    const KzProductLineResult result = KzProductsFace::get().EditProductLine(request);
    if (!result.Succeed)
        return;
    const QString productId = result.Product.value(QStringLiteral("Product_ID")).toString();
    const bool otherProduct = productId != request.Product_ID;
    Detail_DataSet.Edit();
    const auto take = [this, &result](const QString &field) {
        if (KzField *to = Detail_DataSet.FindField(field); to && result.Product.contains(field))
            to->setValue(result.Product.value(field));
    };
    for (const char *field :
         {"Product_ID", "Product_SerialNO", "Product_Name", "Product_Type_Name", "Product_Spec", "Product_Unit"})
        take(QString::fromLatin1(field));
    if (otherProduct) {
        for (const QString &field : KzDocumentLines::productTextFields())
            take(field);
        take(QStringLiteral("Product_UseSerial"));
        take(QStringLiteral("Product_IsStorage"));
    }
    Detail_DataSet.FieldByName(QStringLiteral("Product_Price"))
        .setAsCurrency(kzMoneyOfValue(result.Product.value(QStringLiteral("Product_Price"))));
    Detail_DataSet.FieldByName(QStringLiteral("Product_Agio")).setAsCurrency(result.Product_Agio);
    const KzMoney quantity = kzReadQuantity(result.QuantityText).value_or(KzMoney());
    Detail_DataSet.FieldByName(QStringLiteral("Product_Num")).setAsCurrency(quantity);
    Detail_DataSet.FieldByName(QStringLiteral("Product_Total")).setAsCurrency(result.Total);
    const KzMoney cost = kzMoneyOfValue(result.Product.value(QStringLiteral("Product_Cost")));
    Detail_DataSet.FieldByName(QStringLiteral("Product_Cost")).setAsCurrency(cost);
    Detail_DataSet.FieldByName(QStringLiteral("Product_CostTotal")).setAsCurrency((quantity * cost).rounded());
    Detail_DataSet.FieldByName(QStringLiteral("Product_Serial")).setAsString(result.Product_Serial);
    Detail_DataSet.Post();
    updateTotal();
}

void TSetSale_OrderForm::DeleteProductClick()
{
    if (!DeleteProduct->isEnabled() || !kzHasRows(Detail_DataSet))
        return;
    ProductBatchDelete(DM_ClientForm->StockServices(), *KzGrid1);
    updateTotal();
}

void TSetSale_OrderForm::SetGridClick()
{
    SetGridUI(KzGrid1);
}

// ------------------------------------------------------------------ saving

void TSetSale_OrderForm::checkEntries()
{
    KzDataSet &ds = *document();
    if (kzFieldText(ds, QStringLiteral("Cust_ID")).isEmpty())
        refuseEntry(QStringLiteral("SetSale_OrderForm_CustomerIsEmpty"), Edit_Cust_Name);
    if (ds.FieldByName(QStringLiteral("Sale_Order_Date")).IsNull())
        refuseEntry(QStringLiteral("SetSale_OrderForm_SaleDateIsEmpty"), Edit_Date);
    if (ds.FieldByName(QStringLiteral("Sale_Order_Money")).IsNull() || !kzHasRows(Detail_DataSet))
        refuseEntry(QStringLiteral("SetSale_OrderForm_Sale_Order_MoneyIsEmpty"), KzGrid1);
    if (ds.FieldByName(QStringLiteral("Sale_Order_PayMoney")).IsNull())
        refuseEntry(QStringLiteral("SetSale_OrderForm_Sale_Order_PayMoneyIsEmpty"), Edit_PayMoney);
    // Another user may have reviewed the order since it was listed.
    DM_ClientForm->StockServices().CheckOrderReviewState(
        QStringLiteral("Sale_Order_Review"), QStringLiteral("Sale_Order"), kOrderId, documentText(kOrderId));
    if (KzSalesParty(channel()).storedName(kzFieldText(ds, QStringLiteral("Cust_ID"))).isEmpty())
        refuseEntry(QStringLiteral("DM_ClientForm_CustomerNotExisted"), Edit_Cust_Name);
}

void TSetSale_OrderForm::DoAction()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active())
        return;
    checkTextLengths();
    checkEntries();
    // Asked before anything is written: no question waits inside a unit.
    if (ds->FieldByName(QStringLiteral("Sale_Order_Money")).AsCurrency()
        < ds->FieldByName(QStringLiteral("Sale_Order_PayMoney")).AsCurrency()) {
        if (QueryMessage(kzUiText(QStringLiteral("SetSale_OrderForm_MoneyError"))) != KzClientMessages::Yes) {
            CanClose = false;
            return;
        }
    }
    CanClose = true;
    const bool newOrder = Sale_OrderEditType == SOETNew;
    const QString id = documentText(kOrderId);
    saveInUnit(newOrder);
    mirrorIntoSalesModule(id);
    if (Sale_OrderEditType != SOETReadOnly)
        KzCustomersFace::get().SyncSale(kOrderId, id, *ds, newOrder ? usInserted : usModified);
}

void TSetSale_OrderForm::saveInUnit(bool newOrder)
{
    KzDataSet &ds = *document();
    KzDocumentSave save;
    save.Document = &ds;
    save.DataSets = {&ds, &Detail_DataSet};
    save.Tables = QStringLiteral("Sale_Order,Sale_Order_Detail");
    save.Keys = QStringLiteral("Sale_Order_ID,Sale_Order_Detail_ID");
    if (SaleListDataSet) {
        save.Tables += QLatin1Char(',') + SaleListTableName;
        save.Keys += QLatin1Char(',') + SaleListIndexName;
        save.DataSets << SaleListDataSet;
    }
    save.LogName = Logname;
    save.Table = QStringLiteral("Sale_Order");
    save.IdField = kOrderId;
    save.ReviewField = QStringLiteral("Sale_Order_Review");
    // The number is taken at save time: a new order numbered automatically
    // gets the next free number, and so does an order saved without one.
    save.SerialField = QStringLiteral("Sale_Order_SerialNO");
    save.SerialKind = kSerialKind;
    save.Claim = (newOrder && DM_ClientForm->SystemOptions()->AutoCreateSales_SerialNO)
        || documentText(save.SerialField).trimmed().isEmpty();
    save.StorageID = kzStorageKey(Edit_StorageName);
    save.StorageName = Edit_StorageName->currentText();
    save.AlsoInUnit = [this, &ds] {
        const QString partyId = kzFieldText(ds, QStringLiteral("Cust_ID"));
        if (channel())
            KzPartnersFace::get().UpdateChannel_LastTime(partyId);
        else
            KzCustomersFace::get().UpdateCust_LastTime(partyId);
    };
    kzSaveDocumentInUnit(save);
}

void TSetSale_OrderForm::mirrorIntoSalesModule(const QString &id)
{
    auto *sales = DM_ClientForm ? qobject_cast<TSalesManagerDMForm *>(
                      DM_ClientForm->GetDataModule(QString::fromLatin1(ISalesManagerDM::RegistryName)))
                                : nullptr;
    if (!sales)
        return;
    KzDataSet &list = sales->Sale_OrderDataSet;
    KzDataSet &lines = sales->Sale_Order_DetailDataSet;
    // The module shows the lines of its current order only; another
    // order's lines come with its next move.
    const bool current = list.Active() && !list.IsEmpty() && kzFieldText(list, kOrderId) == id;
    sales->BeginSyncActive();
    const auto end = qScopeGuard([sales] { sales->EndSyncActive(); });
    if (document() != &list && list.Active() && list.State() == KzDataSetState::Browse) {
        // Rewritten in its place, so that the module's cursor stays.
        const QVariantMap row = document()->ValuesByKey(kOrderId, id);
        if (!list.ModifyUnloggedByKey(kOrderId, id, row))
            list.AppendUnloggedKeepingCurrent(row);
    }
    if (!lines.Active() || lines.State() != KzDataSetState::Browse)
        return;
    while (lines.DeleteUnloggedByKey(kOrderId, id)) {
    }
    if (!current)
        return;
    const int keep = Detail_DataSet.RecNo();
    for (int row = 1; row <= Detail_DataSet.RecordCount(); ++row) {
        Detail_DataSet.setRecNo(row);
        lines.AppendUnloggedKeepingCurrent(Detail_DataSet.CurrentValues());
    }
    if (keep > 0)
        Detail_DataSet.setRecNo(keep);
}

void TSetSale_OrderForm::OKClick()
{
    KzDataSet *ds = document();
    const QString id = documentText(kOrderId);
    DoAction();
    if (!CanClose)
        return;
    accept();
    if (ds && ds->Active() && ds->State() == KzDataSetState::Browse)
        ds->Locate(kOrderId, id);
}

void TSetSale_OrderForm::CancelClick()
{
    // Declining the money question keeps the dialog open for OK, never
    // against Cancel.
    CanClose = true;
    reject();
}

// ------------------------------------------------------------------ closing

void TSetSale_OrderForm::CancelAction()
{
    TFastLookupForm::CloseSelf();
    KzDataSet *ds = document();
    if (!ds || !ds->Active())
        return;
    if (!kzEditing(*ds) && ds->ChangeCount() == 0)
        return;
    DataSource1->setDataSet(nullptr);
    kzDiscardChanges(*ds);
}

void TSetSale_OrderForm::KzButton4Click()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active())
        return;
    KzSchedulerServices::AddEvent(channel() ? KzSchedulerServices::PartyKind::Channel
                                            : KzSchedulerServices::PartyKind::Customer,
                                  documentText(kOrderId), Edit_SerialNO->text(), Edit_Memo->toPlainText(),
                                  Edit_Cust_Name->text(), QString(), QString());
}

// ------------------------------------------------------------------ the face

void kzShowSale_OrderEditor(const KzSale_OrderEditorRequest &request)
{
    if (!request.DataSet || !request.DataSet->Active())
        return;
    const auto free = [](TSetSale_OrderForm *form) { kzFreeForm(form); };
    const std::unique_ptr<TSetSale_OrderForm, decltype(free)> form(CreateForm<TSetSale_OrderForm>(), free);
    form->Sale_OrderEditType = request.EditType;
    form->Sale_OrderType = request.Sale_OrderType == 0 ? SOTCustomer : SOTChannel;
    form->FQuote_ID = request.FQuote_ID;
    form->ReNewID = request.ReNewID;
    form->SaleListDataSet = request.SaleListDataSet;
    form->SaleListTableName = request.SaleListTableName;
    form->SaleListIndexName = request.SaleListIndexName;
    form->Logname = request.Logname;
    form->Sale_OrderDataSource->setDataSet(request.DataSet);
    if (request.SetStorage)
        form->SetStorageNameByID(request.Product_Storage_ID);
    form->exec();
    form->Sale_OrderDataSource->setDataSet(nullptr);
}
