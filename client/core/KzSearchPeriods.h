#pragma once

#include <QDate>
#include <QDateTime>

// The relative periods of the search panel's period list, by their index in
// that list (0 is its blank first entry, no period).
enum class KzSearchPeriod {
    None = 0,
    Today = 1,       // 今天
    Yesterday = 2,   // 昨天
    LastWeek = 3,    // 上周
    LastMonth = 4,   // 上月
    LastQuarter = 5, // 上季
    LastYear = 6,    // 去年
    ThisWeek = 7,    // 本周
    ThisMonth = 8,   // 本月
    ThisQuarter = 9, // 本季
    ThisYear = 10,   // 本年
};

// Whole days from `first` to `last`, both included.
struct KzDayRange
{
    QDate first;
    QDate last;

    friend bool operator==(const KzDayRange &, const KzDayRange &) = default;
};

// The days of period `index` counted from `today`: weeks run Monday to
// Sunday, "last" periods are the whole week, month, quarter or year before the
// one holding `today`. False for an index outside 1..10 or an invalid date.
bool kzSearchPeriodRange(int index, const QDate &today, KzDayRange *range);

// The bounds of whole days as the where-builder compares them with a date
// column: the first moment of a day, and its last second, so that a row
// stamped at any time of the last day is inside the range.
QDateTime kzDayStart(const QDate &day);
QDateTime kzDayEnd(const QDate &day);

// Monday of the week holding `day`, and the first day of its month.
QDate kzWeekStart(const QDate &day);
QDate kzMonthStart(const QDate &day);
QDate kzMonthEnd(const QDate &day);
