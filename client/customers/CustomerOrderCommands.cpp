// Sale orders, quotes, contracts, expenses, consignments and returns of the current customer (filled in next).
#include "client/customers/CustomerManagerDM.h"

void TCustomerManagerDMForm::NewSale() {}
void TCustomerManagerDMForm::EditSale() {}
void TCustomerManagerDMForm::DeleteSale() {}
void TCustomerManagerDMForm::ToSale() {}
void TCustomerManagerDMForm::ConvertContract() {}
void TCustomerManagerDMForm::NewConsignment() {}
void TCustomerManagerDMForm::NewQuote() {}
void TCustomerManagerDMForm::EditQuote() {}
void TCustomerManagerDMForm::DeleteQuote() {}
void TCustomerManagerDMForm::ToQuote() {}
void TCustomerManagerDMForm::ConvertSale() {}
void TCustomerManagerDMForm::NewContract() {}
void TCustomerManagerDMForm::EditContract() {}
void TCustomerManagerDMForm::DeleteContract() {}
void TCustomerManagerDMForm::ToContract() {}
void TCustomerManagerDMForm::NewExpense() {}
void TCustomerManagerDMForm::EditExpense() {}
void TCustomerManagerDMForm::DeleteExpense() {}
void TCustomerManagerDMForm::NewConsignment_1() {}
void TCustomerManagerDMForm::EditConsignment() {}
void TCustomerManagerDMForm::DeleteConsignment() {}
void TCustomerManagerDMForm::NewSaleback() {}
void TCustomerManagerDMForm::EditSaleback() {}
void TCustomerManagerDMForm::DeleteSaleback() {}
void TCustomerManagerDMForm::ToSaleback() {}
void TCustomerManagerDMForm::DeleteQuoteByID(KzDataSet &, const QString &) {}
void TCustomerManagerDMForm::ConvertSaleByQuoteID(const QString &, const QString &, int) {}
void TCustomerManagerDMForm::ConvertContractByQuoteID(const QString &) {}
