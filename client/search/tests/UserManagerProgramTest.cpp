// The whole program, scripted: the performance report of a week for two
// salespeople, on the embedded default and over TCP.
#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "TestRows.h"
#include "common/schema/KzSchema.h"

// Runs the whole program from a script and checks the lines it logs, once with the embedded
// database and once through a server over TCP. The test first inserts two salespeople's
// activities, customers, orders and one collection, then hands client.run the place's path and the
// steps. ScriptedClientRun::scriptLines picks the script's lines out of the run, and these are
// compared by position, so a step that logs more or fewer lines shifts those after it.
class UserManagerProgramRun : public PlaceProgramRun
{
};

TEST_P(UserManagerProgramRun, TheWeeksFiguresOfTwoSalespeople)
{
    const QString admin = QString(kzSystemUserId);
    kzInsertUser(place.db(), QStringLiteral("U-B"), QStringLiteral("李四"), QString());
    // Puts 李四 within the query scope of the system group, so the report has a second row beside
    // admin.
    insert("Right_QueryRight",
           {v("Right_QueryRight_ID", "Q-B"), v("User_ID", "U-B"), v("Right_Module_ID", QString(kzSystemGroupId))});
    insert("Cust_Active",
           {v("Cust_Active_ID", "A1"), v("User_ID", admin), v("Cust_Active_Start", "2010-03-09 09:00:00")});
    insert("Cust_Active",
           {v("Cust_Active_ID", "A2"), v("User_ID", admin), v("Cust_Active_Start", "2010-03-14 22:00:00")});
    // Monday 15 March is the day after the range, so admin's activities stay at 2.
    insert("Cust_Active",
           {v("Cust_Active_ID", "A3"), v("User_ID", admin), v("Cust_Active_Start", "2010-03-15 09:00:00")});
    insert(
        "Customers",
        {v("Cust_ID", "C1"), v("User_ID", admin), v("Cust_Name", "客户一"), v("Cust_RegTime", "2010-03-09 00:00:00")});
    insert(
        "Customers",
        {v("Cust_ID", "C2"), v("User_ID", "U-B"), v("Cust_Name", "客户二"), v("Cust_RegTime", "2010-03-12 00:00:00")});
    insert("Sale_Order",
           {v("Sale_Order_ID", "O1"), v("Sale_Order_SerialNO", "SO-1"), v("Cust_ID", "C1"), v("User_Name", "admin"),
            v("Sale_Order_Review", 1), v("Sale_Order_Money", 300.0), v("Sale_Order_Date", "2010-03-09 00:00:00")});
    insert("Sale_Order",
           {v("Sale_Order_ID", "O2"), v("Sale_Order_SerialNO", "SO-2"), v("Cust_ID", "C2"), v("User_Name", "李四"),
            v("Sale_Order_Review", 1), v("Sale_Order_Money", 200.0), v("Sale_Order_Date", "2010-03-12 00:00:00")});
    insert("Sale_Prior_Gathering", {v("Sale_Prior_Gathering_ID", "G1"), v("Sale_Prior_Gathering_Company_ID", "C1")});
    insert("Sale_Prior_Gathering_In",
           {v("Sale_Prior_Gathering_In_ID", "I1"), v("Sale_Prior_Gathering_ID", "G1"),
            v("Sale_Prior_Gathering_In_OrderID", "SO-1"), v("Sale_Prior_Gathering_In_Money", 100.0)});
    // The second perf-run has an unreadable end date on purpose: it must fail with a message while
    // the script goes on to quit.
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword),
        QStringLiteral("command 39"),
        QStringLiteral("perf-run 2010-03-08 2010-03-14"),
        QStringLiteral("perf-run 2010-03-08 nodate"),
        QStringLiteral("quit"),
    };
    const ProgramRun r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    // Each of the five steps logs one line and the good perf-run two more for its rows, seven in
    // all. This must hold before the lines are read by index.
    ASSERT_EQ(lines.size(), steps.size() + 2) << r.log.toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("script: perf-run -> 2 rows"));
    // The two rows are looked up by content, so their order does not matter.
    const QStringList rows = lines.mid(3, 2);
    // For admin: activities A1 and A2, one new customer, total 3, nothing scheduled, one order of
    // 300 with 100 collected, and no contract.
    EXPECT_TRUE(rows.contains(QStringLiteral("script: perf-row 管理部|admin|2|1|3|0|1|￥300.00|￥100.00|0|￥0.00")))
        << rows.join(QLatin1Char('\n')).toStdString();
    // 李四 has no department, so that part is empty, and O2 has no collection, which is written as
    // ￥0.00.
    EXPECT_TRUE(rows.contains(QStringLiteral("script: perf-row |李四|0|1|1|0|1|￥200.00|￥0.00|0|￥0.00")))
        << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[5], QStringLiteral("script: perf-run failed: no date nodate"));
}

INSTANTIATE_TEST_SUITE_P(Places, UserManagerProgramRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);
