// The customer tab's pages run from the window on both databases: what each
// page shows (percents of the shown total, shares, averages per sale and
// intervals), the classification fields passed, the ranking fields, the
// captions and charts a run sets, and a failed run keeping the result.
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include <gtest/gtest.h>

#include "AnalyseWindowFixture.h"
#include "client/core/KzUiText.h"
#include "client/search/KzDBChart.h"
#include "client/search/KzSearchPanel.h"
#include "client/widgets/KzControls.h"

namespace {

// One page to run and what it must show. The rows in expected are cell texts joined by "|", and
// they are sorted before the comparison, so their order in the table does not matter.
struct PageCase
{
    const char *what;
    // The navigation item handed to show() to bring the page into view.
    const char *item;
    // Sets the page's own controls before the run. May be empty, for a page run as it opens;
    // calling an empty std::function would throw, so the loop tests it first.
    std::function<void(TAnalyseForm &)> choose;
    QStringList expected;
    const char *titleKey; // the chart's title and the first column's caption; null: no chart
};

QString text(const char *key)
{
    return kzUiText(QString::fromLatin1(key));
}

} // namespace

// Runs on the seeded rows of the fixture, through the real window. The rows are inserted only when
// the base set-up reports ready.
class AnalyseCustomerPages : public AnalyseWindowTest
{
protected:
    void SetUp() override
    {
        AnalyseWindowTest::SetUp();
        if (ready)
            seed();
    }
    // Runs the page in view as its start button does; the messages shown.
    QString run()
    {
        // Drops the messages of earlier runs, so that an empty return value means this run
        // reported nothing.
        messages.errors.clear();
        window->KzButton1->click();
        return messages.errors.join(QLatin1Char('|'));
    }
};

// Drives the pages one after another in a single window and checks rows, first caption, chart
// title and bar count of each.
TEST_P(AnalyseCustomerPages, EachPageShowsItsResultWithTheDisplayRules)
{
    // Forecast figures: rate A has F1 100, F2 -5 and F3 200, so 295 over 3 sales gives 98.33; with
    // F6's 30 the total is 325, and 295 / 325 is 90.77%. The yearly trend expects 300, without
    // F2's -5, so its total is 330. The department ranking follows the customer's owner: F6 names
    // 张三 of the sales department, yet its 30 stands under C3's service department. For orders, 张三
    // has 200 because O1's repeated line counts once, and 200 / 700 is 28.57%.
    const QList<PageCase> cases = {
        // C5 has no rate: its own row; the percents add up to 100
        {"classification by rate",
         "NavBar1Item_CustomerAnalyse_Class",
         [](TAnalyseForm &w) { pick(w.Combobox_Analyse_Class, text("CustomerForm_Cust_Rate")); },
         {"|1|25.00%", "A|2|50.00%", "B|1|25.00%"},
         "CustomerForm_Cust_Rate"},
        {"registration trend: a third",
         "NavBar1Item_CustomerAnalyse_Trend",
         {},
         {"2010-03|2|66.67%", "2010-04|1|33.33%"},
         "AnalyseForm_Analyse_Trend_Month"},
        {"contribution: shares of count and sum, average per sale in the currency sign",
         "NavBar1Item_CustomerAnalyse_Contribute",
         [](TAnalyseForm &w) { pick(w.ComboBox_Analyse_Contribute, text("CustomerForm_Cust_Rate")); },
         {"A|3|75.00%|￥295.00|90.77%|￥98.33", "B|1|25.00%|￥30.00|9.23%|￥30.00"},
         "CustomerForm_Cust_Rate"},
        // the opportunities' state is the column Project_State
        {"opportunity classification by state",
         "NavBar1Item_CustomerAnalyse_Chance",
         [](TAnalyseForm &w) {
             // The expected count of 1 fits P3, the one seeded project of type 0; P1 and P2 have
             // the same state but type 1.
             w.PageControl_Analyse_Chance->setCurrentIndex(1);
             w.ComboBox_Chance_Type->setCurrentIndex(0);
         },
         {"进行|1|100.00%"},
         "CustomerForm_Grid_Project_State_Chance"},
        {"after-sale classification by its second choice: a column of Project",
         "NavBar1Item_CustomerAnalyse_SaleAfter",
         [](TAnalyseForm &w) {
             // No row is expected here, yet the run must still set the caption and the chart's
             // title, with a chart of zero bars.
             w.PageControl_Analyse_SaleAfter->setCurrentIndex(1);
             w.ComboBox_SaleAfter_Type->setCurrentIndex(4);
         },
         {},
         "ProjectManagerForm_Project_Select2_SaleAfter"},
        // C1: 2 forecasts 5 days apart; C3's dates are empty (day zero)
        {"forecast totals: average per sale and interval",
         "NavBar1Item_SaleAnalyse_Gather",
         {},
         {"客户C1|2|￥95.00|￥47.50|2010-03-15|2010-03-20|2.50天",
          "客户C2|1|￥200.00|￥200.00|2010-04-02|2010-04-02|1.00天", "客户C3|1|￥30.00|￥30.00|||1.00天"},
         nullptr},
        {"forecast trend by year",
         "NavBar1Item_SaleAnalyse_Trend",
         [](TAnalyseForm &w) { w.KzRadioGroup1->setItemIndex(2); },
         {"|￥30.00|9.09%", "2010|￥300.00|90.91%"},
         "AnalyseForm_SaleAnalyse_Trend_YearCaption"},
        {"forecast ranking by department",
         "NavBar1Item_SaleAnalyse_Sort",
         [](TAnalyseForm &w) { w.KzRadioGroup2->setItemIndex(2); },
         {"服务部|￥30.00|9.23%", "销售部|￥295.00|90.77%"},
         "AnalyseForm_SaleAnalyse_Sort_DepartmentCaption"},
        {"sale-order ranking by individual",
         "NavBar1Item_SaleAnalyse_Sort_1",
         [](TAnalyseForm &w) { w.KzRadioGroup4->setItemIndex(3); },
         {"张三|￥200.00|28.57%|1|￥200.00", "王五|￥500.00|71.43%|5|￥100.00"},
         "AnalyseForm_SaleAnalyse_Sort_IndividualCaption_1"},
    };
    // The window is shared by all cases, so a page starts from whatever the cases before it left
    // behind.
    TAnalyseForm &w = open();
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.what);
        show(c.item);
        if (c.choose)
            c.choose(w);
        EXPECT_EQ(run(), QString());
        TKzGrid *grid = w.gridInView();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(shown(grid), sorted(c.expected));
        // A page without a chart ends here; the caption and title checks below need a title key.
        if (!c.titleKey) {
            EXPECT_EQ(w.chartInView(), nullptr);
            continue;
        }
        const QString title = text(c.titleKey);
        EXPECT_EQ(captions(grid).value(0), title);
        ASSERT_NE(w.chartInView(), nullptr);
        EXPECT_EQ(w.chartInView()->Title(), title);
        // every row its bar, a row without a label included (under an
        // empty label, not under the next row's)
        EXPECT_EQ(w.chartInView()->PointCount(KzDBChart::Bar), c.expected.size());
    }
}

// Overwrites the three result rows in the dataset to reach counts and dates the seeded data does
// not give, then reads the average (cell 3) and the interval (cell 6).
TEST_P(AnalyseCustomerPages, AveragesOfFourSalesAndOfNone)
{
    TAnalyseForm &w = open();
    show("NavBar1Item_SaleAnalyse_Gather");
    ASSERT_EQ(run(), QString());
    KzDataSet &ds = w.DM()->Analyse_SaleGatherDataSet;
    // Rows are counted from 0 here and from 1 by setRecNo. The sum goes in as KzMoney, not as a
    // bare double.
    const auto set = [&ds](int row, int count, double sum, const QVariant &first, const QVariant &last) {
        ds.setRecNo(row + 1);
        ds.Edit();
        ds.FieldByName(QStringLiteral("SaleCount")).setValue(count);
        ds.FieldByName(QStringLiteral("SaleSum")).setValue(QVariant::fromValue(KzMoney::fromDouble(sum)));
        ds.FieldByName(QStringLiteral("FirstDate")).setValue(first);
        ds.FieldByName(QStringLiteral("LastDate")).setValue(last);
        ds.Post();
    };
    // 4 sales from 1 to 11 March; 4 on one day; none
    set(0, 4, 300, at("2010-03-01 00:00:00"), at("2010-03-11 00:00:00"));
    set(1, 4, 300, at("2010-03-05 09:00:00"), at("2010-03-05 17:00:00"));
    set(2, 0, 0, at("2010-03-05 09:00:00"), at("2010-03-06 00:00:00"));
    QStringList averages;
    for (const QString &row : shown(w.gridInView())) {
        const QStringList cells = row.split(QLatin1Char('|'));
        averages << cells.value(3) + QLatin1Char(' ') + cells.value(6);
    }
    // 300 / 4 is 75.00 in both filled rows. Ten days over 4 sales give 2.50; sales within one day
    // count as one day, so 1 / 4 is 0.25. No sales give an average of 0.00 and an empty interval,
    // not a division by zero.
    EXPECT_EQ(sorted(averages), sorted({"￥0.00 ", "￥75.00 2.50天", "￥75.00 0.25天"}));

    // several currencies: no sign
    setMoneyType(true);
    // Changing the option touches no row, so the model is rebuilt before the cells are read again.
    w.gridInView()->model()->rebuild();
    averages.clear();
    for (const QString &row : shown(w.gridInView()))
        averages << row.split(QLatin1Char('|')).value(3);
    EXPECT_TRUE(averages.contains(QStringLiteral("75.00"))) << averages.join(QLatin1Char(',')).toStdString();
}

// The percents are shares of the rows in view, not of the whole result: without the unrated row
// the total falls from 4 to 3, so A's 2 becomes 66.67%. Clearing the filter must bring back the
// total of 4.
TEST_P(AnalyseCustomerPages, PercentsFollowTheRowsTheFilterLeaves)
{
    TAnalyseForm &w = open();
    show("NavBar1Item_CustomerAnalyse_Class");
    pick(w.Combobox_Analyse_Class, text("CustomerForm_Cust_Rate"));
    ASSERT_EQ(run(), QString());
    TKzGrid *grid = w.gridInView();
    grid->setFilterValues(QStringLiteral("Column_class_name"), {QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(shown(grid), (QStringList{"A|2|66.67%", "B|1|33.33%"}));
    grid->clearFilter();
    EXPECT_EQ(shown(grid), sorted({"|1|25.00%", "A|2|50.00%", "B|1|25.00%"}));
}

// With every count at 0 the total is 0 as well, and each share must read 0.00% although 0 / 0 has
// no value.
TEST_P(AnalyseCustomerPages, AllZeroRowsShowZeroPercent)
{
    TAnalyseForm &w = open();
    show("NavBar1Item_CustomerAnalyse_Class");
    ASSERT_EQ(run(), QString());
    KzDataSet &ds = w.DM()->Analyse_ClassDataSet;
    for (int r = 0; r < ds.RecordCount(); ++r) {
        ds.setRecNo(r + 1);
        ds.Edit();
        ds.FieldByName(QStringLiteral("num")).setValue(0);
        ds.Post();
    }
    for (const QString &row : shown(w.gridInView()))
        EXPECT_TRUE(row.endsWith(QStringLiteral("|0|0.00%"))) << row.toStdString();
}

// A failed run must leave the grid and the chart as the last good run filled them, and report the
// database message.
TEST_P(AnalyseCustomerPages, AConditionOnAColumnThePageLacksKeepsTheResult)
{
    TAnalyseForm &w = open();
    show("NavBar1Item_CustomerAnalyse_Class");
    pick(w.Combobox_Analyse_Class, text("CustomerForm_Cust_Rate"));
    ASSERT_EQ(run(), QString());
    // Taken before the failing run, as the state that must survive it.
    const QStringList before = shown(w.gridInView());
    TKzSearchPanel *p = w.panel(1);
    // the sale orders' warehouse is no column of the classification
    p->setSearchFieldName(QStringLiteral("Product_Storage_Name"));
    p->setOperateType(OtAmount);
    p->FieldValue_Edit->setText(QStringLiteral("一号库"));
    EXPECT_EQ(run(), text("DM_DataAccessForm_DatabaseFailed"));
    EXPECT_EQ(shown(w.gridInView()), before);
    // one bar a row, the row without a rate included
    EXPECT_EQ(w.chartInView()->PointCount(KzDBChart::Bar), before.size());
}

// At a width of 800 the fourth panel is hidden, but its condition must still reach the query. Rate
// B leaves just C3 of the four visible customers, hence one row of 100%.
TEST_P(AnalyseCustomerPages, HiddenPanelsOfANarrowScreenStillCount)
{
    TAnalyseForm &w = open(800);
    EXPECT_TRUE(w.panel(3)->isHidden());
    EXPECT_EQ(w.KzButton1->x(), 550);
    // panel 3 holds Sale_Order_Date by default; a customer's rate instead
    TKzSearchPanel *p = w.panel(3);
    p->setSearchFieldName(QStringLiteral("Cust_Rate"));
    p->setOperateType(OtAmount);
    p->FieldValue_Select->setEditText(QStringLiteral("B"));
    show("NavBar1Item_CustomerAnalyse_Class");
    pick(w.Combobox_Analyse_Class, text("CustomerForm_Cust_Rate"));
    ASSERT_EQ(run(), QString());
    EXPECT_EQ(shown(w.gridInView()), QStringList{"B|1|100.00%"});
}

// Each test above runs twice, once on SQLite and once on PostgreSQL, and both must give the same
// texts.
INSTANTIATE_TEST_SUITE_P(Roads, AnalyseCustomerPages, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
