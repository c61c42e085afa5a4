// The expense window over its data module on a local SQLite file and on the
// throwaway PostgreSQL: the menu's items by right and review state, the
// worktable's and the order's entries, the columns without currencies, and
// pictures of the window and its dialog for the system user and a limited
// user.
#include <QMenu>

#include <gtest/gtest.h>

#include "ExpenseTestClient.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/orders/ExpenseEdit.h"
#include "client/orders/ExpenseManager.h"
#include "client/orders/OrdersCommandNames.h"
#include "client/testsupport/FreeForm.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

using U = KzStandardCustomers;

// Goes both to the limited login and into the Right_QueryRight row that logInLimited adds, so the
// data scope stored there belongs to the group that is logged in.
const QString kExpenseLimitedGroup = QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000EW");

// Holds four stored expenses and the open window. The tests read the window's own data module
// through registered(), not the separate instance that the base's module() would make, so what
// they check is what the grid shows.
class ExpenseManagerTest : public ExpenseTestClient
{
protected:
    void prepareSuite() override
    {
        // 李四 (U-B) is in the data scope of the user's group.
        kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("Q-B")},
                     {QStringLiteral("User_ID"), U::userB},
                     {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
        store({"E-MINE-OPEN", me(), "CS", "", "差旅", "SO-0001"});
        // The supplier's id stands in Cust_ID: an expense keeps its party there even when it is no
        // customer. Reviewed, with neither memo nor order.
        store({"E-MINE-DONE", me(), "PS", "", "", "", true});
        // The channel's id goes into both Cust_ID and Channel_ID. Three months back from
        // 2026-12-14 is 2026-09-14, outside the month the window first searches.
        store({"E-MINE-OLD", me(), "HS", "HS", "", "", false, today().addMonths(-3)});
        // SO-0001-2 contains SO-0001, so a keyword search for the shorter number finds this
        // expense too.
        store({"E-B-OPEN", U::userB, "C3", "", "", "SO-0001-2"});
    }
    void TearDown() override
    {
        window.reset();
        ExpenseTestClient::TearDown();
    }

    // The new window is built before reset() destroys the one held, so a second call overlaps the
    // two for a moment. A change of login has to drop the window first, as logInLimited does.
    TExpenseManagerForm &open()
    {
        // The window takes the registered data module.
        window.reset(CreateForm<TExpenseManagerForm>());
        return *window;
    }
    // Needs an open window: after logInLimited there is none until open() is called again.
    TExpenseManagerDMForm &registered() { return *window->DM(); }
    // The list's ids the grid shows, sorted.
    QStringList shownIds()
    {
        QStringList ids;
        TKzGrid *grid = window->KzGrid1;
        const KzDataSet *rows = grid->dataSet();
        const int column = rows->fieldIndex(QStringLiteral("Expense_ID"));
        // Grid rows are mapped to data rows, so what the grid's filter hides is left out; the
        // base's listedIds() walks the data set instead.
        for (int i = 0; i < grid->model()->filteredRowCount(); ++i)
            ids << rows->valueAt(grid->model()->filteredDataRow(i), column).toString();
        ids.sort();
        return ids;
    }
    bool locateShown(const QString &id) { return registered().ExpenseDataSet.Locate(QStringLiteral("Expense_ID"), id); }
    // The data modules go with the login, so the window goes first.
    void logInLimited(const QList<QPair<QString, int>> &bits)
    {
        window.reset();
        kzLoginLimitedGroup(db(), *client, kExpenseLimitedGroup, bits);
        kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("Q-LIMITED")},
                     {QStringLiteral("User_ID"), me()},
                     {QStringLiteral("Right_Module_ID"), kExpenseLimitedGroup}});
    }

    std::unique_ptr<TExpenseManagerForm, FreeForm> window;
};

TEST_P(ExpenseManagerTest, TheFirstSearchListsThisMonthsExpensesOfEveryState)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    open();
    EXPECT_EQ(window->ed_State->currentIndex(), 0);
    EXPECT_EQ(window->ed_From->date(), QDate(2026, 12, 1));
    EXPECT_EQ(window->ed_To->date(), QDate(2026, 12, 31));
    // E-MINE-OLD of September falls outside the month; the reviewed E-MINE-DONE is listed beside
    // the open ones because state 0 filters by no state.
    EXPECT_EQ(shownIds(), (QStringList{"E-B-OPEN", "E-MINE-DONE", "E-MINE-OPEN"}));
    // Without several currencies the currency column is gone.
    EXPECT_EQ(window->KzGrid1->columnByField(QStringLiteral("CurrencyFormat")), nullptr);
    // The money column shows that the grid does find columns by field name, so the null above
    // means a removed column.
    EXPECT_NE(window->KzGrid1->columnByField(QStringLiteral("Expense_Money")), nullptr);
}

TEST_P(ExpenseManagerTest, TheMenuFollowsTheReviewRightAndTheCurrentExpense)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        bool limited;
        const char *current;
        bool reviewShown;
        const char *reviewCaption;
        bool deleteEnabled;
    };
    // Visibility follows the right; the caption and the delete item follow the review state. The
    // limited cases come last because the login is switched once and not back.
    const QList<Case> cases = {
        {false, "E-MINE-OPEN", true, "ExpenseManagerForm_Menu_Review", true},
        {false, "E-MINE-DONE", true, "ExpenseManagerForm_Menu_UnReview", false},
        {true, "E-MINE-OPEN", false, "ExpenseManagerForm_Menu_Review", true},
        {true, "E-MINE-DONE", false, "ExpenseManagerForm_Menu_UnReview", false},
    };
    bool limited = false;
    for (const Case &c : cases) {
        if (c.limited && !limited) {
            logInLimited({{QStringLiteral("rcExpenseReview"), 15}});
            limited = true;
        }
        open();
        ASSERT_TRUE(locateShown(QString::fromLatin1(c.current))) << c.current;
        // Calls the popup handler directly, with no menu on screen. It sets the items for the
        // current expense, so it must follow the Locate and precede the checks.
        window->dxBarPopupMenu1Popup();
        QAction *review = window->Command(QLatin1String(KzOrdersCommand::Menu_Review));
        EXPECT_EQ(review->isVisible(), c.reviewShown) << c.current << c.limited;
        EXPECT_EQ(review->isEnabled(), c.reviewShown) << c.current << c.limited;
        EXPECT_EQ(review->text(), kzUiText(QString::fromLatin1(c.reviewCaption))) << c.current;
        EXPECT_EQ(window->Command(QLatin1String(KzOrdersCommand::Menu_Delete))->isEnabled(), c.deleteEnabled)
            << c.current;
    }
}

TEST_P(ExpenseManagerTest, TheWorktableShowsTodaysOrTheUnreviewedOfItsUser)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        bool isSystem, isReview;
        QStringList ids;
    };
    // isSystem widens the list to U-B's expenses; isReview drops the date limit, which lets in
    // E-MINE-OLD. The reviewed E-MINE-DONE leaves the user's own review list but stays in the list
    // when isSystem is set too.
    const QList<Case> cases = {
        {true, false, {"E-B-OPEN", "E-MINE-DONE", "E-MINE-OPEN"}},
        {true, true, {"E-B-OPEN", "E-MINE-DONE", "E-MINE-OLD", "E-MINE-OPEN"}},
        {false, false, {"E-MINE-DONE", "E-MINE-OPEN"}},
        {false, true, {"E-MINE-OLD", "E-MINE-OPEN"}},
    };
    open();
    // Set once, so the first case is the one that proves the text is cleared; the later cases
    // start with it empty.
    window->ed_Search->setText(QStringLiteral("leftover"));
    for (const Case &c : cases) {
        window->GetWorktableData(c.isSystem, c.isReview);
        EXPECT_EQ(shownIds(), c.ids) << c.isSystem << c.isReview;
        EXPECT_TRUE(window->ed_Search->text().isEmpty());
        EXPECT_EQ(window->ed_From->isNull(), c.isReview);
    }
}

TEST_P(ExpenseManagerTest, AnOrdersExpensesAreAKeywordSearchOverAllDates)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    open();
    window->GetWorktableData(false, true); // a filter the order's view clears
    // Called on the data module, yet the open window's search fields change with it. Had the
    // filter for the user's own unreviewed expenses stayed, E-B-OPEN of U-B would be missing
    // below.
    registered().ViewExpenseByOrderID(QStringLiteral("SO-0001"));
    EXPECT_EQ(window->ed_Search->text(), QStringLiteral("SO-0001"));
    EXPECT_TRUE(window->ed_From->isNull() && window->ed_To->isNull());
    // Another order whose number holds this one is listed too.
    EXPECT_EQ(shownIds(), (QStringList{"E-B-OPEN", "E-MINE-OPEN"}));
}

TEST_P(ExpenseManagerTest, ThePartyOfTheCurrentExpenseOpensInItsOwnWindow)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case
    {
        const char *expense;
        const char *customerCall, *partnerCall; // "" none
    };
    // A customer goes to one face, a supplier or a channel to the other, so in each case one of
    // the two faces must stay uncalled.
    const QList<Case> cases = {
        {"E-MINE-OPEN", "ShowCustomerByCustName", ""},
        {"E-MINE-DONE", "", "ShowProvideByProvide_Name"},
        {"E-MINE-OLD", "", "ShowChannelByChannel_Name"},
    };
    open();
    window->ed_From->clearDate(); // every date
    // Searches again without a lower bound, which brings in E-MINE-OLD of 2026-09-14; the To date
    // can stay at 2026-12-31.
    window->bn_SearchClick();
    for (const Case &c : cases) {
        KzCustomersFace::standIn().calls.clear();
        KzPartnersFace::standIn().calls.clear();
        ASSERT_TRUE(locateShown(QString::fromLatin1(c.expense)));
        const QString name = kzFieldText(registered().ExpenseDataSet, QStringLiteral("Cust_Name"));
        window->ViewCustomerClick();
        // Asks for exactly one call that holds both the method and the party's name, or for no
        // call at all when the case names none.
        const auto calledWith = [&name](const QStringList &calls, const char *call) {
            return *call == 0 ? calls.isEmpty()
                              : calls.size() == 1 && calls[0].contains(QLatin1String(call)) && calls[0].contains(name);
        };
        EXPECT_TRUE(calledWith(KzCustomersFace::standIn().calls, c.customerCall)) << c.expense;
        EXPECT_TRUE(calledWith(KzPartnersFace::standIn().calls, c.partnerCall)) << c.expense;
    }
}

// Pictures of the window and the dialog for the system user and for a user
// whose group may not review expenses.
TEST_P(ExpenseManagerTest, PicturesOfTheWindowAndTheDialog)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const bool limited : {false, true}) {
        if (limited)
            logInLimited({{QStringLiteral("rcExpenseReview"), 15}});
        const QString who = limited ? QStringLiteral("limited") : QStringLiteral("system");
        open();
        window->resize(1100, 500);
        ASSERT_TRUE(locateShown(QStringLiteral("E-MINE-OPEN")));
        window->dxBarPopupMenu1Popup();
        const QImage list = kzGrabWidget(window.get(), QStringLiteral("ExpenseManagerForm-") + who);
        EXPECT_FALSE(kzPictureIsBlank(list));
        // The menu was not popped up on screen, so it takes its size from its items here before
        // the picture.
        window->dxBarPopupMenu1->adjustSize();
        kzGrabWidget(window->dxBarPopupMenu1, QStringLiteral("ExpenseManagerForm-menu-") + who);

        QImage dialogPicture;
        // Must be in place before EditExecute, which returns once the dialog is closed; the click
        // on KzButton2 at the end closes it.
        auto watch = whenModalShows<TExpenseEditForm>([&](TExpenseEditForm *dialog) {
            QApplication::processEvents();
            dialogPicture = kzGrabWidget(dialog, QStringLiteral("ExpenseEditForm-") + who);
            dialog->PageControl1->setCurrentIndex(1);
            kzGrabWidget(dialog, QStringLiteral("ExpenseEditForm-custom-") + who);
            dialog->KzButton2->click();
        });
        registered().EditExecute();
        EXPECT_FALSE(kzPictureIsBlank(dialogPicture));
    }
}

} // namespace

// EXPENSE_ROADS expands to two arguments, the roads and the function naming them, so each test
// runs once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Roads, ExpenseManagerTest, EXPENSE_ROADS);
