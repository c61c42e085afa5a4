/*
 * Edits one consignment row of a data set that belongs to the caller and saves it on OK.
 * SelectType decides throughout whether the receiver is a supplier, a channel or a customer: it
 * selects the picker, the lookup list and the queries. Pickers and lookups write into the bound
 * row, and a chosen bill or contact fills in the receiver's name or the phone. The receiver's name
 * may be typed freely, so its key is settled only in DoAction. TempDataSet is shared by all the
 * queries here, and each one replaces the previous result, so values must be read from it before
 * the next query.
 */
#include "client/orders/ConsignmentEdit.h"
#include "client/widgets/KzFormUtils.h"

#include <QLabel>
#include <QScopeGuard>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/orders/Select_Expressage.h"
#include "client/orders/Select_Sale.h"
#include "client/widgets/FastLookup.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

const QString kCustName = QStringLiteral("Consignment_Cust_Name");
const QString kCustID = QStringLiteral("Consignment_Cust_ID");
const QString kContact = QStringLiteral("Consignment_Contact");

// The captions are shared with the manager window: Consignment_NO becomes the text key
// ExpressageManagerForm_Consignment_NO.
QString managerKey(const QString &field)
{
    return QStringLiteral("ExpressageManagerForm_") + field;
}

// How a receiver of each kind is found among the parties the user may see,
// and how one of its contacts is found by name.
struct ReceiverKind
{
    // Run by findReceiver, which takes the first column of the result as the party's key.
    const char *partyQuery;
    // Serves as the parameter name in both queries, so it must fit partyQuery and contactQuery
    // alike.
    const char *nameField;
    const char *contactQuery;
};

ReceiverKind receiverKindOf(TSelectType kind)
{
    // stSale leaves the switch for the customer entry below, which therefore also serves as the
    // fallback. A new kind needs its own case here and in the other switches over SelectType.
    switch (kind) {
    case TSelectType::stStockback:
        return {"Select_Provide_GetProvideList", "Provide_Name", "ExpenseManagerForm_GetContactByProvider"};
    case TSelectType::stChannel:
        return {"Select_Channel_GetChannelList", "Channel_Name", "ExpenseManagerForm_GetContactByChannel"};
    case TSelectType::stSale: break;
    }
    return {"Select_ContactDM_GetCustList", "Cust_Name", "ExpenseManagerForm_GetContact"};
}

} // namespace

TConsignmentEditForm::TConsignmentEditForm(QWidget *AOwner) : KzFieldForm(AOwner)
{
    setObjectName(QStringLiteral("ConsignmentEditForm"));
    setButtonKeys(QStringLiteral("ConsignmentEditForm_KzButton1"), QStringLiteral("ConsignmentEditForm_KzButton2"));
    QWidget *page = addPage(QStringLiteral("TabBase"));
    // There is only one page, so a tab to choose it would be of no use.
    PageControl1->tabBar()->hide();

    Edit_Expressage_Name = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_Expressage_Name"));
    // The name can't be typed, so it changes only through the picker, which writes it together
    // with Expressage_ID.
    Edit_Expressage_Name->setReadOnly(true);
    Edit_Consignment_Cust_Name = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_Consignment_Cust_Name"));
    Edit_Consignment_Contact = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_Consignment_Contact"));
    Edit_Consignment_Phone = kzNamed(new TKzDBEdit, QStringLiteral("Edit_Consignment_Phone"));
    Edit_Consignment_SendDate = kzNamed(new TKzDBDateEdit, QStringLiteral("Edit_Consignment_SendDate"));
    Edit_User_Name = kzNamed(new TKzComboBox, QStringLiteral("Edit_User_Name"));
    Edit_Consignment_NO = kzNamed(new TKzDBEdit, QStringLiteral("Edit_Consignment_NO"));
    Edit_BillNO = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_BillNO"));
    Edit_Consignment_Expense = kzNamed(new TKzDBCurrencyEdit, QStringLiteral("Edit_Consignment_Expense"));
    Edit_Consignment_ReceiveDate = kzNamed(new TKzDBDateEdit, QStringLiteral("Edit_Consignment_ReceiveDate"));
    Edit_Consignment_Memo = kzNamed(new TKzDBMemo, QStringLiteral("Edit_Consignment_Memo"));
    KzButton1->setDefault(true);

    const auto field = [this](const QString &name, QWidget *box) { return labelled(name, box, managerKey(name)); };
    const auto f = [](const char *name) { return QString::fromLatin1(name); };
    using namespace KzLayouting;
    // Each field takes a label cell and a box cell, so wrapping at 4 puts two fields in a row. The
    // ten fields fill rows 0 to 4, and the memo, whose box spans three columns, lands in row 5,
    // the one that stretches. Columns 1 and 3 hold the boxes and share the spare width. Adding a
    // field shifts the memo, and the stretched row must move with it.
    layOutPage(page,
               Grid{field(f("Expressage_Name"), Edit_Expressage_Name), field(f("Consignment_NO"), Edit_Consignment_NO),
                    field(kCustName, Edit_Consignment_Cust_Name), field(f("Consignment_BillNO"), Edit_BillNO),
                    field(kContact, Edit_Consignment_Contact), field(f("Consignment_Phone"), Edit_Consignment_Phone),
                    field(f("User_Name"), Edit_User_Name), field(f("Consignment_Expense"), Edit_Consignment_Expense),
                    field(f("Consignment_SendDate"), Edit_Consignment_SendDate),
                    field(f("Consignment_ReceiveDate"), Edit_Consignment_ReceiveDate),
                    labelled(f("Consignment_Memo"), Edit_Consignment_Memo, managerKey(f("Consignment_Memo")), 0, 3,
                             Qt::AlignTop | Qt::AlignRight)}
                   .wrap(4)
                   .rowStretch(5, 1)
                   .columnStretch(1, 1)
                   .columnStretch(3, 1));
    bindFields();
    // The sender is one of the users.
    kzRunCommand([this] {
        if (DM_ClientForm)
            Edit_User_Name->addItems(DM_ClientForm->UserNames());
    });
    // The casts give the list one element type; the boxes are of different classes.
    for (QWidget *box : {static_cast<QWidget *>(Edit_Expressage_Name), static_cast<QWidget *>(Edit_Consignment_NO),
                         static_cast<QWidget *>(Edit_Consignment_Cust_Name), static_cast<QWidget *>(Edit_BillNO)})
        box->setMinimumWidth(200);
    Edit_Consignment_Memo->setMinimumHeight(90);

    kzConnectCommand(Edit_Expressage_Name, &TKzButtonEdit::ButtonClick, this, [this] { ExpressageButtonClick(); });
    kzConnectCommand(Edit_Consignment_Cust_Name, &TKzButtonEdit::ButtonClick, this, [this] { CustNameButtonClick(); });
    // textEdited reports typing only, so a name written by a picker or taken from a bill does not
    // open the lookup.
    kzConnectCommand(Edit_Consignment_Cust_Name, &QLineEdit::textEdited, this, [this] { CustNameTextEdited(); });
    kzConnectCommand(Edit_Consignment_Contact, &TKzButtonEdit::ButtonClick, this, [this] { ContactButtonClick(); });
    // Unlike the name box, this listens to textChanged, which also fires when the text is set by
    // code, so a contact chosen in the picker brings its phone too.
    kzConnectCommand(Edit_Consignment_Contact, &QLineEdit::textChanged, this, [this] { ContactChanged(); });
    kzConnectCommand(Edit_BillNO, &TKzButtonEdit::ButtonClick, this, [this] { BillNOButtonClick(); });
    kzConnectCommand(Edit_BillNO, &QLineEdit::returnPressed, this, [this] { FillReceiverFromBill(); });
}

// The lookup is attached to this form's name box and must not stay open once that box is gone.
TConsignmentEditForm::~TConsignmentEditForm()
{
    TFastLookupForm::CloseSelf();
}

void TConsignmentEditForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("ConsignmentEditForm_Caption")));
}

void TConsignmentEditForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    InitUI();
    // Fills the receiver only when the row has a bill but no name yet, for instance when the
    // caller prepared it from a bill; a name already there is not replaced.
    if (Edit_Consignment_Cust_Name->text().isEmpty() && !Edit_BillNO->text().isEmpty())
        FillReceiverFromBill();
    // Set last, so that text changes while the row is being shown neither open the lookup nor
    // overwrite the stored phone.
    Inited = true;
}

// Every write to the row goes through here. Edit is called only if the row is not being edited
// yet, so several writes share one edit. The data set is used unchecked: callers must have made
// sure that it exists and is active.
KzDataSet &TConsignmentEditForm::editableRow()
{
    KzDataSet &ds = *DataSet();
    if (!kzEditing(ds))
        ds.Edit();
    return ds;
}

// ---------------------------------------------------------------- commands

void TConsignmentEditForm::ExpressageButtonClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    std::unique_ptr<TSelect_ExpressageForm> picker(CreateForm<TSelect_ExpressageForm>(this));
    // Tells the picker which expressage the row has at present.
    picker->SelectNO = kzFieldText(*ds, QStringLiteral("Expressage_ID"));
    // Accepting without a chosen name counts as a cancel and leaves the row untouched.
    if (picker->exec() != QDialog::Accepted || picker->SelectName.isEmpty())
        return;
    KzDataSet &row = editableRow();
    row.FieldByName(QStringLiteral("Expressage_ID")).setAsString(picker->SelectNO);
    row.FieldByName(QStringLiteral("Expressage_Name")).setAsString(picker->SelectName);
}

void TConsignmentEditForm::CustNameButtonClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    TFastLookupForm::CloseSelf();
    // While the picker is open, CustNameTextEdited must not bring the lookup up again. The guard
    // resets the flag on every way out, also when the picker throws.
    m_pickerOpen = true;
    const auto resume = qScopeGuard([this] { m_pickerOpen = false; });
    // Key and name are handed over as fields, so the picker works on the row directly and nothing
    // is copied back here.
    KzField *id = ds->FindField(kCustID);
    KzField *name = ds->FindField(kCustName);
    switch (SelectType) {
    case TSelectType::stStockback: KzPartnersFace::get().SelectProvide(id, name); break;
    case TSelectType::stChannel: KzPartnersFace::get().SelectChannel(id, name); break;
    case TSelectType::stSale: KzCustomersFace::get().SelectCustomer(id, name); break;
    }
}

// Opens the lookup list that fits the kind of receiver, under the box being typed in.
void TConsignmentEditForm::CustNameTextEdited()
{
    if (!Inited || m_pickerOpen)
        return;
    switch (SelectType) {
    case TSelectType::stStockback: TFastLookupForm::SetType(Edit_Consignment_Cust_Name, fltProvide); break;
    case TSelectType::stChannel: TFastLookupForm::SetType(Edit_Consignment_Cust_Name, fltChannel); break;
    case TSelectType::stSale: TFastLookupForm::SetType(Edit_Consignment_Cust_Name, fltCustomer); break;
    }
}

void TConsignmentEditForm::ContactButtonClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    KzField *name = ds->FindField(kCustName);
    KzField *contact = ds->FindField(kContact);
    KzPartyContactRequest request;
    request.Party_Name = name;
    request.Contact_Name = contact;
    // The party is identified by its name field in all three cases. The phone is not fetched here:
    // ContactChanged does that once the contact's text changes.
    switch (SelectType) {
    case TSelectType::stStockback: KzPartnersFace::get().SelectProvideContact(request); break;
    case TSelectType::stChannel: KzPartnersFace::get().SelectChannelContact(request); break;
    case TSelectType::stSale: KzCustomersFace::get().SelectContact(nullptr, name, nullptr, contact); break;
    }
}

// Runs on every change of the text, so while a name is being typed it queries for each part of it.
// A part that finds no contact, an emptied box or a contact without a number leaves the phone as
// it is.
void TConsignmentEditForm::ContactChanged()
{
    KzDataSet *ds = DataSet();
    if (!Inited || !ds || !ds->Active())
        return;
    const QString contact = Edit_Consignment_Contact->text();
    if (contact.isEmpty())
        return;
    // Only a contact of the receiver counts: another party's contact of the
    // same name gives no phone.
    const ReceiverKind kind = receiverKindOf(SelectType);
    // The two names and the two values belong together by position: the party's name first, then
    // the contact's.
    TempDataSet.setData(DM_DataAccessForm->GetData(
        QString::fromLatin1(kind.contactQuery), {QString::fromLatin1(kind.nameField), QStringLiteral("Contact_Name")},
        {kzFieldText(*ds, kCustName), contact}));
    if (TempDataSet.IsEmpty())
        return;
    TempDataSet.First();
    const QString phone = TDM_ClientForm::ContactPhone(kzFieldText(TempDataSet, QStringLiteral("Contact_PhoneWork")),
                                                       kzFieldText(TempDataSet, QStringLiteral("Contact_Mobile")));
    // A number entered by hand is not wiped out by a contact that has none.
    if (phone.isEmpty())
        return;
    editableRow().FieldByName(QStringLiteral("Consignment_Phone")).setAsString(phone);
}

void TConsignmentEditForm::BillNOButtonClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    std::unique_ptr<TSelect_SaleForm> picker(CreateForm<TSelect_SaleForm>(this));
    picker->FSelectType = SelectType;
    picker->SelectNO = Edit_BillNO->text();
    // The dialog's result is not looked at; what counts is whether SelectNO differs from the
    // number in the box. Cancelling without a change and choosing the same bill again both end
    // here.
    picker->exec();
    if (picker->SelectNO == Edit_BillNO->text())
        return;
    // The field has to be written first, because FillReceiverFromBill takes the number from the
    // bound box.
    editableRow().FieldByName(QStringLiteral("Consignment_BillNO")).setAsString(picker->SelectNO);
    FillReceiverFromBill();
}

// Also runs when Enter is pressed in the bill box and when the form is shown. It sets only the
// receiver's name; the matching key is found in DoAction. An unknown bill, or one without a name,
// keeps the present receiver.
void TConsignmentEditForm::FillReceiverFromBill()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    const QString bill = Edit_BillNO->text();
    // Only supplier returns have a query of their own; sales and channel consignments both look
    // the number up among the sale orders.
    const bool stockback = SelectType == TSelectType::stStockback;
    TempDataSet.setData(DM_DataAccessForm->GetData(
        stockback ? QStringLiteral("StockbackManager_GetStockbackByOrder_ID")
                  : QStringLiteral("SalebackManager_GetSale_Order"),
        {stockback ? QStringLiteral("Stockback_SerialNO") : QStringLiteral("Sale_Order_SerialNO")}, {bill}));
    if (TempDataSet.IsEmpty())
        return;
    TempDataSet.First();
    // A channel's order names the channel, whose name the receiver of a
    // channel's consignment expects.
    const QString nameField = stockback        ? QStringLiteral("Provide_Name")
        : SelectType == TSelectType::stChannel ? QStringLiteral("Channel_Name")
                                               : QStringLiteral("Cust_Name");
    const QString name = kzFieldText(TempDataSet, nameField);
    if (!name.isEmpty())
        editableRow().FieldByName(kCustName).setAsString(name);
}

// ---------------------------------------------------------------- OK

void TConsignmentEditForm::refuseEmpty(QWidget *box, const QString &captionKey)
{
    // The focus is set before the throw, so the user is already in the box to be filled when the
    // message appears. The function never returns normally, so its callers need no return after
    // it.
    box->setFocus();
    throw KzError(kzUiText(QStringLiteral("ConsignmentEditForm_IsEmpty")).arg(kzUiText(captionKey)));
}

// Turns the name in the row into the party's key, searching only within the user's data scope. A
// name that finds nothing there is refused with the same message as an empty one. If several rows
// come back, the first one decides.
QString TConsignmentEditForm::findReceiver()
{
    const ReceiverKind kind = receiverKindOf(SelectType);
    QVariantList custom = DM_ClientForm->DataScopeValues();
    // The values are matched by position with the parameter string below: the scope's values
    // first, then the row limit for &num, which is appended last there as well.
    custom << DM_ClientForm->SystemOptions()->SelectNum;
    TempDataSet.setData(DM_DataAccessForm->GetData(
        QString::fromLatin1(kind.partyQuery), {QString::fromLatin1(kind.nameField)},
        {kzFieldText(*DataSet(), kCustName)}, TDM_ClientForm::DataScopeParams() + QStringLiteral(",&num"), custom));
    if (TempDataSet.IsEmpty())
        refuseEmpty(Edit_Consignment_Cust_Name, managerKey(kCustName));
    TempDataSet.First();
    return TempDataSet.Fields(0).AsString();
}

// Checks the expressage, the receiver and the sender in this order; the first failure throws, so
// nothing has been saved by then. If the row holds key C-1 and the typed name belongs to C-2, C-2
// is written before saving; an equal key does not start an edit.
void TConsignmentEditForm::DoAction()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // The key is tested, not the name shown, as the key is what ties the row to an expressage.
    if (kzFieldText(*ds, QStringLiteral("Expressage_ID")).isEmpty())
        refuseEmpty(Edit_Expressage_Name, managerKey(QStringLiteral("Expressage_Name")));
    const QString receiver = findReceiver();
    if (kzFieldText(*ds, QStringLiteral("User_Name")).isEmpty())
        refuseEmpty(Edit_User_Name, managerKey(QStringLiteral("User_Name")));
    // The receiver's key follows its name, so that the party's own window
    // lists the consignment and the scope of the lists applies to it, also
    // when the name was typed rather than picked.
    if (kzFieldText(*ds, kCustID) != receiver)
        editableRow().FieldByName(kCustID).setAsString(receiver);
    // Comes after the last write to the row and before the save, so that it covers the row as it
    // will be stored.
    checkTextLengths();
    DM_DataAccessForm->UpdateData(QStringLiteral("Consignment"), QStringLiteral("Consignment_ID"), {ds}, Logname);
}

// Leaves the caller's data set without the unsaved changes of this form; a form without a data set
// has nothing to discard.
void TConsignmentEditForm::CancelAction()
{
    TFastLookupForm::CloseSelf();
    if (KzDataSet *ds = DataSet())
        kzDiscardChanges(*ds);
}

void kzShowConsignmentEditor(KzDataSet &DataSet, TSelectType SelectType, const QString &Logname)
{
    TConsignmentEditForm *form = CreateForm<TConsignmentEditForm>();
    // Must be set before the data set is attached and the form shown, because FormShow may already
    // look up the bill by this kind.
    form->SelectType = SelectType;
    form->Logname = Logname;
    form->DataSource1->setDataSet(&DataSet);
    form->exec();
    // deleteLater destroys the form only when the event loop gets to it, by which time the
    // caller's data set may be gone, so the source lets go of it first.
    form->DataSource1->setDataSet(nullptr);
    form->deleteLater();
}
