// Another user cannot make a user's incoming mail vanish: over TCP, on either
// database, a logged-in mail user (his group holds the mail right alone) learns no account's
// key by its address and writes no index row of another's account, so the
// victim's receive from a real Dovecot takes both new mails in and off the
// server; and index rows of his account that some earlier attack left behind
// (no stored mail behind them) make no receive delete a mail on the server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include "ClientTestSupport.h"
#include "Dovecot.h"
#include "MailWireUsers.h"
#include "TestRows.h"
#include "client/communication/MailManagerDM.h"
#include "client/communication/Pop3Client.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "common/types/KzError.h"

// Named, not anonymous: the folder's tests are compiled together, and
// these names must not meet theirs.
namespace kz_mail_index_tcp {

const QString kVictim = QStringLiteral("U-ZS");
const QString kVictimGroup = QStringLiteral("G-SALES");
const QString kVictimPassword = QStringLiteral("zs-Pass1");
const QString kAttacker = QStringLiteral("U-LS");
const QString kAttackerGroup = QStringLiteral("G-NONE");
const QString kAttackerPassword = QStringLiteral("ls-Pass1");
const QString kAccount = QStringLiteral("ACC-ZS");

QByteArray plainMail(const QString &subject)
{
    return "From: sender@example.com\r\nTo: bob@example.com\r\nSubject: " + subject.toUtf8()
        + "\r\nDate: Tue, 3 Mar 2026 10:20:30 +0800\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n正文\r\n";
}

class MailIndexOverTcp : public ::testing::TestWithParam<TKzDBType>
{
protected:
    void SetUp() override
    {
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        if (!KzDovecot::available())
            GTEST_SKIP() << "dovecot is not installed";
        dovecot = std::make_unique<KzDovecot>(QStringList{QStringLiteral("bob")});
        ASSERT_TRUE(dovecot->running()) << dovecot->log().toStdString();
        server = std::make_unique<TestAppServer>(GetParam());
        TestMainDb &db = server->db();
        kzInsertGroupLikeSystem(db, kVictimGroup, QStringLiteral("销售组"));
        kzInsertUser(db, kVictim, QStringLiteral("张三"), QStringLiteral("5E0C1A47-2B8D-4F3A-9C61-7D2E4B9F0A13"));
        kzInsertLogin(db, kVictim, kVictimGroup, kVictimPassword);
        kzInsertMailOnlyUser(db, kAttackerGroup, kAttacker, QStringLiteral("李四"), kAttackerPassword);
        folder.makeNetwork(server->port());
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        ASSERT_TRUE(access->roadOpen()) << messages.errors.join(u'\n').toStdString();
        ASSERT_TRUE(access->VerifyUserPassword(kVictim, kVictimPassword));
        client = kzProvedClient(*access, kVictim, QStringLiteral("张三"), kVictimGroup);
        // The victim's account deletes what it received on the server (its
        // password sealed under the client's data folder).
        kzInsertRow(server->db(), QStringLiteral("Mail_Config"),
                    {{QStringLiteral("Mail_Config_ID"), kAccount},
                     {QStringLiteral("User_ID"), kVictim},
                     {QStringLiteral("Mail_Config_Name"), QStringLiteral("工作邮箱")},
                     {QStringLiteral("Mail_Config_Address"), QStringLiteral("bob@example.com")},
                     {QStringLiteral("Mail_Config_SMTPServer"), QStringLiteral("127.0.0.1")},
                     {QStringLiteral("Mail_Config_SMTPPort"), 25},
                     {QStringLiteral("Mail_Config_POPServer"), QStringLiteral("127.0.0.1")},
                     {QStringLiteral("Mail_Config_POPPort"), int(dovecot->plainPort)},
                     {QStringLiteral("Mail_Config_POPAccount"), QStringLiteral("bob")},
                     {QStringLiteral("Mail_Config_POPPassword"),
                      TMailManagerDMForm::SealPassword(KzDovecot::password(QStringLiteral("bob")))},
                     {QStringLiteral("Mail_Config_SMTPValidate"), true},
                     {QStringLiteral("Mail_Config_POPDelete"), false},
                     {QStringLiteral("Mail_Config_SSL"), false},
                     {QStringLiteral("Mail_Config_Cycle"), 0},
                     {QStringLiteral("Mail_Config_Selected"), false}});

        dm = std::make_unique<TMailManagerDMForm>();
        dm->InitData();

        attacker.setAddress(QStringLiteral("127.0.0.1"));
        attacker.setPort(server->port());
        attacker.setServerName(QStringLiteral("KzAppServer.KzServer"));
        attacker.Open();
        attacker.Login(QStringLiteral("attacker"));
        ASSERT_TRUE(attacker.VerifyUser(kAttacker, kAttackerPassword));
    }
    void TearDown() override
    {
        dm.reset();
        client.reset();
        access.reset();
    }

    // The unique ids of bob's mails on the server now.
    QStringList serverUids() const
    {
        KzPop3Client pop;
        KzPop3Settings settings;
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = dovecot->plainPort;
        settings.user = QStringLiteral("bob");
        settings.password = KzDovecot::password(QStringLiteral("bob"));
        settings.timeoutMs = 15000;
        pop.open(settings);
        QStringList uids;
        for (const KzPop3Listing &l : pop.uidl())
            uids << l.uid;
        pop.quit();
        return uids;
    }
    // The victim's receive of his account, waited for; the count it reported.
    int receive()
    {
        int count = -2;
        QObject guard;
        QObject::connect(dm.get(), &TMailManagerDMForm::receiveFinished, &guard,
                         [&](const QString &, int c, bool, const QStringList &failures) {
                             count = c;
                             EXPECT_EQ(failures, QStringList());
                         });
        dm->ReceiveMail(kAccount, false);
        QElapsedTimer clock;
        clock.start();
        while ((dm->ReceivingCount() > 0 || count == -2) && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return count;
    }
    // The attacker's index rows for the victim's account; the refusal.
    QString forgeIndex(const QStringList &uids)
    {
        KzDeltaPacket d;
        KzFieldDef f;
        f.name = QStringLiteral("Mail_Index_Text");
        f.type = KzFieldType::String;
        f.size = 255;
        d.fields << f;
        for (const QString &uid : uids) {
            KzDeltaRow row;
            row.status = KzUpdateStatus::Inserted;
            row.values = KzRow{TMailManagerDMForm::IndexText(uid, kAccount)};
            d.rows << row;
        }
        return kzRefusalOf([&] {
            QString log;
            attacker.UpdateData(QStringLiteral("Mail_Index"), QStringLiteral("Mail_Index_Text"),
                                QVariantList{QVariant(kzEncodeDelta(d))}, log);
        });
    }
    qint64 rows(const QString &sql) { return server->db().count(sql); }

    MessageRecorder messages;
    std::unique_ptr<KzDovecot> dovecot;
    std::unique_ptr<TestAppServer> server;
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> client;
    std::unique_ptr<TMailManagerDMForm> dm;
    TSocketConnection attacker;
};

TEST_P(MailIndexOverTcp, NoOtherUserMakesAUsersIncomingMailVanish)
{
    dovecot->deliverAll(QStringLiteral("bob"), {plainMail(QStringLiteral("一")), plainMail(QStringLiteral("二"))});
    const QStringList next = serverUids();
    ASSERT_EQ(next.size(), 2);

    // The address check names no account.
    QString answer;
    ASSERT_EQ(kzRefusalOf([&] {
                  const QVariant packet = attacker.GetData(
                      QStringLiteral("MailManagerDM_MailExisted"), QVariantList{QStringLiteral("Mail_Config_Address")},
                      QVariantList{QStringLiteral("bob@example.com")}, QString(), QVariant());
                  const KzDataPacket p = kzDecodeDataPacket(packet.toByteArray());
                  ASSERT_EQ(p.rows.size(), 1);
                  answer = p.rows.first().toRow().value(0).toString();
              }),
              QString());
    EXPECT_NE(answer, kAccount);
    // The predicted ids cannot be indexed for his account.
    EXPECT_EQ(forgeIndex(next), QStringLiteral("当前用户没有修改其他用户邮件的权限！"));

    EXPECT_EQ(receive(), 2);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Mail_Info where Mail_Config_ID = 'ACC-ZS'")), 2);
    EXPECT_EQ(dovecot->stored(QStringLiteral("bob")), 0) << "stored, then taken off the server";

    // Index rows with no mail behind them (left by an attack of the past):
    // the mails are not fetched, and none is deleted unread.
    dovecot->deliverAll(QStringLiteral("bob"), {plainMail(QStringLiteral("三")), plainMail(QStringLiteral("四"))});
    for (const QString &uid : serverUids())
        kzInsertRow(server->db(), QStringLiteral("Mail_Index"),
                    {{QStringLiteral("Mail_Index_Text"), TMailManagerDMForm::IndexText(uid, kAccount)}});
    EXPECT_EQ(receive(), 0);
    EXPECT_EQ(dovecot->stored(QStringLiteral("bob")), 2) << "a mail the store does not hold was deleted";
}

INSTANTIATE_TEST_SUITE_P(Kinds, MailIndexOverTcp, ::testing::Values(TKzDBType::ADO, TKzDBType::Jet),
                         [](const ::testing::TestParamInfo<TKzDBType> &info) {
                             return std::string(info.param == TKzDBType::ADO ? "Postgres" : "Sqlite");
                         });

} // namespace kz_mail_index_tcp
