/*
 * Writes and removes the systemd unit file that starts the server as a service. install() creates
 * the folder, lets unitText() compose the content with quoted absolute paths, and picks the
 * install target by whether the folder belongs to the system manager. Only the file is handled
 * here: nothing in this code enables, starts or reloads the unit.
 */
#include "server/KzServiceInstaller.h"

#include "common/types/KzError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

QString KzServiceInstaller::unitFileName()
{
    return QStringLiteral("KzAppServer.service");
}

QString KzServiceInstaller::defaultUnitDir()
{
    if (::geteuid() == 0)
        return QStringLiteral("/etc/systemd/system");
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("systemd/user"));
}

bool KzServiceInstaller::isSystemDir(const QString &unitDir)
{
    // cleanPath() folds doubled slashes and dot segments first, so "/etc/systemd//system/" is
    // recognised too.
    return QDir::cleanPath(unitDir).startsWith(QLatin1String("/etc/systemd/system"))
        || QDir::cleanPath(unitDir).startsWith(QLatin1String("/lib/systemd/system"));
}

QString KzServiceInstaller::quoteArgument(const QString &arg)
{
    QString out;
    out.reserve(arg.size() + 2);
    for (const QChar c : arg) {
        // Backslash and quote get a backslash in front, while percent and dollar are doubled: a"b
        // becomes "a\"b" and 50% becomes "50%%".
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
        // Specifiers and variables are systemd's, not part of a path.
        if (c == QLatin1Char('%') || c == QLatin1Char('$'))
            out += c;
    }
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString KzServiceInstaller::unitText(const QString &program, const QString &dataDir, bool systemUnit)
{
    QString text;
    text += QStringLiteral("[Unit]\n");
    text += QStringLiteral("Description=澄岚启明应用服务器 V2.53 (KzAppServer)\n");
    text += QStringLiteral("After=network-online.target postgresql.service\n");
    text += QStringLiteral("Wants=network-online.target\n\n");
    text += QStringLiteral("[Service]\n");
    text += QStringLiteral("Type=simple\n");
    // Both arguments go into one arg() call, which fills them in a single pass; chained calls
    // would also replace a %2 that occurs inside the program path.
    text += QStringLiteral("ExecStart=%1 --daemon --data-dir %2\n").arg(quoteArgument(program), quoteArgument(dataDir));
    text += QStringLiteral("Restart=on-failure\n");
    // Files the service creates are accessible to its own account only.
    text += QStringLiteral("UMask=0077\n\n");
    text += QStringLiteral("[Install]\n");
    // A user's service manager has no multi-user.target, so its units hang on default.target.
    text += systemUnit ? QStringLiteral("WantedBy=multi-user.target\n") : QStringLiteral("WantedBy=default.target\n");
    return text;
}

QString KzServiceInstaller::install(const QString &unitDir, const QString &program, const QString &dataDir)
{
    if (!QDir().mkpath(unitDir))
        throw KzError(QStringLiteral("无法创建服务目录 %1").arg(unitDir));
    const QString path = QDir(unitDir).filePath(unitFileName());
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a failure
    // leaves an existing unit as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw KzError(QStringLiteral("无法写入服务文件 %1：%2").arg(path, file.errorString()));
    // Relative paths are resolved now, since the service will not start in the installer's working
    // folder. A failed write needs no test here because commit() then returns false.
    file.write(unitText(QDir(program).absolutePath(), QDir(dataDir).absolutePath(), isSystemDir(unitDir)).toUtf8());
    if (!file.commit())
        throw KzError(QStringLiteral("无法写入服务文件 %1：%2").arg(path, file.errorString()));
    return path;
}

bool KzServiceInstaller::uninstall(const QString &unitDir)
{
    const QString path = QDir(unitDir).filePath(unitFileName());
    if (!QFile::exists(path))
        return false;
    if (!QFile::remove(path))
        throw KzError(QStringLiteral("无法删除服务文件 %1").arg(path));
    return true;
}
