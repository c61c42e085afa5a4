// Opening the quotation window on 100,000 visible customer quotations with a
// keyword (the quotation list query with the user's data scope, the party
// kind as where-parameter and a like-pattern over the head's and the lines'
// texts, the dataset load, the reset of the grid's model), on both roads,
// each against the plain tool doing the same work, in interleaved pairs (the
// median of the pairs' ratios ours / plain is printed):
//   embedded) the in-process engine's GetData on the embedded default and the
//      dataset load, against the `sqlite3` shell running the same SQL (the
//      catalogue's SQLite text with the same values) to /dev/null;
//   TCP) a KzAppServer on PostgreSQL on loopback and the client's TCP road,
//      against libpq reading the same rows in one transaction.
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_quotes (starts a throwaway PostgreSQL cluster
// through scripts/with-postgres.sh and a KzAppServer on loopback by itself).
// Settings (environment): KZ_QUOTES_PAIRS (5), KZ_QUOTES_ONLY (letters of
// the roads to run: e embedded, t TCP).
#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>

#include "client/core/KzWhereParams.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

#include "bench/bench_list_race.h"

namespace {

const char *const kProgram = "bench_quotes";
constexpr int kQuotes = 100000;
const char kOwner[] = "B0000000-0000-4000-8000-000000000002";

// The quotation window's list as the data module asks for it: customer
// quotations of every date, a keyword every listed quotation holds.
struct ListRequest
{
    QString QueryName = QStringLiteral("QuoteManager_Main");
    QVariantList Params{QStringLiteral("Quote_Type")};
    QVariantList ParamValues{0};
    QString CustomParams = QStringLiteral("&User_ID,&Right_Module_ID,&str");
    QVariantList CustomParamValues{kzQuotedLiteral(QLatin1String(kOwner)), QStringLiteral("'G-BENCH'"),
                                   QStringLiteral("年度")};
};

// 1,000 customers of the user and 100,000 quotations over them with the
// columns a list shows filled (Chinese titles and texts, money, dates, half
// the memos) and one line each, and 10,000 quotations of another user's
// customers that the list leaves out.
QString fillSql(bool postgres)
{
    // Tokens, not QString::arg: the SQLite texts hold printf formats.
    const QString series = postgres ? QStringLiteral("generate_series(1, {N}) as n(i)")
                                    : QStringLiteral("(with recursive s(i) as (select 1 union all select i + 1 "
                                                     "from s where i < {N}) select i from s) as n");
    const QString id = postgres ? QStringLiteral("upper(lpad(to_hex(i), 8, '0')) || '-0000-4000-8000-' || "
                                                 "lpad(i::text, 12, '0')")
                                : QStringLiteral("printf('%08X-0000-4000-8000-%012d', i, i)");
    const QString line = postgres ? QStringLiteral("upper(lpad(to_hex(i), 8, '0')) || '-1111-4000-8000-' || "
                                                   "lpad(i::text, 12, '0')")
                                  : QStringLiteral("printf('%08X-1111-4000-8000-%012d', i, i)");
    const QString cust = postgres
        ? QStringLiteral("'C' || lpad((1 + i % 1100)::text, 7, '0') || '-0000-4000-8000-000000000000'")
        : QStringLiteral("printf('C%07d-0000-4000-8000-000000000000', 1 + i % 1100)");
    QString sql = QStringLiteral(
        "insert into Customers (Cust_ID, Cust_Name, User_ID) select {CUST1}, '客户' || i,"
        " case when i <= 1000 then '{OWNER}' else 'B0000000-0000-4000-8000-00000000000F' end from {CUSTOMERS};"
        "insert into Quote (Quote_ID, Quote_SerialNO, Quote_Date, Quote_Title, Quote_Type, Quote_CustID,"
        " Quote_Customer, Quote_Contact, Quote_Phone, Quote_State, Quote_Phase, Quote_Money, Quote_Expense,"
        " CurrencyFormat, Quote_UserName, Quote_Maker, Quote_CreateDate, Quote_ValidDate, Quote_Memo, Quote_Review)"
        " select {ID}, 'BJ' || i, '2026-12-01 00:00:00', '办公设备年度报价第' || i || '号', 0, {CUST},"
        " '客户' || (1 + i % 1100), '王经理', '021-5555' || (i % 10000), '跟进中', '谈判', (i % 900) + 100.5, 20,"
        " 'RMB', '张三', '张三', '2026-12-01 00:00:00', '2027-01-31 00:00:00',"
        " case when i % 2 = 0 then '含运费，第' || i || '号' end, 0 from {QUOTES};"
        "insert into Quote_Detail (Quote_Detail_ID, Quote_ID, Product_Name, Product_Spec, Product_Unit,"
        " Product_Price, Product_Agio, Product_Num, Product_Total)"
        " select {LINE}, {ID}, '激光打印机', 'A4', '台', 600, 100, 2, 1200 from {QUOTES};");
    QString custOne = cust;
    custOne.replace(QStringLiteral("1 + i % 1100"), QStringLiteral("i"));
    sql.replace(QStringLiteral("{CUSTOMERS}"), QString(series).replace(QStringLiteral("{N}"), QStringLiteral("1100")));
    sql.replace(QStringLiteral("{QUOTES}"),
                QString(series).replace(QStringLiteral("{N}"), QString::number(kQuotes * 11 / 10)));
    sql.replace(QStringLiteral("{CUST1}"), custOne);
    sql.replace(QStringLiteral("{CUST}"), cust);
    sql.replace(QStringLiteral("{LINE}"), line);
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
    kQuotes,
    "quotes-Pass1",
    "kz_quotes_bench",
    "QUOTES-BENCH",
    "embedded: 100,000 visible quotations with a keyword / sqlite3 shell, same SQL",
    "TCP: 100,000 visible quotations with a keyword / libpq reading the same rows in one transaction",
    fillSqlite,
    fillPostgres,
};

} // namespace

int main(int argc, char **argv)
{
    return kzbench::listRaceMain<ListRequest>(argc, argv, kRace, "KZ_QUOTES_ONLY", "KZ_QUOTES_PAIRS");
}
