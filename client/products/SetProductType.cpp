#include "client/products/SetProductType.h"

TSetProductTypeForm::TSetProductTypeForm(QWidget *AOwner) : TSetForm(AOwner) {}
void TSetProductTypeForm::DoAction() {}
void TSetProductTypeForm::CancelAction() {}
