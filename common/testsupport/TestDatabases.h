#pragma once

#include <QString>
#include <QTemporaryDir>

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
    void dropDatabase(const QString &name) const;
    // libpq keyword/value connection string for a database of this server.
    QString connectionString(const QString &database) const;
};

// Skips the calling test when no PostgreSQL cluster is configured. CI always
// runs through scripts/test.sh, which starts one, so these never skip there.
#define KZ_REQUIRE_POSTGRES()                                                          \
    do {                                                                               \
        if (!TestPgServer::available())                                                \
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/test.sh)"; \
    } while (0)
