// The purchase-order window's first list, this month's orders of every
// state, on 100,000 orders with two lines each (the list query with the
// user's data scope and an empty keyword, the dataset load, the reset of the
// grid's model) on the embedded default, against the `sqlite3` shell running
// the same SQL with the same values to /dev/null, in interleaved pairs (the
// median of the pairs' ratios ours / plain is printed).
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_stock_list. Settings (environment):
// KZ_STOCK_LIST_PAIRS (5).
#include <QCoreApplication>

#include <cstdio>

#include "client/core/KzWhereParams.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

#include "bench/bench_list_race.h"
#include "bench/bench_stock_order_fill.h"

namespace {

const char *const kProgram = "bench_stock_list";

// The list request of the window's first search, as the data module sends
// it: this month, every state, no keyword.
struct ListRequest
{
    QString QueryName = QStringLiteral("StockManager_Stock_Order");
    QVariantList Params{QStringLiteral("Stock_Date>="), QStringLiteral("Stock_Date<=")};
    QVariantList ParamValues{QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31")};
    QString CustomParams = QStringLiteral("&User_ID,&Right_Module_ID,&str");
    QVariantList CustomParamValues{kzQuotedLiteral(QLatin1String(kzbench::kStockOrderOwner)),
                                   QStringLiteral("'no-group'"), QString()};
};

void fillSqlite(const QString &file)
{
    kzbench::fillStockOrdersSqlite(kProgram, file);
}

const kzbench::ListRace kRace{
    kProgram, kzbench::kStockOrders,
    "",       "",
    "",       "embedded: this month's 100,000 purchase orders / sqlite3 shell, same SQL",
    "",       fillSqlite,
    nullptr,
};

} // namespace

int main(int argc, char **argv)
{
    kzTuneHeap(); // as KzClient does
    QCoreApplication app(argc, argv);
    try {
        kzbench::embeddedListRace<ListRequest>(kRace, kzbench::envInt("KZ_STOCK_LIST_PAIRS", 5));
    } catch (const KzError &e) {
        kzbench::fail(kProgram, e.message());
    }
    return 0;
}
