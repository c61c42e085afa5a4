/*
 * Checks that kzPinLocalTimeZone() gives TZ a value where it has none, without moving local time,
 * and leaves an existing value alone.
 */
#include "common/types/KzProcessSetup.h"

#include <QByteArray>
#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Puts TZ back as it was when the test started.
class SavedTz
{
public:
    // The value is copied because later changes to the environment may invalidate what getenv()
    // returned. m_set must stay declared before m_value, whose initialiser reads it.
    SavedTz() : m_set(std::getenv("TZ") != nullptr), m_value(m_set ? std::getenv("TZ") : "") {}
    ~SavedTz()
    {
        if (m_set)
            ::setenv("TZ", m_value.constData(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    bool m_set;
    QByteArray m_value;
};

} // namespace

TEST(ProcessSetup, UnsetZoneIsPinnedToTheSystemZone)
{
    const SavedTz saved;
    ::unsetenv("TZ");
    ::tzset();
    // Read before the pin, in both halves of the year, so that a wrong daylight saving offset
    // shows as well.
    const QDateTime summer(QDate(2024, 7, 1), QTime(12, 0));
    const QDateTime winter(QDate(2024, 1, 1), QTime(12, 0));
    const qint64 summerUtc = summer.toSecsSinceEpoch();
    const qint64 winterUtc = winter.toSecsSinceEpoch();

    kzPinLocalTimeZone();
    ASSERT_NE(std::getenv("TZ"), nullptr);
    EXPECT_STREQ(std::getenv("TZ"), ":/etc/localtime");
    // The same zone as before, so local times mean the same instants.
    EXPECT_EQ(QDateTime(QDate(2024, 7, 1), QTime(12, 0)).toSecsSinceEpoch(), summerUtc);
    EXPECT_EQ(QDateTime(QDate(2024, 1, 1), QTime(12, 0)).toSecsSinceEpoch(), winterUtc);
}

TEST(ProcessSetup, ZoneChosenByTheUserIsKept)
{
    const SavedTz saved;
    // An empty TZ counts as set, so it has to be kept too.
    for (const char *zone : {"Asia/Shanghai", "UTC", ""}) {
        ::setenv("TZ", zone, 1);
        kzPinLocalTimeZone();
        EXPECT_STREQ(std::getenv("TZ"), zone);
    }
}
