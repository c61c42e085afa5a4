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
#include "bench/bench_roads_support.h"

namespace {

#define KZ_BENCH_PRODUCTS "100000"
// The rows the search lists (see the fill).
constexpr int kFound = 25000;
const char *const kPassword = "picker-Pass1";

[[noreturn]] void fail(const QString &what)
{
    kzbench::fail("bench_picker", what);
}

bool roadWanted(char letter)
{
    const QString only = qEnvironmentVariable("KZ_PICKER_ONLY");
    return only.isEmpty() || only.contains(QLatin1Char(letter));
}

// The picker's search for a sale from the default warehouse.
struct ListRequest
{
    QString QueryName = QStringLiteral("Product_GetSearch");
    QVariantList Params;
    QVariantList ParamValues;
    QString CustomParams = QStringLiteral("&searchkeyword,&Product_Storage_ID");
    QVariantList CustomParamValues{QStringLiteral("喷墨"), QStringLiteral("'1'")};
};

// 100,000 products of one type with the columns the search reads filled;
// the name's first word rotates over four (a quarter are "喷墨", all of them
// odd-numbered); every tenth product is kept only in the second warehouse,
// the others in the default one.
const char kFillCommon[] =
    "insert into Product_Type (Product_Type_ID, Product_Type_Name, Product_Type_ParentID) values"
    " ('T-BENCH', '办公设备', '1'), ('T-OTHER', '其他', '1');"
    "insert into Product_Storage (Product_Storage_ID, Product_Storage_Name) values ('W-BENCH', '二号仓库');";

void fillSqlite(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QString sql =
        QStringLiteral("begin;") + QString::fromUtf8(kFillCommon)
        + QStringLiteral(
            "insert into Product (Product_ID, Product_Type_ID, Product_SerialNO, Product_Name, Product_Spec, "
            "Product_Unit,"
            " Product_Cost, Product_Price, Product_IsStorage, Product_UseSerial, Product_Upperlimit, "
            "Product_Lowerlimit,"
            " Product_Memo, Product_TextCustom1)"
            " with recursive n(i) as (select 1 union all select i + 1 from n where i < " KZ_BENCH_PRODUCTS ")"
            " select printf('%08X-0000-4000-8000-%012d', i, i), 'T-BENCH', printf('SP%08d', i),"
            " substr('激光喷墨针式热敏', 1 + (i % 4) * 2, 2) || '打印机' || i, 'A4-' || (i % 50), '台',"
            " (i % 900) + 100.5, (i % 900) + 199, 1, i % 5 = 0, 100, 5,"
            " case when i % 2 = 0 then '常用型号，第' || i || '号' end, '华东' from n;"
            "insert into Product_Num (Product_Num_ID, Product_ID, Product_Storage_ID, Product_Num_Amount)"
            " select 'N' || substr(Product_ID, 2), Product_ID,"
            " case when cast(substr(Product_SerialNO, 3) as integer) % 10 = 0 then 'W-BENCH' else '1' end,"
            " length(Product_Name) % 40 from Product;"
            "commit;");
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        fail(QString::fromUtf8(error));
    sqlite3_close(db);
}

// The same products in PostgreSQL.
void fillPostgres(PGconn *c)
{
    const QByteArray sql = QByteArray("begin;") + kFillCommon
        + "insert into Product (Product_ID, Product_Type_ID, Product_SerialNO, Product_Name, Product_Spec,"
          " Product_Unit, Product_Cost, Product_Price, Product_IsStorage, Product_UseSerial, Product_Upperlimit,"
          " Product_Lowerlimit, Product_Memo, Product_TextCustom1)"
          " select upper(lpad(to_hex(i), 8, '0')) || '-0000-4000-8000-' || lpad(i::text, 12, '0'), 'T-BENCH',"
          " 'SP' || lpad(i::text, 8, '0'),"
          " substr('激光喷墨针式热敏', 1 + (i % 4) * 2, 2) || '打印机' || i, 'A4-' || (i % 50), '台',"
          " (i % 900) + 100.5, (i % 900) + 199, 1, (i % 5 = 0)::int, 100, 5,"
          " case when i % 2 = 0 then '常用型号，第' || i || '号' end, '华东'"
          " from generate_series(1, " KZ_BENCH_PRODUCTS ") as n(i);"
          "insert into Product_Num (Product_Num_ID, Product_ID, Product_Storage_ID, Product_Num_Amount)"
          " select 'N' || substr(Product_ID, 2), Product_ID,"
          " case when substr(Product_SerialNO, 3)::int % 10 = 0 then 'W-BENCH' else '1' end,"
          " length(Product_Name) % 40 from Product;"
          "commit;";
    for (const char *statement : {sql.constData(), "vacuum analyze", "checkpoint"}) {
        PGresult *r = PQexec(c, statement);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
    }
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
    if (roadWanted('t') && !TestPgServer::available())
        return kzbench::underPostgres(argc, argv);
    kzTuneHeap(); // as KzClient does
    QCoreApplication app(argc, argv);
    const int pairs = kzbench::envInt("KZ_PICKER_PAIRS", 5);
    try {
        if (roadWanted('e'))
            kzbench::embeddedListRace<ListRequest>(kRace, pairs);
        if (roadWanted('t'))
            kzbench::tcpListRace<ListRequest>(kRace, pairs);
    } catch (const KzError &e) {
        fail(e.message());
    }
    return 0;
}
