/*
 * Has each database compute the purchase orders itself from a number series, so that no row is
 * sent from the program. Both fillers insert suppliers, accounts, product type, products, orders,
 * order lines and payments in that order, because accounts, lines and payments are selected from
 * rows put in before them. Their keys are derived by swapping the leading characters of the
 * supplier's or order's key. The tables must exist and hold no other suppliers or orders, which
 * those selects would pick up too.
 */
#pragma once

// The 100,000 purchase orders the purchase-order list benchmark lists, on the
// embedded default's SQLite file and in PostgreSQL: 1,000 suppliers of one owner with an
// account each, 1,000 products of one type, every order of this month with
// two lines, every second order reviewed with a payment of half its amount
// on its supplier's account (the paid amount the list sums).

#include <QString>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "bench/bench_list_race.h"

// Text rather than a number, so that the compiler joins it into the string literals of both SQL
// texts as the end of the order series.
#define KZ_BENCH_STOCK_ORDERS "100000"

namespace kzbench {

// Has to state the same number as the text above; nothing ties the two together, so change both.
inline constexpr int kStockOrders = 100000;
// Takes the place of %1 in both SQL texts and becomes the User_ID of all 1,000 suppliers.
inline const char kStockOrderOwner[] = "B0000000-0000-4000-8000-000000000001";

// Runs as one transaction: sqlite3_exec stops at the first statement that fails and so does not
// reach the commit, which keeps a half-filled set out of the file. It also spares SQLite a commit
// for each insert.
inline void fillStockOrdersSqlite(const char *program, const QString &file)
{
    sqlite3 *db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is not created, so the database and its tables
    // have to be there first. SQLite takes the path as UTF-8.
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Order 2 shows the arithmetic. Its supplier is 1 + 2 % 1000 = 3, its amount 2 % 900 + 100.5 =
    // 102.5, and being even it is reviewed, so a payment of 51.25 goes to the account starting
    // A0000003. Its lines, k = 0 and 1, take products (2 * 2 + k) % 1000, SP000004 and SP000005,
    // at 51.25 each, so the lines add up to the order. Products count from 0 because the remainder
    // does: counted from 1, order 500 would lose its first line.
    const QString sql =
        QStringLiteral(
            "begin;"
            "insert into Provide (Provide_ID, Provide_Name, User_ID)"
            " with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000)"
            " select printf('V%07d-0000-4000-8000-000000000000', i), '供应商' || i, '%1' from n;"
            "insert into Sale_Prior_Gathering (Sale_Prior_Gathering_ID, Sale_Prior_Gathering_Company_ID,"
            " Sale_Prior_Gathering_Company_Name, Sale_Prior_Gathering_Money, CurrencyFormat)"
            " select 'A' || substr(Provide_ID, 2), Provide_ID, Provide_Name, 0, 'RMB' from Provide;"
            "insert into Product_Type (Product_Type_ID, Product_Type_Name, Product_Type_ParentID)"
            " values ('T-BENCH', '办公设备', '1');"
            "insert into Product (Product_ID, Product_Type_ID, Product_SerialNO, Product_Name, Product_Spec,"
            " Product_Unit, Product_IsStorage)"
            " with recursive n(i) as (select 0 union all select i + 1 from n where i < 999)"
            " select printf('P%07d-0000-4000-8000-000000000000', i), 'T-BENCH', printf('SP%06d', i),"
            " substr('激光喷墨针式热敏', 1 + (i % 4) * 2, 2) || '打印机' || i, 'A4-' || (i % 50), '台', 1 from n;"
            "insert into Stock (Stock_ID, Stock_SerialNO, Provide_ID, Provide_Name, Stock_Date, Stock_Money,"
            " Stock_PayMoney, Stock_UserName, Stock_Review, CurrencyFormat, Stock_User, Stock_Phone,"
            " Stock_Address, Product_Storage_ID)"
            " with recursive n(i) as (select 1 union all select i + 1 from n where i < " KZ_BENCH_STOCK_ORDERS ")"
            " select printf('%08X-0000-4000-8000-%012d', i, i), printf('CG%08d', i),"
            " printf('V%07d-0000-4000-8000-000000000000', 1 + i % 1000), '供应商' || (1 + i % 1000),"
            " '2026-12-01 00:00:00', (i % 900) + 100.5, 0, '张三', i % 2 = 0, 'RMB', '李四', '010-1234567',"
            " '北京市海淀区' || i || '号', '1' from n;"
            "insert into Stock_Detail (Stock_Detail_ID, Stock_ID, Product_ID, Product_Name,"
            " Product_Spec, Product_Unit, Product_Price, Product_Agio, Product_Num, Product_Total)"
            " select 'D' || k || substr(o.Stock_ID, 3), o.Stock_ID, p.Product_ID, p.Product_Name,"
            " p.Product_Spec, p.Product_Unit, o.Stock_Money / 2, 100, 1, o.Stock_Money / 2"
            " from Stock o, (select 0 as k union all select 1) as ks, Product p"
            " where p.Product_SerialNO = printf('SP%06d', (cast(substr(o.Stock_SerialNO, 3) as integer) * 2"
            " + k) % 1000);"
            "insert into Sale_Prior_Gathering_Out (Sale_Prior_Gathering_Out_ID, Sale_Prior_Gathering_ID,"
            " Sale_Prior_Gathering_Out_Money, Sale_Prior_Gathering_Out_OrderID)"
            " select 'L' || substr(Stock_ID, 2), 'A' || substr(Provide_ID, 2), Stock_Money / 2,"
            " Stock_SerialNO from Stock where Stock_Review <> 0;"
            "commit;")
            .arg(QLatin1String(kStockOrderOwner));
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        fail(program, QString::fromUtf8(error));
    sqlite3_close(db);
}

// The same orders in PostgreSQL, the tables analysed and written out afterwards.
inline void fillStockOrdersPostgres(const char *program, PGconn *c)
{
    // PostgreSQL needs other expressions: lpad wants its numbers cast to text, and the parity test
    // is cast to int because a boolean is not stored in a number column by itself. to_hex writes
    // small letters, so upper is applied: order 100000 starts with 000186A0. Product names take
    // two of eight characters by i % 4, so product 5 starts at character 3 and becomes 喷墨打印机5.
    // Unlike the SQLite text, this one holds no begin or commit.
    fillPostgresWith(
        program, c,
        QStringLiteral(
            "insert into Provide (Provide_ID, Provide_Name, User_ID)"
            " select 'V' || lpad(i::text, 7, '0') || '-0000-4000-8000-000000000000', '供应商' || i, '%1'"
            " from generate_series(1, 1000) as n(i);"
            "insert into Sale_Prior_Gathering (Sale_Prior_Gathering_ID, Sale_Prior_Gathering_Company_ID,"
            " Sale_Prior_Gathering_Company_Name, Sale_Prior_Gathering_Money, CurrencyFormat)"
            " select 'A' || substr(Provide_ID, 2), Provide_ID, Provide_Name, 0, 'RMB' from Provide;"
            "insert into Product_Type (Product_Type_ID, Product_Type_Name, Product_Type_ParentID)"
            " values ('T-BENCH', '办公设备', '1');"
            "insert into Product (Product_ID, Product_Type_ID, Product_SerialNO, Product_Name, Product_Spec,"
            " Product_Unit, Product_IsStorage)"
            " select 'P' || lpad(i::text, 7, '0') || '-0000-4000-8000-000000000000', 'T-BENCH',"
            " 'SP' || lpad(i::text, 6, '0'),"
            " substr('激光喷墨针式热敏', 1 + (i % 4) * 2, 2) || '打印机' || i, 'A4-' || (i % 50), '台', 1"
            " from generate_series(0, 999) as n(i);"
            "insert into Stock (Stock_ID, Stock_SerialNO, Provide_ID, Provide_Name, Stock_Date, Stock_Money,"
            " Stock_PayMoney, Stock_UserName, Stock_Review, CurrencyFormat, Stock_User, Stock_Phone,"
            " Stock_Address, Product_Storage_ID)"
            " select upper(lpad(to_hex(i), 8, '0')) || '-0000-4000-8000-' || lpad(i::text, 12, '0'),"
            " 'CG' || lpad(i::text, 8, '0'),"
            " 'V' || lpad((1 + i % 1000)::text, 7, '0') || '-0000-4000-8000-000000000000', '供应商' || (1 + i % 1000),"
            " timestamp '2026-12-01 00:00:00', (i % 900) + 100.5, 0, '张三', (i % 2 = 0)::int, 'RMB', '李四',"
            " '010-1234567', '北京市海淀区' || i || '号', '1'"
            " from generate_series(1, " KZ_BENCH_STOCK_ORDERS ") as n(i);"
            "insert into Stock_Detail (Stock_Detail_ID, Stock_ID, Product_ID, Product_Name,"
            " Product_Spec, Product_Unit, Product_Price, Product_Agio, Product_Num, Product_Total)"
            " select 'D' || k || substr(o.Stock_ID, 3), o.Stock_ID, p.Product_ID, p.Product_Name,"
            " p.Product_Spec, p.Product_Unit, o.Stock_Money / 2, 100, 1, o.Stock_Money / 2"
            " from Stock o cross join (values (0), (1)) as ks(k) join Product p"
            " on p.Product_SerialNO = 'SP' || lpad(((substr(o.Stock_SerialNO, 3)::int * 2 + k) % 1000)::text,"
            " 6, '0');"
            "insert into Sale_Prior_Gathering_Out (Sale_Prior_Gathering_Out_ID, Sale_Prior_Gathering_ID,"
            " Sale_Prior_Gathering_Out_Money, Sale_Prior_Gathering_Out_OrderID)"
            " select 'L' || substr(Stock_ID, 2), 'A' || substr(Provide_ID, 2), Stock_Money / 2,"
            " Stock_SerialNO from Stock where Stock_Review <> 0;")
            .arg(QLatin1String(kStockOrderOwner)));
}

} // namespace kzbench
