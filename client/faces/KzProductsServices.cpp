#include "client/faces/KzProductsServices.h"

#include <QVariant>

void KzProductsServicesStandIn::CheckProductStateEx(bool IsShowMessage)
{
    calls.append(QStringLiteral("CheckProductStateEx") + QLatin1Char(' ') + QVariant(IsShowMessage).toString());
}
