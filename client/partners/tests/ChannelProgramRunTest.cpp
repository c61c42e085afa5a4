// KzClient as a user runs it with the channel window: a region, a channel
// filed under it with two customers, a contact, an activity and a market
// activity, found by keyword, then deleted: nothing of the channel is left,
// the customers and the region stay, the customers no longer a channel's.
// On the embedded default and against an application server on PostgreSQL
// over TCP.
#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "ScriptedClientRun.h"

namespace {

// The test framework builds a new fixture for each case, so a run on one place shares no client
// with a run on the other.
class ChannelProgramRun : public ::testing::TestWithParam<ProgramPlace>
{
protected:
    ScriptedClientRun client;
};

TEST_P(ChannelProgramRun, AddsFilesAndDeletesAChannelThroughTheWindow)
{
    ProgramPlaceFolder place;
    // GTEST_SKIP leaves the test body at once, so nothing below runs without an open place.
    if (!place.open(GetParam()))
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    const QString picture = client.file(QStringLiteral("channel-contacts.png"));
    // The order matters: both customers exist before channel-customer names them, command 54 opens
    // the window before its own steps, and the region is there before channel-region asks for it.
    // Two steps are meant to fail: the second region-add 华北 and the customer 没有的客户, which no step
    // adds.
    const QStringList steps{QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
                            QStringLiteral("command 29"),
                            QStringLiteral("customer-add 远东机械"),
                            QStringLiteral("customer-add 华星贸易"),
                            QStringLiteral("command 54"),
                            QStringLiteral("region-add 华北"),
                            QStringLiteral("region-add 华北"),
                            QStringLiteral("channel-add 北京经销商"),
                            QStringLiteral("channel-region 华北"),
                            QStringLiteral("market-add 春季促销"),
                            QStringLiteral("channel-customer 远东机械"),
                            QStringLiteral("channel-customer 华星贸易"),
                            QStringLiteral("channel-customer 没有的客户"),
                            QStringLiteral("contact-add 王经理"),
                            QStringLiteral("grab ") + picture,
                            QStringLiteral("activity-add 首次拜访"),
                            QStringLiteral("keyword 北京"),
                            QStringLiteral("channel-delete"),
                            QStringLiteral("quit")};
    const ProgramRun r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    // The 19 steps answer with one line each, so a line's index is its step's index: the first
    // customer-add is step 2 and is checked at lines.at(2). This has to be an ASSERT, since at()
    // below would run past the end of a shorter list.
    ASSERT_GE(lines.size(), 19) << r.log.toStdString();
    // Only the start of the line is compared; what follows "ok" is left open.
    EXPECT_TRUE(lines.at(2).startsWith(QStringLiteral("script: customer-add ok"))) << lines.at(2).toStdString();
    EXPECT_TRUE(lines.at(3).startsWith(QStringLiteral("script: customer-add ok"))) << lines.at(3).toStdString();
    EXPECT_EQ(lines.at(4), QStringLiteral("script: command 54 -> window TChannelManagerForm"));
    EXPECT_EQ(lines.at(5), QStringLiteral("script: region-add ok"));
    EXPECT_EQ(lines.at(6), QStringLiteral("script: region-add failed: 该渠道等级已经存在！"));
    EXPECT_TRUE(lines.at(7).startsWith(QStringLiteral("script: channel-add ok"))) << lines.at(7).toStdString();
    EXPECT_EQ(lines.mid(8),
              (QStringList{QStringLiteral("script: channel-region ok"), QStringLiteral("script: market-add ok"),
                           QStringLiteral("script: channel-customer ok"), QStringLiteral("script: channel-customer ok"),
                           QStringLiteral("script: channel-customer failed: no customer 没有的客户"),
                           QStringLiteral("script: contact-add ok"), QStringLiteral("script: grab ") + picture,
                           QStringLiteral("script: activity-add ok"), QStringLiteral("script: keyword -> 1 rows"),
                           QStringLiteral("script: channel-delete ok"), QStringLiteral("script: quit")}));
    TestMainDb &db = place.db();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Channel")), 0);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Channel_MarketActive")), 0);
    // One row proves two things: the repeated region-add stored nothing, and deleting the channel
    // left its region.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Lookup where FieldName='ChannelRegion'")), 1);
    // These tables are counted whole, so a row left by anything else in the run would fail the
    // test too.
    for (const char *table : {"Channel_CustList", "Contact", "Cust_Active", "Cust_Active_List"})
        EXPECT_EQ(db.count(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table))), 0) << table;
    // Counted by name and class together: a customer that was deleted, or that kept another
    // Cust_Class, would bring the count below 2.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_Class=0 and Cust_Name in ('远东机械', "
                                      "'华星贸易')")),
              2);
}

INSTANTIATE_TEST_SUITE_P(Places, ChannelProgramRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
