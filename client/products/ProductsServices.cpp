/*
 * Forwards the calls other modules make through the products interface to the code that does the
 * work. Pickers and editors are reached through free functions, the state check, the conversion
 * and the lookups by serial number through static methods of forms and data modules. The class
 * keeps no data of its own, so one instance can serve the whole program.
 */
#include "client/products/ProductsServices.h"

#include "client/products/ProductManagerDM.h"
#include "client/products/Product_Add.h"
#include "client/products/Select_Product.h"
#include "client/products/SetStock_Order.h"
#include "client/products/SetStockback_Order.h"
#include "client/products/StockManager.h"
#include "client/products/StockManagerDM.h"
#include "client/products/StockbackManager.h"

void KzProductsServices::CheckProductStateEx(bool IsShowMessage)
{
    TProductManagerDMForm::CheckProductStateEx(IsShowMessage);
}

// When this returns false the picker was cancelled and Lines comes back without rows.
bool KzProductsServices::SelectProducts(const KzProductPickRequest &request, KzDataSet &Lines)
{
    return kzSelectProducts(request, Lines);
}

KzProductLineResult KzProductsServices::EditProductLine(const KzProductLineRequest &request)
{
    return kzEditProductLine(request);
}

bool KzProductsServices::ShowStock_OrderEditor(const KzStock_OrderEditorRequest &request)
{
    return kzShowStock_OrderEditor(request);
}

bool KzProductsServices::ShowStockback_OrderEditor(const KzStockback_OrderEditorRequest &request)
{
    return kzShowStockback_OrderEditor(request);
}

bool KzProductsServices::ConvertToStock(KzDataSet &StockDataSet, const QString &QuoteID)
{
    return TStockManagerDMForm::ConvertToStock(StockDataSet, QuoteID);
}

void KzProductsServices::GetStockDataBySerialNO(const QString &SerialNO)
{
    TStockManagerForm::GetDataBySerialNO(SerialNO);
}

void KzProductsServices::GetStockbackDataBySerialNO(const QString &SerialNO)
{
    TStockbackManagerform::GetDataBySerialNO(SerialNO);
}
