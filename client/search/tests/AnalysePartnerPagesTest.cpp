// The channel, supplier, stock-in and profit tabs run from the window on both
// databases: the strips' conditions (the whole last day of a range), the
// periods, the shares, the stock trend without a choice, and the profit of
// reviewed orders with and without several currencies.
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "AnalyseWindowFixture.h"
#include "client/core/KzUiText.h"
#include "client/search/KzDBChart.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"

class AnalysePartnerPages : public AnalyseWindowTest
{
protected:
    void SetUp() override
    {
        AnalyseWindowTest::SetUp();
        if (!ready)
            return;
        seed();
        // the strips always name a warehouse: the fixture's orders are in the seeded one
        db().exec(QStringLiteral("update Stock set Product_Storage_ID = '1'"));
    }
    QString press(QPushButton *button)
    {
        messages.errors.clear();
        button->click();
        return messages.errors.join(QLatin1Char('|'));
    }
};

TEST_P(AnalysePartnerPages, ChannelClassificationAndTrendShowTheirShares)
{
    TAnalyseForm &w = open();
    show("NavBar2Item_ChannelType");
    // the owner's name, the first class; CH5 is outside the scope
    ASSERT_EQ(press(w.KzButton2), QString());
    EXPECT_EQ(shown(w.gridInView()), QStringList{"张三|4|100.00%"});
    EXPECT_EQ(captions(w.gridInView()).value(0), kzUiText(QStringLiteral("ChannelManagerForm_User_Name")));
    pick(w.strip(KzAnalyseTab::Channel).type, kzUiText(QStringLiteral("ChannelManagerForm_Channel_Rate")));
    ASSERT_EQ(press(w.KzButton2), QString());
    EXPECT_EQ(shown(w.gridInView()), QStringList{"R|4|100.00%"});
    EXPECT_EQ(w.chartInView()->Title(), kzUiText(QStringLiteral("ChannelManagerForm_Channel_Rate")));

    show("NavBar2Item_ChannelTrend");
    ASSERT_EQ(press(w.KzButton2), QString());
    EXPECT_EQ(shown(w.gridInView()), (QStringList{"2010-03|3|75.00%", "2010-05|1|25.00%"}));
    EXPECT_EQ(w.chartInView()->PointCount(KzDBChart::Bar), 2);
    EXPECT_EQ(w.windowTitle(),
              kzUiText(QStringLiteral("AnalyseForm_Caption")) + QLatin1Char('-')
                  + kzUiText(QStringLiteral("AnalyseForm_ChannelTrend")));
}

TEST_P(AnalysePartnerPages, TheToDateTakesTheWholeLastDay)
{
    // registered late on the last day of March
    row("Channel",
        {{"Channel_ID", "CH6"},
         {"Channel_Name", "渠道CH6"},
         {"User_ID", kUserA},
         {"Channel_RegTime", at("2010-03-31 23:00:00")}});
    TAnalyseForm &w = open();
    show("NavBar2Item_ChannelType");
    TAnalyseForm::Strip &s = w.strip(KzAnalyseTab::Channel);
    s.from->setDate(QDate(2010, 3, 1));
    // one box alone adds no condition
    ASSERT_EQ(press(w.KzButton2), QString());
    EXPECT_EQ(shown(w.gridInView()), QStringList{"张三|5|100.00%"});
    s.to->setDate(QDate(2010, 3, 31));
    ASSERT_EQ(press(w.KzButton2), QString());
    EXPECT_EQ(shown(w.gridInView()), QStringList{"张三|4|100.00%"});
    const KzWhereParams where = w.stripConditions(KzAnalyseTab::Channel);
    EXPECT_EQ(where.Params, (QVariantList{QStringLiteral("Channel_RegTime>="), QStringLiteral("Channel_RegTime<=")}));
    EXPECT_GE(where.ParamValues.value(1).toDateTime().time(), QTime(23, 59, 59));
}

TEST_P(AnalysePartnerPages, PeriodsFillTheDatesFromTheServerDate)
{
    struct Case
    {
        QDate today;
        int period;
        QDate from, to;
    };
    const QList<Case> cases = {
        {QDate(2024, 3, 15), 4, QDate(2024, 2, 1), QDate(2024, 2, 29)},   // 上月, leap year
        {QDate(2023, 3, 15), 4, QDate(2023, 2, 1), QDate(2023, 2, 28)},   // 上月
        {QDate(2024, 5, 15), 5, QDate(2024, 1, 1), QDate(2024, 3, 31)},   // 上季
        {QDate(2024, 3, 13), 7, QDate(2024, 3, 11), QDate(2024, 3, 17)},  // 本周 on a Wednesday
        {QDate(2024, 1, 1), 2, QDate(2023, 12, 31), QDate(2023, 12, 31)}, // 昨天
    };
    TAnalyseForm &w = open();
    for (KzAnalyseTab tab : {KzAnalyseTab::Channel, KzAnalyseTab::Provide, KzAnalyseTab::Stock}) {
        TAnalyseForm::Strip &s = w.strip(tab);
        EXPECT_EQ(s.period->count(), 11);
        EXPECT_EQ(s.period->currentText(), QString());
        for (const Case &c : cases) {
            SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " " + std::to_string(c.period));
            client->setDateTimeSource([c] { return QDateTime(c.today, QTime(10, 0), Qt::UTC); });
            s.period->setCurrentIndex(c.period);
            EXPECT_EQ(s.from->date(), c.from);
            EXPECT_EQ(s.to->date(), c.to);
            s.period->setCurrentIndex(0);
            EXPECT_TRUE(s.from->isNull());
            EXPECT_TRUE(s.to->isNull());
        }
    }
    // the texts set up again leave eleven periods and sixteen classes
    w.InitUI();
    EXPECT_EQ(w.strip(KzAnalyseTab::Stock).period->count(), 11);
    EXPECT_EQ(w.strip(KzAnalyseTab::Provide).type->count(), 16);
    EXPECT_EQ(w.strip(KzAnalyseTab::Stock).type->itemText(1),
              kzUiText(QStringLiteral("ProvideManagerForm_Provide_Country")));
    EXPECT_EQ(w.strip(KzAnalyseTab::Channel).storage->findText(QString()), -1);
    EXPECT_EQ(w.ed_Storage->itemText(0), QString());
}

TEST_P(AnalysePartnerPages, ChannelSalesTakeTheNameAsAContainsTest)
{
    // an order of the channel CH1 and one of CH12, both reviewed
    row("Channel", {{"Channel_ID", "CH12"}, {"Channel_Name", "渠道CH12"}, {"User_ID", kUserA}});
    order("O7", "CH1", 80, "RMB", true, at("2010-06-05 00:00:00"), "张三");
    order("O8", "CH12", 20, "RMB", true, at("2010-06-06 00:00:00"), "张三");
    order("O9", "CH1", 999, "RMB", false, at("2010-06-07 00:00:00"), "张三");
    db().exec(QStringLiteral("update Sale_Order set Product_Storage_ID = '1'"));
    TAnalyseForm &w = open();
    show("NavBar2Item_ChannelSale");
    ASSERT_EQ(press(w.KzButton2), QString());
    EXPECT_EQ(shown(w.gridInView()).size(), 2);
    TAnalyseForm::Strip &s = w.strip(KzAnalyseTab::Channel);
    s.name->setText(QStringLiteral(" CH1 "));
    ASSERT_EQ(press(w.KzButton2), QString());
    EXPECT_EQ(shown(w.gridInView()),
              sorted({"渠道CH1|1|￥80.00|2010-06-05|2010-06-05", "渠道CH12|1|￥20.00|2010-06-06|2010-06-06"}));
    // "_" stays a wildcard of the contains test
    s.name->setText(QStringLiteral("CH_2"));
    ASSERT_EQ(press(w.KzButton2), QString());
    EXPECT_EQ(shown(w.gridInView()).size(), 1);
    // a quote is a character of the name like any other
    s.name->setText(QStringLiteral("O'Brien"));
    ASSERT_EQ(press(w.KzButton2), QString());
    EXPECT_EQ(shown(w.gridInView()), QStringList{});
}

TEST_P(AnalysePartnerPages, StockTrendWithoutAChoiceRunsNothingButBindsTheChart)
{
    TAnalyseForm &w = open();
    show("NavBarItem_StockTrend");
    EXPECT_EQ(w.KzRadioGroup5->ItemIndex(), -1);
    ASSERT_EQ(press(w.KzButton4), QString());
    EXPECT_EQ(w.DM()->StockTrendDataSet.RecordCount(), 0);
    EXPECT_EQ(w.chartInView()->DataSet(), &w.DM()->StockTrendDataSet);
    w.KzRadioGroup5->setItemIndex(0);
    ASSERT_EQ(press(w.KzButton4), QString());
    // reviewed stock-in only
    EXPECT_EQ(shown(w.gridInView()), QStringList{"2010-03|￥100.00|100.00%"});
    EXPECT_EQ(captions(w.gridInView()).value(0),
              kzUiText(QStringLiteral("AnalyseForm_SaleAnalyse_Trend_MonthCaption_1")));

    // the first class of the stock list is the order's own Stock_UserName
    // (none here); reviewed money over all of it
    show("NavBarItem_StockType");
    ASSERT_EQ(press(w.KzButton4), QString());
    EXPECT_EQ(shown(w.gridInView()), QStringList{"|100|50.00%"});
}

TEST_P(AnalysePartnerPages, ProfitOfReviewedOrdersInOneOrEveryCurrency)
{
    TAnalyseForm &w = open();
    w.KzPageControl1->setCurrentWidget(w.Tab_Profit);
    ASSERT_EQ(press(w.bn_Search), QString());
    EXPECT_EQ(shown(w.gridInView()), QStringList{"NO-C1|客户C1|￥300.00|￥120.00|￥180.00|2"});
    window.reset();
    setMoneyType(true);
    TAnalyseForm &several = open();
    several.KzPageControl1->setCurrentWidget(several.Tab_Profit);
    ASSERT_EQ(press(several.bn_Search), QString());
    const QStringList rows = shown(several.gridInView());
    ASSERT_EQ(rows.size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows.at(0).endsWith(QStringLiteral("|RMB"))) << rows.at(0).toStdString();
    EXPECT_TRUE(rows.at(1).endsWith(QStringLiteral("|USD"))) << rows.at(1).toStdString();
    // a date range of one day holds an order stamped at 11:00 of it
    several.ed_Profit_From->setDate(QDate(2010, 3, 8));
    several.ed_Profit_To->setDate(QDate(2010, 3, 8));
    ASSERT_EQ(press(several.bn_Search), QString());
    EXPECT_EQ(shown(several.gridInView()).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, AnalysePartnerPages, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
