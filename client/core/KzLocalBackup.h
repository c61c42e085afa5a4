#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct KzPgRestoreTarget;

// Backup and restore of the local modes' databases.

// The temporary name a copy is written under beside `path` before it takes
// its own name. A copy whose process was killed keeps it, with SQLite's side
// files ("-journal", "-wal", "-shm").
QString kzUnfinishedCopyName(const QString &path);
// Removes from the folder what copies that never finished left there (the
// names above, of files named KzData...); nothing else.
void kzRemoveUnfinishedCopies(const QString &folder);

// Copies a live SQLite database into `target` with SQLite's online backup,
// so a consistent copy is made while the engine keeps it open. The target is
// written under a temporary name and renamed at the end; an existing target is
// never overwritten (KzError).
void kzSqliteBackup(const QString &source, const QString &target);
// The same into the first of `targets` that does not exist when the copy is
// finished; the name written. KzError naming the first when all exist.
QString kzSqliteBackup(const QString &source, const QStringList &targets);
// True when the file is an SQLite main database fit to restore: every page
// passes the integrity check, it holds the DatabaseVersion row and nothing
// but the schema's tables and their indexes (no trigger, no view, no table
// of its own).
bool kzIsSqliteMainDatabase(const QString &file);
// Replaces the SQLite file `target` by a copy of the database `source` (made
// with the online backup, owner-only) in one rename, so a failed copy leaves
// the target as it was. `prepare`, when given, works on the copy before the
// rename; what it raises leaves the target as it was. The target's write-ahead
// log and its index go first: every connection to it must be closed, or they
// would be replayed into the new file.
void kzReplaceSqliteFile(const QString &source, const QString &target,
                         const std::function<void(const QString &copy)> &prepare = {});

// The SQLVersion values (the catalogue generation of the program that wrote
// it) a backup holds: of an SQLite file (none when it cannot be read), or of
// a custom-format dump (KzError "BackupForm_BackupFileInvalid" when its rows
// cannot be read).
QStringList kzSqliteCatalogueVersions(const QString &file);
QStringList kzPgDumpCatalogueVersions(const KzPgRestoreTarget &target, const QString &file);

// True when the file starts like a "pg_dump -Fc" archive.
bool kzIsPgCustomDump(const QString &file);
// The table of contents a restore of the custom-format dump may run
// (pg_restore --use-list): its entries, each one a table of the schema in
// schema public, that table's data, constraint or default, an index of the
// schema or a table's own sequence. The query catalogue's rows are left out:
// the restored table is filled from the program. Anything else (functions, triggers,
// rules, extensions, other schemas, unknown tables), an unreadable list or
// an empty one refuses the file: KzError "BackupForm_BackupFileInvalid", the
// reason in the log.
QString kzVettedPgRestoreList(const KzPgRestoreTarget &target, const QString &file);
// "pg_dump -Fc" of the database into `file` (never overwritten); the password
// reaches the tool through its environment only.
void kzPgDump(const KzPgRestoreTarget &target, const QString &file);
// The same into the first of `files` that does not exist when the dump is
// finished; the name written.
QString kzPgDump(const KzPgRestoreTarget &target, const QStringList &files);
