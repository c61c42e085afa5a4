#include "client/products/StockManager.h"

#include "client/products/StockManagerDM.h"

// Placeholder bodies until the window's own land.
TStockManagerForm::TStockManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
}
TStockManagerDMForm *TStockManagerForm::DM() const
{
    return nullptr;
}
void TStockManagerForm::GetWorktableData(bool, bool)
{
}
void TStockManagerForm::Search(const QString &)
{
}
void TStockManagerForm::GetDataBySerialNO(const QString &)
{
}
