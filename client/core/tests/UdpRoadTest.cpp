// The UDP road end to end: TUDPConnection against the server's real UDP
// listener, session threads and server objects on a real database, over
// sockets on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "ClientTestSupport.h"
#include "client/core/UDPConnection.h"
#include "common/engine/PasswordHash.h"
#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/settings/KzServerConfig.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/udp/KzUdpExchange.h"
#include "common/udp/KzUdpReassembly.h"
#include "common/udp/KzUdpText.h"
#include "common/udp/TDBService.h"
#include "common/util/KzUtils.h"
#include "server/KzServerRuntime.h"
#include "server/TKzPoolerManager.h"
#include "server/TKzServer.h"
#include "server/TUDPServerConnection.h"
#include "server/tests/LoopbackServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace {

const QString kNotVerified = QStringLiteral("尚未通过用户身份验证，服务器拒绝此操作！");
const char *kUdpGroup = "6B1E6C52-3C1B-4F0B-9E55-2E7A11A0B0U1";
const char *kDepartment = "5E0C1A47-2B8D-4F3A-9C61-7D2E4B9F0A13";

struct TestUser
{
    QString id;
    QString name;
    QString password;
};

const TestUser kZhang{QStringLiteral("0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4E21"), QStringLiteral("张三"),
                      QStringLiteral("p&+= 中")};
const TestUser kLi{QStringLiteral("0D7F1B7E-58C0-4E43-9A52-0A1B2C3D4E22"), QStringLiteral("李四"),
                   QStringLiteral("li-pass")};

KzUdpTiming fastTiming()
{
    KzUdpTiming t;
    t.waitMs = 150;
    t.initialRtoMs = 50;
    t.firstAckLimitMs = 8000;
    t.progressLimitMs = 8000;
    return t;
}

bool eventually(const std::function<bool()> &condition, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const KzError &e) {
        return e.message();
    }
    return QString();
}

QVariant lookupInsert(const QString &id, const QString &fieldName, const QString &value)
{
    return kzLookupInsertDelta(id, fieldName, value);
}

KzServerConfig configFor(const TestMainDb &db, const QString &protocol, const QHash<QString, QString> &more = {})
{
    QHash<QString, QString> values{{QStringLiteral("PoolSize"), QStringLiteral("3")},
                                   {QStringLiteral("Protocol"), protocol}};
    values.insert(more);
    if (db.type() == TKzDBType::ADO) {
        const TestPgServer pg = TestPgServer::fromEnvironment();
        values.insert(QStringLiteral("ServerName"), QStringLiteral("%1:%2").arg(pg.host).arg(pg.port));
        values.insert(QStringLiteral("DBName"), db.name());
        values.insert(QStringLiteral("UserName"), pg.user);
        values.insert(QStringLiteral("DBPassword"), pg.password);
    }
    return KzServerConfig::fromValues(values);
}

// The application server's UDP listener on its own database.
class UdpTestServer
{
public:
    static TUDPServerConnection::Options defaults()
    {
        TUDPServerConnection::Options o;
        o.port = 0;
        o.bindAddress = QHostAddress::LocalHost;
        o.broadcast = QStringLiteral("off");
        o.timing = fastTiming();
        return o;
    }

    // `settings`: more ServerConfig rows for the server.
    explicit UdpTestServer(TKzDBType type, TUDPServerConnection::Options options = defaults(),
                           const QHash<QString, QString> &settings = {})
    {
        m_db = std::make_unique<TestMainDb>(type, m_dir.path());
        const QString insertUser =
            QStringLiteral("insert into Users (User_ID, User_Name, Department) values (%1, %2, %3)")
                .arg(m_db->p(1), m_db->p(2), m_db->p(3));
        const QString insertOperator =
            QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, User_ID, Right_Module_ID, "
                           "Right_UserRight_PassWord, Right_UserRight_IsForbid) values (%1, %2, %3, %4, 0)")
                .arg(m_db->p(1), m_db->p(2), m_db->p(3), m_db->p(4));
        m_db->exec(
            QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name, Right_Module_IsSystem) "
                           "values (%1, %2, 0)")
                .arg(m_db->p(1), m_db->p(2)),
            {QString::fromLatin1(kUdpGroup), QStringLiteral("销售组")});
        // The group maintains the lookup lists: the tests write Lookup rows of
        // their own kinds as any data.
        m_db->exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                                  "Right_Group_RightType) select 'RG-UDP', %1, Right_Class_ID, 16 from Right_Class "
                                  "where Right_Class_Name = 'rcBaseData'")
                       .arg(QStringLiteral("'%1'").arg(QLatin1String(kUdpGroup))));
        for (const TestUser &u : {kZhang, kLi}) {
            m_db->exec(insertUser, {u.id, u.name, QString::fromLatin1(kDepartment)});
            m_db->exec(insertOperator,
                       {NewGUIDText(), u.id, QString::fromLatin1(kUdpGroup), kzHashPassword(u.password)});
        }
        m_pooler =
            std::make_unique<TKzPoolerManager>(configFor(*m_db, QStringLiteral("UDP"), settings), m_dir.path(), 30000);
        m_listener = std::make_unique<TUDPServerConnection>(*m_pooler, options);
        m_listener->Open();
    }
    ~UdpTestServer() { m_listener->Close(); }

    quint16 port() const { return m_listener->port(); }
    TestMainDb &db() { return *m_db; }
    TKzPoolerManager &pooler() { return *m_pooler; }
    TUDPServerConnection &listener() { return *m_listener; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TestMainDb> m_db;
    std::unique_ptr<TKzPoolerManager> m_pooler;
    std::unique_ptr<TUDPServerConnection> m_listener;
};

std::unique_ptr<TUDPConnection> newClient(quint16 serverPort, KzUdpTiming timing = fastTiming())
{
    auto c = std::make_unique<TUDPConnection>();
    c->ServerIP = QStringLiteral("127.0.0.1");
    c->ServerPort = serverPort;
    c->BoundPort = 0;
    c->BindAddress = QHostAddress::LocalHost;
    c->Timing = timing;
    c->askReconnect = [](const QString &) { return false; };
    return c;
}

std::unique_ptr<TUDPConnection> connected(UdpTestServer &server, KzUdpTiming timing = fastTiming())
{
    auto c = newClient(server.port(), timing);
    c->setActive(true);
    EXPECT_TRUE(c->Active());
    return c;
}

class UdpRoadKinds : public ::testing::TestWithParam<TKzDBType>
{
protected:
    void SetUp() override
    {
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
    }
};

std::string kindName(const ::testing::TestParamInfo<TKzDBType> &info)
{
    return info.param == TKzDBType::ADO ? "PostgreSQL" : "SQLite";
}

qint64 lookupRows(TestMainDb &db, const QString &fieldName)
{
    return db.count(QStringLiteral("select count(*) from Lookup where FieldName = %1").arg(db.p(1)), {fieldName});
}

} // namespace

TEST_P(UdpRoadKinds, EveryProcNameOverADirectHandshake)
{
    UdpTestServer server(GetParam());
    auto c = connected(server);
    ASSERT_TRUE(c->Active());
    EXPECT_NE(c->ThreadID, 0u);
    EXPECT_EQ(c->ServiceIP, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(eventually([&] { return server.listener().sessions().size() == 1; }));
    const TServerObj row = server.listener().sessions().first();
    EXPECT_EQ(row.ClientID, c->ThreadID);
    EXPECT_EQ(row.ServicePort, c->requestPort());

    c->Login();
    EXPECT_EQ(c->GetVersion(2.69), 2);
    EXPECT_EQ(c->GetVersion(2.70), -1);
    EXPECT_LT(qAbs(c->GetDateTime().secsTo(QDateTime::currentDateTime())), 5);

    // The UI texts before the proof: the same packet the TCP road's server object gives.
    const QVariantList uiNames{QStringLiteral("fieldname")};
    const QVariantList uiValues{QStringLiteral("CustomField")};
    const QVariant texts = c->GetData(QStringLiteral("DM_DataAccess_GetCustomField"), uiNames, uiValues, QString(),
                                      QVariantList{kzNull()});
    TKzServer tcpSession(server.pooler(), nullptr, true);
    EXPECT_TRUE(texts.toByteArray()
                == tcpSession
                       .GetData(QStringLiteral("DM_DataAccess_GetCustomField"), uiNames, uiValues, QString(),
                                QVariantList{kzNull()})
                       .toByteArray());
    EXPECT_GT(kzDecodeDataPacket(texts.toByteArray()).rows.size(), 100);

    // (A wrong password of another user: the server makes a user wait after one.)
    EXPECT_FALSE(c->VerifyUser(kLi.id, QStringLiteral("wrong")));
    EXPECT_TRUE(c->VerifyUser(kZhang.id, kZhang.password));

    QString log = QStringLiteral("InsertLog_Test");
    c->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), lookupInsert(NewGUIDText(), "UdpTest", "a"),
                  log);
    EXPECT_EQ(lookupRows(server.db(), QStringLiteral("UdpTest")), 1);
    c->ExecSQL(QStringLiteral("ClientTest_DeleteLookup"), QVariantList{QStringLiteral("FieldName")},
               QVariantList{QStringLiteral("UdpTest")}, QString(), QVariantList{kzNull()}, log);
    EXPECT_EQ(lookupRows(server.db(), QStringLiteral("UdpTest")), 0);
    // Carried and answered: the UI texts are reseeded by whom may edit them.
    EXPECT_EQ(messageOf([&] { c->ReSetCustomField(); }), QStringLiteral("当前用户没有修改界面文字的权限！"));

    // A unit of work: rolled back, then committed.
    c->BeginWork();
    c->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), lookupInsert(NewGUIDText(), "UdpWork", "a"),
                  log);
    c->RollbackWork();
    EXPECT_EQ(lookupRows(server.db(), QStringLiteral("UdpWork")), 0);
    c->BeginWork();
    c->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), lookupInsert(NewGUIDText(), "UdpWork", "b"),
                  log);
    EXPECT_EQ(messageOf([&] { c->BeginWork(); }), QStringLiteral("事务已经开始，不能重复开始！"));
    EXPECT_EQ(lookupRows(server.db(), QStringLiteral("UdpWork")), 0);
    c->CommitWork();
    EXPECT_EQ(lookupRows(server.db(), QStringLiteral("UdpWork")), 1);
    EXPECT_EQ(messageOf([&] { c->CommitWork(); }), QStringLiteral("没有正在进行的事务，无法提交！"));

    // A server error comes back as the call's error; the road stays open.
    EXPECT_FALSE(messageOf([&] {
                     c->GetData(QStringLiteral("NoSuchQuery"), QVariantList{kzNull()}, QVariantList{kzNull()},
                                QString(), QVariantList{kzNull()});
                 }).isEmpty());
    EXPECT_TRUE(c->Active());

    c->setActive(false); // command 2 ends the session and its row
    EXPECT_TRUE(eventually([&] { return server.listener().sessions().isEmpty(); }));
}

// A unit of work ends at its maximum time on this road too, though it has no
// idle clock: the session rolls it back while its client is silent, and the
// client's next calls in it are told.
TEST_P(UdpRoadKinds, AUnitPastItsTimeIsRolledBack)
{
    UdpTestServer server(GetParam(), UdpTestServer::defaults(),
                         {{QStringLiteral("MaxWorkTime"), QStringLiteral("0.5")}});
    const QString tooLong = QStringLiteral("事务超过1秒仍未完成，已被撤销，全部更改未保存！");
    auto c = connected(server);
    ASSERT_TRUE(c->VerifyUser(kZhang.id, kZhang.password));
    QString log;
    c->BeginWork();
    c->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), lookupInsert(NewGUIDText(), "UdpLong", "a"),
                  log);
    EXPECT_EQ(server.pooler().pool().lentOut(), 1);
    EXPECT_TRUE(eventually([&] { return server.pooler().pool().lentOut() == 0; }));
    EXPECT_EQ(messageOf([&] {
                  c->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"),
                                lookupInsert(NewGUIDText(), "UdpLong", "b"), log);
              }),
              tooLong);
    EXPECT_EQ(messageOf([&] { c->CommitWork(); }), tooLong);
    EXPECT_EQ(lookupRows(server.db(), QStringLiteral("UdpLong")), 0);
    c->setActive(false);
}

// Before the proof a session answers only what the login dialog needs.
TEST(UdpRoad, RefusalsBeforeTheProof)
{
    UdpTestServer server(TKzDBType::Jet);
    auto c = connected(server);
    QString log;
    const QVariantList none{kzNull()};
    const std::vector<std::pair<const char *, std::function<void()>>> calls{
        {"GetData of a list", [&] { c->GetData(QStringLiteral("LookupForm_GetData"), none, none, QString(), none); }},
        {"UpdateData", [&] { c->UpdateData("Lookup", "Lookup_ID", lookupInsert(NewGUIDText(), "X", "x"), log); }},
        {"ExecSQL", [&] { c->ExecSQL(QStringLiteral("ClientTest_DeleteLookup"), none, none, QString(), none, log); }},
        {"BeginWork", [&] { c->BeginWork(); }},
        {"ReSetCustomField", [&] { c->ReSetCustomField(); }},
        {"a wrong password",
         [&] {
             if (!c->VerifyUser(kZhang.id, QStringLiteral("nope")))
                 c->UpdateData("Lookup", "Lookup_ID", lookupInsert(NewGUIDText(), "X", "x"), log);
         }},
    };
    for (const auto &[name, call] : calls)
        EXPECT_EQ(messageOf(call), kNotVerified) << name;
    EXPECT_EQ(lookupRows(server.db(), QStringLiteral("X")), 0);
    EXPECT_TRUE(c->Active());
}

// After the proof the UDP road's sessions check each catalogued call's
// right as the TCP road's do: 张三's group holds only the lookup lists.
TEST(UdpRoad, ACallOutsideTheGroupsRightsIsRefused)
{
    UdpTestServer server(TKzDBType::Jet);
    auto c = connected(server);
    c->Login();
    ASSERT_TRUE(c->VerifyUser(kZhang.id, kZhang.password));
    const QVariantList none{kzNull()};
    EXPECT_EQ(messageOf([&] { c->GetData(QStringLiteral("SystemLogForm_Search"), none, none, QString(), none); }),
              QStringLiteral("没有执行此操作的权限"));
    // The scope too: a picker's list of another user's customers.
    EXPECT_EQ(messageOf([&] {
                  c->GetData(QStringLiteral("Select_ContactDM_GetCustList"), none, none,
                             QStringLiteral("&User_ID,&Right_Module_ID,&num"),
                             QVariantList{QStringLiteral("'%1'").arg(kLi.id),
                                          QStringLiteral("'%1'").arg(QLatin1String(kUdpGroup)), 10});
              }),
              QStringLiteral("没有执行此操作的权限"));
    EXPECT_EQ(messageOf([&] { c->GetData(QStringLiteral("DM_Client_GetUserInfo"), none, none, QString(), none); }),
              QString());
    EXPECT_TRUE(c->Active());
}

namespace {

// A plain socket of the test on a loopback address.
struct Probe
{
    std::unique_ptr<KzDatagramSocket> socket = kzNewPlainDatagramSocket();
    explicit Probe(const QHostAddress &address = QHostAddress::LocalHost) { EXPECT_TRUE(socket->bind(address, 0)); }
    void send(quint8 command, quint32 threadId, const QString &text, quint16 port,
              const QHostAddress &to = QHostAddress::LocalHost)
    {
        TDataHead h;
        h.Command = command;
        h.ThreadID = threadId;
        h.setPayload(kzUdpEncodeText(text));
        socket->sendTo(h.GetBytes(), to, port);
    }
    // The next datagram within ms, or a header with Command 0.
    TDataHead next(int ms = 400)
    {
        TDataHead h;
        KzDatagram d;
        if (socket->receive(d, ms))
            h.GetbyData(d.bytes);
        return h;
    }
};

} // namespace

// Datagrams the listener and sessions refuse, with the rule each one shows.
TEST(UdpRoad, DatagramRefusals)
{
    TUDPServerConnection::Options options = UdpTestServer::defaults();
    options.maxSessions = 3;
    UdpTestServer server(TKzDBType::Jet, options);
    auto proven = connected(server);
    ASSERT_TRUE(proven->VerifyUser(kZhang.id, kZhang.password));
    auto unproven = connected(server);
    const quint16 port = server.port();

    struct Case
    {
        const char *rule;
        std::function<bool()> refused;
    };
    const std::vector<Case> cases{
        {"11 of a session without a proof gets no user list",
         [&] {
             Probe p;
             p.send(TDataHead::RegisterIM, unproven->ThreadID, QStringLiteral("李四"), port);
             return p.next().Command == 0;
         }},
        {"11 of a proven session from another address gets nothing",
         [&] {
             Probe p(QHostAddress(QStringLiteral("127.0.0.2")));
             p.send(TDataHead::RegisterIM, proven->ThreadID, QStringLiteral("张三"), port);
             return p.next().Command == 0;
         }},
        {"12 from a socket that is not registered is dropped",
         [&] {
             Probe receiver;
             receiver.send(TDataHead::RegisterIM, proven->ThreadID, QStringLiteral("张三"), port);
             if (receiver.next().Command != TDataHead::RegisterIM)
                 return false;
             Probe stranger;
             stranger.send(
                 TDataHead::InstantMessage, 0,
                 QStringLiteral("张三EECCFD38-C7AA-4305-93C4-25E703C20002张三EECCFD38-C7AA-4305-93C4-25E703C20002hi"),
                 port);
             return receiver.next().Command == 0;
         }},
        {"12 under another user's name is dropped",
         [&] {
             Probe receiver;
             receiver.send(TDataHead::RegisterIM, proven->ThreadID, QStringLiteral("张三"), port);
             if (receiver.next().Command != TDataHead::RegisterIM)
                 return false;
             receiver.send(
                 TDataHead::InstantMessage, 0,
                 QStringLiteral("李四EECCFD38-C7AA-4305-93C4-25E703C20002张三EECCFD38-C7AA-4305-93C4-25E703C20002hi"),
                 port);
             return receiver.next().Command == 0;
         }},
        {"10 from a socket that is no session thread is not passed on",
         [&] {
             Probe fake;
             const QString text = QStringLiteral("127.0.0.1,1,127.0.0.1,%1").arg(fake.socket->localPort());
             fake.send(TDataHead::Address, proven->ThreadID, text, port);
             return fake.next().Command == 0;
         }},
        {"13 and 14 from anyone but the relay change nothing",
         [&] {
             Probe p;
             p.send(TDataHead::KeepAlive, 0, QStringLiteral("1.2.3.4,5"), port);
             p.send(TDataHead::RegisterRelay, 0, QStringLiteral("ok"), port);
             return p.next().Command == 0 && server.listener().publicIP().isEmpty()
                 && server.listener().TransferCaption().isEmpty();
         }},
        {"1 without a client ID starts no session",
         [&] {
             Probe p;
             p.send(TDataHead::Connect, 0, QStringLiteral("not-a-guid"), port);
             return p.next().Command == 0 && server.listener().sessionThreadCount() == 2;
         }},
        {"12 from another port of the client's machine, even with the session's ThreadID, is dropped",
         [&] {
             Probe receiver;
             receiver.send(TDataHead::RegisterIM, proven->ThreadID, QStringLiteral("张三"), port);
             if (receiver.next().Command != TDataHead::RegisterIM)
                 return false;
             Probe otherPort;
             otherPort.send(
                 TDataHead::InstantMessage, proven->ThreadID,
                 QStringLiteral("张三EECCFD38-C7AA-4305-93C4-25E703C20002张三EECCFD38-C7AA-4305-93C4-25E703C20002hi"),
                 port);
             return receiver.next().Command == 0 && otherPort.next().Command == 0;
         }},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(c.refused()) << c.rule;
}

// Sessions are bounded: a session that proved nothing gives way to a new
// opening; a table of proven sessions refuses it.
TEST(UdpRoad, SessionsAreBounded)
{
    TUDPServerConnection::Options options = UdpTestServer::defaults();
    options.maxSessions = 2;
    UdpTestServer server(TKzDBType::Jet, options);
    auto first = connected(server);
    ASSERT_TRUE(first->VerifyUser(kZhang.id, kZhang.password));
    auto unproven = connected(server);
    auto third = connected(server);
    ASSERT_TRUE(third->Active());
    ASSERT_TRUE(third->VerifyUser(kLi.id, kLi.password));
    EXPECT_TRUE(eventually([&] { return server.listener().sessionThreadCount() == 2; })); // the unproven one ended
    auto fourth = newClient(server.port());
    fourth->setActive(true);
    EXPECT_FALSE(fourth->Active());
    EXPECT_EQ(first->GetVersion(2.69), 2);
    EXPECT_EQ(third->GetVersion(2.69), 2);
}

TEST(UdpRoad, HandshakeByBroadcast)
{
    TUDPServerConnection::Options options = UdpTestServer::defaults();
    options.bindAddress = QHostAddress(); // the broadcast reaches only a socket bound to every address
    UdpTestServer server(TKzDBType::Jet, options);
    auto c = newClient(server.port());
    c->ServerIP.clear();
    c->AutoConnect = true;
    c->BroadcastAddress = QStringLiteral("127.255.255.255");
    c->BindAddress = QHostAddress();
    c->setActive(true);
    ASSERT_TRUE(c->Active());
    EXPECT_EQ(c->ServerIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(c->GetVersion(2.69), 2);
}

namespace {

// The relay of the tests: learns the server's address from its keep-alive and
// registration, and tells it to clients that ask with the account.
class TestRelay
{
public:
    QString account; // name,password
    std::atomic<int> registrations{0};
    std::atomic<int> probes{0};
    std::atomic<int> lookups{0};

    TestRelay()
    {
        m_socket->bind(QHostAddress::LocalHost, 0);
        m_thread = std::thread([this] { run(); });
    }
    ~TestRelay()
    {
        m_stop = true;
        m_socket->interrupt();
        m_thread.join();
    }
    quint16 port() const { return m_socket->localPort(); }

private:
    void answer(quint8 command, const QString &text, const KzDatagram &to)
    {
        TDataHead h;
        h.Command = command;
        h.setPayload(kzUdpEncodeText(text));
        m_socket->sendTo(h.GetBytes(), to.address, to.port);
    }
    void run()
    {
        while (!m_stop) {
            KzDatagram d;
            if (!m_socket->receive(d, 200))
                continue;
            TDataHead h;
            if (!h.GetbyData(d.bytes))
                continue;
            const QString text = kzUdpDecodeText(h.payload());
            if (h.Command == TDataHead::KeepAlive && text.isEmpty()) {
                ++probes; // a session thread asks for its public address
                answer(TDataHead::KeepAlive, QStringLiteral("%1,%2").arg(d.address.toString()).arg(d.port), d);
            } else if (h.Command == TDataHead::KeepAlive && text == account) {
                answer(TDataHead::KeepAlive, QStringLiteral("%1,%2").arg(d.address.toString()).arg(d.port), d);
            } else if (h.Command == TDataHead::RegisterRelay && text == account) {
                ++registrations;
                m_server = d;
                answer(TDataHead::RegisterRelay, QStringLiteral("ok"), d);
            } else if (h.Command == TDataHead::AskRelay && text == account && m_server.port) {
                ++lookups;
                answer(TDataHead::AskRelay, QStringLiteral("%1,%2").arg(m_server.address.toString()).arg(m_server.port),
                       d);
            }
        }
    }

    std::unique_ptr<KzDatagramSocket> m_socket = kzNewPlainDatagramSocket();
    std::atomic<bool> m_stop{false};
    KzDatagram m_server;
    std::thread m_thread;
};

} // namespace

TEST(UdpRoad, HandshakeViaTheRelay)
{
    TestRelay relay;
    relay.account = QStringLiteral("acct,p&+= 中");
    Probe lan{QHostAddress()};
    TUDPServerConnection::Options options = UdpTestServer::defaults();
    options.transferServer = QStringLiteral("127.0.0.1:%1").arg(relay.port());
    options.transferName = QStringLiteral("acct");
    options.transferPassword = QStringLiteral("p&+= 中");
    options.broadcast = QStringLiteral("127.255.255.255");
    options.broadcastPort = lan.socket->localPort();
    options.isPublicAddress = [](const QString &) { return true; };
    UdpTestServer server(TKzDBType::Jet, options);
    ASSERT_TRUE(
        eventually([&] { return server.listener().TransferCaption() == QStringLiteral("已成功更新服务器的IP地址"); }));
    EXPECT_EQ(relay.registrations, 1);
    // The local network hears a bare keep-alive, never the account.
    const TDataHead heard = lan.next(1000);
    EXPECT_EQ(heard.Command, TDataHead::KeepAlive);
    EXPECT_EQ(heard.PackSize, 0);

    auto c = newClient(0);
    c->ServerIP = QStringLiteral("192.0.2.77"); // replaced by the relay's answer
    c->TransferServerHost = QStringLiteral("127.0.0.1:%1").arg(relay.port());
    c->TransferName = QStringLiteral("acct");
    c->TransferPassword = QStringLiteral("p&+= 中");
    c->setActive(true);
    ASSERT_TRUE(c->Active());
    EXPECT_EQ(c->ServerIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(c->ServerPort, server.port());
    EXPECT_EQ(relay.lookups, 1);
    EXPECT_GE(relay.probes, 1); // the session thread learned its public address from the relay
    EXPECT_EQ(c->GetVersion(2.69), 2);
}

// 82 seconds of silence (41 waits) end a session; its open unit of work rolls back.
TEST(UdpRoad, SilenceEndsTheSessionAndRollsBack)
{
    TUDPServerConnection::Options options = UdpTestServer::defaults();
    options.timing.waitMs = 20; // 41 waits of 20 ms stand for 41 of 2000 ms
    UdpTestServer server(TKzDBType::Jet, options);
    KzUdpTiming clientTiming = fastTiming();
    clientTiming.firstAckLimitMs = 1000; // how long the client's call waits for the ended session
    auto c = connected(server, clientTiming);
    ASSERT_TRUE(c->VerifyUser(kZhang.id, kZhang.password));
    c->BeginWork();
    QString log;
    c->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), lookupInsert(NewGUIDText(), "UdpIdle", "a"),
                  log);
    ASSERT_EQ(server.listener().sessions().size(), 1);
    QElapsedTimer silence;
    silence.start();
    ASSERT_TRUE(eventually([&] { return server.listener().sessions().isEmpty(); }, 5000));
    EXPECT_GE(silence.elapsed(), 41 * 20 - 50);
    EXPECT_EQ(lookupRows(server.db(), QStringLiteral("UdpIdle")), 0);
    EXPECT_TRUE(eventually([&] { return server.listener().sessionThreadCount() == 0; }));
    // The client learns it at its next call: the question, then a clear failure.
    int asked = 0;
    c->askReconnect = [&](const QString &q) {
        ++asked;
        EXPECT_EQ(q, QStringLiteral("已经与服务器断开连接，是否重新连接？"));
        return false;
    };
    EXPECT_EQ(messageOf([&] { c->GetDateTime(); }),
              QStringLiteral("与服务器的连接已经断开，操作没有完成，修改仍然保留在本机！"));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(c->Active());
    // Later calls fail at once, without a question.
    EXPECT_EQ(messageOf([&] { c->Login(); }),
              QStringLiteral("与服务器的连接已经断开，操作没有完成，修改仍然保留在本机！"));
    EXPECT_EQ(asked, 1);
}

namespace {

// Drops chosen datagrams on their way into a socket.
class FilterSocket : public KzDatagramSocket
{
public:
    FilterSocket(std::unique_ptr<KzDatagramSocket> inner, std::function<bool(const TDataHead &)> drop)
        : m_inner(std::move(inner)), m_drop(std::move(drop))
    {
    }
    bool bind(const QHostAddress &a, quint16 p) override { return m_inner->bind(a, p); }
    bool isBound() const override { return m_inner->isBound(); }
    quint16 localPort() const override { return m_inner->localPort(); }
    void close() override { m_inner->close(); }
    void interrupt() override { m_inner->interrupt(); }
    QString errorString() const override { return m_inner->errorString(); }
    bool sendTo(const QByteArray &b, const QHostAddress &a, quint16 p) override { return m_inner->sendTo(b, a, p); }
    bool receive(KzDatagram &d, int t) override
    {
        QElapsedTimer clock;
        clock.start();
        while (m_inner->receive(d, t - int(clock.elapsed()))) {
            TDataHead h;
            if (!h.GetbyData(d.bytes) || !m_drop(h))
                return true;
        }
        return false;
    }

private:
    std::unique_ptr<KzDatagramSocket> m_inner;
    std::function<bool(const TDataHead &)> m_drop;
};

struct FactoryGuard
{
    explicit FactoryGuard(KzDatagramSocketFactory f) { kzSetDatagramSocketFactory(std::move(f)); }
    ~FactoryGuard() { kzSetDatagramSocketFactory({}); }
};

} // namespace

// A lost hello answer: the next hello is answered again and the client gets in.
TEST(UdpRoad, LostHelloAnswerDoesNotStrandTheClient)
{
    UdpTestServer server(TKzDBType::Jet);
    std::atomic<int> dropped{0};
    FactoryGuard guard([&] {
        return std::make_unique<FilterSocket>(kzNewPlainDatagramSocket(), [&](const TDataHead &h) {
            return h.Command == TDataHead::HelloAnswer && dropped++ < 2;
        });
    });
    auto c = connected(server);
    EXPECT_TRUE(c->Active());
    EXPECT_EQ(dropped, 3);
    EXPECT_EQ(server.listener().sessions().size(), 1); // one row, however many hellos
    EXPECT_EQ(c->GetVersion(2.69), 2);
}

TEST(UdpRoad, MessagesBetweenTwoClients)
{
    UdpTestServer server(TKzDBType::Jet);
    auto zhang = connected(server);
    auto li = connected(server);
    ASSERT_TRUE(zhang->VerifyUser(kZhang.id, kZhang.password));
    ASSERT_TRUE(li->VerifyUser(kLi.id, kLi.password));
    zhang->UserName = kZhang.name;
    li->UserName = QStringLiteral("冒名"); // the server registers the proven name, not this one
    zhang->setIMActive(true);
    li->setIMActive(true);
    ASSERT_TRUE(zhang->IMActive());
    ASSERT_TRUE(li->IMActive());
    EXPECT_EQ(li->UserList(), (QStringList{kZhang.name, kLi.name}));

    QStringList received;
    li->OnIMMsg = [&](const QString &from, const QString &to, const QString &text) {
        received << from + "|" + to + "|" + text;
    };
    zhang->SendMsg(QStringLiteral("你好，李四"), kZhang.name, kLi.name);
    ASSERT_TRUE(eventually([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{QStringLiteral("张三|李四|你好，李四")});

    // A text holding the separator makes more than three parts: dropped.
    zhang->SendMsg(QStringLiteral("aEECCFD38-C7AA-4305-93C4-25E703C20002b"), kZhang.name, kLi.name);
    // A sender name that is not the proven one: dropped by the server.
    zhang->SendMsg(QStringLiteral("假冒"), kLi.name, kLi.name);
    zhang->SendMsg(QStringLiteral("再见"), kZhang.name, kLi.name);
    ASSERT_TRUE(eventually([&] { return received.size() >= 2; }));
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(received, (QStringList{QStringLiteral("张三|李四|你好，李四"), QStringLiteral("张三|李四|再见")}));
    EXPECT_THROW(zhang->SendMsg(QStringLiteral("😀"), kZhang.name, kLi.name), KzError); // not in code page 936
}

// The UDP road cleans and paces messages as the TCP road does: control
// characters never reach the receiver, and a sender
// flooding another is cut off after his burst.
TEST(UdpRoad, MessagesArriveCleanedAndAFloodIsCutOff)
{
    UdpTestServer server(TKzDBType::Jet);
    auto zhang = connected(server);
    auto li = connected(server);
    ASSERT_TRUE(zhang->VerifyUser(kZhang.id, kZhang.password));
    ASSERT_TRUE(li->VerifyUser(kLi.id, kLi.password));
    zhang->UserName = kZhang.name;
    li->UserName = kLi.name;
    zhang->setIMActive(true);
    li->setIMActive(true);
    ASSERT_TRUE(zhang->IMActive() && li->IMActive());
    QStringList received;
    li->OnIMMsg = [&](const QString &, const QString &, const QString &text) { received << text; };

    // (A direction override is not in code page 936: the client cannot even send it.)
    zhang->SendMsg(QStringLiteral("第一行\r\n第二行\r\x1b[0m\a"), kZhang.name, kLi.name);
    ASSERT_TRUE(eventually([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QStringList{QStringLiteral("第一行\n第二行\n[0m")});

    received.clear();
    for (int i = 0; i < 100; ++i)
        zhang->SendMsg(QStringLiteral("刷屏%1").arg(i), kZhang.name, kLi.name);
    eventually([&] { return received.size() >= 100; }, 1000);
    // The one message above came out of the same burst.
    EXPECT_GE(received.size(), 10);
    EXPECT_LE(received.size(), 30);
}

namespace {

// Keeps what a socket sent, so that a test can send a copy of it again much
// later from the same port (a datagram held up on the way).
class RecordingSocket : public KzDatagramSocket
{
public:
    explicit RecordingSocket(std::unique_ptr<KzDatagramSocket> inner) : m_inner(std::move(inner)) {}
    bool bind(const QHostAddress &a, quint16 p) override { return m_inner->bind(a, p); }
    bool isBound() const override { return m_inner->isBound(); }
    quint16 localPort() const override { return m_inner->localPort(); }
    void close() override { m_inner->close(); }
    void interrupt() override { m_inner->interrupt(); }
    QString errorString() const override { return m_inner->errorString(); }
    bool receive(KzDatagram &d, int t) override
    {
        QElapsedTimer clock;
        clock.start();
        while (m_inner->receive(d, t - int(clock.elapsed()))) {
            if (!dropIncoming || !dropIncoming(d))
                return true;
        }
        return false;
    }
    bool sendTo(const QByteArray &b, const QHostAddress &a, quint16 p) override
    {
        if (dropOutgoing && dropOutgoing())
            return true;
        {
            std::lock_guard lock(m_mutex);
            m_sent.push_back(KzDatagram{b, a, p});
        }
        return m_inner->sendTo(b, a, p);
    }
    // Set by a test before the socket is used on another thread: what it loses.
    std::function<bool(const KzDatagram &)> dropIncoming;
    std::function<bool()> dropOutgoing;
    // The last first chunk of a record this socket sent.
    std::optional<KzDatagram> lastFirstChunk()
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_sent.rbegin(); it != m_sent.rend(); ++it) {
            TDataHead h;
            if (h.GetbyData(it->bytes) && h.Command == TDataHead::FirstChunk)
                return *it;
        }
        return std::nullopt;
    }
    bool sentCommand(quint8 command)
    {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_sent.begin(), m_sent.end(), [&](const KzDatagram &d) {
            TDataHead h;
            return h.GetbyData(d.bytes) && h.Command == command;
        });
    }
    void resend(const KzDatagram &d) { m_inner->sendTo(d.bytes, d.address, d.port); }

private:
    std::unique_ptr<KzDatagramSocket> m_inner;
    std::mutex m_mutex;
    std::vector<KzDatagram> m_sent;
};

} // namespace

// A copy of an earlier request that reaches the server after the exchange
// stopped watching for repeats runs nowhere, and a copy of an earlier answer
// is never taken for the answer to the next call.
TEST(UdpRoad, LateCopiesOfEarlierRecordsAreNeverTakenForNewOnes)
{
    UdpTestServer server(TKzDBType::Jet);
    std::mutex mutex;
    std::vector<RecordingSocket *> sockets;
    FactoryGuard guard([&] {
        auto s = std::make_unique<RecordingSocket>(kzNewPlainDatagramSocket());
        std::lock_guard lock(mutex);
        sockets.push_back(s.get());
        return s;
    });
    const KzUdpTiming timing = fastTiming();
    auto c = connected(server, timing);
    ASSERT_TRUE(c->Active());
    c->Login();
    ASSERT_TRUE(c->VerifyUser(kZhang.id, kZhang.password));
    RecordingSocket *client = nullptr;
    RecordingSocket *session = nullptr;
    {
        std::lock_guard lock(mutex);
        for (RecordingSocket *s : sockets) {
            if (s->sentCommand(TDataHead::Connect))
                client = s;
            else if (s->sentCommand(TDataHead::HelloAnswer))
                session = s;
        }
    }
    ASSERT_NE(client, nullptr);
    ASSERT_NE(session, nullptr);
    const auto late = [&] { QThread::msleep(timing.staleWindowMs + 100); };

    // A request repeated late: a deleted row must not come back.
    QString log;
    const QString id = NewGUIDText();
    c->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"), lookupInsert(id, "UdpLate", "a"), log);
    const std::optional<KzDatagram> insert = client->lastFirstChunk();
    ASSERT_TRUE(insert);
    c->ExecSQL(QStringLiteral("ClientTest_DeleteLookup"), QVariantList{QStringLiteral("FieldName")},
               QVariantList{QStringLiteral("UdpLate")}, QString(), QVariantList{kzNull()}, log);
    late();
    client->resend(*insert);
    EXPECT_TRUE(c->GetDateTime().isValid());
    EXPECT_EQ(lookupRows(server.db(), QStringLiteral("UdpLate")), 0);

    // An answer repeated late: the next call gets its own answer.
    EXPECT_EQ(c->GetVersion(2.69), 2);
    const std::optional<KzDatagram> versionAnswer = session->lastFirstChunk();
    ASSERT_TRUE(versionAnswer);
    late();
    session->resend(*versionAnswer);
    QThread::msleep(20); // the copy is waiting in the client's socket before the call starts
    const QDateTime now = c->GetDateTime();
    EXPECT_TRUE(now.isValid());
    EXPECT_EQ(c->GetVersion(2.69), 2);
}

// 20 % loss each way with duplicates and reordering under every socket of the process.
TEST_P(UdpRoadKinds, EverythingArrivesIntactUnderLoss)
{
    UdpTestServer server(GetParam());
    // About 1 MB of rows (some 700 chunks, enough for every loss, repeat and
    // overtaking the plan makes), generated in the database.
    const bool pg = GetParam() == TKzDBType::ADO;
    const QString entry = pg
        ? QStringLiteral("(select string_agg(md5(i::text || '-' || j::text), '') from generate_series(1, 313) j)")
        : QStringLiteral("hex(randomblob(5000))");
    server.db().exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) "
                                    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100) "
                                    "select 'UDPBIG-' || i, 'UdpBig', '' || i, %1 from n")
                         .arg(entry));

    KzLossPlan plan;
    plan.seed = 15;
    FactoryGuard guard([plan] { return kzNewLossySocket(kzNewPlainDatagramSocket(), plan); });
    KzUdpTiming timing = fastTiming();
    timing.waitMs = 300;
    timing.minRtoMs = 10; // the road's own floor: fewer late duplicates on a busy machine
    auto c = connected(server, timing);
    ASSERT_TRUE(c->Active());
    c->Login();
    ASSERT_TRUE(c->VerifyUser(kZhang.id, kZhang.password));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(c->GetVersion(2.69), 2) << i;
        EXPECT_TRUE(c->GetDateTime().isValid()) << i;
    }

    const QVariantList names{QStringLiteral("fieldname")};
    const QVariantList values{QStringLiteral("UdpBig")};
    QElapsedTimer clock;
    clock.start();
    const QByteArray overUdp =
        c->GetData(QStringLiteral("LookupForm_GetData"), names, values, QString(), QVariantList{kzNull()})
            .toByteArray();
    const qint64 ms = clock.elapsed();
    TKzServer direct(server.pooler(), nullptr, true);
    ASSERT_TRUE(direct.VerifyUser(kZhang.id, kZhang.password));
    const QByteArray inProcess =
        direct.GetData(QStringLiteral("LookupForm_GetData"), names, values, QString(), QVariantList{kzNull()})
            .toByteArray();
    EXPECT_GE(overUdp.size(), 1'000'000);
    if (GetParam() == TKzDBType::Jet) {
        EXPECT_TRUE(overUdp == inProcess);
    } else {
        // PostgreSQL may hand a large table's rows out in another order on each scan.
        KzDataPacket a = kzDecodeDataPacket(overUdp);
        KzDataPacket b = kzDecodeDataPacket(inProcess);
        const auto byKey = [](const KzRow &x, const KzRow &y) { return x.first().toString() < y.first().toString(); };
        std::sort(a.rows.begin(), a.rows.end(), byKey);
        std::sort(b.rows.begin(), b.rows.end(), byKey);
        EXPECT_TRUE(kzEncodePacket(a) == kzEncodePacket(b));
        EXPECT_EQ(overUdp.size(), inProcess.size());
    }
    std::printf("[ figures  ] %s: %lld-byte result over UDP under 20%% loss in %lld ms\n",
                GetParam() == TKzDBType::ADO ? "PostgreSQL" : "SQLite", static_cast<long long>(overUdp.size()),
                static_cast<long long>(ms));

    // A unit of work committed once, however often its datagrams were repeated.
    QString log;
    c->BeginWork();
    for (int i = 0; i < 5; ++i)
        c->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"),
                      lookupInsert(NewGUIDText(), "UdpLossWork", QString::number(i)), log);
    c->CommitWork();
    EXPECT_EQ(lookupRows(server.db(), QStringLiteral("UdpLossWork")), 5);
    c->ExecSQL(QStringLiteral("ClientTest_DeleteLookup"), QVariantList{QStringLiteral("FieldName")},
               QVariantList{QStringLiteral("UdpLossWork")}, QString(), QVariantList{kzNull()}, log);
    EXPECT_EQ(lookupRows(server.db(), QStringLiteral("UdpLossWork")), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UdpRoadKinds, ::testing::Values(TKzDBType::Jet, TKzDBType::ADO), kindName);

// With Protocol other than "TCP" the server starts the UDP listener on UDPPort.
TEST(UdpRoad, ServerStartsTheListenerForProtocolUdp)
{
    QTemporaryDir dir;
    TestMainDb db(TKzDBType::Jet, dir.path());
    KzServerRuntime::Options options = kzLoopbackRuntimeOptions();
    options.udpBroadcast = QStringLiteral("off");
    options.udpTiming = fastTiming();
    KzServerRuntime runtime(configFor(db, QStringLiteral("UDP")), dir.path(), options);
    runtime.start();
    ASSERT_NE(runtime.udpListener(), nullptr);
    EXPECT_EQ(runtime.dispatcher(), nullptr);
    auto c = newClient(runtime.listeningPort());
    c->setActive(true);
    ASSERT_TRUE(c->Active());
    EXPECT_EQ(c->GetVersion(2.69), 2);
    runtime.stop();
}

namespace {

// Every socket of the process records what it sends; the client's request
// socket is the one that sent a 1.
class RecordedSockets
{
public:
    RecordedSockets()
        : m_guard([this] {
              auto s = std::make_unique<RecordingSocket>(kzNewPlainDatagramSocket());
              std::lock_guard lock(m_mutex);
              m_sockets.push_back(s.get());
              return s;
          })
    {
    }
    RecordingSocket *client()
    {
        std::lock_guard lock(m_mutex);
        for (RecordingSocket *s : m_sockets)
            if (s->sentCommand(TDataHead::Connect))
                return s;
        return nullptr;
    }

private:
    std::mutex m_mutex;
    std::vector<RecordingSocket *> m_sockets;
    FactoryGuard m_guard;
};

TDataHead header(const KzDatagram &d)
{
    TDataHead h;
    h.GetbyData(d.bytes);
    return h;
}

} // namespace

// While a client connects, a socket on another machine answers for the
// server in every form a session thread or the listener would: the client
// greets nobody there and no record, no password, ever reaches it.
TEST(UdpRoad, AThirdSocketCannotTakeTheSessionOver)
{
    Probe silentServer; // hears the client's 1 and never answers
    Probe third(QHostAddress(QStringLiteral("127.0.0.2")));
    std::atomic<int> hellos{0};
    std::atomic<int> chunks{0};
    // Stopped and joined also when the client side fails and leaves early.
    std::jthread impostor([&](std::stop_token stop) {
        const quint16 thirdPort = third.socket->localPort();
        while (!stop.stop_requested()) {
            KzDatagram d;
            if (silentServer.socket->receive(d, 10) && header(d).Command == TDataHead::Connect) {
                third.send(TDataHead::Address, 7, QString(), d.port);
                for (const char *self : {"127.0.0.1", "127.0.0.2"})
                    third.send(TDataHead::Address, 7,
                               QStringLiteral("%1,%2,127.0.0.1,%3").arg(QLatin1String(self)).arg(thirdPort).arg(d.port),
                               d.port);
            }
            if (!third.socket->receive(d, 10))
                continue;
            const TDataHead h = header(d);
            if (h.Command == TDataHead::Hello) {
                ++hellos;
                third.send(TDataHead::HelloAnswer, 7, QString(), d.port);
            } else if (h.Command >= TDataHead::FirstChunk && h.Command <= TDataHead::LastChunk) {
                ++chunks;
            }
        }
    });
    KzUdpTiming timing = fastTiming();
    timing.waitMs = 50;
    timing.firstAckLimitMs = 500;
    auto c = newClient(silentServer.socket->localPort(), timing);
    c->setActive(true);
    if (c->Active())
        messageOf([&] { c->VerifyUser(kZhang.id, kZhang.password); });
    impostor.request_stop();
    impostor.join();
    EXPECT_FALSE(c->Active());
    EXPECT_EQ(hellos, 0);
    EXPECT_EQ(chunks, 0);
}

// A 1 with someone else's address as its sender: that address gets no more
// bytes than the forger sent, and nothing again once it stays silent.
TEST(UdpRoad, AForgedOpeningEarnsAtMostItsOwnSize)
{
    UdpTestServer server(TKzDBType::Jet);
    Probe named; // the address the forged 1 names; it never answers
    TDataHead opening;
    opening.Command = TDataHead::Connect;
    opening.setPayload(kzUdpEncodeText(NewGUIDText()));
    const QByteArray forged = opening.GetBytes();
    named.socket->sendTo(forged, QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(eventually([&] { return server.listener().sessionThreadCount() == 1; }));
    ASSERT_TRUE(eventually([&] { return server.listener().sessionThreadCount() == 0; })); // the handshake gave up
    qint64 bytes = 0;
    int datagrams = 0;
    KzDatagram d;
    while (named.socket->receive(d, 50)) {
        bytes += d.bytes.size();
        ++datagrams;
    }
    std::printf("[ figures  ] a forged %lld-byte opening earned %d datagrams, %lld bytes\n",
                static_cast<long long>(forged.size()), datagrams, static_cast<long long>(bytes));
    EXPECT_LE(bytes, forged.size());
}

// 256 forged openings from one address, then a real client: it is served at
// once, whether the forgeries come from another address or from its own.
TEST(UdpRoad, ACrowdOfForgedOpeningsCannotHoldAClientOff)
{
    for (const char *forgerAddress : {"127.0.0.2", "127.0.0.1"}) {
        TUDPServerConnection::Options options = UdpTestServer::defaults();
        options.timing.waitMs = 1000; // a forged handshake would keep its place for 6 s
        UdpTestServer server(TKzDBType::Jet, options);
        Probe forger{QHostAddress(QString::fromLatin1(forgerAddress))};
        for (int sent = 1; sent <= options.maxSessions; ++sent) {
            forger.send(TDataHead::Connect, 0, NewGUIDText(), server.port());
            if (sent % 32 == 0) { // the listener has taken them all in (none lost in a full socket buffer)
                ASSERT_TRUE(eventually([&] {
                    return server.listener().sessionThreadCount() >= qMin(sent, options.maxUnprovenPerAddress);
                }));
            }
        }
        QElapsedTimer wait;
        wait.start();
        auto c = newClient(server.port()); // 16 rounds of 150 ms: gives up after 2.4 s
        c->setActive(true);
        std::printf("[ figures  ] 256 forged openings from %s: the client waited %lld ms\n", forgerAddress,
                    static_cast<long long>(wait.elapsed()));
        ASSERT_TRUE(c->Active()) << forgerAddress;
        EXPECT_EQ(c->GetVersion(2.69), 2) << forgerAddress;
        // The forgeries hold no more than their address's share.
        EXPECT_TRUE(eventually([&] {
            return server.listener().sessionThreadCount() <= options.maxUnprovenPerAddress + 1;
        })) << forgerAddress;
    }
}

namespace {

// A session of the test's own, spoken datagram by datagram.
class RawSession
{
public:
    explicit RawSession(quint16 serverPort) : m_clientId(NewGUIDText())
    {
        m_probe.send(TDataHead::Connect, 0, m_clientId, serverPort);
        KzDatagram d;
        for (int i = 0; i < 20 && !m_threadId; ++i) {
            if (!m_probe.socket->receive(d, 100))
                continue;
            const TDataHead h = header(d);
            if (h.Command == TDataHead::Address && h.PackSize == 0) {
                m_threadPort = d.port;
                m_probe.send(TDataHead::Hello, 0, QString(), m_threadPort);
            } else if (h.Command == TDataHead::HelloAnswer) {
                m_threadId = h.ThreadID;
            }
        }
        m_exchange = std::make_unique<KzUdpExchange>(*m_probe.socket, fastTiming());
        m_exchange->setPeer(QHostAddress::LocalHost, m_threadPort);
        m_exchange->setSession(m_threadId);
    }
    bool greeted() const { return m_threadId != 0; }

    bool verify(const TestUser &user)
    {
        TDBService request;
        request.ProcName = KzUdpProc::VerifyUser;
        request.Params = {user.id, user.password};
        request.ClientID = QStringLiteral("%1:%2").arg(m_clientId).arg(++m_sequence);
        TDBService answer;
        return m_exchange->SendService(request) && m_exchange->ReceiveService(answer) && answer.DBResult.toBool();
    }

    // Chunk k of a record of `count` chunks whose packed form declares
    // `inflated` bytes; true when the session acknowledged it.
    bool chunkTaken(quint16 count, quint16 k, qint32 inflated = 1000)
    {
        TDataHead chunk;
        chunk.PackCount = count;
        chunk.PackCurrentCount = k;
        chunk.ThreadID = m_threadId;
        chunk.Command = k == 1 ? TDataHead::FirstChunk : (k == count ? TDataHead::LastChunk : TDataHead::MiddleChunk);
        QByteArray bytes(k == count ? 100 : TDataHead::MaxData, char('a' + k % 26));
        if (k == 1)
            qToLittleEndian<qint32>(inflated, bytes.data());
        chunk.setPayload(bytes);
        m_probe.socket->sendTo(chunk.GetBytes(), QHostAddress::LocalHost, m_threadPort);
        KzDatagram d;
        while (m_probe.socket->receive(d, 300)) {
            const TDataHead h = header(d);
            if ((h.Command == TDataHead::Acknowledge || h.Command == TDataHead::LastChunk) && h.PackCurrentCount == k)
                return true;
        }
        return false;
    }

private:
    Probe m_probe;
    QString m_clientId;
    quint16 m_threadPort = 0;
    quint32 m_threadId = 0;
    quint64 m_sequence = 0;
    std::unique_ptr<KzUdpExchange> m_exchange;
};

// Restores the process's reassembly caps.
struct ReassemblyLimitsGuard
{
    qint64 perRecord = KzUdpReassembly::perRecordLimit();
    qint64 preProofRecord = KzUdpReassembly::preProofRecordLimit();
    ~ReassemblyLimitsGuard()
    {
        KzUdpReassembly::setLimits(perRecord, qint64(512) << 20);
        KzUdpReassembly::setPreProofRecordLimit(preProofRecord);
    }
};

} // namespace

// Before the proof a record may be what a TCP block before the proof may be
// (64 KiB on the wire and inflated), checked at its first chunk.
TEST(UdpRoad, BeforeTheProofARecordHasTheTcpBudget)
{
    UdpTestServer server(TKzDBType::Jet);
    struct Case
    {
        const char *name;
        bool proven;
        quint16 chunks;
        qint32 inflated;
        bool taken;
    };
    const Case cases[] = {
        {"47 chunks (over 64 KiB) before the proof", false, 47, 1000, false},
        {"2 chunks declaring 64 KiB + 1 inflated before the proof", false, 2, 65537, false},
        {"a negative inflated length before the proof", false, 2, -5, false},
        {"46 chunks declaring 64 KiB before the proof", false, 46, 65536, true},
        {"100 chunks declaring 1 MiB after the proof", true, 100, 1 << 20, true},
    };
    for (const Case &c : cases) {
        RawSession session(server.port());
        ASSERT_TRUE(session.greeted()) << c.name;
        if (c.proven) {
            ASSERT_TRUE(session.verify(kZhang)) << c.name;
        }
        EXPECT_EQ(session.chunkTaken(c.chunks, 1, c.inflated), c.taken) << c.name;
    }
}

// Sessions that proved nothing hold together no more than a quarter of the
// shared reassembly budget; a proven session still has the rest.
TEST(UdpRoad, UnprovenSessionsCannotTakeTheSharedBudget)
{
    ReassemblyLimitsGuard restore;
    const qint64 chunk = TDataHead::MaxData;
    KzUdpReassembly::setLimits(restore.perRecord, 40 * chunk); // 10 chunks for the unproven
    UdpTestServer server(TKzDBType::Jet);
    RawSession first(server.port()), second(server.port()), proven(server.port());
    ASSERT_TRUE(first.greeted() && second.greeted() && proven.greeted());
    ASSERT_TRUE(proven.verify(kZhang));
    int takenBeforeProof = 0;
    for (quint16 k = 1; k <= 8; ++k)
        takenBeforeProof += first.chunkTaken(45, k) ? 1 : 0;
    for (quint16 k = 1; k <= 8; ++k)
        takenBeforeProof += second.chunkTaken(45, k) ? 1 : 0;
    EXPECT_EQ(takenBeforeProof, 10);
    EXPECT_LE(KzUdpReassembly::heldBeforeProof(), 10 * chunk);
    for (quint16 k = 1; k <= 30; ++k)
        ASSERT_TRUE(proven.chunkTaken(100, k)) << k;
}

// The server resends an answer the client lost even when a late copy of an
// earlier request of the client arrives meanwhile.
TEST(UdpRoad, ALateCopyDuringALostAnswerDoesNotStopItsResends)
{
    UdpTestServer server(TKzDBType::Jet);
    RecordedSockets sockets;
    std::atomic<bool> armed{true};
    std::optional<KzDatagram> earlier;
    KzUdpTiming timing = fastTiming();
    timing.firstAckLimitMs = 1500; // how long the client waits for a lost answer
    auto c = connected(server, timing);
    ASSERT_TRUE(c->Active());
    EXPECT_EQ(c->GetVersion(2.69), 2);
    RecordingSocket *client = sockets.client();
    ASSERT_NE(client, nullptr);
    earlier = client->lastFirstChunk();
    ASSERT_TRUE(earlier);
    client->dropIncoming = [&](const KzDatagram &d) {
        if (!armed || header(d).Command != TDataHead::FirstChunk)
            return false;
        armed = false; // the answer is lost, and the old request turns up again
        client->resend(*earlier);
        return true;
    };
    QDateTime now;
    EXPECT_EQ(messageOf([&] { now = c->GetDateTime(); }), QString());
    EXPECT_FALSE(armed);
    EXPECT_TRUE(now.isValid());
    EXPECT_TRUE(c->Active());
    client->dropIncoming = nullptr;
    EXPECT_EQ(c->GetVersion(2.69), 2);
}

// Stopping the server while a client vanished in the middle of an answer:
// every exchange ends at once and the client's unit of work rolls back.
TEST(UdpRoad, StoppingWithAVanishedClientIsQuick)
{
    TUDPServerConnection::Options options = UdpTestServer::defaults();
    options.timing = KzUdpTiming(); // the road's own waits: a minute for an answer nobody takes
    UdpTestServer server(TKzDBType::Jet, options);
    RecordedSockets sockets;
    std::atomic<bool> gone{false};
    KzUdpTiming timing = fastTiming();
    // Short, so the client gives up on the lost answer soon, yet long enough
    // for a loaded machine to answer the calls before it.
    timing.firstAckLimitMs = 2000;
    auto c = connected(server, timing);
    ASSERT_TRUE(c->VerifyUser(kZhang.id, kZhang.password));
    c->BeginWork();
    QString log;
    c->UpdateData(QStringLiteral("Lookup"), QStringLiteral("Lookup_ID"),
                  lookupInsert(NewGUIDText(), "UdpVanished", "a"), log);
    RecordingSocket *client = sockets.client();
    ASSERT_NE(client, nullptr);
    client->dropIncoming = [&](const KzDatagram &d) {
        gone = gone || header(d).Command == TDataHead::FirstChunk; // the answer starts: the client is gone
        return bool(gone);
    };
    client->dropOutgoing = [&] { return bool(gone); };
    EXPECT_FALSE(messageOf([&] { c->GetDateTime(); }).isEmpty());
    ASSERT_TRUE(gone);
    QElapsedTimer stop;
    stop.start();
    server.listener().Close();
    std::printf("[ figures  ] stopping with a client gone in the middle of an answer: %lld ms\n",
                static_cast<long long>(stop.elapsed()));
    EXPECT_LT(stop.elapsed(), 5000);
    EXPECT_EQ(lookupRows(server.db(), QStringLiteral("UdpVanished")), 0);
}
