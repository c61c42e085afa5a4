// The purchase returns' data module on a local SQLite file and on the
// throwaway PostgreSQL: the list by scope, filter and keyword, the refunded
// amount of a reviewed return, and the lines that follow the current return.
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "StockbackManagerFixture.h"
#include "client/core/DM_DataAccess.h"

namespace {

class StockbackManagerTest : public StockbackManagerFixture
{
protected:
    // Return R1 to the supplier: 2 of PA at 15 and serial S1 of PB at 40,
    // amount 70, refunded 30.
    void addTwoLineReturn(const QString &supplier = QStringLiteral("P1"))
    {
        addReturn({QStringLiteral("R1"), QStringLiteral("TH-1"), supplier, "70", "30"});
        addLine(QStringLiteral("R1"), QStringLiteral("L1"), QStringLiteral("PA"), "2", "15");
        addLine(QStringLiteral("R1"), QStringLiteral("L2"), QStringLiteral("PB"), "1", "40", QStringLiteral("S1"));
    }
    // A receipt line of `money` under `serial` on the account of `company`.
    void addReceipt(const QString &account, const QString &company, const QString &serial, const char *amount)
    {
        kzInsertRow(db(), QStringLiteral("Sale_Prior_Gathering"),
                    {{QStringLiteral("Sale_Prior_Gathering_ID"), account},
                     {QStringLiteral("Sale_Prior_Gathering_Company_ID"), company},
                     {QStringLiteral("Sale_Prior_Gathering_Money"), QVariant::fromValue(money(amount))},
                     {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")}});
        kzInsertRow(db(), QStringLiteral("Sale_Prior_Gathering_In"),
                    {{QStringLiteral("Sale_Prior_Gathering_In_ID"), account + QStringLiteral("-IN")},
                     {QStringLiteral("Sale_Prior_Gathering_ID"), account},
                     {QStringLiteral("Sale_Prior_Gathering_In_Money"), QVariant::fromValue(money(amount))},
                     {QStringLiteral("Sale_Prior_Gathering_In_OrderID"), serial}});
    }
};

TEST_P(StockbackManagerTest, TheListShowsTheReturnsOfSuppliersInTheUsersScopeByFilterAndKeyword)
{
    addReturn({QStringLiteral("R-P1"), QStringLiteral("TH-1"), QStringLiteral("P1"), "10", "0", "RMB",
               QStringLiteral("O'Brien 的单")});
    addReturn({QStringLiteral("R-P2"), QStringLiteral("TH-2"), QStringLiteral("P2"), "10"});
    addReturn({QStringLiteral("R-P8"), QStringLiteral("TH-8"), QStringLiteral("P8"), "10"});
    addReturn({QStringLiteral("R-P9"), QStringLiteral("TH-9"), QStringLiteral("P9"), "10"});
    addReturn({QStringLiteral("R-OLD"), QStringLiteral("TH-0"), QStringLiteral("P1"), "10", "0", "RMB", QString(),
               today().addMonths(-2)});
    // Two lines that both match: the return is listed once.
    addLine(QStringLiteral("R-P2"), QStringLiteral("L1"), QStringLiteral("PC"), "1", "10", QStringLiteral("X_9"));
    addLine(QStringLiteral("R-P2"), QStringLiteral("L2"), QStringLiteral("PC"), "1", "10", QStringLiteral("X_9,Y"));
    exec(QStringLiteral("update Stockback set Stockback_Review = 1 where Stockback_ID = 'R-P2'"));

    struct Case
    {
        int state;
        const char *keyword;
        bool thisMonth;
        QStringList ids;
    };
    const QList<Case> cases = {
        {0, "", false, {"R-OLD", "R-P1", "R-P2", "R-P8"}},
        {0, "", true, {"R-P1", "R-P2", "R-P8"}},
        {1, "", true, {"R-P1", "R-P8"}},
        {2, "", true, {"R-P2"}},
        // A quote is data; % and _ stay wildcards; the lines' texts and the
        // product's number count.
        {0, "O'Brien", false, {"R-P1"}},
        {0, "TH-%", true, {"R-P1", "R-P2", "R-P8"}},
        {0, "X_9", false, {"R-P2"}},
        {0, "NO-丙", false, {"R-P2"}},
        {0, "供应商P8", false, {"R-P8"}},
        {0, "供应商P9", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " state " + std::to_string(c.state));
        KzDocumentFilter filter;
        filter.State = c.state;
        filter.Keyword = QString::fromUtf8(c.keyword);
        if (c.thisMonth) {
            filter.From = QDate(today().year(), today().month(), 1);
            filter.To = filter.From.addMonths(1).addDays(-1);
        }
        module(QString(), filter);
        EXPECT_EQ(listedIds(), c.ids);
        EXPECT_EQ(dm->CurrentFilter().Keyword, filter.Keyword);
    }
    module();
    EXPECT_EQ(listed(QStringLiteral("R-P1"), "Provide_Cycle"), QStringLiteral("30"));
    EXPECT_EQ(listed(QStringLiteral("R-P1"), "Product_Storage_Name"), QStringLiteral("一号仓"));
}

// The refunded amount of a reviewed return is what the supplier's own
// accounts received under its number; another party's document of the same
// number does not count. Unreviewed: the amount entered.
TEST_P(StockbackManagerTest, TheRefundOfAReviewedReturnCountsOnlyTheSuppliersReceipts)
{
    addReturn({QStringLiteral("R1"), QStringLiteral("TH-1"), QStringLiteral("P1"), "70", "30"});
    addReturn({QStringLiteral("R2"), QStringLiteral("TH-2"), QStringLiteral("P1"), "50", "20"});
    exec(QStringLiteral("update Stockback set Stockback_Review = 1 where Stockback_ID = 'R1'"));
    addReceipt(QStringLiteral("A-P1"), QStringLiteral("P1"), QStringLiteral("TH-1"), "25");
    addReceipt(QStringLiteral("A-C1"), QStringLiteral("C1"), QStringLiteral("TH-1"), "500");
    module();
    EXPECT_EQ(listed(QStringLiteral("R1"), "Stockback_PayMoney"), QStringLiteral("25"));
    EXPECT_EQ(listed(QStringLiteral("R1"), "Stockback_PayMoney1"), QStringLiteral("30"));
    EXPECT_EQ(listed(QStringLiteral("R1"), "Stockback_Order_ArrearageMoney"), QStringLiteral("45"));
    EXPECT_EQ(listed(QStringLiteral("R2"), "Stockback_PayMoney"), QStringLiteral("20"));
    EXPECT_EQ(listed(QStringLiteral("R2"), "Stockback_Order_ArrearageMoney"), QStringLiteral("30"));
}

TEST_P(StockbackManagerTest, TheLinesFollowTheCurrentReturnAfterTheTimer)
{
    addTwoLineReturn();
    addReturn({QStringLiteral("R2"), QStringLiteral("TH-2")});
    // Before any search both lists have their columns and no rows.
    TStockbackManagerDMForm *fresh = TStockbackManagerDMForm::instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Stockback_OrderDataSet.RecordCount(), 0);
    EXPECT_TRUE(fresh->Stockback_Order_DetailDataSet.FindField(QStringLiteral("Product_IsStorage")));

    module(QStringLiteral("R1"));
    dm->Timer1Timer();
    EXPECT_EQ(dm->Stockback_Order_DetailDataSet.RecordCount(), 2);
    EXPECT_EQ(dm->Stockback_Order_DetailDataSet.FieldByName(QStringLiteral("Product_SerialNO")).AsString(),
              QStringLiteral("NO-甲"));
    dm->Stockback_OrderDataSet.Locate(QStringLiteral("Stockback_ID"), QStringLiteral("R2"));
    EXPECT_TRUE(dm->Timer1->isActive());
    EXPECT_EQ(dm->Timer1->interval(), 200);
    for (int i = 0; i < 250 && dm->Stockback_Order_DetailDataSet.RecordCount() != 0; ++i)
        QTest::qWait(20);
    EXPECT_EQ(dm->Stockback_Order_DetailDataSet.RecordCount(), 0);
    EXPECT_FALSE(dm->Timer1->isActive());
}

INSTANTIATE_TEST_SUITE_P(Roads, StockbackManagerTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
