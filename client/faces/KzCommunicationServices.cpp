#include "client/faces/KzCommunicationServices.h"

#include <QVariant>

void KzCommunicationServicesStandIn::ReceiveAll(const QString &userId, bool automatic)
{
    calls.append(QStringLiteral("ReceiveAll") + QLatin1Char(' ') + QVariant(userId).toString() + QLatin1Char(' ')
                 + QVariant(automatic).toString());
}

bool IKzCommunicationServices::OutputRecFile(KzDataSet &)
{
    return false;
}

bool IKzCommunicationServices::DeleteRecFile(KzDataSet &, const QString &, const QString &)
{
    return false;
}

bool KzCommunicationServicesStandIn::OutputRecFile(KzDataSet &dataSet)
{
    calls.append(QStringLiteral("OutputRecFile"));
    return IKzCommunicationServices::OutputRecFile(dataSet);
}

bool KzCommunicationServicesStandIn::DeleteRecFile(KzDataSet &dataSet, const QString &tableName,
                                                   const QString &keyField)
{
    calls.append(QStringLiteral("DeleteRecFile ") + tableName + QLatin1Char(' ') + keyField);
    return IKzCommunicationServices::DeleteRecFile(dataSet, tableName, keyField);
}
