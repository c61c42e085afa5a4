#include "client/orders/SetSale_Order.h"

// Placeholder bodies; the editor replaces them.
TSetSale_OrderForm::TSetSale_OrderForm(QWidget *AOwner) : TSetForm(AOwner)
{
}
void kzShowSale_OrderEditor(const KzSale_OrderEditorRequest &)
{
}
