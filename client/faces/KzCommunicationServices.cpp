/*
 * Notes each call as one line of text in calls, in call order, and leaves the datasets it is given
 * untouched.
 */
#include "client/faces/KzCommunicationServices.h"

#include <QVariant>

void KzCommunicationServicesStandIn::ReceiveAll(const QString &userId, bool automatic)
{
    // QVariant writes the flag as a word: user 7 by the timer gives "ReceiveAll 7 true".
    calls.append(QStringLiteral("ReceiveAll") + QLatin1Char(' ') + QVariant(userId).toString() + QLatin1Char(' ')
                 + QVariant(automatic).toString());
}

void KzCommunicationServicesStandIn::OutputRecFile(KzDataSet &)
{
    calls.append(QStringLiteral("OutputRecFile"));
}

void KzCommunicationServicesStandIn::DeleteRecFile(KzDataSet &, const QString &tableName, const QString &keyField)
{
    calls.append(QStringLiteral("DeleteRecFile ") + tableName + QLatin1Char(' ') + keyField);
}
