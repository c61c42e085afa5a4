// The field-group rights of the customer window: which columns of the
// customer, contact and contract grids a user's group may read, fill in or
// change.
#include "client/customers/CustomerManagerDM.h"

#include "client/core/DM_Client.h"
#include "client/core/KzSystemOptions.h"
#include "client/kit/KzFieldGroupRights.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridColumn.h"
#include "common/util/KzUtils.h"

namespace {

using Dm = TCustomerManagerDMForm;

// Customer and contact groups lock or hide; contract groups only hide.
const KzFieldGroupRow<Dm> kFieldGroups[] = {
    {&Dm::CustomerGridView,
     {QStringLiteral("rcCustomersBase"),
      kzLatin1List({"Cust_Name", "Cust_PostCode", "Cust_Country", "Cust_Province", "Cust_City", "Cust_RegTime",
                    "Cust_NextTime", "Cust_LastTime", "Cust_Address", "Cust_HomePage"}),
      kzLatin1List({"Cust_SerialNO", "Cust_Integral", "Department", "User_Name"})}},
    {&Dm::CustomerGridView,
     {QStringLiteral("rcCustomersDetail"),
      kzLatin1List({"Cust_Rate", "Cust_Habit", "Cust_Type", "Cust_Source", "Cust_Trade", "Cust_Region", "Cust_Credit",
                    "Cust_Memo"})}},
    {&Dm::CustomerGridView,
     {QStringLiteral("rcCustomersFinance"),
      kzLatin1List({"Cust_Back", "Cust_Back_Open", "Cust_TaxName", "Cust_TaxNo", "Cust_TaxBack", "Cust_TaxOpen",
                    "Cust_TaxAddress", "Cust_TaxPhone"})}},
    {&Dm::CustomerGridView, {QStringLiteral("rcCustomersDemand"), kzNumberedFields(QStringLiteral("Cust_Demand"), 24)}},
    {&Dm::CustomerGridView,
     {QStringLiteral("rcCustomersCustom"),
      kzNumberedFields(QStringLiteral("Cust_TextCustom"), 6) + kzNumberedFields(QStringLiteral("Cust_Select"), 6)
          + kzNumberedFields(QStringLiteral("Cust_DateCustom"), 3)
          + kzNumberedFields(QStringLiteral("Cust_NumberCustom"), 3)
          + kzNumberedFields(QStringLiteral("Cust_MemoCustom"), 2)}},
    {&Dm::ContactGridView,
     {QStringLiteral("rcContactBase"),
      kzLatin1List({"Contact_Name", "Contact_Sex", "Contact_Birthday", "Contact_Department", "Contact_Func",
                    "Contact_PhoneWork", "Contact_Mobile", "Contact_PhoneHome", "Contact_Mail", "Contact_QQ",
                    "Contact_MSN", "Contact_Fax", "Contact_ICQ", "Contact_Address", "Contact_IsMain",
                    "Contact_Memo"})}},
    {&Dm::ContactGridView,
     {QStringLiteral("rcContactDetail"),
      kzNumberedFields(QStringLiteral("Contact_TextCustom"), 2)
          + kzNumberedFields(QStringLiteral("Contact_DateCustom"), 2)
          + kzNumberedFields(QStringLiteral("Contact_Select"), 2)}},
    {&Dm::ContractGridView,
     {QStringLiteral("rcContractBase"),
      kzLatin1List({"Contract_SerialNO", "Contract_Name", "Contract_Cust_Name", "Contract_SignDate",
                    "Contract_InureDate", "Contract_EndDate", "Contract_Money", "Contract_Type", "User_Name",
                    "Contract_Execute", "Contract_Reviewed"}),
      {},
      KzFieldGroupRule::HideOnly}},
    {&Dm::ContractGridView,
     {QStringLiteral("rcContractDetail"),
      kzNumberedFields(QStringLiteral("Contract_TextCustom"), 3)
          + kzNumberedFields(QStringLiteral("Contract_Select"), 3)
          + kzNumberedFields(QStringLiteral("Contract_DateCustom"), 2),
      {},
      KzFieldGroupRule::HideOnly}},
    {&Dm::ContractGridView,
     {QStringLiteral("rcContractDescribing"), kzLatin1List({"Contract_Describing"}), {}, KzFieldGroupRule::HideOnly}},
    {&Dm::ContractGridView,
     {QStringLiteral("rcContractMemo"), kzLatin1List({"Contract_Memo"}), {}, KzFieldGroupRule::HideOnly}},
};

// A field without a column counts as writable, so callers get false both for an open column and
// for a missing one.
bool readOnlyColumn(TKzGrid *grid, const QString &field)
{
    const KzGridColumn *column = grid->columnByField(field);
    return column && column->readOnly;
}

// The column is looked up by its field but changed by its own name. A grid without that field is
// left untouched.
void setReadOnly(TKzGrid *grid, const QString &field, bool readOnly)
{
    if (KzGridColumn *column = grid->columnByField(field))
        grid->setColumnReadOnly(column->name, readOnly);
}

} // namespace

// Runs in two steps whose order matters: the group right is applied to the whole base group first,
// then four columns are set again by their own rules. Swapped, the group pass could overwrite
// those rules, and the state read from Cust_Name would be the one from before this call.
// Cust_NextTime is not among the four and keeps what the group pass gave it.
void TCustomerManagerDMForm::SetCustomersBaseRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, QStringLiteral("rcCustomersBase"), RightType, RightValue);
    TKzGrid *grid = CustomerGridView;
    if (!grid || !DM_ClientForm)
        return;
    // The number, the registration and last-contact dates and the points
    // follow the options and the group, not the base group alone.
    const bool nameReadOnly = readOnlyColumn(grid, QStringLiteral("Cust_Name"));
    // Without options the two defaults differ: autoNumber becomes false, so the number follows the
    // name column, while datesFixed becomes true, so both dates are locked.
    const TSystemOptions *options = DM_ClientForm->SystemOptions();
    const bool autoNumber = options && options->AutoCreateCust_SerialNO;
    const bool datesFixed = !options || !options->CanModifyRegDate;
    // Cust_Name stands for the group's result, since no rule here touches it. With automatic
    // numbering on and the name writable, true || false locks the number; with it off, false ||
    // false opens it. The call writes either result, so it can also open a column that was locked
    // before.
    setReadOnly(grid, QStringLiteral("Cust_SerialNO"), autoNumber || nameReadOnly);
    setReadOnly(grid, QStringLiteral("Cust_RegTime"), datesFixed || nameReadOnly);
    setReadOnly(grid, QStringLiteral("Cust_LastTime"), datesFixed || nameReadOnly);
    // The name's state plays no part here: a system account gets the points writable even if the
    // base group is locked, and other users get them read-only even if it is granted.
    setReadOnly(grid, QStringLiteral("Cust_Integral"), !DM_ClientForm->IsSystemAccount());
}

// The group name must match the one in kFieldGroups, as it selects the row that holds the grid and
// the columns. Unlike the base group, no column needs a second pass afterwards.
void TCustomerManagerDMForm::SetCustomersDetailRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, QStringLiteral("rcCustomersDetail"), RightType, RightValue);
}

void TCustomerManagerDMForm::SetCustomersFinanceRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, QStringLiteral("rcCustomersFinance"), RightType, RightValue);
}

void TCustomerManagerDMForm::SetCustomersDemandRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, QStringLiteral("rcCustomersDemand"), RightType, RightValue);
}

// One right covers five numbered families of columns, 6 + 6 + 3 + 3 + 2 = 20 in all, so they
// cannot be granted one by one.
void TCustomerManagerDMForm::SetCustomersCustomRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, QStringLiteral("rcCustomersCustom"), RightType, RightValue);
}

// SetEditDetailRight calls this with SetContactDetailRight when the contact tab is showing; the
// two groups share the grid but no field, so either may be granted without the other.
void TCustomerManagerDMForm::SetContactBaseRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, QStringLiteral("rcContactBase"), RightType, RightValue);
}

void TCustomerManagerDMForm::SetContactDetailRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, QStringLiteral("rcContactDetail"), RightType, RightValue);
}

// User_Name is also listed in the customer base group; each table row carries its own grid, so
// this call does not reach the customer grid's column.
void TCustomerManagerDMForm::SetContractBaseRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, QStringLiteral("rcContractBase"), RightType, RightValue);
}

// Covers 3 + 3 + 2 = 8 numbered columns under the same hide-only rule as the contract base group.
void TCustomerManagerDMForm::SetContractDetailRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, QStringLiteral("rcContractDetail"), RightType, RightValue);
}

// The group holds a single column, so this text can be withheld while the rest of the contract
// stays visible.
void TCustomerManagerDMForm::SetContractDescribingRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, QStringLiteral("rcContractDescribing"), RightType, RightValue);
}

void TCustomerManagerDMForm::SetContractMemoRight(TUserRightOper RightType, bool RightValue)
{
    kzApplyFieldGroupRights(*this, kFieldGroups, QStringLiteral("rcContractMemo"), RightType, RightValue);
}

// The customer grid's counterpart of SetEditDetailRight: the column rights first, then the Edit
// button. Without DM_ClientForm there is no one to ask for rights, and nothing is changed.
void TCustomerManagerDMForm::SetEditCustomerRight()
{
    if (!DM_ClientForm)
        return;
    // During the entry of a new customer the edit rights are not applied, so the columns keep the
    // rights they already have.
    if (!NewCustomerItemRecord) {
        // A class the group has no row of counts as not granted here; the
        // window's rights pass has told the user already.
        const auto canEdit = [](const char *name) {
            return DM_ClientForm->HasRight(QString::fromLatin1(name), rtEdit, roEdit);
        };
        // Each group is asked for by itself, so a user may, for example, edit the base columns
        // while the finance ones stay locked. This first call also renews the option-based locks
        // on the number, the dates and the points.
        SetCustomersBaseRight(roEdit, canEdit("rcCustomersBase"));
        SetCustomersDetailRight(roEdit, canEdit("rcCustomersDetail"));
        SetCustomersFinanceRight(roEdit, canEdit("rcCustomersFinance"));
        SetCustomersDemandRight(roEdit, canEdit("rcCustomersDemand"));
        SetCustomersCustomRight(roEdit, canEdit("rcCustomersCustom"));
    }
    // Stands outside the condition so that the button follows the row count during a new entry
    // too.
    EnableEditButton(CustomerGridView, CustomerDataSet);
}
