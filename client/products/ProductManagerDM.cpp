#include "client/products/ProductManagerDM.h"

#include "client/core/DM_Client.h"

TProductManagerDMForm::TProductManagerDMForm(QObject *owner) : TDM_RootForm(owner) {}
TProductManagerDMForm::~TProductManagerDMForm() = default;
TProductManagerDMForm *TProductManagerDMForm::Instance()
{
    TProductManagerDMForm *dm = nullptr;
    DM_ClientForm->GetDataModule(QString::fromLatin1(RegistryName), dm);
    return dm;
}
void TProductManagerDMForm::InitData() {}
void TProductManagerDMForm::FilterProduct(QTreeWidgetItem *) {}
void TProductManagerDMForm::SearchProduct(const QString &) {}
void TProductManagerDMForm::SearchProductByStorageInfo(const QString &) {}
void TProductManagerDMForm::LoadJournal(const std::optional<std::pair<QDate, QDate>> &) {}
void TProductManagerDMForm::GetProduct_Num() {}
void TProductManagerDMForm::SaveTypeData() {}
void TProductManagerDMForm::CancelTypeData() {}
QString TProductManagerDMForm::PositionOnStorage(const QString &) { return {}; }
void TProductManagerDMForm::SaveChangeStorageInfo(KzMoney, KzMoney, const QString &, const QString &, const QString &,
                                                  const KzDataSet &)
{
}
void TProductManagerDMForm::CheckProductStateEx(bool) {}
void TProductManagerDMForm::NewType() {}
void TProductManagerDMForm::EditType() {}
void TProductManagerDMForm::DeleteType() {}
void TProductManagerDMForm::NewProduct() {}
void TProductManagerDMForm::EditProduct() {}
void TProductManagerDMForm::DeleteProduct() {}
void TProductManagerDMForm::ChangeStorage_Stock() {}
void TProductManagerDMForm::ChangeStorage_Shipment() {}
void TProductManagerDMForm::CheckProductState() {}
void TProductManagerDMForm::AddMulti_Storage() {}
void TProductManagerDMForm::EditMulti_Storage() {}
void TProductManagerDMForm::DeleteMulti_Storage() {}
void TProductManagerDMForm::StorageRight() {}
QAction *TProductManagerDMForm::Action(const QString &name) const { return m_commands.find(name); }
