#include "client/faces/KzProductsServices.h"

#include "common/dataset/KzDataSet.h"

#include <QVariant>

void KzProductsServicesStandIn::CheckProductStateEx(bool IsShowMessage)
{
    calls.append(QStringLiteral("CheckProductStateEx") + QLatin1Char(' ') + QVariant(IsShowMessage).toString());
}

bool KzProductsServicesStandIn::SelectProducts(const KzProductPickRequest &request, KzDataSet &Lines)
{
    calls.append(QStringLiteral("SelectProducts ") + QString::number(request.Kind) + QLatin1Char(' ')
                 + request.DefaultStorageID);
    if (Lines.Active())
        Lines.EmptyDataSet();
    return false;
}

KzProductLineResult KzProductsServicesStandIn::EditProductLine(const KzProductLineRequest &request)
{
    calls.append(QStringLiteral("EditProductLine ") + QString::number(request.Kind) + QLatin1Char(' ')
                 + request.Product_ID);
    return {};
}
