// A user whose group holds the mail right and no customer right, with his
// own data scope, in the built KzClient: his own account and a folder of it,
// a mail sent to a
// contact of his customer and filed as sent, the contact's mail and one from
// a contact of another user's customer received into his inbox, each filed
// as an activity of its party. Over TCP every save goes through as on the
// embedded default, against a real Dovecot and SMTP server.
#include "CommunicationFixture.h"
#include "LimitedUserRun.h"
#include "PlaceProgramRun.h"
#include "SmtpServer.h"
#include "StockTestSupport.h"

namespace {

class LimitedUserMailRun : public PlaceProgramRun
{
protected:
    void seed() override
    {
        if (!KzDovecot::available())
            GTEST_SKIP() << "dovecot is not installed (scripts/install-deps.sh)";
        if (!KzSmtpServer::available())
            GTEST_SKIP() << "aiosmtpd is not installed (scripts/install-deps.sh)";
        kzInsertLimitedUser(place.db(), {{QStringLiteral("rcMail"), LimitedBits::All}});
        kzInsertRow(place.db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), QStringLiteral("C-LI")},
                     {QStringLiteral("Cust_Name"), QStringLiteral("乙公司")},
                     {QStringLiteral("User_ID"), kLimitedUser}});
        kzInsertRow(place.db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), QStringLiteral("K-BOB")},
                     {QStringLiteral("Cust_ID"), QStringLiteral("C-LI")},
                     {QStringLiteral("Contact_Name"), QStringLiteral("鲍勃")},
                     {QStringLiteral("Contact_Mail"), QStringLiteral("bob@example.com")}});
        // A contact of another user's customer, outside his scope.
        kzInsertRow(place.db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), QStringLiteral("C-ADMIN")},
                     {QStringLiteral("Cust_Name"), QStringLiteral("甲公司")},
                     {QStringLiteral("User_ID"), QString(kzSystemUserId)}});
        kzInsertRow(place.db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), QStringLiteral("K-CAROL")},
                     {QStringLiteral("Cust_ID"), QStringLiteral("C-ADMIN")},
                     {QStringLiteral("Contact_Name"), QStringLiteral("卡罗尔")},
                     {QStringLiteral("Contact_Mail"), QStringLiteral("carol@example.com")}});
    }
};

INSTANTIATE_TEST_SUITE_P(Places, LimitedUserMailRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace

TEST_P(LimitedUserMailRun, SendsFilesAndReceivesOnHisOwnAccount)
{
    TestMainDb &db = place.db();
    KzDovecot pop({QStringLiteral("ann"), QStringLiteral("bob")});
    ASSERT_TRUE(pop.running()) << pop.log().toStdString();
    KzSmtpServer smtp({{QStringLiteral("bob@example.com"), pop.maildir(QStringLiteral("bob"))}});
    ASSERT_TRUE(smtp.running()) << smtp.log().toStdString();
    pop.deliver(QStringLiteral("ann"), "From: bob@example.com\r\nSubject: reply\r\n\r\nthanks\r\n");
    pop.deliver(QStringLiteral("ann"), "From: carol@example.com\r\nSubject: hello\r\n\r\nhi\r\n");
    const ProgramRun r = client.run(place.path(),
                                    {
                                        kLimitedLogin,
                                        QStringLiteral("mail-account 工作 ann@example.com 127.0.0.1:%1 127.0.0.1:%2 "
                                                       "ann %3")
                                            .arg(pop.plainPort)
                                            .arg(smtp.plainPort)
                                            .arg(KzDovecot::password(QStringLiteral("ann"))),
                                        QStringLiteral("mail-compose 工作 bob@example.com 报价 请查收"),
                                        QStringLiteral("mail-send"),
                                        QStringLiteral("mail-folder 工作 3"),
                                        QStringLiteral("mail-receive"),
                                        QStringLiteral("mail-folder 工作 1"),
                                        QStringLiteral("mail-open reply"),
                                        QStringLiteral("mail-folder-add 客户来信"),
                                        QStringLiteral("quit"),
                                    });
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: mail-account ok"),
        QStringLiteral("script: mail-compose ok"),
        QStringLiteral("script: mail-send -> 1 sent, 0 failed"),
        QStringLiteral("script: mail-folder -> 1 rows"),
        QStringLiteral("script: mail-receive -> 2 new"),
        QStringLiteral("script: mail-folder -> 2 rows"),
        QStringLiteral("script: mail-open -> 0 attachments"),
        QStringLiteral("script: mail-folder-add ok"),
        QStringLiteral("script: quit"),
    };
    ASSERT_NO_FATAL_FAILURE(kzExpectLimitedRunPrinted(r, expected));
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_Config where User_ID = 'U-LI'")), 1);
    // His folder under his inbox, of his account.
    EXPECT_EQ(queryTexts(db,
                         QStringLiteral("select f.Mail_Folder_Name, f.Mail_Folder_ParentID from Mail_Folder f "
                                        "join Mail_Config c on c.Mail_Config_ID = f.Mail_Config_ID where "
                                        "c.User_ID = 'U-LI'")),
              QStringList{QStringLiteral("客户来信/1")});
    EXPECT_EQ(queryTexts(db,
                         QStringLiteral("select Cust_ID, Cust_Active_Name, User_ID from Cust_Active order by "
                                        "Cust_ID, Cust_Active_Name")),
              (QStringList{QStringLiteral("C-ADMIN/接收邮件/U-LI"), QStringLiteral("C-LI/发送邮件/U-LI"),
                           QStringLiteral("C-LI/接收邮件/U-LI")}))
        << r.log.toStdString();
    // Each party's last contact is today, whoever owns it; nothing else of
    // the other user's customer changed.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_LastTime is not null")), 2);
    EXPECT_EQ(queryTexts(db, QStringLiteral("select User_ID, Cust_Name from Customers where Cust_ID = 'C-ADMIN'")),
              QStringList{QString(kzSystemUserId) + QStringLiteral("/甲公司")});
}
