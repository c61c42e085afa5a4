#pragma once

// Main databases a benchmark fills once per run with generated rows: the
// embedded default in a temporary folder and, when the PostgreSQL test
// cluster is there, a database of its own on it (dropped at the end), each
// with an engine in this process connected to it.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDBType.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/testsupport/TestDatabases.h"

namespace kzbench {

// "select COLUMNS" over the integers i = 1..count, rows kept by `where`, in
// the dialect of `type`.
inline QString series(TKzDBType type, int count, const QString &columns, const QString &where = QStringLiteral("1=1"))
{
    if (type == TKzDBType::Jet)
        return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
                              " select %2 from n where %3")
            .arg(count)
            .arg(columns, where);
    return QStringLiteral("select %2 from generate_series(1, %1) as n(i) where %3").arg(count).arg(columns, where);
}

// The text key PREFIX-nnnnnnnn of the integer expression `number`.
inline QString key(TKzDBType type, const char *prefix, const QString &number)
{
    if (type == TKzDBType::Jet)
        return QStringLiteral("printf('%1-%08d', %2)").arg(QLatin1String(prefix), number);
    return QStringLiteral("'%1-' || lpad((%2)::text, 8, '0')").arg(QLatin1String(prefix), number);
}

struct FilledDatabase
{
    TKzDBType type = TKzDBType::Jet;
    QString connStr;
    QString pgName; // empty for the embedded default
    std::unique_ptr<TKzRemoteObject> engine;
};

class FilledDatabases
{
public:
    // `pgPrefix` names the PostgreSQL database; `fill` gives the statements
    // that fill a database of the kind; `analyze` refreshes PostgreSQL's
    // statistics afterwards.
    FilledDatabases(QString pgPrefix, std::function<QStringList(TKzDBType)> fill, bool analyze = false)
        : m_pgPrefix(std::move(pgPrefix)), m_fill(std::move(fill)), m_analyze(analyze)
    {
    }
    ~FilledDatabases()
    {
        for (auto &[type, db] : m_databases) {
            if (!db)
                continue;
            db->engine.reset();
            if (!db->pgName.isEmpty())
                TestPgServer::fromEnvironment().dropDatabase(db->pgName);
        }
    }
    FilledDatabases(const FilledDatabases &) = delete;
    FilledDatabases &operator=(const FilledDatabases &) = delete;

    // The database of the kind, made and filled on first use; nullptr for
    // PostgreSQL without the test cluster. Failures raise KzError.
    FilledDatabase *get(TKzDBType type)
    {
        auto &slot = m_databases[type];
        if (slot)
            return slot.get();
        auto db = std::make_unique<FilledDatabase>();
        db->type = type;
        if (type == TKzDBType::Jet) {
            db->connStr = m_dir.filePath(QStringLiteral("KzData.kz"));
            kzCreateDatabase(type, db->connStr, QString());
        } else {
            if (!TestPgServer::available())
                return nullptr;
            const TestPgServer server = TestPgServer::fromEnvironment();
            db->pgName = server.createDatabase(m_pgPrefix);
            db->connStr = server.connectionString(db->pgName);
            kzCreateDatabase(type, db->connStr, QStringLiteral("Kz-bench-Passw0rd"));
        }
        db->engine = std::make_unique<TKzRemoteObject>();
        db->engine->setDataBaseType(type);
        db->engine->ConnectDB(db->connStr);
        for (const QString &sql : m_fill(type))
            db->engine->ExecSQL(sql + QStringLiteral("\ngo"));
        if (m_analyze && type == TKzDBType::ADO)
            db->engine->ExecSQL(QStringLiteral("analyze\ngo"));
        slot = std::move(db);
        return slot.get();
    }

private:
    QString m_pgPrefix;
    std::function<QStringList(TKzDBType)> m_fill;
    bool m_analyze;
    QTemporaryDir m_dir;
    std::map<TKzDBType, std::unique_ptr<FilledDatabase>> m_databases;
};

} // namespace kzbench
