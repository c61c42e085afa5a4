// The data engine against the plain C clients doing the same work in the same
// run: GetData of 10,000 and 100,000 customer rows into a data packet against
// libpq / sqlite3 fetching and touching every cell, and UpdateData inserting
// 1,000 rows in one call against the same inserts in one transaction.
// PostgreSQL figures need the throwaway cluster (scripts/with-postgres.sh);
// without KZ_TEST_PG_PORT only the SQLite figures run.
#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "bench/bench_ratio_reporter.h"
#include "bench/bench_verdict.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/DataPacket.h"
#include "common/types/KzError.h"
#include "common/types/KzMoney.h"
#include "common/types/KzProcessSetup.h"

namespace {

// Sets the engine against libpq and sqlite3 on databases that hold identical kinds of rows.
// BenchDb creates and fills a database when a benchmark first asks for it, and later benchmarks
// reuse it, so those that insert must delete their rows again. Cust_Class ties the parts together:
// it holds the row number, which selectSql() uses to choose how many rows to fetch and
// cleanInserted() to find the added ones. main() prints the fetch ratios and then drops the
// databases explicitly.
constexpr int kTotalRows = 100000;
// customerRow() returns its values in this order, and insertSql() and insertDelta() take their
// columns from here, so all must change together.
const QStringList kColumns = {"Cust_ID",      "Cust_SerialNO", "Cust_Name",    "User_ID",
                              "Cust_Class",   "Cust_PostCode", "Cust_Address", "Cust_City",
                              "Cust_RegTime", "Cust_Integral", "Cust_Memo",    "Cust_NumberCustom1"};

// Makes the row numbered i. The number goes unchanged into Cust_Class, on which fetching and
// cleaning up depend. Row 1 has the serial number KH00000001, the time 08:01:01 on 1 January 2010
// (61 seconds after the base) and 0.5 in the last column. Every fifth row has a null memo, so null
// handling is measured as well.
KzRow customerRow(int i)
{
    // A new random key on each call, so inserting the same row numbers again in the next pass
    // meets no key used before.
    return {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
            QStringLiteral("KH%1").arg(i, 8, 10, QChar(u'0')),
            QStringLiteral("上海市浦东新区客户%1号有限公司").arg(i),
            QStringLiteral("A6D6E0E5-3F1C-4C53-9F0E-5B1A3C2D7E41"),
            i,
            QStringLiteral("200120"),
            QStringLiteral("浦东大道%1号").arg(i % 2000),
            QStringLiteral("上海"),
            QDateTime(QDate(2010, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 61),
            QVariant::fromValue(KzMoney::fromUnits(qint64(i) * 12345)),
            (i % 5 == 0) ? QVariant() : QVariant(QStringLiteral("备注 %1").arg(i)),
            i * 0.5};
}

// The database supplies its own placeholder syntax, counted from 1. The plain clients use this
// text too, so both sides run the same insert.
QString insertSql(const TKzDataBase &db)
{
    QStringList marks;
    for (int i = 1; i <= kColumns.size(); ++i)
        marks << db.placeholder(i);
    return QStringLiteral("insert into Customers (%1) values (%2)").arg(kColumns.join(u','), marks.join(u','));
}

// One database of a kind, created and filled once per run.
struct BenchDb
{
    TKzDBType type;
    QString connStr;
    // Set for PostgreSQL only. The destructor takes an empty name to mean that there is no server
    // database to drop.
    QString pgName;
    QString adminConn;
    QTemporaryDir dir;
    // Declared after dir, so the connection would close before the directory is removed even
    // without the reset in the destructor.
    std::unique_ptr<TKzRemoteObject> ro;

    explicit BenchDb(TKzDBType t) : type(t)
    {
        if (t == TKzDBType::ADO) {
            const QString host = qEnvironmentVariable("KZ_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
            const QString port = qEnvironmentVariable("KZ_TEST_PG_PORT");
            const QString user = qEnvironmentVariable("KZ_TEST_PG_USER");
            const QString password = qEnvironmentVariable("KZ_TEST_PG_PASSWORD");
            // The process id keeps runs that share a cluster apart.
            pgName = QStringLiteral("kz_bench_%1").arg(QCoreApplication::applicationPid());
            // Connects to the postgres database because the benchmark's own one does not exist
            // yet, and because PostgreSQL does not drop a database from a session connected to it.
            adminConn = kzPgConnectionString(host + u':' + port, QStringLiteral("postgres"), user, password);
            connStr = kzPgConnectionString(host + u':' + port, pgName, user, password);
            admin(QStringLiteral("drop database if exists %1").arg(pgName));
            // template0 lets the encoding be chosen freely; a copy of template1 must keep that
            // template's encoding.
            admin(QStringLiteral("create database %1 encoding 'UTF8' template template0").arg(pgName));
            kzCreateDatabase(t, connStr, QStringLiteral("bench-password"));
        } else {
            connStr = dir.filePath(QStringLiteral("KzData.kz"));
            kzCreateDatabase(t, connStr, QString());
        }
        ro = std::make_unique<TKzRemoteObject>();
        ro->setDataBaseType(t);
        ro->ConnectDB(connStr);
        TKzDataBase &db = ro->database();
        const QString sql = insertSql(db);
        // One transaction for the whole fill. Otherwise each of the 100,000 inserts would be
        // committed by itself.
        db.BeginTrans();
        for (int i = 0; i < kTotalRows; ++i)
            db.exec(sql, customerRow(i));
        db.CommitTrans();
        // Gives the planner current statistics after the bulk load, so the first fetch is not
        // planned on guesses.
        if (t == TKzDBType::ADO)
            db.exec(QStringLiteral("analyze customers"));
    }

    ~BenchDb()
    {
        // The engine's connection must close first: PostgreSQL refuses to drop a database that
        // still has sessions.
        ro.reset();
        if (!pgName.isEmpty())
            admin(QStringLiteral("drop database if exists %1").arg(pgName));
    }

    // Runs a single statement on a connection of its own. Creating or dropping a database is not
    // allowed inside a transaction block, so statements must not be combined here.
    void admin(const QString &sql) const
    {
        PGconn *c = PQconnectdb(adminConn.toUtf8().constData());
        PQclear(PQexec(c, sql.toUtf8().constData()));
        PQfinish(c);
    }

    // Holds the one instance of each kind. It returns a reference so that get() can fill the slot
    // and releaseAll() can empty it.
    static std::unique_ptr<BenchDb> &slot(TKzDBType t)
    {
        static std::unique_ptr<BenchDb> pg, lite;
        return t == TKzDBType::ADO ? pg : lite;
    }
    // Creates and fills on the first call, which takes long, so benchmarks call it before their
    // timed loop.
    static BenchDb *get(TKzDBType t)
    {
        if (!slot(t))
            slot(t) = std::make_unique<BenchDb>(t);
        return slot(t).get();
    }
    // Drops the databases while the libraries they use are still alive.
    static void releaseAll()
    {
        // Resetting an empty slot does nothing, so a run that used only one kind, or none, can
        // call this as well.
        slot(TKzDBType::ADO).reset();
        slot(TKzDBType::Jet).reset();
    }
};

bool pgAvailable()
{
    // Looks only at whether the variable is set and not empty; it does not try to connect.
    return !qEnvironmentVariableIsEmpty("KZ_TEST_PG_PORT");
}

// Row numbers start at 0, so a limit of 10,000 matches rows 0 to 9,999, exactly the count asked
// for. Inserted rows start at 100,000 and stay outside even the largest limit.
QString selectSql(int rows)
{
    return QStringLiteral("select * from Customers where Cust_Class < %1").arg(rows);
}

// ---------------------------------------------------------------- GetData

void BM_GetData_Engine(benchmark::State &state, TKzDBType type)
{
    if (type == TKzDBType::ADO && !pgAvailable()) {
        state.SkipWithError("no PostgreSQL test cluster");
        return;
    }
    BenchDb *db = BenchDb::get(type);
    const QString sql = selectSql(int(state.range(0)));
    for (auto _ : state) {
        // The packet is destroyed at the end of each pass, so freeing it is timed, as PQclear() is
        // on the libpq side.
        KzDataPacket p = db->ro->GetData(sql);
        benchmark::DoNotOptimize(p.rows.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GetData_PlainLibpq(benchmark::State &state)
{
    if (!pgAvailable()) {
        state.SkipWithError("no PostgreSQL test cluster");
        return;
    }
    BenchDb *db = BenchDb::get(TKzDBType::ADO);
    PGconn *c = PQconnectdb(db->connStr.toUtf8().constData());
    const QByteArray sql = selectSql(int(state.range(0))).toUtf8();
    for (auto _ : state) {
        // No parameters and result format 0, so every value arrives as text and is left
        // unconverted.
        PGresult *r = PQexecParams(c, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        size_t bytes = 0;
        const int rows = PQntuples(r), cols = PQnfields(r);
        // Each cell that is not null adds its length and a look at its first byte, so the data is
        // really read. The sum itself has no meaning.
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                bytes += PQgetisnull(r, i, j) ? 0 : size_t(PQgetlength(r, i, j)) + size_t(PQgetvalue(r, i, j)[0] != 0);
        benchmark::DoNotOptimize(bytes);
        PQclear(r);
    }
    PQfinish(c);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_GetData_PlainSqlite(benchmark::State &state)
{
    BenchDb *db = BenchDb::get(TKzDBType::Jet);
    sqlite3 *h = nullptr;
    sqlite3_open_v2(db->connStr.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = selectSql(int(state.range(0))).toUtf8();
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        // Prepared again in every pass, since the engine is also given the SQL as text each time.
        sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
        size_t bytes = 0;
        const int cols = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int j = 0; j < cols; ++j) {
                // Reads each value in the type SQLite stored it in, so no conversion is added to
                // the plain side. For an empty text, index 0 reads the closing zero byte.
                switch (sqlite3_column_type(st, j)) {
                case SQLITE_INTEGER: bytes += size_t(sqlite3_column_int64(st, j) & 1); break;
                case SQLITE_FLOAT: bytes += size_t(sqlite3_column_double(st, j) > 0); break;
                case SQLITE_NULL: break;
                default:
                    bytes += size_t(sqlite3_column_bytes(st, j)) + size_t(sqlite3_column_text(st, j)[0] != 0);
                    break;
                }
            }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_close(h);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ------------------------------------------------------------- UpdateData

constexpr int kInsertRows = 1000;

// Packs 1,000 new rows, numbered from base, into one delta. With base 100,000 they get the numbers
// 100,000 to 100,999, which is the range cleanInserted() removes.
KzDeltaPacket insertDelta(int base)
{
    KzDeltaPacket p;
    for (const QString &c : kColumns) {
        KzFieldDef f;
        f.name = c;
        // Every column is declared as String, while the values keep the types customerRow() gave
        // them, such as int, double or KzMoney.
        f.type = KzFieldType::String;
        p.fields.append(f);
    }
    for (int i = 0; i < kInsertRows; ++i) {
        KzDeltaRow r;
        r.status = KzUpdateStatus::Inserted;
        r.values = customerRow(base + i);
        p.rows.append(r);
    }
    return p;
}

// Removes what a pass inserted and nothing of the fill, whose highest row number is 99,999.
void cleanInserted(TKzDataBase &db)
{
    db.exec(QStringLiteral("delete from Customers where Cust_Class >= %1").arg(kTotalRows));
}

void BM_UpdateData_Insert1000_Engine(benchmark::State &state, TKzDBType type)
{
    if (type == TKzDBType::ADO && !pgAvailable()) {
        state.SkipWithError("no PostgreSQL test cluster");
        return;
    }
    BenchDb *db = BenchDb::get(type);
    for (auto _ : state) {
        // Making the rows is kept out of the time, since both sides need them and only the insert
        // is compared.
        state.PauseTiming();
        const KzDeltaPacket delta = insertDelta(kTotalRows);
        state.ResumeTiming();
        db->ro->UpdateData(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), {delta}, QString());
        state.PauseTiming();
        // Without this the table would grow by 1,000 rows per pass, and later passes would insert
        // into a larger one.
        cleanInserted(db->ro->database());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

void BM_Insert1000_PlainLibpq(benchmark::State &state)
{
    if (!pgAvailable()) {
        state.SkipWithError("no PostgreSQL test cluster");
        return;
    }
    BenchDb *db = BenchDb::get(TKzDBType::ADO);
    PGconn *c = PQconnectdb(db->connStr.toUtf8().constData());
    const QByteArray sql = insertSql(db->ro->database()).toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        // The same values as text, prepared outside the timing like the delta.
        std::vector<std::vector<QByteArray>> rows(kInsertRows);
        for (int i = 0; i < kInsertRows; ++i) {
            const KzRow r = customerRow(kTotalRows + i);
            for (const QVariant &v : r)
                rows[i].push_back(!v.isValid() ? QByteArray()
                                      : v.metaType().id() == qMetaTypeId<KzMoney>()
                                      ? v.value<KzMoney>().toString().toUtf8()
                                      : v.metaType().id() == QMetaType::QDateTime
                                      ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()
                                      : v.toString().toUtf8());
        }
        state.ResumeTiming();
        // A single transaction around the 1,000 inserts, so the server commits once.
        PQclear(PQexec(c, "begin"));
        for (const auto &row : rows) {
            std::vector<const char *> values;
            for (const QByteArray &b : row)
                values.push_back(b.isNull() ? nullptr : b.constData());
            PGresult *r =
                PQexecParams(c, sql.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                state.SkipWithError(PQerrorMessage(c));
            PQclear(r);
        }
        PQclear(PQexec(c, "commit"));
        state.PauseTiming();
        // Deletes through the engine's connection, which sees the new rows because the transaction
        // above has been committed.
        cleanInserted(db->ro->database());
        state.ResumeTiming();
    }
    PQfinish(c);
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

void BM_Insert1000_PlainSqlite(benchmark::State &state)
{
    BenchDb *db = BenchDb::get(TKzDBType::Jet);
    sqlite3 *h = nullptr;
    sqlite3_open_v2(db->connStr.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    // The engine keeps its own connection to the same file open, so this one waits up to 10,000 ms
    // for a lock instead of failing at once.
    sqlite3_busy_timeout(h, 10000);
    const QByteArray sql = insertSql(db->ro->database()).toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        QList<KzRow> rows;
        for (int i = 0; i < kInsertRows; ++i)
            rows << customerRow(kTotalRows + i);
        state.ResumeTiming();
        // Takes the write lock at the start, so any waiting happens here and not in the middle of
        // the inserts.
        sqlite3_exec(h, "begin immediate", nullptr, nullptr, nullptr);
        for (const KzRow &row : rows) {
            sqlite3_stmt *st = nullptr;
            // Prepared for each row, as PQexecParams() on the libpq side also sends the SQL anew
            // with every row.
            sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
            for (int j = 0; j < row.size(); ++j) {
                const QVariant &v = row.at(j);
                // Binds by the type in the variant, with parameters counted from 1. Money is bound
                // as a double, and dates and all remaining values as text.
                if (!v.isValid())
                    sqlite3_bind_null(st, j + 1);
                else if (v.metaType().id() == QMetaType::Int)
                    sqlite3_bind_int64(st, j + 1, v.toInt());
                else if (v.metaType().id() == QMetaType::Double)
                    sqlite3_bind_double(st, j + 1, v.toDouble());
                else if (v.metaType().id() == qMetaTypeId<KzMoney>())
                    sqlite3_bind_double(st, j + 1, v.value<KzMoney>().toDouble());
                else {
                    const QByteArray t = v.metaType().id() == QMetaType::QDateTime
                        ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8()
                        : v.toString().toUtf8();
                    // The bytes in t are gone before sqlite3_step() runs, so SQLite has to copy
                    // them.
                    sqlite3_bind_text(st, j + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
        sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
        state.PauseTiming();
        // Deletes on this same connection after the commit, outside the timing, so the next pass
        // starts from the filled rows again.
        sqlite3_exec(
            h, QStringLiteral("delete from Customers where Cust_Class >= %1").arg(kTotalRows).toUtf8().constData(),
            nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_close(h);
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

} // namespace

// The arguments reach the benchmark as state.range(0) and become the end of its name, as in
// BM_GetData_Engine/PostgreSQL/10000. printFetchRatios() builds the same names to find the times.
BENCHMARK_CAPTURE(BM_GetData_Engine, PostgreSQL, TKzDBType::ADO)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetData_PlainLibpq)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GetData_Engine, SQLite, TKzDBType::Jet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetData_PlainSqlite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UpdateData_Insert1000_Engine, PostgreSQL, TKzDBType::ADO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert1000_PlainLibpq)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_UpdateData_Insert1000_Engine, SQLite, TKzDBType::Jet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Insert1000_PlainSqlite)->Unit(benchmark::kMillisecond);

namespace {

// The engine's fetch into the packet against libpq's own fetch of the same
// rows, beside its goal for 10,000 rows.
const kzbench::Goal kFetchGoal = {"fetch", kzbench::GoalDirection::AtMost, 1.3};

// Prints one line for each row count that has a usable ratio and judges only the one for 10,000
// rows. An engine time of 13 ms against 10 ms gives 1.30, the limit of the goal.
void printFetchRatios(const KzRatioReporter &reporter)
{
    for (const int rows : {10000, 100000}) {
        const std::string ours = "BM_GetData_Engine/PostgreSQL/" + std::to_string(rows);
        const std::string plain = "BM_GetData_PlainLibpq/" + std::to_string(rows);
        const double ratio = reporter.ratio(ours, plain);
        // Passes over a count for which no ratio is available, for example when a filter left out
        // one of the two benchmarks.
        if (ratio <= 0)
            continue;
        std::printf("GetData of %d rows into a packet / libpq fetch of them: %.2f ms / %.2f ms = %.2f%s%s%s\n", rows,
                    reporter.time(ours), reporter.time(plain), ratio, rows == 10000 ? " (" : "",
                    rows == 10000 ? kzbench::goalText(kFetchGoal).c_str() : "", rows == 10000 ? ")" : "");
        // The goal was set for 10,000 rows, so the larger fetch is shown for information and gets
        // no verdict.
        if (rows == 10000)
            kzbench::printVerdict(kFetchGoal, ratio, std::vector<double>());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // As both programs do: every date cell converts to local time.
    kzPinLocalTimeZone();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Setting up a database and the engine's calls can throw KzError from inside a benchmark. It
    // is caught here, so the message is printed and the program ends with exit code 1.
    try {
        KzRatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printFetchRatios(reporter);
        // Puts the figures out before the databases are dropped, which can take a while.
        std::fflush(stdout);
        BenchDb::releaseAll();
    } catch (const KzError &e) {
        fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
