// A purchase order of 200 lines reviewed over TCP, against libpq running the
// same statements in one transaction, in interleaved pairs (the median of
// the pairs' ratios ours / plain is printed):
//   ours) KzStockOrderReview on the client's TCP road to a KzAppServer on
//      PostgreSQL: the unit with its locks (order row, the 200 products in
//      one statement, the supplier's account), the order, lines, state and
//      stock rows read under them, the receipt line with the balance, the
//      200 averages, the stock journal and the save of order and stock rows;
//   plain) libpq running the same reads, locks and writes in one transaction
//      (reads built from the catalogue by the engine's own where-builder, the
//      saves as the delta writer sends them: one statement per row).
// Between two runs the order is put back by plain SQL, untimed.
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_stock_order (starts a throwaway PostgreSQL cluster through
// scripts/with-postgres.sh and a KzAppServer on loopback by itself).
// Settings (environment): KZ_STOCK_PAIRS (5).
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

#include "client/core/DM_ClientStock.h"
#include "client/core/KzTcpRoad.h"
#include "client/core/KzWhereParams.h"
#include "client/orders/KzAccountPostings.h"
#include "client/products/StockOrderReview.h"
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
const char *const kPassword = "stock-Pass1";
const char *const kOrder = "50000000-0000-4000-8000-000000000001";
const char *const kSupplier = "C0000000-0000-4000-8000-000000000001";
const char *const kStorage = "W0000000-0000-4000-8000-000000000001";
const char *const kAccount = "A0000000-0000-4000-8000-000000000001";

[[noreturn]] void fail(const QString &what)
{
    kzbench::fail("bench_stock_order", what);
}

QByteArray productOf(int i)
{
    return QStringLiteral("P0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')).toUtf8();
}

QByteArray stockRowOf(int i)
{
    return QStringLiteral("N0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')).toUtf8();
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

// One purchase order of 200 lines, each of its own product with 1,000 in
// stock at cost 5 and 2 more coming at 7, and the supplier's account.
void fill(PGconn *c)
{
    QByteArray sql = "begin;";
    sql += "insert into Provide (Provide_ID, Provide_Name, User_ID) values ('" + QByteArray(kSupplier)
        + "', '供应商', '" + QString(kzSystemUserId).toUtf8() + "');";
    sql += "insert into Product_Storage (Product_Storage_ID, Product_Storage_Name) values ('" + QByteArray(kStorage)
        + "', '一号仓');";
    sql += "insert into Sale_Prior_Gathering (Sale_Prior_Gathering_ID, Sale_Prior_Gathering_Company_ID, "
           "Sale_Prior_Gathering_Money, CurrencyFormat) values ('"
        + QByteArray(kAccount) + "', '" + kSupplier + "', 0, 'RMB');";
    sql += "insert into Stock (Stock_ID, Stock_SerialNO, Provide_ID, Provide_Name, Stock_Money, Stock_PayMoney, "
           "Stock_Review, CurrencyFormat, Product_Storage_ID) values ('"
        + QByteArray(kOrder) + "', 'CG00000001', '" + kSupplier + "', '供应商', 2800, 0, 0, 'RMB', '" + kStorage
        + "');";
    for (int i = 0; i < kLines; ++i) {
        const QByteArray n = QByteArray::number(i);
        sql += "insert into Product (Product_ID, Product_Name, Product_SerialNO, Product_Cost, Product_IsStorage, "
               "Product_UseSerial) values ('"
            + productOf(i) + "', '产品" + n + "', 'NO" + n + "', 5, 1, 0);";
        sql += "insert into Product_Num (Product_Num_ID, Product_ID, Product_Storage_ID, Product_Num_Amount) "
               "values ('"
            + stockRowOf(i) + "', '" + productOf(i) + "', '" + kStorage + "', 1000);";
        sql += "insert into Stock_Detail (Stock_Detail_ID, Stock_ID, Product_ID, Product_Name, Product_Num, "
               "Product_Price, Product_Total) values ('"
            + lineOf(i) + "', '" + kOrder + "', '" + productOf(i) + "', '产品" + n + "', 2, 7, 14);";
    }
    sql += "commit;";
    exec(c, sql);
}

// The order as it was before its review.
void putBack(PGconn *c)
{
    exec(c,
         "update Stock set Stock_Review = 0, Stock_ReviewUserName = null, Stock_ReviewDate = null;"
         "update Product_Num set Product_Num_Amount = 1000; update Product set Product_Cost = 5;"
         "delete from Product_ChangeStorage; delete from Sale_Prior_Gathering_In;"
         "update Sale_Prior_Gathering set Sale_Prior_Gathering_Money = 0;");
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

// The reads of the review under its locks: the order as listed, its
// lines, its state and the stock rows.
void plainReads(PGconn *c, const QString &order)
{
    const QVariantList scope{kzQuotedLiteral(QString(kzSystemUserId)), QStringLiteral("'none'"), QString()};
    built(QStringLiteral("StockManager_Stock_Order"), {QStringLiteral("Stock_ID")}, {order},
          QStringLiteral("&User_ID,&Right_Module_ID,&str"), scope)
        .run(c);
    built(QStringLiteral("StockManager_Stock_Order_Detail"), {QStringLiteral("Stock_ID")}, {order}).run(c);
}

void plainReview(PGconn *c)
{
    const QString order = QLatin1String(kOrder);
    const QVariantList lockOrder{QStringLiteral("Stock"), QStringLiteral("Stock_ID"), kzQuotedLiteral(order)};
    exec(c, "begin");
    built(QStringLiteral("DM_Client_LockOrder"), {}, {}, QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
          lockOrder)
        .run(c);
    plainReads(c, order);
    QStringList products;
    for (int i = 0; i < kLines; ++i)
        products << kzQuotedLiteral(QString::fromUtf8(productOf(i)));
    built(QStringLiteral("DM_Client_LockProducts"), {}, {}, QStringLiteral("&Product_ID"), {products.join(u',')})
        .run(c);
    built(QStringLiteral("DM_Client_LockSerialSeries"), {}, {}, QStringLiteral("&Series"),
          {kzQuotedLiteral(QStringLiteral("PriorGathering:%1:RMB").arg(QLatin1String(kSupplier)))})
        .run(c);
    built(QStringLiteral("DM_Client_LockOrder"), {}, {}, QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
          lockOrder)
        .run(c);
    built(QStringLiteral("StockManagerDMForm_GetStockByID"), {QStringLiteral("Stock_ID")}, {order}).run(c);
    built(QStringLiteral("StockManagerForm_GetProductByOrder_ID"), {QStringLiteral("Stock_ID")}, {order},
          QStringLiteral("&Product_Storage_ID"), {kzQuotedLiteral(QLatin1String(kStorage))})
        .run(c);
    built(QStringLiteral("PriorGatheringManagerDM_GetMain"),
          {QStringLiteral("Sale_Prior_Gathering_Company_ID"), QStringLiteral("Account_Currency")},
          {QLatin1String(kSupplier), QStringLiteral("RMB")})
        .run(c);
    PlainStatement in;
    in.sql = "insert into Sale_Prior_Gathering_In (Sale_Prior_Gathering_In_ID, Sale_Prior_Gathering_ID, "
             "Sale_Prior_Gathering_In_Money, Sale_Prior_Gathering_In_OrderID, Sale_Prior_Gathering_In_Date, "
             "Sale_Prior_Gathering_In_User, Sale_Prior_Gathering_In_Memo) values ($1, $2, $3, $4, $5, $6, $7)";
    in.values = {NewGUIDText().toUtf8(), kAccount, "2800", "CG00000001", "2026-12-14 00:00:00", "admin", ""};
    in.run(c);
    built(QStringLiteral("PriorGatheringManagerDM_SetBalance"), {}, {}, QStringLiteral("&Company_ID,&CurrencyFormat"),
          {kzQuotedLiteral(QLatin1String(kSupplier)), QStringLiteral("'RMB'")})
        .run(c);
    // The averages: the stored stock and cost of every product at once, one
    // update per product.
    built(QStringLiteral("ProductManagerDMForm_GetNum"), {QStringLiteral("Product_IDin")}, {products.join(u',')})
        .run(c);
    for (int i = 0; i < kLines; ++i) {
        PlainStatement cost;
        cost.sql = "update Product set Product_Cost = $1 where Product_IsStorage <> 0 and Product_ID = $2";
        cost.values = {"5.004", productOf(i)};
        cost.run(c);
    }
    for (int i = 0; i < kLines; ++i) {
        PlainStatement journal;
        journal.sql = "insert into Product_ChangeStorage (Product_ChangeStorage_ID, Product_Storage_ID, "
                      "Product_Storage_Name, Product_ChangeStorage, Product_ID, Product_SerialNO, Product_Name, "
                      "Product_Cost, Product_Price, Product_Num) values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)";
        journal.values = {NewGUIDText().toUtf8(),
                          kStorage,
                          "一号仓",
                          "2026-12-14 00:00:00",
                          productOf(i),
                          "NO" + QByteArray::number(i),
                          "产品" + QByteArray::number(i),
                          "7",
                          "7",
                          "2"};
        journal.run(c);
    }
    PlainStatement head;
    head.sql = "update Stock set Stock_Review = $1, Stock_ReviewUserName = $2, Stock_ReviewDate = $3 "
               "where Stock_ID = $4";
    head.values = {"1", "admin", "2026-12-14 00:00:00", kOrder};
    head.run(c);
    for (int i = 0; i < kLines; ++i) {
        // Guarded: the old amount is the condition.
        PlainStatement stock;
        stock.sql = "update Product_Num set Product_Num_Amount = $1 where Product_Num_ID = $2 "
                    "and Product_Num_Amount = $3";
        stock.values = {"1002", stockRowOf(i), "1000"};
        stock.run(c);
    }
    exec(c, "commit");
}

void tcpRoad(int pairs)
{
    const TestPgServer pg = TestPgServer::fromEnvironment();
    const QString dbName = pg.createDatabase(QStringLiteral("kz_stock_bench"));
    kzCreateDatabase(TKzDBType::ADO, pg.connectionString(dbName), QString::fromLatin1(kPassword));
    PGconn *plain = kzbench::plainConnection(pg, dbName);
    fill(plain);
    {
        kzbench::AppServer server;
        server.start(pg, dbName, 16);
        auto client = kzbench::connectClient(server.port, QStringLiteral("STOCK-BENCH"), kPassword);
        KzTcpRoad road(*client, [] { fail(QStringLiteral("the connection closed")); });
        KzRoadStockData data(road);
        BenchClient facts;
        KzStockServices stock(facts, data);
        KzSessionAccounts accounts(data, QStringLiteral("admin"));
        KzStockOrderReview review(
            {data, facts, stock, accounts, {kzQuotedLiteral(QString(kzSystemUserId)), QStringLiteral("'none'")}});
        std::vector<double> ours, theirs;
        for (int i = 0; i < pairs; ++i) {
            QElapsedTimer t;
            t.start();
            review.Review(QLatin1String(kOrder));
            ours.push_back(kzbench::msSince(t));
            putBack(plain);
            t.restart();
            plainReview(plain);
            theirs.push_back(kzbench::msSince(t));
            putBack(plain);
        }
        client->Close();
        kzbench::printRoad("TCP: review of a 200-line purchase order / libpq, the same statements in one transaction",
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
        tcpRoad(kzbench::envInt("KZ_STOCK_PAIRS", 5));
    } catch (const KzError &e) {
        fail(e.message());
    }
    return 0;
}
