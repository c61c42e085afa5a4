// KzClient as a user runs it with the channel window: a region, a channel
// filed under it with a market activity, found by keyword, then deleted:
// nothing of the channel is left, the region stays. On the embedded default
// and against an application server on PostgreSQL over TCP.
#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "ScriptedClientRun.h"

namespace {

class ChannelProgramRun : public ::testing::TestWithParam<ProgramPlace>
{
protected:
    ScriptedClientRun client;
};

TEST_P(ChannelProgramRun, AddsFilesAndDeletesAChannelThroughTheWindow)
{
    ProgramPlaceFolder place;
    if (!place.open(GetParam()))
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    const QStringList steps{QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
                            QStringLiteral("command 54"),
                            QStringLiteral("region-add 华北"),
                            QStringLiteral("region-add 华北"),
                            QStringLiteral("channel-add 北京经销商"),
                            QStringLiteral("channel-region 华北"),
                            QStringLiteral("market-add 春季促销"),
                            QStringLiteral("keyword 北京"),
                            QStringLiteral("channel-delete"),
                            QStringLiteral("quit")};
    const ProgramRun r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    ASSERT_GE(lines.size(), 10) << r.log.toStdString();
    EXPECT_EQ(lines.at(1), QStringLiteral("script: command 54 -> window TChannelManagerForm"));
    EXPECT_EQ(lines.at(2), QStringLiteral("script: region-add ok"));
    EXPECT_EQ(lines.at(3), QStringLiteral("script: region-add failed: 该渠道等级已经存在！"));
    EXPECT_TRUE(lines.at(4).startsWith(QStringLiteral("script: channel-add ok"))) << lines.at(4).toStdString();
    EXPECT_EQ(lines.mid(5),
              (QStringList{QStringLiteral("script: channel-region ok"), QStringLiteral("script: market-add ok"),
                           QStringLiteral("script: keyword -> 1 rows"), QStringLiteral("script: channel-delete ok"),
                           QStringLiteral("script: quit")}));
    TestMainDb &db = place.db();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Channel")), 0);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Channel_MarketActive")), 0);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Lookup where FieldName='ChannelRegion'")), 1);
}

INSTANTIATE_TEST_SUITE_P(Places, ChannelProgramRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
