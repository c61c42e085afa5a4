// Whole-program load run of KzAppServer: many clients doing small GetData
// calls over TCP for a while, next to pgbench -S on the same database.
// Run beside a PostgreSQL cluster:
//   scripts/with-postgres.sh build/bench/bench_server_load
// Settings (environment): KZ_LOAD_CLIENTS (64), KZ_LOAD_SECONDS (30),
// KZ_LOAD_POOLSIZE (32). Prints calls per second, the server's processor
// time per call, errors, the pgbench figure, the machine's load average and
// the server's resident memory after the run. No figure is asserted. Beyond
// 64 clients the server's per-address cap is raised in its settings.

#include "common/engine/TKzDataBase.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/testsupport/TestDatabases.h"
#include "common/types/KzError.h"

#include "bench/bench_roads_support.h"
#include "bench/bench_server_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing cluster is a skip with exit code 0, so a script that runs this bench sees no
    // failure.
    if (!TestPgServer::available()) {
        std::puts("bench_server_load: no PostgreSQL cluster (run through scripts/with-postgres.sh); skipped");
        return 0;
    }
    const int clients = kzbench::envInt("KZ_LOAD_CLIENTS", 64);
    const int seconds = kzbench::envInt("KZ_LOAD_SECONDS", 30);
    const int poolSize = kzbench::envInt("KZ_LOAD_POOLSIZE", 32);
    const TestPgServer pg = TestPgServer::fromEnvironment();
    const QString dbName = pg.createDatabase(QStringLiteral("kz_load"));
    const char *password = "load-Pass1";

    if (!kzbench::prepareServerDatabase(pg, dbName, password))
        return 1;

    auto server = std::make_unique<kzbench::AppServer>();
    server->start(pg, dbName, clients + 16, QString(), poolSize);
    const quint16 port = server->port;

    std::atomic<bool> stop{false};
    std::atomic<qint64> calls{0};
    std::atomic<qint64> errors{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            // An exception leaving a std::thread would end the whole program, so a client that
            // cannot connect or log in is counted and reported while the others go on.
            try {
                TSocketConnection client;
                client.setAddress(QStringLiteral("127.0.0.1"));
                client.setPort(port);
                client.setServerName(QStringLiteral("KzAppServer.KzServer"));
                client.Open();
                client.Login(QStringLiteral("LOAD-%1").arg(c));
                if (!client.VerifyUser(QString(kzSystemUserId), QString::fromLatin1(password)))
                    throw KzError(QStringLiteral("password refused"));
                while (!stop) {
                    // A failed call is counted and the client goes on with the next, so one error
                    // does not thin out the load.
                    try {
                        client.GetData(QStringLiteral("Bench_Small"), QVariant(), QVariant(), QString(), QVariant());
                        ++calls;
                    } catch (const KzError &e) {
                        // The count is shared by all clients and raised before the test, so at
                        // most four messages are printed here while every failure is counted.
                        if (++errors < 5)
                            std::fprintf(stderr, "call failed: %s\n", e.message().toUtf8().constData());
                    }
                }
                client.Close();
            } catch (const KzError &e) {
                ++errors;
                std::fprintf(stderr, "client %d failed: %s\n", c, e.message().toUtf8().constData());
            }
        });
    }
    QElapsedTimer timer;
    timer.start();
    // Taken before and after the wait, so that the server's start-up work stays out of the time
    // per call.
    const double cpuBefore = kzProcessCpuSeconds(pid_t(server->process.processId()));
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpu = kzProcessCpuSeconds(pid_t(server->process.processId())) - cpuBefore;
    stop = true;
    for (auto &t : threads)
        t.join();
    // Read after the joins, because calls still under way when stop was set are counted too; the
    // rate divides by this time, not by the seconds asked for.
    const double elapsed = double(timer.elapsed()) / 1000.0;
    // Must come before the server is let go: the figure is read from /proc by process id, and
    // would be 0 once the process is gone.
    const double rssMegabytes = kzbench::residentMegabytes(server->process.processId());
    // Let go before pgbench, so the two do not compete for the machine, and before dropDatabase,
    // because PostgreSQL refuses to drop a database with open sessions.
    server.reset();

    // The plain tool on the same database, same client count and duration.
    QString pgbenchTps = QStringLiteral("not run");
    const QString pgbench = QDir(pg.binDir).filePath(QStringLiteral("pgbench"));
    if (QFile::exists(pgbench)) {
        QProcessEnvironment pgEnv = QProcessEnvironment::systemEnvironment();
        pgEnv.insert(QStringLiteral("PGPASSWORD"), pg.password);
        const QStringList conn{"-h", pg.host, "-p", QString::number(pg.port), "-U", pg.user};
        QProcess init;
        init.setProcessEnvironment(pgEnv);
        // Creates pgbench's own tables in the bench database, which the -S run then reads; scale 1
        // means 100,000 account rows.
        init.start(pgbench, QStringList{"-i", "-q", "-s", "1"} + conn + QStringList{dbName});
        init.waitForFinished(120000);
        QProcess run;
        run.setProcessEnvironment(pgEnv);
        run.start(pgbench,
                  QStringList{"-S", "-c", QString::number(clients), "-j", "8", "-T", QString::number(seconds)} + conn
                      + QStringList{dbName});
        // waitForFinished gives up after 30 seconds by default, as long as a default run, so the
        // limit follows the duration: 30 seconds give 90,000 ms.
        run.waitForFinished((seconds + 60) * 1000);
        const QString out = QString::fromUtf8(run.readAllStandardOutput());
        const auto m = QRegularExpression(QStringLiteral("tps = ([0-9.]+)")).match(out);
        // A question mark means pgbench was found but gave no figure; "not run" means it was not
        // found.
        pgbenchTps = m.hasMatch() ? m.captured(1) : QStringLiteral("?");
    }
    pg.dropDatabase(dbName);

    std::printf("KzAppServer load: %d clients, %.1f s, PoolSize %d\n", clients, elapsed, poolSize);
    std::printf("  GetData calls: %lld (%.0f per second), errors: %lld\n", static_cast<long long>(calls.load()),
                double(calls.load()) / elapsed, static_cast<long long>(errors.load()));
    // Seconds per call times a million: 3 s over 20,000 calls is 150 us. Without any call the
    // figure is 0, not a division by zero.
    std::printf("  server CPU per call: %.0f us\n", calls.load() > 0 ? cpu / double(calls.load()) * 1e6 : 0.0);
    std::printf("  pgbench -S -c %d: %s tps\n", clients, pgbenchTps.toUtf8().constData());
    std::printf("  %s\n", kzLoadAverageText().c_str());
    std::printf("  server resident memory after the run: %.1f MB\n", rssMegabytes);
    // The figures are printed either way; a single failed call or client makes the exit code 1.
    return errors.load() == 0 ? 0 : 1;
}
