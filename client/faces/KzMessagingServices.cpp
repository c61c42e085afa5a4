#include "client/faces/KzMessagingServices.h"

void KzMessagingServicesStandIn::CreateByMailAddress(const QStringList &MailAddress)
{
    calls.append({Kind::Mail, MailAddress});
    if (presenter)
        presenter(Kind::Mail, MailAddress);
}

void KzMessagingServicesStandIn::CreateByAddress_List_ID(const QString &List_ID)
{
    calls.append({Kind::Note, {List_ID}});
    if (presenter)
        presenter(Kind::Note, {List_ID});
}

namespace {
IKzMessagingServices *g_installed = nullptr;
} // namespace

KzMessagingServicesStandIn &kzMessagingServicesStandIn()
{
    static KzMessagingServicesStandIn standIn;
    return standIn;
}

IKzMessagingServices &kzMessagingServices()
{
    return g_installed ? *g_installed : kzMessagingServicesStandIn();
}

void kzSetMessagingServices(IKzMessagingServices *services)
{
    g_installed = services;
}
