// Set-up shared by the server benchmarks that drive a KzAppServer of their
// own on the throwaway PostgreSQL cluster.
#pragma once

#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/testsupport/TestDatabases.h"
#include "common/types/KzError.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace kzbench {

// A fresh database with the system's tables, the admin password given and a
// small catalogued read, "Bench_Small", that every server bench calls; the
// bench's own statements run after it. False (and said why) when it failed.
inline bool prepareServerDatabase(const TestPgServer &pg, const QString &dbName, const char *password,
                                  const QStringList &extraStatements = {})
{
    try {
        kzCreateDatabase(TKzDBType::ADO, pg.connectionString(dbName), QString::fromLatin1(password));
        TKzDataBase db(KzDialect::PostgreSQL);
        db.ConnectDB(pg.connectionString(dbName));
        db.exec(
            QStringLiteral("insert into SQLText (QueryName, SQLText, AccessText) values ('Bench_Small', "
                           "'select Lookup_ID, FieldName, FieldValue from Lookup where FieldName = ''Department''', "
                           "'select Lookup_ID, FieldName, FieldValue from Lookup where FieldName = ''Department''')"));
        for (const QString &statement : extraStatements)
            db.exec(statement);
        return true;
    } catch (const KzError &e) {
        std::fprintf(stderr, "cannot prepare the database: %s\n", e.message().toUtf8().constData());
        return false;
    }
}

// The process's resident memory in MB, 0 when it cannot be read.
inline double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromLatin1(status.readAll());
    const auto m = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(text);
    return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : 0;
}

} // namespace kzbench
