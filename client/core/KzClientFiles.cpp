/*
 * Prepares and maintains the client's data folder: settings file, local database and temporary
 * files, plus the lock that one running client holds. Preparation creates what is absent and
 * leaves existing files as they are; settings are then changed one row at a time through
 * kzStoreUserConfig. Creation failures are raised as KzError, while kzDatabaseFileProblem returns
 * its finding as text, empty when there is none.
 */
#include "client/core/KzClientFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QStandardPaths>
#include <QtDebug>

#include <memory>

#include <sqlite3.h>

#include "client/core/KzUiText.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/settings/KzSecretBox.h"
#include "common/types/KzError.h"

namespace {

// Rows a fresh settings file starts with: the network settings point at an
// application server on this machine, for the day KzData.kz is removed.
const QList<QPair<QString, QString>> &defaultConfigRows()
{
    // Also the yardstick of kzIgnoredServerSettings, which compares a settings file with these
    // rows. A changed default therefore makes files written with the old one look edited.
    static const QList<QPair<QString, QString>> rows{
        {QStringLiteral("Protocol"), QStringLiteral("TCP")},
        {QStringLiteral("ServerName"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("ServerPort"), QStringLiteral("3553")},
    };
    return rows;
}

} // namespace

// Builds the file under a temporary name beside the target and renames it when it is complete, so
// `path` never shows a half-made database.
void kzCreateUserConfig(const QString &path)
{
    const QString temp = path + QStringLiteral(".new");
    // An earlier run that was cut short may have left this file, and its tables would make the
    // create statements fail.
    QFile::remove(temp);
    try {
        TKzDataBase db(KzDialect::SQLite);
        db.ConnectDB(temp, nullptr, true);
        db.BeginTrans();
        db.exec(QStringLiteral("create table userconfig (configname varchar(50) not null primary key, "
                               "configvalue text)"));
        db.exec(QStringLiteral("create table UISetting (UISetting_ID varchar(36) not null primary key, "
                               "User_ID varchar(36), UIName varchar(200), UIData blob)"));
        for (const auto &row : defaultConfigRows())
            db.exec(QStringLiteral("insert into userconfig (configname, configvalue) values (?1, ?2)"),
                    {row.first, row.second});
        db.CommitTrans();
        // The connection is closed before the rename, so the file is moved with nothing left open
        // on it.
        db.DisConnectDB();
    } catch (const KzError &e) {
        // The database object belongs to the try block and is already destroyed here, before its
        // file is removed.
        QFile::remove(temp);
        throw KzError(kzUiText(QStringLiteral("KzClientFiles_CannotCreateSettingsFileBecause"))
                          .arg(QDir::toNativeSeparators(path), e.message()));
    }
    // Only a complete file takes the name, so a failed first run can be repeated.
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QFile::rename refuses an existing target, so a settings file that appeared meanwhile is kept
    // and the call fails instead.
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        throw KzError(kzUiText(QStringLiteral("KzClientFiles_CannotCreateSettingsFile"))
                          .replace(QLatin1String("%s"), QDir::toNativeSeparators(path)));
    }
}

// Returns true when it created at least one file, false when the folder already had what it needs.
bool kzPrepareClientDataFolder(const QString &dataFolder)
{
    QDir dir(dataFolder);
    if (!dir.exists() && !QDir().mkpath(dataFolder))
        throw KzError(kzUiText(QStringLiteral("KzClientFiles_CannotCreateDataFolder"))
                          .replace(QLatin1String("%s"), QDir::toNativeSeparators(dataFolder)));
    const QString userConfig = dir.filePath(QString::fromLatin1(kzUserConfigFileName));
    const QString localDb = dir.filePath(QString::fromLatin1(kzLocalDatabaseFileName));
    const QString serverConfig = dir.filePath(QString::fromLatin1(kzServerConfigFileName));

    // A database is made only in a folder with none of the three files. A folder that has just the
    // settings file belongs to a client without a local database and must not be given one.
    const bool firstRun =
        !QFileInfo::exists(userConfig) && !QFileInfo::exists(localDb) && !QFileInfo::exists(serverConfig);
    bool created = false;
    if (firstRun) {
        // The embedded default: a single-user database whose built-in system
        // user has no password yet.
        try {
            kzCreateDatabase(TKzDBType::Jet, localDb, QString());
        } catch (const KzError &e) {
            throw KzError(kzUiText(QStringLiteral("KzClientFiles_CannotCreateDatabase"))
                              .arg(QDir::toNativeSeparators(localDb), e.message()));
        }
        QFile::setPermissions(localDb, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        created = true;
    }
    // Tested apart from firstRun: if an earlier start made the database but failed on the settings
    // file, this start makes only the settings file.
    if (!QFileInfo::exists(userConfig)) {
        kzCreateUserConfig(userConfig);
        created = true;
    }
    return created;
}

// Names the settings that kzStoreUserConfig seals. A name added here changes how new values are
// stored, not the rows already in a file.
bool kzIsUserConfigSecret(const QString &name)
{
    return name.compare(QLatin1String("ManagedPassword"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("CommonPassword"), Qt::CaseInsensitive) == 0;
}

void kzStoreUserConfig(const QString &dataFolder, const QString &name, const QString &value)
{
    if (name.trimmed().isEmpty())
        throw KzError(kzUiText(QStringLiteral("KzClientFiles_EmptySettingName")));
    const QDir dir(dataFolder);
    QString stored = value;
    // An empty value is stored as it is, which also avoids creating the key file just to clear a
    // password.
    if (kzIsUserConfigSecret(name) && !value.isEmpty())
        stored = KzSecretBox::openOrCreate(dir.filePath(QString::fromLatin1(kzUserConfigKeyFileName))).seal(value);
    TKzDataBase db(KzDialect::SQLite);
    db.ConnectDB(dir.filePath(QString::fromLatin1(kzUserConfigFileName)));
    // Delete and insert share one transaction, so the row is added or replaced alike, and a
    // failure between the two does not lose the old value.
    db.BeginTrans();
    db.exec(QStringLiteral("delete from userconfig where configname = ?1"), {name});
    db.exec(QStringLiteral("insert into userconfig (configname, configvalue) values (?1, ?2)"), {name, stored});
    db.CommitTrans();
}

// Either file is enough: the database itself or the server configuration beside it.
bool kzHasLocalDatabase(const QString &dataFolder)
{
    const QDir dir(dataFolder);
    return QFileInfo::exists(dir.filePath(QString::fromLatin1(kzLocalDatabaseFileName)))
        || QFileInfo::exists(dir.filePath(QString::fromLatin1(kzServerConfigFileName)));
}

// Lists the server settings that differ from a fresh file although a local database is present.
// Without that database, or without a settings file, the list is empty.
QStringList kzIgnoredServerSettings(const QString &dataFolder)
{
    const QDir dir(dataFolder);
    const QString userConfig = dir.filePath(QString::fromLatin1(kzUserConfigFileName));
    if (!QFileInfo::exists(dir.filePath(QString::fromLatin1(kzLocalDatabaseFileName)))
        || !QFileInfo::exists(userConfig))
        return {};
    // Keys are lower case because the names in the file may be written in any case.
    QHash<QString, QString> fresh;
    for (const auto &row : defaultConfigRows())
        fresh.insert(row.first.toLower(), row.second);
    QStringList changed;
    try {
        TKzDataBase db(KzDialect::SQLite);
        db.ConnectDB(userConfig);
        const KzDataPacket rows =
            db.query(QStringLiteral("select configname, configvalue from userconfig where lower(configname) in "
                                    "('protocol', 'servername', 'serverport', 'udpport') order by configname"));
        for (const KzRow &row : rows.rows) {
            const QString name = row.value(0).toString();
            const QString value = row.value(1).toString().trimmed();
            const auto it = fresh.constFind(name.toLower());
            // A setting with a default counts when its value differs: ServerPort "3553" is passed
            // over, "4000" is listed, and Protocol "tcp" equals "TCP". udpport has no default, so
            // any value but a blank one is listed.
            if (it == fresh.cend() ? !value.isEmpty() : value.compare(*it, Qt::CaseInsensitive) != 0)
                changed << name;
        }
        db.DisConnectDB();
    } catch (const KzError &) {
        return {}; // the start's own checks report a file that cannot be read
    }
    return changed;
}

// Returns the held lock, which the caller owns and must keep for as long as the client runs, since
// deleting it releases the lock. Null means that the lock could not be taken.
QLockFile *kzAcquireClientInstanceLock()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    // The stale time of 0 set below turns off expiry by age, so a client left running for days
    // does not lose its lock.
    auto lock = std::make_unique<QLockFile>(QDir(dir).filePath(QString::fromLatin1(kzClientInstanceName)));
    // A lock left by a process that died is taken over; a live holder keeps it.
    lock->setStaleLockTime(0);
    // A wait of 0 makes a second start fail at once instead of hanging until the first client
    // ends.
    if (!lock->tryLock(0))
        return nullptr;
    return lock.release();
}

QString kzClientTempFolder(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("temp"));
}

// Removes the contents but keeps the folder. An entry that cannot be removed is logged and the
// rest are still tried.
void kzEmptyClientTempFolder(const QString &dataFolder)
{
    QDir folder(kzClientTempFolder(dataFolder));
    if (!folder.exists())
        return;
    for (const QFileInfo &entry :
         folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // A link is removed as a link: what it points to is not ours.
        const bool removed = entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                                 : QFile::remove(entry.filePath());
        if (!removed)
            qWarning().noquote()
                << QStringLiteral("KzClient: cannot remove the temporary file %1").arg(entry.filePath());
    }
}

void kzMakeDatabaseFileWritable(const QString &path)
{
    // The owner's rights are added to the present ones, so access given to others stays. A new
    // QFileInfo then confirms that the file really is writable.
    QFile file(path);
    if (!file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner)
        || !QFileInfo(path).isWritable())
        throw KzError(kzUiText(QStringLiteral("KzClientFiles_DatabaseReadOnly")));
}

// Checks from cheap to costly: size, readability, header, then the table list. The first failure
// gives the text returned.
QString kzDatabaseFileProblem(const QString &path, const QStringList &tables)
{
    const QFileInfo info(path);
    // Told apart from a foreign file because SQLite itself accepts an empty file as a new
    // database.
    if (info.exists() && info.size() == 0)
        return kzUiText(QStringLiteral("KzClientFiles_EmptyFile"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    static const QByteArray header("SQLite format 3", 16); // with its terminating zero
    // A file shorter than 16 bytes yields a shorter read and fails this comparison too.
    if (file.read(header.size()) != header)
        return kzUiText(QStringLiteral("KzClientFiles_NotADatabase"));
    file.close();

    sqlite3 *db = nullptr;
    QStringList present;
    // Read-only, so the check cannot create or change the file. Opening reads little, so damage
    // often shows only in the query below.
    bool readable = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    if (readable) {
        sqlite3_stmt *statement = nullptr;
        readable =
            sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table'", -1, &statement, nullptr)
            == SQLITE_OK;
        int rc = SQLITE_DONE;
        while (readable && (rc = sqlite3_step(statement)) == SQLITE_ROW)
            present << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        // The loop also stops on an error; only SQLITE_DONE proves that the table list was read to
        // its end.
        readable = readable && rc == SQLITE_DONE;
        sqlite3_finalize(statement);
    }
    // Called after a failed open as well, because SQLite usually hands out a handle even then;
    // closing null does nothing.
    sqlite3_close(db);
    if (!readable)
        return kzUiText(QStringLiteral("KzClientFiles_NotADatabase"));
    for (const QString &table : tables) {
        // SQLite table names ignore case, so the comparison does too. Only the first missing table
        // is reported.
        if (!present.contains(table, Qt::CaseInsensitive))
            return kzUiText(QStringLiteral("KzClientFiles_TableMissing")).replace(QLatin1String("%s"), table);
    }
    return QString();
}

QString kzFileUnusableMessage(const QString &message, const QString &path, const QString &reason)
{
    return message + QLatin1Char('\n')
        + kzUiText(QStringLiteral("KzClientFiles_FileUnusable")).arg(QDir::toNativeSeparators(path), reason);
}
