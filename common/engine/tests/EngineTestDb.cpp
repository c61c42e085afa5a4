/*
 * Gives each test a database of its own and removes the PostgreSQL one afterwards. The constructor
 * prepares either a database made by kzCreateDatabase or an empty one and keeps its connection
 * string, from which connect() opens full engine sessions. exec and count bypass the engine
 * through withPlainConnection, which opens SQLite anew for each call but keeps one PostgreSQL
 * session for later calls.
 */
#include "EngineTestDb.h"

#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"

namespace {

const char kPassword[] = "Kz-test-Passw0rd";

} // namespace

// The result becomes part of the test's name, where googletest accepts only letters, digits and
// underscores.
std::string engineKindName(const ::testing::TestParamInfo<TKzDBType> &info)
{
    return info.param == TKzDBType::ADO ? "PostgreSQL" : "SQLite";
}

EngineTestDb::EngineTestDb(TKzDBType type, Content content) : m_type(type)
{
    if (type == TKzDBType::ADO) {
        const TestPgServer s = TestPgServer::fromEnvironment();
        if (content == Fresh) {
            m_pgName = s.createDatabaseFromTemplate(
                QStringLiteral("kz_engine"), QString::fromLatin1(kPassword), [](const QString &connStr) {
                    kzCreateDatabase(TKzDBType::ADO, connStr, QString::fromLatin1(kPassword));
                });
        } else {
            m_pgName = s.createDatabase(QStringLiteral("kz_engine"));
        }
        m_connStr = s.connectionString(m_pgName);
    } else {
        m_connStr = m_dir.filePath(QStringLiteral("KzData.kz"));
        if (content == Fresh) {
            kzCopyTestSqliteTemplate(m_connStr, QString(),
                                     [](const QString &path) { kzCreateDatabase(TKzDBType::Jet, path, QString()); });
        } else {
            TKzDataBase db(KzDialect::SQLite);
            db.ConnectDB(m_connStr, nullptr, true);
        }
    }
}

EngineTestDb::~EngineTestDb()
{
    m_pgSession.reset(); // before the drop, which would otherwise end it by force
    // The name stays empty for SQLite, so only a PostgreSQL database is dropped. An exception
    // leaving a destructor would end the whole test program, hence the catch that swallows
    // everything.
    if (!m_pgName.isEmpty()) {
        try {
            TestPgServer::fromEnvironment().dropDatabase(m_pgName);
        } catch (...) {
        }
    }
}

std::unique_ptr<TKzRemoteObject> EngineTestDb::connect() const
{
    auto ro = std::make_unique<TKzRemoteObject>();
    ro->setDataBaseType(m_type);
    ro->ConnectDB(m_connStr);
    return ro;
}

template <typename Work>
auto EngineTestDb::withPlainConnection(const Work &work) const
{
    if (m_type != TKzDBType::ADO) {
        // This connection closes on return, so work must hand back a value that does not refer to
        // db.
        TKzDataBase db(KzDialect::SQLite);
        db.ConnectDB(m_connStr);
        return work(db);
    }
    const auto connect = [this] {
        m_pgSession = std::make_unique<TKzDataBase>(KzDialect::PostgreSQL);
        m_pgSession->ConnectDB(m_connStr);
    };
    if (!m_pgSession || !m_pgSession->isConnected())
        connect();
    try {
        return work(*m_pgSession);
    } catch (const KzError &) {
        // A session ended from outside ran nothing: the statement goes again
        // on a new one. A statement the server refused stays refused.
        if (m_pgSession->isConnected())
            throw;
    }
    // The second attempt stands outside the try block, so a statement is repeated once at most and
    // a further error reaches the caller.
    connect();
    return work(*m_pgSession);
}

void EngineTestDb::exec(const QString &sql) const
{
    withPlainConnection([&](TKzDataBase &db) { db.exec(sql); });
}

qint64 EngineTestDb::count(const QString &sql) const
{
    const KzDataPacket p = withPlainConnection([&](TKzDataBase &db) { return db.query(sql); });
    // With -1 a query without rows cannot be mistaken for a count of 0.
    if (p.rows.isEmpty())
        return -1;
    return p.rows.first().at(0).toLongLong();
}
