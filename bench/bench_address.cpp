// Opening an address book of 10,000 entries (20 categories of 500) and
// filtering it by one category, as the address book's data module does: the
// two catalogue queries through the data engine into datasets under a grid
// model, then the category filter. Beside it, in the same run, the plain
// tool doing the same work: the same two statements with the same values by
// sqlite3 (the embedded default) and by libpq (PostgreSQL, when the test
// cluster is up: scripts/with-postgres.sh build/bench/bench_address), every
// cell read, then the rows of the category counted. Prints the ratios ours /
// plain at the end. Not a test: nothing is asserted.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_list_model.h"
#include "bench/bench_ratio_reporter.h"
#include "client/core/KzDataSource.h"
#include "common/dataset/KzDataSet.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/testsupport/TestDatabases.h"
#include "common/types/KzError.h"

namespace {

// The counts are tied together: fillStatements deals entries out by i % kCategories, so each
// category gets exactly kPerCategory of them, and the checks in all the benchmarks compare against
// these numbers. Twice kEntries must stay a multiple of 1000, the batch size of the inserts.
constexpr int kCategories = 20;
constexpr int kPerCategory = 500;
constexpr int kEntries = kCategories * kPerCategory;
const QString kUser = QStringLiteral("U-BENCH");
// Must be one of the ids fillStatements makes, two digits with a leading zero, so kCategories may
// not fall below 8.
const QString kPicked = QStringLiteral("T-BENCH-07");

// Does not return, and callers rely on that: build uses the entry it looked up straight after the
// check. As the whole process ends with status 1, a wrong count or a failed query leaves no ratios
// printed.
void fail(const QString &what)
{
    std::fprintf(stderr, "bench_address: %s\n", what.toUtf8().constData());
    std::exit(1);
}

// The rows, as statements of either dialect.
QStringList fillStatements()
{
    QStringList sql;
    // The number is padded in the id but not in the name: c = 7 gives 'T-BENCH-07' and '类别7'.
    for (int c = 0; c < kCategories; ++c)
        sql << QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) values "
                              "('T-BENCH-%1', 'Address_List_Type', 'U-BENCH', '类别%2')")
                   .arg(c, 2, 10, QLatin1Char('0'))
                   .arg(c);
    // Another user's book of the same size, which the queries must pass by.
    sql << QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) values "
                          "('T-OTHER', 'Address_List_Type', 'U-OTHER', '别人的')");
    QString values;
    // The first half of the rows belongs to kUser and the second half to U-OTHER, whose rows all
    // carry the one category T-OTHER.
    for (int i = 0; i < kEntries * 2; ++i) {
        const bool mine = i < kEntries;
        const QString type = mine ? QStringLiteral("T-BENCH-%1").arg(i % kCategories, 2, 10, QLatin1Char('0'))
                                  : QStringLiteral("T-OTHER");
        // The id has the shape of a GUID, with i in hex in front and in decimal at the end, so it
        // is unique over both halves. For i = 27 it is 0000001b-0000-4000-8000-000000000027, in
        // category T-BENCH-07 with phone 021-68880027. The phone digits use i % 10000 to stay four
        // wide, so they repeat in the second half. The comma is left out for the first tuple of a
        // batch, when values is still empty.
        values += QStringLiteral("%1('%2-0000-4000-8000-%3', '%4', '%5', '联系人%6', '男', '021-6888%7', "
                                 "'1380000%8', 'p%6@example.cn', '10000%6', '上海市浦东新区世纪大道%6号', "
                                 "'2000-01-01 00:00:00', '备注%6')")
                      .arg(values.isEmpty() ? QString() : QStringLiteral(","))
                      .arg(i, 8, 16, QLatin1Char('0'))
                      .arg(i, 12, 10, QLatin1Char('0'))
                      .arg(mine ? kUser : QStringLiteral("U-OTHER"), type)
                      .arg(i)
                      .arg(i % 10000, 4, 10, QLatin1Char('0'))
                      .arg(i % 10000, 4, 10, QLatin1Char('0'));
        // Batches of 1000 tuples make 20 insert statements out of the 20,000 rows. Tuples are
        // handed over only here, so a total that is no multiple of 1000 would lose its tail.
        // Clearing values also makes the next batch start without a comma.
        if ((i + 1) % 1000 == 0) {
            sql << QStringLiteral("insert into Address_List (Address_List_ID, User_ID, Address_List_Type_ID, "
                                  "Address_List_Name, Address_List_Sex, Address_List_Phone, Address_List_Mobile, "
                                  "Address_List_Mail, Address_List_OICQ, Address_List_Address, Address_List_Birthday, "
                                  "Address_List_Memo) values ")
                    + values;
            values.clear();
        }
    }
    return sql;
}

// A statement of the catalogue with its binds, as the engine builds it.
struct Built
{
    // Owns the UTF-8 bytes. The plain runs pass pointers into these arrays to SQLite and libpq
    // without copying, so a Built has to outlive the run that uses it.
    QByteArray text;
    std::vector<QByteArray> binds;
};

// Takes the same field names and values as openAndFilter gives to GetData, so that both sides ask
// for the same rows. A change to the parameters there must be made here too.
Built build(KzDialect dialect, const char *query)
{
    const KzCatalogueEntry *entry = KzCatalogue::builtIn().find(QString::fromLatin1(query));
    if (!entry)
        fail(QString::fromLatin1(query) + QStringLiteral(" is not catalogued"));
    const KzBuiltSql sql = BuildSQL(dialect, *entry, {QStringLiteral("FieldName"), QStringLiteral("FieldValue")},
                                    {QStringLiteral("Address_List_Type"), kUser}, QString(), QVariant());
    Built out{sql.text.toUtf8(), {}};
    // Every bind is turned into text, the form in which sqliteRun and pqRun hand it on.
    for (const QVariant &bind : sql.binds)
        out.binds.push_back(bind.toString().toUtf8());
    return out;
}

// One filled database with an engine connected to it. The constructor creates the database,
// connects and then inserts the rows; the destructor disconnects before it removes anything.
struct Book
{
    QTemporaryDir dir;
    QString pgName;
    QString connStr;
    std::unique_ptr<TKzRemoteObject> engine;

    explicit Book(TKzDBType type)
    {
        // In this benchmark ADO stands for the PostgreSQL server and Jet for the SQLite file. Only
        // the first sets pgName, which the destructor reads as the sign that there is a server
        // database to drop.
        if (type == TKzDBType::ADO) {
            const TestPgServer server = TestPgServer::fromEnvironment();
            pgName = server.createDatabase(QStringLiteral("kz_bench_address"));
            connStr = server.connectionString(pgName);
            kzCreateDatabase(type, connStr, QStringLiteral("Bench-Passw0rd"));
        } else {
            connStr = dir.filePath(QStringLiteral("KzData.kz"));
            kzCreateDatabase(type, connStr, QString());
        }
        engine = std::make_unique<TKzRemoteObject>();
        engine->setDataBaseType(type);
        engine->ConnectDB(connStr);
        // 41 statements in all: 20 categories, the other user's category and 20 batches of
        // entries.
        for (const QString &sql : fillStatements())
            engine->ExecSQL(sql + QStringLiteral("\ngo"));
    }
    ~Book()
    {
        // The engine goes first because PostgreSQL refuses to drop a database that still has a
        // connection. The SQLite file needs no step of its own: it disappears with the temporary
        // directory.
        engine.reset();
        if (!pgName.isEmpty())
            TestPgServer::fromEnvironment().dropDatabase(pgName);
    }
};

// Dropped before the application object goes.
std::map<TKzDBType, std::unique_ptr<Book>> g_books;

// Creates and fills the database on the first request for a type and hands out the same one
// afterwards. The benchmark library may call a benchmark function several times to settle the
// iteration count, and the filling is thus paid once. The reference holds until g_books is
// cleared.
Book &book(TKzDBType type)
{
    std::unique_ptr<Book> &b = g_books[type];
    if (!b)
        b = std::make_unique<Book>(type);
    return *b;
}

// ---------------------------------------------------------------- ours

void openAndFilter(benchmark::State &state, TKzDBType type)
{
    // Has to come before book(), which would try to create a database on the server.
    if (type == TKzDBType::ADO && !TestPgServer::available()) {
        state.SkipWithError("no PostgreSQL test cluster");
        return;
    }
    // Fetched ahead of the loop, so that creating and filling the database stays out of the
    // measured time.
    Book &b = book(type);
    const QVariantList params{QStringLiteral("FieldName"), QStringLiteral("FieldValue")};
    const QVariantList values{QStringLiteral("Address_List_Type"), kUser};
    for (auto _ : state) {
        // New datasets, source and model in every pass, so each one loads from empty and no filter
        // is left over from the pass before. Building and destroying them is part of the time.
        KzDataSet types, list;
        KzDataSource source(&list);
        KzGridModel model;
        model.setDataSource(&source);
        try {
            types.setData(
                b.engine->GetData(QStringLiteral("Address_ListDM_GetType"), params, values, QString(), QVariant()));
            list.setData(
                b.engine->GetData(QStringLiteral("Address_ListDM_GetList"), params, values, QString(), QVariant()));
        } catch (const KzError &e) {
            fail(e.message());
        }
        kzbench::showEveryField(model, list);
        // Also proves that the other user's rows stayed out: with them there would be 21
        // categories and 20,000 entries.
        if (types.RecordCount() != kCategories || model.rowCount() != kEntries)
            fail(QStringLiteral("%1 categories, %2 entries").arg(types.RecordCount()).arg(model.rowCount()));
        // The text becomes Address_List_Type_ID='T-BENCH-07'. The id holds no quote, so none has
        // to be doubled.
        list.setFilter(QStringLiteral("Address_List_Type_ID='") + kPicked + QLatin1Char('\''));
        list.setFiltered(true);
        // Counted through the model and not the dataset, so the check covers the filter's way to
        // what the grid would show.
        if (model.rowCount() != kPerCategory)
            fail(QStringLiteral("the category shows %1 rows").arg(model.rowCount()));
    }
}

void BM_Ours_SQLite(benchmark::State &state)
{
    openAndFilter(state, TKzDBType::Jet);
}
void BM_Ours_PostgreSQL(benchmark::State &state)
{
    openAndFilter(state, TKzDBType::ADO);
}

// ---------------------------------------------------------------- plain tools

// Reads every cell of a statement's rows; counts those whose column
// `typeColumn` holds the picked category.
int sqliteRun(sqlite3 *db, const Built &sql, int typeColumn, int *picked)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.text.constData(), int(sql.text.size()), &stmt, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    // SQLite numbers parameters from 1. SQLITE_STATIC makes it keep the pointers instead of
    // copying, which holds because sql outlives the statement finalized below.
    for (size_t i = 0; i < sql.binds.size(); ++i)
        sqlite3_bind_text(stmt, int(i + 1), sql.binds[i].constData(), int(sql.binds[i].size()), SQLITE_STATIC);
    const QByteArray pickedText = kPicked.toUtf8();
    int rows = 0;
    size_t bytes = 0;
    // An error ends this loop just as the last row does; the caller notices it by the row counts.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            // The text is asked for before its length, so that the length is that of the UTF-8
            // form. A NULL cell gives a null pointer and adds nothing.
            const unsigned char *text = sqlite3_column_text(stmt, c);
            bytes += text ? size_t(sqlite3_column_bytes(stmt, c)) : 0;
        }
        if (picked && typeColumn >= 0
            && pickedText == reinterpret_cast<const char *>(sqlite3_column_text(stmt, typeColumn)))
            ++*picked;
    }
    sqlite3_finalize(stmt);
    // Makes the sum count as used; otherwise the compiler could drop the reading it stands for.
    benchmark::DoNotOptimize(bytes);
    return rows;
}

void BM_Plain_sqlite3(benchmark::State &state)
{
    Book &b = book(TKzDBType::Jet);
    // Building the statements and opening the connection happen before the loop and are not timed.
    // Preparing is timed, as sqliteRun does it on every call.
    const Built types = build(KzDialect::SQLite, "Address_ListDM_GetType");
    const Built list = build(KzDialect::SQLite, "Address_ListDM_GetList");
    sqlite3 *db = nullptr;
    sqlite3_open_v2(b.connStr.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        int picked = 0;
        const int categories = sqliteRun(db, types, -1, nullptr);
        // Column 2, counted from 0, must hold the category id in the list query. If the query's
        // columns were reordered, picked would miss 500 and the run would stop.
        const int entries = sqliteRun(db, list, 2, &picked);
        if (categories != kCategories || entries != kEntries || picked != kPerCategory)
            fail(QStringLiteral("sqlite3: %1 / %2 / %3").arg(categories).arg(entries).arg(picked));
    }
    sqlite3_close(db);
}

int pqRun(PGconn *c, const Built &sql, int typeColumn, int *picked)
{
    std::vector<const char *> values;
    for (const QByteArray &bind : sql.binds)
        values.push_back(bind.constData());
    // With null for the types the server infers them, and null lengths are fine because the
    // parameters are zero-terminated text. The final 0 asks for text results. All rows are in
    // memory when the call returns, so the loops below only walk over them.
    PGresult *r =
        PQexecParams(c, sql.text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        fail(QString::fromUtf8(PQerrorMessage(c)));
    const QByteArray pickedText = kPicked.toUtf8();
    const int rows = PQntuples(r), columns = PQnfields(r);
    size_t bytes = 0;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j)
            bytes += PQgetisnull(r, i, j) ? 0 : size_t(PQgetlength(r, i, j));
        if (picked && typeColumn >= 0 && pickedText == PQgetvalue(r, i, typeColumn))
            ++*picked;
    }
    PQclear(r);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

void BM_Plain_libpq(benchmark::State &state)
{
    if (!TestPgServer::available()) {
        state.SkipWithError("no PostgreSQL test cluster");
        return;
    }
    Book &b = book(TKzDBType::ADO);
    const Built types = build(KzDialect::PostgreSQL, "Address_ListDM_GetType");
    const Built list = build(KzDialect::PostgreSQL, "Address_ListDM_GetList");
    // The string the engine connects with is handed to libpq as it is.
    PGconn *c = PQconnectdb(b.connStr.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK)
        fail(QString::fromUtf8(PQerrorMessage(c)));
    for (auto _ : state) {
        int picked = 0;
        const int categories = pqRun(c, types, -1, nullptr);
        const int entries = pqRun(c, list, 2, &picked);
        if (categories != kCategories || entries != kEntries || picked != kPerCategory)
            fail(QStringLiteral("libpq: %1 / %2 / %3").arg(categories).arg(entries).arg(picked));
    }
    PQfinish(c);
}

void printRatio(const KzRatioReporter &reporter, const char *what, const char *ours, const char *plain)
{
    // A ratio of 0 counts as no result and prints nothing.
    if (const double ratio = reporter.ratio(ours, plain))
        std::printf("address book of %d entries opened and filtered, %s: ours %.2f ms / plain %.2f ms = %.2f\n",
                    kEntries, what, reporter.time(ours), reporter.time(plain), ratio);
}

} // namespace

// Real time is used because the PostgreSQL server works in a process of its own, whose effort the
// CPU time of this one would not show.
BENCHMARK(BM_Ours_SQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Plain_sqlite3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Ours_PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_Plain_libpq)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio(reporter, "SQLite, ours / sqlite3", "BM_Ours_SQLite", "BM_Plain_sqlite3");
    printRatio(reporter, "PostgreSQL, ours / libpq", "BM_Ours_PostgreSQL", "BM_Plain_libpq");
    std::fflush(stdout);
    // Left to static destruction, the books would go only after main had returned and app was
    // destroyed.
    g_books.clear();
    benchmark::Shutdown();
    return 0;
}
