#pragma once

#include <QString>

#include <memory>

struct sqlite3;

// An SQLite connection that closes itself.
struct KzSqliteCloser
{
    void operator()(sqlite3 *db) const;
};
using KzSqliteHandle = std::unique_ptr<sqlite3, KzSqliteCloser>;

// Opens the file with the sqlite3_open_v2 flags and a 10 s busy wait;
// KzError with SQLite's message when it cannot.
KzSqliteHandle kzOpenSqliteFile(const QString &path, int flags);

// Copies the SQLite database `source` into the new file `destination` with
// SQLite's online backup, so the copy is consistent while other connections
// keep the source open and write to it. The destination may be a new empty
// file made beforehand (so that its mode is chosen first); the copy is left in
// rollback-journal mode, one file. KzError with SQLite's message when the copy
// fails; the destination and its side files are then removed.
void kzSqliteOnlineBackup(const QString &source, const QString &destination);

// SQLite's "PRAGMA quick_check" on the file. KzError with the first problem
// it reports, or when the file cannot be opened.
void kzSqliteQuickCheck(const QString &file);
