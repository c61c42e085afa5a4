// The purchase returns' data module on a local SQLite file and on the
// throwaway PostgreSQL: the list by scope, filter and keyword, the refunded
// amount of a reviewed return, review and unreview there and back with the
// cost pinned, same-numbered documents of other parties, delete, and the
// commands that open other modules. The review protocol (the lines
// following the current return, locks, rights, refusals and failures, the
// stored state) is the shared suite's (ProductsReviewProtocolTest).
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "FaceRecorders.h"
#include "StockbackManagerFixture.h"
#include "client/core/DM_DataAccess.h"
#include "client/faces/KzProductsServices.h"
#include "client/faces/KzSalesServices.h"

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

// Review and unreview there and back: the stock rows that exist lose the
// goods and get them back, serials likewise, the supplier's account takes
// the amount and the refund and ends where it stood, the journal nets to 0
// per product and warehouse; the cost stays on review and is averaged on
// unreview with the goods coming back at the line price.
TEST_P(StockbackManagerTest, AReviewTakesTheGoodsOutAtTheCostAndItsUnreviewAveragesThemBackIn)
{
    addTwoLineReturn();
    addLine(QStringLiteral("R1"), QStringLiteral("L3"), QStringLiteral("PD"), "1", "6");
    addLine(QStringLiteral("R1"), QStringLiteral("L4"), QStringLiteral("PN"), "1", "9");
    const QStringList before = state();
    module(QStringLiteral("R1")).ReviewStockback_Order();
    EXPECT_EQ(stockOf("N-A"), money("3"));
    EXPECT_EQ(stockOf("N-B"), money("2"));
    // No stock row is made for a product the warehouse does not hold.
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Num where Product_ID = 'PD'")), KzMoney());
    EXPECT_EQ(figure(QStringLiteral("select Product_Serial_Num from Product_Serial where Product_Serial_Name = 'S1'")),
              KzMoney());
    for (const auto &[product, cost] : {std::pair{"PA", "10"}, {"PB", "20"}, {"PD", "4"}})
        EXPECT_EQ(costOf(db(), QString::fromLatin1(product)), money(cost)) << product;
    // Paid out 70, received the refund of 30.
    EXPECT_EQ(balanceOf(QStringLiteral("P1")), money("-40"));
    EXPECT_EQ(figure(QStringLiteral("select Sale_Prior_Gathering_Out_Money from Sale_Prior_Gathering_Out "
                                    "where Sale_Prior_Gathering_Out_OrderID = 'TH-1'")),
              money("70"));
    // The journal has a negated row per line that moved: none for PD (no
    // stock row in the warehouse) nor for PN (not kept in stock).
    EXPECT_EQ(figure(QStringLiteral("select sum(Product_Num) from Product_ChangeStorage")), money("-3"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_ChangeStorage where Product_ID in ('PD', 'PN')")),
              KzMoney());
    EXPECT_EQ(listed(QStringLiteral("R1"), "Stockback_Review"), QStringLiteral("True"));
    EXPECT_EQ(listed(QStringLiteral("R1"), "Stockback_ReviewUserName"), client->User_Name());
    // The review date is stored with the flag (the snapshot shows it cleared
    // again by the unreview).
    EXPECT_FALSE(db().value(QStringLiteral("select Stockback_ReviewDate from Stockback where Stockback_ID = 'R1'"))
                     .toString()
                     .isEmpty());
    EXPECT_EQ(listed(QStringLiteral("R1"), "Stockback_PayMoney"), QStringLiteral("30"));
    EXPECT_EQ(listed(QStringLiteral("R1"), "Stockback_Order_ArrearageMoney"), QStringLiteral("40"));
    EXPECT_EQ(dm->Stockback_OrderDataSet.ChangeCount(), 0);

    dm->Stockback_OrderDataSet.Locate(QStringLiteral("Stockback_ID"), QStringLiteral("R1"));
    dm->UnReviewStockback_Order();
    // (10 × 3 + 2 × 15) / 5; (20 × 2 + 40) / 3; PD never left, so nothing
    // of it comes back to weigh.
    for (const auto &[product, cost] : {std::pair{"PA", "12"}, {"PB", "26.6667"}, {"PD", "4"}})
        EXPECT_EQ(costOf(db(), QString::fromLatin1(product)), money(cost)) << product;
    const KzDataPacket net = queryDb(db(),
                                     QStringLiteral("select Product_ID, Product_Storage_ID, sum(Product_Num) "
                                                    "from Product_ChangeStorage group by Product_ID, "
                                                    "Product_Storage_ID"));
    ASSERT_EQ(net.rows.size(), 2);
    for (int r = 0; r < net.rows.size(); ++r)
        EXPECT_EQ(moneyAt(net, r, 2), KzMoney()) << net.rows[r][0].toString().toStdString();
    EXPECT_EQ(balanceOf(QStringLiteral("P1")), KzMoney());
    QStringList after = state();
    QStringList expected = before;
    for (int i = 0; i < expected.size(); ++i) {
        if (expected[i].startsWith(QLatin1String("costs")) || expected[i].startsWith(QLatin1String("journal"))
            || expected[i].startsWith(QLatin1String("accounts")))
            expected[i] = after[i];
    }
    EXPECT_EQ(after, expected);
    // No line under the number is left.
    EXPECT_TRUE(after.contains(QStringLiteral("in: ")));
    EXPECT_TRUE(after.contains(QStringLiteral("out: ")));
    EXPECT_EQ(listed(QStringLiteral("R1"), "Stockback_Review"), QStringLiteral("False"));
    EXPECT_EQ(listed(QStringLiteral("R1"), "Stockback_ReviewUserName"), QString());
    EXPECT_EQ(listed(QStringLiteral("R1"), "Stockback_PayMoney"), QStringLiteral("30"));
}

// The amount is paid out also when it is 0; the refund is received only
// when it is not.
TEST_P(StockbackManagerTest, TheAmountIsAlwaysPaidOutAndTheRefundOnlyWhenThereIsOne)
{
    struct Case
    {
        const char *amount;
        const char *refunded;
        QStringList out;
        QStringList in;
        const char *balance;
    };
    const QList<Case> cases = {
        {"70", "30", {"70"}, {"30"}, "-40"},
        {"70", "0", {"70"}, {}, "-70"},
        {"0", "0", {"0"}, {}, "0"},
        {"0", "5", {"0"}, {"5"}, "5"},
    };
    const auto amounts = [&](const char *side) {
        const KzDataPacket rows =
            queryDb(db(),
                    QStringLiteral("select Sale_Prior_Gathering_%1_Money from Sale_Prior_Gathering_%1")
                        .arg(QLatin1String(side)));
        QStringList out;
        for (int r = 0; r < rows.rows.size(); ++r)
            out << moneyAt(rows, r, 0).toString();
        return out;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " / " + c.refunded);
        exec(QStringLiteral("delete from Stockback"));
        addReturn({QStringLiteral("R1"), QStringLiteral("TH-1"), QStringLiteral("P1"), c.amount, c.refunded});
        addLine(QStringLiteral("R1"), QStringLiteral("L1"), QStringLiteral("PC"), "1", "5");
        module(QStringLiteral("R1")).ReviewStockback_Order();
        EXPECT_EQ(amounts("Out"), c.out);
        EXPECT_EQ(amounts("In"), c.in);
        EXPECT_EQ(balanceOf(QStringLiteral("P1")), money(c.balance));
        dm->Stockback_OrderDataSet.Locate(QStringLiteral("Stockback_ID"), QStringLiteral("R1"));
        dm->UnReviewStockback_Order();
        EXPECT_EQ(amounts("Out"), QStringList());
        EXPECT_EQ(amounts("In"), QStringList());
        EXPECT_EQ(balanceOf(QStringLiteral("P1")), KzMoney());
        exec(QStringLiteral("delete from Stockback_Detail"));
    }
}

// Receipts filed under the number after the review count as refunded and
// go with the unreview.
TEST_P(StockbackManagerTest, LaterReceiptsUnderTheNumberGoWithTheUnreview)
{
    addTwoLineReturn();
    module(QStringLiteral("R1")).ReviewStockback_Order();

    // A further refund of 5 booked under the number on the supplier's
    // account: listed as refunded, and removed by the unreview.
    const QString account = queryDb(db(),
                                    QStringLiteral("select Sale_Prior_Gathering_ID from Sale_Prior_Gathering "
                                                   "where Sale_Prior_Gathering_Company_ID = 'P1'"))
                                .rows.value(0)
                                .value(0)
                                .toString();
    kzInsertRow(db(), QStringLiteral("Sale_Prior_Gathering_In"),
                {{QStringLiteral("Sale_Prior_Gathering_In_ID"), QStringLiteral("IN-LATER")},
                 {QStringLiteral("Sale_Prior_Gathering_ID"), account},
                 {QStringLiteral("Sale_Prior_Gathering_In_Money"), QVariant::fromValue(money("5"))},
                 {QStringLiteral("Sale_Prior_Gathering_In_OrderID"), QStringLiteral("TH-1")}});
    module(QStringLiteral("R1"));
    EXPECT_EQ(listed(QStringLiteral("R1"), "Stockback_PayMoney"), QStringLiteral("35"));
    dm->UnReviewStockback_Order();
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering_In")), KzMoney());
    EXPECT_EQ(balanceOf(QStringLiteral("P1")), KzMoney());
}

// Another party's document may carry the same number, and the supplier may
// hold an account in another currency: neither loses its lines to this
// return's unreview.
TEST_P(StockbackManagerTest, AnUnreviewRemovesOnlyTheLinesOfItsNumberOnTheSuppliersAccountInItsCurrency)
{
    addTwoLineReturn();
    addReceipt(QStringLiteral("A-C1"), QStringLiteral("C1"), QStringLiteral("TH-1"), "500");
    addReceipt(QStringLiteral("A-P2"), QStringLiteral("P2"), QStringLiteral("TH-1"), "60");
    addReceipt(QStringLiteral("A-P1U"), QStringLiteral("P1"), QStringLiteral("TH-1"), "7");
    exec(QStringLiteral("update Sale_Prior_Gathering set CurrencyFormat = 'USD' where Sale_Prior_Gathering_ID = "
                        "'A-P1U'"));
    module(QStringLiteral("R1")).ReviewStockback_Order();
    dm->UnReviewStockback_Order();
    EXPECT_EQ(balanceOf(QStringLiteral("C1")), money("500"));
    EXPECT_EQ(balanceOf(QStringLiteral("P2")), money("60"));
    EXPECT_EQ(balanceOf(QStringLiteral("P1"), QStringLiteral("USD")), money("7"));
    EXPECT_EQ(balanceOf(QStringLiteral("P1")), KzMoney());
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering_In")), money("3"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering_Out")), KzMoney());
}

TEST_P(StockbackManagerTest, DeleteAsksRefusesAReturnReviewedMeanwhileAndTakesTheLinesAlong)
{
    addTwoLineReturn();
    addReturn({QStringLiteral("R2"), QStringLiteral("TH-2")});
    addLine(QStringLiteral("R2"), QStringLiteral("L9"), QStringLiteral("PC"), "1", "5");
    module();
    expectDeleteProtocol({.table = QStringLiteral("Stockback"),
                          .idField = QStringLiteral("Stockback_ID"),
                          .reviewField = QStringLiteral("Stockback_Review"),
                          .deleteQuestion = QStringLiteral("确实要删除该采购退货单吗？"),
                          .list = &dm->Stockback_OrderDataSet,
                          .listOn = [this](const QString &id) { module(id); },
                          .deleteCurrent = [this] { dm->DeleteStockback(); },
                          .dropDeleted = [this](const QString &id) { dm->DeleteStockback(id); }},
                         QStringLiteral("R1"), QStringLiteral("R2"));
}

// New, edit and the consignment open the other modules' dialogs on the
// current return.
TEST_P(StockbackManagerTest, NewEditAndConsignmentOpenTheirDialogsOnTheCurrentReturn)
{
    KzProductsFace::install(nullptr);
    KzSalesRecording sales;
    KzProductsFace::standIn().calls.clear();
    module();
    dm->EditStockback();
    dm->NewConsignment();
    EXPECT_TRUE(KzProductsFace::standIn().calls.isEmpty());
    EXPECT_TRUE(sales.recorder.calls.isEmpty());

    addTwoLineReturn(QStringLiteral("P2"));
    module(QStringLiteral("R1")).EditStockback();
    dm->NewConsignment();
    dm->NewStockback();
    // The new return starts with the current supplier, today, the user, no
    // refund; the stand-in leaves it appended.
    KzDataSet &list = dm->Stockback_OrderDataSet;
    EXPECT_EQ(list.FieldByName(QStringLiteral("Provide_ID")).AsString(), QStringLiteral("P2"));
    EXPECT_EQ(list.FieldByName(QStringLiteral("Provide_Name")).AsString(), QStringLiteral("供应商P2"));
    EXPECT_EQ(list.FieldByName(QStringLiteral("Stockback_Date")).AsDateTime(), QDateTime(today(), QTime()));
    EXPECT_EQ(list.FieldByName(QStringLiteral("Stockback_UserName")).AsString(), client->User_Name());
    EXPECT_EQ(list.FieldByName(QStringLiteral("User_Name")).AsString(), client->User_Name());
    EXPECT_FALSE(list.FieldByName(QStringLiteral("Stockback_Review")).AsBoolean());
    EXPECT_EQ(list.FieldByName(QStringLiteral("Stockback_PayMoney")).AsCurrency(), KzMoney());
    EXPECT_EQ(list.FieldByName(QStringLiteral("Stockback_ID")).AsString().size(), 36);
    EXPECT_EQ(
        KzProductsFace::standIn().calls,
        (QStringList{QStringLiteral("ShowStockback_OrderEditor 1"), QStringLiteral("ShowStockback_OrderEditor 0")}));
    EXPECT_EQ(sales.recorder.calls,
              QStringList{QStringLiteral("NewConsignment_1 TH-1 供应商P2 stock_consignment P2 1")});
}

INSTANTIATE_TEST_SUITE_P(Roads, StockbackManagerTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
