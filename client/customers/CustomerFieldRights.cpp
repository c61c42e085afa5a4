// The field-group rights of the customer window: which columns of the
// customer, contact and contract grids a user's group may read, fill in or
// change.
#include "client/customers/CustomerManagerDM.h"

#include "client/core/DM_Client.h"
#include "client/core/KzSystemOptions.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridColumn.h"
#include "client/widgets/KzGridParts.h"
#include "common/types/KzError.h"

namespace {

QStringList numbered(const QString &prefix, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << prefix + QString::number(i);
    return names;
}

void forEachColumn(TKzGrid *grid, const QStringList &fields, const std::function<void(const QString &)> &apply)
{
    for (const QString &field : fields)
        if (KzGridColumn *column = grid->columnByField(field))
            apply(column->name);
}

// Customer and contact groups: insert and edit make the columns read-only
// without the right; read without the right hides them.
void applyGroup(TKzGrid *grid, TUserRightOper oper, bool allowed, const QStringList &fields,
                const QStringList &hiddenToo = {})
{
    if (!grid)
        return;
    if (oper == roInsert || oper == roEdit)
        forEachColumn(grid, fields, [&](const QString &name) { grid->setColumnReadOnly(name, !allowed); });
    else if (oper == roReadOnly && !allowed)
        forEachColumn(grid, fields + hiddenToo, [&](const QString &name) { grid->setColumnVisible(name, false); });
}

// Contract groups: without the right their columns go, whatever the operation.
void applyContractGroup(TKzGrid *grid, bool allowed, const QStringList &fields)
{
    if (grid && !allowed)
        forEachColumn(grid, fields, [&](const QString &name) { grid->setColumnVisible(name, false); });
}

bool readOnlyColumn(TKzGrid *grid, const QString &field)
{
    const KzGridColumn *column = grid->columnByField(field);
    return column && column->readOnly;
}

void setReadOnly(TKzGrid *grid, const QString &field, bool readOnly)
{
    if (KzGridColumn *column = grid->columnByField(field))
        grid->setColumnReadOnly(column->name, readOnly);
}

} // namespace

void TCustomerManagerDMForm::SetCustomersBaseRight(TUserRightOper RightType, bool RightValue)
{
    TKzGrid *grid = CustomerGridView;
    applyGroup(grid, RightType, RightValue,
               {QStringLiteral("Cust_Name"), QStringLiteral("Cust_PostCode"), QStringLiteral("Cust_Country"),
                QStringLiteral("Cust_Province"), QStringLiteral("Cust_City"), QStringLiteral("Cust_RegTime"),
                QStringLiteral("Cust_NextTime"), QStringLiteral("Cust_LastTime"), QStringLiteral("Cust_Address"),
                QStringLiteral("Cust_HomePage")},
               {QStringLiteral("Cust_SerialNO"), QStringLiteral("Cust_Integral"), QStringLiteral("Department"),
                QStringLiteral("User_Name")});
    if (!grid || !DM_ClientForm)
        return;
    // The number, the registration and last-contact dates and the points
    // follow the options and the group, not the base group alone.
    const bool nameReadOnly = readOnlyColumn(grid, QStringLiteral("Cust_Name"));
    const TSystemOptions *options = DM_ClientForm->SystemOptions();
    const bool autoNumber = options && options->AutoCreateCust_SerialNO;
    const bool datesFixed = !options || !options->CanModifyRegDate;
    setReadOnly(grid, QStringLiteral("Cust_SerialNO"), autoNumber || nameReadOnly);
    setReadOnly(grid, QStringLiteral("Cust_RegTime"), datesFixed || nameReadOnly);
    setReadOnly(grid, QStringLiteral("Cust_LastTime"), datesFixed || nameReadOnly);
    setReadOnly(grid, QStringLiteral("Cust_Integral"), !DM_ClientForm->IsSystemAccount());
}

void TCustomerManagerDMForm::SetCustomersDetailRight(TUserRightOper RightType, bool RightValue)
{
    applyGroup(CustomerGridView, RightType, RightValue,
               {QStringLiteral("Cust_Rate"), QStringLiteral("Cust_Habit"), QStringLiteral("Cust_Type"),
                QStringLiteral("Cust_Source"), QStringLiteral("Cust_Trade"), QStringLiteral("Cust_Region"),
                QStringLiteral("Cust_Credit"), QStringLiteral("Cust_Memo")});
}

void TCustomerManagerDMForm::SetCustomersFinanceRight(TUserRightOper RightType, bool RightValue)
{
    applyGroup(CustomerGridView, RightType, RightValue,
               {QStringLiteral("Cust_Back"), QStringLiteral("Cust_Back_Open"), QStringLiteral("Cust_TaxName"),
                QStringLiteral("Cust_TaxNo"), QStringLiteral("Cust_TaxBack"), QStringLiteral("Cust_TaxOpen"),
                QStringLiteral("Cust_TaxAddress"), QStringLiteral("Cust_TaxPhone")});
}

void TCustomerManagerDMForm::SetCustomersDemandRight(TUserRightOper RightType, bool RightValue)
{
    applyGroup(CustomerGridView, RightType, RightValue, numbered(QStringLiteral("Cust_Demand"), 24));
}

void TCustomerManagerDMForm::SetCustomersCustomRight(TUserRightOper RightType, bool RightValue)
{
    applyGroup(CustomerGridView, RightType, RightValue,
               numbered(QStringLiteral("Cust_TextCustom"), 6) + numbered(QStringLiteral("Cust_Select"), 6)
                   + numbered(QStringLiteral("Cust_DateCustom"), 3) + numbered(QStringLiteral("Cust_NumberCustom"), 3)
                   + numbered(QStringLiteral("Cust_MemoCustom"), 2));
}

void TCustomerManagerDMForm::SetContactBaseRight(TUserRightOper RightType, bool RightValue)
{
    applyGroup(ContactGridView, RightType, RightValue,
               {QStringLiteral("Contact_Name"), QStringLiteral("Contact_Sex"), QStringLiteral("Contact_Birthday"),
                QStringLiteral("Contact_Department"), QStringLiteral("Contact_Func"),
                QStringLiteral("Contact_PhoneWork"), QStringLiteral("Contact_Mobile"),
                QStringLiteral("Contact_PhoneHome"), QStringLiteral("Contact_Mail"), QStringLiteral("Contact_QQ"),
                QStringLiteral("Contact_MSN"), QStringLiteral("Contact_Fax"), QStringLiteral("Contact_ICQ"),
                QStringLiteral("Contact_Address"), QStringLiteral("Contact_IsMain"), QStringLiteral("Contact_Memo")});
}

void TCustomerManagerDMForm::SetContactDetailRight(TUserRightOper RightType, bool RightValue)
{
    applyGroup(ContactGridView, RightType, RightValue,
               numbered(QStringLiteral("Contact_TextCustom"), 2) + numbered(QStringLiteral("Contact_DateCustom"), 2)
                   + numbered(QStringLiteral("Contact_Select"), 2));
}

void TCustomerManagerDMForm::SetContractBaseRight(TUserRightOper, bool RightValue)
{
    applyContractGroup(ContractGridView, RightValue,
                       {QStringLiteral("Contract_SerialNO"), QStringLiteral("Contract_Name"),
                        QStringLiteral("Contract_Cust_Name"), QStringLiteral("Contract_SignDate"),
                        QStringLiteral("Contract_InureDate"), QStringLiteral("Contract_EndDate"),
                        QStringLiteral("Contract_Money"), QStringLiteral("Contract_Type"), QStringLiteral("User_Name"),
                        QStringLiteral("Contract_Execute"), QStringLiteral("Contract_Reviewed")});
}

void TCustomerManagerDMForm::SetContractDetailRight(TUserRightOper, bool RightValue)
{
    applyContractGroup(ContractGridView, RightValue,
                       numbered(QStringLiteral("Contract_TextCustom"), 3) + numbered(QStringLiteral("Contract_Select"), 3)
                           + numbered(QStringLiteral("Contract_DateCustom"), 2));
}

void TCustomerManagerDMForm::SetContractDescribingRight(TUserRightOper, bool RightValue)
{
    applyContractGroup(ContractGridView, RightValue, {QStringLiteral("Contract_Describing")});
}

void TCustomerManagerDMForm::SetContractMemoRight(TUserRightOper, bool RightValue)
{
    applyContractGroup(ContractGridView, RightValue, {QStringLiteral("Contract_Memo")});
}

void TCustomerManagerDMForm::SetEditCustomerRight()
{
    if (!DM_ClientForm)
        return;
    if (!NewCustomerItemRecord) {
        // A class the group has no row of counts as not granted here; the
        // window's rights pass has told the user already.
        const auto canEdit = [](const char *name) {
            try {
                return DM_ClientForm->CheckRight(QString::fromLatin1(name), rtEdit, roEdit);
            } catch (const KzError &) {
                return false;
            }
        };
        SetCustomersBaseRight(roEdit, canEdit("rcCustomersBase"));
        SetCustomersDetailRight(roEdit, canEdit("rcCustomersDetail"));
        SetCustomersFinanceRight(roEdit, canEdit("rcCustomersFinance"));
        SetCustomersDemandRight(roEdit, canEdit("rcCustomersDemand"));
        SetCustomersCustomRight(roEdit, canEdit("rcCustomersCustom"));
    }
    EnableEditButton(CustomerGridView, CustomerDataSet);
}
