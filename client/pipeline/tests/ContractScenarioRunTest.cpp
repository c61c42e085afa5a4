#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "common/engine/PasswordHash.h"
#include "common/schema/KzSchema.h"

// Contracts as a new user meets them in the built KzClient: he adds one for
// his customer (it gets the first number), reviews it, and its delete is
// refused; on an older contract of his he deletes an unreviewed sale order.
// Then he adds a market campaign with an activity for that customer, a
// second campaign of the same name is refused, and he deletes the first.
// On the embedded default and against an application server on PostgreSQL
// over TCP.
namespace {

class ContractScenarioRun : public PlaceProgramRun
{
protected:
    void seed() override
    {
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
        // An older contract of his with two orders: one unreviewed, one reviewed.
        db().exec(QStringLiteral("insert into Contract (Contract_ID, Contract_SerialNO, Contract_Name, Cust_ID, "
                                 "Contract_Cust_Name, Contract_Reviewed, Contract_SType) values ('K-OLD', 'HT-OLD', "
                                 "%1, 'C-LI', %2, %3, 0)")
                      .arg(db().p(1), db().p(2), db().p(3)),
                  {QStringLiteral("旧合同"), QStringLiteral("华星贸易"), 0});
        for (const char *order : {"XS-1", "XS-2"}) {
            const QString id = QString::fromLatin1(order);
            db().exec(QStringLiteral("insert into Sale_Order (Sale_Order_ID, Sale_Order_SerialNO, Cust_ID, "
                                     "Sale_Order_Review) values (%1, %1, 'C-LI', %2)")
                          .arg(db().p(1), db().p(2)),
                      {id, id == QLatin1String("XS-2") ? 1 : 0});
            db().exec(QStringLiteral("insert into Contract_SalesList (Contract_SalesList_ID, Contract_ID, "
                                     "Sale_Order_ID) values (%1, 'K-OLD', %2)")
                          .arg(db().p(1), db().p(2)),
                      {QStringLiteral("L-") + id, id});
        }
    }
};

TEST_P(ContractScenarioRun, AddReviewRefusedDeleteAndASaleOrderDeleted)
{
    const QStringList steps{
        QStringLiteral("login 管理部 李四 li-Pass1"),
        QStringLiteral("command 38"),
        QStringLiteral("contract-add 华星贸易 年度'供货 50%"),
        QStringLiteral("contract-review"),
        QStringLiteral("contract-delete"),
        QStringLiteral("contract-find HT-OLD"),
        QStringLiteral("contract-sale-delete XS-1"),
        QStringLiteral("contract-find %"),
        QStringLiteral("command 4"),
        QStringLiteral("campaign-add 新品'推广 50%"),
        QStringLiteral("campaign-activity-add 华星贸易 上门拜访"),
        QStringLiteral("campaign-add 新品'推广 50%"),
        QStringLiteral("campaign-delete"),
        QStringLiteral("quit"),
    };
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 38 -> window TContractManagerForm"),
        // The fresh database's contract prefix.
        QStringLiteral("script: contract-add ok HT00000001"),
        QStringLiteral("script: contract-review ok"),
        QStringLiteral("script: contract-delete failed: the command Menu_DeleteContract is disabled"),
        QStringLiteral("script: contract-find -> 1 rows"),
        QStringLiteral("script: contract-sale-delete ok"),
        QStringLiteral("script: contract-find -> 2 rows"),
        QStringLiteral("script: command 4 -> window TMarketManagerForm"),
        QStringLiteral("script: campaign-add ok"),
        QStringLiteral("script: campaign-activity-add ok"),
        QStringLiteral("script: campaign-add failed: 该名称已存在！"),
        QStringLiteral("script: campaign-delete ok"),
        QStringLiteral("script: quit"),
    };
    const ProgramRun r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(ScriptedClientRun::scriptLines(r), expected) << r.log.toStdString();
    const QString yes = QStringLiteral("1");
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Contract where Contract_SerialNO = 'HT00000001' and "
                                        "Contract_Reviewed = %1 and Contract_ReviewUserName = %2 and Cust_ID = 'C-LI'")
                             .arg(yes, db().p(1)),
                         {QStringLiteral("李四")}),
              1);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Sale_Order where Sale_Order_ID = 'XS-1'")), 0);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Contract_SalesList where Sale_Order_ID = 'XS-1'")), 0);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Sale_Order where Sale_Order_ID = 'XS-2'")), 1);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Contract where Contract_ID = 'K-OLD'")), 1);
    // The campaign went with its activity and the activity's customer link;
    // the customer keeps the last-contact stamp the activity gave him.
    for (const char *table : {"Market_Active", "Market_Active_List", "Cust_Active", "Cust_Active_List"})
        EXPECT_EQ(db().count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0) << table;
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Customers where Cust_ID = 'C-LI' and "
                                        "Cust_LastTime is not null")),
              1);
}

INSTANTIATE_TEST_SUITE_P(Places, ContractScenarioRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
