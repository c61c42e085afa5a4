// Receiving from a real Dovecot: new mails stored with their index rows and
// left on or taken off the server, a second receive fetching nothing, the
// same id in two accounts, a mail above the size cap, TLS, and a server that
// is not there.
#include <gtest/gtest.h>

#include <QTimer>

#include "CommunicationFixture.h"
#include "Pop3CuttingProxy.h"
#include "Pop3StandIn.h"
#include "client/communication/Pop3Client.h"
#include "client/communication/components/KzMSNPop.h"

namespace {

QByteArray fixtureMail(int n, const QByteArray &from = "buyer@example.com")
{
    return "From: " + from + "\r\nTo: me@example.com\r\nSubject: =?utf-8?B?5Lit5paH?= " + QByteArray::number(n)
        + "\r\nDate: Tue, 3 Mar 2026 10:20:30 +0800\r\nMIME-Version: 1.0\r\n"
          "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
          "--b\r\nContent-Type: text/html; charset=gb2312\r\n\r\n<p>\xd5\xfd\xce\xc4</p>\r\n"
          "--b\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
          "AAECAw==\r\n--b--\r\n";
}

// Some 20 s on a quiet machine: every case starts its own Dovecot and database.
class Pop3Receive : public CommunicationFixture
{
protected:
    void prepareSuite() override
    {
        // The stand-in tests need no Dovecot; the others return without one.
        if (!KzDovecot::available())
            return;
        server = std::make_unique<KzDovecot>(QStringList{QStringLiteral("ann"), QStringLiteral("bob")});
        ASSERT_TRUE(server->running()) << server->log().toStdString();
    }
    void TearDown() override
    {
        CommunicationFixture::TearDown();
        server.reset();
    }
    QString account(const QString &user, bool keep = true, bool tls = false)
    {
        return insertAccount(user, user + QStringLiteral("@example.com"), tls ? server->tlsPort : server->plainPort,
                             user, KzDovecot::password(user), keep, tls);
    }
    std::unique_ptr<KzDovecot> server;
};

// The file of the user's mail that Dovecot numbers first (the lowest unique
// id of its list), as another client deleting that mail would remove it.
bool removeFirstMail(const QString &maildir)
{
    QFile list(QDir(maildir).filePath(QStringLiteral("dovecot-uidlist")));
    if (!list.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = list.readAll().split('\n');
    int lowest = -1;
    QString base;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // "<uid> [fields] :<file name>"
        const QByteArray &line = lines.at(i);
        const qsizetype name = line.indexOf(" :");
        bool ok = false;
        const int uid = line.left(line.indexOf(' ')).toInt(&ok);
        if (!ok || name < 0 || (lowest >= 0 && uid > lowest))
            continue;
        lowest = uid;
        base = QString::fromUtf8(line.mid(name + 2)).section(QLatin1Char(':'), 0, 0);
    }
    if (base.isEmpty())
        return false;
    for (const char *sub : {"cur", "new"}) {
        QDir dir(QDir(maildir).filePath(QString::fromLatin1(sub)));
        for (const QString &file : dir.entryList(QDir::Files))
            if (file.section(QLatin1Char(':'), 0, 0) == base)
                return dir.remove(file);
    }
    return false;
}

// One road is enough for the protocol; the store is tested on both.
INSTANTIATE_TEST_SUITE_P(Roads, Pop3Receive, ::testing::Values(TestRoad::LocalSqlite), testRoadName);

} // namespace

TEST_P(Pop3Receive, NewMailsAreStoredOnceAndKeptOrTakenOffTheServer)
{
    if (!ready || !server)
        return;
    for (const bool keep : {true, false}) {
        const QString user = keep ? QStringLiteral("ann") : QStringLiteral("bob");
        for (int i = 1; i <= 3; ++i)
            server->deliver(user, fixtureMail(i));
        const QString id = account(user, keep);
        EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(id, false); }), QList<int>{3})
            << lastFailures.join('\n').toStdString();
        EXPECT_EQ(
            rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Config_ID = ?1 and Mail_Info_Type = '1'"), {id}), 3);
        EXPECT_EQ(
            rows(QStringLiteral("Mail_Index"), QStringLiteral("Mail_Index_Text like ?1"), {QStringLiteral("%@") + id}),
            3);
        EXPECT_EQ(rows(QStringLiteral("Mail_AttachmentInfo"),
                       QStringLiteral("Mail_AttachmentInfo_Name = 'a.bin' and "
                                      "Mail_AttachmentInfo_Size = 4")),
                  keep ? 3 : 6);
        EXPECT_EQ(server->stored(user), keep ? 3 : 0);
        // A second receive finds nothing new.
        EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(id, false); }), QList<int>{0});
        EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Config_ID = ?1"), {id}), 3);
    }
    EXPECT_EQ(
        db().value(QStringLiteral("select Mail_Info_Subject from Mail_Info order by Mail_Info_Subject")).toString(),
        QStringLiteral("中文 1"));
}

// More mails than one stored batch: each batch's deletions go out with the
// next commands (Dovecot takes commands in a row), by the right numbers, and
// every mail is stored once.
TEST_P(Pop3Receive, ManyMailsAreStoredInBatchesAndEachDeletedOnceStored)
{
    if (!ready || !server)
        return;
    QList<QByteArray> mails;
    for (int i = 1; i <= 120; ++i)
        mails << fixtureMail(i);
    server->deliverAll(QStringLiteral("bob"), mails);
    const QString id = account(QStringLiteral("bob"), false);
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(id, false); }), QList<int>{120})
        << lastFailures.join('\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Config_ID = ?1"), {id}), 120);
    EXPECT_EQ(db().value(QStringLiteral("select count(distinct Mail_Info_Subject) from Mail_Info")).toInt(), 120);
    EXPECT_EQ(rows(QStringLiteral("Mail_Index")), 120);
    EXPECT_EQ(server->stored(QStringLiteral("bob")), 0);
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(id, false); }), QList<int>{0});
}

TEST_P(Pop3Receive, TheSameIdInTwoAccountsIsFetchedForEach)
{
    if (!ready || !server)
        return;
    server->deliver(QStringLiteral("ann"), fixtureMail(1));
    server->deliver(QStringLiteral("bob"), fixtureMail(1));
    const QString a = account(QStringLiteral("ann"));
    const QString b = account(QStringLiteral("bob"));
    // Both mailboxes number their first mail alike, so the ids are equal.
    QList<int> counts = receiveAndWait([&] { dm->ReceiveAll(me, false); });
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (QList<int>{1, 1})) << lastFailures.join('\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Config_ID = ?1"), {a}), 1);
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Config_ID = ?1"), {b}), 1);
}

TEST_P(Pop3Receive, AMailAboveTheCapStaysOnTheServerAndIsNamed)
{
    if (!ready || !server)
        return;
    server->deliver(QStringLiteral("ann"), fixtureMail(1));
    server->deliver(QStringLiteral("ann"), fixtureMail(2) + QByteArray(3 << 20, 'x'));
    server->deliver(QStringLiteral("ann"), fixtureMail(3));
    const QString id = account(QStringLiteral("ann"), false);
    const qint64 before = TMailManagerDMForm::MailSizeLimit();
    TMailManagerDMForm::setMailSizeLimit(2 << 20);
    const QList<int> counts = receiveAndWait([&] { dm->ReceiveMail(id, false); });
    TMailManagerDMForm::setMailSizeLimit(before);
    EXPECT_EQ(counts, QList<int>{2});
    ASSERT_EQ(lastFailures.size(), 1);
    EXPECT_TRUE(lastFailures.constFirst().contains(QStringLiteral("未收取，留在服务器上")));
    EXPECT_EQ(rows(QStringLiteral("Mail_Index")), 2);
    EXPECT_EQ(server->stored(QStringLiteral("ann")), 1);
}

TEST_P(Pop3Receive, TlsFromTheFirstByteWithTheCertificateChecked)
{
    if (!ready || !server)
        return;
    server->deliver(QStringLiteral("ann"), fixtureMail(1));
    const QString id = account(QStringLiteral("ann"), true, true);
    // Not trusted yet: the pass ends with the certificate's complaint.
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(id, false); }), QList<int>{-1});
    ASSERT_EQ(lastFailures.size(), 1);
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    server->trustTestCa();
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(id, false); }), QList<int>{1})
        << lastFailures.join('\n').toStdString();
    QSslConfiguration::setDefaultConfiguration(before);
}

// The user sees one message, the true one: no notice of a timeout beside it.
TEST_P(Pop3Receive, AWrongPasswordOrNoServerEndsThePassWithItsMessage)
{
    if (!ready || !server)
        return;
    MessageRecorder messages;
    const QString wrong = insertAccount(QStringLiteral("wrong"), QStringLiteral("w@example.com"), server->plainPort,
                                        QStringLiteral("ann"), QStringLiteral("nope"));
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(wrong, false); }), QList<int>{-1});
    ASSERT_EQ(lastFailures.size(), 1);
    EXPECT_TRUE(lastFailures.constFirst().startsWith(QStringLiteral("邮件服务器拒绝了帐户或密码")))
        << lastFailures.constFirst().toStdString();
    EXPECT_FALSE(lastFailures.constFirst().contains(QStringLiteral("nope")));
    EXPECT_EQ(messages.errors, lastFailures);
    EXPECT_FALSE(dm->LastNotice) << dm->LastNotice->MessageText.toStdString();
    const QString none = insertAccount(QStringLiteral("none"), QStringLiteral("n@example.com"), kzFreeLoopbackPort(),
                                       QStringLiteral("ann"), QStringLiteral("x"));
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(none, false); }), QList<int>{-1});
    ASSERT_EQ(lastFailures.size(), 1);
    EXPECT_TRUE(lastFailures.constFirst().startsWith(QStringLiteral("无法连接邮件服务器")))
        << lastFailures.constFirst().toStdString();
    EXPECT_EQ(messages.errors.size(), 2);
    EXPECT_FALSE(dm->LastNotice) << dm->LastNotice->MessageText.toStdString();
    // A pass that connected tells its count.
    const QString right = account(QStringLiteral("ann"));
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(right, false); }), QList<int>{0});
    ASSERT_TRUE(dm->LastNotice);
    EXPECT_EQ(dm->LastNotice->MessageText, QStringLiteral("成功收取0封邮件！"));
}

TEST(Pop3Ids, UniqueIdsMustBeOneToSeventyPrintableCharacters)
{
    EXPECT_TRUE(KzPop3Client::validUid("abc"));
    EXPECT_TRUE(KzPop3Client::validUid(QByteArray(70, 'a')));
    EXPECT_FALSE(KzPop3Client::validUid(QByteArray(71, 'a')));
    EXPECT_FALSE(KzPop3Client::validUid(""));
    EXPECT_FALSE(KzPop3Client::validUid("a b"));
    EXPECT_FALSE(KzPop3Client::validUid("a\x01"));
    EXPECT_FALSE(KzPop3Client::validUid("\xe4\xb8\xad"));
}

TEST(Pop3Progress, ReportsThinOutAsMailsGrow)
{
    struct Case
    {
        qint64 size;
        int every;
    };
    const Case cases[] = {{0, 1},         {999, 1},          {1000, 4},          {99999, 4},           {100000, 301},
                          {9999999, 301}, {10000000, 30001}, {999999999, 30001}, {1000000000, 3000001}};
    for (const Case &c : cases)
        EXPECT_EQ(kzMailReportEvery(c.size), c.every) << c.size;
}

// The stand-in cuts the connection in the middle of the 3rd of 4 mails: the
// two before stay stored, the 3rd is reported and left for the next receive,
// the 4th is fetched after connecting again by its id, not its old number.
TEST_P(Pop3Receive, ADropMidMailReconnectsAndFetchesTheRestByTheirIds)
{
    if (!ready)
        return;
    KzPop3StandIn standIn({fixtureMail(1), fixtureMail(2), fixtureMail(3), fixtureMail(4)});
    standIn.misbehaveAt(3, KzPop3StandIn::AtRetr::Cut);
    const QString id = insertAccount(QStringLiteral("stand-in"), QStringLiteral("s@example.com"), standIn.port(),
                                     QStringLiteral("u"), QStringLiteral("p"), false);
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(id, false); }), QList<int>{3});
    EXPECT_EQ(lastFailures.size(), 1);
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID = ?1"),
                   {TMailManagerDMForm::IndexText(QStringLiteral("s3"), id)}),
              0);
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID = ?1"),
                   {TMailManagerDMForm::IndexText(QStringLiteral("s4"), id)}),
              1);
    // The next receive fetches the one that failed.
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(id, false); }), QList<int>{1});
    EXPECT_EQ(rows(QStringLiteral("Mail_Info")), 4);
    EXPECT_FALSE(standIn.remaining().contains(QStringLiteral("s3")));
    EXPECT_FALSE(standIn.remaining().contains(QStringLiteral("s4")));
}

// A server that stops answering in the middle of a mail: a cancel ends the
// pass at once with the mails stored so far; nothing is deleted.
TEST_P(Pop3Receive, ACancelDuringAFetchEndsThePassWithWhatWasStored)
{
    if (!ready)
        return;
    KzPop3StandIn standIn({fixtureMail(1), fixtureMail(2), fixtureMail(3)});
    standIn.misbehaveAt(2, KzPop3StandIn::AtRetr::Stall);
    const QString id = insertAccount(QStringLiteral("stand-in"), QStringLiteral("s@example.com"), standIn.port(),
                                     QStringLiteral("u"), QStringLiteral("p"), false);
    QObject guard;
    QObject::connect(dm.get(), &TMailManagerDMForm::receiveStarted, &guard, [&](KzMailReceiveThread *thread) {
        QObject::connect(thread, &KzMailReceiveThread::progress, &guard, [thread](int code, qint64 value) {
            if (code == KzMailProgressCode::MailIndex && value == 2)
                QTimer::singleShot(300, thread, [thread] { thread->FreeThread(); });
        });
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(id, false); }), QList<int>{1});
    // The cancel, not the answer timeout (a minute), ended the pass; the
    // margin leaves room for a loaded machine.
    EXPECT_LT(clock.elapsed(), 45000);
    EXPECT_EQ(rows(QStringLiteral("Mail_Info")), 1);
    EXPECT_EQ(standIn.remaining().size(), 3) << "no QUIT after a cancel: nothing deleted";
}

// Keep on server off, a session cut before its QUIT: the server carried out
// none of the deletions, so the three stored mails are still there. The next
// receive, with nothing new to fetch, deletes them.
TEST_P(Pop3Receive, MailsStoredBeforeACutSessionAreDeletedOnTheServerByTheNextReceive)
{
    if (!ready || !server)
        return;
    for (int i = 1; i <= 3; ++i)
        server->deliver(QStringLiteral("bob"), fixtureMail(i));
    KzPop3CuttingProxy proxy(server->plainPort);
    proxy.cutAt("QUIT", 1);
    const QString id = insertAccount(QStringLiteral("cut"), QStringLiteral("bob@example.com"), proxy.port(),
                                     QStringLiteral("bob"), KzDovecot::password(QStringLiteral("bob")), false);
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(id, false); }), QList<int>{3})
        << lastFailures.join('\n').toStdString();
    EXPECT_EQ(proxy.cuts(), 1);
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Config_ID = ?1"), {id}), 3);
    ASSERT_EQ(server->stored(QStringLiteral("bob")), 3) << "the cut session deleted nothing";

    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(id, false); }), QList<int>{0})
        << lastFailures.join('\n').toStdString();
    EXPECT_EQ(server->stored(QStringLiteral("bob")), 0);
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Config_ID = ?1"), {id}), 3) << "none twice";

    // An account that keeps its mail on the server deletes nothing there.
    for (int i = 4; i <= 5; ++i)
        server->deliver(QStringLiteral("ann"), fixtureMail(i));
    const QString kept = account(QStringLiteral("ann"), true);
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(kept, false); }), QList<int>{2});
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(kept, false); }), QList<int>{0});
    EXPECT_EQ(server->stored(QStringLiteral("ann")), 2);
}

// More mails than one stored batch, keep on server off: the first batch is
// stored and its deletions go out, then the session is cut at a later mail
// and, meanwhile, another client deletes the mail Dovecot numbered first. The
// new session numbers every message anew: the receive lists again, fetches
// the rest by their ids (each mail once, none in another's place), and sends
// the cut session's deletions again by the new numbers. Only the mail the cut
// hit stays on the server, for the next receive.
TEST_P(Pop3Receive, ACutSessionsDeletionsAreSentAgainByTheNumbersOfTheNextSession)
{
    if (!ready || !server)
        return;
    constexpr int count = 55, cutAt = 53;
    QList<QByteArray> mails;
    for (int i = 1; i <= count; ++i)
        mails << fixtureMail(i);
    server->deliverAll(QStringLiteral("bob"), mails);
    KzPop3CuttingProxy proxy(server->plainPort);
    bool removed = false;
    proxy.cutAt("RETR", cutAt, [&] { removed = removeFirstMail(server->maildir(QStringLiteral("bob"))); });
    const QString id = insertAccount(QStringLiteral("cut"), QStringLiteral("bob@example.com"), proxy.port(),
                                     QStringLiteral("bob"), KzDovecot::password(QStringLiteral("bob")), false);
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(id, false); }), QList<int>{count - 1});
    ASSERT_EQ(proxy.cuts(), 1);
    ASSERT_TRUE(removed) << "the first mail's file was not found";
    EXPECT_EQ(proxy.sessions(), 2);
    ASSERT_EQ(lastFailures.size(), 1) << lastFailures.join('\n').toStdString();
    EXPECT_TRUE(lastFailures.constFirst().contains(QStringLiteral("断开了连接")))
        << lastFailures.constFirst().toStdString();
    // Each stored mail is a mail of its own: the subjects differ, and every
    // subject but the cut one is there.
    EXPECT_EQ(rows(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Config_ID = ?1"), {id}), count - 1);
    EXPECT_EQ(db().value(QStringLiteral("select count(distinct Mail_Info_Subject) from Mail_Info")).toInt(), count - 1);
    EXPECT_EQ(server->stored(QStringLiteral("bob")), 1);
    // The next receive takes the one the cut hit, and the server is empty.
    EXPECT_EQ(receiveAndWait([&] { dm->ReceiveMail(id, false); }), QList<int>{1})
        << lastFailures.join('\n').toStdString();
    EXPECT_EQ(db().value(QStringLiteral("select count(distinct Mail_Info_Subject) from Mail_Info")).toInt(), count);
    EXPECT_EQ(server->stored(QStringLiteral("bob")), 0);
}
