#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "StockTestSupport.h"
#include "TestRows.h"

// Quotations as a new sales user meets them in the built KzClient: he makes a
// quotation of his customer with one line, finds it by a word of its subject
// (a keyword with a quote finds nothing), reviews it and turns it into a
// contract and a sale order; then the product window's stock-limit check lists
// the product short in his warehouse; a supplier's quotation becomes a
// purchase order. On the embedded default and against an application server
// on PostgreSQL over TCP.
namespace {

class QuoteScenarioRun : public PlaceProgramRun
{
protected:
    void seed() override
    {
        // A sales group with the system group's rights; its new user sees his
        // own customer and the warehouse he was granted.
        kzInsertGroupLikeSystem(db(), QStringLiteral("G-SALES"), QStringLiteral("销售组"));
        kzInsertUser(db(), QStringLiteral("U-LI"), QStringLiteral("李四"), kDepartment);
        kzInsertLogin(db(), QStringLiteral("U-LI"), QStringLiteral("G-SALES"), QStringLiteral("li-Pass1"));
        kzInsertRow(db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), QStringLiteral("C-LI")},
                     {QStringLiteral("Cust_Name"), QStringLiteral("华星贸易")},
                     {QStringLiteral("User_ID"), QStringLiteral("U-LI")}});
        addStorage(db(), QStringLiteral("W-MAIN"), QStringLiteral("主仓库"));
        kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                    {{QStringLiteral("Product_Storage_Right_ID"), QStringLiteral("R-LI-MAIN")},
                     {QStringLiteral("User_ID"), QStringLiteral("U-LI")},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("W-MAIN")}});
        // Five printers in stock, under the product's lower limit of ten.
        addProduct(db(), QStringLiteral("P-PRN"), QStringLiteral("激光打印机"), money("400"));
        db().exec(QStringLiteral("update Product set Product_Upperlimit = %1, Product_Lowerlimit = %2")
                      .arg(db().p(1), db().p(2)),
                  {QVariant::fromValue(money(100)), QVariant::fromValue(money(10))});
        addStock(db(), QStringLiteral("N-PRN"), QStringLiteral("P-PRN"), QStringLiteral("W-MAIN"), money(5));
    }

    QStringList rowsOf(const QString &sql) { return queryTexts(db(), sql); }
    // The one value a query returns, as stored (numbers keep their zeros).
    QString single(const QString &sql)
    {
        const KzDataPacket rows = queryDb(db(), sql);
        QStringList values;
        for (const auto &row : rows.rows)
            values << row[0].toString();
        return values.size() == 1 ? values.first() : QString();
    }
};

TEST_P(QuoteScenarioRun, AddFindReviewConvertAndCheckTheStockLimits)
{
    const ProgramRun r = client.run(place.path(),
                                    {
                                        QStringLiteral("login 管理部 李四 li-Pass1"),
                                        QStringLiteral("command 51"),
                                        QStringLiteral("quote-add 华星贸易 办公设备年度报价 激光打印机 2 600"),
                                        QStringLiteral("quote-find 年度' or '1'='1"),
                                        QStringLiteral("quote-find 年度"),
                                        QStringLiteral("quote-review"),
                                        QStringLiteral("quote-convert contract"),
                                        QStringLiteral("quote-convert sale"),
                                        QStringLiteral("command 35"),
                                        QStringLiteral("stock-limit"),
                                        QStringLiteral("quit"),
                                    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();

    // The quotation as saved and reviewed, made out to his customer in his
    // warehouse, with its one line.
    const QString quote = single(QStringLiteral("select Quote_SerialNO from Quote"));
    ASSERT_FALSE(quote.isEmpty()) << r.log.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select Quote_CustID, Quote_Customer, Quote_Title, Quote_Money, Quote_Type, "
                                    "Quote_Review, Quote_ReviewUserName, Quote_Maker, Product_Storage_ID from Quote")),
              QStringList{QStringLiteral("C-LI/华星贸易/办公设备年度报价/1200/0/1/李四/李四/W-MAIN")});
    EXPECT_EQ(rowsOf(QStringLiteral("select Product_ID, Product_Num, Product_Price, Product_Total from Quote_Detail")),
              QStringList{QStringLiteral("P-PRN/2/600/1200")});
    // The contract and the sale order name the quotation and its party; the
    // order carries its line. A quotation moves no stock.
    const QString contract = single(QStringLiteral("select Contract_SerialNO from Contract where Quote_Order_ID = '%1' "
                                                   "and Cust_ID = 'C-LI' and Contract_SType = 0")
                                        .arg(quote));
    const QString sale = single(
        QStringLiteral("select Sale_Order_SerialNO from Sale_Order where Quote_Order_ID = '%1' and Cust_ID = 'C-LI'")
            .arg(quote));
    EXPECT_FALSE(contract.isEmpty());
    EXPECT_FALSE(sale.isEmpty());
    EXPECT_EQ(rowsOf(QStringLiteral("select Product_ID, Product_Num from Sale_Order_Detail")),
              QStringList{QStringLiteral("P-PRN/2")});
    EXPECT_EQ(rowsOf(QStringLiteral("select Product_Num_Amount from Product_Num")), QStringList{QStringLiteral("5")});

    const QStringList lines = ScriptedClientRun::scriptLines(r);
    EXPECT_EQ(lines.join(u'\n').toStdString(),
              (QStringList{
                   QStringLiteral("script: login ok"),
                   QStringLiteral("script: command 51 -> window TQuoteManagerForm"),
                   QStringLiteral("script: quote-add ok ") + quote,
                   QStringLiteral("script: quote-find -> 0 rows"),
                   QStringLiteral("script: quote-find -> 1 rows"),
                   QStringLiteral("script: quote-review ok"),
                   QStringLiteral("script: quote-convert ok ") + contract,
                   QStringLiteral("script: quote-convert ok ") + sale,
                   QStringLiteral("script: command 35 -> window TProductManagerForm"),
                   QStringLiteral("script: stock-limit -> 1 rows"),
                   QStringLiteral("script: quit"),
               })
                  .join(u'\n')
                  .toStdString())
        << r.log.toStdString();
}

// A supplier's quotation of his, reviewed and turned into a purchase order:
// the order is the supplier's, names the quotation and carries its line; it
// moves no stock until it is reviewed itself.
TEST_P(QuoteScenarioRun, ASupplierQuotationBecomesAPurchaseOrderWithItsLines)
{
    kzInsertRow(db(), QStringLiteral("Provide"),
                {{QStringLiteral("Provide_ID"), QStringLiteral("P-HX")},
                 {QStringLiteral("Provide_Name"), QStringLiteral("宏兴电子")},
                 {QStringLiteral("User_ID"), QStringLiteral("U-LI")}});
    kzInsertRow(db(), QStringLiteral("Quote"),
                {{QStringLiteral("Quote_ID"), QStringLiteral("Q-HX")},
                 {QStringLiteral("Quote_SerialNO"), QStringLiteral("BJ-HX-01")},
                 {QStringLiteral("Quote_Date"), QDateTime(QDate::currentDate(), QTime())},
                 {QStringLiteral("Quote_Title"), QStringLiteral("打印机采购报价")},
                 {QStringLiteral("Quote_Type"), 1},
                 {QStringLiteral("Quote_CustID"), QStringLiteral("P-HX")},
                 {QStringLiteral("Quote_Customer"), QStringLiteral("宏兴电子")},
                 {QStringLiteral("Quote_Money"), QVariant::fromValue(money(3800))},
                 {QStringLiteral("Quote_UserName"), QStringLiteral("李四")},
                 {QStringLiteral("Quote_Review"), 0},
                 {QStringLiteral("Product_Storage_ID"), QStringLiteral("W-MAIN")}});
    kzInsertRow(db(), QStringLiteral("Quote_Detail"),
                {{QStringLiteral("Quote_Detail_ID"), QStringLiteral("QD-HX")},
                 {QStringLiteral("Quote_ID"), QStringLiteral("Q-HX")},
                 {QStringLiteral("Product_ID"), QStringLiteral("P-PRN")},
                 {QStringLiteral("Product_Name"), QStringLiteral("激光打印机")},
                 {QStringLiteral("Product_Price"), QVariant::fromValue(money(380))},
                 {QStringLiteral("Product_Agio"), QVariant::fromValue(money(100))},
                 {QStringLiteral("Product_Num"), 10},
                 {QStringLiteral("Product_Total"), QVariant::fromValue(money(3800))}});
    const ProgramRun r = client.run(place.path(),
                                    {
                                        QStringLiteral("login 管理部 李四 li-Pass1"),
                                        QStringLiteral("command 51"),
                                        QStringLiteral("quote-kind supplier"),
                                        QStringLiteral("quote-find 打印机采购"),
                                        QStringLiteral("quote-review"),
                                        QStringLiteral("quote-convert sale"),
                                        QStringLiteral("quit"),
                                    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();

    const QString order = single(QStringLiteral("select Stock_SerialNO from Stock where Quote_Order_ID = 'BJ-HX-01' "
                                                "and Provide_ID = 'P-HX'"));
    ASSERT_FALSE(order.isEmpty()) << r.log.toStdString();
    EXPECT_EQ(rowsOf(QStringLiteral("select Provide_Name, Stock_Money, Stock_PayMoney, Stock_Review, Stock_UserName, "
                                    "Product_Storage_ID from Stock")),
              QStringList{QStringLiteral("宏兴电子/3800/0/0/李四/W-MAIN")});
    EXPECT_EQ(rowsOf(QStringLiteral("select Product_ID, Product_Num, Product_Price, Product_Total from Stock_Detail")),
              QStringList{QStringLiteral("P-PRN/10/380/3800")});
    EXPECT_EQ(rowsOf(QStringLiteral("select Product_Num_Amount from Product_Num")), QStringList{QStringLiteral("5")});
    EXPECT_EQ(ScriptedClientRun::scriptLines(r).join(u'\n').toStdString(),
              (QStringList{
                   QStringLiteral("script: login ok"),
                   QStringLiteral("script: command 51 -> window TQuoteManagerForm"),
                   QStringLiteral("script: quote-kind ok"),
                   QStringLiteral("script: quote-find -> 1 rows"),
                   QStringLiteral("script: quote-review ok"),
                   QStringLiteral("script: quote-convert ok ") + order,
                   QStringLiteral("script: quit"),
               })
                  .join(u'\n')
                  .toStdString())
        << r.log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Places, QuoteScenarioRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
