#include <gtest/gtest.h>

#include "LimitedUserRun.h"
#include "PlaceProgramRun.h"
#include "StockTestSupport.h"

// A project man whose group holds the project and task rights but not the
// opportunities, with his own data scope, in the built KzClient: he adds a
// project for his own customer with a task, finds it, adds a second task and
// deletes it with its tasks. Over TCP every call goes through as on the
// embedded default, and the window he may not open is closed to him the
// same way on both.
namespace {

class LimitedUserProjectRun : public PlaceProgramRun
{
protected:
    void seed() override
    {
        using namespace LimitedBits;
        kzInsertLimitedUser(db(), {{QStringLiteral("rcProject"), All}, {QStringLiteral("rcProjectTask"), All}});
        kzInsertRow(db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), QStringLiteral("C-LI")},
                     {QStringLiteral("Cust_Name"), QStringLiteral("华星贸易")},
                     {QStringLiteral("User_ID"), kLimitedUser}});
    }
};

TEST_P(LimitedUserProjectRun, AddsAProjectWithATaskFindsAndDeletesIt)
{
    const ProgramRun r = client.run(place.path(),
                                    {
                                        kLimitedLogin,
                                        QStringLiteral("command 31"),
                                        QStringLiteral("project-add 华星贸易 年度项目"),
                                        QStringLiteral("task-add 首次拜访"),
                                        QStringLiteral("project-find 年度项目"),
                                        QStringLiteral("task-add 第二次拜访"),
                                        QStringLiteral("project-delete"),
                                        QStringLiteral("project-find 年度项目"),
                                        QStringLiteral("command 30"),
                                        QStringLiteral("quit"),
                                    });
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 31 -> window TProjectManagerForm_1"),
        QStringLiteral("script: project-add ok"),
        QStringLiteral("script: task-add ok"),
        QStringLiteral("script: project-find -> 1 rows"),
        QStringLiteral("script: task-add ok"),
        QStringLiteral("script: project-delete ok"),
        QStringLiteral("script: project-find -> 0 rows"),
        // The opportunities are not his.
        QStringLiteral("script: command 30 -> hidden"),
        QStringLiteral("script: quit"),
    };
    ASSERT_NO_FATAL_FAILURE(kzExpectLimitedRunPrinted(r, expected));
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Project")), 0);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Project_Task")), 0);
}

INSTANTIATE_TEST_SUITE_P(Places, LimitedUserProjectRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
