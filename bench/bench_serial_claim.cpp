// Numbered saves under the series lock: clients over TCP each save new
// customers, every number claimed inside the save's unit of work (lock the
// series, read the highest number, check it is free, insert, commit), on one
// PostgreSQL database holding 1,000 or 100,000 customers, through one or two
// application servers. The series lock makes the saves of the whole
// installation one after another, so saves per second is what the lock's
// hold time allows; it should not depend on how many customers exist.
//
// Beside it, by libpq on the same database: the highest-number read as it was
// written before (a whole-table max over the number's text) against the
// read the claim makes now, at both sizes.
//
// Run: scripts/with-postgres.sh build/bench/bench_serial_claim
// (KZ_CLAIM_SECONDS: seconds per figure, default 3; KZ_CLAIM_CLIENTS: 16;
// KZ_CLAIM_PAIRS: 3.) One server and two servers alternate, pair after pair,
// so that a change in the machine's load meets both; each pair and the
// medians are printed, with the load. Nothing is asserted.

#include <QCoreApplication>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "ClientTestSupport.h"
#include "NumberedSaves.h"
#include "bench/bench_machine.h"
#include "bench/bench_verdict.h"
#include "client/core/KzTcpRoad.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "common/testsupport/TestDatabases.h"
#include "common/types/KzError.h"

namespace {

using Clock = std::chrono::steady_clock;

int envInt(const char *name, int fallback)
{
    const char *v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Saves per second of `clients` clients spread over the servers' ports.
double savesPerSecond(const std::vector<quint16> &ports, int clients, double seconds)
{
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::atomic<long> saves{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            try {
                auto connection = kzConnectTestClient(ports[size_t(c) % ports.size()], 120000);
                KzTcpRoad road(*connection, [] { throw KzError(QStringLiteral("connection lost")); });
                if (!road.VerifyUser(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
                    throw KzError(QStringLiteral("password refused"));
                while (!go)
                    std::this_thread::yield();
                while (!stop) {
                    kzSaveNumberedCustomer(road);
                    ++saves;
                }
            } catch (const KzError &e) {
                std::fprintf(stderr, "bench_serial_claim: %s\n", e.message().toUtf8().constData());
                ++failures;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // connections made
    const auto start = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    const long counted = saves.load();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    for (std::thread &t : threads)
        t.join();
    if (failures)
        std::fprintf(stderr, "bench_serial_claim: %d clients failed\n", failures.load());
    return counted / elapsed;
}

// Median milliseconds of a statement by libpq, `runs` times.
double plainMs(PGconn *conn, const char *sql, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        PGresult *r = PQexec(conn, sql);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            std::fprintf(stderr, "bench_serial_claim: %s\n", PQresultErrorMessage(r));
        PQclear(r);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

const char *const kBeforeRead =
    "select max(Cust_SerialNO) from Customers where lower(substr(Cust_SerialNO, 1, 2)) = 'kh' "
    "and length(Cust_SerialNO) = 10 and right(Cust_SerialNO, 8) ~ '^[0-9]+$' and right(Cust_SerialNO, 8) < '99999999'";
const char *const kNowRead =
    "select Cust_SerialNO from Customers where lower(Cust_SerialNO) > 'kh' and lower(Cust_SerialNO) < 'kh99999999' "
    "and (case when lower(substr(Cust_SerialNO, 1, 2)) = 'kh' and length(Cust_SerialNO) = 10 "
    "and right(Cust_SerialNO, 8) ~ '^[0-9]+$' and right(Cust_SerialNO, 8) < '99999999' then 1 else 0 end) = 1 "
    "order by lower(Cust_SerialNO) desc limit 1";

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!TestPgServer::available()) {
        std::fprintf(stderr, "bench_serial_claim: run it under scripts/with-postgres.sh\n");
        return 1;
    }
    const double seconds = envInt("KZ_CLAIM_SECONDS", 3);
    const int clients = envInt("KZ_CLAIM_CLIENTS", 16);
    const int pairs = std::max(1, envInt("KZ_CLAIM_PAIRS", 3));
    std::printf("%-12s %-8s %12s   (%d clients, %.0f s each, %s)\n", "customers", "servers", "saves/s", clients,
                seconds, kzLoadAverageText().c_str());
    for (const int rows : {1000, 100000}) {
        TestAppServer first(TKzDBType::ADO, TestAppServer::Transport::Tcp, clients);
        first.db().exec(QStringLiteral("insert into Customers (Cust_ID, Cust_SerialNO, Cust_Name) "
                                       "select md5(g::text), 'KH' || lpad(g::text, 8, '0'), 'C' || g "
                                       "from generate_series(1, %1) g")
                            .arg(rows));
        first.db().exec(QStringLiteral("analyze Customers"));
        PGconn *plain =
            PQconnectdb(TestPgServer::fromEnvironment().connectionString(first.db().name()).toUtf8().constData());
        const double before = plainMs(plain, kBeforeRead, 15);
        const double now = plainMs(plain, kNowRead, 15);
        PQfinish(plain);
        std::printf("%-12d highest-number read by libpq: before %.3f ms, now %.3f ms\n", rows, before, now);
        TestAppServer second(first, clients);
        std::vector<double> one, two;
        for (int pair = 0; pair < pairs; ++pair) {
            // Which side goes first changes from pair to pair.
            const bool oneFirst = pair % 2 == 0;
            if (oneFirst)
                one.push_back(savesPerSecond({first.port()}, clients, seconds));
            two.push_back(savesPerSecond({first.port(), second.port()}, clients, seconds));
            if (!oneFirst)
                one.push_back(savesPerSecond({first.port()}, clients, seconds));
            std::printf("%-12d pair %d: one server %.1f, two servers %.1f saves/s   (%s)\n", rows, pair + 1, one.back(),
                        two.back(), kzLoadAverageText().c_str());
        }
        std::printf("%-12d %-8d %12.1f\n", rows, 1, kzbench::medianOf(one));
        std::printf("%-12d %-8d %12.1f   (medians of %d pairs; two / one %.2f)\n", rows, 2, kzbench::medianOf(two),
                    pairs, kzbench::medianOf(one) > 0 ? kzbench::medianOf(two) / kzbench::medianOf(one) : 0.0);
    }
    return 0;
}
