#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>

// The throwaway PostgreSQL cluster that scripts/with-postgres.sh starts.
struct TestPgServer
{
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString binDir;

    // Empty when the tests run without the cluster (plain ctest outside the script).
    static bool available();
    static TestPgServer fromEnvironment();

    // A new, empty database with a unique name; returns its name.
    QString createDatabase(const QString &prefix = QStringLiteral("kz_test")) const;
    // A new database holding what `build` puts into an empty one. The build
    // runs once per cluster, key and set of compiled resources, into a template
    // that later calls copy (a fresh schema with its seeds takes seconds, a copy
    // a fraction of that). The key names what `build` depends on beyond the
    // resources (the database kind's password, say).
    QString createDatabaseFromTemplate(const QString &prefix, const QString &key,
                                       const std::function<void(const QString &connStr)> &build) const;
    void dropDatabase(const QString &name) const;
    // libpq keyword/value connection string for a database of this server.
    QString connectionString(const QString &database) const;
};

// Makes `path` a copy of an SQLite file that `build` made once per key and set
// of compiled resources: once per run of scripts/with-postgres.sh (its
// KZ_TEST_RUN_DIR), else once per test process. The copy is readable and
// writable by its owner only.
void kzCopyTestSqliteTemplate(const QString &path, const QString &key,
                              const std::function<void(const QString &path)> &build);

// Skips the calling test when no PostgreSQL cluster is configured. CI always
// runs through scripts/test.sh, which starts one, so these never skip there.
#define KZ_REQUIRE_POSTGRES()                                                                                          \
    do {                                                                                                               \
        if (!TestPgServer::available())                                                                                \
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/test.sh)";                                \
    } while (0)
