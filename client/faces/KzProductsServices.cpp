#include "client/faces/KzProductsServices.h"

#include <QVariant>

void KzProductsServicesStandIn::CheckProductStateEx(bool IsShowMessage)
{
    calls.append(QStringLiteral("CheckProductStateEx") + QLatin1Char(' ') + QVariant(IsShowMessage).toString());
}

namespace {
IKzProductsServices *g_installed = nullptr;
} // namespace

IKzProductsServices &kzProductsServices()
{
    static KzProductsServicesStandIn standIn;
    return g_installed ? *g_installed : standIn;
}

void kzSetProductsServices(IKzProductsServices *services)
{
    g_installed = services;
}

bool kzProductsServicesInstalled()
{
    return g_installed != nullptr;
}
