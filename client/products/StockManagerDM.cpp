#include "client/products/StockManagerDM.h"

// Placeholder bodies until the module's own land.
TStockManagerDMForm::TStockManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
}
TStockManagerDMForm::~TStockManagerDMForm() = default;
TStockManagerDMForm *TStockManagerDMForm::instance()
{
    return nullptr;
}
void TStockManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
}
void TStockManagerDMForm::GetData(const KzDocumentFilter &filter)
{
    m_filter = filter;
}
void TStockManagerDMForm::LoadDetail()
{
}
void TStockManagerDMForm::NewStock()
{
}
void TStockManagerDMForm::ReNewStock()
{
}
void TStockManagerDMForm::EditStock()
{
}
void TStockManagerDMForm::DeleteStock()
{
}
void TStockManagerDMForm::Review()
{
}
void TStockManagerDMForm::UnReview()
{
}
void TStockManagerDMForm::CheckReviewState(const QString &)
{
}
void TStockManagerDMForm::CheckUnReviewState(const QString &)
{
}
