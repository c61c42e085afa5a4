/*
 * Makes a fresh server database for a test and gives the test a connection of its own beside the
 * server's. The constructors meet in the private one, which fills the server settings and copies a
 * prepared template, either as a PostgreSQL database or as a SQLite file in the temporary data
 * folder. Statements from exec, count and text all pass through onSession, which picks or reopens
 * the connection. The pooler and the settings handed out refer to the same database, so the
 * ServerTestDb object has to outlive whatever server uses it.
 */
#include "server/tests/ServerTestDb.h"

#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/PasswordHash.h"
#include "common/engine/TKzDataBase.h"
#include "common/schema/KzSchema.h"
#include "server/TKzPoolerManager.h"

#include "common/types/KzError.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace {

// Both added operators carry this department key; addServerTestOperators inserts no department row
// for it.
const char *kDepartment = "5E0C1A47-2B8D-4F3A-9C61-7D2E4B9F0A13";

std::unique_ptr<TKzDataBase> open(TKzDBType type, const QString &conn)
{
    auto db = std::make_unique<TKzDataBase>(type == TKzDBType::ADO ? KzDialect::PostgreSQL : KzDialect::SQLite);
    db->ConnectDB(conn);
    return db;
}

} // namespace

// Only KzError is turned into text; another exception passes through and fails the test. A KzError
// with an empty message can't be told from a call that succeeded.
QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const KzError &e) {
        return e.message();
    }
    return QString();
}

// Qt writes the hex digits in lower case, so toUpper brings the key to the form of the fixed keys
// in ServerTestDb.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Becomes the last part of the test name, as in Kinds/SystemLogGuard.SomeTest/SQLite; GoogleTest
// accepts only letters, digits and underscores there.
std::string serverKindName(const ::testing::TestParamInfo<TKzDBType> &info)
{
    return info.param == TKzDBType::ADO ? "PostgreSQL" : "SQLite";
}

// The environment is read for PostgreSQL only; a SQLite test gets a default TestPgServer that is
// stored but not used.
ServerTestDb::ServerTestDb(TKzDBType type, int poolSize)
    : ServerTestDb(type, poolSize, type == TKzDBType::ADO ? TestPgServer::fromEnvironment() : TestPgServer())
{
}

ServerTestDb::ServerTestDb(int poolSize, const TestPgServer &cluster) : ServerTestDb(TKzDBType::ADO, poolSize, cluster)
{
}

ServerTestDb::ServerTestDb(TKzDBType type, int poolSize, const TestPgServer &cluster) : m_type(type), m_pg(cluster)
{
    // Must be set before connStr() is called below, since the SQLite path is built from it.
    m_dataFolder = m_dir.path();
    QHash<QString, QString> values{{"PoolSize", QString::number(poolSize)}, {"Protocol", "TCP"}};
    // The two operators are part of the template each test copies: added per
    // test they cost a connection and five statements every time.
    const QString key = QString::fromLatin1(kSystemPassword) + QStringLiteral("|operators");
    if (type == TKzDBType::ADO) {
        const TestPgServer &pg = m_pg;
        m_pgName = pg.createDatabaseFromTemplate(QStringLiteral("kz_server"), key, [](const QString &where) {
            kzCreateDatabase(TKzDBType::ADO, where, QString::fromLatin1(kSystemPassword));
            TKzDataBase db(KzDialect::PostgreSQL);
            db.ConnectDB(where);
            addServerTestOperators(db);
        });
        // Host and port travel as one value: host "localhost" and port 5433 give "localhost:5433".
        values.insert("ServerName", QStringLiteral("%1:%2").arg(pg.host).arg(pg.port));
        values.insert("DBName", m_pgName);
        values.insert("UserName", pg.user);
        values.insert("DBPassword", pg.password);
    }
    m_config = KzServerConfig::fromValues(values);
    // The file is copied to the very path the server's pooler will look up, so the server finds a
    // finished database there.
    if (type != TKzDBType::ADO)
        kzCopyTestSqliteTemplate(connStr(), key, [](const QString &where) {
            kzCreateDatabase(TKzDBType::Jet, where, QString::fromLatin1(kSystemPassword));
            TKzDataBase db(KzDialect::SQLite);
            db.ConnectDB(where);
            addServerTestOperators(db);
        });
}

// Runs while a template is being built, so its fixed keys are inserted once and then copied into
// each test's database.
void ServerTestDb::addServerTestOperators(TKzDataBase &db)
{
    const auto p = [&db](int n) { return db.placeholder(n); };
    const QString insertUser =
        QStringLiteral("insert into Users (User_ID, User_Name, Department) values (%1, %2, %3)").arg(p(1), p(2), p(3));
    const QString insertOperator =
        QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, User_ID, Right_Module_ID, "
                       "Right_UserRight_PassWord, Right_UserRight_IsForbid) values (%1, %2, %3, %4, %5)")
            .arg(p(1), p(2), p(3), p(4), p(5));
    db.BeginTrans();
    db.exec(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name, Right_Module_IsSystem) "
                           "values (%1, %2, 0)")
                .arg(p(1), p(2)),
            {kGroup2, QStringLiteral("销售组")});
    // The group maintains the lookup lists: the tests write Lookup rows of
    // their own kinds as any data.
    db.exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                           "Right_Group_RightType) select %1, %2, Right_Class_ID, 16 from Right_Class "
                           "where Right_Class_Name = 'rcBaseData'")
                .arg(QLatin1String("'RG-2-BASEDATA'"), QStringLiteral("'%1'").arg(QLatin1String(kGroup2))));
    db.exec(insertUser, {kUser2, QStringLiteral("张三"), kDepartment});
    // The last value is Right_UserRight_IsForbid: 0 lets this operator in, while the second one
    // below gets 1.
    db.exec(insertOperator, {kOperator2, kUser2, kGroup2, kzHashPassword(kUser2Password), 0});
    db.exec(insertUser, {kUser3, QStringLiteral("李四"), kDepartment});
    db.exec(
        insertOperator,
        {QStringLiteral("0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4F03"), kUser3, kGroup2, kzHashPassword(kUser3Password), 1});
    db.CommitTrans();
}

void kzCopyServerSqliteFile(const QString &path)
{
    // The key is the password alone, without the "|operators" suffix of the constructor's key.
    // With equal keys the two kinds of template would be mixed up, and a copy could hold operators
    // it shouldn't.
    kzCopyTestSqliteTemplate(path, QString::fromLatin1(ServerTestDb::kSystemPassword), [](const QString &where) {
        kzCreateDatabase(TKzDBType::Jet, where, QString::fromLatin1(ServerTestDb::kSystemPassword));
    });
}

ServerTestDb::~ServerTestDb()
{
    // The kept session goes first, because PostgreSQL by default refuses to drop a database that
    // still has connections.
    m_session.reset();
    if (!m_pgName.isEmpty()) {
        // An exception leaving a destructor would end the whole test program, so a failed drop is
        // swallowed and the database stays behind.
        try {
            m_pg.dropDatabase(m_pgName);
        } catch (...) {
        }
    }
}

QString ServerTestDb::connStr() const
{
    if (m_type == TKzDBType::Jet)
        return QFileInfo(TKzPoolerManager::embeddedDatabasePath(m_dataFolder)).absoluteFilePath();
    return kzServerPgConnectionString(m_config);
}

// Each call builds a new pooler owned by the caller.
std::unique_ptr<TKzPoolerManager> ServerTestDb::pooler(int timeoutMs) const
{
    return std::make_unique<TKzPoolerManager>(m_config, m_dataFolder, timeoutMs);
}

QString ServerTestDb::p(int n) const
{
    // Numbered placeholders let one value be used twice: addQuery's "(%1, %2, %2)" becomes "($1,
    // $2, $2)" or "(?1, ?2, ?2)" with two binds.
    return m_type == TKzDBType::ADO ? QStringLiteral("$%1").arg(n) : QStringLiteral("?%1").arg(n);
}

// For PostgreSQL the lock is held while `work` runs, so `work` must not call exec, count or text
// on the same object: the mutex isn't recursive and would deadlock.
void ServerTestDb::onSession(const std::function<void(TKzDataBase &)> &work) const
{
    if (m_type != TKzDBType::ADO) {
        // A file is opened afresh each time, so that the server under test
        // may replace it in between.
        work(*open(m_type, connStr()));
        return;
    }
    // A PostgreSQL session is kept between calls (a fresh one costs the
    // server more than most statements); one ended from outside (a
    // terminated backend, a restarted cluster) ran nothing and is opened again.
    QMutexLocker locker(&m_sessionLock);
    if (!m_session || !m_session->isConnected())
        m_session = open(m_type, connStr());
    try {
        work(*m_session);
        return;
    } catch (const KzError &) {
        // If the connection is still up, the statement itself failed and the caller gets the
        // error. Otherwise `work` runs a second time on a new session, and an error from that run
        // goes out.
        if (m_session->isConnected())
            throw;
    }
    m_session = open(m_type, connStr());
    work(*m_session);
}

void ServerTestDb::exec(const QString &sql, const QVariantList &binds) const
{
    onSession([&](TKzDataBase &db) { db.exec(sql, binds); });
}

// Reads the first column of the first row. No row, a null and a non-numeric value all give 0.
qint64 ServerTestDb::count(const QString &sql, const QVariantList &binds) const
{
    KzDataPacket packet;
    onSession([&](TKzDataBase &db) { packet = db.query(sql, binds); });
    return packet.rows.isEmpty() ? 0 : packet.rows.first().value(0).toLongLong();
}

// An empty result can mean no row, a null or an empty text.
QString ServerTestDb::text(const QString &sql, const QVariantList &binds) const
{
    KzDataPacket packet;
    onSession([&](TKzDataBase &db) { packet = db.query(sql, binds); });
    return packet.rows.isEmpty() ? QString() : packet.rows.first().value(0).toString();
}

void ServerTestDb::addQuery(const QString &name, const QString &sql) const
{
    exec(QStringLiteral("insert into SQLText (QueryName, SQLText, AccessText) values (%1, %2, %2)").arg(p(1), p(2)),
         {name, sql});
}
