/*
 * Drives the built client through scripted sessions of a limited user and checks both what the
 * script printed and what the database then holds. The fixture seeds one warehouse right and one
 * supplier, and each test adds its own group rights before starting the client. The printed lines
 * show which commands worked or were disabled, and the queries afterwards show their effect on
 * stock, cost and the supplier's account. Rights and rows therefore have to be in the database
 * before a run starts, and a later run in the same test builds on what the earlier one stored.
 */
#include <gtest/gtest.h>

#include "LimitedUserRun.h"
#include "PlaceProgramRun.h"
#include "StockTestSupport.h"

// Users whose groups hold only some of the product and purchase rights, with
// their own data scope, in the built KzClient: a storekeeper keeps products
// and their stock and enters a purchase order he may not review; a buyer
// without the product right reviews a purchase, a return and a transfer,
// which move stock, cost and the supplier's account, and unreviews the
// purchase. Over TCP every call goes through
// as on the embedded default, and where the rights end both show the same.
namespace {

class LimitedUserProductsRun : public PlaceProgramRun
{
protected:
    // Rows both tests rely on: the right to warehouse 1 and a supplier for the documents.
    void seed() override
    {
        kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                    {{QStringLiteral("Product_Storage_Right_ID"), QStringLiteral("SR-LI")},
                     {QStringLiteral("User_ID"), kLimitedUser},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("1")}});
        // The supplier carries the limited user's ID as its User_ID. Both tests grant rcProvide
        // with Browse alone, so the supplier has to exist before a doc-new step names it.
        kzInsertRow(db(), QStringLiteral("Provide"),
                    {{QStringLiteral("Provide_ID"), QStringLiteral("V-LI")},
                     {QStringLiteral("Provide_SerialNO"), QStringLiteral("GY0001")},
                     {QStringLiteral("Provide_Name"), QStringLiteral("华星供应")},
                     {QStringLiteral("User_ID"), kLimitedUser}});
    }

    // Wraps the steps between the login and a final quit, which is why the expected output in both
    // tests starts with "login ok" and ends with "quit" although neither step list contains them.
    ProgramRun run(const QStringList &steps)
    {
        QStringList all{kLimitedLogin};
        all << steps << QStringLiteral("quit");
        return client.run(place.path(), all);
    }
};

TEST_P(LimitedUserProductsRun, AStorekeeperKeepsProductsAndEntersAPurchaseHeMayNotReview)
{
    using namespace LimitedBits;
    // rcStockReview is not granted here. That is what the last scripted step meets, while rcStock
    // with All still lets him enter and save the purchase order.
    kzInsertLimitedUser(db(),
                        {{QStringLiteral("rcGoodsView"), All},
                         {QStringLiteral("rcGoods"), All},
                         {QStringLiteral("rcStock"), All},
                         {QStringLiteral("rcProvide"), Browse}});
    // The order of the steps matters. The edit and the two stock steps name no product, so they
    // follow product-add, and the doc steps follow command 53, which opens the purchase window.
    const ProgramRun r = run({
        QStringLiteral("command 35"),
        QStringLiteral("product-type-add 办公用品"),
        QStringLiteral("product-add 订书机 5 8"),
        QStringLiteral("product-edit 9"),
        QStringLiteral("stock-in 10 5"),
        QStringLiteral("stock-out 2 8"),
        QStringLiteral("product-find 订书机"),
        QStringLiteral("command 53"),
        QStringLiteral("doc-new 华星供应"),
        QStringLiteral("doc-line 订书机 10 5"),
        QStringLiteral("doc-save"),
        QStringLiteral("doc-find 华星供应"),
        QStringLiteral("doc-review"),
    });
    // The numbers follow from the steps: 10 in and then 2 out leaves 8, and the order line of 10
    // at 5 comes to 50.
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 35 -> window TProductManagerForm"),
        QStringLiteral("script: product-type-add ok"),
        QStringLiteral("script: product-add ok N"),
        QStringLiteral("script: product-edit ok 9"),
        QStringLiteral("script: stock-in ok 10"),
        QStringLiteral("script: stock-out ok 8"),
        QStringLiteral("script: product-find -> 1 rows"),
        QStringLiteral("script: command 53 -> window TStockManagerForm"),
        QStringLiteral("script: doc-new ok"),
        QStringLiteral("script: doc-line ok 50"),
        QStringLiteral("script: doc-save ok N"),
        QStringLiteral("script: doc-find -> 1 rows"),
        // Reviews are the reviewer's: the window closes the command.
        QStringLiteral("script: doc-review failed: the command MenuReview is disabled"),
        QStringLiteral("script: quit"),
    };
    // A fatal failure in the printed output ends the test here, so the queries below are not run
    // against a half-finished session.
    ASSERT_NO_FATAL_FAILURE(kzExpectLimitedRunPrinted(r, expected));
    EXPECT_EQ(queryTexts(db(),
                         QStringLiteral("select Product_Type_Name from Product_Type where Product_Type_ID in "
                                        "(select Product_Type_ID from Product where Product_Name = '订书机')")),
              QStringList{QStringLiteral("办公用品")});
    // Still 8, from 10 in and 2 out: the saved order for 10 more adds nothing to stock because it
    // was not reviewed.
    EXPECT_EQ(queryTexts(db(),
                         QStringLiteral("select Product_Num_Amount from Product_Num inner join Product on "
                                        "Product.Product_ID = Product_Num.Product_ID where Product_Name = '订书机'")),
              QStringList{QStringLiteral("8")});
    // The query has no condition, so it also proves that product-add left exactly one product. Its
    // price is the 9 set by product-edit, not the 8 it was added with.
    EXPECT_EQ(queryTexts(db(), QStringLiteral("select Product_Price from Product")), QStringList{QStringLiteral("9")});
    // Columns of one row are joined with a slash: review flag 0, money 50.
    EXPECT_EQ(queryTexts(db(), QStringLiteral("select Stock_Review, Stock_Money from Stock")),
              QStringList{QStringLiteral("0/50")});
}

// Each review moves stock and accounts through tables of the product
// window, which the buyer may not keep himself.
TEST_P(LimitedUserProductsRun, ABuyerWithoutTheProductRightReviewsPurchasesReturnsAndTransfers)
{
    using namespace LimitedBits;
    // rcGoods is absent and rcGoodsView lacks All, while each of the three document kinds has both
    // its own right and its review right.
    kzInsertLimitedUser(db(),
                        {{QStringLiteral("rcGoodsView"), Browse | System},
                         {QStringLiteral("rcStock"), All},
                         {QStringLiteral("rcStockReview"), All},
                         {QStringLiteral("rcStockback"), All},
                         {QStringLiteral("rcStockbackReview"), All},
                         {QStringLiteral("rcRedressalManager"), All},
                         {QStringLiteral("rcRedressalReview"), All},
                         {QStringLiteral("rcProvide"), Browse}});
    addStorage(db(), QStringLiteral("W2"), QStringLiteral("二号仓"));
    // The seed grants warehouse 1 alone; this second right puts the transfer's target warehouse in
    // his scope as well.
    kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                {{QStringLiteral("Product_Storage_Right_ID"), QStringLiteral("SR-LI-W2")},
                 {QStringLiteral("User_ID"), kLimitedUser},
                 {QStringLiteral("Product_Storage_ID"), QStringLiteral("W2")}});
    addProduct(db(), QStringLiteral("P-PAPER"), QStringLiteral("打印纸"), money("5"));
    addStock(db(), QStringLiteral("N-PAPER"), QStringLiteral("P-PAPER"), QStringLiteral("1"), money("10"));
    // Queries afresh on each call, so the same check serves after the reviews and again after the
    // unreview. The ordering keeps warehouse 1 ahead of W2.
    const auto stock = [this] {
        return queryTexts(db(),
                          QStringLiteral("select Product_Storage_ID, Product_Num_Amount from Product_Num order "
                                         "by Product_Storage_ID"));
    };
    // The purchase is reviewed first, then the return and the transfer draw on the raised stock.
    // The doc-delete after the first review is meant to be refused, since a reviewed purchase has
    // to be unreviewed before it can go.
    const ProgramRun r = run({
        QStringLiteral("command 53"),
        QStringLiteral("doc-new 华星供应 总仓"),
        QStringLiteral("doc-line 打印纸 10 8"),
        QStringLiteral("doc-save"),
        QStringLiteral("doc-find 华星供应"),
        QStringLiteral("doc-review"),
        QStringLiteral("doc-delete"),
        QStringLiteral("command 58"),
        QStringLiteral("doc-new 华星供应 总仓"),
        QStringLiteral("doc-line 打印纸 5 9"),
        QStringLiteral("doc-save"),
        QStringLiteral("doc-find 华星供应"),
        QStringLiteral("doc-review"),
        QStringLiteral("command 68"),
        QStringLiteral("doc-new 总仓 二号仓"),
        QStringLiteral("doc-line 打印纸 4 5"),
        QStringLiteral("doc-save"),
        QStringLiteral("doc-find 总仓"),
        QStringLiteral("doc-review"),
    });
    // Line totals are 10 at 8 for the purchase and 5 at 9 for the return. The transfer's doc-line
    // prints no amount, so its expected text ends in a space that must stay.
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 53 -> window TStockManagerForm"),
        QStringLiteral("script: doc-new ok"),
        QStringLiteral("script: doc-line ok 80"),
        QStringLiteral("script: doc-save ok N"),
        QStringLiteral("script: doc-find -> 1 rows"),
        QStringLiteral("script: doc-review ok"),
        QStringLiteral("script: doc-delete failed: the command MenuDeleteStock is disabled"),
        QStringLiteral("script: command 58 -> window TStockbackManagerform"),
        QStringLiteral("script: doc-new ok"),
        QStringLiteral("script: doc-line ok 45"),
        QStringLiteral("script: doc-save ok N"),
        QStringLiteral("script: doc-find -> 1 rows"),
        QStringLiteral("script: doc-review ok"),
        QStringLiteral("script: command 68 -> window TProduct_RedressalManagerForm"),
        QStringLiteral("script: doc-new ok"),
        QStringLiteral("script: doc-line ok "),
        QStringLiteral("script: doc-save ok N"),
        QStringLiteral("script: doc-find -> 1 rows"),
        QStringLiteral("script: doc-review ok"),
        QStringLiteral("script: quit"),
    };
    ASSERT_NO_FATAL_FAILURE(kzExpectLimitedRunPrinted(r, expected));
    // Each review in his name; 10 + 10 in, 5 back, 4 moved to the second
    // warehouse; the average cost of the purchase; the supplier's account
    // owed 80 and paid back 45.
    EXPECT_EQ(queryTexts(db(),
                         QStringLiteral("select Stock_ReviewUserName from Stock union all select "
                                        "Stockback_ReviewUserName from Stockback")),
              (QStringList{QStringLiteral("李四"), QStringLiteral("李四")}));
    EXPECT_EQ(queryTexts(db(), QStringLiteral("select Product_Redressal_Review from Product_Redressal")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(stock(), (QStringList{QStringLiteral("1/11"), QStringLiteral("W2/4")}));
    // The 10 in stock at 5 and the 10 bought at 8 give 130 / 20 = 6.5. The later return at 9 and
    // the transfer leave that cost as it is.
    EXPECT_EQ(queryTexts(db(), QStringLiteral("select Product_Cost from Product")), QStringList{QStringLiteral("6.5")});
    EXPECT_EQ(queryTexts(db(), QStringLiteral("select Sale_Prior_Gathering_Money from Sale_Prior_Gathering")),
              QStringList{QStringLiteral("35")});

    // A second session on the same database: it logs in again and finds the purchase that the
    // first one reviewed. Unreviewing comes first, because it enables the delete that was refused
    // before.
    const ProgramRun back = run({
        QStringLiteral("command 53"),
        QStringLiteral("doc-find 华星供应"),
        QStringLiteral("doc-unreview"),
        QStringLiteral("doc-delete"),
    });
    ASSERT_EQ(back.exitCode, 0) << back.log.toStdString();
    EXPECT_FALSE(kzRunMetACallRefusal(back)) << back.log.toStdString();
    // mid(1) drops the first line, the login, and the remaining lines are compared in full.
    EXPECT_EQ(limitedRunLines(back).mid(1),
              (QStringList{
                  QStringLiteral("script: command 53 -> window TStockManagerForm"),
                  QStringLiteral("script: doc-find -> 1 rows"),
                  QStringLiteral("script: doc-unreview ok"),
                  QStringLiteral("script: doc-delete ok"),
                  QStringLiteral("script: quit"),
              }))
        << back.log.toStdString();
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Stock")), 0);
    // Warehouse 1 falls from 11 to 1 as the 10 purchased are taken out again. The return and the
    // transfer stay reviewed, so their 5 and 4 remain deducted and W2 keeps its 4.
    EXPECT_EQ(stock(), (QStringList{QStringLiteral("1/1"), QStringLiteral("W2/4")}));
}

// Both tests run once per place with identical expectations, so a right that is enforced
// differently over TCP than on the embedded database fails one of the two instances.
INSTANTIATE_TEST_SUITE_P(Places, LimitedUserProductsRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
