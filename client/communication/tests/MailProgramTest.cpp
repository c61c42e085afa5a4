// Mail in the built KzClient, scripted, on the embedded database and through
// an application server over TCP, against a real Dovecot: an account added,
// the fixture mails received (a customer's contact gets the activity and the
// last contact), a second receive fetching nothing.
#include "CommunicationFixture.h"
#include "ScriptedClientRun.h"
#include "TestRows.h"
#include "common/schema/KzSchema.h"

namespace {

class MailProgram : public ::testing::TestWithParam<ProgramPlace>
{
protected:
    void SetUp() override
    {
        if (!folder.open(GetParam()))
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        if (!KzDovecot::available())
            GTEST_SKIP() << "dovecot is not installed (scripts/install-deps.sh)";
    }
    ProgramPlaceFolder folder;
    ScriptedClientRun client;
};

INSTANTIATE_TEST_SUITE_P(Places, MailProgram,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace

TEST_P(MailProgram, AnAccountIsAddedAndItsMailsReceivedOnce)
{
    TestMainDb &db = folder.db();
    kzInsertRow(db, QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-1")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("甲公司")},
                 {QStringLiteral("User_ID"), QString(kzSystemUserId)}});
    kzInsertRow(db, QStringLiteral("Contact"),
                {{QStringLiteral("Contact_ID"), QStringLiteral("K-1")},
                 {QStringLiteral("Cust_ID"), QStringLiteral("C-1")},
                 {QStringLiteral("Contact_Name"), QStringLiteral("李雷")},
                 {QStringLiteral("Contact_Mail"), QStringLiteral("li@example.com")}});
    KzDovecot server({QStringLiteral("ann")});
    ASSERT_TRUE(server.running()) << server.log().toStdString();
    server.deliver(QStringLiteral("ann"),
                   "From: =?utf-8?B?5p2O6Zu3?= <li@example.com>\r\nSubject: =?gb2312?B?sai827Wl?=\r\n"
                   "Content-Type: text/plain; charset=gb2312\r\n\r\n\xd5\xfd\xce\xc4\r\n");
    server.deliver(QStringLiteral("ann"), "From: stranger@example.org\r\nSubject: hello\r\n\r\nhi\r\n");

    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
        QStringLiteral("mail-account 工作 ann@example.com 127.0.0.1:%1 127.0.0.1:25 ann %2")
            .arg(server.plainPort)
            .arg(KzDovecot::password(QStringLiteral("ann"))),
        QStringLiteral("mail-receive"),
        QStringLiteral("mail-receive"),
        QStringLiteral("quit"),
    };
    const ProgramRun run = client.run(folder.path(), steps);
    const QStringList lines = ScriptedClientRun::scriptLines(run);
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: mail-account ok"),
        QStringLiteral("script: mail-receive -> 2 new"),
        QStringLiteral("script: mail-receive -> 0 new"),
        QStringLiteral("script: quit"),
    };
    EXPECT_EQ(lines, expected) << run.log.toStdString();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_Info where Mail_Info_Type = '1'")), 2);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_Info where Mail_Info_Subject = '报价单'")), 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Cust_Active where Cust_ID = 'C-1' and "
                                      "Cust_Active_Name = '接收邮件'")),
              1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_ID = 'C-1' and "
                                      "Cust_LastTime is not null")),
              1);
    // The password never stands in the database in clear.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_Config where Mail_Config_POPPassword = 'secret-ann'")),
              0);
}
