/*
 * Pins date reading, date writing, the century window and the quarter bounds against literal
 * expected values. TryParseDate hands its result back through a reference and signals failure by
 * its return value, while the KzFormatSettings methods work from the fields of the object they are
 * called on. One process-wide settings object sits behind KzFormatSettings::current(), so each
 * case runs in the fixture, which puts it back to the defaults on both sides of the test. A case
 * may therefore install settings of its own without cleaning up.
 */
#include "common/util/KzDateUtils.h"
#include "common/types/KzWallClock.h"
#include "common/util/KzFormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

namespace {
// Leaves the program's defaults in force after each test.
class KzDateUtilsTest : public ::testing::Test
{
protected:
    // Resetting here as well keeps a case independent of settings left by some other test in the
    // same process.
    void SetUp() override { KzFormatSettings::applyProgramDefaults(); }
    void TearDown() override { KzFormatSettings::applyProgramDefaults(); }
};
} // namespace

TEST_F(KzDateUtilsTest, TryParseDateReadsTheTwelvePatterns)
{
    const QDate day(2010, 8, 25);
    // clang-format off
    const struct { const char *text; QDate expected; } cases[] = {
        {"2010-8-25", day}, {"2010-08-25", day}, {"10-8-25", day}, {"10-08-25", day},
        {"2010/8/25", day}, {"10/08/25", day}, {"2010/08/25", day},
        {"2010.08.25", day}, {"10.8.25", day}, {"2010.8.25", day},
        {"99-1-2", QDate(1999, 1, 2)},
        {"2000-2-29", QDate(2000, 2, 29)},
    };
    // clang-format on
    for (const auto &c : cases) {
        // Starts out null, so a match below proves that the call wrote the value.
        QDateTime parsed;
        ASSERT_TRUE(TryParseDate(QString::fromLatin1(c.text), parsed)) << c.text;
        EXPECT_EQ(parsed, kzWallClock(c.expected, QTime(0, 0))) << c.text;
    }
}

TEST_F(KzDateUtilsTest, TryParseDateRefusesAnythingButABareDate)
{
    // Shape and calendar are both checked: "2010-08/25" mixes separators, "12345-1-1" has a
    // five-digit year, and "2010-02-30" has the right form but names no day.
    for (const char *text : {"", "2010-08-25 10:30:00", "2010-13-01", "2010-02-30", "2010-8", "2010-08/25", "abc",
                             "25.8", "2010-8-25-1", "20100825", "12345-1-1", "2010-008-25", "-2010-8-25", "2010--25"}) {
        QDateTime parsed = kzWallClock(QDate(1999, 9, 9), QTime(1, 2));
        EXPECT_FALSE(TryParseDate(QString::fromLatin1(text), parsed)) << text;
    }
}

TEST_F(KzDateUtilsTest, TryParseDateLeavesTheProgramSettingsAsTheyWere)
{
    // These settings use "/" and day-first order, while the text parsed below uses "." and
    // year-first order. A parser that switched the shared settings for its own patterns has to
    // restore them on success and on failure, hence the comparison after each call.
    KzFormatSettings custom;
    custom.dateSeparator = QStringLiteral("/");
    custom.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    custom.shortTimeFormat = QStringLiteral("HH:mm");
    KzFormatSettings::setCurrent(custom);

    QDateTime parsed;
    EXPECT_TRUE(TryParseDate(QStringLiteral("2010.8.25"), parsed));
    EXPECT_EQ(KzFormatSettings::current(), custom);
    EXPECT_FALSE(TryParseDate(QStringLiteral("not a date"), parsed));
    EXPECT_EQ(KzFormatSettings::current(), custom);
}

TEST_F(KzDateUtilsTest, TwoDigitYearsFollowTheCenturyWindow)
{
    // The window starts 50 years before the current year and spans 100 years. In 2026 it covers
    // 1976 to 2075, so 75 becomes 2075 and 76 becomes 1976; in 2000 the edge lies between 49 and
    // 50. A year already written in full, such as 2010, passes through.
    const KzFormatSettings settings; // window of 50 years
    const struct
    {
        int year;
        int currentYear;
        int expected;
    } cases[] = {
        {10, 2026, 2010}, {75, 2026, 2075}, {76, 2026, 1976}, {0, 2026, 2000},
        {99, 2026, 1999}, {49, 2000, 2049}, {50, 2000, 1950}, {2010, 2026, 2010},
    };
    for (const auto &c : cases)
        EXPECT_EQ(settings.expandTwoDigitYear(c.year, c.currentYear), c.expected) << c.year << " in " << c.currentYear;
}

TEST_F(KzDateUtilsTest, ProgramSettingsWriteAndReadDates)
{
    const KzFormatSettings defaults = KzFormatSettings::current();
    EXPECT_EQ(defaults.dateSeparator, QStringLiteral("-"));
    EXPECT_EQ(defaults.dateToText(QDate(2010, 8, 5)), QStringLiteral("2010-08-05"));
    EXPECT_EQ(defaults.timeToText(QTime(7, 5, 9)), QStringLiteral("07:05:09"));
    // Reading accepts single digits although writing pads them to two.
    EXPECT_EQ(defaults.textToDate(QStringLiteral("2010-8-5")), QDate(2010, 8, 5));

    // Never installed as current: the methods use this object's own fields.
    KzFormatSettings dayFirst;
    dayFirst.dateSeparator = QStringLiteral(".");
    dayFirst.shortDateFormat = QStringLiteral("dd/MM/yyyy"); // "/" is the separator
    EXPECT_EQ(dayFirst.dateToText(QDate(2010, 8, 5)), QStringLiteral("05.08.2010"));
    EXPECT_EQ(dayFirst.textToDate(QStringLiteral("5.8.2010")), QDate(2010, 8, 5));
    // With a day-first format a year-first text is refused, not reordered.
    EXPECT_FALSE(dayFirst.textToDate(QStringLiteral("2010.8.5")).isValid());
}

TEST_F(KzDateUtilsTest, QuartersAndCompactText)
{
    // clang-format off
    const struct { QDate day; QDate start; QDate end; } cases[] = {
        {QDate(2010, 5, 15), QDate(2010, 4, 1), QDate(2010, 6, 30)},
        {QDate(2010, 1, 1), QDate(2010, 1, 1), QDate(2010, 3, 31)},
        {QDate(2012, 2, 29), QDate(2012, 1, 1), QDate(2012, 3, 31)},
        {QDate(2010, 9, 30), QDate(2010, 7, 1), QDate(2010, 9, 30)},
        {QDate(2010, 12, 31), QDate(2010, 10, 1), QDate(2010, 12, 31)},
    };
    // clang-format on
    for (const auto &c : cases) {
        // An afternoon time shows that the start drops the time of day and the end replaces it
        // with the last millisecond.
        const QDateTime at = kzWallClock(c.day, QTime(13, 45, 10));
        EXPECT_EQ(StartOfQuarter(at), kzWallClock(c.start, QTime(0, 0))) << c.day.toString().toStdString();
        EXPECT_EQ(EndOfQuarter(at), kzWallClock(c.end, QTime(23, 59, 59, 999))) << c.day.toString().toStdString();
    }
    EXPECT_EQ(DateToCompactText(QDate(2010, 8, 5)), QStringLiteral("20100805"));
    // The year is padded to four digits, which keeps the text eight characters long; the time of
    // day has no effect.
    EXPECT_EQ(DateToCompactText(kzWallClock(QDate(987, 12, 31), QTime(5, 0))), QStringLiteral("09871231"));
    EXPECT_EQ(DateToCompactText(QDate()), QString());
}
