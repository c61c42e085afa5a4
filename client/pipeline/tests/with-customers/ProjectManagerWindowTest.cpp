// The project windows of the three kinds over their data modules: texts,
// pages and conversions per kind, the rights of a limited group, the menus'
// states, the forecast grid's arithmetic and the batch update.
#include <algorithm>

#include <gtest/gtest.h>

#include <QAction>
#include <QTabWidget>

#include <memory>

#include "ProjectManagerDMFixture.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzFormRegistry.h"
#include "client/faces/KzPartnersServices.h"
#include "client/pipeline/ProjectManager.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

// Opens the project window of a given kind, drives its pages, menus and grids from code and checks
// what a user would then see. A test first stores its rows, options or rights, then calls open(),
// which builds the window, takes dm from it and waits for the list to load. After that the helpers
// work through win and dm, which they share, so nothing here may run before open(). The menu tests
// call a popup method by hand before they read command states. Tests that open several windows
// reset win in between, and TearDown() closes the last one ahead of the fixture.
const QString kProjectIdField = QStringLiteral("Project_ID");

// The caller owns the window that CreateForm hands back as a plain pointer. Each kind has its own
// class, and the tests hold them all through the common root class.
std::unique_ptr<TProjectManagerForm_Root> makeWindow(TManagerType kind)
{
    // mtChance has no case of its own: it takes the default branch, as would a kind added later
    // without a case here.
    switch (kind) {
    case mtProject: return std::unique_ptr<TProjectManagerForm_Root>(CreateForm<TProjectManagerForm_1>());
    case mtSaleAfter: return std::unique_ptr<TProjectManagerForm_Root>(CreateForm<TProjectManagerForm_2>());
    default: return std::unique_ptr<TProjectManagerForm_Root>(CreateForm<TProjectManagerForm>());
    }
}

class ProjectManagerWindowTest : public ProjectManagerDMFixture
{
protected:
    // The kind's window, its list loaded and the first page shown.
    TProjectManagerForm_Root &open(TManagerType kind)
    {
        // The new window is built before the assignment destroys an old one, so two would exist
        // for a moment. Callers that open in a loop therefore reset win first.
        win = makeWindow(kind);
        // dm belongs with the window just opened, so it is taken anew on each call.
        dm = win->DM();
        // Questions from the module are noted in asked and answered with the current value of
        // answer, so no dialog waits for a user. The hook is in place before settle() lets pending
        // work run.
        dm->Ask = [this](const QString &question) {
            asked << question;
            return answer;
        };
        settle();
        return *win;
    }
    // Finds the page by its kind rather than by a fixed index. If the window has no such page, the
    // current one stays and only the waiting happens.
    void showPage(TProjectTabSheetType type)
    {
        for (int i = 0; i < win->Pages().size(); ++i)
            if (win->Pages()[i].type == type)
                win->KzPageControl1->setCurrentIndex(i);
        settle();
    }
    // The command is used without a null check, so the name must be one the window knows, in its
    // exact spelling.
    bool enabled(const char *command) const { return win->Command(QLatin1String(command))->isEnabled(); }
    bool visible(const char *command) const { return win->Command(QLatin1String(command))->isVisible(); }
    // A page the window lacks altogether counts as not shown, the same as one whose tab is hidden.
    bool tabShown(TProjectTabSheetType type) const
    {
        for (int i = 0; i < win->Pages().size(); ++i)
            if (win->Pages()[i].type == type)
                return win->KzPageControl1->isTabVisible(i);
        return false;
    }
    // The group without the operations of a class (the others all granted).
    void limit(const QList<QPair<QString, int>> &bits) { kzLoginLimitedGroup(db(), *client, kLimited, bits); }
    // Gives the rights value for limit(): everything granted except the listed operations. With an
    // empty list it returns 63.
    static int without(std::initializer_list<TUserRightOper> opers)
    {
        // 63 is binary 111111, six operations granted; the loop clears the bits of each operation
        // named.
        int bits = 63;
        for (TUserRightOper o : opers)
            bits &= ~kzRightMask(rtEdit, o);
        return bits;
    }
    void TearDown() override
    {
        // The window works on the fixture's database and client, so it must be gone before the
        // base class takes those down.
        win.reset();
        ProjectManagerDMFixture::TearDown();
    }

    // A fixed group ID, so each limited login of these tests uses the same group.
    const QString kLimited = QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000E7");
    std::unique_ptr<TProjectManagerForm_Root> win;
};

TEST_P(ProjectManagerWindowTest, EachKindShowsItsTextsPagesAndConversions)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // One row of expectations per kind: the key of the caption text, whether the competitor page
    // shows, and which of the three conversion commands are visible.
    struct Case
    {
        TManagerType kind;
        const char *caption;
        bool competitors;
        bool toChance, toProject, toAfterSale;
    };
    // Read across, a chance window offers ConvertChance and ConvertAfterSale, a project window
    // ConvertPrjoect alone, and a sale-after window ConvertChance alone.
    const QList<Case> cases = {
        {mtChance, "ProjectManagerForm_ChanceCaption", true, false, true, false},
        {mtProject, "ProjectManagerForm_ProjectCaption", false, true, false, true},
        {mtSaleAfter, "ProjectManagerForm_SaleAfterCaption", false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        TProjectManagerForm_Root &w = open(c.kind);
        // Texts that differ by kind are stored under a common key plus this suffix.
        const QString sfx = TProjectManagerDMForm::TextSuffix(c.kind);
        EXPECT_EQ(w.windowTitle(), kzUiText(QLatin1String(c.caption)));
        EXPECT_EQ(w.objectName(), kzComponentName(TProjectManagerForm_Root::WindowClass(c.kind)));
        // Window and module must point at each other: dm came from the window, and its PM() has to
        // lead back to it.
        EXPECT_EQ(dm->PM(), &w);
        EXPECT_EQ(w.Command(QStringLiteral("NewProject"))->text(),
                  kzUiText(QStringLiteral("ProjectManagerForm_NewProject") + sfx));
        EXPECT_EQ(w.KzPageControl1->tabText(0), kzUiText(QStringLiteral("ProjectManagerForm_Project_Contact") + sfx));
        EXPECT_EQ(tabShown(ptsCompetitor), c.competitors);
        EXPECT_EQ(visible("ConvertChance"), c.toChance);
        EXPECT_EQ(visible("ConvertPrjoect"), c.toProject);
        EXPECT_EQ(visible("ConvertAfterSale"), c.toAfterSale);
        // This text is the same for all kinds, so its key takes no suffix. The odd spelling is
        // part of both the command name and the key.
        EXPECT_EQ(w.Command(QStringLiteral("ConvertPrjoect"))->text(),
                  kzUiText(QStringLiteral("ProjectManagerForm_ConvertPrjoect")));
        // The pages in their order answer their kinds; beyond index 7 the history.
        const QList<TProjectTabSheetType> order = {ptsContact, ptsMember,     ptsActive,   ptsTask,   ptsProduct,
                                                   ptsExpense, ptsCompetitor, ptsDocument, ptsActived};
        // Index and page kind must agree in every window. Hiding the competitor tab doesn't shift
        // the others: it keeps index 6, and documents stay at 7.
        for (int i = 0; i < order.size(); ++i) {
            w.KzPageControl1->setCurrentIndex(i);
            EXPECT_EQ(w.GetTabSheetType(), order[i]) << i;
        }
        // The window looks up its module by name, so this has to equal the name the module is
        // registered under.
        EXPECT_EQ(TProjectManagerForm_Root::GetDMName(c.kind), TProjectManagerDMForm::RegistryName(c.kind));
        win.reset();
    }
}

TEST_P(ProjectManagerWindowTest, WithoutMoneyTypesNoCurrencyColumnIsShown)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    for (bool on : {true, false}) {
        // Set before open(), so that the window is built with the option already in force; each
        // turn builds a new one.
        client->SystemOptions()->UseMoneyType = on;
        TProjectManagerForm_Root &w = open(mtChance);
        // columnByField() gives null for a column that is not there, so the comparison yields true
        // exactly when the column exists, which must equal the option.
        for (const char *grid : {"KzGrid4", "KzGrid7", "KzGrid14"})
            EXPECT_EQ(w.Grid(QLatin1String(grid))->columnByField(QStringLiteral("CurrencyFormat")) != nullptr, on)
                << grid << " " << on;
        win.reset();
    }
}

TEST_P(ProjectManagerWindowTest, MenusFollowTheRowsAndAReviewedExpenseIsOnlyViewed)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // No project has been stored yet, so this window shows the menu over an empty list: only the
    // new command may be used, as the others need a row.
    TProjectManagerForm_Root &empty = open(mtProject);
    empty.MemuProjectPopup();
    EXPECT_TRUE(enabled("NewProject"));
    EXPECT_FALSE(enabled("EditProject"));
    EXPECT_FALSE(enabled("DeleteProject"));
    EXPECT_FALSE(enabled("BatchEdit"));
    win.reset();

    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtChance);
    // The expense is stored as already reviewed, which is what later turns editing into viewing
    // and forbids deletion.
    addRow("Expense",
           {{QStringLiteral("Expense_ID"), QStringLiteral("E1")},
            {kProjectIdField, QStringLiteral("P1")},
            {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
            {QStringLiteral("Expense_Reviewed"), true}});
    TProjectManagerForm_Root &w = open(mtChance);
    w.MemuProjectPopup();
    EXPECT_TRUE(enabled("EditProject"));
    EXPECT_TRUE(enabled("BatchEdit"));
    showPage(ptsContact);
    // P1 has no contacts, so the page's new command is on while its edit command has no row to
    // work on.
    w.DetailMenuPopup(QStringLiteral("MenuContact"));
    EXPECT_TRUE(enabled("NewProject_Contact"));
    EXPECT_FALSE(enabled("EditProject_Contact"));
    showPage(ptsExpense);
    // Without this row the popup would show the states of an empty page, and the checks below
    // would say nothing about reviewed expenses.
    ASSERT_EQ(dm->ExpenseDataSet.RecordCount(), 1);
    w.MenuExpensePopup();
    // The same command stays enabled but changes its text to the viewing one, so a reviewed
    // expense can still be opened.
    EXPECT_TRUE(enabled("EditExpense"));
    EXPECT_FALSE(enabled("DeleteExpense"));
    EXPECT_EQ(w.Command(QStringLiteral("EditExpense"))->text(),
              kzUiText(QStringLiteral("ProjectManagerForm_ViewExpense_Chance")));
    // The activity commands: new and done only on the open activities.
    showPage(ptsActived);
    w.MenuActivePopup();
    EXPECT_FALSE(visible("New_Project_Active"));
    EXPECT_FALSE(visible("Project_Active_Done"));
    showPage(ptsActive);
    // The popup has to run again after the page change, since one menu serves both activity pages
    // and sets its commands by the page in front.
    w.MenuActivePopup();
    EXPECT_TRUE(visible("New_Project_Active"));
}

TEST_P(ProjectManagerWindowTest, ALimitedGroupLosesCommandsColumnsAndPages)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtChance);
    // Each class loses a different right so that each effect can be told apart: without roReadOnly
    // a page disappears, without roInsert its new command goes grey. The value 0 grants nothing in
    // that class.
    limit({{QStringLiteral("rcChange"), without({roEdit, roDelete})},
           {QStringLiteral("rcChangeContact"), without({roReadOnly})},
           {QStringLiteral("rcChangeTask"), without({roInsert})},
           {QStringLiteral("rcChangeDocument"), without({roEdit})},
           {QStringLiteral("rcChangeExpense"), without({roReadOnly})},
           {QStringLiteral("rcProject"), without({roEdit})},
           {QStringLiteral("rcPrint"), 0},
           {QStringLiteral("rcCalendar"), 0}});
    TProjectManagerForm_Root &w = open(mtChance);
    w.MemuProjectPopup();
    EXPECT_TRUE(enabled("NewProject"));
    EXPECT_FALSE(enabled("EditProject"));
    EXPECT_FALSE(enabled("DeleteProject"));
    EXPECT_FALSE(enabled("BatchEdit"));
    EXPECT_FALSE(enabled("ConvertPrjoect"));
    EXPECT_FALSE(visible("AddSchedulerEvent"));
    EXPECT_FALSE(enabled("Print_Project"));
    // Exporting stays possible although rcPrint is 0, so it doesn't depend on the print right.
    EXPECT_TRUE(enabled("ExportProject"));
    EXPECT_FALSE(tabShown(ptsContact));
    EXPECT_FALSE(tabShown(ptsExpense));
    EXPECT_TRUE(tabShown(ptsTask));
    EXPECT_FALSE(enabled("NewProject_Task"));
    EXPECT_FALSE(enabled("ViewDocument"));

    // Existing rows read-only, the new-item row open (New held).
    TKzGrid *list = w.KzGrid4;
    // The column is found by its field once, and its own name is then used to read the state again
    // after each change of focus.
    const QString name = list->columnByField(QStringLiteral("Project_Name"))->name;
    w.KzGrid4->focusDataRow(0);
    // Handling of the new focus may be queued, so pending events run before the column is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(list->column(name)->readOnly);
    // The signal is sent by hand in place of a user entering the new-item row.
    Q_EMIT list->newItemRowFocused(true);
    EXPECT_FALSE(list->column(name)->readOnly);
    // The customer's name stays closed even in the new-item row, where the project name can be
    // typed.
    EXPECT_TRUE(list->columnByField(QStringLiteral("Cust_Name"))->readOnly);
    // An activity's owner is never typed into.
    for (TProjectTabSheetType t : {ptsActive, ptsActived})
        EXPECT_TRUE(w.PageGrid(t)->columnByField(QStringLiteral("User_Name"))->readOnly);
}

TEST_P(ProjectManagerWindowTest, TheForecastGridComputesSumAndPrice)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtChance);
    TProjectManagerForm_Root &w = open(mtChance);
    showPage(ptsProduct);
    KzDataSet &f = dm->SalesForecastDataSet;
    ASSERT_TRUE(f.Active());
    TKzGrid *grid = w.PageGrid(ptsProduct);
    // Acts like a user typing into a cell: the field gets the value, then the grid's change
    // handler runs for that column and works out the dependent field. The first call appends a row
    // and later calls continue on it.
    const auto type = [&](const char *field, const QVariant &value) {
        if (!kzEditing(f))
            f.Append();
        f.FieldByName(QLatin1String(field)).setValue(value);
        grid->OnEditValueChanged()(*grid->columnByField(QLatin1String(field)), value);
    };
    // Quantity 4 at price 5 gives the sum 20. Typing the sum 1000 then works backwards to the
    // price, 1000 / 4 = 250.
    type("SalesForecast_Num", 4);
    type("SalesForecast_Price", QStringLiteral("5"));
    EXPECT_EQ(kzFieldText(f, QStringLiteral("SalesForecast_Sum")).toDouble(), 20.0);
    type("SalesForecast_Sum", QStringLiteral("1000"));
    EXPECT_EQ(kzFieldText(f, QStringLiteral("SalesForecast_Price")).toDouble(), 250.0);
    // With quantity 3, a new price of 10.00 replaces the 250 worked out before, and the sum
    // becomes 30.
    type("SalesForecast_Num", 3);
    type("SalesForecast_Price", QStringLiteral("10.00"));
    EXPECT_EQ(kzFieldText(f, QStringLiteral("SalesForecast_Sum")).toDouble(), 30.0);
    // A price can't be derived from a sum when the quantity is zero, so the typed 1000 is dropped
    // and the sum becomes null.
    type("SalesForecast_Num", 0);
    type("SalesForecast_Sum", QStringLiteral("1000"));
    EXPECT_TRUE(f.FieldByName(QStringLiteral("SalesForecast_Sum")).IsNull());
    // The row was never posted; cancelling it leaves no pending edit when the window closes.
    f.Cancel();
}

TEST_P(ProjectManagerWindowTest, TheBatchUpdateRunsWithTheListsEventsParked)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtChance);
    TProjectManagerForm_Root &w = open(mtChance);
    KzPartnersServices::BatchUpdateRequest seen;
    bool parked = false;
    KzPartnersServices::setBatchUpdateDialog([&](const KzPartnersServices::BatchUpdateRequest &request) {
        seen = request;
        parked = !dm->ProjectDataSet.AfterPost && !dm->ProjectDataSet.BeforePost && !dm->ProjectDataSet.AfterScroll;
        throw KzError(QStringLiteral("批量修改失败"));
    });
    EXPECT_EQ(errorOf([&] { w.BatchEdit(); }), QStringLiteral("批量修改失败"));
    // The hook is shared by the whole process and refers to local variables of this test, so it
    // must be removed before they go.
    KzPartnersServices::setBatchUpdateDialog(nullptr);
    EXPECT_TRUE(parked);
    EXPECT_EQ(seen.UpdateTableName, QStringLiteral("Project"));
    EXPECT_EQ(seen.PrimaryKey, QStringLiteral("Project_ID"));
    EXPECT_EQ(
        seen.DeleteFieldList,
        QStringList({QStringLiteral("Cust_Name"), QStringLiteral("Project_odds"), QStringLiteral("Project_Money")}));
    EXPECT_EQ(seen.GridView, w.KzGrid4.data());
    // Back after the failure: a new project is still checked by the module.
    EXPECT_TRUE(dm->ProjectDataSet.AfterPost && dm->ProjectDataSet.BeforePost && dm->ProjectDataSet.AfterScroll);
}

// A lookup column's new value in the batch update is picked from the
// column's own list, as the grid's button picks it.
TEST_P(ProjectManagerWindowTest, TheBatchUpdatePicksALookupColumnsValueFromItsList)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtChance);
    TProjectManagerForm_Root &w = open(mtChance);
    KzPartnersServices::BatchUpdateRequest seen;
    // This dialog returns at once; the copied request, with its Lookup function, is used after
    // BatchEdit() has finished.
    KzPartnersServices::setBatchUpdateDialog(
        [&](const KzPartnersServices::BatchUpdateRequest &request) { seen = request; });
    w.BatchEdit();
    KzPartnersServices::setBatchUpdateDialog(nullptr);
    // Calling an empty function would throw, so the test stops here if no lookup was supplied.
    ASSERT_TRUE(seen.Lookup) << "a lookup column's value would be typed";
    QString listShown;
    // The real opener is kept and put back later, because its replacement writes to a local
    // variable.
    const auto opener = dm->LookupListOpener;
    dm->LookupListOpener = [&](KzField *field) {
        listShown = field->FieldName();
        field->setAsString(QStringLiteral("洽谈"));
    };
    // A separate one-column data set stands for the dialog's entry field. The row must be in
    // append state before the field can be written, and the project list is left alone.
    KzDataSet scratch;
    scratch.CreateDataSet({KzFieldDef{QStringLiteral("Project_Phase"), KzFieldType::String, 0}});
    scratch.Append();
    seen.Lookup(QStringLiteral("Project_Phase"), scratch.FieldByName(QStringLiteral("Project_Phase")));
    dm->LookupListOpener = opener;
    EXPECT_EQ(listShown, QStringLiteral("Project_Phase"));
    EXPECT_EQ(kzFieldText(scratch, QStringLiteral("Project_Phase")), QStringLiteral("洽谈"));
}

TEST_P(ProjectManagerWindowTest, TheWindowsAreDrawnWholeOnEveryPage)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    // Both databases would give the same pictures, so the second run ends here.
    if (GetParam() != TestRoad::LocalSqlite)
        return; // the pictures once
    addProject(QStringLiteral("P1"), QStringLiteral("C1"), mtChance, QStringLiteral("机会甲"));
    addProject(QStringLiteral("P2"), QStringLiteral("C2"), mtProject, QStringLiteral("项目乙"));
    addProject(QStringLiteral("P3"), QStringLiteral("C3"), mtSaleAfter, QStringLiteral("维护丙"));
    client->SystemOptions()->UseMoneyType = true;
    for (TManagerType kind : {mtChance, mtProject, mtSaleAfter}) {
        TProjectManagerForm_Root &w = open(kind);
        w.resize(1280, 760);
        const QString base = QStringLiteral("ProjectManager") + TProjectManagerDMForm::TextSuffix(kind);
        for (int i = 0; i < w.KzPageControl1->count(); ++i) {
            // Pages hidden for this kind can't be seen by a user, so no picture is made of them.
            if (!w.KzPageControl1->isTabVisible(i))
                continue;
            w.KzPageControl1->setCurrentIndex(i);
            settle();
            kzGrabWidget(&w, base + QLatin1Char('_') + w.Pages()[i].name);
        }
        win.reset();
    }
    // The rights change only after the loop, so the pictures above show the windows with full
    // rights.
    limit({{QStringLiteral("rcChangeContact"), without({roReadOnly})},
           {QStringLiteral("rcChangeExpense"), without({roReadOnly})},
           {QStringLiteral("rcChange"), without({roEdit, roDelete})}});
    // The limited user's picture is also the one without money types.
    client->SystemOptions()->UseMoneyType = false;
    TProjectManagerForm_Root &w = open(mtChance);
    w.resize(1280, 760);
    w.MemuProjectPopup();
    // The page is looked up by name and its position becomes the tab index, as the pages and the
    // tabs share one order.
    w.KzPageControl1->setCurrentIndex(
        int(std::find_if(w.Pages().begin(), w.Pages().end(),
                         [](const auto &page) { return page.name == QLatin1String("Tab_Project_Sales"); })
            - w.Pages().begin()));
    settle();
    kzGrabWidget(&w, QStringLiteral("ProjectManager_Chance_Limited_NoMoneyTypes"));
}

// Each test above runs once per database, with the database's name in the test name.
INSTANTIATE_TEST_SUITE_P(Roads, ProjectManagerWindowTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
