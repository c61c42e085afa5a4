// Opening the opportunity window on 100,000 visible opportunities (the
// project list query of the kind with the user's data scope, the dataset
// load, the reset of the grid's model), on both roads, each against the plain
// tool doing the same work, in interleaved pairs (the median of the pairs'
// ratios ours / plain is printed):
//   embedded) the in-process engine's GetData on the embedded default and the
//      dataset load, against the `sqlite3` shell running the same SQL (the
//      catalogue's SQLite text with the same values) to /dev/null;
//   TCP) a KzAppServer on PostgreSQL on loopback and the client's TCP road,
//      against libpq reading the same rows in one transaction.
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_projects (starts a throwaway PostgreSQL cluster
// through scripts/with-postgres.sh and a KzAppServer on loopback by itself).
// Settings (environment): KZ_PROJECTS_PAIRS (5), KZ_PROJECTS_ONLY (letters
// of the roads to run: e embedded, t TCP).
#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>

#include "client/core/KzWhereParams.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

#include "bench/bench_list_race.h"

#define KZ_BENCH_PROJECTS "100000"

namespace {

const char *const kProgram = "bench_projects";
constexpr int kProjects = 100000;
const char kOwner[] = "B0000000-0000-4000-8000-000000000002";

// The opportunity window's list as the data module asks for it.
struct ListRequest
{
    QString QueryName = QStringLiteral("ProjectManagerDM_GetProjectList");
    QVariantList Params;
    QVariantList ParamValues;
    QString CustomParams = QStringLiteral("&User_ID,&Right_Module_ID,&Project_Type");
    QVariantList CustomParamValues{kzQuotedLiteral(QLatin1String(kOwner)), QStringLiteral("'G-BENCH'"), 0};
};

// 1,000 customers of the user and 100,000 opportunities over them with the
// columns a list shows filled (Chinese subjects, lookup texts, money, dates,
// half the memos), and 10,000 projects of the other kinds that the list
// leaves out.
QString fillSql(bool postgres)
{
    // Tokens, not QString::arg: the SQLite texts hold printf formats.
    const QString series = postgres ? QStringLiteral("generate_series(1, {N}) as n(i)")
                                    : QStringLiteral("(with recursive s(i) as (select 1 union all select i + 1 "
                                                     "from s where i < {N}) select i from s) as n");
    const QString id = postgres ? QStringLiteral("upper(lpad(to_hex(i), 8, '0')) || '-0000-4000-8000-' || "
                                                 "lpad(i::text, 12, '0')")
                                : QStringLiteral("printf('%08X-0000-4000-8000-%012d', i, i)");
    const QString cust = postgres
        ? QStringLiteral("'C' || lpad((1 + i % 1000)::text, 7, '0') || '-0000-4000-8000-000000000000'")
        : QStringLiteral("printf('C%07d-0000-4000-8000-000000000000', 1 + i % 1000)");
    QString sql = QStringLiteral(
        "insert into Customers (Cust_ID, Cust_Name, User_ID) select {CUST1}, '客户' || i, '{OWNER}' from {CUSTOMERS};"
        "insert into Project (Project_ID, Project_Type, Cust_ID, Project_Name, User_Name, Project_State,"
        " Project_Phase, Project_Source, Project_Money, CurrencyFormat, Project_odds, Project_BeginDate,"
        " Project_EndDate, Project_Memo, Project_TextCustom1)"
        " select {ID}, case when i > " KZ_BENCH_PROJECTS " then 1 + i % 2 else 0 end, {CUST},"
        " '采购打印机第' || i || '批', '张三', '跟进中', '需求确认', '展会', (i % 900) + 100.5, 'RMB', '50%',"
        " '2026-12-01 00:00:00', '2027-03-31 00:00:00',"
        " case when i % 2 = 0 then '客户关注价格与交期，第' || i || '号' end, '华东' from {PROJECTS};");
    QString custOne = cust;
    custOne.replace(QStringLiteral("1 + i % 1000"), QStringLiteral("i"));
    sql.replace(QStringLiteral("{CUSTOMERS}"), QString(series).replace(QStringLiteral("{N}"), QStringLiteral("1000")));
    sql.replace(QStringLiteral("{PROJECTS}"),
                QString(series).replace(QStringLiteral("{N}"), QString::number(kProjects + 10000)));
    sql.replace(QStringLiteral("{CUST1}"), custOne);
    sql.replace(QStringLiteral("{CUST}"), cust);
    sql.replace(QStringLiteral("{ID}"), id);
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
    kProjects,
    "projects-Pass1",
    "kz_projects_bench",
    "PROJECTS-BENCH",
    "embedded: 100,000 visible opportunities / sqlite3 shell, same SQL",
    "TCP: 100,000 visible opportunities / libpq reading the same rows in one transaction",
    fillSqlite,
    fillPostgres,
};

} // namespace

int main(int argc, char **argv)
{
    return kzbench::listRaceMain<ListRequest>(argc, argv, kRace, "KZ_PROJECTS_ONLY", "KZ_PROJECTS_PAIRS");
}
