/*
 * Loads generated rows into tables that must already exist, through the SQLite C API on a file or
 * over an open libpq connection. Each function runs one transaction: types and warehouse, then
 * numbered products, then stock rows selected from the products just inserted, so the order of the
 * inserts matters. Values are computed separately in each SQL dialect, so a change to one
 * expression needs its twin changed for both databases to stay alike.
 */
#pragma once

// The 100,000 products the product benchmarks list, in either database: one
// type (a second beside it), the columns the list and the search read filled,
// the name's first word rotating over four (a quarter are "喷墨", all of them
// odd-numbered), and one stock row each.

#include <QByteArray>
#include <QString>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "bench/bench_roads_support.h"

// A string, not a number, so that it joins the SQL literals beside it at compile time.
#define KZ_BENCH_PRODUCTS "100000"

namespace kzbench {

// Where the products' stock rows lie: all in the default warehouse "1", or
// every tenth only in a second warehouse.
enum class ProductStock { AllInDefault, EveryTenthElsewhere };

// W-BENCH is added for both stock layouts, but only EveryTenthElsewhere puts stock there.
inline const char kProductFillCommon[] =
    "insert into Product_Type (Product_Type_ID, Product_Type_Name, Product_Type_ParentID) values"
    " ('T-BENCH', '办公设备', '1'), ('T-OTHER', '其他', '1');"
    "insert into Product_Storage (Product_Storage_ID, Product_Storage_Name) values ('W-BENCH', '二号仓库');";

inline void fillProductsSqlite(const char *program, const QString &file, ProductStock stock)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Product 5 becomes 喷墨打印机5 (substr starts at 1 + 1 * 2 = 3), serial SP00000005, cost 105.5,
    // price 204, no memo. Its stock ID swaps the leading hex digit for N and stays unique, because
    // even 100000 is 000186A0. Stock elsewhere falls on multiples of ten, which are even, so the
    // 喷墨 products all stay in the default warehouse.
    const QString sql =
        QStringLiteral("begin;") + QString::fromUtf8(kProductFillCommon)
        + QStringLiteral(
            "insert into Product (Product_ID, Product_Type_ID, Product_SerialNO, Product_Name, Product_Spec, "
            "Product_Unit,"
            " Product_Cost, Product_Price, Product_IsStorage, Product_UseSerial, Product_Upperlimit, "
            "Product_Lowerlimit,"
            " Product_Memo, Product_TextCustom1)"
            " with recursive n(i) as (select 1 union all select i + 1 from n where i < " KZ_BENCH_PRODUCTS ")"
            " select printf('%08X-0000-4000-8000-%012d', i, i), 'T-BENCH', printf('SP%08d', i),"
            " substr('激光喷墨针式热敏', 1 + (i % 4) * 2, 2) || '打印机' || i, 'A4-' || (i % 50), '台',"
            " (i % 900) + 100.5, (i % 900) + 199, 1, i % 5 = 0, 100, 5,"
            " case when i % 2 = 0 then '常用型号，第' || i || '号' end, '华东' from n;"
            "insert into Product_Num (Product_Num_ID, Product_ID, Product_Storage_ID, Product_Num_Amount)"
            " select 'N' || substr(Product_ID, 2), Product_ID, ")
        + (stock == ProductStock::EveryTenthElsewhere
               ? QStringLiteral("case when cast(substr(Product_SerialNO, 3) as integer) % 10 = 0"
                                " then 'W-BENCH' else '1' end,")
               : QStringLiteral("'1',"))
        + QStringLiteral(" length(Product_Name) % 40 from Product; commit;");
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        fail(program, QString::fromUtf8(error));
    sqlite3_close(db);
}

// The same products in PostgreSQL.
inline void fillProductsPostgres(const char *program, PGconn *c, ProductStock stock)
{
    // SQLite's comparison gives 0 or 1 and its %X upper-case hex; here ::int and upper bring about
    // the same values.
    const QByteArray sql = QByteArray("begin;") + kProductFillCommon
        + "insert into Product (Product_ID, Product_Type_ID, Product_SerialNO, Product_Name, Product_Spec,"
          " Product_Unit, Product_Cost, Product_Price, Product_IsStorage, Product_UseSerial, Product_Upperlimit,"
          " Product_Lowerlimit, Product_Memo, Product_TextCustom1)"
          " select upper(lpad(to_hex(i), 8, '0')) || '-0000-4000-8000-' || lpad(i::text, 12, '0'), 'T-BENCH',"
          " 'SP' || lpad(i::text, 8, '0'),"
          " substr('激光喷墨针式热敏', 1 + (i % 4) * 2, 2) || '打印机' || i, 'A4-' || (i % 50), '台',"
          " (i % 900) + 100.5, (i % 900) + 199, 1, (i % 5 = 0)::int, 100, 5,"
          " case when i % 2 = 0 then '常用型号，第' || i || '号' end, '华东'"
          " from generate_series(1, " KZ_BENCH_PRODUCTS ") as n(i);"
          "insert into Product_Num (Product_Num_ID, Product_ID, Product_Storage_ID, Product_Num_Amount)"
          " select 'N' || substr(Product_ID, 2), Product_ID, "
        + (stock == ProductStock::EveryTenthElsewhere
               ? QByteArray("case when substr(Product_SerialNO, 3)::int % 10 = 0 then 'W-BENCH' else '1' end,")
               : QByteArray("'1',"))
        + " length(Product_Name) % 40 from Product; commit;";
    // PQexec stops the script at its first error and returns the last result, here that of commit.
    // Vacuum cannot run inside a transaction block, so it is sent alone; the checkpoint writes
    // dirty pages out now rather than during later queries.
    for (const char *statement : {sql.constData(), "vacuum analyze", "checkpoint"}) {
        PGresult *r = PQexec(c, statement);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(program, QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
    }
}

} // namespace kzbench
