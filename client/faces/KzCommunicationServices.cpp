#include "client/faces/KzCommunicationServices.h"

#include <QVariant>

void KzCommunicationServicesStandIn::ReceiveAll(const QString &userId, bool automatic)
{
    calls.append(QStringLiteral("ReceiveAll") + QLatin1Char(' ') + QVariant(userId).toString() + QLatin1Char(' ')
                 + QVariant(automatic).toString());
}

namespace {
IKzCommunicationServices *g_installed = nullptr;
} // namespace

IKzCommunicationServices &kzCommunicationServices()
{
    static KzCommunicationServicesStandIn standIn;
    return g_installed ? *g_installed : standIn;
}

void kzSetCommunicationServices(IKzCommunicationServices *services)
{
    g_installed = services;
}

bool kzCommunicationServicesInstalled()
{
    return g_installed != nullptr;
}
