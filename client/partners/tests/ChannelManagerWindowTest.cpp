// The channel window as the main window opens it: the party tree with the
// region branch (each region listing its own channels), the tab menus, the
// region commands and a channel moved between regions.
#include "PartnersFixture.h"

#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include "client/core/KzDataSource.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzScriptSteps.h"
#include "client/partners/ChannelEdit.h"
#include "client/partners/ChannelManager.h"
#include "client/partners/PartnersModule.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/types/KzError.h"

namespace {

class ChannelManagerWindowTest : public PartnersFixture
{
protected:
    void SetUp() override
    {
        PartnersFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        kzFormRegistry().clear();
        kzScriptSteps().removeModule(QStringLiteral("partners"));
        kzRegisterPartnersModule();
        const QDateTime today10(today(), QTime(10, 0));
        for (const auto &[id, parent, name] :
             {std::tuple{"R-1", "1", "华东"}, std::tuple{"R-2", "R-1", "上海"}, std::tuple{"R-3", "1", "华南"}})
            kzInsertRow(db(), QStringLiteral("Lookup"),
                        {{QStringLiteral("Lookup_ID"), QString::fromLatin1(id)},
                         {QStringLiteral("FieldName"), QStringLiteral("ChannelRegion")},
                         {QStringLiteral("FieldValue"), QString::fromLatin1(parent)},
                         {QStringLiteral("Entry"), QString::fromUtf8(name)}});
        for (const auto &[id, name, region] :
             {std::tuple{"CH-1", "上海经销商", "R-2"}, std::tuple{"CH-2", "杭州代理", "R-1"},
              std::tuple{"CH-3", "广州批发", ""}})
            kzInsertRow(
                db(), QStringLiteral("Channel"),
                {{QStringLiteral("Channel_ID"), QString::fromLatin1(id)},
                 {QStringLiteral("User_ID"), me()},
                 {QStringLiteral("Channel_Name"), QString::fromUtf8(name)},
                 {QStringLiteral("Channel_NextTime"), today10},
                 {QStringLiteral("Channel_RegionID"), *region ? QVariant(QString::fromLatin1(region)) : QVariant()}});
    }
    void TearDown() override
    {
        window.reset();
        kzScriptSteps().removeModule(QStringLiteral("partners"));
        kzFormRegistry().clear();
    }

    TChannelManagerForm *open()
    {
        const KzFormEntry *entry = kzFormRegistry().find(QStringLiteral("TChannelManagerForm"));
        if (!entry || entry->kind != KzFormKind::Window)
            return nullptr;
        window.reset(dynamic_cast<TChannelManagerForm *>(entry->create(nullptr)));
        window->resize(1280, 800);
        window->show();
        return window.get();
    }
    QTreeWidgetItem *node(const QString &caption)
    {
        const auto found = window->KzTreeView1->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    QStringList listed() { return keysOf(window->DM->ChannelDataSet, QStringLiteral("Channel_ID")); }

    std::unique_ptr<TChannelManagerForm> window;
};

TEST_P(ChannelManagerWindowTest, OpensOnTodaysContactsAndEachRegionListsItsOwnChannels)
{
    ASSERT_NE(open(), nullptr);
    ASSERT_NE(window->KzTreeView1->currentItem(), nullptr);
    EXPECT_EQ(window->KzTreeView1->currentItem()->text(0), QStringLiteral("今天需联系渠道"));
    EXPECT_EQ(listed().size(), 3);
    EXPECT_EQ(window->Tabs->Views().size(), 13);

    QTreeWidgetItem *regions = node(QStringLiteral("渠道等级"));
    ASSERT_NE(regions, nullptr);
    regions->setExpanded(true);
    ASSERT_EQ(regions->childCount(), 2);
    EXPECT_EQ(regions->child(0)->text(0), QStringLiteral("华东"));
    window->KzTreeView1->setCurrentItem(regions->child(0));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("CH-2")});
    regions->child(0)->setExpanded(true);
    ASSERT_NE(node(QStringLiteral("上海")), nullptr);
    window->KzTreeView1->setCurrentItem(node(QStringLiteral("上海")));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("CH-1")});
    EXPECT_EQ(window->SelectedRegionID(), QStringLiteral("R-2"));
    QTest::qWait(200);
    kzGrabWidget(window.get(), QStringLiteral("channel-window"));
}

TEST_P(ChannelManagerWindowTest, RegionsAreAddedUnderTheSelectedNodeAndAChannelMovesAndLeaves)
{
    ASSERT_NE(open(), nullptr);
    QTreeWidgetItem *regions = node(QStringLiteral("渠道等级"));
    ASSERT_NE(regions, nullptr);
    regions->setExpanded(true);
    window->KzTreeView1->setCurrentItem(node(QStringLiteral("华南")));
    window->NewRegion(QStringLiteral(" 广州 "));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lookup where Entry='广州' and FieldValue='R-3'")), 1);
    ASSERT_NE(node(QStringLiteral("广州")), nullptr);

    window->KzTreeView1->setCurrentItem(node(QStringLiteral("全部渠道")));
    ASSERT_TRUE(window->DM->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), QStringLiteral("CH-3")));
    window->ChangeRegion(QStringLiteral("广州"));
    EXPECT_EQ(kzFieldText(window->DM->ChannelDataSet, QStringLiteral("Channel_Region")), QStringLiteral("广州"));
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Channel where Channel_ID='CH-3' and Channel_RegionID is not null")),
        1);
    window->ChangeRegion(QStringLiteral("全部"));
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Channel where Channel_ID='CH-3' and Channel_RegionID is null")), 1);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();
}

TEST_P(ChannelManagerWindowTest, TheMarketTabsMenuFollowsItsRowsAndARefusedTitleKeepsNothing)
{
    ASSERT_NE(open(), nullptr);
    window->Tabs->showTab(QStringLiteral("TabDetailMarketActive"));
    window->DM->LoadTab(ctsMarketActive, window->DM->CurrentPartyID());
    window->Menus->PrepareMenu(ctsMarketActive);
    EXPECT_TRUE(window->DM->Action(QStringLiteral("NewMarketActive"))->isEnabled());
    EXPECT_FALSE(window->DM->Action(QStringLiteral("EditMarketActive"))->isEnabled());
    // A blank title is refused; a titled one is stored.
    for (const QString &title : {QStringLiteral("   "), QStringLiteral("春季促销")}) {
        window->DM->MarketActiveDialog = [&title](TChannelManagerDMForm &dm) {
            dm.MarketActiveDataSet.FieldByName(QStringLiteral("Channel_MarketActive_Title")).setValue(title);
            TSetChannel_MarketActiveForm form;
            form.DataSource1->setDataSet(&dm.MarketActiveDataSet);
            try {
                form.DoAction();
            } catch (const KzError &) {
            }
        };
        window->DM->NewMarketActive();
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from Channel_MarketActive")), 1);
    window->Menus->PrepareMenu(ctsMarketActive);
    EXPECT_TRUE(window->DM->Action(QStringLiteral("EditMarketActive"))->isEnabled());
}

KZ_PARTNERS_ROADS(ChannelManagerWindowTest);

} // namespace
