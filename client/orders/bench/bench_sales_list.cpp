// The sale-order window's first list, this month's customer orders, on
// 100,000 orders with two lines each (the list query with the user's data
// scope and an empty keyword, the dataset load, the reset of the grid's
// model) on the embedded default, against the `sqlite3` shell running the
// same SQL with the same values to /dev/null; on the direct road (the
// in-process engine on PostgreSQL) and over TCP against libpq reading the same
// rows; in interleaved pairs (the median of the pairs' ratios ours / plain is
// printed).
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_sales_list (starts a throwaway PostgreSQL cluster
// through scripts/with-postgres.sh by itself). Settings (environment):
// KZ_SALES_LIST_PAIRS (5), KZ_SALES_LIST_ONLY (letters of the roads to run: e
// embedded, d direct, t TCP), KZ_LIST_RACE_EXPLAIN (print SQLite's and
// PostgreSQL's plans).
#include <QCoreApplication>

#include <cstdio>

#include "client/core/KzWhereParams.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

#include "bench/bench_list_race.h"
#include "bench/bench_sale_order_fill.h"

namespace {

const char *const kProgram = "bench_sales_list";

// The list request of the window's first search, as the data module sends
// it: this month, every state, no keyword.
struct ListRequest
{
    QString QueryName = QStringLiteral("SalesManager_Sale_Order");
    QVariantList Params{QStringLiteral("Sale_Order_Date>="), QStringLiteral("Sale_Order_Date<=")};
    QVariantList ParamValues{QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31")};
    QString CustomParams = QStringLiteral("&User_ID,&Right_Module_ID,&str");
    QVariantList CustomParamValues{kzQuotedLiteral(QLatin1String(kzbench::kSaleOrderOwner)),
                                   QStringLiteral("'no-group'"), QString()};
};

void fillSqlite(const QString &file)
{
    kzbench::fillSaleOrdersSqlite(kProgram, file);
}

void fillPostgres(PGconn *c)
{
    kzbench::fillSaleOrdersPostgres(kProgram, c);
}

const kzbench::ListRace kRace{
    kProgram,
    kzbench::kSaleOrders,
    "sales-list-Pass1",
    "kz_sales_list_bench",
    "SALES-LIST-BENCH",
    "embedded: this month's 100,000 sale orders / sqlite3 shell, same SQL",
    "TCP: this month's 100,000 sale orders / libpq reading the same rows in one transaction",
    fillSqlite,
    fillPostgres,
    nullptr,
    "direct: this month's 100,000 sale orders on PostgreSQL / libpq reading the same rows in one transaction",
};

} // namespace

int main(int argc, char **argv)
{
    return kzbench::listRaceMain<ListRequest>(argc, argv, kRace, "KZ_SALES_LIST_ONLY", "KZ_SALES_LIST_PAIRS");
}
