#include "client/products/Select_ProductType.h"

TSelect_ProductTypeForm::TSelect_ProductTypeForm(QWidget *AOwner) : TSetForm(AOwner) {}
void TSelect_ProductTypeForm::CopyTree(const QTreeWidget &) {}
