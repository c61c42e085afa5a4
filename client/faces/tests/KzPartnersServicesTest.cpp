// The partners face's stand-in: what it answers, and which party window it
// opens.
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPartnersServices.h"
#include "common/dataset/KzDataSet.h"

namespace {

class PartnersStandInTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The window test installs lambdas that capture its local lists by reference; left in
        // place, they would refer to destroyed objects in a later test.
        KzMainWindowServices::setCommandShown({});
        KzMainWindowServices::setCommandClick({});
    }

    KzPartnersServicesStandIn standIn;
};

TEST_F(PartnersStandInTest, WithoutPickersNothingIsChosenAndEachCallIsKept)
{
    KzPartyContactRequest request;
    request.PartyName = QStringLiteral("甲渠道");
    EXPECT_FALSE(standIn.SelectProvide(nullptr, nullptr).chosen());
    EXPECT_FALSE(standIn.SelectChannel(nullptr, nullptr).chosen());
    // An empty request has no party name, so its log entry below ends in the space that separates
    // the call from the name.
    EXPECT_FALSE(standIn.SelectProvideContact({}).Chosen);
    EXPECT_FALSE(standIn.SelectChannelContact(request).Chosen);
    standIn.UpdateChannel_LastTime(QStringLiteral("H-1"));
    EXPECT_EQ(standIn.calls,
              (QStringList{QStringLiteral("SelectProvide"), QStringLiteral("SelectChannel"),
                           QStringLiteral("SelectProvideContact "), QStringLiteral("SelectChannelContact 甲渠道"),
                           QStringLiteral("UpdateChannel_LastTime H-1")}));
}

TEST_F(PartnersStandInTest, PartyWindowsOpenThroughTheirCommandsOnlyWhenTheUserHasThem)
{
    // Only the channel window's command counts as available to the user; the supplier window's
    // command is absent from the list.
    QList<int> shown{KzMainWindowServices::ChannelWindowCommand};
    QList<int> clicked;
    KzMainWindowServices::setCommandShown([&](int tag) { return shown.contains(tag); });
    KzMainWindowServices::setCommandClick([&](int tag) { clicked << tag; });

    standIn.ShowProvideByProvide_Name(QStringLiteral("甲供应商"));
    standIn.ShowChannelByChannel_Name(QStringLiteral("甲渠道"));
    // One click from two calls: the supplier's command is not shown, so it is never clicked, yet
    // the log below keeps both calls.
    EXPECT_EQ(clicked, QList<int>{KzMainWindowServices::ChannelWindowCommand});
    EXPECT_EQ(standIn.calls,
              (QStringList{QStringLiteral("ShowProvideByProvide_Name 甲供应商"),
                           QStringLiteral("ShowChannelByChannel_Name 甲渠道")}));
}

} // namespace
