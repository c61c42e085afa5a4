/*
 * Sends and receives IPv4 datagrams over POSIX sockets, and can put a layer on top that loses,
 * doubles and delays them. Callers get sockets from kzNewDatagramSocket(), which asks the
 * installed factory or falls back to a plain socket. The lossy layer wraps another socket and
 * tampers with sends only; the other calls pass straight through. A receive waits on the socket
 * and on an eventfd together, which is how interrupt() from another thread ends the wait.
 */
#include "common/udp/KzDatagramSocket.h"

#include <QRandomGenerator>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class PosixDatagramSocket final : public KzDatagramSocket
{
public:
    // The eventfd lives as long as the object, not the binding, so interrupt() keeps working
    // across close() and a new bind().
    PosixDatagramSocket() { m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
    ~PosixDatagramSocket() override
    {
        close();
        if (m_wake >= 0)
            ::close(m_wake);
    }

    bool bind(const QHostAddress &address, quint16 port) override
    {
        close();
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return fail();
        const int on = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr =
            address.isNull() || address == QHostAddress::Any ? htonl(INADDR_ANY) : htonl(address.toIPv4Address());
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
            // Called before ::close(), which may change errno.
            fail();
            ::close(m_fd);
            m_fd = -1;
            return false;
        }
        // With port 0 the kernel picks the port, so the real one is read back for localPort().
        socklen_t len = sizeof sa;
        getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &len);
        m_port = ntohs(sa.sin_port);
        return true;
    }
    bool isBound() const override { return m_fd >= 0; }
    quint16 localPort() const override { return m_fd >= 0 ? m_port : 0; }
    void close() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_port = 0;
    }
    bool sendTo(const QByteArray &bytes, const QHostAddress &address, quint16 port) override
    {
        if (m_fd < 0) {
            m_error = QStringLiteral("套接字没有打开");
            return false;
        }
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(address.toIPv4Address());
        const ssize_t n =
            ::sendto(m_fd, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
        return n == bytes.size() || fail();
    }
    bool receive(KzDatagram &datagram, int timeoutMs) override
    {
        if (m_fd < 0)
            return false;
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        // A negative time-out counts as 0, where poll() would take it as no limit. Without an
        // eventfd only the first entry is polled, and the second keeps its revents of 0.
        const int rc = ::poll(fds, m_wake >= 0 ? 2 : 1, qMax(0, timeoutMs));
        if (rc <= 0)
            return false;
        // The wake-up goes first: a datagram that came at the same time stays queued for the next
        // receive. Reading resets the counter, so several interrupts end one receive, and one sent
        // while nobody waits ends the next.
        if (fds[1].revents & POLLIN) {
            quint64 v;
            [[maybe_unused]] ssize_t n = ::read(m_wake, &v, sizeof v);
            return false;
        }
        // Larger than any UDP payload over IPv4 (65507 bytes), so nothing is cut off.
        char buffer[65536];
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&sa), &len);
        if (n < 0)
            return false;
        datagram.bytes = QByteArray(buffer, qsizetype(n));
        datagram.address = QHostAddress(ntohl(sa.sin_addr.s_addr));
        datagram.port = ntohs(sa.sin_port);
        return true;
    }
    void interrupt() override
    {
        const quint64 one = 1;
        if (m_wake >= 0) [[maybe_unused]]
            ssize_t n = ::write(m_wake, &one, sizeof one);
    }
    QString errorString() const override { return m_error; }

private:
    bool fail()
    {
        m_error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }

    int m_fd = -1;
    int m_wake = -1;
    quint16 m_port = 0;
    QString m_error;
};

// Reordering holds a datagram back for a few milliseconds on a thread of its
// own, so later datagrams overtake it, as on a real network; nothing is held
// longer than that whether or not the socket is used meanwhile.
class LossySocket final : public KzDatagramSocket
{
public:
    // The stream number gives sockets under the same plan different random sequences; seed 1 with
    // stream 1 starts the generator from 7920.
    LossySocket(std::unique_ptr<KzDatagramSocket> inner, const KzLossPlan &plan, quint64 stream)
        : m_inner(std::move(inner)), m_plan(plan), m_random(quint32(plan.seed * 7919 + stream))
    {
    }
    // Held datagrams are sent by detached threads that use this object, so it must outlive them.
    ~LossySocket() override
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_delayed == 0; });
    }

    bool bind(const QHostAddress &a, quint16 p) override { return m_inner->bind(a, p); }
    bool isBound() const override { return m_inner->isBound(); }
    quint16 localPort() const override { return m_inner->localPort(); }
    void close() override { m_inner->close(); }
    QString errorString() const override { return m_inner->errorString(); }
    void interrupt() override { m_inner->interrupt(); }
    bool receive(KzDatagram &datagram, int timeoutMs) override { return m_inner->receive(datagram, timeoutMs); }

    bool sendTo(const QByteArray &bytes, const QHostAddress &address, quint16 port) override
    {
        bool drop = false, duplicate = false, delay = false;
        int delayMs = 0;
        {
            // The draws share the generator, so they are made together under the lock, in a fixed
            // order.
            std::lock_guard lock(m_mutex);
            drop = chance(m_plan.dropPercent);
            duplicate = chance(m_plan.duplicatePercent);
            delay = chance(m_plan.reorderPercent);
            // bounded(3) gives 0 to 2, so the delay is 1 to 3 ms.
            delayMs = 1 + int(m_random.bounded(3));
            // Counted before the thread exists: counting inside it would let the destructor finish
            // before the thread had begun.
            if (!drop && delay)
                ++m_delayed;
        }
        // A drop reports success, just as a UDP sender isn't told of loss on the network, and it
        // outranks a duplicate.
        if (drop)
            return true;
        if (delay) {
            std::thread([this, bytes, address, port, delayMs] {
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                m_inner->sendTo(bytes, address, port);
                // The lock is held through the notify, so the destructor can't go on to destroy
                // m_idle in the middle of it.
                std::lock_guard lock(m_mutex);
                --m_delayed;
                m_idle.notify_all();
            }).detach();
        } else {
            m_inner->sendTo(bytes, address, port);
        }
        // The copy goes out without delay even when the original is held back.
        if (duplicate)
            m_inner->sendTo(bytes, address, port);
        return true;
    }

private:
    // 20 percent passes for draws 0 to 19; at 0 or below no number is drawn at all.
    bool chance(int percent) { return percent > 0 && int(m_random.bounded(100)) < percent; }

    std::unique_ptr<KzDatagramSocket> m_inner;
    KzLossPlan m_plan;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_delayed = 0;
    QRandomGenerator m_random;
};

std::mutex g_factoryMutex;
KzDatagramSocketFactory g_factory;
std::atomic<quint64> g_lossyStreams{0};

} // namespace

std::unique_ptr<KzDatagramSocket> kzNewPlainDatagramSocket()
{
    return std::make_unique<PosixDatagramSocket>();
}

std::unique_ptr<KzDatagramSocket> kzNewDatagramSocket()
{
    // Copied under the lock and called outside it, so a factory may itself use these functions
    // without a deadlock.
    KzDatagramSocketFactory factory;
    {
        std::lock_guard lock(g_factoryMutex);
        factory = g_factory;
    }
    return factory ? factory() : kzNewPlainDatagramSocket();
}

void kzSetDatagramSocketFactory(KzDatagramSocketFactory factory)
{
    std::lock_guard lock(g_factoryMutex);
    g_factory = std::move(factory);
}

std::unique_ptr<KzDatagramSocket> kzNewLossySocket(std::unique_ptr<KzDatagramSocket> inner, const KzLossPlan &plan)
{
    return std::make_unique<LossySocket>(std::move(inner), plan, ++g_lossyStreams);
}
