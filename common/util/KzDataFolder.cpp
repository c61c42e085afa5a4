/*
 * Resolves the data folder from a process-wide override, then the environment, then Qt's per-user
 * location. The override is one string guarded by one mutex. filePath() and ensureExists() go
 * through path(), which looks everything up afresh, so a later setPath() affects their next call
 * but not strings already handed out.
 */
#include "common/util/KzDataFolder.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

namespace {

QMutex &folderMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &chosenPath()
{
    static QString path;
    return path;
}

} // namespace

bool KzDataFolder::setFromArguments(const QStringList &arguments)
{
    const QString option = QStringLiteral("--data-dir");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        QString value;
        if (argument == option) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
                return false;
            value = arguments.at(i + 1);
        } else if (argument.startsWith(option + QLatin1Char('='))) {
            // The extra 1 skips the "=", so "--data-dir=/srv/kz" gives "/srv/kz".
            value = argument.mid(option.size() + 1);
            if (value.isEmpty())
                return false;
        } else {
            continue;
        }
        setPath(value);
        return true;
    }
    return true;
}

void KzDataFolder::setPath(const QString &path)
{
    QMutexLocker lock(&folderMutex());
    // A relative path is fixed against the working directory of this moment, so a later change of
    // directory does not move the folder.
    chosenPath() = path.isEmpty() ? QString() : QDir::cleanPath(QDir(path).absolutePath());
}

QString KzDataFolder::path()
{
    {
        QMutexLocker lock(&folderMutex());
        if (!chosenPath().isEmpty())
            return chosenPath();
    }
    const QString fromEnvironment = qEnvironmentVariable("KZ_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(QDir(fromEnvironment).absolutePath());
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString KzDataFolder::filePath(const QString &name)
{
    return QDir(path()).filePath(name);
}

bool KzDataFolder::ensureExists()
{
    return QDir().mkpath(path());
}
