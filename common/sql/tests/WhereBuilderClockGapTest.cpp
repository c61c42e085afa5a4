/*
 * Runs the where-builder in time zones whose clocks skip certain times and checks that the bound
 * date text still reads as the caller's day and time. In each zone, a day without a local midnight
 * goes in as a QDate, a QDateTime and a marked CDate text, and all three must bind the same text.
 * Wall-clock times inside a gap follow as QDateTime values. The zone object is created first in
 * the loop, ahead of the dates built under it.
 */
#include "common/sql/KzWhereBuilder.h"
#include "common/testsupport/ClockGapZones.h"
#include "common/types/KzError.h"

#include <gtest/gtest.h>

#include "SqlTestSupport.h"

// A date compared in a where clause is the calendar day and wall-clock time
// the caller meant, also where the local clock skipped it.
TEST(WhereBuilderClockGap, DatesInLocalClockGapsAreBoundAsTheyRead)
{
    const QString T = QStringLiteral("select * from Customer @where");
    const QString S = QStringLiteral("select * from Customer  where Cust_RegTime >= $1 ");
    const KzPlaceholderSpecs none;
    for (const char *zone : kClockGapZones) {
        ScopedTimeZone tz(zone);
        for (const QDate &day : datesWithoutLocalMidnight()) {
            const QString dayText = day.toString(Qt::ISODate);
            SCOPED_TRACE(std::string(zone) + " " + dayText.toStdString());
            // The day is written without leading zeros, as in 2024-5-1, while the bound text must
            // be padded to 2024-05-01.
            const QString jet = QStringLiteral("{02E2C011-5059-4D73-B00B-C5F834FB49DF}CDate('%1')")
                                    .arg(day.toString(QStringLiteral("yyyy-M-d")));
            for (const QVariant &value : {QVariant(day), QVariant(QDateTime(day, QTime(0, 0))), QVariant(jet)}) {
                SqlRequest request{T, {QStringLiteral("Cust_RegTime>=")}, {value}, {}, {}, none};
                KzBuiltSql built;
                ASSERT_NO_THROW(built = request.build(KzDialect::PostgreSQL)) << value.typeName();
                EXPECT_EQ(built.text, S);
                EXPECT_EQ(describeBinds(built.binds), QStringLiteral("s:") + dayText + QStringLiteral(" 00:00:00"))
                    << value.typeName();
            }
        }
        for (const WallClock &clock : wallClocksInClockGaps()) {
            const QString expected =
                clock.date.toString(Qt::ISODate) + u' ' + clock.time.toString(QStringLiteral("HH:mm:ss"));
            SqlRequest request{T,   {QStringLiteral("Cust_RegTime>=")}, {QDateTime(clock.date, clock.time)}, {}, {},
                               none};
            KzBuiltSql built;
            ASSERT_NO_THROW(built = request.build(KzDialect::SQLite)) << zone;
            EXPECT_EQ(describeBinds(built.binds), QStringLiteral("s:") + expected) << zone;
        }
    }
}
