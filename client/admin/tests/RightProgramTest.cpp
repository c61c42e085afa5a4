/*
 * Runs the client program twice on one place, each time with a list of script commands, and checks
 * the lines it logs. In the first run the administrator creates a department, a user, a group with
 * rights, an operator and a scope; in the second that operator logs in and meets the effect of
 * those rights. The second run depends on what the first one stored.
 */
#include <QStringList>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"

namespace {

// Adds nothing to its base; it gives these tests a suite name of their own for the instantiation
// below.
class RightProgramRun : public PlaceProgramRun
{
};

TEST_P(RightProgramRun, AnOperatorOfANewGroupReachesTheCustomersButNotTheRights)
{
    // The position of a step is the index of its answer in lines, so a step put in the middle
    // shifts the numbers checked below. The group and the operator are each added twice on
    // purpose: the second attempt has to meet the first.
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword),
        QStringLiteral("command 10"),
        QStringLiteral("department-add 技术部"),
        QStringLiteral("user-add 李四 技术部"),
        QStringLiteral("command 11"),
        QStringLiteral("group-add 销售组"),
        QStringLiteral("group-add 销售组"),
        QStringLiteral("right-set 销售组 rcCustomers_ReadOnly on"),
        QStringLiteral("right-set 销售组 rcCustomersBase_ReadOnly on"),
        QStringLiteral("right-set 销售组 rcCustomersBase_Edit on"),
        QStringLiteral("right-set 系统管理员 rcCustomers_ReadOnly off"),
        QStringLiteral("operator-add 李四 销售组"),
        QStringLiteral("operator-add 李四 销售组"),
        QStringLiteral("scope-add 销售组 李四"),
        QStringLiteral("scope-find 销售组"),
        QStringLiteral("grab ") + client.file(QStringLiteral("rights.png")),
        QStringLiteral("group-delete 销售组"),
        QStringLiteral("quit"),
    };
    const ProgramRun r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    // Each step must answer with one line. This is an ASSERT because the indexes below would
    // otherwise read past the end or compare the wrong step.
    ASSERT_EQ(lines.size(), steps.size()) << r.log.toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("script: command 11 -> window TRightForm"));
    EXPECT_EQ(lines[5], QStringLiteral("script: group-add ok"));
    EXPECT_EQ(lines[6], QStringLiteral("script: group-add failed: 该权限组已经存在！"));
    EXPECT_EQ(lines[7], QStringLiteral("script: right-set ok 8"));
    EXPECT_EQ(lines[8], QStringLiteral("script: right-set ok 8"));
    EXPECT_EQ(lines[9], QStringLiteral("script: right-set ok 10"));
    EXPECT_EQ(lines[10], QStringLiteral("script: right-set ok 63")) << "the system group loses nothing";
    EXPECT_EQ(lines[11], QStringLiteral("script: operator-add ok"));
    EXPECT_EQ(lines[12], QStringLiteral("script: operator-add failed: 该操作员已经存在，请检查！"));
    EXPECT_EQ(lines[13], QStringLiteral("script: scope-add ok"));
    EXPECT_EQ(lines[14], QStringLiteral("script: scope-find -> 1 rows"));
    // By now the group has an operator and a scope. The second run needs this refusal, since 李四
    // logs in through the same group.
    EXPECT_EQ(lines[16], QStringLiteral("script: group-delete failed: 该权限组已经在使用，不能删除！"));

    // The new operator logs in with the empty password, reaches the customer
    // window; the rights window is not even offered to him.
    const QStringList second{
        QStringLiteral("login 技术部 李四"),
        QStringLiteral("command 29"),
        QStringLiteral("command 11"),
        QStringLiteral("quit"),
    };
    // Uses the same place.path() as the first run, so the user, the group and its rights are
    // already there.
    const ProgramRun s = client.run(place.path(), second);
    ASSERT_EQ(s.exitCode, 0) << s.log.toStdString();
    const QStringList secondLines = ScriptedClientRun::scriptLines(s);
    ASSERT_EQ(secondLines.size(), second.size()) << s.log.toStdString();
    EXPECT_EQ(secondLines[0], QStringLiteral("script: login ok"));
    EXPECT_EQ(secondLines[1], QStringLiteral("script: command 29 -> window TCustomerManagerForm"));
    // The same command opened TRightForm for the administrator in the first run, so the difference
    // comes from who is logged in.
    EXPECT_EQ(secondLines[2], QStringLiteral("script: command 11 -> hidden"));
}

INSTANTIATE_TEST_SUITE_P(Places, RightProgramRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
