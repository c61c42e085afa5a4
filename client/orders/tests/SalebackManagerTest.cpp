// The sales returns' data module on a local SQLite file and on the throwaway
// PostgreSQL: the lists per source by scope, filter and keyword, the refund
// listed for a reviewed return, review and unreview there and back per
// source with the cost pinned, the money cases, same-numbered lines of other
// accounts, delete, and the sales face's deletion. The review protocol (the
// lines following the current return, locks, rights, refusals and failures,
// the stored state as other modules check it) is the shared suite's
// (OrdersReviewProtocolTest).
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "FaceRecorders.h"
#include "SalebackManagerFixture.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzSalesServices.h"
#include "client/orders/OrdersServices.h"

namespace {

class SalebackManagerTest : public SalebackManagerFixture
{
protected:
    // Return R1 of `party`: 2 of PA at 15 and the sold serial S1 of PB at
    // 40, amount 70, refunded 30.
    void addTwoLineReturn(const QString &party = QStringLiteral("C1"))
    {
        addReturn({QStringLiteral("R1"), QStringLiteral("TH-1"), party, "70", "30"});
        addLine(QStringLiteral("R1"), QStringLiteral("L1"), QStringLiteral("PA"), "2", "15");
        addLine(QStringLiteral("R1"), QStringLiteral("L2"), QStringLiteral("PB"), "1", "40", QStringLiteral("S1"));
    }
    QStringList amounts(const char *side)
    {
        const KzDataPacket rows =
            queryDb(db(),
                    QStringLiteral("select Sale_Prior_Gathering_%1_Money from Sale_Prior_Gathering_%1")
                        .arg(QLatin1String(side)));
        QStringList out;
        for (int r = 0; r < rows.rows.size(); ++r)
            out << moneyAt(rows, r, 0).toString();
        out.sort();
        return out;
    }
};

TEST_P(SalebackManagerTest, EachSourceListsTheReturnsOfItsPartiesInTheUsersScopeByFilterAndKeyword)
{
    addReturn({QStringLiteral("R-C1"), QStringLiteral("TH-1"), QStringLiteral("C1"), "10", "0", "RMB",
               QStringLiteral("O'Brien 的单")});
    addReturn({QStringLiteral("R-C3"), QStringLiteral("TH-3"), QStringLiteral("C3"), "10"});
    addReturn({QStringLiteral("R-C8"), QStringLiteral("TH-8"), QStringLiteral("C8"), "10"});
    addReturn({QStringLiteral("R-C9"), QStringLiteral("TH-9"), QStringLiteral("C9"), "10"});
    addReturn({QStringLiteral("R-CH"), QStringLiteral("TH-5"), QStringLiteral("CH1"), "10"});
    addReturn({QStringLiteral("R-OLD"), QStringLiteral("TH-0"), QStringLiteral("C1"), "10", "0", "RMB", QString(),
               today().addMonths(-2)});
    // Two lines that both match: the return is listed once.
    addLine(QStringLiteral("R-C3"), QStringLiteral("L1"), QStringLiteral("PC"), "1", "10", QStringLiteral("X_9"));
    addLine(QStringLiteral("R-C3"), QStringLiteral("L2"), QStringLiteral("PC"), "1", "10", QStringLiteral("X_9,Y"));
    exec(QStringLiteral("update Saleback_Order set Saleback_Order_Review = 1 where Saleback_Order_ID = 'R-C3'"));

    struct Case
    {
        TSaleback_OrderType source;
        int state;
        const char *keyword;
        bool thisMonth;
        QStringList ids;
    };
    const QList<Case> cases = {
        {SOTCustomer, 0, "", false, {"R-C1", "R-C3", "R-C8", "R-OLD"}},
        {SOTCustomer, 0, "", true, {"R-C1", "R-C3", "R-C8"}},
        {SOTCustomer, 1, "", true, {"R-C1", "R-C8"}},
        {SOTCustomer, 2, "", true, {"R-C3"}},
        // A quote is data; % and _ stay wildcards; the lines' texts and the
        // product's number count.
        {SOTCustomer, 0, "O'Brien", false, {"R-C1"}},
        {SOTCustomer, 0, "TH-%", true, {"R-C1", "R-C3", "R-C8"}},
        {SOTCustomer, 0, "X_9", false, {"R-C3"}},
        {SOTCustomer, 0, "NO-丙", false, {"R-C3"}},
        {SOTCustomer, 0, "客户C8", false, {"R-C8"}},
        {SOTCustomer, 0, "客户C9", false, {}},
        {SOTChannel, 0, "", false, {"R-CH"}},
        {SOTChannel, 0, "渠道", false, {"R-CH"}},
        {SOTChannel, 2, "", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " source " + std::to_string(c.source) + " state "
                     + std::to_string(c.state));
        KzDocumentFilter filter;
        filter.State = c.state;
        filter.Keyword = QString::fromUtf8(c.keyword);
        if (c.thisMonth) {
            filter.From = QDate(today().year(), today().month(), 1);
            filter.To = filter.From.addMonths(1).addDays(-1);
        }
        module(QString(), c.source, filter);
        EXPECT_EQ(listedIds(), c.ids);
        EXPECT_EQ(dm->FCurrentSaleback_OrderType, c.source);
        EXPECT_EQ(dm->CurrentFilter().Keyword, filter.Keyword);
    }
    module(QString(), SOTChannel);
    EXPECT_EQ(listed(QStringLiteral("R-CH"), "Cust_Name"), QStringLiteral("渠道CH1"));
    EXPECT_EQ(listed(QStringLiteral("R-CH"), "Cust_Cycle"), QStringLiteral("45"));
    module();
    EXPECT_EQ(listed(QStringLiteral("R-C1"), "Cust_Name"), QStringLiteral("客户C1"));
    EXPECT_EQ(listed(QStringLiteral("R-C1"), "Product_Storage_Name"), QStringLiteral("一号仓"));
}

// The refund of a reviewed return is what was paid out on the party's own
// accounts under its number; another party's line of the same number does
// not count, in the return list and in the customer window's list alike.
// Unreviewed: the amount entered.
TEST_P(SalebackManagerTest, TheRefundOfAReviewedReturnCountsOnlyThePartysPayments)
{
    addReturn({QStringLiteral("R1"), QStringLiteral("TH-1"), QStringLiteral("C1"), "70", "30"});
    addReturn({QStringLiteral("R2"), QStringLiteral("TH-2"), QStringLiteral("C1"), "50", "20"});
    exec(QStringLiteral("update Saleback_Order set Saleback_Order_Review = 1 where Saleback_Order_ID = 'R1'"));
    addAccountLine(QStringLiteral("A-C1"), QStringLiteral("C1"), "Out", QStringLiteral("TH-1"), "25");
    addAccountLine(QStringLiteral("A-C2"), QStringLiteral("C2"), "Out", QStringLiteral("TH-1"), "500");
    module();
    EXPECT_EQ(listed(QStringLiteral("R1"), "Saleback_Order_PayMoney"), QStringLiteral("25"));
    EXPECT_EQ(listed(QStringLiteral("R1"), "Saleback_Order_PayMoney1"), QStringLiteral("30"));
    EXPECT_EQ(listed(QStringLiteral("R1"), "Saleback_Order_ArrearageMoney"), QStringLiteral("45"));
    EXPECT_EQ(listed(QStringLiteral("R2"), "Saleback_Order_PayMoney"), QStringLiteral("20"));
    EXPECT_EQ(listed(QStringLiteral("R2"), "Saleback_Order_ArrearageMoney"), QStringLiteral("30"));

    KzDataSet customerTab;
    customerTab.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetSaleback"),
                                                   {QStringLiteral("Saleback_Order.Cust_ID")}, {QStringLiteral("C1")}));
    ASSERT_TRUE(customerTab.Locate(QStringLiteral("Saleback_Order_ID"), QStringLiteral("R1")));
    EXPECT_EQ(customerTab.FieldByName(QStringLiteral("Saleback_Order_PayMoney")).AsCurrency(), money("25"));
    EXPECT_EQ(customerTab.FieldByName(QStringLiteral("Saleback_Order_ArrearageMoney")).AsCurrency(), money("45"));
}

// Review and unreview there and back, for a customer's return and a
// channel's: the stock rows that exist take the goods back and lose them
// again, the sold serial comes back, the party's account takes the amount
// and the refund and ends where it stood, the journal nets to 0 per product
// and warehouse, and the cost never moves (the lines' sale price is not a
// cost).
TEST_P(SalebackManagerTest, AReviewBringsTheGoodsBackAtTheCurrentCostAndItsUnreviewUndoesItPerSource)
{
    for (const auto &[source, party] : {std::pair{SOTCustomer, "C1"}, std::pair{SOTChannel, "CH1"}}) {
        SCOPED_TRACE(party);
        exec(QStringLiteral("delete from Product_ChangeStorage"));
        exec(QStringLiteral("delete from Sale_Prior_Gathering"));
        exec(QStringLiteral("delete from Saleback_Order"));
        exec(QStringLiteral("delete from Saleback_Order_Detail"));
        addTwoLineReturn(QString::fromLatin1(party));
        addLine(QStringLiteral("R1"), QStringLiteral("L3"), QStringLiteral("PD"), "1", "6");
        addLine(QStringLiteral("R1"), QStringLiteral("L4"), QStringLiteral("PN"), "1", "9");
        const QStringList before = state();
        module(QStringLiteral("R1"), source).ReviewSaleback_Order();
        EXPECT_EQ(stockOf("N-A"), money("7"));
        EXPECT_EQ(stockOf("N-B"), money("4"));
        EXPECT_EQ(serialCount("S1"), money("1"));
        // No stock row is made for a product the warehouse does not hold.
        EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Num where Product_ID = 'PD'")), KzMoney());
        for (const auto &[product, cost] : {std::pair{"PA", "10"}, {"PB", "20"}, {"PD", "4"}})
            EXPECT_EQ(costOf(db(), QString::fromLatin1(product)), money(cost)) << product;
        // Received the amount of 70, paid out the refund of 30.
        EXPECT_EQ(balanceOf(QString::fromLatin1(party)), money("40"));
        EXPECT_EQ(amounts("In"), QStringList{QStringLiteral("70")});
        EXPECT_EQ(amounts("Out"), QStringList{QStringLiteral("30")});
        // A journal row per line that moved: none for PD (no stock row in
        // the warehouse) nor for PN (not kept in stock).
        EXPECT_EQ(figure(QStringLiteral("select sum(Product_Num) from Product_ChangeStorage")), money("3"));
        EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_ChangeStorage where Product_ID in ('PD', "
                                        "'PN')")),
                  KzMoney());
        EXPECT_EQ(listed(QStringLiteral("R1"), "Saleback_Order_Review"), QStringLiteral("True"));
        EXPECT_EQ(listed(QStringLiteral("R1"), "Saleback_Order_ReviewUserName"), client->User_Name());
        // The review date is stored with the flag (the snapshot shows it cleared
        // again by the unreview).
        EXPECT_FALSE(
            db().value(QStringLiteral(
                           "select Saleback_Order_ReviewDate from Saleback_Order where Saleback_Order_ID = 'R1'"))
                .toString()
                .isEmpty());
        EXPECT_EQ(listed(QStringLiteral("R1"), "Saleback_Order_PayMoney"), QStringLiteral("30"));
        EXPECT_EQ(listed(QStringLiteral("R1"), "Saleback_Order_ArrearageMoney"), QStringLiteral("40"));
        EXPECT_EQ(dm->Saleback_OrderDataSet.ChangeCount(), 0);

        dm->Saleback_OrderDataSet.Locate(QStringLiteral("Saleback_Order_ID"), QStringLiteral("R1"));
        dm->UnReviewSaleback_Order();
        const KzDataPacket net = queryDb(db(),
                                         QStringLiteral("select Product_ID, Product_Storage_ID, sum(Product_Num) "
                                                        "from Product_ChangeStorage group by Product_ID, "
                                                        "Product_Storage_ID"));
        ASSERT_EQ(net.rows.size(), 2);
        for (int r = 0; r < net.rows.size(); ++r)
            EXPECT_EQ(moneyAt(net, r, 2), KzMoney()) << net.rows[r][0].toString().toStdString();
        EXPECT_EQ(balanceOf(QString::fromLatin1(party)), KzMoney());
        QStringList after = state();
        QStringList expected = before;
        for (int i = 0; i < expected.size(); ++i) {
            if (expected[i].startsWith(QLatin1String("journal")) || expected[i].startsWith(QLatin1String("accounts")))
                expected[i] = after[i];
        }
        // Stock, serials, costs, lines: as before; no account line is left.
        EXPECT_EQ(after, expected);
        EXPECT_TRUE(after.contains(QStringLiteral("in: ")));
        EXPECT_TRUE(after.contains(QStringLiteral("out: ")));
        EXPECT_EQ(listed(QStringLiteral("R1"), "Saleback_Order_Review"), QStringLiteral("False"));
        EXPECT_EQ(listed(QStringLiteral("R1"), "Saleback_Order_ReviewUserName"), QString());
        EXPECT_EQ(listed(QStringLiteral("R1"), "Saleback_Order_PayMoney"), QStringLiteral("30"));
    }
}

// The amount is received also when it is 0; the refund is paid out only
// when there is one, also above the amount; the unreview nets every case to
// nothing.
TEST_P(SalebackManagerTest, TheAmountIsAlwaysReceivedAndTheRefundOnlyWhenThereIsOne)
{
    struct Case
    {
        const char *amount;
        const char *refunded;
        QStringList in;
        QStringList out;
        const char *balance;
    };
    const QList<Case> cases = {
        {"70", "30", {"70"}, {"30"}, "40"},
        {"70", "0", {"70"}, {}, "70"},
        {"0", "0", {"0"}, {}, "0"},
        {"50", "80", {"50"}, {"80"}, "-30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " / " + c.refunded);
        exec(QStringLiteral("delete from Saleback_Order"));
        exec(QStringLiteral("delete from Saleback_Order_Detail"));
        addReturn({QStringLiteral("R1"), QStringLiteral("TH-1"), QStringLiteral("C1"), c.amount, c.refunded});
        addLine(QStringLiteral("R1"), QStringLiteral("L1"), QStringLiteral("PC"), "1", "5");
        module(QStringLiteral("R1")).ReviewSaleback_Order();
        EXPECT_EQ(amounts("In"), c.in);
        EXPECT_EQ(amounts("Out"), c.out);
        EXPECT_EQ(balanceOf(QStringLiteral("C1")), money(c.balance));
        dm->Saleback_OrderDataSet.Locate(QStringLiteral("Saleback_Order_ID"), QStringLiteral("R1"));
        dm->UnReviewSaleback_Order();
        EXPECT_EQ(amounts("In"), QStringList());
        EXPECT_EQ(amounts("Out"), QStringList());
        EXPECT_EQ(balanceOf(QStringLiteral("C1")), KzMoney());
    }
}

// A return in USD of a customer holding only an RMB account: a USD account
// is made and takes the postings; the RMB account and its lines stay.
TEST_P(SalebackManagerTest, AReturnInAnotherCurrencyPostsToAnAccountOfThatCurrency)
{
    addAccountLine(QStringLiteral("A-RMB"), QStringLiteral("C1"), "Out", QStringLiteral("SO-1"), "100");
    addReturn({QStringLiteral("R1"), QStringLiteral("TH-1"), QStringLiteral("C1"), "70", "30", QStringLiteral("USD")});
    addLine(QStringLiteral("R1"), QStringLiteral("L1"), QStringLiteral("PC"), "1", "70");
    module(QStringLiteral("R1")).ReviewSaleback_Order();
    EXPECT_EQ(balanceOf(QStringLiteral("C1"), QStringLiteral("USD")), money("40"));
    EXPECT_EQ(balanceOf(QStringLiteral("C1")), money("-100"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering")), money("2"));
    dm->UnReviewSaleback_Order();
    EXPECT_EQ(balanceOf(QStringLiteral("C1"), QStringLiteral("USD")), KzMoney());
    EXPECT_EQ(balanceOf(QStringLiteral("C1")), money("-100"));
    EXPECT_EQ(amounts("Out"), QStringList{QStringLiteral("100")});
    EXPECT_EQ(amounts("In"), QStringList());
}

// Refunds paid under the number after the review count as refunded and go
// with the unreview.
TEST_P(SalebackManagerTest, LaterRefundsUnderTheNumberGoWithTheUnreview)
{
    addTwoLineReturn();
    module(QStringLiteral("R1")).ReviewSaleback_Order();

    // A further refund of 5 paid under the number on the customer's account:
    // listed as refunded, and removed by the unreview.
    const QString account = queryDb(db(),
                                    QStringLiteral("select Sale_Prior_Gathering_ID from Sale_Prior_Gathering "
                                                   "where Sale_Prior_Gathering_Company_ID = 'C1'"))
                                .rows.value(0)
                                .value(0)
                                .toString();
    addLineOn(account, "Out", QStringLiteral("TH-1"), "5");
    module(QStringLiteral("R1"));
    EXPECT_EQ(listed(QStringLiteral("R1"), "Saleback_Order_PayMoney"), QStringLiteral("35"));
    dm->UnReviewSaleback_Order();
    EXPECT_EQ(amounts("Out"), QStringList());
    EXPECT_EQ(amounts("In"), QStringList());
    EXPECT_EQ(balanceOf(QStringLiteral("C1")), KzMoney());
}

// Another party's lines of the same number, and the party's own account in
// another currency, keep their lines through this return's unreview.
TEST_P(SalebackManagerTest, AnUnreviewRemovesOnlyTheLinesOfItsNumberOnThePartysAccountInItsCurrency)
{
    addTwoLineReturn();
    addAccountLine(QStringLiteral("A-C2"), QStringLiteral("C2"), "Out", QStringLiteral("TH-1"), "60");
    addAccountLine(QStringLiteral("A-CH"), QStringLiteral("CH1"), "In", QStringLiteral("TH-1"), "500");
    addAccountLine(QStringLiteral("A-C1U"), QStringLiteral("C1"), "Out", QStringLiteral("TH-1"), "7",
                   QStringLiteral("USD"));
    module(QStringLiteral("R1")).ReviewSaleback_Order();
    dm->UnReviewSaleback_Order();
    EXPECT_EQ(balanceOf(QStringLiteral("C2")), money("-60"));
    EXPECT_EQ(balanceOf(QStringLiteral("CH1")), money("500"));
    EXPECT_EQ(balanceOf(QStringLiteral("C1"), QStringLiteral("USD")), money("-7"));
    EXPECT_EQ(balanceOf(QStringLiteral("C1")), KzMoney());
    EXPECT_EQ(amounts("Out"), (QStringList{QStringLiteral("60"), QStringLiteral("7")}));
    EXPECT_EQ(amounts("In"), QStringList{QStringLiteral("500")});
}

TEST_P(SalebackManagerTest, DeleteAsksRefusesAReturnReviewedMeanwhileAndTakesTheLinesAlong)
{
    addTwoLineReturn();
    addReturn({QStringLiteral("R2"), QStringLiteral("TH-2")});
    addLine(QStringLiteral("R2"), QStringLiteral("L9"), QStringLiteral("PC"), "1", "5");
    module();
    expectDeleteProtocol({.table = QStringLiteral("Saleback_Order"),
                          .idField = QStringLiteral("Saleback_Order_ID"),
                          .reviewField = QStringLiteral("Saleback_Order_Review"),
                          .deleteQuestion = QStringLiteral("确实要删除该单据吗？"),
                          .list = &dm->Saleback_OrderDataSet,
                          .listOn = [this](const QString &id) { module(id); },
                          .deleteCurrent = [this] { dm->DeleteSaleback(); },
                          .dropDeleted = [this](const QString &id) { dm->DeleteSaleback(id); }},
                         QStringLiteral("R1"), QStringLiteral("R2"));
}

// The sales face's deletion of a return, as the customer window calls it
// inside its unit: the return goes with its lines. (Its state check is the
// shared suite's.)
TEST_P(SalebackManagerTest, TheSalesFaceDeletesAStoredReturnWithItsLines)
{
    addTwoLineReturn();
    addReturn({QStringLiteral("R2"), QStringLiteral("TH-2")});
    KzOrdersSalesServices face;
    {
        KzUnitOfWork work(*DM_DataAccessForm);
        face.CheckSalebackReviewState(QStringLiteral("R1"));
        KzDataSet stored;
        stored.setData(DM_DataAccessForm->GetData(QStringLiteral("SalebackManager_GetSaleback_OrderByID"),
                                                  {QStringLiteral("Saleback_Order_ID")}, {QStringLiteral("R1")}));
        stored.Delete();
        face.DeleteSaleback(stored);
        work.commit();
    }
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Saleback_Order")), money("1"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Saleback_Order_Detail")), KzMoney());
}

// New and edit open the editor through the sales face on the list, with the
// list's source.
TEST_P(SalebackManagerTest, NewAndEditOpenTheEditorOnTheCurrentReturn)
{
    KzSalesRecording sales;
    module();
    dm->EditSaleback();
    EXPECT_TRUE(sales.recorder.calls.isEmpty());

    addTwoLineReturn(QStringLiteral("CH1"));
    // The recorder shows the row it was opened on, then cancels it as a
    // closed editor would.
    QVariantMap shown;
    KzMoney shownRefund = money("1");
    sales.recorder.presenter = [&](const QString &) {
        shown = dm->Saleback_OrderDataSet.CurrentValues();
        shownRefund = dm->Saleback_OrderDataSet.FieldByName(QStringLiteral("Saleback_Order_PayMoney")).AsCurrency();
    };
    module(QStringLiteral("R1"), SOTChannel).EditSaleback();
    EXPECT_EQ(shown.value(QStringLiteral("Saleback_Order_ID")).toString(), QStringLiteral("R1"));
    dm->NewSaleback();
    // The new return starts with the current party, the user, no refund.
    EXPECT_EQ(shown.value(QStringLiteral("Cust_ID")).toString(), QStringLiteral("CH1"));
    EXPECT_EQ(shown.value(QStringLiteral("Cust_Name")).toString(), QStringLiteral("渠道CH1"));
    EXPECT_EQ(shown.value(QStringLiteral("User_Name")).toString(), client->User_Name());
    EXPECT_FALSE(shown.value(QStringLiteral("Saleback_Order_Review")).toBool());
    EXPECT_EQ(shownRefund, KzMoney());
    EXPECT_EQ(shown.value(QStringLiteral("Saleback_Order_ID")).toString().size(), 36);
    EXPECT_EQ(
        sales.recorder.calls,
        (QStringList{QStringLiteral("ShowSaleback_OrderEditor 1 1"), QStringLiteral("ShowSaleback_OrderEditor 0 1")}));
    // Cancelled: the list holds what it held.
    EXPECT_EQ(listedIds(), QStringList{QStringLiteral("R1")});
}

INSTANTIATE_TEST_SUITE_P(Roads, SalebackManagerTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
