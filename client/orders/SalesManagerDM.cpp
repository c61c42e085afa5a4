#include "client/orders/SalesManagerDM.h"

// Placeholder bodies; the module replaces them.
TSalesManagerDMForm::TSalesManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
}
TSalesManagerDMForm::~TSalesManagerDMForm() = default;
void TSalesManagerDMForm::InitData()
{
}
void TSalesManagerDMForm::DeleteBySale_Order_ID(const QString &)
{
}
KzDataSet *TSalesManagerDMForm::FindDataSet(const QString &)
{
    return nullptr;
}
void TSalesManagerDMForm::BeginSyncActive()
{
}
void TSalesManagerDMForm::EndSyncActive()
{
}
