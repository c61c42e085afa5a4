// A storage transfer of 200 lines reviewed over TCP, against libpq running
// the same statements in one transaction, in interleaved pairs (the median
// of the pairs' ratios ours / plain is printed):
//   ours) KzProduct_RedressalReview on the client's TCP road to a KzAppServer
//      on PostgreSQL: the first read outside the unit, then the unit with
//      its locks (the transfer's row, the 200 products in one statement),
//      the transfer, lines, warehouses, state and source stock rows read
//      under them, each destination row found under its product's lock, the
//      save of 400 stock rows and the transfer, and the journal of both
//      warehouses;
//   plain) libpq running the same reads, locks and writes (reads built from
//      the catalogue by the engine's own where-builder, the saves as the
//      delta writer sends them: one statement per row), the unit's part in
//      one transaction.
// Between two runs the transfer is put back by plain SQL, untimed.
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_transfer (starts a throwaway PostgreSQL cluster through
// scripts/with-postgres.sh and a KzAppServer on loopback by itself).
// Settings (environment): KZ_TRANSFER_PAIRS (5).
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <tuple>

#include "client/core/DM_ClientStock.h"
#include "client/core/KzTcpRoad.h"
#include "client/core/KzWhereParams.h"
#include "client/products/Product_RedressalReview.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

#include "bench/bench_list_roads.h"
#include "bench/bench_roads_support.h"

namespace {

constexpr int kLines = 200;
const char *const kPassword = "transfer-Pass1";
const char *const kTransfer = "50000000-0000-4000-8000-000000000001";
const char *const kSource = "W0000000-0000-4000-8000-000000000001";
const char *const kDestination = "W0000000-0000-4000-8000-000000000002";

[[noreturn]] void fail(const QString &what)
{
    kzbench::fail("bench_transfer", what);
}

QByteArray productOf(int i)
{
    return QStringLiteral("P0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')).toUtf8();
}

QByteArray stockRowOf(int i, int storage)
{
    return QStringLiteral("N000000%1-0000-4000-8000-%2").arg(storage).arg(i, 12, 10, QLatin1Char('0')).toUtf8();
}

QByteArray lineOf(int i)
{
    return QStringLiteral("L0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')).toUtf8();
}

void exec(PGconn *c, const QByteArray &sql)
{
    PGresult *r = PQexec(c, sql.constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
        fail(QString::fromUtf8(PQresultErrorMessage(r)));
    PQclear(r);
}

// The client facts the review reads.
struct BenchClient final : IKzStockClient
{
    QString UserID() const override { return QString(kzSystemUserId); }
    QString UserName() const override { return QStringLiteral("admin"); }
    bool IsSystemAccount() const override { return true; }
    bool UseIntegral() const override { return false; }
    QDate GetDate() override { return QDate(2026, 12, 14); }
    KzDataPacket GetLookupdata(const QString &) override { return {}; }
};

// One transfer of 200 lines from the first warehouse to the second, each
// line of its own product with 1,000 in the first warehouse, 2 to move, and
// an empty stock row in the second.
void fill(PGconn *c)
{
    QByteArray sql = "begin;";
    sql += "insert into Product_Storage (Product_Storage_ID, Product_Storage_Name) values ('" + QByteArray(kSource)
        + "', '一号仓'), ('" + kDestination + "', '二号仓');";
    sql += "insert into Product_Redressal (Product_Redressal_ID, Product_Redressal_NO, Product_Redressal_Date, "
           "Product_Redressal_From, Product_Redressal_To, Product_Redressal_Maker, Product_Redressal_MakerUserID, "
           "Product_Redressal_Review) values ('"
        + QByteArray(kTransfer) + "', 'DB00000001', '2026-12-14 00:00:00', '一号仓', '二号仓', 'admin', '"
        + QString(kzSystemUserId).toUtf8() + "', 0);";
    for (int i = 0; i < kLines; ++i) {
        const QByteArray n = QByteArray::number(i);
        sql += "insert into Product (Product_ID, Product_Name, Product_SerialNO, Product_Cost, Product_IsStorage, "
               "Product_UseSerial) values ('"
            + productOf(i) + "', '产品" + n + "', 'NO" + n + "', 5, 1, 0);";
        sql += "insert into Product_Num (Product_Num_ID, Product_ID, Product_Storage_ID, Product_Num_Amount) "
               "values ('"
            + stockRowOf(i, 1) + "', '" + productOf(i) + "', '" + kSource + "', 1000), ('" + stockRowOf(i, 2) + "', '"
            + productOf(i) + "', '" + kDestination + "', 0);";
        sql += "insert into Product_Redressal_Detail (Product_Redressal_Detail_ID, Product_Redressal_ID, Product_ID, "
               "Product_Name, Product_SerialNO, Product_Num, Product_Price, Product_Total) values ('"
            + lineOf(i) + "', '" + kTransfer + "', '" + productOf(i) + "', '产品" + n + "', 'NO" + n + "', 2, 5, 10);";
    }
    sql += "commit;";
    exec(c, sql);
}

// The transfer as it was before its review.
void putBack(PGconn *c)
{
    exec(c,
         "update Product_Redressal set Product_Redressal_Review = 0, Product_Redressal_ReviewUser = null, "
         "Product_Redressal_ReviewDate = null;"
         "update Product_Num set Product_Num_Amount = case when Product_Storage_ID = '"
             + QByteArray(kSource) + "' then 1000 else 0 end; delete from Product_ChangeStorage;");
}

struct PlainStatement
{
    QByteArray sql;
    std::vector<QByteArray> values;

    void run(PGconn *c) const
    {
        std::vector<const char *> v;
        for (const QByteArray &t : values)
            v.push_back(t.isNull() ? nullptr : t.constData());
        PGresult *r = PQexecParams(c, sql.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            fail(QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
    }
};

PlainStatement built(const QString &query, const QVariantList &params, const QVariantList &values,
                     const QString &customParams = QString(), const QVariantList &customValues = {kzNull()})
{
    const KzCatalogueEntry *entry = KzCatalogue::builtIn().find(query);
    if (!entry)
        fail(query + QStringLiteral(" is not catalogued"));
    const KzBuiltSql sql =
        BuildSQL(KzDialect::PostgreSQL, *entry, params, values, customParams, QVariant(customValues));
    PlainStatement s;
    s.sql = sql.text.toUtf8();
    s.sql.replace("\r\ngo", "");
    for (const QVariant &v : sql.binds)
        s.values.push_back(kzIsNull(v) ? QByteArray() : v.toString().toUtf8());
    return s;
}

QStringList allProducts()
{
    QStringList products;
    for (int i = 0; i < kLines; ++i)
        products << kzQuotedLiteral(QString::fromUtf8(productOf(i)));
    return products;
}

void lockProducts(PGconn *c, const QStringList &products)
{
    built(QStringLiteral("DM_Client_LockProducts"), {}, {}, QStringLiteral("&Product_ID"), {products.join(u',')})
        .run(c);
}

// The transfer as listed, its lines, its warehouses' keys by name, its
// stored state and the stock rows of a warehouse: what the review reads on
// its first read and again under its locks.
void plainReads(PGconn *c, bool locked)
{
    const QString id = QLatin1String(kTransfer);
    const QVariantList lockRow{QStringLiteral("Product_Redressal"), QStringLiteral("Product_Redressal_ID"),
                               kzQuotedLiteral(id)};
    const auto lock = [&] {
        built(QStringLiteral("DM_Client_LockOrder"), {}, {}, QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
              lockRow)
            .run(c);
    };
    if (locked)
        lock();
    const QVariantList scope{kzQuotedLiteral(QString(kzSystemUserId)), QStringLiteral("'none'"), QString()};
    built(QStringLiteral("Product_RedressalManagerDM_GetMain"), {QStringLiteral("Product_Redressal_ID")}, {id},
          QStringLiteral("&UserID,&Right_Module_ID,&kw"), scope)
        .run(c);
    built(QStringLiteral("Product_RedressalManagerDM_GetDetail"), {QStringLiteral("Product_Redressal_ID")}, {id})
        .run(c);
    for (const char *name : {"一号仓", "二号仓"})
        built(QStringLiteral("ProductManagerDMForm_GetMulti_Storage"), {QStringLiteral("Product_Storage_Name")},
              {QString::fromUtf8(name)})
            .run(c);
    if (locked) {
        lockProducts(c, allProducts());
        lock();
    }
    built(QStringLiteral("Product_RedressalManagerDM_GetMainByID"), {QStringLiteral("Product_Redressal_ID")}, {id})
        .run(c);
    built(QStringLiteral("Product_RedressalManagerDM_GetProductByOrder_ID"), {QStringLiteral("Product_Redressal_ID")},
          {id}, QStringLiteral("&Product_Storage_ID"), {kzQuotedLiteral(QLatin1String(kSource))})
        .run(c);
}

// One side's journal: its product locks, the warehouse's name, the journal's
// empty shape and one insert per line.
void plainJournal(PGconn *c, const char *storage, const char *name, const char *num)
{
    lockProducts(c, allProducts());
    built(QStringLiteral("ProductManagerDMForm_GetMulti_Storage"), {QStringLiteral("Product_Storage_ID")},
          {QLatin1String(storage)})
        .run(c);
    built(QStringLiteral("Product_GetStorage"), {QStringLiteral("Product_ChangeStorage_ID")}, {NewGUIDText()}).run(c);
    for (int i = 0; i < kLines; ++i) {
        PlainStatement journal;
        journal.sql = "insert into Product_ChangeStorage (Product_ChangeStorage_ID, Product_Storage_ID, "
                      "Product_Storage_Name, Product_ChangeStorage, Product_ID, Product_SerialNO, Product_Name, "
                      "Product_Cost, Product_Price, Product_Num) values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)";
        journal.values = {NewGUIDText().toUtf8(),
                          storage,
                          name,
                          "2026-12-14 00:00:00",
                          productOf(i),
                          "NO" + QByteArray::number(i),
                          "产品" + QByteArray::number(i),
                          "5",
                          "5",
                          num};
        journal.run(c);
    }
}

void plainReview(PGconn *c)
{
    const QString id = QLatin1String(kTransfer);
    // The first read, outside the unit as the review runs it.
    plainReads(c, false);
    exec(c, "begin");
    plainReads(c, true);
    // The destination's rows: each found under its product's lock.
    for (int i = 0; i < kLines; ++i) {
        lockProducts(c, {kzQuotedLiteral(QString::fromUtf8(productOf(i)))});
        built(QStringLiteral("ProductManagerDMForm_GetProduct_NumbyAll"),
              {QStringLiteral("Product_Num.Product_Storage_ID"), QStringLiteral("Product_Num.Product_ID")},
              {QLatin1String(kDestination), QString::fromUtf8(productOf(i))})
            .run(c);
    }
    built(QStringLiteral("Product_RedressalManagerDM_GetProductByOrder_ID"), {QStringLiteral("Product_Redressal_ID")},
          {id}, QStringLiteral("&Product_Storage_ID"), {kzQuotedLiteral(QLatin1String(kDestination))})
        .run(c);
    for (const auto &[storage, from, to] : {std::tuple{1, "1000", "998"}, std::tuple{2, "0", "2"}}) {
        for (int i = 0; i < kLines; ++i) {
            // Guarded: the old amount is the condition.
            PlainStatement stock;
            stock.sql = "update Product_Num set Product_Num_Amount = $1 where Product_Num_ID = $2 "
                        "and Product_Num_Amount = $3";
            stock.values = {to, stockRowOf(i, storage), from};
            stock.run(c);
        }
    }
    PlainStatement head;
    head.sql = "update Product_Redressal set Product_Redressal_Review = $1, Product_Redressal_ReviewUser = $2, "
               "Product_Redressal_ReviewDate = $3 where Product_Redressal_ID = $4";
    head.values = {"1", "admin", "2026-12-14 00:00:00", kTransfer};
    head.run(c);
    plainJournal(c, kSource, "一号仓", "-2");
    plainJournal(c, kDestination, "二号仓", "2");
    exec(c, "commit");
}

void tcpRoad(int pairs)
{
    const TestPgServer pg = TestPgServer::fromEnvironment();
    const QString dbName = pg.createDatabase(QStringLiteral("kz_transfer_bench"));
    kzCreateDatabase(TKzDBType::ADO, pg.connectionString(dbName), QString::fromLatin1(kPassword));
    PGconn *plain = kzbench::plainConnection(pg, dbName);
    fill(plain);
    {
        kzbench::AppServer server;
        server.start(pg, dbName, 16);
        auto client = kzbench::connectClient(server.port, QStringLiteral("TRANSFER-BENCH"), kPassword);
        KzTcpRoad road(*client, [] { fail(QStringLiteral("the connection closed")); });
        KzRoadStockData data(road);
        BenchClient facts;
        KzStockServices stock(facts, data);
        KzProduct_RedressalReview review({data,
                                          facts,
                                          stock,
                                          {kzQuotedLiteral(QString(kzSystemUserId)), QStringLiteral("'none'")},
                                          [](const QString &) { return true; }});
        std::vector<double> ours, theirs;
        for (int i = 0; i < pairs; ++i) {
            QElapsedTimer t;
            t.start();
            review.Review(QLatin1String(kTransfer));
            ours.push_back(kzbench::msSince(t));
            putBack(plain);
            t.restart();
            plainReview(plain);
            theirs.push_back(kzbench::msSince(t));
            putBack(plain);
        }
        client->Close();
        kzbench::printRoad("TCP: review of a 200-line storage transfer / libpq, the same statements in one transaction",
                           ours, theirs);
    }
    PQfinish(plain);
    pg.dropDatabase(dbName);
}

} // namespace

int main(int argc, char **argv)
{
    if (!TestPgServer::available())
        return kzbench::underPostgres(argc, argv);
    kzTuneHeap(); // as KzClient does
    QCoreApplication app(argc, argv);
    try {
        tcpRoad(kzbench::envInt("KZ_TRANSFER_PAIRS", 5));
    } catch (const KzError &e) {
        fail(e.message());
    }
    return 0;
}
