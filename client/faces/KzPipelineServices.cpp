/*
 * Records each project window request as one line, with the type as its number: mtSaleAfter ends
 * it with 2.
 */
#include "client/faces/KzPipelineServices.h"

#include <QVariant>

void KzPipelineServicesStandIn::CreateByID(const QString &className, const QString &projectId, TManagerType type)
{
    calls.append(QStringLiteral("CreateByID") + QLatin1Char(' ') + QVariant(className).toString() + QLatin1Char(' ')
                 + QVariant(projectId).toString() + QLatin1Char(' ') + QString::number(int(type)));
}
