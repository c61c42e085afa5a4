/*
 * Sends dates and times that a zone's clock skipped from one TDataBlock to another and compares
 * the wall clock that comes out. The inputs are gathered anew under each ScopedTimeZone, because
 * the gaps depend on the zone. The lists values and expected grow in step, so index i pairs an
 * input with its reading.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "common/protocol/DataBlock.h"
#include "common/testsupport/ClockGapZones.h"

// A date parameter crosses the wire as the wall clock the caller gave, also
// where the local clock skipped it; it never turns into a null.
TEST(DataBlockClockGap, DatesInLocalClockGapsTravelAsTheyRead)
{
    for (const char *zone : kClockGapZones) {
        ScopedTimeZone tz(zone);
        QList<QVariant> values;
        QList<WallClock> expected;
        for (const QDate &day : datesWithoutLocalMidnight()) {
            // A bare QDate and the QDateTime at its midnight are both expected back as a QDateTime
            // at 0:00, hence two entries a day.
            values << QVariant(day) << QVariant(QDateTime(day, QTime(0, 0)));
            expected << WallClock{day, QTime(0, 0)} << WallClock{day, QTime(0, 0)};
        }
        for (const WallClock &clock : wallClocksInClockGaps()) {
            values << QVariant(QDateTime(clock.date, clock.time));
            expected << clock;
        }
        for (qsizetype i = 0; i < values.size(); ++i) {
            SCOPED_TRACE(std::string(zone) + " " + expected.at(i).date.toString(Qt::ISODate).toStdString());
            TDataBlock block(0xDA02);
            block.writeVariant(values.at(i), false, false);
            TDataBlock received(0xDA02);
            received.setPayload(block.payload());
            const QVariant back = received.readVariant();
            ASSERT_EQ(back.typeId(), QMetaType::QDateTime);
            const QDateTime dt = back.toDateTime();
            EXPECT_TRUE(dt.isValid());
            EXPECT_EQ(dt.date(), expected.at(i).date);
            EXPECT_EQ(dt.time(), expected.at(i).time);
        }
    }
}
