// GetData of 10,000 rows over the UDP road and over the TCP road on loopback,
// in the same run, against one in-process server on one SQLite database. The
// ratio of the two figures shows what the acknowledged datagrams cost
// compared with the TCP stream.
#include "client/core/UDPConnection.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/protocol/SocketConnection.h"
#include "common/protocol/SocketDispatcher.h"
#include "common/schema/KzSchema.h"
#include "common/settings/KzServerConfig.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "server/TKzPoolerManager.h"
#include "server/TKzServer.h"
#include "server/TUDPServerConnection.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// The database is created with this password and both clients log in with it, so the three uses
// have to agree.
const char *kPassword = "bench-Pass1";

// Both servers and both clients, ready for requests once the constructor returns. Members are
// destroyed in reverse order of declaration, so the clients go before the servers, the servers
// before the pool they refer to, and the folder with the database last. Keep that order when
// adding a member.
struct Setup
{
    QTemporaryDir dir;
    std::unique_ptr<TKzPoolerManager> pool;
    std::unique_ptr<TSocketDispatcher> tcp;
    std::unique_ptr<TUDPServerConnection> udp;
    std::unique_ptr<TSocketConnection> tcpClient;
    std::unique_ptr<TUDPConnection> udpClient;

    Setup()
    {
        const QString file = QDir(dir.path()).filePath(QStringLiteral("KzData.kz"));
        kzCreateDatabase(TKzDBType::Jet, file, QString::fromLatin1(kPassword));
        TKzDataBase db(KzDialect::SQLite);
        db.ConnectDB(file);
        // The FieldName 'BenchRow' is what both benchmarks ask for. The random part adds 32 hex
        // characters that differ from row to row and from run to run, but both roads read the same
        // stored rows.
        db.exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) "
                               "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) "
                               "select 'BENCH-' || i, 'BenchRow', 'value ' || i, 'entry text of row ' || i || ' ' || "
                               "hex(randomblob(16)) from n"));
        pool = std::make_unique<TKzPoolerManager>(
            KzServerConfig::fromValues({{QStringLiteral("PoolSize"), QStringLiteral("2")}}), dir.path(), 30000);
        // The factory keeps this plain pointer and builds a new TKzServer on the shared pool at
        // each call, so the pool has to outlive the dispatcher.
        TKzPoolerManager *p = pool.get();
        tcp = std::make_unique<TSocketDispatcher>([p](const QString &) -> std::unique_ptr<IKzServer> {
            return std::make_unique<TKzServer>(*p, nullptr, true);
        });
        tcp->setBindAddress(QStringLiteral("127.0.0.1"));
        // Port 0 lets the system pick a free port, so runs do not collide; the client can learn
        // the number only after open().
        tcp->setPort(0);
        tcp->setLogFolder(dir.path());
        tcp->open();
        TUDPServerConnection::Options options;
        options.port = 0;
        options.bindAddress = QHostAddress::LocalHost;
        options.broadcast = QStringLiteral("off");
        udp = std::make_unique<TUDPServerConnection>(*pool, options);
        udp->Open();

        tcpClient = std::make_unique<TSocketConnection>();
        tcpClient->setAddress(QStringLiteral("127.0.0.1"));
        tcpClient->setPort(tcp->listeningPort());
        tcpClient->setServerName(QStringLiteral("KzAppServer.KzServer"));
        tcpClient->Open();
        tcpClient->Login(QStringLiteral("BENCH-TCP"));
        // A refused login ends the setup with an exception, so that no figure is taken from a
        // client that was turned away.
        if (!tcpClient->VerifyUser(QString(kzSystemUserId), QString::fromLatin1(kPassword)))
            throw KzError(QStringLiteral("password refused"));

        udpClient = std::make_unique<TUDPConnection>();
        udpClient->ServerIP = QStringLiteral("127.0.0.1");
        udpClient->ServerPort = udp->port();
        udpClient->BoundPort = 0;
        udpClient->BindAddress = QHostAddress::LocalHost;
        // Declines at once instead of asking, since nobody is there to answer during a run.
        udpClient->askReconnect = [](const QString &) { return false; };
        udpClient->setActive(true);
        udpClient->Login();
        if (!udpClient->VerifyUser(QString(kzSystemUserId), QString::fromLatin1(kPassword)))
            throw KzError(QStringLiteral("password refused"));
    }
};

Setup &setup()
{
    // Built on first use, after main has made the QApplication, and kept for later calls. The
    // library may call a benchmark function several times to settle the iteration count, and the
    // 10,000 rows are not inserted again each time.
    static Setup s;
    return s;
}

const QVariantList kNames{QStringLiteral("fieldname")};
const QVariantList kValues{QStringLiteral("BenchRow")};

void BM_GetData10kRows_Tcp(benchmark::State &state)
{
    // Fetched before the loop, so building the servers and logging in are not timed.
    Setup &s = setup();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QVariant packet = s.tcpClient->GetData(QStringLiteral("LookupForm_GetData"), kNames, kValues, QString(),
                                                     QVariantList{kzNull()});
        bytes = packet.toByteArray().size();
    }
    state.counters["packet_bytes"] = double(bytes);
}
BENCHMARK(BM_GetData10kRows_Tcp)->Unit(benchmark::kMillisecond);

// Sends the same request as the TCP benchmark, so the road is what differs between the two times,
// and packet_bytes lets the reply sizes be compared.
void BM_GetData10kRows_Udp(benchmark::State &state)
{
    Setup &s = setup();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QVariant packet = s.udpClient->GetData(QStringLiteral("LookupForm_GetData"), kNames, kValues, QString(),
                                                     QVariantList{kzNull()});
        bytes = packet.toByteArray().size();
    }
    state.counters["packet_bytes"] = double(bytes);
}
BENCHMARK(BM_GetData10kRows_Udp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this when the application object is constructed, so it has to come first; it lets
    // the benchmark run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
