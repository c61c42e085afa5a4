// The analysis window's frame: tabs and navigation by the rights, the narrow
// screen, the currency columns, the grid and chart each command acts on,
// refresh from another tab, details through the faces, stored layouts, the
// chart saved as a bitmap, and pictures of every tab.
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "AnalyseWindowFixture.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzGridCommands.h"
#include "client/kit/KzScriptSteps.h"
#include "client/search/KzDBChart.h"
#include "client/search/KzDBChartController.h"
#include "client/search/KzSearchPanel.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGridParts.h"
#include "client/widgets/KzLookAndFeel.h"

// Drives the analysis window's frame on each of two database roads and checks what the user would
// see or trigger. The base fixture supplies the database, the client and the window, which open()
// hands out by reference; this class adds the seeded rows and two helpers. A test first settles
// the rights or the currency setting, then opens the window, moves to a page with show() or the
// tab controls, and presses a button or calls a command. References to a window are kept in a
// block or dropped before the next open(), since window then holds another one.
class AnalyseForm : public AnalyseWindowTest
{
protected:
    void SetUp() override
    {
        AnalyseWindowTest::SetUp();
        // Seeding waits for the base's setup and is skipped when that did not reach ready.
        if (ready)
            seed();
    }
    // Asks the tab control whether the tab is offered, not whether the page widget is visible: a
    // page behind another tab is hidden as a widget though its tab is shown. A widget that is no
    // page of the control has index -1 and counts as not shown.
    bool tabShown(QWidget *tab) const
    {
        return window->KzPageControl1->isTabVisible(window->KzPageControl1->indexOf(tab));
    }
    // Writes the group's rights and then sets the user on the client again. Rights left out of
    // bits stay granted, so limit({}) brings back the full window, as the page-opening test relies
    // on.
    void limit(const QList<QPair<QString, int>> &bits)
    {
        kzLoginLimitedGroup(db(), *client, QStringLiteral("G-ANALYSE"), bits);
        client->setUser_ID(kUserA);
    }
};

TEST_P(AnalyseForm, NavigatingShowsThePageAndNamesItWithoutRunning)
{
    TAnalyseForm &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("统计分析"));
    EXPECT_EQ(w.KzPageControl1->currentWidget(), w.Tab_Customer);
    EXPECT_EQ(w.KzPageControl1->tabText(0), QStringLiteral("客户分析"));
    EXPECT_EQ(w.dxNavBar1->expandedGroup(), 0);
    EXPECT_EQ(w.Combobox_Analyse_Class->count(), 40);
    EXPECT_EQ(w.ComboBox_Chance_Type->count(), 9);
    show("NavBar1Item_SaleAnalyse_Sort_1");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("统计分析-销售排名"));
    EXPECT_EQ(w.PageControl_Main->currentIndex(), 16);
    // No rows prove that show() only moved to the page; a query runs only when the start button or
    // a refresh asks for it.
    EXPECT_EQ(w.DM()->Analyse_SaleAnalyse_SortDataSet_1.RecordCount(), 0);
    // one group open at a time
    w.dxNavBar1->expandGroup(2);
    EXPECT_FALSE(w.dxNavBar1->groupExpanded(0));
    // the caption follows the navigation, not the tabs
    w.KzPageControl1->setCurrentWidget(w.Tab_Stock);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("统计分析-销售排名"));
}

TEST_P(AnalyseForm, TabsAndGroupsFollowTheRights)
{
    {
        TAnalyseForm &w = open();
        EXPECT_TRUE(tabShown(w.Tab_Customer));
        EXPECT_TRUE(tabShown(w.Tab_Profit));
        EXPECT_TRUE(w.ShowDetail->isEnabled());
    }
    // only the channel analysis among the window's rights
    limit({{"rcCustomerAnalyse", 0},
           {"rcCustomerSale", 0},
           {"rcCustomerSalesForecast", 0},
           {"rcProvideAnalyse", 0},
           {"rcStockAnalyse", 0},
           {"rcProfitAnalyse", 0},
           {"rcPrint", 15},
           {"rcCustomers", 7}});
    {
        TAnalyseForm &w = open();
        EXPECT_FALSE(tabShown(w.Tab_Customer));
        EXPECT_TRUE(tabShown(w.Tab_Channel));
        EXPECT_FALSE(tabShown(w.Tab_Provide));
        EXPECT_FALSE(tabShown(w.Tab_Profit));
        // With the customer tab gone, the window has to move to the first tab still offered rather
        // than stay on a hidden page.
        EXPECT_EQ(w.KzPageControl1->currentWidget(), w.Tab_Channel);
        // An rcPrint value of 15 separates the two commands: it is enough for Export but not for
        // Print. In the same way, 7 for rcCustomers does not enable the details command.
        EXPECT_FALSE(w.Command(QStringLiteral("Print"))->isEnabled());
        EXPECT_TRUE(w.Command(QStringLiteral("Export"))->isEnabled());
        EXPECT_FALSE(w.ShowDetail->isEnabled());
    }
    // the sale-order group and the profit tab with their rights
    limit({{"rcCustomerAnalyse", 0}, {"rcCustomerSalesForecast", 0}});
    {
        TAnalyseForm &w = open();
        EXPECT_TRUE(tabShown(w.Tab_Customer));
        // rcCustomerSale is not in the list and so stays granted: groups 0 and 1 disappear, and
        // the expanded group has to be 2, the only one of the three left.
        EXPECT_FALSE(w.dxNavBar1->groupVisible(0));
        EXPECT_FALSE(w.dxNavBar1->groupVisible(1));
        EXPECT_TRUE(w.dxNavBar1->groupVisible(2));
        EXPECT_EQ(w.dxNavBar1->expandedGroup(), 2);
        EXPECT_TRUE(tabShown(w.Tab_Profit));
    }
}

// A group without the customer analyses never runs the classification, the
// customer tab's first page: the tab opens on the first page the user may
// see, and the start button (or refresh) runs only such a page.
TEST_P(AnalyseForm, TheCustomerTabOpensOnTheFirstPageTheUserMaySeeAndRunsNoOther)
{
    // One set of rights and its outcome. The page is also a threshold, since the rights are taken
    // away from the front: every page from it onwards may run and none before it. The dataset is a
    // pointer to member because each case opens its own window and reads that window's data
    // module.
    struct Case
    {
        const char *name;
        QList<QPair<QString, int>> bits;
        int page;                         // -1: no customer tab
        KzDataSet TAnalyseDM_Form::*runs; // what the start button fills
    };
    // Each case takes away one more right, which moves the first permitted page from 0 to 7, then
    // to 12, and finally leaves none.
    const Case cases[] = {
        {"without the customer analyses", {{"rcCustomerAnalyse", 0}}, 7, &TAnalyseDM_Form::Analyse_SaleDetailDataSet},
        {"with the sale orders only",
         {{"rcCustomerAnalyse", 0}, {"rcCustomerSalesForecast", 0}},
         12,
         &TAnalyseDM_Form::Analyse_SaleDetailDataSet_1},
        {"with no customer group",
         {{"rcCustomerAnalyse", 0}, {"rcCustomerSalesForecast", 0}, {"rcCustomerSale", 0}},
         -1,
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        limit(c.bits);
        TAnalyseForm &w = open();
        if (c.page >= 0) {
            EXPECT_EQ(w.PageControl_Main->currentIndex(), c.page);
            EXPECT_EQ(w.KzPageControl1->currentWidget(), w.Tab_Customer);
            w.KzButton1->click();
            EXPECT_TRUE((w.DM()->*c.runs).Active());
        } else {
            EXPECT_FALSE(tabShown(w.Tab_Customer));
            // Without the tab there is no start button to press, so refresh is the remaining way
            // in which the classification could be run.
            w.RefreshData();
        }
        // The classification never ran, whatever was pressed.
        EXPECT_FALSE(w.DM()->Analyse_ClassDataSet.Active());
        // All 17 customer pages are asked. With the threshold at 12, pages 0 to 11 must be refused
        // and 12 to 16 allowed. The test for c.page >= 0 is needed for the last case: with -1
        // alone, page >= c.page would hold for every page.
        for (int page = 0; page < 17; ++page)
            EXPECT_EQ(w.MayRunCustomerPage(page), c.page >= 0 && page >= c.page) << page;
        // The window goes before the next case changes the rights, so no window lives through a
        // change of its user's rights.
        window.reset();
    }
    // With the customer analyses the tab opens on the classification.
    limit({});
    TAnalyseForm &w = open();
    EXPECT_EQ(w.PageControl_Main->currentIndex(), 0);
    w.KzButton1->click();
    EXPECT_TRUE(w.DM()->Analyse_ClassDataSet.Active());
}

TEST_P(AnalyseForm, NarrowScreensHidePanelsThreeAndSix)
{
    // 821 is the first width that counts as wide, 800 a common narrow one; the limit of 820 itself
    // belongs to the narrow side.
    for (const int width : {800, 821}) {
        SCOPED_TRACE(width);
        TAnalyseForm &w = open(width);
        const bool narrow = width <= 820;
        EXPECT_EQ(w.panel(3)->isHidden(), narrow);
        EXPECT_EQ(w.panel(6)->isHidden(), narrow);
        EXPECT_FALSE(w.panel(2)->isHidden());
        // Comparing two truth values checks both directions: the button must stand at 550 on the
        // narrow screen and must not stand there on the wide one.
        EXPECT_EQ(w.KzButton1->x() == 550, narrow);
        // Hiding a panel must not cost it its search field, so this holds at both widths.
        EXPECT_EQ(w.panel(3)->GetCurrentSearchCondition()->SearchFieldName, QStringLiteral("Sale_Order_Date"));
    }
}

TEST_P(AnalyseForm, CurrencyColumnsOnlyWithSeveralCurrencies)
{
    // Reads window at the time of the call, so the same lambda counts the columns of whichever
    // window is open. Views without the column give null and are passed over.
    const auto currencyColumns = [this] {
        int n = 0;
        for (const KzAnalysePage &p : kzAnalysePages())
            if (KzGridColumn *c = window->grid(p)->columnByField(QStringLiteral("CurrencyFormat"))) {
                EXPECT_EQ(c->caption, QStringLiteral("币种"));
                ++n;
            }
        return n;
    };
    open();
    EXPECT_EQ(currencyColumns(), 0);
    // The setting is changed before the second open() because the columns are checked on a newly
    // built window; the one already open is not expected to follow.
    setMoneyType(true);
    open();
    EXPECT_EQ(currencyColumns(), 22);
}

// The customer tab's views focus whole rows and filter only through the find
// command, except the forecast and sale-order lists, whose price, quantity,
// amount and customer key still offer no drop-down; the other tabs focus cells
// and offer every column's drop-down.
TEST_P(AnalyseForm, FilterDropDownsAndRowFocusPerView)
{
    open();
    const QStringList forecastWithout{"Price", "Num", "Sum1", "Cust_ID"};
    const QStringList ordersWithout{"Product_Price", "Product_Num", "Product_Total", "Cust_ID"};
    for (const KzAnalysePage &p : kzAnalysePages()) {
        SCOPED_TRACE(p.viewName.toStdString());
        TKzGrid *g = window->grid(p);
        const bool customer = p.tab == KzAnalyseTab::Customer;
        // The choice matters only where listPage is true; for the other pages the second list is
        // picked but never consulted.
        const QStringList &without = p.page == 7 ? forecastWithout : ordersWithout;
        const bool listPage = customer && (p.page == 7 || p.page == 12);
        EXPECT_EQ(g->cellSelect(), !customer);
        EXPECT_EQ(g->filterDropDowns(), !customer || listPage);
        // The cast is unchecked, so every view's horizontal header has to be a KzGridHeader.
        const auto *header = static_cast<KzGridHeader *>(g->view()->horizontalHeader());
        for (int i = 0; i < g->columnCount(); ++i) {
            const KzGridColumn &c = g->columnAt(i);
            // On page 7 of the customer tab, Price gives false because it is in the list of
            // exceptions, while a field not listed there gives true. On the channel tab the first
            // half alone makes it true for every column.
            const bool offered = !customer || (listPage && !without.contains(c.fieldName));
            // The header counts columns as the model does, so the number is looked up by name
            // instead of assuming that it equals i.
            EXPECT_EQ(header->hasButton(g->model()->columnByName(c.name)), offered) << c.fieldName.toStdString();
        }
    }
}

TEST_P(AnalyseForm, CommandsActOnTheGridAndChartInView)
{
    TAnalyseForm &w = open();
    QList<TKzGrid *> printed;
    KzGridCommands::Operations ops = KzGridCommands::defaultOperations();
    // Printing is replaced by a recorder that holds a reference to the local list. The operations
    // are shared by all grids, so the defaults must be put back before the list goes out of scope.
    ops.Print = [&printed](TKzGrid *g) { printed << g; };
    KzGridCommands::setOperations(ops);
    int charts = 0;
    for (const KzAnalysePage &p : kzAnalysePages()) {
        QWidget *tab = p.tab == KzAnalyseTab::Customer ? w.Tab_Customer
            : p.tab == KzAnalyseTab::Channel           ? w.Tab_Channel
            : p.tab == KzAnalyseTab::Provide           ? w.Tab_Provide
            : p.tab == KzAnalyseTab::Stock             ? w.Tab_Stock
                                                       : w.Tab_Profit;
        w.KzPageControl1->setCurrentWidget(tab);
        TKzPageControl *pc = p.tab == KzAnalyseTab::Customer ? w.PageControl_Main
            : p.tab == KzAnalyseTab::Channel                 ? w.KzPageControl2
            : p.tab == KzAnalyseTab::Provide                 ? w.KzPageControl3
            : p.tab == KzAnalyseTab::Stock                   ? w.KzPageControl4
                                                             : w.cxPageControl1;
        pc->setCurrentIndex(p.page);
        // A negative inner index marks a page that has no second level of tabs.
        if (p.inner >= 0)
            qobject_cast<TKzPageControl *>(pc->currentWidget())->setCurrentIndex(p.inner);
        // Compares addresses, not contents: the window must return the very entry of the shared
        // page list, so the loop has to walk it by reference.
        EXPECT_EQ(w.pageInView(), &p) << p.viewName.toStdString();
        EXPECT_EQ(w.gridInView(), w.grid(p));
        EXPECT_EQ(w.chartInView(), w.chart(p));
        charts += w.chart(p) ? 1 : 0;
        w.Command(QStringLiteral("Print"))->trigger();
        // show details where the page has a party to open
        w.dxBarPopupMenu1Popup();
        // The popup handler is called directly, since it is what sets the command's visibility for
        // the page in view.
        EXPECT_EQ(w.ShowDetail->isVisible(), p.detail != KzAnalyseDetail::None) << p.viewName.toStdString();
    }
    KzGridCommands::setOperations(KzGridCommands::defaultOperations());
    EXPECT_EQ(charts, 18);
    EXPECT_EQ(printed.size(), 37);
    // As a set the list still has 37 entries, so no grid was printed twice and each page led to
    // its own grid.
    EXPECT_EQ(QSet<TKzGrid *>(printed.begin(), printed.end()).size(), 37);
}

TEST_P(AnalyseForm, DoubleClicksAndDetailsOpenThePartyThroughTheFaces)
{
    TAnalyseForm &w = open();
    KzCustomersServicesStandIn &customers = KzCustomersFace::standIn();
    KzPartnersServicesStandIn &partners = KzPartnersFace::standIn();
    customers.calls.clear();
    partners.calls.clear();
    show("NavBar1Item_CustomerAnalyse_Class");
    w.KzButton1->click();
    w.gridInView()->focusDataRow(0);
    Q_EMIT w.gridInView()->doubleClicked();
    // A classification row stands for a class and not for one customer, so a double click there
    // must call nothing.
    EXPECT_TRUE(customers.calls.isEmpty());

    show("NavBar1Item_CustomerAnalyse_Keep");
    w.KzButton1->click();
    const int c1 = KzScriptActions::rowWith(w.gridInView(), QStringLiteral("Cust_ID"), QStringLiteral("C1"));
    // Stops here if C1 is not listed, because a negative row must not go on to focusDataRow.
    ASSERT_GE(c1, 0);
    w.gridInView()->focusDataRow(c1);
    Q_EMIT w.gridInView()->doubleClicked();
    EXPECT_EQ(customers.calls, QStringList{"ShowCustomerByCust_ID 'C1'"});

    show("NavBar2Item_ChannelKeep");
    w.KzButton2->click();
    w.gridInView()->focusDataRow(0);
    w.dxBarPopupMenu1Popup();
    w.ShowDetail->trigger();
    ASSERT_EQ(partners.calls.size(), 1);
    // Only the start of the call is compared, as the test does not fix which channel comes first
    // in the list.
    EXPECT_TRUE(partners.calls.at(0).startsWith(QStringLiteral("ShowChannelByChannel_Name 渠道CH")));

    customers.calls.clear();
    w.KzPageControl1->setCurrentWidget(w.Tab_Profit);
    w.bn_Search->click();
    w.dxBarPopupMenu1Popup();
    w.ShowDetail->trigger();
    // The profit page opens the customer by name, where the double click above used the Cust_ID.
    EXPECT_EQ(customers.calls, QStringList{"ShowCustomerByCustName 客户C1"});
}

TEST_P(AnalyseForm, RefreshRerunsTheCustomerPageFromAnotherTab)
{
    TAnalyseForm &w = open();
    show("NavBar1Item_CustomerAnalyse_Trend");
    w.KzPageControl1->setCurrentWidget(w.Tab_Channel);
    EXPECT_EQ(w.DM()->Analyse_TrendDataSet.RecordCount(), 0);
    w.RefreshData();
    // The two rows arrive while the channel tab is in front: refresh runs the page chosen on the
    // customer tab, and the next check makes sure that it does not switch tabs.
    EXPECT_EQ(w.DM()->Analyse_TrendDataSet.RecordCount(), 2);
    EXPECT_EQ(w.KzPageControl1->currentWidget(), w.Tab_Channel);
    // the sale-order list has no filter builder: find does nothing there
    show("NavBar1Item_SaleAnalyse_List_1");
    w.FindData();
}

TEST_P(AnalyseForm, LayoutsOfTheViewsAreStoredAndRestored)
{
    {
        TAnalyseForm &w = open();
        // 29 is a position in the page list, so inserting or moving an entry before it makes the
        // test look at another grid, which may lack this column.
        const KzAnalysePage &stock = kzAnalysePages().at(29);
        w.grid(stock)->setColumnWidth(QStringLiteral("Column_Provide_Name"), 233);
        // Stored by an explicit call while the window is still open; the width is then read from a
        // newly opened one, so it can only have come from the stored layout.
        w.StoreUI();
    }
    TAnalyseForm &w = open();
    EXPECT_EQ(w.grid(kzAnalysePages().at(29))->columnWidth(QStringLiteral("Column_Provide_Name")), 233);
}

TEST_P(AnalyseForm, ChartsKeepTheirKindAndSaveAsBitmapsWithBmpAppended)
{
    TAnalyseForm &w = open();
    show("NavBar1Item_CustomerAnalyse_Class");
    const KzAnalysePage *page = w.pageInView();
    // The kind is chosen before the first run, when the chart has no data bound yet, and must
    // survive that binding.
    w.controller(*page)->KzComboBox1->setCurrentIndex(KzDBChart::Pie);
    w.KzButton1->click();
    EXPECT_EQ(messages.errors, QStringList());
    EXPECT_EQ(w.chartInView()->ActiveSeries(), int(KzDBChart::Pie));
    // A second run fills the chart again and must not fall back to the default kind.
    w.KzButton1->click();
    EXPECT_EQ(w.chartInView()->ActiveSeries(), int(KzDBChart::Pie));
    QTemporaryDir dir;
    // The name already ends in .bmp, which shows that the ending is added without looking: the
    // file written is chart.bmp.bmp.
    const QString file = dir.filePath(QStringLiteral("chart.bmp"));
    ASSERT_TRUE(w.ExportToBMP(file));
    EXPECT_TRUE(QFile::exists(file + QStringLiteral(".bmp")));
    // Loading the picture back proves that it can be decoded, which the existence check alone does
    // not.
    EXPECT_FALSE(QImage(file + QStringLiteral(".bmp")).isNull());
    // a page without a chart saves nothing
    show("NavBar1Item_CustomerAnalyse_Keep");
    EXPECT_FALSE(w.ExportToBMP(dir.filePath(QStringLiteral("none"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.bmp"))));
    // a window opened again shows empty charts until a run binds them
    window.reset();
    TAnalyseForm &again = open();
    show("NavBar1Item_CustomerAnalyse_Class");
    EXPECT_EQ(again.chartInView()->DataSet(), nullptr);
    // The rows are there although nothing was pressed in this window, so the chart is empty for
    // want of a binding and not for want of data.
    EXPECT_EQ(again.DM()->Analyse_ClassDataSet.RecordCount() > 0, true);
}

TEST_P(AnalyseForm, EveryCaptionHasItsText)
{
    TAnalyseForm &w = open();
    for (const KzAnalysePage &p : kzAnalysePages())
        for (const QString &caption : captions(w.grid(p)))
            EXPECT_FALSE(caption.isEmpty()) << p.viewName.toStdString();
    for (QLabel *label : w.findChildren<QLabel *>()) {
        // Goes by the object name's prefix, so a label without it is not checked here.
        if (label->objectName().startsWith(QStringLiteral("Label_"))) {
            EXPECT_FALSE(label->text().isEmpty()) << label->objectName().toStdString();
        }
    }
    for (int i = 0; i < w.KzPageControl1->count(); ++i)
        EXPECT_FALSE(w.KzPageControl1->tabText(i).isEmpty());
    for (int i = 0; i < w.cxPageControl1->count(); ++i)
        EXPECT_FALSE(w.cxPageControl1->tabText(i).isEmpty());
    // The warehouse choosers' labels.
    for (const char *name : {"Label_StorageName", "Label_Profit_Storage"}) {
        auto *label = w.findChild<QLabel *>(QLatin1String(name));
        // Ends the test before the null pointer would be used in the next check.
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QStringLiteral("仓库名称")) << name;
    }
}

// Pictures of every tab after a run, one chart of each kind and the four
// navigation looks, at two screen sizes (looked at by hand).
TEST_P(AnalyseForm, Pictures)
{
    // Drawn on one database only, as the pictures are for looking at; on the other road the test
    // returns at once and passes.
    if (!ready || GetParam() != TestRoad::LocalSqlite)
        return;
    // Kept where KZ_TEST_ARTIFACTS points, else in a folder of the run.
    QTemporaryDir scratch;
    // Without the variable the pictures land in the temporary folder, which is deleted with
    // scratch at the end of the test.
    const QString artifacts = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
    const QString folder = artifacts.isEmpty() ? scratch.path() : artifacts;
    QDir().mkpath(folder);
    for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
        // The width given to open() decides the narrow or wide layout, and the resize after it
        // gives the window its real size for the picture.
        TAnalyseForm &w = open(size.width());
        w.resize(size);
        const QString tag = QString::number(size.width());
        const QList<QPair<const char *, int>> pages = {{"NavBar1Item_CustomerAnalyse_Class", 0},
                                                       {"NavBar1Item_CustomerAnalyse_Trend", 1},
                                                       {"NavBar1Item_SaleAnalyse_Sort_1", 2},
                                                       {"NavBar2Item_ChannelTrend", 0},
                                                       {"NavBarItem_ProvideSale", 0},
                                                       {"NavBarItem_StockType", 1}};
        for (const auto &[item, kind] : pages) {
            show(item);
            // The number paired with the item is the chart kind, and it is set before the start
            // button so that the run draws it.
            if (w.chartInView())
                w.controller(*w.pageInView())->KzComboBox1->setCurrentIndex(kind);
            QWidget *tab = w.KzPageControl1->currentWidget();
            // Each tab has its own start button. The last branch stands for the stock tab, the
            // only other one among these items; the profit tab is handled after the loop.
            QPushButton *start = tab == w.Tab_Customer ? w.KzButton1
                : tab == w.Tab_Channel                 ? w.KzButton2
                : tab == w.Tab_Provide                 ? w.KzButton3
                                                       : w.KzButton4;
            start->click();
            w.grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, tag, QString::fromLatin1(item)));
        }
        w.KzPageControl1->setCurrentWidget(w.Tab_Profit);
        w.bn_Search->click();
        w.grab().save(QStringLiteral("%1/%2-profit.png").arg(folder, tag));
        // The looks are drawn at the large size only, so their file names need no size and are
        // written once.
        if (size.width() != 1280)
            continue;
        w.KzPageControl1->setCurrentWidget(w.Tab_Customer);
        for (int kind : {lfFlat, lfStandard, lfUltraFlat, lfOffice11}) {
            w.SetUIStyle(kind);
            // The bar must be 100 wide in the flat and standard looks and must differ from that in
            // the other two.
            EXPECT_EQ(w.dxNavBar2->width() == 100, kind == lfFlat || kind == lfStandard);
            w.grab().save(QStringLiteral("%1/look-%2.png").arg(folder).arg(kind));
        }
    }
}

// Every test above runs once for each road, with testRoadName supplying the suffix of its name.
INSTANTIATE_TEST_SUITE_P(Roads, AnalyseForm, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
