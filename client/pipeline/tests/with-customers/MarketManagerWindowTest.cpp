// The campaign window and the campaign dialog over the data module: the
// tree and its pages, loading once per selection, the popups' states, the
// rights of a limited group, the state texts and the dialog's checks.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTreeWidget>

#include <memory>

#include "MarketManagerFixture.h"
#include "client/core/KzRights.h"
#include "client/pipeline/MarketActiveEdit.h"
#include "client/pipeline/MarketManager.h"
#include "client/pipeline/PipelineCommandNames.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

// Drives the campaign window and its edit dialog over the real data module, with rows seeded
// afresh for each test. The rows go in before open() makes the module and then the window, so both
// start with them loaded; a row added later shows only after a refresh. Tests select a tree node,
// call the popup method that works out the command states, and then read those states, the current
// page or the lists of the inherited market. limit() has to come before open(), so that the window
// is built under the reduced rights.
const QString kLimited = QStringLiteral("G-LIMITED");

// The later counts rest on this seed: M1 has the open activity A1, the finished A2 and the contact
// K1, while M2 has neither activities nor contacts and serves as the empty case.
class MarketManagerWindowTest : public MarketManagerFixture
{
protected:
    void SetUp() override
    {
        MarketManagerFixture::SetUp();
        // A return inside the base SetUp leaves only that method, so the skip or failure has to be
        // tested again here before rows are added.
        if (IsSkipped() || HasFatalFailure())
            return;
        addMarket(QStringLiteral("M1"), QStringLiteral("春季促销"));
        addMarket(QStringLiteral("M2"), QStringLiteral("秋季展会"));
        addActivity(QStringLiteral("A1"), QStringLiteral("C1"), QStringLiteral("M1"));
        addActivity(QStringLiteral("A2"), QStringLiteral("C2"), QStringLiteral("M1"), true);
        addContact(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("王经理"));
        assignContact(QStringLiteral("M1"), QStringLiteral("K1"));
    }
    void TearDown() override
    {
        win.reset();
        MarketManagerFixture::TearDown();
    }
    TMarketManagerForm &open()
    {
        win.reset();
        campaigns();
        win.reset(CreateForm<TMarketManagerForm>());
        return *win;
    }
    void limit(const QList<QPair<QString, int>> &bits) { kzLoginLimitedGroup(db(), *client, kLimited, bits); }
    static int without(std::initializer_list<TUserRightOper> opers)
    {
        // 63 has the six low bits set. Each listed operation clears its own mask, so the result
        // keeps every right in that set but those named, and an empty list leaves 63.
        int bits = 63;
        for (TUserRightOper o : opers)
            bits &= ~kzRightMask(rtEdit, o);
        return bits;
    }
    // With sub at -1 this gives the campaign's own node; 0, 1 and 2 give its running, completed
    // and contact children. An unknown campaign gives null, which the deletion test relies on.
    QTreeWidgetItem *node(const QString &market, int sub = -1) const
    {
        QTreeWidgetItem *n = win->marketNode(market);
        return n && sub >= 0 ? n->child(sub) : n;
    }
    // Selecting the node that is already current emits no change signal in Qt, so this reaches the
    // window only when the selection really moves.
    void click(QTreeWidgetItem *n) { win->MarketTree->setCurrentItem(n); }
    bool enabled(const char *name) const { return win->Command(QLatin1String(name))->isEnabled(); }
    bool visible(const char *name) const { return win->Command(QLatin1String(name))->isVisible(); }
    QString page() const { return win->PageControl1->currentWidget()->objectName(); }

    std::unique_ptr<TMarketManagerForm> win;
};

TEST_P(MarketManagerWindowTest, TheTreeChoosesThePageAndLoadsOncePerSelection)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TMarketManagerForm &w = open();
    QTreeWidgetItem *root = w.MarketTree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("市场活动"));
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(page(), QStringLiteral("Remark"));
    EXPECT_TRUE(w.Memo_Remark->toPlainText().startsWith(QStringLiteral("欢迎使用市场活动管理中心！")));
    QStringList subs;
    for (int i = 0; i < 3; ++i)
        subs << node(QStringLiteral("春季促销"), i)->text(0);
    EXPECT_EQ(subs, (QStringList{QStringLiteral("进行"), QStringLiteral("完成"), QStringLiteral("联系人")}));

    const struct
    {
        int sub; // -1: the campaign node itself
        TMarketManagerForm::NodeKind kind;
        const char *page;
        QStringList ids;
    } cases[] = {
        {-1, TMarketManagerForm::MarketNode, "Active", {QStringLiteral("A1")}},
        {1, TMarketManagerForm::CompletedNode, "Active", {QStringLiteral("A2")}},
        {0, TMarketManagerForm::ProcessNode, "Active", {QStringLiteral("A1")}},
        {2, TMarketManagerForm::ContactNode, "Contact", {QStringLiteral("K1")}},
    };
    // The campaign node and the running node both expect A1. The completed case stands between
    // them, so the list has to change to A2 and back, and a node that loaded nothing would be
    // noticed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sub);
        QTreeWidgetItem *n = node(QStringLiteral("春季促销"), c.sub);
        EXPECT_EQ(w.kindOf(n), c.kind);
        click(n);
        EXPECT_EQ(page(), QLatin1String(c.page));
        // Contacts live in a dataset of their own; the other three kinds share the activity list,
        // which is reloaded for each of them.
        KzDataSet &rows =
            c.kind == TMarketManagerForm::ContactNode ? market->MarketContactList : market->MarketActiveList;
        EXPECT_EQ(column(rows, c.kind == TMarketManagerForm::ContactNode ? "Contact_ID" : "Cust_Active_ID"), c.ids);
    }

    // The same node again loads nothing; the refresh does.
    click(node(QStringLiteral("春季促销"), 0));
    addActivity(QStringLiteral("A3"), QStringLiteral("C1"), QStringLiteral("M1"));
    // The handler is called directly because selecting the current node again would emit nothing.
    // The list stays at A1 alone although A3 is already stored; after the refresh it holds A1 and
    // A3, with the finished A2 still left out.
    w.TreeChange(node(QStringLiteral("春季促销"), 0));
    EXPECT_EQ(market->MarketActiveList.RecordCount(), 1);
    w.RefreshData();
    EXPECT_EQ(market->MarketActiveList.RecordCount(), 2);

    // The state column shows the calendar's state names.
    const int state = w.ActiveGrid->model()->columnByField(QStringLiteral("Cust_Active_State"));
    ASSERT_GE(state, 0);
    // addActivity() stores the number 2 as the state, so the cell has to show the name that
    // belongs to it and not the digit.
    EXPECT_EQ(w.ActiveGrid->model()->cellText(0, state), QStringLiteral("忙"));
}

TEST_P(MarketManagerWindowTest, CampaignsAddedRenamedAndDeletedFollowInTheTree)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TMarketManagerForm &w = open();
    dialogName = QStringLiteral("新品发布");
    market->Market_Add();
    ASSERT_EQ(dialogError, QString());
    QTreeWidgetItem *added = w.MarketTree->currentItem();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(0), QStringLiteral("新品发布"));
    EXPECT_EQ(added->childCount(), 3);
    EXPECT_EQ(page(), QStringLiteral("Active"));

    // A rename from a sub-node renames its campaign.
    click(added->child(2));
    dialogName = QStringLiteral("新品发布会");
    market->Market_Edit();
    // The same item pointer is read again, so the rename must change the node in place and not
    // rebuild the tree.
    EXPECT_EQ(added->text(0), QStringLiteral("新品发布会"));
    EXPECT_EQ(rows(QStringLiteral("Market_Active"), QStringLiteral("Market_Active_Name = '新品发布会'")), 1);

    // The root's popup offers no edit or delete.
    click(w.MarketTree->topLevelItem(0));
    w.MenuMarketPopup();
    EXPECT_FALSE(visible(KzPipelineCommand::Menu_Market_Edit));
    EXPECT_FALSE(visible(KzPipelineCommand::Menu_Market_Delete));
    EXPECT_TRUE(enabled(KzPipelineCommand::Menu_Market_New));

    click(node(QStringLiteral("春季促销"), 1));
    w.MenuMarketPopup();
    EXPECT_TRUE(visible(KzPipelineCommand::Menu_Market_Delete));
    // The command is triggered from the completed sub-node but removes the whole campaign. Any
    // question the module asks on the way is answered by the fixture's answer.
    w.Command(QLatin1String(KzPipelineCommand::Menu_Market_Delete))->trigger();
    EXPECT_EQ(node(QStringLiteral("春季促销")), nullptr);
    // Two seeded campaigns plus the added one make three, and the deletion brings them back to
    // two.
    EXPECT_EQ(w.MarketTree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(rows(QStringLiteral("Market_Active"), QStringLiteral("Market_Active_ID = 'M1'")), 0);
    EXPECT_NE(w.MarketTree->currentItem(), nullptr);
}

TEST_P(MarketManagerWindowTest, PopupsFollowTheNodeAndTheList)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TMarketManagerForm &w = open();
    click(node(QStringLiteral("春季促销"), 1));
    w.MenuActivePopup();
    // Hidden and greyed are different outcomes here: the completed node hides adding and finishing
    // altogether, while editing stays enabled because A2 is in the list.
    EXPECT_FALSE(visible(KzPipelineCommand::Menu_Active_Add));
    EXPECT_FALSE(visible(KzPipelineCommand::Menu_Active_Done));
    EXPECT_TRUE(enabled(KzPipelineCommand::Menu_Active_Edit));
    click(node(QStringLiteral("秋季展会"), 0));
    w.MenuActivePopup();
    EXPECT_TRUE(visible(KzPipelineCommand::Menu_Active_Add));
    EXPECT_TRUE(enabled(KzPipelineCommand::Menu_Active_Add));
    // M2 has no activities, so the commands that need a current row are disabled, while adding
    // stays available.
    EXPECT_FALSE(enabled(KzPipelineCommand::Menu_Active_Edit));
    EXPECT_FALSE(enabled(KzPipelineCommand::Menu_Active_Delete));
    EXPECT_FALSE(enabled(KzPipelineCommand::Menu_Active_Done));
    click(node(QStringLiteral("秋季展会"), 2));
    w.MenuContactPopup();
    EXPECT_TRUE(enabled(KzPipelineCommand::Menu_Contact_Add));
    EXPECT_FALSE(enabled(KzPipelineCommand::Menu_Contact_Delete));
    click(node(QStringLiteral("春季促销"), 2));
    w.MenuContactPopup();
    EXPECT_TRUE(enabled(KzPipelineCommand::Menu_Contact_Delete));
}

TEST_P(MarketManagerWindowTest, ALimitedGroupLosesCommandsPagesAndColumns)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // The bits are set per right name: whatever without() lists is taken away, and a plain 0 for
    // rcPrint grants nothing at all.
    limit({{QStringLiteral("rcMarket"), without({roEdit, roDelete})},
           {QStringLiteral("rcMarketBase"), without({roReadOnly, roInsert})},
           {QStringLiteral("rcMarketContact"), without({roDelete})},
           {QStringLiteral("rcContactDetail"), without({roReadOnly})},
           {QStringLiteral("rcPrint"), 0}});
    TMarketManagerForm &w = open();
    click(node(QStringLiteral("春季促销"), 0));
    // No activity read right: the welcome page instead of the activities.
    EXPECT_EQ(page(), QStringLiteral("Remark"));
    click(node(QStringLiteral("春季促销"), 2));
    EXPECT_EQ(page(), QStringLiteral("Contact"));
    w.MenuMarketPopup();
    EXPECT_TRUE(enabled(KzPipelineCommand::Menu_Market_New));
    EXPECT_FALSE(enabled(KzPipelineCommand::Menu_Market_Edit));
    EXPECT_FALSE(enabled(KzPipelineCommand::Menu_Market_Delete));
    w.MenuActivePopup();
    EXPECT_FALSE(enabled(KzPipelineCommand::Menu_Active_Add));
    w.MenuContactPopup();
    EXPECT_TRUE(enabled(KzPipelineCommand::Menu_Contact_Add));
    EXPECT_FALSE(enabled(KzPipelineCommand::Menu_Contact_Delete));
    EXPECT_FALSE(enabled("Print_Contact"));
    EXPECT_TRUE(enabled("Export_Contact"));
    // False means either that the grid has no such column or that it is hidden; for this test both
    // count as not shown.
    const auto shown = [&w](const char *field) {
        KzGridColumn *c = w.ContactGrid->columnByField(QLatin1String(field));
        return c && w.ContactGrid->columnVisible(c->name);
    };
    EXPECT_TRUE(shown("Contact_Name"));
    EXPECT_FALSE(shown("Contact_TextCustom1"));
    EXPECT_FALSE(shown("Contact_Select2"));
}

TEST_P(MarketManagerWindowTest, TheDialogChecksTheNameAndCancelLeavesNothing)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    TMarketManagerForm &w = open();
    marketDialog.reset();
    market->MarketList.Append();
    market->MarketList.FieldByName(QStringLiteral("Market_Active_ID")).setValue(QStringLiteral("NEW"));
    market->MarketList.FieldByName(QStringLiteral("User_ID")).setValue(me());
    std::unique_ptr<TMarketActiveEditForm> dialog(CreateMarketActiveEditForm(*market));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("市场活动"));
    const struct
    {
        QString name;
        const char *error;
    } cases[] = {{QString(), "市场活动名称不能为空！"}, {QStringLiteral("秋季展会"), "该名称已存在！"}};
    for (const auto &c : cases) {
        dialog->Edit_Market_Active_Name->setText(c.name);
        // setText() does not emit textEdited, which Qt keeps for typing by the user, so the signal
        // is sent by hand to carry the text into the row.
        Q_EMIT dialog->Edit_Market_Active_Name->textEdited(c.name);
        EXPECT_EQ(errorOf([&] { dialog->DoAction(); }), QString::fromUtf8(c.error));
        // The row keeps its unsaved text.
        EXPECT_EQ(kzFieldText(market->MarketList, QStringLiteral("Market_Active_Name")), c.name);
    }
    // Cancelling has to remove the appended row itself and not only its texts: no pending change,
    // no row NEW, and still two campaigns in the table and in the tree.
    dialog->CancelAction();
    EXPECT_EQ(market->MarketList.ChangeCount(), 0);
    EXPECT_FALSE(market->MarketList.Locate(QStringLiteral("Market_Active_ID"), QStringLiteral("NEW")));
    EXPECT_EQ(rows(QStringLiteral("Market_Active")), 2);
    EXPECT_EQ(w.MarketTree->topLevelItem(0)->childCount(), 2);
}

TEST_P(MarketManagerWindowTest, TheWindowAndDialogAreDrawnWhole)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    if (GetParam() != TestRoad::LocalSqlite)
        return; // the pictures once
    TMarketManagerForm &w = open();
    w.resize(1280, 760);
    w.MarketTree->expandAll();
    kzGrabWidget(&w, QStringLiteral("MarketManager_Remark"));
    click(node(QStringLiteral("春季促销"), 0));
    kzGrabWidget(&w, QStringLiteral("MarketManager_Active"));
    click(node(QStringLiteral("春季促销"), 1));
    kzGrabWidget(&w, QStringLiteral("MarketManager_Completed"));
    click(node(QStringLiteral("春季促销"), 2));
    kzGrabWidget(&w, QStringLiteral("MarketManager_Contact"));
    market->MarketList.Locate(QStringLiteral("Market_Active_ID"), QStringLiteral("M1"));
    market->MarketList.Edit();
    std::unique_ptr<TMarketActiveEditForm> dialog(CreateMarketActiveEditForm(*market));
    dialog->show();
    kzGrabWidget(dialog.get(), QStringLiteral("MarketActiveEdit"));
    dialog->CancelAction();
    // The dialog works on the current module's list, so it is destroyed before the second open()
    // replaces the window and fetches the module again.
    dialog.reset();

    limit({{QStringLiteral("rcMarketBase"), without({roReadOnly})},
           {QStringLiteral("rcContactDetail"), without({roReadOnly})},
           {QStringLiteral("rcMarket"), without({roEdit, roDelete})}});
    TMarketManagerForm &l = open();
    l.resize(1280, 760);
    l.MarketTree->expandAll();
    click(node(QStringLiteral("春季促销"), 0));
    kzGrabWidget(&l, QStringLiteral("MarketManager_Limited_Active"));
    click(node(QStringLiteral("春季促销"), 2));
    kzGrabWidget(&l, QStringLiteral("MarketManager_Limited_Contact"));
    market->MarketList.Locate(QStringLiteral("Market_Active_ID"), QStringLiteral("M1"));
    market->MarketList.Edit();
    std::unique_ptr<TMarketActiveEditForm> limitedDialog(CreateMarketActiveEditForm(*market));
    limitedDialog->show();
    kzGrabWidget(limitedDialog.get(), QStringLiteral("MarketActiveEdit_Limited"));
    // Cancelling takes the row out of the edit state that Edit() put it in for the picture, so
    // nothing is saved.
    limitedDialog->CancelAction();
}

INSTANTIATE_TEST_SUITE_P(Roads, MarketManagerWindowTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
