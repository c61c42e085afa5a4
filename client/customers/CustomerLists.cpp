/*
 * Builds the data-access calls that load the customer lists. Each builder fills a
 * KzCustomerListRequest with a query name, where-parameters and custom placeholders, and no data
 * is read until fetch hands those fields to GetData. CustomParams is one comma-separated string of
 * placeholder names and CustomParamValues holds their values by position, so a name and its value
 * must be added together and in the same order. The template query takes its conditions through
 * placeholders, one for the customer's own columns and one for each group of joined tables, while
 * the standard and keyword queries carry them in Params and ParamValues.
 */
#include "client/customers/CustomerLists.h"

#include <QRegularExpression>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzWhereParams.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzVariant.h"

namespace {

// The names stand in the order in which scopeValues gives the values. A placeholder added here
// needs its value at the same place there.
const QString &scopeParams()
{
    static const QString names = QStringLiteral("&User_ID,&Right_Module_ID");
    return names;
}

// Both IDs pass through kzQuotedLiteral before they become placeholder values: first the user,
// then the rights group, as scopeParams names them.
QVariantList scopeValues(const KzCustomerListScope &scope)
{
    return {kzQuotedLiteral(scope.User_ID), kzQuotedLiteral(scope.Right_Module_ID)};
}

// The template list's where placeholders after the customer's own: the
// columns of each group of joined tables (as the list's query selects them).
struct TemplateWhereGroup
{
    const char *placeholder;
    QStringList columns;
};

// The position of a group in this list is its number: templateWhereGroupOf returns it and
// setTemplateListWhere uses it to pick the slot. A column belongs in one group, because the search
// stops at the first group that holds it.
const QList<TemplateWhereGroup> &templateWhereGroups()
{
    // Built once, on the first call, and handed out by reference after that, so the search for
    // each condition does not build the column lists again.
    static const QList<TemplateWhereGroup> groups = {
        {"&ContactWhere",
         {"Contact_ID",      "Contact_Name",        "Contact_Sex",         "Contact_Birthday",    "Contact_Department",
          "Contact_Func",    "Contact_IsMain",      "Contact_PhoneWork",   "Contact_Mobile",      "Contact_PhoneHome",
          "Contact_Mail",    "Contact_Address",     "Contact_QQ",          "Contact_MSN",         "Contact_Fax",
          "Contact_ICQ",     "Contact_TextCustom1", "Contact_TextCustom2", "Contact_DateCustom1", "Contact_DateCustom2",
          "Contact_Select1", "Contact_Select2",     "Contact_Memo"}},
        {"&ForecastWhere", {"SalesForecast_ID",
                            "SalesForecast_Product",
                            "SalesForecast_CreatedDate",
                            "SalesForecast_Num",
                            "SalesForecast_Price",
                            "SalesForecast_Sum",
                            "SalesForecast_FactSum",
                            "CurrencyFormat",
                            "SalesForecast_Feasibility",
                            "SalesForecast_Completed",
                            "SalesForecast_CompletedDate",
                            "SalesForecast_User",
                            "SalesForecast_Memo",
                            "SalesForecast_TextCustom1",
                            "SalesForecast_TextCustom2",
                            "SalesForecast_TextCustom3",
                            "SalesForecast_TextCustom4",
                            "SalesForecast_Select1",
                            "SalesForecast_Select2",
                            "SalesForecast_Select3",
                            "SalesForecast_Select4",
                            "SalesForecast_DateCustom1",
                            "SalesForecast_DateCustom2",
                            "SalesForecast_NumberCustom1",
                            "SalesForecast_NumberCustom2"}},
        {"&OrderWhere",
         {"Sale_Order_ID",
          "Sale_Order_SerialNO",
          "Sale_Order_Date",
          "Sale_Order_NO",
          "Sale_Order_Money",
          "Sale_Order_PayMoney",
          "Sale_Order_Review",
          "Sale_Order_ReviewUserName",
          "Sale_Order_ReviewDate",
          "Sale_Order_Memo",
          "Sale_Order_Integral",
          "Sale_Order_Type",
          "Sale_Order_Address",
          "Sale_Order_User",
          "Sale_Order_Phone",
          "Sale_Order_Fax",
          "Sale_Order_SignUser",
          "Sale_Order_SignDate",
          "Sale_Order_ConsignmentUser",
          "Sale_Order_ConsignmentDate",
          "Sale_Order_Maker",
          "Product_Storage_ID",
          "Quote_Order_ID",
          "Sale_Order_Detail_ID",
          "Product_ID",
          "Product_Name",
          "Product_Spec",
          "Product_Unit",
          "Product_TextCustom1",
          "Product_TextCustom2",
          "Product_TextCustom3",
          "Product_TextCustom4",
          "Product_TextCustom5",
          "Product_TextCustom6",
          "Product_Select1",
          "Product_Select2",
          "Product_Select3",
          "Product_Memo",
          "Product_Price",
          "Product_Agio",
          "Product_Num",
          "Product_Total",
          "Product_Serial",
          "Product_Cost",
          "Product_CostTotal",
          "Product_Type_ID",
          "Product_SerialNO",
          "Product_IsStorage",
          "Product_UseSerial",
          "Product_Upperlimit",
          "Product_Lowerlimit",
          "Product_Storage_Name",
          "Product_Storage_Memo"}},
        {"&ContractWhere",
         {"Contract_ID",           "Contract_SerialNO",    "Contract_Name",           "Contract_Cust_Name",
          "Contract_Contact_Name", "Contract_SignDate",    "Contract_InureDate",      "Contract_EndDate",
          "Contract_Money",        "Contract_Type",        "Contract_Execute",        "Contract_Describing",
          "Contract_Memo",         "Contract_Reviewed",    "Contract_ReviewUserName", "Contract_ReviewDate",
          "Contract_TextCustom1",  "Contract_TextCustom2", "Contract_TextCustom3",    "Contract_Select1",
          "Contract_Select2",      "Contract_Select3",     "Contract_DateCustom1",    "Contract_DateCustom2",
          "Contract_SType"}},
        {"&ActiveWhere",
         {"Cust_Active_List_ID",
          "Cust_Active_ID",
          "Active_Sign",
          "Active_Type",
          "Project_ID",
          "Shorthand_Record_ID",
          "Cust_Active_Name",
          "Cust_Active_Start",
          "Cust_Active_End",
          "Cust_Active_Done",
          "Cust_Active_Edit",
          "IsScheduler",
          "Provide_Name",
          "Channel_Name",
          "Cust_Active_Type",
          "Cust_Active_Location",
          "Cust_Active_Option",
          "Cust_Active_State",
          "Cust_Active_Color",
          "Cust_Active_Msg",
          "Cust_Active_Text1",
          "Cust_Active_Text2",
          "Cust_Active_Text3",
          "Cust_Active_Text4",
          "Cust_Active_Text5",
          "Cust_Active_Text6",
          "Cust_Active_Select1",
          "Cust_Active_Select2",
          "Cust_Active_Select3",
          "Cust_Active_Select4",
          "Cust_Active_Date1",
          "Cust_Active_Date2",
          "Cust_Active_ParentID",
          "RecurrenceIndex",
          "RecurrenceInfo",
          "Duration",
          "ReminderMinutesBeforeStart",
          "ReminderResourcesData",
          "ResourceID",
          "ActualStart",
          "ActualFinish",
          "TaskCompleteField",
          "TaskIndexField",
          "TaskLinksField",
          "TaskStatusField",
          "UseNote",
          "NoteContent",
          "NoteNumber"}},
    };
    return groups;
}

// Which placeholder a where-parameter goes to: the group holding its column,
// else the customer's own (its columns, User_Name, Department; a name the
// database does not know fails there as it would anywhere).
int templateWhereGroupOf(const QVariant &name)
{
    // A null name belongs to no group, so it ends in the customer's own conditions together with
    // its value.
    if (kzIsNull(name))
        return -1;
    // The field of the name (operator marks off) holds one column, maybe in
    // a day form ("date(Cust_NextTime)") or qualified: find it as a word.
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    const QString field = GetFieldName(name.toString());
    const QList<TemplateWhereGroup> &groups = templateWhereGroups();
    // Words are tried from left to right and the first one that is a listed column decides.
    // "date(Contact_Birthday)" gives "date", which no group holds, then "Contact_Birthday", which
    // gives group 0. "date(Cust_NextTime)" finds no group at all and gives -1.
    for (auto it = word.globalMatch(field); it.hasNext();) {
        const QString w = it.next().captured();
        for (int g = 0; g < groups.size(); ++g)
            if (groups[g].columns.contains(w, Qt::CaseInsensitive))
                return g;
    }
    return -1;
}

// The template list's conditions, each in the placeholder of its table
// group, so that each group is searched on its own rows.
void setTemplateListWhere(KzCustomerListRequest &r, const QVariantList &Params, const QVariantList &ParamValues)
{
    // Adds to the placeholders already in the request, so the caller sets the scope names and
    // values first; assigning them afterwards would wipe out what is added here.
    const QList<TemplateWhereGroup> &groups = templateWhereGroups();
    // One slot more than there are groups: slot 0 takes the customer's own conditions and slot g +
    // 1 those of group g.
    QList<QVariantList> names(groups.size() + 1);
    QList<QVariantList> values(groups.size() + 1);
    for (qsizetype i = 0; i < Params.size(); ++i) {
        // Adding 1 turns the -1 of "no group" into slot 0. The names "Cust_Name" and
        // "Contact_Mobile" go to slots 0 and 1. Within a slot the conditions keep the caller's
        // order, so names and values still match by position. Values beyond the last name are
        // ignored.
        const int g = templateWhereGroupOf(Params[i]) + 1;
        names[g].append(Params[i]);
        // A name without a value is refused by the builder, as before.
        if (i < ParamValues.size())
            values[g].append(ParamValues[i]);
    }
    r.CustomParams += QStringLiteral(",&CustomerWhere");
    // The pair of names and values is wrapped in a QVariant so that it is appended as one element.
    // A bare QVariantList would be appended item by item, and the values would no longer line up
    // with the placeholder names.
    r.CustomParamValues.append(QVariant(QVariantList{names[0], values[0]}));
    // A group without conditions still adds its placeholder, with two empty lists. After the two
    // scope names this makes eight names and eight values, whatever the caller passed.
    for (int g = 0; g < groups.size(); ++g) {
        r.CustomParams += QLatin1Char(',') + QString::fromLatin1(groups[g].placeholder);
        r.CustomParamValues.append(QVariant(QVariantList{names[g + 1], values[g + 1]}));
    }
}

} // namespace

// Leaves the request unchanged, so the same request can be run again.
KzDataPacket KzCustomerListRequest::fetch(TDM_DataAccessForm &access) const
{
    return access.GetData(QueryName, Params, ParamValues, CustomParams, CustomParamValues);
}

// The scope placeholders come first for each kind. The template and keyword kinds then finish
// their request inside the switch and return; only the standard kind goes on to the code after it.
KzCustomerListRequest kzCustomerListRequest(KzCustomerListKind kind, const QVariantList &Params,
                                            const QVariantList &ParamValues, const KzCustomerListScope &scope)
{
    KzCustomerListRequest r;
    r.CustomParams = scopeParams();
    r.CustomParamValues = scopeValues(scope);
    switch (kind) {
    case KzCustomerListKind::Standard: r.QueryName = QStringLiteral("CustomerManagerDM_CustList"); break;
    case KzCustomerListKind::SearchTemplate:
        r.QueryName = QStringLiteral("CustomerManagerDM_CustListBySearchTemplate");
        // With the setting on, the conditions are dropped but the placeholders are still added
        // with empty lists, so the custom names are the same in both cases.
        if (scope.HideCustomerList)
            setTemplateListWhere(r, {}, {});
        else
            setTemplateListWhere(r, Params, ParamValues);
        // Params and ParamValues stay empty for this kind, because the conditions already travel
        // in the placeholders.
        return r;
    case KzCustomerListKind::Keyword:
        r.QueryName = QStringLiteral("CustomerManagerDM_CustListByKeyword");
        // The keyword list has no where clause: the names only travel along.
        r.Params = Params;
        // This case returns before the HideCustomerList test below, which is why the keyword works
        // whatever that setting says.
        r.ParamValues = ParamValues;
        r.CustomParams += QStringLiteral(",&keyword");
        // Asking an empty list for its first element is not allowed in Qt, so a call without
        // values sends a null keyword instead.
        r.CustomParamValues.append(ParamValues.isEmpty() ? kzNull() : ParamValues.first());
        return r;
    }
    if (!scope.HideCustomerList) {
        r.Params = Params;
        r.ParamValues = ParamValues;
    }
    return r;
}

// Uses the template query with conditions of its own making. For "Cust_NextTime" with allVisible
// off they are date(Cust_NextTime) and User_ID; neither is a column of a joined group, so both
// land in &CustomerWhere and the other five placeholders stay empty.
KzCustomerListRequest kzCustomerListByDateRequest(bool allVisible, const QString &dateField, const QDate &today,
                                                  const KzCustomerListScope &scope)
{
    KzCustomerListRequest r;
    r.QueryName = QStringLiteral("CustomerManagerDM_CustListBySearchTemplate");
    r.CustomParams = scopeParams();
    r.CustomParamValues = scopeValues(scope);
    // By the day: a date stamped with a time of day still falls on today.
    KzWhereParams where;
    where.add(QStringLiteral("date(%1)").arg(dateField), today);
    if (!allVisible)
        where.add(QStringLiteral("User_ID"), scope.User_ID);
    // Comes after the scope placeholders are set, since it extends both custom lists.
    setTemplateListWhere(r, where.Params, where.ParamValues);
    return r;
}

KzCustomerListRequest kzCustomerListByCust_IDRequest(const QString &Cust_IDs, const KzCustomerListScope &scope)
{
    KzCustomerListRequest r;
    r.QueryName = QStringLiteral("CustomerManagerDM_GetCustList");
    r.CustomParams = QStringLiteral("&Cust_ID,") + scopeParams();
    // Cust_IDs goes in as given, without kzQuotedLiteral, because it is already a list of quoted
    // IDs. It stands first, as &Cust_ID does in the names, which makes three names and three
    // values.
    r.CustomParamValues = QVariantList{Cust_IDs} + scopeValues(scope);
    return r;
}
