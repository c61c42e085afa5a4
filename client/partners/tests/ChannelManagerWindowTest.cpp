// The channel window as the main window opens it: the party tree with the
// region branch (each region listing its own channels), the tab menus, the
// region commands and a channel moved between regions.
#include "PartnersFixture.h"

#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include "client/core/KzDataSource.h"
#include "client/core/KzRights.h"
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

// The contract classes govern the contract tab's columns; the messaging
// rights the list's short-message and mail commands.
TEST_P(ChannelManagerWindowTest, ContractClassesHideTheContractColumnsAndMessagingNeedsItsRights)
{
    const struct
    {
        const char *what;
        QList<QPair<QString, int>> bits;
        QStringList hidden;
        QStringList disabled;
    } cases[] = {
        {"every right", {}, {}, {}},
        {"no contract base or memo read right, no short messages",
         {{QStringLiteral("rcContractBase"), KzRightBits::New | KzRightBits::Edit},
          {QStringLiteral("rcContractMemo"), 0},
          {QStringLiteral("rcNoteSend"), 0}},
         {QStringLiteral("Contract_SerialNO"), QStringLiteral("Contract_Money"), QStringLiteral("Contract_Memo")},
         {QStringLiteral("SendNote")}},
        {"no contract detail or describing read right, no mail",
         {{QStringLiteral("rcContractDetail"), 0},
          {QStringLiteral("rcContractDescribing"), 0},
          {QStringLiteral("rcMail"), 0}},
         {QStringLiteral("Contract_TextCustom1"), QStringLiteral("Contract_DateCustom2"),
          QStringLiteral("Contract_Describing")},
         {QStringLiteral("SendMail"), QStringLiteral("SearchMail")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        kzLoginLimitedGroup(db(), *client, QStringLiteral("G-LIMITED"), c.bits);
        ASSERT_NE(open(), nullptr);
        window->ApplyRight();
        TKzGrid *contracts = window->DM->ContractGridView;
        ASSERT_NE(contracts, nullptr);
        QStringList hidden;
        for (const char *field : {"Contract_SerialNO", "Contract_Money", "Contract_TextCustom1", "Contract_DateCustom2",
                                  "Contract_Describing", "Contract_Memo"}) {
            KzGridColumn *column = contracts->columnByField(QString::fromLatin1(field));
            ASSERT_NE(column, nullptr) << field;
            if (!contracts->columnVisible(column->name))
                hidden << QString::fromLatin1(field);
        }
        EXPECT_EQ(hidden, c.hidden);
        QStringList disabled;
        for (const char *name : {"SendNote", "SendMail", "SearchMail"})
            if (!window->DM->Action(QString::fromLatin1(name))->isEnabled())
                disabled << QString::fromLatin1(name);
        EXPECT_EQ(disabled, c.disabled);
        window.reset();
    }
}

TEST_P(ChannelManagerWindowTest, TheContactMenuOffersTheCommunicationCommands)
{
    kzInsertRow(db(), QStringLiteral("Contact"),
                {{QStringLiteral("Contact_ID"), QStringLiteral("T-1")},
                 {QStringLiteral("Cust_ID"), QStringLiteral("CH-1")},
                 {QStringLiteral("Contact_Name"), QStringLiteral("张经理")},
                 {QStringLiteral("Contact_Mail"), QStringLiteral("zhang@example.cn")}});
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(window->DM->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), QStringLiteral("CH-1")));
    window->Tabs->showTab(QStringLiteral("TabDetailContact"));
    window->DM->LoadTab(ctsContact, QStringLiteral("CH-1"));
    window->Menus->PrepareMenu(ctsContact);
    for (const char *name : {"ToPhone", "Contact_QQ", "Contact_MSN", "SendNote_1", "SendMail_1", "SearchMail_1",
                             "AddSchedulerEvent_1", "AddSchedulerEvent_2"})
        EXPECT_TRUE(window->DM->Action(QString::fromLatin1(name))->isEnabled()) << name;
    QMenu *menu = window->Menus->Menu(ctsContact);
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (QAction *item : menu->actions())
        if (!item->isSeparator())
            captions << item->text();
    for (const char *caption :
         {"拨打电话", "打开QQ", "打开MSN", "发送短信", "发送邮件", "查看邮件", "添加日程安排", "添加生日提醒"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
    kzGrabWidget(window.get(), QStringLiteral("channel-window-contacts"));
    menu->popup(window->mapToGlobal(QPoint(400, 500)));
    kzGrabWidget(menu, QStringLiteral("channel-contact-menu"));
    menu->hide();
}

KZ_PARTNERS_ROADS(ChannelManagerWindowTest);

} // namespace
