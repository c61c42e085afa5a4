#include "client/products/StorageRightEdit.h"

TStorageRightEditForm::TStorageRightEditForm(QWidget *AOwner) : TSetForm(AOwner) {}
void TStorageRightEditForm::setTargetDataSet(KzDataSet *) {}
