// Opening the standard customer list of 100,000 visible customers on the
// embedded default: the list request, GetData of the in-process engine and
// the dataset load that resets the grid's model, against the `sqlite3` shell
// running the same SQL (the catalogue's SQLite text with the same values) to
// /dev/null, in the same run. Prints the ratio ours / sqlite3 at the end
// (goal <= 1.5). Not a test: nothing is asserted.
//
// Run: build/bench/bench_customers [--benchmark_filter=...]
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

#include "client/core/KzDataSetModel.h"
#include "client/core/KzDataSource.h"
#include "client/customers/CustomerLists.h"
#include "common/dataset/KzDataSet.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

namespace {

// Builds one temporary SQLite database of customers and times two ways of reading the same list
// from it. The shared fixture creates the file, fills it through the sqlite3 C API, connects the
// engine and turns the list request into plain SQL for the shell. One benchmark sends the request
// through the engine into a dataset watched by a model, the other starts a shell process with the
// prepared text. The reporter stores both times in globals, from which main() prints the ratio.
#define KZ_BENCH_CUSTOMERS "100000"
// Must equal the text in KZ_BENCH_CUSTOMERS, which exists because the number is pasted into a
// string literal of SQL. The fill uses the text and the row check uses this constant.
constexpr int kCustomers = 100000;
const char kSqlite3[] = "/usr/bin/sqlite3";
// U-BENCH is also the User_ID that fill() gives to every customer, so the two must change
// together.
const KzCustomerListScope kScope{QStringLiteral("U-BENCH"), QStringLiteral("G-BENCH"), false};

// Does not return, so callers go on as if their check had passed.
void fail(const QString &what)
{
    std::fprintf(stderr, "bench_customers: %s\n", what.toUtf8().constData());
    std::exit(1);
}

// 100,000 customers of one user with the columns a list shows filled: Chinese
// names, addresses and lookup values, dates, points, half the memos.
void fill(const QString &file)
{
    sqlite3 *db = nullptr;
    // Opened without SQLITE_OPEN_CREATE: the file and its tables must already be there, which is
    // why the fixture calls kzCreateDatabase() first.
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The recursive query counts i from 1 to 100,000 and derives each column from it. For i = 1
    // the key is 00000001-0000-4000-8000-000000000001, the serial number KH00000001 and the points
    // 1 / 4.0 = 0.25. Days run from 1 to 28, so they exist in every month. One transaction around
    // it all saves a commit for each statement.
    const QString sql = QStringLiteral(
        "begin;"
        "insert into Lookup (Lookup_ID, FieldName, FieldValue) values ('D-BENCH', 'Department', '销售部');"
        "insert into Users (User_ID, User_Name, Department) values ('U-BENCH', '张三', 'D-BENCH');"
        "insert into Customers (Cust_ID, User_ID, Cust_SerialNO, Cust_Name, Cust_Class, Cust_PostCode, Cust_Address,"
        " Cust_Country, Cust_Province, Cust_City, Cust_RegTime, Cust_NextTime, Cust_LastTime, Cust_Rate, Cust_Habit,"
        " Cust_Type, Cust_Source, Cust_Trade, Cust_Region, Cust_Credit, Cust_TaxPhone, Cust_Integral, Cust_Memo)"
        " with recursive n(i) as (select 1 union all select i + 1 from n where i < " KZ_BENCH_CUSTOMERS ")"
        " select printf('%08X-0000-4000-8000-%012d', i, i), 'U-BENCH', printf('KH%08d', i),"
        " '上海' || substr('赵钱孙李周吴郑王', 1 + i % 8, 1) || '氏贸易有限公司' || i, 0, '200000',"
        " '浦东新区世纪大道' || (i % 2000) || '号', '中国', '上海市', '上海市',"
        " printf('20%02d-%02d-%02d 00:00:00', 10 + i % 15, 1 + i % 12, 1 + i % 28),"
        " printf('2026-%02d-%02d 00:00:00', 1 + i % 12, 1 + i % 28), printf('2025-%02d-%02d 00:00:00', 1 + i % 12, 1 + "
        "i % 28),"
        " substr('ABCD', 1 + i % 4, 1) || '级', '潜在客户', '代理商', '展会', '制造业', '华东', '良好',"
        " '021-6888' || (i % 10000), (i % 5000) / 4.0,"
        " case when i % 2 = 0 then '重点跟进的客户，每月回访一次，备注第' || i || '条' end from n;"
        "commit;");
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        fail(QString::fromUtf8(error));
    sqlite3_close(db);
}

// The SQL the engine runs for the request, with its bound values written in
// as literals for the shell.
QString shellSql(const KzCustomerListRequest &request)
{
    // Takes the same catalogue entry and the same request values as the engine run, so both sides
    // execute one query.
    const KzCatalogueEntry *entry = KzCatalogue::builtIn().find(request.QueryName);
    if (!entry)
        fail(request.QueryName + QStringLiteral(" is not catalogued"));
    const KzBuiltSql built = BuildSQL(KzDialect::SQLite, *entry, request.Params, request.ParamValues,
                                      request.CustomParams, QVariant(request.CustomParamValues));
    QString text = built.text;
    // Goes from the highest number down because ?1 is also the start of ?10. Replacing ?1 first
    // with 'x' would turn ?10 into 'x'0.
    for (qsizetype i = built.binds.size(); i >= 1; --i) {
        QString literal = built.binds.at(i - 1).toString();
        // A quote inside a value is doubled, as SQL literals require: O'Neil becomes 'O''Neil'.
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        text.replace(QStringLiteral("?%1").arg(i), QLatin1Char('\'') + literal + QLatin1Char('\''));
    }
    return text;
}

struct Fixture
{
    // Declared before the engine, so it is destroyed after it: the connection is gone by the time
    // the directory and its file are removed.
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<TKzRemoteObject> engine;
    QString sql;

    Fixture()
    {
        file = dir.filePath(QStringLiteral("KzData.kz"));
        kzCreateDatabase(TKzDBType::Jet, file, QString());
        // Runs before the engine connects, so the bulk insert has the file to itself.
        fill(file);
        engine = std::make_unique<TKzRemoteObject>();
        engine->setDataBaseType(TKzDBType::Jet);
        engine->ConnectDB(file);
        sql = shellSql(kzCustomerListRequest(KzCustomerListKind::Standard, {}, {}, kScope));
    }
};

Fixture &fixture()
{
    // Built by whichever benchmark asks first and then shared, so a filtered run works too. Both
    // benchmarks call it ahead of their timed loop.
    static Fixture f;
    return f;
}

// Zero means that the benchmark has not reported a time, and main() then prints no ratio.
double g_oursMs = 0, g_shellMs = 0;

void BM_StandardListOpened(benchmark::State &state)
{
    Fixture &f = fixture();
    KzDataSet dataSet;
    KzDataSource source;
    source.setDataSet(&dataSet);
    // Stays attached through all passes, so each setData() includes the work of telling the model
    // about the new rows.
    KzDataSetModel model(&source);
    for (auto _ : state) {
        const KzCustomerListRequest request = kzCustomerListRequest(KzCustomerListKind::Standard, {}, {}, kScope);
        try {
            dataSet.setData(f.engine->GetData(request.QueryName, request.Params, request.ParamValues,
                                              request.CustomParams, QVariant(request.CustomParamValues)));
        } catch (const KzError &e) {
            fail(e.message());
        }
        // Every filled customer must pass the list's filter. A smaller list would make the engine
        // look faster than it is.
        if (model.rowCount() != kCustomers)
            fail(QStringLiteral("the list shows %1 rows").arg(model.rowCount()));
    }
}

void BM_Sqlite3ShellSameSql(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!QFile::exists(QString::fromLatin1(kSqlite3))) {
        // Returning before the loop is allowed once the run is marked as skipped.
        state.SkipWithError("no /usr/bin/sqlite3");
        return;
    }
    for (auto _ : state) {
        // A new process for each pass, so its start and the opening of the file count in the
        // shell's time.
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        shell.start(QString::fromLatin1(kSqlite3), {f.file, f.sql});
        // waitForFinished() gives up after 120,000 ms, two minutes, and is also false when the
        // shell could not start.
        if (!shell.waitForFinished(120000) || shell.exitCode() != 0)
            fail(QStringLiteral("the sqlite3 shell failed"));
    }
}

// Keeps the mean wall time of each benchmark to print their ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // In the unit of the registration, which is milliseconds for both benchmarks.
            const double ms = run.GetAdjustedRealTime();
            // rfind with position 0 tests for a prefix. The full name has additions such as the
            // iteration count, so comparing for equality would not match.
            if (run.benchmark_name().rfind("BM_StandardListOpened", 0) == 0)
                g_oursMs = ms;
            else if (run.benchmark_name().rfind("BM_Sqlite3ShellSameSql", 0) == 0)
                g_shellMs = ms;
        }
    }
};

} // namespace

BENCHMARK(BM_StandardListOpened)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Sqlite3ShellSameSql)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char **argv)
{
    kzTuneHeap(); // as KzClient does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Guards the division and leaves the line out when a filter ran only one side. 300 ms against
    // 200 ms would print 1.50, just within the goal.
    if (g_oursMs > 0 && g_shellMs > 0)
        std::printf("standard list of %d customers, ours / sqlite3 shell: %.2f (goal <= 1.5)\n", kCustomers,
                    g_oursMs / g_shellMs);
    benchmark::Shutdown();
    return 0;
}
