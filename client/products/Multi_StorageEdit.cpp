#include "client/products/Multi_StorageEdit.h"

TMulti_StorageEditForm::TMulti_StorageEditForm(QWidget *AOwner) : TSetForm(AOwner) {}
void TMulti_StorageEditForm::setDataSet(KzDataSet *) {}
