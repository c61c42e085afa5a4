#pragma once

#include <QString>
#include <QStringList>

// The command line of KzAppServer.
//   /INSTALL, /UNINSTALL   write or remove the systemd unit, then end
//   /CREATEDB [--sqlite]   create the server database named by the settings
//                          (with --sqlite: the embedded file KzData.kz)
//   /SETCONFIG NAME        store one setting of ServerConfig.kz (value on stdin)
//   --data-dir DIR         the data folder (else $KZ_DATA_DIR, else the per-user one)
//   --daemon               run headless (the service runs this way)
//   --unit-dir DIR         where /INSTALL and /UNINSTALL put the unit
//                          (else $KZ_SYSTEMD_UNIT_DIR, else the systemd default)
// A switch may start with "/", "-" or "\" and is read in any letter case.
struct KzServerCommandLine
{
    enum class Action { Run, Install, Uninstall, CreateDb, SetConfig };

    Action action = Action::Run;
    QString dataDir;
    QString unitDir;
    QString configName; // of /SETCONFIG
    bool daemon = false;
    bool sqlite = false; // /CREATEDB makes KzData.kz
    QString error;       // non-empty when the command line cannot be used

    // `args` without the program name.
    static KzServerCommandLine parse(const QStringList &args);
    // Whether `arg` is the switch `name` ("/INSTALL", "-install", "\Install").
    static bool isSwitch(const QString &arg, const QString &name);
    static QString usage();
};
