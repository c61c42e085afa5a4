/*
 * Exercises the address service from three sides: parsing an answer, fetching it over HTTP, and
 * starting a client whose server address comes from it. Two loopback peers play the service, each
 * on its own thread and on a port the kernel picks, so a test builds a peer first and then passes
 * its url() to the code under test. One peer records request lines under a mutex; the other counts
 * sent bytes, which are read only after its thread is joined. The client tests write a network
 * configuration into a folder, construct the data access form on it, and then look at the
 * connection state, the recorded messages and the requests.
 */
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "ClientTestSupport.h"
#include "client/core/DM_Connection.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientFiles.h"
#include "common/protocol/KzAddressService.h"

namespace {

// A small HTTP peer on 127.0.0.1 standing in for the address service: it
// answers every request with one fixed body and records the request lines.
class AddressServicePeer
{
public:
    // Port 0 in the zeroed address lets the kernel choose a free port, which getsockname() reads
    // back for url(). The socket already listens when the constructor returns, so a client may
    // connect at once even if the thread has not reached accept() yet.
    explicit AddressServicePeer(QByteArray body) : m_body(std::move(body))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_listen, 4);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // Started last, because run() uses m_listen straight away.
        m_thread = std::thread([this] { run(); });
    }
    // The join has to come before the close: run() polls m_listen until it sees m_stop, which
    // takes about 50 ms when idle.
    ~AddressServicePeer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    // Returns a copy taken under the lock, since run() may append from its own thread meanwhile.
    QStringList requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    // Serves one connection at a time until m_stop is set. Each accepted connection adds one entry
    // to m_requests, so the size of that list tells how often the service was contacted.
    void run()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            // The short timeout is what lets the loop notice m_stop while no client connects.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int s = ::accept(m_listen, nullptr, nullptr);
            if (s < 0)
                continue;
            QByteArray request;
            char buffer[4096];
            // The request head may arrive in several pieces, so reading goes on to the blank line
            // that ends it. Five seconds of silence, an error or end of stream also ends the wait.
            while (!request.contains("\r\n\r\n")) {
                pollfd q{s, POLLIN, 0};
                if (::poll(&q, 1, 5000) <= 0)
                    break;
                const ssize_t n = ::read(s, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                request.append(buffer, n);
            }
            {
                std::lock_guard lock(m_mutex);
                // Recorded before the answer is written: a caller that has received its answer is
                // sure to find its request in requests().
                m_requests << QString::fromLatin1(request.left(request.indexOf("\r\n")));
            }
            const QByteArray answer = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
                + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
            (void)::write(s, answer.constData(), size_t(answer.size()));
            ::close(s);
        }
    }

    QByteArray m_body;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QStringList m_requests;
    std::thread m_thread;
};

// The answer counts only between "rsl:" and ":rsl", whatever surrounds them, and either ';' or ','
// may separate the result from the address. A false result, a missing ip, missing marks, or an end
// mark ahead of the start mark give an empty string.
TEST(AddressService, TheAnswerIsTheAddressAfterIpInASuccessfulResult)
{
    const struct
    {
        const char *response;
        const char *address;
    } cases[] = {
        {"<html>rsl:result:true;ip:10.1.2.3:rsl</html>", "10.1.2.3"},
        {"rsl:result:true,ip:host.example:rsl", "host.example"},
        {"rsl:result:false;ip:10.1.2.3:rsl", ""},
        {"rsl:result:true:rsl", ""},
        {"result:true;ip:10.1.2.3", ""},
        {":rslrsl:result:true;ip:1.1.1.1:rsl", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.response);
        EXPECT_EQ(kzParseAddressServiceAnswer(QString::fromLatin1(c.response)), QString::fromLatin1(c.address));
    }
}

namespace {

// A service that answers with a 10 MB body, sent as fast as the reader takes
// it; counts what it could send before the reader went away.
class FloodingServicePeer
{
public:
    static constexpr qint64 BodyBytes = 10 * 1024 * 1024;

    FloodingServicePeer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_listen, 4);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    // The thread is already joined if bodySent() was called; otherwise, for instance after a
    // failed ASSERT, it is joined here, as destroying a joinable std::thread terminates the
    // program.
    ~FloodingServicePeer()
    {
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listen);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    // Waits for the peer to finish; the body bytes it sent.
    qint64 bodySent()
    {
        // The join makes the plain m_sent readable without a lock. It also means this can be
        // called only once per peer, because joining a second time throws.
        m_thread.join();
        return m_sent;
    }

private:
    // Serves a single connection and then ends. If nobody connects within ten seconds it returns
    // with m_sent still 0.
    void run()
    {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            return;
        const int s = ::accept(m_listen, nullptr, nullptr);
        // m_sent counts what the kernel accepted, not what the reader took, so a small send buffer
        // keeps that surplus far below the 10 MB body.
        const int small = 64 * 1024;
        ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n")) {
            pollfd q{s, POLLIN, 0};
            if (::poll(&q, 1, 5000) <= 0)
                break;
            const ssize_t n = ::read(s, buffer, sizeof buffer);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
            + QByteArray::number(BodyBytes) + "\r\n\r\n";
        (void)::send(s, head.constData(), size_t(head.size()), MSG_NOSIGNAL);
        QByteArray chunk(64 * 1024, 'x');
        const QByteArray answer("rsl:result:true;ip:127.0.0.1:rsl");
        // Overwrites the first 32 bytes with the 32-byte answer, so the chunk stays 65536 bytes
        // long.
        chunk.replace(0, answer.size(), answer);
        while (m_sent < BodyBytes) {
            // A reader that keeps the connection open but stops reading ends the loop after five
            // seconds.
            pollfd q{s, POLLOUT, 0};
            if (::poll(&q, 1, 5000) <= 0)
                break;
            // The minimum keeps the total from passing BodyBytes. MSG_NOSIGNAL turns a connection
            // closed by the reader into an error return; without it SIGPIPE could kill the test
            // process.
            const ssize_t n =
                ::send(s, chunk.constData(), size_t(std::min<qint64>(chunk.size(), BodyBytes - m_sent)), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            m_sent += n;
            // True only after the first send: with n = 65536, m_sent is 65536 then and 131072
            // after the next full one.
            if (m_sent == n)
                chunk.fill('x'); // the answer once, at the start
        }
        ::close(s);
    }

    int m_listen = -1;
    quint16 m_port = 0;
    qint64 m_sent = 0;
    std::thread m_thread;
};

} // namespace

TEST(AddressService, AReplyBodyIsReadOnlyUpToTheCap)
{
    FloodingServicePeer peer;
    const std::optional<QString> body =
        kzAddressServiceGet(kzAddressServiceUrl(peer.url(), QStringLiteral("GetIP.aspx")), 20000);
    ASSERT_TRUE(body.has_value());
    // The cap is in bytes, so the text is measured as UTF-8 and not in QString characters.
    EXPECT_LE(body->toUtf8().size(), kzAddressServiceMaxBodyBytes);
    EXPECT_EQ(kzAddressServiceMarkedText(*body), QStringLiteral("result:true;ip:127.0.0.1"));
    // The rest was never taken: the service could not send it all.
    EXPECT_LT(peer.bodySent(), FloodingServicePeer::BodyBytes);
}

// Blanks around the user name are trimmed, while the password is percent-encoded as UTF-8: '&'
// becomes %26, '=' %3D, the space %20 and 中 %E4%B8%AD. A bare '&' would end the pw parameter
// early.
TEST(AddressService, TheAccountTravelsEncoded)
{
    AddressServicePeer peer("rsl:result:true;ip:127.0.0.1:rsl");
    EXPECT_EQ(kzAskAddressService(peer.url(), QStringLiteral(" acct "), QStringLiteral("p&w=1 中")),
              QStringLiteral("127.0.0.1"));
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(peer.requests().first(),
              QStringLiteral("GET /CSTransferService.aspx?ot=get&un=acct&pw=p%26w%3D1%20%E4%B8%AD HTTP/1.1"));
    // Not an http(s) address: nothing is asked.
    EXPECT_TRUE(
        kzAskAddressService(QStringLiteral("file:///etc/"), QStringLiteral("a"), QStringLiteral("b")).isEmpty());
}

TEST(AddressService, TheClientFindsItsServerThroughTheService)
{
    MessageRecorder messages;
    TestAppServer server(TKzDBType::Jet);
    AddressServicePeer primary("rsl:result:true;ip:127.0.0.1:rsl");
    ClientFolder folder;
    // The service's answer must win over the configured ServerName. TransferCommonService is
    // present with an empty value, which is enough for the service to be asked.
    folder.makeNetwork(server.port(),
                       {{QStringLiteral("Protocol"), QStringLiteral("TCP")},
                        {QStringLiteral("ServerName"), QStringLiteral("ignored.invalid")},
                        {QStringLiteral("UseTransferService"), QStringLiteral("true")},
                        {QStringLiteral("TransferCommonService"), QString()},
                        {QStringLiteral("CommonUserName"), QStringLiteral("acct")},
                        {QStringLiteral("TransferServiceHost"), primary.url()}});
    // Has to be stored before the form is constructed, as the constructor already sends the
    // request that carries it as pw=pw.
    kzStoreUserConfig(folder.path(), QStringLiteral("CommonPassword"), QStringLiteral("pw"));
    TDM_DataAccessForm dm(folder.path());
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dm.roadOpen());
    EXPECT_EQ(dm.ConnectionForm()->serverName(), QStringLiteral("127.0.0.1"));
    ASSERT_EQ(primary.requests().size(), 1);
    EXPECT_TRUE(primary.requests().first().contains(QStringLiteral("un=acct&pw=pw")));
}

TEST(AddressService, WhenTheFirstAddressFailsTheSecondHostsAddressIsTried)
{
    MessageRecorder messages;
    TestAppServer server(TKzDBType::Jet);
    // The primary host names an address where nothing answers.
    AddressServicePeer primary("rsl:result:true;ip:127.0.0.3:rsl");
    AddressServicePeer second("rsl:result:true;ip:127.0.0.1:rsl");
    ClientFolder folder;
    // No CommonUserName is given here, yet the service is still asked: the TransferCommonService
    // row decides that, not the name.
    folder.makeNetwork(server.port(),
                       {{QStringLiteral("Protocol"), QStringLiteral("TCP")},
                        {QStringLiteral("UseTransferService"), QStringLiteral("true")},
                        {QStringLiteral("TransferCommonService"), QString()},
                        {QStringLiteral("TransferServiceHost"), primary.url()},
                        {QStringLiteral("TransferServiceHost2"), second.url()}});
    TDM_DataAccessForm dm(folder.path());
    EXPECT_TRUE(dm.roadOpen()) << messages.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dm.ConnectionForm()->CNCHost, QStringLiteral("127.0.0.1"));
}

TEST(AddressService, WithoutAnAnswerTheStartStops)
{
    MessageRecorder messages;
    AddressServicePeer refusing("rsl:result:false:rsl");
    ClientFolder folder;
    // The port is a mere filler, since without an address no connection should be attempted.
    folder.makeNetwork(1,
                       {{QStringLiteral("Protocol"), QStringLiteral("TCP")},
                        {QStringLiteral("UseTransferService"), QStringLiteral("true")},
                        {QStringLiteral("TransferCommonService"), QString()},
                        {QStringLiteral("TransferServiceHost"), refusing.url()}});
    TDM_DataAccessForm dm(folder.path());
    EXPECT_FALSE(dm.roadOpen());
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("IP中转服务无法获取IP地址！")});
    // One refusal is final for a host: it is asked once and not again.
    EXPECT_EQ(refusing.requests().size(), 1);
}

// Without the row TransferCommonService there is no account: the service is
// not asked at all, and the server name stays empty.
TEST(AddressService, WithoutTheAccountRowTheServiceIsNotAsked)
{
    MessageRecorder messages;
    AddressServicePeer service("rsl:result:true;ip:127.0.0.1:rsl");
    ClientFolder folder;
    // Both host rows point to the same peer, so a request through either of them would show up in
    // its list.
    folder.makeNetwork(1,
                       {{QStringLiteral("Protocol"), QStringLiteral("TCP")},
                        {QStringLiteral("ServerName"), QStringLiteral("127.0.0.1")},
                        {QStringLiteral("UseTransferService"), QStringLiteral("true")},
                        {QStringLiteral("CommonUserName"), QStringLiteral("acct")},
                        {QStringLiteral("TransferServiceHost"), service.url()},
                        {QStringLiteral("TransferServiceHost2"), service.url()}});
    TDM_DataAccessForm dm(folder.path());
    EXPECT_FALSE(dm.roadOpen());
    EXPECT_TRUE(service.requests().isEmpty()) << service.requests().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dm.ConnectionForm()->serverName().isEmpty());
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("IP中转服务无法获取IP地址！")});
}

} // namespace
