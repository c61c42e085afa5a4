#pragma once

// What the road benchmarks share: a KzAppServer of their own on loopback in
// front of a database of the throwaway PostgreSQL cluster, a client logged in
// to it, a plain libpq connection beside it, the median of the pairs, and the
// start of the run again under scripts/with-postgres.sh. Include it in one
// file of a program only.

#include "bench/bench_machine.h"
#include "bench/bench_verdict.h"

#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/settings/KzSecretBox.h"
#include "common/settings/KzServerConfig.h"
#include "common/testsupport/BuildPaths.h"
#include "common/testsupport/ServerProgramSupport.h"
#include "common/testsupport/TestDatabases.h"
#include "common/types/KzVariant.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace kzbench {

// The servers a run started and has not stopped yet: a run that fails stops
// them before it ends, from whichever thread found the failure.
class StartedServers
{
public:
    static void add(qint64 pid)
    {
        std::lock_guard lock(mutex());
        pids().push_back(pid);
    }
    static void remove(qint64 pid)
    {
        std::lock_guard lock(mutex());
        std::erase(pids(), pid);
    }
    // Asks each to stop, and kills what is still there after ten seconds.
    static void stopAll()
    {
        std::lock_guard lock(mutex());
        for (qint64 pid : pids())
            ::kill(pid_t(pid), SIGTERM);
        for (int waited = 0; waited < 100 && std::any_of(pids().begin(), pids().end(), running); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (qint64 pid : pids())
            if (running(pid))
                ::kill(pid_t(pid), SIGKILL);
        pids().clear();
    }

private:
    // Still running, and not yet reaped or a zombie of ours.
    static bool running(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<qint64> &pids()
    {
        static std::vector<qint64> list;
        return list;
    }
};

[[noreturn]] inline void fail(const char *program, const QString &what)
{
    std::fprintf(stderr, "%s: %s\n", program, what.toUtf8().constData());
    std::fflush(stderr);
    StartedServers::stopAll();
    std::fflush(stdout);
    // Threads of the run may still be at work: end without unwinding them.
    std::_Exit(1);
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

inline QString selfPath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

// The server's default number of connections from one address.
constexpr int kServerPerAddressCap = 64;

// A KzAppServer on a free loopback port, serving `dbName` over TCP, stopped
// when this goes. `program` overrides the server built beside the benchmark.
struct AppServer
{
    QTemporaryDir data;
    QTemporaryDir runtime;
    QProcess process;
    quint16 port = 0;

    // `poolSize` 64 by default: as many pooled engines as the busiest figure
    // has clients, as pgbench there has connections, so a call never queues
    // for an engine. All clients come from loopback: beyond the server's
    // per-address cap (64) the cap is raised to `maxConnections`, in these
    // settings only.
    void start(const TestPgServer &pg, const QString &dbName, int maxConnections, const QString &program = QString(),
               int poolSize = 64)
    {
        const QString configFile = QDir(data.path()).filePath(QStringLiteral("ServerConfig.kz"));
        const KzSecretBox box =
            KzSecretBox::openOrCreate(QDir(data.path()).filePath(QStringLiteral("ServerConfig.key")));
        QList<QPair<QString, QString>> settings{{"PoolSize", QString::number(poolSize)},
                                                {"Protocol", "TCP"},
                                                {"MaxConnections", QString::number(maxConnections)},
                                                {"ServerName", QStringLiteral("%1:%2").arg(pg.host).arg(pg.port)},
                                                {"DBName", dbName},
                                                {"UserName", pg.user},
                                                {"DBPassword", pg.password}};
        if (maxConnections > kServerPerAddressCap)
            settings.append({"MaxConnectionsPerAddress", QString::number(maxConnections)});
        for (const auto &[name, value] : settings)
            KzServerConfig::store(configFile, name, value, &box);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const KzServerStart started = kzStartListeningServer(
            process,
            [&](quint16 free) {
                port = free;
                KzServerConfig::store(configFile, QStringLiteral("Port"), QString::number(port), &box);
            },
            [&] {
                process.start(program.isEmpty() ? kzAppServerPath() : program, {"--daemon", "--data-dir", data.path()});
            });
        if (process.processId() > 0)
            StartedServers::add(process.processId());
        if (!started.listening)
            fail("bench", QStringLiteral("KzAppServer did not start"));
    }

    ~AppServer()
    {
        StartedServers::remove(process.processId());
        process.terminate();
        process.waitForFinished(20000);
    }
};

// A client of the server, logged in as `userId` (the system user by default).
inline std::unique_ptr<TSocketConnection> connectClient(quint16 port, const QString &clientId, const char *password,
                                                        const QString &userId = QString(kzSystemUserId))
{
    auto client = std::make_unique<TSocketConnection>();
    client->setAddress(QStringLiteral("127.0.0.1"));
    client->setPort(port);
    client->setServerName(QStringLiteral("KzAppServer.KzServer"));
    client->Open();
    client->Login(clientId);
    if (!client->VerifyUser(userId, QString::fromLatin1(password)))
        fail("bench", QStringLiteral("the server refused the password"));
    return client;
}

// The plain side's libpq connection, its session set as the engine's are.
inline PGconn *plainConnection(const TestPgServer &pg, const QString &dbName)
{
    PGconn *c = PQconnectdb(pg.connectionString(dbName).toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK)
        fail("bench", QString::fromUtf8(PQerrorMessage(c)));
    // As the engine's sessions run: without just-in-time compilation.
    PQclear(PQexec(c, "set jit = off"));
    return c;
}

// The plain side's processor time around `work`: this thread's and that of
// the PostgreSQL backend serving `plain`, in microseconds.
template <class Work>
double plainCpuUs(PGconn *plain, Work &&work)
{
    const pid_t backend = pid_t(PQbackendPID(plain));
    const double before = threadCpuSeconds() + kzProcessCpuSeconds(backend);
    work();
    return (threadCpuSeconds() + kzProcessCpuSeconds(backend) - before) * 1e6;
}

// Starts the run again beside a throwaway PostgreSQL cluster.
inline int underPostgres(int argc, char **argv)
{
    const QByteArray script = kzSourcePath(QStringLiteral("scripts/with-postgres.sh")).toLocal8Bit();
    std::vector<char *> args{const_cast<char *>("bash"), const_cast<char *>(script.constData())};
    const QByteArray self = selfPath().toLocal8Bit();
    args.push_back(const_cast<char *>(self.constData()));
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("bash", args.data());
    std::perror("cannot run scripts/with-postgres.sh");
    return 1;
}

} // namespace kzbench
