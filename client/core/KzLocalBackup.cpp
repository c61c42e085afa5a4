#include "client/core/KzLocalBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>
#include <memory>

#include <sqlite3.h>

#include "common/engine/KzSqliteBackup.h"

#include "client/core/KzUiText.h"
#include "common/settings/KzServerConfig.h"
#include "common/types/KzError.h"
#include "common/util/KzDatabaseAdmin.h"
#include "common/util/KzOwnerOnlyFiles.h"

namespace {

QString backupFileExists(const QString &file)
{
    return kzUiText(QStringLiteral("KzLocalBackup_BackupFileExists"))
        .replace(QLatin1String("%s"), QDir::toNativeSeparators(file));
}

QString cannotWrite(const QString &file)
{
    return kzUiText(QStringLiteral("KzLocalBackup_CannotWrite"))
        .replace(QLatin1String("%s"), QDir::toNativeSeparators(file));
}

QString tempNameBeside(const QString &path)
{
    return path + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".tmp");
}

} // namespace

void kzSqliteBackup(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target))
        throw KzError(backupFileExists(target));
    const QString temp = tempNameBeside(target);
    try {
        // The copy holds the password hashes: the owner's from its first byte.
        kzCreateOwnerOnlyFile(temp);
    } catch (const KzError &) {
        throw KzError(kzUiText(QStringLiteral("KzLocalBackup_BackupFailed")) + cannotWrite(target));
    }
    try {
        kzSqliteOnlineBackup(source, temp);
    } catch (const KzError &e) {
        throw KzError(kzUiText(QStringLiteral("KzLocalBackup_BackupFailed")) + e.message());
    }
    // rename() would replace a file that appeared meanwhile; link() refuses.
    std::error_code ec;
    std::filesystem::create_hard_link(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData(), ec);
    QFile::remove(temp);
    if (ec)
        throw KzError(kzUiText(QStringLiteral("KzLocalBackup_BackupFailed")) + cannotWrite(target));
}

bool kzIsSqliteMainDatabase(const QString &file)
{
    if (!QFileInfo(file).isFile())
        return false;
    try {
        KzSqliteHandle db = kzOpenSqliteFile(file, SQLITE_OPEN_READONLY);
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db.get(),
                               "select count(*) from sqlite_master where type='table' and "
                               "lower(name) in ('sqltext','lookup','users','right_userright')",
                               -1, &st, nullptr)
            != SQLITE_OK)
            return false;
        const bool ok = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 4;
        sqlite3_finalize(st);
        return ok;
    } catch (const KzError &) {
        return false;
    }
}

void kzReplaceSqliteFile(const QString &source, const QString &target)
{
    const QString temp = tempNameBeside(target);
    try {
        // Through SQLite rather than as bytes: a source in the write-ahead
        // mode may hold committed rows in its log beside it.
        kzCreateOwnerOnlyFile(temp);
        kzSqliteOnlineBackup(source, temp);
    } catch (const KzError &) {
        QFile::remove(temp);
        throw KzError(kzUiText(QStringLiteral("KzLocalBackup_CannotCopyFile"))
                          .replace(QLatin1String("%s"), QDir::toNativeSeparators(source)));
    }
    // A write-ahead log left beside the old file would be replayed into the
    // new one; the connections are closed, so it holds nothing to keep.
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData(), ec);
    if (ec) {
        QFile::remove(temp);
        throw KzError(kzUiText(QStringLiteral("KzLocalBackup_CannotReplaceFile"))
                          .arg(QDir::toNativeSeparators(target), QString::fromStdString(ec.message())));
    }
}

bool kzIsPgCustomDump(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(5) == QByteArrayLiteral("PGDMP");
}

void kzPgDump(const KzPgRestoreTarget &target, const QString &file)
{
    const QString prefix = kzUiText(QStringLiteral("KzLocalBackup_BackupFailed"));
    if (QFileInfo::exists(file))
        throw KzError(prefix + backupFileExists(file));
    const QString temp = tempNameBeside(file);
    try {
        // pg_dump writes into the file as it finds it: owner-only first.
        kzCreateOwnerOnlyFile(temp);
    } catch (const KzError &) {
        throw KzError(prefix + cannotWrite(file));
    }
    try {
        kzRunPgTool(target, QStringLiteral("pg_dump"),
                    {QStringLiteral("--format=custom"), QStringLiteral("--file=") + temp}, prefix);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    std::error_code ec;
    std::filesystem::create_hard_link(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData(), ec);
    QFile::remove(temp);
    if (ec)
        throw KzError(prefix + cannotWrite(file));
}
