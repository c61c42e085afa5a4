#include "common/testsupport/ClockGapZones.h"
#include "common/util/KzDateUtils.h"
#include "common/util/KzFormatSettings.h"

#include <gtest/gtest.h>

// Days that begin at 01:00 local time and times the local clock skipped are
// still days and times of the calendar: the date routines keep them.
TEST(KzDateUtilsClockGap, DaysWithoutLocalMidnightParseAndBoundQuarters)
{
    KzFormatSettings::applyProgramDefaults();
    for (const char *zone : kClockGapZones) {
        ScopedTimeZone tz(zone);
        for (const QDate &day : datesWithoutLocalMidnight()) {
            SCOPED_TRACE(std::string(zone) + " " + day.toString(Qt::ISODate).toStdString());
            QDateTime parsed;
            ASSERT_TRUE(TryParseDate(day.toString(QStringLiteral("yyyy-M-d")), parsed));
            EXPECT_TRUE(parsed.isValid());
            EXPECT_EQ(parsed.date(), day);
            EXPECT_EQ(parsed.time(), QTime(0, 0));
            EXPECT_EQ(DateToCompactText(parsed), day.toString(QStringLiteral("yyyyMMdd")));

            // The day as the program holds it and as a caller may build it.
            for (const QDateTime &held : {parsed, QDateTime(day, QTime(0, 0))}) {
                const QDateTime start = StartOfQuarter(held);
                const QDateTime end = EndOfQuarter(held);
                ASSERT_TRUE(start.isValid());
                ASSERT_TRUE(end.isValid());
                EXPECT_EQ(start.date(), QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1));
                EXPECT_EQ(start.time(), QTime(0, 0));
                EXPECT_EQ(end.date(), start.date().addMonths(3).addDays(-1));
                EXPECT_EQ(end.time(), QTime(23, 59, 59, 999));
                EXPECT_LT(start, end);
            }
        }
    }
}
