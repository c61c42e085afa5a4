// A user who is not in the system group keeps his own mail through the
// application server, whose guards let every call of the mail store through
// for his own mailbox and refuse another's.
#include <gtest/gtest.h>

#include <QUuid>

#include "ClientTestSupport.h"
#include "TestRows.h"
#include "client/communication/MailManagerDM.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

namespace {

// The one login the test uses: an ordinary user in an ordinary group, so that no call passes by
// the rights of kzSystemUserId, who owns the second mailbox.
const QString kUser = QStringLiteral("U-ZS");
const QString kGroup = QStringLiteral("G-SALES");
const QString kPassword = QStringLiteral("zs-Pass1");

// Builds the whole way a client call takes: a PostgreSQL-backed server, seeded straight in its
// database, then a client folder naming its port, the data access on that folder, the client
// identity and the mail module on top. Each layer is made from the one before it, so the order in
// SetUp can't be changed freely.
class MailOverTcp : public ::testing::Test
{
protected:
    // A skip or a failed ASSERT returns from here at once. Google Test then leaves the test body
    // out but still runs TearDown, with the later pointers still null.
    void SetUp() override
    {
        if (!TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        server = std::make_unique<TestAppServer>(TKzDBType::ADO);
        TestMainDb &db = server->db();
        kzInsertGroupLikeSystem(db, kGroup, QStringLiteral("销售组"));
        kzInsertUser(db, kUser, QStringLiteral("张三"), QStringLiteral("5E0C1A47-2B8D-4F3A-9C61-7D2E4B9F0A13"));
        kzInsertLogin(db, kUser, kGroup, kPassword);
        // The administrator's mailbox beside his.
        kzInsertRow(db, QStringLiteral("Mail_Config"),
                    {{QStringLiteral("Mail_Config_ID"), QStringLiteral("ACC-ADMIN")},
                     {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                     {QStringLiteral("Mail_Config_Name"), QStringLiteral("admin")}});
        // The row the test asks for at its end: the refused query names ACC-ADMIN, and the last
        // count looks for M-ADMIN.
        kzInsertRow(db, QStringLiteral("Mail_Info"),
                    {{QStringLiteral("Mail_Info_ID"), QStringLiteral("M-ADMIN")},
                     {QStringLiteral("Mail_Config_ID"), QStringLiteral("ACC-ADMIN")},
                     {QStringLiteral("Mail_Info_Type"), QStringLiteral("1")}});
        // The port is taken from the running server, so the folder is written after the server
        // starts and before the data access is given its path.
        folder.makeNetwork(server->port());
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        ASSERT_TRUE(access->roadOpen()) << messages.errors.join(u'\n').toStdString();
        // The login goes through the same connection that carries the mail calls later. The user
        // and group set on the client below must match this login.
        ASSERT_TRUE(access->VerifyUserPassword(kUser, kPassword));
        client = std::make_unique<TDM_ClientForm>(access.get());
        client->setUser_Name(QStringLiteral("张三"));
        client->setRight_Module_ID(kGroup);
        client->setUser_ID(kUser);
        dm = std::make_unique<TMailManagerDMForm>();
        dm->InitData();
    }
    // Takes the client side down from the top while the server and the folder still stand. A reset
    // on a null pointer does nothing, so this also holds after a skipped SetUp.
    void TearDown() override
    {
        dm.reset();
        client.reset();
        access.reset();
    }
    // Counts in the server's own database, past the client's data access, so a check sees the
    // stored rows themselves, the administrator's too.
    qint64 rows(const QString &sql) { return server->db().count(sql); }
    static void set(KzDataSet &ds, const char *field, const QVariant &value)
    {
        ds.FieldByName(QString::fromLatin1(field)).setValue(value);
    }

    // Declared first, so it exists before SetUp opens anything and is destroyed after the other
    // members. Its errors are printed when an ASSERT on the connection fails.
    MessageRecorder messages;
    std::unique_ptr<TestAppServer> server;
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> client;
    std::unique_ptr<TMailManagerDMForm> dm;
};

} // namespace

// One chain of steps on one account, each needing what the last one left: two mails are saved, one
// is purged, the other goes with its folder, and the emptied account is deleted last.
TEST_F(MailOverTcp, AUserKeepsHisOwnMailAndReachesNoOther)
{
    // His account, entered as the account dialog saves it (the row still in
    // insert state).
    const QString account = QUuid::createUuid().toString(QUuid::WithoutBraces);
    KzDataSet &configs = dm->MailConfigDataSet;
    configs.Append();
    set(configs, "Mail_Config_ID", account);
    set(configs, "User_ID", kUser);
    set(configs, "Mail_Config_Name", QStringLiteral("工作邮箱"));
    set(configs, "Mail_Config_Address", QStringLiteral("zs@example.com"));
    set(configs, "Mail_Config_SMTPServer", QStringLiteral("127.0.0.1"));
    set(configs, "Mail_Config_SMTPPort", 25);
    set(configs, "Mail_Config_POPServer", QStringLiteral("127.0.0.1"));
    set(configs, "Mail_Config_POPPort", 110);
    set(configs, "Mail_Config_POPAccount", QStringLiteral("zs"));
    set(configs, "Mail_Config_POPPassword", QStringLiteral("secret"));
    // No Post comes before this, unlike the proxy row below: the save has to take the pending row
    // itself. ASSERT, because the mails below belong to this account.
    ASSERT_TRUE(dm->SaveMailConfig()) << messages.errors.join(u'\n').toStdString();

    // A mail with an attachment, its list, its reading, its read mark.
    TMail_Info mail;
    mail.Mail_Info_ID = QStringLiteral("M-ZS-1");
    mail.Mail_Config_ID = account;
    mail.Mail_Info_Type = QStringLiteral("1");
    mail.Mail_Info_Subject = QStringLiteral("报价");
    mail.Mail_Info_Content = QStringLiteral("<p>正文</p>");
    TMail_AttachmentInfo file;
    file.AttachmentInfo_Name = QStringLiteral("报价单.txt");
    file.Mail_AttachmentInfo_Content = QByteArray("x");
    file.AttachmentInfo_Type = 2;
    mail.Mail_AttachmentInfoList << file;
    dm->SaveMailInfo(mail);
    // The same record under a second ID, still with the account and type '1', so the list below
    // must show both.
    mail.Mail_Info_ID = QStringLiteral("M-ZS-2");
    dm->SaveMailInfo(mail);
    // Names and values pair by position: Mail_Config_ID with the account, Mail_Info_Type with '1'.
    dm->Mail_InfoDataSet.setData(access->GetData(QStringLiteral("MailManagerDM_MailList"),
                                                 {QStringLiteral("Mail_Config_ID"), QStringLiteral("Mail_Info_Type")},
                                                 {account, QStringLiteral("1")}));
    ASSERT_EQ(dm->Mail_InfoDataSet.RecordCount(), 2);
    TMail_Info read;
    ASSERT_TRUE(dm->LoadMailInfo(dm->Mail_InfoDataSet, QStringLiteral("M-ZS-1"), read));
    EXPECT_EQ(read.Mail_AttachmentInfoList.size(), 1);
    EXPECT_TRUE(dm->SetMailReaded({QStringLiteral("M-ZS-1")}, true));
    // Deleted: into the deleted folder, then purged with its attachment.
    dm->DoMail({QStringLiteral("M-ZS-1")});
    dm->DoMail({QStringLiteral("M-ZS-1")});
    // Counted by the mail's ID in the attachment table, so an attachment left behind by its purged
    // mail would show.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Mail_AttachmentInfo where Mail_Info_ID = 'M-ZS-1'")), 0);

    // A folder of his, a mail moved there, the folder deleted with it.
    dm->SaveFolder(QStringLiteral("F-ZS"), account, QStringLiteral("客户"), QStringLiteral("-1"));
    // The result is the number of mails moved: one ID given, 1 expected.
    EXPECT_EQ(dm->MoveMails({QStringLiteral("M-ZS-2")}, QStringLiteral("F-ZS"), account), 1);
    dm->DeleteFolders({QStringLiteral("F-ZS")});
    // Two mails were saved, M-ZS-1 was purged and M-ZS-2 lay in the deleted folder, so none may
    // remain for the account.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Mail_Info where Mail_Config_ID = '%1'").arg(account)), 0);

    // His proxy row.
    dm->UsedProxyConfig(true);
    KzDataSet &proxy = dm->ProxyConfigDataSet;
    // Edit and not Append: the data set is expected to have a current proxy row by now. Post only
    // closes the edit in the data set, and ProxyConfig_Save follows to store it.
    proxy.Edit();
    set(proxy, "Mail_ProxyConfig_Host", QStringLiteral("127.0.0.1"));
    set(proxy, "Mail_ProxyConfig_Port", 1080);
    set(proxy, "Mail_ProxyConfig_User", QStringLiteral("zs"));
    proxy.Post();
    dm->ProxyConfig_Save();
    // Exactly one row under his own ID: the save neither missed the user nor doubled the row.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Mail_ProxyConfig where User_ID = '%1'").arg(kUser)), 1);

    // The account deleted with all of it.
    messages.answer = KzClientMessages::Yes;
    // MailConfig_Delete takes no ID, so the account is loaded again and Locate puts the cursor on
    // it first. The Yes set above answers the question the deletion may ask.
    dm->InitData();
    ASSERT_TRUE(dm->MailConfigDataSet.Locate(QStringLiteral("Mail_Config_ID"), account));
    dm->MailConfig_Delete();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Mail_Config where Mail_Config_ID = '%1'").arg(account)), 0);
    // Checked before the refused call below, so it covers his own calls alone.
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();

    // The administrator's mail stays out of his reach.
    QString refusal;
    // If the server lets the query through, refusal stays empty and the comparison fails. An
    // exception of another type isn't caught here and fails the test as well.
    try {
        access->GetData(QStringLiteral("MailManagerDM_MailInfo"), {QStringLiteral("Mail_Config_ID")},
                        {QStringLiteral("ACC-ADMIN")});
    } catch (const KzError &e) {
        refusal = e.message();
    }
    EXPECT_EQ(refusal, QStringLiteral("当前用户没有查看其他用户邮件的权限！"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Mail_Info where Mail_Info_ID = 'M-ADMIN'")), 1);
}
