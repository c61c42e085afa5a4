/*
 * Drives the client program through scripts and checks what it prints and what it leaves behind.
 * The fixture first lays out a folder that tells the client where its data is, and starts an
 * application server when the place needs one. A test then hands its steps to the scripted client,
 * which answers with one line per step, so a line's index is the index of its step. After the run
 * the tests query the database or the settings file directly, so a step that reports success
 * without storing anything is still caught.
 */
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "ClientTestSupport.h"
#include "ScriptedClientRun.h"
#include "common/engine/PasswordHash.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/schema/KzSchema.h"

namespace {

// Where the client finds its data: the embedded default, a PostgreSQL
// database the client opens itself, an application server over TCP.
enum class AdminPlace { EmbeddedDefault, OwnPostgres, ServerOverTcp };

// Names each place in the test's full name, such as Places/AdminProgramRun.X/OwnPostgres.
// GoogleTest requires these names to be unique and free of spaces and punctuation. The return
// after the switch covers a value outside the three enumerators.
std::string adminPlaceName(const ::testing::TestParamInfo<AdminPlace> &info)
{
    switch (info.param) {
    case AdminPlace::EmbeddedDefault: return "EmbeddedDefault";
    case AdminPlace::OwnPostgres: return "OwnPostgres";
    case AdminPlace::ServerOverTcp: return "ServerOverTcp";
    }
    return "Unknown";
}

class AdminProgramRun : public ::testing::TestWithParam<AdminPlace>
{
protected:
    // Prepares the data before any client starts, because the client learns its place from the
    // folder alone.
    void SetUp() override
    {
        // The server place needs the cluster as well, since its server is started on the ADO kind.
        // The skip returns from here, so neither the switch below nor the test body runs.
        if (GetParam() != AdminPlace::EmbeddedDefault && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        switch (GetParam()) {
        case AdminPlace::EmbeddedDefault: folder.makeJet(); break;
        case AdminPlace::OwnPostgres: folder.makePostgres(); break;
        case AdminPlace::ServerOverTcp:
            // The server must be up before the folder is written: the folder records the port the
            // server listens on.
            server = std::make_unique<TestAppServer>(TKzDBType::ADO);
            folder.makeNetwork(server->port());
            break;
        }
    }
    // The database behind the client in whichever place. With a server the rows are in the
    // server's database; folder.db is dereferenced only when there is none.
    TestMainDb &db() { return server ? server->db() : *folder.db; }
    // The password text of the built-in user as the row holds it, read past the client.
    QString stored()
    {
        return db()
            .value(
                QStringLiteral("select Right_UserRight_PassWord from Right_UserRight where User_ID=%1").arg(db().p(1)),
                {QString(kzSystemUserId)})
            .toString();
    }

    // Declared before the folder and the client, so it is destroyed after both.
    std::unique_ptr<TestAppServer> server;
    ClientFolder folder;
    ScriptedClientRun client;
};

TEST_P(AdminProgramRun, TheAdministratorChangesHisPasswordAndLogsInWithTheNewOne)
{
    const QString old = QString::fromLatin1(kTestSystemPassword);
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + old,
        QStringLiteral("password-change Neu-Pass2 ") + old,
        QStringLiteral("command 16"),
        QStringLiteral("login 管理部 admin Neu-Pass2"),
        QStringLiteral("quit"),
    };
    const ProgramRun r = client.run(folder.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    // Asserted before any line is indexed; a script that stopped early would otherwise be read
    // past its end.
    ASSERT_EQ(lines.size(), steps.size()) << r.log.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("script: password-change ok"));
    EXPECT_EQ(lines[3], QStringLiteral("script: login ok"));
    EXPECT_TRUE(stored().startsWith(QLatin1String("pbkdf2-sha256$")));
    EXPECT_TRUE(kzVerifyPassword(QStringLiteral("Neu-Pass2"), stored()));
    // The old password must stop working too; a change that left it valid would pass the checks
    // above.
    EXPECT_FALSE(kzVerifyPassword(old, stored()));
}

// Adds the same department and the same user twice. The second attempt of each is refused with its
// reason, yet the script goes on and the program still exits with 0, so a refusal shows only in
// its line.
TEST_P(AdminProgramRun, ADepartmentAndAUserAddedRefusedTwiceAndDeleted)
{
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword),
        QStringLiteral("command 10"),
        QStringLiteral("department-add 技术部"),
        QStringLiteral("department-add 技术部"),
        QStringLiteral("user-add 李四 技术部"),
        QStringLiteral("user-add 李四 技术部"),
        QStringLiteral("user-find 技术部"),
        QStringLiteral("grab ") + client.file(QStringLiteral("users.png")),
        QStringLiteral("user-delete 李四"),
        QStringLiteral("user-find 技术部"),
        QStringLiteral("quit"),
    };
    const ProgramRun r = client.run(folder.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    ASSERT_EQ(lines.size(), steps.size()) << r.log.toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("script: command 10 -> window TUserForm"));
    EXPECT_EQ(lines[2], QStringLiteral("script: department-add ok"));
    EXPECT_EQ(lines[3], QStringLiteral("script: department-add failed: 该部门已经存在，请检查！"));
    EXPECT_EQ(lines[4], QStringLiteral("script: user-add ok"));
    EXPECT_EQ(lines[5], QStringLiteral("script: user-add failed: 该用户已经存在，请检查！"));
    // One row although user-add ran twice: the refused second attempt added nothing.
    EXPECT_EQ(lines[6], QStringLiteral("script: user-find -> 1 rows"));
    EXPECT_EQ(lines[8], QStringLiteral("script: user-delete ok"));
    EXPECT_EQ(lines[9], QStringLiteral("script: user-find -> 0 rows"));
    // Exactly one row says two things: the refused repeat stored no second department, and
    // deleting its only user left the department in place.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from lookup where FieldName='Department' and "
                                        "FieldValue=%1")
                             .arg(db().p(1)),
                         {QStringLiteral("技术部")}),
              1);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from users where User_Name=%1").arg(db().p(1)),
                         {QStringLiteral("李四")}),
              0);
}

TEST_P(AdminProgramRun, EachLookIsAppliedAtOnceAndKeptForTheNextStart)
{
    QStringList steps{QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword),
                      QStringLiteral("command 29")};
    for (int kind : {0, 1, 2, 3})
        steps << QStringLiteral("look-and-feel %1").arg(kind)
              << QStringLiteral("grab ") + client.file(QStringLiteral("look-%1.png").arg(kind));
    // The loop ends on kind 3, so finding 2 in the settings shows that a later choice replaces the
    // one stored before it.
    steps << QStringLiteral("look-and-feel 2") << QStringLiteral("quit");
    const ProgramRun r = client.run(folder.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    ASSERT_EQ(lines.size(), steps.size()) << r.log.toStdString();
    for (int i = 2; i < 10; i += 2)
        EXPECT_EQ(lines[i], QStringLiteral("script: look-and-feel ok"));
    EXPECT_EQ(lines[10], QStringLiteral("script: look-and-feel ok"));
    // Kept in this installation's settings for the next start.
    TKzRemoteObject settings;
    // The settings are opened as an embedded database in all three places: they lie in the
    // client's own folder, wherever the main data is.
    settings.setDataBaseType(TKzDBType::Jet);
    settings.ConnectDB(folder.file(QStringLiteral("UserConfig.kz")));
    const KzDataPacket rows =
        settings.GetData(QStringLiteral("select configvalue from userconfig where configname = 'UISetting'"));
    // Five changes must leave a single row, so each one updates the setting instead of adding
    // another.
    ASSERT_EQ(rows.rows.size(), 1);
    EXPECT_EQ(rows.rows.first().value(0).toString(), QStringLiteral("2"));
}

// Takes two backups, adds a user after them, then restores the first backup in a second run of the
// client. 李四 was there before the backup and must survive; 王五 came later and must be gone.
TEST_P(AdminProgramRun, ABackupRestoredTakesBackTheUserAddedSince)
{
    if (GetParam() == AdminPlace::ServerOverTcp)
        GTEST_SKIP() << "backup and restore serve the databases the client opens itself";
    QTemporaryDir backups;
    const QStringList first{
        QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword),
        QStringLiteral("command 10"),
        QStringLiteral("department-add 技术部"),
        QStringLiteral("user-add 李四 技术部"),
        QStringLiteral("backup ") + backups.path(),
        QStringLiteral("backup ") + backups.path() + QLatin1Char('/'),
        QStringLiteral("user-add 王五 技术部"),
        QStringLiteral("user-find 技术部"),
        QStringLiteral("quit"),
    };
    const ProgramRun r = client.run(folder.path(), first);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = ScriptedClientRun::scriptLines(r);
    ASSERT_EQ(lines.size(), first.size()) << r.log.toStdString();
    ASSERT_TRUE(lines[4].startsWith(QStringLiteral("script: backup ok "))) << lines[4].toStdString();
    // The rest of the line after the prefix is the path of the written file, which the second run
    // restores from.
    const QString file = lines[4].mid(QStringLiteral("script: backup ok ").size());
    // Inside the chosen folder, with or without its final separator; the
    // second backup of the day writes a file of its own beside the first.
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(backups.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(file).isFile());
    ASSERT_TRUE(lines[5].startsWith(QStringLiteral("script: backup ok "))) << lines[5].toStdString();
    const QString second = lines[5].mid(QStringLiteral("script: backup ok ").size());
    EXPECT_NE(second, file);
    EXPECT_EQ(QFileInfo(second).absolutePath(), QFileInfo(backups.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(second).isFile());
    // Both users are present before the restore, so the count of 0 for 王五 at the end can only come
    // from restoring.
    EXPECT_EQ(lines[7], QStringLiteral("script: user-find -> 2 rows"));

    const QStringList restoring{
        QStringLiteral("login 管理部 admin ") + QString::fromLatin1(kTestSystemPassword),
        QStringLiteral("restore ") + file,
        QStringLiteral("quit"),
    };
    const ProgramRun back = client.run(folder.path(), restoring);
    ASSERT_EQ(back.exitCode, 0) << back.log.toStdString();
    const QStringList backLines = ScriptedClientRun::scriptLines(back);
    // The login, the restore and the restart give three lines. Whether quit still prints a fourth
    // is left open, hence at least and not exactly.
    ASSERT_GE(backLines.size(), 3) << back.log.toStdString();
    EXPECT_EQ(backLines[1], QStringLiteral("script: restore ok"));
    EXPECT_EQ(backLines[2], QStringLiteral("script: restart"));
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from users where User_Name=%1").arg(db().p(1)),
                         {QStringLiteral("王五")}),
              0);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from users where User_Name=%1").arg(db().p(1)),
                         {QStringLiteral("李四")}),
              1);
}

// Runs every test above once per place, each with a fresh fixture and so with fresh data.
INSTANTIATE_TEST_SUITE_P(Places, AdminProgramRun,
                         ::testing::Values(AdminPlace::EmbeddedDefault, AdminPlace::OwnPostgres,
                                           AdminPlace::ServerOverTcp),
                         adminPlaceName);

} // namespace
