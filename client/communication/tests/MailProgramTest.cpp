// Mail in the built KzClient, scripted, on the embedded database and through
// an application server over TCP, against a real Dovecot: an account added,
// the fixture mails received (a customer's contact gets the activity and the
// last contact), a second receive fetching nothing.
#include "CommunicationFixture.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "SmtpServer.h"
#include "TestRows.h"
#include "common/schema/KzSchema.h"

namespace {

// Each test below runs once per place, embedded and over TCP, so two tests make four runs. Both
// follow one pattern: rows and mail servers are set up first, the program runs a list of script
// steps, then its output lines and the database are compared with what is expected. Neither test
// branches on the place, so a behaviour that differs between the two shows as a failure of one
// instance.
class MailProgram : public PlaceProgramRun
{
protected:
    // Both tests need a POP server, so the check stands here once. GTEST_SKIP returns from this
    // method only and marks the test as skipped.
    void seed() override
    {
        if (!KzDovecot::available())
            GTEST_SKIP() << "dovecot is not installed (scripts/install-deps.sh)";
    }
};

INSTANTIATE_TEST_SUITE_P(Places, MailProgram,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace

// The program's own lines show what each step reported, the counts afterwards what it really
// stored. Both are needed: a receive could report 2 new and still miss the customer's activity.
TEST_P(MailProgram, AnAccountIsAddedAndItsMailsReceivedOnce)
{
    TestMainDb &db = place.db();
    kzInsertRow(db, QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-1")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("甲公司")},
                 {QStringLiteral("User_ID"), QString(kzSystemUserId)}});
    // Contact_Mail is the link between mail and customer: it equals the sender of the first mail
    // below, and the contact's Cust_ID leads on to C-1.
    kzInsertRow(db, QStringLiteral("Contact"),
                {{QStringLiteral("Contact_ID"), QStringLiteral("K-1")},
                 {QStringLiteral("Cust_ID"), QStringLiteral("C-1")},
                 {QStringLiteral("Contact_Name"), QStringLiteral("李雷")},
                 {QStringLiteral("Contact_Mail"), QStringLiteral("li@example.com")}});
    KzDovecot server({QStringLiteral("ann")});
    ASSERT_TRUE(server.running()) << server.log().toStdString();
    // Mixed encodings on purpose: the sender's name is an encoded word in utf-8, the subject one
    // in gb2312, and the body is raw gb2312 bytes. The subject is later looked up as readable
    // text, so it must have been decoded before it was stored.
    server.deliver(QStringLiteral("ann"),
                   "From: =?utf-8?B?5p2O6Zu3?= <li@example.com>\r\nSubject: =?gb2312?B?sai827Wl?=\r\n"
                   "Content-Type: text/plain; charset=gb2312\r\n\r\n\xd5\xfd\xce\xc4\r\n");
    // A plain mail without a date or a content type, from an address no seeded contact has. It
    // must be received like the first but add no activity to C-1.
    server.deliver(QStringLiteral("ann"), "From: stranger@example.org\r\nSubject: hello\r\n\r\nhi\r\n");

    // Six steps for six expected lines, in the same order. The second mail-account repeats the
    // address under another name and password, so only the address can be the reason for its
    // refusal. No step sends, so the SMTP port 25 is only stored.
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
        QStringLiteral("mail-account 工作 ann@example.com 127.0.0.1:%1 127.0.0.1:25 ann %2")
            .arg(server.plainPort)
            .arg(KzDovecot::password(QStringLiteral("ann"))),
        // The address is taken: the dialog's check refuses it.
        QStringLiteral("mail-account 其他 ann@example.com 127.0.0.1:%1 127.0.0.1:25 ann x").arg(server.plainPort),
        QStringLiteral("mail-receive"),
        QStringLiteral("mail-receive"),
        QStringLiteral("quit"),
    };
    const ProgramRun run = client.run(place.path(), steps);
    const QStringList lines = ScriptedClientRun::scriptLines(run);
    // The refused account gives a failed line and the script goes on. The two receives differ only
    // in their count: 2 for the delivered mails, then 0.
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: mail-account ok"),
        QStringLiteral("script: mail-account failed: 该帐户已存在，请检查！"),
        QStringLiteral("script: mail-receive -> 2 new"),
        QStringLiteral("script: mail-receive -> 0 new"),
        QStringLiteral("script: quit"),
    };
    // The whole list is compared, so a missing, extra or misplaced line fails too. The program's
    // log is printed with the failure.
    EXPECT_EQ(lines, expected) << run.log.toStdString();
    // One account row: the refused one left nothing behind.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_Config")), 1);
    // Still two after the second receive, so nothing was stored twice.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_Info where Mail_Info_Type = '1'")), 2);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_Info where Mail_Info_Subject = '报价单'")), 1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Cust_Active where Cust_ID = 'C-1' and "
                                      "Cust_Active_Name = '接收邮件'")),
              1);
    // The customer was inserted without Cust_LastTime, so a value here was set during the run.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Customers where Cust_ID = 'C-1' and "
                                      "Cust_LastTime is not null")),
              1);
    // The password never stands in the database in clear.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_Config where Mail_Config_POPPassword = 'secret-ann'")),
              0);
}

// The first mail goes full circle: the program sends it by SMTP, the SMTP server files it in bob's
// maildir, Dovecot offers it by POP, and the same program receives it into the second account. The
// second mail ends at the SMTP server's refusal.
TEST_P(MailProgram, AMailWithAnAttachmentGoesFromOneAccountToAnotherAndARefusedOneStaysInTheOutbox)
{
    // Only this test sends, so the SMTP server is checked here and not in seed.
    if (!KzSmtpServer::available())
        GTEST_SKIP() << "aiosmtpd is not installed (scripts/install-deps.sh)";
    TestMainDb &db = place.db();
    kzInsertRow(db, QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C-2")},
                 {QStringLiteral("Cust_Name"), QStringLiteral("乙公司")},
                 {QStringLiteral("User_ID"), QString(kzSystemUserId)}});
    // The contact is the recipient this time: the sent mail must be entered with C-2 as an
    // activity.
    kzInsertRow(db, QStringLiteral("Contact"),
                {{QStringLiteral("Contact_ID"), QStringLiteral("K-2")},
                 {QStringLiteral("Cust_ID"), QStringLiteral("C-2")},
                 {QStringLiteral("Contact_Name"), QStringLiteral("鲍勃")},
                 {QStringLiteral("Contact_Mail"), QStringLiteral("bob@example.com")}});
    // Started before the SMTP server, which needs the path of bob's maildir. Both are locals and
    // so live until the checks are done.
    KzDovecot pop({QStringLiteral("ann"), QStringLiteral("bob")});
    ASSERT_TRUE(pop.running()) << pop.log().toStdString();
    KzSmtpServer smtp({{QStringLiteral("bob@example.com"), pop.maildir(QStringLiteral("bob"))}});
    ASSERT_TRUE(smtp.running()) << smtp.log().toStdString();
    // The Chinese file name is part of the test: it has to come back unchanged in the received
    // attachment. The file is closed before the run, so its content is on disk when the program
    // opens it.
    QFile attachment(QDir(place.path()).filePath(QStringLiteral("报价单.txt")));
    attachment.open(QIODevice::WriteOnly);
    attachment.write("price list\n");
    attachment.close();

    const QString smtpAt = QStringLiteral("127.0.0.1:%1").arg(smtp.plainPort);
    // The first arg fills %1 with the POP port. The arg with two values then fills %2 and %3 in
    // one pass, so a percent sign in the address or password wouldn't be taken for a place marker.
    // The account names 发信 and 收信 are what the folder and compose steps refer to.
    const QStringList steps{
        QStringLiteral("login 管理部 admin ") + QLatin1String(kTestSystemPassword),
        QStringLiteral("mail-account 发信 ann@example.com 127.0.0.1:%1 %2 ann %3")
            .arg(pop.plainPort)
            .arg(smtpAt, KzDovecot::password(QStringLiteral("ann"))),
        QStringLiteral("mail-account 收信 bob@example.com 127.0.0.1:%1 %2 bob %3")
            .arg(pop.plainPort)
            .arg(smtpAt, KzDovecot::password(QStringLiteral("bob"))),
        // The inbox is open before the mail arrives: the receive shows it
        // there, no folder chosen again.
        QStringLiteral("mail-folder 收信 1"),
        QStringLiteral("mail-compose 发信 bob@example.com 报价 请查收附件"),
        QStringLiteral("mail-attach ") + attachment.fileName(),
        QStringLiteral("mail-send"),
        QStringLiteral("mail-receive"),
        QStringLiteral("mail-open 报价"),
        QStringLiteral("grab ") + client.file(QStringLiteral("mail-program-window.png")),
        QStringLiteral("mail-compose 发信 refuse-me@example.com 退回"),
        QStringLiteral("mail-send"),
        QStringLiteral("quit"),
    };
    const ProgramRun run = client.run(place.path(), steps);
    // The open inbox starts with 0 rows because nothing has been sent yet. The two sends must
    // report opposite counts, 1 sent and 0 failed, then 0 sent and 1 failed. The grab line repeats
    // the path, so it is built by the same client.file call as the step.
    const QStringList expected{
        QStringLiteral("script: login ok"),
        QStringLiteral("script: mail-account ok"),
        QStringLiteral("script: mail-account ok"),
        QStringLiteral("script: mail-folder -> 0 rows"),
        QStringLiteral("script: mail-compose ok"),
        QStringLiteral("script: mail-attach ok"),
        QStringLiteral("script: mail-send -> 1 sent, 0 failed"),
        QStringLiteral("script: mail-receive -> 1 new"),
        QStringLiteral("script: mail-open -> 1 attachments"),
        QStringLiteral("script: grab ") + client.file(QStringLiteral("mail-program-window.png")),
        QStringLiteral("script: mail-compose ok"),
        QStringLiteral("script: mail-send -> 0 sent, 1 failed"),
        QStringLiteral("script: quit"),
    };
    EXPECT_EQ(ScriptedClientRun::scriptLines(run), expected) << run.log.toStdString();
    // Sent and filed; received by the other account with its attachment.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_Info where Mail_Info_Type = '3' and "
                                      "Mail_Info_Subject = '报价'")),
              1);
    // Sender and receiver share one database, so the subject 报价 stands there twice. The type tells
    // the two apart: '3' for the sent mail, '1' for the received one.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_Info where Mail_Info_Type = '1' and "
                                      "Mail_Info_Subject = '报价'")),
              1);
    // The join keeps to type '1', so an attachment kept with the sent mail can't satisfy the check
    // in place of the received one.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_AttachmentInfo a join Mail_Info m on "
                                      "m.Mail_Info_ID = a.Mail_Info_ID where m.Mail_Info_Type = '1' and "
                                      "a.Mail_AttachmentInfo_Name = '报价单.txt'")),
              1);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Cust_Active where Cust_ID = 'C-2' and "
                                      "Cust_Active_Name = '发送邮件'")),
              1);
    // The refused mail stays in the outbox.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Mail_Info where Mail_Info_Type = '2' and "
                                      "Mail_Info_Subject = '退回'")),
              1);
}
