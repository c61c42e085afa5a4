// The customer dialog's commands and the lookup editing (filled in next).
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/CustomerManagerDM.h"

void TCustomerManagerDMForm::NewCustomer() {}
void TCustomerManagerDMForm::EditCustomer() {}
void TCustomerManagerDMForm::SetEditDetailRight() {}

void TCustomerManagerDMForm::EditLookupField(KzDataSet &DataSet, const QString &FieldName)
{
    if (KzField *field = DataSet.FindField(FieldName))
        kzOpenLookupList(field);
    FillTreeNodeByFieldName(FieldName);
}
