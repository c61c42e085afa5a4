// Several clients reviewing and unreviewing storage transfers beside
// purchase and sale reviews at the same time, each in a session of its own
// over TCP on a real application server (PostgreSQL and SQLite server
// databases). Every document moves the same two products: purchases into
// and sales out of the first warehouse, transfers from it into the second,
// which has no stock rows at the start, so the transfers race to make them.
// No deadlock or conflict may reach a user; the stock of each warehouse must
// be what the documents left reviewed add up to, whatever order the units
// ran in. Purchases come in at the products' cost, so every order of the
// units leaves the costs where they were, and a transfer never changes one.

#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <thread>
#include <vector>

#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/orders/KzAccountPostings.h"
#include "client/orders/SaleOrderReview.h"
#include "client/products/Product_RedressalReview.h"
#include "client/products/StockOrderReview.h"
#include "common/types/KzError.h"

namespace {

enum class RedressalKind { Purchase, Sale, Transfer };

struct RedressalStep
{
    RedressalKind kind = RedressalKind::Transfer;
    bool review = true;
    int order = 0;
};

QString documentID(RedressalKind kind, int client, int order)
{
    static const char *const prefix[] = {"P", "S", "T"};
    return QStringLiteral("%1-%2-%3").arg(QLatin1String(prefix[int(kind)])).arg(client).arg(order);
}

struct RedressalReviewClient
{
    int index;
    std::unique_ptr<StockSession> session;
    std::unique_ptr<KzSessionAccounts> accounts;
    std::unique_ptr<KzStockOrderReview> purchases;
    std::unique_ptr<KzSaleOrderReview> sales;
    std::unique_ptr<KzProduct_RedressalReview> transfers;

    RedressalReviewClient(int c, quint16 port) : index(c), session(StockSession::tcp(port))
    {
        accounts = std::make_unique<KzSessionAccounts>(*session->data, QStringLiteral("admin"));
        const QVariantList scope{QStringLiteral("'U-A'"), QStringLiteral("'G-NONE'")};
        const auto yes = [](const QString &) { return true; };
        purchases = std::make_unique<KzStockOrderReview>(
            KzStockOrderReviewContext{*session->data, session->client, *session->services, *accounts, scope});
        sales = std::make_unique<KzSaleOrderReview>(
            KzSaleOrderReviewContext{*session->data, session->client, *session->services, *accounts, scope, yes});
        transfers = std::make_unique<KzProduct_RedressalReview>(
            KzProduct_RedressalReviewContext{*session->data, session->client, *session->services, scope, yes});
    }
    void run(const RedressalStep &step)
    {
        const QString id = documentID(step.kind, index, step.order);
        if (step.kind == RedressalKind::Purchase && step.review)
            purchases->Review(id);
        else if (step.kind == RedressalKind::Purchase)
            purchases->UnReview(id);
        else if (step.kind == RedressalKind::Sale && step.review)
            sales->Review(id, SOTCustomer);
        else if (step.kind == RedressalKind::Sale)
            sales->UnReview(id, SOTCustomer);
        else if (step.review)
            transfers->Review(id);
        else
            transfers->UnReview(id);
    }
};

class Product_RedressalConcurrencyTest : public ::testing::TestWithParam<TKzDBType>
{
protected:
    static constexpr int kClients = 4;
    static constexpr int kPurchases = 2;
    static constexpr int kSales = 2;
    static constexpr int kTransfers = 3;

    void SetUp() override
    {
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        server = std::make_unique<TestAppServer>(GetParam(), TestAppServer::Transport::Tcp, kClients + 2);
        kzInsertCustomer(db(), QStringLiteral("C1"), QStringLiteral("U-A"));
        kzInsertRow(db(), QStringLiteral("Provide"),
                    {{QStringLiteral("Provide_ID"), QStringLiteral("P1")},
                     {QStringLiteral("Provide_Name"), QStringLiteral("供应商P1")},
                     {QStringLiteral("User_ID"), QStringLiteral("U-A")}});
        addStorage(db(), QStringLiteral("W1"), QStringLiteral("一号仓"));
        addStorage(db(), QStringLiteral("W2"), QStringLiteral("二号仓"));
        addProduct(db(), QStringLiteral("PA"), QStringLiteral("甲"), cost("PA"));
        addProduct(db(), QStringLiteral("PB"), QStringLiteral("乙"), cost("PB"));
        addStock(db(), QStringLiteral("N-A"), QStringLiteral("PA"), QStringLiteral("W1"), money("100"));
        addStock(db(), QStringLiteral("N-B"), QStringLiteral("PB"), QStringLiteral("W1"), money("100"));
        for (int c = 0; c < kClients; ++c) {
            for (int o = 0; o < kPurchases; ++o)
                addPurchase(c, o);
            for (int o = 0; o < kSales; ++o)
                addSale(c, o);
            for (int o = 0; o < kTransfers; ++o)
                addTransfer(c, o);
        }
    }
    TestMainDb &db() { return server->db(); }

    void addPurchase(int c, int o)
    {
        const QString id = documentID(RedressalKind::Purchase, c, o);
        kzInsertRow(db(), QStringLiteral("Stock"),
                    {{QStringLiteral("Stock_ID"), id},
                     {QStringLiteral("Stock_SerialNO"), QStringLiteral("CG-%1-%2").arg(c).arg(o)},
                     {QStringLiteral("Provide_ID"), QStringLiteral("P1")},
                     {QStringLiteral("Stock_Money"), QVariant::fromValue(money("50"))},
                     {QStringLiteral("Stock_PayMoney"), QVariant::fromValue(KzMoney())},
                     {QStringLiteral("Stock_Review"), 0},
                     {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
        for (const QString &product : products(c))
            kzInsertRow(
                db(), QStringLiteral("Stock_Detail"),
                {{QStringLiteral("Stock_Detail_ID"), id + product},
                 {QStringLiteral("Stock_ID"), id},
                 {QStringLiteral("Product_ID"), product},
                 {QStringLiteral("Product_Name"), product},
                 {QStringLiteral("Product_Num"), QVariant::fromValue(quantity(RedressalKind::Purchase, c, product))},
                 {QStringLiteral("Product_Price"), QVariant::fromValue(cost(product))}});
    }
    void addSale(int c, int o)
    {
        const QString id = documentID(RedressalKind::Sale, c, o);
        kzInsertRow(db(), QStringLiteral("Sale_Order"),
                    {{QStringLiteral("Sale_Order_ID"), id},
                     {QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("SO-%1-%2").arg(c).arg(o)},
                     {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
                     {QStringLiteral("Sale_Order_Money"), QVariant::fromValue(money("60"))},
                     {QStringLiteral("Sale_Order_PayMoney"), QVariant::fromValue(KzMoney())},
                     {QStringLiteral("Sale_Order_Review"), 0},
                     {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
        for (const QString &product : products(c))
            kzInsertRow(
                db(), QStringLiteral("Sale_Order_Detail"),
                {{QStringLiteral("Sale_Order_Detail_ID"), id + product},
                 {QStringLiteral("Sale_Order_ID"), id},
                 {QStringLiteral("Product_ID"), product},
                 {QStringLiteral("Product_Name"), product},
                 {QStringLiteral("Product_Num"), QVariant::fromValue(quantity(RedressalKind::Sale, c, product))}});
    }
    void addTransfer(int c, int o)
    {
        const QString id = documentID(RedressalKind::Transfer, c, o);
        kzInsertRow(db(), QStringLiteral("Product_Redressal"),
                    {{QStringLiteral("Product_Redressal_ID"), id},
                     {QStringLiteral("Product_Redressal_NO"), QStringLiteral("DB-%1-%2").arg(c).arg(o)},
                     {QStringLiteral("Product_Redressal_Date"), QDateTime(QDate(2026, 12, 14), QTime())},
                     {QStringLiteral("Product_Redressal_From"), QStringLiteral("一号仓")},
                     {QStringLiteral("Product_Redressal_To"), QStringLiteral("二号仓")},
                     {QStringLiteral("Product_Redressal_Maker"), QStringLiteral("admin")},
                     {QStringLiteral("Product_Redressal_MakerUserID"), QStringLiteral("U-A")},
                     {QStringLiteral("Product_Redressal_Review"), 0}});
        for (const QString &product : products(c))
            kzInsertRow(
                db(), QStringLiteral("Product_Redressal_Detail"),
                {{QStringLiteral("Product_Redressal_Detail_ID"), id + product},
                 {QStringLiteral("Product_Redressal_ID"), id},
                 {QStringLiteral("Product_ID"), product},
                 {QStringLiteral("Product_Name"), product},
                 {QStringLiteral("Product_Num"), QVariant::fromValue(quantity(RedressalKind::Transfer, c, product))},
                 {QStringLiteral("Product_Price"), QVariant::fromValue(cost(product))}});
    }

    // Half the clients list PB first: the locks still come in key order.
    static QStringList products(int c)
    {
        QStringList list{QStringLiteral("PA"), QStringLiteral("PB")};
        if (c % 2)
            std::swap(list[0], list[1]);
        return list;
    }
    static KzMoney cost(const QString &product) { return money(product == QLatin1String("PA") ? "10" : "20"); }
    static KzMoney quantity(RedressalKind kind, int c, const QString &product)
    {
        if (product == QLatin1String("PB"))
            return money(kind == RedressalKind::Transfer ? "1.5" : "0.5");
        return KzMoney::fromInteger((kind == RedressalKind::Transfer ? 2 : 1) * (c + 1));
    }
    KzMoney figure(const QString &sql)
    {
        const KzDataPacket rows = queryDb(db(), sql);
        return rows.rows.isEmpty() ? KzMoney() : moneyAt(rows, 0, 0);
    }

    std::unique_ptr<TestAppServer> server;
};

TEST_P(Product_RedressalConcurrencyTest, TransfersBesidePurchasesAndSalesLeaveEachWarehouseExact)
{
    std::vector<std::unique_ptr<RedressalReviewClient>> clients;
    for (int c = 0; c < kClients; ++c)
        clients.push_back(std::make_unique<RedressalReviewClient>(c, server->port()));
    // Every client runs the same plan, step by step beside the others: the
    // transfers reviewed between the purchases and sales, then the first of
    // each kind unreviewed while the last transfer still reviews.
    const std::vector<RedressalStep> plan{
        {RedressalKind::Transfer, true, 0},  {RedressalKind::Purchase, true, 0}, {RedressalKind::Sale, true, 0},
        {RedressalKind::Transfer, true, 1},  {RedressalKind::Purchase, true, 1}, {RedressalKind::Sale, true, 1},
        {RedressalKind::Transfer, false, 0}, {RedressalKind::Transfer, true, 2}, {RedressalKind::Purchase, false, 0},
        {RedressalKind::Sale, false, 0},
    };
    std::barrier<> start(kClients);
    std::vector<QString> errors(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            try {
                for (const RedressalStep &step : plan) {
                    start.arrive_and_wait();
                    clients[size_t(c)]->run(step);
                }
            } catch (const KzError &e) {
                errors[size_t(c)] = e.message();
                start.arrive_and_drop();
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (int c = 0; c < kClients; ++c)
        ASSERT_EQ(errors[size_t(c)], QString()) << "client " << c;

    // What stays reviewed: purchase 1, sale 1, transfers 1 and 2 of each client.
    for (const char *p : {"PA", "PB"}) {
        const QString product = QString::fromLatin1(p);
        SCOPED_TRACE(p);
        KzMoney in;
        KzMoney out;
        KzMoney moved;
        for (int c = 0; c < kClients; ++c) {
            in += quantity(RedressalKind::Purchase, c, product);
            out += quantity(RedressalKind::Sale, c, product);
            moved += quantity(RedressalKind::Transfer, c, product) * 2;
        }
        const QString stockSql = QStringLiteral("select sum(Product_Num_Amount) from Product_Num "
                                                "where Product_ID = '%1' and Product_Storage_ID = '%2'");
        EXPECT_EQ(figure(stockSql.arg(product, QStringLiteral("W1"))), KzMoney::fromInteger(100) + in - out - moved);
        EXPECT_EQ(figure(stockSql.arg(product, QStringLiteral("W2"))), moved);
        // The destination's row was made once, whoever came first.
        EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Num where Product_ID = '%1' "
                                        "and Product_Storage_ID = 'W2'")
                             .arg(product)),
                  KzMoney::fromInteger(1));
        const QString journalSql = QStringLiteral("select sum(Product_Num) from Product_ChangeStorage "
                                                  "where Product_ID = '%1' and Product_Storage_ID = '%2'");
        EXPECT_EQ(figure(journalSql.arg(product, QStringLiteral("W1"))), in - out - moved);
        EXPECT_EQ(figure(journalSql.arg(product, QStringLiteral("W2"))), moved);
        EXPECT_EQ(costOf(db(), product), cost(product));
    }
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Redressal where Product_Redressal_Review <> 0")),
              KzMoney::fromInteger(kClients * (kTransfers - 1)));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Product_Redressal where Product_Redressal_Review <> 0 "
                                    "and Product_Redressal_ID like 'T-%-0'")),
              KzMoney());
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Stock where Stock_Review <> 0")),
              KzMoney::fromInteger(kClients * (kPurchases - 1)));
    EXPECT_EQ(figure(QStringLiteral("select count(*) from Sale_Order where Sale_Order_Review <> 0")),
              KzMoney::fromInteger(kClients * (kSales - 1)));
}

INSTANTIATE_TEST_SUITE_P(Databases, Product_RedressalConcurrencyTest, ::testing::Values(TKzDBType::ADO, TKzDBType::Jet),
                         [](const ::testing::TestParamInfo<TKzDBType> &info) {
                             return std::string(info.param == TKzDBType::ADO ? "TcpPostgres" : "TcpSqlite");
                         });

} // namespace
