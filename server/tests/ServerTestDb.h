#pragma once

#include "common/engine/TKzDBType.h"
#include "common/settings/KzServerConfig.h"
#include "common/testsupport/TestDatabases.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QVariantList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class TKzDataBase;
class TKzPoolerManager;

// The message of the KzError the call throws, empty when it throws none.
QString messageOf(const std::function<void()> &call);
// A fresh record key (upper-case GUID without braces).
QString newId();

// A server's data folder and database for one test: a fresh main database of
// either kind made by kzCreateDatabase, with two more operators besides the
// built-in system user: "u2" of a group whose only right is to maintain the
// lookup lists (rcBaseData), and the forbidden "u3". PostgreSQL databases are dropped at the end.
class ServerTestDb
{
public:
    static constexpr const char *kSystemPassword = "sys-Pass1";
    static constexpr const char *kGroup2 = "6B1E6C52-3C1B-4F0B-9E55-2E7A11A0B002";
    static constexpr const char *kUser2 = "0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4E02";
    static constexpr const char *kOperator2 = "0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4F02";
    static constexpr const char *kUser2Password = "u2-pass";
    static constexpr const char *kUser3 = "0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4E03";
    static constexpr const char *kUser3Password = "u3-pass";

    explicit ServerTestDb(TKzDBType type, int poolSize = 2);
    // A PostgreSQL database on the given cluster instead of the shared one.
    ServerTestDb(int poolSize, const TestPgServer &cluster);
    ~ServerTestDb();

    TKzDBType type() const { return m_type; }
    const QString &dataFolder() const { return m_dataFolder; }
    const KzServerConfig &config() const { return m_config; }
    QString connStr() const;

    std::unique_ptr<TKzPoolerManager> pooler(int timeoutMs = 30000) const;

    // Plain statements beside the server's own connections (fixtures, checks).
    void exec(const QString &sql, const QVariantList &binds = {}) const;
    qint64 count(const QString &sql, const QVariantList &binds = {}) const;
    QString text(const QString &sql, const QVariantList &binds = {}) const;
    // The positional placeholder n of this kind.
    QString p(int n) const;

    // A query of the test's own in table SQLText (before the first engine connects).
    void addQuery(const QString &name, const QString &sql) const;

private:
    ServerTestDb(TKzDBType type, int poolSize, const TestPgServer &cluster);
    // Runs `work` on a connection to the database (see exec).
    void onSession(const std::function<void(TKzDataBase &)> &work) const;
    static void addServerTestOperators(TKzDataBase &db);

    TKzDBType m_type;
    QTemporaryDir m_dir;
    QString m_dataFolder;
    QString m_pgName;
    TestPgServer m_pg;
    KzServerConfig m_config;
    mutable QMutex m_sessionLock;
    mutable std::unique_ptr<TKzDataBase> m_session;
};

// A single-user main database with the system password only (no further
// operators) at `path`: a copy of one the creator made once for the run.
void kzCopyServerSqliteFile(const QString &path);

class ServerKindTest : public ::testing::TestWithParam<TKzDBType>
{
protected:
    void SetUp() override
    {
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    }
};

std::string serverKindName(const ::testing::TestParamInfo<TKzDBType> &info);

#define KZ_SERVER_KINDS(Suite)                                                                                         \
    INSTANTIATE_TEST_SUITE_P(Kinds, Suite, ::testing::Values(TKzDBType::ADO, TKzDBType::Jet), serverKindName)
