#pragma once

#include <QString>

struct KzPgRestoreTarget;

// Backup and restore of the local modes' databases.

// Copies a live SQLite database into `target` with SQLite's online backup,
// so a consistent copy is made while the engine keeps it open. The target is
// written under a temporary name and renamed at the end; an existing target is
// never overwritten (KzError).
void kzSqliteBackup(const QString &source, const QString &target);
// True when the file is an SQLite main database fit to restore: every page
// passes the integrity check, it holds the DatabaseVersion row and nothing
// but the schema's tables and their indexes (no trigger, no view, no table
// of its own).
bool kzIsSqliteMainDatabase(const QString &file);
// Replaces the SQLite file `target` by a copy of the database `source` (made
// with the online backup, owner-only) in one rename, so a failed copy leaves
// the target as it was. The target's write-ahead log and its index go first:
// every connection to it must be closed, or they would be replayed into the
// new file.
void kzReplaceSqliteFile(const QString &source, const QString &target);

// True when the file starts like a "pg_dump -Fc" archive.
bool kzIsPgCustomDump(const QString &file);
// The table of contents a restore of the custom-format dump may run
// (pg_restore --use-list): its entries, each one a table of the schema in
// schema public, that table's data, constraint or default, an index of the
// schema or a table's own sequence. Anything else (functions, triggers,
// rules, extensions, other schemas, unknown tables), an unreadable list or
// an empty one refuses the file: KzError "BackupForm_BackupFileInvalid", the
// reason in the log.
QString kzVettedPgRestoreList(const KzPgRestoreTarget &target, const QString &file);
// "pg_dump -Fc" of the database into `file` (never overwritten); the password
// reaches the tool through its environment only.
void kzPgDump(const KzPgRestoreTarget &target, const QString &file);
