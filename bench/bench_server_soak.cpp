// Server memory after a soak: KzAppServer with a pool of 16 engines serves
// many clients in rounds (each connects, logs in, makes catalogued reads on
// whichever engine the pool lends, and leaves), then rests. Prints its
// resident memory cold (started, no engine yet), after the first call and
// after the soak has settled, and the growth beside its goal: the pooled
// engines share one copy of the query texts, so their number should not show.
// Run beside a PostgreSQL cluster (it starts one when none is given):
//   build/bench/bench_server_soak
// Settings (environment): KZ_SOAK_CLIENTS (48), KZ_SOAK_ROUNDS (6),
// KZ_SOAK_CALLS (10 per client and round), KZ_SOAK_POOLSIZE (16),
// KZ_SOAK_SERVER (another KzAppServer program, to compare two builds).

#include "common/engine/TKzDataBase.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/testsupport/TestDatabases.h"
#include "common/types/KzError.h"

#include "bench/bench_roads_support.h"
#include "bench/bench_server_database.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

const kzbench::Goal kGoals[] = {
    {"growth after the soak", kzbench::GoalDirection::AtMost, 15, "MB"},
};

// Catalogued reads (added to the database's catalogue): a quick one, and
// one that holds its engine a moment, so that the calls of many clients
// overlap and the pool lends all its engines; each engine loads the texts.
const char *const kReads[] = {"Bench_Small", "Bench_Held"};

std::atomic<qint64> g_errors{0};

// The sessions on the database other than the one asking: the server's engines.
qint64 serverSessions(const TestPgServer &pg, const QString &dbName)
{
    try {
        TKzDataBase db(KzDialect::PostgreSQL);
        db.ConnectDB(pg.connectionString(dbName));
        const KzDataPacket rows = db.query(QStringLiteral("select count(*) from pg_stat_activity "
                                                          "where datname = current_database() "
                                                          "and pid <> pg_backend_pid()"));
        return rows.rows.isEmpty() ? 0 : rows.rows.first().value(0).toLongLong();
    } catch (const KzError &e) {
        std::fprintf(stderr, "cannot count the server's sessions: %s\n", e.message().toUtf8().constData());
        return -1;
    }
}

void clientRound(quint16 port, int client, int calls, const char *password)
{
    try {
        const auto connection = kzbench::connectClient(port, QStringLiteral("SOAK-%1").arg(client), password);
        for (int i = 0; i < calls; ++i)
            for (const char *query : kReads)
                connection->GetData(QString::fromLatin1(query), QVariant(), QVariant(), QString(), QVariant());
        connection->Close();
    } catch (const KzError &e) {
        if (++g_errors < 5)
            std::fprintf(stderr, "client %d failed: %s\n", client, e.message().toUtf8().constData());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!TestPgServer::available())
        return kzbench::underPostgres(argc, argv);
    const int clients = kzbench::envInt("KZ_SOAK_CLIENTS", 48);
    const int rounds = kzbench::envInt("KZ_SOAK_ROUNDS", 6);
    const int calls = kzbench::envInt("KZ_SOAK_CALLS", 10);
    const int poolSize = kzbench::envInt("KZ_SOAK_POOLSIZE", 16);
    const TestPgServer pg = TestPgServer::fromEnvironment();
    const QString dbName = pg.createDatabase(QStringLiteral("kz_soak"));
    const char *password = "soak-Pass1";
    if (!kzbench::prepareServerDatabase(
            pg, dbName, password,
            {QStringLiteral("insert into SQLText (QueryName, SQLText, AccessText) values "
                            "('Bench_Held', 'select 1 as One from (select pg_sleep(0.02)) held', "
                            "'select 1 as One')")}))
        return 1;

    double cold = 0, first = 0, settled = 0;
    qint64 engines = 0;
    {
        kzbench::AppServer server;
        // Room for every client to arrive at once before it proves its user.
        server.start(pg, dbName, 4 * clients + 16, QString::fromLocal8Bit(qgetenv("KZ_SOAK_SERVER")), poolSize);
        const qint64 pid = server.process.processId();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        cold = kzbench::residentMegabytes(pid);
        clientRound(server.port, -1, 1, password);
        first = kzbench::residentMegabytes(pid);
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::thread> threads;
            for (int c = 0; c < clients; ++c)
                threads.emplace_back(clientRound, server.port, c, calls, password);
            for (auto &t : threads)
                t.join();
        }
        // The server hands freed heap back after a quiet while.
        std::this_thread::sleep_for(std::chrono::seconds(8));
        settled = kzbench::residentMegabytes(pid);
        engines = serverSessions(pg, dbName);
    }
    pg.dropDatabase(dbName);

    const kzbench::Goal &goal = kzbench::goalOf(kGoals, "growth after the soak");
    kzbench::Conditions conditions;
    conditions.loadMatters = false; // memory: no other process changes it
    const double growth = settled - cold;
    std::printf("KzAppServer soak: PoolSize %d, %d rounds of %d clients, %d calls each\n", poolSize, rounds, clients,
                calls);
    std::printf("  resident memory: cold %.1f MB, after the first call %.1f MB, after the soak %.1f MB\n", cold, first,
                settled);
    std::printf("  growth after the soak: %.1f MB (%s): %s\n", growth, kzbench::goalText(goal).c_str(),
                kzbench::verdictText(kzbench::verdictOf(goal, growth, conditions)));
    std::printf("  pooled engines (the server's database sessions) after the soak: %lld\n",
                static_cast<long long>(engines));
    std::printf("  errors: %lld\n", static_cast<long long>(g_errors.load()));
    std::printf("  %s\n", kzLoadAverageText().c_str());
    return g_errors.load() == 0 ? 0 : 1;
}
