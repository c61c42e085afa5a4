#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "ClientTestSupport.h"
#include "StockTestSupport.h"

// One part of a snapshot of the figures a document's review touches: its
// label and the query of its rows, whose last column is a money amount and
// the others texts.
struct KzSnapshotPart
{
    const char *label;
    QString sql;
};

// One line per part, "label: a|b|1.0000, c|d|0.0000", the rows sorted: two
// snapshots compare equal exactly when every part holds the same rows.
inline QStringList kzDatabaseSnapshot(const TestMainDb &db, const QList<KzSnapshotPart> &parts)
{
    QStringList out;
    for (const KzSnapshotPart &p : parts) {
        const KzDataPacket rows = queryDb(db, p.sql);
        const int columns = int(rows.fields.size());
        QStringList part;
        for (int r = 0; r < rows.rows.size(); ++r) {
            QStringList cells;
            for (int c = 0; c + 1 < columns; ++c)
                cells << rows.rows.value(r).value(c).toString();
            cells << moneyAt(rows, r, columns - 1).toString();
            part << cells.join(u'|');
        }
        part.sort();
        out << QLatin1String(p.label) + QStringLiteral(": ") + part.join(QStringLiteral(", "));
    }
    return out;
}

// The parts the snapshots of documents that move stock share: stock rows by
// product and warehouse, serial rows, costs.
inline QList<KzSnapshotPart> kzStockSnapshotParts()
{
    return {
        {"stock", QStringLiteral("select Product_ID, Product_Storage_ID, Product_Num_Amount from Product_Num")},
        {"serials", QStringLiteral("select Product_Serial_Name, Product_Serial_Num from Product_Serial")},
        {"costs", QStringLiteral("select Product_ID, Product_Cost from Product")},
    };
}

// The parts the snapshots of documents that post to the payment accounts
// share: the accounts and their receipt and payment lines.
inline QList<KzSnapshotPart> kzAccountSnapshotParts()
{
    return {
        {"accounts",
         QStringLiteral("select Sale_Prior_Gathering_Company_ID, CurrencyFormat, "
                        "Sale_Prior_Gathering_Money from Sale_Prior_Gathering")},
        {"in",
         QStringLiteral("select Sale_Prior_Gathering_In_OrderID, Sale_Prior_Gathering_In_Money "
                        "from Sale_Prior_Gathering_In")},
        {"out",
         QStringLiteral("select Sale_Prior_Gathering_Out_OrderID, Sale_Prior_Gathering_Out_Money "
                        "from Sale_Prior_Gathering_Out")},
    };
}
