#pragma once

#include <QApplication>
#include <QObject>

#include <functional>

#include "client/core/KzCommand.h"

// The slot of a user command: runs `command` through the catch point, so that
// a failure is shown in the error box and the window stays as it was, usable.
inline std::function<void()> kzCommandSlot(std::function<void()> command)
{
    return [command = std::move(command)] { kzRunCommand(command); };
}

// Connects a signal to a command; the signal's arguments are not passed.
template <typename Signal>
QMetaObject::Connection kzConnectCommand(const typename QtPrivate::FunctionPointer<Signal>::Object *sender,
                                         Signal signal, const QObject *context, std::function<void()> command)
{
    return QObject::connect(sender, signal, context, kzCommandSlot(std::move(command)));
}

// The application of KzClient: every event is delivered inside the catch
// point, the net under commands that were not connected through it.
class KzApplication : public QApplication
{
public:
    KzApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
