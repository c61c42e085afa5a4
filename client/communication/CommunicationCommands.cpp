// The command table of the mail store: the account and proxy actions.
#include "client/communication/MailManagerDM.h"

void TMailManagerDMForm::createCommands()
{
    using DM = TMailManagerDMForm;
    // clang-format off
    m_commands.create<DM>(this, {
        {"MailConfig", "MailConfig_New", &DM::MailConfig_New},
        {"MailConfig", "MailConfig_Edit", &DM::MailConfig_Edit},
        {"MailConfig", "MailConfig_Save", &DM::MailConfig_Save},
        {"MailConfig", "MailConfig_Delete", &DM::MailConfig_Delete},
        {"MailConfig", "MailConfig_Cancel", &DM::MailConfig_Cancel},
        {"Proxy", "SetProxyConfig", &DM::SetProxyConfig},
        {"Proxy", "ProxyConfig_Save", &DM::ProxyConfig_Save},
        {"Proxy", "ProxyConfig_Cancel", &DM::ProxyConfig_Cancel},
    });
    // clang-format on
}
