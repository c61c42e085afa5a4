#pragma once

#include <QString>

// Where a PostgreSQL database is restored to. The password reaches the restore
// tool through its environment only, never its command line.
struct KzPgRestoreTarget
{
    QString host;       // empty: the local socket
    int port = 0;       // 0: the default port
    QString user;       // empty: the operating-system account
    QString password;   // empty: none (peer or socket authentication)
    QString database;
    QString toolFolder; // folder of pg_restore; empty: found on PATH
};

// Restores `target.database` from a custom-format dump ("pg_dump -Fc") with
// pg_restore, in one transaction: objects of the dump are dropped and created
// again; on any error nothing changes and KzError carries the tool's message.
// Other sessions on the database should be ended first.
void RestoreDatabase(const KzPgRestoreTarget &target, const QString &backupFile);
