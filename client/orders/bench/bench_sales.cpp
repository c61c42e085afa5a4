// A sale order of 200 lines reviewed over TCP, against libpq running the same
// statements in one transaction, in interleaved pairs (the median of the
// pairs' ratios ours / plain is printed):
//   ours) KzSaleOrderReview on the client's TCP road to a KzAppServer on
//      PostgreSQL: the first read (order, lines, state, stock rows), then the
//      unit with its locks (order row, the 200 products in one statement, the
//      account), the reads again, the payment line with the balance, the saves
//      of the order, lines and stock rows, and the stock journal;
//   plain) libpq running the same reads, locks and writes in one transaction
//      (reads built from the catalogue by the engine's own where-builder, the
//      saves as the delta writer sends them: one statement per row).
// Between two runs the order is put back by plain SQL, untimed.
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_sales (starts a throwaway PostgreSQL cluster through
// scripts/with-postgres.sh and a KzAppServer on loopback by itself).
// Settings (environment): KZ_SALES_PAIRS (5).
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

#include "client/core/DM_ClientStock.h"
#include "client/core/KzTcpRoad.h"
#include "client/core/KzWhereParams.h"
#include "client/orders/KzAccountPostings.h"
#include "client/orders/SaleOrderReview.h"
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

// The money is tied to this count: 200 lines of 10 make the 2000 written as literals in fill and
// plainReview, so those have to change with it.
constexpr int kLines = 200;
const char *const kPassword = "sales-Pass1";
// Fixed keys that fill writes and plainReview uses directly, which spares the plain side from
// parsing what it reads.
const char *const kOrder = "50000000-0000-4000-8000-000000000001";
const char *const kCustomer = "C0000000-0000-4000-8000-000000000001";
const char *const kStorage = "W0000000-0000-4000-8000-000000000001";
const char *const kAccount = "A0000000-0000-4000-8000-000000000001";

[[noreturn]] void fail(const QString &what)
{
    kzbench::fail("bench_sales", what);
}

// Product 7 gets an id ending in 000000000007. Stock rows and order lines follow the same pattern
// with another first letter, so one index finds a line, its product and its stock row.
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

// For plain SQL without parameters. PQexec takes several statements in one text and stops at the
// first that fails, so checking the one result it returns covers them all.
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
    // A constant day, the same one plainReview writes as text, so both sides store the same date
    // whenever the benchmark runs.
    QDate GetDate() override { return QDate(2026, 12, 14); }
    KzDataPacket GetLookupdata(const QString &) override { return {}; }
};

// One order of 200 lines, each of its own product with 1,000 in stock, and
// the customer's account.
void fill(PGconn *c)
{
    QByteArray sql = "begin;";
    sql += "insert into Customers (Cust_ID, Cust_Name, User_ID) values ('" + QByteArray(kCustomer) + "', '客户', '"
        + QString(kzSystemUserId).toUtf8() + "');";
    sql += "insert into Product_Storage (Product_Storage_ID, Product_Storage_Name) values ('" + QByteArray(kStorage)
        + "', '一号仓');";
    sql += "insert into Sale_Prior_Gathering (Sale_Prior_Gathering_ID, Sale_Prior_Gathering_Company_ID, "
           "Sale_Prior_Gathering_Money, CurrencyFormat) values ('"
        + QByteArray(kAccount) + "', '" + kCustomer + "', 0, 'RMB');";
    // Starts unreviewed and unpaid, with the full 2000 still open; plainReview posts that amount
    // to the account.
    sql += "insert into Sale_Order (Sale_Order_ID, Sale_Order_SerialNO, Cust_ID, Sale_Order_Money, "
           "Sale_Order_PayMoney, Sale_Order_Review, CurrencyFormat, Product_Storage_ID) values ('"
        + QByteArray(kOrder) + "', 'SO00000001', '" + kCustomer + "', 2000, 0, 0, 'RMB', '" + kStorage + "');";
    for (int i = 0; i < kLines; ++i) {
        const QByteArray n = QByteArray::number(i);
        sql += "insert into Product (Product_ID, Product_Name, Product_SerialNO, Product_Cost, Product_IsStorage, "
               "Product_UseSerial) values ('"
            + productOf(i) + "', '产品" + n + "', 'NO" + n + "', 5, 1, 0);";
        // 1,000 in stock against 2 ordered leaves 998, the figure plainReview writes.
        sql += "insert into Product_Num (Product_Num_ID, Product_ID, Product_Storage_ID, Product_Num_Amount) "
               "values ('"
            + stockRowOf(i) + "', '" + productOf(i) + "', '" + kStorage + "', 1000);";
        // Two pieces at 5 make the line total of 10.
        sql += "insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID, Product_ID, Product_Name, "
               "Product_Num, Product_Price, Product_Total) values ('"
            + lineOf(i) + "', '" + kOrder + "', '" + productOf(i) + "', '产品" + n + "', 2, 5, 10);";
    }
    sql += "commit;";
    exec(c, sql);
}

// The order as it was before its review.
void putBack(PGconn *c)
{
    exec(c,
         "update Sale_Order set Sale_Order_Review = 0, Sale_Order_ReviewUserName = null, "
         "Sale_Order_ReviewDate = null;"
         "update Sale_Order_Detail set Product_Cost = null, Product_CostTotal = null;"
         "update Product_Num set Product_Num_Amount = 1000;"
         "delete from Product_ChangeStorage; delete from Sale_Prior_Gathering_Out;"
         "update Sale_Prior_Gathering set Sale_Prior_Gathering_Money = 0;");
}

struct PlainStatement
{
    QByteArray sql;
    std::vector<QByteArray> values;

    // Takes tuples as well as a plain command as success, since reads, locks and writes all go
    // through here; the rows themselves are dropped.
    void run(PGconn *c) const
    {
        std::vector<const char *> v;
        // A null value becomes SQL NULL. The pointers refer to the buffers in values, which live
        // until the call is done.
        for (const QByteArray &t : values)
            v.push_back(t.isNull() ? nullptr : t.constData());
        PGresult *r = PQexecParams(c, sql.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_TUPLES_OK)
            fail(QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
    }
};

// Turns a catalogued query into a single libpq statement. Queries without custom parameters rely
// on the defaults, an empty name list with one null value.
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
    // PQexecParams allows one command only, so the batch separator has to go.
    s.sql.replace("\r\ngo", "");
    for (const QVariant &v : sql.binds)
        s.values.push_back(kzIsNull(v) ? QByteArray() : v.toString().toUtf8());
    return s;
}

// The reads of the review: the order as listed, its lines, its state and
// the stock rows.
void plainReads(PGconn *c, const QString &order)
{
    // Pairs by position with &User_ID, &Right_Module_ID and &str below; the first two carry their
    // SQL quotes already.
    const QVariantList scope{kzQuotedLiteral(QString(kzSystemUserId)), QStringLiteral("'none'"), QString()};
    built(QStringLiteral("SalesManager_Sale_Order"), {QStringLiteral("Sale_Order_ID")}, {order},
          QStringLiteral("&User_ID,&Right_Module_ID,&str"), scope)
        .run(c);
    built(QStringLiteral("SalesManager_Sale_Order_Detail"), {QStringLiteral("Sale_Order_ID")}, {order}).run(c);
    built(QStringLiteral("SalesManager_GetSale_OrderByID"), {QStringLiteral("Sale_Order_ID")}, {order}).run(c);
    // The storage goes in as a quoted literal in the text, while the order id is a bound
    // parameter.
    built(QStringLiteral("SalesManager_GetProductByOrder_ID"), {QStringLiteral("Sale_Order_ID")}, {order},
          QStringLiteral("&Product_Storage_ID"), {kzQuotedLiteral(QLatin1String(kStorage))})
        .run(c);
}

// Follows the steps of a review in order: reads, the order's lock, the reads again, product locks,
// the account with its payment line and balance, then the saves and the journal.
void plainReview(PGconn *c)
{
    const QString order = QLatin1String(kOrder);
    // Outside the transaction, as the first read of a review is. Another session could change the
    // rows before the lock, which is why they are read again after it.
    plainReads(c, order);
    exec(c, "begin");
    built(QStringLiteral("DM_Client_LockOrder"), {}, {}, QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
          {QStringLiteral("Sale_Order"), QStringLiteral("Sale_Order_ID"), kzQuotedLiteral(order)})
        .run(c);
    plainReads(c, order);
    // Joined with commas into one list of quoted ids, so a single statement locks all 200
    // products.
    QStringList products;
    for (int i = 0; i < kLines; ++i)
        products << kzQuotedLiteral(QString::fromUtf8(productOf(i)));
    built(QStringLiteral("DM_Client_LockProducts"), {}, {}, QStringLiteral("&Product_ID"), {products.join(u',')})
        .run(c);
    // The account's lock, named by customer and currency, is taken before the account is read and
    // its balance changed.
    built(QStringLiteral("DM_Client_LockSerialSeries"), {}, {}, QStringLiteral("&Series"),
          {kzQuotedLiteral(QStringLiteral("PriorGathering:%1:RMB").arg(QLatin1String(kCustomer)))})
        .run(c);
    built(QStringLiteral("PriorGatheringManagerDM_GetMain"),
          {QStringLiteral("Sale_Prior_Gathering_Company_ID"), QStringLiteral("Account_Currency")},
          {QLatin1String(kCustomer), QStringLiteral("RMB")})
        .run(c);
    PlainStatement out;
    out.sql = "insert into Sale_Prior_Gathering_Out (Sale_Prior_Gathering_Out_ID, Sale_Prior_Gathering_ID, "
              "Sale_Prior_Gathering_Out_Money, Sale_Prior_Gathering_Out_OrderID, Sale_Prior_Gathering_Out_Date, "
              "Sale_Prior_Gathering_Out_User, Sale_Prior_Gathering_Out_Memo) values ($1, $2, $3, $4, $5, $6, $7)";
    // The whole order money as one Out line on the account that fill created, marked with the
    // order's serial number.
    out.values = {NewGUIDText().toUtf8(), kAccount, "2000", "SO00000001", "2026-12-14 00:00:00", "admin", ""};
    out.run(c);
    // Comes after the insert, because the balance has to include the new line.
    built(QStringLiteral("PriorGatheringManagerDM_SetBalance"), {}, {}, QStringLiteral("&Company_ID,&CurrencyFormat"),
          {kzQuotedLiteral(QLatin1String(kCustomer)), QStringLiteral("'RMB'")})
        .run(c);
    PlainStatement head;
    head.sql = "update Sale_Order set Sale_Order_Review = $1, Sale_Order_ReviewUserName = $2, "
               "Sale_Order_ReviewDate = $3 where Sale_Order_ID = $4";
    head.values = {"1", "admin", "2026-12-14 00:00:00", kOrder};
    head.run(c);
    // Two statements for each line, so 400 round trips for 200 lines; the journal adds 200 more.
    for (int i = 0; i < kLines; ++i) {
        PlainStatement line;
        line.sql = "update Sale_Order_Detail set Product_Cost = $1, Product_CostTotal = $2 "
                   "where Sale_Order_Detail_ID = $3";
        // Cost 5 times quantity 2 gives the cost total of 10.
        line.values = {"5", "10", lineOf(i)};
        line.run(c);
        // Guarded: the old amount is the condition.
        PlainStatement stock;
        stock.sql = "update Product_Num set Product_Num_Amount = $1 where Product_Num_ID = $2 "
                    "and Product_Num_Amount = $3";
        // 1000 less the 2 sold is 998. The old amount in the condition keeps a change made in
        // between from being overwritten.
        stock.values = {"998", stockRowOf(i), "1000"};
        stock.run(c);
    }
    // The journal has a loop of its own, so its rows are written after all lines and stock rows
    // are saved.
    for (int i = 0; i < kLines; ++i) {
        PlainStatement journal;
        journal.sql = "insert into Product_ChangeStorage (Product_ChangeStorage_ID, Product_Storage_ID, "
                      "Product_Storage_Name, Product_ChangeStorage, Product_ID, Product_SerialNO, Product_Name, "
                      "Product_Cost, Product_Price, Product_Num) values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)";
        // The quantity is negative because the goods leave the stock; cost and price are both 5,
        // as in the product and in the order line.
        journal.values = {NewGUIDText().toUtf8(),
                          kStorage,
                          "一号仓",
                          "2026-12-14 00:00:00",
                          productOf(i),
                          "NO" + QByteArray::number(i),
                          "产品" + QByteArray::number(i),
                          "5",
                          "5",
                          "-2"};
        journal.run(c);
    }
    // The locks taken since begin are held until here.
    exec(c, "commit");
}

// Times a review through the server and the same work over libpq on one database, and puts the
// order back after each half.
void tcpRoad(int pairs)
{
    const TestPgServer pg = TestPgServer::fromEnvironment();
    const QString dbName = pg.createDatabase(QStringLiteral("kz_sales_bench"));
    kzCreateDatabase(TKzDBType::ADO, pg.connectionString(dbName), QString::fromLatin1(kPassword));
    // This connection is used for the filling and the putting back as well as for the plain side.
    PGconn *plain = kzbench::plainConnection(pg, dbName);
    fill(plain);
    {
        // Server, client and road end with this block, so their connections are gone before the
        // database is dropped.
        kzbench::AppServer server;
        server.start(pg, dbName, 16);
        auto client = kzbench::connectClient(server.port, QStringLiteral("SALES-BENCH"), kPassword);
        KzTcpRoad road(*client, [] { fail(QStringLiteral("the connection closed")); });
        KzRoadStockData data(road);
        BenchClient facts;
        // Stock, accounts and review are built on the one data object, so their reads and writes
        // share one road and can belong to one unit of work.
        KzStockServices stock(facts, data);
        KzSessionAccounts accounts(data, QStringLiteral("admin"));
        KzSaleOrderReview review({data,
                                  facts,
                                  stock,
                                  accounts,
                                  {kzQuotedLiteral(QString(kzSystemUserId)), QStringLiteral("'none'")},
                                  [](const QString &) { return true; }});
        std::vector<double> ours, theirs;
        for (int i = 0; i < pairs; ++i) {
            QElapsedTimer t;
            t.start();
            // Any outcome but Done ends the run, so a review that stopped early cannot pass as a
            // fast one.
            if (review.Review(QLatin1String(kOrder), SOTCustomer).Outcome != KzReviewOutcome::Done)
                fail(QStringLiteral("the review declined"));
            ours.push_back(kzbench::msSince(t));
            // Falls between the reading of our time and the restart of the timer, so it counts for
            // neither side.
            putBack(plain);
            t.restart();
            plainReview(plain);
            theirs.push_back(kzbench::msSince(t));
            putBack(plain);
        }
        client->Close();
        kzbench::printRoad("TCP: review of a 200-line sale order / libpq, the same statements in one transaction", ours,
                           theirs);
    }
    // Closed before the drop, which PostgreSQL refuses while a connection to the database is open.
    PQfinish(plain);
    pg.dropDatabase(dbName);
}

} // namespace

int main(int argc, char **argv)
{
    // There is no road here that works without PostgreSQL, so a missing cluster hands over the
    // whole run and returns its exit code.
    if (!TestPgServer::available())
        return kzbench::underPostgres(argc, argv);
    kzTuneHeap(); // as KzClient does
    QCoreApplication app(argc, argv);
    try {
        tcpRoad(kzbench::envInt("KZ_SALES_PAIRS", 5));
    } catch (const KzError &e) {
        // An error thrown during set-up or timing ends the program with its message.
        fail(e.message());
    }
    return 0;
}
