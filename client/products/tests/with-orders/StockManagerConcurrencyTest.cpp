// Several clients reviewing and unreviewing purchase orders and purchase
// returns beside sale orders at the same time, each in a session of its own over TCP on a real
// application server (PostgreSQL and SQLite server databases): every
// document moves two products of one warehouse; the purchases and returns
// post to one supplier's account, the sales to one customer's. No deadlock or conflict
// may reach a user; stock and balances must equal what the documents left
// reviewed add up to, and each average cost the one-by-one replay of the
// units in the order they held the products.

#include <QMap>

#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/orders/KzAccountPostings.h"
#include "client/orders/SaleOrderReview.h"
#include "client/products/StockOrderReview.h"
#include "client/products/StockbackReview.h"
#include "common/types/KzError.h"

namespace {

// One unit as the replay sees it.
enum class StockKind { Purchase, Sale, Return };

// One planned unit: which kind of document, whose it is, its number within that client's documents
// of the kind, and whether it is reviewed or unreviewed. The same value drives the live call in
// ReviewClient::run and the later replay, so both work on the same document.
struct Step
{
    StockKind kind = StockKind::Purchase;
    bool review = true;
    int client = 0;
    int order = 0;
};

// The order in which units held the products: every unit locks them before
// its accounts, and keeps them until it ends, so the order of the account
// locks over the shared products is the order the units ran in.
struct StepLog
{
    // Guards steps while the client threads append. The test reads the steps without it, which is
    // sound only after the threads are joined.
    std::mutex mutex;
    std::vector<Step> steps;
};

// Passes each call on to the real session accounts and adds one thing: LockAccounts first notes
// the unit that is running. The database work is therefore the real one, and the log gets its
// order from inside the unit, where the products are already held.
class RecordingAccounts final : public IPriorGatheringManagerDM
{
public:
    // The accounts belong to one client's session, while the log is shared by all clients and kept
    // by reference, so it has to outlive them. The test declares the log before the clients for
    // that reason.
    RecordingAccounts(IKzStockData &data, StepLog &log) : m_accounts(data, QStringLiteral("admin")), m_log(log) {}
    void MoneyIn(TPriorGatheringType t, KzMoney m, const QString &main, const QString &company, const QString &currency,
                 const QString &order, const QString &memo, const QDate &date) override
    {
        m_accounts.MoneyIn(t, m, main, company, currency, order, memo, date);
    }
    void MoneyOut(TPriorGatheringType t, KzMoney m, const QString &main, const QString &company,
                  const QString &currency, const QString &order, const QString &memo, const QDate &date) override
    {
        m_accounts.MoneyOut(t, m, main, company, currency, order, memo, date);
    }
    void DeleteBySerialNo(const QString &serial, const QString &company, const QString &currency) override
    {
        m_accounts.DeleteBySerialNo(serial, company, currency);
    }
    // Adds one log entry per call. The test counts on exactly one call per unit, so a unit that
    // came here twice, or never, would break both the count check and the replay.
    void LockAccounts(const QList<KzAccountKey> &accounts) override
    {
        {
            // The inner block frees the mutex before the account lock is asked for. That lock may
            // have to wait for another client's unit, and the wait must not stop other threads
            // from logging.
            std::lock_guard<std::mutex> lock(m_log.mutex);
            m_log.steps.push_back(current);
        }
        m_accounts.LockAccounts(accounts);
    }

    // Set by ReviewClient::run just before the unit starts and read in LockAccounts on the same
    // thread. Each client has its own RecordingAccounts, so this needs no lock.
    Step current;

private:
    KzSessionAccounts m_accounts;
    StepLog &m_log;
};

// One client with its own session and the three review services on top of it. The session is
// declared first and so destroyed last, after the accounts and services that were built from its
// data. One client is used by one thread at a time.
struct ReviewClient
{
    std::unique_ptr<StockSession> session;
    std::unique_ptr<RecordingAccounts> accounts;
    std::unique_ptr<KzStockOrderReview> purchases;
    std::unique_ptr<KzSaleOrderReview> sales;
    std::unique_ptr<KzStockbackReview> returns;

    // The session is opened in the initializer list because everything in the body is built from
    // it. All three services get the same RecordingAccounts, so a unit of whichever kind is logged
    // through the one current step.
    ReviewClient(quint16 port, StepLog &log) : session(StockSession::tcp(port))
    {
        accounts = std::make_unique<RecordingAccounts>(*session->data, log);
        // The single quotes are part of the values. U-A is the User_ID that SetUp gives to both
        // the customer and the supplier.
        const QVariantList scope{QStringLiteral("'U-A'"), QStringLiteral("'G-NONE'")};
        purchases = std::make_unique<KzStockOrderReview>(
            KzStockOrderReviewContext{*session->data, session->client, *session->services, *accounts, scope});
        sales = std::make_unique<KzSaleOrderReview>(KzSaleOrderReviewContext{*session->data, session->client,
                                                                             *session->services, *accounts, scope,
                                                                             [](const QString &) { return true; }});
        returns = std::make_unique<KzStockbackReview>(
            KzStockbackReviewContext{*session->data, session->client, *session->services, *accounts, scope});
    }
    // Runs one unit to its end on the calling thread. The step is stored before the dispatch
    // because the log entry is made deep inside Review or UnReview. Errors are not caught here:
    // they reach the thread's own handler, which also has to leave the barrier.
    void run(const Step &step)
    {
        accounts->current = step;
        switch (step.kind) {
        case StockKind::Purchase: {
            const QString id = purchaseID(step.client, step.order);
            step.review ? purchases->Review(id) : purchases->UnReview(id);
            break;
        }
        case StockKind::Sale: {
            const QString id = saleID(step.client, step.order);
            step.review ? sales->Review(id, SOTCustomer) : sales->UnReview(id, SOTCustomer);
            break;
        }
        case StockKind::Return: {
            const QString id = returnID(step.client, step.order);
            step.review ? returns->Review(id) : returns->UnReview(id);
            break;
        }
        }
    }

    // These IDs tie the parts of the test together: SetUp inserts rows under them, run looks the
    // documents up by them, and the replay uses the sale ID in its keys. Client 1's third purchase
    // is P-1-2, as both numbers count from zero.
    static QString purchaseID(int c, int o) { return QStringLiteral("P-%1-%2").arg(c).arg(o); }
    static QString saleID(int c, int o) { return QStringLiteral("S-%1-%2").arg(c).arg(o); }
    static QString returnID(int c, int o) { return QStringLiteral("R-%1-%2").arg(c).arg(o); }
};

// Each test run builds its own server and rows for the database type given as parameter, so
// nothing carries over between PostgreSQL and SQLite.
class StockManagerConcurrencyTest : public ::testing::TestWithParam<TKzDBType>
{
protected:
    // kPurchases must be at least as large as kSales and kReturns, because the plan loops over
    // purchases and adds a sale or return only while its number is in range. Each count must be at
    // least one, since document 0 of each kind is unreviewed at the end.
    static constexpr int kClients = 4;
    static constexpr int kPurchases = 3;
    static constexpr int kSales = 2;
    static constexpr int kReturns = 2;

    void SetUp() override
    {
        // The skip returns from SetUp before a server exists, and the test body is then not run.
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        server = std::make_unique<TestAppServer>(GetParam(), TestAppServer::Transport::Tcp, kClients + 2);
        kzInsertCustomer(db(), QStringLiteral("C1"), QStringLiteral("U-A"));
        kzInsertRow(db(), QStringLiteral("Provide"),
                    {{QStringLiteral("Provide_ID"), QStringLiteral("P1")},
                     {QStringLiteral("Provide_Name"), QStringLiteral("供应商P1")},
                     {QStringLiteral("User_ID"), QStringLiteral("U-A")}});
        addStorage(db(), QStringLiteral("W1"), QStringLiteral("一号仓"));
        // Opening costs are 10 and 20 with 100 units each, and the replay starts from the same
        // figures, so change both places together. The stock cannot run out in whatever order the
        // units come: sales and returns take at most 4 × (1+2+3+4) = 40 of PA and 4 × 4 × 0.5 = 8
        // of PB.
        addProduct(db(), QStringLiteral("PA"), QStringLiteral("甲"), money("10"));
        addProduct(db(), QStringLiteral("PB"), QStringLiteral("乙"), money("20"));
        addStock(db(), QStringLiteral("N-A"), QStringLiteral("PA"), QStringLiteral("W1"), money("100"));
        addStock(db(), QStringLiteral("N-B"), QStringLiteral("PB"), QStringLiteral("W1"), money("100"));
        // Inserts the documents of every client as not yet reviewed: three purchases, two returns
        // and two sales each, 28 in all, with two lines per document. All rows exist before the
        // first thread starts, so the threads only review and unreview.
        for (int c = 0; c < kClients; ++c) {
            for (int o = 0; o < kPurchases; ++o) {
                const QString id = ReviewClient::purchaseID(c, o);
                kzInsertRow(db(), QStringLiteral("Stock"),
                            {{QStringLiteral("Stock_ID"), id},
                             {QStringLiteral("Stock_SerialNO"), QStringLiteral("CG-%1-%2").arg(c).arg(o)},
                             {QStringLiteral("Provide_ID"), QStringLiteral("P1")},
                             {QStringLiteral("Stock_Money"), QVariant::fromValue(amount(c, o))},
                             {QStringLiteral("Stock_PayMoney"), QVariant::fromValue(paid(o))},
                             {QStringLiteral("Stock_Review"), 0},
                             {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")},
                             {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
                // The lines are inserted in the client's own product order. The document's amount
                // is not the sum of its lines, so the balances and the average costs are checked
                // by independent figures.
                for (const QString &product : products(c)) {
                    kzInsertRow(db(), QStringLiteral("Stock_Detail"),
                                {{QStringLiteral("Stock_Detail_ID"), id + product},
                                 {QStringLiteral("Stock_ID"), id},
                                 {QStringLiteral("Product_ID"), product},
                                 {QStringLiteral("Product_Name"), product},
                                 {QStringLiteral("Product_Num"), QVariant::fromValue(quantity(c, product))},
                                 {QStringLiteral("Product_Price"), QVariant::fromValue(price(c, o, product))}});
                }
            }
            for (int o = 0; o < kReturns; ++o) {
                const QString id = ReviewClient::returnID(c, o);
                kzInsertRow(db(), QStringLiteral("Stockback"),
                            {{QStringLiteral("Stockback_ID"), id},
                             {QStringLiteral("Stockback_SerialNO"), QStringLiteral("TH-%1-%2").arg(c).arg(o)},
                             {QStringLiteral("Provide_ID"), QStringLiteral("P1")},
                             {QStringLiteral("Stockback_Money"), QVariant::fromValue(amount(c, o))},
                             {QStringLiteral("Stockback_PayMoney"), QVariant::fromValue(paid(o))},
                             {QStringLiteral("Stockback_Review"), 0},
                             {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")},
                             {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
                for (const QString &product : products(c)) {
                    // Return lines carry returnPrice, which differs from the purchase price, so
                    // unreviewing a return moves the average cost in its own way.
                    kzInsertRow(db(), QStringLiteral("Stockback_Detail"),
                                {{QStringLiteral("Stockback_Detail_ID"), id + product},
                                 {QStringLiteral("Stockback_ID"), id},
                                 {QStringLiteral("Product_ID"), product},
                                 {QStringLiteral("Product_Name"), product},
                                 {QStringLiteral("Product_Num"), QVariant::fromValue(quantity(c, product))},
                                 {QStringLiteral("Product_Price"), QVariant::fromValue(returnPrice(c, o, product))}});
                }
            }
            for (int o = 0; o < kSales; ++o) {
                const QString id = ReviewClient::saleID(c, o);
                kzInsertRow(db(), QStringLiteral("Sale_Order"),
                            {{QStringLiteral("Sale_Order_ID"), id},
                             {QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("SO-%1-%2").arg(c).arg(o)},
                             {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
                             {QStringLiteral("Sale_Order_Money"), QVariant::fromValue(amount(c, o))},
                             {QStringLiteral("Sale_Order_PayMoney"), QVariant::fromValue(paid(o))},
                             {QStringLiteral("Sale_Order_Review"), 0},
                             {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")},
                             {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
                for (const QString &product : products(c)) {
                    // Sale lines have no price here: the replay values a sale by the average cost
                    // at the moment it is reviewed.
                    kzInsertRow(db(), QStringLiteral("Sale_Order_Detail"),
                                {{QStringLiteral("Sale_Order_Detail_ID"), id + product},
                                 {QStringLiteral("Sale_Order_ID"), id},
                                 {QStringLiteral("Product_ID"), product},
                                 {QStringLiteral("Product_Name"), product},
                                 {QStringLiteral("Product_Num"), QVariant::fromValue(quantity(c, product))}});
                }
            }
        }
    }
    TestMainDb &db() { return server->db(); }

    // Half the clients list PB first: the locks still come in key order.
    static QStringList products(int c)
    {
        QStringList list{QStringLiteral("PA"), QStringLiteral("PB")};
        // Clients 1 and 3 get PB before PA. If all documents listed the products alike, locks
        // taken in line order would never cross and the test would not notice them.
        if (c % 2)
            std::swap(list[0], list[1]);
        return list;
    }
    // Different for each client and number, so a document posted twice or left out shows in the
    // balance. Client 2, document 1 gives 10 × 3 + 1 + 0.0101 = 31.0101; the four decimals bring
    // out rounding to cents.
    static KzMoney amount(int c, int o) { return KzMoney::fromInteger(10 * (c + 1) + o) + money("0.0101"); }
    static KzMoney paid(int o) { return KzMoney::fromInteger(o); }
    // Depends on the client and product but not on the document, so a client's purchase, sale and
    // return all move the same quantity. Client 2 moves 3 of PA and 0.5 of PB each time.
    static KzMoney quantity(int c, const QString &product)
    {
        return product == QLatin1String("PA") ? KzMoney::fromInteger(c + 1) : money("0.5");
    }
    // Prices vary so that the average cost depends on the order of the units. For client 2,
    // document 1, PA costs 7 + 2 + 1 + 0.33 = 10.33 and PB 23 - 2 + 0.33 = 21.33.
    static KzMoney price(int c, int o, const QString &product)
    {
        return KzMoney::fromInteger(product == QLatin1String("PA") ? 7 + c + o : 23 - c) + money("0.33");
    }
    static KzMoney returnPrice(int c, int o, const QString &product) { return price(c, o, product) + money("1.5"); }
    // Reads the first cell of a query as money. Row counts come through here too, which is why
    // they are compared with KzMoney values.
    KzMoney figure(const QString &sql) { return moneyAt(queryDb(db(), sql), 0, 0); }

    std::unique_ptr<TestAppServer> server;
};

// The replay of the units in the order they held the products: stock and
// average cost per product as the reviews compute them.
struct Replay
{
    struct Product
    {
        KzMoney stock;
        KzMoney cost;
    };
    QMap<QString, Product> products;
    // The cost a sale line froze, by sale and product.
    QMap<QString, KzMoney> frozen;

    // Brings units in as a reviewed purchase, an unreviewed sale or an unreviewed return does. The
    // cost is worked out before the stock is raised, because the average needs the stock as it
    // was.
    void in(const QString &product, KzMoney q, KzMoney price)
    {
        Product &p = products[product];
        // When a negative quantity would bring a positive stock to exactly zero, there are no
        // units left to average over and the old cost stays. With 100 in stock that is q = -100.
        if (!(p.stock > KzMoney() && p.stock + q == KzMoney()))
            p.cost = kzAverageCost(p.cost, p.stock, q, price);
        p.stock += q;
    }
};

// Lets the clients run their plans in parallel, then repeats the logged units one by one in memory
// and compares the database with the result. The order differs from run to run, so the expected
// cost cannot be fixed in advance and has to come from the log.
TEST_P(StockManagerConcurrencyTest, PurchasesAndReturnsBesideSalesOverSharedProductsEqualTheirReplayInLockOrder)
{
    StepLog log;
    std::vector<std::unique_ptr<ReviewClient>> clients;
    for (int c = 0; c < kClients; ++c)
        clients.push_back(std::make_unique<ReviewClient>(server->port(), log));
    // Per client: each purchase, sale and return reviewed in turn, then
    // the first of each unreviewed while the others still review.
    std::vector<std::vector<Step>> plans(kClients);
    // Each plan has ten steps: purchase 0, sale 0, return 0, purchase 1, sale 1, return 1,
    // purchase 2, and then the three unreviews of document 0. Equal lengths matter, since all
    // clients meet at the barrier once per step. A document is always reviewed before it is
    // unreviewed, as both steps belong to one client.
    for (int c = 0; c < kClients; ++c) {
        for (int o = 0; o < kPurchases; ++o) {
            plans[size_t(c)].push_back({StockKind::Purchase, true, c, o});
            if (o < kSales)
                plans[size_t(c)].push_back({StockKind::Sale, true, c, o});
            if (o < kReturns)
                plans[size_t(c)].push_back({StockKind::Return, true, c, o});
        }
        for (const StockKind kind : {StockKind::Purchase, StockKind::Sale, StockKind::Return})
            plans[size_t(c)].push_back({kind, false, c, 0});
    }
    // All clients wait here before each step, so the units of a round start together and compete
    // for the same two products instead of drifting apart.
    std::barrier<> start(kClients);
    // Each thread writes only its own element and the vector never grows, so no lock is needed. An
    // empty text means the client had no error.
    std::vector<QString> errors(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        // The client number is captured by value because the loop changes it. The rest is captured
        // by reference and lives until after the join.
        threads.emplace_back([&, c] {
            try {
                for (const Step &step : plans[size_t(c)]) {
                    start.arrive_and_wait();
                    clients[size_t(c)]->run(step);
                }
            } catch (const KzError &e) {
                // A failed client must leave the barrier for good. The failure comes after this
                // round's wait, so the others would otherwise wait without end for its next
                // arrival.
                errors[size_t(c)] = e.message();
                start.arrive_and_drop();
            }
        });
    }
    // After the join, errors and log are read by this thread alone.
    for (std::thread &t : threads)
        t.join();
    for (int c = 0; c < kClients; ++c)
        ASSERT_EQ(errors[size_t(c)], QString()) << "client " << c;
    // Four clients with 3 + 2 + 2 reviews and 3 unreviews each make 40 entries. The replay is
    // worth nothing if one is lost or doubled, so the test stops here.
    ASSERT_EQ(log.steps.size(), size_t(kClients * (kPurchases + kSales + kReturns + 3)));

    Replay replay;
    replay.products[QStringLiteral("PA")] = {KzMoney::fromInteger(100), money("10")};
    replay.products[QStringLiteral("PB")] = {KzMoney::fromInteger(100), money("20")};
    // Every unit moves both products, so one log order holds for PA and PB alike, and the order of
    // the lines within a document makes no difference.
    for (const Step &step : log.steps) {
        for (const QString &product : products(step.client)) {
            const KzMoney q = quantity(step.client, product);
            Replay::Product &p = replay.products[product];
            const QString sale = ReviewClient::saleID(step.client, step.order) + product;
            switch (step.kind) {
            case StockKind::Purchase:
                if (step.review)
                    replay.in(product, q, price(step.client, step.order, product));
                else
                    p.stock -= q; // the cost stays
                break;
            case StockKind::Sale:
                if (step.review) {
                    // A sale takes units out at the average cost, leaves that cost unchanged and
                    // remembers it. Unreviewing brings them back at the remembered cost, not
                    // today's: if it was 10 at the sale and is 9.9 now, they return at 10. The
                    // plan guarantees that the entry exists by then.
                    replay.frozen[sale] = p.cost;
                    p.stock -= q;
                } else
                    replay.in(product, q, replay.frozen.value(sale));
                break;
            case StockKind::Return:
                // A return mirrors a purchase: the review takes units out without touching the
                // cost, and the unreview brings them in at the return price.
                if (step.review)
                    p.stock -= q; // the cost stays
                else
                    replay.in(product, q, returnPrice(step.client, step.order, product));
                break;
            }
        }
    }
    for (const char *product : {"PA", "PB"}) {
        SCOPED_TRACE(product);
        const Replay::Product &p = replay.products[QString::fromLatin1(product)];
        // Two purchases, one sale and one return stay reviewed per client, all of equal quantity,
        // so the stock comes back to 100. A lost update would leave another figure.
        EXPECT_EQ(figure(QStringLiteral("select Product_Num_Amount from Product_Num where Product_ID = '%1'")
                             .arg(QLatin1String(product))),
                  p.stock);
        // Compared exactly, with no tolerance: units replayed in another order could give a
        // different average.
        EXPECT_EQ(costOf(db(), QString::fromLatin1(product)), p.cost);
        // The movement rows must add up to the change since the opening 100, so that the history
        // agrees with the stock figure.
        EXPECT_EQ(figure(QStringLiteral("select sum(Product_Num) from Product_ChangeStorage where Product_ID = '%1'")
                             .arg(QLatin1String(product))),
                  p.stock - KzMoney::fromInteger(100));
    }

    // Balances: receipts less payments of what stays reviewed.
    KzMoney supplier;
    KzMoney customer;
    // The loops start at 1 because document 0 of each kind was unreviewed and must leave nothing
    // behind. Client 0 adds 10.0101 to the supplier's balance, and all four add 100.0404; the
    // customer's is -100.0404.
    for (int c = 0; c < kClients; ++c) {
        for (int o = 1; o < kPurchases; ++o)
            supplier += amount(c, o) - paid(o);
        for (int o = 1; o < kSales; ++o)
            customer += paid(o) - amount(c, o);
        for (int o = 1; o < kReturns; ++o)
            supplier += paid(o) - amount(c, o);
    }
    // One balance row for the supplier and one for the customer. Two units that both found no row
    // and each inserted one would make a third.
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Prior_Gathering")), KzMoney::fromInteger(2));
    EXPECT_EQ(figure(QStringLiteral("select Sale_Prior_Gathering_Money from Sale_Prior_Gathering "
                                    "where Sale_Prior_Gathering_Company_ID = 'P1'")),
              supplier);
    EXPECT_EQ(figure(QStringLiteral("select Sale_Prior_Gathering_Money from Sale_Prior_Gathering "
                                    "where Sale_Prior_Gathering_Company_ID = 'C1'")),
              customer);
    // The review flags must agree with the plans: 8 purchases, 4 sales and 4 returns stay
    // reviewed.
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Stock where Stock_Review <> 0")),
              KzMoney::fromInteger(kClients * (kPurchases - 1)));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Order where Sale_Order_Review <> 0")),
              KzMoney::fromInteger(kClients * (kSales - 1)));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Stockback where Stockback_Review <> 0")),
              KzMoney::fromInteger(kClients * (kReturns - 1)));
}

// The suffix names the database in the test's name. Googletest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Databases, StockManagerConcurrencyTest, ::testing::Values(TKzDBType::ADO, TKzDBType::Jet),
                         [](const ::testing::TestParamInfo<TKzDBType> &info) {
                             return std::string(info.param == TKzDBType::ADO ? "TcpPostgres" : "TcpSqlite");
                         });

} // namespace
