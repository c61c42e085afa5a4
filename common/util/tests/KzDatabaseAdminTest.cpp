/*
 * Tests the database restore against a real PostgreSQL server. The fixture gives each test its own
 * database and temporary folder; a test fills a table, dumps it with pg_dump, changes the rows,
 * calls the restore and reads the rows back. Changing the rows after the dump is what makes the
 * outcome visible: the old rows prove a restore, the changed ones prove that nothing was touched.
 */
#include "common/util/KzDatabaseAdmin.h"
#include "common/testsupport/TestDatabases.h"
#include "common/types/KzError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace {

class KzRestoreDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once but TearDown still runs, which is why TearDown tests the
        // database name before dropping.
        if (!TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        m_server = TestPgServer::fromEnvironment();
        // Stored before the folder is checked, so that the database is dropped even if that
        // assertion ends the setup.
        m_database = m_server.createDatabase(QStringLiteral("kz_restore"));
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        if (!m_database.isEmpty())
            m_server.dropDatabase(m_database);
    }

    // Runs statements and returns the first column of the last result, one text per row.
    QStringList sql(const QString &statements)
    {
        // Opened and closed within each call, so the fixture holds no session on the database
        // while the restore or the drop runs.
        PGconn *conn = PQconnectdb(m_server.connectionString(m_database).toUtf8().constData());
        EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
        // PQexec runs several statements in one string as a single transaction and returns only
        // the last result, so a query whose rows matter has to come last.
        PGresult *result = PQexec(conn, statements.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQerrorMessage(conn);
        QStringList rows;
        // Statements that return no rows, such as an insert, give an empty list.
        if (status == PGRES_TUPLES_OK) {
            for (int i = 0; i < PQntuples(result); ++i)
                rows << QString::fromUtf8(PQgetvalue(result, i, 0));
        }
        PQclear(result);
        PQfinish(conn);
        return rows;
    }

    QString dump()
    {
        // The name is fixed, so a second dump within one test would overwrite the first.
        const QString file = m_dir.filePath(QStringLiteral("backup.dump"));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // pg_dump reads the password from this variable; it would otherwise have to ask for it,
        // and the process has no one to answer.
        environment.insert(QStringLiteral("PGPASSWORD"), m_server.password);
        process.setProcessEnvironment(environment);
        process.start(QDir(m_server.binDir).filePath(QStringLiteral("pg_dump")),
                      {QStringLiteral("-Fc"), QStringLiteral("-h"), m_server.host, QStringLiteral("-p"),
                       QString::number(m_server.port), QStringLiteral("-U"), m_server.user, QStringLiteral("-f"), file,
                       m_database});
        // Waits up to 60 seconds. These checks record a failure without stopping, so the path is
        // returned even when the dump failed.
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return file;
    }

    KzPgRestoreTarget target() const
    {
        // Built anew on each call, so a test can spoil one field without affecting its other
        // targets.
        KzPgRestoreTarget t;
        t.host = m_server.host;
        t.port = m_server.port;
        t.user = m_server.user;
        t.password = m_server.password;
        t.database = m_database;
        t.toolFolder = m_server.binDir;
        return t;
    }

    TestPgServer m_server;
    QString m_database;
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(KzRestoreDatabaseTest, RestoresTheDumpedRows)
{
    sql(QStringLiteral("create table customer (id varchar(36) primary key, name text);"
                       "insert into customer values ('A', '北京客户'), ('B', 'second');"));
    const QString backup = dump();
    // One row changed, one deleted and one added: the restore has to undo all three kinds of
    // change, and merely adding the dumped rows would leave C behind.
    sql(QStringLiteral("update customer set name = 'changed' where id = 'A';"
                       "delete from customer where id = 'B';"
                       "insert into customer values ('C', 'after the backup');"));

    RestoreDatabase(target(), backup);
    EXPECT_EQ(sql(QStringLiteral("select id || '=' || name from customer order by id")),
              (QStringList{QStringLiteral("A=北京客户"), QStringLiteral("B=second")}));
}

TEST_F(KzRestoreDatabaseTest, FailuresRaiseAndChangeNothing)
{
    sql(QStringLiteral("create table customer (id varchar(36) primary key, name text);"
                       "insert into customer values ('A', 'kept');"));
    const QString goodBackup = dump();
    // Sets the live row apart from the dumped one: finding 'kept' at the end would mean that some
    // case had applied the backup.
    sql(QStringLiteral("update customer set name = 'current' where id = 'A';"));

    QFile damaged(m_dir.filePath(QStringLiteral("damaged.dump")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Starts with the signature of pg_dump's custom format, so the first bytes look right and the
    // damage shows only further on.
    damaged.write("PGDMP this is not a real archive");
    damaged.close();

    KzPgRestoreTarget wrongPassword = target();
    wrongPassword.password = QStringLiteral("not-the-password-123");
    KzPgRestoreTarget injected = target();
    // The quote would end a quoted value in a libpq connection string and make host a setting of
    // its own if the name were put there unescaped. Taken as a plain name, it matches no database.
    injected.database = m_database + QStringLiteral("' host='nowhere");
    KzPgRestoreTarget noDatabase = target();
    noDatabase.database.clear();
    KzPgRestoreTarget noTool = target();
    // The temporary folder holds only the dump files, so the restore tool cannot be found there.
    noTool.toolFolder = m_dir.path();

    // Each case breaks one thing, either the file or one field of the target, so a failure points
    // to a single cause.
    const struct
    {
        KzPgRestoreTarget target;
        QString file;
    } cases[] = {
        {target(), damaged.fileName()}, {target(), m_dir.filePath(QStringLiteral("missing.dump"))},
        {wrongPassword, goodBackup},    {injected, goodBackup},
        {noDatabase, goodBackup},       {noTool, goodBackup},
    };
    for (const auto &c : cases) {
        try {
            RestoreDatabase(c.target, c.file);
            ADD_FAILURE() << "restore succeeded for " << c.target.database.toStdString() << " " << c.file.toStdString();
        } catch (const KzError &error) {
            // Only KzError is caught; another exception type fails the test. The message must
            // carry the fixed prefix and neither the wrong password nor the real one, as it may be
            // shown or logged.
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("恢复数据库失败：")));
            EXPECT_FALSE(error.message().contains(QStringLiteral("not-the-password-123")));
            EXPECT_FALSE(error.message().contains(m_server.password));
        }
    }
    // Checked once after all the cases, since each of them must leave the row as it was.
    EXPECT_EQ(sql(QStringLiteral("select name from customer")), QStringList{QStringLiteral("current")});
}
