#pragma once

#include <QString>

// /INSTALL and /UNINSTALL: the service is a systemd unit that runs the same
// program headless on the same data folder.
class KzServiceInstaller
{
public:
    static QString unitFileName(); // "KzAppServer.service"
    // /etc/systemd/system for root, else the user's ~/.config/systemd/user.
    static QString defaultUnitDir();
    static bool isSystemDir(const QString &unitDir);

    static QString unitText(const QString &program, const QString &dataDir, bool systemUnit);

    // Writes the unit; returns its path. KzError when it cannot be written.
    static QString install(const QString &unitDir, const QString &program, const QString &dataDir);
    // Removes the unit; false when there was none. KzError when it cannot be removed.
    static bool uninstall(const QString &unitDir);

    // Quotes one ExecStart argument for systemd.
    static QString quoteArgument(const QString &arg);
};
