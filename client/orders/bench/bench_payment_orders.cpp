// The payment window's order tab, every sale order with what was received
// against it, on 100,000 reviewed sale orders (half of them with a receipt of
// half their amount): the order query with the user's data scope, the
// dataset load, the settled flag set on every row as the window does, the
// reset of the grid's model, on the embedded default, against the `sqlite3`
// shell running the same SQL with the same values to /dev/null, in
// interleaved pairs (the median of the pairs' ratios ours / plain is printed).
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_payment_orders. Settings (environment):
// KZ_PAYMENT_ORDERS_PAIRS (5).
#include <QCoreApplication>

#include <sqlite3.h>

#include "client/core/KzWhereParams.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

#include "bench/bench_list_race.h"
#include "bench/bench_sale_order_fill.h"

namespace {

const char *const kProgram = "bench_payment_orders";

// The order search of the window on kind 0 over all dates: reviewed orders
// of parties that still exist. (The module passes `true`; SQLite binds it as
// 1, which the shell gets written in.)
struct OrderRequest
{
    QString QueryName = QStringLiteral("PriorGatheringManagerDM_GetOrderBySale");
    QVariantList Params{QStringLiteral("OrderCompleted"), QStringLiteral("CustName<>")};
    QVariantList ParamValues{1, kzNull()};
    QString CustomParams = QStringLiteral("&User_ID,&Right_Module_ID");
    QVariantList CustomParamValues{kzQuotedLiteral(QLatin1String(kzbench::kSaleOrderOwner)),
                                   QStringLiteral("'no-group'")};
};

void fillSqlite(const QString &file)
{
    kzbench::fillSaleOrdersSqlite(kProgram, file);
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char *error = nullptr;
    if (sqlite3_exec(db, "update Sale_Order set Sale_Order_Review = 1", nullptr, nullptr, &error) != SQLITE_OK)
        kzbench::fail(kProgram, QString::fromUtf8(error));
    sqlite3_close(db);
}

void setCompleted(KzDataSet &rows)
{
    TPriorGatheringManagerDMForm::SetOrdersCompleted(rows);
}

const kzbench::ListRace kRace{
    kProgram, kzbench::kSaleOrders,
    "",       "",
    "",       "embedded: the order tab over 100,000 reviewed sale orders / sqlite3 shell, same SQL",
    "",       fillSqlite,
    nullptr,  setCompleted,
};

} // namespace

int main(int argc, char **argv)
{
    kzTuneHeap(); // as KzClient does
    QCoreApplication app(argc, argv);
    try {
        kzbench::embeddedListRace<OrderRequest>(kRace, kzbench::envInt("KZ_PAYMENT_ORDERS_PAIRS", 5));
    } catch (const KzError &e) {
        kzbench::fail(kProgram, e.message());
    }
    return 0;
}
