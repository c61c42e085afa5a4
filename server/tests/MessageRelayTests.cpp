/*
 * Tests instant messages on two levels: over loopback TCP with real sessions, and directly on the
 * relay, the text cleaning and the send rate without a server. A sent message waits separately for
 * each of the receiver's sessions until that session fetches it. The answer of ReceiveMsg() holds
 * the names on line at position 0 and what was waiting at position 1, with sender, receiver and
 * text as successive entries. Fetching empties what waits, so the order of the ReceiveMsg() calls
 * matters in these tests.
 */
#include "common/engine/PasswordHash.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "server/KzMessageRelay.h"
#include "server/KzMessageText.h"
#include "server/KzSendRate.h"
#include "server/KzServerRuntime.h"
#include "server/tests/ServerTestDb.h"

#include <QThread>

#include <memory>

#include <gtest/gtest.h>

// Instant messages on the TCP road: the server knows who is on line from the
// proven sessions, hands a message to the receiver's sessions under the
// sender's proven name, and lets each session fetch what waits for it once.
namespace {

using Relay = KzMessageRelay;

// A null value gives an empty list, so a missing part of an answer reads as "nothing there"
// instead of failing here.
QStringList relayTexts(const QVariant &v)
{
    QStringList list;
    for (const QVariant &item : v.toList())
        list << item.toString();
    return list;
}

class RelayOverTcp : public ServerKindTest
{
protected:
    void SetUp() override
    {
        ServerKindTest::SetUp();
        if (IsSkipped())
            return;
        db = std::make_unique<ServerTestDb>(GetParam());
        KzServerRuntime::Options options;
        options.poolTimeoutMs = 5000;
        options.portOverride = 0;
        options.bindAddress = QStringLiteral("127.0.0.1");
        runtime = std::make_unique<KzServerRuntime>(db->config(), db->dataFolder(), options);
        runtime->start();
    }

    // Connected and logged in with an id, but not proven: the first test checks that the server
    // still refuses ReceiveMsg() to such a session.
    std::unique_ptr<TSocketConnection> open()
    {
        auto c = std::make_unique<TSocketConnection>();
        c->setAddress(QStringLiteral("127.0.0.1"));
        c->setPort(runtime->listeningPort());
        c->setServerName(QStringLiteral("KzAppServer.KzServer"));
        c->Open();
        c->Login(newId());
        return c;
    }
    // Each call makes a separate session. A user proven twice appears once on line and gets each
    // message in both sessions, but has one send rate for the two.
    std::unique_ptr<TSocketConnection> proven(const QString &user, const QString &password)
    {
        auto c = open();
        EXPECT_TRUE(c->VerifyUser(user, password));
        return c;
    }

    // The database is declared first so that it outlives the server built on it. The sessions are
    // locals of the tests and are gone before either.
    std::unique_ptr<ServerTestDb> db;
    std::unique_ptr<KzServerRuntime> runtime;
};

} // namespace

TEST_P(RelayOverTcp, AMessageReachesTheReceiverOnceUnderTheSendersProvenName)
{
    auto stranger = open();
    EXPECT_EQ(messageOf([&] { stranger->ReceiveMsg(); }), QStringLiteral("尚未通过用户身份验证，服务器拒绝此操作！"));
    auto admin = proven(QString(kzSystemUserId), ServerTestDb::kSystemPassword);
    auto zhang = proven(ServerTestDb::kUser2, ServerTestDb::kUser2Password);
    auto zhangAgain = proven(ServerTestDb::kUser2, ServerTestDb::kUser2Password);
    // Two sessions of 张三 count as one name, and the unproven stranger is not listed.
    EXPECT_EQ(relayTexts(admin->ReceiveMsg().toList().value(0)),
              (QStringList{QStringLiteral("admin"), QStringLiteral("张三")}));

    // Another's name as sender: refused, nothing handed on.
    EXPECT_EQ(
        messageOf([&] { zhang->SendMsg(QStringLiteral("admin"), QStringLiteral("张三"), QStringLiteral("假的")); }),
        QStringLiteral("发送者不是当前用户，服务器拒绝转发此消息！"));
    // 201 characters, one over the limit. The sender's name is the right one here, so only the
    // length can be the reason.
    EXPECT_EQ(messageOf([&] { admin->SendMsg(QStringLiteral("admin"), QStringLiteral("张三"), QString(201, u'长')); }),
              QStringLiteral("即时消息不能超过200个字符！"));
    // True says that a session of the receiver was there to take it. A receiver who is not on line
    // gives false, not a refusal.
    EXPECT_TRUE(admin->SendMsg(QStringLiteral("admin"), QStringLiteral("张三"), QStringLiteral("下午三点开会")));
    EXPECT_FALSE(admin->SendMsg(QStringLiteral("admin"), QStringLiteral("李四"), QStringLiteral("不在线")));
    // Both of 张三's sessions get it, each once; the sender gets nothing.
    for (TSocketConnection *c : {zhang.get(), zhangAgain.get()}) {
        // The whole list is compared, so either of the refused messages would show up here as
        // extra entries.
        EXPECT_EQ(relayTexts(c->ReceiveMsg().toList().value(1)),
                  (QStringList{QStringLiteral("admin"), QStringLiteral("张三"), QStringLiteral("下午三点开会")}));
        EXPECT_TRUE(c->ReceiveMsg().toList().value(1).toList().isEmpty());
    }
    EXPECT_TRUE(admin->ReceiveMsg().toList().value(1).toList().isEmpty());

    // Logged out or gone: off line (a closed connection's session ends on the
    // server's own thread, a moment later).
    zhang->Logout(newId());
    zhangAgain->Close();
    QStringList online;
    // Asks up to 100 times with 50 ms between, about five seconds, and stops once a single name is
    // left. If that never happens, the check below fails with the last list seen.
    for (int i = 0; i < 100; ++i) {
        online = relayTexts(admin->ReceiveMsg().toList().value(0));
        if (online.size() == 1)
            break;
        QThread::msleep(50);
    }
    EXPECT_EQ(online, QStringList{QStringLiteral("admin")});
    EXPECT_FALSE(admin->SendMsg(QStringLiteral("admin"), QStringLiteral("张三"), QStringLiteral("还在吗")));
}

TEST(MessageRelay, ASessionHoldsAtMostItsShareAndANewUserStartsEmpty)
{
    Relay relay;
    // The addresses serve as session keys and need only differ; the numbers stored there do not
    // matter.
    int a = 0, b = 0;
    relay.join(&a, QStringLiteral("张三"));
    relay.join(&b, QStringLiteral("李四"));
    // deliver() returns how many sessions took the message: 1 while there is room in the only
    // session of 张三, and 0 once it is full.
    for (qsizetype i = 0; i < Relay::kMaxWaiting; ++i)
        EXPECT_EQ(relay.deliver(QStringLiteral("李四"), QStringLiteral("张三"), QString::number(i)), 1);
    EXPECT_EQ(relay.deliver(QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("one too many")), 0);
    EXPECT_EQ(relay.take(&a).size(), Relay::kMaxWaiting);
    relay.deliver(QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("for 张三"));
    // The session proves another user: what waited for the first is not his.
    relay.join(&a, QStringLiteral("王五"));
    EXPECT_TRUE(relay.take(&a).isEmpty());
    // The new name replaces the old one under the same key, so 张三 is gone from the list. The
    // comparison includes the order.
    EXPECT_EQ(relay.onlineUsers(), (QStringList{QStringLiteral("王五"), QStringLiteral("李四")}));
    relay.leave(&b);
    EXPECT_EQ(relay.onlineUsers(), QStringList{QStringLiteral("王五")});
}

TEST(MessageRelay, AFloodingSenderCannotKeepAnotherSendersMessagesOut)
{
    Relay relay;
    int receiver = 0;
    relay.join(&receiver, QStringLiteral("张三"));
    const QString flooder = QStringLiteral("李四"), admin = QStringLiteral("admin");
    for (qsizetype i = 0; i < Relay::kMaxWaiting; ++i)
        relay.deliver(flooder, QStringLiteral("张三"), QString::number(i));
    // The queue is full and the flooder holds all of it, so each of admin's ten messages displaces
    // one of his. His own attempts in between displace nothing and return 0.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(relay.deliver(admin, QStringLiteral("张三"), QStringLiteral("管理员%1").arg(i)), 1) << i;
        // The flood goes on: its own messages find no room.
        EXPECT_EQ(relay.deliver(flooder, QStringLiteral("张三"), QStringLiteral("more")), 0);
    }
    const QList<Relay::Message> waiting = relay.take(&receiver);
    // Fatal, because the lines below index into the list by position.
    ASSERT_EQ(waiting.size(), Relay::kMaxWaiting);
    // The flooder's oldest made room; everything else keeps its order.
    EXPECT_EQ(waiting.first().text, QStringLiteral("10"));
    // Messages 0 to 9 gave way. With a limit of 100, places 0 to 89 would hold the flooder's 10 to
    // 99, and places 90 to 99 admin's ten.
    EXPECT_EQ(waiting.at(Relay::kMaxWaiting - 11).text, QString::number(Relay::kMaxWaiting - 1));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(waiting.at(Relay::kMaxWaiting - 10 + i).text, QStringLiteral("管理员%1").arg(i));

    // Equal shares stay put: neither of two senders at half takes the other's place.
    for (qsizetype i = 0; i < Relay::kMaxWaiting; ++i)
        relay.deliver(i % 2 ? flooder : admin, QStringLiteral("张三"), QString::number(i));
    // take() had emptied the queue, and the alternating loop filled it again with admin at the
    // even numbers and the flooder at the odd ones.
    EXPECT_EQ(relay.deliver(admin, QStringLiteral("张三"), QStringLiteral("x")), 0);
    EXPECT_EQ(relay.deliver(flooder, QStringLiteral("张三"), QStringLiteral("x")), 0);
    // The third sender has nothing waiting yet, so room is made for him although the queue is
    // full.
    EXPECT_EQ(relay.deliver(QStringLiteral("王五"), QStringLiteral("张三"), QStringLiteral("第三人")), 1);
}

TEST(MessageRelay, ControlsAndDirectionOverridesAreRemoved)
{
    // "\r\n" becomes one line break, not two. Of an escape sequence only the control character
    // goes and "[31m" stays as plain text. Half of a surrogate pair is dropped, while a complete
    // pair is kept.
    const struct
    {
        QString sent;
        QString handedOn;
    } cases[] = {
        {QStringLiteral("\u202egnp.exe"), QStringLiteral("gnp.exe")},
        {QStringLiteral("a\u202a\u202b\u202c\u202db\u2066\u2067\u2068\u2069c"), QStringLiteral("abc")},
        {QStringLiteral("第一行\r\n第二行\r第三行\n第四行"), QStringLiteral("第一行\n第二行\n第三行\n第四行")},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("bell\a esc\x1b[31m del\x7f"),
         QStringLiteral("nulbell esc[31m del")},
        {QStringLiteral("tab\tstays"), QStringLiteral("tab\tstays")},
        {QString(QChar(0xD800)) + QStringLiteral("lone") + QChar(0xDC00), QStringLiteral("lone")},
        {QStringLiteral("😀 pair stays 中文"), QStringLiteral("😀 pair stays 中文")},
        // The marks that only hint a direction change nothing visible: kept.
        {QStringLiteral("a\u200eb\u200fc"), QStringLiteral("a\u200eb\u200fc")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kzCleanInstantMessage(c.sent), c.handedOn) << c.sent.toStdString();

    Relay relay;
    int receiver = 0;
    relay.join(&receiver, QStringLiteral("张三"));
    // Nothing is left after cleaning, so the message reaches no one although the receiver is on
    // line.
    EXPECT_EQ(relay.deliver(QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("\u202e\x1b")), 0);
    EXPECT_EQ(relay.deliver(QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("\u202egnp.exe")), 1);
    EXPECT_EQ(relay.take(&receiver).value(0).text, QStringLiteral("gnp.exe"));
}

TEST(MessageRelay, EachSenderHasABurstThenARate)
{
    qint64 now = 1000;
    // The clock is a function that reads now by reference, so the test moves time on by changing
    // the variable and never waits.
    KzSendRate rate([&] { return now; });
    for (int i = 0; i < int(KzSendRate::kBurst); ++i)
        EXPECT_TRUE(rate.allow(QStringLiteral("李四"))) << i;
    EXPECT_FALSE(rate.allow(QStringLiteral("李四")));
    // Another sender has his own bucket.
    EXPECT_TRUE(rate.allow(QStringLiteral("admin")));
    // Just enough milliseconds to earn one message: at two per second it would be 500, after which
    // one call passes and the next does not.
    now += qint64(1000 / KzSendRate::kPerSecond);
    EXPECT_TRUE(rate.allow(QStringLiteral("李四")));
    EXPECT_FALSE(rate.allow(QStringLiteral("李四")));
    // A long pause refills the burst, no more.
    now += 3'600'000;
    for (int i = 0; i < int(KzSendRate::kBurst); ++i)
        EXPECT_TRUE(rate.allow(QStringLiteral("李四"))) << i;
    EXPECT_FALSE(rate.allow(QStringLiteral("李四")));
}

TEST_P(RelayOverTcp, AFloodIsRefusedWhileOthersStillReachTheReceiver)
{
    auto admin = proven(QString(kzSystemUserId), ServerTestDb::kSystemPassword);
    auto zhang = proven(ServerTestDb::kUser2, ServerTestDb::kUser2Password);
    auto zhangAgain = proven(ServerTestDb::kUser2, ServerTestDb::kUser2Password);
    QString refusal;
    int sent = 0;
    // Ends at the first refusal; 1000 only bounds the loop in case none comes.
    for (; sent < 1000 && refusal.isEmpty(); ++sent)
        refusal =
            messageOf([&] { zhang->SendMsg(QStringLiteral("张三"), QStringLiteral("admin"), QStringLiteral("刷屏")); });
    EXPECT_EQ(refusal, QStringLiteral("发送即时消息过于频繁，请稍后再发！"));
    // The refused attempt is counted too, so a burst used up at once gives kBurst + 1. The other
    // place allows for one message earned while the loop runs.
    EXPECT_LE(sent, int(KzSendRate::kBurst) + 2);
    // The flooder's other session shares his rate.
    EXPECT_EQ(messageOf([&] {
                  zhangAgain->SendMsg(QStringLiteral("张三"), QStringLiteral("admin"), QStringLiteral("刷屏"));
              }),
              refusal);
    EXPECT_TRUE(
        admin->SendMsg(QStringLiteral("admin"), QStringLiteral("张三"), QStringLiteral("\u202egnp.exe\r\n第二行\x1b")));
    // Read from the session whose sending was just refused: the limit does not stop it from
    // receiving. The text arrives without the override and the escape, and with a plain line
    // break.
    EXPECT_EQ(relayTexts(zhangAgain->ReceiveMsg().toList().value(1)),
              (QStringList{QStringLiteral("admin"), QStringLiteral("张三"), QStringLiteral("gnp.exe\n第二行")}));
}

// Covers the tests that need a server and a database; the plain TEST cases above run once without
// parameters.
KZ_SERVER_KINDS(RelayOverTcp);
