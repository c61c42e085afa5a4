/*
 * Builds a throwaway PostgreSQL cluster by running initdb and pg_ctl as child processes, and keeps
 * its folder, port and login in members that the later pg_ctl calls rely on. The constructor has
 * to go in order: folder, ownership, password file, initdb, then start, since each step uses what
 * the ones before left on disk. When the tests run as root both programs run as postgres through
 * runuser, so what root creates is first handed to that account. A program that fails makes run()
 * throw with its output; only the destructor swallows that.
 */
#include "server/tests/PrivatePgCluster.h"

#include "common/testsupport/ServerProgramSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// The cluster's files belong to "postgres" when the tests run as root (the
// server refuses to run as root), otherwise to the user running them.
bool asPostgres()
{
    return ::geteuid() == 0;
}

// Only root may give a file away, so for other users this returns at once and the files stay
// theirs.
void giveToPostgres(const QString &path)
{
    if (!asPostgres())
        return;
    if (const passwd *pw = ::getpwnam("postgres")) [[maybe_unused]]
        const int rc = ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid);
}

void run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    // The child inherits the working directory, and postgres may have no access to the one the
    // tests started in.
    p.setWorkingDirectory(QStringLiteral("/"));
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (asPostgres())
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program}
                    + arguments);
    else
        p.start(program, arguments);
    // waitForFinished is also false when the program could not be started, so a missing binary
    // ends here too.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(
            (program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll())).toStdString());
}

} // namespace

PrivatePgCluster::PrivatePgCluster()
{
    const TestPgServer shared = TestPgServer::fromEnvironment();
    if (shared.binDir.isEmpty())
        throw std::runtime_error("KZ_TEST_PG_BIN is not set");
    m_root = QDir::temp().filePath(QStringLiteral("kz-pg-own-%1-%2")
                                       .arg(QCoreApplication::applicationPid())
                                       .arg(QRandomGenerator::global()->generate()));
    QDir().mkpath(m_root);
    QFile::setPermissions(m_root,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
    giveToPostgres(m_root);
    m_data = m_root + QStringLiteral("/data");
    const QString pwFile = m_root + QStringLiteral("/pw");
    m_server.host = QStringLiteral("127.0.0.1");
    m_server.user = asPostgres() ? QStringLiteral("postgres") : qEnvironmentVariable("USER", shared.user);
    m_server.password = QStringLiteral("own-%1").arg(QRandomGenerator::global()->generate());
    m_server.binDir = shared.binDir;
    {
        // The inner scope closes the file, which flushes the password before initdb, another
        // process, reads it.
        QFile pw(pwFile);
        if (!pw.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the password file");
        pw.write(m_server.password.toUtf8() + '\n');
    }
    giveToPostgres(pwFile);
    run(shared.binDir + QStringLiteral("/initdb"),
        {QStringLiteral("-D"), m_data, QStringLiteral("-U"), m_server.user, QStringLiteral("--pwfile=") + pwFile,
         QStringLiteral("-A"), QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
         QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")});
    // A port found free can be taken before the server binds it, so a failed start tries a new
    // one: four starts at most (attempt 0 to 3), then the last error goes to the caller.
    for (int attempt = 0;; ++attempt) {
        m_server.port = kzFreeLoopbackPort(); // kept over restart()
        try {
            pgCtl({QStringLiteral("-o"),
                   QStringLiteral("-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories=%2 "
                                  "-c fsync=off -c max_connections=50")
                       .arg(m_server.port)
                       .arg(m_root),
                   QStringLiteral("start")});
            break;
        } catch (const std::runtime_error &) {
            if (attempt >= 3)
                throw;
        }
    }
}

PrivatePgCluster::~PrivatePgCluster()
{
    // Immediate mode skips the shutdown checkpoint, as the files are deleted next. No exception
    // may leave a destructor.
    try {
        pgCtl({QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("stop")});
    } catch (...) {
    }
    QDir(m_root).removeRecursively();
}

void PrivatePgCluster::restart()
{
    // restart keeps the options of the last start.
    pgCtl({QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("restart")});
}

void PrivatePgCluster::pgCtl(const QStringList &arguments)
{
    // -w makes pg_ctl wait until the server is up or down. With -l the server writes to a file
    // instead of the pipe run() reads.
    run(m_server.binDir + QStringLiteral("/pg_ctl"),
        QStringList{QStringLiteral("-D"), m_data, QStringLiteral("-w"), QStringLiteral("-l"),
                    m_root + QStringLiteral("/server.log")}
            + arguments);
}
