// The search centre's customer search with no condition (the substitute
// "Cust_Name<>" '' and the user's data scope) over 100,000 visible customers
// of three contacts each: the result query, the dataset load and the reset of
// the grid's model, on both roads, each against the plain tool doing the same
// work, in interleaved pairs (the median of the pairs' ratios ours / plain is
// printed, with the load):
//   embedded) the in-process engine's GetData on the embedded default and the
//      dataset load, against the `sqlite3` shell running the same SQL (the
//      catalogue's SQLite text with the same values) to /dev/null;
//   direct) the in-process engine on PostgreSQL (a client without an
//      application server) and the dataset load, against libpq reading the
//      same rows in one transaction;
//   TCP) a KzAppServer on PostgreSQL on loopback and the client's TCP road,
//      against libpq reading the same rows in one transaction.
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_search_centre (starts a throwaway PostgreSQL cluster
// through scripts/with-postgres.sh and a KzAppServer on loopback by itself).
// Settings (environment): KZ_SEARCH_PAIRS (5), KZ_SEARCH_ONLY (letters of
// the roads to run: e embedded, d direct, t TCP).
#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>

#include "client/core/KzWhereParams.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

#include "bench/bench_list_race.h"

namespace {

const char *const kProgram = "bench_search_centre";
constexpr int kCustomers = 100000;
const char kOwner[] = "B0000000-0000-4000-8000-000000000002";

QVariant noConditions()
{
    return QVariant(QVariantList{QVariantList{}, QVariantList{}});
}

// The search as the window asks for it when no panel is filled.
struct ListRequest
{
    QString QueryName = QStringLiteral("SearchCenterDM_SearchResult");
    QVariantList Params;
    QVariantList ParamValues;
    QString CustomParams = QStringLiteral(
        "&User_ID,&Right_Module_ID,&CustomerWhere,&ActiveWhere,&ForecastWhere,&OrderWhere,&ContractWhere");
    QVariantList CustomParamValues{
        kzQuotedLiteral(QLatin1String(kOwner)),
        QStringLiteral("'G-BENCH'"),
        QVariant(QVariantList{QVariantList{QStringLiteral("Cust_Name<>")}, QVariantList{QString()}}),
        noConditions(),
        noConditions(),
        noConditions(),
        noConditions()};
};

// 100,000 customers of the user with three contacts each (the first main),
// Chinese names, addresses and memos, and 10,000 customers of another user
// that the scope leaves out.
QString fillSql(bool postgres)
{
    const QString series = postgres ? QStringLiteral("generate_series(1, {N}) as n(i)")
                                    : QStringLiteral("(with recursive s(i) as (select 1 union all select i + 1 "
                                                     "from s where i < {N}) select i from s) as n");
    const QString cust = postgres ? QStringLiteral("'C' || lpad(i::text, 7, '0') || '-0000-4000-8000-000000000000'")
                                  : QStringLiteral("printf('C%07d-0000-4000-8000-000000000000', i)");
    const QString contactCust = postgres
        ? QStringLiteral("'C' || lpad((1 + (i - 1) / 3)::text, 7, '0') || '-0000-4000-8000-000000000000'")
        : QStringLiteral("printf('C%07d-0000-4000-8000-000000000000', 1 + (i - 1) / 3)");
    const QString contact = postgres ? QStringLiteral("'K' || lpad(i::text, 7, '0') || '-0000-4000-8000-000000000000'")
                                     : QStringLiteral("printf('K%07d-0000-4000-8000-000000000000', i)");
    QString sql = QStringLiteral(
        "insert into Customers (Cust_ID, Cust_SerialNO, Cust_Name, User_ID, Cust_City, Cust_Address, Cust_Memo,"
        " Cust_RegTime)"
        " select {CUST}, 'KH' || i, '上海贸易公司' || i,"
        " case when i <= {VISIBLE} then '{OWNER}' else 'B0000000-0000-4000-8000-00000000000F' end,"
        " '上海', '浦东新区世纪大道' || i || '号', case when i % 2 = 0 then '老客户，第' || i || '号' end,"
        " '2026-05-01 09:00:00' from {CUSTOMERS};"
        "insert into Contact (Contact_ID, Cust_ID, Contact_Name, Contact_Sex, Contact_IsMain, Contact_Mobile,"
        " Contact_Mail, Contact_Memo)"
        " select {CONTACT}, {CONTACTCUST}, '王经理' || i, '男', case when i % 3 = 1 then 1 else 0 end,"
        " '1390000' || (i % 10000), 'k' || i || '@example.com', case when i % 3 = 0 then '备注' || i end"
        " from {CONTACTS};");
    sql.replace(QStringLiteral("{CUSTOMERS}"),
                QString(series).replace(QStringLiteral("{N}"), QString::number(kCustomers * 11 / 10)));
    sql.replace(QStringLiteral("{CONTACTS}"),
                QString(series).replace(QStringLiteral("{N}"), QString::number(kCustomers * 3)));
    sql.replace(QStringLiteral("{VISIBLE}"), QString::number(kCustomers));
    sql.replace(QStringLiteral("{CUST}"), cust);
    sql.replace(QStringLiteral("{CONTACTCUST}"), contactCust);
    sql.replace(QStringLiteral("{CONTACT}"), contact);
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

const kzbench::ListRace kRace{
    kProgram,
    kCustomers * 3,
    "search-Pass1",
    "kz_search_bench",
    "SEARCH-BENCH",
    "embedded: the search centre, no condition, 100,000 customers of 3 contacts / sqlite3 shell, same SQL",
    "TCP: the search centre, no condition, 100,000 customers of 3 contacts / libpq reading the same rows",
    fillSqlite,
    fillPostgres,
    nullptr,
    "direct: the search centre, no condition, 100,000 customers of 3 contacts / libpq reading the same rows",
};

} // namespace

int main(int argc, char **argv)
{
    return kzbench::listRaceMain<ListRequest>(argc, argv, kRace, "KZ_SEARCH_ONLY", "KZ_SEARCH_PAIRS");
}
