#pragma once

#include "client/faces/KzFace.h"

#include <QString>
#include <QStringList>

// What the client's core and main window call of the communication module. The
// module installs its implementation when it lands; until then the stand-in
// below answers (its windows and dialogs open as placeholders, see
// KzModuleForms).

class IKzCommunicationServices
{
public:
    virtual ~IKzCommunicationServices() = default;
    // Receives every mail account of the user (automatic: by the timer).
    virtual void ReceiveAll(const QString &userId, bool automatic) = 0;
};

// Answers until the module lands: does nothing of its own and keeps a line
// per call, so callers can be tested.
class KzCommunicationServicesStandIn : public IKzCommunicationServices
{
public:
    void ReceiveAll(const QString &userId, bool automatic) override;
    QStringList calls;
};

// The installed implementation, or the stand-in (see KzFace).
using KzCommunicationFace = KzFace<IKzCommunicationServices, KzCommunicationServicesStandIn>;
