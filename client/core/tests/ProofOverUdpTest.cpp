// The UDP road keeps a session's password proof as the TCP road does: a
// user forbidden after proving himself loses it, whether another session of
// the server forbade him or the row was changed past the server, and the
// other users go on. The server's real UDP listener and sessions on a real
// database, over sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

#include "ClientTestSupport.h"
#include "client/core/UDPConnection.h"
#include "common/engine/PasswordHash.h"
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/schema/KzSchema.h"
#include "common/settings/KzServerConfig.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"
#include "server/KzProofCheck.h"
#include "server/TKzPoolerManager.h"
#include "server/TKzServer.h"
#include "server/TUDPServerConnection.h"
#include "server/tests/LoopbackServer.h"

namespace {

// Spelled out in full here, so a change to the server's wording fails the comparisons in the test
// below.
const QString kUdpProofLost = QStringLiteral("当前用户已被停用、删除、调整权限组或修改了密码，请重新登录！");
// SetUp inserts the group row under this key, and each operator row written by addOperator refers
// to it.
const char *kUdpProofGroup = "6B1E6C52-3C1B-4F0B-9E55-2E7A11A0B0A1";

// The user id is what VerifyUser and forbid work with, while the operator id is only the key of
// the Right_UserRight row. The password stays in plain text here because the client has to send
// it; the database gets its hash.
struct UdpProofOperator
{
    QString userId;
    QString operatorId;
    QString password;
};

// An empty result means the call went through. Only KzError is turned into text; an exception of
// another type passes on and fails the test.
QString udpProofRefusalOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const KzError &e) {
        return e.message();
    }
    return QString();
}

class ProofOverUdp : public ::testing::TestWithParam<TKzDBType>
{
protected:
    void SetUp() override
    {
        // The skip returns before the listener exists, yet gtest still runs TearDown, hence the
        // null check there.
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        m_db = std::make_unique<TestMainDb>(GetParam(), m_dir.path());
        m_db->exec(
            QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name, Right_Module_IsSystem) "
                           "values (%1, %2, 0)")
                .arg(m_db->p(1), m_db->p(2)),
            {QString::fromLatin1(kUdpProofGroup), QStringLiteral("销售组")});
        // These two values are all the SQLite run sets: the pooler gets no database name, only the
        // folder that TestMainDb was given too.
        QHash<QString, QString> values{{QStringLiteral("PoolSize"), QStringLiteral("3")},
                                       {QStringLiteral("Protocol"), QStringLiteral("UDP")}};
        if (GetParam() == TKzDBType::ADO) {
            const TestPgServer pg = TestPgServer::fromEnvironment();
            values.insert(QStringLiteral("ServerName"), QStringLiteral("%1:%2").arg(pg.host).arg(pg.port));
            values.insert(QStringLiteral("DBName"), m_db->name());
            values.insert(QStringLiteral("UserName"), pg.user);
            values.insert(QStringLiteral("DBPassword"), pg.password);
        }
        m_pooler = std::make_unique<TKzPoolerManager>(KzServerConfig::fromValues(values), m_dir.path(), 30000);
        TUDPServerConnection::Options options;
        // Port 0 lets the system pick a free port, so clients must ask the opened listener for the
        // real one.
        options.port = 0;
        options.bindAddress = QHostAddress::LocalHost;
        options.broadcast = QStringLiteral("off");
        options.timing.waitMs = 150;
        options.timing.initialRtoMs = 50;
        m_listener = std::make_unique<TUDPServerConnection>(*m_pooler, options);
        m_listener->Open();
    }
    void TearDown() override
    {
        if (m_listener)
            m_listener->Close();
    }

    // Writes the user and the operator row with the forbid flag at 0, so the user can prove
    // himself until forbid() sets it. The password follows from the name: 张三 gets 张三-pass.
    UdpProofOperator addOperator(const QString &name)
    {
        const UdpProofOperator who{NewGUIDText(), NewGUIDText(), name + QStringLiteral("-pass")};
        m_db->exec(QStringLiteral("insert into Users (User_ID, User_Name) values (%1, %2)").arg(m_db->p(1), m_db->p(2)),
                   {who.userId, name});
        m_db->exec(QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, User_ID, Right_Module_ID, "
                                  "Right_UserRight_PassWord, Right_UserRight_IsForbid) values (%1, %2, %3, %4, 0)")
                       .arg(m_db->p(1), m_db->p(2), m_db->p(3), m_db->p(4)),
                   {who.operatorId, who.userId, QString::fromLatin1(kUdpProofGroup), kzHashPassword(who.password)});
        return who;
    }

    // Needs the open listener for its port. The connection is activated first, then logged in,
    // then the user is verified. The checks are EXPECT because ASSERT cannot be used in a function
    // that returns a value; after a failure the caller still gets the connection.
    std::unique_ptr<TUDPConnection> proved(const UdpProofOperator &who)
    {
        auto c = std::make_unique<TUDPConnection>();
        c->ServerIP = QStringLiteral("127.0.0.1");
        c->ServerPort = m_listener->port();
        c->BoundPort = 0;
        c->BindAddress = QHostAddress::LocalHost;
        c->Timing.waitMs = 150;
        c->Timing.initialRtoMs = 50;
        // Answers no to every question about reconnecting.
        c->askReconnect = [](const QString &) { return false; };
        c->setActive(true);
        EXPECT_TRUE(c->Active());
        c->Login();
        EXPECT_TRUE(c->VerifyUser(who.userId, who.password));
        return c;
    }

    // The rows are dropped; only whether the server refuses the read matters.
    static QString readRefusal(TUDPConnection &c)
    {
        return udpProofRefusalOf([&] {
            c.GetData(QStringLiteral("LookupForm_GetData"), QVariantList{kzNull()}, QVariantList{kzNull()}, QString(),
                      QVariantList{kzNull()});
        });
    }

    // Writes straight to the database without any server object, so the server can learn of it
    // only by reading the row again.
    void forbid(const UdpProofOperator &who) const
    {
        m_db->exec(QStringLiteral("update Right_UserRight set Right_UserRight_IsForbid = 1 where User_ID = %1")
                       .arg(m_db->p(1)),
                   {who.userId});
    }

    // Members are destroyed in reverse order: the listener goes before the pooler it was built on,
    // and the folder goes last.
    QTemporaryDir m_dir;
    std::unique_ptr<TestMainDb> m_db;
    std::unique_ptr<TKzPoolerManager> m_pooler;
    std::unique_ptr<TUDPServerConnection> m_listener;
};

// gtest accepts only letters, digits and underscores in these names, and they must differ.
std::string udpProofKindName(const ::testing::TestParamInfo<TKzDBType> &info)
{
    return info.param == TKzDBType::ADO ? "PostgreSQL" : "SQLite";
}

} // namespace

TEST_P(ProofOverUdp, AForbiddenUserLosesTheProofAndTheOthersGoOn)
{
    // A short re-read interval: the change is seen within it, and waiting out
    // the program's own three seconds proves nothing more.
    KzProofCheck::setRecheckMs(300);
    // A shared_ptr built from nullptr with a deleter still runs it at scope end, so the interval
    // shared by the whole process is restored even when an ASSERT leaves the test early.
    const std::shared_ptr<void> restoreRecheck(nullptr,
                                               [](void *) { KzProofCheck::setRecheckMs(KzProofCheck::kRecheckMs); });
    const UdpProofOperator victim = addOperator(QStringLiteral("张三"));
    const UdpProofOperator bystanderUser = addOperator(QStringLiteral("李四"));
    auto session = proved(victim);
    auto bystander = proved(bystanderUser);
    // Shows that the proof works first, so the later refusal comes from the change.
    ASSERT_EQ(readRefusal(*session), QString());

    // Past the server: within the re-read interval.
    forbid(victim);
    // 300 + 300 = 600 ms, twice the interval, so the next call finds the row due for reading.
    QThread::msleep(KzProofCheck::recheckMs() + 300);
    // The loss is told once; the session then counts as not logged in, and the next call gets the
    // ordinary refusal.
    EXPECT_EQ(readRefusal(*session), kUdpProofLost);
    EXPECT_EQ(readRefusal(*session), kzNotLoggedInRefusal);
    EXPECT_EQ(readRefusal(*bystander), QString());

    // Through another session of the server (the administrator's, here on
    // the TCP road's server object): at the very next call.
    const UdpProofOperator second = addOperator(QStringLiteral("王五"));
    auto secondSession = proved(second);
    ASSERT_EQ(readRefusal(*secondSession), QString());
    // Built on the same pooler as the listener, which is what ties this session to the UDP ones.
    TKzServer admin(*m_pooler, nullptr, true);
    ASSERT_TRUE(admin.VerifyUser(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)));
    QString log;
    // Here the user is deleted, not forbidden. The id goes in as SQL text, so it carries its own
    // quotes.
    admin.ExecSQL(QStringLiteral("UserDM_DeleteUser"), QVariantList{kzNull()}, QVariantList{kzNull()},
                  QStringLiteral("&user_id"), QVariantList{QStringLiteral("'%1'").arg(second.userId)}, log);
    // No sleep before this read, unlike the case above.
    EXPECT_EQ(readRefusal(*secondSession), kUdpProofLost);
    EXPECT_EQ(readRefusal(*bystander), QString());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProofOverUdp, ::testing::Values(TKzDBType::Jet, TKzDBType::ADO), udpProofKindName);
