#include "client/products/ProductsServices.h"

#include "client/products/ProductManagerDM.h"
#include "client/products/Product_Add.h"
#include "client/products/Select_Product.h"

void KzProductsServices::CheckProductStateEx(bool IsShowMessage)
{
    TProductManagerDMForm::CheckProductStateEx(IsShowMessage);
}

bool KzProductsServices::SelectProducts(const KzProductPickRequest &request, KzDataSet &Lines)
{
    return kzSelectProducts(request, Lines);
}

KzProductLineResult KzProductsServices::EditProductLine(const KzProductLineRequest &request)
{
    return kzEditProductLine(request);
}
