// The sale orders' data module on a local SQLite file and on the throwaway
// PostgreSQL: the lists per source, review and unreview there and back, the
// stock question's cases of stock, same-numbered documents of two parties,
// the points rules and the delete of an order reviewed meanwhile. The
// review protocol (locks, refusals, failures, the stock question's loop,
// the stored state as other modules check it) is the shared suite's
// (OrdersReviewProtocolTest).
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "FaceRecorders.h"
#include "SalesManagerFixture.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/orders/SaleOrderReview.h"

namespace {

class SalesManagerTest : public SalesManagerFixture
{
protected:
    // Order O1 of the party: 2 of PA at 15 and serial S1 of PB at 40, amount
    // 70, paid 30.
    void addTwoLineOrder(const QString &party = QStringLiteral("C1"), QVariant integral = QVariant())
    {
        addOrder({QStringLiteral("O1"), QStringLiteral("SO-1"), party, "70", "30", integral});
        addLine(QStringLiteral("O1"), QStringLiteral("L1"), QStringLiteral("PA"), "2", "15");
        addLine(QStringLiteral("O1"), QStringLiteral("L2"), QStringLiteral("PB"), "1", "40", QStringLiteral("S1"));
    }
    QStringList listedIds()
    {
        QStringList ids;
        KzDataSet &list = dm->Sale_OrderDataSet;
        for (list.First(); !list.Eof(); list.Next())
            ids << list.FieldByName(QStringLiteral("Sale_Order_ID")).AsString();
        ids.sort();
        return ids;
    }
};

TEST_P(SalesManagerTest, EachSourceListsTheOrdersOfItsPartiesInTheUsersScopeByFilterAndKeyword)
{
    addOrder({QStringLiteral("O-C1"),
              QStringLiteral("SO-1"),
              QStringLiteral("C1"),
              "10",
              "0",
              {},
              "RMB",
              QStringLiteral("O'Brien 的单")});
    addOrder({QStringLiteral("O-C3"), QStringLiteral("SO-2"), QStringLiteral("C3"), "10"});
    addOrder({QStringLiteral("O-C9"), QStringLiteral("SO-3"), QStringLiteral("C9"), "10"});
    addOrder({QStringLiteral("O-CH"), QStringLiteral("SO-4"), QStringLiteral("CH1"), "10"});
    addLine(QStringLiteral("O-C3"), QStringLiteral("L1"), QStringLiteral("PC"), "1", "10", QStringLiteral("X_9"));
    exec(QStringLiteral("update Sale_Order set Sale_Order_Review = 1 where Sale_Order_ID = 'O-C3'"));

    struct Case
    {
        TSale_OrderType source;
        int state;
        const char *keyword;
        QStringList ids;
    };
    const QList<Case> cases = {
        {SOTCustomer, 0, "", {"O-C1", "O-C3"}},
        {SOTChannel, 0, "", {"O-CH"}},
        {SOTCustomer, 1, "", {"O-C1"}},
        {SOTCustomer, 2, "", {"O-C3"}},
        // A quote is data; % and _ stay wildcards; the lines' texts count.
        {SOTCustomer, 0, "O'Brien", {"O-C1"}},
        {SOTCustomer, 0, "SO-%", {"O-C1", "O-C3"}},
        {SOTCustomer, 0, "X_9", {"O-C3"}},
        {SOTCustomer, 0, "NO-丙", {"O-C3"}},
        {SOTCustomer, 0, "客户C3", {"O-C3"}},
        {SOTChannel, 0, "渠道", {"O-CH"}},
        {SOTChannel, 0, "客户", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + " state " + std::to_string(c.state));
        KzSaleOrderFilter filter;
        filter.State = c.state;
        filter.Keyword = QString::fromUtf8(c.keyword);
        module().GetData(c.source, filter);
        EXPECT_EQ(dm->CurrentType, c.source);
        EXPECT_EQ(listedIds(), c.ids);
    }
    KzSaleOrderFilter otherDays;
    otherDays.From = today().addDays(1);
    otherDays.To = today().addDays(2);
    module().GetData(SOTCustomer, otherDays);
    EXPECT_EQ(listedIds(), QStringList());
}

// Review and unreview there and back, per source: stock, serials, costs,
// postings, points and the journal, and everything back as it was.
TEST_P(SalesManagerTest, AReviewTakesEffectAndItsUnreviewRestoresEverythingPerSource)
{
    turnPointsOn();
    exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry, U_Entry) values "
                        "('R1', 'Cust_Rate', '普通', '0', '5'), ('R2', 'Cust_Rate', '银牌', '6', '99')"));
    exec(QStringLiteral("update Customers set Cust_Integral = 0, Cust_Rate = '普通'"));
    struct Case
    {
        const char *name;
        TSale_OrderType source;
        QString party;
        TPriorGatheringType kind;
        const char *points; // the customer's points after the review
        const char *rate;
    };
    const QList<Case> cases = {
        {"customer", SOTCustomer, QStringLiteral("C1"), pgtCustomer, "7", "银牌"},
        {"channel", SOTChannel, QStringLiteral("CH1"), pgtChannel, "0", "普通"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from Sale_Order"));
        exec(QStringLiteral("delete from Sale_Order_Detail"));
        addTwoLineOrder(c.party, QVariant::fromValue(money("10")));
        loaded = false;
        const QStringList before = state();
        ASSERT_EQ(module(c.source, QStringLiteral("O1")).ReviewSale_Order(), KzReviewOutcome::Done);
        EXPECT_EQ(stockOf("N-A"), money("3"));
        EXPECT_EQ(stockOf("N-B"), money("2"));
        EXPECT_EQ(figure(QStringLiteral("select Product_Serial_Num from Product_Serial "
                                        "where Product_Serial_Name = 'S1'")),
                  KzMoney());
        // Costs frozen at the averages.
        EXPECT_EQ(figure(QStringLiteral("select Product_CostTotal from Sale_Order_Detail "
                                        "where Sale_Order_Detail_ID = 'L1'")),
                  money("20"));
        EXPECT_EQ(figure(QStringLiteral("select Product_Cost from Sale_Order_Detail "
                                        "where Sale_Order_Detail_ID = 'L2'")),
                  money("20"));
        // The account owes the amount less what was paid.
        EXPECT_EQ(figure(QStringLiteral("select Sale_Prior_Gathering_Money from Sale_Prior_Gathering "
                                        "where Sale_Prior_Gathering_Company_ID = '%1'")
                             .arg(c.party)),
                  money("-40"));
        EXPECT_EQ(figure(QStringLiteral("select sum(Product_Num) from Product_ChangeStorage")), money("-3"));
        EXPECT_EQ(figure(QStringLiteral("select Cust_Integral from Customers where Cust_ID = 'C1'")), money(c.points));
        EXPECT_EQ(queryDb(db(), QStringLiteral("select Cust_Rate from Customers where Cust_ID = 'C1'"))
                      .rows.value(0)
                      .value(0)
                      .toString(),
                  QString::fromUtf8(c.rate));
        // The list shows the stored row: reviewed, paid as received.
        EXPECT_EQ(listed(QStringLiteral("O1"), "Sale_Order_Review"), QStringLiteral("True"));
        EXPECT_EQ(listed(QStringLiteral("O1"), "Sale_Order_ReviewUserName"), client->User_Name());
        // The review date is stored with the flag (the snapshot shows it cleared
        // again by the unreview).
        EXPECT_FALSE(
            db().value(QStringLiteral("select Sale_Order_ReviewDate from Sale_Order where Sale_Order_ID = 'O1'"))
                .toString()
                .isEmpty());
        EXPECT_EQ(listed(QStringLiteral("O1"), "sale_Order_PayMoney"), QStringLiteral("30"));
        EXPECT_EQ(listed(QStringLiteral("O1"), "Sale_Order_ArrearageMoney"), QStringLiteral("40"));

        dm->Sale_OrderDataSet.Locate(QStringLiteral("Sale_Order_ID"), QStringLiteral("O1"));
        ASSERT_EQ(dm->UnReviewSale_Order(), KzReviewOutcome::Done);
        // The journal nets to 0; the lines keep their frozen costs.
        EXPECT_EQ(figure(QStringLiteral("select sum(Product_Num) from Product_ChangeStorage")), KzMoney());
        QStringList after = state();
        QStringList expected = before;
        for (int i = 0; i < expected.size(); ++i) {
            if (expected[i].startsWith(QLatin1String("journal")) || expected[i].startsWith(QLatin1String("lines"))
                || expected[i].startsWith(QLatin1String("linetotals"))
                || expected[i].startsWith(QLatin1String("accounts")))
                expected[i] = after[i];
        }
        EXPECT_EQ(after, expected);
        // No line of the order is left; the account the review made stays at 0.
        EXPECT_TRUE(after.contains(QStringLiteral("in: ")));
        EXPECT_TRUE(after.contains(QStringLiteral("out: ")));
        EXPECT_EQ(figure(QStringLiteral("select Sale_Prior_Gathering_Money from Sale_Prior_Gathering")), KzMoney());
        EXPECT_EQ(listed(QStringLiteral("O1"), "Sale_Order_Review"), QStringLiteral("False"));
        EXPECT_EQ(listed(QStringLiteral("O1"), "sale_Order_PayMoney"), QStringLiteral("30"));
        exec(QStringLiteral("delete from Product_ChangeStorage"));
        exec(QStringLiteral("delete from Sale_Prior_Gathering"));
    }
}

// The returning goods are averaged at the frozen cost line by line, each
// line against the stock the earlier lines of the product brought back.
TEST_P(SalesManagerTest, UnreviewAveragesTheReturningGoodsAtTheFrozenCostCountingEarlierLines)
{
    addOrder({QStringLiteral("O1"), QStringLiteral("SO-1"), QStringLiteral("C1"), "20"});
    addLine(QStringLiteral("O1"), QStringLiteral("L1"), QStringLiteral("PA"), "1", "10");
    addLine(QStringLiteral("O1"), QStringLiteral("L2"), QStringLiteral("PA"), "1", "10");
    ASSERT_EQ(module(SOTCustomer, QStringLiteral("O1")).ReviewSale_Order(), KzReviewOutcome::Done);
    // Bought in dearer meanwhile: 3 left at 12.
    exec(QStringLiteral("update Product set Product_Cost = 12 where Product_ID = 'PA'"));
    ASSERT_EQ(dm->UnReviewSale_Order(), KzReviewOutcome::Done);
    // (3 × 12 + 2 × 10) / 5, not (3 × 11.5 + 10) / 4 for the second line.
    EXPECT_EQ(costOf(db(), QStringLiteral("PA")), money("11.2"));
    EXPECT_EQ(stockOf("N-A"), money("5"));
}

TEST_P(SalesManagerTest, StockExactlyUsedUpOrMissingAsksNothingAndAShortageAsksOncePerLine)
{
    // PA: 5 in stock, the lines take 3 and 2 (exactly empty); PC: 10, the
    // lines take 8 and 3 (the second line short); PN is not kept in stock.
    addOrder({QStringLiteral("O1"), QStringLiteral("SO-1"), QStringLiteral("C1"), "0"});
    addLine(QStringLiteral("O1"), QStringLiteral("L1"), QStringLiteral("PA"), "3", "0");
    addLine(QStringLiteral("O1"), QStringLiteral("L2"), QStringLiteral("PA"), "2", "0");
    addLine(QStringLiteral("O1"), QStringLiteral("L3"), QStringLiteral("PC"), "8", "0");
    addLine(QStringLiteral("O1"), QStringLiteral("L4"), QStringLiteral("PC"), "3", "0");
    addLine(QStringLiteral("O1"), QStringLiteral("L5"), QStringLiteral("PN"), "4", "0");
    ASSERT_EQ(module(SOTCustomer, QStringLiteral("O1")).ReviewSale_Order(), KzReviewOutcome::Done);
    EXPECT_EQ(asked, QStringList{QStringLiteral("PC")});
    EXPECT_EQ(stockOf("N-A"), KzMoney());
    EXPECT_EQ(stockOf("N-C"), money("-1"));
    // No stock row made for the product not kept in stock; the amount-0
    // order still has its payment line of 0.
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Num where Product_ID = 'PN'")), KzMoney());
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering_Out")), money("1"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering_In")), KzMoney());
}

// Another party's document may carry the same number: its receipts neither
// count as paid here nor go with this order's unreview.
TEST_P(SalesManagerTest, ASameNumberedDocumentOfAnotherPartyKeepsItsOwnLinesAndPaidAmount)
{
    addTwoLineOrder();
    addOrder({QStringLiteral("O2"), QStringLiteral("SO-1"), QStringLiteral("C2"), "100", "50"});
    ASSERT_EQ(module(SOTCustomer, QStringLiteral("O2")).ReviewSale_Order(), KzReviewOutcome::Done);
    dm->Sale_OrderDataSet.Locate(QStringLiteral("Sale_Order_ID"), QStringLiteral("O1"));
    ASSERT_EQ(dm->ReviewSale_Order(), KzReviewOutcome::Done);
    dm->GetData(SOTCustomer, KzSaleOrderFilter{});
    EXPECT_EQ(listed(QStringLiteral("O1"), "sale_Order_PayMoney"), QStringLiteral("30"));
    EXPECT_EQ(listed(QStringLiteral("O2"), "sale_Order_PayMoney"), QStringLiteral("50"));
    // The customer window's list counts the same way.
    KzDataSet customerList;
    customerList.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetSaleList"),
                                                    {QStringLiteral("Sale_Order.Cust_ID")}, {QStringLiteral("C1")}));
    ASSERT_EQ(customerList.RecordCount(), 1);
    EXPECT_EQ(customerList.FieldByName(QStringLiteral("Sale_Order_PayMoney")).AsCurrency(), money("30"));
    EXPECT_EQ(customerList.FieldByName(QStringLiteral("Sale_Order_ArrearageMoney")).AsCurrency(), money("40"));

    dm->Sale_OrderDataSet.Locate(QStringLiteral("Sale_Order_ID"), QStringLiteral("O1"));
    ASSERT_EQ(dm->UnReviewSale_Order(), KzReviewOutcome::Done);
    EXPECT_EQ(figure(QStringLiteral("select Sale_Prior_Gathering_Money from Sale_Prior_Gathering "
                                    "where Sale_Prior_Gathering_Company_ID = 'C2'")),
              money("-50"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering_In")), money("1"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering_Out")), money("1"));
}

TEST_P(SalesManagerTest, PointsMoveOnlyWithTheOptionARateAndACustomerAndNeverBelowZero)
{
    struct Case
    {
        const char *name;
        bool option;
        QVariant rate;
        TSale_OrderType source;
        const char *reviewed;   // points after the review (from 5)
        const char *unreviewed; // after the unreview, points set to 1 meanwhile
    };
    const QList<Case> cases = {
        {"option off", false, QVariant::fromValue(money("10")), SOTCustomer, "5", "1"},
        {"on", true, QVariant::fromValue(money("10")), SOTCustomer, "12", "0"},
        {"no rate", true, QVariant(), SOTCustomer, "5", "1"},
        {"rate 0", true, QVariant::fromValue(KzMoney()), SOTCustomer, "5", "1"},
        {"channel", true, QVariant::fromValue(money("10")), SOTChannel, "5", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.option && !client->UseIntegral())
            turnPointsOn();
        exec(QStringLiteral("delete from Sale_Order"));
        exec(QStringLiteral("delete from Sale_Order_Detail"));
        exec(QStringLiteral("update Customers set Cust_Integral = 5"));
        // The channel's order carries C1's key as a channel would its own.
        if (c.source == SOTChannel)
            exec(QStringLiteral("update Channel set Channel_ID = 'C1'"));
        addTwoLineOrder(QStringLiteral("C1"), c.rate);
        loaded = false;
        ASSERT_EQ(module(c.source, QStringLiteral("O1")).ReviewSale_Order(), KzReviewOutcome::Done);
        EXPECT_EQ(figure(QStringLiteral("select Cust_Integral from Customers where Cust_ID = 'C1'")),
                  money(c.reviewed));
        exec(QStringLiteral("update Customers set Cust_Integral = 1"));
        ASSERT_EQ(dm->UnReviewSale_Order(), KzReviewOutcome::Done);
        EXPECT_EQ(figure(QStringLiteral("select Cust_Integral from Customers where Cust_ID = 'C1'")),
                  money(c.unreviewed));
        if (c.source == SOTChannel)
            exec(QStringLiteral("update Channel set Channel_ID = 'CH1'"));
    }
}

TEST_P(SalesManagerTest, DeleteAsksRefusesAnOrderReviewedMeanwhileAndTakesTheLinesAlong)
{
    addTwoLineOrder();
    addOrder({QStringLiteral("O2"), QStringLiteral("SO-2")});
    addLine(QStringLiteral("O2"), QStringLiteral("L9"), QStringLiteral("PC"), "1", "5");
    module();
    expectDeleteProtocol({.table = QStringLiteral("Sale_Order"),
                          .idField = QStringLiteral("Sale_Order_ID"),
                          .reviewField = QStringLiteral("Sale_Order_Review"),
                          .deleteQuestion = QStringLiteral("确实要删除该订单吗？"),
                          .refusesListedReviewed = true,
                          .list = &dm->Sale_OrderDataSet,
                          .listOn =
                              [this](const QString &id) {
                                  loaded = false;
                                  module(SOTCustomer, id);
                              },
                          .deleteCurrent = [this] { dm->DeleteSale(); },
                          .dropDeleted = [this](const QString &id) { dm->DeleteBySale_Order_ID(id); }},
                         QStringLiteral("O1"), QStringLiteral("O2"));
}

TEST_P(SalesManagerTest, AnotherModuleDropsAnOrderFromTheListWithoutSaving)
{
    addTwoLineOrder();
    module(SOTCustomer, QStringLiteral("O1"));
    ISalesManagerDM *face =
        dynamic_cast<ISalesManagerDM *>(client->GetDataModule(QString::fromLatin1(ISalesManagerDM::RegistryName)));
    ASSERT_TRUE(face);
    face->DeleteBySale_Order_ID(QStringLiteral("O1"));
    EXPECT_EQ(listed(QStringLiteral("O1"), "Sale_Order_ID"), QStringLiteral("<not listed>"));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Order")), money("1"));
    EXPECT_EQ(dm->FindDataSet(QStringLiteral("Sale_OrderDataSet")), &dm->Sale_OrderDataSet);
}

// The sale-order editor as the module opens it: what it was asked and the
// row it was opened on; the row is then cancelled as a closed editor leaves
// it.
struct EditorRecorder : KzSalesServicesRecorder
{
    struct Opened
    {
        KzSale_OrderEditorRequest request;
        QMap<QString, QString> row;
    };
    QList<Opened> opened;

    void ShowSale_OrderEditor(const KzSale_OrderEditorRequest &request) override
    {
        Opened o{request, {}};
        for (const char *field : {"Sale_Order_ID", "Sale_Order_SerialNO", "Cust_ID", "Sale_Order_Review",
                                  "Sale_Order_ReviewUserName", "Sale_Order_Money", "sale_Order_PayMoney", "User_Name"})
            o.row.insert(QString::fromLatin1(field),
                         request.DataSet->FieldByName(QString::fromLatin1(field)).AsString());
        opened << o;
        request.DataSet->Cancel();
    }
};

// The customer window's data module, as far as a review writes into it.
class CustomerListsStandIn : public TDM_RootForm, public ICustomerManagerDM
{
public:
    CustomerListsStandIn() : TDM_RootForm(nullptr) {}
    void SyncActive(const QString &, KzDataSet &, TUpdateStatus) override {}
    void SyncProject(const QString &, KzDataSet &, TUpdateStatus) override {}
    void SyncSalesForecast(const QString &, KzDataSet &, TUpdateStatus) override {}
    void SyncDocument(const QString &, const QString &, KzDataSet &, TUpdateStatus) override {}
    void SyncExpense(const QString &, const QString &, KzDataSet &, TUpdateStatus) override {}
    void SyncContract(const QString &, const QString &, KzDataSet &, TUpdateStatus) override {}
    void SyncSale(const QString &, const QString &, KzDataSet &, TUpdateStatus) override {}
    void UpdateCust_LastTime(const QString &) override {}
    void CheckProject(KzDataSet &) override {}
    void ConvertSaleByQuoteID(const QString &, const QString &, int) override {}
    void DeleteQuoteByID(KzDataSet &, const QString &) override {}
    KzDataSet &customerDataSet() override { return customers; }
    KzDataSource *customerDataSource() override { return nullptr; }
    KzDataSet &saleDataSet() override { return sales; }

    KzDataSet customers;
    KzDataSet sales;
};

TEST_P(SalesManagerTest, NewCopyAndEditOpenTheEditorOnTheListWithTheirRequests)
{
    EditorRecorder editor;
    KzSalesFace::install(&editor);
    addTwoLineOrder();
    exec(QStringLiteral("update Sale_Order set Sale_Order_Review = 1, Sale_Order_ReviewUserName = 'admin'"));
    module(SOTCustomer, QStringLiteral("O1"));
    dm->NewSale();
    dm->ReNewSale();
    dm->EditSale();
    KzSalesFace::install(nullptr);
    ASSERT_EQ(editor.opened.size(), 3);
    // A new order takes the party of the current one.
    EXPECT_EQ(editor.opened[0].request.EditType, SOETNew);
    EXPECT_EQ(editor.opened[0].row.value(QStringLiteral("Cust_ID")), QStringLiteral("C1"));
    EXPECT_EQ(editor.opened[0].row.value(QStringLiteral("Sale_Order_Review")), QStringLiteral("False"));
    EXPECT_EQ(editor.opened[0].row.value(QStringLiteral("User_Name")), client->User_Name());
    // The copy of a reviewed order: unreviewed, no number, the old lines by
    // the old key, the amount and the paid amount as listed (for a reviewed
    // order the receipts, none here) along.
    const auto &copy = editor.opened[1];
    EXPECT_EQ(copy.request.ReNewID, QStringLiteral("O1"));
    EXPECT_EQ(copy.request.EditType, SOETNew);
    EXPECT_NE(copy.row.value(QStringLiteral("Sale_Order_ID")), QStringLiteral("O1"));
    EXPECT_EQ(copy.row.value(QStringLiteral("Sale_Order_SerialNO")), QString());
    EXPECT_EQ(copy.row.value(QStringLiteral("Sale_Order_Review")), QStringLiteral("False"));
    EXPECT_EQ(copy.row.value(QStringLiteral("Sale_Order_ReviewUserName")), QString());
    EXPECT_EQ(copy.row.value(QStringLiteral("Sale_Order_Money")), QStringLiteral("70"));
    EXPECT_EQ(copy.row.value(QStringLiteral("sale_Order_PayMoney")), QStringLiteral("0"));
    EXPECT_EQ(editor.opened[2].request.EditType, SOETEdit);
    EXPECT_EQ(editor.opened[2].row.value(QStringLiteral("Sale_Order_ID")), QStringLiteral("O1"));
    EXPECT_EQ(dm->Sale_OrderDataSet.RecordCount(), 1);
}

// After the commit, and only then, the customer window's sale list and
// customer row follow the review.
TEST_P(SalesManagerTest, TheCustomerWindowsListsFollowACommittedReviewOnly)
{
    turnPointsOn();
    exec(QStringLiteral("update Customers set Cust_Integral = 0"));
    addTwoLineOrder(QStringLiteral("C1"), QVariant::fromValue(money("10")));
    auto *customers = new CustomerListsStandIn;
    client->GetDataModule(QString::fromLatin1(ICustomerManagerDM::RegistryName), [&] { return customers; });
    customers->customers.setData(DM_DataAccessForm->GetData(QStringLiteral("SalesManagerDMForm_GetCustomerByID"),
                                                            {QStringLiteral("Cust_ID")}, {QStringLiteral("C1")}));
    customers->sales.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetSaleList"),
                                                        {QStringLiteral("Sale_Order.Cust_ID")},
                                                        {QStringLiteral("C1")}));
    const auto mirrored = [&](KzDataSet &set, const char *field) {
        return set.FieldByName(QString::fromLatin1(field)).AsString();
    };
    failOn(QStringLiteral("Product_ChangeStorage"), QStringLiteral("insert"));
    EXPECT_FALSE(errorOf([&] { module(SOTCustomer, QStringLiteral("O1")).ReviewSale_Order(); }).isEmpty());
    EXPECT_EQ(mirrored(customers->sales, "Sale_Order_Review"), QStringLiteral("False"));
    EXPECT_EQ(mirrored(customers->customers, "Cust_Integral"), QStringLiteral("0"));
    dropFailure(QStringLiteral("Product_ChangeStorage"), QStringLiteral("insert"));

    ASSERT_EQ(dm->ReviewSale_Order(), KzReviewOutcome::Done);
    EXPECT_EQ(mirrored(customers->sales, "Sale_Order_Review"), QStringLiteral("True"));
    EXPECT_EQ(mirrored(customers->sales, "Sale_Order_ReviewUserName"), client->User_Name());
    EXPECT_EQ(mirrored(customers->customers, "Cust_Integral"), QStringLiteral("7"));
    EXPECT_EQ(customers->sales.ChangeCount(), 0);
    ASSERT_EQ(dm->UnReviewSale_Order(), KzReviewOutcome::Done);
    EXPECT_EQ(mirrored(customers->sales, "Sale_Order_Review"), QStringLiteral("False"));
    EXPECT_EQ(mirrored(customers->customers, "Cust_Integral"), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Roads, SalesManagerTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
