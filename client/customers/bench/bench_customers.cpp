// Opening the standard customer list of 100,000 visible customers, from the
// list request to the reset of the grid's model, on both roads, each against
// the plain tool doing the same work, in interleaved pairs (the median of the
// pairs' ratios ours / plain is printed):
//   embedded) the in-process engine's GetData on the embedded default and the
//      dataset load, against the `sqlite3` shell running the same SQL (the
//      catalogue's SQLite text with the same values) to /dev/null;
//   TCP) a KzAppServer on PostgreSQL on loopback and the client's TCP road,
//      against libpq fetching the same rows plus zlib compressing (level 9,
//      as the wire does) and inflating the very packet bytes the server sends.
// The goals are the table kGoals; each figure prints its verdict beside the
// load and the plain side's processor time per opening (bench_verdict.h).
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_customers (starts a throwaway PostgreSQL cluster
// through scripts/with-postgres.sh and a KzAppServer on loopback by itself).
// Settings (environment): KZ_CUSTOMERS_PAIRS (5), KZ_CUSTOMERS_ONLY (letters
// of the roads to run: e embedded, t TCP).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <zlib.h>

#include <cstdio>
#include <memory>

#include "client/core/KzDataSource.h"
#include "client/core/KzTcpRoad.h"
#include "client/customers/CustomerLists.h"
#include "common/dataset/KzDataSet.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

#include "bench/bench_list_model.h"
#include "bench/bench_list_roads.h"
#include "bench/bench_roads_support.h"

namespace {

#define KZ_BENCH_CUSTOMERS "100000"
constexpr int kCustomers = 100000;
const char kSqlite3[] = "/usr/bin/sqlite3";
const char *const kPassword = "customers-Pass1";
const KzCustomerListScope kScope{QStringLiteral("U-BENCH"), QStringLiteral("G-BENCH"), false};

[[noreturn]] void fail(const QString &what)
{
    kzbench::fail("bench_customers", what);
}

bool roadWanted(char letter)
{
    const QString only = qEnvironmentVariable("KZ_CUSTOMERS_ONLY");
    return only.isEmpty() || only.contains(QLatin1Char(letter));
}

KzCustomerListRequest standardList()
{
    return kzCustomerListRequest(KzCustomerListKind::Standard, {}, {}, kScope);
}

// 100,000 customers of one user with the columns a list shows filled: Chinese
// names, addresses and lookup values, dates, points, half the memos.
void fillSqlite(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QString sql = QStringLiteral(
        "begin;"
        "insert into Lookup (Lookup_ID, FieldName, FieldValue) values ('D-BENCH', 'Department', '销售部');"
        "insert into Users (User_ID, User_Name, Department) values ('U-BENCH', '张三', 'D-BENCH');"
        "insert into Customers (Cust_ID, User_ID, Cust_SerialNO, Cust_Name, Cust_Class, Cust_PostCode, Cust_Address,"
        " Cust_Country, Cust_Province, Cust_City, Cust_RegTime, Cust_NextTime, Cust_LastTime, Cust_Rate, Cust_Habit,"
        " Cust_Type, Cust_Source, Cust_Trade, Cust_Region, Cust_Credit, Cust_TaxPhone, Cust_Integral, Cust_Memo)"
        " with recursive n(i) as (select 1 union all select i + 1 from n where i < " KZ_BENCH_CUSTOMERS ")"
        " select printf('%08X-0000-4000-8000-%012d', i, i), 'U-BENCH', printf('KH%08d', i),"
        " '上海' || substr('赵钱孙李周吴郑王', 1 + i % 8, 1) || '氏贸易有限公司' || i, 0, '200000',"
        " '浦东新区世纪大道' || (i % 2000) || '号', '中国', '上海市', '上海市',"
        " printf('20%02d-%02d-%02d 00:00:00', 10 + i % 15, 1 + i % 12, 1 + i % 28),"
        " printf('2026-%02d-%02d 00:00:00', 1 + i % 12, 1 + i % 28), printf('2025-%02d-%02d 00:00:00', 1 + i % 12, 1 + "
        "i % 28),"
        " substr('ABCD', 1 + i % 4, 1) || '级', '潜在客户', '代理商', '展会', '制造业', '华东', '良好',"
        " '021-6888' || (i % 10000), (i % 5000) / 4.0,"
        " case when i % 2 = 0 then '重点跟进的客户，每月回访一次，备注第' || i || '条' end from n;"
        "commit;");
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        fail(QString::fromUtf8(error));
    sqlite3_close(db);
}

// The same customers in PostgreSQL.
void fillPostgres(PGconn *c)
{
    const char *sql =
        "begin;"
        "insert into Lookup (Lookup_ID, FieldName, FieldValue) values ('D-BENCH', 'Department', '销售部');"
        "insert into Users (User_ID, User_Name, Department) values ('U-BENCH', '张三', 'D-BENCH');"
        "insert into Customers (Cust_ID, User_ID, Cust_SerialNO, Cust_Name, Cust_Class, Cust_PostCode, Cust_Address,"
        " Cust_Country, Cust_Province, Cust_City, Cust_RegTime, Cust_NextTime, Cust_LastTime, Cust_Rate, Cust_Habit,"
        " Cust_Type, Cust_Source, Cust_Trade, Cust_Region, Cust_Credit, Cust_TaxPhone, Cust_Integral, Cust_Memo)"
        " select upper(lpad(to_hex(i), 8, '0')) || '-0000-4000-8000-' || lpad(i::text, 12, '0'), 'U-BENCH',"
        " 'KH' || lpad(i::text, 8, '0'),"
        " '上海' || substr('赵钱孙李周吴郑王', 1 + i % 8, 1) || '氏贸易有限公司' || i, 0, '200000',"
        " '浦东新区世纪大道' || (i % 2000) || '号', '中国', '上海市', '上海市',"
        " make_timestamp(2010 + i % 15, 1 + i % 12, 1 + i % 28, 0, 0, 0),"
        " make_timestamp(2026, 1 + i % 12, 1 + i % 28, 0, 0, 0), make_timestamp(2025, 1 + i % 12, 1 + i % 28, 0, 0, 0),"
        " substr('ABCD', 1 + i % 4, 1) || '级', '潜在客户', '代理商', '展会', '制造业', '华东', '良好',"
        " '021-6888' || (i % 10000), (i % 5000) / 4.0,"
        " case when i % 2 = 0 then '重点跟进的客户，每月回访一次，备注第' || i || '条' end"
        " from generate_series(1, " KZ_BENCH_CUSTOMERS ") as n(i);"
        "commit;";
    // The load leaves the cluster vacuuming and writing out for a while:
    // both sides of every pair start from a settled database.
    for (const char *statement : {sql, "vacuum analyze", "checkpoint"}) {
        PGresult *r = PQexec(c, statement);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
    }
}

KzBuiltSql builtSql(KzDialect dialect, const KzCustomerListRequest &request)
{
    return kzbench::builtListSql("bench_customers", dialect, request);
}

QString shellSql(const KzCustomerListRequest &request)
{
    return kzbench::shellListSql("bench_customers", request);
}

// The list as the grid shows it.
struct ListView : kzbench::ListView
{
    ListView() : kzbench::ListView("bench_customers", kCustomers) {}
};

using kzbench::msSince;
using kzbench::printRoad;

using kzbench::GoalDirection;
const kzbench::Goal kGoals[] = {
    {"embedded", GoalDirection::AtMost, 1.0},
    {"TCP", GoalDirection::AtMost, 1.3},
};

void embeddedRoad(int pairs)
{
    if (!QFile::exists(QString::fromLatin1(kSqlite3))) {
        std::puts("embedded: skipped, no /usr/bin/sqlite3");
        return;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KzData.kz"));
    kzCreateDatabase(TKzDBType::Jet, file, QString());
    fillSqlite(file);
    TKzRemoteObject engine;
    engine.setDataBaseType(TKzDBType::Jet);
    engine.ConnectDB(file);
    const QString sql = shellSql(standardList());
    ListView view;
    std::vector<double> ours, theirs, plainCpu;
    for (int i = 0; i < pairs; ++i) {
        QElapsedTimer t;
        t.start();
        {
            const KzCustomerListRequest request = standardList();
            view.load(engine.GetData(request.QueryName, request.Params, request.ParamValues, request.CustomParams,
                                     QVariant(request.CustomParamValues)));
        }
        ours.push_back(msSince(t));
        t.restart();
        plainCpu.push_back(kzbench::plainProcessCpuUs([&] {
            QProcess shell;
            shell.setStandardOutputFile(QProcess::nullDevice());
            shell.start(QString::fromLatin1(kSqlite3), {file, sql});
            if (!shell.waitForFinished(120000) || shell.exitCode() != 0)
                fail(QStringLiteral("the sqlite3 shell failed"));
        }));
        theirs.push_back(msSince(t));
    }
    printRoad("embedded: standard list of 100,000 customers / sqlite3 shell, same SQL", ours, theirs,
              &kzbench::goalOf(kGoals, "embedded"), plainCpu);
}

void tcpRoad(int pairs)
{
    const TestPgServer pg = TestPgServer::fromEnvironment();
    const QString dbName = pg.createDatabase(QStringLiteral("kz_customers_bench"));
    kzCreateDatabase(TKzDBType::ADO, pg.connectionString(dbName), QString::fromLatin1(kPassword));
    PGconn *plain = kzbench::plainConnection(pg, dbName);
    fillPostgres(plain);
    {
        kzbench::AppServer server;
        server.start(pg, dbName, 16);
        auto client = kzbench::connectClient(server.port, QStringLiteral("CUSTOMERS-BENCH"), kPassword);
        KzTcpRoad road(*client, [] { fail(QStringLiteral("the connection closed")); });

        const KzCustomerListRequest request = standardList();
        // The plain side: the same statement and values through libpq, and
        // the very bytes the server sends, deflated and inflated as the wire does.
        const KzBuiltSql built = builtSql(KzDialect::PostgreSQL, request);
        const QByteArray sql = built.text.toUtf8();
        std::vector<QByteArray> texts;
        for (const QVariant &v : built.binds)
            texts.push_back(kzIsNull(v)                         ? QByteArray()
                                : v.typeId() == QMetaType::Bool ? QByteArray(v.toBool() ? "1" : "0")
                                                                : v.toString().toUtf8());
        std::vector<const char *> values;
        for (const QByteArray &t : texts)
            values.push_back(t.isNull() ? nullptr : t.constData());
        const QByteArray packet =
            client
                ->GetData(request.QueryName, KzTcpRoad::wireNames(request.Params), KzTcpRoad::wireNames(request.Params),
                          request.CustomParams, QVariant(request.CustomParamValues))
                .toByteArray();

        ListView view;
        std::vector<double> ours, theirs, plainCpu;
        for (int i = 0; i < pairs; ++i) {
            QElapsedTimer t;
            t.start();
            view.load(road.GetData(request.QueryName, request.Params, request.ParamValues, request.CustomParams,
                                   request.CustomParamValues));
            ours.push_back(msSince(t));
            t.restart();
            plainCpu.push_back(kzbench::plainCpuUs(plain, [&] {
                PGresult *r = PQexecParams(plain, sql.constData(), int(values.size()), nullptr, values.data(), nullptr,
                                           nullptr, 0);
                if (PQntuples(r) != kCustomers)
                    fail(QStringLiteral("libpq returned %1 rows: %2")
                             .arg(PQntuples(r))
                             .arg(QString::fromUtf8(PQresultErrorMessage(r))));
                QByteArray deflated(qsizetype(compressBound(uLong(packet.size()))), Qt::Uninitialized);
                uLongf deflatedSize = uLongf(deflated.size());
                compress2(reinterpret_cast<Bytef *>(deflated.data()), &deflatedSize,
                          reinterpret_cast<const Bytef *>(packet.constData()), uLong(packet.size()), 9);
                QByteArray inflated(packet.size(), Qt::Uninitialized);
                uLongf inflatedSize = uLongf(inflated.size());
                uncompress(reinterpret_cast<Bytef *>(inflated.data()), &inflatedSize,
                           reinterpret_cast<const Bytef *>(deflated.constData()), deflatedSize);
                PQclear(r);
            }));
            theirs.push_back(msSince(t));
        }
        client->Close();
        printRoad("TCP: standard list of 100,000 customers / libpq fetch + zlib 9 + inflate of the packet", ours,
                  theirs, &kzbench::goalOf(kGoals, "TCP"), plainCpu);
        std::printf("    packet %lld bytes\n", static_cast<long long>(packet.size()));
    }
    PQfinish(plain);
    pg.dropDatabase(dbName);
}

} // namespace

int main(int argc, char **argv)
{
    if (roadWanted('t') && !TestPgServer::available())
        return kzbench::underPostgres(argc, argv);
    kzTuneHeap(); // as KzClient does
    QCoreApplication app(argc, argv);
    const int pairs = kzbench::envInt("KZ_CUSTOMERS_PAIRS", 5);
    try {
        if (roadWanted('e'))
            embeddedRoad(pairs);
        if (roadWanted('t'))
            tcpRoad(pairs);
    } catch (const KzError &e) {
        fail(e.message());
    }
    return 0;
}
