// Two sessions of one application server on PostgreSQL reviewing the same
// work plan: this test's client has the plan listed unreviewed when the
// KzClient program, logged in beside it over TCP, reviews it. This client's
// review then changes nothing and says the data changed meanwhile; the plan
// is reviewed once, and the list shows the stored mark afterwards.
#include <QDateTime>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "ScriptedClientRun.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/office/WorkPlanDM.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

namespace {

TEST(WorkPlanTwoClients, OneReviewWinsAndTheOtherIsToldOfTheChange)
{
    if (!TestPgServer::available())
        GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    TestAppServer server(TKzDBType::ADO, TestAppServer::Transport::Tcp, 3);
    TestMainDb &db = server.db();
    kzInsertRow(db, QStringLiteral("WorkPlan"),
                {{QStringLiteral("WorkPlan_ID"), QStringLiteral("P-BOTH")},
                 {QStringLiteral("WorkPlan_Title"), QStringLiteral("两人同审的计划")},
                 {QStringLiteral("WorkPlan_Owner"), QStringLiteral("admin")},
                 {QStringLiteral("WorkPlan_Date"), QDateTime::currentDateTime()},
                 {QStringLiteral("WorkPlan_Review"), 0}});

    // This client: logged in over TCP, the plan listed unreviewed.
    MessageRecorder messages;
    ClientFolder mine;
    mine.makeNetwork(server.port());
    TDM_DataAccessForm access(mine.path());
    ASSERT_TRUE(access.roadOpen()) << messages.errors.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(access.VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)));
    TDM_ClientForm client(&access);
    client.setUser_Name(QStringLiteral("admin"));
    client.setRight_Module_ID(QString(kzSystemGroupId));
    client.setUser_ID(QString(kzSystemUserId));
    TWorkPlanDMForm dm;
    dm.Search(QString(), QDate(), QDate());
    ASSERT_EQ(dm.WorkPlanDataSet.RecordCount(), 1);
    ASSERT_FALSE(dm.WorkPlanDataSet.FieldByName(QStringLiteral("WorkPlan_Review")).AsBoolean());

    // The other client reviews it through its window.
    ClientFolder theirs;
    theirs.makeNetwork(server.port());
    ScriptedClientRun program;
    const ProgramRun run =
        program.run(theirs.path(),
                    {QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
                     QStringLiteral("command 59"), QStringLiteral("plan-review"), QStringLiteral("quit")});
    ASSERT_TRUE(ScriptedClientRun::scriptLines(run).contains(QStringLiteral("script: plan-review ok")))
        << run.log.toStdString();
    ASSERT_EQ(db.count(QStringLiteral("select count(*) from WorkPlan where WorkPlan_Review <> 0")), 1);

    // This client's review comes second: nothing changes, and it is told.
    QString message;
    try {
        dm.ReviewWorkPlan();
    } catch (const KzError &e) {
        message = e.message();
    }
    EXPECT_EQ(message, QStringLiteral("数据已被其他用户修改，请刷新后重试！"));
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from WorkPlan where WorkPlan_Review <> 0")), 1);
    EXPECT_FALSE(messages.errors.contains(QStringLiteral("审核成功！")));
    EXPECT_FALSE(messages.errors.contains(QStringLiteral("取消审核")));
    // The list shows what is stored now.
    EXPECT_TRUE(dm.WorkPlanDataSet.FieldByName(QStringLiteral("WorkPlan_Review")).AsBoolean());
}

} // namespace
