#include "client/communication/CommunicationServices.h"

#include "client/communication/IncomingManager.h"
#include "client/communication/MailManagerDM.h"

void KzCommunicationServices::ReceiveAll(const QString &userId, bool automatic)
{
    TMailManagerDMForm::instance()->ReceiveAll(userId, automatic);
}

bool KzCommunicationServices::OutputRecFile(KzDataSet &dataSet)
{
    TIncomingManagerForm::OutputRecFile(dataSet);
    return true;
}

bool KzCommunicationServices::DeleteRecFile(KzDataSet &dataSet, const QString &tableName, const QString &keyField)
{
    TIncomingManagerForm::DeleteRecFile(dataSet, tableName, keyField);
    return true;
}
