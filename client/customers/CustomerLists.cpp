#include "client/customers/CustomerLists.h"

#include "client/core/DM_DataAccess.h"
#include "client/core/KzWhereParams.h"
#include "common/types/KzVariant.h"

namespace {

const QString &scopeParams()
{
    static const QString names = QStringLiteral("&User_ID,&Right_Module_ID");
    return names;
}

QVariantList scopeValues(const KzCustomerListScope &scope)
{
    return {kzQuotedLiteral(scope.User_ID), kzQuotedLiteral(scope.Right_Module_ID)};
}

} // namespace

KzDataPacket KzCustomerListRequest::fetch(TDM_DataAccessForm &access) const
{
    return access.GetData(QueryName, Params, ParamValues, CustomParams, CustomParamValues);
}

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
        break;
    case KzCustomerListKind::Keyword:
        r.QueryName = QStringLiteral("CustomerManagerDM_CustListByKeyword");
        // The keyword list has no where clause: the names only travel along.
        r.Params = Params;
        r.ParamValues = ParamValues;
        r.CustomParams += QStringLiteral(",&keyword");
        r.CustomParamValues.append(ParamValues.isEmpty() ? kzNull() : ParamValues.first());
        return r;
    }
    if (!scope.HideCustomerList) {
        r.Params = Params;
        r.ParamValues = ParamValues;
    }
    return r;
}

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
    r.Params = where.Params;
    r.ParamValues = where.ParamValues;
    return r;
}

KzCustomerListRequest kzCustomerListByCust_IDRequest(const QString &Cust_IDs, const KzCustomerListScope &scope)
{
    KzCustomerListRequest r;
    r.QueryName = QStringLiteral("CustomerManagerDM_GetCustList");
    r.CustomParams = QStringLiteral("&Cust_ID,") + scopeParams();
    r.CustomParamValues = QVariantList{Cust_IDs} + scopeValues(scope);
    return r;
}

QString kzCustomerFieldCaptionKey(const QString &field)
{
    if (field == QLatin1String("Cust_Country"))
        return QStringLiteral("CustomerForm_Country");
    if (field == QLatin1String("Cust_Province"))
        return QStringLiteral("CustomerForm_Province");
    if (field == QLatin1String("Cust_City"))
        return QStringLiteral("CustomerForm_City");
    return QStringLiteral("CustomerForm_") + field;
}
