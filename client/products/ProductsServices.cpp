#include "client/products/ProductsServices.h"

#include "client/products/ProductManagerDM.h"

void KzProductsServices::CheckProductStateEx(bool IsShowMessage)
{
    TProductManagerDMForm::CheckProductStateEx(IsShowMessage);
}
