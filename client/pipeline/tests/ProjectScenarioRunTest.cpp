#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "TestRows.h"

// An opportunity's life as a new user meets it in the built KzClient: he adds
// one for his customer with a forecast and a task, converts it to a project
// (it leaves the opportunities), finds it among the projects with its
// details and deletes it; then no row of it is left. On the embedded default
// and against an application server on PostgreSQL over TCP.
namespace {

class ProjectScenarioRun : public PlaceProgramRun
{
protected:
    void seed() override
    {
        // A sales group with the system group's rights; its new user sees
        // his own customers and projects.
        kzInsertGroupLikeSystem(db(), QStringLiteral("G-SALES"), QStringLiteral("销售组"));
        kzInsertUser(db(), QStringLiteral("U-LI"), QStringLiteral("李四"), kDepartment);
        kzInsertLogin(db(), QStringLiteral("U-LI"), QStringLiteral("G-SALES"), QStringLiteral("li-Pass1"));
        db().exec(QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name) values ('C-LI', 'U-LI', %1)")
                      .arg(db().p(1)),
                  {QStringLiteral("华星贸易")});
    }

    // Rows left in each table that holds a project's records.
    QStringList projectRows()
    {
        QStringList found;
        for (const char *table : {"Project", "SalesForecast", "Project_Sales", "Project_Task"}) {
            const qint64 n = db().count(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
            if (n > 0)
                found << QStringLiteral("%1: %2").arg(QLatin1String(table)).arg(n);
        }
        return found;
    }
};

TEST_P(ProjectScenarioRun, AddConvertFindAndDeleteLeaveNoRow)
{
    const QStringList steps{
        QStringLiteral("login 管理部 李四 li-Pass1"),
        QStringLiteral("command 30"),
        QStringLiteral("project-add 华星贸易 新'机会 50%"),
        QStringLiteral("forecast-add 产品甲 3 10.00"),
        QStringLiteral("task-add 首次拜访"),
        QStringLiteral("project-convert project"),
        QStringLiteral("command 31"),
        QStringLiteral("project-find 新'机会 50%"),
        QStringLiteral("task-add 第二次拜访"),
        QStringLiteral("project-delete"),
        QStringLiteral("project-find 新'机会 50%"),
        QStringLiteral("quit"),
    };
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 30 -> window TProjectManagerForm"),
        QStringLiteral("script: project-add ok"),
        QStringLiteral("script: forecast-add ok sum 30"),
        QStringLiteral("script: task-add ok"),
        QStringLiteral("script: project-convert ok, list 0 rows"),
        QStringLiteral("script: command 31 -> window TProjectManagerForm_1"),
        QStringLiteral("script: project-find -> 1 rows"),
        QStringLiteral("script: task-add ok"),
        QStringLiteral("script: project-delete ok"),
        QStringLiteral("script: project-find -> 0 rows"),
        QStringLiteral("script: quit"),
    };
    const ProgramRun r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(ScriptedClientRun::scriptLines(r), expected) << r.log.toStdString();
    EXPECT_EQ(projectRows(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Places, ProjectScenarioRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
