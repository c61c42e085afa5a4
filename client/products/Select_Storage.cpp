#include "client/products/Select_Storage.h"

TSelect_StorageForm::TSelect_StorageForm(QWidget *AOwner) : TSetForm(AOwner) {}
