/*
 * Checks the conversions between database date texts and QDateTime in both directions. The first
 * test feeds one table of texts to kzParseDbDateTime and kzParseDbDateTimeMs and requires them to
 * agree on what is valid and on the moment meant. The second compares kzFormatDbDateTime with the
 * text Qt produces for the same wall clock.
 */
#include <gtest/gtest.h>

#include "common/engine/KzDbValue.h"
#include "common/types/KzWallClock.h"

// Date texts as both databases give them back.
TEST(DbValueTest, DateTextsParseOnlyWhenWhole)
{
    struct Case
    {
        const char *text;
        QDateTime expected;
    };
    const QDate day(2010, 8, 25);
    // An invalid QDateTime as the expected value means the text must be refused. A zone such as
    // +08, -05:30 or Z is accepted but not applied, so 13:45:07+08 stays 13:45:07. Trailing blanks
    // pass, yet nothing may follow them, which is why "13:45:07.5 +08" fails. A time alone falls
    // on 1899-12-30, day zero of the millisecond count, so "13:45:07" gives 49507000 ms.
    const QList<Case> cases = {
        {"2010-08-25", kzWallClock(day, QTime(0, 0))},
        {"2010-08-25 13:45:07", kzWallClock(day, QTime(13, 45, 7))},
        {"2010-08-25T13:45:07", kzWallClock(day, QTime(13, 45, 7))},
        {"2010-08-25 13:45:07.123456", kzWallClock(day, QTime(13, 45, 7, 123))},
        {"2010-08-25 13:45:07+08", kzWallClock(day, QTime(13, 45, 7))},
        {"2010-08-25 13:45:07  ", kzWallClock(day, QTime(13, 45, 7))},
        {"13:45:07", kzWallClock(QDate(1899, 12, 30), QTime(13, 45, 7))},
        {"", QDateTime()},
        {"   ", QDateTime()},
        {"2010-02-30", QDateTime()},
        {"2010-08-25 25:00:00", QDateTime()},
        {"2010-08-25 13:45", QDateTime()},
        {"2010-08-25 13:45:07 x", QDateTime()},
        {"25/08/2010", QDateTime()},
        {"0001-01-01 00:00:00", kzWallClock(QDate(1, 1, 1), QTime(0, 0))},
        {"1899-12-29 23:59:59.999", kzWallClock(QDate(1899, 12, 29), QTime(23, 59, 59, 999))},
        {"9999-12-31 23:59:59.999", kzWallClock(QDate(9999, 12, 31), QTime(23, 59, 59, 999))},
        {"0000-01-01", QDateTime()},
        // the calendar's edges: leap days, month lengths, the last moment
        {"2024-02-29 00:00:00", kzWallClock(QDate(2024, 2, 29), QTime(0, 0))},
        {"2000-02-29", kzWallClock(QDate(2000, 2, 29), QTime(0, 0))},
        {"1900-02-29", QDateTime()},
        {"2100-02-29 12:00:00", QDateTime()},
        {"2023-02-29", QDateTime()},
        {"2010-04-31", QDateTime()},
        {"2010-04-30 23:59:59", kzWallClock(QDate(2010, 4, 30), QTime(23, 59, 59))},
        {"2010-12-31", kzWallClock(QDate(2010, 12, 31), QTime(0, 0))},
        {"2010-13-01", QDateTime()},
        {"2010-00-10", QDateTime()},
        {"2010-01-00", QDateTime()},
        {"1899-12-30 00:00:00", kzWallClock(QDate(1899, 12, 30), QTime(0, 0))},
        {"1600-03-01 00:00:01", kzWallClock(QDate(1600, 3, 1), QTime(0, 0, 1))},
        {"0100-01-01 00:00:00", kzWallClock(QDate(100, 1, 1), QTime(0, 0))},
        {"2010-08-25 23:60:00", QDateTime()},
        {"2010-08-25 23:59:60", QDateTime()},
        {"2010-08-25 24:00:00", QDateTime()},
        // fractions: milliseconds kept, further digits dropped, none at all
        {"2010-08-25 13:45:07.5", kzWallClock(day, QTime(13, 45, 7, 500))},
        {"2010-08-25 13:45:07.0999", kzWallClock(day, QTime(13, 45, 7, 99))},
        {"2010-08-25 13:45:07.", kzWallClock(day, QTime(13, 45, 7))},
        {"2010-08-25 13:45:07.25Z", kzWallClock(day, QTime(13, 45, 7, 250))},
        {"2010-08-25 13:45:07-05:30", kzWallClock(day, QTime(13, 45, 7))},
        {"2010-08-25 13:45:07.5 +08", QDateTime()},
        {"2010-08-25 ", kzWallClock(day, QTime(0, 0))},
        {"2010-08-25x13:45:07", QDateTime()},
        {"2010-8-25 13:45:07", QDateTime()},
        {"2010-08-25 13:4a:07", QDateTime()},
        {"2010-08-25 13:45:07 ", kzWallClock(day, QTime(13, 45, 7))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime parsed = kzParseDbDateTime(c.text, int(qstrlen(c.text)));
        // Validity is compared first, for refused texts too; the values are compared further down
        // only where a valid date is expected.
        EXPECT_EQ(parsed.isValid(), c.expected.isValid());
        // The form the engine puts in a packet's columns: the same wall clock
        // as milliseconds since 1899-12-30 00:00.
        qint64 ms = 0;
        // The millisecond parser reports a refusal through its return value, since 0 in ms is
        // itself a valid result: it stands for 1899-12-30 00:00:00.
        EXPECT_EQ(kzParseDbDateTimeMs(c.text, int(qstrlen(c.text)), &ms), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(parsed, c.expected);
            const QDate epoch(1899, 12, 30);
            // Days before the epoch count negative while the time of day still counts forward. For
            // 1899-12-29 23:59:59.999 this is -1 * 86400000 + 86399999 = -1. daysTo returns a
            // 64-bit number, so the product for the year 9999 does not overflow.
            EXPECT_EQ(ms, epoch.daysTo(c.expected.date()) * 86400000 + c.expected.time().msecsSinceStartOfDay());
        }
    }
}

// Date and time values are bound as the texts Qt's pattern gives them, the
// first and last of each field and values Qt spells its own way included.
TEST(DbValueTest, DateTimeTextsAreThoseOfTheDatabasePattern)
{
    // The years 999, 10000 and -5 test padding, a fifth digit and a sign, where a formatter that
    // writes four digits blindly would differ from Qt. One value is in local time, the other valid
    // ones in UTC.
    const QList<QDateTime> values = {
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(1000, 1, 1), QTime(1, 2, 3), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(12, 0, 7), Qt::UTC),
        QDateTime(QDate(999, 12, 31), QTime(10, 11, 12), Qt::UTC),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(-5, 3, 4), QTime(5, 6, 7), Qt::UTC),
        QDateTime(QDate(2024, 7, 1), QTime(8, 30, 15), Qt::LocalTime),
        QDateTime(),
    };
    for (const QDateTime &v : values) {
        SCOPED_TRACE(v.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(kzFormatDbDateTime(v).toStdString(),
                  kzWallClock(v).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
    }
    // A literal expectation, independent of the Qt call used in the loop. Milliseconds are cut and
    // not rounded: 23:59:59.999 stays on 29 February instead of moving into March.
    EXPECT_EQ(kzFormatDbDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC)),
              QStringLiteral("2024-02-29 23:59:59"));
}
