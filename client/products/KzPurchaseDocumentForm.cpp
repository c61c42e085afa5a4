#include "client/products/KzPurchaseDocumentForm.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzPartnersServices.h"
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

template <class W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

KzPurchaseDocumentForm::KzPurchaseDocumentForm(const KzPurchaseDocumentKind &kind, QWidget *AOwner)
    : KzDocumentEditorForm(AOwner), m_kind(kind),
      m_lines(Detail_DataSet, latin(kind.prefix) + QStringLiteral("_Detail_ID"),
              latin(kind.prefix) + QStringLiteral("_ID")),
      m_storagePicker(DM_ClientForm->StockServices())
{
    setObjectName(latin(kind.form));
    setButtonKeys(textKey(QStringLiteral("KzButton1")), textKey(QStringLiteral("KzButton2")));
    OrderDataSource = DataSource1;
    Detail_DataSource = new KzDataSource(&Detail_DataSet, this);
    Detail_DataSource->setObjectName(QStringLiteral("Detail_DataSource"));
    KzButton1->setObjectName(latin(kind.okButton));
    KzButton2->setObjectName(latin(kind.cancelButton));

    const QString p = latin(kind.prefix);
    Edit_Provide = named(new TKzDBButtonEdit, QStringLiteral("Edit_Provide"));
    Edit_Contact = named(new TKzComboBox, QStringLiteral("Edit_") + p + QStringLiteral("_User"));
    Edit_Contact->setEditable(true);
    Edit_Phone = named(new TKzDBEdit, QStringLiteral("Edit_") + p + QStringLiteral("_Phone"));
    Edit_Fax = named(new TKzDBEdit, QStringLiteral("Edit_") + p + QStringLiteral("_Fax"));
    Edit_Address = named(new TKzDBEdit, QStringLiteral("Edit_") + p + QStringLiteral("_Address"));
    Edit_Date = named(new TKzDBDateEdit, latin(kind.dateBox));
    Edit_SerialNO = named(new TKzDBEdit, latin(kind.serialBox));
    Edit_CurrencyFormat = named(new TKzComboBox, QStringLiteral("Edit_CurrencyFormat"));
    Edit_Maker = named(new TKzDBEdit, QStringLiteral("Edit_") + p + QStringLiteral("_Maker"));
    Edit_Maker->setReadOnly(true);
    Edit_Memo = named(new TKzDBMemo, QStringLiteral("Edit_Memo"));
    Edit_Money = named(new TKzDBCurrencyEdit, QStringLiteral("Edit_Money"));
    Edit_Money->setReadOnly(true);
    Edit_PayMoney = named(new TKzDBCurrencyEdit, QStringLiteral("Edit_PayMoney"));
    Edit_Owner = named(new TKzDBEdit, latin(kind.ownerBox));
    Edit_Owner->setReadOnly(true);
    SpeedButton2 = named(new QToolButton, QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("..."));
    Edit_Review = named(new TKzDBCheckBox, latin(kind.reviewBox));
    Edit_Review->setEnabled(false);
    Edit_StorageName = named(new TKzComboBox, QStringLiteral("Edit_StorageName"));

    QWidget *page = addPage(QStringLiteral("TabBase"));
    QGridLayout *grid = gridOf(page);
    const auto f = [&p](const char *item) { return p + QLatin1Char('_') + latin(item); };
    addField(grid, 0, 0, QStringLiteral("Provide_Name"), Edit_Provide, textKey(QStringLiteral("Provide_Name")), 0, 3);
    addField(grid, 0, 4, f("SerialNO"), Edit_SerialNO, textKey(f("SerialNO")));
    addField(grid, 1, 0, f("Date"), Edit_Date, textKey(f("Date")));
    addField(grid, 1, 2, f("User"), Edit_Contact, textKey(f("User")));
    addField(grid, 1, 4, f("Phone"), Edit_Phone, textKey(f("Phone")));
    addField(grid, 2, 0, f("Fax"), Edit_Fax, textKey(f("Fax")));
    addField(grid, 2, 2, f("Address"), Edit_Address, textKey(f("Address")), 0, 3);
    m_storageLabel = addField(grid, 3, 0, QString(), Edit_StorageName, textKey(QStringLiteral("StorageName")));
    m_storageLabel->setObjectName(QStringLiteral("Label_StorageName"));
    m_currencyLabel = addField(grid, 3, 2, QStringLiteral("CurrencyFormat"), Edit_CurrencyFormat,
                               textKey(QStringLiteral("CurrencyFormat")));
    addField(grid, 3, 4, f("Maker"), Edit_Maker, textKey(f("Maker")));
    addField(grid, 4, 0, f("Money"), Edit_Money, textKey(f("Money")));
    addField(grid, 4, 2, f("PayMoney"), Edit_PayMoney, textKey(f("PayMoney")));
    auto *owner = new QHBoxLayout;
    owner->setContentsMargins(0, 0, 0, 0);
    owner->addWidget(Edit_Owner, 1);
    owner->addWidget(SpeedButton2);
    const QString ownerField = latin(kind.ownerField);
    grid->addWidget(addFieldOutsideGrid(ownerField, Edit_Owner, textKey(ownerField)), 4, 4);
    grid->addLayout(owner, 4, 5);
    int row = 5;
    if (kind.quoteLines) {
        Edit_Quote_Order_ID = named(new TKzDBEdit, QStringLiteral("Edit_Quote_Order_ID"));
        Edit_Quote_Order_ID->setReadOnly(true);
        addField(grid, row++, 0, QStringLiteral("Quote_Order_ID"), Edit_Quote_Order_ID,
                 textKey(QStringLiteral("Quote_Order_ID")));
    }
    QLabel *memo = addField(grid, row, 0, f("Memo"), Edit_Memo, textKey(f("Memo")), 0, 5);
    grid->setAlignment(memo, Qt::AlignTop | Qt::AlignRight);
    Edit_Memo->setFixedHeight(54);
    addCheckField(grid, row + 1, 1, f("Review"), Edit_Review, textKey(f("Review")));
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);

    KzGrid1 = named(new TKzGrid(page), QStringLiteral("KzGrid1"));
    KzGrid1->setDataSource(Detail_DataSource);
    KzGrid1->setMultiSelect(true);
    KzGrid1->setCellSelect(false);
    KzGrid1->setNavigatorVisible(false);
    KzDocumentLines::addColumns(*KzGrid1);
    KzGrid1->setMinimumHeight(180);
    grid->addWidget(KzGrid1, row + 2, 0, 1, 6);
    grid->setRowStretch(row + 2, 1);
    auto *lineBar = new QHBoxLayout;
    LineCommands = KzDocumentLines::addCommands(this, KzGrid1, lineBar);
    AddProduct = LineCommands.AddProduct;
    EditProduct = LineCommands.EditProduct;
    DeleteProduct = LineCommands.DeleteProduct;
    SetGrid = LineCommands.SetGrid;
    grid->addLayout(lineBar, row + 1, 2, 1, 4);

    PrintButton = named(new QPushButton(this), latin(kind.printButton));
    SchedulerButton = named(new QPushButton(this), latin(kind.calendarButton));
    PrintMenu = new QMenu(this);
    PrintMenu->setObjectName(QStringLiteral("PrintMenu"));
    PrintButton->setMenu(PrintMenu);
    buttonRow()->insertWidget(0, PrintButton);
    buttonRow()->insertWidget(1, SchedulerButton);
    KzButton1->setDefault(true);

    bindFields();
    for (QWidget *box : {static_cast<QWidget *>(Edit_Contact), static_cast<QWidget *>(Edit_CurrencyFormat),
                         static_cast<QWidget *>(Edit_StorageName), static_cast<QWidget *>(Edit_Date)})
        box->setMinimumWidth(150);

    kzConnectCommand(AddProduct, &QAction::triggered, this, [this] { AddProductClick(); });
    kzConnectCommand(EditProduct, &QAction::triggered, this, [this] { EditProductClick(); });
    kzConnectCommand(DeleteProduct, &QAction::triggered, this, [this] { DeleteProductClick(); });
    kzConnectCommand(SetGrid, &QAction::triggered, this, [this] { SetGridClick(); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { EditProductClick(); });
    kzConnectCommand(Edit_Provide, &TKzButtonEdit::ButtonClick, this, [this] { ProvideButtonClick(); });
    kzConnectCommand(Edit_Provide, &QLineEdit::textEdited, this, [this] { ProvideTyped(); });
    kzConnectCommand(Edit_Provide, &QLineEdit::textChanged, this, [this] { ProvideChanged(); });
    kzConnectCommand(Edit_Contact, &QComboBox::currentTextChanged, this, [this] { ContactChanged(); });
    kzConnectCommand(SpeedButton2, &QToolButton::clicked, this, [this] { UserButtonClick(); });
    kzConnectCommand(SchedulerButton, &QPushButton::clicked, this, [this] { SchedulerClick(); });
    kzRunCommand([this] { InitUI(); });
}

KzPurchaseDocumentForm::~KzPurchaseDocumentForm()
{
    TFastLookupForm::CloseSelf();
}

// ------------------------------------------------------------------ helpers

QString KzPurchaseDocumentForm::field(const char *item) const
{
    return latin(m_kind.prefix) + QLatin1Char('_') + latin(item);
}

QString KzPurchaseDocumentForm::textKey(const QString &item) const
{
    return latin(m_kind.form) + QLatin1Char('_') + item;
}

void KzPurchaseDocumentForm::SetStorageNameByID(const QString &Product_Storage_ID)
{
    m_storagePicker.SetStorageNameByID(Edit_StorageName, Product_Storage_ID);
}

QString KzPurchaseDocumentForm::NewSerialNO() const
{
    return DM_ClientForm->GetNextSerialNO(latin(m_kind.serialKind));
}

// ------------------------------------------------------------------ preparing

void KzPurchaseDocumentForm::InitUI()
{
    KzDocumentEditorForm::InitUI();
    setWindowTitle(kzUiText(textKey(QStringLiteral("Caption"))));
    PageControl1->setTabText(0, kzUiText(textKey(QStringLiteral("TabBase"))));
    KzDocumentLines::captionCommands(LineCommands, textKey(QString()));
    PrintButton->setText(kzUiText(textKey(QStringLiteral("KzButton3"))));
    SchedulerButton->setText(kzUiText(textKey(QStringLiteral("KzButton4"))));
    KzDocumentLines::captionColumns(*KzGrid1, textKey(QString()));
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

void KzPurchaseDocumentForm::buildPrintMenu()
{
    kzFillPrintMenu(*PrintMenu, m_kind.printDocument, [this] {
        return KzPrintSource{document(), &Detail_DataSet, KzGrid1};
    });
}

// ------------------------------------------------------------------ loading

void KzPurchaseDocumentForm::InitData()
{
    KzDocumentEditorForm::InitData();
    loadLines();
}

void KzPurchaseDocumentForm::loadLines()
{
    const QString detailQuery = latin(m_kind.detailQuery);
    const QString id = documentText(idField());
    if (!Quote_ID.isEmpty() || !ReNewID.isEmpty()) {
        // The lines of another document become this one's, each a new line.
        Detail_DataSet.setData(DM_DataAccessForm->GetData(detailQuery, {idField()}, {NewGUIDText()}));
        if (!Quote_ID.isEmpty())
            TempDataSet.setData(DM_DataAccessForm->GetData(
                QStringLiteral("QuoteManager_Detail"), {QStringLiteral("Quote_ID")}, {Quote_ID},
                TDM_ClientForm::DataScopeParams(), DM_ClientForm->DataScopeValues()));
        else
            TempDataSet.setData(DM_DataAccessForm->GetData(detailQuery, {idField()}, {ReNewID}));
        m_lines.appendAll(TempDataSet, KzDocumentLines::copiedFields(), id);
    } else {
        Detail_DataSet.setData(DM_DataAccessForm->GetData(detailQuery, {idField()}, {id}));
    }
    Detail_DataSet.First();
    KzDataSet *ds = document();
    if (ds && ds->Active() && ds->FieldByName(field("Review")).AsBoolean())
        DocumentType = SOTReadOnly;
    updateTotal();
}

void KzPurchaseDocumentForm::updateTotal()
{
    const KzMoney total = m_lines.total();
    Edit_StorageName->setEnabled(m_lines.count() == 0 && !readOnly());
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return;
    KzField &money = ds->FieldByName(field("Money"));
    if (!money.IsNull() && money.AsCurrency() == total)
        return;
    if (editable())
        money.setAsCurrency(total);
}

// ------------------------------------------------------------------ showing

void KzPurchaseDocumentForm::FormShow(QObject *Sender)
{
    KzDocumentEditorForm::FormShow(Sender);
    InitUI();
    InitData();
    applyDocumentType();
    const bool automatic = m_kind.autoNumbered(*DM_ClientForm->SystemOptions());
    if (!Edit_SerialNO->isReadOnly())
        Edit_SerialNO->setReadOnly(automatic);
    Inited = true;
    lookUpContacts(false);
}

void KzPurchaseDocumentForm::applyDocumentType()
{
    KzDataSet *ds = document();
    switch (DocumentType) {
    case SOTEdit:
        if (ds && ds->Active() && !kzEditing(*ds))
            ds->Edit();
        break;
    case SOTReadOnly: {
        Edit_Provide->setReadOnly(true);
        if (auto *button = Edit_Provide->findChild<QAction *>(QStringLiteral("ButtonEditButton")))
            button->setVisible(false);
        for (QLineEdit *box : {static_cast<QLineEdit *>(Edit_Phone), static_cast<QLineEdit *>(Edit_Fax),
                               static_cast<QLineEdit *>(Edit_Address), static_cast<QLineEdit *>(Edit_SerialNO),
                               static_cast<QLineEdit *>(Edit_Money), static_cast<QLineEdit *>(Edit_PayMoney),
                               static_cast<QLineEdit *>(Edit_Owner)})
            box->setReadOnly(true);
        Edit_Memo->setReadOnly(true);
        for (QWidget *box : {static_cast<QWidget *>(Edit_Date), static_cast<QWidget *>(Edit_Contact),
                             static_cast<QWidget *>(Edit_CurrencyFormat), static_cast<QWidget *>(Edit_StorageName)})
            box->setEnabled(false);
        SpeedButton2->setEnabled(false);
        KzDocumentLines::setCommandsEnabled(LineCommands, KzGrid1, false);
        KzGrid1->setAllReadOnly(true);
        setWindowTitle(kzUiText(latin(m_kind.viewCaption)));
        break;
    }
    case SOTNew: {
        if (!ds || !ds->Active())
            break;
        if (m_kind.autoNumbered(*DM_ClientForm->SystemOptions()))
            setDocumentField(field("SerialNO"), NewSerialNO());
        setDocumentField(field("Date"), QDateTime(DM_ClientForm->GetDate(), QTime(0, 0)));
        // A copy in another currency takes the first one offered too.
        const QString currency = Edit_CurrencyFormat->count() > 0 ? Edit_CurrencyFormat->itemText(0) : QString();
        Edit_CurrencyFormat->setCurrentIndex(Edit_CurrencyFormat->count() > 0 ? 0 : -1);
        setDocumentField(QStringLiteral("CurrencyFormat"), currency);
        setDocumentField(field("Maker"), DM_ClientForm->User_Name());
        break;
    }
    }
    if (DocumentType != SOTNew || !ReNewID.isEmpty())
        m_storagePicker.SetStorageNameByID(Edit_StorageName, documentText(QStringLiteral("Product_Storage_ID")));
    updateTotal();
}

void KzPurchaseDocumentForm::StoreUI()
{
    KzDocumentEditorForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1});
}

void KzPurchaseDocumentForm::RestoreUI()
{
    KzDocumentEditorForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1});
}

// ------------------------------------------------------------------ supplier and contacts

void KzPurchaseDocumentForm::ProvideButtonClick()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return;
    TFastLookupForm::CloseSelf();
    m_pickerOpen = true;
    const auto resume = qScopeGuard([this] { m_pickerOpen = false; });
    KzPartnersFace::get().SelectProvide(ds->FindField(QStringLiteral("Provide_ID")),
                                        ds->FindField(QStringLiteral("Provide_Name")));
    m_pickerOpen = false;
    ProvideChanged();
}

void KzPurchaseDocumentForm::ProvideTyped()
{
    if (!Inited || m_pickerOpen)
        return;
    TFastLookupForm::SetType(Edit_Provide, fltProvide);
}

void KzPurchaseDocumentForm::ProvideChanged()
{
    lookUpContacts(true);
}

void KzPurchaseDocumentForm::lookUpContacts(bool userChange)
{
    KzDataSet *ds = document();
    if (!Inited || m_pickerOpen || !ds || !ds->Active())
        return;
    const QString name = Edit_Provide->text();
    if (m_lookedUpProvide && *m_lookedUpProvide == name)
        return;
    m_lookedUpProvide = name;
    TempDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("SetStock_OrderForm_GetContact"),
                                                   {QStringLiteral("Provide_Name")}, {name}));
    QStringList contacts;
    FillStringsFromField(TempDataSet, contacts, QStringLiteral("Contact_Name"));
    contacts.removeAll(QString());
    {
        const QString typed = Edit_Contact->currentText();
        const QSignalBlocker quiet(Edit_Contact);
        Edit_Contact->clear();
        Edit_Contact->addItems(contacts);
        Edit_Contact->setCurrentText(typed);
    }
    // Showing a stored document is no change of supplier: its address stays.
    if (userChange && !TempDataSet.IsEmpty() && kzEditing(*ds)) {
        TempDataSet.First();
        setDocumentField(field("Address"), kzFieldValue(TempDataSet, QStringLiteral("Provide_Address")));
    }
}

void KzPurchaseDocumentForm::ContactChanged()
{
    KzDataSet *ds = document();
    if (!Inited || !ds || !ds->Active() || !kzEditing(*ds))
        return;
    TempDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("SetStock_OrderForm_GetContactPhone"),
                                                   {QStringLiteral("Provide_Name"), QStringLiteral("Contact_Name")},
                                                   {Edit_Provide->text(), Edit_Contact->currentText()}));
    if (TempDataSet.IsEmpty())
        return;
    TempDataSet.First();
    setDocumentField(field("Phone"), DM_ClientForm->GetContactPhone(TempDataSet));
    setDocumentField(field("Fax"), kzFieldValue(TempDataSet, QStringLiteral("Contact_Fax")));
    const QString address = kzFieldText(TempDataSet, QStringLiteral("Contact_Address"));
    if (!address.isEmpty())
        setDocumentField(field("Address"), address);
}

void KzPurchaseDocumentForm::UserButtonClick()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active() || readOnly())
        return;
    const QString ownerField = latin(m_kind.ownerField);
    kzRunPreparedDialog<TSelect_UserForm>(this, [ds, ownerField](TSelect_UserForm &form) {
        form.setUser_Name(ds->FindField(ownerField));
        form.LocateByUserName(kzFieldText(*ds, ownerField));
    });
}

void KzPurchaseDocumentForm::SchedulerClick()
{
    if (!document() || !document()->Active())
        return;
    KzSchedulerServices::AddEvent(KzSchedulerServices::PartyKind::Provide, documentText(idField()),
                                  Edit_SerialNO->text(), Edit_Memo->toPlainText(), Edit_Provide->text(),
                                  Edit_Contact->currentText(), QString());
}

// ------------------------------------------------------------------ lines

void KzPurchaseDocumentForm::AddProductClick()
{
    if (!AddProduct->isEnabled() || !Detail_DataSet.Active())
        return;
    const QString storage = kzStorageKey(Edit_StorageName);
    if (storage.isEmpty()) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("SetSale_OrderForm_StorageNameIsEmpty")));
        return;
    }
    KzProductPickRequest request;
    request.Kind = m_kind.lineKind;
    request.DefaultStorageID = storage;
    request.Provide_ID = documentText(QStringLiteral("Provide_ID"));
    KzDataSet picked;
    KzProductsFace::get().SelectProducts(request, picked);
    if (picked.Active())
        m_lines.appendAll(picked, KzDocumentLines::pickedFields(), documentText(idField()));
    updateTotal();
}

void KzPurchaseDocumentForm::EditProductClick()
{
    if (!EditProduct->isEnabled() || !kzHasRows(Detail_DataSet))
        return;
    KzProductLineRequest request = m_lines.editRequest(m_kind.lineKind);
    request.Provide_ID = documentText(QStringLiteral("Provide_ID"));
    request.Product_Storage_ID = kzStorageKey(Edit_StorageName);
    const KzProductLineResult result = KzProductsFace::get().EditProductLine(request);
    if (!result.Succeed)
        return;
    m_lines.takeEdited(request, result);
    Detail_DataSet.Post();
    updateTotal();
}

void KzPurchaseDocumentForm::DeleteProductClick()
{
    if (!DeleteProduct->isEnabled() || !kzHasRows(Detail_DataSet))
        return;
    ProductBatchDelete(DM_ClientForm->StockServices(), *KzGrid1);
    updateTotal();
}

void KzPurchaseDocumentForm::SetGridClick()
{
    SetGridUI(KzGrid1);
}

// ------------------------------------------------------------------ saving

void KzPurchaseDocumentForm::resolveProvide()
{
    // The supplier is the one the box names: a name typed over a chosen
    // supplier must not leave the document posting to the old one.
    KzDataSet &ds = *document();
    const QString name = kzFieldText(ds, QStringLiteral("Provide_Name")).trimmed();
    const QString id = name.isEmpty() ? QString() : DM_ClientForm->GetProvide_IDByName(name);
    if (id.isEmpty()) {
        Edit_Provide->setFocus();
        throw KzError(kzUiText(latin(m_kind.provideIsEmpty)));
    }
    if (kzFieldText(ds, QStringLiteral("Provide_ID")) != id) {
        if (!kzEditing(ds))
            ds.Edit();
        ds.FieldByName(QStringLiteral("Provide_ID")).setAsString(id);
    }
}

void KzPurchaseDocumentForm::checkEntries()
{
    KzDataSet &ds = *document();
    const auto refuse = [](const char *item, QWidget *box) { refuseEntry(latin(item), box); };
    resolveProvide();
    if (ds.FieldByName(field("Date")).IsNull())
        refuse(m_kind.dateIsEmpty, Edit_Date);
    if (ds.FieldByName(field("Money")).IsNull() || !kzHasRows(Detail_DataSet))
        refuse(m_kind.moneyIsEmpty, KzGrid1);
    if (ds.FieldByName(field("PayMoney")).IsNull())
        refuse(m_kind.payMoneyIsEmpty, Edit_PayMoney);
    // Another user may have reviewed the document since it was listed.
    DM_ClientForm->StockServices().CheckOrderReviewState(field("Review"), latin(m_kind.prefix), idField(),
                                                         documentText(idField()));
    if (DM_ClientForm->GetProvide_NameByID(kzFieldText(ds, QStringLiteral("Provide_ID"))).isEmpty())
        refuse("DM_ClientForm_CustomerNotExisted", Edit_Provide);
}

void KzPurchaseDocumentForm::DoAction()
{
    KzDataSet *ds = document();
    if (!ds || !ds->Active())
        return;
    checkTextLengths();
    checkEntries();
    // Asked before anything is written: no question waits inside a unit.
    if (ds->FieldByName(field("Money")).AsCurrency() < ds->FieldByName(field("PayMoney")).AsCurrency()) {
        if (QueryMessage(kzUiText(latin(m_kind.moneyQuestion))) != KzClientMessages::Yes) {
            CanClose = false;
            return;
        }
    }
    CanClose = true;
    saveInUnit();
}

void KzPurchaseDocumentForm::saveInUnit()
{
    KzDataSet &ds = *document();
    const QString table = latin(m_kind.prefix);
    KzDocumentSave save;
    save.Document = &ds;
    save.DataSets = {&ds, &Detail_DataSet};
    save.Tables = table + QLatin1Char(',') + table + QStringLiteral("_Detail");
    save.Keys = idField() + QLatin1Char(',') + field("Detail_ID");
    save.LogName = latin(m_kind.logName);
    save.Table = table;
    save.IdField = idField();
    save.ReviewField = field("Review");
    // The number is taken at save time: a new document numbered
    // automatically gets the next free number, and so does one saved
    // without a number.
    save.SerialField = field("SerialNO");
    save.SerialKind = latin(m_kind.serialKind);
    save.Claim = (DocumentType == SOTNew && m_kind.autoNumbered(*DM_ClientForm->SystemOptions()))
        || documentText(save.SerialField).trimmed().isEmpty();
    save.StorageID = kzStorageKey(Edit_StorageName);
    save.StorageName = Edit_StorageName->currentText();
    kzSaveDocumentInUnit(save);
}

void KzPurchaseDocumentForm::OKClick()
{
    KzDataSet *ds = document();
    const QString id = documentText(idField());
    DoAction();
    if (!CanClose)
        return;
    accept();
    if (ds && ds->Active() && ds->State() == KzDataSetState::Browse)
        ds->Locate(idField(), id);
}

void KzPurchaseDocumentForm::CancelClick()
{
    // Declining the money question keeps the dialog open for OK, never
    // against Cancel.
    CanClose = true;
    reject();
}

void KzPurchaseDocumentForm::CancelAction()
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
