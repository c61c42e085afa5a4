#pragma once

// One request, the same answer on both databases and on every road: the
// cases that the engine's own tests run in process and the server's tests
// run over TCP. Header-only, so that both test programs share the table.

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "common/types/KzMoney.h"

namespace dialectcases {

// The query the cases run, kept in table SQLText by the test itself.
inline const QString kQueryName = QStringLiteral("DialectTest_Customers");
inline const QString kQueryText = QStringLiteral("select Cust_ID from Customers @where order by Cust_ID");

// Fixture rows, plain SQL that both databases read alike.
inline QStringList fixtureSql()
{
    return {
        QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Class, Cust_Integral, Cust_RegTime) "
                       "values ('C1', 'Alpha', 12, 100.1, '2010-08-25 10:00:00')"),
        QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Class, Cust_Integral, Cust_RegTime) "
                       "values ('C2', 'Beta', 7, 100.2, '2011-01-05 00:00:00')"),
        QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_Class, Cust_Integral, Cust_RegTime) "
                       "values ('C3', 'Gamma', 312, 99.99, '2010-12-01 08:30:00')"),
    };
}

struct Case
{
    const char *name;
    QVariantList params;
    QVariantList values;
    QStringList ids; // the rows found, when no error is expected
    QString pgError; // a part of the expected message, empty for none
    QString liteError;
};

// A list of `count` quoted texts that holds 'Alpha' among texts no row has.
inline QString longTextList(int count)
{
    QStringList items{QStringLiteral("'Alpha'")};
    for (int i = 1; i < count; ++i)
        items << QStringLiteral("'n%1'").arg(i);
    return items.join(u',');
}

inline QString longNumberList(int count)
{
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items << QString::number(i + 100);
    items << QStringLiteral("7");
    return items.join(u',');
}

inline QList<Case> cases()
{
    const QString nul = QStringLiteral("Al") + QChar(0) + QStringLiteral("pha");
    // Beyond 2^53 units: a double keeps no fourth decimal there.
    const KzMoney huge = KzMoney::fromUnits(9007199254740993LL);
    return {
        {"decimal bound exactly", {"Cust_Integral<="}, {100.1}, {"C1", "C3"}, {}, {}},
        {"money bound exactly", {"Cust_Integral="}, {QVariant::fromValue(KzMoney::fromUnits(1001000))}, {"C1"}, {}, {}},
        {"like on a number column", {"%Cust_Class%"}, {"12"}, {"C1", "C3"}, {}, {}},
        {"like on a date column", {"Cust_RegTime%"}, {"2010-"}, {"C1", "C3"}, {}, {}},
        {"like on the day of a date column", {"%date(Cust_RegTime)"}, {"-01"}, {"C3"}, {}, {}},
        {"like on a money column", {"Cust_Integral%"}, {"100."}, {"C1", "C2"}, {}, {}},
        {"text holding U+0000", {"Cust_Name"}, {nul}, {}, "U+0000", "U+0000"},
        {"in-list of 70000 texts", {"Cust_Namein"}, {longTextList(70000)}, {"C1"}, {}, {}},
        {"in-list of 70000 numbers", {"Cust_Classin"}, {longNumberList(70000)}, {"C2", "C3"}, {}, {}},
        {"money beyond a REAL",
         {"Cust_Integral="},
         {QVariant::fromValue(huge)},
         {},
         {},
         "超出本地数据库能精确保存的范围"},
    };
}

} // namespace dialectcases
