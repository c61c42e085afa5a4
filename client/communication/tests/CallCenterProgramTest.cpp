// The telephone box in the built KzClient, scripted, on the embedded
// database: the simulated box rings, the pop-up names the caller, the call
// is recorded and logged with its recording, and turned into an activity.
#include <QDir>

#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "TestRows.h"
#include "client/core/KzClientFiles.h"
#include "common/engine/TKzDataBase.h"
#include "common/schema/KzSchema.h"

namespace {

// Runs the built client once per place, with the telephone settings put in by seed().
class CallCenterProgram : public PlaceProgramRun
{
protected:
    void seed() override
    {
        // This workstation has the simulated box and takes incoming calls.
        TKzDataBase config(KzDialect::SQLite);
        // The box settings belong to the workstation, so they go into its own SQLite configuration
        // file and not into the main database the test reads later.
        config.ConnectDB(QDir(place.path()).filePath(QString::fromLatin1(kzUserConfigFileName)));
        for (const auto &[name, value] : {std::pair{"InComing", "yes"}, std::pair{"TelephoneBox", "simulated"}}) {
            // Deleting first leaves one row per name even when the file already holds the setting.
            config.exec(QStringLiteral("delete from userconfig where configname = ?1"), {QString::fromLatin1(name)});
            config.exec(QStringLiteral("insert into userconfig (configname, configvalue) values (?1, ?2)"),
                        {QString::fromLatin1(name), QString::fromLatin1(value)});
        }
    }
};

// The same script has to give the same lines and rows with the embedded database and with a server
// over TCP.
INSTANTIATE_TEST_SUITE_P(Places, CallCenterProgram,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace

// Plays two calls, one from a known contact and one from a stranger, and checks both what the
// script printed and what the client left in the database.
TEST_P(CallCenterProgram, ARecordedCallIsLoggedAndBecomesAnActivity)
{
    TestMainDb &db = place.db();
    kzInsertRow(db, QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-1")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("华北客户")},
                 {QStringLiteral("User_ID"), QString(kzSystemUserId)}});
    // The number is stored without the leading 0 with which the call below arrives, so the caller
    // is named only if the lookup copes with that prefix.
    kzInsertRow(db, QStringLiteral("Contact"),
                {{QStringLiteral("Contact_ID"), QStringLiteral("K-1")},
                 {QStringLiteral("Cust_ID"), QStringLiteral("C-1")},
                 {QStringLiteral("Contact_Name"), QStringLiteral("张经理")},
                 {QStringLiteral("Contact_Mobile"), QStringLiteral("13800138000")}});
    // Only the first call asks for a recording and an activity; the second number belongs to no
    // contact.
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
        QStringLiteral("call-in 013800138000 record activity"),
        QStringLiteral("call-in 88886666"),
        QStringLiteral("quit"),
    };
    const ProgramRun run = client.run(place.path(), steps);
    const QStringList lines = ScriptedClientRun::scriptLines(run);
    // The known caller's line ends with the customer's name, the stranger's has none.
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: call-in ok 华北客户"),
        QStringLiteral("script: call-in ok"),
        QStringLiteral("script: quit"),
    };
    EXPECT_EQ(lines, expected) << run.log.toStdString();
    // Both calls are logged, with or without a known caller.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Shorthand")), 2);
    // The join keeps only calls that have a recording row. One is expected, for the named
    // customer, and its path must be filled in.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Shorthand s join Shorthand_Record r on "
                                      "r.Shorthand_Record_ID = s.Shorthand_Record_ID where s.Shorthand_CustName = "
                                      "'华北客户' and r.Shorthand_Record_Path is not null")),
              1);
    // The activity must hang on customer C-1 through the list table and carry a recording id of
    // its own.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Cust_Active a join Cust_Active_List l on "
                                      "l.Cust_Active_ID = a.Cust_Active_ID where l.Cust_ID = 'C-1' and "
                                      "a.Cust_Active_Name = '客户来电' and a.Shorthand_Record_ID is not null")),
              1);
}
