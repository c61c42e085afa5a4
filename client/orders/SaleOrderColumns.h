#pragma once

#include <QList>

#include "client/kit/KzColumnRows.h"

// The columns of the sale-order lists: the orders as the sale-order window
// lists them, and the lines of an order (read-only, as every list of lines
// shows them). Money columns carry the group footers' sums as well
// (kzSaleOrderGroupSums).
const QList<KzColumnRow> &kzSaleOrderListColumns();
const QList<KzColumnRow> &kzSaleOrderLineColumns();
// The same for the sales returns (the return window's lists).
const QList<KzColumnRow> &kzSalebackOrderListColumns();
const QList<KzColumnRow> &kzSalebackOrderLineColumns();

class TKzGrid;
// The group footers of the grid follow its footer: counts and sums per group
// too.
void kzSaleOrderGroupSums(TKzGrid *grid, const QList<KzColumnRow> &columns);
