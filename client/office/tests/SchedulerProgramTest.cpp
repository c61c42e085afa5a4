// The calendar in the built KzClient, scripted, on the embedded database and
// through an application server over TCP: a weekly entry of five for a
// customer and an entry drawn without a party, counted; an occurrence
// deleted; counted again after a restart.
#include "OfficeProgramTest.h"
#include "TestRows.h"

namespace {

class SchedulerProgram : public PlaceProgramRun
{
};

INSTANTIATE_TEST_SUITE_P(Places, SchedulerProgram, kOfficeProgramPlaces, programPlaceName);

} // namespace

TEST_P(SchedulerProgram, AWeeklySeriesLosesOneOccurrenceAndKeepsTheRestAfterARestart)
{
    TestMainDb &db = place.db();
    const QString login = QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword);
    const QString admin = db.value(QStringLiteral("select User_ID from Users where User_Name = 'admin'")).toString();
    kzInsertCustomer(db, QStringLiteral("C1"), admin); // 客户C1

    ProgramRun run = client.run(place.path(),
                                {
                                    login,
                                    QStringLiteral("command 2"),
                                    QStringLiteral("event-add 周会 2024-05-06 09:00 60 客户C1 weekly 5"),
                                    QStringLiteral("event-add 随手记 2024-05-07 14:00 30"),
                                    QStringLiteral("calendar-count 2024-05-01 2024-07-01"),
                                    QStringLiteral("calendar-view week 2024-05-06"),
                                    QStringLiteral("grab calendar-week.png"),
                                    QStringLiteral("event-delete 周会 2024-05-20 occurrence"),
                                    QStringLiteral("calendar-count 2024-05-01 2024-07-01"),
                                    QStringLiteral("quit"),
                                });
    EXPECT_EQ(ScriptedClientRun::scriptLines(run),
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 2 -> window TSchedulerForm"),
                  QStringLiteral("script: event-add ok"),
                  QStringLiteral("script: event-add ok"),
                  QStringLiteral("script: calendar-count -> 6 rows"),
                  QStringLiteral("script: calendar-view -> 2 rows"),
                  QStringLiteral("script: grab calendar-week.png"),
                  QStringLiteral("script: event-delete ok"),
                  QStringLiteral("script: calendar-count -> 5 rows"),
                  QStringLiteral("script: quit"),
              }))
        << run.log.toStdString();
    // The series is linked to its customer once; the drawn entry is a
    // customer entry with an empty name and no link.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Cust_Active_List where Cust_ID = 'C1'")), 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Cust_Active where Cust_Name = ''")), 1);

    run = client.run(place.path(),
                     {
                         login,
                         QStringLiteral("command 2"),
                         QStringLiteral("calendar-count 2024-05-01 2024-07-01"),
                         QStringLiteral("calendar-view month 2024-05-15"),
                         QStringLiteral("quit"),
                     });
    EXPECT_EQ(ScriptedClientRun::scriptLines(run),
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 2 -> window TSchedulerForm"),
                  QStringLiteral("script: calendar-count -> 5 rows"),
                  QStringLiteral("script: calendar-view -> 5 rows"),
                  QStringLiteral("script: quit"),
              }))
        << run.log.toStdString();
}
