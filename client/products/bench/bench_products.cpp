// Listing 100,000 products of one type, as choosing the type in the product
// window does (the list query of the type, the dataset load, the reset of the
// grid's model), on both roads, each against the plain tool doing the same
// work, in interleaved pairs (the median of the pairs' ratios ours / plain is
// printed):
//   embedded) the in-process engine's GetData on the embedded default and the
//      dataset load, against the `sqlite3` shell running the same SQL (the
//      catalogue's SQLite text with the same values) to /dev/null;
//   TCP) a KzAppServer on PostgreSQL on loopback and the client's TCP road,
//      against libpq reading the same rows in one transaction.
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_products (starts a throwaway PostgreSQL cluster
// through scripts/with-postgres.sh and a KzAppServer on loopback by itself).
// Settings (environment): KZ_PRODUCTS_PAIRS (5), KZ_PRODUCTS_ONLY (letters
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

constexpr int kProducts = 100000;
const char *const kPassword = "products-Pass1";

// The list request of the type: the query and its one custom value.
struct ListRequest
{
    QString QueryName = QStringLiteral("Product_GetAll");
    QVariantList Params;
    QVariantList ParamValues;
    QString CustomParams = QStringLiteral("&where");
    QVariantList CustomParamValues{QStringLiteral("'T-BENCH'")};
};

void fillSqlite(const QString &file)
{
    kzbench::fillProductsSqlite("bench_products", file, kzbench::ProductStock::AllInDefault);
}

void fillPostgres(PGconn *c)
{
    kzbench::fillProductsPostgres("bench_products", c, kzbench::ProductStock::AllInDefault);
}

const kzbench::ListRace kRace{
    "bench_products",
    kProducts,
    kPassword,
    "kz_products_bench",
    "PRODUCTS-BENCH",
    "embedded: 100,000 products of one type / sqlite3 shell, same SQL",
    "TCP: 100,000 products of one type / libpq reading the same rows in one transaction",
    fillSqlite,
    fillPostgres,
};

} // namespace

int main(int argc, char **argv)
{
    return kzbench::listRaceMain<ListRequest>(argc, argv, kRace, "KZ_PRODUCTS_ONLY", "KZ_PRODUCTS_PAIRS");
}
