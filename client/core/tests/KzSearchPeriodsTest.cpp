// The ten relative periods of the search panel as one table of days.
#include <gtest/gtest.h>

#include "client/core/KzSearchPeriods.h"

TEST(KzSearchPeriods, EachPeriodCoversItsWholeDaysCountedFromTheGivenDay)
{
    // The day is passed in rather than taken from the clock, so results do not depend on when the
    // test runs. Both ends of a range are inclusive.
    struct Case
    {
        int index;
        QDate today;
        QDate first;
        QDate last;
    };
    // Neighbouring days on either side of a week's border. Weeks run from Monday to Sunday, so
    // period 3 gives 30 November to 6 December for the Sunday, but 7 to 13 December for the
    // Monday.
    const QDate sunday(2026, 12, 13), monday(2026, 12, 14);
    const Case cases[] = {
        {1, sunday, sunday, sunday},
        {2, QDate(2024, 3, 1), QDate(2024, 2, 29), QDate(2024, 2, 29)},
        {3, sunday, QDate(2026, 11, 30), QDate(2026, 12, 6)},
        {3, monday, QDate(2026, 12, 7), QDate(2026, 12, 13)},
        {4, QDate(2024, 3, 31), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {4, QDate(2026, 1, 15), QDate(2025, 12, 1), QDate(2025, 12, 31)},
        {5, QDate(2026, 2, 10), QDate(2025, 10, 1), QDate(2025, 12, 31)},
        {5, QDate(2026, 5, 31), QDate(2026, 1, 1), QDate(2026, 3, 31)},
        {6, QDate(2024, 2, 29), QDate(2023, 1, 1), QDate(2023, 12, 31)},
        {7, sunday, QDate(2026, 12, 7), sunday},
        {7, monday, monday, QDate(2026, 12, 20)},
        {8, QDate(2024, 2, 10), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {9, QDate(2026, 5, 15), QDate(2026, 4, 1), QDate(2026, 6, 30)},
        {10, QDate(2026, 5, 15), QDate(2026, 1, 1), QDate(2026, 12, 31)},
    };
    for (const Case &c : cases) {
        KzDayRange range;
        // Stops the test on a refusal, because the range would hold no result to compare.
        ASSERT_TRUE(kzSearchPeriodRange(c.index, c.today, &range)) << c.index;
        EXPECT_EQ(range, (KzDayRange{c.first, c.last}))
            << "period " << c.index << " on " << c.today.toString(Qt::ISODate).toStdString() << ": "
            << range.first.toString(Qt::ISODate).toStdString() << ".."
            << range.last.toString(Qt::ISODate).toStdString();
    }
    KzDayRange range;
    // The valid numbers run from 1 to 10; these lie just outside, plus a negative one.
    for (const int outside : {0, 11, -1})
        EXPECT_FALSE(kzSearchPeriodRange(outside, sunday, &range)) << outside;
    // A valid period number is still refused when the day is null.
    EXPECT_FALSE(kzSearchPeriodRange(1, QDate(), &range));
}

TEST(KzSearchPeriods, DayBoundsRunFromMidnightToTheLastSecond)
{
    const QDate day(2024, 2, 29);
    EXPECT_EQ(kzDayStart(day).date(), day);
    EXPECT_EQ(kzDayStart(day).time(), QTime(0, 0));
    EXPECT_EQ(kzDayEnd(day).date(), day);
    // The end is the last millisecond, 23:59:59.999, so times within the final second still belong
    // to the day.
    EXPECT_EQ(kzDayEnd(day).time(), QTime(23, 59, 59, 999));
}
