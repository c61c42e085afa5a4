#include "client/products/StockbackManager.h"

#include "client/products/StockbackManagerDM.h"

// Placeholder bodies until the window's own land.
TStockbackManagerform::TStockbackManagerform(QWidget *AOwner) : TMDIForm(AOwner)
{
}
TStockbackManagerDMForm *TStockbackManagerform::DM() const
{
    return nullptr;
}
void TStockbackManagerform::GetWorktableData(bool, bool)
{
}
void TStockbackManagerform::Search(const QString &)
{
}
void TStockbackManagerform::GetDataBySerialNO(const QString &)
{
}
