// The client connection and the socket server together over 127.0.0.1.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QTime>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "ProtocolTestSupport.h"
#include "common/protocol/DataBlockInterpreter.h"
#include "common/protocol/KzServerDispatch.h"
#include "common/protocol/SocketConnection.h"
#include "common/protocol/SocketSender.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

namespace {

// Returns a connection that is already open. A refusal leaves here as the KzError that Open()
// throws, and the half-made connection is destroyed on the way.
std::unique_ptr<TSocketConnection> connectTo(quint16 port)
{
    auto connection = std::make_unique<TSocketConnection>();
    connection->setAddress(QStringLiteral("127.0.0.1"));
    connection->setPort(port);
    connection->setServerGUID(QStringLiteral("{C7E3EC18-F1C2-426C-BF6A-D73D3303D999}"));
    connection->setServerName(QStringLiteral("KzAppServer.KzServer"));
    connection->Open();
    return connection;
}

// A file that does not exist gives an empty string, which the tests take as "nothing was logged".
QString readLog(const QString &folder)
{
    QFile file(QDir(folder).filePath(QStringLiteral("ScktSrvrLog.Log")));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Goes through the methods one by one over a single connection. Return values are checked at once,
// and the recorded call list at the end shows that each call arrived once and in order.
TEST(SocketConnection, EveryMethodReachesTheSessionAndAnswersComeBack)
{
    TestServer server;
    server.open();
    auto connection = connectTo(server.port());
    ASSERT_TRUE(connection->Connected());
    // The first object made on a new connection has index 0.
    EXPECT_EQ(connection->AppServerIndex(), 0);

    connection->Login(QStringLiteral("C-1"));
    EXPECT_EQ(connection->GetVersion(2.69), 2);
    EXPECT_EQ(connection->GetVersion(2.68), -1);
    // The fake answers with a plain QDateTime; what comes back over the wire equals the wall clock
    // value with the same date and time.
    EXPECT_EQ(connection->GetDateTime(), kzWallClock(QDate(2024, 5, 6), QTime(7, 8, 9)));
    EXPECT_EQ(
        connection->GetData(QStringLiteral("Q"), QVariantList{kzNull()}, QVariantList{kzNull()}, QString(), QVariant()),
        QVariant(QByteArray("packet")));

    // Values of every kind arrive as sent.
    const QVariantList values{QString(),
                              kzNull(),
                              QVariant(),
                              QVariant::fromValue(KzMoney::fromUnits(123456)),
                              kzWallClock(QDate(2020, 2, 29), QTime(23, 59, 58)),
                              QByteArray(70000, 'z'),
                              QVariantList{QVariantList{1, QStringLiteral("深")}, true}};
    // EchoAll returns its arguments, so one call tests the encoding in both directions.
    const QVariant echoed = connection->GetData(QStringLiteral("EchoAll"), QVariantList{QStringLiteral("@Cust_ID")},
                                                values, QStringLiteral("&Where"), kzNull());
    const QVariantList all = echoed.toList();
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0], QVariant(QVariantList{QStringLiteral("@Cust_ID")}));
    EXPECT_EQ(all[1].toList(), values);
    // The list comparison above takes a null and an empty QString as equal, so this checks
    // separately that the null string sent first comes back as an empty one that is not null.
    EXPECT_FALSE(all[1].toList()[0].toString().isNull());
    // Null and unassigned are different values, and the encoding has to keep them apart.
    EXPECT_TRUE(kzIsNull(all[1].toList()[1]) && !kzIsUnassigned(all[1].toList()[1]));
    EXPECT_EQ(all[2], QVariant(QStringLiteral("&Where")));
    EXPECT_TRUE(kzIsNull(all[3]));

    // The log name goes in and out: the session receives this text and the client replaces it with
    // the one in the answer.
    QString logName = QStringLiteral("InsertLog_Customer");
    connection->UpdateData(QStringLiteral("Customers,Contact"), QStringLiteral("Cust_ID,Contact_ID"),
                           QVariantList{QByteArray("d1"), QByteArray("d2")}, logName);
    EXPECT_EQ(logName, QStringLiteral("Logged:InsertLog_Customer"));
    QString execLog = QStringLiteral("L");
    connection->ExecSQL(QStringLiteral("Batch"), QVariant(), QVariant(), QString(), QVariant(), execLog);
    EXPECT_EQ(execLog, QStringLiteral("Exec:L"));

    EXPECT_TRUE(connection->VerifyUser(QStringLiteral("U1"), QStringLiteral("secret")));
    // Differs from the accepted call only in the case of one letter.
    EXPECT_FALSE(connection->VerifyUser(QStringLiteral("U1"), QStringLiteral("Secret")));
    connection->BeginWork();
    connection->CommitWork();
    connection->BeginWork();
    connection->RollbackWork();
    connection->ReSetCustomField();
    EXPECT_TRUE(connection->SendMsg(QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("下午开会")));
    // The users on line and the waiting messages, nested arrays as sent.
    EXPECT_EQ(
        connection->ReceiveMsg(),
        QVariant(QVariantList{QVariantList{QStringLiteral("张三")},
                              QVariantList{QStringLiteral("李四"), QStringLiteral("张三"), QStringLiteral("你好")}}));
    connection->Logout(QStringLiteral("C-1"));

    // GetVersion and VerifyUser are missing here because the fake does not record them.
    const QStringList expected{QStringLiteral("Login:C-1"),
                               QStringLiteral("GetDateTime"),
                               QStringLiteral("GetData:Q"),
                               QStringLiteral("GetData:EchoAll"),
                               QStringLiteral("UpdateData:Customers,Contact:2"),
                               QStringLiteral("ExecSQL:Batch"),
                               QStringLiteral("BeginWork"),
                               QStringLiteral("CommitWork"),
                               QStringLiteral("BeginWork"),
                               QStringLiteral("RollbackWork"),
                               QStringLiteral("ReSetCustomField"),
                               QStringLiteral("SendMsg:张三>李四:下午开会"),
                               QStringLiteral("ReceiveMsg"),
                               QStringLiteral("Logout:C-1")};
    EXPECT_EQ(server.record.snapshot(), expected);
}

// An error thrown in the session reaches the caller as a KzError with the same text. It is an
// answer like any other, so the connection has to stay usable afterwards.
TEST(SocketConnection, ServerErrorsAreRaisedAndTheConnectionStaysOpen)
{
    TestServer server;
    server.open();
    auto connection = connectTo(server.port());
    EXPECT_EQ(errorOf([&] { connection->GetData(QStringLiteral("Fail"), {}, {}, {}, {}); }),
              QStringLiteral("查询 Fail Not Find!"));
    QString logName = QStringLiteral("unchanged");
    EXPECT_EQ(errorOf([&] { connection->ExecSQL(QStringLiteral("Fail"), {}, {}, {}, {}, logName); }),
              QStringLiteral("执行失败"));
    // The caller's variable keeps its value when the call fails.
    EXPECT_EQ(logName, QStringLiteral("unchanged"));
    QList<KzDispArg> none;
    // CallMethod takes any name, so the refusal of an unknown one comes from looking it up.
    EXPECT_EQ(errorOf([&] { connection->CallMethod(QStringLiteral("Shutdown"), none, false); }),
              QStringLiteral("Unknown name."));
    // Values the encoding cannot carry are refused before anything is sent.
    EXPECT_EQ(errorOf([&] { connection->GetData(QStringLiteral("Q"), QVariant(QTime(1, 2)), {}, {}, {}); }),
              QStringLiteral("Unsupported variant type: 000D"));
    // 1 shifted left by 40 is 1099511627776, far above 2147483647, the largest signed 32-bit
    // integer.
    EXPECT_EQ(errorOf([&] { connection->GetData(QStringLiteral("Q"), QVariant(qint64(1) << 40), {}, {}, {}); }),
              QStringLiteral("整数 1099511627776 超出 32 位整数的范围，无法通过 TCP 传送！"));
    EXPECT_TRUE(connection->Connected());
    // A real call after the failures shows that requests and answers are still in step, which
    // Connected() alone would not.
    EXPECT_EQ(connection->GetVersion(2.69), 2);
}

// Takes one connection object through a series of failed opens, correcting one setting at a time.
// The order matters, since each step builds on the settings left by the one before.
TEST(SocketConnection, OpeningNeedsAnAddressAndAServerIdentity)
{
    TSocketConnection connection;
    connection.setServerName(QStringLiteral("KzAppServer.KzServer"));
    EXPECT_EQ(errorOf([&] { connection.Open(); }), QStringLiteral("No address specified"));
    connection.setHost(QStringLiteral("localhost"));
    // The host now satisfies the address check, so the open gets as far as the check of name and
    // GUID.
    connection.setServerName(QString());
    EXPECT_EQ(errorOf([&] { connection.Open(); }),
              QStringLiteral("Cannot connect, SocketConnection1 must contain a valid ServerName or ServerGUID"));
    connection.setAddress(QStringLiteral("127.0.0.1"));
    // Setting an address clears the host name set before.
    EXPECT_TRUE(connection.Host().isEmpty());
    EXPECT_EQ(connection.Port(), 211);

    // Nothing listening: the system's text, and the connection stays closed.
    TestServer server;
    // Opening and closing a server yields a port number that was free a moment ago and has no
    // listener now.
    server.open();
    const quint16 port = server.port();
    server.dispatcher->close();
    connection.setServerName(QStringLiteral("KzAppServer.KzServer"));
    connection.setPort(port);
    // The text comes from the system and can differ, so the test only asks that there is one.
    EXPECT_FALSE(errorOf([&] { connection.Open(); }).isEmpty());
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(errorOf([&] { connection.GetDateTime(); }), QStringLiteral("Not connected to the server"));

    // A refused class closes the connection again.
    TestServer other;
    other.open();
    connection.setPort(other.port());
    // No GUID has been set on this object yet, so the server has to judge by the name.
    connection.setServerName(QStringLiteral("Other.Server"));
    EXPECT_EQ(errorOf([&] { connection.Open(); }), QStringLiteral("Invalid class string"));
    EXPECT_FALSE(connection.Connected());
    // By host name; the GUID wins over the name.
    connection.setHost(QStringLiteral("localhost"));
    // The name is still "Other.Server", which was just refused, so a successful open proves that
    // the GUID decided.
    connection.setServerGUID(QStringLiteral("{C7E3EC18-F1C2-426C-BF6A-D73D3303D999}"));
    connection.Open();
    EXPECT_TRUE(connection.Connected());
}

// Looks at the end of a connection from both sides: first the client closes and the server has to
// clean up, then the server closes and the client has to notice.
TEST(SocketConnection, ClosingFreesTheSessionAndServerLossClosesTheClient)
{
    TestServer server;
    server.open();
    // Counted where they are emitted (the connection threads).
    std::atomic<int> added{0}, removed{0};
    // A direct connection runs the lambda on the emitting thread. A queued one would need an event
    // loop on the test's thread, and none runs here, so the counters would stay at 0.
    QObject::connect(
        server.dispatcher.get(), &TSocketDispatcher::connectionAdded, server.dispatcher.get(),
        [&](const KzConnectionInfo &) { ++added; }, Qt::DirectConnection);
    QObject::connect(
        server.dispatcher.get(), &TSocketDispatcher::connectionRemoved, server.dispatcher.get(),
        [&](quint64) { ++removed; }, Qt::DirectConnection);
    {
        auto connection = connectTo(server.port());
        // The server does its bookkeeping on other threads, so its state is waited for and not
        // read straight away.
        ASSERT_TRUE(waitFor([&] { return server.dispatcher->connectionCount() == 1; }));
        const QList<KzConnectionInfo> rows = server.dispatcher->connections();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].peerAddress, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(rows[0].localPort, server.port());
        EXPECT_FALSE(rows[0].hostName.isEmpty());
        EXPECT_TRUE(rows[0].connectTime.isValid());
        connection->Close();
        // Checked while the client object still exists, so it is Close() and not the destructor
        // that frees the session.
        EXPECT_TRUE(waitFor([&] { return server.record.destroyed.load() == 1; }));
        EXPECT_FALSE(connection->Connected());
    }
    // The session's end and the removal of the row are separate events, so each has its own wait.
    EXPECT_TRUE(waitFor([&] { return server.dispatcher->connectionCount() == 0; }));
    EXPECT_TRUE(server.dispatcher->connections().isEmpty());
    EXPECT_TRUE(waitFor([&] { return removed.load() == 1 && added.load() == 1; }));

    // The server goes away: the next call fails with the socket's text and
    // the connection counts as closed.
    auto connection = connectTo(server.port());
    server.dispatcher->close();
    // The record counts over the whole life of the server: one session from the block above and
    // one from this connection.
    EXPECT_TRUE(waitFor([&] { return server.record.destroyed.load() == 2; }));
    EXPECT_FALSE(errorOf([&] { connection->GetDateTime(); }).isEmpty());
    EXPECT_FALSE(connection->Connected());
}

// The session notes the thread in its constructor and again in its destructor, and the test
// compares the two once the client has gone.
TEST(SocketConnection, DisconnectDestroysTheSessionOnItsOwnThread)
{
    TestServer server;
    QThread *sessionThread = nullptr;
    QThread *destroyThread = nullptr;
    QMutex mutex;
    struct ThreadSession : FakeSession
    {
        ThreadSession(SessionRecord *r, QThread **at, QThread **gone, QMutex *m)
            : FakeSession(r), m_gone(gone), m_mutex(m)
        {
            QMutexLocker lock(m);
            *at = QThread::currentThread();
        }
        // This body runs before the base destructor adds to the destroyed count. When the test
        // sees the count at 1, the thread has therefore been stored.
        ~ThreadSession() override
        {
            QMutexLocker lock(m_mutex);
            *m_gone = QThread::currentThread();
        }
        QThread **m_gone;
        QMutex *m_mutex;
    };
    // The factory is given to the constructor, so a different session type needs a new dispatcher.
    server.dispatcher = std::make_unique<TSocketDispatcher>([&](const QString &) {
        return std::make_unique<ThreadSession>(&server.record, &sessionThread, &destroyThread, &mutex);
    });
    server.dispatcher->setBindAddress(QStringLiteral("127.0.0.1"));
    server.open();
    RawClient client(server.port());
    // Makes sure there is a session before the socket is shut down.
    client.create();
    ::shutdown(client.transport.socket(), SHUT_RDWR);
    // An assertion and not an expectation, because the pointers below mean nothing until the
    // session is gone.
    ASSERT_TRUE(waitFor([&] { return server.record.destroyed.load() == 1; }));
    QMutexLocker lock(&mutex);
    EXPECT_NE(sessionThread, QThread::currentThread());
    EXPECT_EQ(sessionThread, destroyThread);
}

// The limit is 2: the third client is turned away with a message, the two already in are
// undisturbed, and a place that becomes free can be used again.
TEST(SocketConnection, ConnectionsBeyondTheLimitAreRefusedCleanly)
{
    TestServer server;
    server.dispatcher->setMaxConnections(2);
    server.open();
    auto first = connectTo(server.port());
    auto second = connectTo(server.port());
    // Both must be counted before the third tries, or it could slip in under the limit.
    ASSERT_TRUE(waitFor([&] { return server.dispatcher->connectionCount() == 2; }));
    EXPECT_EQ(errorOf([&] { connectTo(server.port()); }), QStringLiteral("服务器太繁忙!"));
    EXPECT_EQ(first->GetVersion(2.69), 2);
    second->Close();
    // The place is free only after the server has noticed the close. Connecting earlier could be
    // refused again.
    ASSERT_TRUE(waitFor([&] { return server.dispatcher->connectionCount() == 1; }));
    auto third = connectTo(server.port());
    EXPECT_EQ(third->GetVersion(2.69), 2);
}

// Eight clients make 50 calls each, 400 in all. Each request carries its thread and round number,
// so an answer that went to the wrong client or came out of order would not match.
TEST(SocketConnection, ConcurrentClientsOnTheirOwnThreads)
{
    TestServer server;
    server.open();
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop goes on changing t. The rest are
        // references, valid since the threads are joined before this function ends.
        clients.emplace_back([&, t] {
            try {
                auto connection = connectTo(server.port());
                for (int i = 0; i < 50; ++i) {
                    const QVariantList values{t, i, QStringLiteral("v%1").arg(i)};
                    if (connection->GetData(QStringLiteral("EchoValues"), {}, values, {}, {}).toList() != values)
                        ++failures;
                }
            } catch (...) {
                // An exception that left the thread function would end the whole process, so it is
                // counted as a failure.
                ++failures;
            }
        });
    }
    for (auto &c : clients)
        c.join();
    EXPECT_EQ(failures.load(), 0);
    // Each thread's connection is destroyed when its work ends, and the server needs a moment to
    // free the eight sessions.
    EXPECT_TRUE(waitFor([&] { return server.record.destroyed.load() == 8; }));
}

// A silent client is tested by a ping before it is dropped. The first part leaves the ping as it
// is and the second replaces it with one that fails.
TEST(SocketConnection, SilentClientIsKeptWhileItAnswersAndDroppedWithALogLineWhenNot)
{
    // Answers the liveness test (the real keep-alive probe on loopback).
    {
        TestServer server;
        server.dispatcher->setIdleTimeoutMs(100);
        server.dispatcher->setWaitTimeMs(100);
        server.open();
        auto connection = connectTo(server.port());
        // 1500 ms of silence against a time-out of 100 ms, so the client is idle far beyond its
        // limit and survives only because the test is answered.
        QThread::msleep(1500);
        EXPECT_TRUE(connection->Connected());
        // Connected() is the client's own view; the answer shows that the server has kept its side
        // too.
        EXPECT_EQ(connection->GetVersion(2.69), 2);
        EXPECT_EQ(server.dispatcher->connectionCount(), 1);
        EXPECT_TRUE(readLog(server.logDir.path()).isEmpty());
    }
    // Does not answer: dropped at the first test after the time-out, one log line.
    {
        TestServer server;
        std::atomic<int> pings{0};
        server.dispatcher->setIdleTimeoutMs(300);
        server.dispatcher->setWaitTimeMs(50);
        // Stands in for the network, so the failure is certain and immediate. 11010 is the code
        // whose text is expected in the log below; the 0 for another address would count as an
        // answer.
        server.dispatcher->setPingFunction([&](const QString &address) {
            ++pings;
            return address == QLatin1String("127.0.0.1") ? 11010 : 0;
        });
        server.open();
        RawClient client(server.port());
        // Creates a session, whose destruction is checked below.
        client.create();
        EXPECT_TRUE(client.closedByPeer(5000));
        // One failed test is enough to drop the client; it is not repeated.
        EXPECT_EQ(pings.load(), 1);
        EXPECT_TRUE(waitFor([&] { return server.record.destroyed.load() == 1; }));
        const QStringList lines = readLog(server.logDir.path()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The section heading and a single entry.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], QStringLiteral("[ScktSrvrLog]"));
        const QRegularExpression entry(
            QStringLiteral("^127\\.0\\.0\\.1\\t\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d=Request timed out 超时$"));
        EXPECT_TRUE(entry.match(lines[1]).hasMatch()) << lines[1].toStdString();
    }
}

TEST(SocketDispatcher, PingTextsAndLogEntriesAccumulate)
{
    const QList<QPair<int, QString>> texts = {
        {0, QStringLiteral("No error 在线")},
        {11003, QStringLiteral("Destination host unreachable")},
        {11010, QStringLiteral("Request timed out 超时")},
        {11050, QStringLiteral("General failure")},
        {11255, QStringLiteral("Pending")},
        {12345, QStringLiteral("ICMP error #12345")},
    };
    // The last pair has a code without a text of its own and gets the general form with its
    // number.
    for (const auto &[code, text] : texts)
        EXPECT_EQ(kzPingErrorText(code), text);

    QTemporaryDir dir;
    QFile seed(QDir(dir.path()).filePath(QStringLiteral("ScktSrvrLog.Log")));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    // The log section stands between two others and already has an entry, so the test can see that
    // new lines go to the end of their section and not to the end of the file.
    seed.write("[Other]\nx=1\n[ScktSrvrLog]\nold=1\n\n[Tail]\ny=2\n");
    seed.close();
    kzWritePingLog(dir.path(), QStringLiteral("10.0.0.1"), QStringLiteral("Bad route"));
    kzWritePingLog(dir.path(), QStringLiteral("10.0.0.2"), QStringLiteral("Pending"));
    const QStringList lines = readLog(dir.path()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Six lines of the seed that are not empty, plus the two new entries.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[3], QStringLiteral("old=1"));
    // Only the start and the end are compared, because the time of writing stands between them.
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("10.0.0.1\t")) && lines[4].endsWith(QStringLiteral("=Bad route")));
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("10.0.0.2\t")) && lines[5].endsWith(QStringLiteral("=Pending")));
    EXPECT_EQ(lines[6], QStringLiteral("[Tail]"));
}

TEST(SocketDispatcher, PortInUseIsReported)
{
    TestServer first;
    first.open();
    TestServer second;
    // Replaces the 0 set by TestServer with the port the first server already listens on.
    second.dispatcher->setPort(first.port());
    EXPECT_FALSE(errorOf([&] { second.open(); }).isEmpty());
    EXPECT_FALSE(second.dispatcher->isOpen());
}

// The client asks for a method's number once per connection and reuses it;
// a new connection asks again.
TEST(SocketConnection, EachMethodNameIsResolvedOncePerConnection)
{
    // A listener made by hand takes the place of TestServer, so that each block can be noted
    // before it is interpreted.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is still 0, so the system chooses one, and getsockname writes it back for
    // the clients.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);

    SessionRecord record;
    QMutex actionsMutex;
    QList<int> actions;
    // Serves two connections one after the other, noting each block's action.
    std::thread server([&] {
        // Two rounds for the two client blocks below. With a third, the thread would wait in
        // accept and the join would never return.
        for (int c = 0; c < 2; ++c) {
            TSocketTransport transport(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
            KzTransportSender sender(transport);
            TDataBlockInterpreter interpreter(&sender, QStringLiteral("Sockets"));
            // Sender and interpreter need each other: the interpreter takes the sender when it is
            // built, so the sender can learn of the interpreter only afterwards.
            sender.setInterpreter(&interpreter);
            interpreter.setSessionFactory([&](const QString &) { return std::make_unique<FakeSession>(&record); });
            try {
                // Ends only by the KzError that Receive throws when the client has closed.
                for (;;) {
                    std::unique_ptr<TDataBlock> block = transport.Receive(true);
                    {
                        QMutexLocker lock(&actionsMutex);
                        // Noted before the block is interpreted, so by the time the client has its
                        // answer the action is already in the list.
                        actions.append(int(block->signature() & KzBlock::ActionMask));
                    }
                    interpreter.InterpretData(*block);
                }
            } catch (const KzError &) {
                // the client closed
            }
            // The interpreter is destroyed before the sender, which was declared first, and the
            // sender must not keep a pointer to it.
            sender.setInterpreter(nullptr);
        }
    });
    const auto count = [&](int action) {
        QMutexLocker lock(&actionsMutex);
        return actions.count(action);
    };
    {
        // The end of this block closes the connection, which lets the server thread go on to its
        // second accept.
        auto connection = connectTo(ntohs(addr.sin_port));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(connection->GetVersion(2.69), 2);
            connection->Login(QStringLiteral("C-1"));
        }
        // Three rounds use two names, GetVersion and Login, so there are two lookups but 3 x 2 = 6
        // invocations.
        EXPECT_EQ(count(KzBlock::GetIDsOfNames), 2);
        EXPECT_EQ(count(KzBlock::Invoke), 6);
        EXPECT_EQ(errorOf([&] {
                      QList<KzDispArg> none;
                      connection->CallMethod(QStringLiteral("NoSuchMethod"), none, false);
                  }).isEmpty(),
                  false);
        EXPECT_EQ(errorOf([&] {
                      QList<KzDispArg> none;
                      connection->CallMethod(QStringLiteral("NoSuchMethod"), none, false);
                  }).isEmpty(),
                  false);
        EXPECT_EQ(count(KzBlock::GetIDsOfNames), 4); // a refused name is asked again
    }
    {
        auto connection = connectTo(ntohs(addr.sin_port));
        EXPECT_EQ(connection->GetVersion(2.69), 2);
        EXPECT_EQ(connection->GetVersion(2.69), 2);
    }
    // Both connections are closed by now, so the thread can finish, and the list is complete
    // before the last count.
    server.join();
    ::close(listener);
    // Four from the first connection and one from the second, whose repeated GetVersion adds none.
    EXPECT_EQ(count(KzBlock::GetIDsOfNames), 5);
}
