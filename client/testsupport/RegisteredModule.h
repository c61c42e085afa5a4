#pragma once

#include <QString>

#include <functional>
#include <utility>

#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzRightRows.h"
#include "client/kit/KzScriptSteps.h"

// A module registered for one scope, as the program registers it at start:
// the forms and the module's verbs and rights rows are cleared, the module's one call runs,
// and both are cleared again when the scope ends, so the next fixture in the
// same process registers the verbs again without "registered twice".
// Header-only: the module's tests link the kit and the faces already.
//
//     KzRegisteredModule registered{"partners", kzRegisterPartnersModule};
class KzRegisteredModule
{
public:
    KzRegisteredModule(QString module, const std::function<void()> &registerModule) : m_module(std::move(module))
    {
        forget();
        registerModule();
    }
    ~KzRegisteredModule() { forget(); }

    KzRegisteredModule(const KzRegisteredModule &) = delete;
    KzRegisteredModule &operator=(const KzRegisteredModule &) = delete;

private:
    void forget() const
    {
        kzScriptSteps().removeModule(m_module);
        kzRightRows().removeModule(m_module);
        kzFormRegistry().clear();
    }

    QString m_module;
};
