/*
 * Plays one salesman's working day as a single script and checks it against the database and the
 * log. seed() gives him a group with full bits on a short list of classes, a warehouse with stock,
 * and a stranger's customer he must not see. The test runs the script in each place and reads the
 * numbers of the new documents back through single(). From these it builds the expected script
 * lines and compares them one by one as prefixes.
 */
#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "StockTestSupport.h"
#include "TestRows.h"

// A sales user whose group holds only the rights of his daily work, and whose
// data scope is his own records, in the built KzClient: he adds a customer,
// looks at a product and its stock, makes a quotation, reviews it, turns it
// into a sale order and reviews that, then searches his customers and opens
// the analysis. Against an application server over TCP every one of these
// calls passes the server's right and scope checks, as it does on the
// embedded default; where his rights end the client hides the command, and
// the server has nothing to refuse.
namespace {

// The classes the group holds, with every bit of each.
const QStringList kSalesClasses{
    QStringLiteral("rcCustomers"),        QStringLiteral("rcCustomersBase"),   QStringLiteral("rcCustomersDetail"),
    QStringLiteral("rcCustomersFinance"), QStringLiteral("rcCustomersDemand"), QStringLiteral("rcCustomersCustom"),
    QStringLiteral("rcContact"),          QStringLiteral("rcContactBase"),     QStringLiteral("rcContactDetail"),
    QStringLiteral("rcActive"),           QStringLiteral("rcActived"),         QStringLiteral("rcCustomerSales"),
    QStringLiteral("rcCustomerQuote"),    QStringLiteral("rcQuote"),           QStringLiteral("rcQuoteReview"),
    QStringLiteral("rcSalesManager"),     QStringLiteral("rcSalesReview"),     QStringLiteral("rcGoodsView"),
    QStringLiteral("rcSearch"),           QStringLiteral("rcCustomerAnalyse"), QStringLiteral("rcContract"),
};

// One fixture serves both places. The names in the script, such as the user, the password and the
// product, are the ones seeded here.
class LimitedUserScenarioRun : public PlaceProgramRun
{
protected:
    // The order matters for the rights: first every class gets a row with no bits, then the
    // classes of his work are raised. The user and the warehouse come before the rows that refer
    // to them.
    void seed() override
    {
        kzInsertRow(db(), QStringLiteral("Right_Module"),
                    {{QStringLiteral("Right_Module_ID"), QStringLiteral("G-SALES")},
                     {QStringLiteral("Right_Module_Name"), QStringLiteral("销售组")},
                     {QStringLiteral("Right_Module_IsSystem"), 0}});
        // A row for every class, as the rights window keeps them; the bits only
        // on the classes of his work.
        db().exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                                 "Right_Group_RightType) select %1 || Right_Class_ID, 'G-SALES', Right_Class_ID, 0 "
                                 "from Right_Class")
                      .arg(db().p(1)),
                  {QStringLiteral("RG-")});
        // 63 is 1 + 2 + 4 + 8 + 16 + 32, all six low bits. The update finds its row by the class's
        // name and can only change rows that exist, so it must follow the insert above. A class
        // outside the list stays at 0.
        for (const QString &name : kSalesClasses)
            db().exec(QStringLiteral("update Right_Group set Right_Group_RightType = 63 where Right_Module_ID = "
                                     "'G-SALES' and Right_Class_ID = (select Right_Class_ID from Right_Class where "
                                     "Right_Class_Name = %1)")
                          .arg(db().p(1)),
                      {name});
        kzInsertUser(db(), QStringLiteral("U-LI"), QStringLiteral("李四"), kDepartment);
        // The script logs in with this same password text, so the two must be changed together.
        kzInsertLogin(db(), QStringLiteral("U-LI"), QStringLiteral("G-SALES"), QStringLiteral("li-Pass1"));
        addStorage(db(), QStringLiteral("W-MAIN"), QStringLiteral("主仓库"));
        // This row links him to the main warehouse, where the product's stock is put below.
        kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                    {{QStringLiteral("Product_Storage_Right_ID"), QStringLiteral("R-LI-MAIN")},
                     {QStringLiteral("User_ID"), QStringLiteral("U-LI")},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("W-MAIN")}});
        addProduct(db(), QStringLiteral("P-PRN"), QStringLiteral("激光打印机"), money("400"));
        // Five pieces cover the two that he quotes and then sells.
        addStock(db(), QStringLiteral("N-PRN"), QStringLiteral("P-PRN"), QStringLiteral("W-MAIN"), money(5));
        // Someone else's customer, outside his scope.
        kzInsertRow(db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), QStringLiteral("C-ADMIN")},
                     {QStringLiteral("Cust_Name"), QStringLiteral("远方集团")},
                     {QStringLiteral("User_ID"), QString(kzSystemUserId)}});
    }

    // Returns the first column of the only row, and an empty text when there is no row or more
    // than one. A value that is not empty therefore also proves that the script left exactly one
    // such document. A null column reads as empty too.
    QString single(const QString &sql)
    {
        const KzDataPacket rows = queryDb(db(), sql);
        return rows.rows.size() == 1 ? rows.rows.first()[0].toString() : QString();
    }
};

// The quotation is reviewed before it is converted, and the sale order made from it is the one
// doc-review works on after command 36 has opened the sales window.
TEST_P(LimitedUserScenarioRun, DoesHisDailyWorkWithoutARefusal)
{
    // The two keyword searches show his scope: the first finds the customer he has just added, the
    // second names the customer owned by the system user and must find none. Commands 11 and 55
    // are the ones expected to be hidden from him.
    const ProgramRun r = client.run(place.path(),
                                    {
                                        QStringLiteral("login 管理部 李四 li-Pass1"),
                                        QStringLiteral("command 29"),
                                        QStringLiteral("customer-add 华星贸易"),
                                        QStringLiteral("keyword 贸易"),
                                        QStringLiteral("keyword 远方"),
                                        QStringLiteral("command 35"),
                                        QStringLiteral("product-find 打印机"),
                                        QStringLiteral("command 51"),
                                        QStringLiteral("quote-add 华星贸易 年度报价 激光打印机 2 600"),
                                        QStringLiteral("quote-review"),
                                        QStringLiteral("quote-convert sale"),
                                        QStringLiteral("command 36"),
                                        QStringLiteral("doc-review"),
                                        QStringLiteral("command 1"),
                                        QStringLiteral("search"),
                                        QStringLiteral("command 6"),
                                        QStringLiteral("command 11"),
                                        QStringLiteral("command 55"),
                                        QStringLiteral("idle 500"),
                                        QStringLiteral("quit"),
                                    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    // The refusal text must not occur anywhere in the log, which also catches a refused call that
    // left the script lines unchanged.
    EXPECT_FALSE(r.log.contains(QStringLiteral("没有执行此操作的权限"))) << r.log.toStdString();

    // The numbers are given during the run, so they are read from the database and not written
    // into the expected lines.
    const QString quote = single(QStringLiteral("select Quote_SerialNO from Quote"));
    const QString sale = single(QStringLiteral("select Sale_Order_SerialNO from Sale_Order"));
    // An empty number would leave only "script: quote-add ok " as the expected prefix, and any
    // number would then match it. The test stops here instead.
    ASSERT_FALSE(quote.isEmpty()) << r.log.toStdString();
    ASSERT_FALSE(sale.isEmpty()) << r.log.toStdString();
    // Both documents were reviewed in his name.
    EXPECT_EQ(single(QStringLiteral("select Quote_ReviewUserName from Quote")), QStringLiteral("李四"));
    // The review stores the user's name, not his key U-LI.
    EXPECT_EQ(single(QStringLiteral("select Sale_Order_ReviewUserName from Sale_Order")), QStringLiteral("李四"));

    const QStringList lines = ScriptedClientRun::scriptLines(r);
    // The customer's number is looked up by the name the script gave, because the stranger's
    // customer is in the same table.
    const QString customer = single(QStringLiteral("select Cust_SerialNO from Customers where Cust_Name = '华星贸易'"));
    // One entry for each command, in the script's order. A command added to the script needs its
    // line here as well.
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 29 -> window TCustomerManagerForm"),
        QStringLiteral("script: customer-add ok ") + customer,
        QStringLiteral("script: keyword -> 1 rows"),
        QStringLiteral("script: keyword -> 0 rows"),
        QStringLiteral("script: command 35 -> window TProductManagerForm"),
        QStringLiteral("script: product-find -> 1 rows"),
        QStringLiteral("script: command 51 -> window TQuoteManagerForm"),
        QStringLiteral("script: quote-add ok ") + quote,
        QStringLiteral("script: quote-review ok"),
        QStringLiteral("script: quote-convert ok ") + sale,
        QStringLiteral("script: command 36 -> window TSalesManagerForm"),
        QStringLiteral("script: doc-review ok"),
        QStringLiteral("script: command 1 -> window TSearchCenterForm"),
        QStringLiteral("script: search -> 1 rows"),
        QStringLiteral("script: command 6 -> window TAnalyseForm"),
        QStringLiteral("script: command 11 -> hidden"),
        QStringLiteral("script: command 55 -> hidden"),
        QStringLiteral("script: idle -> 0 messages, longest pause"),
        QStringLiteral("script: quit"),
    };
    // The sizes must agree before the loop, which uses the index of one list to read the other.
    ASSERT_EQ(lines.size(), expected.size()) << r.log.toStdString();
    // Only the beginning of each line is compared, because some lines end in something the test
    // does not fix: the idle line, for one, goes on after "longest pause".
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(expected[i])) << lines[i].toStdString() << "\n" << r.log.toStdString();
}

// The names from programPlaceName tell in which place a run failed.
INSTANTIATE_TEST_SUITE_P(Places, LimitedUserScenarioRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
