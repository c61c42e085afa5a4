#pragma once

#include <QString>

struct KzPgRestoreTarget;

// Backup and restore of the local modes' databases.

// Copies a live SQLite database into `target` with SQLite's online backup,
// so a consistent copy is made while the engine keeps it open. The target is
// written under a temporary name and renamed at the end; an existing target is
// never overwritten (KzError).
void kzSqliteBackup(const QString &source, const QString &target);
// True when the file opens as an SQLite database that holds the tables of a
// main database.
bool kzIsSqliteMainDatabase(const QString &file);
// Replaces the SQLite file `target` by a copy of the database `source` (made
// with the online backup, owner-only) in one rename, so a failed copy leaves
// the target as it was. The target's write-ahead log and its index go first:
// every connection to it must be closed, or they would be replayed into the
// new file.
void kzReplaceSqliteFile(const QString &source, const QString &target);

// True when the file starts like a "pg_dump -Fc" archive.
bool kzIsPgCustomDump(const QString &file);
// "pg_dump -Fc" of the database into `file` (never overwritten); the password
// reaches the tool through its environment only.
void kzPgDump(const KzPgRestoreTarget &target, const QString &file);
