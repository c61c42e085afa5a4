#pragma once

#include <QList>

#include "client/kit/KzColumnRows.h"

// The columns of the product window's grids; captions are the window's
// "ProductManagerForm_<field>" texts.
const QList<KzColumnRow> &kzProductGridColumns(); // products
const QList<KzColumnRow> &kzStockRowColumns();    // the current product's stock rows
const QList<KzColumnRow> &kzSerialColumns();      // the current stock row's serials
const QList<KzColumnRow> &kzJournalColumns();     // the stock journal
const QList<KzColumnRow> &kzStorageColumns();     // warehouses
const QList<KzColumnRow> &kzStorageUserColumns(); // users of the current warehouse
const QList<KzColumnRow> &kzStorageInfoColumns(); // stock by product and warehouse
