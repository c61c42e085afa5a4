#include "common/engine/PasswordHash.h"
#include "common/protocol/SocketConnection.h"
#include "common/schema/KzSchema.h"
#include "server/KzMessageRelay.h"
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
    std::unique_ptr<TSocketConnection> proven(const QString &user, const QString &password)
    {
        auto c = open();
        EXPECT_TRUE(c->VerifyUser(user, password));
        return c;
    }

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
    EXPECT_EQ(relayTexts(admin->ReceiveMsg().toList().value(0)),
              (QStringList{QStringLiteral("admin"), QStringLiteral("张三")}));

    // Another's name as sender: refused, nothing handed on.
    EXPECT_EQ(
        messageOf([&] { zhang->SendMsg(QStringLiteral("admin"), QStringLiteral("张三"), QStringLiteral("假的")); }),
        QStringLiteral("发送者不是当前用户，服务器拒绝转发此消息！"));
    EXPECT_EQ(messageOf([&] { admin->SendMsg(QStringLiteral("admin"), QStringLiteral("张三"), QString(201, u'长')); }),
              QStringLiteral("即时消息不能超过200个字符！"));
    EXPECT_TRUE(admin->SendMsg(QStringLiteral("admin"), QStringLiteral("张三"), QStringLiteral("下午三点开会")));
    EXPECT_FALSE(admin->SendMsg(QStringLiteral("admin"), QStringLiteral("李四"), QStringLiteral("不在线")));
    // Both of 张三's sessions get it, each once; the sender gets nothing.
    for (TSocketConnection *c : {zhang.get(), zhangAgain.get()}) {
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
    int a = 0, b = 0;
    relay.join(&a, QStringLiteral("张三"));
    relay.join(&b, QStringLiteral("李四"));
    for (qsizetype i = 0; i < Relay::kMaxWaiting; ++i)
        EXPECT_EQ(relay.deliver(QStringLiteral("李四"), QStringLiteral("张三"), QString::number(i)), 1);
    EXPECT_EQ(relay.deliver(QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("one too many")), 0);
    EXPECT_EQ(relay.take(&a).size(), Relay::kMaxWaiting);
    relay.deliver(QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("for 张三"));
    // The session proves another user: what waited for the first is not his.
    relay.join(&a, QStringLiteral("王五"));
    EXPECT_TRUE(relay.take(&a).isEmpty());
    EXPECT_EQ(relay.onlineUsers(), (QStringList{QStringLiteral("王五"), QStringLiteral("李四")}));
    relay.leave(&b);
    EXPECT_EQ(relay.onlineUsers(), QStringList{QStringLiteral("王五")});
}

KZ_SERVER_KINDS(RelayOverTcp);
