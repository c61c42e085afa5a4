// What the customer window calls of its data module beyond the lists: the
// list of given customers, and the rights and lookup hooks that the
// field-group rules, the lookup editing and the detail loading fill in.
#include "client/customers/CustomerManagerDM.h"

void TCustomerManagerDMForm::GetCustomerListByCust_IDs(const QString &Cust_IDs)
{
    loadCustomerList(kzCustomerListByCust_IDRequest(Cust_IDs, listScope()));
}

void TCustomerManagerDMForm::SetCustomersBaseRight(TUserRightOper, bool)
{
}
void TCustomerManagerDMForm::SetCustomersDetailRight(TUserRightOper, bool)
{
}
void TCustomerManagerDMForm::SetCustomersFinanceRight(TUserRightOper, bool)
{
}
void TCustomerManagerDMForm::SetCustomersDemandRight(TUserRightOper, bool)
{
}
void TCustomerManagerDMForm::SetCustomersCustomRight(TUserRightOper, bool)
{
}
void TCustomerManagerDMForm::SetContactBaseRight(TUserRightOper, bool)
{
}
void TCustomerManagerDMForm::SetContactDetailRight(TUserRightOper, bool)
{
}
void TCustomerManagerDMForm::SetContractBaseRight(TUserRightOper, bool)
{
}
void TCustomerManagerDMForm::SetContractDetailRight(TUserRightOper, bool)
{
}
void TCustomerManagerDMForm::SetContractDescribingRight(TUserRightOper, bool)
{
}
void TCustomerManagerDMForm::SetContractMemoRight(TUserRightOper, bool)
{
}
void TCustomerManagerDMForm::SetEditCustomerRight()
{
}
void TCustomerManagerDMForm::EditLookup(QObject *, const QString &)
{
}
