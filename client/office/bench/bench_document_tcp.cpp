// A 10 MB file imported into a folder of the document store and opened again
// (read back and written for viewing) over TCP through an application server
// on PostgreSQL, against libpq doing the same work on the same database: the
// file read, stored as one bound binary value, read back in binary and
// written to a file. Prints ours / plain with the machine's load; nothing is
// asserted. The server runs in this process, so no memory figure is taken
// here (bench_office takes the embedded one).
//
// Run: scripts/with-postgres.sh build/bench/bench_document_tcp
//      (add --pairs=N for N interleaved pairs, ours then libpq, instead)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <memory>

#include "ClientTestSupport.h"
#include "bench/bench_ratio_reporter.h"
#include "bench_document_store.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/kit/KzDocumentFiles.h"
#include "client/office/DocumentManagerTemplateDM.h"
#include "common/schema/KzSchema.h"

namespace {

constexpr qint64 kFileBytes = kDocumentBenchBytes;

[[noreturn]] void fail(const QString &what)
{
    documentBenchFail(what);
}

// Not one repeated byte: the road compresses, and a real document does not
// shrink to nothing.
QByteArray noisyBytes(qint64 size)
{
    QByteArray body(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &c : body) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return body;
}

// A client logged in over TCP with one folder, and the file to import.
struct TcpStore
{
    std::unique_ptr<TestAppServer> server;
    ClientFolder folder;
    std::unique_ptr<DocumentBenchStore> store;

    TcpStore()
    {
        server = std::make_unique<TestAppServer>(TKzDBType::ADO, TestAppServer::Transport::Tcp, 2);
        folder.makeNetwork(server->port());
        store = std::make_unique<DocumentBenchStore>(folder.path(), server->db(), noisyBytes(kFileBytes));
    }
};

TcpStore &store()
{
    static TcpStore s;
    return s;
}

void BM_ImportOpen10MB_Tcp_Ours(benchmark::State &state)
{
    store().store->importAndOpen(state);
}
BENCHMARK(BM_ImportOpen10MB_Tcp_Ours)->Unit(benchmark::kMillisecond)->Iterations(5);

// libpq storing the file as one bound binary value and reading it back in
// binary into a file; the row is deleted afterwards (not part of the round).
struct PlainClient
{
    PGconn *c = nullptr;
    QString copy;

    explicit PlainClient(TcpStore &s)
    {
        c = PQconnectdb(s.server->db().connStr().toUtf8().constData());
        if (PQstatus(c) != CONNECTION_OK)
            fail(QStringLiteral("libpq: ") + QString::fromUtf8(PQerrorMessage(c)));
        copy = s.store->scratch.filePath(QStringLiteral("copy.dat"));
    }
    ~PlainClient() { PQfinish(c); }
    PlainClient(const PlainClient &) = delete;
    PlainClient &operator=(const PlainClient &) = delete;

    static void ok(PGresult *r, ExecStatusType want)
    {
        if (PQresultStatus(r) != want)
            fail(QStringLiteral("libpq: ") + QString::fromUtf8(PQresultErrorMessage(r)));
    }

    void round(const QString &file)
    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            fail(QStringLiteral("read"));
        const QByteArray body = in.readAll();
        const QByteArray size = QByteArray::number(body.size());
        const char *values[] = {"PLAIN-1", "F1", "report.dat", size.constData(), body.constData()};
        const int lengths[] = {0, 0, 0, 0, int(body.size())};
        const int formats[] = {0, 0, 0, 0, 1};
        PGresult *r = PQexecParams(c,
                                   "insert into Document_File (Document_File_ID, Folder_ID, Document_File_Name, "
                                   "Document_File_Size, Document_File_Body) values ($1, $2, $3, $4, $5)",
                                   5, nullptr, values, lengths, formats, 0);
        ok(r, PGRES_COMMAND_OK);
        PQclear(r);
        const char *key[] = {"PLAIN-1"};
        r = PQexecParams(c,
                         "select Document_File_Name, Document_File_Body from Document_File where Document_File_ID = $1",
                         1, nullptr, key, nullptr, nullptr, 1);
        ok(r, PGRES_TUPLES_OK);
        QFile out(copy);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(PQgetvalue(r, 0, 1), PQgetlength(r, 0, 1)) != PQgetlength(r, 0, 1))
            fail(QStringLiteral("write"));
        out.close();
        PQclear(r);
    }

    void cleanUp()
    {
        PQclear(PQexec(c, "delete from Document_File where Document_File_ID = 'PLAIN-1'"));
        QFile::remove(copy);
    }
};

void BM_ImportOpen10MB_Tcp_Libpq(benchmark::State &state)
{
    TcpStore &s = store();
    PlainClient plain(s);
    for (auto _ : state) {
        plain.round(s.store->file);
        state.PauseTiming();
        plain.cleanUp();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportOpen10MB_Tcp_Libpq)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!TestPgServer::available()) {
        std::printf("bench_document_tcp: no PostgreSQL cluster (run through scripts/with-postgres.sh)\n");
        return 0;
    }
    if (const int pairs = documentBenchPairs(argc, argv); pairs > 0) {
        TcpStore &s = store();
        PlainClient plain(s);
        runDocumentBenchPairs(
            "10 MB import and open over TCP, ours / libpq", 1.3, pairs,
            [&] {
                QElapsedTimer t;
                t.start();
                const QString id = s.store->importAndOpenOnce();
                const double ms = double(t.nsecsElapsed()) / 1e6;
                s.store->removeImported(id);
                return ms;
            },
            [&] {
                QElapsedTimer t;
                t.start();
                plain.round(s.store->file);
                const double ms = double(t.nsecsElapsed()) / 1e6;
                plain.cleanUp();
                return ms;
            });
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.ratio("BM_ImportOpen10MB_Tcp_Ours", "BM_ImportOpen10MB_Tcp_Libpq"))
        std::printf("10 MB import and open over TCP: ours / libpq = %.2f (goal <= 1.3)\n", r);
    benchmark::Shutdown();
    return 0;
}
