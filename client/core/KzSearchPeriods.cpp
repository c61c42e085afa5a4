/*
 * Turns a period index and a reference day into a first and a last whole day. Week, month and
 * quarter periods take a day inside the wanted period and widen it to the period's bounds; years
 * are built from the year number.
 */
#include "client/core/KzSearchPeriods.h"

#include "common/types/KzWallClock.h"
#include "common/util/KzDateUtils.h"

namespace {

QDate quarterStart(const QDate &day)
{
    return StartOfQuarter(kzWallClock(day)).date();
}

QDate quarterEnd(const QDate &day)
{
    return EndOfQuarter(kzWallClock(day)).date();
}

} // namespace

QDate kzWeekStart(const QDate &day)
{
    // Thursday is 4 and goes back 3 days; Sunday is 7 and goes back 6, to the Monday that opened
    // its week.
    return day.addDays(1 - day.dayOfWeek()); // Qt numbers Monday 1 .. Sunday 7
}

QDate kzMonthStart(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

QDate kzMonthEnd(const QDate &day)
{
    return QDate(day.year(), day.month(), day.daysInMonth());
}

QDateTime kzDayStart(const QDate &day)
{
    return kzWallClock(day, QTime(0, 0));
}

QDateTime kzDayEnd(const QDate &day)
{
    return kzWallClock(day, QTime(23, 59, 59, 999));
}

bool kzSearchPeriodRange(int index, const QDate &today, KzDayRange *range)
{
    if (!today.isValid())
        return false;
    const QDate lastWeekDay = today.addDays(-7);
    // addMonths cuts the day to the length of the target month: 31 March gives the last day of
    // February, and 31 May less three months also falls in February, so its last quarter is
    // January to March.
    const QDate lastMonthDay = today.addMonths(-1);
    const QDate lastQuarterDay = today.addMonths(-3);
    // An index without an enumerator matches no case: the result is false and the range stays
    // untouched.
    switch (static_cast<KzSearchPeriod>(index)) {
    case KzSearchPeriod::Today: *range = {today, today}; return true;
    case KzSearchPeriod::Yesterday: *range = {today.addDays(-1), today.addDays(-1)}; return true;
    case KzSearchPeriod::LastWeek:
        *range = {kzWeekStart(lastWeekDay), kzWeekStart(lastWeekDay).addDays(6)};
        return true;
    case KzSearchPeriod::LastMonth: *range = {kzMonthStart(lastMonthDay), kzMonthEnd(lastMonthDay)}; return true;
    case KzSearchPeriod::LastQuarter: *range = {quarterStart(lastQuarterDay), quarterEnd(lastQuarterDay)}; return true;
    case KzSearchPeriod::LastYear:
        *range = {QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
        return true;
    case KzSearchPeriod::ThisWeek: *range = {kzWeekStart(today), kzWeekStart(today).addDays(6)}; return true;
    case KzSearchPeriod::ThisMonth: *range = {kzMonthStart(today), kzMonthEnd(today)}; return true;
    case KzSearchPeriod::ThisQuarter: *range = {quarterStart(today), quarterEnd(today)}; return true;
    case KzSearchPeriod::ThisYear: *range = {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)}; return true;
    case KzSearchPeriod::None: break;
    }
    return false;
}
