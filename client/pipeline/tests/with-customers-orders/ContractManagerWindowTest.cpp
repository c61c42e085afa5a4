// The contract window offscreen on both databases: its texts and tabs, the
// menu states by rows and rights, batch review, the search other modules
// use, and pictures of every tab and both dialogs for the system user and a
// limited one.
#include <memory>

#include "ContractManagerDMFixture.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzGridCommands.h"
#include "client/pipeline/ContractEdit.h"
#include "client/pipeline/ContractManager.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/TRootForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QTabWidget>

namespace {

// Drives a real contract window over seeded rows and checks what its user would see. A test
// inserts its rows, then calls open(), which creates the window, takes its data module into dm,
// routes the module's questions to the fixture and runs an empty search. From there the test moves
// the current row, switches tabs or logs in with fewer rights, and reads the window's commands
// back. dm belongs to the window's login, so it must be taken again after a new one.
class ContractManagerWindowTest : public ContractManagerDMFixture
{
protected:
    // Rows must be in the database before this call, because the search here fills the list.
    // Calling it again replaces the window, and references to the earlier one then dangle.
    TContractManagerForm &open()
    {
        win.reset(CreateForm<TContractManagerForm>());
        dm = win->DM();
        // Questions of the module are logged in asked and get the fixture's answer, so no test
        // waits for a user.
        dm->Ask = [this](const QString &question) {
            asked << question;
            return answer;
        };
        win->resize(1200, 700);
        win->show();
        win->Search(QString());
        settle();
        return *win;
    }
    // Qt sends no currentChanged when the page is already current, so Timer1 is started by hand
    // and settle() lets its work run in both cases.
    void showTab(int page)
    {
        win->PageControl->setCurrentIndex(page);
        dm->Timer1->start();
        settle();
    }
    // The command is dereferenced unchecked, so the name must be one the window knows.
    bool enabled(const char *command) const { return win->Command(QLatin1String(command))->isEnabled(); }
    bool visible(const char *command) const { return win->Command(QLatin1String(command))->isVisible(); }
    // The window goes before the base teardown, since it works on the fixture's database and
    // client. Left to the member's destructor, it would outlive TearDown().
    void TearDown() override
    {
        win.reset();
        ContractManagerDMFixture::TearDown();
    }

    std::unique_ptr<TContractManagerForm> win;
};

// K1 is unreviewed and carries the reviewed order S1, while K2 is reviewed, so one window shows
// both menu states. The limited login comes last and reuses the open window.
TEST_P(ContractManagerWindowTest, MenusFollowTheRowsAndTheRights)
{
    addContract(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("甲合同"));
    addContract(QStringLiteral("K2"), QStringLiteral("C1"), QStringLiteral("乙合同"), true);
    addSaleOrder(QStringLiteral("S1"), QStringLiteral("K1"), true);
    TContractManagerForm &w = open();
    EXPECT_EQ(w.windowTitle(), kzUiText(QStringLiteral("ContractManagerForm_Caption")));
    EXPECT_EQ(w.cb_State->itemText(1), QStringLiteral("未审核"));
    EXPECT_EQ(dm->CM(), &w);
    EXPECT_EQ(dm->ContractDataSet.RecordCount(), 2);

    // The menu states are worked out for the current row when the popup handler runs, so each
    // Locate must be followed by a new ContractPopup().
    ASSERT_TRUE(dm->ContractDataSet.Locate(QStringLiteral("Contract_ID"), QStringLiteral("K2")));
    w.ContractPopup();
    EXPECT_FALSE(enabled("Menu_DeleteContract"));
    EXPECT_FALSE(enabled("Menu_ReViewContract"));
    EXPECT_TRUE(enabled("Menu_UnReViewContract"));
    EXPECT_EQ(w.Command(QStringLiteral("Menu_EditContract"))->text(), QStringLiteral("查看合同"));
    ASSERT_TRUE(dm->ContractDataSet.Locate(QStringLiteral("Contract_ID"), QStringLiteral("K1")));
    w.ContractPopup();
    EXPECT_TRUE(enabled("Menu_DeleteContract"));
    EXPECT_TRUE(enabled("Menu_ReViewContract"));
    EXPECT_FALSE(enabled("ViewQuote"));

    // A reviewed order of the contract cannot be deleted from its tab.
    showTab(2);
    // Ties page index 2 to the sales tab; the limited user's tab check below relies on the same
    // index.
    ASSERT_EQ(w.GetTabType(), CMSales);
    w.DetailPopup(CMSales);
    EXPECT_FALSE(enabled("DeleteSale"));
    EXPECT_EQ(w.Command(QStringLiteral("EditSale"))->text(), QStringLiteral("查看销售记录"));

    // Batch review: the unreviewed one only, one question.
    w.KzGrid1->view()->selectAll();
    messages.answer = KzClientMessages::Yes;
    // Both rows are selected, but K2 is already reviewed and drops out, which leaves one outcome.
    // The answer has to be set first because the question is asked inside this call.
    w.Menu_ReViewContractClick();
    EXPECT_EQ(messages.questions.count(QStringLiteral("确实要审核该合同吗？")), 1);
    EXPECT_EQ(w.LastBatch().Outcomes.size(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contract where Contract_ReviewUserName = 'admin'")), 1);

    // Each menu ends with print, export and the column commands of its own
    // grid.
    QStringList ran;
    KzGridCommands::Operations recorder;
    // The returned lambda keeps a reference to ran, so ran must outlive the installed operations.
    // It is declared before the guard below and is therefore destroyed after it.
    const auto record = [&ran](const char *what) {
        return [&ran, what](TKzGrid *grid) { ran << QLatin1String(what) + u' ' + grid->objectName(); };
    };
    recorder.Print = record("print");
    recorder.Export = record("export");
    recorder.Columns = record("columns");
    // The operations are shared by all grids, so the guard puts the defaults back even when an
    // ASSERT leaves the test early.
    const auto realOperations = qScopeGuard([] { KzGridCommands::setOperations(KzGridCommands::defaultOperations()); });
    KzGridCommands::setOperations(recorder);
    const QStringList words = {QStringLiteral("Contract"), QStringLiteral("Signatory"), QStringLiteral("Active"),
                               QStringLiteral("Sales"),    QStringLiteral("Document"),  QStringLiteral("Actived")};
    // With the contract menu in front, menus[i] matches words[i], while TabGrids runs one behind.
    // "Sales" is words[3], so it takes menus[3] and TabGrids[2].
    const QList<QMenu *> menus = QList<QMenu *>{w.MenuContract} + w.TabMenus;
    QStringList expected;
    for (int i = 0; i < words.size(); ++i) {
        const QString grid = i == 0 ? w.KzGrid1->objectName() : w.TabGrids[i - 1]->objectName();
        for (const char *command : {"Print_", "Export_", "SetGrid_"}) {
            QAction *action = w.Command(QLatin1String(command) + words[i]);
            ASSERT_TRUE(action) << command << words[i].toStdString();
            EXPECT_TRUE(menus[i]->actions().contains(action)) << command << words[i].toStdString();
            action->trigger();
        }
        // Same order as the inner loop, so comparing the whole lists also catches a command that
        // ran twice or on another tab's grid.
        expected << QStringLiteral("print ") + grid << QStringLiteral("export ") + grid
                 << QStringLiteral("columns ") + grid;
    }
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(w.Command(QStringLiteral("Print_Sales"))->text(), QStringLiteral("打印"));
    EXPECT_EQ(w.Command(QStringLiteral("FullExpand_Contract"))->text(), QStringLiteral("全部展开"));

    // A limited user: no review items, no new contract, no sale tab, no
    // printing (exporting stays).
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-LIMITED"),
                        {{QStringLiteral("rcContractReview"), 0},
                         {QStringLiteral("rcContract"), kzRightMask(rtEdit, roReadOnly) | kzRightMask(rtEdit, roEdit)},
                         {QStringLiteral("rcContractSales"), 0},
                         {QStringLiteral("rcPrint"), 0}});
    dm = nullptr; // a new login makes the modules anew
    w.ApplyRight();
    EXPECT_FALSE(visible("Menu_ReViewContract"));
    EXPECT_FALSE(enabled("Menu_NewContract"));
    EXPECT_FALSE(w.PageControl->isTabVisible(2));
    // Drops the 18 entries recorded above, three commands for six grids, so that whatever appears
    // now comes from the limited user.
    ran.clear();
    for (const QString &word : words) {
        EXPECT_FALSE(w.Command(QStringLiteral("Print_") + word)->isEnabled()) << word.toStdString();
        EXPECT_TRUE(w.Command(QStringLiteral("Export_") + word)->isEnabled()) << word.toStdString();
        // Triggered although disabled: the record staying empty shows that printing is really shut
        // off and not only greyed.
        w.Command(QStringLiteral("Print_") + word)->trigger();
    }
    EXPECT_TRUE(ran.isEmpty()) << ran.join(u'|').toStdString();
}

// Other modules show a contract by its number; a supplier's contract has no
// sale tab.
TEST_P(ContractManagerWindowTest, SearchShowsOneContractAndASupplierHasNoSales)
{
    // P1 exists as a supplier and not as a customer, which is what makes K2 a supplier's contract.
    kzInsertRow(db(), QStringLiteral("Provide"),
                {{QStringLiteral("Provide_ID"), QStringLiteral("P1")},
                 {QStringLiteral("Provide_Name"), QStringLiteral("供应商甲")},
                 {QStringLiteral("User_ID"), KzStandardCustomers::userA}});
    addContract(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("甲合同"));
    addContract(QStringLiteral("K2"), QStringLiteral("P1"), QStringLiteral("供货合同"));
    TContractManagerForm &w = open();
    w.Search(QStringLiteral("NO-K2"));
    settle();
    EXPECT_EQ(dm->ContractDataSet.RecordCount(), 1);
    EXPECT_EQ(w.cb_Date->currentIndex(), 0);
    EXPECT_FALSE(w.SalesTabVisible());
    // Going back to a customer's contract in the same window shows that the hidden tab returns.
    w.Search(QStringLiteral("NO-K1"));
    settle();
    EXPECT_TRUE(w.SalesTabVisible());
}

// Every tab of the window and both dialogs, drawn for the system user and a
// limited one.
TEST_P(ContractManagerWindowTest, TheWindowAndDialogsAreDrawnWhole)
{
    if (GetParam() != TestRoad::LocalSqlite)
        GTEST_SKIP() << "pictures once";
    addContract(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("年度供货合同"));
    addSaleOrder(QStringLiteral("S1"), QStringLiteral("K1"), false);
    addRow("Contract_Signatory",
           {{QStringLiteral("Contract_Signatory_ID"), QStringLiteral("G1")},
            {QStringLiteral("Contract_ID"), QStringLiteral("K1")},
            {QStringLiteral("Contract_Signatory_User"), QStringLiteral("张三")},
            {QStringLiteral("Contract_Signatory_Opinion"), QStringLiteral("同意")}});
    // The system user must come first, because the limited login of the second pass is never
    // undone. It happens before open(), so the window is built under those rights.
    for (const bool limited : {false, true}) {
        if (limited)
            kzLoginLimitedGroup(db(), *client, QStringLiteral("G-LIMITED"),
                                {{QStringLiteral("rcContractReview"), 0},
                                 {QStringLiteral("rcContractMemo"), 0},
                                 {QStringLiteral("rcPrint"), 0}});
        const QString who = limited ? QStringLiteral("_limited") : QString();
        TContractManagerForm &w = open();
        ASSERT_TRUE(dm->ContractDataSet.Locate(QStringLiteral("Contract_ID"), QStringLiteral("K1")));
        for (int page = 0; page < w.PageControl->count(); ++page) {
            showTab(page);
            // The page's object name and the user suffix keep the pictures apart, so the second
            // pass does not overwrite the first.
            kzGrabWidget(&w, QStringLiteral("ContractManagerForm_") + w.PageControl->widget(page)->objectName() + who);
        }
        w.ContractPopup();
        // popup() returns at once, where exec() would block the test until the menu closed.
        w.MenuContract->popup(w.mapToGlobal(QPoint(60, 80)));
        settle();
        kzGrabWidget(w.MenuContract, QStringLiteral("ContractManagerForm_MenuContract") + who);
        w.MenuContract->hide();
        dm->ContractDataSet.Edit();
        {
            TContractEditForm form;
            form.setContractEditType(cetEdit);
            form.DataSource1->setDataSet(&dm->ContractDataSet);
            // The dialog is not shown with show(), so its set-up handler is called by hand before
            // the picture is taken.
            form.FormShow(&form);
            kzGrabWidget(&form, QStringLiteral("ContractEditForm") + who);
            // The data set outlives the dialog, so the two are parted before the dialog is
            // destroyed.
            form.DataSource1->setDataSet(nullptr);
        }
        // The edit was opened only for the picture and must not stay pending for the steps that
        // follow.
        kzDiscardChanges(dm->ContractDataSet);
        showTab(0);
        dm->Contract_SignatoryDataSet.Edit();
        {
            TContract_SignatoryEditForm form;
            form.DataSource1->setDataSet(&dm->Contract_SignatoryDataSet);
            form.FormShow(&form);
            kzGrabWidget(&form, QStringLiteral("Contract_SignatoryEditForm") + who);
            form.DataSource1->setDataSet(nullptr);
        }
        kzDiscardChanges(dm->Contract_SignatoryDataSet);
        // Closes the window inside the pass, so that none is left on the old modules when the next
        // pass logs in.
        win.reset();
    }
}

} // namespace

// Each test above runs once per road, and testRoadName puts the road into the test's name, so a
// failure tells its database.
INSTANTIATE_TEST_SUITE_P(Roads, ContractManagerWindowTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);
