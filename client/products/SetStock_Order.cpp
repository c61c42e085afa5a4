#include "client/products/SetStock_Order.h"

#include <memory>

#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/kit/KzPreparedDialog.h"
#include "common/dataset/KzDataSet.h"

namespace {

const KzPurchaseDocumentKind kStockKind{
    "SetStock_OrderForm",
    "Stock",
    "SetStock_OrderForm_GetDetail",
    "StockNO",
    "Stock_UserName",
    "stock",
    KzPrintDocument::Stock,
    SPTStock,
    true,
    [](const TSystemOptions &options) { return options.AutoCreateStock_SerialNO; },
    "Edit_Stock_Date",
    "Stock_SerialNO",
    "Edit_Stock_UserName",
    "Edit_Stock_Review",
    "Button_OK",
    "Button_Cancel",
    "Button_Print",
    "Button_Scheduler",
    "SetStock_OrderForm_ProvideIsEmpty",
    "SetStock_OrderForm_StockDateIsEmpty",
    "SetStock_OrderForm_Stock_MoneyIsEmpty",
    "SetStock_OrderForm_Stock_PayMoneyIsEmpty",
    "SetStock_OrderForm_MoneyError",
    "SetStock_OrderForm_ViewStock",
};

} // namespace

TSetStock_OrderForm::TSetStock_OrderForm(QWidget *AOwner) : KzPurchaseDocumentForm(kStockKind, AOwner)
{
    Stock_OrderDataSource->setObjectName(QStringLiteral("Stock_OrderDataSource"));
}

TSetStock_OrderForm::~TSetStock_OrderForm() = default;

bool kzShowStock_OrderEditor(const KzStock_OrderEditorRequest &request)
{
    if (!request.OrderDataSet || !request.OrderDataSet->Active())
        return false;
    const auto free = [](TSetStock_OrderForm *form) { kzFreeForm(form); };
    const std::unique_ptr<TSetStock_OrderForm, decltype(free)> form(CreateForm<TSetStock_OrderForm>(), free);
    form->Stock_OrderType = request.Type;
    form->Quote_ID = request.Quote_ID;
    form->ReNewID = request.ReNewID;
    form->Stock_OrderDataSource->setDataSet(request.OrderDataSet);
    if (!request.Product_Storage_ID.isEmpty())
        form->SetStorageNameByID(request.Product_Storage_ID);
    const bool saved = form->exec() == QDialog::Accepted;
    form->Stock_OrderDataSource->setDataSet(nullptr);
    return saved;
}
