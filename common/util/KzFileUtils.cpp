/*
 * Answers small questions about files, file types, the program's version and stored settings,
 * reporting failure through the return value instead of exceptions. ReadRegistryString and
 * GetSQLServerList open the same QSettings store, with scopeOf choosing the user's or the
 * machine's part. File types are judged from names alone, without opening a file. GetAppSubFolder
 * is the one function here that may change the disk.
 */
#include "common/util/KzFileUtils.h"

#include "common/util/KzDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSettings>
#include <QVersionNumber>

#ifndef KZ_PROJECT_VERSION
#error "KZ_PROJECT_VERSION must be defined by the build"
#endif

namespace {

QSettings::Scope scopeOf(KzRegistryRoot root)
{
    return root == KzRegistryRoot::LocalMachine ? QSettings::SystemScope : QSettings::UserScope;
}

// Empty parts are dropped, so leading, trailing and doubled separators do no harm: "\Software\Kz\"
// with value "Port" gives "Software/Kz/Port".
QString settingsKey(const QString &keyPath, const QString &valueName)
{
    QString key = keyPath;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.append(valueName.isEmpty() ? QStringLiteral("Default") : valueName);
    return parts.join(QLatin1Char('/'));
}

} // namespace

QString GetAppSubFolder(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        return QString();
    QDir folder(KzDataFolder::path());
    // mkdir() creates a single level, so the data folder itself must exist already
    // (KzDataFolder::ensureExists()); otherwise the result is empty.
    if (!folder.exists(name) && !folder.mkdir(name))
        return QString();
    const QFileInfo info(folder.filePath(name));
    // exists() is also true for an ordinary file of that name, which is refused here.
    if (!info.isDir())
        return QString();
    return info.absoluteFilePath() + QLatin1Char('/');
}

qint64 GetFileSizeByName(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.isFile())
        return -1;
    return info.size();
}

QString GetFileVersionText(const QString &fileName)
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString asked = QFileInfo(fileName).canonicalFilePath();
    // Canonical paths see through symbolic links, so a link to the program counts as the program.
    // A missing file has an empty canonical path and is refused before the comparison.
    if (asked.isEmpty() || asked != program)
        return QString();
    QList<int> parts = QVersionNumber::fromString(QStringLiteral(KZ_PROJECT_VERSION)).segments();
    while (parts.size() < 4)
        parts.append(0);
    QStringList texts;
    for (int i = 0; i < 4; ++i)
        texts.append(QString::number(parts.at(i) & 0xFFFF));
    return texts.join(QLatin1Char('.'));
}

QString ReadRegistryString(KzRegistryRoot root, const QString &keyPath, const QString &valueName)
{
    // A user-scope QSettings falls back to the system-wide store, so CurrentUser can also return a
    // machine value when the user has none.
    const QSettings settings(QSettings::NativeFormat, scopeOf(root), QStringLiteral("KzCRM"), QStringLiteral("KzCRM"));
    const QVariant value = settings.value(settingsKey(keyPath, valueName));
    return value.isValid() ? value.toString() : QString();
}

QString GetFileTypeName(const QString &extension)
{
    if (extension.isEmpty())
        return QString();
    QString name = extension;
    if (!name.startsWith(QLatin1Char('.')))
        name.prepend(QLatin1Char('.'));
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("file") + name);
    return types.isEmpty() ? QString() : types.first().comment();
}

QString GetFileIconIndex(const QString &fileName)
{
    // An unknown name gives the default type's icon ("application-octet-stream").
    return QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).iconName();
}

bool GetSQLServerList(QStringList &list)
{
    list.clear();
    for (const KzRegistryRoot root : {KzRegistryRoot::CurrentUser, KzRegistryRoot::LocalMachine}) {
        const QSettings settings(QSettings::NativeFormat, scopeOf(root), QStringLiteral("KzCRM"),
                                 QStringLiteral("KzCRM"));
        if (settings.status() != QSettings::NoError)
            return false;
        const QVariant value = settings.value(QStringLiteral("Database/ServerList"));
        if (!value.isValid())
            continue;
        const QStringList hosts = value.toStringList();
        for (const QString &host : hosts) {
            const QString trimmed = host.trimmed();
            // Because of the QSettings fallback both rounds may deliver the same hosts; this keeps
            // the first occurrence and its position. The comparison is case-sensitive, so "DB1"
            // and "db1" both stay.
            if (!trimmed.isEmpty() && !list.contains(trimmed))
                list.append(trimmed);
        }
    }
    return true;
}
