// Several clients reviewing and unreviewing sale orders and sales returns at
// the same time, and entering receipts by hand, each in a session of its own
// over TCP on a real application server (PostgreSQL and SQLite server
// databases): every order takes two products from one warehouse, every
// return brings them back, and all post to one account. No deadlock or
// conflict may reach a user, and every figure must equal the one-by-one
// replay.

#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <thread>
#include <vector>

#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/orders/KzAccountPostings.h"
#include "client/orders/SaleOrderReview.h"
#include "client/orders/SalebackReview.h"
#include "common/types/KzError.h"

namespace {

// One user's session with the services built on it. Members are destroyed in reverse order, so the
// reviews go before the accounts and the session last; keep the session declared first.
struct ReviewClient
{
    std::unique_ptr<StockSession> session;
    std::unique_ptr<KzSessionAccounts> accounts;
    std::unique_ptr<KzSaleOrderReview> review;
    std::unique_ptr<KzSalebackReview> returns;

    explicit ReviewClient(quint16 port) : session(StockSession::tcp(port))
    {
        // Sale orders, returns and receipts by hand of one client all post through this one
        // object.
        accounts = std::make_unique<KzSessionAccounts>(*session->data, QStringLiteral("admin"));
        // The callback answers true whatever text it is given, so no review stops for a question.
        review = std::make_unique<KzSaleOrderReview>(
            KzSaleOrderReviewContext{*session->data,
                                     session->client,
                                     *session->services,
                                     *accounts,
                                     {QStringLiteral("'U-A'"), QStringLiteral("'G-NONE'")},
                                     [](const QString &) { return true; }});
        returns = std::make_unique<KzSalebackReview>(
            KzSalebackReviewContext{*session->data,
                                    session->client,
                                    *session->services,
                                    *accounts,
                                    {QStringLiteral("'U-A'"), QStringLiteral("'G-NONE'")}});
    }
};

// The parameter picks the database behind the server. Seeding, figures and replay are the same for
// both.
class SalesManagerConcurrencyTest : public ::testing::TestWithParam<TKzDBType>
{
protected:
    static constexpr int kClients = 4;
    static constexpr int kOrders = 3;
    // Each client's first returns, beside its orders.
    static constexpr int kReturns = 2;

    void SetUp() override
    {
        // Just the PostgreSQL case depends on an outside cluster; the SQLite case runs without it.
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        server = std::make_unique<TestAppServer>(GetParam(), TestAppServer::Transport::Tcp, kClients + 2);
        kzInsertCustomer(db(), QStringLiteral("C1"), QStringLiteral("U-A"));
        addStorage(db(), QStringLiteral("W1"), QStringLiteral("一号仓"));
        addProduct(db(), QStringLiteral("PA"), QStringLiteral("甲"), money("10"));
        addProduct(db(), QStringLiteral("PB"), QStringLiteral("乙"), money("20"));
        // Far more than is ever taken. With all orders reviewed and no return back yet, PA loses 3
        // * (1+2+3+4) = 30 and PB 12 * 0.5 = 6.
        addStock(db(), QStringLiteral("N-A"), QStringLiteral("PA"), QStringLiteral("W1"), money("1000"));
        addStock(db(), QStringLiteral("N-B"), QStringLiteral("PB"), QStringLiteral("W1"), money("1000"));
        for (int c = 0; c < kClients; ++c) {
            for (int o = 0; o < kOrders; ++o) {
                const QString id = orderID(c, o);
                kzInsertRow(db(), QStringLiteral("Sale_Order"),
                            {{QStringLiteral("Sale_Order_ID"), id},
                             {QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("SO-%1-%2").arg(c).arg(o)},
                             {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
                             {QStringLiteral("Sale_Order_Money"), QVariant::fromValue(amount(c, o))},
                             {QStringLiteral("Sale_Order_PayMoney"), QVariant::fromValue(paid(o))},
                             {QStringLiteral("Sale_Order_Review"), 0},
                             {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")},
                             {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
                // Half the clients list PB first: the locks still come in
                // key order.
                QStringList products{QStringLiteral("PA"), QStringLiteral("PB")};
                // Clients 1 and 3 store their lines the other way round, so their orders name the
                // shared products in the opposite sequence to those of clients 0 and 2.
                if (c % 2)
                    std::swap(products[0], products[1]);
                for (const QString &product : products) {
                    kzInsertRow(db(), QStringLiteral("Sale_Order_Detail"),
                                {{QStringLiteral("Sale_Order_Detail_ID"), id + product},
                                 {QStringLiteral("Sale_Order_ID"), id},
                                 {QStringLiteral("Product_ID"), product},
                                 {QStringLiteral("Product_Name"), product},
                                 {QStringLiteral("Product_Num"), QVariant::fromValue(quantity(c, product))}});
                }
            }
            for (int r = 0; r < kReturns; ++r) {
                const QString id = returnID(c, r);
                kzInsertRow(db(), QStringLiteral("Saleback_Order"),
                            {{QStringLiteral("Saleback_Order_ID"), id},
                             {QStringLiteral("Saleback_Order_SerialNO"), QStringLiteral("TH-%1-%2").arg(c).arg(r)},
                             {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
                             {QStringLiteral("Saleback_Order_Money"), QVariant::fromValue(returned(c, r))},
                             {QStringLiteral("Saleback_Order_PayMoney"), QVariant::fromValue(refunded(r))},
                             {QStringLiteral("Saleback_Order_Review"), 0},
                             {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")},
                             {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
                // Returns name PB first for every client, which sets them against the orders of
                // clients 0 and 2 as well.
                for (const QString &product : {QStringLiteral("PB"), QStringLiteral("PA")}) {
                    // The price of 99 is far from the costs of 10 and 20. Were it taken for the
                    // cost of returned goods, the average costs checked at the end would move.
                    kzInsertRow(db(), QStringLiteral("Saleback_Order_Detail"),
                                {{QStringLiteral("Saleback_Order_Detail_ID"), id + product},
                                 {QStringLiteral("Saleback_Order_ID"), id},
                                 {QStringLiteral("Product_ID"), product},
                                 {QStringLiteral("Product_Name"), product},
                                 {QStringLiteral("Product_Num"), QVariant::fromValue(quantity(c, product))},
                                 {QStringLiteral("Product_Price"), QVariant::fromValue(money("99"))}});
                }
            }
        }
    }
    TestMainDb &db() { return server->db(); }

    static QString orderID(int c, int o) { return QStringLiteral("O-%1-%2").arg(c).arg(o); }
    // Differs for every order, so a lost or doubled posting shows in the balance. Client 1's order
    // 2 comes to 10 * 2 + 2 + 0.0101 = 22.0101, and the four decimals would show any rounding.
    static KzMoney amount(int c, int o) { return KzMoney::fromInteger(10 * (c + 1) + o) + money("0.0101"); }
    // Order 0 is unpaid, the others are paid 1 and 2.
    static KzMoney paid(int o) { return KzMoney::fromInteger(o); }
    static QString returnID(int c, int r) { return QStringLiteral("R-%1-%2").arg(c).arg(r); }
    // Client 3's return 1 comes to 3 * 4 + 1 + 0.0003 = 13.0003.
    static KzMoney returned(int c, int r) { return KzMoney::fromInteger(3 * (c + 1) + r) + money("0.0003"); }
    // Nothing is refunded on return 0, and 2 on return 1.
    static KzMoney refunded(int r) { return KzMoney::fromInteger(2 * r); }
    static KzMoney byHand(int c) { return KzMoney::fromInteger(c + 1) + money("0.0001"); }
    // Depends on the client and product alone, so one return of a client brings back exactly what
    // one of its orders took.
    static KzMoney quantity(int c, const QString &product)
    {
        return product == QLatin1String("PA") ? KzMoney::fromInteger(c + 1) : money("0.5");
    }
    // Reads a single cell as money. Counts come through here too, which is why they are compared
    // with KzMoney values.
    KzMoney figure(const QString &sql) { return moneyAt(queryDb(db(), sql), 0, 0); }

    std::unique_ptr<TestAppServer> server;
};

TEST_P(SalesManagerConcurrencyTest, ReviewsAndUnreviewsOverSharedProductsAndOneAccountEqualTheirReplay)
{
    // All sessions are opened here on the main thread, so connecting takes no part in the race.
    std::vector<std::unique_ptr<ReviewClient>> clients;
    for (int c = 0; c < kClients; ++c)
        clients.push_back(std::make_unique<ReviewClient>(server->port()));
    // Lets the clients into each round together, so their reviews of the same products and account
    // really overlap.
    std::barrier<> start(kClients);
    // Each thread writes just its own element and the main thread reads after the joins, so no
    // lock is needed.
    std::vector<QString> errors(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            ReviewClient &client = *clients[size_t(c)];
            KzSaleOrderReview &review = *client.review;
            try {
                for (int o = 0; o < kOrders; ++o) {
                    // Waits before every round, not just the first, or a quick client would run
                    // ahead and the overlap would fade.
                    start.arrive_and_wait();
                    review.Review(orderID(c, o), SOTCustomer);
                    if (o < kReturns)
                        client.returns->Review(returnID(c, o), SOTCustomer);
                    // A receipt entered by hand on the same account.
                    client.accounts->MoneyIn(pgtCustomer, byHand(c), QString(), QStringLiteral("C1"),
                                             QStringLiteral("RMB"), QStringLiteral("HAND-%1-%2").arg(c).arg(o),
                                             QString(), QDate(2026, 12, 14));
                }
                // The first order and return go back while the others still
                // review.
                review.UnReview(orderID(c, 0), SOTCustomer);
                // There is no barrier before the two unreviews, so they may fall among other
                // clients' work of the last round.
                client.returns->UnReview(returnID(c, 0), SOTCustomer);
            } catch (const KzError &e) {
                errors[size_t(c)] = e.message();
                // A client that failed leaves the barrier for good. Otherwise the others would
                // wait for it forever and the test would hang instead of reporting the error.
                start.arrive_and_drop();
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (int c = 0; c < kClients; ++c)
        EXPECT_EQ(errors[size_t(c)], QString()) << "client " << c;

    // The replay: orders 1.. and returns 1.. of every client stay reviewed;
    // every receipt by hand stays.
    KzMoney stockA = KzMoney::fromInteger(1000);
    KzMoney stockB = KzMoney::fromInteger(1000);
    KzMoney balance;
    int receipts = 0;
    int payments = 0;
    for (int c = 0; c < kClients; ++c) {
        // Starts at 1 because order 0 was unreviewed and must leave no trace in stock, account or
        // counts.
        for (int o = 1; o < kOrders; ++o) {
            stockA -= quantity(c, QStringLiteral("PA"));
            stockB -= quantity(c, QStringLiteral("PB"));
            // An order charges the account with its amount and credits what was paid. Client 0's
            // order 1 gives 1 - 11.0101 = -10.0101.
            balance += paid(o) - amount(c, o);
            // An order's payment counts as a receipt only when it is not zero, whereas its amount
            // counts as a payment line in any case.
            receipts += paid(o) != KzMoney() ? 1 : 0;
            ++payments;
        }
        for (int r = 1; r < kReturns; ++r) {
            stockA += quantity(c, QStringLiteral("PA"));
            stockB += quantity(c, QStringLiteral("PB"));
            // A return works the other way round: its amount is received and its refund paid out,
            // so client 0's return 1 adds 4.0003 - 2 = 2.0003.
            balance += returned(c, r) - refunded(r);
            ++receipts;
            payments += refunded(r) != KzMoney() ? 1 : 0;
        }
        // One receipt by hand in each of the 3 rounds; none of them is taken back.
        balance += byHand(c) * qint64(kOrders);
        receipts += kOrders;
    }
    // Each client keeps two orders and one return, a net loss of one quantity: PA ends at 1000 -
    // 10 = 990 and PB at 1000 - 2 = 998.
    EXPECT_EQ(figure(QStringLiteral("select Product_Num_Amount from Product_Num where Product_Num_ID = 'N-A'")),
              stockA);
    EXPECT_EQ(figure(QStringLiteral("select Product_Num_Amount from Product_Num where Product_Num_ID = 'N-B'")),
              stockB);
    // The recorded movements must add up to the change in stock, here 990 + 998 - 2000 = -12.
    // Whatever an unreview leaves in this table must cancel out.
    EXPECT_EQ(figure(QStringLiteral("select sum(Product_Num) from Product_ChangeStorage")),
              stockA + stockB - KzMoney::fromInteger(2000));
    // No account is seeded, so the clients' first postings race to make it. Still there may be
    // just one.
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering")), KzMoney::fromInteger(1));
    EXPECT_EQ(figure(QStringLiteral("select Sale_Prior_Gathering_Money from Sale_Prior_Gathering")), balance);
    // 8 from orders, 4 from returns and 12 by hand make 24 receipts. The payments are 8 from
    // orders and 4 refunds, 12 in all.
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering_In")), KzMoney::fromInteger(receipts));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering_Out")), KzMoney::fromInteger(payments));
    // Of 12 orders 8 stay reviewed, and of 8 returns 4.
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Order where Sale_Order_Review <> 0")),
              KzMoney::fromInteger(kClients * (kOrders - 1)));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Saleback_Order where Saleback_Order_Review <> 0")),
              KzMoney::fromInteger(kClients * (kReturns - 1)));
    // Goods that came back at the cost they left with, and returned goods at
    // the current cost, leave the averages.
    EXPECT_EQ(costOf(db(), QStringLiteral("PA")), money("10"));
    EXPECT_EQ(costOf(db(), QStringLiteral("PB")), money("20"));
}

INSTANTIATE_TEST_SUITE_P(Databases, SalesManagerConcurrencyTest, ::testing::Values(TKzDBType::ADO, TKzDBType::Jet),
                         [](const ::testing::TestParamInfo<TKzDBType> &info) {
                             // Names the runs by the server's database: ADO stands for PostgreSQL
                             // here and Jet for SQLite.
                             return std::string(info.param == TKzDBType::ADO ? "TcpPostgres" : "TcpSqlite");
                         });

} // namespace
