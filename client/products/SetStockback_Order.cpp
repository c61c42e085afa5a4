/*
 * Describes the purchase return to the same shared form that edits purchase orders, and runs it as
 * a modal dialog. The constant supplies the return's names, the constructor passes it to the base
 * class, and kzShowStockback_OrderEditor lends the caller's dataset to a form for the length of
 * one dialog. The request is simpler than the order's: a type and a dataset, with no quotation,
 * copied document or warehouse to hand over.
 */
#include "client/products/SetStockback_Order.h"

#include <memory>

#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/kit/KzPreparedDialog.h"
#include "common/dataset/KzDataSet.h"

namespace {

// The fields do not all carry the document's prefix: the owner is User_Name here, while the order
// has Stock_UserName. The widget names differ in style too, such as Edit_Date and KzButton1. The
// view caption uses a key of the list window, so it does not share the prefix of the other text
// keys.
const KzDocumentKind kStockbackKind{
    .form = "SetStockback_OrderForm",
    .table = "Stockback",
    .idField = "Stockback_ID",
    .lineTable = "Stockback_Detail",
    .lineIdField = "Stockback_Detail_ID",
    .detailQuery = "SetStockback_OrderForm_GetDetail",
    .logName = "stockback",
    .serialField = "Stockback_SerialNO",
    .serialKind = "StockbackNO",
    .autoNumbered = [](const TSystemOptions &options) { return options.AutoCreateStockback_SerialNO; },
    .partyIdField = "Provide_ID",
    .partyNameField = "Provide_Name",
    .lineParty = KzDocumentLineParty::Provide,
    .partyCaption = "SetStockback_OrderForm_Provide_Name",
    .partyKey = KzDocumentPartyKey::AtSave,
    .calendarTakesContact = true,
    .dateField = "Stockback_Date",
    .contactField = "Stockback_User",
    .phoneField = "Stockback_Phone",
    .faxField = "Stockback_Fax",
    .addressField = "Stockback_Address",
    .makerField = "Stockback_Maker",
    .moneyField = "Stockback_Money",
    .payMoneyField = "Stockback_PayMoney",
    .ownerField = "User_Name",
    .memoField = "Stockback_Memo",
    .reviewField = "Stockback_Review",
    .partyBox = "Edit_Provide",
    .contactBox = "Edit_Stockback_User",
    .phoneBox = "Edit_Stockback_Phone",
    .faxBox = "Edit_Stockback_Fax",
    .addressBox = "Edit_Stockback_Address",
    .dateBox = "Edit_Date",
    .serialBox = "Edit_Stockback_SerialNO",
    .makerBox = "Edit_Stockback_Maker",
    .ownerBox = "Edit_UserName",
    .reviewBox = "Edit_Review",
    .okButton = "KzButton1",
    .cancelButton = "KzButton2",
    .printButton = "KzButton3",
    .calendarButton = "KzButton4",
    .lineKind = SPTStockback,
    .quoteLines = false,
    .printDocument = KzPrintDocument::Stockback,
    .dateIsEmpty = "SetStockback_OrderForm_StockbackDateIsEmpty",
    .moneyIsEmpty = "SetStockback_OrderForm_Stockback_Order_MoneyIsEmpty",
    .payMoneyIsEmpty = "SetStockback_OrderForm_Stockback_Order_PayMoneyIsEmpty",
    .moneyQuestion = "SetStockback_OrderForm_Stockback_Order_NumError",
    .viewCaption = "StockbackManagerForm_ViewStockback",
};

} // namespace

TSetStockback_OrderForm::TSetStockback_OrderForm(QWidget *AOwner) : KzPurchaseDocumentForm(kStockbackKind, AOwner)
{
    // The reference member leads to the base's OrderDataSource, so the shared source object gets a
    // name of its own for this editor.
    Stockback_OrderDataSource->setObjectName(QStringLiteral("Stockback_OrderDataSource"));
}

TSetStockback_OrderForm::~TSetStockback_OrderForm() = default;

bool kzShowStockback_OrderEditor(const KzStockback_OrderEditorRequest &request)
{
    // Checked before a form is created, so a null or closed dataset costs nothing and reads as not
    // saved.
    if (!request.OrderDataSet || !request.OrderDataSet->Active())
        return false;
    // The unique_ptr needs a deleter because the form is released through kzFreeForm, not a plain
    // delete.
    const auto free = [](TSetStockback_OrderForm *form) { kzFreeForm(form); };
    const std::unique_ptr<TSetStockback_OrderForm, decltype(free)> form(CreateForm<TSetStockback_OrderForm>(), free);
    // The type is set before the dataset is attached, so whatever reacts to the attachment already
    // finds the mode.
    form->Stockback_OrderType = request.Type;
    form->Stockback_OrderDataSource->setDataSet(request.OrderDataSet);
    const bool saved = form->exec() == QDialog::Accepted;
    // Detached while the form still exists; afterwards the caller's dataset has no tie to a form
    // about to be freed.
    form->Stockback_OrderDataSource->setDataSet(nullptr);
    return saved;
}
