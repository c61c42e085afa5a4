// The stock services under load, on PostgreSQL:
//   a) one stock-in unit of 200 lines (200 products locked, stock rows read,
//      journal and average costs, stock amounts saved) through the services:
//      in process (the local PostgreSQL mode) and over TCP to an application
//      server in this process; against the same statements sent by libpq in
//      one transaction. Every repetition gives each side 200 products of its
//      own that no run touched before (repeated runs on the same rows would
//      pile dead row versions on them and slow whichever side comes later),
//      and runs the three sides in a random order. Prints the median ratios
//      ours / libpq with the machine's load average;
//   b) 8 clients over TCP, each running one-line stock-in units: all on one
//      product (they queue for its lock) versus each on a product of its own
//      (units/s).
//
// Run under the throwaway cluster: scripts/with-postgres.sh build/bench/bench_stock

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "StockTestSupport.h"
#include "bench/bench_machine.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

namespace {

// Times the stock-in path from the services down and sets it beside hand-written libpq. Both
// benchmarks share one lazily built Setup, which owns the server, the database and the two ready
// sessions, and both skip when it carries an error. The first benchmark hands one generated data
// set to stockInUnit or PlainStockIn::run and collects milliseconds in g_stockIn, which main
// prints after the run. The second drives stockInUnit from threads that two barriers keep in step
// with the benchmark loop.
constexpr int kLines = 200;
constexpr int kClients = 8;
constexpr int kUnitsPerClient = 5;

QString productKey(int i)
{
    // The number is padded to three digits, so 200 gives BENCH-200. Setup creates 200 to 207, and
    // BM_EightClients must ask for the same range.
    return QStringLiteral("BENCH-%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Product keys of a fresh set for one side of one repetition.
QString freshProductKey(int set, int i)
{
    return QStringLiteral("BF%1-%2").arg(set).arg(i, 3, 10, QLatin1Char('0'));
}

// Members are destroyed in reverse order, so both sessions go before the server they were made
// from. When error is set, the pointers may still be null, so callers test it first.
struct Setup
{
    std::unique_ptr<TestAppServer> server;
    std::unique_ptr<StockSession> local;
    std::unique_ptr<StockSession> tcp;
    QString error;
    int sets = 0; // fresh product sets made so far

    // 200 products no run touched yet, with a stock row each, as the lines
    // of one unit.
    void freshLines(KzDataSet &lines)
    {
        // The counter lives as long as the Setup, so a later call can't reuse a key; the first set
        // is number 1.
        const int set = ++sets;
        QList<TestLine> rows;
        for (int i = 0; i < kLines; ++i) {
            const QString key = freshProductKey(set, i);
            addProduct(server->db(), key, QStringLiteral("商品%1-%2").arg(set).arg(i), money("5"));
            addStock(server->db(), NewGUIDText(), key, QStringLiteral("1"), money("100"));
            rows.append({key, money("2"), KzMoney::fromInteger(3 + i % 7)});
        }
        makeLines(lines, rows);
    }

    Setup()
    {
        if (!TestPgServer::available()) {
            error = QStringLiteral("no PostgreSQL cluster: run through scripts/with-postgres.sh");
            return;
        }
        try {
            server = std::make_unique<TestAppServer>(TKzDBType::ADO, TestAppServer::Transport::Tcp, kClients + 2);
            // The clients' products start at kLines, the offset BM_EightClients adds to its client
            // number.
            for (int i = kLines; i < kLines + kClients; ++i) {
                addProduct(server->db(), productKey(i), QStringLiteral("商品%1").arg(i), money("5"));
                addStock(server->db(), NewGUIDText(), productKey(i), QStringLiteral("1"), money("100"));
            }
            local = StockSession::local(server->db());
            tcp = StockSession::tcp(server->port());
        } catch (const KzError &e) {
            // A KzError is kept as text rather than passed on, so the benchmarks can report it as
            // their reason for skipping.
            error = e.message();
        }
    }
};

// Made on first use; ended in main while the application object still lives.
std::unique_ptr<Setup> g_setup;

// A Setup that failed is kept too and isn't tried again. The creation has no lock: the benchmarks
// call this on their own thread before they start any workers.
Setup &setup()
{
    if (!g_setup)
        g_setup = std::make_unique<Setup>();
    return *g_setup;
}

QStringList productsOf(const KzDataSet &lines)
{
    QStringList ids;
    for (int r = 0; r < lines.RecordCount(); ++r)
        ids.append(lines.valueAt(r, lines.fieldIndex(QStringLiteral("Product_ID"))).toString());
    return ids;
}

// A purchase review's stock effects for the lines, in one unit.
void stockInUnit(StockSession &s, const KzDataSet &lines)
{
    // The lock comes before the read, so the amounts can't be changed by another unit that locks
    // the same products between the read and the save.
    s.data->RunInWork([&] {
        s.services->LockProducts(productsOf(lines));
        KzDataSet stock;
        stock.setData(s.data->GetData(QStringLiteral("ProductManagerDMForm_GetProduct_NumbyAll"),
                                      {QStringLiteral("Product_Num.Product_Storage_ID")}, {QStringLiteral("1")},
                                      QString(), {kzNull()}));
        const int product = lines.fieldIndex(QStringLiteral("Product_ID"));
        const int num = lines.fieldIndex(QStringLiteral("Product_Num"));
        for (int r = 0; r < lines.RecordCount(); ++r) {
            // Locate makes the product's row current, and the field access and Edit below work on
            // that row.
            if (!stock.Locate(QStringLiteral("Product_ID"), lines.valueAt(r, product)))
                throw KzError(QStringLiteral("no stock row"));
            KzField &amount = stock.FieldByName(QStringLiteral("Product_Num_Amount"));
            stock.Edit();
            // The new amount is built from the one read under the lock: 100 stored and a line of 2
            // give 102. It stays in the data set until UpdateData sends all changed rows together.
            amount.setAsCurrency(amount.AsCurrency() + kzToMoney(lines.valueAt(r, num)));
            stock.Post();
        }
        s.services->SaveChangeStorage(QStringLiteral("1"), lines, true);
        s.data->UpdateData(QStringLiteral("Product_Num"), QStringLiteral("Product_Num_ID"), {&stock}, QString());
    });
}

// The same statements by libpq, prepared, in one transaction.
class PlainStockIn
{
public:
    explicit PlainStockIn(const QString &connStr)
    {
        m_conn = PQconnectdb(connStr.toUtf8().constData());
        // PQconnectdb reports a failed connection only through its status, and the reason has to
        // be read from the connection itself.
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw KzError(QString::fromUtf8(PQerrorMessage(m_conn)));
        // Sorting before "for update" makes overlapping units take their row locks in the same
        // order, so they queue instead of deadlocking.
        prepare("lock",
                "select Product_ID from Product where Product_ID = any($1::text[]) order by Product_ID for update");
        prepare("stock",
                "select Product_Num.*, Product_Storage.Product_Storage_Name, Product.Product_Cost "
                "from Product_Num left join Product_Storage on Product_Storage.Product_Storage_ID="
                "Product_Num.Product_Storage_ID left join Product on Product.Product_ID=Product_Num.Product_ID "
                "where Product_Num.Product_Storage_ID=$1");
        // Sums the product's stock over all storages, unlike "stock", which reads one storage.
        // With no stock rows the sum would be null; coalesce turns it into 0.
        prepare("num",
                "select coalesce((select sum(Product_Num_Amount) from Product_Num where "
                "Product_Num.Product_ID=Product.Product_ID),0), Product_Cost, Product_IsStorage from Product "
                "where Product_ID=$1");
        prepare("cost", "update Product set Product_Cost=$1 where Product_IsStorage<>0 and Product_ID=$2");
        // Thirteen columns take twelve parameters: $8, the line's price, fills both Product_Cost
        // and Product_Price.
        prepare("journal",
                "insert into Product_ChangeStorage (Product_ChangeStorage_ID, Product_ChangeStorage, "
                "Product_ID, Product_SerialNO, Product_Type, Product_Name, Product_Unit, Product_Cost, "
                "Product_Price, Product_Num, Product_TextCustom1, Product_Storage_ID, Product_Storage_Name) "
                "values ($1,$2,$3,$4,$5,$6,$7,$8,$8,$9,$10,$11,$12)");
        // The old amount is part of the condition, so the row is changed only while it still holds
        // what was read.
        prepare("amount",
                "update Product_Num set Product_Num_Amount=$1 where Product_Num_ID=$2 and "
                "Product_Num_Amount=$3");
    }
    // If run() throws between begin and commit, closing the connection makes PostgreSQL roll the
    // open transaction back.
    ~PlainStockIn() { PQfinish(m_conn); }

    // Follows stockInUnit's order: locks, stock rows, then cost and journal per line, and the
    // amounts last. "num" must see the stock as it was before this unit, so no amount may be
    // written inside the first loop.
    void run(const KzDataSet &lines)
    {
        exec("begin");
        const QStringList ids = productsOf(lines);
        // Builds an array literal such as {BF1-000,BF1-001}. The elements aren't quoted, so keys
        // must not contain commas, braces, quotes or backslashes.
        run("lock", {QStringLiteral("{") + ids.join(u',') + QStringLiteral("}")});
        PGresult *stock = run("stock", {QStringLiteral("1")}, true);
        QHash<QString, QPair<QString, QString>> rows; // product -> key, amount
        // Columns 0, 1 and 3 are positions within Product_Num.*, so they depend on the table's
        // column order. The amount is kept as text so that the guard can send back exactly what
        // was read.
        for (int r = 0; r < PQntuples(stock); ++r)
            rows.insert(QString::fromUtf8(PQgetvalue(stock, r, 1)),
                        {QString::fromUtf8(PQgetvalue(stock, r, 0)), QString::fromUtf8(PQgetvalue(stock, r, 3))});
        PQclear(stock);
        for (int r = 0; r < lines.RecordCount(); ++r) {
            auto v = [&](const char *f) { return lines.valueAt(r, lines.fieldIndex(QString::fromLatin1(f))); };
            const QString id = v("Product_ID").toString();
            const KzMoney q = kzToMoney(v("Product_Num"));
            const KzMoney price = kzToMoney(v("Product_Price"));
            PGresult *num = run("num", {id}, true);
            KzMoney stored;
            KzMoney cost;
            KzMoney::fromString(QString::fromUtf8(PQgetvalue(num, 0, 0)), &stored);
            KzMoney::fromString(QString::fromUtf8(PQgetvalue(num, 0, 1)), &cost);
            PQclear(num);
            // A total of zero has no average: 100 stored with a line of -100 leaves the cost
            // alone, while 100 with 2 goes on to update it.
            if (stored + q != KzMoney())
                run("cost", {kzAverageCost(cost, stored, q, price).toString(), id});
            run("journal",
                {NewGUIDText(), QStringLiteral("2026-12-14 00:00:00"), id, v("Product_SerialNO").toString(),
                 v("Product_Type_Name").toString(), v("Product_Name").toString(), v("Product_Unit").toString(),
                 price.toString(), q.toString(), v("Product_TextCustom1").toString(), QStringLiteral("1"),
                 QStringLiteral("总仓")});
        }
        for (int r = 0; r < lines.RecordCount(); ++r) {
            const QString id = lines.valueAt(r, lines.fieldIndex(QStringLiteral("Product_ID"))).toString();
            const auto row = rows.value(id);
            KzMoney amount;
            KzMoney::fromString(row.second, &amount);
            const KzMoney q = kzToMoney(lines.valueAt(r, lines.fieldIndex(QStringLiteral("Product_Num"))));
            // Each product may appear on one line only, as freshLines arranges: a second line
            // would carry the same old amount, which the first update has already replaced.
            run("amount", {(amount + q).toString(), row.first, row.second});
        }
        exec("commit");
    }

private:
    void prepare(const char *name, const char *sql)
    {
        // No parameter types are given, so the server infers them from the statement.
        PGresult *r = PQprepare(m_conn, name, sql, 0, nullptr);
        check(r, PGRES_COMMAND_OK);
    }
    void exec(const char *sql) { check(PQexec(m_conn, sql), PGRES_COMMAND_OK); }
    // With keep set, the caller owns the result and must PQclear it; otherwise it is freed here
    // and null comes back.
    PGresult *run(const char *name, const QStringList &values, bool keep = false)
    {
        std::vector<QByteArray> bytes;
        std::vector<const char *> ptrs;
        for (const QString &v : values)
            bytes.push_back(v.toUtf8());
        // The pointers only borrow from bytes, which must live until the call returns. A null
        // QString goes out as empty text, not as SQL NULL.
        for (const QByteArray &b : bytes)
            ptrs.push_back(b.constData());
        PGresult *r = PQexecPrepared(m_conn, name, int(ptrs.size()), ptrs.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // The message belongs to the result, so it is copied before PQclear.
            const QString message = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
            throw KzError(message);
        }
        if (keep)
            return r;
        PQclear(r);
        return nullptr;
    }
    // Takes ownership of the result and frees it on success and failure alike.
    void check(PGresult *r, ExecStatusType wanted)
    {
        const bool ok = PQresultStatus(r) == wanted;
        const QString message = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        if (!ok)
            throw KzError(message);
    }

    PGconn *m_conn = nullptr;
};

// The milliseconds of each side's repetitions.
struct StockInTimes
{
    // Entries are paired by index when the ratios are made, so a repetition has to add one to each
    // vector.
    std::vector<double> inProcess, tcp, libpq;
};
StockInTimes g_stockIn;

// Works on a copy, because sorting the caller's vector would break the pairing by repetition. {3,
// 1, 2} gives 2, {1, 2, 3, 4} gives 2.5.
double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One repetition: the three sides, each on fresh products, in a random order;
// the iteration's time is the three together.
void BM_StockIn200_Interleaved(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    try {
        PlainStockIn plain(s.server->db().connStr());
        std::mt19937 order(std::random_device{}());
        for (auto _ : state) {
            KzDataSet lines[3];
            // All three sets are made before any side is timed, so filling isn't measured and each
            // side meets the same number of stock rows in the storage.
            for (KzDataSet &l : lines)
                s.freshLines(l);
            std::array<int, 3> sides{0, 1, 2};
            std::shuffle(sides.begin(), sides.end(), order);
            double total = 0;
            for (int side : sides) {
                QElapsedTimer t;
                t.start();
                switch (side) {
                case 0: stockInUnit(*s.local, lines[0]); break;
                case 1: stockInUnit(*s.tcp, lines[1]); break;
                default: plain.run(lines[2]); break;
                }
                const double ms = double(t.nsecsElapsed()) / 1e6;
                total += ms;
                (side == 0 ? g_stockIn.inProcess : side == 1 ? g_stockIn.tcp : g_stockIn.libpq).push_back(ms);
            }
            // Google Benchmark expects seconds here: 1500 ms is passed as 1.5.
            state.SetIterationTime(total / 1000);
        }
    } catch (const KzError &e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
    state.counters["lines"] = kLines;
}
// Manual time keeps the filling of fresh products out of the reported figure.
BENCHMARK(BM_StockIn200_Interleaved)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void printStockInRatios()
{
    const StockInTimes &t = g_stockIn;
    if (t.libpq.empty())
        return;
    std::vector<double> local, tcp;
    // Ratios are taken within a repetition before the median, which can differ from dividing the
    // medians: 20, 30, 100 against 10, 30, 20 gives ratios 2, 1, 5 and a median of 2, not 30 / 20
    // = 1.5.
    for (size_t i = 0; i < t.libpq.size(); ++i) {
        local.push_back(t.inProcess[i] / t.libpq[i]);
        tcp.push_back(t.tcp[i] / t.libpq[i]);
    }
    std::printf("200-line stock-in unit, %zu repetitions in random order on fresh products:\n"
                "    in process / libpq: median ratio %.2f (%.0f ms / %.0f ms)\n"
                "    over TCP / libpq:   median ratio %.2f (%.0f ms / %.0f ms)\n",
                t.libpq.size(), medianOf(local), medianOf(t.inProcess), medianOf(t.libpq), medianOf(tcp),
                medianOf(t.tcp), medianOf(t.libpq));
    kzPrintLoadAverage();
}

// 8 clients over TCP, each running kUnitsPerClient one-line units per
// iteration: on one product (state.range(0) == 1) or on eight.
void BM_EightClients(benchmark::State &state)
{
    Setup &s = setup();
    if (!s.error.isEmpty()) {
        state.SkipWithError(s.error.toStdString().c_str());
        return;
    }
    const bool oneProduct = state.range(0) == 1;
    // The extra place is for the benchmark thread, which opens each round at start and waits at
    // done until every client has finished.
    std::barrier start(kClients + 1);
    std::barrier done(kClients + 1);
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int c = 0; c < kClients; ++c) {
        workers.emplace_back([&, c] {
            std::unique_ptr<StockSession> session;
            KzDataSet lines;
            try {
                session = StockSession::tcp(s.server->port());
                makeLines(lines, {{productKey(kLines + (oneProduct ? 0 : c)), money("1"), money("4")}});
            } catch (const KzError &) {
                // An exception leaving a thread would end the process, so it is counted instead. A
                // client without a session still goes to both barriers, since a missing one would
                // block everybody.
                ++failures;
            }
            for (;;) {
                start.arrive_and_wait();
                // The last round ends here, before done, so the benchmark thread must not wait
                // there after setting stop.
                if (stop)
                    break;
                for (int u = 0; u < kUnitsPerClient && session; ++u) {
                    try {
                        stockInUnit(*session, lines);
                    } catch (const KzError &) {
                        ++failures;
                    }
                }
                done.arrive_and_wait();
            }
        });
    }
    for (auto _ : state) {
        start.arrive_and_wait();
        done.arrive_and_wait();
    }
    // Set before the final arrival at start, so the released clients see it and leave.
    stop = true;
    start.arrive_and_wait();
    for (std::thread &t : workers)
        t.join();
    if (failures > 0)
        state.SkipWithError("units failed");
    // One iteration counts 8 * 5 = 40 units, which makes the reported items per second units per
    // second.
    state.SetItemsProcessed(state.iterations() * kClients * kUnitsPerClient);
    state.SetLabel(oneProduct ? "8 clients, one product" : "8 clients, eight products");
}
// Real time is needed because the benchmark thread spends the round waiting, and its CPU time
// would leave out the clients' work.
BENCHMARK(BM_EightClients)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The platform is read when QApplication is constructed, so it has to be set first; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    printStockInRatios();
    benchmark::Shutdown();
    g_setup.reset();
    return 0;
}
