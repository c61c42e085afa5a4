// Activities, projects and forecasts of the current customer (filled in next).
#include "client/customers/CustomerManagerDM.h"

void TCustomerManagerDMForm::NewCust_Active() {}
void TCustomerManagerDMForm::EditCust_Active() {}
void TCustomerManagerDMForm::DeleteCust_Active() {}
void TCustomerManagerDMForm::Active_Done() {}
void TCustomerManagerDMForm::RecordPlay() {}
void TCustomerManagerDMForm::RecordStop() {}
void TCustomerManagerDMForm::RecordSave() {}
void TCustomerManagerDMForm::RecordStopEx() {}
void TCustomerManagerDMForm::NewProject() {}
void TCustomerManagerDMForm::EditProject() {}
void TCustomerManagerDMForm::DeleteProject() {}
void TCustomerManagerDMForm::NewSalesForecast() {}
void TCustomerManagerDMForm::EditSalesForecast() {}
void TCustomerManagerDMForm::DeleteSalesForecast() {}
void TCustomerManagerDMForm::RecordPlayEx(const QString &) {}
void TCustomerManagerDMForm::RecordSaveEx(const QString &) {}
void TCustomerManagerDMForm::AddCallActive(const QString &, const QString &, const QString &) {}
void TCustomerManagerDMForm::CheckCust_Active(KzDataSet &) {}
void TCustomerManagerDMForm::CheckProject(KzDataSet &) {}
void TCustomerManagerDMForm::CheckSalesForecast(KzDataSet &) {}
