#include "client/products/Product_ChangeStorage.h"

TProduct_ChangeStorageForm::TProduct_ChangeStorageForm(QWidget *AOwner) : TSetForm(AOwner) {}
