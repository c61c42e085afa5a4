/*
 * Checks that days without a local midnight, and clock times that the local clock skips, come
 * through loading, display, search, typing, sorting and saving unchanged. The whole path is
 * repeated for each zone in kClockGapZones. birthdays supplies the rows after a codec round trip,
 * and the changes made along the way are finally encoded and decoded as a delta.
 */
#include <gtest/gtest.h>

#include "DataSetFixture.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/PacketCodec.h"
#include "common/testsupport/ClockGapZones.h"
#include "common/types/KzError.h"

namespace {

KzDataPacket birthdays()
{
    KzDataPacket p;
    p.fields = {{QStringLiteral("ID"), KzFieldType::String, 10, true, false},
                {QStringLiteral("Birthday"), KzFieldType::Date, 0, false, false},
                {QStringLiteral("Stamp"), KzFieldType::DateTime, 0, false, false},
                {QStringLiteral("Note"), KzFieldType::String, 40, false, false}};
    // Loaded the way a packet from the server arrives (decoded bytes).
    const QList<QDate> days = datesWithoutLocalMidnight();
    // Built in UTC, which has no clock gaps, so midnight exists on each of these days whatever the
    // local zone is.
    for (int i = 0; i < days.size(); ++i)
        p.rows.append({QString::number(i), QDateTime(days.at(i), QTime(0, 0), Qt::UTC),
                       QDateTime(QDate(2010, 8, 25), QTime(9, 30), Qt::UTC), QVariant()});
    return kzDecodeDataPacket(kzEncodePacket(p));
}

} // namespace

TEST(KzDataSetClockGap, DaysAndTimesInLocalClockGapsAreKeptShownTypedAndSaved)
{
    for (const char *zone : kClockGapZones) {
        // Declared before the dataset, so the zone is in place for all that the pass does.
        ScopedTimeZone tz(zone);
        SCOPED_TRACE(zone);
        KzDataSet ds;
        ASSERT_NO_THROW(ds.setData(birthdays()));
        // These references follow the cursor, so they serve all rows below.
        KzField &birthday = ds.FieldByName(QStringLiteral("Birthday"));
        KzField &stamp = ds.FieldByName(QStringLiteral("Stamp"));

        // Shown as stored.
        for (const QDate &day : datesWithoutLocalMidnight()) {
            EXPECT_FALSE(birthday.IsNull());
            EXPECT_EQ(birthday.AsString(), day.toString(QStringLiteral("yyyy-MM-dd")));
            EXPECT_TRUE(birthday.AsDateTime().isValid());
            EXPECT_EQ(birthday.AsDateTime().date(), day);
            ds.Next();
        }

        // Found and filtered by such a day.
        const QDate third = datesWithoutLocalMidnight().at(2);
        ASSERT_TRUE(ds.Locate(QStringLiteral("Birthday"), QVariant(third)));
        EXPECT_EQ(birthday.AsDateTime().date(), third);
        ds.setFilter(QStringLiteral("Birthday='%1'").arg(third.toString(Qt::ISODate)));
        ds.setFiltered(true);
        // Exactly one row, so the filter must tell this day from its neighbours in the list.
        EXPECT_EQ(ds.RecordCount(), 1);
        ds.setFiltered(false);

        // Typed as text, set from code in local time, and set as a date-time.
        const QList<WallClock> clocks = wallClocksInClockGaps();
        ds.First();
        for (const WallClock &clock : clocks) {
            const QString dayText = clock.date.toString(QStringLiteral("yyyy-MM-dd"));
            const QString clockText = dayText + QLatin1Char(' ') + clock.time.toString(QStringLiteral("HH:mm:ss"));
            ds.Edit();
            ASSERT_NO_THROW(birthday.setAsString(dayText)) << dayText.toStdString();
            ASSERT_NO_THROW(stamp.setAsString(clockText)) << clockText.toStdString();
            EXPECT_EQ(birthday.AsString(), dayText);
            EXPECT_EQ(stamp.AsString(), clockText);

            // Cleared between the ways of setting it, so that a value left from the previous way
            // cannot make the next check pass.
            stamp.Clear();
            // Built in local time, where this reading can fall into a gap. The field must keep the
            // date and time as given.
            stamp.setValue(QDateTime(clock.date, clock.time)); // not a null
            EXPECT_FALSE(stamp.IsNull()) << clockText.toStdString();
            EXPECT_EQ(stamp.AsString(), clockText);
            stamp.Clear();
            stamp.setAsDateTime(QDateTime(clock.date, clock.time));
            EXPECT_EQ(stamp.AsString(), clockText);
            birthday.setValue(QDate(clock.date));
            EXPECT_EQ(birthday.AsString(), dayText);
            ds.Post();
            ds.Next();
        }

        // Sorted by the calendar, with ordinary dates around them.
        ds.setIndexFieldNames(QStringLiteral("Stamp"));
        ds.First();
        QStringList order;
        for (; !ds.Eof(); ds.Next())
            order << stamp.AsString();
        // The texts start with the year and are padded with zeros, so sorting them as text gives
        // calendar order. A text without a time sorts before the same day with one.
        QStringList sorted = order;
        sorted.sort();
        EXPECT_EQ(order, sorted);

        // The change log, with such values old and new, is written and read back.
        EXPECT_GT(ds.ChangeCount(), 0);
        KzDeltaPacket delta;
        ASSERT_NO_THROW(delta = kzDecodeDelta(kzEncodeDelta(ds.Delta())));
        EXPECT_EQ(delta.rows.size(), ds.Delta().rows.size());
    }
}
