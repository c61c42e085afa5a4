#include "common/testsupport/TestDatabases.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QThread>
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

// One connection to the maintenance database per process and cluster, kept
// for the process's life: a test that copies and drops a database would
// otherwise start (and the server fork, authenticate and tear down) a backend
// for each of those commands.
class KzTestAdminLink
{
public:
    ~KzTestAdminLink()
    {
        if (m_conn)
            PQfinish(m_conn);
    }

    // Runs `sql` on the kept connection (made anew if the server ended it);
    // false with the server's message in `error` when it fails.
    bool run(const TestPgServer &s, const QString &sql, QString *error)
    {
        QMutexLocker locker(&m_lock);
        if (!connect(s, error))
            return false;
        PGresult *r = PQexec(m_conn, sql.toUtf8().constData());
        if (PQstatus(m_conn) != CONNECTION_OK) {
            // The connection died between commands (a restarted cluster): one
            // more try on a new one; a command refused by the server is not retried.
            PQfinish(m_conn);
            m_conn = nullptr;
            PQclear(r);
            if (!connect(s, error))
                return false;
            r = PQexec(m_conn, sql.toUtf8().constData());
        }
        const ExecStatusType status = PQresultStatus(r);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok && error)
            *error = QString::fromUtf8(PQerrorMessage(m_conn));
        PQclear(r);
        return ok;
    }

    // Whether the cluster has a database of that name, asked of the catalogue
    // rather than by connecting to it (a connection to a template makes every
    // copy of it taken meanwhile fail as "being accessed by other users").
    bool databaseExists(const TestPgServer &s, const QString &name)
    {
        QMutexLocker locker(&m_lock);
        QString error;
        if (!connect(s, &error))
            throw std::runtime_error("cannot reach the test cluster: " + error.toStdString());
        const QByteArray value = name.toUtf8();
        const char *values[] = {value.constData()};
        PGresult *r = PQexecParams(m_conn, "select 1 from pg_database where datname = $1", 1, nullptr, values, nullptr,
                                   nullptr, 0);
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        const bool found = ok && PQntuples(r) > 0;
        if (!ok)
            error = QString::fromUtf8(PQerrorMessage(m_conn));
        PQclear(r);
        if (!ok)
            throw std::runtime_error("cannot read the test cluster's databases: " + error.toStdString());
        return found;
    }

private:
    bool connect(const TestPgServer &s, QString *error)
    {
        const QByteArray conn = s.connectionString(QStringLiteral("postgres")).toUtf8();
        if (m_conn && m_connStr == conn && PQstatus(m_conn) == CONNECTION_OK)
            return true;
        if (m_conn)
            PQfinish(m_conn);
        m_connStr = conn;
        m_conn = PQconnectdb(conn.constData());
        PQsetNoticeProcessor(
            m_conn, [](void *, const char *) {}, nullptr);
        if (PQstatus(m_conn) == CONNECTION_OK)
            return true;
        if (error)
            *error = QString::fromUtf8(PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        return false;
    }

    QMutex m_lock;
    QByteArray m_connStr;
    PGconn *m_conn = nullptr;
};

KzTestAdminLink &kzTestAdminLink()
{
    static KzTestAdminLink link;
    return link;
}

void runAdminCommand(const TestPgServer &s, const QString &sql)
{
    QString error;
    if (!kzTestAdminLink().run(s, sql, &error))
        throw std::runtime_error("test cluster refused '" + sql.toStdString() + "': " + error.toStdString());
}

bool tryAdminCommand(const TestPgServer &s, const QString &sql, QString *error)
{
    return kzTestAdminLink().run(s, sql, error);
}

// Fingerprint of everything that shapes a fresh database, so that a template
// is reused only while the compiled resources are unchanged.
QString resourceFingerprint()
{
    static const QString fingerprint = [] {
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (const char *folder : {":/kz/schema", ":/kz/schema/seeds", ":/kz/catalogue", ":/kz/uitexts"}) {
            QDir dir(QString::fromLatin1(folder));
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
                QFile f(dir.filePath(name));
                if (f.open(QIODevice::ReadOnly)) {
                    h.addData(name.toUtf8());
                    h.addData(f.readAll());
                }
            }
        }
        return QString::fromLatin1(h.result().toHex().left(12));
    }();
    return fingerprint;
}

QString keyHash(const QString &key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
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

QString TestPgServer::createDatabaseFromTemplate(const QString &prefix, const QString &key,
                                                 const std::function<void(const QString &connStr)> &build) const
{
    // The prefix names the fixture, and with it what `build` does: two fixtures
    // that happen to pass the same key get templates of their own.
    const QString templ = QStringLiteral("kz_tmpl_%1_%2_%3")
                              .arg(resourceFingerprint(), keyHash(prefix + QLatin1Char('|') + key))
                              .arg(port);
    {
        // One builder per template across the test processes of the run.
        QLockFile lock(QDir::temp().filePath(templ + QStringLiteral(".lock")));
        lock.setStaleLockTime(0);
        lock.lock();
        if (!kzTestAdminLink().databaseExists(*this, templ)) {
            // Built under another name and renamed when whole, so that a build
            // that failed half-way is never copied.
            const QString work = templ + QStringLiteral("_wip");
            runAdminCommand(*this, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(work));
            runAdminCommand(*this, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(work));
            build(connectionString(work));
            runAdminCommand(*this, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(work, templ));
        }
    }
    static QAtomicInt counter;
    const QString name = QStringLiteral("%1_%2_%3_%4")
                             .arg(prefix)
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter.fetchAndAddRelaxed(1))
                             .arg(QRandomGenerator::global()->bounded(1000000));
    // Two copies of one template at the same moment collide ("being accessed
    // by other users"); the next try a moment later succeeds.
    QString error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (tryAdminCommand(*this, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(name, templ),
                            &error))
            return name;
        QThread::msleep(50 + QRandomGenerator::global()->bounded(50));
    }
    throw std::runtime_error("cannot copy the test template: " + error.toStdString());
}

void kzCopyTestSqliteTemplate(const QString &path, const QString &key,
                              const std::function<void(const QString &path)> &build)
{
    QString source;
    const QString runDir = qEnvironmentVariable("KZ_TEST_RUN_DIR");
    if (!runDir.isEmpty()) {
        // One builder per template across the test processes of the run (each
        // test is a process of its own: a template per process would be built
        // for every test).
        // The key means what it says within one test program only.
        const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        source = QDir(runDir).filePath(
            QStringLiteral("sqlite_%1_%2.kz").arg(resourceFingerprint(), keyHash(program + QLatin1Char('|') + key)));
        QLockFile lock(source + QStringLiteral(".lock"));
        lock.setStaleLockTime(0);
        lock.lock();
        if (!QFile::exists(source)) {
            // Built under another name and renamed when whole, so that a build
            // that failed half-way is never copied.
            const QString work = source + QStringLiteral(".wip");
            QFile::remove(work);
            build(work);
            if (!QFile::rename(work, source))
                throw std::runtime_error("cannot keep the SQLite test template " + source.toStdString());
        }
    } else {
        static QMutex mutex;
        static QTemporaryDir dir;
        static QHash<QString, QString> made;
        QMutexLocker locker(&mutex);
        source = made.value(key);
        if (source.isEmpty()) {
            source = dir.filePath(QStringLiteral("template_%1.kz").arg(made.size()));
            build(source);
            made.insert(key, source);
        }
    }
    QFile::remove(path);
    if (!QFile::copy(source, path))
        throw std::runtime_error("cannot copy the SQLite test template to " + path.toStdString());
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}
