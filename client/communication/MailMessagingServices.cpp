#include "client/communication/MailMessagingServices.h"

#include "client/communication/MailEdit.h"

void KzMailMessagingServices::CreateByMailAddress(const QStringList &MailAddress)
{
    TMailEditForm::CreateByMailAddress(MailAddress);
}
