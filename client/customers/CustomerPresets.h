#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "client/core/KzWhereParams.h"
#include "client/customers/CustomerLists.h"

// The date presets of the customer tree: "my queries" over the user's own and
// shared customers (the standard list) and "system queries" over the data
// scope (the search-template list), on the last-contact, next-contact and
// registration dates.
struct KzCustomerPreset
{
    KzCustomerListKind kind = KzCustomerListKind::Standard;
    KzWhereParams where;
};

// The preset `key` ("CustomerManagerForm_WeekContact",
// "CustomerManagerForm_SystemMonthReg", ...) on the day `today`; false for a
// key that names no preset. Weeks run Monday to Sunday; going back whole
// months keeps the day of the month, clamped to the target month's length;
// an upper bound covers the whole of its last day, and "today" is any time of
// that day.
bool kzCustomerPreset(const QString &key, const QDate &today, KzCustomerPreset *preset);

// The 13 preset keys of each branch, in the tree's default order.
const QStringList &kzMyQueryPresetKeys();
const QStringList &kzSystemQueryPresetKeys();
