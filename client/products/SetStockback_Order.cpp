#include "client/products/SetStockback_Order.h"

// Placeholder bodies until the editor's own land.
TSetStockback_OrderForm::TSetStockback_OrderForm(QWidget *AOwner) : KzFieldForm(AOwner)
{
}
TSetStockback_OrderForm::~TSetStockback_OrderForm() = default;
bool kzShowStockback_OrderEditor(const KzStockback_OrderEditorRequest &)
{
    return false;
}
