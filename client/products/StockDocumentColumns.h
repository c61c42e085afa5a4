#pragma once

#include <QList>

#include "client/kit/KzColumnRows.h"

// The columns of the purchase-order and purchase-return windows: the
// documents as each list shows them, and their lines (read-only).
const QList<KzColumnRow> &kzStockOrderListColumns();
const QList<KzColumnRow> &kzStockOrderLineColumns();
const QList<KzColumnRow> &kzStockbackOrderListColumns();
const QList<KzColumnRow> &kzStockbackOrderLineColumns();
