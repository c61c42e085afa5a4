#include "client/faces/KzDocumentServices.h"

QString KzDocumentServicesStandIn::SearchDocumentFile()
{
    calls.append(QStringLiteral("SearchDocumentFile"));
    if (presenter)
        presenter();
    return answer;
}

namespace {
IKzDocumentServices *g_installed = nullptr;
} // namespace

KzDocumentServicesStandIn &kzDocumentServicesStandIn()
{
    static KzDocumentServicesStandIn standIn;
    return standIn;
}

IKzDocumentServices &kzDocumentServices()
{
    return g_installed ? *g_installed : kzDocumentServicesStandIn();
}

void kzSetDocumentServices(IKzDocumentServices *services)
{
    g_installed = services;
}
