/*
 * Checks the form that edits the interface texts, on SQLite and PostgreSQL, and then the catalogue
 * of areas that sorts those texts by their keys. The form tests work on the editor's own copy,
 * ClientDataSet1, press Apply or Restore, and compare that copy's change count with the rows in
 * Lookup and with what kzUiText answers. Where a test alters Lookup by SQL and opens the editor on
 * it, it calls GetCustomData in between, so that the client knows the altered rows. The catalogue
 * tests need no fixture: they read the built-in tree through kzUiTextAreas, or hand small tables
 * to kzParseUiTextAreas and compare areas, lists and error texts.
 */
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSet>
#include <QTreeWidgetItem>

#include <algorithm>
#include <memory>

#include "AdminFixture.h"
#include "client/admin/CustomFieldManager.h"
#include "client/admin/UiTextAreas.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzFormHost.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/TMDIForm.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// A child window that counts how often it was captioned.
class CountingWindow : public TMDIForm
{
public:
    // The base class captions the window first, so it behaves like an ordinary child window. The
    // count tells how often InitUI ran, not whether a caption changed by it.
    void InitUI() override
    {
        TMDIForm::InitUI();
        ++captioned;
    }
    // Creating the window may already raise this, so a test sets it to 0 just before the step it
    // measures.
    int captioned = 0;
};

// Holds one editor at a time and, where a test needs child windows, the area they stand in. The
// helpers below work on the open editor, so open() has to come before them, except for
// storedText() and counter(), which ask the database alone.
class CustomFieldManagerTest : public AdminClientTest
{
protected:
    // The forms go before the base fixture takes down what they work on. The editor goes before
    // the area: were it a child in that area, destroying the area first would delete it too and
    // leave the pointer here dangling.
    void TearDown() override
    {
        editor.reset();
        area.reset();
        AdminClientTest::TearDown();
    }
    // The new form is created before reset() deletes an earlier one, so for a moment both exist.
    TCustomFieldManagerForm &open()
    {
        editor.reset(CreateForm<TCustomFieldManagerForm>());
        return *editor;
    }
    // The keys the grid now shows.
    QStringList shownKeys()
    {
        QStringList keys;
        // A reference, despite its name: the walk moves the cursor of the form's own data set.
        // Rows outside the chosen area are not met, since the data set skips them itself.
        KzDataSet &copy = editor->ClientDataSet1;
        copy.First();
        while (!copy.Eof()) {
            keys << copy.FieldByName(QStringLiteral("FieldValue")).AsString();
            copy.Next();
        }
        // Leaves the cursor on the first shown row, not where it stood before. A test that needs a
        // certain row locates it afterwards.
        copy.First();
        return keys;
    }
    // Changes one text in the editor's copy and leaves it pending until Apply. The key must be
    // among the rows now shown, so a test that chose a narrower area goes back to the root first.
    // A failed ASSERT leaves this helper but not the test that called it.
    void setCurrent(const QString &key, const QString &text)
    {
        KzDataSet &copy = editor->ClientDataSet1;
        ASSERT_TRUE(copy.Locate(QStringLiteral("FieldValue"), key)) << key.toStdString();
        copy.Edit();
        copy.FieldByName(QStringLiteral("U_Entry")).setValue(text);
        copy.Post();
    }
    // Reads the text from the database, past both the editor's copy and the client's texts. That
    // is how a test tells a saved text from one merely edited. p(1) writes the first placeholder
    // as the connected database wants it.
    QString storedText(const QString &key)
    {
        return base()
            .value(QStringLiteral("select U_Entry from Lookup where FieldName='CustomField' and FieldValue=%1")
                       .arg(base().p(1)),
                   {key})
            .toString();
    }
    // The counter sits in the FieldValue column of its row, where the rows of texts have their
    // key. It is compared as text: empty before the first Apply, then "1", then "2".
    QString counter()
    {
        return base().value(QStringLiteral("select FieldValue from Lookup where FieldName='CustomDate'")).toString();
    }

    // Declared before the editor, so that by the reverse order of destruction the editor also goes
    // first when TearDown has not run.
    std::unique_ptr<QMdiArea> area;
    std::unique_ptr<TCustomFieldManagerForm> editor;
};

TEST_P(CustomFieldManagerTest, TheAboutTextsAndTheApplicationNameAreNeverShownNorSaved)
{
    // Marks the About rows with a text of their own. Had Apply written to one of them, fewer rows
    // would hold the marker than there are About rows, which the two counts further down compare.
    base().exec(
        QStringLiteral("update Lookup set U_Entry='旧的' where FieldName='CustomField' and FieldValue like 'About%'"));
    // The update went past the client, so its custom texts are loaded again before the editor
    // takes its copy.
    access->GetCustomData();
    open();
    const QStringList keys = shownKeys();
    // Also guards the loop below, which would pass on an empty list without checking a key.
    EXPECT_GT(keys.size(), 1000);
    for (const QString &key : keys)
        EXPECT_FALSE(key.startsWith(QLatin1String("About")) || key == QLatin1String("MainForm_ApplicationName"))
            << key.toStdString();
    // Leaving the About rows out must not be recorded as deleting them: a pending change here
    // would reach the database with the next Apply.
    EXPECT_EQ(editor->ClientDataSet1.ChangeCount(), 0);
    setCurrent(QStringLiteral("LoginForm_Caption"), QStringLiteral("进入系统"));
    editor->Apply->click();
    // The message stub collects what would have been shown as errors. An empty list means that the
    // click was not refused.
    EXPECT_EQ(messages.errors, QStringList());
    EXPECT_EQ(storedText(QStringLiteral("LoginForm_Caption")), QStringLiteral("进入系统"));
    // Compares two counts instead of a fixed number, so the test holds however many About texts
    // there are.
    EXPECT_EQ(base().count(QStringLiteral("select count(*) from Lookup where FieldName='CustomField' and FieldValue "
                                          "like 'About%' and U_Entry='旧的'")),
              base().count(QStringLiteral("select count(*) from Lookup where FieldName='CustomField' and FieldValue "
                                          "like 'About%'")));
    // This client answers with the new text, and still knows the About texts.
    EXPECT_EQ(kzUiText(QStringLiteral("LoginForm_Caption")), QStringLiteral("进入系统"));
    EXPECT_TRUE(access->FCustomField.Locate(QStringLiteral("FieldValue"), QStringLiteral("AboutForm_Caption")));
}

// Chooses areas in turn on one editor. Each choice replaces the filter before it, and edits made
// under one area stay in the copy when another is shown.
TEST_P(CustomFieldManagerTest, AreasFilterTheirKeysCaseSensitivelyAndRestoreActsOnlyOnTheShownArea)
{
    // One altered text lies inside the status bar's area and one outside it. Restoring that area
    // must change the first and leave the second.
    base().exec(QStringLiteral("update Lookup set U_Entry='改过' where FieldName='CustomField' and FieldValue in "
                               "('MainForm_CurrentUser', 'LoginForm_Caption')"));
    access->GetCustomData();
    open();
    // The rights' system area: "RightForm_*" leaves "RightFormCaption" out.
    ASSERT_TRUE(editor->selectArea(QStringLiteral("系统维护及其它")));
    QStringList keys = shownKeys();
    // Without a lower bound, a filter that lets nothing through would pass the two checks that
    // follow.
    EXPECT_GT(keys.size(), 100);
    EXPECT_FALSE(keys.contains(QStringLiteral("RightFormCaption")));
    for (const QString &key : keys)
        EXPECT_TRUE(key.startsWith(QLatin1String("RightForm_"))) << key.toStdString();

    ASSERT_TRUE(editor->selectArea(QStringLiteral("状态栏")));
    keys = shownKeys();
    // Sorted because the order of the rows is not what is tested here.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("MainForm_CurrentTime"), QStringLiteral("MainForm_CurrentUser")}));
    // The stub gives this answer to the question Restore asks. With No the click must leave the
    // copy as it was.
    messages.answer = KzClientMessages::No;
    editor->Restore->click();
    EXPECT_EQ(editor->ClientDataSet1.ChangeCount(), 0);
    messages.answer = KzClientMessages::Yes;
    editor->Restore->click();
    // Index 1 is the second question: the click answered with No asked the first. value() gives an
    // empty string if there was no second question, so the check fails without reading past the
    // list.
    EXPECT_EQ(messages.questions.value(1), QStringLiteral("确实要恢复为默认值吗？"));
    // Back to the root: only the status bar's text was restored.
    ASSERT_TRUE(editor->selectArea(QStringLiteral("自定义模块")));
    // The row has to be shown to be located, which is why the root is chosen again before looking
    // outside the status bar.
    ASSERT_TRUE(editor->ClientDataSet1.Locate(QStringLiteral("FieldValue"), QStringLiteral("MainForm_CurrentUser")));
    EXPECT_EQ(kzFieldText(editor->ClientDataSet1, QStringLiteral("U_Entry")),
              kzDefaultUiText(QStringLiteral("MainForm_CurrentUser")));
    ASSERT_TRUE(editor->ClientDataSet1.Locate(QStringLiteral("FieldValue"), QStringLiteral("LoginForm_Caption")));
    EXPECT_EQ(kzFieldText(editor->ClientDataSet1, QStringLiteral("U_Entry")), QStringLiteral("改过"));
    // One change, though the area shows two texts: MainForm_CurrentTime was not altered above, so
    // restoring it counts as no change.
    EXPECT_EQ(editor->ClientDataSet1.ChangeCount(), 1);
    // Nothing is saved before Apply.
    EXPECT_EQ(storedText(QStringLiteral("MainForm_CurrentUser")), QStringLiteral("改过"));
}

// The counter must rise even when nothing was edited, and the open windows must take their
// captions again each time Apply is pressed.
TEST_P(CustomFieldManagerTest, ApplyRaisesTheCounterAlsoWithoutEditsAndRecaptionsEveryWindow)
{
    area = std::make_unique<QMdiArea>();
    // Set before the window is created, since CreateForm places it in a sub-window of this area.
    kzFormHost().mdiArea = area.get();
    // Owned by its sub-window in the area.
    CountingWindow *other = CreateForm<CountingWindow>();
    open();
    // Creating the window and opening the editor may have captioned it, so counting starts here.
    other->captioned = 0;
    // No counter is stored before the first Apply, which therefore has to start it at 1.
    EXPECT_TRUE(counter().isEmpty());
    editor->Apply->click();
    EXPECT_EQ(messages.errors, QStringList());
    EXPECT_EQ(counter(), QStringLiteral("1"));
    EXPECT_EQ(other->captioned, 1);
    // The editor's own root renamed at once.
    ASSERT_TRUE(editor->selectArea(QStringLiteral("自定义模块")));
    // The text edited here is the caption of the editor's own root, so the editor must recaption
    // itself along with the other windows.
    setCurrent(QStringLiteral("CustomFieldManagerForm_Root"), QStringLiteral("全部文字"));
    editor->Apply->click();
    EXPECT_EQ(counter(), QStringLiteral("2"));
    EXPECT_EQ(other->captioned, 2);
    EXPECT_EQ(editor->KzTreeView1->topLevelItem(0)->text(0), QStringLiteral("全部文字"));
    // The editor must have let go of its node, or it could keep pointing to a tree item that no
    // longer exists once the tree is filled again.
    EXPECT_EQ(editor->FCurrentNode, nullptr);
}

// A user may type a text that no longer fits its argument. It is stored as typed, and formatting
// it must still give something to show.
TEST_P(CustomFieldManagerTest, ATextWithoutItsPlaceholderOrWithTwoStillShows)
{
    open();
    const QString key = QStringLiteral("Exception_ECustomFieldNotFound");
    // Without "%s" the argument K is dropped and the text shows as it is. With two, the first
    // takes K and the second stays: "字段%s和%s" becomes "字段K和%s".
    for (const auto &[typed, shown] :
         {std::pair{QStringLiteral("没有找到自定义字段！"), QStringLiteral("没有找到自定义字段！")},
          std::pair{QStringLiteral("字段%s和%s"), QStringLiteral("字段K和%s")}}) {
        setCurrent(key, typed);
        editor->Apply->click();
        EXPECT_EQ(storedText(key), typed);
        EXPECT_EQ(kzFormatS(kzUiText(key), {QStringLiteral("K")}), shown);
    }
    // Checked once after both rounds, since the stub's list keeps the errors of each.
    EXPECT_EQ(messages.errors, QStringList());
}

// The editor was opened with the right to use it, and the right is gone when Apply is pressed. The
// check therefore has to be made at the click, not just on opening.
TEST_P(CustomFieldManagerTest, ApplyIsRefusedWithoutTheRightAndRefreshBringsTheKeptOutTextsBack)
{
    open();
    setCurrent(QStringLiteral("LoginForm_Caption"), QStringLiteral("不该保存"));
    // Logs in again as a member of a group limited to the right given here, after the edit was
    // made, so there is something pending to refuse.
    kzLoginLimitedGroup(base(), *client, QStringLiteral("G-NOCUSTOM"), {{QStringLiteral("rcCustom"), 15}});
    editor->Apply->click();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("你没有使用该功能的权限！")});
    // Compared with the refused text instead of the stored one, whose wording does not matter
    // here.
    EXPECT_NE(storedText(QStringLiteral("LoginForm_Caption")), QStringLiteral("不该保存"));
    // Drops the pending edit and loads the copy again. This load keeps the About texts, which
    // opening the editor leaves out.
    editor->RefreshData();
    EXPECT_EQ(editor->ClientDataSet1.ChangeCount(), 0);
    bool about = false;
    for (const QString &key : shownKeys())
        about = about || key.startsWith(QLatin1String("About"));
    EXPECT_TRUE(about);
}

TEST_P(CustomFieldManagerTest, TheEditorOnAnArea)
{
    open();
    editor->resize(1000, 640);
    editor->show();
    ASSERT_TRUE(editor->selectArea(QStringLiteral("工具栏")));
    const QString folder = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
    if (!folder.isEmpty()) {
        // Lets the pending layout and paint events run, so the picture shows the finished form.
        // Without the environment variable no picture is taken and the rest of the test runs as
        // usual.
        QCoreApplication::processEvents();
        editor->grab().save(QDir(folder).filePath(QStringLiteral("CustomFieldManagerForm.png")));
    }
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("自定义字段管理"));
    // Find opens the grid's filter without holding the program in a loop of its own.
    editor->FindData();
    auto *filter = editor->findChild<QDialog *>(QStringLiteral("FilterDialog"));
    // An ASSERT, since the pointer is used on the next lines.
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->isVisible());
    // Closes the dialog while the editor that owns it still exists.
    filter->reject();
}

// Runs the TEST_P cases above once for each of the two databases. The plain TEST cases below need
// none and run once.
INSTANTIATE_TEST_SUITE_P(Roads, CustomFieldManagerTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

// ------------------------------------------------------------------ the area catalogue

QStringList listOf(const QString &area)
{
    // Skipping empty parts turns an empty key list into no entries; a plain split would give one
    // empty entry and spoil the size and equality checks.
    return kzUiTextAreaKeyList(area).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// What holds for the built-in tree whatever areas the modules add: one root,
// first; every parent an area before its own; every caption a default text.
TEST(UiTextAreas, TheTreeHasOneRootFirstAndEveryParentBeforeItsAreas)
{
    const QList<KzUiTextArea> &areas = kzUiTextAreas();
    ASSERT_FALSE(areas.isEmpty());
    EXPECT_EQ(areas.first().name, QStringLiteral("Root"));
    // An area without a parent is a root. Together with the check on first() this leaves Root as
    // the single one.
    EXPECT_EQ(std::count_if(areas.begin(), areas.end(), [](const KzUiTextArea &a) { return a.parent.isEmpty(); }), 1);
    QSet<QString> parents;
    // Counts the areas right under Root, while parents collects the other areas that have areas
    // below them. Both must turn out non-empty, so the tree has at least three levels.
    int top = 0;
    QSet<QString> seen;
    for (const KzUiTextArea &area : areas) {
        // The name joins the set after this check, so an area that names itself as its parent
        // fails too.
        EXPECT_TRUE(area.parent.isEmpty() || seen.contains(area.parent)) << area.name.toStdString();
        seen.insert(area.name);
        if (area.parent == QLatin1String("Root"))
            ++top;
        else if (!area.parent.isEmpty())
            parents.insert(area.parent);
        // Every caption key has its default text, the area's caption.
        EXPECT_EQ(kzDefaultUiText(kzUiTextAreaCaptionKey(area.name)), area.defaultCaption) << area.name.toStdString();
    }
    EXPECT_GT(top, 0);
    EXPECT_FALSE(parents.isEmpty());
    EXPECT_EQ(kzDefaultUiText(QStringLiteral("CustomFieldManagerForm_ProvideManager")), QStringLiteral("供应商信息"));
    // The root's list is empty because an empty list matches any key, so the root shows the whole
    // set.
    EXPECT_TRUE(kzUiTextAreaKeyList(QStringLiteral("Root")).isEmpty());
}

TEST(UiTextAreas, TheListsGivenInFullAndTheParentsRules)
{
    struct Case
    {
        QString area;
        QStringList keys;
    };
    // These lists are compared whole and in order, so adding, dropping or moving a key in one of
    // these areas calls for the same change here.
    const Case full[] = {
        {"MainToolbar",
         {"MainForm_ToolBarExitConst", "MainForm_ToolBarHelpConst", "MainForm_MainToolBarConst",
          "MainForm_ToolBarFindConst", "MainForm_ToolBarRefreshConst", "MainForm_ToolBarNavigationConst",
          "MainForm_ToolBarReLoginConst", "MainForm_ToolBarWindowConst", "MainForm_ToolBarWorktableConst"}},
        {"MainStatusbar", {"MainForm_CurrentUser", "MainForm_CurrentTime"}},
        {"Customer_History",
         {"CustomerForm_MoveUser_Name", "CustomerForm_MoveOld_User_Name", "CustomerForm_MoveDate",
          "CustomerForm_MoveNew_User_Name", "CustomerForm_MoveReason"}},
        {"ChanceTab",
         {"ProjectManagerForm_Project_Active_Chance", "ProjectManagerForm_Project_Actived_Chance",
          "ProjectManagerForm_Project_Competitor_Chance", "ProjectManagerForm_Project_Contact_Chance",
          "ProjectManagerForm_Project_Document_List_Chance", "ProjectManagerForm_Project_Member_Chance",
          "ProjectManagerForm_Project_Sales_Chance", "ProjectManagerForm_Project_Task_Chance",
          "ProjectManagerForm_Expense_Chance"}},
        {"ProjectTab",
         {"ProjectManagerForm_Project_Active_Project", "ProjectManagerForm_Project_Actived_Project",
          "ProjectManagerForm_Project_Contact_Project", "ProjectManagerForm_Project_Document_List_Project",
          "ProjectManagerForm_Project_Member_Project", "ProjectManagerForm_Project_Sales_Project",
          "ProjectManagerForm_Project_Task_Project", "ProjectManagerForm_Expense_Project"}},
        {"Address_List_Base",
         {"Address_List_Caption", "Address_List_TypeAdd", "Address_List_TypeEdit", "Address_List_TypeDelete",
          "Address_List_Add", "Address_List_Edit", "Address_List_Delete", "Address_List_Print", "Address_List_Export"}},
        {"Address_List_Msg",
         {"Address_List_DeleteQuestion", "Address_List_TypeDeleteQuestion", "Address_List_Empty",
          "Address_List_Existed", "Address_List_TypeEdit_Empty", "Address_List_TypeEdit_Existed",
          "Address_List__MobileNoFound", "Address_List__EMailNoFound"}},
        {"ContractTab",
         {"ContractManagerForm_TabSignatory", "ContractManagerForm_TabActive", "ContractManagerForm_TabDocument",
          "ContractManagerForm_TabSales", "ContractManagerForm_TabActived"}},
        {"ServiceUser", {"ServiceManagerForm_AddUser", "ServiceManagerForm_DeleteUser"}},
        {"ProductType",
         {"SetProductTypeForm_Caption", "SetProductTypeForm_Label1", "SetProductTypeForm_KzButton1",
          "SetProductTypeForm_KzButton2", "SetProductTypeForm_TypeExisted"}},
        {"Right_System", {"RightForm_*"}},
        {"Scheduler", {"SchedulerForm*"}},
        {"Customer", {"CustomerManagerForm_*", "CustomerForm_*"}},
    };
    for (const Case &c : full)
        EXPECT_EQ(listOf(c.area), c.keys) << c.area.toStdString();
    // The parent's 29 keys are the sum of its parts: 9 in Address_List_Base, 8 in Address_List_Msg
    // and 12 here.
    EXPECT_EQ(listOf(QStringLiteral("Address_List_Detail")).size(), 12);
    EXPECT_EQ(listOf(QStringLiteral("Address_List")).size(), 29);

    const QString customer = kzUiTextAreaKeyList(QStringLiteral("Customer"));
    EXPECT_TRUE(kzKeyListMatches(customer, QStringLiteral("CustomerForm_Cust_Name")));
    EXPECT_FALSE(kzKeyListMatches(customer, QStringLiteral("ContactForm_Contact_Name")));
    // A lower-case first letter is enough for a key to fall outside "CustomerForm_*".
    EXPECT_FALSE(kzKeyListMatches(customer, QStringLiteral("customerForm_Cust_Name")));
    // These parents have lists of their own, so the keys of their tabs do not flow up into them.
    for (const char *parent : {"Chance", "Project", "SaleAfter"}) {
        const QString list = kzUiTextAreaKeyList(QLatin1String(parent));
        for (const QString &tab : listOf(QLatin1String(parent) + QStringLiteral("Tab")))
            EXPECT_FALSE(list.split(u',').contains(tab)) << parent << " " << tab.toStdString();
    }
    // The rights area names its keys singly. Had it taken over "RightForm_*" from Right_System,
    // the prefix would cover the keys its other areas hold.
    const QStringList right = listOf(QStringLiteral("Right"));
    EXPECT_TRUE(right.contains(QStringLiteral("RightForm_rcSystemOptions")));
    EXPECT_TRUE(right.contains(QStringLiteral("RightForm_Backup")));
    EXPECT_FALSE(right.contains(QStringLiteral("RightForm_*")));
    EXPECT_FALSE(listOf(QStringLiteral("Right_Title")).contains(QStringLiteral("RightForm_rcSystemOptions")));
    EXPECT_FALSE(listOf(QStringLiteral("Right_DataEdit")).contains(QStringLiteral("RightForm_rcSystemOptions")));
    const QStringList goods = listOf(QStringLiteral("Goods"));
    EXPECT_TRUE(goods.contains(QStringLiteral("ProductManagerForm_Product_Storage_Name")));
    EXPECT_TRUE(goods.contains(QStringLiteral("Multi_StorageEditForm_KzButton2")));
    // The products module's own keys: each one a default text (or a family
    // of them), so the editor's area shows every text it names.
    QSet<QString> defaults;
    for (const KzUiText &t : kzDefaultUiTexts())
        defaults.insert(t.key);
    for (const char *area :
         {"Goods", "ProductManager", "Product_ChangeStorage", "ProductMenu", "ProductMsg", "ProductType"})
        for (const QString &key : listOf(QLatin1String(area))) {
            // A family is checked by its start: the "*" is cut off and at least one default key
            // must begin with the rest.
            if (key.endsWith(u'*')) {
                const QString family = key.chopped(1);
                EXPECT_TRUE(std::any_of(defaults.begin(), defaults.end(),
                                        [&](const QString &k) { return k.startsWith(family); }))
                    << area << " " << key.toStdString();
            } else {
                EXPECT_TRUE(defaults.contains(key)) << area << " " << key.toStdString();
            }
        }
    const QStringList redressal = listOf(QStringLiteral("Redressal"));
    EXPECT_TRUE(redressal.contains(QStringLiteral("SetProduct_Redressal_View")));
    EXPECT_TRUE(redressal.contains(QStringLiteral("Product_RedressalManagerForm_ReviewUser")));
    // Matched with kzKeyListMatches, not looked up in the split list, so a child's key also counts
    // as covered when a prefix in the parent's list takes it in.
    const QString main = kzUiTextAreaKeyList(QStringLiteral("Main"));
    for (const char *child : {"MainMenu", "MainToolbar", "MainNavigation", "MainStatusbar"})
        for (const QString &key : listOf(QLatin1String(child)))
            EXPECT_TRUE(kzKeyListMatches(main, key)) << key.toStdString();
}

TEST(UiTextAreas, KeyListsMatchWholeKeysOrPrefixesCaseSensitively)
{
    struct Case
    {
        QString list, key;
        bool match;
    };
    // An item matches the whole key unless it ends in "*", when it matches the start: "A_B" does
    // not take "A_BC", while "Y*" takes "Yes". One matching item of a list is enough, and an empty
    // list takes any key.
    const Case cases[] = {
        {"RightForm_*", "RightForm_rcUser", true},
        {"RightForm_*", "RightFormCaption", false},
        {"RightForm_*", "rightForm_rcUser", false},
        {"A_B", "A_B", true},
        {"A_B", "A_BC", false},
        {"", "anything", true},
        {"X,Y*", "Yes", true},
        {"X,Y*", "x", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kzKeyListMatches(c.list, c.key), c.match) << c.list.toStdString() << " " << c.key.toStdString();
    // Appending an empty list adds no comma, at the start or later: the list goes from empty to
    // "A", stays "A", and ends as "A,B*".
    QString list;
    kzAppendKeyList(list, QString());
    EXPECT_EQ(list, QString());
    kzAppendKeyList(list, QStringLiteral("A"));
    kzAppendKeyList(list, QString());
    kzAppendKeyList(list, QStringLiteral("B*"));
    EXPECT_EQ(list, QStringLiteral("A,B*"));
}

// Every key a list names is a default text (a prefix item, the start of one),
// so the area shows what it names; the four listed below name tabs and a view
// the client has no text for and show nothing.
TEST(UiTextAreas, EveryKeyAnAreaListsIsADefaultText)
{
    QSet<QString> defaults;
    for (const KzUiText &t : kzDefaultUiTexts())
        defaults.insert(t.key);
    // A set, because a key stands in an area's list and may stand again in its parent's; it is
    // then reported once.
    QSet<QString> missing;
    for (const KzUiTextArea &area : kzUiTextAreas())
        for (const QString &item : area.keyList.split(u',', Qt::SkipEmptyParts)) {
            const bool found = item.endsWith(u'*')
                ? std::any_of(defaults.begin(), defaults.end(),
                              [&](const QString &k) { return k.startsWith(item.chopped(1)); })
                : defaults.contains(item);
            if (!found)
                missing.insert(item);
        }
    const QSet<QString> withoutText{"ProjectManagerForm_Expense_Chance", "ProjectManagerForm_Expense_Project",
                                    "ProjectManagerForm_Expense_SaleAfter", "SetProduct_Redressal_View"};
    // Compared both ways: a newly listed key without a default text fails, and so does an entry of
    // these four that has gained one or is no longer listed.
    EXPECT_EQ(missing, withoutText);
}

TEST(UiTextAreas, ATableJoinsEachParentsListAsItsRowsSay)
{
    // Covers what a table may hold besides its rows: a byte order mark, comments, empty lines,
    // tabs and several keys on a line. Lines starting with "area" open an area and indented lines
    // belong to the last one opened. Main names @MainToolbar before that area is given, so such
    // references are resolved after reading.
    const QString first = QStringLiteral("\uFEFF# a comment\n"
                                         "area Root\n"
                                         "\n"
                                         "area Main under Root\n"
                                         "    @MainToolbar\n"
                                         "    MainForm_CurrentUser\n"
                                         "area MainMenu under Main\n"
                                         "    A_One B*\n"
                                         "area MainToolbar under Main\n"
                                         "  # a comment inside a list\n"
                                         "    X_One\n"
                                         "area Customer under Root\n"
                                         "area Customer_List under Customer\n"
                                         "\tT_One \t T_Two\n"
                                         "area Customer_Contact under Customer\n"
                                         "area Customer_Tab under Customer\n"
                                         "    U_One\n");
    // A second file goes on below the areas of the first; Windows line ends.
    const QString second = QStringLiteral("area Chance under Customer\r\n    P_One\r\n");
    const QList<KzUiTextArea> areas = kzParseUiTextAreas({{"one.txt", first}, {"two.txt", second}});
    struct Expected
    {
        const char *name, *parent, *list;
    };
    const Expected expected[] = {
        {"Root", "", ""},
        // Its own list, the toolbar's where it names it, and not the menu's.
        {"Main", "Root", "X_One,MainForm_CurrentUser"},
        {"MainMenu", "Main", "A_One,B*"},
        {"MainToolbar", "Main", "X_One"},
        // Without a list of its own: all its areas' lists, the empty one left out.
        {"Customer", "Root", "T_One,T_Two,U_One,P_One"},
        {"Customer_List", "Customer", "T_One,T_Two"},
        {"Customer_Contact", "Customer", ""},
        {"Customer_Tab", "Customer", "U_One"},
        {"Chance", "Customer", "P_One"},
    };
    // An ASSERT, since the loop reads expected[i] for each area found.
    ASSERT_EQ(areas.size(), std::size(expected));
    for (qsizetype i = 0; i < areas.size(); ++i) {
        const Expected &e = expected[i];
        EXPECT_EQ(areas[i].name, QString::fromLatin1(e.name));
        EXPECT_EQ(areas[i].parent, QString::fromLatin1(e.parent)) << e.name;
        EXPECT_EQ(areas[i].keyList, QString::fromLatin1(e.list)) << e.name;
        EXPECT_EQ(areas[i].defaultCaption, kzDefaultUiText(kzUiTextAreaCaptionKey(areas[i].name))) << e.name;
    }
    // Checked against a fixed text, because the comparison in the loop would also hold if both
    // sides were empty.
    EXPECT_EQ(areas[1].defaultCaption, QStringLiteral("主界面"));
}

// A module keeps its areas in a file of its own, which sorts before the file
// holding the root and its parent: the tree is the same as with one file,
// the module's areas after those of the root's file.
TEST(UiTextAreas, AModulesOwnFileReadBeforeTheRootsFileJoinsTheTree)
{
    const QString module = QStringLiteral("area Chance under Customer\n    P_One\n");
    const QString rootFile = QStringLiteral("area Root\n"
                                            "area Customer under Root\n"
                                            "area Customer_Tab under Customer\n"
                                            "    U_One\n"
                                            "area Main under Root\n"
                                            "    X_One\n");
    // The files are passed with the module's first, although its parent Customer is given in the
    // second.
    const QList<KzUiTextArea> areas = kzParseUiTextAreas({{"70-module.txt", module}, {"86-admin.txt", rootFile}});
    QStringList tree;
    for (const KzUiTextArea &area : areas)
        tree << area.name + QLatin1Char('<') + area.parent + QLatin1Char('=') + area.keyList;
    // Written as name<parent=list. Chance comes after Customer_Tab and before Main, so the tree is
    // walked downwards area by area, and Customer's joined list has U_One before P_One for the
    // same reason.
    EXPECT_EQ(tree.join(u' '),
              QStringLiteral("Root<= Customer<Root=U_One,P_One Customer_Tab<Customer=U_One "
                             "Chance<Customer=P_One Main<Root=X_One"));
}

TEST(UiTextAreas, AMalformedTableIsRefusedAtTheRowAtFault)
{
    struct Case
    {
        const char *text, *error;
    };
    // A message begins with the file and the number of the row at fault; the table without areas
    // has no such row and gets neither. In the case of MainMenu and Main under each other both
    // parents exist, yet neither leads to Root, and the first of the two is reported.
    const Case cases[] = {
        {"area Root\narea Main under Nowhere\n", "bad.txt:2: parent Nowhere of area Main is no area"},
        {"area Root\narea Main\n", "bad.txt:2: area Main has no parent: only one area, Root, is the root"},
        {"area Main under Root\n", "bad.txt:1: no area is the root: every area stands under a parent"},
        {"area Root\narea MainMenu under Main\narea Main under MainMenu\n",
         "bad.txt:2: area MainMenu is not below the root Root"},
        {"area Root\narea Main under Root\narea Main under Root\n", "bad.txt:3: area Main given twice"},
        {"area Root\narea Main beneath Root\n", "bad.txt:2: expected \"area <name> under <parent>\""},
        {"area Root\nMain under Root\n", "bad.txt:2: expected \"area <name> under <parent>\""},
        {"area Root\narea Main under Root Customer\n", "bad.txt:2: expected \"area <name> under <parent>\""},
        {"area Root\narea Main-Menu under Root\n", "bad.txt:2: \"Main-Menu\" is not a valid area name"},
        {"area Root\narea NoSuchArea under Root\n",
         "bad.txt:2: area NoSuchArea has no caption: no default text has the key CustomFieldManagerForm_NoSuchArea"},
        {"    A_One\narea Root\n", "bad.txt:1: a key list before the first area"},
        {"area Root\n    A_One\n", "bad.txt:2: the root Root shows every text and takes no key list"},
        {"area Root\narea Main under Root\n    A_One,B_Two\n",
         "bad.txt:3: \"A_One,B_Two\" is neither a key, a key prefix closed by \"*\" nor \"@<area>\""},
        {"area Root\narea Main under Root\n    A*B\n",
         "bad.txt:3: \"A*B\" is neither a key, a key prefix closed by \"*\" nor \"@<area>\""},
        {"area Root\narea Main under Root\n    @MainMenu\narea MainMenu under Root\n",
         "bad.txt:3: @MainMenu in the list of area Main names none of its areas"},
        {"area Root\narea Main under Root\n    A_One\n    @Nowhere\n",
         "bad.txt:4: @Nowhere in the list of area Main names none of its areas"},
        {"# nothing but a comment\n", "the UI-text area table has no areas"},
    };
    for (const Case &c : cases) {
        // ADD_FAILURE records an accepted table and lets the remaining cases run. Errors of other
        // types are not caught and would end the test.
        try {
            kzParseUiTextAreas({{QStringLiteral("bad.txt"), QString::fromUtf8(c.text)}});
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const KzError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error)) << c.text;
        }
    }
}

} // namespace
