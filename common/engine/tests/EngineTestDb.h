#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "common/engine/TKzDBType.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/testsupport/TestDatabases.h"

// A database of one kind for one test: a fresh main database made by
// kzCreateDatabase (copied from one made once per run of the schema), or an
// empty one. PostgreSQL databases are dropped at the end.
class EngineTestDb
{
public:
    enum Content { Empty, Fresh };

    EngineTestDb(TKzDBType type, Content content);
    ~EngineTestDb();

    TKzDBType type() const { return m_type; }
    const QString &connStr() const { return m_connStr; }
    // A connected engine on this database.
    std::unique_ptr<TKzRemoteObject> connect() const;

    // Runs SQL through a plain connection of its own, apart from every engine
    // (fixtures and checks).
    void exec(const QString &sql) const;
    qint64 count(const QString &sql) const; // the first column of the first row

private:
    // Runs `work` on the plain connection. A PostgreSQL session is kept
    // between calls (a new one costs the server more than most checks); one
    // that a test ended is opened again. An SQLite file is opened afresh each
    // time, so that nothing of it stays open while the code under test works.
    template <typename Work>
    auto withPlainConnection(const Work &work) const;

    TKzDBType m_type;
    QString m_connStr;
    QString m_pgName;
    QTemporaryDir m_dir;
    mutable std::unique_ptr<TKzDataBase> m_pgSession;
};

// Test suites parametrised over the two kinds; PostgreSQL cases skip without
// the test cluster.
class EngineKindTest : public ::testing::TestWithParam<TKzDBType>
{
protected:
    void SetUp() override
    {
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    }
};

// A fresh main database of the parameter's kind and an engine connected to it.
class FreshEngineTest : public EngineKindTest
{
protected:
    void SetUp() override
    {
        EngineKindTest::SetUp();
        if (IsSkipped())
            return;
        db = std::make_unique<EngineTestDb>(GetParam(), EngineTestDb::Fresh);
        beforeConnect();
        ro = db->connect();
    }
    // Fixture rows that the connect must already see.
    virtual void beforeConnect() {}

    std::unique_ptr<EngineTestDb> db;
    std::unique_ptr<TKzRemoteObject> ro;
};

std::string engineKindName(const ::testing::TestParamInfo<TKzDBType> &info);

#define KZ_ENGINE_KINDS(Suite)                                                                                         \
    INSTANTIATE_TEST_SUITE_P(Kinds, Suite, ::testing::Values(TKzDBType::ADO, TKzDBType::Jet), engineKindName)
