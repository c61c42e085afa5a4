// The channel window as the main window opens it: the party tree with the
// region branch (each region listing its own channels), the tab menus, the
// region commands and a channel moved between regions.
#include "ModalDialogs.h"
#include "PartyWindowFixture.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "client/core/KzDataSource.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzFieldGroupRights.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzScriptSteps.h"
#include "client/partners/ChannelEdit.h"
#include "client/partners/ChannelManager.h"
#include "client/partners/PartnersCommandNames.h"
#include "client/partners/PartnersDialogs.h"
#include "client/partners/PartnersModule.h"
#include "client/partners/SetChannelChangeRegion.h"
#include "client/partners/SetChannelRegion.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/types/KzError.h"

namespace {

// Works the channel window through its tree, tabs, menus, command actions and dialogs, over
// regions and channels seeded in SetUp. The rows are in the tables before open() builds the
// window; a test that changes them by SQL later has to reload the list to see it. Commands that
// show a modal dialog do not return until it closes, so the handler that fills in and closes the
// dialog is registered before the command is triggered. Errors and questions collect in messages,
// whose answer is set beforehand, and results are checked both in the window's data set and in the
// database.
class ChannelManagerWindowTest : public PartyWindowFixture<TChannelManagerForm>
{
protected:
    void SetUp() override
    {
        PartyWindowFixture::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so this one
        // has to stop by itself before it touches the database.
        if (HasFatalFailure() || IsSkipped())
            return;
        // All three channels are due today, which puts them on the list the window opens with.
        const QDateTime today10(today(), QTime(10, 0));
        // FieldValue holds the parent's key, "1" standing for the top level: R-1 华东 and R-3 华南 are
        // top regions, and R-2 上海 lies under R-1.
        for (const auto &[id, parent, name] :
             {std::tuple{"R-1", "1", "华东"}, std::tuple{"R-2", "R-1", "上海"}, std::tuple{"R-3", "1", "华南"}})
            kzInsertRow(db(), QStringLiteral("Lookup"),
                        {{QStringLiteral("Lookup_ID"), QString::fromLatin1(id)},
                         {QStringLiteral("FieldName"), QStringLiteral("ChannelRegion")},
                         {QStringLiteral("FieldValue"), QString::fromLatin1(parent)},
                         {QStringLiteral("Entry"), QString::fromUtf8(name)}});
        // One channel in a nested region, one in a top region and one in none. The empty region
        // text of CH-3 is stored as null, which is what the queries for a channel without a region
        // test for.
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
    // The keys of the list as loaded in the window, in its order, not those of the table.
    QStringList listed() { return keysOf(window->DM->ChannelDataSet, QStringLiteral("Channel_ID")); }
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
    // Three regions are stored but only two are direct children; 上海 appears below 华东.
    ASSERT_EQ(regions->childCount(), 2);
    EXPECT_EQ(regions->child(0)->text(0), QStringLiteral("华东"));
    window->KzTreeView1->setCurrentItem(regions->child(0));
    // CH-1 lies in 上海, a region under 华东, and is not listed here: a region shows its own channels
    // without those of its subregions.
    EXPECT_EQ(listed(), QStringList{QStringLiteral("CH-2")});
    regions->child(0)->setExpanded(true);
    ASSERT_NE(node(QStringLiteral("上海")), nullptr);
    window->KzTreeView1->setCurrentItem(node(QStringLiteral("上海")));
    EXPECT_EQ(listed(), QStringList{QStringLiteral("CH-1")});
    // The node gives the region's key and not its caption, so regions of the same name stay apart.
    EXPECT_EQ(window->SelectedRegionID(), QStringLiteral("R-2"));
    // Lets the event loop settle the window before the picture is taken.
    QTest::qWait(200);
    kzGrabWidget(window.get(), QStringLiteral("channel-window"));
}

// The region commands through their dialogs: a name typed into the region
// dialog is stored under the selected node (a taken one keeps the dialog
// open with its message), a rename changes the node, and the move dialog
// files a channel under a region and back under none.
TEST_P(ChannelManagerWindowTest, RegionsAreAddedAndRenamedInTheirDialogAndAChannelMovesAndLeaves)
{
    ASSERT_NE(open(), nullptr);
    QTreeWidgetItem *regions = node(QStringLiteral("渠道等级"));
    ASSERT_NE(regions, nullptr);
    regions->setExpanded(true);
    // The selected node becomes the parent of the new region, here R-3.
    window->KzTreeView1->setCurrentItem(node(QStringLiteral("华南")));
    // A name under the parent that another region there has is refused and
    // the dialog stays; then a new one is stored.
    kzInsertRow(db(), QStringLiteral("Lookup"),
                {{QStringLiteral("Lookup_ID"), QStringLiteral("R-4")},
                 {QStringLiteral("FieldName"), QStringLiteral("ChannelRegion")},
                 {QStringLiteral("FieldValue"), QStringLiteral("R-3")},
                 {QStringLiteral("Entry"), QStringLiteral("深圳")}});
    QStringList dialogTexts;
    // Stays false when the dialog never appears, so the check below also proves that the handler
    // ran.
    bool stayedOpen = false;
    // One showing of the dialog serves two attempts. Visibility is read straight after the first
    // click, because the second click succeeds and closes the dialog.
    const auto watch = whenModalShows<TSetChannelRegionForm>([&](TSetChannelRegionForm *form) {
        dialogTexts << form->windowTitle() << form->KzLabel1->text() << form->KzButton1->text()
                    << form->KzButton2->text();
        form->RegionEdit->setText(QStringLiteral("深圳"));
        form->KzButton1->click();
        stayedOpen = form->isVisible();
        // The blanks around the name are there to be trimmed: the query below matches '广州'
        // exactly.
        form->RegionEdit->setText(QStringLiteral(" 广州 "));
        form->KzButton1->click();
    });
    window->DM->Action(QString::fromLatin1(KzPartnersCommand::NewRegion))->trigger();
    EXPECT_EQ(dialogTexts,
              (QStringList{QStringLiteral("设置渠道等级"), QStringLiteral("等级名称"), QStringLiteral("确定(&O)"),
                           QStringLiteral("取消(&C)")}));
    EXPECT_TRUE(stayedOpen);
    // Exactly one error, from the first attempt; the accepted name adds none.
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("该渠道等级已经存在！")});
    // Emptied so that the check at the end of the test speaks only for the rename and the moves.
    messages.errors.clear();
    // R-3 in FieldValue shows that the region was filed under the node selected when the command
    // ran.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lookup where Entry='广州' and FieldValue='R-3'")), 1);
    // The tree has to show the new region without the window being opened again.
    ASSERT_NE(node(QStringLiteral("广州")), nullptr);

    // Renamed in the same dialog, which shows the region's name.
    window->KzTreeView1->setCurrentItem(node(QStringLiteral("广州")));
    QString shown;
    const auto rename = whenModalShows<TSetChannelRegionForm>([&](TSetChannelRegionForm *form) {
        shown = form->RegionEdit->text();
        form->RegionEdit->setText(QStringLiteral("广州市"));
        form->KzButton1->click();
    });
    window->DM->Action(QString::fromLatin1(KzPartnersCommand::EditRegion))->trigger();
    EXPECT_EQ(shown, QStringLiteral("广州"));
    EXPECT_NE(node(QStringLiteral("广州市")), nullptr);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lookup where Entry='广州市' and FieldValue='R-3'")), 1);

    // CH-3 belongs to no region, so it is looked up in the list of all channels; the move acts on
    // the list's current row.
    window->KzTreeView1->setCurrentItem(node(QStringLiteral("全部渠道")));
    ASSERT_TRUE(window->DM->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), QStringLiteral("CH-3")));
    // Moves the current channel by way of the real button: the handler picks the target in the
    // dialog's tree and confirms, and click() returns once the dialog has closed.
    const auto move = [&](const QString &target) {
        const auto act = whenModalShows<TSetChannelChangeRegionForm>([&](TSetChannelChangeRegionForm *form) {
            // The search is recursive because the target may lie deep in the tree, as 广州市 does
            // under 华南. Taking the first match is enough here, since the names in this test are
            // unique.
            const auto found = form->KzTreeView1->findItems(target, Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_FALSE(found.isEmpty());
            form->KzTreeView1->setCurrentItem(found.first());
            form->Button_OK->click();
        });
        // The button's state follows the row change through the event loop, and click() on a
        // disabled button does nothing, so the dialog would never show.
        QTest::qWait(20);
        window->findChild<QToolButton *>(QStringLiteral("Button_ChangeRegion"))->click();
    };
    move(QStringLiteral("广州市"));
    EXPECT_EQ(kzFieldText(window->DM->ChannelDataSet, QStringLiteral("Channel_Region")), QStringLiteral("广州市"));
    // The region was created by the dialog and its key is not known here, so the query only asks
    // that one is set; the line above checks that it is the right one.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Channel where Channel_ID='CH-3' and Channel_RegionID is not null")),
        1);
    // 全部 is the root of the dialog's tree; choosing it takes the channel out of its region and
    // stores null.
    move(QStringLiteral("全部"));
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Channel where Channel_ID='CH-3' and Channel_RegionID is null")), 1);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();
}

// Two regions of one name under different parents: the move dialog shows
// both under their parents, opens on the channel's own one, and files the
// channel under the one chosen, by its key.
// 删除渠道等级 on the region branch itself deletes every region, after the
// question, when no channel is filed under any of them; the branch stays.
TEST_P(ChannelManagerWindowTest, DeletingOnTheRegionBranchDeletesEveryRegionOnceNoneHoldsAChannel)
{
    ASSERT_NE(open(), nullptr);
    QTreeWidgetItem *regions = node(QStringLiteral("渠道等级"));
    ASSERT_NE(regions, nullptr);
    regions->setExpanded(true);
    window->KzTreeView1->setCurrentItem(regions);
    // Counts the regions of all levels, nested ones included.
    const auto stored = [this] {
        return count(QStringLiteral("select count(*) from Lookup where FieldName='ChannelRegion'"));
    };
    // CH-1 stands in 上海 under 华东: refused before the question.
    messages.answer = KzClientMessages::Yes;
    window->DM->Action(QString::fromLatin1(KzPartnersCommand::DeleteRegion))->trigger();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("该渠道等级下还有渠道资料,不能删除!")});
    EXPECT_TRUE(messages.questions.isEmpty());
    EXPECT_EQ(stored(), 3);
    messages.errors.clear();

    // With no channel in any region the refusal no longer applies, and the same command gets as
    // far as its question.
    db().exec(QStringLiteral("update Channel set Channel_RegionID=null"));
    messages.answer = KzClientMessages::No;
    window->DM->Action(QString::fromLatin1(KzPartnersCommand::DeleteRegion))->trigger();
    EXPECT_EQ(messages.questions, QStringList{QStringLiteral("确实要删除该渠道等级吗?")});
    EXPECT_EQ(stored(), 3);
    // Two and not three, as 上海 hangs below 华东. After a No neither the table nor the tree may have
    // changed.
    EXPECT_EQ(regions->childCount(), 2);

    messages.answer = KzClientMessages::Yes;
    window->DM->Action(QString::fromLatin1(KzPartnersCommand::DeleteRegion))->trigger();
    // The count falls from three to zero, so 上海 went along with the two top regions.
    EXPECT_EQ(stored(), 0);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();
    // The same item as before, not merely one with the same caption: the branch is emptied in
    // place and the pointer stays valid.
    ASSERT_EQ(node(QStringLiteral("渠道等级")), regions);
    EXPECT_EQ(regions->childCount(), 0);
}

// The channel's market tab carries the description after the dates and the
// remark hidden; the contact and change-log tabs carry their whole sets.
TEST_P(ChannelManagerWindowTest, TheMarketContactAndChangeLogTabsCarryTheirColumnsInOrder)
{
    ASSERT_NE(open(), nullptr);
    // Both lists are compared as sequences, so a column in the wrong place fails just as a missing
    // one does.
    const struct
    {
        const char *tab;
        QStringList shown;
        QStringList hidden;
    } tabs[] = {
        {"TabDetailMarketActive",
         {"Channel_MarketActive_Title", "Channel_MarketActive_Region", "Channel_MarketActive_Principal",
          "Channel_MarketActive_Effect", "Channel_MarketActive_StartDate", "Channel_MarketActive_EndDate",
          "Channel_MarketActive_Describing"},
         {"Channel_MarketActive_Memo"}},
        {"TabDetailMove",
         {"User_Name", "Old_User_Name", "Channel_Move_Date", "New_User_Name", "Channel_Move_Reason"},
         {}},
    };
    for (const auto &t : tabs) {
        SCOPED_TRACE(t.tab);
        TKzGrid *grid = window->Tabs->View(QString::fromLatin1(t.tab));
        ASSERT_NE(grid, nullptr);
        QStringList shown, hidden;
        // Walks the columns in display order and sorts each into shown or hidden by its
        // visibility. Field names are collected, because the column name used for the lookup is a
        // separate thing.
        for (const QString &name : grid->columnOrder()) {
            const KzGridColumn *column = grid->column(name);
            (grid->columnVisible(name) ? shown : hidden) << column->fieldName;
            // Hidden columns need a caption too.
            EXPECT_FALSE(column->caption.isEmpty()) << name.toStdString();
        }
        EXPECT_EQ(shown, t.shown);
        EXPECT_EQ(hidden, t.hidden);
    }
    // For the contact tab only the number of columns is checked, hidden ones included.
    EXPECT_EQ(window->Tabs->View(QStringLiteral("TabDetailContact"))->columnCount(), 22);
}

TEST_P(ChannelManagerWindowTest, TheMoveDialogFilesAChannelUnderTheChosenOfTwoRegionsOfOneName)
{
    // R-E1 lies under 华东 and R-E2 under 华南, both called 城区, so the name alone cannot tell which
    // one is meant.
    for (const auto &[id, parent] : {std::pair{"R-E1", "R-1"}, std::pair{"R-E2", "R-3"}})
        kzInsertRow(db(), QStringLiteral("Lookup"),
                    {{QStringLiteral("Lookup_ID"), QString::fromLatin1(id)},
                     {QStringLiteral("FieldName"), QStringLiteral("ChannelRegion")},
                     {QStringLiteral("FieldValue"), QString::fromLatin1(parent)},
                     {QStringLiteral("Entry"), QStringLiteral("城区")}});
    // Done before open(), so the list already loads CH-3 with R-E1.
    db().exec(QStringLiteral("update Channel set Channel_RegionID='R-E1' where Channel_ID='CH-3'"));
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(window->DM->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), QStringLiteral("CH-3")));
    QTest::qWait(20);
    // Filled inside the handler and checked after the command, when the dialog is gone.
    QStringList paths;
    QString openedOn;
    const auto act = whenModalShows<TSetChannelChangeRegionForm>([&](TSetChannelChangeRegionForm *form) {
        // Visits every node and climbs to the root, putting each parent in front: R-E2 gives 城区,
        // then 华南/城区, then 全部/华南/城区.
        for (QTreeWidgetItemIterator it(form->KzTreeView1); *it; ++it) {
            QStringList path;
            for (QTreeWidgetItem *n = *it; n; n = n->parent())
                path.prepend(n->text(0));
            paths << path.join(QLatin1Char('/'));
        }
        // Without a current item openedOn stays empty, and the comparison with R-E1 fails.
        if (QTreeWidgetItem *current = form->KzTreeView1->currentItem())
            openedOn = current->data(0, TSetChannelChangeRegionForm::RegionIDRole).toString();
        kzGrabWidget(form, QStringLiteral("channel-change-region"));
        // The one under 华南.
        QTreeWidgetItem *south = form->NodeOfRegion(QStringLiteral("R-E2"));
        ASSERT_NE(south, nullptr);
        form->KzTreeView1->setCurrentItem(south);
        form->Button_OK->click();
    });
    window->DM->Action(QString::fromLatin1(KzPartnersCommand::ChangeRegion))->trigger();
    // (The databases order Chinese names differently.)
    paths.sort();
    QStringList expected{QStringLiteral("全部"),           QStringLiteral("全部/华东"),
                         QStringLiteral("全部/华东/上海"), QStringLiteral("全部/华东/城区"),
                         QStringLiteral("全部/华南"),      QStringLiteral("全部/华南/城区")};
    // Sorted by the same string comparison as the collected paths, so the check covers which nodes
    // exist and under which parents, but not their order.
    expected.sort();
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(openedOn, QStringLiteral("R-E1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Channel where Channel_ID='CH-3' and Channel_RegionID='R-E2'")),
              1);
    // The list's current row takes over both the key and the name of the new region without a
    // reload.
    EXPECT_EQ(kzFieldText(window->DM->ChannelDataSet, QStringLiteral("Channel_RegionID")), QStringLiteral("R-E2"));
    EXPECT_EQ(kzFieldText(window->DM->ChannelDataSet, QStringLiteral("Channel_Region")), QStringLiteral("城区"));
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();

    // Nothing chosen (a channel under no region): the user is told, the
    // channel stays.
    db().exec(QStringLiteral("update Channel set Channel_RegionID=null where Channel_ID='CH-2'"));
    // The update above went past the window, so the list is loaded again before CH-2 is looked up.
    window->DM->GetChannelList(2, {}, {});
    ASSERT_TRUE(window->DM->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), QStringLiteral("CH-2")));
    QTest::qWait(20);
    bool stayed = false;
    const auto none = whenModalShows<TSetChannelChangeRegionForm>([&](TSetChannelChangeRegionForm *form) {
        // The dialog opens with nothing selected, and confirming must only raise the message.
        form->Button_OK->click();
        stayed = form->isVisible();
        // The command returns only when the dialog closes, so the handler has to cancel after it
        // has noted that the dialog stayed.
        form->Button_Cancel->click();
    });
    window->DM->Action(QString::fromLatin1(KzPartnersCommand::ChangeRegion))->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("请先选择渠道等级！")});
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Channel where Channel_ID='CH-2' and Channel_RegionID is null")), 1);
}

// The region name dialog as a user sees it.
TEST_P(ChannelManagerWindowTest, TheRegionDialogShowsItsTextsWhole)
{
    ASSERT_NE(open(), nullptr);
    // Created directly and not through a command, so it is not modal and needs no handler.
    std::unique_ptr<TSetChannelRegionForm> form(CreateForm<TSetChannelRegionForm>());
    form->RegionEdit->setText(QStringLiteral("华东"));
    const QImage image = kzGrabWidget(form.get(), QStringLiteral("channel-region-name"));
    // A control narrower than its size hint would cut its text.
    EXPECT_GE(form->KzButton1->width(), form->KzButton1->sizeHint().width());
    EXPECT_GE(form->KzLabel1->width(), form->KzLabel1->sizeHint().width());
    EXPECT_GE(image.width(), 240);
}

TEST_P(ChannelManagerWindowTest, TheMarketTabsMenuFollowsItsRowsAndARefusedTitleKeepsNothing)
{
    ASSERT_NE(open(), nullptr);
    window->Tabs->showTab(QStringLiteral("TabDetailMarketActive"));
    // The menu's state depends on the tab's rows, so the tab is loaded for the current channel
    // before PrepareMenu sets the actions.
    window->DM->LoadTab(ctsMarketActive, window->DM->CurrentPartyID());
    window->Menus->PrepareMenu(ctsMarketActive);
    // With no rows there is nothing to edit, so only the command for a new one is live.
    EXPECT_TRUE(window->DM->Action(QString::fromLatin1(KzPartnersCommand::NewMarketActive))->isEnabled());
    EXPECT_FALSE(window->DM->Action(QString::fromLatin1(KzPartnersCommand::EditMarketActive))->isEnabled());
    // A blank title is refused; a titled one is stored.
    for (const QString &title : {QStringLiteral("   "), QStringLiteral("春季促销")}) {
        // Answers the edit request that NewMarketActive raises further down: it writes the title
        // into the request's own rows and runs the form's commit over them. It lives for one pass
        // of the loop, so each title gets a fresh one.
        KzRequestPlay<KzChannelCampaignEditing> edit([&title](KzChannelCampaignEditing &editing) {
            editing.rows.FieldByName(QStringLiteral("Channel_MarketActive_Title")).setValue(title);
            TSetChannel_MarketActiveForm form;
            form.DataSource1->setDataSet(&editing.rows);
            // A refusal arrives as a KzError and is caught here, so it does not escape through
            // NewMarketActive and end the test; the row count after the loop shows that it
            // happened.
            try {
                form.DoAction();
            } catch (const KzError &) {
            }
        });
        window->DM->NewMarketActive();
    }
    // Two attempts, one row: the blank title left nothing behind.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Channel_MarketActive")), 1);
    // Prepared again, as the state read before was that of the empty tab.
    window->Menus->PrepareMenu(ctsMarketActive);
    EXPECT_TRUE(window->DM->Action(QString::fromLatin1(KzPartnersCommand::EditMarketActive))->isEnabled());
}

// The contract classes govern the contract tab's columns; the messaging
// rights the list's short-message and mail commands.
TEST_P(ChannelManagerWindowTest, ContractClassesHideTheContractColumnsAndMessagingNeedsItsRights)
{
    // Rights not named in bits stay granted, as the first case shows. In the second,
    // rcContractBase keeps New and Edit but loses reading, and that alone hides the number and the
    // amount; rcMail takes away both sending and searching mail.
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
         {QString::fromLatin1(KzPartnersCommand::SendNote)}},
        {"no contract detail or describing read right, no mail",
         {{QStringLiteral("rcContractDetail"), 0},
          {QStringLiteral("rcContractDescribing"), 0},
          {QStringLiteral("rcMail"), 0}},
         {QStringLiteral("Contract_TextCustom1"), QStringLiteral("Contract_DateCustom2"),
          QStringLiteral("Contract_Describing")},
         {QString::fromLatin1(KzPartnersCommand::SendMail), QString::fromLatin1(KzPartnersCommand::SearchMail)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The group and its rights are in place before the window is opened.
        kzLoginLimitedGroup(db(), *client, QStringLiteral("G-LIMITED"), c.bits);
        ASSERT_NE(open(), nullptr);
        window->ApplyRight();
        TKzGrid *contracts = window->DM->ContractGridView;
        ASSERT_NE(contracts, nullptr);
        // Collected in the order of the field list below, which the expected lists have to follow.
        QStringList hidden;
        for (const char *field : {"Contract_SerialNO", "Contract_Money", "Contract_TextCustom1", "Contract_DateCustom2",
                                  "Contract_Describing", "Contract_Memo"}) {
            KzGridColumn *column = contracts->columnByField(QString::fromLatin1(field));
            // A missing column is a failure of its own and must not pass for a hidden one.
            ASSERT_NE(column, nullptr) << field;
            if (!contracts->columnVisible(column->name))
                hidden << QString::fromLatin1(field);
        }
        EXPECT_EQ(hidden, c.hidden);
        // Same here: the order of the three commands below decides the order of the expected
        // names.
        QStringList disabled;
        for (const char *name :
             {KzPartnersCommand::SendNote, KzPartnersCommand::SendMail, KzPartnersCommand::SearchMail})
            if (!window->DM->Action(QString::fromLatin1(name))->isEnabled())
                disabled << QString::fromLatin1(name);
        EXPECT_EQ(disabled, c.disabled);
        // The next case needs a window opened under its own rights.
        window.reset();
    }
}

TEST_P(ChannelManagerWindowTest, TheContactMenuOffersTheCommunicationCommands)
{
    // Cust_ID carries the channel's key, which ties the contact to CH-1.
    kzInsertRow(db(), QStringLiteral("Contact"),
                {{QStringLiteral("Contact_ID"), QStringLiteral("T-1")},
                 {QStringLiteral("Cust_ID"), QStringLiteral("CH-1")},
                 {QStringLiteral("Contact_Name"), QStringLiteral("张经理")},
                 {QStringLiteral("Contact_Mail"), QStringLiteral("zhang@example.cn")}});
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(window->DM->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), QStringLiteral("CH-1")));
    window->Tabs->showTab(QStringLiteral("TabDetailContact"));
    // Loaded for CH-1 before the menu is prepared, so the commands are judged with a contact
    // present.
    window->DM->LoadTab(ctsContact, QStringLiteral("CH-1"));
    window->Menus->PrepareMenu(ctsContact);
    for (const char *name :
         {KzPartnersCommand::ToPhone, KzPartnersCommand::Contact_QQ, KzPartnersCommand::Contact_MSN,
          KzPartnersCommand::SendNote_1, KzPartnersCommand::SendMail_1, KzPartnersCommand::SearchMail_1,
          KzPartnersCommand::AddSchedulerEvent_1, KzPartnersCommand::AddSchedulerEvent_2})
        EXPECT_TRUE(window->DM->Action(QString::fromLatin1(name))->isEnabled()) << name;
    QMenu *menu = window->Menus->Menu(ctsContact);
    ASSERT_NE(menu, nullptr);
    // Captions are checked for presence only; the menu may hold more entries, in any order.
    QStringList captions;
    for (QAction *item : menu->actions())
        if (!item->isSeparator())
            captions << item->text();
    for (const char *caption :
         {"拨打电话", "打开QQ", "打开MSN", "发送短信", "发送邮件", "查看邮件", "添加日程安排", "添加生日提醒"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
    kzGrabWidget(window.get(), QStringLiteral("channel-window-contacts"));
    // popup() returns at once, where exec() would wait for a choice and never reach the grab.
    menu->popup(window->mapToGlobal(QPoint(400, 500)));
    kzGrabWidget(menu, QStringLiteral("channel-contact-menu"));
    menu->hide();
}

// As a new user meets it: the window opens on an empty list; 全部渠道 lists
// the channels and a row is chosen: 编辑渠道, 删除渠道 and 更改渠道等级 are
// live at once (the list's menu was never opened) and run.
TEST_P(ChannelManagerWindowTest, TheCommandStripFollowsEveryListLoadAndRowChange)
{
    // Without a next contact time no channel is due today, which makes the opening list empty.
    db().exec(QStringLiteral("update Channel set Channel_NextTime=null"));
    ASSERT_NE(open(), nullptr);
    QTest::qWait(20);
    ASSERT_TRUE(listed().isEmpty());
    // Buttons are found by object name, "Button_" followed by the command's name; the result is
    // null if there is none.
    const auto button = [this](const char *name) {
        return window->findChild<QToolButton *>(QStringLiteral("Button_") + QString::fromLatin1(name));
    };
    // The commands that need a current row. NewChannel is left out, since it does not depend on
    // one.
    const QStringList rowCommands{
        QString::fromLatin1(KzPartnersCommand::EditChannel),  QString::fromLatin1(KzPartnersCommand::DeleteChannel),
        QString::fromLatin1(KzPartnersCommand::ShareChannel), QString::fromLatin1(KzPartnersCommand::AssignChannel),
        QString::fromLatin1(KzPartnersCommand::ChangeRegion), QString::fromLatin1(KzPartnersCommand::BatchEdit)};
    // Reads the buttons themselves and not the actions behind them. A missing button counts as
    // disabled, so it makes the comparison with rowCommands fail.
    const auto enabled = [&] {
        QStringList on;
        for (const QString &name : rowCommands)
            if (QToolButton *b = button(qPrintable(name)); b && b->isEnabled())
                on << name;
        return on;
    };
    EXPECT_TRUE(enabled().isEmpty());
    window->KzTreeView1->setCurrentItem(node(QStringLiteral("全部渠道")));
    ASSERT_EQ(listed().size(), 3);
    ASSERT_TRUE(window->DM->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), QStringLiteral("CH-3")));
    // The strip is updated through the event loop, so it is given a moment before the buttons are
    // read.
    QTest::qWait(20);
    EXPECT_EQ(enabled(), rowCommands);
    EXPECT_TRUE(button(KzPartnersCommand::NewChannel)->isEnabled());

    // The delete button deletes the current channel.
    button(KzPartnersCommand::DeleteChannel)->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Channel where Channel_ID='CH-3'")), 0);
    EXPECT_EQ(listed().size(), 2);
    QTest::qWait(20);
    // Two channels remain and one of them is current, so the row commands stay live after the
    // deletion.
    EXPECT_EQ(enabled(), rowCommands);
    kzGrabWidget(window.get(), QStringLiteral("channel-window-all"));

    // No channel matches this text, so the search empties the list and the row commands have to go
    // off again.
    window->SearchEdit->setText(QStringLiteral("没有这个渠道"));
    QTest::keyClick(window->SearchEdit, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_TRUE(enabled().isEmpty());
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();
}

// The texts as the UI-text editor changes them: each caption reads its own
// key, whose default text is the one the program states; an edited key
// changes what the window shows.
TEST_P(ChannelManagerWindowTest, CaptionsReadTheirOwnKeys)
{
    struct Text
    {
        const char *key;
        const char *text;
        // A function and not a stored text, because it is called twice: once on the windows with
        // the default texts and once on those built after the edit.
        std::function<QString()> shown;
    };
    // Declared ahead of the table, whose functions capture them by reference and so read whichever
    // form is held at the time of the call.
    std::unique_ptr<TChannelEditForm> editor;
    std::unique_ptr<TSetChannelRegionForm> regionName;
    std::unique_ptr<TSetChannelChangeRegionForm> move;
    const auto command = [this](const char *name) { return window->DM->Action(QString::fromLatin1(name))->text(); };
    // Goes from the page's name to its index to the tab's caption, so the order of the tabs does
    // not matter.
    const auto tab = [this](const char *name) {
        return window->Tabs->tabText(window->Tabs->indexOf(window->Tabs->Page(QString::fromLatin1(name))));
    };
    const QList<Text> texts = {
        {"ChannelManagerForm_Search", "查询",
         [this] { return window->findChild<QPushButton *>(QStringLiteral("SearchButton"))->text(); }},
        {"ChannelManagerForm_ShareChannel", "共享渠道", [&] { return command(KzPartnersCommand::ShareChannel); }},
        {"ChannelManagerForm_ChannelGroup", "设置我的分组",
         [&] { return command(KzPartnersCommand::SetChannelGroup); }},
        {"ChannelManagerForm_QuoteConvertSale", "生成销售单", [&] { return command(KzPartnersCommand::ConvertSale); }},
        {"ChannelManagerForm_ConvertContract", "生成合同", [&] { return command(KzPartnersCommand::ConvertContract); }},
        {"ChannelManagerForm_TabDetail_Sale", "销售记录", [&] { return tab("TabDetailSale"); }},
        {"ChannelManagerForm_TabDetail_Consignment", "发货记录", [&] { return tab("TabDetailConsignment"); }},
        {"ChannelEditForm_Caption", "编辑渠道信息", [&] { return editor->windowTitle(); }},
        {"ChannelEditForm_OK", "确定(&O)", [&] { return editor->KzButton1->text(); }},
        {"ChannelEditForm_Cancel", "取消(&C)", [&] { return editor->KzButton2->text(); }},
        {"SetChannelRegionForm_Button1", "确定(&O)", [&] { return regionName->KzButton1->text(); }},
        {"SetChannelRegionForm_Button2", "取消(&C)", [&] { return regionName->KzButton2->text(); }},
        {"SetChannelChangeRegionForm_OK", "确定(&O)", [&] { return move->Button_OK->text(); }},
        {"SetChannelChangeRegionForm_Cancel", "取消(&C)", [&] { return move->Button_Cancel->text(); }},
    };
    // Builds all four windows; used before and after the edit, so both rounds read their captions
    // from newly created ones.
    const auto openAll = [&] {
        ASSERT_NE(open(), nullptr);
        editor.reset(CreateForm<TChannelEditForm>());
        editor->InitUI();
        regionName.reset(CreateForm<TSetChannelRegionForm>());
        move.reset(CreateForm<TSetChannelChangeRegionForm>());
    };
    openAll();
    QStringList keys;
    for (const Text &t : texts) {
        const QString key = QString::fromLatin1(t.key);
        // Quoted for the SQL list that the update below puts together.
        keys << QStringLiteral("'%1'").arg(key);
        // Two checks for each key: the default the program states, and the caption the window
        // shows while nothing is edited.
        EXPECT_EQ(kzDefaultUiText(key), QString::fromUtf8(t.text)) << t.key;
        EXPECT_EQ(t.shown(), QString::fromUtf8(t.text)) << t.key;
    }
    // For these two keys only the default text is checked, not a caption in the window.
    EXPECT_EQ(kzDefaultUiText(QStringLiteral("ChannelManagerForm_ViewSale")), QStringLiteral("查看销售记录"));
    EXPECT_EQ(kzDefaultUiText(QStringLiteral("ChannelManagerForm_EditSale")), QStringLiteral("编辑销售记录"));
    // All forms and the window go before the texts change, so that none with the old captions is
    // read again.
    editor.reset();
    regionName.reset();
    move.reset();
    window.reset();

    // Each key's text becomes the key itself in angle brackets, such as <ChannelEditForm_OK>.
    // Several buttons share the default 确定(&O), so the first round cannot tell whether one reads
    // another's key; with these texts it shows.
    db().exec(QStringLiteral("update Lookup set U_Entry = '<' || FieldValue || '>' where FieldName = 'CustomField' "
                             "and FieldValue in (%1)")
                  .arg(keys.join(QLatin1Char(','))));
    // The texts as the UI-text editor leaves them, read again.
    access->GetCustomData();
    openAll();
    for (const Text &t : texts)
        EXPECT_EQ(t.shown(), QStringLiteral("<%1>").arg(QString::fromLatin1(t.key))) << t.key;
}

// TEST_P only defines the cases; this supplies the parameters they run with.
KZ_PARTNERS_ROADS(ChannelManagerWindowTest);

} // namespace
