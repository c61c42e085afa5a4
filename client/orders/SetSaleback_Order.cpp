#include "client/orders/SetSaleback_Order.h"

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
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzProductsServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/kit/KzDocumentSave.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/FastLookup.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzPrintMenu.h"
#include "client/widgets/Select_User.h"
#include "client/widgets/SetGridForm.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kId = QStringLiteral("Saleback_Order_ID");
const QString kLineId = QStringLiteral("Saleback_Order_Detail_ID");
const QString kReview = QStringLiteral("Saleback_Order_Review");
const QString kSerial = QStringLiteral("Saleback_Order_SerialNO");
const QString kMoney = QStringLiteral("Saleback_Order_Money");
const QString kPayMoney = QStringLiteral("Saleback_Order_PayMoney");
const QString kSerialKind = QStringLiteral("Saleback_OrderNO");

QString key(const QString &item)
{
    return QStringLiteral("SetSaleback_OrderForm_") + item;
}

template <class W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

} // namespace

TSetSaleback_OrderForm::TSetSaleback_OrderForm(QWidget *AOwner)
    : KzDocumentEditorForm(AOwner), m_lines(Detail_DataSet, kLineId, kId),
      m_storagePicker(DM_ClientForm->StockServices())
{
    setObjectName(QStringLiteral("SetSaleback_OrderForm"));
    setButtonKeys(key(QStringLiteral("KzButton1")), key(QStringLiteral("KzButton2")));
    Saleback_OrderDataSource = DataSource1;
    Saleback_OrderDataSource->setObjectName(QStringLiteral("Saleback_OrderDataSource"));
    Detail_DataSource = new KzDataSource(&Detail_DataSet, this);
    Detail_DataSource->setObjectName(QStringLiteral("Detail_DataSource"));

    Edit_CustName = named(new TKzDBButtonEdit, QStringLiteral("Edit_CustName"));
    Edit_Saleback_User = named(new TKzComboBox, QStringLiteral("Edit_Saleback_User"));
    Edit_Saleback_User->setEditable(true);
    Edit_Saleback_Phone = named(new TKzDBEdit, QStringLiteral("Edit_Saleback_Phone"));
    Edit_Saleback_Fax = named(new TKzDBEdit, QStringLiteral("Edit_Saleback_Fax"));
    Edit_Saleback_Address = named(new TKzDBEdit, QStringLiteral("Edit_Saleback_Address"));
    Edit_Saleback_Maker = named(new TKzDBEdit, QStringLiteral("Edit_Saleback_Maker"));
    Edit_Saleback_Maker->setReadOnly(true);
    Edit_Saleback_SerialNO = named(new TKzDBEdit, QStringLiteral("Edit_Saleback_SerialNO"));
    Edit_Date = named(new TKzDBDateEdit, QStringLiteral("Edit_Date"));
    Edit_CurrencyFormat = named(new TKzComboBox, QStringLiteral("Edit_CurrencyFormat"));
    Edit_Memo = named(new TKzDBMemo, QStringLiteral("Edit_Memo"));
    Edit_Money = named(new TKzDBCurrencyEdit, QStringLiteral("Edit_Money"));
    Edit_Money->setReadOnly(true);
    Edit_PayMoney = named(new TKzDBCurrencyEdit, QStringLiteral("Edit_PayMoney"));
    Edit_UserName = named(new TKzDBEdit, QStringLiteral("Edit_UserName"));
    Edit_UserName->setReadOnly(true);
    SpeedButton2 = named(new QToolButton, QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("..."));
    Edit_Review = named(new TKzDBCheckBox, QStringLiteral("Edit_Review"));
    Edit_Review->setEnabled(false);
    Edit_StorageName = named(new TKzComboBox, QStringLiteral("Edit_StorageName"));

    QWidget *page = addPage(QStringLiteral("TabBase"));
    QGridLayout *grid = gridOf(page);
    const auto f = [](const char *name) { return QString::fromLatin1(name); };
    m_partyLabel =
        addField(grid, 0, 0, f("Cust_Name"), Edit_CustName, QStringLiteral("SetSale_OrderForm_Cust_Name"), 0, 3);
    addField(grid, 0, 4, kSerial, Edit_Saleback_SerialNO, key(kSerial));
    addField(grid, 1, 0, f("Saleback_Order_Date"), Edit_Date, key(f("Saleback_Order_Date")));
    addField(grid, 1, 2, f("Saleback_User"), Edit_Saleback_User, key(f("Saleback_User")));
    addField(grid, 1, 4, f("Saleback_Phone"), Edit_Saleback_Phone, key(f("Saleback_Phone")));
    addField(grid, 2, 0, f("Saleback_Fax"), Edit_Saleback_Fax, key(f("Saleback_Fax")));
    addField(grid, 2, 2, f("Saleback_Address"), Edit_Saleback_Address, key(f("Saleback_Address")), 0, 3);
    m_storageLabel = addField(grid, 3, 0, QString(), Edit_StorageName, key(f("StorageName")));
    m_storageLabel->setObjectName(QStringLiteral("Label_StorageName"));
    m_currencyLabel = addField(grid, 3, 2, f("CurrencyFormat"), Edit_CurrencyFormat, key(f("CurrencyFormat")));
    addField(grid, 3, 4, f("Saleback_Maker"), Edit_Saleback_Maker, key(f("Saleback_Maker")));
    addField(grid, 4, 0, kMoney, Edit_Money, key(kMoney));
    addField(grid, 4, 2, kPayMoney, Edit_PayMoney, key(kPayMoney));
    auto *salesperson = new QHBoxLayout;
    salesperson->setContentsMargins(0, 0, 0, 0);
    salesperson->addWidget(Edit_UserName, 1);
    salesperson->addWidget(SpeedButton2);
    grid->addWidget(addFieldOutsideGrid(f("User_Name"), Edit_UserName, key(f("User_Name"))), 4, 4);
    grid->addLayout(salesperson, 4, 5);
    QLabel *memo = addField(grid, 5, 0, f("Saleback_Order_Memo"), Edit_Memo, key(f("Saleback_Order_Memo")), 0, 5);
    grid->setAlignment(memo, Qt::AlignTop | Qt::AlignRight);
    Edit_Memo->setFixedHeight(54);
    addCheckField(grid, 6, 1, kReview, Edit_Review, key(kReview));
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);

    KzGrid1 = named(new TKzGrid(page), QStringLiteral("KzGrid1"));
    KzGrid1->setDataSource(Detail_DataSource);
    KzGrid1->setMultiSelect(true);
    KzGrid1->setCellSelect(false);
    KzGrid1->setNavigatorVisible(false);
    KzDocumentLines::addColumns(*KzGrid1);
    KzGrid1->setMinimumHeight(180);
    grid->addWidget(KzGrid1, 7, 0, 1, 6);
    grid->setRowStretch(7, 1);
    auto *lineBar = new QHBoxLayout;
    LineCommands = KzDocumentLines::addCommands(this, KzGrid1, lineBar);
    AddProduct = LineCommands.AddProduct;
    EditProduct = LineCommands.EditProduct;
    DeleteProduct = LineCommands.DeleteProduct;
    SetGrid = LineCommands.SetGrid;
    grid->addLayout(lineBar, 6, 2, 1, 4);

    KzButton3 = named(new QPushButton(this), QStringLiteral("KzButton3"));
    KzButton4 = named(new QPushButton(this), QStringLiteral("KzButton4"));
    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    KzButton3->setMenu(PrintMenu);
    buttonRow()->insertWidget(0, KzButton3);
    buttonRow()->insertWidget(1, KzButton4);
    KzButton1->setDefault(true);

    bindFields();
    for (QWidget *box : {static_cast<QWidget *>(Edit_Saleback_User), static_cast<QWidget *>(Edit_CurrencyFormat),
                         static_cast<QWidget *>(Edit_StorageName), static_cast<QWidget *>(Edit_Date)})
        box->setMinimumWidth(150);

    kzConnectCommand(AddProduct, &QAction::triggered, this, [this] { AddProductClick(); });
    kzConnectCommand(EditProduct, &QAction::triggered, this, [this] { EditProductClick(); });
    kzConnectCommand(DeleteProduct, &QAction::triggered, this, [this] { DeleteProductClick(); });
    kzConnectCommand(SetGrid, &QAction::triggered, this, [this] { SetGridClick(); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { EditProductClick(); });
    kzConnectCommand(Edit_CustName, &TKzButtonEdit::ButtonClick, this, [this] { PartyButtonClick(); });
    kzConnectCommand(Edit_CustName, &QLineEdit::textEdited, this, [this] { PartyTyped(); });
    kzConnectCommand(Edit_CustName, &QLineEdit::textChanged, this, [this] { PartyChanged(); });
    kzConnectCommand(Edit_Saleback_User, &QComboBox::currentTextChanged, this, [this] { ContactChanged(); });
    kzConnectCommand(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    kzConnectCommand(KzButton4, &QPushButton::clicked, this, [this] { KzButton4Click(); });
    kzConnectCommand(Edit_CurrencyFormat, &QComboBox::currentTextChanged, this, [this] {
        if (Inited && !readOnly())
            setDocumentField(QStringLiteral("CurrencyFormat"), Edit_CurrencyFormat->currentText());
    });
    kzRunCommand([this] { InitUI(); });
}

TSetSaleback_OrderForm::~TSetSaleback_OrderForm()
{
    TFastLookupForm::CloseSelf();
}

// ------------------------------------------------------------------ helpers

QString TSetSaleback_OrderForm::NewSerialNO()
{
    return DM_ClientForm->GetNextSerialNO(kSerialKind);
}

// ------------------------------------------------------------------ preparing

void TSetSaleback_OrderForm::InitUI()
{
    KzDocumentEditorForm::InitUI();
    setWindowTitle(kzUiText(key(QStringLiteral("Caption"))));
    PageControl1->setTabText(0, kzUiText(key(QStringLiteral("TabBase"))));
    m_party.setChannel(channel());
    m_partyLabel->setText(kzUiText(channel() ? QStringLiteral("SetSale_OrderForm_Channel_Name")
                                             : QStringLiteral("SetSale_OrderForm_Cust_Name")));
    KzDocumentLines::captionCommands(LineCommands, key(QString()));
    KzButton3->setText(kzUiText(key(QStringLiteral("KzButton3"))));
    KzButton4->setText(kzUiText(key(QStringLiteral("KzButton4"))));
    KzDocumentLines::captionColumns(*KzGrid1, key(QString()));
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
    buildPrintMenu();
}

void TSetSaleback_OrderForm::buildPrintMenu()
{
    kzFillPrintMenu(*PrintMenu, KzPrintDocument::Saleback, [this] {
        return KzPrintSource{document(), &Detail_DataSet, KzGrid1};
    });
}

// ------------------------------------------------------------------ loading

void TSetSaleback_OrderForm::InitData()
{
    KzDocumentEditorForm::InitData();
    loadLines();
}

void TSetSaleback_OrderForm::loadLines()
{
    Detail_DataSet.setData(
        DM_DataAccessForm->GetData(QStringLiteral("SetSaleback_OrderForm_GetDetail"), {kId}, {documentText(kId)}));
    Detail_DataSet.First();
    KzDataSet *ds = document();
    if (ds && ds->Active() && ds->FieldByName(kReview).AsBoolean())
        Saleback_OrderEditType = SOETReadOnly;
    updateTotal();
}

void TSetSaleback_OrderForm::updateTotal()
{
    const KzMoney total = m_lines.total();
    Edit_StorageName->setEnabled(m_lines.count() == 0 && !readOnly());
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return;
    KzField &money = ds->FieldByName(kMoney);
    if (!money.IsNull() && money.AsCurrency() == total)
        return;
    if (editable())
        money.setAsCurrency(total);
}

// ------------------------------------------------------------------ showing

void TSetSaleback_OrderForm::FormShow(QObject *Sender)
{
    KzDocumentEditorForm::FormShow(Sender);
    InitUI();
    InitData();
    applyEditType();
    if (!Edit_Saleback_SerialNO->isReadOnly())
        Edit_Saleback_SerialNO->setReadOnly(DM_ClientForm->SystemOptions()->AutoCreateSaleback_SerialNO);
    // A list without the party's name (the customer window's return tab)
    // shows the stored party's.
    if (KzDataSet *ds = document(); ds && ds->Active() && !ds->FindField(QStringLiteral("Cust_Name")))
        Edit_CustName->setText(m_party.storedName(documentText(QStringLiteral("Cust_ID"))));
    Inited = true;
    lookUpParty(false);
}

void TSetSaleback_OrderForm::applyEditType()
{
    KzDataSet *ds = document();
    switch (Saleback_OrderEditType) {
    case SOETEdit:
        if (ds && ds->Active() && !kzEditing(*ds))
            ds->Edit();
        break;
    case SOETReadOnly: {
        Edit_CustName->setReadOnly(true);
        if (auto *button = Edit_CustName->findChild<QAction *>(QStringLiteral("ButtonEditButton")))
            button->setVisible(false);
        for (QLineEdit *box :
             {static_cast<QLineEdit *>(Edit_Saleback_Phone), static_cast<QLineEdit *>(Edit_Saleback_Fax),
              static_cast<QLineEdit *>(Edit_Saleback_Address), static_cast<QLineEdit *>(Edit_Saleback_Maker),
              static_cast<QLineEdit *>(Edit_Saleback_SerialNO), static_cast<QLineEdit *>(Edit_Money),
              static_cast<QLineEdit *>(Edit_PayMoney), static_cast<QLineEdit *>(Edit_UserName)})
            box->setReadOnly(true);
        Edit_Memo->setReadOnly(true);
        for (QWidget *box : {static_cast<QWidget *>(Edit_Date), static_cast<QWidget *>(Edit_Saleback_User),
                             static_cast<QWidget *>(Edit_CurrencyFormat), static_cast<QWidget *>(Edit_StorageName)})
            box->setEnabled(false);
        SpeedButton2->setEnabled(false);
        KzDocumentLines::setCommandsEnabled(LineCommands, KzGrid1, false);
        KzGrid1->setAllReadOnly(true);
        setWindowTitle(kzUiText(key(QStringLiteral("Viewback"))));
        break;
    }
    case SOETNew: {
        if (!ds || !ds->Active())
            break;
        if (DM_ClientForm->SystemOptions()->AutoCreateSaleback_SerialNO)
            setDocumentField(kSerial, NewSerialNO());
        setDocumentField(QStringLiteral("Saleback_Order_Date"), QDateTime(DM_ClientForm->GetDate(), QTime(0, 0)));
        const QString currency = Edit_CurrencyFormat->count() > 0 ? Edit_CurrencyFormat->itemText(0) : QString();
        Edit_CurrencyFormat->setCurrentIndex(Edit_CurrencyFormat->count() > 0 ? 0 : -1);
        setDocumentField(QStringLiteral("CurrencyFormat"), currency);
        setDocumentField(QStringLiteral("Saleback_Maker"), DM_ClientForm->User_Name());
        break;
    }
    }
    if (Saleback_OrderEditType != SOETNew) {
        m_storagePicker.SetStorageNameByID(Edit_StorageName, documentText(QStringLiteral("Product_Storage_ID")));
        const QSignalBlocker quiet(Edit_CurrencyFormat);
        Edit_CurrencyFormat->setCurrentText(documentText(QStringLiteral("CurrencyFormat")));
    }
    updateTotal();
}

void TSetSaleback_OrderForm::StoreUI()
{
    KzDocumentEditorForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1});
}

void TSetSaleback_OrderForm::RestoreUI()
{
    KzDocumentEditorForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1});
}

// ------------------------------------------------------------------ party and contacts

void TSetSaleback_OrderForm::PartyButtonClick()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return;
    TFastLookupForm::CloseSelf();
    m_pickerOpen = true;
    const auto resume = qScopeGuard([this] { m_pickerOpen = false; });
    if (!editable())
        return;
    m_party.pick(*ds);
    m_pickerOpen = false;
    lookUpParty(true);
}

void TSetSaleback_OrderForm::PartyTyped()
{
    if (!Inited || m_pickerOpen)
        return;
    TFastLookupForm::SetType(Edit_CustName, channel() ? fltChannel : fltCustomer);
}

void TSetSaleback_OrderForm::PartyChanged()
{
    lookUpParty(true);
}

void TSetSaleback_OrderForm::lookUpParty(bool userChange)
{
    KzDataSet *ds = document();
    if (!Inited || m_pickerOpen || !ds || !ds->Active())
        return;
    const QString name = Edit_CustName->text();
    if (m_lookedUpParty && *m_lookedUpParty == name)
        return;
    m_lookedUpParty = name;
    const KzSalesParty::Found party = m_party.lookUp(name);
    // The return is the named party's: a name typed over a chosen party must
    // not leave the return on the old one.
    const bool nameBound = ds->FindField(QStringLiteral("Cust_Name")) != nullptr;
    const bool typed = userChange && !name.isEmpty();
    if (!readOnly() && (nameBound || typed) && kzFieldText(*ds, QStringLiteral("Cust_ID")) != party.Id)
        setDocumentField(QStringLiteral("Cust_ID"), party.Id.isEmpty() ? QVariant() : QVariant(party.Id));
    {
        const QString typed = Edit_Saleback_User->currentText();
        const QSignalBlocker quiet(Edit_Saleback_User);
        Edit_Saleback_User->clear();
        Edit_Saleback_User->addItems(party.Contacts);
        Edit_Saleback_User->setCurrentText(typed);
    }
    // Showing a stored return is no change of party: its address stays.
    if (userChange && !party.Id.isEmpty() && kzEditing(*ds))
        setDocumentField(QStringLiteral("Saleback_Address"), party.Address);
}

void TSetSaleback_OrderForm::ContactChanged()
{
    KzDataSet *ds = document();
    if (!Inited || !ds || !ds->Active() || !kzEditing(*ds))
        return;
    const KzSalesParty::Contact contact = m_party.contact(Edit_CustName->text(), Edit_Saleback_User->currentText());
    if (!contact.Known)
        return;
    setDocumentField(QStringLiteral("Saleback_Phone"), contact.Phone);
    setDocumentField(QStringLiteral("Saleback_Fax"), contact.Fax);
    if (!contact.Address.isEmpty())
        setDocumentField(QStringLiteral("Saleback_Address"), contact.Address);
}

void TSetSaleback_OrderForm::SpeedButton2Click()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return;
    kzRunPreparedDialog<TSelect_UserForm>(this, [ds](TSelect_UserForm &form) {
        form.setUser_Name(ds->FindField(QStringLiteral("User_Name")));
        form.LocateByUserName(kzFieldText(*ds, QStringLiteral("User_Name")));
    });
}

void TSetSaleback_OrderForm::KzButton4Click()
{
    if (!document() || !document()->Active())
        return;
    KzSchedulerServices::AddEvent(channel() ? KzSchedulerServices::PartyKind::Channel
                                            : KzSchedulerServices::PartyKind::Customer,
                                  documentText(kId), Edit_Saleback_SerialNO->text(), Edit_Memo->toPlainText(),
                                  Edit_CustName->text(), QString(), QString());
}

// ------------------------------------------------------------------ lines

void TSetSaleback_OrderForm::AddProductClick()
{
    if (!AddProduct->isEnabled() || !Detail_DataSet.Active())
        return;
    const QString storage = kzStorageKey(Edit_StorageName);
    if (storage.isEmpty()) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("SetSale_OrderForm_StorageNameIsEmpty")));
        return;
    }
    KzProductPickRequest request;
    request.Kind = SPTSaleback;
    request.DefaultStorageID = storage;
    request.Cust_ID = documentText(QStringLiteral("Cust_ID"));
    KzDataSet picked;
    KzProductsFace::get().SelectProducts(request, picked);
    if (picked.Active())
        m_lines.appendAll(picked, KzDocumentLines::pickedFields(), documentText(kId));
    updateTotal();
}

void TSetSaleback_OrderForm::EditProductClick()
{
    if (!EditProduct->isEnabled() || !kzHasRows(Detail_DataSet))
        return;
    KzProductLineRequest request = m_lines.editRequest(SPTSaleback);
    request.Cust_ID = documentText(QStringLiteral("Cust_ID"));
    request.Product_Storage_ID = kzStorageKey(Edit_StorageName);
    const KzProductLineResult result = KzProductsFace::get().EditProductLine(request);
    if (!result.Succeed)
        return;
    m_lines.takeEdited(request, result);
    Detail_DataSet.Post();
    updateTotal();
}

void TSetSaleback_OrderForm::DeleteProductClick()
{
    if (!DeleteProduct->isEnabled() || !kzHasRows(Detail_DataSet))
        return;
    ProductBatchDelete(DM_ClientForm->StockServices(), *KzGrid1);
    updateTotal();
}

void TSetSaleback_OrderForm::SetGridClick()
{
    SetGridUI(KzGrid1);
}

// ------------------------------------------------------------------ saving

void TSetSaleback_OrderForm::checkEntries()
{
    KzDataSet &ds = *document();
    if (kzFieldText(ds, QStringLiteral("Cust_ID")).isEmpty())
        refuseEntry(QStringLiteral("SetSale_OrderForm_CustomerIsEmpty"), Edit_CustName);
    if (ds.FieldByName(QStringLiteral("Saleback_Order_Date")).IsNull())
        refuseEntry(key(QStringLiteral("SalebackDateIsEmpty")), Edit_Date);
    if (ds.FieldByName(kMoney).IsNull() || !kzHasRows(Detail_DataSet))
        refuseEntry(key(QStringLiteral("Saleback_Order_MoneyIsEmpty")), KzGrid1);
    if (ds.FieldByName(kPayMoney).IsNull())
        refuseEntry(key(QStringLiteral("Saleback_Order_PayMoneyIsEmpty")), Edit_PayMoney);
    // Another user may have reviewed the return since it was listed.
    DM_ClientForm->StockServices().CheckOrderReviewState(kReview, QStringLiteral("Saleback_Order"), kId,
                                                         documentText(kId));
    if (m_party.storedName(kzFieldText(ds, QStringLiteral("Cust_ID"))).isEmpty())
        refuseEntry(QStringLiteral("DM_ClientForm_CustomerNotExisted"), Edit_CustName);
}

void TSetSaleback_OrderForm::DoAction()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active())
        return;
    checkTextLengths();
    checkEntries();
    // Asked before anything is written: no question waits inside a unit.
    if (ds->FieldByName(kMoney).AsCurrency() < ds->FieldByName(kPayMoney).AsCurrency()) {
        if (QueryMessage(kzUiText(key(QStringLiteral("MoneyError")))) != KzClientMessages::Yes) {
            CanClose = false;
            return;
        }
    }
    CanClose = true;
    saveInUnit();
}

void TSetSaleback_OrderForm::saveInUnit()
{
    KzDataSet &ds = *document();
    KzDocumentSave save;
    save.Document = &ds;
    save.DataSets = {&ds, &Detail_DataSet};
    save.Tables = QStringLiteral("Saleback_Order,Saleback_Order_Detail");
    save.Keys = QStringLiteral("Saleback_Order_ID,Saleback_Order_Detail_ID");
    save.LogName = QStringLiteral("Saleback_Order");
    save.Table = QStringLiteral("Saleback_Order");
    save.IdField = kId;
    save.ReviewField = kReview;
    // A new return numbered automatically takes the next free number at
    // save time, whatever it showed; so does a return saved without one.
    save.SerialField = kSerial;
    save.SerialKind = kSerialKind;
    save.Claim = (Saleback_OrderEditType == SOETNew && DM_ClientForm->SystemOptions()->AutoCreateSaleback_SerialNO)
        || documentText(kSerial).trimmed().isEmpty();
    save.StorageID = kzStorageKey(Edit_StorageName);
    save.StorageName = Edit_StorageName->currentText();
    kzSaveDocumentInUnit(save);
}

void TSetSaleback_OrderForm::OKClick()
{
    KzDataSet *ds = document();
    const QString id = documentText(kId);
    DoAction();
    if (!CanClose)
        return;
    accept();
    if (ds && ds->Active() && ds->State() == KzDataSetState::Browse)
        ds->Locate(kId, id);
}

void TSetSaleback_OrderForm::CancelClick()
{
    // Declining the money question keeps the dialog open for OK, never
    // against Cancel.
    CanClose = true;
    reject();
}

void TSetSaleback_OrderForm::CancelAction()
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

// ------------------------------------------------------------------ opening

bool kzShowSaleback_OrderEditor(KzDataSet &DataSet, TSale_OrderEditType EditType, TSale_OrderType Type)
{
    if (!DataSet.Active())
        return false;
    const auto free = [](TSetSaleback_OrderForm *form) { kzFreeForm(form); };
    const std::unique_ptr<TSetSaleback_OrderForm, decltype(free)> form(CreateForm<TSetSaleback_OrderForm>(), free);
    form->Saleback_OrderEditType = EditType;
    form->Saleback_OrderType = Type;
    form->Saleback_OrderDataSource->setDataSet(&DataSet);
    const bool saved = form->exec() == QDialog::Accepted;
    form->Saleback_OrderDataSource->setDataSet(nullptr);
    return saved;
}
