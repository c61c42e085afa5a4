/*
 * Runs the sales-return editor on the shared document form: a constant table names the fields,
 * boxes and messages of a return, and the constructor hands that table to the base class. The
 * entry function builds the form, sets its mode and party type, lends it the caller's dataset,
 * runs it modally and takes the dataset back before the form is freed. Numbering reads its series
 * name from the same table.
 */
#include "client/orders/SetSaleback_Order.h"

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// The designated initialisers have to keep the order in which KzDocumentKind declares its members,
// so a new entry goes to its declared place, not to the end.
const KzDocumentKind kSalebackKind{
    .form = "SetSaleback_OrderForm",
    .table = "Saleback_Order",
    .idField = "Saleback_Order_ID",
    .lineTable = "Saleback_Order_Detail",
    .lineIdField = "Saleback_Order_Detail_ID",
    .detailQuery = "SetSaleback_OrderForm_GetDetail",
    .logName = "Saleback_Order",
    .serialField = "Saleback_Order_SerialNO",
    .serialKind = "Saleback_OrderNO",
    .autoNumbered = [](const TSystemOptions &options) { return options.AutoCreateSaleback_SerialNO; },
    .partyIdField = "Cust_ID",
    .partyNameField = "Cust_Name",
    .lineParty = KzDocumentLineParty::Customer,
    .partyCaption = "SetSale_OrderForm_Cust_Name",
    .partyKey = KzDocumentPartyKey::FromTypedName,
    .calendarTakesContact = false,
    .dateField = "Saleback_Order_Date",
    .contactField = "Saleback_User",
    .phoneField = "Saleback_Phone",
    .faxField = "Saleback_Fax",
    .addressField = "Saleback_Address",
    .makerField = "Saleback_Maker",
    .moneyField = "Saleback_Order_Money",
    .payMoneyField = "Saleback_Order_PayMoney",
    .ownerField = "User_Name",
    .memoField = "Saleback_Order_Memo",
    .reviewField = "Saleback_Order_Review",
    .partyBox = "Edit_CustName",
    .contactBox = "Edit_Saleback_User",
    .phoneBox = "Edit_Saleback_Phone",
    .faxBox = "Edit_Saleback_Fax",
    .addressBox = "Edit_Saleback_Address",
    .dateBox = "Edit_Date",
    .serialBox = "Edit_Saleback_SerialNO",
    .makerBox = "Edit_Saleback_Maker",
    .ownerBox = "Edit_UserName",
    .reviewBox = "Edit_Review",
    .lineKind = SPTSaleback,
    .quoteLines = false,
    .printDocument = KzPrintDocument::Saleback,
    .dateIsEmpty = "SetSaleback_OrderForm_SalebackDateIsEmpty",
    .moneyIsEmpty = "SetSaleback_OrderForm_Saleback_Order_MoneyIsEmpty",
    .payMoneyIsEmpty = "SetSaleback_OrderForm_Saleback_Order_PayMoneyIsEmpty",
    .moneyQuestion = "SetSaleback_OrderForm_MoneyError",
    .viewCaption = "SetSaleback_OrderForm_Viewback",
};

} // namespace

TSetSaleback_OrderForm::TSetSaleback_OrderForm(QWidget *AOwner) : KzSalesDocumentForm(kSalebackKind, AOwner)
{
    // The member is a reference to the base's OrderDataSource, so this renames the base's own
    // object.
    Saleback_OrderDataSource->setObjectName(QStringLiteral("Saleback_OrderDataSource"));
}

TSetSaleback_OrderForm::~TSetSaleback_OrderForm() = default;

QString TSetSaleback_OrderForm::NewSerialNO()
{
    // Static, so a number can be drawn without a form; the series is the table's serialKind.
    return DM_ClientForm->GetNextSerialNO(QString::fromLatin1(kSalebackKind.serialKind));
}

// ------------------------------------------------------------------ opening

bool kzShowSaleback_OrderEditor(KzDataSet &DataSet, TSale_OrderEditType EditType, TSale_OrderType Type)
{
    // Without an open dataset there is no row to edit; the caller gets the same false as after a
    // cancel.
    if (!DataSet.Active())
        return false;
    // The deleter releases the form through kzFreeForm on every way out, an exception from exec
    // included.
    const auto free = [](TSetSaleback_OrderForm *form) { kzFreeForm(form); };
    const std::unique_ptr<TSetSaleback_OrderForm, decltype(free)> form(CreateForm<TSetSaleback_OrderForm>(), free);
    form->Saleback_OrderEditType = EditType;
    form->Saleback_OrderType = Type;
    form->Saleback_OrderDataSource->setDataSet(&DataSet);
    const bool saved = form->exec() == QDialog::Accepted;
    // The dataset is the caller's and outlives the form, so it is detached before the form is
    // freed at the end of the scope.
    form->Saleback_OrderDataSource->setDataSet(nullptr);
    return saved;
}
