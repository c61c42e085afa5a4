/*
 * Forwards each call unchanged to the module's mail and incoming-call forms and keeps no state:
 * receiving goes through the mail manager's instance(), while the recording calls are static and
 * need no form object.
 */
#include "client/communication/CommunicationServices.h"

#include "client/communication/IncomingManager.h"
#include "client/communication/MailManagerDM.h"

void KzCommunicationServices::ReceiveAll(const QString &userId, bool automatic)
{
    TMailManagerDMForm::instance()->ReceiveAll(userId, automatic);
}

void KzCommunicationServices::OutputRecFile(KzDataSet &dataSet)
{
    TIncomingManagerForm::OutputRecFile(dataSet);
}

void KzCommunicationServices::DeleteRecFile(KzDataSet &dataSet, const QString &tableName, const QString &keyField)
{
    TIncomingManagerForm::DeleteRecFile(dataSet, tableName, keyField);
}
