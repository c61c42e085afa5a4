#include "client/communication/CommunicationModule.h"

#include "client/communication/CommunicationScriptSteps.h"
#include "client/communication/CommunicationServices.h"
#include "client/communication/MailConfig.h"
#include "client/communication/MailFailList.h"
#include "client/communication/MailManagerDM.h"
#include "client/communication/Mail_ProxyConfig.h"
#include "client/kit/KzScriptSteps.h"

void kzRegisterCommunicationModule()
{
    // Receiving for the main window's command 28 and its mail timers.
    static KzCommunicationServices services;
    KzCommunicationFace::install(&services);
    // The account dialog the store's actions open.
    TMailManagerDMForm::accountDialog = kzRunMailConfigForm;
    TMailManagerDMForm::proxyDialog = kzRunMailProxyConfigForm;
    TMailManagerDMForm::failListDialog = kzRunMailFailListForm;
    kzAddCommunicationScriptSteps(kzScriptSteps());
}
