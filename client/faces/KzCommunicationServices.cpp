#include "client/faces/KzCommunicationServices.h"

#include <QVariant>

void KzCommunicationServicesStandIn::ReceiveAll(const QString &userId, bool automatic)
{
    calls.append(QStringLiteral("ReceiveAll") + QLatin1Char(' ') + QVariant(userId).toString() + QLatin1Char(' ')
                 + QVariant(automatic).toString());
}
