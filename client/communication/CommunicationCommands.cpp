// The command table of the mail store: the account and proxy actions.
#include "client/communication/CommunicationCommandNames.h"
#include "client/communication/MailManagerDM.h"

// Builds the table in one call: a row gives the group, the command name and the member function
// that runs for it, with this object as the target. A new action therefore needs a name in
// KzCommunicationCommand, a method of this class and a row here.
void TMailManagerDMForm::createCommands()
{
    using DM = TMailManagerDMForm;
    // clang-format off
    m_commands.create<DM>(this, {
        {"MailConfig", KzCommunicationCommand::MailConfig_New, &DM::MailConfig_New},
        {"MailConfig", KzCommunicationCommand::MailConfig_Edit, &DM::MailConfig_Edit},
        {"MailConfig", KzCommunicationCommand::MailConfig_Save, &DM::MailConfig_Save},
        {"MailConfig", KzCommunicationCommand::MailConfig_Delete, &DM::MailConfig_Delete},
        {"MailConfig", KzCommunicationCommand::MailConfig_Cancel, &DM::MailConfig_Cancel},
        {"Proxy", KzCommunicationCommand::SetProxyConfig, &DM::SetProxyConfig},
        {"Proxy", KzCommunicationCommand::ProxyConfig_Save, &DM::ProxyConfig_Save},
        {"Proxy", KzCommunicationCommand::ProxyConfig_Cancel, &DM::ProxyConfig_Cancel},
    });
    // clang-format on
}
