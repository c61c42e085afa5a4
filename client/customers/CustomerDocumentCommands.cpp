// Documents, mail, short messages and the telephone of the current customer (filled in next).
#include "client/customers/CustomerManagerDM.h"

void TCustomerManagerDMForm::NewDocument() {}
void TCustomerManagerDMForm::ViewDocument() {}
void TCustomerManagerDMForm::DeleteDocument() {}
void TCustomerManagerDMForm::SendMail() {}
void TCustomerManagerDMForm::SearchMail() {}
void TCustomerManagerDMForm::SendNote() {}
void TCustomerManagerDMForm::SendMail_1() {}
void TCustomerManagerDMForm::SearchMail_1() {}
void TCustomerManagerDMForm::SendNote_1() {}
void TCustomerManagerDMForm::ToPhone() {}
QString TCustomerManagerDMForm::GetContactMailList() { return {}; }
