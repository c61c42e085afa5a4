/*
 * Gives customer tests a database of their own, PostgreSQL or SQLite, and runs customer list
 * requests on it through a connected engine. The constructor takes the database from a template,
 * passing kzCreateDatabase as the callback that builds one, and then connects. The PostgreSQL name
 * it keeps tells the destructor that there is a server database to drop. custIds goes through run
 * and reduces the packet to sorted IDs.
 */
#include "CustomerTestDb.h"

#include <algorithm>

#include "common/engine/KzDatabaseCreator.h"
#include "common/testsupport/TestDatabases.h"

CustomerTestDb::CustomerTestDb(TKzDBType type) : m_type(type)
{
    QString connStr;
    if (type == TKzDBType::ADO) {
        const TestPgServer server = TestPgServer::fromEnvironment();
        const QString password = QStringLiteral("Kz-test-Passw0rd");
        m_pgName =
            server.createDatabaseFromTemplate(QStringLiteral("kz_customers"), password,
                                              [&](const QString &where) { kzCreateDatabase(type, where, password); });
        connStr = server.connectionString(m_pgName);
    } else {
        connStr = m_dir.filePath(QStringLiteral("KzData.kz"));
        kzCopyTestSqliteTemplate(connStr, QString(),
                                 [&](const QString &where) { kzCreateDatabase(type, where, QString()); });
    }
    m_engine = std::make_unique<TKzRemoteObject>();
    m_engine->setDataBaseType(type);
    m_engine->ConnectDB(connStr);
}

CustomerTestDb::~CustomerTestDb()
{
    // The engine goes first, because PostgreSQL normally refuses to drop a database that still has
    // a connection.
    m_engine.reset();
    if (!m_pgName.isEmpty()) {
        try {
            TestPgServer::fromEnvironment().dropDatabase(m_pgName);
        } catch (...) {
        }
    }
}

void CustomerTestDb::exec(const QStringList &statements)
{
    for (const QString &sql : statements)
        m_engine->ExecSQL(sql + QStringLiteral("\ngo"));
}

KzDataPacket CustomerTestDb::run(const KzCustomerListRequest &request)
{
    return m_engine->GetData(request.QueryName, request.Params, request.ParamValues, request.CustomParams,
                             QVariant(request.CustomParamValues));
}

QStringList CustomerTestDb::custIds(const KzCustomerListRequest &request)
{
    const KzDataPacket packet = run(request);
    const int id = packet.fieldIndex(QStringLiteral("Cust_ID"));
    QStringList ids;
    for (const KzRow &row : packet.rows)
        ids << row.at(id).toString();
    // Sorted as text, so expected lists need not follow the row order of either database.
    std::sort(ids.begin(), ids.end());
    return ids;
}

void CustomerDbKindTest::SetUp()
{
    // A skip raised in SetUp keeps the test body from running, so no connection is tried.
    if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
}

std::string customerDbKindName(const ::testing::TestParamInfo<TKzDBType> &info)
{
    return info.param == TKzDBType::ADO ? "PostgreSQL" : "SQLite";
}
