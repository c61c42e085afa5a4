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

    for (const char *bad : {"0", "-1", "abc", "inf", "1e12"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(
            messageOf([&] {
                KzServerLimits::fromConfig(KzServerConfig::fromValues({{"BlockTimeout", QString::fromLatin1(bad)}}));
            }),
            QStringLiteral("配置项 BlockTimeout 的值“%1”不是有效的正数").arg(QString::fromLatin1(bad)));
    }
}
