// The customers' search-template list over customers with many child rows
// (contacts, forecasts, sale orders with lines, contracts, activities), on
// the embedded default and, when the PostgreSQL test cluster is there, on
// PostgreSQL: the catalogued list (one exists per table group) against the
// text that joined every child table at once, with the same conditions, in
// the same run; the standard list of the same customers for scale. Prints
// the ratios joined / exists and exists / standard at the end.
// Not a test: nothing is asserted (the tests compare the rows).
//
// Run: scripts/with-postgres.sh build/bench/bench_customer_template_list
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/bench_filled_database.h"
#include "bench/bench_ratio_reporter.h"
#include "client/core/KzWhereParams.h"
#include "client/customers/CustomerLists.h"
#include "client/customers/tests/CustomerJoinedTemplateList.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"
#include "common/types/KzVariant.h"

namespace {

// Per customer: 4 contacts, 2 forecasts, 2 orders of 3 lines, 2 contracts
// and 8 activities, 768 rows when all are joined at once.
constexpr int kCustomers = 200;
// The user must be the U-BENCH that fillStatements writes as owner of the customers, since
// expectRows wants the whole set back.
const KzCustomerListScope kScope{QStringLiteral("U-BENCH"), QStringLiteral("G-BENCH"), false};

// Ends the process with status 1 at once, so a failed run prints no ratios.
[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_customer_template_list: %s\n", what.toUtf8().constData());
    std::exit(1);
}

// The conditions of a template: none, or a contact's name and a customer's.
struct Conditions
{
    // Names and values pair by position and must have the same length.
    QVariantList names, values;
};
// The benchmark's Arg is the index into this table. The second entry is chosen to match every
// filled row: each contact name contains 经理 and each customer name 贸易, so both entries must return
// the same 200 customers.
const Conditions kConditions[] = {
    {},
    {{QStringLiteral("%Contact_Name%"), QStringLiteral("%Cust_Name%")},
     {QStringLiteral("经理"), QStringLiteral("贸易")}},
};

// Statements run from parent to child: the lookup value before the user, customers before their
// contacts and orders, orders before their lines, activities before the list that ties them to
// customers.
QStringList fillStatements(TKzDBType type)
{
    // "select COLUMNS" over i = 1..count (J = i's customer when `per` rows each).
    const auto series = [type](int count, int per, const QString &columns) {
        // Integer division maps consecutive numbers to one parent: with 4 per parent, i = 1 to 4
        // give 1 and i = 5 gives 2. With 1 per parent the result is i itself.
        const QString j = QStringLiteral("((i - 1) / %1 + 1)").arg(per);
        // Replaces each capital J in the column text, so a key prefix or literal containing that
        // letter would be changed too.
        return kzbench::series(type, count, QString(columns).replace(QStringLiteral("J"), j));
    };
    const auto key = [type](const char *prefix, const QString &number) { return kzbench::key(type, prefix, number); };
    const int n = kCustomers;
    return {
        QStringLiteral(
            "insert into Lookup (Lookup_ID, FieldName, FieldValue) values ('D-BENCH', 'Department', '销售部')"),
        QStringLiteral("insert into Users (User_ID, User_Name, Department) values ('U-BENCH', '张三', 'D-BENCH')"),
        QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name) ")
            + series(n, 1, key("C", QStringLiteral("i")) + QStringLiteral(", 'U-BENCH', '上海贸易有限公司' || i")),
        QStringLiteral("insert into Contact (Contact_ID, Cust_ID, Contact_Name, Contact_Mobile) ")
            + series(n * 4, 4,
                     key("K", QStringLiteral("i")) + u',' + key("C", QStringLiteral("J"))
                         + QStringLiteral(", '王经理' || i, '1380000' || i")),
        QStringLiteral("insert into SalesForecast (SalesForecast_ID, Cust_ID, SalesForecast_Product) ")
            + series(n * 2, 2,
                     key("F", QStringLiteral("i")) + u',' + key("C", QStringLiteral("J"))
                         + QStringLiteral(", '服务器'")),
        QStringLiteral("insert into Sale_Order (Sale_Order_ID, Cust_ID, Sale_Order_SerialNO) ")
            + series(n * 2, 2,
                     key("O", QStringLiteral("i")) + u',' + key("C", QStringLiteral("J")) + u','
                         + key("XS", QStringLiteral("i"))),
        QStringLiteral("insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID, Product_Name) ")
            + series(n * 6, 3,
                     key("L", QStringLiteral("i")) + u',' + key("O", QStringLiteral("J"))
                         + QStringLiteral(", '激光打印机'")),
        QStringLiteral("insert into Contract (Contract_ID, Cust_ID, Contract_Name) ")
            + series(n * 2, 2,
                     key("CT", QStringLiteral("i")) + u',' + key("C", QStringLiteral("J"))
                         + QStringLiteral(", '年度合同'")),
        QStringLiteral("insert into Cust_Active (Cust_Active_ID, Cust_Active_Name) ")
            + series(n * 8, 8, key("A", QStringLiteral("i")) + QStringLiteral(", '电话回访'")),
        QStringLiteral("insert into Cust_Active_List (Cust_Active_List_ID, Cust_Active_ID, Cust_ID) ")
            + series(n * 8, 8,
                     key("AL", QStringLiteral("i")) + u',' + key("A", QStringLiteral("i")) + u','
                         + key("C", QStringLiteral("J"))),
    };
}

// The benchmark functions are registered before main runs, so they reach the databases through
// this pointer. main sets it before the run, and the object it points to is a local of main.
kzbench::FilledDatabases *g_databases = nullptr;

// Returns null when there is no database of this type, which the callers turn into a skipped run;
// a KzError ends the program instead. The engine stays owned by its FilledDatabase, so callers
// must not delete it.
TKzRemoteObject *database(TKzDBType type)
{
    try {
        kzbench::FilledDatabase *db = g_databases->get(type);
        return db ? db->engine.get() : nullptr;
    } catch (const KzError &e) {
        fail(e.message());
    }
}

// Both condition sets must give one row per customer, so a list that repeated a customer for its
// child rows would fail here. The conditions argument serves only the message. The check runs
// inside the timed loops, but it is a single comparison of sizes.
void expectRows(const KzDataPacket &packet, int conditions)
{
    if (packet.rows.size() != kCustomers)
        fail(QStringLiteral("%1 rows instead of %2 (conditions %3)")
                 .arg(packet.rows.size())
                 .arg(kCustomers)
                 .arg(conditions));
}

// The catalogued list, as the customer module asks for it.
void BM_ExistsList(benchmark::State &state, TKzDBType type)
{
    // Fetched before the loop, so that opening or filling a database does not count as list time.
    TKzRemoteObject *db = database(type);
    if (!db) {
        // The skip marks this run alone; the benchmarks on the other database still run.
        state.SkipWithError("no PostgreSQL test cluster");
        return;
    }
    const Conditions &c = kConditions[state.range(0)];
    const KzCustomerListRequest request =
        kzCustomerListRequest(KzCustomerListKind::SearchTemplate, c.names, c.values, kScope);
    // The request goes in by query name, so whatever GetData does to turn that name into a
    // statement is part of the measured time.
    for (auto _ : state) {
        try {
            expectRows(db->GetData(request.QueryName, request.Params, request.ParamValues, request.CustomParams,
                                   QVariant(request.CustomParamValues)),
                       int(state.range(0)));
        } catch (const KzError &e) {
            fail(e.message());
        }
    }
}

// The text that joined every child table at once, same conditions.
void BM_JoinedList(benchmark::State &state, TKzDBType type)
{
    TKzRemoteObject *db = database(type);
    if (!db) {
        state.SkipWithError("no PostgreSQL test cluster");
        return;
    }
    const Conditions &c = kConditions[state.range(0)];
    // The dialect must follow the database type, with Jet meaning SQLite here. The text is built
    // once before the loop, so the joined list is timed without its building, unlike the list
    // asked for by name. The two & names pair by position with the quoted user and group that
    // follow.
    const KzBuiltSql sql =
        BuildSQL(type == TKzDBType::Jet ? KzDialect::SQLite : KzDialect::PostgreSQL, kzJoinedTemplateListEntry(),
                 c.names, c.values, QStringLiteral("&User_ID,&Right_Module_ID"),
                 QVariant(QVariantList{kzQuotedLiteral(kScope.User_ID), kzQuotedLiteral(kScope.Right_Module_ID)}));
    for (auto _ : state) {
        try {
            // The condition values travel as binds beside the text, and the same binds are used in
            // each iteration.
            expectRows(db->GetData(sql.text, sql.binds), int(state.range(0)));
        } catch (const KzError &e) {
            fail(e.message());
        }
    }
}

// The standard list of the same customers, for scale.
void BM_StandardList(benchmark::State &state, TKzDBType type)
{
    TKzRemoteObject *db = database(type);
    if (!db) {
        state.SkipWithError("no PostgreSQL test cluster");
        return;
    }
    // Runs without conditions and therefore takes no Arg, so its run name lacks the /0 or /1 that
    // the other two lists carry.
    const KzCustomerListRequest request = kzCustomerListRequest(KzCustomerListKind::Standard, {}, {}, kScope);
    for (auto _ : state) {
        try {
            expectRows(db->GetData(request.QueryName, request.Params, request.ParamValues, request.CustomParams,
                                   QVariant(request.CustomParamValues)),
                       0);
        } catch (const KzError &e) {
            fail(e.message());
        }
    }
}

} // namespace

// The label after the function name becomes part of the run name, and main puts the same names
// together to look up times; rename both together. The iteration count is fixed instead of being
// left to the library.
BENCHMARK_CAPTURE(BM_StandardList, SQLite, TKzDBType::Jet)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_ExistsList, SQLite, TKzDBType::Jet)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
// Three iterations instead of five: 200 customers with 768 combinations each come to 153,600
// joined rows per run. The ratios use time per iteration, so unequal counts do not distort them.
BENCHMARK_CAPTURE(BM_JoinedList, SQLite, TKzDBType::Jet)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
// The ADO type is the PostgreSQL side; without a test cluster these runs are reported as skipped.
BENCHMARK_CAPTURE(BM_StandardList, PostgreSQL, TKzDBType::ADO)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ExistsList, PostgreSQL, TKzDBType::ADO)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_JoinedList, PostgreSQL, TKzDBType::ADO)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char **argv)
{
    kzTuneHeap(); // as KzClient does
    QCoreApplication app(argc, argv);
    // Declared after app, so it is destroyed first, while the application object still exists. The
    // fill function is handed over rather than called, because its statements depend on the
    // database type.
    kzbench::FilledDatabases databases(QStringLiteral("kz_bench_template_list"), fillStatements, true);
    g_databases = &databases;
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These strings must match the capture labels and Arg values above, or the lookup finds no
    // run.
    for (const char *db : {"SQLite", "PostgreSQL"}) {
        for (const char *arg : {"0", "1"}) {
            const std::string exists = std::string("BM_ExistsList/") + db + "/" + arg;
            const std::string joined = std::string("BM_JoinedList/") + db + "/" + arg;
            // The first name is divided by the second, so a figure above 1 means the joined text
            // is slower. A ratio of zero drops the whole line. The standard list has one time per
            // database, so the line with conditions is also compared with a list that has none.
            if (const double r = reporter.ratio(joined, exists))
                std::printf("%d customers, %s, %s: joined / exists %.1f, exists / standard list %.2f, "
                            "joined / standard list %.1f\n",
                            kCustomers, db, *arg == '0' ? "no conditions" : "contact and customer name", r,
                            reporter.ratio(exists, std::string("BM_StandardList/") + db),
                            reporter.ratio(joined, std::string("BM_StandardList/") + db));
        }
    }
    benchmark::Shutdown();
    return 0;
}
