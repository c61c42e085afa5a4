#pragma once

#include <QByteArray>

// Qt's accessibility bridge connects to the session bus when the first widget
// asks whether accessibility is on. Where the environment names no bus,
// libdbus looks in the runtime folder and then forks the whole process to run
// dbus-launch; on a machine without dbus-launch that fork only fails, and it
// costs the start far more than the bridge itself: every page the process has
// written becomes copy-on-write and faults again on its next write.

// A session bus address libdbus fails to reach at once, where its own search
// could only end in that failed fork: no address in the environment, no bus
// socket in the runtime folder and no dbus-launch to run. Empty where a bus
// may yet be found, so that the search is left as it is.
QByteArray kzSessionBusAddressThatFailsAtOnce();

// Starts the platform's accessibility bridge on the main thread, right after
// the application is made, under that address where there is one; the
// environment is as it was afterwards (programs started later see no
// address). The bridge keeps the outcome: no bus, as without this.
void kzStartAccessibility();
