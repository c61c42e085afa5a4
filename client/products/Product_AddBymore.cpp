#include "client/products/Product_AddBymore.h"

TProduct_AddBymoreFrom::TProduct_AddBymoreFrom(QWidget *AOwner) : TSetForm(AOwner)
{
}

void TProduct_AddBymoreFrom::AppendProduct(const KzDataSet &)
{
}
