// The activity tab of a customer with 10,000 activities (half of them of its
// contracts) on the embedded default and, when the PostgreSQL test cluster is
// there, on PostgreSQL: the tab's three catalogued queries through the
// in-process engine, loaded into the datasets a grid shows, against the same
// SQL with the same bound values run by the sqlite3 C API / libpq, every
// value read, in the same run. Prints the ratios ours / plain tool at the end.
// Not a test: nothing is asserted.
//
// Run: scripts/with-postgres.sh build/bench/bench_customer_detail
#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>

#include "bench/bench_filled_database.h"
#include "bench/bench_list_model.h"
#include "bench/bench_ratio_reporter.h"
#include "client/core/KzDataSource.h"
#include "common/dataset/KzDataSet.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

namespace {

// Fills a database of each kind with one customer's activities, then times how long the tab takes
// to load from it and how long a plain client takes to run the same SQL. fillStatements() supplies
// the rows, requests() the three queries, and database() joins them: on first use it fetches the
// filled database and builds the SQL text and bound values that the plain runs replay. The engine
// runs pass only query names and values, so building the SQL is part of their time. main() must
// set g_databases before a benchmark runs, and it prints the ratios from the reporter's figures
// afterwards.
constexpr int kActivities = 10000;
// fillStatements() writes this key into its SQL as the literal 'C-BENCH', so a change here must be
// made there too, or the queries find no rows.
const QString kCustomer = QStringLiteral("C-BENCH");

// Ends the process with exit code 1 and so does not return. Callers rely on that: database()
// dereferences the catalogue entry straight after the check that calls this for a null one.
void fail(const QString &what)
{
    std::fprintf(stderr, "bench_customer_detail: %s\n", what.toUtf8().constData());
    std::exit(1);
}

// The three requests of the open-activity tab, as the data module makes them.
struct Request
{
    QString query;
    // Paired by position: the first value belongs to the first name, so both lists must have the
    // same length and order.
    QVariantList params, values;
};
QList<Request> requests()
{
    // The second value, false, asks for activities that are not done. It is what brings the 10,000
    // filled rows down to the 9,000 the tab must show.
    const QVariantList names = {QStringLiteral("Cust_ID"), QStringLiteral("Cust_Active_Done")};
    const QVariantList values = {kCustomer, false};
    return {{QStringLiteral("CustomerManagerDM_GetCust_Active"), names, values},
            {QStringLiteral("CustomerManagerDM_GetCust_Active_1"), names, values},
            {QStringLiteral("CustomerManagerDM_GetCust_Active_List"), {QStringLiteral("Cust_ID")}, {kCustomer}}};
}

// Half of the activities linked to the customer, half to one of its contracts,
// a few done; the links of another customer beside them.
QStringList fillStatements(TKzDBType type)
{
    // Jet stands for SQLite here. The two dialects need different date arithmetic, while the rest
    // of the SQL text is shared.
    const bool lite = type == TKzDBType::Jet;
    const auto series = [type](int count, const QString &columns, const QString &where = QStringLiteral("1=1")) {
        return kzbench::series(type, count, columns, where);
    };
    const QString id = kzbench::key(type, "A", QStringLiteral("i"));
    const QString start = lite ? QStringLiteral("datetime('2024-01-01', '+' || i || ' minutes')")
                               : QStringLiteral("timestamp '2024-01-01' + i * interval '1 minute'");
    const int n = kActivities;
    // With i counting from 1, activities 1 to 5,000 get a customer link and those with i > 5,000 a
    // contract link, so none has both. Every tenth is done, which leaves 4,500 open ones in each
    // half. The 2,000 links of C-OTHER reuse activities that are already there, so the queries
    // have foreign rows to filter out.
    return {
        QStringLiteral("insert into Customers (Cust_ID, Cust_Name) values ('C-BENCH', '上海甲贸易有限公司')"),
        QStringLiteral(
            "insert into Contract (Contract_ID, Cust_ID, Contract_Name) values ('CT-BENCH', 'C-BENCH', '年度合同')"),
        QStringLiteral("insert into Cust_Active (Cust_Active_ID, Cust_ID, Cust_Active_Name, Cust_Active_Start,"
                       " Cust_Active_End, Cust_Active_Done, User_Name, Contact_Name, Cust_Active_Location,"
                       " Cust_Active_State, Cust_Active_Color, Cust_Active_Msg, Cust_Active_Text1) ")
            + series(n,
                     id + QStringLiteral(", 'C-BENCH', '电话回访第' || i || '次', ") + start + u',' + start
                         + QStringLiteral(", case when i % 10 = 0 then 1 else 0 end, '张三', '李四', '上海浦东',"
                                          " i % 4, 8689404, '讨论下一季度的订货计划，客户要求提前发货', '重点'")),
        QStringLiteral("insert into Cust_Active_List (Cust_Active_List_ID, Cust_Active_ID, Cust_ID, Active_Sign) ")
            + series(n / 2,
                     QStringLiteral("'L-' || ") + id + QStringLiteral(", ") + id
                         + QStringLiteral(", 'C-BENCH', 'SIGN'")),
        QStringLiteral("insert into Contract_ActiveList (Contract_ActiveList_ID, Contract_ID, Cust_Active_ID) ")
            + series(n, QStringLiteral("'K-' || ") + id + QStringLiteral(", 'CT-BENCH', ") + id,
                     QStringLiteral("i > %1").arg(n / 2)),
        QStringLiteral("insert into Cust_Active_List (Cust_Active_List_ID, Cust_Active_ID, Cust_ID) ")
            + series(2000, QStringLiteral("'O-' || ") + id + QStringLiteral(", ") + id + QStringLiteral(", 'C-OTHER'")),
    };
}

// Points at a local of main(), which owns the databases. The pointer is valid only while main()
// runs.
kzbench::FilledDatabases *g_databases = nullptr;

// A filled database with the tab's three requests built for its dialect.
struct Database
{
    // Not owned. It stays null until g_databases delivers a database, and database() uses it as
    // the sign that the entry is ready.
    kzbench::FilledDatabase *filled = nullptr;
    // In the order of requests(). The SQL and values are built once, outside the timed loops.
    QList<KzBuiltSql> built;
    TKzRemoteObject *engine() const { return filled->engine.get(); }
    const QString &connStr() const { return filled->connStr; }
};
std::map<TKzDBType, Database> g_built;

// Returns the entry for a kind, set up on the first call, or null when that kind has no database.
// A null result leaves filled unset, so the next call asks again. The returned pointer stays valid
// when the other kind is added, because std::map does not move its elements.
Database *database(TKzDBType type)
{
    Database &db = g_built[type];
    if (db.filled)
        return &db;
    try {
        db.filled = g_databases->get(type);
        if (!db.filled)
            return nullptr;
        for (const Request &r : requests()) {
            const KzCatalogueEntry *entry = KzCatalogue::builtIn().find(r.query);
            if (!entry)
                fail(r.query + QStringLiteral(" is not catalogued"));
            db.built << BuildSQL(type == TKzDBType::Jet ? KzDialect::SQLite : KzDialect::PostgreSQL, *entry, r.params,
                                 r.values, QString(), QVariant());
        }
    } catch (const KzError &e) {
        fail(e.message());
    }
    return &db;
}

// Ours: the three fetches into the datasets of the tab, the contract
// activities appended, the grid's model over the activities.
void BM_ActivityTab(benchmark::State &state, TKzDBType type)
{
    // The first call may create and fill a database, so it has to come before the timed loop.
    Database *db = database(type);
    if (!db) {
        state.SkipWithError("no PostgreSQL test cluster");
        return;
    }
    KzDataSet activities, links;
    KzDataSource source;
    source.setDataSet(&activities);
    KzGridModel model;
    model.setDataSource(&source);
    const QList<Request> rs = requests();
    for (auto _ : state) {
        try {
            // Detached while the datasets load, so that the model meets the finished activities in
            // one step when the source is attached again below.
            source.setDataSet(nullptr);
            // As the data module: the contract activities appended to the
            // customer's own in one packet, one load.
            KzDataPacket own = db->engine()->GetData(rs[0].query, rs[0].params, rs[0].values, QString(), QVariant());
            const KzDataPacket contract =
                db->engine()->GetData(rs[1].query, rs[1].params, rs[1].values, QString(), QVariant());
            // The contract rows are appended under the field list of the first packet, so both
            // results need the same number of columns.
            if (own.fields.size() != contract.fields.size())
                fail(QStringLiteral("the two activity queries differ in their columns"));
            for (qsizetype r = 0; r < contract.rows.size(); ++r)
                own.rows.appendFrom(contract.rows, r);
            activities.setData(own);
            links.setData(db->engine()->GetData(rs[2].query, rs[2].params, rs[2].values, QString(), QVariant()));
            // The cursor is put on the first row before the grid's source sees the dataset.
            activities.First();
            source.setDataSet(&activities);
            kzbench::showEveryField(model, activities);
        } catch (const KzError &e) {
            fail(e.message());
        }
        // 10000 * 9 / 10 = 9000: 4,500 open activities of the customer plus 4,500 of the contract.
        // Another count means the fill and the queries no longer agree, and a time for it would
        // say nothing.
        if (model.rowCount() != kActivities * 9 / 10)
            fail(QStringLiteral("the tab shows %1 rows").arg(model.rowCount()));
    }
}

// The same SQL and values through the sqlite3 C API, every value read.
void BM_Sqlite3SameSql(benchmark::State &state)
{
    Database *db = database(TKzDBType::Jet);
    sqlite3 *handle = nullptr;
    sqlite3_open_v2(db->connStr().toUtf8().constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        qint64 cells = 0;
        for (const KzBuiltSql &sql : db->built) {
            sqlite3_stmt *stmt = nullptr;
            // Preparing is inside the timed loop, since the engine too is handed its query anew in
            // each pass.
            if (sqlite3_prepare_v2(handle, sql.text.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
                fail(QString::fromUtf8(sqlite3_errmsg(handle)));
            for (int i = 0; i < sql.binds.size(); ++i) {
                const QVariant &v = sql.binds.at(i);
                // Booleans and integers are bound as integers, so false arrives as 0 and compares
                // with the 0 and 1 the fill wrote. SQLite numbers its parameters from 1, hence i +
                // 1. The text bytes are temporaries that die with the statement, so
                // SQLITE_TRANSIENT makes SQLite take its own copy.
                if (v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                    sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                else
                    sqlite3_bind_text(stmt, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            }
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const int columns = sqlite3_column_count(stmt);
                for (int c = 0; c < columns; ++c) {
                    // Text is read as text and everything else as a double. A null reads as 0.0,
                    // so it needs no branch of its own.
                    if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                        benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                    else
                        benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
                    ++cells;
                }
            }
            sqlite3_finalize(stmt);
        }
        benchmark::DoNotOptimize(cells);
    }
    sqlite3_close(handle);
}

// The same SQL and values through libpq, every value read.
void BM_LibpqSameSql(benchmark::State &state)
{
    Database *db = database(TKzDBType::ADO);
    if (!db) {
        state.SkipWithError("no PostgreSQL test cluster");
        return;
    }
    PGconn *conn = PQconnectdb(db->connStr().toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK)
        fail(QString::fromUtf8(PQerrorMessage(conn)));
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const KzBuiltSql &sql : db->built) {
            // Owns the bytes that the pointers in values refer to, so it must outlive the
            // PQexecParams call.
            QList<QByteArray> texts;
            std::vector<const char *> values;
            for (const QVariant &v : sql.binds)
                texts << (v.typeId() == QMetaType::Bool ? QByteArray(v.toBool() ? "1" : "0") : v.toString().toUtf8());
            for (const QByteArray &t : texts)
                values.push_back(t.constData());
            // With no parameter types given, the server infers them from the SQL, which is why a
            // Boolean can go as the text 1 or 0. Lengths may be null because text parameters end
            // with a zero byte.
            PGresult *res = PQexecParams(conn, sql.text.toUtf8().constData(), int(values.size()), nullptr,
                                         values.data(), nullptr, nullptr, 0);
            if (PQresultStatus(res) != PGRES_TUPLES_OK)
                fail(QString::fromUtf8(PQresultErrorMessage(res)));
            for (int r = 0; r < PQntuples(res); ++r)
                for (int c = 0; c < PQnfields(res); ++c)
                    bytes += PQgetlength(res, r, c) + (PQgetvalue(res, r, c)[0] != 0);
            PQclear(res);
        }
        benchmark::DoNotOptimize(bytes);
    }
    PQfinish(conn);
}

} // namespace

// Wall time is used because a PostgreSQL server works in another process, whose effort the CPU
// time of this one would not show. The iteration count is fixed, so each side does the same ten
// passes.
BENCHMARK_CAPTURE(BM_ActivityTab, SQLite, TKzDBType::Jet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Sqlite3SameSql)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK_CAPTURE(BM_ActivityTab, PostgreSQL, TKzDBType::ADO)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_LibpqSameSql)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

int main(int argc, char **argv)
{
    kzTuneHeap(); // as KzClient does
    QCoreApplication app(argc, argv);
    // Declared after app, so it is destroyed before it, and only after the ratios have been
    // printed.
    kzbench::FilledDatabases databases(QStringLiteral("kz_bench_detail"), fillStatements);
    g_databases = &databases;
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints nothing when the reporter gives 0 for a pair. The names passed below must follow the
    // registrations above: BENCHMARK_CAPTURE joins the function and the case name with a slash.
    const auto ratio = [&reporter](const char *ours, const char *plain, const char *what) {
        if (const double r = reporter.ratio(ours, plain))
            std::printf("activity tab of %d activities, %s: ours / plain tool %.2f\n", kActivities, what, r);
    };
    ratio("BM_ActivityTab/SQLite", "BM_Sqlite3SameSql", "SQLite (sqlite3 C API)");
    ratio("BM_ActivityTab/PostgreSQL", "BM_LibpqSameSql", "PostgreSQL (libpq)");
    benchmark::Shutdown();
    return 0;
}
