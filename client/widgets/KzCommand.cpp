/*
 * Delivers events inside a try block; an exception is shown as a failure and the event is reported
 * as unhandled.
 */
#include "client/widgets/KzCommand.h"

KzApplication::KzApplication(int &argc, char **argv) : QApplication(argc, argv)
{
}

bool KzApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        kzShowFailure(std::current_exception());
        return false;
    }
}
