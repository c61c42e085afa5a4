// Mirroring of changed records into the other open modules (filled in next).
#include "client/customers/CustomerManagerDM.h"

void TCustomerManagerDMForm::SyncActive(const QString &, KzDataSet &, TUpdateStatus) {}
void TCustomerManagerDMForm::SyncProject(const QString &, KzDataSet &, TUpdateStatus) {}
void TCustomerManagerDMForm::SyncSalesForecast(const QString &, KzDataSet &, TUpdateStatus) {}
void TCustomerManagerDMForm::SyncDocument(const QString &, const QString &, KzDataSet &, TUpdateStatus) {}
void TCustomerManagerDMForm::SyncExpense(const QString &, const QString &, KzDataSet &, TUpdateStatus) {}
void TCustomerManagerDMForm::SyncContract(const QString &, const QString &, KzDataSet &, TUpdateStatus) {}
void TCustomerManagerDMForm::SyncSale(const QString &, const QString &, KzDataSet &, TUpdateStatus) {}
