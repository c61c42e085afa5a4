#include "common/testsupport/TestDatabases.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <libpq-fe.h>
#include <stdexcept>

namespace {

QString quoteConnValue(const QString &v)
{
    QString out = v;
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + out + u'\'';
}

void runAdminCommand(const TestPgServer &s, const QString &sql)
{
    const QByteArray conn = s.connectionString(QStringLiteral("postgres")).toUtf8();
    PGconn *c = PQconnectdb(conn.constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string err = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot reach the test cluster: " + err);
    }
    PGresult *r = PQexec(c, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    const std::string err = PQerrorMessage(c);
    PQclear(r);
    PQfinish(c);
    if (!ok)
        throw std::runtime_error("test cluster refused '" + sql.toStdString() + "': " + err);
}

} // namespace

bool TestPgServer::available()
{
    return !qEnvironmentVariableIsEmpty("KZ_TEST_PG_PORT");
}

TestPgServer TestPgServer::fromEnvironment()
{
    TestPgServer s;
    s.host = qEnvironmentVariable("KZ_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariableIntValue("KZ_TEST_PG_PORT");
    s.user = qEnvironmentVariable("KZ_TEST_PG_USER");
    s.password = qEnvironmentVariable("KZ_TEST_PG_PASSWORD");
    s.binDir = qEnvironmentVariable("KZ_TEST_PG_BIN");
    return s;
}

QString TestPgServer::connectionString(const QString &database) const
{
    return QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5 connect_timeout=10")
        .arg(quoteConnValue(host))
        .arg(port)
        .arg(quoteConnValue(user), quoteConnValue(password), quoteConnValue(database));
}

QString TestPgServer::createDatabase(const QString &prefix) const
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("%1_%2_%3_%4")
                             .arg(prefix)
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter.fetchAndAddRelaxed(1))
                             .arg(QRandomGenerator::global()->bounded(1000000));
    runAdminCommand(*this, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
    return name;
}

void TestPgServer::dropDatabase(const QString &name) const
{
    runAdminCommand(*this, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}
