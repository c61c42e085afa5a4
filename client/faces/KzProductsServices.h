#pragma once

#include "client/faces/KzFace.h"

#include <QString>
#include <QStringList>

// What the client's core and main window call of the products and stock module. The
// module installs its implementation when it lands; until then the stand-in
// below answers (its windows and dialogs open as placeholders, see
// KzModuleForms).

class IKzProductsServices
{
public:
    virtual ~IKzProductsServices() = default;
    // The stock-limit check: shows the products above or below their limits;
    // with IsShowMessage an empty result is told too.
    virtual void CheckProductStateEx(bool IsShowMessage) = 0;
};

// Answers until the module lands: does nothing of its own and keeps a line
// per call, so callers can be tested.
class KzProductsServicesStandIn : public IKzProductsServices
{
public:
    void CheckProductStateEx(bool IsShowMessage) override;
    QStringList calls;
};

// The installed implementation, or the stand-in (see KzFace).
using KzProductsFace = KzFace<IKzProductsServices, KzProductsServicesStandIn>;
