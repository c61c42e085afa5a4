// Bulletins in the built KzClient, scripted, on the embedded database and
// through an application server over TCP: the administrator posts a
// bulletin to 李四; after a switch of users 李四's poll shows it once, and
// his OK marks it read.
#include "OfficeProgramTest.h"
#include "TestRows.h"
#include "common/schema/KzSchema.h"

namespace {

// Runs the same two-login script once for each place in kOfficeProgramPlaces. The fixture's seed
// supplies the option row and the second user that the scripts rely on. The test then compares
// each run's script lines with an exact list and finally counts the stored rows. The two client
// runs share nothing but the place, so what the second one reads must have been stored by the
// first.
class BulletinProgram : public PlaceProgramRun
{
protected:
    void seed() override
    {
        TestMainDb &db = place.db();
        // The poll is on; 李四 of the administrators' department may log in.
        db.exec(
            QStringLiteral("delete from Lookup where FieldName='SystemOptions' and FieldValue='CanReceiveAffiche'"));
        // Inserted after the delete above, so exactly one row holds this option whatever the
        // database held before.
        db.exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) values "
                               "('O-AFFICHE', 'SystemOptions', 'CanReceiveAffiche', 'yes')"));
        // The second script logs in under 管理部, so the department key given here must be that
        // department's.
        kzInsertUser(db, QStringLiteral("U-LI"), QStringLiteral("李四"),
                     QStringLiteral("5E0C1A47-2B8D-4F3A-9C61-7D2E4B9F0A13"));
        // The password must stay the same as the one in the second run's login step.
        kzInsertLogin(db, QStringLiteral("U-LI"), QString(kzSystemGroupId), QStringLiteral("li-Pass1"));
    }
};

INSTANTIATE_TEST_SUITE_P(Places, BulletinProgram, kOfficeProgramPlaces, programPlaceName);

} // namespace

TEST_P(BulletinProgram, ABulletinToASecondUserIsReadAfterTheSwitch)
{
    const ProgramRun posted = client.run(place.path(),
                                         {
                                             QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
                                             QStringLiteral("command 5"),
                                             QStringLiteral("bulletin-add 停电通知 明天停电 李四"),
                                             QStringLiteral("grab bulletins.png"),
                                             QStringLiteral("bulletin-read"),
                                             QStringLiteral("quit"),
                                         });
    // One line is expected for each of the six steps, in script order.
    const QStringList expectedPost{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: command 5 -> window TBulletinForm"),
        QStringLiteral("script: bulletin-add ok"),
        QStringLiteral("script: grab bulletins.png"),
        // The author's own row is read from the start.
        QStringLiteral("script: bulletin-read -> none"),
        QStringLiteral("script: quit"),
    };
    EXPECT_EQ(ScriptedClientRun::scriptLines(posted), expectedPost) << posted.log.toStdString();

    // The step is given twice on purpose: the first takes the unread bulletin, the second shows
    // that it does not come back.
    const ProgramRun read = client.run(place.path(),
                                       {
                                           QStringLiteral("login 管理部 李四 li-Pass1"),
                                           QStringLiteral("bulletin-read"),
                                           QStringLiteral("bulletin-read"),
                                           QStringLiteral("quit"),
                                       });
    const QStringList expectedRead{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: bulletin-read ok 停电通知"),
        QStringLiteral("script: bulletin-read -> none"),
        QStringLiteral("script: quit"),
    };
    EXPECT_EQ(ScriptedClientRun::scriptLines(read), expectedRead) << read.log.toStdString();
    TestMainDb &db = place.db();
    // No bulletin filter is needed, as this test posts just one: the two read rows are the
    // author's, marked at posting, and 李四's, marked by the OK.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Bulletin_List where Bulletin_List_Readed <> 0")), 2);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Bulletin where Bulletin_Title = '停电通知' and "
                                      "User_Name = 'admin'")),
              1);
}
