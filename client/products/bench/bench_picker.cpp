// The product picker's keyword search over 100,000 products, as a sale
// order's picker runs it for its warehouse (Product_GetSearch: the products
// with a stock row in the warehouse or none anywhere, the keyword in any of
// fourteen columns), with the dataset load and the reset of the grid's model,
// on both roads, each against the plain tool doing the same work, in
// interleaved pairs (the median of the pairs' ratios ours / plain is
// printed):
//   embedded) the in-process engine's GetData on the embedded default and the
//      dataset load, against the `sqlite3` shell running the same SQL (the
//      catalogue's SQLite text with the same values) to /dev/null;
//   TCP) a KzAppServer on PostgreSQL on loopback and the client's TCP road,
//      against libpq reading the same rows in one transaction.
// A quarter of the products hold the keyword; a tenth are kept only in
// another warehouse, so the search lists 25,000 rows. Not a test: nothing is
// asserted.
//
// Run: build/bench/bench_picker (starts a throwaway PostgreSQL cluster
// through scripts/with-postgres.sh and a KzAppServer on loopback by itself).
// Settings (environment): KZ_PICKER_PAIRS (5), KZ_PICKER_ONLY (letters
// of the roads to run: e embedded, t TCP).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

#include "client/core/KzDataSource.h"
#include "client/core/KzTcpRoad.h"
#include "common/dataset/KzDataSet.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

#include "bench/bench_list_model.h"
#include "bench/bench_list_race.h"
#include "bench/bench_product_fill.h"
#include "bench/bench_roads_support.h"

namespace {

// The rows the search lists (see the fill).
constexpr int kFound = 25000;
const char *const kPassword = "picker-Pass1";

// The picker's search for a sale from the default warehouse.
struct ListRequest
{
    QString QueryName = QStringLiteral("Product_GetSearch");
    QVariantList Params;
    QVariantList ParamValues;
    QString CustomParams = QStringLiteral("&searchkeyword,&Product_Storage_ID");
    QVariantList CustomParamValues{QStringLiteral("喷墨"), QStringLiteral("'1'")};
};

void fillSqlite(const QString &file)
{
    kzbench::fillProductsSqlite("bench_picker", file, kzbench::ProductStock::EveryTenthElsewhere);
}

void fillPostgres(PGconn *c)
{
    kzbench::fillProductsPostgres("bench_picker", c, kzbench::ProductStock::EveryTenthElsewhere);
}

const kzbench::ListRace kRace{
    "bench_picker",
    kFound,
    kPassword,
    "kz_picker_bench",
    "PICKER-BENCH",
    "embedded: the picker's search over 100,000 products / sqlite3 shell, same SQL",
    "TCP: the picker's search over 100,000 products / libpq reading the same rows in one transaction",
    fillSqlite,
    fillPostgres,
};

} // namespace

int main(int argc, char **argv)
{
    return kzbench::listRaceMain<ListRequest>(argc, argv, kRace, "KZ_PICKER_ONLY", "KZ_PICKER_PAIRS");
}
