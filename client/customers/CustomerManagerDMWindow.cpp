// What the customer window calls of its data module beyond the lists: the
// list of given customers, and the rights and lookup hooks that the
// field-group rules, the lookup editing and the detail loading fill in.
#include "client/customers/CustomerManagerDM.h"

void TCustomerManagerDMForm::GetCustomerListByCust_IDs(const QString &Cust_IDs)
{
    loadCustomerList(kzCustomerListByCust_IDRequest(Cust_IDs, listScope()));
}
