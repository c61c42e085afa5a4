// Over UDP, on either database, a logged-in mail user (his group holds the mail right alone)
// cannot wipe every mailbox through folders: his client's own calls make no
// folder with a built-in id ("1" the inbox to "5" the template) under his
// account, and deleting those folders is refused, so every account's inbox,
// outbox, sent, deleted and template mails stay with their attachments. His
// own folders still come and go with their mails, and with no other
// account's.
#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "MailWireUsers.h"
#include "TestRows.h"
#include "client/communication/MailManagerDM.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/types/KzError.h"

// Named, not anonymous: the folder's tests are compiled together, and
// these names must not meet theirs.
namespace kz_mail_folder_udp {

const QString kUser = QStringLiteral("U-LS");
const QString kGroup = QStringLiteral("G-NONE");
const QString kPassword = QStringLiteral("ls-Pass1");
const QString kOwnAccount = QStringLiteral("ACC-LS");
const QString kOtherAccount = QStringLiteral("ACC-ADMIN");

class MailFolderOverUdp : public ::testing::TestWithParam<TKzDBType>
{
protected:
    void SetUp() override
    {
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        server = std::make_unique<TestAppServer>(GetParam(), TestAppServer::Transport::Udp);
        TestMainDb &db = server->db();
        kzInsertMailOnlyUser(db, kGroup, kUser, QStringLiteral("李四"), kPassword);
        account(kOwnAccount, kUser);
        account(kOtherAccount, QString(kzSystemUserId));
        for (const char *type : {"1", "2", "3", "4", "5"})
            mail(QStringLiteral("M-ADMIN-") + QLatin1String(type), kOtherAccount, QLatin1String(type));

        folder.makeUserConfig({{QStringLiteral("Protocol"), QStringLiteral("UDP")},
                               {QStringLiteral("ServerName"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("UDPPort"), QString::number(server->port())}});
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        ASSERT_TRUE(access->roadOpen()) << messages.errors.join(u'\n').toStdString();
        ASSERT_TRUE(access->VerifyUserPassword(kUser, kPassword));
        client = kzProvedClient(*access, kUser, QStringLiteral("李四"), kGroup);
        dm = std::make_unique<TMailManagerDMForm>();
        dm->InitData();
    }
    void TearDown() override
    {
        dm.reset();
        client.reset();
        access.reset();
    }
    void account(const QString &id, const QString &user)
    {
        kzInsertRow(server->db(), QStringLiteral("Mail_Config"),
                    {{QStringLiteral("Mail_Config_ID"), id},
                     {QStringLiteral("User_ID"), user},
                     {QStringLiteral("Mail_Config_Name"), id}});
    }
    void mail(const QString &id, const QString &account, const QString &type)
    {
        kzInsertRow(server->db(), QStringLiteral("Mail_Info"),
                    {{QStringLiteral("Mail_Info_ID"), id},
                     {QStringLiteral("Mail_Config_ID"), account},
                     {QStringLiteral("Mail_Info_Type"), type}});
        kzInsertRow(server->db(), QStringLiteral("Mail_AttachmentInfo"),
                    {{QStringLiteral("Mail_AttachmentInfo_ID"), QStringLiteral("T-") + id},
                     {QStringLiteral("Mail_Info_ID"), id},
                     {QStringLiteral("Mail_AttachmentInfo_Name"), QStringLiteral("a.txt")},
                     {QStringLiteral("Mail_AttachmentInfo_Type"), 2}});
    }
    qint64 rows(const QString &sql) { return server->db().count(sql); }

    MessageRecorder messages;
    std::unique_ptr<TestAppServer> server;
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> client;
    std::unique_ptr<TMailManagerDMForm> dm;
};

TEST_P(MailFolderOverUdp, NoUserWipesEveryMailboxThroughBuiltInFolderIds)
{
    const QString refused = QStringLiteral("当前用户没有修改其他用户邮件的权限！");
    const QStringList builtIns{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                               QStringLiteral("5")};
    for (const QString &id : builtIns)
        EXPECT_EQ(kzRefusalOf([&] { dm->SaveFolder(id, kOwnAccount, QStringLiteral("收件箱"), QStringLiteral("-1")); }),
                  refused)
            << id.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Mail_Folder")), 0);
    EXPECT_EQ(kzRefusalOf([&] { dm->DeleteFolders(builtIns); }), refused);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Mail_Info where Mail_Config_ID = 'ACC-ADMIN'")), 5);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Mail_AttachmentInfo")), 5);

    // His own folder with a mail of his; another account's mail carrying the
    // same folder text stays.
    EXPECT_EQ(kzRefusalOf([&] {
                  dm->SaveFolder(QStringLiteral("F-LS"), kOwnAccount, QStringLiteral("客户"), QStringLiteral("-1"));
              }),
              QString());
    mail(QStringLiteral("M-LS"), kOwnAccount, QStringLiteral("F-LS"));
    mail(QStringLiteral("M-ADMIN-F"), kOtherAccount, QStringLiteral("F-LS"));
    EXPECT_EQ(kzRefusalOf([&] { dm->DeleteFolders({QStringLiteral("F-LS")}); }), QString());
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Mail_Info where Mail_Info_ID = 'M-LS'")), 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Mail_Info where Mail_Info_ID = 'M-ADMIN-F'")), 1);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Mail_AttachmentInfo where Mail_Info_ID = 'M-ADMIN-F'")), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MailFolderOverUdp, ::testing::Values(TKzDBType::ADO, TKzDBType::Jet),
                         [](const ::testing::TestParamInfo<TKzDBType> &info) {
                             return std::string(info.param == TKzDBType::ADO ? "Postgres" : "Sqlite");
                         });

} // namespace kz_mail_folder_udp
