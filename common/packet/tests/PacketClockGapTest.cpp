#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/testsupport/ClockGapZones.h"
#include "common/types/KzError.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A table of every day without a local midnight (Date) and every skipped
// wall-clock time (DateTime); `local` builds the values the way a caller who
// never thought of time zones does.
KzDataPacket gapPacket(bool local)
{
    KzDataPacket p;
    p.fields = {{QStringLiteral("Birthday"), KzFieldType::Date, 0, false, false},
                {QStringLiteral("Stamp"), KzFieldType::DateTime, 0, false, false}};
    const QList<QDate> days = datesWithoutLocalMidnight();
    const QList<WallClock> clocks = wallClocksInClockGaps();
    for (qsizetype i = 0; i < std::max(days.size(), clocks.size()); ++i) {
        const QDate day = days.value(i, days.first());
        const WallClock clock = clocks.value(i, clocks.first());
        p.rows.append({local ? QDateTime(day, QTime(0, 0)) : QDateTime(day, QTime(0, 0), Qt::UTC),
                       local ? QDateTime(clock.date, clock.time) : QDateTime(clock.date, clock.time, Qt::UTC)});
    }
    return p;
}

// The value a date cell carries on the wire: wall-clock milliseconds since 1899-12-30.
qint64 wireMs(const QDate &date, const QTime &time)
{
    return QDate(1899, 12, 30).daysTo(date) * 86400000LL + time.msecsSinceStartOfDay();
}

} // namespace

TEST(PacketClockGap, DatesAndTimesInLocalClockGapsRoundTripAndSaveAgain)
{
    // Written where no clock skips, as a packet of an earlier build was.
    QByteArray written;
    {
        ScopedTimeZone utc("UTC");
        written = kzEncodePacket(gapPacket(false));
    }
    // The wire value is the wall clock itself, whatever the zone.
    const QList<WallClock> clocks = wallClocksInClockGaps();
    EXPECT_EQ(qFromLittleEndian<qint64>(written.right(8).constData()), wireMs(clocks.last().date, clocks.last().time))
        << "the last cell of the packet";

    for (const char *zone : kClockGapZones) {
        ScopedTimeZone tz(zone);
        SCOPED_TRACE(zone);
        KzDataPacket read;
        ASSERT_NO_THROW(read = kzDecodeDataPacket(written));
        const KzDataPacket expected = gapPacket(false);
        ASSERT_EQ(read.rows.size(), expected.rows.size());
        for (qsizetype r = 0; r < read.rows.size(); ++r) {
            for (int f = 0; f < 2; ++f) {
                const QDateTime got = read.rows.at(r).at(f).toDateTime();
                const QDateTime want = expected.rows.at(r).at(f).toDateTime();
                EXPECT_TRUE(got.isValid()) << "row " << r << " field " << f;
                EXPECT_EQ(got.date(), want.date()) << "row " << r << " field " << f;
                EXPECT_EQ(got.time(), want.time()) << "row " << r << " field " << f;
            }
        }
        // Read, then written again: the same bytes.
        QByteArray again;
        ASSERT_NO_THROW(again = kzEncodePacket(read));
        EXPECT_EQ(again, written);
        // Values a caller built in local time are written as their wall clock too.
        QByteArray fromLocal;
        ASSERT_NO_THROW(fromLocal = kzEncodePacket(gapPacket(true)));
        EXPECT_EQ(fromLocal, written);

        // A delta whose original row holds such a value is saved again.
        KzDeltaPacket delta;
        delta.fields = read.fields;
        delta.rows.append({KzUpdateStatus::Unmodified, read.rows.first(), {}});
        KzDeltaRow changed;
        changed.status = KzUpdateStatus::Modified;
        changed.values = {QVariant(), QDateTime(clocks.at(1).date, clocks.at(1).time)};
        changed.assigned = QBitArray(2);
        changed.assigned.setBit(1);
        delta.rows.append(changed);
        KzDeltaPacket deltaBack;
        ASSERT_NO_THROW(deltaBack = kzDecodeDelta(kzEncodeDelta(delta)));
        ASSERT_EQ(deltaBack.rows.size(), 2);
        EXPECT_EQ(deltaBack.rows.at(0).values.at(0).toDateTime().date(), datesWithoutLocalMidnight().first());
        EXPECT_EQ(deltaBack.rows.at(1).values.at(1).toDateTime().time(), clocks.at(1).time);
        EXPECT_TRUE(deltaBack.rows.at(1).values.at(1).toDateTime().isValid());
    }
}
