#pragma once

#include "client/faces/KzProductsServices.h"

// The products module's side of its face: what the core, the main window and
// the editors of other modules call of it.
class KzProductsServices : public IKzProductsServices
{
public:
    void CheckProductStateEx(bool IsShowMessage) override;
    bool SelectProducts(const KzProductPickRequest &request, KzDataSet &Lines) override;
    KzProductLineResult EditProductLine(const KzProductLineRequest &request) override;
    bool ShowStock_OrderEditor(const KzStock_OrderEditorRequest &request) override;
    bool ShowStockback_OrderEditor(const KzStockback_OrderEditorRequest &request) override;
    bool ConvertToStock(KzDataSet &StockDataSet, const QString &QuoteID) override;
    void GetStockDataBySerialNO(const QString &SerialNO) override;
    void GetStockbackDataBySerialNO(const QString &SerialNO) override;
};
