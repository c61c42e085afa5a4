/*
 * Copies a live SQLite database into one file and checks a database file for damage. Both jobs
 * open connections through one helper that turns a failed open into a KzError. A copy either
 * completes and is switched to rollback-journal mode, or its files are removed before the error
 * goes on.
 */
#include "common/engine/KzSqliteBackup.h"

#include "common/types/KzError.h"
#include "common/util/KzOwnerOnlyFiles.h"

#include <QFile>

#include <sqlite3.h>

#include <memory>

void KzSqliteCloser::operator()(sqlite3 *db) const
{
    sqlite3_close(db);
}

KzSqliteHandle kzOpenSqliteFile(const QString &path, int flags)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    // SQLite may hand back a connection even when the open fails; owning it first gets it closed
    // after the throw below has read its message.
    KzSqliteHandle db(raw);
    if (rc != SQLITE_OK)
        throw KzError(raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory"));
    sqlite3_busy_timeout(raw, 10000);
    return db;
}

void kzSqliteOnlineBackup(const QString &source, const QString &destination)
{
    // Both handles live inside the try block, so they are closed before the handler removes the
    // destination.
    try {
        KzSqliteHandle from = kzOpenSqliteFile(source, SQLITE_OPEN_READONLY);
        KzSqliteHandle to = kzOpenSqliteFile(destination, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        sqlite3_backup *backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!backup)
            throw KzError(QString::fromUtf8(sqlite3_errmsg(to.get())));
        int rc;
        do {
            // -1 asks for all remaining pages in one step; only a busy or locked database brings
            // another round.
            rc = sqlite3_backup_step(backup, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                sqlite3_sleep(50);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        // Finishing before rc is tested releases the backup on failure too.
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw KzError(QString::fromUtf8(sqlite3_errstr(rc)));
        // The copy of a write-ahead-log database is marked so too; a backup
        // is one self-contained file, readable where no side file can be made.
        char *err = nullptr;
        if (sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, &err) != SQLITE_OK) {
            const QString message = QString::fromUtf8(err ? err : sqlite3_errmsg(to.get()));
            sqlite3_free(err);
            throw KzError(message);
        }
    } catch (const KzError &) {
        // A write that failed half way (a full disk) leaves SQLite's journal
        // of the copy beside it; nothing of the copy may stay.
        kzRemoveSqliteFileSet(destination);
        throw;
    }
}

void kzSqliteQuickCheck(const QString &file)
{
    KzSqliteHandle db = kzOpenSqliteFile(file, SQLITE_OPEN_READONLY);
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA quick_check(1)", -1, &raw, nullptr) != SQLITE_OK)
        throw KzError(QString::fromUtf8(sqlite3_errmsg(db.get())));
    // Declared after db, so the statement is finalized before its connection closes.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> st(raw, sqlite3_finalize);
    const int rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW)
        throw KzError(QString::fromUtf8(sqlite3_errmsg(db.get())));
    const QString result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
    if (result != QLatin1String("ok"))
        throw KzError(QStringLiteral("数据库检查未通过：%1").arg(result));
}
