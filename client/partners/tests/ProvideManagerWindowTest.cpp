// The supplier window as the main window opens it: registered by the module's
// one call, its tree of groups and presets, the keyword box, the detail tabs
// loading a moment after the current supplier changes, and its delete.
#include "PartyWindowFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzFieldGroupRights.h"
#include "client/kit/KzScriptSteps.h"
#include "client/partners/PartnersCommandNames.h"
#include "client/partners/PartnersModule.h"
#include "client/partners/ProvideManager.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"

namespace {

// Opens the supplier window over a small seeded database and checks what it shows and writes.
// SetUp adds three suppliers, their region lookup and one contact; a test then calls open(),
// drives the tree, the search box or a DM action, and compares the ids left in ProvideDataSet with
// the seeded ones. Logins, rights and edited texts are put in place before the open() that has to
// show them, and a test that opens twice resets the window in between. Tabs and buttons follow the
// list with a delay, so qWait runs the event loop before they are read.
class ProvideManagerWindowTest : public PartyWindowFixture<TProvideManagerForm>
{
protected:
    void SetUp() override
    {
        PartyWindowFixture::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone, so without
        // this check the seeding would go on over a fixture that is not ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        const QDateTime today10(today(), QTime(10, 0));
        // P-1 and P-2 are due today at 10:00 and P-3 has no contact time, which keeps it out of
        // the opening list. By region the split is different: 华东 has P-1, 华南 has P-2 and P-3.
        addProvide(QStringLiteral("P-1"), me(), QStringLiteral("华东电子"),
                   {{QStringLiteral("Provide_NextTime"), today10},
                    {QStringLiteral("Provide_Region"), QStringLiteral("华东")},
                    {QStringLiteral("Provide_SerialNO"), QStringLiteral("GYS00001")}});
        addProvide(QStringLiteral("P-2"), me(), QStringLiteral("华南五金"),
                   {{QStringLiteral("Provide_NextTime"), today10},
                    {QStringLiteral("Provide_Region"), QStringLiteral("华南")},
                    {QStringLiteral("Provide_SerialNO"), QStringLiteral("GYS00002")}});
        addProvide(QStringLiteral("P-3"), me(), QStringLiteral("北方钢材"),
                   {{QStringLiteral("Provide_Region"), QStringLiteral("华南")}});
        // Inserted as R-2, R-1, R-3, so insertion order is not the sorted order. No supplier uses
        // 西北: three values under the region node must come from the lookup, as the suppliers hold
        // two.
        for (const auto &[id, value] : {std::pair{"R-2", "华南"}, std::pair{"R-1", "华东"}, std::pair{"R-3", "西北"}})
            kzInsertLookup(db(), QString::fromLatin1(id), QStringLiteral("Provide_Region"), QString::fromUtf8(value));
        // The one contact belongs to P-2, with the supplier's id in Cust_ID. Finding K-2 in the
        // contact tab therefore shows that the tab was loaded for P-2 and not for another
        // supplier.
        kzInsertRow(db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), QStringLiteral("K-2")},
                     {QStringLiteral("Cust_ID"), QStringLiteral("P-2")},
                     {QStringLiteral("Contact_Name"), QStringLiteral("钱七")}});
    }
    // Reads the data set and not the grid, so it tells what was loaded, whatever columns or rows
    // the view displays.
    QStringList listed() { return keysOf(window->DM->ProvideDataSet); }
};

TEST_P(ProvideManagerWindowTest, OpensOnTodaysContactsWithItsTreeAndLoadsTheTabsOfTheCurrentSupplier)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("ProvideManagerForm"));
    QTreeWidgetItem *root = window->KzTreeView1->topLevelItem(0);
    // topLevelItem returns null on an empty tree, so this has to stop the test before the child
    // counts are read.
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(0)->childCount(), 17);
    EXPECT_EQ(root->child(1)->childCount(), 13);
    EXPECT_EQ(root->child(2)->childCount(), 13);
    ASSERT_NE(window->KzTreeView1->currentItem(), nullptr);
    EXPECT_EQ(window->KzTreeView1->currentItem()->text(0), QStringLiteral("今天需联系供应商"));
    // The caption alone does not place a node, since captions can recur across branches: 全部供应商 is
    // found twice in the command strip test. The parent settles which branch was selected.
    EXPECT_EQ(window->KzTreeView1->currentItem()->parent(), root->child(1));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("P-1"), QStringLiteral("P-2")}));

    // The activities open first; a move of the list loads the tab shown a
    // moment later.
    EXPECT_EQ(window->Tabs->currentRowIndex(), 1);
    // The contact tab is brought to the front before the list moves, because the move loads the
    // tab that is shown at that time.
    window->Tabs->showTab(QStringLiteral("TabDetailContact"));
    ASSERT_TRUE(window->DM->ProvideDataSet.Locate(QStringLiteral("Provide_ID"), QStringLiteral("P-2")));
    // Keeps processing events for 300 ms so that the delayed load can run. Reading ContactDataSet
    // straight after Locate would be too early.
    QTest::qWait(300);
    EXPECT_EQ(keysOf(window->DM->ContactDataSet, QStringLiteral("Contact_ID")), QStringList{QStringLiteral("K-2")});
    kzGrabWidget(window.get(), QStringLiteral("provide-window"));
}

// The contact, activity, document and change-log tabs carry every column
// of their sets, in order, captioned and read-only (the sets the customer
// window's tabs show).
TEST_P(ProvideManagerWindowTest, TheSharedTabsCarryTheirWholeColumnSetsInOrder)
{
    ASSERT_NE(open(), nullptr);
    // Shared by the TabDetailActive and TabDetailActived entries below, so a column added to one
    // of these tabs has to be added to the other as well.
    const QStringList activity = {"Cust_Active_Name",     "Cust_Active_End",     "Cust_Active_Color",
                                  "Cust_Active_Location", "Cust_Active_Msg",     "Cust_Active_Start",
                                  "Cust_Active_State",    "Contact_Name",        "Cust_Active_Text1",
                                  "Cust_Active_Text2",    "Cust_Active_Text3",   "Cust_Active_Text4",
                                  "Cust_Active_Text5",    "Cust_Active_Text6",   "Cust_Active_Select1",
                                  "Cust_Active_Select2",  "Cust_Active_Select3", "Cust_Active_Select4",
                                  "Cust_Active_Date1",    "Cust_Active_Date2",   "User_Name"};
    const struct
    {
        const char *tab;
        QStringList fields;
    } tabs[] = {
        {"TabDetailContact",
         {"Contact_Name",        "Contact_Sex",         "Contact_Birthday",    "Contact_Department",  "Contact_Func",
          "Contact_PhoneWork",   "Contact_Fax",         "Contact_Mobile",      "Contact_PhoneHome",   "Contact_Mail",
          "Contact_QQ",          "Contact_MSN",         "Contact_ICQ",         "Contact_IsMain",      "Contact_Address",
          "Contact_TextCustom1", "Contact_TextCustom2", "Contact_DateCustom1", "Contact_DateCustom2", "Contact_Select1",
          "Contact_Select2",     "Contact_Memo"}},
        {"TabDetailActive", activity},
        {"TabDetailActived", activity},
        {"TabDetailDocument", {"Document_File_Name", "Document_File_Size", "Document_ModifyTime", "User_Name"}},
        {"TabDetailMove", {"User_Name", "Old_User_Name", "Provide_Move_Date", "New_User_Name", "Provide_Move_Reason"}},
    };
    for (const auto &t : tabs) {
        // The five tabs run through the same assertions, so the trace is what names the failing
        // tab.
        SCOPED_TRACE(t.tab);
        TKzGrid *grid = window->Tabs->View(QString::fromLatin1(t.tab));
        ASSERT_NE(grid, nullptr);
        QStringList fields;
        // columnOrder gives column names, which need not be the field names; each is resolved
        // through column() to its fieldName before the comparison.
        for (const QString &name : grid->columnOrder()) {
            const KzGridColumn *column = grid->column(name);
            fields << column->fieldName;
            EXPECT_FALSE(column->caption.isEmpty()) << name.toStdString();
            EXPECT_TRUE(column->readOnly) << name.toStdString();
        }
        // Whole lists are compared: a missing, surplus or swapped column fails, not just an
        // unknown one.
        EXPECT_EQ(fields, t.fields);
    }
}

TEST_P(ProvideManagerWindowTest, AGroupNodeListsItsValuesSortedAndAValueListsItsSuppliers)
{
    ASSERT_NE(open(), nullptr);
    QTreeWidgetItem *region = node(QStringLiteral("区域"));
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(region->childCount(), 1); // the placeholder
    // The values are fetched on expansion: the node goes from its one placeholder child to the
    // three lookup values, and the placeholder must not stay among them.
    region->setExpanded(true);
    QStringList values;
    for (int i = 0; i < region->childCount(); ++i)
        values << region->child(i)->text(0);
    QStringList sorted = values;
    // QString sorts by code unit, which gives 华东, 华南, 西北. An empty list would also equal its
    // sorted copy, hence the separate check for three values.
    sorted.sort();
    EXPECT_EQ(values, sorted);
    EXPECT_EQ(values.size(), 3);
    // This node exists once 区域 has been expanded, so the lookup by caption depends on the step
    // above.
    window->KzTreeView1->setCurrentItem(node(QStringLiteral("华南")));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("P-2"), QStringLiteral("P-3")}));
    // A branch node leaves the list as it is.
    window->KzTreeView1->setCurrentItem(node(QStringLiteral("我的查询")));
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("P-2"), QStringLiteral("P-3")}));
    // Needed after the branch node to show that the list still reacts. All three suppliers are
    // seeded with me(), so the count of 3 does not depend on whose suppliers the preset covers.
    window->KzTreeView1->setCurrentItem(node(QStringLiteral("全部供应商")));
    EXPECT_EQ(listed().size(), 3);
}

TEST_P(ProvideManagerWindowTest, TheKeywordBoxAndTheDeleteCommandWorkOnTheList)
{
    ASSERT_NE(open(), nullptr);
    // The blanks around the word must be dropped for 北方钢材 to match. P-3 is not in the opening list
    // of today's contacts, so the search has to reach beyond the rows already loaded.
    window->SearchEdit->setText(QStringLiteral(" 钢材 "));
    QTest::keyClick(window->SearchEdit, Qt::Key_Return);
    EXPECT_EQ(listed(), QStringList{QStringLiteral("P-3")});
    // The command works on the current row, here the single hit P-3. A disabled QAction ignores
    // trigger(), so the action must also have been enabled by the search result.
    window->DM->Action(QString::fromLatin1(KzPartnersCommand::DeleteProvide))->trigger();
    EXPECT_TRUE(listed().isEmpty());
    // The list check above would pass if the row had merely left the data set; this one shows that
    // the delete reached the table.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Provide where Provide_ID='P-3'")), 0);
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();
}

// The rights of the user's group: columns of a class whose read right the
// group lacks go, and so do the commands it may not run.
TEST_P(ProvideManagerWindowTest, RightsHideColumnsAndDisableCommands)
{
    // bits gives the group's rights by class, and a class that is not listed restricts nothing, as
    // the first case shows. rcProvideDetail with New and Edit but no read right hides its columns;
    // 63 & ~Delete keeps the other low six bits, so new and edit stay enabled for suppliers.
    const struct
    {
        const char *what;
        QList<QPair<QString, int>> bits;
        QStringList hidden;
        QStringList disabled;
    } cases[] = {
        {"every right", {}, {}, {}},
        {"no detail read right",
         {{QStringLiteral("rcProvideDetail"), KzRightBits::New | KzRightBits::Edit}},
         {QStringLiteral("Provide_Rate"), QStringLiteral("Provide_Region")},
         {}},
        {"contacts read only, no deleting suppliers",
         {{QStringLiteral("rcProvideContact"), KzRightBits::ReadOnly},
          {QStringLiteral("rcProvide"), 63 & ~KzRightBits::Delete}},
         {},
         {QString::fromLatin1(KzPartnersCommand::DeleteProvide), QString::fromLatin1(KzPartnersCommand::NewContact),
          QString::fromLatin1(KzPartnersCommand::EditContact), QString::fromLatin1(KzPartnersCommand::DeleteContact)}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The login comes before open(), so each pass looks at a window opened under its own
        // rights.
        kzLoginLimitedGroup(db(), *client, QStringLiteral("G-LIMITED"), c.bits);
        ASSERT_NE(open(), nullptr);
        QStringList hidden;
        // Rate and Region are the two fields a case may hide. The other three are controls: a case
        // that hid one of them would fail the comparison.
        for (const char *field :
             {"Provide_SerialNO", "Provide_Name", "Provide_Rate", "Provide_Region", "Provide_Address"}) {
            KzGridColumn *column = window->KzGrid1->columnByField(QString::fromLatin1(field));
            // A column without read right is hidden, not removed, so it must still be found by its
            // field. Visibility is then asked by column name.
            ASSERT_NE(column, nullptr) << field;
            if (!window->KzGrid1->columnVisible(column->name))
                hidden << QString::fromLatin1(field);
        }
        // The result is in the order of the probing loop, so a case must state its fields in that
        // order: Provide_Rate before Provide_Region. The same goes for the disabled commands.
        EXPECT_EQ(hidden, c.hidden);
        QStringList disabled;
        for (const char *name :
             {KzPartnersCommand::NewProvide, KzPartnersCommand::EditProvide, KzPartnersCommand::DeleteProvide,
              KzPartnersCommand::NewContact, KzPartnersCommand::EditContact, KzPartnersCommand::DeleteContact})
            if (!window->DM->Action(QString::fromLatin1(name))->isEnabled())
                disabled << QString::fromLatin1(name);
        EXPECT_EQ(disabled, c.disabled);
        // Closes this pass's window before the next group logs in.
        window.reset();
    }
}

// The command strip follows the list: the window opens on an empty list
// (nothing to edit), and once a tree node lists suppliers the row commands
// are live without the list's menu ever being opened; an empty list turns
// them off again.
TEST_P(ProvideManagerWindowTest, TheCommandStripFollowsEveryListLoadAndRowChange)
{
    // With no contact time left, the opening preset of today's contacts finds nothing, which gives
    // the empty list the test starts from.
    db().exec(QStringLiteral("update Provide set Provide_NextTime=null"));
    db().exec(QStringLiteral("update Provide set User_ID='U-OTHER' where Provide_ID='P-3'"));
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-STRIP"), {});
    // Right_Module_ID holds the group id here. The row brings U-OTHER's suppliers into the group's
    // data scope, so P-3 can be listed although it no longer belongs to the user.
    kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("Q-OTHER")},
                 {QStringLiteral("User_ID"), QStringLiteral("U-OTHER")},
                 {QStringLiteral("Right_Module_ID"), QStringLiteral("G-STRIP")}});
    ASSERT_NE(open(), nullptr);
    QTest::qWait(20);
    ASSERT_TRUE(listed().isEmpty());
    // Finds a strip button by object name, Button_ followed by the command name; findChild returns
    // null if there is none.
    const auto button = [this](const char *name) {
        return window->findChild<QToolButton *>(QStringLiteral("Button_") + QString::fromLatin1(name));
    };
    const QStringList rowCommands{
        QString::fromLatin1(KzPartnersCommand::EditProvide), QString::fromLatin1(KzPartnersCommand::DeleteProvide),
        QString::fromLatin1(KzPartnersCommand::ShareProvide), QString::fromLatin1(KzPartnersCommand::AssignProvide),
        QString::fromLatin1(KzPartnersCommand::BatchEdit)};
    // Returns the enabled commands in the order of rowCommands, so expected lists must keep that
    // order. A missing button counts as not enabled; the later comparison with the full
    // rowCommands shows that all five exist.
    const auto enabled = [&] {
        QStringList on;
        for (const QString &name : rowCommands) {
            QToolButton *b = button(qPrintable(name));
            if (b && b->isEnabled())
                on << name;
        }
        return on;
    };
    EXPECT_TRUE(enabled().isEmpty());

    // The system branch's preset: the data scope's suppliers too.
    const auto all =
        window->KzTreeView1->findItems(QStringLiteral("全部供应商"), Qt::MatchExactly | Qt::MatchRecursive);
    // The caption stands in two branches, and findItems returns both in tree order, so last()
    // takes the later one.
    ASSERT_EQ(all.size(), 2);
    window->KzTreeView1->setCurrentItem(all.last());
    ASSERT_EQ(listed().size(), 3);
    QTest::qWait(20);
    // P-1 is the user's own supplier, so all five row commands are expected. P-3 below loses share
    // and assign and keeps three.
    ASSERT_TRUE(window->DM->ProvideDataSet.Locate(QStringLiteral("Provide_ID"), QStringLiteral("P-1")));
    QTest::qWait(20);
    EXPECT_EQ(enabled(), rowCommands);
    kzGrabWidget(window.get(), QStringLiteral("supplier-window-all"));
    // Another user's supplier: neither shared nor handed over by this user.
    ASSERT_TRUE(window->DM->ProvideDataSet.Locate(QStringLiteral("Provide_ID"), QStringLiteral("P-3")));
    QTest::qWait(20);
    EXPECT_EQ(enabled(),
              (QStringList{QString::fromLatin1(KzPartnersCommand::EditProvide),
                           QString::fromLatin1(KzPartnersCommand::DeleteProvide),
                           QString::fromLatin1(KzPartnersCommand::BatchEdit)}));
    // A name no supplier has empties the list through the search box, so the commands must go off
    // after a search as well as on opening.
    window->SearchEdit->setText(QStringLiteral("没有这个供应商"));
    QTest::keyClick(window->SearchEdit, Qt::Key_Return);
    QTest::qWait(20);
    EXPECT_TRUE(enabled().isEmpty());
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();
}

// The texts as the UI-text editor changes them: each caption reads its own
// key, whose default text is the one the program states; an edited key
// changes what the window shows.
TEST_P(ProvideManagerWindowTest, CaptionsReadTheirOwnKeys)
{
    // Key, default text and object name of the button that shows it. The three parts of a row must
    // belong together, as both passes below read them as a unit.
    const struct
    {
        const char *key;
        const char *text;
        const char *button;
    } texts[] = {
        {"ProvideManagerForm_Search", "查询", "SearchButton"},
        {"ProvideManagerForm_NewProvide", "新建供应商", "Button_NewProvide"},
        {"ProvideManagerForm_AssignProvide", "分配", "Button_AssignProvide"},
        {"ProvideManagerForm_ShareProvide", "共享", "Button_ShareProvide"},
    };
    // The search button is a QPushButton and the strip has QToolButtons, so both types are tried.
    // A missing button gives an empty string, which equals none of the expected texts.
    const auto shown = [this](const char *button) {
        if (auto *push = window->findChild<QPushButton *>(QString::fromLatin1(button)))
            return push->text();
        auto *tool = window->findChild<QToolButton *>(QString::fromLatin1(button));
        return tool ? tool->text() : QString();
    };
    ASSERT_NE(open(), nullptr);
    QStringList keys;
    for (const auto &t : texts) {
        // Quoted as an SQL literal, ready to be joined into the in (...) list of the update below.
        keys << QStringLiteral("'%1'").arg(QString::fromLatin1(t.key));
        EXPECT_EQ(kzDefaultUiText(QString::fromLatin1(t.key)), QString::fromUtf8(t.text)) << t.key;
        EXPECT_EQ(shown(t.button), QString::fromUtf8(t.text)) << t.key;
    }
    // A key of another form, with no button in this window, so its default text alone is checked.
    EXPECT_EQ(kzDefaultUiText(QStringLiteral("StockbackManagerForm_DeleteQuestion")),
              QStringLiteral("确实要删除该采购退货单吗？"));
    window.reset();

    // Each entry becomes its own key in angle brackets: ProvideManagerForm_Search turns into
    // <ProvideManagerForm_Search>. As the texts are all different, a caption that reads another
    // button's key is caught. The window opened next shows them once GetCustomData has read the
    // table again.
    db().exec(QStringLiteral("update Lookup set U_Entry = '<' || FieldValue || '>' where FieldName = 'CustomField' "
                             "and FieldValue in (%1)")
                  .arg(keys.join(QLatin1Char(','))));
    // The texts as the UI-text editor leaves them, read again.
    access->GetCustomData();
    ASSERT_NE(open(), nullptr);
    for (const auto &t : texts)
        EXPECT_EQ(shown(t.button), QStringLiteral("<%1>").arg(QString::fromLatin1(t.key))) << t.key;
}

KZ_PARTNERS_ROADS(ProvideManagerWindowTest);

} // namespace
