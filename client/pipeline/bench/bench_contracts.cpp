// Opening the contract window on 100,000 visible contracts with a keyword
// (the contract list query with the user's data scope and a like-pattern
// over the contract's texts, the dataset load, the reset of the grid's
// model), on both roads, each against the plain tool doing the same work, in
// interleaved pairs (the median of the pairs' ratios ours / plain is
// printed):
//   embedded) the in-process engine's GetData on the embedded default and the
//      dataset load, against the `sqlite3` shell running the same SQL (the
//      catalogue's SQLite text with the same values) to /dev/null;
//   TCP) a KzAppServer on PostgreSQL on loopback and the client's TCP road,
//      against libpq reading the same rows in one transaction.
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_contracts (starts a throwaway PostgreSQL cluster
// through scripts/with-postgres.sh and a KzAppServer on loopback by itself).
// Settings (environment): KZ_CONTRACTS_PAIRS (5), KZ_CONTRACTS_ONLY (letters
// of the roads to run: e embedded, t TCP).
#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>

#include "client/core/KzWhereParams.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

#include "bench/bench_list_race.h"

#define KZ_BENCH_CONTRACTS "100000"

namespace {

const char *const kProgram = "bench_contracts";
constexpr int kContracts = 100000;
const char kOwner[] = "B0000000-0000-4000-8000-000000000002";

// The contract window's list as the data module asks for it: every date and
// state, a keyword every listed contract holds.
struct ListRequest
{
    QString QueryName = QStringLiteral("ContractManager_GetContractList");
    QVariantList Params;
    QVariantList ParamValues;
    QString CustomParams = QStringLiteral("&User_ID,&Right_Module_ID,&str");
    QVariantList CustomParamValues{kzQuotedLiteral(QLatin1String(kOwner)), QStringLiteral("'G-BENCH'"),
                                   QStringLiteral("供货")};
};

// 1,000 customers of the user and 100,000 contracts over them with the
// columns a list shows filled (Chinese names and texts, money, dates, half the
// memos), and 10,000 contracts of another user's customers that the list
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
        ? QStringLiteral("'C' || lpad((1 + i % 1100)::text, 7, '0') || '-0000-4000-8000-000000000000'")
        : QStringLiteral("printf('C%07d-0000-4000-8000-000000000000', 1 + i % 1100)");
    QString sql = QStringLiteral(
        "insert into Customers (Cust_ID, Cust_Name, User_ID) select {CUST1}, '客户' || i,"
        " case when i <= 1000 then '{OWNER}' else 'B0000000-0000-4000-8000-00000000000F' end from {CUSTOMERS};"
        "insert into Contract (Contract_ID, Contract_SerialNO, Contract_Name, Cust_ID, Contract_Cust_Name,"
        " Contract_Contact_Name, Contract_SignDate, Contract_InureDate, Contract_EndDate, Contract_Money,"
        " CurrencyFormat, Contract_Type, User_Name, Contract_Execute, Contract_Memo, Contract_Reviewed,"
        " Contract_TextCustom1, Contract_SType)"
        " select {ID}, 'HT' || i, '年度供货合同第' || i || '号', {CUST}, '客户' || (1 + i % 1100), '王经理',"
        " '2026-12-01 00:00:00', '2026-12-05 00:00:00', '2027-12-31 00:00:00', (i % 900) + 100.5, 'RMB', '框架协议',"
        " '张三', '执行中', case when i % 2 = 0 then '按季度结算，第' || i || '号' end, 0, '华东', 0 from "
        "{CONTRACTS};");
    QString custOne = cust;
    custOne.replace(QStringLiteral("1 + i % 1100"), QStringLiteral("i"));
    sql.replace(QStringLiteral("{CUSTOMERS}"), QString(series).replace(QStringLiteral("{N}"), QStringLiteral("1100")));
    sql.replace(QStringLiteral("{CONTRACTS}"),
                QString(series).replace(QStringLiteral("{N}"), QString::number(kContracts * 11 / 10)));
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
    kContracts,
    "contracts-Pass1",
    "kz_contracts_bench",
    "CONTRACTS-BENCH",
    "embedded: 100,000 visible contracts with a keyword / sqlite3 shell, same SQL",
    "TCP: 100,000 visible contracts with a keyword / libpq reading the same rows in one transaction",
    fillSqlite,
    fillPostgres,
};

} // namespace

int main(int argc, char **argv)
{
    return kzbench::listRaceMain<ListRequest>(argc, argv, kRace, "KZ_CONTRACTS_ONLY", "KZ_CONTRACTS_PAIRS");
}
