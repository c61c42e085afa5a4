#include "client/products/SetStockback_Order.h"

#include <memory>

#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/kit/KzPreparedDialog.h"
#include "common/dataset/KzDataSet.h"

namespace {

const KzPurchaseDocumentKind kStockbackKind{
    "SetStockback_OrderForm",
    "Stockback",
    "SetStockback_OrderForm_GetDetail",
    "StockbackNO",
    "User_Name",
    "stockback",
    KzPrintDocument::Stockback,
    SPTStockback,
    false,
    [](const TSystemOptions &options) { return options.AutoCreateStockback_SerialNO; },
    "Edit_Date",
    "Edit_Stockback_SerialNO",
    "Edit_UserName",
    "Edit_Review",
    "KzButton1",
    "KzButton2",
    "KzButton3",
    "KzButton4",
    "SetStockback_OrderForm_ProvideIsEmpty",
    "SetStockback_OrderForm_StockbackDateIsEmpty",
    "SetStockback_OrderForm_Stockback_Order_MoneyIsEmpty",
    "SetStockback_OrderForm_Stockback_Order_PayMoneyIsEmpty",
    "SetStockback_OrderForm_Stockback_Order_NumError",
    "StockbackManagerForm_ViewStockback",
};

} // namespace

TSetStockback_OrderForm::TSetStockback_OrderForm(QWidget *AOwner) : KzPurchaseDocumentForm(kStockbackKind, AOwner)
{
    Stockback_OrderDataSource->setObjectName(QStringLiteral("Stockback_OrderDataSource"));
}

TSetStockback_OrderForm::~TSetStockback_OrderForm() = default;

bool kzShowStockback_OrderEditor(const KzStockback_OrderEditorRequest &request)
{
    if (!request.OrderDataSet || !request.OrderDataSet->Active())
        return false;
    const auto free = [](TSetStockback_OrderForm *form) { kzFreeForm(form); };
    const std::unique_ptr<TSetStockback_OrderForm, decltype(free)> form(CreateForm<TSetStockback_OrderForm>(), free);
    form->Stockback_OrderType = request.Type;
    form->Stockback_OrderDataSource->setDataSet(request.OrderDataSet);
    const bool saved = form->exec() == QDialog::Accepted;
    form->Stockback_OrderDataSource->setDataSet(nullptr);
    return saved;
}
