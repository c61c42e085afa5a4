/*
 * Supplies the rows that the dataset tests load, and helpers that make results readable. Tests
 * pass the packet to setData and build it again when they need an unchanged copy to compare with.
 * shownIds then reads the first column row by row, so it reflects the active filter and index.
 */
#pragma once

#include <QStringList>
#include <ostream>

#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"
#include "common/types/KzMoney.h"

// Readable failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A small customer-like packet: ID, Name, Amount (money), Qty, Done, RegTime.
inline KzDataPacket sampleCustomers()
{
    KzDataPacket p;
    p.fields = {
        {QStringLiteral("Cust_ID"), KzFieldType::String, 36, true, false},
        {QStringLiteral("Cust_Name"), KzFieldType::String, 50, false, false},
        {QStringLiteral("Amount"), KzFieldType::Currency, 0, false, false},
        {QStringLiteral("Qty"), KzFieldType::Integer, 0, false, false},
        {QStringLiteral("Done"), KzFieldType::Boolean, 0, false, false},
        {QStringLiteral("RegTime"), KzFieldType::DateTime, 0, false, false},
    };
    // Units are ten-thousandths: 125000 is 12.5 and -5000 is -0.5.
    auto money = [](qint64 units) { return QVariant::fromValue(KzMoney::fromUnits(units)); };
    const QDateTime t(QDate(2010, 8, 25), QTime(9, 30, 0));
    // B and D share a name to give ties, and Amount, Qty and RegTime are each null in one row.
    p.rows = {
        {QStringLiteral("A"), QStringLiteral("甲公司"), money(125000), 3, false, t},
        {QStringLiteral("B"), QStringLiteral("beta"), money(0), 1, true, QVariant()},
        {QStringLiteral("C"), QStringLiteral("Gamma"), QVariant(), 7, false, t.addDays(1)},
        {QStringLiteral("D"), QStringLiteral("beta"), money(-5000), QVariant(), true, t.addDays(-1)},
    };
    return p;
}

// The IDs of the rows as the dataset shows them.
inline QStringList shownIds(const KzDataSet &ds)
{
    QStringList ids;
    for (int row = 0; row < ds.RecordCount(); ++row)
        ids.append(ds.valueAt(row, 0).toString());
    return ids;
}
