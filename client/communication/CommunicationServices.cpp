#include "client/communication/CommunicationServices.h"

#include "client/communication/MailManagerDM.h"

void KzCommunicationServices::ReceiveAll(const QString &userId, bool automatic)
{
    TMailManagerDMForm::instance()->ReceiveAll(userId, automatic);
}
