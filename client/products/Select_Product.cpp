#include "client/products/Select_Product.h"

TSelect_ProductForm::TSelect_ProductForm(QWidget *AOwner) : TSetForm(AOwner)
{
}

void TSelect_ProductForm::SetDefaultStorageID(const QString &Value)
{
    FDefaultStorageID = Value;
}

bool kzSelectProducts(const KzProductPickRequest &, KzDataSet &Lines)
{
    if (Lines.Active())
        Lines.EmptyDataSet();
    return false;
}
