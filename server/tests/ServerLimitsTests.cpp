/*
 * Turns lists of configuration names and values into KzServerLimits and compares the resulting
 * numbers; no server or database is started for it. Times are given in seconds and come out in
 * milliseconds, memory sizes are given in megabytes and come out in bytes. A value that cannot be
 * used makes fromConfig throw a message with the setting's name and the text as written, which
 * messageOf hands to the comparison.
 */
#include "server/KzServerLimits.h"
#include "server/tests/ServerTestDb.h"

#include <gtest/gtest.h>

TEST(ServerLimits, DefaultsFractionsAndBadValues)
{
    const KzServerLimits defaults = KzServerLimits::fromConfig(KzServerConfig::fromValues({}));
    EXPECT_EQ(defaults.preLoginBlockBytes, 65536);
    EXPECT_EQ(defaults.preLoginTimeoutMs, 120000);
    EXPECT_EQ(defaults.blockTimeoutMs, 60000);
    EXPECT_EQ(defaults.maxConnectionsPerAddress, 64);
    EXPECT_EQ(defaults.receiveMemoryBytes, qint64(512) << 20);

    // 0.25 s gives 250 ms, so the fraction has to be scaled before it becomes an integer; cutting
    // it first would give 0. The blanks in " 2 " are tolerated.
    const KzServerLimits set = KzServerLimits::fromConfig(KzServerConfig::fromValues({{"PreLoginBlockSize", "8192"},
                                                                                      {"PreLoginTimeout", "0.25"},
                                                                                      {"BlockTimeout", " 2 "},
                                                                                      {"MaxConnectionsPerAddress", "3"},
                                                                                      {"ReceiveMemoryMB", "64"}}));
    EXPECT_EQ(set.preLoginBlockBytes, 8192);
    EXPECT_EQ(set.preLoginTimeoutMs, 250);
    EXPECT_EQ(set.blockTimeoutMs, 2000);
    EXPECT_EQ(set.maxConnectionsPerAddress, 3);
    EXPECT_EQ(set.receiveMemoryBytes, qint64(64) << 20);

    // "inf" and "1e12" do read as floating-point numbers, but 1e12 s would be 1e15 ms, far more
    // than a 32-bit integer holds.
    for (const char *bad : {"0", "-1", "abc", "inf", "1e12"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(
            messageOf([&] {
                KzServerLimits::fromConfig(KzServerConfig::fromValues({{"BlockTimeout", QString::fromLatin1(bad)}}));
            }),
            QStringLiteral("配置项 BlockTimeout 的值“%1”不是有效的正数").arg(QString::fromLatin1(bad)));
    }
}

// One user's bounds: defaults that leave a small pool whole and keep one
// engine back from a larger one; settings as given.
TEST(ServerLimits, PerUserBounds)
{
    const KzServerLimits defaults = KzServerLimits::fromConfig(KzServerConfig::fromValues({}));
    EXPECT_EQ(defaults.receiveShareBytes(), qint64(256) << 20);
    EXPECT_EQ(defaults.maxWorkMs, 300000);
    EXPECT_EQ(defaults.lockWaitMs, 30000);
    struct Case
    {
        int poolSize;
        int engines;
        int units;
    };
    // The step lies between 3 and 4: both pool sizes give 3, the first as the whole pool and the
    // second with one engine held back.
    for (const Case c : {Case{1, 1, 1}, Case{2, 2, 2}, Case{3, 3, 3}, Case{4, 3, 3}, Case{10, 9, 9}}) {
        SCOPED_TRACE(c.poolSize);
        EXPECT_EQ(defaults.enginesPerUser(c.poolSize), c.engines);
        EXPECT_EQ(defaults.workUnitsPerUser(c.poolSize), c.units);
    }

    const KzServerLimits set = KzServerLimits::fromConfig(KzServerConfig::fromValues({{"ReceiveMemoryMB", "64"},
                                                                                      {"UserReceiveMemoryMB", "8"},
                                                                                      {"UserPoolShare", "2"},
                                                                                      {"UserWorkUnits", "1"},
                                                                                      {"MaxWorkTime", "0.5"},
                                                                                      {"LockWait", "2"}}));
    EXPECT_EQ(set.receiveShareBytes(), qint64(8) << 20);
    EXPECT_EQ(set.enginesPerUser(10), 2);
    EXPECT_EQ(set.workUnitsPerUser(10), 1);
    EXPECT_EQ(set.maxWorkMs, 500);
    EXPECT_EQ(set.lockWaitMs, 2000);
    // Without UserReceiveMemoryMB the share follows the total: half of 64 MB is 32 MB, as half of
    // the default 512 MB is 256 MB.
    EXPECT_EQ(KzServerLimits::fromConfig(KzServerConfig::fromValues({{"ReceiveMemoryMB", "64"}})).receiveShareBytes(),
              qint64(32) << 20);

    // A lock wait must end before the statement's 180 s.
    EXPECT_EQ(messageOf([] {
                  // 180 is a positive number, yet a wait as long as the statement's own limit is
                  // already refused.
                  KzServerLimits::fromConfig(KzServerConfig::fromValues({{"LockWait", "180"}}));
              }),
              QStringLiteral("配置项 LockWait 的值“180”不是有效的正数"));
}
