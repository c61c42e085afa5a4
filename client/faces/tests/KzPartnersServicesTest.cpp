// The partners face's stand-in: what it answers before and after the program
// gives it pickers, which party window it opens, and what it does with a
// channel's last contact date.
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
    EXPECT_FALSE(standIn.SelectProvideContact({}).Chosen);
    EXPECT_FALSE(standIn.SelectChannelContact(request).Chosen);
    standIn.UpdateChannel_LastTime(QStringLiteral("H-1"));
    EXPECT_EQ(standIn.calls,
              (QStringList{QStringLiteral("SelectProvide"), QStringLiteral("SelectChannel"),
                           QStringLiteral("SelectProvideContact "), QStringLiteral("SelectChannelContact 甲渠道"),
                           QStringLiteral("UpdateChannel_LastTime H-1")}));
}

TEST_F(PartnersStandInTest, InstalledPickersAnswerForTheirKind)
{
    QList<KzPartnerKind> listKinds;
    standIn.listPicker = [&](KzPartnerKind kind, KzField *, KzField *) {
        listKinds << kind;
        return KzPartyChoice{QStringLiteral("ID"), QStringLiteral("名称")};
    };
    QList<KzPartnerKind> contactKinds;
    standIn.contactPicker = [&](KzPartnerKind kind, const KzPartyContactRequest &request) {
        contactKinds << kind;
        return KzPartyContactChoice{true, request.PartyName, QStringLiteral("张三")};
    };
    QStringList stamped;
    standIn.channelLastTime = [&](const QString &id) { stamped << id; };

    EXPECT_EQ(standIn.SelectChannel(nullptr, nullptr).Name, QStringLiteral("名称"));
    EXPECT_TRUE(standIn.SelectProvide(nullptr, nullptr).chosen());
    KzPartyContactRequest request;
    request.PartyName = QStringLiteral("乙");
    EXPECT_EQ(standIn.SelectProvideContact(request).PartyName, QStringLiteral("乙"));
    EXPECT_EQ(standIn.SelectChannelContact(request).Contact_Name, QStringLiteral("张三"));
    standIn.UpdateChannel_LastTime(QStringLiteral("H-2"));

    EXPECT_EQ(listKinds, (QList<KzPartnerKind>{KzPartnerKind::Channel, KzPartnerKind::Provide}));
    EXPECT_EQ(contactKinds, (QList<KzPartnerKind>{KzPartnerKind::Provide, KzPartnerKind::Channel}));
    EXPECT_EQ(stamped, QStringList{QStringLiteral("H-2")});
}

TEST_F(PartnersStandInTest, PartyWindowsOpenThroughTheirCommandsOnlyWhenTheUserHasThem)
{
    QList<int> shown{KzMainWindowServices::ChannelWindowCommand};
    QList<int> clicked;
    KzMainWindowServices::setCommandShown([&](int tag) { return shown.contains(tag); });
    KzMainWindowServices::setCommandClick([&](int tag) { clicked << tag; });

    standIn.ShowProvideByProvide_Name(QStringLiteral("甲供应商"));
    standIn.ShowChannelByChannel_Name(QStringLiteral("甲渠道"));
    EXPECT_EQ(clicked, QList<int>{KzMainWindowServices::ChannelWindowCommand});
    EXPECT_EQ(standIn.calls,
              (QStringList{QStringLiteral("ShowProvideByProvide_Name 甲供应商"),
                           QStringLiteral("ShowChannelByChannel_Name 甲渠道")}));
}

} // namespace
