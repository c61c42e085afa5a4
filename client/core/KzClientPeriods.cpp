/*
 * Lists the picker's periods as UI texts and turns a picked index into a first and last day,
 * leaving the calendar work to the search panel's periods. The keys and the table in range() match
 * by position alone, so an entry moved in one must move in the other.
 */
#include "client/core/KzClientPeriods.h"

#include "client/core/KzSearchPeriods.h"
#include "client/core/KzUiText.h"

#include <iterator>

namespace KzClientPeriods {

const QStringList &keys()
{
    static const QStringList k = {
        QStringLiteral("SalesManagerForm_Lastyear"),  QStringLiteral("SalesManagerForm_Thisyear"),
        QStringLiteral("SalesManagerForm_Lastmonth"), QStringLiteral("SalesManagerForm_Thismonth"),
        QStringLiteral("SalesManagerForm_Lastweek"),  QStringLiteral("SalesManagerForm_Thisweek"),
        QStringLiteral("SalesManagerForm_Yesterday"), QStringLiteral("SalesManagerForm_Today"),
    };
    return k;
}

QStringList names()
{
    QStringList out;
    for (const QString &key : keys())
        out << kzUiText(key);
    return out;
}

bool range(int index, const QDate &d, QDate &start, QDate &end)
{
    // The pickers' periods are the search panel's, in another order.
    static constexpr KzSearchPeriod periods[] = {
        KzSearchPeriod::LastYear, KzSearchPeriod::ThisYear, KzSearchPeriod::LastMonth, KzSearchPeriod::ThisMonth,
        KzSearchPeriod::LastWeek, KzSearchPeriod::ThisWeek, KzSearchPeriod::Yesterday, KzSearchPeriod::Today,
    };
    KzDayRange days;
    // The bounds are tested before the table is read: index 3 picks ThisMonth, index 8 returns
    // false. The result lands in a local first, so a failure leaves start and end untouched.
    if (index < 0 || index >= int(std::size(periods)) || !kzSearchPeriodRange(int(periods[index]), d, &days))
        return false;
    start = days.first;
    end = days.last;
    return true;
}

} // namespace KzClientPeriods
