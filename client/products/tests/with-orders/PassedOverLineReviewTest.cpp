// A stocked line whose product has no stock row in the document's warehouse
// is passed over by the review: nothing leaves or enters that warehouse for
// it. Goods that arrive there before the unreview must stay as they came,
// and the journal may show only the movements that happened. One table over
// the documents that move stock through rows that may be missing: sale
// orders and purchase returns (goods out), sales returns (goods in) and
// transfers (out of the source), on PostgreSQL and SQLite.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/orders/KzAccountPostings.h"
#include "client/orders/SaleOrderReview.h"
#include "client/orders/SalebackReview.h"
#include "client/products/Product_RedressalReview.h"
#include "client/products/StockOrderReview.h"
#include "client/products/StockbackReview.h"

namespace {

enum class Doc { SaleOrder, SalesReturn, Transfer, PurchaseReturn };

struct DocCase
{
    const char *name;
    Doc doc;
    // What the review does to the document's warehouse: -1 goods out, +1 in.
    int sign;
};

const DocCase kCases[] = {
    {"sale order", Doc::SaleOrder, -1},
    {"sales return", Doc::SalesReturn, +1},
    {"transfer", Doc::Transfer, -1},
    {"purchase return", Doc::PurchaseReturn, -1},
};

const QString kSourceStorage = QStringLiteral("W1"); // the document's warehouse (a transfer's source)
const QString kTargetStorage = QStringLiteral("W2"); // a transfer's destination
const QVariant kQuantity = QVariant::fromValue(money(3));

QString prefix(const DocCase &c)
{
    return QStringLiteral("D%1").arg(int(c.doc));
}

class PassedOverLineReviewTest : public ::testing::TestWithParam<TKzDBType>
{
protected:
    void SetUp() override
    {
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        db = std::make_unique<TestMainDb>(GetParam(), dir.path());
        kzInsertCustomer(*db, QStringLiteral("C1"), QStringLiteral("U-A"));
        kzInsertRow(*db, QStringLiteral("Provide"),
                    {{QStringLiteral("Provide_ID"), QStringLiteral("P1")},
                     {QStringLiteral("Provide_Name"), QStringLiteral("供应商P1")},
                     {QStringLiteral("User_ID"), QStringLiteral("U-A")}});
        addStorage(*db, kSourceStorage, QStringLiteral("一号仓"));
        addStorage(*db, kTargetStorage, QStringLiteral("二号仓"));
        session = StockSession::local(*db);
        accounts = std::make_unique<KzSessionAccounts>(*session->data, QStringLiteral("admin"));
    }

    QVariantList scope() const { return {QStringLiteral("'U-A'"), QStringLiteral("'G-NONE'")}; }

    // The document with one line per product, stored unreviewed or (as a
    // review before lines recorded anything left it) reviewed.
    void insertDocument(const DocCase &c, const QString &id, const QStringList &products, bool reviewed)
    {
        const int flag = reviewed ? 1 : 0;
        QString lineTable;
        QString lineKey;
        QString headKey;
        switch (c.doc) {
        case Doc::SaleOrder:
            kzInsertRow(*db, QStringLiteral("Sale_Order"),
                        {{QStringLiteral("Sale_Order_ID"), id},
                         {QStringLiteral("Sale_Order_SerialNO"), id},
                         {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
                         {QStringLiteral("Sale_Order_Money"), QVariant::fromValue(money(30))},
                         {QStringLiteral("Sale_Order_Review"), flag},
                         {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")},
                         {QStringLiteral("Product_Storage_ID"), kSourceStorage}});
            lineTable = QStringLiteral("Sale_Order_Detail");
            headKey = QStringLiteral("Sale_Order_ID");
            break;
        case Doc::SalesReturn:
            kzInsertRow(*db, QStringLiteral("Saleback_Order"),
                        {{QStringLiteral("Saleback_Order_ID"), id},
                         {QStringLiteral("Saleback_Order_SerialNO"), id},
                         {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
                         {QStringLiteral("Saleback_Order_Money"), QVariant::fromValue(money(30))},
                         {QStringLiteral("Saleback_Order_Review"), flag},
                         {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")},
                         {QStringLiteral("Product_Storage_ID"), kSourceStorage}});
            lineTable = QStringLiteral("Saleback_Order_Detail");
            headKey = QStringLiteral("Saleback_Order_ID");
            break;
        case Doc::Transfer:
            kzInsertRow(*db, QStringLiteral("Product_Redressal"),
                        {{QStringLiteral("Product_Redressal_ID"), id},
                         {QStringLiteral("Product_Redressal_NO"), id},
                         {QStringLiteral("Product_Redressal_Date"), QDateTime(QDate(2026, 12, 14), QTime())},
                         {QStringLiteral("Product_Redressal_From"), QStringLiteral("一号仓")},
                         {QStringLiteral("Product_Redressal_To"), QStringLiteral("二号仓")},
                         {QStringLiteral("Product_Redressal_MakerUserID"), QStringLiteral("U-A")},
                         {QStringLiteral("Product_Redressal_Review"), flag}});
            lineTable = QStringLiteral("Product_Redressal_Detail");
            headKey = QStringLiteral("Product_Redressal_ID");
            break;
        case Doc::PurchaseReturn:
            kzInsertRow(*db, QStringLiteral("Stockback"),
                        {{QStringLiteral("Stockback_ID"), id},
                         {QStringLiteral("Stockback_SerialNO"), id},
                         {QStringLiteral("Provide_ID"), QStringLiteral("P1")},
                         {QStringLiteral("Stockback_Money"), QVariant::fromValue(money(30))},
                         {QStringLiteral("Stockback_Review"), flag},
                         {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")},
                         {QStringLiteral("Product_Storage_ID"), kSourceStorage}});
            lineTable = QStringLiteral("Stockback_Detail");
            headKey = QStringLiteral("Stockback_ID");
            break;
        }
        lineKey = lineTable + QStringLiteral("_ID");
        for (const QString &product : products) {
            kzInsertRow(*db, lineTable,
                        {{lineKey, id + product},
                         {headKey, id},
                         {QStringLiteral("Product_ID"), product},
                         {QStringLiteral("Product_Name"), product},
                         {QStringLiteral("Product_Num"), kQuantity},
                         {QStringLiteral("Product_Price"), QVariant::fromValue(money(10))}});
        }
    }

    void review(const DocCase &c, const QString &id, bool on)
    {
        switch (c.doc) {
        case Doc::SaleOrder: {
            KzSaleOrderReview r({*session->data, session->client, *session->services, *accounts, scope(),
                                 [](const QString &) { return true; }});
            on ? r.Review(id, SOTCustomer) : r.UnReview(id, SOTCustomer);
            break;
        }
        case Doc::SalesReturn: {
            KzSalebackReview r({*session->data, session->client, *session->services, *accounts, scope()});
            on ? r.Review(id, SOTCustomer) : r.UnReview(id, SOTCustomer);
            break;
        }
        case Doc::Transfer: {
            KzProduct_RedressalReview r(
                {*session->data, session->client, *session->services, scope(), [](const QString &) { return true; }});
            on ? void(r.Review(id)) : r.UnReview(id);
            break;
        }
        case Doc::PurchaseReturn: {
            KzStockbackReview r({*session->data, session->client, *session->services, *accounts, scope()});
            on ? r.Review(id) : r.UnReview(id);
            break;
        }
        }
    }

    // Goods arrive in W1 by a reviewed purchase order, which makes the
    // product's stock row there.
    void purchase(const QString &id, const QString &product, KzMoney num, KzMoney price)
    {
        kzInsertRow(*db, QStringLiteral("Stock"),
                    {{QStringLiteral("Stock_ID"), id},
                     {QStringLiteral("Stock_SerialNO"), id},
                     {QStringLiteral("Provide_ID"), QStringLiteral("P1")},
                     {QStringLiteral("Stock_Money"), QVariant::fromValue(money(60))},
                     {QStringLiteral("Stock_Review"), 0},
                     {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")},
                     {QStringLiteral("Product_Storage_ID"), kSourceStorage}});
        kzInsertRow(*db, QStringLiteral("Stock_Detail"),
                    {{QStringLiteral("Stock_Detail_ID"), id + product},
                     {QStringLiteral("Stock_ID"), id},
                     {QStringLiteral("Product_ID"), product},
                     {QStringLiteral("Product_Name"), product},
                     {QStringLiteral("Product_Num"), QVariant::fromValue(num)},
                     {QStringLiteral("Product_Price"), QVariant::fromValue(price)}});
        KzStockOrderReview({*session->data, session->client, *session->services, *accounts, scope()}).Review(id);
    }

    // The product's stock in the warehouse; "none" without a row.
    QString stock(const QString &product, const QString &storage)
    {
        const QStringList rows =
            queryTexts(*db,
                       QStringLiteral("select Product_Num_Amount from Product_Num where Product_ID = '%1' and "
                                      "Product_Storage_ID = '%2'")
                           .arg(product, storage));
        return rows.isEmpty() ? QStringLiteral("none") : rows.join(u',');
    }

    // The journal's quantities of the product in the warehouse, sorted.
    QStringList journal(const QString &product, const QString &storage)
    {
        return queryTexts(*db,
                          QStringLiteral("select Product_Num from Product_ChangeStorage where Product_ID = '%1' "
                                         "and Product_Storage_ID = '%2'")
                              .arg(product, storage));
    }

    static QString amount(int whole) { return money(whole).toString(); }

    QTemporaryDir dir;
    std::unique_ptr<TestMainDb> db;
    std::unique_ptr<StockSession> session;
    std::unique_ptr<KzSessionAccounts> accounts;
};

TEST_P(PassedOverLineReviewTest, UnreviewMovesBackOnlyTheLinesTheReviewMoved)
{
    for (const DocCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const QString id = prefix(c) + QStringLiteral("-DOC");
        // M has its row in W1, S none: the review moves M and passes S over.
        const QString moved = prefix(c) + QStringLiteral("-M");
        const QString skipped = prefix(c) + QStringLiteral("-S");
        addProduct(*db, moved, moved, money(10));
        addProduct(*db, skipped, skipped, money(10));
        addStock(*db, moved + QStringLiteral("-W1"), moved, kSourceStorage, money(10));
        insertDocument(c, id, {moved, skipped}, false);

        review(c, id, true);
        EXPECT_EQ(stock(moved, kSourceStorage), amount(10 + 3 * c.sign));
        EXPECT_EQ(stock(skipped, kSourceStorage), QStringLiteral("none"));
        EXPECT_EQ(journal(skipped, kSourceStorage), QStringList());

        // Five arrive in W1 at 12 before the unreview.
        purchase(prefix(c) + QStringLiteral("-CG"), skipped, money(5), money(12));
        const KzMoney cost = costOf(*db, skipped);
        review(c, id, false);

        EXPECT_EQ(stock(moved, kSourceStorage), amount(10));
        // Only the purchase's five: the unreview neither adds nor takes
        // what the review never moved.
        EXPECT_EQ(stock(skipped, kSourceStorage), amount(5));
        EXPECT_EQ(journal(skipped, kSourceStorage), QStringList{amount(5)});
        EXPECT_EQ(journal(moved, kSourceStorage), (QStringList{amount(-3), amount(3)}));
        // Goods that never came back are not averaged into the cost.
        EXPECT_EQ(costOf(*db, skipped), cost);
        if (c.doc == Doc::Transfer) {
            // The destination gave back everything it took.
            EXPECT_EQ(stock(moved, kTargetStorage), amount(0));
            EXPECT_EQ(stock(skipped, kTargetStorage), amount(0));
            EXPECT_EQ(journal(skipped, kTargetStorage), (QStringList{amount(-3), amount(3)}));
        }

        // Reviewed again, the document finds S's row and moves both lines;
        // the unreview then moves both back.
        review(c, id, true);
        EXPECT_EQ(stock(moved, kSourceStorage), amount(10 + 3 * c.sign));
        EXPECT_EQ(stock(skipped, kSourceStorage), amount(5 + 3 * c.sign));
        review(c, id, false);
        EXPECT_EQ(stock(moved, kSourceStorage), amount(10));
        EXPECT_EQ(stock(skipped, kSourceStorage), amount(5));
        EXPECT_EQ(journal(skipped, kSourceStorage), (QStringList{amount(-3), amount(3), amount(5)}));
    }
}

// Documents reviewed before their lines recorded what moved: every line
// whose product has a stock row moves back, as it always did.
TEST_P(PassedOverLineReviewTest, DocumentsReviewedWithoutARecordUnreviewAsBefore)
{
    for (const DocCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const QString id = prefix(c) + QStringLiteral("-OLD");
        const QString product = prefix(c) + QStringLiteral("-L");
        addProduct(*db, product, product, money(10));
        // The stock as the review left it.
        addStock(*db, product + QStringLiteral("-W1"), product, kSourceStorage, money(10 + 3 * c.sign));
        if (c.doc == Doc::Transfer)
            addStock(*db, product + QStringLiteral("-W2"), product, kTargetStorage, money(3));
        insertDocument(c, id, {product}, true);

        review(c, id, false);
        EXPECT_EQ(stock(product, kSourceStorage), amount(10));
        EXPECT_EQ(journal(product, kSourceStorage), QStringList{amount(-3 * c.sign)});
        if (c.doc == Doc::Transfer) {
            EXPECT_EQ(stock(product, kTargetStorage), amount(0));
        }
    }
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Databases, PassedOverLineReviewTest, ::testing::Values(TKzDBType::ADO, TKzDBType::Jet),
                         [](const ::testing::TestParamInfo<TKzDBType> &info) {
                             return std::string(info.param == TKzDBType::ADO ? "Postgres" : "Sqlite");
                         });
