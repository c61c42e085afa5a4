#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "client/core/KzWhereParams.h"

// The 13 date presets of a party window's tree (customers, suppliers,
// channels): "my queries" over the user's own and shared parties and
// "system queries" over the data scope, on the party's last-contact,
// next-contact and registration dates. Keys are the window's prefix
// ("CustomerManagerForm_"), "System" for a system preset, and the stem
// ("MyQueryAll" / "QueryAll", "DayContacted", ...).
struct KzPartyPresetFields
{
    QString LastTime; // "Cust_LastTime", "Provide_LastTime", ...
    QString NextTime;
    QString RegTime;
};

struct KzPartyPreset
{
    bool system = false;
    KzWhereParams where;
};

// The preset `key` on the day `today`; false for a key that names no preset.
// Weeks run Monday to Sunday; going back whole months keeps the day of the
// month, clamped to the target month's length; an upper bound covers the
// whole of its last day in both branches (a value stamped later that day is
// still in), and "today" is any time of that day.
bool kzPartyPreset(const QString &prefix, const KzPartyPresetFields &fields, const QString &key, const QDate &today,
                   KzPartyPreset *preset);

// The 13 preset keys of one branch, in the tree's default order.
QStringList kzPartyPresetKeys(const QString &prefix, bool system);
