#include "client/products/StockbackManagerDM.h"

// Placeholder bodies until the module's own land.
TStockbackManagerDMForm::TStockbackManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
}
TStockbackManagerDMForm::~TStockbackManagerDMForm() = default;
TStockbackManagerDMForm *TStockbackManagerDMForm::instance()
{
    return nullptr;
}
void TStockbackManagerDMForm::InitData()
{
    TDM_RootForm::InitData();
}
void TStockbackManagerDMForm::Search(const KzDocumentFilter &filter)
{
    m_filter = filter;
}
void TStockbackManagerDMForm::Timer1Timer()
{
}
void TStockbackManagerDMForm::NewStockback()
{
}
void TStockbackManagerDMForm::EditStockback()
{
}
void TStockbackManagerDMForm::DeleteStockback()
{
}
void TStockbackManagerDMForm::ReviewStockback_Order()
{
}
void TStockbackManagerDMForm::UnReviewStockback_Order()
{
}
void TStockbackManagerDMForm::NewConsignment()
{
}
void TStockbackManagerDMForm::DeleteStockback(KzDataSet &)
{
}
void TStockbackManagerDMForm::DeleteStockback(const QString &)
{
}
void TStockbackManagerDMForm::CheckReviewState(const QString &)
{
}
void TStockbackManagerDMForm::CheckUnReviewState(const QString &)
{
}
