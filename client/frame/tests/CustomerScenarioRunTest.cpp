#include <QRegularExpression>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "TestRows.h"
#include "common/schema/KzSchema.h"

// A customer's life as users meet it in the built KzClient: the system user
// adds a customer through the customer dialog, gives it a contact and an
// activity and shares it with 李四, who finds it by keyword while 王五 does
// not; after a restart the customer is found again with its contact and
// activity and deleted, and the database holds none of its rows, while a
// customer with a reviewed sale order is refused and keeps all of its own.
// On the embedded default and against an application server on PostgreSQL
// over TCP.
namespace {

const QString kDepartment = QStringLiteral("5E0C1A47-2B8D-4F3A-9C61-7D2E4B9F0A13"); // 管理部 of the seeds
const QString kBystander = QStringLiteral("C-OTHER");

class CustomerScenarioRun : public PlaceProgramRun
{
protected:
    void seed() override
    {
        // A group with the system group's rights but no view of others'
        // customers: its users see their own and those shared with them.
        kzInsertGroupLikeSystem(db(), QStringLiteral("G-SALES"), QStringLiteral("销售组"));
        user(QStringLiteral("U-LI"), QStringLiteral("李四"), QStringLiteral("li-Pass1"));
        user(QStringLiteral("U-WANG"), QStringLiteral("王五"), QStringLiteral("wang-Pass1"));
        // Another customer of the same owner with a contact and a reviewed
        // sale order: its deletion is refused, and it keeps its rows.
        customer(kBystander, QStringLiteral("远东机械"));
        db().exec(QStringLiteral("insert into Contact (Contact_ID, Cust_ID, Contact_Name) values ('K-OTHER', %1, %2)")
                      .arg(db().p(1), db().p(2)),
                  {kBystander, QStringLiteral("赵六")});
        db().exec(QStringLiteral("insert into Sale_Order (Sale_Order_ID, Cust_ID, Sale_Order_Review) values "
                                 "('S-OTHER', %1, 1)")
                      .arg(db().p(1)),
                  {kBystander});
    }

    // A user of the seeds' department in the sales group.
    void user(const QString &id, const QString &name, const QString &password)
    {
        kzInsertUser(db(), id, name, kDepartment);
        kzInsertLogin(db(), id, QStringLiteral("G-SALES"), password);
    }
    void customer(const QString &id, const QString &name)
    {
        db().exec(QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name) values (%1, %2, %3)")
                      .arg(db().p(1), db().p(2), db().p(3)),
                  {id, QString(kzSystemUserId), name});
    }
    // Rows in each table that holds a customer's records, of the customers
    // the condition on Cust_ID picks.
    QStringList rowsWhere(const QString &custCondition, const QVariantList &binds = {})
    {
        QStringList found;
        for (const char *table : {"Customers", "Contact", "Cust_User_List", "Cust_Active", "Cust_Active_List"}) {
            const qint64 n = db().count(
                QStringLiteral("select count(*) from %1 where Cust_ID %2").arg(QLatin1String(table), custCondition),
                binds);
            if (n > 0)
                found << QStringLiteral("%1: %2").arg(QLatin1String(table)).arg(n);
        }
        return found;
    }
    // The steps' lines, the new customer's number replaced by "N".
    static QStringList linesOf(const ProgramRun &r)
    {
        QStringList lines = ScriptedClientRun::scriptLines(r);
        static const QRegularExpression added(QStringLiteral("^script: customer-add ok \\S+$"));
        for (QString &line : lines)
            if (added.match(line).hasMatch())
                line = QStringLiteral("script: customer-add ok N");
        return lines;
    }
};

const QString kAdminLogin = QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword);

TEST_P(CustomerScenarioRun, AddShareRestartFindAndDeleteLeaveNoRow)
{
    const QString picture = client.file(QStringLiteral("customer-contact.png"));
    const QString activityPicture = client.file(QStringLiteral("customer-activity.png"));
    const QStringList firstSteps{
        kAdminLogin,
        QStringLiteral("command 29"),
        QStringLiteral("customer-add 远东机械"),
        QStringLiteral("customer-add 华星贸易"),
        QStringLiteral("contact-add 张'三"),
        QStringLiteral("contact-add 张'三"),
        QStringLiteral("grab ") + picture,
        QStringLiteral("activity-add 首次拜访"),
        QStringLiteral("grab ") + activityPicture,
        QStringLiteral("customer-share 没有这人"),
        QStringLiteral("customer-share 李四"),
        QStringLiteral("command 16"),
        QStringLiteral("login 管理部 李四 li-Pass1"),
        QStringLiteral("command 29"),
        QStringLiteral("keyword 华星"),
        QStringLiteral("command 16"),
        QStringLiteral("login 管理部 王五 wang-Pass1"),
        QStringLiteral("command 29"),
        QStringLiteral("keyword 华星"),
        QStringLiteral("quit"),
    };
    const QStringList firstExpected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 29 -> window TCustomerManagerForm"),
        // The dialog's check refuses a name in use; the dialog closes.
        QStringLiteral("script: customer-add failed: 该客户名称已经存在！"),
        QStringLiteral("script: customer-add ok N"),
        QStringLiteral("script: contact-add ok"),
        // The dialog's check refuses the same name twice; the dialog closes.
        QStringLiteral("script: contact-add failed: 该联系人已经存在！"),
        QStringLiteral("script: grab ") + picture,
        QStringLiteral("script: activity-add ok"),
        QStringLiteral("script: grab ") + activityPicture,
        QStringLiteral("script: customer-share failed: no user 没有这人"),
        QStringLiteral("script: customer-share ok"),
        QStringLiteral("script: command 16 -> dialog TLoginForm"),
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 29 -> window TCustomerManagerForm"),
        QStringLiteral("script: keyword -> 1 rows"), // shared with 李四
        QStringLiteral("script: command 16 -> dialog TLoginForm"),
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 29 -> window TCustomerManagerForm"),
        QStringLiteral("script: keyword -> 0 rows"), // not with 王五
        QStringLiteral("script: quit"),
    };
    ProgramRun r = client.run(place.path(), firstSteps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(linesOf(r), firstExpected) << r.log.toStdString();
    const QString added = QStringLiteral("in (select Cust_ID from Customers where Cust_Name = %1)").arg(db().p(1));
    EXPECT_EQ(
        rowsWhere(added, {QStringLiteral("华星贸易")}),
        (QStringList{QStringLiteral("Customers: 1"), QStringLiteral("Contact: 1"), QStringLiteral("Cust_User_List: 1"),
                     QStringLiteral("Cust_Active: 1"), QStringLiteral("Cust_Active_List: 1")}));

    const QStringList secondSteps{
        kAdminLogin,
        QStringLiteral("command 29"),
        QStringLiteral("keyword 华星"),
        QStringLiteral("tab 联系人"),
        QStringLiteral("tab 活动信息"),
        QStringLiteral("tab 没有这页"),
        QStringLiteral("customer-delete"),
        QStringLiteral("keyword 华星"),
        QStringLiteral("customer-delete"),
        QStringLiteral("keyword 远东"),
        QStringLiteral("customer-delete"),
        QStringLiteral("quit"),
    };
    const QStringList secondExpected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 29 -> window TCustomerManagerForm"),
        QStringLiteral("script: keyword -> 1 rows"),
        QStringLiteral("script: tab -> 1 rows"),
        QStringLiteral("script: tab -> 1 rows"),
        QStringLiteral("script: tab failed: no tab 没有这页"),
        QStringLiteral("script: customer-delete ok"),
        QStringLiteral("script: keyword -> 0 rows"),
        QStringLiteral("script: customer-delete failed: no current customer"),
        QStringLiteral("script: keyword -> 1 rows"),
        QStringLiteral("script: customer-delete failed: 该客户有已审核的销售单或退货单，不能删除！"),
        QStringLiteral("script: quit"),
    };
    r = client.run(place.path(), secondSteps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(linesOf(r), secondExpected) << r.log.toStdString();
    // Nothing is left but the other customer's rows, all of them.
    EXPECT_EQ(rowsWhere(QStringLiteral("<> %1").arg(db().p(1)), {kBystander}), QStringList());
    EXPECT_EQ(rowsWhere(QStringLiteral("= %1").arg(db().p(1)), {kBystander}),
              (QStringList{QStringLiteral("Customers: 1"), QStringLiteral("Contact: 1")}));
}

INSTANTIATE_TEST_SUITE_P(Places, CustomerScenarioRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
