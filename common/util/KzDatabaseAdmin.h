#pragma once

#include <QString>
#include <QStringList>

// Where a PostgreSQL database is restored to. The password reaches the restore
// tool through its environment only, never its command line.
struct KzPgRestoreTarget
{
    QString host;     // empty: the local socket
    int port = 0;     // 0: the default port
    QString user;     // empty: the operating-system account
    QString password; // empty: none (peer or socket authentication)
    QString database;
    QString toolFolder; // folder of pg_restore; empty: found on PATH
};

// A value for a libpq connection string, in single quotes with quotes and
// backslashes escaped, so that no value can add keywords of its own.
QString kzQuotedConnValue(const QString &value);

// Runs a PostgreSQL client tool ("pg_dump", "pg_restore") on the target's
// database: found in `target.toolFolder` or on PATH, given the connection as
// one quoted --dbname string, the password only through the child's
// PGPASSWORD, and never a shell. A failure raises KzError with `errorPrefix`
// and the tool's own message.
void kzRunPgTool(const KzPgRestoreTarget &target, const QString &toolName, const QStringList &arguments,
                 const QString &errorPrefix);

// Restores `target.database` from a custom-format dump ("pg_dump -Fc") with
// pg_restore, in one transaction: objects of the dump are dropped and created
// again; on any error nothing changes and KzError carries the tool's message.
// With `listFile` only the entries it lists run (--use-list), and no
// privileges. Other sessions on the database should be ended first.
void RestoreDatabase(const KzPgRestoreTarget &target, const QString &backupFile, const QString &listFile = QString());
// The table of contents of a custom-format dump (pg_restore --list), read
// without connecting; KzError with the tool's message when it cannot be read.
QString kzPgRestoreList(const KzPgRestoreTarget &target, const QString &backupFile);
// The rows a custom-format dump holds for one table of schema public, as
// pg_restore writes them (a COPY block), read without connecting; KzError
// with the tool's message when the file cannot be read.
QString kzPgRestoreTableData(const KzPgRestoreTarget &target, const QString &backupFile, const QString &table);
// The same for several tables in one reading of the file.
QString kzPgRestoreTablesData(const KzPgRestoreTarget &target, const QString &backupFile, const QStringList &tables);
