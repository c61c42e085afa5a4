// The channel data module over both databases: its lists (the region's name
// computed), the deletion that keeps the channel's customers with the right
// class, the customer links and the regions.
#include "PartnersFixture.h"

#include "client/partners/ChannelManagerDM.h"

namespace {

const QString C1 = QStringLiteral("C1");
const QString C2 = QStringLiteral("C2");

class ChannelDataTest : public PartnersFixture
{
protected:
    void SetUp() override
    {
        PartnersFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        region(QStringLiteral("R-TOP"), QStringLiteral("1"), QStringLiteral("华东"));
        region(QStringLiteral("R-SUB"), QStringLiteral("R-TOP"), QStringLiteral("上海"));
        addChannel(C1, QStringLiteral("渠道一"), QStringLiteral("R-SUB"));
        addChannel(C2, QStringLiteral("渠道二"));
        for (const char *c : {"K1", "K2"})
            kzInsertRow(db(), QStringLiteral("Customers"),
                        {{QStringLiteral("Cust_ID"), QString::fromLatin1(c)},
                         {QStringLiteral("Cust_Name"), QStringLiteral("客户") + QString::fromLatin1(c)},
                         {QStringLiteral("User_ID"), me()},
                         {QStringLiteral("Cust_Class"), 0}});
        channels()->GetChannelList(1, {}, {});
        ASSERT_TRUE(channels()->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), C1));
    }

    static TChannelManagerDMForm *channels() { return TChannelManagerDMForm::Instance(); }

    void region(const QString &id, const QString &parent, const QString &name)
    {
        kzInsertRow(db(), QStringLiteral("Lookup"),
                    {{QStringLiteral("Lookup_ID"), id},
                     {QStringLiteral("FieldName"), QStringLiteral("ChannelRegion")},
                     {QStringLiteral("FieldValue"), parent},
                     {QStringLiteral("Entry"), name}});
    }
    void addChannel(const QString &id, const QString &name, const QString &regionId = QString())
    {
        KzTestRow row = {{QStringLiteral("Channel_ID"), id},
                         {QStringLiteral("User_ID"), me()},
                         {QStringLiteral("Channel_Name"), name}};
        if (!regionId.isEmpty())
            row << qMakePair(QStringLiteral("Channel_RegionID"), QVariant(regionId));
        kzInsertRow(db(), QStringLiteral("Channel"), row);
    }
    void link(const QString &channel, const QString &cust)
    {
        kzInsertRow(db(), QStringLiteral("Channel_CustList"),
                    {{QStringLiteral("Channel_CustList_ID"), QStringLiteral("L-") + channel + cust},
                     {QStringLiteral("Channel_ID"), channel},
                     {QStringLiteral("Cust_ID"), cust}});
        db().exec(QStringLiteral("update Customers set Cust_Class=1 where Cust_ID=%1").arg(db().p(1)), {cust});
    }
    qint64 classOf(const QString &cust)
    {
        return count(QStringLiteral("select Cust_Class from Customers where Cust_ID=%1").arg(db().p(1)), {cust});
    }
    qint64 links(const QString &cust)
    {
        return count(QStringLiteral("select count(*) from Channel_CustList where Cust_ID=%1").arg(db().p(1)), {cust});
    }
};

TEST_P(ChannelDataTest, TheListShowsTheRegionsNameAndTheKeywordIsTakenLiterally)
{
    EXPECT_EQ(kzFieldText(channels()->ChannelDataSet, QStringLiteral("Channel_Region")), QStringLiteral("上海"));
    db().exec(QStringLiteral("update Channel set Channel_Memo='100%' where Channel_ID='C2'"));
    const struct
    {
        const char *keyword;
        QStringList keys;
    } cases[] = {
        // % and _ are wildcards, a quote matches itself.
        {" 渠道 ", {C1, C2}}, {"渠道一", {C1}}, {"100%", {C2}}, {"渠道_", {C1, C2}}, {"'", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        channels()->GetChannelList(3, {}, {QString::fromUtf8(c.keyword)});
        EXPECT_EQ(keysOf(channels()->ChannelDataSet, QStringLiteral("Channel_ID")), c.keys);
    }
    channels()->GetChannelListByRegion(QStringLiteral("R-SUB"));
    EXPECT_EQ(keysOf(channels()->ChannelDataSet, QStringLiteral("Channel_ID")), QStringList{C1});
}

TEST_P(ChannelDataTest, DeletingKeepsTheCustomersAndMarksOnlyThoseNoOtherChannelHolds)
{
    link(C1, QStringLiteral("K1"));
    link(C1, QStringLiteral("K2"));
    link(C2, QStringLiteral("K2"));
    kzInsertRow(db(), QStringLiteral("Contact"),
                {{QStringLiteral("Contact_ID"), QStringLiteral("CT1")}, {QStringLiteral("Cust_ID"), C1}});
    kzInsertRow(db(), QStringLiteral("Sale_Order"),
                {{QStringLiteral("Sale_Order_ID"), QStringLiteral("SO1")},
                 {QStringLiteral("Cust_ID"), C1},
                 {QStringLiteral("Sale_Order_Review"), 0}});
    EXPECT_EQ(errorOf([] { channels()->DeleteChannel(); }).toStdString(), "");
    EXPECT_EQ(count(QStringLiteral("select count(*) from Channel where Channel_ID='C1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contact where Cust_ID='C1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Sale_Order where Cust_ID='C1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_ID in ('K1', 'K2')")), 2);
    EXPECT_EQ(classOf(QStringLiteral("K1")), 0);
    EXPECT_EQ(classOf(QStringLiteral("K2")), 1);
    EXPECT_EQ(links(QStringLiteral("K2")), 1);
    EXPECT_EQ(keysOf(channels()->ChannelDataSet, QStringLiteral("Channel_ID")), QStringList{C2});
    EXPECT_EQ(channels()->ChannelDataSet.ChangeCount(), 0);
}

TEST_P(ChannelDataTest, AnOrderReviewedMeanwhileKeepsTheChannel)
{
    link(C1, QStringLiteral("K1"));
    kzInsertRow(db(), QStringLiteral("Sale_Order"),
                {{QStringLiteral("Sale_Order_ID"), QStringLiteral("SO1")},
                 {QStringLiteral("Cust_ID"), C1},
                 {QStringLiteral("Sale_Order_Review"), 0}});
    // Another session reviews the order after the list was read.
    db().exec(QStringLiteral("update Sale_Order set Sale_Order_Review=1"));
    EXPECT_EQ(errorOf([] { channels()->DeleteChannel(); }).toStdString(),
              "该渠道有已审核的订单、退货单或合同，不能删除！");
    EXPECT_EQ(count(QStringLiteral("select count(*) from Channel where Channel_ID='C1'")), 1);
    EXPECT_EQ(classOf(QStringLiteral("K1")), 1);
    EXPECT_EQ(kzFieldText(channels()->ChannelDataSet, QStringLiteral("Channel_ID")), C1);
    EXPECT_EQ(channels()->ChannelDataSet.ChangeCount(), 0);
}

TEST_P(ChannelDataTest, CustomersJoinOnceAndLeaveWithTheRightClass)
{
    QString pick = QStringLiteral("K1");
    channels()->PickCustomer = [&pick] { return pick; };
    channels()->SelectCustomer();
    channels()->SelectCustomer(); // twice: one link
    EXPECT_EQ(links(QStringLiteral("K1")), 1);
    EXPECT_EQ(classOf(QStringLiteral("K1")), 1);
    // The same customer joins a second channel.
    ASSERT_TRUE(channels()->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), C2));
    channels()->SelectCustomer();
    EXPECT_EQ(links(QStringLiteral("K1")), 2);
    // Leaving one of two keeps the class; leaving the last clears it.
    channels()->LoadTab(ctsCustomer, C2);
    ASSERT_EQ(channels()->CustomerDataSet.RecordCount(), 1);
    channels()->DeleteCustomer();
    EXPECT_EQ(links(QStringLiteral("K1")), 1);
    EXPECT_EQ(classOf(QStringLiteral("K1")), 1);
    EXPECT_EQ(channels()->CustomerDataSet.RecordCount(), 0);
    channels()->LoadTab(ctsCustomer, C1);
    channels()->DeleteCustomer();
    EXPECT_EQ(links(QStringLiteral("K1")), 0);
    EXPECT_EQ(classOf(QStringLiteral("K1")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_ID='K1'")), 1);
}

TEST_P(ChannelDataTest, RegionNamesAreTrimmedAndCheckedWholeUnderTheirParent)
{
    const struct
    {
        const char *name;
        const char *parent;
        const char *error; // "" when added
    } cases[] = {
        {" 华南 ", "1", ""},
        {"华东", "1", "该渠道等级已经存在！"},
        {" 上海 ", "R-TOP", "该渠道等级已经存在！"},
        {"上海", "1", ""},    // the same name under another parent
        {"上%", "R-TOP", ""}, // % is a plain character, not a pattern
        {"   ", "1", "渠道等级名称不能为空！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString error =
            errorOf([&c] { channels()->AddRegion(QString::fromLatin1(c.parent), QString::fromUtf8(c.name)); });
        EXPECT_EQ(error.toStdString(), std::string(c.error));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lookup where FieldName='ChannelRegion' and Entry='华南'")), 1);
}

TEST_P(ChannelDataTest, ARegionWithAChannelBelowStaysAndAnEmptyOneGoesWithItsSubRegions)
{
    channels()->InitData();
    channels()->GetChannelList(1, {}, {});
    EXPECT_EQ(errorOf([] { channels()->DeleteRegion(QStringLiteral("R-TOP")); }).toStdString(),
              "该渠道等级下还有渠道资料,不能删除!");
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lookup where FieldName='ChannelRegion'")), 2);
    // The channel moves out of every region; the tree of regions then goes.
    ASSERT_TRUE(channels()->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), C1));
    channels()->MoveChannelToRegion(QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Channel where Channel_RegionID is null")), 2);
    EXPECT_EQ(kzFieldText(channels()->ChannelDataSet, QStringLiteral("Channel_Region")), QString());
    EXPECT_EQ(errorOf([] { channels()->DeleteRegion(QStringLiteral("R-TOP")); }).toStdString(), "");
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lookup where FieldName='ChannelRegion'")), 0);
}

TEST_P(ChannelDataTest, AChannelFiledMeanwhileKeepsTheRegion)
{
    channels()->InitData();
    channels()->GetChannelList(1, {}, {});
    ASSERT_TRUE(channels()->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), C1));
    channels()->MoveChannelToRegion(QStringLiteral("1"));
    // The window's rows still show the regions empty; another session files
    // a channel under the sub-region before the deletion's unit.
    db().exec(QStringLiteral("update Channel set Channel_RegionID='R-SUB' where Channel_ID='C2'"));
    EXPECT_EQ(errorOf([] { channels()->DeleteRegion(QStringLiteral("R-TOP")); }).toStdString(),
              "该渠道等级下还有渠道资料,不能删除!");
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lookup where FieldName='ChannelRegion'")), 2);
}

KZ_PARTNERS_ROADS(ChannelDataTest);

} // namespace
