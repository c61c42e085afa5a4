/*
 * Describes the purchase order to the shared purchase document form and runs that form as a modal
 * dialog. The constant below holds the names of tables, fields, text keys and widgets that tell
 * this document from the purchase return, and the constructor hands it to the base class.
 * kzShowStock_OrderEditor builds a form, copies the request into it, attaches the caller's
 * dataset, waits for the dialog to close and detaches the dataset again. The dataset belongs to
 * the caller throughout.
 */
#include "client/products/SetStock_Order.h"

#include <memory>

#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/kit/KzPreparedDialog.h"
#include "common/dataset/KzDataSet.h"

namespace {

// Designated initializers must follow the order in which KzDocumentKind declares its fields, so a
// new entry goes in at its declared place. The autoNumbered lambda captures nothing and reads the
// options passed to it, so no setting is frozen when this constant is built.
const KzDocumentKind kStockKind{
    .form = "SetStock_OrderForm",
    .table = "Stock",
    .idField = "Stock_ID",
    .lineTable = "Stock_Detail",
    .lineIdField = "Stock_Detail_ID",
    .detailQuery = "SetStock_OrderForm_GetDetail",
    .logName = "stock",
    .serialField = "Stock_SerialNO",
    .serialKind = "StockNO",
    .autoNumbered = [](const TSystemOptions &options) { return options.AutoCreateStock_SerialNO; },
    .partyIdField = "Provide_ID",
    .partyNameField = "Provide_Name",
    .lineParty = KzDocumentLineParty::Provide,
    .partyCaption = "SetStock_OrderForm_Provide_Name",
    .partyKey = KzDocumentPartyKey::AtSave,
    .calendarTakesContact = true,
    .dateField = "Stock_Date",
    .contactField = "Stock_User",
    .phoneField = "Stock_Phone",
    .faxField = "Stock_Fax",
    .addressField = "Stock_Address",
    .makerField = "Stock_Maker",
    .moneyField = "Stock_Money",
    .payMoneyField = "Stock_PayMoney",
    .ownerField = "Stock_UserName",
    .memoField = "Stock_Memo",
    .reviewField = "Stock_Review",
    .partyBox = "Edit_Provide",
    .contactBox = "Edit_Stock_User",
    .phoneBox = "Edit_Stock_Phone",
    .faxBox = "Edit_Stock_Fax",
    .addressBox = "Edit_Stock_Address",
    .dateBox = "Edit_Stock_Date",
    .serialBox = "Stock_SerialNO",
    .makerBox = "Edit_Stock_Maker",
    .ownerBox = "Edit_Stock_UserName",
    .reviewBox = "Edit_Stock_Review",
    .okButton = "Button_OK",
    .cancelButton = "Button_Cancel",
    .printButton = "Button_Print",
    .calendarButton = "Button_Scheduler",
    .lineKind = SPTStock,
    .quoteLines = true,
    .printDocument = KzPrintDocument::Stock,
    .dateIsEmpty = "SetStock_OrderForm_StockDateIsEmpty",
    .moneyIsEmpty = "SetStock_OrderForm_Stock_MoneyIsEmpty",
    .payMoneyIsEmpty = "SetStock_OrderForm_Stock_PayMoneyIsEmpty",
    .moneyQuestion = "SetStock_OrderForm_MoneyError",
    .viewCaption = "SetStock_OrderForm_ViewStock",
};

} // namespace

TSetStock_OrderForm::TSetStock_OrderForm(QWidget *AOwner) : KzPurchaseDocumentForm(kStockKind, AOwner)
{
    // Stock_OrderDataSource is a reference to the base's OrderDataSource pointer, so this names
    // the base's own object.
    Stock_OrderDataSource->setObjectName(QStringLiteral("Stock_OrderDataSource"));
}

TSetStock_OrderForm::~TSetStock_OrderForm() = default;

bool kzShowStock_OrderEditor(const KzStock_OrderEditorRequest &request)
{
    // A missing or closed dataset gives the same false as a cancelled dialog; the caller cannot
    // tell them apart.
    if (!request.OrderDataSet || !request.OrderDataSet->Active())
        return false;
    // The deleter hands the form to kzFreeForm on each way out, including an exception from the
    // lines below.
    const auto free = [](TSetStock_OrderForm *form) { kzFreeForm(form); };
    const std::unique_ptr<TSetStock_OrderForm, decltype(free)> form(CreateForm<TSetStock_OrderForm>(), free);
    form->Stock_OrderType = request.Type;
    form->Quote_ID = request.Quote_ID;
    form->ReNewID = request.ReNewID;
    form->Stock_OrderDataSource->setDataSet(request.OrderDataSet);
    // An empty id leaves the form's warehouse untouched. ConvertToStock passes the quotation's
    // warehouse here.
    if (!request.Product_Storage_ID.isEmpty())
        form->SetStorageNameByID(request.Product_Storage_ID);
    const bool saved = form->exec() == QDialog::Accepted;
    // The dataset outlives the form, so the link is cut before the form is freed at the end of the
    // scope.
    form->Stock_OrderDataSource->setDataSet(nullptr);
    return saved;
}
