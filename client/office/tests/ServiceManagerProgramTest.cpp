// Service cases in the built KzClient, scripted, on the embedded database and
// through an application server over TCP: a case and a log entry entered
// through the window are counted on the worktable, whose node opens the
// service window on today's cases. The party is taken through the
// customer picker, so the case carries the customer's key.
#include <QDateTime>

#include "OfficeProgramTest.h"
#include "TestRows.h"
#include "common/schema/KzSchema.h"

namespace {

class ServiceManagerProgram : public PlaceProgramRun
{
};

INSTANTIATE_TEST_SUITE_P(Places, ServiceManagerProgram, kOfficeProgramPlaces, programPlaceName);

} // namespace

TEST_P(ServiceManagerProgram, ACaseWithALogEntryIsCountedAndOpensItsWindow)
{
    TestMainDb &db = place.db();
    kzInsertRow(db, QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-SERVICE")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("某公司")},
                 {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                 {QStringLiteral("Cust_RegTime"), QDateTime::currentDateTime()}});
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
        QStringLiteral("command 61"),
        QStringLiteral("service-add 退货 某公司"),
        QStringLiteral("service-log-add 上门检查"),
        QStringLiteral("grab service.png"),
        QStringLiteral("command 71"),
        QStringLiteral("worktable"),
        QStringLiteral("worktable-open 今天新增的服务"),
        QStringLiteral("quit"),
    };
    const ProgramRun run = client.run(place.path(), steps);
    const QStringList lines = ScriptedClientRun::scriptLines(run);
    for (const char *line :
         {"script: service-add ok", "script: service-log-add ok", "script: worktable node 今天新增的服务(1)条记录",
          "script: worktable node 待评价服务(1)条记录", "script: worktable-open -> 1 rows in ServiceManagerForm"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << run.log.toStdString();
    EXPECT_EQ(lines.last(), QStringLiteral("script: quit"));
    EXPECT_EQ(db.count(QStringLiteral(
                  "select count(*) from Service where Service_Name = '退货' and "
                  "Service_CustName = '某公司' and Service_CustID = 'C-SERVICE' and User_Name = 'admin'")),
              1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from ServiceLog where Service_Describing = '上门检查' and "
                                      "Service_UserName = 'admin'")),
              1);
}
