// The worktable in the built KzClient, scripted, on the embedded database
// and through an application server over TCP: today's records counted in
// both summaries, and a count opening its window narrowed to them.
#include <QDateTime>

#include "ScriptedClientRun.h"
#include "TestRows.h"
#include "common/schema/KzSchema.h"

namespace {

class WorktableProgram : public ::testing::TestWithParam<ProgramPlace>
{
protected:
    void SetUp() override
    {
        if (!folder.open(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    }
    ProgramPlaceFolder folder;
    ScriptedClientRun client;
};

INSTANTIATE_TEST_SUITE_P(Places, WorktableProgram,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace

TEST_P(WorktableProgram, TodaysRecordsAreCountedAndOpenTheirWindow)
{
    TestMainDb &db = folder.db();
    const QDateTime now = QDateTime::currentDateTime();
    kzInsertRow(db, QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-TODAY")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("今天的客户")},
                 {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                 {QStringLiteral("Cust_RegTime"), now}});
    kzInsertRow(db, QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-OLD")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("老客户")},
                 {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                 {QStringLiteral("Cust_RegTime"), now.addDays(-3)}});
    kzInsertRow(db, QStringLiteral("WorkPlan"),
                {{QStringLiteral("WorkPlan_ID"), QStringLiteral("W-1")},
                 {QStringLiteral("WorkPlan_Title"), QStringLiteral("月度计划")},
                 {QStringLiteral("WorkPlan_Owner"), QStringLiteral("admin")},
                 {QStringLiteral("WorkPlan_Date"), now}});

    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
        QStringLiteral("command 71"),
        QStringLiteral("grab worktable.png"),
        QStringLiteral("worktable"),
        QStringLiteral("worktable-open 今天新增客户"),
        QStringLiteral("quit"),
    };
    const ProgramRun run = client.run(folder.path(), steps);
    const QStringList lines = ScriptedClientRun::scriptLines(run);
    ASSERT_GE(lines.size(), 4) << run.log.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("script: login ok"));
    EXPECT_EQ(lines[1], QStringLiteral("script: command 71 -> window TWorktableForm"));
    EXPECT_TRUE(lines.contains(QStringLiteral("script: worktable -> 44 nodes"))) << run.log.toStdString();
    for (const char *node :
         {"今天新增客户(1)条记录", "今天新增工作计划(1)条记录", "待审核工作安排(1)条记录", "今天需联系客户(0)条记录"})
        EXPECT_EQ(lines.count(QStringLiteral("script: worktable node ") + QString::fromUtf8(node)), 2) << node;
    EXPECT_TRUE(lines.contains(QStringLiteral("script: worktable-open -> 1 rows in CustomerManagerForm")))
        << run.log.toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("script: quit"));
}
