/*
 * Tests the time limits of the client connection from both sides. One test opens against a
 * listener that never answers and expects the open to end with an error; the other sets generous
 * limits on a working server and expects ordinary answers.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ProtocolTestSupport.h"
#include "common/protocol/SocketConnection.h"

namespace {

// Returns the connection unopened, so that a test can set its deadlines before Open().
std::unique_ptr<TSocketConnection> connection(quint16 port)
{
    auto c = std::make_unique<TSocketConnection>();
    c->setAddress(QStringLiteral("127.0.0.1"));
    c->setPort(port);
    c->setServerGUID(QStringLiteral("{C7E3EC18-F1C2-426C-BF6A-D73D3303D999}"));
    return c;
}

// A peer whose system takes the connection while nobody ever answers: the
// open gives up at its deadline and leaves the connection closed.
TEST(SocketDeadlines, AnOpenToASilentPeerEndsAtItsDeadline)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    // Nothing ever calls accept. The system completes the connection from its queue, so connecting
    // succeeds and only the answer is missing.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);

    auto c = connection(ntohs(addr.sin_port));
    c->setConnectTimeoutMs(200);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(errorOf([&] { c->Open(); }), QStringLiteral("No answer from the server within 200 ms"));
    // Far above the 200 ms, so a slow machine does not fail the test.
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(c->Connected());
    ::close(listener);
}

// Deadlines that are not reached change nothing.
TEST(SocketDeadlines, AnsweringServersAreServedAsWithout)
{
    TestServer server;
    server.open();
    auto c = connection(server.port());
    c->setConnectTimeoutMs(5000);
    c->setCallTimeoutMs(5000);
    c->Open();
    EXPECT_EQ(c->GetVersion(2.69), 2);
    c->setCallTimeoutMs(-1);
    // Calls are still answered after the limit is changed on an open connection.
    EXPECT_EQ(c->GetVersion(2.69), 2);
    EXPECT_TRUE(c->Connected());
}

} // namespace
