// The purchase orders' data module on a local SQLite file and on the
// throwaway PostgreSQL: the list by filter, keyword and data scope, the
// lines, review and unreview there and back, the average costs,
// same-numbered documents of two suppliers, delete, and the commands that
// open the editor. The review protocol (locks, rights, refusals and
// failures, the stored state) is the shared suite's
// (ProductsReviewProtocolTest).
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "StockManagerFixture.h"
#include "client/core/DM_DataAccess.h"
#include "client/faces/KzProductsServices.h"

namespace {

class StockManagerTest : public StockManagerFixture
{
protected:
    // Order O1 of P1 into W1: 10 of PA at 8, 2 of PC at 3 (no stock row
    // yet), serial S2 of PB at 30 and 1 of the service PN at 4; amount 120,
    // paid as given.
    void addFourLineOrder(const char *paid = "50")
    {
        addOrder({QStringLiteral("O1"), QStringLiteral("CG-1"), QStringLiteral("P1"), "120", paid});
        addLine(QStringLiteral("O1"), QStringLiteral("L1"), QStringLiteral("PA"), "10", "8");
        addLine(QStringLiteral("O1"), QStringLiteral("L2"), QStringLiteral("PC"), "2", "3");
        addLine(QStringLiteral("O1"), QStringLiteral("L3"), QStringLiteral("PB"), "1", "30", QStringLiteral("S2"));
        addLine(QStringLiteral("O1"), QStringLiteral("L4"), QStringLiteral("PN"), "1", "4");
    }
    QStringList listedIds()
    {
        QStringList ids;
        KzDataSet &list = dm->Stock_OrderDataSet;
        for (list.First(); !list.Eof(); list.Next())
            ids << list.FieldByName(QStringLiteral("Stock_ID")).AsString();
        ids.sort();
        return ids;
    }
    void review(const QString &id)
    {
        module(id);
        dm->Stock_OrderDataSet.Locate(QStringLiteral("Stock_ID"), id);
        dm->Review();
    }
    void unReview(const QString &id)
    {
        module(id);
        dm->Stock_OrderDataSet.Locate(QStringLiteral("Stock_ID"), id);
        dm->UnReview();
    }
};

TEST_P(StockManagerTest, TheListShowsTheOrdersOfSuppliersInTheUsersScopeByFilterAndKeyword)
{
    addOrder({QStringLiteral("O-1"), QStringLiteral("CG-1"), QStringLiteral("P1"), "10", "0",
              QStringLiteral("O'Brien 的单")});
    addOrder({QStringLiteral("O-2"), QStringLiteral("CG-2"), QStringLiteral("P2"), "10"});
    addOrder({QStringLiteral("O-9"), QStringLiteral("CG-3"), QStringLiteral("P9"), "10"});
    addLine(QStringLiteral("O-2"), QStringLiteral("L1"), QStringLiteral("PA"), "1", "10", QStringLiteral("X_9"));
    // Both lines match "X_9": the order is still listed once.
    addLine(QStringLiteral("O-2"), QStringLiteral("L2"), QStringLiteral("PA"), "1", "10", QStringLiteral("X_9 二"));
    exec(QStringLiteral("update Stock set Stock_Review = 1 where Stock_ID = 'O-2'"));

    struct Case
    {
        int state;
        const char *keyword;
        QStringList ids;
    };
    const QList<Case> cases = {
        {0, "", {"O-1", "O-2"}},
        {1, "", {"O-1"}},
        {2, "", {"O-2"}},
        // A quote is data; % and _ stay wildcards; the lines' texts count.
        {0, "O'Brien", {"O-1"}},
        {0, "CG-%", {"O-1", "O-2"}},
        {0, "X_9", {"O-2"}},
        {0, "NO-甲", {"O-2"}},
        {0, "供应商P2", {"O-2"}},
        {0, "一号仓x", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " state " + std::to_string(c.state));
        KzDocumentFilter filter;
        filter.State = c.state;
        filter.Keyword = QString::fromUtf8(c.keyword);
        module().GetData(filter);
        EXPECT_EQ(listedIds(), c.ids);
    }
    KzDocumentFilter otherDays;
    otherDays.From = today().addDays(1);
    otherDays.To = today().addDays(2);
    module().GetData(otherDays);
    EXPECT_EQ(listedIds(), QStringList());
    module().GetData(KzDocumentFilter{});
    EXPECT_EQ(listed(QStringLiteral("O-1"), "Product_Storage_Name"), QStringLiteral("一号仓"));
    EXPECT_EQ(listed(QStringLiteral("O-1"), "Stock_Order_ArrearageMoney"), QStringLiteral("10"));
}

TEST_P(StockManagerTest, TheLinesFollowTheCurrentOrderOncePerTimerRun)
{
    addFourLineOrder();
    addOrder({QStringLiteral("O2"), QStringLiteral("CG-2")});
    module(QStringLiteral("O1"));
    dm->LoadDetail();
    EXPECT_EQ(dm->Stock_Order_DetailDataSet.RecordCount(), 4);
    EXPECT_TRUE(dm->Stock_Order_DetailDataSet.FindField(QStringLiteral("Product_IsStorage")));
    dm->Stock_OrderDataSet.Locate(QStringLiteral("Stock_ID"), QStringLiteral("O2"));
    ASSERT_TRUE(dm->Timer1->isActive());
    // The lines of the row current when the timer fires.
    dm->Stock_OrderDataSet.Locate(QStringLiteral("Stock_ID"), QStringLiteral("O1"));
    dm->Stock_OrderDataSet.Locate(QStringLiteral("Stock_ID"), QStringLiteral("O2"));
    for (int i = 0; i < 250 && dm->Timer1->isActive(); ++i)
        QTest::qWait(20);
    EXPECT_FALSE(dm->Timer1->isActive());
    EXPECT_EQ(dm->Stock_Order_DetailDataSet.RecordCount(), 0);
    // An empty list closes the lines.
    module().GetData(KzDocumentFilter{1, {}, {}, QStringLiteral("nothing like this")});
    dm->LoadDetail();
    EXPECT_FALSE(dm->Stock_Order_DetailDataSet.Active());
}

// Review and unreview there and back, for each relation of paid to owed:
// stock in (a row made where missing), serials, postings, the journal and
// the averages; then everything back but the cost, which the unreview keeps.
TEST_P(StockManagerTest, AReviewTakesEffectAndItsUnreviewRestoresAllButTheCost)
{
    struct Case
    {
        const char *paid;
        const char *balance; // after the review: owed less paid
        int receipts;        // lines after the review
        int payments;
    };
    const QList<Case> cases = {
        {"50", "70", 1, 1},
        {"0", "120", 1, 0},
        {"120", "0", 1, 1},
        // Paid more than owed: the unreview posts a negative receipt first.
        {"150", "-30", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paid);
        addFourLineOrder(c.paid);
        loaded = false;
        const QStringList before = state();
        review(QStringLiteral("O1"));
        EXPECT_EQ(stockOf("PA"), money("20"));
        EXPECT_EQ(stockOf("PC"), money("2"));
        EXPECT_EQ(stockOf("PB"), money("2"));
        EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Num where Product_ID = 'PN'")), KzMoney());
        EXPECT_EQ(
            figure(QStringLiteral("select Product_Serial_Num from Product_Serial where Product_Serial_Name = 'S2'")),
            money("1"));
        // The new serial row belongs to PB's stock row in W1.
        EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Serial where Product_Serial_Name = 'S2' "
                                        "and Product_Num_ID = 'N-B'")),
                  money("1"));
        EXPECT_EQ(balanceOf(QStringLiteral("P1")), money(c.balance));
        EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering_In")),
                  KzMoney::fromInteger(c.receipts));
        EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering_Out")),
                  KzMoney::fromInteger(c.payments));
        EXPECT_EQ(figure(QStringLiteral("select sum(Product_Num) from Product_ChangeStorage")), money("13"));
        // (10 × 5 + 10 × 8) / 20; nothing in stock: the in-price.
        EXPECT_EQ(costOf(db(), QStringLiteral("PA")), money("6.5"));
        EXPECT_EQ(costOf(db(), QStringLiteral("PC")), money("3"));
        EXPECT_EQ(costOf(db(), QStringLiteral("PB")), money("25"));
        EXPECT_EQ(listed(QStringLiteral("O1"), "Stock_Review"), QStringLiteral("True"));
        EXPECT_EQ(listed(QStringLiteral("O1"), "Stock_ReviewUserName"), client->User_Name());
        // The review date is stored with the flag (the snapshot shows it cleared
        // again by the unreview).
        EXPECT_FALSE(db().value(QStringLiteral("select Stock_ReviewDate from Stock where Stock_ID = 'O1'"))
                         .toString()
                         .isEmpty());
        EXPECT_EQ(listed(QStringLiteral("O1"), "Stock_PayMoney"), QString::fromLatin1(c.paid));

        unReview(QStringLiteral("O1"));
        EXPECT_EQ(figure(QStringLiteral("select sum(Product_Num) from Product_ChangeStorage")), KzMoney());
        QStringList after = state();
        QStringList expected = before;
        for (int i = 0; i < expected.size(); ++i) {
            // The journal keeps both movements, the account the review made
            // stays at 0, the cost stays averaged, PC keeps its stock row and
            // S2 its serial row at 0.
            for (const char *kept : {"journal", "accounts", "costs", "stock", "serials"}) {
                if (expected[i].startsWith(QLatin1String(kept)))
                    expected[i] = after[i];
            }
        }
        EXPECT_EQ(after, expected);
        EXPECT_EQ(balanceOf(QStringLiteral("P1")), KzMoney());
        EXPECT_EQ(stockOf("PA"), money("10"));
        EXPECT_EQ(stockOf("PC"), KzMoney());
        EXPECT_EQ(stockOf("PB"), money("1"));
        EXPECT_EQ(figure(QStringLiteral("select sum(Product_Serial_Num) from Product_Serial")), money("1"));
        EXPECT_EQ(costOf(db(), QStringLiteral("PA")), money("6.5"));
        EXPECT_EQ(listed(QStringLiteral("O1"), "Stock_Review"), QStringLiteral("False"));
        EXPECT_EQ(listed(QStringLiteral("O1"), "Stock_ReviewUserName"), QString());

        exec(QStringLiteral("delete from Stock"));
        exec(QStringLiteral("delete from Stock_Detail"));
        exec(QStringLiteral("delete from Product_ChangeStorage"));
        exec(QStringLiteral("delete from Sale_Prior_Gathering"));
        exec(QStringLiteral("delete from Product_Num where Product_ID = 'PC'"));
        exec(QStringLiteral("delete from Product_Serial where Product_Serial_Name = 'S2'"));
        exec(QStringLiteral("update Product set Product_Cost = 5 where Product_ID = 'PA'"));
        exec(QStringLiteral("update Product set Product_Cost = 20 where Product_ID = 'PB'"));
        exec(QStringLiteral("update Product set Product_Cost = 0 where Product_ID = 'PC'"));
    }
}

// The average weighs the stock of every warehouse stored before the order
// at the old cost, and the earlier lines of the same product in the order.
TEST_P(StockManagerTest, TheAverageCountsEarlierLinesAndSkipsAMovementThatEmptiesTheStock)
{
    struct Case
    {
        const char *name;
        const char *stored; // PA's amount in W1 (cost 5)
        QList<QPair<const char *, const char *>> lines;
        const char *cost;
    };
    const QList<Case> cases = {
        {"one line", "10", {{"10", "8"}}, "6.5"},
        {"two lines of the product", "10", {{"10", "8"}, {"10", "8"}}, "7"},
        {"no stock", "0", {{"10", "8"}}, "8"},
        {"below zero", "-4", {{"10", "8"}}, "8"},
        // A negative line taking the stock to 0 leaves the cost.
        {"back to zero", "10", {{"-10", "8"}}, "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("update Product set Product_Cost = 5 where Product_ID = 'PA'"));
        exec(QStringLiteral("update Product_Num set Product_Num_Amount = %1 where Product_ID = 'PA'")
                 .arg(QLatin1String(c.stored)));
        addOrder({QStringLiteral("O1"), QStringLiteral("CG-1")});
        int n = 0;
        for (const auto &[num, price] : c.lines)
            addLine(QStringLiteral("O1"), QStringLiteral("L%1").arg(++n), QStringLiteral("PA"), num, price);
        loaded = false;
        review(QStringLiteral("O1"));
        EXPECT_EQ(costOf(db(), QStringLiteral("PA")), money(c.cost));
        exec(QStringLiteral("delete from Stock"));
        exec(QStringLiteral("delete from Stock_Detail"));
    }
}

// Another supplier's document may carry the same number: its payments
// neither count as paid here nor go with this order's unreview.
TEST_P(StockManagerTest, ASameNumberedDocumentOfAnotherSupplierKeepsItsOwnLinesAndPaidAmount)
{
    addFourLineOrder("50");
    addOrder({QStringLiteral("O2"), QStringLiteral("CG-1"), QStringLiteral("P2"), "100", "40"});
    review(QStringLiteral("O2"));
    review(QStringLiteral("O1"));
    dm->GetData(KzDocumentFilter{});
    EXPECT_EQ(listed(QStringLiteral("O1"), "Stock_PayMoney"), QStringLiteral("50"));
    EXPECT_EQ(listed(QStringLiteral("O2"), "Stock_PayMoney"), QStringLiteral("40"));
    EXPECT_EQ(listed(QStringLiteral("O1"), "Stock_Order_ArrearageMoney"), QStringLiteral("70"));

    unReview(QStringLiteral("O1"));
    EXPECT_EQ(balanceOf(QStringLiteral("P1")), KzMoney());
    EXPECT_EQ(balanceOf(QStringLiteral("P2")), money("60"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering_In")), money("1"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering_Out")), money("1"));
}

TEST_P(StockManagerTest, DeleteAsksRefusesAnOrderReviewedMeanwhileAndTakesLinesAndArrearsAlong)
{
    addFourLineOrder();
    kzInsertRow(db(), QStringLiteral("Stock_Arrearage"),
                {{QStringLiteral("Stock_Arrearage_ID"), QStringLiteral("AR1")},
                 {QStringLiteral("Stock_ID"), QStringLiteral("O1")},
                 {QStringLiteral("Stock_Arrearage_Money"), QVariant::fromValue(money("1"))}});
    module(QStringLiteral("O1"));
    messages.answer = KzClientMessages::No;
    dm->DeleteStock();
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Stock")), money("1"));

    messages.answer = KzClientMessages::Yes;
    exec(QStringLiteral("update Stock set Stock_Review = 1"));
    EXPECT_EQ(errorOf([&] { dm->DeleteStock(); }), QStringLiteral("该单据已被审核，不能编辑或删除！"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Stock_Detail")), money("4"));
    EXPECT_EQ(listed(QStringLiteral("O1"), "Stock_Review"), QStringLiteral("True"));

    exec(QStringLiteral("update Stock set Stock_Review = 0"));
    dm->Stock_OrderDataSet.Locate(QStringLiteral("Stock_ID"), QStringLiteral("O1"));
    dm->DeleteStock();
    for (const char *table : {"Stock", "Stock_Detail", "Stock_Arrearage"})
        EXPECT_EQ(figure(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), KzMoney()) << table;
    EXPECT_EQ(listed(QStringLiteral("O1"), "Stock_ID"), QStringLiteral("<not listed>"));
}

// The purchase-order editor as the module opens it: what it was asked and
// the row it was opened on; the row is then cancelled as a closed editor
// leaves it.
struct EditorRecorder : KzProductsServicesStandIn
{
    struct Opened
    {
        KzStock_OrderEditorRequest request;
        QMap<QString, QString> row;
    };
    QList<Opened> opened;

    bool ShowStock_OrderEditor(const KzStock_OrderEditorRequest &request) override
    {
        Opened o{request, {}};
        for (const char *field :
             {"Stock_ID", "Stock_SerialNO", "Provide_ID", "Provide_Name", "Stock_Review", "Stock_ReviewUserName",
              "Stock_Money", "Stock_PayMoney", "Stock_UserName", "Stock_Date", "Product_Storage_ID"})
            o.row.insert(QString::fromLatin1(field),
                         request.OrderDataSet->FieldByName(QString::fromLatin1(field)).AsString());
        opened << o;
        request.OrderDataSet->Cancel();
        return false;
    }
};

TEST_P(StockManagerTest, NewCopyAndEditOpenTheEditorOnTheListWithTheirRequests)
{
    EditorRecorder editor;
    KzProductsFace::install(&editor);
    addFourLineOrder();
    exec(
        QStringLiteral("update Stock set Stock_Review = 1, Stock_ReviewUserName = 'admin', Stock_Date = '2026-01-02'"));
    module(QStringLiteral("O1"));
    dm->NewStock();
    dm->ReNewStock();
    dm->EditStock();
    KzProductsFace::install(nullptr);
    ASSERT_EQ(editor.opened.size(), 3);
    // A new order takes the supplier of the current one and today's date.
    const auto &fresh = editor.opened[0];
    EXPECT_EQ(fresh.request.Type, SOTNew);
    EXPECT_EQ(fresh.row.value(QStringLiteral("Provide_ID")), QStringLiteral("P1"));
    EXPECT_EQ(fresh.row.value(QStringLiteral("Provide_Name")), QStringLiteral("供应商P1"));
    EXPECT_EQ(fresh.row.value(QStringLiteral("Stock_Review")), QStringLiteral("False"));
    EXPECT_EQ(fresh.row.value(QStringLiteral("Stock_UserName")), client->User_Name());
    EXPECT_EQ(fresh.row.value(QStringLiteral("Stock_PayMoney")), QStringLiteral("0"));
    EXPECT_TRUE(fresh.row.value(QStringLiteral("Stock_Date")).startsWith(QLatin1String("2026-12-14")));
    // The copy of a reviewed order: unreviewed, no number, today, the old
    // lines by the old key, the warehouse and the amounts along.
    const auto &copy = editor.opened[1];
    EXPECT_EQ(copy.request.Type, SOTNew);
    EXPECT_EQ(copy.request.ReNewID, QStringLiteral("O1"));
    EXPECT_NE(copy.row.value(QStringLiteral("Stock_ID")), QStringLiteral("O1"));
    EXPECT_EQ(copy.row.value(QStringLiteral("Stock_SerialNO")), QString());
    EXPECT_EQ(copy.row.value(QStringLiteral("Stock_Review")), QStringLiteral("False"));
    EXPECT_EQ(copy.row.value(QStringLiteral("Stock_ReviewUserName")), QString());
    EXPECT_TRUE(copy.row.value(QStringLiteral("Stock_Date")).startsWith(QLatin1String("2026-12-14")));
    EXPECT_EQ(copy.row.value(QStringLiteral("Stock_Money")), QStringLiteral("120"));
    EXPECT_EQ(copy.row.value(QStringLiteral("Product_Storage_ID")), QStringLiteral("W1"));
    EXPECT_EQ(editor.opened[2].request.Type, SOTEdit);
    EXPECT_EQ(editor.opened[2].row.value(QStringLiteral("Stock_ID")), QStringLiteral("O1"));
    EXPECT_EQ(dm->Stock_OrderDataSet.RecordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, StockManagerTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
