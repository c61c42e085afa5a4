#include "client/products/SetStock_Order.h"

// Placeholder bodies until the editor's own land.
TSetStock_OrderForm::TSetStock_OrderForm(QWidget *AOwner) : KzFieldForm(AOwner)
{
}
TSetStock_OrderForm::~TSetStock_OrderForm() = default;
bool kzShowStock_OrderEditor(const KzStock_OrderEditorRequest &)
{
    return false;
}
