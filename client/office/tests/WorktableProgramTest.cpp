// The worktable in the built KzClient, scripted, on the embedded database
// and through an application server over TCP: today's records counted in
// both summaries, and a count opening its window narrowed to them.
#include <QDateTime>

#include "OfficeProgramTest.h"
#include "TestRows.h"
#include "common/schema/KzSchema.h"

namespace {

class WorktableProgram : public PlaceProgramRun
{
};

// Every test of this suite runs once for each entry of kOfficeProgramPlaces, with programPlaceName
// giving the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Places, WorktableProgram, kOfficeProgramPlaces, programPlaceName);

} // namespace

TEST_P(WorktableProgram, TodaysRecordsAreCountedAndOpenTheirWindow)
{
    // The rows go into the same place whose path is handed to the client below, so they must be
    // inserted before the script runs.
    TestMainDb &db = place.db();
    const QDateTime now = QDateTime::currentDateTime();
    kzInsertRow(db, QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-TODAY")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("今天的客户")},
                 {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                 {QStringLiteral("Cust_RegTime"), now}});
    // This control row is three days old. If the date were ignored, the count of new customers
    // would be 2 and worktable-open would report 2 rows.
    kzInsertRow(db, QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-OLD")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("老客户")},
                 {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                 {QStringLiteral("Cust_RegTime"), now.addDays(-3)}});
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
        QStringLiteral("command 59"),
        QStringLiteral("plan-add 月度计划"),
        QStringLiteral("plan-progress-add 完成一半"),
        QStringLiteral("command 71"),
        QStringLiteral("grab worktable.png"),
        QStringLiteral("worktable"),
        QStringLiteral("command 59"),
        QStringLiteral("plan-review"),
        QStringLiteral("command 71"),
        QStringLiteral("worktable"),
        QStringLiteral("worktable-open 今天新增客户"),
        QStringLiteral("quit"),
    };
    // The script lists the worktable twice, with plan-review in between, so one run yields both
    // states to compare.
    const ProgramRun run = client.run(place.path(), steps);
    const QStringList lines = ScriptedClientRun::scriptLines(run);
    const auto node = [](const char *text) {
        return QStringLiteral("script: worktable node ") + QString::fromUtf8(text);
    };
    // The two counts, before and after the review.
    const int second = int(lines.lastIndexOf(QStringLiteral("script: worktable -> 44 nodes")));
    // A missing listing gives -1 here. A single one makes first and second equal, which would
    // leave the "before" part empty, hence the two assertions.
    const int first = int(lines.indexOf(QStringLiteral("script: worktable -> 44 nodes")));
    ASSERT_GE(first, 0) << run.log.toStdString();
    ASSERT_GT(second, first) << run.log.toStdString();
    const QStringList before = lines.mid(first, second - first);
    // 45 lines are the heading plus its 44 nodes, which keeps the output of the later steps out of
    // the counts.
    const QStringList after = lines.mid(second, 45);
    // Each text is expected twice, once in the user's own summary and once in the system's,
    // because admin owns the records. The kind with 0 shows that an empty count still gets its
    // node.
    for (const char *text : {"今天新增客户(1)条记录", "今天新增工作计划(1)条记录", "待审核工作安排(1)条记录",
                             "待评价工作安排(1)条记录", "今天需联系客户(0)条记录"})
        EXPECT_EQ(before.count(node(text)), 2) << text;
    // The review takes the plan off the pending count, from 1 to 0, while it still counts as one
    // of today's new plans.
    EXPECT_EQ(after.count(node("待审核工作安排(0)条记录")), 2);
    EXPECT_EQ(after.count(node("今天新增工作计划(1)条记录")), 2);
    for (const char *line :
         {"script: plan-add ok", "script: plan-progress-add ok", "script: plan-review ok",
          "script: command 71 -> window TWorktableForm", "script: worktable-open -> 1 rows in CustomerManagerForm"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << run.log.toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("script: quit"));
    // The stored row is checked as well, so a count that changed only on the screen would not
    // pass.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from WorkPlan where WorkPlan_Review <> 0 and "
                                      "WorkPlan_ReviewUser = 'admin'")),
              1);
}
