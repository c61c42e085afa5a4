#include "client/frame/KzStartAccessibility.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

namespace {

constexpr char kSessionBusVariable[] = "DBUS_SESSION_BUS_ADDRESS";

// Where libdbus runs dbus-launch from: its own installation folder first,
// then the PATH.
bool sessionBusLauncherFound()
{
    return QFileInfo(QStringLiteral("/usr/bin/dbus-launch")).isExecutable()
        || !QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty();
}

} // namespace

QByteArray kzSessionBusAddressThatFailsAtOnce()
{
    if (qEnvironmentVariableIsSet(kSessionBusVariable))
        return {};
    const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtimeFolder.isEmpty())
        return {};
    const QString userBus = QDir(runtimeFolder).filePath(QStringLiteral("bus"));
    // Anything by that name: libdbus judges whether it is the user's bus.
    if (QFileInfo::exists(userBus) || QFileInfo(userBus).isSymLink() || sessionBusLauncherFound())
        return {};
    // An address holds only [-0-9A-Za-z_/.\*] as they are, the rest as %XX.
    return QByteArrayLiteral("unix:path=")
        + QFile::encodeName(userBus).toPercentEncoding(QByteArrayLiteral("/*\\"), QByteArrayLiteral("~"));
}

void kzStartAccessibility()
{
    const QByteArray address = kzSessionBusAddressThatFailsAtOnce();
    if (!address.isEmpty())
        qputenv(kSessionBusVariable, address);
    // The bridge's connection is made (and kept) inside this call.
    QAccessible::isActive();
    if (!address.isEmpty())
        qunsetenv(kSessionBusVariable);
}
