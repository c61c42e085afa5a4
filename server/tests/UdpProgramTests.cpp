// KzAppServer on the UDP road, as systemd runs and stops it.
#include "LoopbackServer.h"
#include "ServerTestDb.h"

#include "common/testsupport/ServerProgramSupport.h"

#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/schema/KzSchema.h"
#include "common/settings/KzServerConfig.h"
#include "common/testsupport/BuildPaths.h"
#include "common/types/KzError.h"
#include "common/udp/KzDatagramSocket.h"
#include "common/udp/KzUdpExchange.h"
#include "common/udp/KzUdpText.h"
#include "common/udp/TDBService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Only four fields are set, so the rest of KzUdpTiming keeps its defaults. The wait and the first
// retransmission time are far below the two 5000 ms limits, so a datagram lost on loopback can be
// repeated many times before the exchange gives up.
KzUdpTiming quickTiming()
{
    KzUdpTiming t;
    t.waitMs = 200;
    t.initialRtoMs = 50;
    t.firstAckLimitMs = 5000;
    t.progressLimitMs = 5000;
    return t;
}

// A client of the test's own: the handshake and numbered records, nothing more.
class UdpTestClient
{
public:
    // The handshake has two stages. Connect, carrying the client's id, goes to the server's public
    // port. The Address answer comes from another port, and Hello to that port brings a
    // HelloAnswer whose ThreadID becomes the session. With no answer at all, 25 rounds of 200 ms
    // give up after about 5 s and return false.
    bool open(quint16 serverPort)
    {
        if (!m_socket->bind(QHostAddress::LocalHost, 0))
            return false;
        TDataHead opening;
        opening.Command = TDataHead::Connect;
        opening.setPayload(kzUdpEncodeText(m_clientId));
        quint16 threadPort = 0;
        quint32 threadId = 0;
        // Each round sends again whatever the current stage lacks, Connect while threadPort is 0
        // and Hello afterwards, so one lost datagram costs a round and not the handshake.
        for (int round = 0; round < 25 && threadId == 0; ++round) {
            TDataHead hello;
            hello.Command = TDataHead::Hello;
            if (threadPort)
                m_socket->sendTo(hello.GetBytes(), QHostAddress::LocalHost, threadPort);
            else
                m_socket->sendTo(opening.GetBytes(), QHostAddress::LocalHost, serverPort);
            KzDatagram d;
            while (threadId == 0 && m_socket->receive(d, 200)) {
                TDataHead h;
                if (!h.GetbyData(d.bytes))
                    continue;
                // The port is read from the datagram's sender. The !threadPort test lets the first
                // Address decide, so a repeated one cannot redirect a handshake already under way.
                if (h.Command == TDataHead::Address && h.PackSize == 0 && !threadPort) {
                    threadPort = d.port;
                    m_socket->sendTo(hello.GetBytes(), QHostAddress::LocalHost, threadPort);
                } else if (h.Command == TDataHead::HelloAnswer && threadPort && d.port == threadPort) {
                    threadId = h.ThreadID;
                }
            }
        }
        // Peer and session are set even when the handshake failed, with zeros for whatever is
        // missing, so callers must check the result before they send.
        m_exchange.setPeer(QHostAddress::LocalHost, threadPort);
        m_exchange.setSession(threadId);
        return threadId != 0;
    }

    // Sends a request and waits for its answer (a server error raises KzError).
    TDBService call(TDBService request)
    {
        TDBService answer;
        // The two failures, a request not fully delivered and an answer that never completes,
        // raise the same KzError.
        if (!send(std::move(request)) || !m_exchange.ReceiveService(answer))
            throw KzError(QStringLiteral("no answer"));
        return answer;
    }
    // Sends a request; true once the session has all of it.
    bool send(TDBService request)
    {
        // The number is raised before use, so the first request is "<id>:1" and the next "<id>:2",
        // and no two requests of one client share a ClientID.
        request.ClientID = QStringLiteral("%1:%2").arg(m_clientId).arg(++m_sequence);
        return m_exchange.SendService(request);
    }
    // The client vanishes: nothing it is sent is ever answered again.
    void vanish() { m_socket->close(); }

private:
    QString m_clientId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    std::unique_ptr<KzDatagramSocket> m_socket = kzNewPlainDatagramSocket();
    // Must stay declared after m_socket: members are built in declaration order, and this one
    // dereferences the socket while it is being constructed.
    KzUdpExchange m_exchange{*m_socket, quickTiming()};
    quint64 m_sequence = 0;
};

TDBService procedure(const QString &name)
{
    TDBService r;
    r.ProcName = name;
    return r;
}

QVariant udpLookupInsert(const QString &fieldName)
{
    return kzLookupInsertDelta(newId(), fieldName, QStringLiteral("a"));
}

} // namespace

// SIGTERM while a UDP client vanished in the middle of an answer: every
// exchange ends at once, and the client's unit of work is rolled back.
TEST(UdpProgram, SigtermWithAClientGoneMidAnswerStopsAtOnce)
{
    ServerTestDb db(TKzDBType::Jet);
    const QString settings = QDir(db.dataFolder()).filePath(QStringLiteral("ServerConfig.kz"));
    QTemporaryDir runtime;
    QProcess server;
    server.setProcessEnvironment(kzServerProgramEnvironment(runtime.path()));
    // The helper takes two callbacks: the first writes the settings for the port it is given, the
    // second starts the program on them. The port in use comes back in started.port.
    const KzServerStart started = kzStartUdpListeningServer(
        [&](quint16 udpPort) {
            const QList<std::pair<QString, QString>> values{
                {"PoolSize", "2"}, {"Protocol", "UDP"}, {"UDPPort", QString::number(udpPort)}, {"UDPBroadcast", "off"}};
            for (const auto &[name, value] : values)
                KzServerConfig::store(settings, name, value, nullptr);
        },
        [&]() -> QProcess & {
            server.start(kzAppServerPath(),
                         {QStringLiteral("--data-dir"), db.dataFolder(), QStringLiteral("--daemon")});
            server.waitForStarted();
            return server;
        });
    ASSERT_TRUE(started.listening) << started.output.toStdString();
    const quint16 udpPort = started.port;

    UdpTestClient client;
    ASSERT_TRUE(client.open(udpPort));
    TDBService verify = procedure(KzUdpProc::VerifyUser);
    verify.Params = {QString(kzSystemUserId), QString::fromLatin1(ServerTestDb::kSystemPassword)};
    ASSERT_TRUE(client.call(verify).DBResult.toBool());
    // BeginWork is never followed by a commit, so the row inserted next exists only inside this
    // unit and a count of 0 at the end shows the rollback.
    client.call(procedure(KzUdpProc::BeginWork));
    TDBService insert = procedure(KzUdpProc::UpdateData);
    insert.TableNames = QStringLiteral("Lookup");
    insert.PrimaryKeys = QStringLiteral("Lookup_ID");
    insert.DataTables = udpLookupInsert(QStringLiteral("UdpVanished")).toList();
    client.call(insert);
    // The server has the request and starts its answer; the client is gone.
    ASSERT_TRUE(client.send(procedure(KzUdpProc::GetDateTime)));
    // Closing only after send() returned true matters: the session then holds the whole request
    // and has an answer to deliver to a socket that is gone.
    client.vanish();

    QElapsedTimer stop;
    stop.start();
    server.terminate();
    const bool ended = server.waitForFinished(20000);
    // The 20 s wait is longer than the 5 s bound below, so a slow stop is still measured. A
    // program that outlasts it is killed, so none is left running, and the saved flag fails the
    // test.
    if (!ended) {
        server.kill();
        server.waitForFinished();
    }
    std::printf("[ figures  ] SIGTERM with a UDP client gone in the middle of an answer: stopped in %lld ms\n",
                static_cast<long long>(stop.elapsed()));
    ASSERT_TRUE(ended);
    EXPECT_LT(stop.elapsed(), 5000);
    // QProcess reports CrashExit for a process ended by an unhandled signal, so NormalExit shows
    // that SIGTERM was handled and the program left by its own exit.
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Lookup where FieldName = %1").arg(db.p(1)),
                       {QStringLiteral("UdpVanished")}),
              0);
}
