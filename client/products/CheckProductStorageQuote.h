#pragma once

#include <QString>
#include <QStringList>

class KzDataSet;

// What a supplier quotation made from the shortage list starts with: a new
// head for one warehouse and one line per product short there. The user
// completes both in the quotation editor; nothing here is saved.

// The warehouses of the shortage rows, each once, in the order they first
// appear (rows without a warehouse name are left out: none can be chosen).
QStringList kzShortageStorageNames(KzDataSet &shortages);

// Loads `head` with the columns of a quotation and appends the new head: a
// fresh Quote_ID, the user, today's date (server), a supplier quotation for
// the warehouse `storageID`. Returns the new Quote_ID.
QString kzAppendShortageQuoteHead(KzDataSet &head, const QString &storageID);

// Loads `lines` with the columns of a quotation's lines (none) and appends a
// line for every shortage row of the warehouse `storageName`, in list order:
// the product as listed at its sales price, discount 100, quantity and total
// 0. The shortage list is left on its first row.
void kzAppendShortageQuoteLines(KzDataSet &shortages, const QString &storageName, const QString &quoteID,
                                KzDataSet &lines);
