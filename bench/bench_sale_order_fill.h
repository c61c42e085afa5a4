/*
 * Builds the data set inside the database from a row number i, so the program sends SQL text and
 * no rows. Both functions use the same arithmetic, SQLite counting with recursive queries and
 * printf, PostgreSQL with generate_series and lpad. The inserts must keep their order, since
 * accounts, order lines and receipts are selected from the tables filled before them. Those
 * selects read whole tables, so a customer already present would get an account too. Errors go to
 * fail with the program's name.
 */
#pragma once

// The 100,000 sale orders the sale-order list benchmark lists, on the
// embedded default's SQLite file and in PostgreSQL alike: 1,000 customers of one owner with an
// account each, 1,000 products of one type, every order of this month with
// two lines, every second order reviewed with a receipt of half its amount on
// its customer's account (the paid amount the list sums).

#include <QString>

#include <libpq-fe.h>
#include <sqlite3.h>

#include "bench/bench_roads_support.h"

// The count as text, joined into both SQL strings at compile time as the last order number;
// kSaleOrders is the same number for C++ code, so change the two together.
#define KZ_BENCH_SALE_ORDERS "100000"

namespace kzbench {

inline constexpr int kSaleOrders = 100000;
// The User_ID of each of the 1,000 customers; the order rows set no User_ID here, so the customer
// links them to it.
inline const char kSaleOrderOwner[] = "B0000000-0000-4000-8000-000000000001";

inline void fillSaleOrdersSqlite(const char *program, const QString &file)
{
    sqlite3 *db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so the file must already exist, with its tables.
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // An order's values follow from its number. Order 2 goes to customer 1 + 2 % 1000 = 3, costs 2
    // % 900 + 100.5 = 102.5 and, being even, is reviewed. Its lines are products (2 * 2 + k) %
    // 1000, SP000004 and SP000005, at 51.25 each, which add up to the order. Its receipt, also
    // 51.25, names the order by serial number, SO00000002, not by id. As 1,000 is even,
    // odd-numbered customers have all 100 of their orders reviewed and even-numbered ones none.
    const QString sql =
        QStringLiteral(
            "begin;"
            "insert into Customers (Cust_ID, Cust_Name, User_ID)"
            " with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000)"
            " select printf('C%07d-0000-4000-8000-000000000000', i), '客户' || i, '%1' from n;"
            "insert into Sale_Prior_Gathering (Sale_Prior_Gathering_ID, Sale_Prior_Gathering_Company_ID,"
            " Sale_Prior_Gathering_Company_Name, Sale_Prior_Gathering_Money, CurrencyFormat)"
            " select 'A' || substr(Cust_ID, 2), Cust_ID, Cust_Name, 0, 'RMB' from Customers;"
            "insert into Product_Type (Product_Type_ID, Product_Type_Name, Product_Type_ParentID)"
            " values ('T-BENCH', '办公设备', '1');"
            "insert into Product (Product_ID, Product_Type_ID, Product_SerialNO, Product_Name, Product_Spec,"
            " Product_Unit, Product_IsStorage)"
            " with recursive n(i) as (select 0 union all select i + 1 from n where i < 999)"
            " select printf('P%07d-0000-4000-8000-000000000000', i), 'T-BENCH', printf('SP%06d', i),"
            " substr('激光喷墨针式热敏', 1 + (i % 4) * 2, 2) || '打印机' || i, 'A4-' || (i % 50), '台', 1 from n;"
            "insert into Sale_Order (Sale_Order_ID, Sale_Order_SerialNO, Cust_ID, Sale_Order_Date, Sale_Order_Money,"
            " Sale_Order_PayMoney, User_Name, Sale_Order_Review, CurrencyFormat, Sale_Order_User, Sale_Order_Phone,"
            " Sale_Order_Address, Product_Storage_ID)"
            " with recursive n(i) as (select 1 union all select i + 1 from n where i < " KZ_BENCH_SALE_ORDERS ")"
            " select printf('%08X-0000-4000-8000-%012d', i, i), printf('SO%08d', i),"
            " printf('C%07d-0000-4000-8000-000000000000', 1 + i % 1000), '2026-12-01 00:00:00',"
            " (i % 900) + 100.5, 0, '张三', (i % 2 = 0), 'RMB', '李四', '010-1234567',"
            " '北京市海淀区' || i || '号', '1' from n;"
            "insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID, Product_ID, Product_Name,"
            " Product_Spec, Product_Unit, Product_Price, Product_Agio, Product_Num, Product_Total)"
            " select 'D' || k || substr(o.Sale_Order_ID, 3), o.Sale_Order_ID, p.Product_ID, p.Product_Name,"
            " p.Product_Spec, p.Product_Unit, o.Sale_Order_Money / 2, 100, 1, o.Sale_Order_Money / 2"
            " from Sale_Order o, (select 0 as k union all select 1) as ks, Product p"
            " where p.Product_SerialNO = printf('SP%06d', (cast(substr(o.Sale_Order_SerialNO, 3) as integer) * 2"
            " + k) % 1000);"
            "insert into Sale_Prior_Gathering_In (Sale_Prior_Gathering_In_ID, Sale_Prior_Gathering_ID,"
            " Sale_Prior_Gathering_In_Money, Sale_Prior_Gathering_In_OrderID)"
            " select 'L' || substr(Sale_Order_ID, 2), 'A' || substr(Cust_ID, 2), Sale_Order_Money / 2,"
            " Sale_Order_SerialNO from Sale_Order where Sale_Order_Review <> 0;"
            "commit;")
            .arg(QLatin1String(kSaleOrderOwner));
    char *error = nullptr;
    // sqlite3_exec stops at the first failing statement, so the commit is then not reached and the
    // inserts do not last.
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        fail(program, QString::fromUtf8(error));
    sqlite3_close(db);
}

// The same orders in PostgreSQL, the tables analysed afterwards.
inline void fillSaleOrdersPostgres(const char *program, PGconn *c)
{
    // Two casts of form keep the values equal to SQLite's: upper, because to_hex writes small
    // letters where %X writes capitals (order 100000 starts 000186A0), and ::int, because
    // PostgreSQL does not turn a boolean into a number by itself. lpad cuts text longer than its
    // width, so numbers must fit it.
    const QString sql =
        QStringLiteral(
            "begin;"
            "insert into Customers (Cust_ID, Cust_Name, User_ID)"
            " select 'C' || lpad(i::text, 7, '0') || '-0000-4000-8000-000000000000', '客户' || i, '%1'"
            " from generate_series(1, 1000) as n(i);"
            "insert into Sale_Prior_Gathering (Sale_Prior_Gathering_ID, Sale_Prior_Gathering_Company_ID,"
            " Sale_Prior_Gathering_Company_Name, Sale_Prior_Gathering_Money, CurrencyFormat)"
            " select 'A' || substr(Cust_ID, 2), Cust_ID, Cust_Name, 0, 'RMB' from Customers;"
            "insert into Product_Type (Product_Type_ID, Product_Type_Name, Product_Type_ParentID)"
            " values ('T-BENCH', '办公设备', '1');"
            "insert into Product (Product_ID, Product_Type_ID, Product_SerialNO, Product_Name, Product_Spec,"
            " Product_Unit, Product_IsStorage)"
            " select 'P' || lpad(i::text, 7, '0') || '-0000-4000-8000-000000000000', 'T-BENCH',"
            " 'SP' || lpad(i::text, 6, '0'),"
            " substr('激光喷墨针式热敏', 1 + (i % 4) * 2, 2) || '打印机' || i, 'A4-' || (i % 50), '台', 1"
            " from generate_series(0, 999) as n(i);"
            "insert into Sale_Order (Sale_Order_ID, Sale_Order_SerialNO, Cust_ID, Sale_Order_Date, Sale_Order_Money,"
            " Sale_Order_PayMoney, User_Name, Sale_Order_Review, CurrencyFormat, Sale_Order_User, Sale_Order_Phone,"
            " Sale_Order_Address, Product_Storage_ID)"
            " select upper(lpad(to_hex(i), 8, '0')) || '-0000-4000-8000-' || lpad(i::text, 12, '0'),"
            " 'SO' || lpad(i::text, 8, '0'),"
            " 'C' || lpad((1 + i % 1000)::text, 7, '0') || '-0000-4000-8000-000000000000',"
            " timestamp '2026-12-01 00:00:00', (i % 900) + 100.5, 0, '张三', (i % 2 = 0)::int, 'RMB', '李四',"
            " '010-1234567', '北京市海淀区' || i || '号', '1'"
            " from generate_series(1, " KZ_BENCH_SALE_ORDERS ") as n(i);"
            "insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID, Product_ID, Product_Name,"
            " Product_Spec, Product_Unit, Product_Price, Product_Agio, Product_Num, Product_Total)"
            " select 'D' || k || substr(o.Sale_Order_ID, 3), o.Sale_Order_ID, p.Product_ID, p.Product_Name,"
            " p.Product_Spec, p.Product_Unit, o.Sale_Order_Money / 2, 100, 1, o.Sale_Order_Money / 2"
            " from Sale_Order o cross join (values (0), (1)) as ks(k) join Product p"
            " on p.Product_SerialNO = 'SP' || lpad(((substr(o.Sale_Order_SerialNO, 3)::int * 2 + k) % 1000)::text,"
            " 6, '0');"
            "insert into Sale_Prior_Gathering_In (Sale_Prior_Gathering_In_ID, Sale_Prior_Gathering_ID,"
            " Sale_Prior_Gathering_In_Money, Sale_Prior_Gathering_In_OrderID)"
            " select 'L' || substr(Sale_Order_ID, 2), 'A' || substr(Cust_ID, 2), Sale_Order_Money / 2,"
            " Sale_Order_SerialNO from Sale_Order where Sale_Order_Review <> 0;"
            "commit;")
            .arg(QLatin1String(kSaleOrderOwner));
    // Sent one by one because VACUUM cannot run inside a transaction block, which several
    // statements in one PQexec would form. The checkpoint writes the changed pages out now rather
    // than leaving them to a later measurement.
    for (const QByteArray &statement : {sql.toUtf8(), QByteArray("vacuum analyze"), QByteArray("checkpoint")}) {
        PGresult *r = PQexec(c, statement.constData());
        // PQexec stops at the first failing statement and returns its result, so this one check
        // covers the whole fill.
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(program, QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
    }
}

} // namespace kzbench
