// The example module (ExampleModule.h) in a logged-in client over a real
// database: registered by its one call, its window made from its rows, its
// rights hiding and disabling what they govern, its verb run as a scripted
// run runs it.
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

#include "ClientTestSupport.h"
#include "ExampleFixture.h"
#include "ModuleClientTest.h"
#include "WindowScriptRun.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzFormRegistry.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/kit/KzRightRows.h"
#include "client/kit/example/ExampleNoteEdit.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGridModel.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

namespace {

QStringList tabNames(const TExampleNotesForm &window)
{
    QStringList names;
    for (int i = 0; i < window.Tabs->count(); ++i)
        if (window.Tabs->isTabVisible(i))
            names << window.Tabs->widget(i)->objectName() + u' ' + window.Tabs->tabText(i);
    return names;
}

TKzGrid *tabGrid(const TExampleNotesForm &window, const QString &page)
{
    return window.Tabs->View(page);
}

// What the grid shows, row by row: the texts of its visible cells.
QStringList shownRows(TKzGrid *grid)
{
    QStringList rows;
    if (!grid)
        return rows;
    const KzGridModel *model = grid->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->data(model->index(r, c)).toString();
        rows << cells.join(u'|');
    }
    return rows;
}

bool columnShown(TKzGrid *grid, const char *field)
{
    const KzGridColumn *column = grid->columnByField(QString::fromLatin1(field));
    return column && column->visible;
}

// The module started on the road of the parameter with every right, and its
// window open.
class ExampleModule : public ::testing::TestWithParam<TestRoad>
{
protected:
    void SetUp() override
    {
        if (roadNeedsPostgres(GetParam()) && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        ASSERT_TRUE(example.start(GetParam(), {})) << example.messages.errors.join(u'\n').toStdString();
        window = example.open();
        ASSERT_NE(window, nullptr);
    }

    ExampleClient example;
    TExampleNotesForm *window = nullptr;
};

} // namespace

// Registered by one call, the window opens by its class name; its list and
// its two tabs show the rows of the table, its command rows became its
// actions, and its verb adds a note through the command and prints its line.
TEST_P(ExampleModule, OneRegistrationCallTheWindowFromItsRowsAndTheVerbRuns)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("便签"));

    for (const char *name : {"NewNote", "EditNote", "DeleteNote", "RefreshNotes"}) {
        QAction *action = window->DM->Action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->property("category").toString(), QStringLiteral("Notes")) << name;
        EXPECT_TRUE(action->isEnabled()) << name;
    }

    EXPECT_EQ(shownRows(window->DM->ListGrid).size(), 3);
    EXPECT_TRUE(columnShown(window->DM->ListGrid, "Note_Amount"));
    EXPECT_EQ(tabNames(*window),
              (QStringList{QStringLiteral("TabExampleTodo 待办"), QStringLiteral("TabExampleDone 已完成"),
                           QStringLiteral("TabExampleSteps 步骤")}));
    const QStringList todo = shownRows(tabGrid(*window, QStringLiteral("TabExampleTodo")));
    ASSERT_EQ(todo.size(), 2);
    EXPECT_TRUE(todo.join(u'\n').contains(QStringLiteral("给王经理回电话"))) << todo.join(u'\n').toStdString();
    EXPECT_TRUE(todo.join(u'\n').contains(QStringLiteral("寄出样品")));
    const QStringList done = shownRows(tabGrid(*window, QStringLiteral("TabExampleDone")));
    ASSERT_EQ(done.size(), 1);
    EXPECT_TRUE(done.first().contains(QStringLiteral("月度报表")));
    EXPECT_TRUE(
        tabGrid(*window, QStringLiteral("TabExampleDone"))->columnByField(QStringLiteral("Note_Title"))->readOnly)
        << "the done tab's row makes it read-only";
    EXPECT_FALSE(
        tabGrid(*window, QStringLiteral("TabExampleTodo"))->columnByField(QStringLiteral("Note_Title"))->readOnly);

    const QString road = QString::fromStdString(testRoadName({GetParam(), 0}));
    kzGrabWidget(window, QStringLiteral("ExampleNotesForm_") + road);

    EXPECT_EQ(kzRunWindowStep(window, QStringLiteral("example-new")),
              QStringList{QStringLiteral("script: example-new ok 4")});
    EXPECT_EQ(example.notesInDatabase(), 4) << "the command saved the note";
    const QStringList todoAfter = shownRows(tabGrid(*window, QStringLiteral("TabExampleTodo")));
    EXPECT_EQ(todoAfter.size(), 3);
    EXPECT_TRUE(todoAfter.join(u'\n').contains(QStringLiteral("新便签 4"))) << todoAfter.join(u'\n').toStdString();

    // The other two commands, as the menus would run them.
    window->DM->DeleteNote();
    EXPECT_EQ(example.notesInDatabase(), 3);
    example.folder.db->exec(QStringLiteral("delete from ExampleNote where Note_Kind='done'"));
    window->DM->Action(QStringLiteral("RefreshNotes"))->trigger();
    EXPECT_TRUE(shownRows(tabGrid(*window, QStringLiteral("TabExampleDone"))).isEmpty());
    EXPECT_TRUE(example.messages.errors.isEmpty()) << example.messages.errors.join(u'\n').toStdString();
}

// The registration call brings the module's right classes: one panel on the
// four data pages, the notes' boxes on each, the reading-only classes on the
// ReadOnly page alone.
// A tab's grid is built when its page shows or something reaches for it,
// and then carries the captions the window gave the others.
TEST_P(ExampleModule, ATabGridIsBuiltWhenReachedWithTheCaptionsOfTheOthers)
{
    EXPECT_NE(window->Tabs->builtView(QStringLiteral("TabExampleTodo")), nullptr) << "the page shown";
    EXPECT_EQ(window->Tabs->builtView(QStringLiteral("TabExampleDone")), nullptr) << "not shown, not reached";
    TKzGrid *done = window->Tabs->View(QStringLiteral("TabExampleDone"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(window->Tabs->builtView(QStringLiteral("TabExampleDone")), done);
    QStringList captions;
    for (int i = 0; i < done->columnCount(); ++i)
        captions << done->columnAt(i).caption;
    QStringList expected;
    for (const KzColumnRow &c : TExampleNotesDMForm::tabRows()[1].columns)
        expected << kzUiText(c.captionKey);
    EXPECT_EQ(captions, expected);
    EXPECT_FALSE(expected.join(QString()).isEmpty());
}

TEST_P(ExampleModule, TheRegistrationBringsTheModulesRightPanel)
{
    const auto cellsOn = [](int page) {
        QStringList names;
        for (const KzRightPart &part : kzRightRows().page(page))
            if (part.module == QLatin1String("example")) {
                EXPECT_EQ(part.titleKey, QStringLiteral("RightForm_ExampleNotes"));
                for (const KzRightPart::Cell &cell : part.cells)
                    if (cell.offers == 0 || (cell.offers & (1 << page)))
                        names << cell.name;
            }
        return names;
    };
    EXPECT_EQ(cellsOn(KzRightPage::ReadOnly),
              (QStringList{QStringLiteral("rcExampleNotes"), QStringLiteral("rcExampleFinance"),
                           QStringLiteral("rcExampleArchive")}));
    for (int page : {KzRightPage::New, KzRightPage::Edit, KzRightPage::Delete})
        EXPECT_EQ(cellsOn(page), QStringList{QStringLiteral("rcExampleNotes")}) << page;
    EXPECT_TRUE(cellsOn(KzRightPage::System).isEmpty());
}

// What the command shows when it fails (an error box, recorded in a scripted
// run, never printed) is the verb's failure: the run must not print success
// over it.
TEST_P(ExampleModule, AVerbWhoseCommandFailsPrintsTheMessageTheProgramShowed)
{
    example.messages.errors << QStringLiteral("an earlier box");
    example.folder.db->exec(QStringLiteral("drop table ExampleNote"));

    const QStringList printed = kzRunWindowStep(window, QStringLiteral("example-new"), &example.messages.errors);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed.first().startsWith(QStringLiteral("script: example-new failed: ")))
        << printed.first().toStdString();
    EXPECT_FALSE(printed.first().contains(QStringLiteral("an earlier box"))) << "only what the step made shown";
    ASSERT_EQ(example.messages.errors.size(), 1) << example.messages.errors.join(u'\n').toStdString();
    EXPECT_TRUE(printed.first().endsWith(example.messages.errors.first())) << printed.first().toStdString();
}

// No main-window command opens a new module's window: its verb opens it by
// its class name, as the main window opens any registered window.
TEST_P(ExampleModule, TheVerbOpensTheWindowByItsClassNameWhenNoneIsOpen)
{
    example.window.reset();
    window = nullptr;
    QStringList asked;
    std::unique_ptr<QWidget> opened;
    KzMainWindowServices::setOpenWindow([&](const QString &className) -> QWidget * {
        asked << className;
        const KzFormEntry *entry = kzFormRegistry().find(className);
        if (!entry)
            return nullptr;
        opened.reset(entry->create(nullptr));
        opened->show();
        return opened.get();
    });
    const QStringList printed = kzRunWindowStep(nullptr, QStringLiteral("example-new"));
    KzMainWindowServices::setOpenWindow({});

    EXPECT_EQ(asked, QStringList{QStringLiteral("TExampleNotesForm")});
    EXPECT_EQ(printed, QStringList{QStringLiteral("script: example-new ok 4")});
    EXPECT_EQ(example.notesInDatabase(), 4);
    EXPECT_TRUE(example.messages.errors.isEmpty()) << example.messages.errors.join(u'\n').toStdString();
}

// A tab that belongs to the current record is one row: its query by the
// record's key loads it when it shows and again when the list moves on, and
// the module's check in the row refuses a bad row.
TEST_P(ExampleModule, ANewTabIsOneRowLoadingTheCurrentNotesStepsAndCheckingThem)
{
    TKzGrid *steps = tabGrid(*window, QStringLiteral("TabExampleSteps"));
    ASSERT_NE(steps, nullptr);
    EXPECT_TRUE(shownRows(steps).isEmpty()) << "a tab loads when it shows";

    window->Tabs->showTab(QStringLiteral("TabExampleSteps"));
    EXPECT_EQ(window->Tabs->currentRow()->type, ExampleTab::Steps);
    EXPECT_EQ(shownRows(steps), (QStringList{QStringLiteral("查好报价"), QStringLiteral("记下回复")}));
    window->DM->Notes.Next();
    EXPECT_EQ(shownRows(steps), QStringList{QStringLiteral("打包")});
    window->DM->Notes.Last();
    EXPECT_TRUE(shownRows(steps).isEmpty()) << "the third note has no steps; the one without a note shows nowhere";
    window->DM->Notes.First();
    EXPECT_EQ(shownRows(steps).size(), 2);

    // The check the row names: a blank step is refused, a written one passes.
    KzDataSet &rows = window->DM->Steps;
    rows.Edit();
    rows.FieldByName(QStringLiteral("Step_Text")).setAsString(QStringLiteral("  "));
    try {
        window->Tabs->checkCurrentRow();
        ADD_FAILURE() << "a blank step passed its check";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("步骤不能为空"));
    }
    rows.FieldByName(QStringLiteral("Step_Text")).setAsString(QStringLiteral("复核"));
    EXPECT_NO_THROW(window->Tabs->checkCurrentRow());
    rows.Cancel();

    // Its menu is one row too: the module's command and the grid commands,
    // captioned, the state rule run before it shows, the double click runs
    // the command.
    QMenu *menu = window->Menus->Menu(ExampleTab::Steps);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("StepsPopupMenu"));
    QStringList items;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            items << a->objectName() + u' ' + a->text();
    EXPECT_EQ(items.first(), QStringLiteral("RefreshNotes 刷新"));
    EXPECT_EQ(items.size(), 6) << items.join(u',').toStdString();
    EXPECT_EQ(window->Menus->Menu(ExampleTab::Todo), nullptr) << "a tab without a menu names none";
    QAction *refresh = window->Menus->Command(QStringLiteral("RefreshNotes"));
    refresh->setEnabled(false);
    window->Menus->PrepareMenu(ExampleTab::Steps);
    EXPECT_TRUE(refresh->isEnabled()) << "the set rule enables it while the steps are open";
    QSignalSpy ran(refresh, &QAction::triggered);
    window->Menus->DoubleClick(ExampleTab::Steps);
    EXPECT_EQ(ran.count(), 1);
    kzGrabWidget(window,
                 QStringLiteral("ExampleNotesForm_Steps_") + QString::fromStdString(testRoadName({GetParam(), 0})));
    EXPECT_TRUE(example.messages.errors.isEmpty()) << example.messages.errors.join(u'\n').toStdString();
}

// A verb with words: the rest of the line is the title typed into the edit
// dialog the command opens; the note is saved under it, blanks inside kept.
// Without words the run refuses the line and nothing is saved.
TEST_P(ExampleModule, TheRetitleVerbTypesItsWordsIntoTheEditDialog)
{
    const struct
    {
        const char *line;
        const char *printed;
        const char *storedTitle; // N1's title afterwards
    } cases[] = {
        {"example-retitle 给李经理回电话  下午三点", "script: example-retitle ok 给李经理回电话  下午三点",
         "给李经理回电话  下午三点"},
        {"example-retitle 寄合同", "script: example-retitle ok 寄合同", "寄合同"},
        {"example-retitle", nullptr, "寄合同"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const QStringList printed = kzRunWindowStep(window, QString::fromUtf8(c.line), &example.messages.errors);
        ASSERT_EQ(printed.size(), 1);
        if (c.printed)
            EXPECT_EQ(printed.first(), QString::fromUtf8(c.printed));
        else
            EXPECT_TRUE(printed.first().startsWith(QStringLiteral("error "))) << printed.first().toStdString();
        EXPECT_EQ(example.folder.db->count(
                      QStringLiteral("select count(*) from ExampleNote where Note_ID='N1' and Note_Title=%1")
                          .arg(example.folder.db->p(1)),
                      {QString::fromUtf8(c.storedTitle)}),
                  1);
        EXPECT_EQ(example.notesInDatabase(), 3);
    }
    EXPECT_TRUE(example.messages.errors.isEmpty()) << example.messages.errors.join(u'\n').toStdString();
}

// The edit dialog refuses an empty title with the module's message and stays
// open; the note keeps its title.
TEST_P(ExampleModule, TheEditDialogRefusesAnEmptyTitle)
{
    TExampleNoteEditForm dialog(window);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("编辑便签"));
    auto *caption = dialog.findChild<QLabel *>(QStringLiteral("ExampleNoteEdit_Title"));
    ASSERT_NE(caption, nullptr) << "the layout's caption label, named after its text";
    EXPECT_EQ(caption->text(), QStringLiteral("标题"));
    dialog.Edit_Title->setText(QStringLiteral("   "));
    dialog.show();
    dialog.KzButton1->click();
    EXPECT_EQ(example.messages.errors, QStringList{QStringLiteral("标题不能为空")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.Edit_Title->setText(QStringLiteral("寄合同"));
    kzGrabWidget(&dialog,
                 QStringLiteral("ExampleNoteEditForm_") + QString::fromStdString(testRoadName({GetParam(), 0})));
    dialog.KzButton1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.title(), QStringLiteral("寄合同"));
}

// A new login frees every data module. The window opened before it is closed
// first, as the main window closes its windows, and opened again: it stands
// on the new data module and the new group's rights.
TEST_P(ExampleModule, ANewLoginWantsTheWindowOpenedAgain)
{
    const QPointer<TExampleNotesDMForm> before = window->DM;
    example.window.reset();
    window = nullptr;
    kzLoginLimitedGroup(*example.folder.db, *example.client, QStringLiteral("5D0C7E2A-3B41-4F7A-9C1E-6A2B8D4F0E17"),
                        {{QStringLiteral("rcExampleNotes"), 8}}); // reading only
    EXPECT_TRUE(before.isNull()) << "the login freed the data module";

    window = example.open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->DM->Action(QStringLiteral("NewNote"))->isEnabled());
    EXPECT_FALSE(window->DM->Action(QStringLiteral("EditNote"))->isEnabled());
    EXPECT_EQ(shownRows(window->DM->ListGrid).size(), 3);
    EXPECT_EQ(kzRunWindowStep(window, QStringLiteral("example-retitle 寄合同")),
              QStringList{QStringLiteral("script: example-retitle failed: the command EditNote is disabled")});
}

INSTANTIATE_TEST_SUITE_P(Roads, ExampleModule, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

// What a missing or empty right class takes away: the commands it governs
// are disabled (and the verb says so, saving nothing), the tab it reads goes,
// the field group's column is hidden; the other parts stay.
TEST(ExampleModuleRights, EachRightHidesOrDisablesWhatItGoverns)
{
    const struct
    {
        const char *what;
        ExampleRights rights;
        bool commands;
        bool amountShown;
        const char *tabs;
    } cases[] = {
        {"every right", {}, true, true, "TabExampleTodo,TabExampleDone,TabExampleSteps"},
        {"finance class missing", {All, Missing, All}, true, false, "TabExampleTodo,TabExampleDone,TabExampleSteps"},
        {"finance class granting nothing", {All, 0, All}, true, false, "TabExampleTodo,TabExampleDone,TabExampleSteps"},
        {"notes class granting nothing", {0, All, All}, false, true, "TabExampleDone"},
        {"archive class missing", {All, All, Missing}, true, true, "TabExampleTodo,TabExampleSteps"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ExampleClient example;
        ASSERT_TRUE(example.start(TestRoad::LocalSqlite, c.rights));
        TExampleNotesForm *window = example.open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->DM->Action(QStringLiteral("NewNote"))->isEnabled(), c.commands);
        EXPECT_EQ(window->DM->Action(QStringLiteral("DeleteNote"))->isEnabled(), c.commands);
        EXPECT_EQ(window->DM->Action(QStringLiteral("EditNote"))->isEnabled(), c.commands);
        EXPECT_TRUE(window->DM->Action(QStringLiteral("RefreshNotes"))->isEnabled()) << "no right governs it";
        EXPECT_EQ(columnShown(window->DM->ListGrid, "Note_Amount"), c.amountShown);
        EXPECT_TRUE(columnShown(window->DM->ListGrid, "Note_Title"));
        QStringList pages;
        for (int i = 0; i < window->Tabs->count(); ++i)
            if (window->Tabs->isTabVisible(i))
                pages << window->Tabs->widget(i)->objectName();
        EXPECT_EQ(pages.join(u','), QString::fromLatin1(c.tabs));
        const QStringList printed = kzRunWindowStep(window, QStringLiteral("example-new"));
        EXPECT_EQ(printed,
                  QStringList{c.commands ? QStringLiteral("script: example-new ok 4")
                                         : QStringLiteral("script: example-new failed: the command NewNote "
                                                          "is disabled")});
        EXPECT_EQ(example.notesInDatabase(), c.commands ? 4 : 3);
        if (!c.commands)
            kzGrabWidget(window, QStringLiteral("ExampleNotesForm_NoNotesRight"));
        if (!c.amountShown && c.rights.finance == Missing)
            kzGrabWidget(window, QStringLiteral("ExampleNotesForm_NoFinanceRight"));
    }
}
