#include "client/pipeline/SetQuote.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzLinePrices.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzProductsServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/kit/KzDocumentLines.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/pipeline/ProjectDialog.h"
#include "client/pipeline/SetQuoteSaving.h"
#include "client/widgets/FastLookup.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzPrintMenu.h"
#include "client/widgets/LookupForm.h"
#include "client/widgets/Select_User.h"
#include "client/widgets/SetGridForm.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kQuote_ID = QStringLiteral("Quote_ID");
const QString kLineId = QStringLiteral("Quote_Detail_ID");
const QString kGetDetail = QStringLiteral("QuoteManager_GetDetailByQuoteID");
const QString kSerialKind = QStringLiteral("QuoteNO");

QString key(const QString &item)
{
    return QStringLiteral("SetQuoteForm_") + item;
}

QString quoteKey(const QString &field)
{
    return QStringLiteral("QuoteManagerForm_") + field;
}

// What a line chosen in the product picker takes.
QStringList pickedLineFields()
{
    return QStringList{QStringLiteral("Product_ID"),     QStringLiteral("Product_SerialNO"),
                       QStringLiteral("Product_Name"),   QStringLiteral("Product_Type_Name"),
                       QStringLiteral("Product_Spec"),   QStringLiteral("Product_Unit"),
                       QStringLiteral("Product_Price"),  QStringLiteral("Product_Agio"),
                       QStringLiteral("Product_Num"),    QStringLiteral("Product_Total"),
                       QStringLiteral("Product_Serial"), QStringLiteral("Product_UseSerial")}
    + KzDocumentLines::productTextFields();
}

// Every column of a dataset, in field order.
QStringList fieldNamesOf(const KzDataSet &ds)
{
    QStringList names;
    for (int i = 0; i < ds.FieldCount(); ++i)
        names << ds.Fields(i).FieldName();
    return names;
}

template <class W>
W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

KzSchedulerServices::PartyKind calendarKindOf(TQuoteEditType kind)
{
    switch (kind) {
    case qetProvide: return KzSchedulerServices::PartyKind::Provide;
    case qetChannel: return KzSchedulerServices::PartyKind::Channel;
    case qetCustomer: break;
    }
    return KzSchedulerServices::PartyKind::Customer;
}

} // namespace

TSetQuoteForm::TSetQuoteForm(QWidget *AOwner) : KzFieldForm(AOwner), m_storagePicker(DM_ClientForm->StockServices())
{
    setObjectName(QStringLiteral("SetQuoteForm"));
    setButtonKeys(key(QStringLiteral("OK")), key(QStringLiteral("Cancel")));
    Button_OK = KzButton1;
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_Cancel = KzButton2;
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    QuoteDataSource = DataSource1;
    QuoteDataSource->setObjectName(QStringLiteral("QuoteDataSource"));
    Detail_DataSource = new KzDataSource(&Detail_DataSet, this);
    Detail_DataSource->setObjectName(QStringLiteral("Detail_DataSource"));

    Edit_Quote_Title = named(new TKzDBEdit, QStringLiteral("Edit_Quote_Title"));
    Edit_Quote_Date = named(new TKzDBDateEdit, QStringLiteral("Edit_Quote_Date"));
    Edit_Quote_ValidDate = named(new TKzDBDateEdit, QStringLiteral("Edit_Quote_ValidDate"));
    Edit_Quote_Customer = named(new TKzDBButtonEdit, QStringLiteral("Edit_Quote_Customer"));
    Edit_Quote_Contact = named(new TKzComboBox, QStringLiteral("Edit_Quote_Contact"));
    Edit_Quote_Contact->setEditable(true);
    Edit_Quote_Phone = named(new TKzDBEdit, QStringLiteral("Edit_Quote_Phone"));
    Edit_Quote_Fax = named(new TKzDBEdit, QStringLiteral("Edit_Quote_Fax"));
    Edit_Quote_State = named(new TKzDBButtonEdit, QStringLiteral("Edit_Quote_State"));
    Edit_Quote_Phase = named(new TKzDBButtonEdit, QStringLiteral("Edit_Quote_Phase"));
    Edit_Quote_Competitor = named(new TKzDBButtonEdit, QStringLiteral("Edit_Quote_Competitor"));
    Edit_Quote_Odds = named(new TKzDBButtonEdit, QStringLiteral("Edit_Quote_Odds"));
    Edit_Quote_SendDate = named(new TKzDBDateEdit, QStringLiteral("Edit_Quote_SendDate"));
    Edit_Quote_Memo = named(new TKzDBMemo, QStringLiteral("Edit_Quote_Memo"));
    Edit_Money = named(new TKzDBCurrencyEdit, QStringLiteral("Edit_Money"));
    Edit_Money->setReadOnly(true);
    Edit_PayMoney = named(new TKzDBCurrencyEdit, QStringLiteral("Edit_PayMoney"));
    Edit_Quote_UserName = named(new TKzDBEdit, QStringLiteral("Edit_Quote_UserName"));
    Edit_Quote_UserName->setReadOnly(true);
    SpeedButton2 = named(new QToolButton, QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("..."));
    Edit_Quote_CreateDate = named(new TKzDBEdit, QStringLiteral("Edit_Quote_CreateDate"));
    Edit_Quote_CreateDate->setReadOnly(true);
    KzDBEdit2 = named(new TKzDBEdit, QStringLiteral("KzDBEdit2"));
    KzDBEdit2->setReadOnly(true);
    KzDBEdit3 = named(new TKzDBEdit, QStringLiteral("KzDBEdit3"));
    Edit_CurrencyFormat = named(new TKzComboBox, QStringLiteral("Edit_CurrencyFormat"));
    Edit_StorageName = named(new TKzComboBox, QStringLiteral("Edit_StorageName"));

    QWidget *page = addPage(QStringLiteral("TabBase"));
    PageControl1->setTabBarAutoHide(true);
    QGridLayout *grid = gridOf(page);
    const auto f = [](const char *name) { return QString::fromLatin1(name); };
    addField(grid, 0, 0, f("Quote_Title"), Edit_Quote_Title, quoteKey(f("Quote_Title")), 0, 3);
    addField(grid, 0, 4, f("Quote_SerialNO"), KzDBEdit3, quoteKey(f("Quote_SerialNO")));
    m_partyLabel = addField(grid, 1, 0, f("Quote_Customer"), Edit_Quote_Customer, quoteKey(f("Quote_Customer")), 0, 3);
    addField(grid, 1, 4, f("Quote_Date"), Edit_Quote_Date, quoteKey(f("Quote_Date")));
    addField(grid, 2, 0, f("Quote_Contact"), Edit_Quote_Contact, quoteKey(f("Quote_Contact")));
    addField(grid, 2, 2, f("Quote_Phone"), Edit_Quote_Phone, quoteKey(f("Quote_Phone")));
    addField(grid, 2, 4, f("Quote_Fax"), Edit_Quote_Fax, quoteKey(f("Quote_Fax")));
    addField(grid, 3, 0, f("Quote_State"), Edit_Quote_State, quoteKey(f("Quote_State")));
    addField(grid, 3, 2, f("Quote_Phase"), Edit_Quote_Phase, quoteKey(f("Quote_Phase")));
    addField(grid, 3, 4, f("Quote_Competitor"), Edit_Quote_Competitor, quoteKey(f("Quote_Competitor")));
    addField(grid, 4, 0, f("Quote_Odds"), Edit_Quote_Odds, quoteKey(f("Quote_Odds")));
    addField(grid, 4, 2, f("Quote_SendDate"), Edit_Quote_SendDate, quoteKey(f("Quote_SendDate")));
    addField(grid, 4, 4, f("Quote_ValidDate"), Edit_Quote_ValidDate, quoteKey(f("Quote_ValidDate")));
    addField(grid, 5, 0, f("Quote_Money"), Edit_Money, quoteKey(f("Quote_Money")));
    addField(grid, 5, 2, f("Quote_Expense"), Edit_PayMoney, quoteKey(f("Quote_Expense")));
    auto *salesperson = new QHBoxLayout;
    salesperson->setContentsMargins(0, 0, 0, 0);
    salesperson->addWidget(Edit_Quote_UserName, 1);
    salesperson->addWidget(SpeedButton2);
    grid->addWidget(addFieldOutsideGrid(f("Quote_UserName"), Edit_Quote_UserName, quoteKey(f("Quote_UserName"))), 5, 4);
    grid->addLayout(salesperson, 5, 5);
    Label_StorageName = addField(grid, 6, 0, QString(), Edit_StorageName, key(f("StorageName")));
    Label_StorageName->setObjectName(QStringLiteral("Label_StorageName"));
    m_currencyLabel =
        addField(grid, 6, 2, f("CurrencyFormat"), Edit_CurrencyFormat, QStringLiteral("MainForm_CurrencyFormat"));
    m_currencyLabel->setObjectName(QStringLiteral("Label_CurrencyFormat"));
    addField(grid, 6, 4, f("Quote_Maker"), KzDBEdit2, quoteKey(f("Quote_Maker")));
    addField(grid, 7, 4, f("Quote_CreateDate"), Edit_Quote_CreateDate, quoteKey(f("Quote_CreateDate")));
    QLabel *memo = addField(grid, 8, 0, f("Quote_Memo"), Edit_Quote_Memo, quoteKey(f("Quote_Memo")), 0, 5);
    grid->setAlignment(memo, Qt::AlignTop | Qt::AlignRight);
    Edit_Quote_Memo->setFixedHeight(54);
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);

    KzGrid1 = named(new TKzGrid(page), QStringLiteral("KzGrid1"));
    KzGrid1->setDataSource(Detail_DataSource);
    KzGrid1->setMultiSelect(true);
    KzGrid1->setNavigatorVisible(false);
    // Figures read-only, the line's own texts typed straight into the grid.
    KzDocumentLines::addColumns(*KzGrid1);
    KzGrid1->setMinimumSize(940, 220);
    grid->addWidget(KzGrid1, 10, 0, 1, 6);
    grid->setRowStretch(10, 1);

    auto *lineBar = new QHBoxLayout;
    const KzDocumentLines::Commands lineCommands = KzDocumentLines::addCommands(this, KzGrid1, lineBar);
    PopupMenu1 = lineCommands.PopupMenu1;
    AddProduct = lineCommands.AddProduct;
    EditProduct = lineCommands.EditProduct;
    DeleteProduct = lineCommands.DeleteProduct;
    SetGrid = lineCommands.SetGrid;
    grid->addLayout(lineBar, 9, 0, 1, 6);

    Button_Print = named(new QPushButton(this), QStringLiteral("Button_Print"));
    Button_Scheduler = named(new QPushButton(this), QStringLiteral("Button_Scheduler"));
    dxBarPopupMenu2 = new QMenu(this);
    dxBarPopupMenu2->setObjectName(QStringLiteral("dxBarPopupMenu2"));
    Button_Print->setMenu(dxBarPopupMenu2);
    buttonRow()->insertWidget(0, Button_Print);
    buttonRow()->insertWidget(1, Button_Scheduler);
    Button_OK->setDefault(true);

    bindFields();
    for (QWidget *box : {static_cast<QWidget *>(Edit_Quote_Contact), static_cast<QWidget *>(Edit_CurrencyFormat),
                         static_cast<QWidget *>(Edit_StorageName), static_cast<QWidget *>(Edit_Quote_Date),
                         static_cast<QWidget *>(Edit_Quote_SendDate), static_cast<QWidget *>(Edit_Quote_ValidDate)})
        box->setMinimumWidth(150);

    kzConnectCommand(AddProduct, &QAction::triggered, this, [this] { AddProductClick(); });
    kzConnectCommand(EditProduct, &QAction::triggered, this, [this] { EditProductClick(); });
    kzConnectCommand(DeleteProduct, &QAction::triggered, this, [this] { DeleteProductClick(); });
    kzConnectCommand(SetGrid, &QAction::triggered, this, [this] { SetGridClick(); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { EditProductClick(); });
    kzConnectCommand(Edit_Quote_Customer, &TKzButtonEdit::ButtonClick, this,
                     [this] { KzDBButtonEdit5PropertiesButtonClick(); });
    kzConnectCommand(Edit_Quote_Customer, &QLineEdit::textEdited, this,
                     [this] { Edit_Quote_CustomerPropertiesChange(); });
    kzConnectCommand(Edit_Quote_Customer, &QLineEdit::textChanged, this,
                     [this] { KzDBButtonEdit5PropertiesEditValueChanged(); });
    kzConnectCommand(Edit_Quote_Contact, &QComboBox::currentTextChanged, this,
                     [this] { Edit_Quote_ContactPropertiesEditValueChanged(); });
    for (TKzDBButtonEdit *box : {Edit_Quote_State, Edit_Quote_Phase, Edit_Quote_Competitor, Edit_Quote_Odds})
        kzConnectCommand(box, &TKzButtonEdit::ButtonClick, this,
                         [this, box] { KzDBButtonEdit1PropertiesButtonClick(box); });
    kzConnectCommand(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    kzConnectCommand(Button_Scheduler, &QPushButton::clicked, this, [this] { Button_SchedulerClick(); });
    kzRunCommand([this] { InitUI(); });
}

TSetQuoteForm::~TSetQuoteForm()
{
    TFastLookupForm::CloseSelf();
}

// ------------------------------------------------------------------ helpers

QString TSetQuoteForm::quoteText(const QString &field) const
{
    KzDataSet *ds = quote();
    return ds && ds->Active() ? kzFieldText(*ds, field) : QString();
}

bool TSetQuoteForm::reviewed() const
{
    KzDataSet *ds = quote();
    return ds && ds->Active() && kzFieldValue(*ds, QStringLiteral("Quote_Review")).toBool();
}

TSelect_ProductType TSetQuoteForm::productKind() const
{
    return QuoteEditType == qetProvide ? SPTProvideQuote : SPTCustomerQuote;
}

bool TSetQuoteForm::editable()
{
    KzDataSet *ds = quote();
    if (!ds || !ds->Active())
        return false;
    if (!kzEditing(*ds))
        ds->Edit();
    return true;
}

void TSetQuoteForm::setQuoteField(const QString &field, const QVariant &value)
{
    if (!editable())
        return;
    if (KzField *target = quote()->FindField(field))
        target->setValue(value);
}

QString TSetQuoteForm::NewSerialNO()
{
    return DM_ClientForm->GetNextSerialNO(kSerialKind);
}

// ------------------------------------------------------------------ preparing

void TSetQuoteForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(key(QStringLiteral("Caption"))));
    PageControl1->setTabText(0, kzUiText(key(QStringLiteral("Title"))));
    m_partyLabel->setText(kzUiText(QuoteEditType == qetProvide       ? quoteKey(QStringLiteral("Quote_Provide"))
                                       : QuoteEditType == qetChannel ? quoteKey(QStringLiteral("Quote_Channel"))
                                                                     : quoteKey(QStringLiteral("Quote_Customer"))));
    for (QAction *action : {AddProduct, EditProduct, DeleteProduct})
        action->setText(kzUiText(key(action->objectName())));
    SetGrid->setText(kzUiText(QStringLiteral("SetSale_OrderForm_SetGrid")));
    Button_Print->setText(kzUiText(key(QStringLiteral("Print"))));
    Button_Scheduler->setText(kzUiText(key(QStringLiteral("Scheduler"))));
    for (int i = 0; i < KzGrid1->columnCount(); ++i) {
        KzGridColumn &column = KzGrid1->columnAt(i);
        // The quotation's own figures take the quotation captions, the
        // product's columns the product window's.
        static const QStringList own = {QStringLiteral("Product_Price"), QStringLiteral("Product_Agio"),
                                        QStringLiteral("Product_Num"), QStringLiteral("Product_Total")};
        QString captionKey = QStringLiteral("ProductManagerForm_") + column.fieldName;
        if (own.contains(column.fieldName))
            captionKey = quoteKey(column.fieldName);
        else if (column.fieldName == QStringLiteral("Product_Serial"))
            captionKey = QStringLiteral("SetSale_OrderForm_Product_Serial");
        column.caption = kzUiText(captionKey);
        KzGrid1->columnChanged(column.name);
    }
    if (!DM_ClientForm || Edit_StorageName->count() > 0)
        return;
    const bool currencies = kzMoneyTypesInUse();
    if (currencies)
        kzRefillItems(Edit_CurrencyFormat, kzMoneyTypeLines());
    Edit_CurrencyFormat->setVisible(currencies);
    m_currencyLabel->setVisible(currencies);
    Edit_StorageName->setVisible(true);
    Label_StorageName->setVisible(true);
    kzFillPrintMenu(*dxBarPopupMenu2, KzPrintDocument::Quote, [this] {
        return KzPrintSource{quote(), &Detail_DataSet, KzGrid1};
    });
}

// ------------------------------------------------------------------ loading

void TSetQuoteForm::InitData()
{
    KzFieldForm::InitData();
    if (Edit_StorageName->count() == 0) {
        m_storagePicker.FillMuti_Storage(Edit_StorageName);
        m_storagePicker.GetStorageIDByName(Edit_StorageName);
    }
    loadLines();
    KzDataSet *ds = quote();
    if (ds && ds->Active()) {
        if (QuoteType == QTNew && !reviewed()) {
            if (DM_ClientForm->SystemOptions()->AutoCreateQuote_SerialNO) {
                try {
                    setQuoteField(QStringLiteral("Quote_SerialNO"), NewSerialNO());
                } catch (const KzError &) {
                    // The series is full: the save says so.
                }
            }
            // The money type stays as the row carries it: empty for a new
            // quotation until the user picks one, the old one's for a renewal.
            setQuoteField(QStringLiteral("Quote_Maker"), DM_ClientForm->User_Name());
            if (!ReNewID.isEmpty() || !FStorageID.isEmpty()) {
                QString storage = quoteText(QStringLiteral("Product_Storage_ID"));
                if (storage.isEmpty())
                    storage = FStorageID;
                m_storagePicker.SetStorageNameByID(Edit_StorageName, storage);
            }
        } else {
            if (QuoteType == QTEdit && !reviewed())
                editable();
            m_storagePicker.SetStorageNameByID(Edit_StorageName, quoteText(QStringLiteral("Product_Storage_ID")));
        }
        // The party kind is the quotation's own, whatever the caller said.
        if (KzField *type = ds->FindField(QStringLiteral("Quote_Type")); type && !type->IsNull())
            QuoteEditType = TQuoteEditType(type->AsInteger());
    }
    RecountMoney();
}

void TSetQuoteForm::loadLines()
{
    const QString id = quoteText(kQuote_ID);
    if (!ReNewID.isEmpty()) {
        Detail_DataSet.setData(DM_DataAccessForm->GetData(kGetDetail, {kQuote_ID}, {NewGUIDText()}));
        TempDataSet.setData(DM_DataAccessForm->GetData(kGetDetail, {kQuote_ID}, {ReNewID}));
        for (TempDataSet.First(); !TempDataSet.Eof(); TempDataSet.Next())
            appendLine(TempDataSet, fieldNamesOf(Detail_DataSet), false);
    } else if (PreparedLines) {
        Detail_DataSet.setData(DM_DataAccessForm->GetData(kGetDetail, {kQuote_ID}, {NewGUIDText()}));
        KzDataSet &lines = *PreparedLines;
        const int keep = lines.Active() ? lines.RecNo() : 0;
        if (lines.Active())
            for (lines.First(); !lines.Eof(); lines.Next())
                appendLine(lines, fieldNamesOf(Detail_DataSet), true);
        if (keep > 0)
            lines.setRecNo(keep);
    } else if (!Detail_DataSet.Active() || Detail_DataSet.IsEmpty()) {
        Detail_DataSet.setData(DM_DataAccessForm->GetData(kGetDetail, {kQuote_ID}, {id}));
    }
    Detail_DataSet.First();
}

void TSetQuoteForm::appendLine(const KzDataSet &source, const QStringList &fields, bool keepKey)
{
    Detail_DataSet.Append();
    for (const QString &field : fields) {
        const KzField *from = source.FindField(field);
        KzField *to = Detail_DataSet.FindField(field);
        if (from && to)
            to->setValue(from->Value());
    }
    KzField &lineId = Detail_DataSet.FieldByName(kLineId);
    if (!keepKey || lineId.AsString().isEmpty())
        lineId.setAsString(NewGUIDText());
    Detail_DataSet.FieldByName(kQuote_ID).setAsString(quoteText(kQuote_ID));
    Detail_DataSet.Post();
}

void TSetQuoteForm::RecountMoney()
{
    KzMoney total;
    const int totalField = Detail_DataSet.Active() ? Detail_DataSet.fieldIndex(QStringLiteral("Product_Total")) : -1;
    const int lines = Detail_DataSet.Active() ? Detail_DataSet.RecordCount() : 0;
    if (totalField >= 0 && lines > 0) {
        const int keep = Detail_DataSet.RecNo();
        Detail_DataSet.DisableControls();
        for (Detail_DataSet.First(); !Detail_DataSet.Eof(); Detail_DataSet.Next())
            total += Detail_DataSet.Fields(totalField).AsCurrency();
        if (keep > 0)
            Detail_DataSet.setRecNo(keep);
        Detail_DataSet.EnableControls();
    }
    // The lines belong to one warehouse: it stays while there are lines.
    Edit_StorageName->setEnabled(lines == 0 && !reviewed());
    KzDataSet *ds = quote();
    if (!ds || !ds->Active() || reviewed())
        return;
    KzField &money = ds->FieldByName(QStringLiteral("Quote_Money"));
    if (!money.IsNull() && money.AsCurrency() == total)
        return;
    if (editable())
        money.setAsCurrency(total);
}

// ------------------------------------------------------------------ showing

void TSetQuoteForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    InitData();
    InitUI();
    if (!KzDBEdit3->isReadOnly())
        KzDBEdit3->setReadOnly(DM_ClientForm->SystemOptions()->AutoCreateQuote_SerialNO);
    Inited = true;
    SetEnabled();
    if (reviewed())
        SetReadOnly();
    KzDBButtonEdit5PropertiesEditValueChanged();
    Edit_Quote_Title->setFocus();
}

void TSetQuoteForm::SetEnabled()
{
    if (!reviewed())
        return;
    for (const FieldControl &control : fieldControls()) {
        if (auto *line = qobject_cast<QLineEdit *>(control.editor))
            line->setReadOnly(true);
        else if (auto *text = qobject_cast<QPlainTextEdit *>(control.editor))
            text->setReadOnly(true);
        else
            control.editor->setEnabled(false);
    }
    Edit_StorageName->setEnabled(false);
    KzGrid1->setCellSelect(false);
    KzGrid1->setContextMenuPolicy(Qt::NoContextMenu);
    SpeedButton2->setEnabled(false);
}

void TSetQuoteForm::SetReadOnly()
{
    KzGrid1->setContextMenuPolicy(Qt::NoContextMenu);
    for (QAction *action : {AddProduct, EditProduct, DeleteProduct})
        action->setEnabled(false);
    for (TKzDBButtonEdit *box :
         {Edit_Quote_Customer, Edit_Quote_State, Edit_Quote_Phase, Edit_Quote_Competitor, Edit_Quote_Odds}) {
        box->setReadOnly(true);
        box->setProperty("kzLocked", true);
        if (auto *button = box->findChild<QAction *>(QStringLiteral("ButtonEditButton")))
            button->setVisible(false);
    }
    KzGrid1->setAllReadOnly(true);
}

void TSetQuoteForm::StoreUI()
{
    KzFieldForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1});
}

void TSetQuoteForm::RestoreUI()
{
    KzFieldForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1});
}

// ------------------------------------------------------------------ party and contacts

void TSetQuoteForm::KzDBButtonEdit5PropertiesButtonClick()
{
    KzDataSet *ds = quote();
    if (!ds || !ds->Active() || reviewed() || Edit_Quote_Customer->property("kzLocked").toBool())
        return;
    TFastLookupForm::CloseSelf();
    m_pickerOpen = true;
    const auto resume = qScopeGuard([this] { m_pickerOpen = false; });
    editable();
    KzField *id = ds->FindField(QStringLiteral("Quote_CustID"));
    KzField *name = ds->FindField(QStringLiteral("Quote_Customer"));
    switch (QuoteEditType) {
    case qetProvide: (void)KzPartnersFace::get().SelectProvide(id, name); break;
    case qetChannel: (void)KzPartnersFace::get().SelectChannel(id, name); break;
    case qetCustomer: KzCustomersFace::get().SelectCustomer(id, name); break;
    }
    m_pickerOpen = false;
    KzDBButtonEdit5PropertiesEditValueChanged();
}

void TSetQuoteForm::Edit_Quote_CustomerPropertiesChange()
{
    if (!Inited || m_pickerOpen || Edit_Quote_Customer->isReadOnly())
        return;
    TFastLookupForm::SetType(Edit_Quote_Customer,
                             QuoteEditType == qetProvide       ? fltProvide
                                 : QuoteEditType == qetChannel ? fltChannel
                                                               : fltCustomer);
}

void TSetQuoteForm::KzDBButtonEdit5PropertiesEditValueChanged()
{
    if (!Inited || m_pickerOpen)
        return;
    const QString partyId = quoteText(QStringLiteral("Quote_CustID"));
    QStringList contacts;
    if (!partyId.isEmpty()) {
        TempDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Select_ContactDM_GetContactList"),
                                                       {QStringLiteral("Cust_ID")}, {partyId}));
        FillStringsFromField(TempDataSet, contacts, QStringLiteral("Contact_Name"));
        contacts.removeAll(QString());
    }
    kzRefillItems(Edit_Quote_Contact, contacts);
}

void TSetQuoteForm::Edit_Quote_ContactPropertiesEditValueChanged()
{
    KzDataSet *ds = quote();
    if (!Inited || !ds || !ds->Active() || !kzEditing(*ds) || reviewed())
        return;
    const QString partyId = quoteText(QStringLiteral("Quote_CustID"));
    const QString contact = Edit_Quote_Contact->currentText();
    if (partyId.isEmpty() || contact.isEmpty())
        return;
    TempDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("Select_ContactDM_GetContactList"),
                                                   {QStringLiteral("Cust_ID"), QStringLiteral("Contact_Name")},
                                                   {partyId, contact}));
    if (TempDataSet.IsEmpty())
        return;
    TempDataSet.First();
    setQuoteField(QStringLiteral("Quote_Phone"), DM_ClientForm->GetContactPhone(TempDataSet));
    setQuoteField(QStringLiteral("Quote_Fax"), kzFieldValue(TempDataSet, QStringLiteral("Contact_Fax")));
}

void TSetQuoteForm::KzDBButtonEdit1PropertiesButtonClick(TKzDBButtonEdit *box)
{
    KzDataSet *ds = quote();
    if (!ds || !ds->Active() || reviewed() || box->property("kzLocked").toBool())
        return;
    // The lookup list of the box's own field.
    KzField *target = ds->FindField(box->objectName().mid(int(qstrlen("Edit_"))));
    if (!target)
        return;
    editable();
    kzRunPreparedDialog<TLookupForm>(this, [target](TLookupForm &form) {
        form.setLookupFieldName(target->FieldName());
        form.setLookupField(target);
    });
}

void TSetQuoteForm::SpeedButton2Click()
{
    KzDataSet *ds = quote();
    if (!ds || !ds->Active() || reviewed())
        return;
    editable();
    kzRunPreparedDialog<TSelect_UserForm>(this, [ds](TSelect_UserForm &form) {
        form.setUser_Name(ds->FindField(QStringLiteral("Quote_UserName")));
        form.LocateByUserName(kzFieldText(*ds, QStringLiteral("Quote_UserName")));
    });
}

// ------------------------------------------------------------------ lines

void TSetQuoteForm::AddProductClick()
{
    if (!AddProduct->isEnabled() || !Detail_DataSet.Active() || reviewed())
        return;
    const QString storage = kzStorageKey(Edit_StorageName);
    if (storage.isEmpty()) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("SetSale_OrderForm_StorageNameIsEmpty")));
        return;
    }
    KzProductPickRequest request;
    request.Kind = productKind();
    request.DefaultStorageID = storage;
    request.Cust_ID = quoteText(QStringLiteral("Quote_CustID"));
    if (QuoteEditType == qetProvide)
        request.Provide_ID = request.Cust_ID;
    KzDataSet picked;
    KzProductsFace::get().SelectProducts(request, picked);
    if (picked.Active()) {
        const QStringList fields = pickedLineFields();
        for (picked.First(); !picked.Eof(); picked.Next())
            appendLine(picked, fields, false);
    }
    RecountMoney();
}

void TSetQuoteForm::EditProductClick()
{
    if (!EditProduct->isEnabled() || !kzHasRows(Detail_DataSet) || reviewed())
        return;
    KzProductLineRequest request;
    request.Kind = productKind();
    request.NewLine = false;
    request.Cust_ID = quoteText(QStringLiteral("Quote_CustID"));
    if (QuoteEditType == qetProvide)
        request.Provide_ID = request.Cust_ID;
    request.Product_ID = kzFieldText(Detail_DataSet, QStringLiteral("Product_ID"));
    request.Product_Price = Detail_DataSet.FieldByName(QStringLiteral("Product_Price")).AsCurrency();
    request.Product_Agio = Detail_DataSet.FieldByName(QStringLiteral("Product_Agio")).AsCurrency();
    request.QuantityText = kzFieldText(Detail_DataSet, QStringLiteral("Product_Num"));
    request.Total = Detail_DataSet.FieldByName(QStringLiteral("Product_Total")).AsCurrency();
    request.Product_Serial = kzFieldText(Detail_DataSet, QStringLiteral("Product_Serial"));
    request.Product_Storage_ID = kzStorageKey(Edit_StorageName);
    const KzProductLineResult result = KzProductsFace::get().EditProductLine(request);
    if (result.Succeed) {
        const QString productId = result.Product.value(QStringLiteral("Product_ID")).toString();
        // The line's own texts stay unless another product replaced it.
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
        }
        Detail_DataSet.FieldByName(QStringLiteral("Product_Price"))
            .setAsCurrency(kzMoneyOfValue(result.Product.value(QStringLiteral("Product_Price"))));
        Detail_DataSet.FieldByName(QStringLiteral("Product_Agio")).setAsCurrency(result.Product_Agio);
        Detail_DataSet.FieldByName(QStringLiteral("Product_Num"))
            .setAsCurrency(kzReadQuantity(result.QuantityText).value_or(KzMoney()));
        Detail_DataSet.FieldByName(QStringLiteral("Product_Total")).setAsCurrency(result.Total);
        Detail_DataSet.FieldByName(QStringLiteral("Product_Serial")).setAsString(result.Product_Serial);
        Detail_DataSet.Post();
    }
    RecountMoney();
}

void TSetQuoteForm::DeleteProductClick()
{
    if (!DeleteProduct->isEnabled() || !kzHasRows(Detail_DataSet) || reviewed())
        return;
    ProductBatchDelete(DM_ClientForm->StockServices(), *KzGrid1);
    RecountMoney();
}

void TSetQuoteForm::SetGridClick()
{
    SetGridUI(KzGrid1);
}

// ------------------------------------------------------------------ saving and closing

void TSetQuoteForm::DoAction()
{
    KzDataSet *ds = quote();
    if (!ds || !ds->Active())
        return;
    // A reviewed quotation is only looked at: nothing of it can change.
    if (reviewed())
        return;
    checkTextLengths();
    KzQuoteSave save;
    save.Quote = ds;
    save.Lines = &Detail_DataSet;
    save.Kind = QuoteEditType;
    save.IsNew = QuoteType == QTNew;
    save.PartyText = Edit_Quote_Customer->text();
    save.StorageID = kzStorageKey(Edit_StorageName);
    save.StorageName = Edit_StorageName->currentText();
    save.Logname = Logname;
    kzSaveQuote(save);
}

void TSetQuoteForm::OKClick()
{
    KzDataSet *ds = quote();
    const QString id = quoteText(kQuote_ID);
    DoAction();
    accept();
    if (ds && ds->Active() && ds->State() == KzDataSetState::Browse)
        ds->Locate(kQuote_ID, id);
}

void TSetQuoteForm::CancelAction()
{
    TFastLookupForm::CloseSelf();
    KzDataSet *ds = quote();
    if (!ds || !ds->Active())
        return;
    if (!kzEditing(*ds) && ds->ChangeCount() == 0)
        return;
    DataSource1->setDataSet(nullptr);
    kzDiscardChanges(*ds);
}

void TSetQuoteForm::Button_SchedulerClick()
{
    KzDataSet *ds = quote();
    if (!ds || !ds->Active())
        return;
    // The entry takes what the boxes show, saved or not; it has no place.
    if (!KzSchedulerServices::AddEvent(calendarKindOf(QuoteEditType), quoteText(kQuote_ID), Edit_Quote_Title->text(),
                                       Edit_Quote_Memo->toPlainText(), Edit_Quote_Customer->text(),
                                       Edit_Quote_Contact->currentText(), QString()))
        throw KzError(kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}

// ------------------------------------------------------------------ the face

void kzShowQuoteEditor(const KzQuoteEditorRequest &request)
{
    if (!request.DataSet || !request.DataSet->Active())
        return;
    const auto free = [](TSetQuoteForm *form) { kzFreeForm(form); };
    const std::unique_ptr<TSetQuoteForm, decltype(free)> form(CreateForm<TSetQuoteForm>(), free);
    form->QuoteType = request.QuoteType;
    form->QuoteEditType = request.QuoteEditType;
    form->ReNewID = request.ReNewID;
    form->FStorageID = request.FStorageID;
    form->Logname = request.Logname;
    form->PreparedLines = request.Lines;
    form->QuoteDataSource->setDataSet(request.DataSet);
    form->exec();
    form->QuoteDataSource->setDataSet(nullptr);
}
