// The analysis window's two heaviest runs over 100,000 visible customers of
// two contacts each (and 10,000 of another user that the scope leaves out):
// the customer classification by rate (five classes) and the sale-order list
// (one reviewed order of one line per customer). Each run is the window's
// query with the user's data scope, the dataset load and the reset of the
// grid's model, against the plain tool doing the same query, in interleaved
// pairs (the median of the pairs' ratios ours / plain is printed, with the
// load):
//   embedded) the in-process engine on the embedded default, against the
//      `sqlite3` shell running the same SQL to /dev/null;
//   direct) the in-process engine on PostgreSQL, against libpq reading the
//      same rows in one transaction;
//   TCP) a KzAppServer on PostgreSQL on loopback and the client's TCP road.
// The chart's drawing of the five classes is left out: the figures are the
// query and the grid. Not a test: nothing is asserted.
//
// Run: build/bench/bench_analysis_window (starts a throwaway PostgreSQL
// cluster through scripts/with-postgres.sh by itself).
// Settings (environment): KZ_ANALYSIS_PAIRS (5), KZ_ANALYSIS_ONLY (letters of
// the roads to run: e embedded, d direct, t TCP).
#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>

#include "client/core/KzWhereParams.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

#include "bench/bench_list_race.h"

namespace {

const char *const kProgram = "bench_analysis_window";
constexpr int kCustomers = 100000;
const char kOwner[] = "B0000000-0000-4000-8000-000000000002";

QVariantList scope()
{
    return {kzQuotedLiteral(QLatin1String(kOwner)), QStringLiteral("'G-BENCH'")};
}

// The customer classification by rate, no condition.
struct ClassRequest
{
    QString QueryName = QStringLiteral("AnalyseForm_GetAnalyse_Class");
    QVariantList Params;
    QVariantList ParamValues;
    QString CustomParams = QStringLiteral("&class_name,&User_ID,&Right_Module_ID");
    QVariantList CustomParamValues = QVariantList{QStringLiteral("Cust_Rate")} + scope();
};

// The reviewed sale orders' lines, no condition.
struct OrderListRequest
{
    QString QueryName = QStringLiteral("AnalyseForm_GetSaleAnalyse_List_1");
    QVariantList Params;
    QVariantList ParamValues;
    QString CustomParams = QStringLiteral("&User_ID,&Right_Module_ID");
    QVariantList CustomParamValues = scope();
};

QString fillSql(bool postgres)
{
    const QString series = postgres ? QStringLiteral("generate_series(1, {N}) as n(i)")
                                    : QStringLiteral("(with recursive s(i) as (select 1 union all select i + 1 "
                                                     "from s where i < {N}) select i from s) as n");
    const auto key = [postgres](const char *letter, const char *expr) {
        return postgres ? QStringLiteral("'%1' || lpad((%2)::text, 7, '0') || '-0000-4000-8000-000000000000'")
                              .arg(QLatin1String(letter), QLatin1String(expr))
                        : QStringLiteral("printf('%1%07d-0000-4000-8000-000000000000', %2)")
                              .arg(QLatin1String(letter), QLatin1String(expr));
    };
    QString sql = QStringLiteral(
        "insert into Customers (Cust_ID, Cust_SerialNO, Cust_Name, User_ID, Cust_City, Cust_Rate, Cust_RegTime)"
        " select {CUST}, 'KH' || i, '上海贸易公司' || i,"
        " case when i <= {VISIBLE} then '{OWNER}' else 'B0000000-0000-4000-8000-00000000000F' end,"
        " '上海', 'ABCDE', '2026-05-01 09:00:00' from {CUSTOMERS};"
        "insert into Contact (Contact_ID, Cust_ID, Contact_Name, Contact_IsMain)"
        " select {CONTACT}, {CONTACTCUST}, '王经理' || i, case when i % 2 = 1 then 1 else 0 end from {CONTACTS};"
        "insert into Sale_Order (Sale_Order_ID, Sale_Order_SerialNO, Cust_ID, Sale_Order_Date, Sale_Order_Money,"
        " User_Name, Sale_Order_Review, CurrencyFormat)"
        " select {ORDER}, 'XS' || i, {CUST}, '2026-05-02 10:00:00', 100, '张三', {TRUE}, 'RMB' from {ORDERS};"
        "insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID, Product_Name, Product_Price,"
        " Product_Num, Product_Total)"
        " select {LINE}, {ORDER}, '商品' || (i % 100), 100, 1, 100 from {ORDERS};");
    // five rates in turn
    sql.replace(QStringLiteral("'ABCDE'"), QStringLiteral("substr('ABCDE', 1 + i % 5, 1)"));
    sql.replace(QStringLiteral("{CUSTOMERS}"),
                QString(series).replace(QStringLiteral("{N}"), QString::number(kCustomers * 11 / 10)));
    sql.replace(QStringLiteral("{CONTACTS}"),
                QString(series).replace(QStringLiteral("{N}"), QString::number(kCustomers * 2)));
    sql.replace(QStringLiteral("{ORDERS}"),
                QString(series).replace(QStringLiteral("{N}"), QString::number(kCustomers)));
    sql.replace(QStringLiteral("{VISIBLE}"), QString::number(kCustomers));
    sql.replace(QStringLiteral("{CUST}"), key("C", "i"));
    sql.replace(QStringLiteral("{CONTACTCUST}"), key("C", "1 + (i - 1) / 2"));
    sql.replace(QStringLiteral("{CONTACT}"), key("K", "i"));
    sql.replace(QStringLiteral("{ORDER}"), key("D", "i"));
    sql.replace(QStringLiteral("{LINE}"), key("E", "i"));
    sql.replace(QStringLiteral("{TRUE}"), QStringLiteral("1"));
    sql.replace(QStringLiteral("{OWNER}"), QLatin1String(kOwner));
    return sql;
}

void fillSqlite(const QString &file)
{
    kzbench::fillSqliteWith(kProgram, file, fillSql(false));
}

void fillPostgres(PGconn *c)
{
    kzbench::fillPostgresWith(kProgram, c, fillSql(true));
}

const kzbench::ListRace kClassRace{
    kProgram,
    5,
    "analysis-Pass1",
    "kz_analysis_bench",
    "ANALYSIS-BENCH",
    "embedded: customer classification by rate, 100,000 customers / sqlite3 shell, same SQL",
    "TCP: customer classification by rate, 100,000 customers / libpq reading the same rows",
    fillSqlite,
    fillPostgres,
    nullptr,
    "direct: customer classification by rate, 100,000 customers / libpq reading the same rows",
};

const kzbench::ListRace kListRace{
    kProgram,
    kCustomers,
    "analysis-Pass1",
    "kz_analysis_bench",
    "ANALYSIS-BENCH",
    "embedded: sale-order list, 100,000 reviewed lines / sqlite3 shell, same SQL",
    "TCP: sale-order list, 100,000 reviewed lines / libpq reading the same rows",
    fillSqlite,
    fillPostgres,
    nullptr,
    "direct: sale-order list, 100,000 reviewed lines / libpq reading the same rows",
};

} // namespace

int main(int argc, char **argv)
{
    using namespace kzbench;
    const char *only = "KZ_ANALYSIS_ONLY";
    if ((roadWanted(only, 'd') || roadWanted(only, 't')) && !TestPgServer::available())
        return underPostgres(argc, argv);
    kzTuneHeap(); // as KzClient does
    QCoreApplication app(argc, argv);
    const int pairs = envInt("KZ_ANALYSIS_PAIRS", 5);
    try {
        if (roadWanted(only, 'e')) {
            embeddedListRace<ClassRequest>(kClassRace, pairs);
            embeddedListRace<OrderListRequest>(kListRace, pairs);
        }
        if (roadWanted(only, 'd')) {
            directListRace<ClassRequest>(kClassRace, pairs);
            directListRace<OrderListRequest>(kListRace, pairs);
        }
        if (roadWanted(only, 't')) {
            tcpListRace<ClassRequest>(kClassRace, pairs);
            tcpListRace<OrderListRequest>(kListRace, pairs);
        }
    } catch (const KzError &e) {
        fail(kProgram, e.message());
    }
    return 0;
}
