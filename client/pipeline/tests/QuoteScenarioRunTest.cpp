#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "ScriptedClientRun.h"
#include "StockTestSupport.h"
#include "common/engine/PasswordHash.h"
#include "common/schema/KzSchema.h"

// Quotations as a sales user meets them in the built KzClient: he finds his
// customer's quotation by a word of its subject (a keyword with a quote finds
// nothing), reviews it and turns it into a contract and a sale order. On the
// embedded default and against an application server on PostgreSQL over TCP.
namespace {

const QString kDepartment = QStringLiteral("5E0C1A47-2B8D-4F3A-9C61-7D2E4B9F0A13"); // 管理部 of the seeds

class QuoteScenarioRun : public ::testing::TestWithParam<ProgramPlace>
{
protected:
    void SetUp() override
    {
        if (!place.open(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        // A sales group with the system group's rights and its new user.
        db().exec(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name, Right_Module_IsSystem) "
                                 "values ('G-SALES', '销售组', 0)"));
        db().exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                                 "Right_Group_RightType) select 'G-' || Right_Class_ID, 'G-SALES', Right_Class_ID, "
                                 "Right_Group_RightType from Right_Group where Right_Module_ID = %1")
                      .arg(db().p(1)),
                  {QString(kzSystemGroupId)});
        db().exec(QStringLiteral("insert into Users (User_ID, User_Name, Department) values ('U-LI', %1, %2)")
                      .arg(db().p(1), db().p(2)),
                  {QStringLiteral("李四"), kDepartment});
        db().exec(QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, User_ID, Right_Module_ID, "
                                 "Right_UserRight_PassWord, Right_UserRight_IsForbid) values ('R-LI', 'U-LI', "
                                 "'G-SALES', %1, 0)")
                      .arg(db().p(1)),
                  {kzHashPassword(QStringLiteral("li-Pass1"))});
        db().exec(QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name) values ('C-LI', 'U-LI', %1)")
                      .arg(db().p(1)),
                  {QStringLiteral("华星贸易")});
        // His quotation of this month (any date: the find runs over the
        // window's period, so it is dated today by the server's clock).
        db().exec(QStringLiteral("insert into Quote (Quote_ID, Quote_SerialNO, Quote_Date, Quote_Title, Quote_Type, "
                                 "Quote_CustID, Quote_Customer, Quote_Contact, Quote_Money, Quote_Review, "
                                 "Quote_UserName) values ('Q-LI', 'BJ-0001', %1, %2, 0, 'C-LI', %3, %4, 1200, 0, %5)")
                      .arg(db().p(1), db().p(2), db().p(3), db().p(4), db().p(5)),
                  {QDateTime(QDate::currentDate(), QTime()), QStringLiteral("办公设备年度报价"),
                   QStringLiteral("华星贸易"), QStringLiteral("王经理"), QStringLiteral("李四")});
        // Its one line, of a product kept in the quotation's warehouse.
        addStorage(db(), QStringLiteral("W-MAIN"), QStringLiteral("主仓库"));
        addProduct(db(), QStringLiteral("P-PRN"), QStringLiteral("激光打印机"), money("400"));
        addStock(db(), QStringLiteral("N-PRN"), QStringLiteral("P-PRN"), QStringLiteral("W-MAIN"), money("5"));
        db().exec(QStringLiteral("update Quote set Product_Storage_ID = 'W-MAIN' where Quote_ID = 'Q-LI'"));
        db().exec(QStringLiteral("insert into Quote_Detail (Quote_Detail_ID, Quote_ID, Product_ID, Product_Name, "
                                 "Product_Price, Product_Agio, Product_Num, Product_Total) values ('L-LI', 'Q-LI', "
                                 "'P-PRN', %1, 600, 100, 2, 1200)")
                      .arg(db().p(1)),
                  {QStringLiteral("激光打印机")});
    }

    TestMainDb &db() { return place.db(); }

    ProgramPlaceFolder place;
    ScriptedClientRun client;
};

TEST_P(QuoteScenarioRun, FindReviewAndTurnIntoAContractAndASaleOrder)
{
    const QStringList steps{
        QStringLiteral("login 管理部 李四 li-Pass1"),
        QStringLiteral("command 51"),
        QStringLiteral("quote-find 年度' or '1'='1"),
        QStringLiteral("quote-find 年度"),
        QStringLiteral("quote-review"),
        QStringLiteral("quote-convert contract"),
        QStringLiteral("quote-convert sale"),
        QStringLiteral("quit"),
    };
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 51 -> window TQuoteManagerForm"),
        QStringLiteral("script: quote-find -> 0 rows"),
        QStringLiteral("script: quote-find -> 1 rows"),
        QStringLiteral("script: quote-review ok"),
        QStringLiteral("script: quote-convert ok 00000001"),
        QStringLiteral("script: quote-convert ok SALE"),
        QStringLiteral("script: quit"),
    };
    const ProgramRun r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    // The sale order's number, as its own numbering gave it.
    const KzDataPacket sale = queryDb(db(),
                                      QStringLiteral("select Sale_Order_SerialNO from Sale_Order where "
                                                     "Quote_Order_ID = 'BJ-0001' and Cust_ID = 'C-LI'"));
    ASSERT_EQ(sale.rows.size(), 1) << r.log.toStdString();
    QStringList lines = ScriptedClientRun::scriptLines(r);
    const QString saleLine = QStringLiteral("script: quote-convert ok ") + sale.rows.value(0).value(0).toString();
    const qsizetype last = lines.lastIndexOf(saleLine);
    if (last >= 0)
        lines[last] = QStringLiteral("script: quote-convert ok SALE");
    EXPECT_EQ(lines.join(u'\n').toStdString(), expected.join(u'\n').toStdString()) << r.log.toStdString();
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Sale_Order_Detail where Product_ID = 'P-PRN' and "
                                        "Product_Num = 2")),
              1);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Quote where Quote_ID = 'Q-LI' and Quote_Review = 1 and "
                                        "Quote_ReviewUserName = %1")
                             .arg(db().p(1)),
                         {QStringLiteral("李四")}),
              1);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Contract where Quote_Order_ID = 'BJ-0001' and "
                                        "Cust_ID = 'C-LI' and Contract_Contact_Name = %1 and Contract_SType = 0")
                             .arg(db().p(1)),
                         {QStringLiteral("王经理")}),
              1);
}

INSTANTIATE_TEST_SUITE_P(Places, QuoteScenarioRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
