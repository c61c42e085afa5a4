// A connection that has not proved a user is a stranger: small blocks, a
// deadline to log in, a cap per address; none of them can crowd out a client
// that logs in.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <iostream>
#include <iterator>
#include <vector>

#include "ProtocolTestSupport.h"
#include "common/protocol/KzSessionProof.h"
#include "common/protocol/SocketConnection.h"

namespace {

// A fake session whose client proves a user with VerifyUser("U1", "secret").
class ProvingSession : public FakeSession, public IKzSessionProof
{
public:
    using FakeSession::FakeSession;
    bool VerifyUser(const QString &UserID, const QString &Password) override
    {
        m_proved = FakeSession::VerifyUser(UserID, Password);
        return m_proved;
    }
    void Logout(const QString &ClientID) override
    {
        m_proved = false;
        FakeSession::Logout(ClientID);
    }
    bool userProved() const override { return m_proved; }

private:
    std::atomic<bool> m_proved{false};
};

struct ProvingServer : TestServer
{
    ProvingServer()
    {
        dispatcher = std::make_unique<TSocketDispatcher>(
            [this](const QString &) { return std::make_unique<ProvingSession>(&record); });
        dispatcher->setBindAddress(QStringLiteral("127.0.0.1"));
        dispatcher->setPort(0);
        dispatcher->setLogFolder(logDir.path());
    }
};

std::unique_ptr<TSocketConnection> connectWithoutGuid(quint16 port)
{
    auto connection = std::make_unique<TSocketConnection>();
    connection->setAddress(QStringLiteral("127.0.0.1"));
    connection->setPort(port);
    connection->setServerName(QStringLiteral("KzAppServer.KzServer"));
    connection->Open();
    return connection;
}

// A plain socket from a chosen loopback address that says nothing.
struct SilentPeer
{
    int fd = -1;
    SilentPeer(const char *from, quint16 port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        ::connect(fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote);
    }
    ~SilentPeer() { ::close(fd); }
    SilentPeer(const SilentPeer &) = delete;
    SilentPeer &operator=(const SilentPeer &) = delete;

    // True when the server ended the connection within the time (after
    // whatever answer it sent).
    bool closedByServer(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        char buffer[256];
        while (timer.elapsed() < timeoutMs) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0)
                return true;
        }
        return false;
    }
};

} // namespace

TEST(StrangerLimits, BlocksAndDeadlineUntilAUserIsProved)
{
    ProvingServer server;
    server.dispatcher->setPreLoginTimeoutMs(400);
    server.dispatcher->setPreLoginBlockBytes(64 * 1024);
    server.open();

    auto member = connectWithoutGuid(server.port());
    ASSERT_TRUE(member->VerifyUser(QStringLiteral("U1"), QStringLiteral("secret")));
    auto stranger = connectWithoutGuid(server.port());
    EXPECT_EQ(stranger->GetVersion(2.69), 2); // small calls are answered

    // 200 KB of parameters: fine once proved, the end of a stranger's connection.
    const QVariantList big{QString(100 * 1024, QLatin1Char('x'))};
    EXPECT_EQ(member->GetData(QStringLiteral("EchoValues"), {}, big, {}, {}).toList(), big);
    EXPECT_FALSE(errorOf([&] { stranger->GetData(QStringLiteral("EchoValues"), {}, big, {}, {}); }).isEmpty());
    EXPECT_FALSE(stranger->Connected());

    // A silent stranger is closed at its deadline; the member stays.
    SilentPeer silent("127.0.0.1", server.port());
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(silent.closedByServer(5000));
    EXPECT_GE(t.elapsed(), 300);
    EXPECT_TRUE(waitFor([&] { return server.dispatcher->connectionCount() == 1; }));
    QThread::msleep(200);
    EXPECT_EQ(member->GetVersion(2.69), 2);

    // Logging out makes the member a stranger again, with a new deadline.
    member->Logout(QStringLiteral("C"));
    EXPECT_TRUE(waitFor([&] { return !member->Connected() || server.dispatcher->connectionCount() == 0; }));
    EXPECT_FALSE(errorOf([&] { member->GetVersion(2.69); }).isEmpty());
}

TEST(StrangerLimits, OneAddressCannotTakeEverySlot)
{
    ProvingServer server;
    server.dispatcher->setMaxConnectionsPerAddress(5);
    server.open();

    // A crowd from one address: five get in, the rest are told the server is busy.
    std::vector<std::unique_ptr<SilentPeer>> crowd;
    for (int i = 0; i < 60; ++i)
        crowd.push_back(std::make_unique<SilentPeer>("127.0.0.2", server.port()));
    ASSERT_TRUE(waitFor([&] { return server.dispatcher->connectionCount() == 5; }));

    // Refusing them held nobody up: a client from elsewhere gets in at once.
    QElapsedTimer t;
    t.start();
    auto client = connectWithoutGuid(server.port());
    EXPECT_LT(t.elapsed(), 3000); // refusing 55 waited 14 s when each refusal drained in turn
    ASSERT_TRUE(client->VerifyUser(QStringLiteral("U1"), QStringLiteral("secret")));
    EXPECT_EQ(client->GetVersion(2.69), 2);
    EXPECT_EQ(server.dispatcher->connectionCount(), 6);
    QThread::msleep(100);
    EXPECT_EQ(server.dispatcher->connectionCount(), 6);

    // Those beyond the cap read "服务器太繁忙!" and are closed.
    int closed = 0;
    for (auto &peer : crowd)
        closed += peer->closedByServer(20) ? 1 : 0;
    EXPECT_GE(closed, 55);
}

// Five addresses each keep 52 silent connections open, more than the table's
// 256 together but under the cap of one address. A client from a sixth
// address still gets in at once and logs in: the strangers have half the
// table, and a newcomer takes the place of the oldest stranger of the
// biggest crowd. Once proven, the client is never the one closed when the
// crowd reconnects.
TEST(StrangerLimits, ACrowdOfStrangersCannotLockAClientOut)
{
    ProvingServer server;
    server.open();
    const char *addresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
    constexpr int kPerAddress = 52;
    std::vector<std::unique_ptr<SilentPeer>> crowd(std::size(addresses) * kPerAddress);
    const auto crowdComes = [&] {
        for (size_t a = 0; a < std::size(addresses); ++a)
            for (int i = 0; i < kPerAddress; ++i)
                crowd[a * kPerAddress + i] = std::make_unique<SilentPeer>(addresses[a], server.port());
    };
    crowdComes();

    QElapsedTimer t;
    t.start();
    auto client = connectWithoutGuid(server.port());
    ASSERT_TRUE(client->VerifyUser(QStringLiteral("U1"), QStringLiteral("secret")));
    const qint64 waitedMs = t.elapsed();
    std::cout << "a client among 260 silent strangers was served in " << waitedMs << " ms" << std::endl;
    EXPECT_LT(waitedMs, 3000);

    // The crowd comes again: the proven client stays. (A last newcomer
    // answered means the listener has taken every one before it.)
    crowdComes();
    EXPECT_EQ(connectWithoutGuid(server.port())->GetVersion(2.69), 2);
    EXPECT_EQ(client->GetVersion(2.69), 2);
}
