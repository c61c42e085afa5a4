// The field-group rights of the customer window: which columns of the
// customer, contact and contract grids a user's group may read, fill in or
// change.
#include "client/customers/CustomerManagerDM.h"

#include "client/core/DM_Client.h"
#include "client/core/KzSystemOptions.h"
#include "client/kit/KzFieldGroupRights.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridColumn.h"

namespace {

using Dm = TCustomerManagerDMForm;

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

QStringList fields(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *name : names)
        list << latin(name);
    return list;
}

// Customer and contact groups lock or hide; contract groups only hide.
const KzFieldGroupRow<Dm> kFieldGroups[] = {
    {&Dm::CustomerGridView,
     {latin("rcCustomersBase"),
      fields({"Cust_Name", "Cust_PostCode", "Cust_Country", "Cust_Province", "Cust_City", "Cust_RegTime",
              "Cust_NextTime", "Cust_LastTime", "Cust_Address", "Cust_HomePage"}),
      fields({"Cust_SerialNO", "Cust_Integral", "Department", "User_Name"})}},
    {&Dm::CustomerGridView,
     {latin("rcCustomersDetail"),
      fields({"Cust_Rate", "Cust_Habit", "Cust_Type", "Cust_Source", "Cust_Trade", "Cust_Region", "Cust_Credit",
              "Cust_Memo"})}},
    {&Dm::CustomerGridView,
     {latin("rcCustomersFinance"),
      fields({"Cust_Back", "Cust_Back_Open", "Cust_TaxName", "Cust_TaxNo", "Cust_TaxBack", "Cust_TaxOpen",
              "Cust_TaxAddress", "Cust_TaxPhone"})}},
    {&Dm::CustomerGridView, {latin("rcCustomersDemand"), kzNumberedFields(latin("Cust_Demand"), 24)}},
    {&Dm::CustomerGridView,
     {latin("rcCustomersCustom"),
      kzNumberedFields(latin("Cust_TextCustom"), 6) + kzNumberedFields(latin("Cust_Select"), 6)
          + kzNumberedFields(latin("Cust_DateCustom"), 3) + kzNumberedFields(latin("Cust_NumberCustom"), 3)
          + kzNumberedFields(latin("Cust_MemoCustom"), 2)}},
    {&Dm::ContactGridView,
     {latin("rcContactBase"),
      fields({"Contact_Name", "Contact_Sex", "Contact_Birthday", "Contact_Department", "Contact_Func",
              "Contact_PhoneWork", "Contact_Mobile", "Contact_PhoneHome", "Contact_Mail", "Contact_QQ", "Contact_MSN",
              "Contact_Fax", "Contact_ICQ", "Contact_Address", "Contact_IsMain", "Contact_Memo"})}},
    {&Dm::ContactGridView,
     {latin("rcContactDetail"),
      kzNumberedFields(latin("Contact_TextCustom"), 2) + kzNumberedFields(latin("Contact_DateCustom"), 2)
          + kzNumberedFields(latin("Contact_Select"), 2)}},
    {&Dm::ContractGridView,
     {latin("rcContractBase"),
      fields({"Contract_SerialNO", "Contract_Name", "Contract_Cust_Name", "Contract_SignDate", "Contract_InureDate",
              "Contract_EndDate", "Contract_Money", "Contract_Type", "User_Name", "Contract_Execute",
              "Contract_Reviewed"}),
      {},
      KzFieldGroupRule::HideOnly}},
    {&Dm::ContractGridView,
     {latin("rcContractDetail"),
      kzNumberedFields(latin("Contract_TextCustom"), 3) + kzNumberedFields(latin("Contract_Select"), 3)
          + kzNumberedFields(latin("Contract_DateCustom"), 2),
      {},
      KzFieldGroupRule::HideOnly}},
    {&Dm::ContractGridView,
     {latin("rcContractDescribing"), fields({"Contract_Describing"}), {}, KzFieldGroupRule::HideOnly}},
    {&Dm::ContractGridView, {latin("rcContractMemo"), fields({"Contract_Memo"}), {}, KzFieldGroupRule::HideOnly}},
};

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
    kzApplyFieldGroupRights(*this, kFieldGroups, latin("rcCustomersBase"), RightType, RightValue);
    TKzGrid *grid = CustomerGridView;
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
    kzApplyFieldGroupRights(*this, kFieldGroups, latin("rcCustomersDetail"), RightType, RightValue);
}

void TCustomerManagerDMForm::SetCustomersFinanceRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, latin("rcCustomersFinance"), RightType, RightValue);
}

void TCustomerManagerDMForm::SetCustomersDemandRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, latin("rcCustomersDemand"), RightType, RightValue);
}

void TCustomerManagerDMForm::SetCustomersCustomRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, latin("rcCustomersCustom"), RightType, RightValue);
}

void TCustomerManagerDMForm::SetContactBaseRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, latin("rcContactBase"), RightType, RightValue);
}

void TCustomerManagerDMForm::SetContactDetailRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, latin("rcContactDetail"), RightType, RightValue);
}

void TCustomerManagerDMForm::SetContractBaseRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, latin("rcContractBase"), RightType, RightValue);
}

void TCustomerManagerDMForm::SetContractDetailRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, latin("rcContractDetail"), RightType, RightValue);
}

void TCustomerManagerDMForm::SetContractDescribingRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, latin("rcContractDescribing"), RightType, RightValue);
}

void TCustomerManagerDMForm::SetContractMemoRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, latin("rcContractMemo"), RightType, RightValue);
}

void TCustomerManagerDMForm::SetEditCustomerRight()
{
    if (!DM_ClientForm)
        return;
    if (!NewCustomerItemRecord) {
        // A class the group has no row of counts as not granted here; the
        // window's rights pass has told the user already.
        const auto canEdit = [](const char *name) { return DM_ClientForm->HasRight(latin(name), rtEdit, roEdit); };
        SetCustomersBaseRight(roEdit, canEdit("rcCustomersBase"));
        SetCustomersDetailRight(roEdit, canEdit("rcCustomersDetail"));
        SetCustomersFinanceRight(roEdit, canEdit("rcCustomersFinance"));
        SetCustomersDemandRight(roEdit, canEdit("rcCustomersDemand"));
        SetCustomersCustomRight(roEdit, canEdit("rcCustomersCustom"));
    }
    EnableEditButton(CustomerGridView, CustomerDataSet);
}
