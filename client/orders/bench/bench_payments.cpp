// The payment accounts on both roads, each against the plain tool doing the
// same work, in interleaved pairs (the median of the pairs' ratios ours /
// plain is printed):
//   TCP) 1,000 review postings in one unit of work through KzAccountPostings
//      on the client's TCP road to a KzAppServer on PostgreSQL, against libpq
//      running the same statements (the account's lock row, the account
//      look-up, the line's insert, the balance from the lines) in one
//      transaction;
//   embedded) the order list of 100,000 reviewed sale orders (the list query,
//      the dataset load with the "settled" pass, the reset of the grid's
//      model) on the embedded default, against the `sqlite3` shell running
//      the same SQL to /dev/null.
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_payments (starts a throwaway PostgreSQL cluster
// through scripts/with-postgres.sh and a KzAppServer on loopback by itself).
// Settings (environment): KZ_PAYMENTS_PAIRS (5), KZ_PAYMENTS_ONLY (letters
// of the roads to run: e embedded, t TCP).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

#include "client/core/DM_ClientStock.h"
#include "client/core/KzTcpRoad.h"
#include "client/core/KzWhereParams.h"
#include "client/orders/KzAccountPostings.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "common/dataset/KzDataSet.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

#include "bench/bench_list_model.h"
#include "bench/bench_list_roads.h"
#include "bench/bench_roads_support.h"

namespace {

// A string literal, because it is pasted into the SQL text by literal concatenation. It must equal
// kOrders: embeddedRoad compares the rows shown with kOrders and ends the run when they differ.
#define KZ_BENCH_ORDERS "100000"
constexpr int kOrders = 100000;
// Both sides of the TCP road loop over this count; the printed label spells out 1,000 and does not
// follow a change here.
constexpr int kPostings = 1000;
// With ten companies each one gets 100 of the 1,000 postings. Ten is even, so a company's postings
// all fall on one side: company 4 gets i = 4, 14, 24 and so on, all of them In.
constexpr int kCompanies = 10;
const char kSqlite3[] = "/usr/bin/sqlite3";
const char *const kPassword = "payments-Pass1";
// Written as User_ID of every customer in fillSqlite and passed as &User_ID by ListRequest, so the
// two have to stay the same value.
const char *const kOwner = "B0000000-0000-4000-8000-000000000001";

// Being noreturn, it lets callers go on after a failed check without a return path, as built does
// when it dereferences the entry.
[[noreturn]] void fail(const QString &what)
{
    kzbench::fail("bench_payments", what);
}

bool roadWanted(char letter)
{
    // Unset or empty selects both roads; otherwise the letters are looked for in the text,
    // case-sensitively, so "et" also runs both.
    const QString only = qEnvironmentVariable("KZ_PAYMENTS_ONLY");
    return only.isEmpty() || only.contains(QLatin1Char(letter));
}

QString companyOf(int i)
{
    // The index wraps round: 13 gives 13 % 10 = 3, padded to twelve digits, so the id ends in
    // 000000000003.
    return QStringLiteral("C0000000-0000-4000-8000-%1").arg(i % kCompanies, 12, 10, QLatin1Char('0'));
}

// ------------------------------------------------------------ embedded: the order list

// The order list of the sale orders, as the window asks for it.
struct ListRequest
{
    QString QueryName = QStringLiteral("PriorGatheringManagerDM_GetOrderBySale");
    QVariantList Params{QStringLiteral("OrderCompleted"), QStringLiteral("CustName<>")};
    // Values pair with Params by position: true belongs to OrderCompleted, the null to CustName<>.
    QVariantList ParamValues{true, kzNull()};
    QString CustomParams = QStringLiteral("&User_ID,&Right_Module_ID");
    // These follow the order of the names in CustomParams and are passed as SQL literals with
    // their quotes already on.
    QVariantList CustomParamValues{kzQuotedLiteral(QLatin1String(kOwner)), QStringLiteral("'no-group'")};
};

// 1,000 customers of one owner, 100,000 reviewed sale orders among them and a
// receipt line on every second order, on the customer's account.
void fillSqlite(const QString &file)
{
    sqlite3 *db = nullptr;
    // Opened without the create flag, so the file and its tables have to exist; embeddedRoad calls
    // kzCreateDatabase first.
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Keys are derived, not looked up: an account's id is the customer's with A for the first
    // character, which lets the receipts name it straight from the order's Cust_ID. Order 2 goes
    // to customer 1 + 2 % 1000 = 3 with money 2 % 900 + 100.5 = 102.5, and its receipt is half of
    // that, 51.25. Even serial numbers get a receipt, 50,000 in all. A receipt's id replaces the
    // first hex digit of the order's id, which is 0 for numbers up to 100,000, so the ids stay
    // distinct.
    const QString sql =
        QStringLiteral(
            "begin;"
            "insert into Customers (Cust_ID, Cust_Name, User_ID)"
            " with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000)"
            " select printf('C%07d-0000-4000-8000-000000000000', i), '客户' || i, '%1' from n;"
            "insert into Sale_Prior_Gathering (Sale_Prior_Gathering_ID, Sale_Prior_Gathering_Company_ID,"
            " Sale_Prior_Gathering_Company_Name, Sale_Prior_Gathering_Money, CurrencyFormat)"
            " select 'A' || substr(Cust_ID, 2), Cust_ID, Cust_Name, 0, 'RMB' from Customers;"
            "insert into Sale_Order (Sale_Order_ID, Sale_Order_SerialNO, Cust_ID, Sale_Order_Date, Sale_Order_Money,"
            " User_Name, Sale_Order_Review, CurrencyFormat, Sale_Order_User, Sale_Order_Phone, Sale_Order_Address)"
            " with recursive n(i) as (select 1 union all select i + 1 from n where i < " KZ_BENCH_ORDERS ")"
            " select printf('%08X-0000-4000-8000-%012d', i, i), printf('%08d', i),"
            " printf('C%07d-0000-4000-8000-000000000000', 1 + i % 1000), '2026-12-01 00:00:00', (i % 900) + 100.5,"
            " '张三', 1, 'RMB', '李四', '010-1234567' , '北京市海淀区' || i || '号' from n;"
            "insert into Sale_Prior_Gathering_In (Sale_Prior_Gathering_In_ID, Sale_Prior_Gathering_ID,"
            " Sale_Prior_Gathering_In_Money, Sale_Prior_Gathering_In_OrderID)"
            " select 'L' || substr(Sale_Order_ID, 2), 'A' || substr(Cust_ID, 2), Sale_Order_Money / 2,"
            " Sale_Order_SerialNO from Sale_Order where cast(Sale_Order_SerialNO as integer) % 2 = 0;"
            "commit;")
            .arg(QLatin1String(kOwner));
    char *error = nullptr;
    // Runs the whole script and stops at the first failing statement, whose message ends the
    // benchmark.
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        fail(QString::fromUtf8(error));
    sqlite3_close(db);
}

struct ListView : kzbench::ListView
{
    ListView() : kzbench::ListView("bench_payments", kOrders) {}
};

using kzbench::msSince;
using kzbench::printRoad;

// Builds one database file, then times both sides on it in turn, once per pair, so that a slow
// phase of the machine falls on both halves of a pair.
void embeddedRoad(int pairs)
{
    // A missing shell skips this road instead of failing, so the TCP road can still run.
    if (!QFile::exists(QString::fromLatin1(kSqlite3))) {
        std::puts("embedded: skipped, no /usr/bin/sqlite3");
        return;
    }
    // Declared before the engine and therefore destroyed after it: the engine is gone when the
    // directory and the database in it are removed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KzData.kz"));
    kzCreateDatabase(TKzDBType::Jet, file, QString());
    fillSqlite(file);
    TKzRemoteObject engine;
    engine.setDataBaseType(TKzDBType::Jet);
    engine.ConnectDB(file);
    // Built once, outside the timing, from the same request type that our side sends.
    const QString sql = kzbench::shellListSql("bench_payments", ListRequest());
    ListView view;
    std::vector<double> ours, theirs;
    for (int i = 0; i < pairs; ++i) {
        QElapsedTimer t;
        t.start();
        {
            const ListRequest request;
            // As the window does: the grid detached while the rows are
            // loaded and marked settled, then shown.
            view.source.setDataSet(nullptr);
            view.dataSet.setData(engine.GetData(request.QueryName, request.Params, request.ParamValues,
                                                request.CustomParams, QVariant(request.CustomParamValues)));
            // Runs while the source is detached, so the grid does not follow the change of each
            // row.
            TPriorGatheringManagerDMForm::SetOrdersCompleted(view.dataSet);
            view.source.setDataSet(&view.dataSet);
            kzbench::showEveryField(*view.model, view.dataSet);
            // A list with rows missing would look fast, so a wrong count ends the run instead of
            // giving a figure.
            if (view.model->rowCount() != kOrders)
                fail(QStringLiteral("the list shows %1 rows").arg(view.model->rowCount()));
        }
        // Read after the inner block has closed, so destroying the request is part of our time, as
        // the end of the process object is part of the shell's.
        ours.push_back(msSince(t));
        t.restart();
        {
            // The shell's time covers starting the process, opening the file, running the query
            // and writing the rows to the null device.
            QProcess shell;
            shell.setStandardOutputFile(QProcess::nullDevice());
            shell.start(QString::fromLatin1(kSqlite3), {file, sql});
            // Waits at most 300,000 ms, five minutes; a timeout or a non-zero exit code ends the
            // run.
            if (!shell.waitForFinished(300000) || shell.exitCode() != 0)
                fail(QStringLiteral("the sqlite3 shell failed"));
        }
        theirs.push_back(msSince(t));
    }
    printRoad("embedded: order list of 100,000 sale orders / sqlite3 shell, same SQL", ours, theirs);
}

// ------------------------------------------------------------ TCP: 1,000 postings

// The statements one posting runs, built by the engine's own where-builder
// from the catalogue, for libpq.
struct PlainStatement
{
    QByteArray sql;
    // Parameters in text form, the first one for $1. A null QByteArray is sent as SQL NULL, an
    // empty one as empty text.
    std::vector<QByteArray> values;

    // Sends the statement and ends the run when its status is not the expected one: tuples for a
    // select, command for a statement that returns no rows.
    void run(PGconn *c, ExecStatusType expected) const
    {
        // Holds pointers into the buffers of values, so values must not change before the call
        // below returns.
        std::vector<const char *> v;
        for (const QByteArray &t : values)
            v.push_back(t.isNull() ? nullptr : t.constData());
        PGresult *r = PQexecParams(c, sql.constData(), int(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != expected)
            fail(QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
    }
};

// Takes the text from the built-in catalogue through BuildSQL for PostgreSQL. The bound values
// become $n parameters, while the custom ones are already part of the text.
PlainStatement built(const QString &query, const QVariantList &params, const QVariantList &values,
                     const QString &customParams, const QVariantList &customValues)
{
    const KzCatalogueEntry *entry = KzCatalogue::builtIn().find(query);
    if (!entry)
        fail(query + QStringLiteral(" is not catalogued"));
    const KzBuiltSql sql =
        BuildSQL(KzDialect::PostgreSQL, *entry, params, values, customParams, QVariant(customValues));
    PlainStatement s;
    s.sql = sql.text.toUtf8();
    // The statements of this figure are single batches.
    s.sql.replace("\r\ngo", "");
    for (const QVariant &v : sql.binds)
        s.values.push_back(kzIsNull(v) ? QByteArray() : v.toString().toUtf8());
    return s;
}

// Repeats for each posting the steps lock, account look-up, line insert and balance, all inside
// one transaction that is committed once at the end.
void plainPostings(PGconn *c)
{
    PQclear(PQexec(c, "begin"));
    for (int i = 0; i < kPostings; ++i) {
        const QString company = companyOf(i);
        // The same rule as in ourPostings, so both sides write 500 In lines and 500 Out lines.
        const bool in = i % 2 == 0;
        // The lock is named by company and currency, like PriorGathering:<company>:RMB, and is
        // taken before the account is read.
        built(QStringLiteral("DM_Client_LockSerialSeries"), {}, {}, QStringLiteral("&Series"),
              {kzQuotedLiteral(QStringLiteral("PriorGathering:%1:RMB").arg(company))})
            .run(c, PGRES_COMMAND_OK);
        PlainStatement find =
            built(QStringLiteral("PriorGatheringManagerDM_GetMain"),
                  {QStringLiteral("Sale_Prior_Gathering_Company_ID"), QStringLiteral("Account_Currency")},
                  {company, QStringLiteral("RMB")}, QString(), {kzNull()});
        // Run for its cost alone: the rows are dropped, and the insert below derives the account
        // id from the company.
        find.run(c, PGRES_TUPLES_OK);
        const char *table = in ? "Sale_Prior_Gathering_In" : "Sale_Prior_Gathering_Out";
        PlainStatement insert;
        // Qt replaces each %1 with the table name, which gives columns such as
        // Sale_Prior_Gathering_In_Money; the $ parameters are left for PostgreSQL.
        insert.sql = QStringLiteral("insert into %1 (%1_ID, Sale_Prior_Gathering_ID, %1_Money, %1_OrderID, %1_Date, "
                                    "%1_User, %1_Memo) values ($1, $2, $3, $4, $5, $6, $7)")
                         .arg(QLatin1String(table))
                         .toUtf8();
        // The account id is the one tcpRoad inserted, A plus the company's id without its first
        // character. Date, currency and user agree with our side, and the amount stands for the
        // 123456 units given there.
        insert.values = {NewGUIDText().toUtf8(),
                         (QStringLiteral("A") + company.mid(1)).toUtf8(),
                         "12.3456",
                         QByteArray::number(i),
                         "2026-12-14 00:00:00",
                         "admin",
                         ""};
        insert.run(c, PGRES_COMMAND_OK);
        // Has to follow the insert, since the balance is taken from the lines and would miss this
        // one otherwise.
        built(QStringLiteral("PriorGatheringManagerDM_SetBalance"), {}, {},
              QStringLiteral("&Company_ID,&CurrencyFormat"), {kzQuotedLiteral(company), QStringLiteral("'RMB'")})
            .run(c, PGRES_COMMAND_OK);
    }
    PQclear(PQexec(c, "commit"));
}

void ourPostings(KzRoadStockData &data, KzAccountPostings &postings)
{
    const QDate date(2026, 12, 14);
    // One unit of work around all postings, to match the single transaction of plainPostings. The
    // postings object must be built on this same data object, as tcpRoad does.
    data.RunInWork([&] {
        for (int i = 0; i < kPostings; ++i)
            postings.PostLine(i % 2 == 0 ? KzLineSide::In : KzLineSide::Out, pgtCustomer, KzMoney::fromUnits(123456),
                              companyOf(i), QStringLiteral("RMB"), QString::number(i), QString(), date);
    });
}

// Empties both line tables so that each timed half starts alike; lines left over would make the
// balance statement sum more rows every time. The account rows stay, with their money at zero,
// because the postings look them up.
void clearLines(PGconn *c)
{
    for (const char *sql : {"delete from Sale_Prior_Gathering_In", "delete from Sale_Prior_Gathering_Out",
                            "update Sale_Prior_Gathering set Sale_Prior_Gathering_Money = 0"})
        PQclear(PQexec(c, sql));
}

// Prepares a database of its own, times the pairs through a server and a direct connection to that
// database, then closes everything and drops it.
void tcpRoad(int pairs)
{
    const TestPgServer pg = TestPgServer::fromEnvironment();
    const QString dbName = pg.createDatabase(QStringLiteral("kz_payments_bench"));
    kzCreateDatabase(TKzDBType::ADO, pg.connectionString(dbName), QString::fromLatin1(kPassword));
    PGconn *plain = kzbench::plainConnection(pg, dbName);
    // The companies and their accounts exist: every posting finds its account.
    for (int i = 0; i < kCompanies; ++i) {
        const QByteArray company = companyOf(i).toUtf8();
        // Both inserts travel in one call. The account id follows the rule that plainPostings uses
        // to find it again.
        const QByteArray sql = "insert into Customers (Cust_ID, Cust_Name) values ('" + company + "', '客户"
            + QByteArray::number(i) + "');"
            + "insert into Sale_Prior_Gathering (Sale_Prior_Gathering_ID, "
              "Sale_Prior_Gathering_Company_ID, Sale_Prior_Gathering_Money, CurrencyFormat) values ('A"
            + company.mid(1) + "', '" + company + "', 0, 'RMB');";
        PQclear(PQexec(plain, sql.constData()));
    }
    {
        // The block ends the server, the client and the road before the database is dropped, as
        // PostgreSQL refuses to drop one that still has connections.
        kzbench::AppServer server;
        server.start(pg, dbName, 16);
        auto client = kzbench::connectClient(server.port, QStringLiteral("PAYMENTS-BENCH"), kPassword);
        // A connection lost during the run ends it, so no figure is printed from a broken road.
        KzTcpRoad road(*client, [] { fail(QStringLiteral("the connection closed")); });
        KzRoadStockData data(road);
        KzAccountPostings postings(data, QStringLiteral("admin"));

        std::vector<double> ours, theirs;
        for (int i = 0; i < pairs; ++i) {
            QElapsedTimer t;
            t.start();
            ourPostings(data, postings);
            ours.push_back(msSince(t));
            // Clearing happens after the time is taken and before the timer restarts, so it counts
            // for neither side.
            clearLines(plain);
            t.restart();
            plainPostings(plain);
            theirs.push_back(msSince(t));
            clearLines(plain);
        }
        client->Close();
        printRoad("TCP: 1,000 postings in one unit / libpq, the same statements in one transaction", ours, theirs);
    }
    // The direct connection also has to be closed before the drop.
    PQfinish(plain);
    pg.dropDatabase(dbName);
}

} // namespace

int main(int argc, char **argv)
{
    // Only the TCP road needs PostgreSQL, so KZ_PAYMENTS_ONLY=e runs without a cluster. Otherwise
    // the run is handed over and its exit code returned.
    if (roadWanted('t') && !TestPgServer::available())
        return kzbench::underPostgres(argc, argv);
    kzTuneHeap(); // as KzClient does
    QCoreApplication app(argc, argv);
    const int pairs = kzbench::envInt("KZ_PAYMENTS_PAIRS", 5);
    try {
        if (roadWanted('e'))
            embeddedRoad(pairs);
        if (roadWanted('t'))
            tcpRoad(pairs);
    } catch (const KzError &e) {
        // Errors thrown by either road end here and are reported like any failed check.
        fail(e.message());
    }
    return 0;
}
