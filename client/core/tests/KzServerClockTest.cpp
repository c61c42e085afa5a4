/*
 * Checks a clock that asks the server for its time through a function given by the caller, and
 * keeps the answer for later reads. The fetch functions here count their calls or throw, which
 * shows when the clock relies on its cache. Each test has its own clock, so the order of the tests
 * does not matter.
 */
#include <gtest/gtest.h>

#include "client/core/KzServerClock.h"
#include "common/types/KzError.h"

namespace {

// An answer before 2008 is returned but not kept, so three reads cost three fetches; the first day
// of 2008 is already kept and costs one.
TEST(ServerClock, FetchesOnlyWhenInvalidOrBefore2008)
{
    const struct
    {
        const char *name;
        QDateTime server;
        int fetchesForThreeReads;
    } cases[] = {
        {"set clock", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), 1},
        {"first day of 2008", QDateTime(QDate(2008, 1, 1), QTime(0, 0, 0)), 1},
        {"clock not set", QDateTime(QDate(2007, 12, 31), QTime(12, 0, 0)), 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KzServerClock clock;
        int fetches = 0;
        const auto fetch = [&] {
            ++fetches;
            return c.server;
        };
        for (int i = 0; i < 3; ++i) {
            const QDateTime t = clock.read(fetch);
            EXPECT_GE(t, c.server);
            // The kept time may run on between fetch and read, so a span of five seconds is
            // accepted instead of equality.
            EXPECT_LT(t, c.server.addSecs(5));
        }
        EXPECT_EQ(fetches, c.fetchesForThreeReads);
        clock.invalidate();
        clock.read(fetch);
        EXPECT_EQ(fetches, c.fetchesForThreeReads + 1);
    }
}

TEST(ServerClock, AFailedFetchIsRetriedAtTheNextRead)
{
    KzServerClock clock;
    EXPECT_THROW(clock.read([]() -> QDateTime { throw KzError(QStringLiteral("断开")); }), KzError);
    EXPECT_FALSE(clock.valid());
    const QDateTime server(QDate(2020, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(clock.read([&] { return server; }).date(), server.date());
}

// The status bar reads the estimate: it never fetches, and an invalidated
// cache (the 30-second refresh, a failed fetch) still knows its offset.
TEST(ServerClock, TheEstimateNeverFetches)
{
    KzServerClock clock;
    // Before the first successful fetch there is no offset to reckon with, so the estimate is an
    // invalid QDateTime.
    EXPECT_FALSE(clock.estimate().isValid());
    const QDateTime server(QDate(2024, 5, 6), QTime(7, 8, 9));
    clock.read([&] { return server; });
    clock.invalidate();
    EXPECT_THROW(clock.read([]() -> QDateTime { throw KzError(QStringLiteral("断开")); }), KzError);
    const QDateTime estimate = clock.estimate();
    EXPECT_GE(estimate, server);
    EXPECT_LT(estimate, server.addSecs(5));
}

} // namespace
