// The where-builder on a typical customer list request: six parameters of the
// usual kinds plus one user placeholder, for each dialect.
#include <benchmark/benchmark.h>

#include <QDateTime>

#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzVariant.h"

namespace {

KzCatalogueEntry listQuery()
{
    KzCatalogueEntry e;
    e.name = QStringLiteral("CustomerManagerDM_GetCustList");
    e.sqlText = QStringLiteral("select c.Cust_ID, c.Cust_Name, c.Cust_Phone, c.Cust_RegTime, c.Cust_State\r\n"
                               "from Customer c\r\n"
                               "@where and (c.User_ID=&User_ID or c.Cust_Share<>0)\r\n"
                               "order by c.Cust_Name");
    // Both texts are the same, so the two dialects start from one statement.
    e.accessText = e.sqlText;
    e.placeholders.insert(QStringLiteral("&User_ID"), KzPlaceholderSpec{KzPlaceholderKind::QuotedLiteral, {}});
    return e;
}

// The entry and the lists are made before the loop, so only BuildSQL and the release of its result
// are timed.
void BM_BuildSQL(benchmark::State &state)
{
    const KzDialect dialect = state.range(0) == 0 ? KzDialect::PostgreSQL : KzDialect::SQLite;
    const KzCatalogueEntry entry = listQuery();
    // Each entry belongs to the value at the same position below, six of each: "c.Cust_RegTime>="
    // goes with the first of 2010 and "c.Cust_Phone<>" with null. Adding to one list means adding
    // to the other.
    const QVariantList params{QStringLiteral("%c.Cust_Name%"),   QStringLiteral("c.Cust_RegTime>="),
                              QStringLiteral("c.Cust_RegTime<"), QStringLiteral("c.Cust_Statein"),
                              QStringLiteral("c.Cust_Del<>"),    QStringLiteral("c.Cust_Phone<>")};
    const QVariantList values{QStringLiteral("科技"),
                              QDateTime(QDate(2010, 1, 1), QTime(0, 0)),
                              QDateTime(QDate(2011, 1, 1), QTime(0, 0)),
                              QStringLiteral("'A','B','C'"),
                              false,
                              kzNull()};
    // The SQL text has no quotes around &User_ID; the value brings its own.
    const QVariant customValues = QVariantList{QStringLiteral("'3B1E2D5C-6A7F-4E8B-9C0D-1E2F3A4B5C6D'")};
    for (auto _ : state) {
        KzBuiltSql built = BuildSQL(dialect, entry, params, values, QStringLiteral("&User_ID"), customValues);
        // Keeps the compiler from dropping a result that nothing reads.
        benchmark::DoNotOptimize(built);
    }
}
// Argument 0 selects PostgreSQL and 1 SQLite, shown as sqlite:0 and sqlite:1 in the results.
BENCHMARK(BM_BuildSQL)->Arg(0)->Arg(1)->ArgName("sqlite");

} // namespace

BENCHMARK_MAIN();
