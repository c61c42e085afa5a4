// The quotation window offscreen on both databases: its opening list, the
// menu state by row, review and party kind, the rights, the entry points of
// other modules (and the face's number and text searches), and pictures for
// the system user and a limited one.
#include <memory>

#include "QuoteManagerFixture.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/pipeline/QuoteManager.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "client/widgets/TRootForm.h"
#include "client/widgets/tests/KzWidgetGrab.h"

#include <QAction>
#include <QMenu>

namespace {

// Runs the real window instead of the fake one: win owns it, and dm points at the module that this
// window uses, so the inherited locate and settle work on the window's own list.
class QuoteManagerWindowTest : public QuoteManagerFixture
{
protected:
    TQuoteManagerForm &open()
    {
        // The new window is created before reset deletes the old one. Tests that open several
        // windows in a loop therefore reset win themselves at the end of each pass.
        win.reset(CreateForm<TQuoteManagerForm>());
        dm = win->DM();
        dm->Ask = [this](const QString &question) {
            asked << question;
            return answer;
        };
        win->show();
        win->resize(1280, 800);
        // Showing the window starts its first load, and the tests read the list straight after
        // open.
        settle();
        return *win;
    }
    void TearDown() override
    {
        // The hooks may hold lambdas that capture a test's local variables, so they are cleared
        // first. The window goes next, while the client and access that the base TearDown resets
        // are still there.
        KzMainWindowServices::setCommandClick({});
        KzMainWindowServices::setCommandShown({});
        win.reset();
        QuoteManagerFixture::TearDown();
    }
    bool enabled(const char *command) const { return win->Command(QLatin1String(command))->isEnabled(); }
    bool visible(const char *command) const { return win->Command(QLatin1String(command))->isVisible(); }
    QString text(const char *command) const { return win->Command(QLatin1String(command))->text(); }
    QStringList shownIds() const
    {
        // Reads through the grid's filter, mapping each visible row to its data row, and leaves
        // the current row alone. The ids are sorted as text, which puts "Q-OLD" before "Q1"
        // because the hyphen sorts before digits.
        QStringList ids;
        TKzGrid *grid = win->KzGrid1;
        const KzDataSet *rows = grid->dataSet();
        const int column = rows->fieldIndex(QStringLiteral("Quote_ID"));
        for (int i = 0; i < grid->model()->filteredRowCount(); ++i)
            ids << rows->valueAt(grid->model()->filteredDataRow(i), column).toString();
        ids.sort();
        return ids;
    }
    // The quotations the window's tests share: this month's, an old one, a
    // reviewed one, a supplier's and a channel's.
    void addQuotes()
    {
        addQuote(QStringLiteral("Q1"), QStringLiteral("C1"), qetCustomer,
                 {{QStringLiteral("Quote_UserName"), QStringLiteral("admin")},
                  {QStringLiteral("Quote_Money"), 1200},
                  {QStringLiteral("Quote_Title"), QStringLiteral("办公设备年度采购报价")},
                  {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
        // The one reviewed customer quotation, so menu items that need a review are tested on it.
        addQuote(QStringLiteral("Q2"), QStringLiteral("C2"), qetCustomer,
                 {{QStringLiteral("Quote_Review"), true},
                  {QStringLiteral("Quote_UserName"), QStringLiteral("张三")},
                  {QStringLiteral("Quote_ReviewUserName"), QStringLiteral("admin")},
                  {QStringLiteral("Quote_Money"), 800.5}});
        // Dated 14 September 2026, before the opening list's start of 1 December, so it appears
        // just where the date limit is lifted.
        addQuote(QStringLiteral("Q-OLD"), QStringLiteral("C3"), qetCustomer,
                 {{QStringLiteral("Quote_UserName"), QStringLiteral("admin")},
                  {QStringLiteral("Quote_Date"), QDateTime(today().addMonths(-3), QTime())}});
        addQuote(QStringLiteral("QP"), QStringLiteral("P1"), qetProvide, {{QStringLiteral("Quote_Review"), true}});
        addQuote(QStringLiteral("QH"), QStringLiteral("H1"), qetChannel);
        // The line agrees with its quotation: a price of 600 times 2 pieces gives the 1200 stored
        // as Q1's Quote_Money.
        addLine(QStringLiteral("L1"), QStringLiteral("Q1"),
                {{QStringLiteral("Product_Name"), QStringLiteral("激光打印机")},
                 {QStringLiteral("Product_Price"), 600},
                 {QStringLiteral("Product_Agio"), 100},
                 {QStringLiteral("Product_Num"), 2},
                 {QStringLiteral("Product_Total"), 1200}});
    }

    std::unique_ptr<TQuoteManagerForm> win;
};

// The window opens on this month's customer quotations with the lines of the
// current one; the party kind governs the list only once searched.
TEST_P(QuoteManagerWindowTest, ItOpensOnThisMonthsCustomerQuotations)
{
    addQuotes();
    TQuoteManagerForm &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("报价管理"));
    EXPECT_EQ(w.KzComboBox1->count(), 3);
    EXPECT_EQ(w.KzComboBox1->itemText(1), QStringLiteral("供应商报价单"));
    EXPECT_EQ(w.KzDateEdit1->date(), QDate(today().year(), today().month(), 1));
    // All five quotations are in the table: Q-OLD falls out by date, QP and QH by party kind.
    EXPECT_EQ(shownIds(), (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2")}));
    EXPECT_EQ(w.CurrentQuoteEditType(), int(qetCustomer));
    ASSERT_TRUE(locate("Q1"));
    // Locating a row starts Timer1 for the detail lines; without the wait they could still be
    // those of the row before.
    settle();
    EXPECT_EQ(column(dm->Quote_DetailDataSet, "Product_Name"), QStringList{QStringLiteral("激光打印机")});
    // A field without a grid column gives null, so this checks that the currency format stays out
    // of the grid while the storage name is in it.
    EXPECT_EQ(w.KzGrid1->columnByField(QStringLiteral("CurrencyFormat")), nullptr);
    EXPECT_NE(w.KzGrid1->columnByField(QStringLiteral("Product_Storage_Name")), nullptr);

    // Choosing suppliers without searching changes nothing yet.
    w.KzComboBox1->setCurrentIndex(qetProvide);
    EXPECT_EQ(w.CurrentQuoteEditType(), int(qetCustomer));
    // The click takes over the chosen kind. The combo box index and the kind share the same
    // values, which is why the tests pass qetProvide or qetChannel as an index.
    w.KzButton1Click();
    settle();
    EXPECT_EQ(w.CurrentQuoteEditType(), int(qetProvide));
    EXPECT_EQ(shownIds(), QStringList{QStringLiteral("QP")});
    // The handler that prepares the menu is called by hand, since no menu is opened here; the
    // texts are read after it.
    w.dxBarPopupMenu1Popup();
    EXPECT_EQ(text("MenuConvertSale"), QStringLiteral("生成采购单"));
    EXPECT_EQ(text("ViewCustomer"), QStringLiteral("查看供应商"));
    // The party column names the kind listed.
    EXPECT_EQ(w.KzGrid1->columnByField(QStringLiteral("Quote_Customer"))->caption, QStringLiteral("供应商名称"));
    w.KzComboBox1->setCurrentIndex(qetChannel);
    w.KzButton1Click();
    // There is no settle between the click and this check, so the caption has to change within the
    // search itself.
    EXPECT_EQ(w.KzGrid1->columnByField(QStringLiteral("Quote_Customer"))->caption, QStringLiteral("渠道商名称"));
}

// The menu follows the current quotation: rows, review state and party kind.
TEST_P(QuoteManagerWindowTest, TheMenuFollowsTheCurrentQuotation)
{
    addQuotes();
    TQuoteManagerForm &w = open();
    const struct
    {
        const char *quote; // null: an empty list
        bool rows, reviewed;
    } cases[] = {{"Q1", true, false}, {"Q2", true, true}, {nullptr, false, false}};
    // The empty case must come last: its search text empties the list, and the other two cases
    // need their rows.
    for (const auto &c : cases) {
        if (c.quote) {
            ASSERT_TRUE(locate(c.quote));
        } else {
            w.ed_Search->setText(QStringLiteral("没有这样的报价"));
            w.KzButton1Click();
        }
        w.dxBarPopupMenu1Popup();
        const char *at = c.quote ? c.quote : "empty";
        EXPECT_TRUE(enabled("MenuNewQuote")) << at;
        EXPECT_EQ(enabled("MenuReNewQuote"), c.rows) << at;
        EXPECT_EQ(enabled("MenuEditQuote"), c.rows) << at;
        EXPECT_EQ(enabled("ViewCustomer"), c.rows) << at;
        // Deleting needs a row that is not reviewed, so it is off for Q2 and for the empty list
        // alike.
        EXPECT_EQ(enabled("MenuDeleteQuote"), c.rows && !c.reviewed) << at;
        // Unlike deletion, this does not depend on there being a row: with an empty list reviewed
        // is false, and the item is expected to stay enabled.
        EXPECT_EQ(enabled("MenuReView"), !c.reviewed) << at;
        EXPECT_EQ(enabled("MenuUnReView"), c.reviewed) << at;
        // Both conversions need a reviewed quotation, which an empty list cannot offer, so they
        // are off for Q1 and for no row.
        EXPECT_EQ(enabled("MenuConvertSale"), c.reviewed) << at;
        EXPECT_EQ(enabled("MenuConvertContract"), c.reviewed) << at;
        EXPECT_EQ(text("MenuEditQuote"), c.reviewed ? QStringLiteral("查看报价") : QStringLiteral("编辑报价")) << at;
        EXPECT_EQ(text("MenuConvertSale"), QStringLiteral("生成销售单")) << at;
    }
    // The menu's order and its groups.
    QStringList order;
    // Separators become "|" so that one string comparison covers the order, the grouping and any
    // added or lost item.
    for (QAction *a : w.dxBarPopupMenu1->actions())
        order << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    EXPECT_EQ(order.join(u' '),
              QStringLiteral("MenuNewQuote MenuReNewQuote MenuEditQuote MenuDeleteQuote | MenuReView MenuUnReView | "
                             "MenuConvertSale MenuConvertContract | ViewCustomer | MenuAddExpense MenuViewExpense | "
                             "MenuMainPrint MenuMainExport | SetGrid_Main | FullExpandQuote FullCollapseQuote"));
    // A double click opens the editor as the edit item would.
    w.ed_Search->clear();
    // The text from the empty case would still be in force; this search brings the rows back so
    // that Q2 can be located.
    w.KzButton1Click();
    ASSERT_TRUE(locate("Q2"));
    w.KzGrid1DblClick();
    // A fatal check, because the next line reads the first entry. The recorder cancels, as save is
    // false by default.
    ASSERT_EQ(editor.seen.size(), 1);
    EXPECT_EQ(editor.seen[0].type, QTEdit);
    // A supplier quotation shown by number: the captions are the supplier's.
    w.ShowQuoteBySerialNO(QStringLiteral("BJ-QP"));
    settle();
    EXPECT_EQ(shownIds(), QStringList{QStringLiteral("QP")});
    // The searched kind is still customers although a supplier quotation is listed, so the
    // purchase wording below has to follow the quotation and not this value.
    EXPECT_EQ(w.CurrentQuoteEditType(), int(qetCustomer));
    w.dxBarPopupMenu1Popup();
    EXPECT_EQ(text("MenuConvertSale"), QStringLiteral("生成采购单"));
}

// What a limited user sees of the menu.
TEST_P(QuoteManagerWindowTest, RightsHideAndDisableCommands)
{
    addQuotes();
    const int readOnly = kzRightMask(rtEdit, roReadOnly);
    // Each case limits one right class. A hidden item must be invisible; a disabled one must stay
    // visible but not be usable.
    const struct
    {
        const char *rightClass;
        int bits;
        QStringList hidden;
        QStringList disabled;
    } cases[] = {
        {"rcContract", readOnly, {QStringLiteral("MenuNewQuote")}, {}},
        // The quotation class's New also governs renewal.
        {"rcQuote",
         readOnly,
         {},
         {QStringLiteral("MenuNewQuote"), QStringLiteral("MenuReNewQuote"), QStringLiteral("MenuDeleteQuote")}},
        {"rcQuoteReview", 0, {QStringLiteral("MenuReView"), QStringLiteral("MenuUnReView")}, {}},
        {"rcExpenseManager", 0, {QStringLiteral("MenuAddExpense"), QStringLiteral("MenuViewExpense")}, {}},
        {"rcPrint", 0, {}, {QStringLiteral("MenuMainPrint"), QStringLiteral("MenuDetailPrint")}},
        {"rcDataOut", 0, {}, {QStringLiteral("MenuMainExport"), QStringLiteral("MenuDetailExport")}},
    };
    // Every case goes through this whole list, so it also proves that limiting one class leaves
    // the other items as they were. A name used in a case but absent here would not be tested.
    const QStringList checked = {
        QStringLiteral("MenuNewQuote"),    QStringLiteral("MenuReNewQuote"),  QStringLiteral("MenuDeleteQuote"),
        QStringLiteral("MenuReView"),      QStringLiteral("MenuUnReView"),    QStringLiteral("MenuAddExpense"),
        QStringLiteral("MenuViewExpense"), QStringLiteral("MenuMainPrint"),   QStringLiteral("MenuDetailPrint"),
        QStringLiteral("MenuMainExport"),  QStringLiteral("MenuDetailExport")};
    for (const auto &c : cases) {
        // The login comes before the window is opened, so each case starts with a new window under
        // its own rights.
        kzLoginLimitedGroup(db(), *client, limitedGroup(), {{QString::fromLatin1(c.rightClass), c.bits}});
        TQuoteManagerForm &w = open();
        // Q1 is not reviewed, so its state allows deletion and review, and a disabled item there
        // points to the rights.
        ASSERT_TRUE(locate("Q1"));
        w.dxBarPopupMenu1Popup();
        for (const QString &name : checked) {
            QAction *action = w.Command(name);
            ASSERT_NE(action, nullptr) << name.toStdString();
            EXPECT_EQ(action->isVisible(), !c.hidden.contains(name)) << c.rightClass << " " << name.toStdString();
            // The enabled state is skipped for hidden items, and for MenuUnReView because an
            // unreviewed Q1 disables it whatever the rights are.
            if (!c.hidden.contains(name) && name != QLatin1String("MenuUnReView")) {
                EXPECT_EQ(action->isEnabled(), !c.disabled.contains(name)) << c.rightClass << " " << name.toStdString();
            }
        }
        win.reset();
    }
}

// The worktable's views and the searches of other modules.
TEST_P(QuoteManagerWindowTest, EntryPointsOfOtherModules)
{
    addQuotes();
    TQuoteManagerForm &w = open();
    // With isReview false the list keeps to this month, and isSystem decides whether Q2 is in it.
    // With isReview true the reviewed Q2 drops out and Q-OLD comes in; both remaining quotations
    // carry admin as their user, and isSystem makes no difference.
    const struct
    {
        bool isSystem, isReview;
        QStringList ids;
    } cases[] = {
        {true, false, {QStringLiteral("Q1"), QStringLiteral("Q2")}},
        {false, false, {QStringLiteral("Q1")}},
        {false, true, {QStringLiteral("Q-OLD"), QStringLiteral("Q1")}},
        {true, true, {QStringLiteral("Q-OLD"), QStringLiteral("Q1")}},
    };
    for (const auto &c : cases) {
        // Moved away from customers on purpose: otherwise the check that the call sets it back
        // would pass even if the call left it alone.
        w.KzComboBox1->setCurrentIndex(qetChannel);
        w.GetWorktableData(c.isSystem, c.isReview);
        EXPECT_EQ(shownIds(), c.ids) << c.isSystem << c.isReview;
        EXPECT_EQ(w.KzComboBox1->currentIndex(), int(qetCustomer));
        // An empty start date is what lets the September quotation into the review lists.
        EXPECT_EQ(w.KzDateEdit1->isNull(), c.isReview);
    }
    // The channel window searches its quotation's number over every date.
    w.Search(qetChannel, QStringLiteral("BJ-QH"));
    EXPECT_TRUE(w.KzDateEdit1->isNull());
    EXPECT_EQ(w.CurrentQuoteEditType(), int(qetChannel));
    EXPECT_EQ(shownIds(), QStringList{QStringLiteral("QH")});
    // A grid filter left on could hide the very quotation that was searched for.
    EXPECT_FALSE(w.KzGrid1->filtered());

    // Through the face: a number is shown only to a user with the window.
    QList<int> clicked;
    bool shown = false;
    KzMainWindowServices::setCommandClick([&clicked](int tag) { clicked << tag; });
    // shown is captured by reference, so setting it later changes the hook's answer without
    // installing it again. Command 51 is the one it can report as shown.
    KzMainWindowServices::setCommandShown([&shown](int tag) { return shown && tag == 51; });
    KzQuoteContractFace::get().ViewQuote(QStringLiteral("BJ-Q-OLD"));
    // While the command is not shown, the request must neither click it nor touch the list, so the
    // channel quotation from the last search remains.
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_EQ(shownIds(), QStringList{QStringLiteral("QH")});
    shown = true;
    KzQuoteContractFace::get().ViewQuote(QStringLiteral("BJ-Q-OLD"));
    // Exactly one click: the refused call before added none.
    EXPECT_EQ(clicked, QList<int>{51});
    EXPECT_EQ(shownIds(), QStringList{QStringLiteral("Q-OLD")});
    KzQuoteContractFace::get().SearchQuotes(qetProvide, QStringLiteral("BJ-QP"));
    EXPECT_EQ(shownIds(), QStringList{QStringLiteral("QP")});
    // Without an open window the face's search does nothing.
    win.reset();
    EXPECT_EQ(TQuoteManagerForm::openWindow(), nullptr);
    // No check follows: the step passes if the call returns without a window to work on.
    KzQuoteContractFace::get().SearchQuotes(qetCustomer, QStringLiteral("BJ-Q1"));
}

// The window with its menu for the system user and a limited one, a customer
// list and a supplier list.
TEST_P(QuoteManagerWindowTest, TheWindowIsDrawnWhole)
{
    // The pictures do not depend on the database, so one of the two runs is enough.
    if (GetParam() != TestRoad::LocalSqlite)
        GTEST_SKIP() << "pictures once";
    addQuotes();
    // The system user must come first, because the limited login replaces that user for the rest
    // of the test.
    for (const bool limited : {false, true}) {
        if (limited)
            kzLoginLimitedGroup(db(), *client, limitedGroup(),
                                {{QStringLiteral("rcQuoteReview"), 0},
                                 {QStringLiteral("rcExpenseManager"), 0},
                                 {QStringLiteral("rcPrint"), 0}});
        const QString who = limited ? QStringLiteral("_limited") : QString();
        TQuoteManagerForm &w = open();
        // The offscreen screen is 800 pixels square: drawn off it, the window
        // keeps the size a user's screen gives it.
        w.hide();
        // Qt applies this attribute when the widget is shown, hence the hide before it and the
        // show after it.
        w.setAttribute(Qt::WA_DontShowOnScreen);
        w.show();
        w.resize(1280, 800);
        settle();
        EXPECT_EQ(w.size(), QSize(1280, 800));
        ASSERT_TRUE(locate("Q1"));
        // Waits for Q1's detail lines, which would otherwise be missing from the picture.
        settle();
        kzGrabWidget(&w, QStringLiteral("QuoteManagerForm_customers") + who);
        w.dxBarPopupMenu1Popup();
        // popup returns at once, unlike exec, so the test can go on to grab the menu; the events
        // are processed first to let it be laid out and painted.
        w.dxBarPopupMenu1->popup(w.mapToGlobal(QPoint(80, 90)));
        QCoreApplication::processEvents();
        kzGrabWidget(w.dxBarPopupMenu1, QStringLiteral("QuoteManagerForm_menu") + who);
        // Closed before the next search, so the second menu opens afresh with the suppliers'
        // texts.
        w.dxBarPopupMenu1->hide();
        w.Search(qetProvide, QString());
        settle();
        w.dxBarPopupMenu1Popup();
        w.dxBarPopupMenu1->popup(w.mapToGlobal(QPoint(80, 90)));
        QCoreApplication::processEvents();
        kzGrabWidget(&w, QStringLiteral("QuoteManagerForm_suppliers") + who);
        kzGrabWidget(w.dxBarPopupMenu1, QStringLiteral("QuoteManagerForm_menu_suppliers") + who);
        w.dxBarPopupMenu1->hide();
        // The window has to be gone before the next pass logs in as the limited user and opens its
        // own.
        win.reset();
    }
}

} // namespace

// Runs each test once for SQLite and once for PostgreSQL, with testRoadName supplying the suffix
// that tells the two apart in the results.
INSTANTIATE_TEST_SUITE_P(Roads, QuoteManagerWindowTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);
