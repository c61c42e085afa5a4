#include "common/protocol/SocketDispatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "common/protocol/DataBlock.h"
#include "common/protocol/DataBlockInterpreter.h"
#include "common/protocol/KzBlockBudget.h"
#include "common/protocol/SocketSender.h"
#include "common/protocol/SocketTransport.h"
#include "common/types/KzError.h"

namespace {

constexpr int kDefaultTimeoutMinutes = 30;
constexpr int kDefaultWaitTimeMs = 60000;
constexpr int kPingWaitMs = 4000;
const char kUnknownHost[] = "（未知）";
const char kBusyMessage[] = "服务器太繁忙!";
// A refused client gets a short while to read the answer before its socket
// closes (closing on unread input would reset the connection under it); the
// listener keeps at most this many such sockets, so refusing never holds up
// accepting.
constexpr int kRefusalDrainMs = 250;
constexpr size_t kMaxRefusing = 64;

std::mutex g_pingLogMutex;

QString reverseLookup(const QString &address)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr) != 1)
        return QString::fromUtf8(kUnknownHost);
    char host[NI_MAXHOST] = {};
    if (::getnameinfo(reinterpret_cast<sockaddr *>(&addr), sizeof addr, host, sizeof host, nullptr, 0, NI_NAMEREQD)
        != 0)
        return QString::fromUtf8(kUnknownHost);
    return QString::fromLocal8Bit(host);
}

int statusOfSocketError(int error)
{
    switch (error) {
    case 0: return 0;
    case ETIMEDOUT: return 11010;
    case EHOSTUNREACH: return 11003;
    case ENETUNREACH: return 11002;
    default: return 11050;
    }
}

// The liveness test without ICMP: a short burst of TCP keep-alive probes on
// the client's own socket. The kernel answers an unanswered burst with
// ETIMEDOUT after about three seconds; a peer that answers (or sends data)
// leaves the socket healthy. The socket's keep-alive timing is restored after.
int keepAliveProbe(int fd)
{
    int idle = 0, interval = 0, count = 0;
    socklen_t len = sizeof(int);
    ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &len);
    ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, &len);
    ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, &len);
    const int one = 1, probeCount = 3;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &one, sizeof one);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probeCount, sizeof probeCount);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &one, sizeof one);

    // Alive as soon as the peer acknowledges anything after the probes
    // started, or sends data; dead when the kernel gives up on the probes or
    // nothing came back within the wait.
    int status = 11010;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kPingWaitMs + 500) {
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, 50);
        if (r < 0 && errno != EINTR) {
            status = statusOfSocketError(errno);
            break;
        }
        if (r > 0 && (p.revents & POLLERR)) {
            int error = 0;
            len = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
            status = statusOfSocketError(error ? error : ETIMEDOUT);
            break;
        }
        if (r > 0) {
            status = 0; // data or an orderly close: the serving loop sees it
            break;
        }
        tcp_info info{};
        len = sizeof info;
        if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) == 0
            && qint64(info.tcpi_last_ack_recv) < timer.elapsed()) {
            status = 0;
            break;
        }
    }
    if (idle > 0) {
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    }
    return status;
}

} // namespace

QString kzPingErrorText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("No error ") + QString::fromUtf8("在线");
    case 11001: return QStringLiteral("Buffer too small");
    case 11002: return QStringLiteral("Destination network unreachable");
    case 11003: return QStringLiteral("Destination host unreachable");
    case 11004: return QStringLiteral("Destination protocol unreachable");
    case 11005: return QStringLiteral("Destination port unreachable");
    case 11006: return QStringLiteral("No resources");
    case 11007: return QStringLiteral("Bad option");
    case 11008: return QStringLiteral("Hardware error");
    case 11009: return QStringLiteral("Packet too big");
    case 11010: return QStringLiteral("Request timed out ") + QString::fromUtf8("超时");
    case 11011: return QStringLiteral("Bad request");
    case 11012: return QStringLiteral("Bad route");
    case 11013: return QStringLiteral("TTL expired in transit");
    case 11014: return QStringLiteral("TTL expired in reassembly");
    case 11015: return QStringLiteral("Parameter problem");
    case 11016: return QStringLiteral("Source quench");
    case 11017: return QStringLiteral("Option too big");
    case 11018: return QStringLiteral("Bad Destination");
    case 11019: return QStringLiteral("Address deleted");
    case 11020: return QStringLiteral("Spec MTU change");
    case 11021: return QStringLiteral("MTU change");
    case 11050: return QStringLiteral("General failure");
    case 11255: return QStringLiteral("Pending");
    default: return QStringLiteral("ICMP error #") + QString::number(code);
    }
}

void kzWritePingLog(const QString &folder, const QString &address, const QString &text)
{
    if (folder.isEmpty())
        return;
    const QString key =
        address + QLatin1Char('\t') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Connection threads write at the same time: one writer at a time keeps
    // every entry.
    std::lock_guard lock(g_pingLogMutex);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("ScktSrvrLog.Log")));
    QStringList lines;
    if (file.open(QIODevice::ReadOnly)) {
        lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        file.close();
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
            lines.removeLast();
    }
    const QString section = QStringLiteral("[ScktSrvrLog]");
    qsizetype at = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().compare(section, Qt::CaseInsensitive) == 0) {
            at = i + 1;
            while (at < lines.size() && !lines[at].trimmed().startsWith(QLatin1Char('[')))
                ++at;
            break;
        }
    }
    const QString entry = key + QLatin1Char('=') + text;
    if (at < 0) {
        lines.append(section);
        lines.append(entry);
    } else {
        // Keep the section tidy: no blank line before the new entry.
        while (at > 0 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, entry);
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

// ------------------------------------------------------------------- threads

class KzConnectionThread : public QThread
{
public:
    KzConnectionThread(TSocketDispatcher::Private *d, int fd, KzConnectionInfo info)
        : m_d(d), m_fd(fd), m_controlFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0)), m_info(std::move(info)),
          m_lastActivityMs(m_info.lastActivity.toMSecsSinceEpoch())
    {
    }
    ~KzConnectionThread() override;
    void requestStop(); // under the dispatcher's mutex
    qint64 lastActivityMs() const { return m_lastActivityMs.load(std::memory_order_relaxed); }
    const QString &peerAddress() const { return m_info.peerAddress; }
    // Whether a session of the connection proved a user (and has not logged out).
    bool proved() const { return m_proved.load(std::memory_order_relaxed); }
    // Closed to make room for a new connection; under the dispatcher's mutex.
    bool evicted = false;

protected:
    void run() override;

private:
    void touch();
    bool idleCheck();

    TSocketDispatcher::Private *m_d;
    int m_fd;
    // A second descriptor of the same socket, for stopping the connection from
    // another thread: the transport closes m_fd when the connection fails, and
    // the number may then already belong to another socket. This one is closed
    // only once the thread left the dispatcher's list (under its mutex).
    int m_controlFd;
    KzConnectionInfo m_info;
    // Written twice a call by this thread alone and read by connections():
    // no lock and no local-time conversion on the call's path.
    std::atomic<qint64> m_lastActivityMs;
    std::atomic<bool> m_proved{false};
    qint64 m_lastSignalledMs = 0;
    // The receive memory this connection's user holds with his other
    // connections (none before the proof).
    QString m_shareUser;
    std::shared_ptr<KzBlockBudget> m_share;
};

class TSocketDispatcher::Private
{
public:
    class Listener : public QThread
    {
    public:
        explicit Listener(Private *d) : m_d(d) {}

    protected:
        void run() override { m_d->listen(); }

    private:
        Private *m_d;
    };

    TSocketDispatcher *q = nullptr;
    KzSessionFactory factory;
    quint16 port = 0;
    QString bindAddress;
    int maxConnections = TSocketDispatcher::DefaultMaxConnections;
    int timeoutMinutes = kDefaultTimeoutMinutes;
    qint64 idleTimeoutMs = -1;
    int waitTimeMs = kDefaultWaitTimeMs;
    QString logFolder;
    KzPingFunction ping;
    qint64 preLoginBlockBytes = TSocketDispatcher::DefaultPreLoginBlockBytes;
    int preLoginTimeoutMs = TSocketDispatcher::DefaultPreLoginTimeoutMs;
    int blockTimeoutMs = TSocketDispatcher::DefaultBlockTimeoutMs;
    int maxPerAddress = TSocketDispatcher::DefaultMaxConnectionsPerAddress;
    KzBlockBudget *budget = &KzBlockBudget::process();
    qint64 userShareBytes = 0;                              // 0: a user may hold the whole budget
    std::map<QString, std::weak_ptr<KzBlockBudget>> shares; // under the mutex

    // The share of the user's connections, made when his first one asks.
    std::shared_ptr<KzBlockBudget> shareOf(const QString &user)
    {
        if (user.isEmpty() || userShareBytes <= 0)
            return nullptr;
        std::lock_guard lock(mutex);
        for (auto it = shares.begin(); it != shares.end();)
            it = it->second.expired() ? shares.erase(it) : std::next(it);
        std::weak_ptr<KzBlockBudget> &slot = shares[user];
        std::shared_ptr<KzBlockBudget> share = slot.lock();
        if (!share) {
            share = std::make_shared<KzBlockBudget>(userShareBytes);
            slot = share;
        }
        return share;
    }

    struct Refusal
    {
        int fd;
        qint64 closeAtMs;
    };
    std::vector<Refusal> refusing; // listener thread only
    QElapsedTimer clock;
    qint64 lastEvictionLogMs = -60000; // listener thread only
    int unloggedEvictions = 0;

    int listenFd = -1;
    int wakeFds[2] = {-1, -1}; // written by close() to end the listener's wait
    quint16 boundPort = 0;
    std::atomic<bool> stopping{false};
    std::unique_ptr<Listener> listener;
    std::list<std::unique_ptr<KzConnectionThread>> threads; // listener thread only, or after it stopped

    mutable std::mutex mutex; // guards the maps below
    std::map<quint64, KzConnectionThread *> active;
    std::map<quint64, KzConnectionInfo> rows;
    quint64 nextId = 1;

    qint64 idleLimitMs() const
    {
        if (idleTimeoutMs >= 0)
            return idleTimeoutMs;
        const int minutes = timeoutMinutes > 0 ? timeoutMinutes : kDefaultTimeoutMinutes;
        return qint64(minutes / 60) * 3600000 + qint64(minutes % 60) * 60000;
    }

    void listen();
    void drainRefusals(const std::vector<pollfd> &polled);
    void accepted(int fd);
    // Under the mutex: whether a new connection from the address may be
    // served, closing a stranger's connection when that makes the room.
    bool makeRoom(const QString &peerAddress);
    int strangerShare() const { return qMax(1, maxConnections / 2); }
    void refuse(int fd);
    void reap();
};

void TSocketDispatcher::Private::listen()
{
    clock.start();
    std::vector<pollfd> fds;
    while (!stopping.load()) {
        fds.clear();
        fds.push_back({listenFd, POLLIN, 0});
        fds.push_back({wakeFds[0], POLLIN, 0});
        qint64 wait = 1000;
        for (const Refusal &refusal : refusing) {
            fds.push_back({refusal.fd, POLLIN, 0});
            wait = qMin(wait, qMax<qint64>(0, refusal.closeAtMs - clock.elapsed()));
        }
        const int r = ::poll(fds.data(), nfds_t(fds.size()), int(wait));
        reap();
        drainRefusals(fds);
        if (r <= 0 || !(fds[0].revents & POLLIN))
            continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        accepted(fd);
    }
    for (const Refusal &refusal : refusing)
        ::close(refusal.fd);
    refusing.clear();
}

void TSocketDispatcher::Private::drainRefusals(const std::vector<pollfd> &polled)
{
    std::vector<Refusal> kept;
    const qint64 now = clock.elapsed();
    for (size_t i = 0; i < refusing.size(); ++i) {
        const Refusal &refusal = refusing[i];
        bool done = now >= refusal.closeAtMs;
        if (!done && i + 2 < polled.size() && polled[i + 2].revents) {
            char drain[4096];
            for (;;) {
                const ssize_t n = ::recv(refusal.fd, drain, sizeof drain, MSG_DONTWAIT);
                if (n > 0)
                    continue;
                done = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
                break;
            }
        }
        if (done)
            ::close(refusal.fd);
        else
            kept.push_back(refusal);
    }
    refusing.swap(kept);
}

void TSocketDispatcher::Private::reap()
{
    for (auto it = threads.begin(); it != threads.end();) {
        if ((*it)->isFinished()) {
            (*it)->wait();
            it = threads.erase(it);
        } else {
            ++it;
        }
    }
}

void TSocketDispatcher::Private::accepted(int fd)
{
    KzConnectionInfo info;
    info.peerAddress = kzPeerAddressOf(fd);
    info.localPort = kzLocalPortOf(fd);
    info.connectTime = QDateTime::currentDateTime();
    info.lastActivity = info.connectTime;

    std::unique_lock lock(mutex);
    if (!makeRoom(info.peerAddress)) {
        lock.unlock();
        refuse(fd);
        return;
    }
    info.id = nextId++;
    auto thread = std::make_unique<KzConnectionThread>(this, fd, info);
    active[info.id] = thread.get();
    rows[info.id] = info;
    lock.unlock();

    thread->start();
    threads.push_back(std::move(thread));
}

bool TSocketDispatcher::Private::makeRoom(const QString &peerAddress)
{
    // Connections that have not proved a user have a share of their own, half
    // the table, so that only proven sessions can ever fill the server. When
    // the share (or the table) is full, the newcomer takes the place of the
    // oldest stranger of the address that holds the most strangers: a crowd
    // from a few addresses makes room out of its own ranks, and a lone client
    // among it is not pushed out by the crowd's reconnects.
    struct Strangers
    {
        int count = 0;
        quint64 oldestId = 0;
        KzConnectionThread *oldest = nullptr;
    };
    // Closed connections leave as soon as their threads notice; a crowd that
    // reconnects faster than that is refused rather than piling threads up.
    if (int(active.size()) >= 2 * maxConnections)
        return false;
    std::map<QString, Strangers> strangersByAddress;
    int live = 0, strangers = 0, fromPeer = 0;
    for (const auto &[id, thread] : active) { // in the order of connecting
        if (thread->evicted)
            continue;
        ++live;
        if (thread->peerAddress() == peerAddress)
            ++fromPeer;
        if (thread->proved())
            continue;
        ++strangers;
        Strangers &group = strangersByAddress[thread->peerAddress()];
        if (group.count++ == 0) {
            group.oldestId = id;
            group.oldest = thread;
        }
    }
    if (fromPeer >= maxPerAddress)
        return false;
    if (live < maxConnections && strangers < strangerShare())
        return true;
    if (strangers == 0)
        return false;
    const Strangers *crowd = nullptr;
    for (const auto &[address, group] : strangersByAddress) {
        if (!crowd || group.count > crowd->count || (group.count == crowd->count && group.oldestId < crowd->oldestId))
            crowd = &group;
    }
    KzConnectionThread *victim = crowd->oldest;
    // A crowd that keeps reconnecting would write a line per connection.
    ++unloggedEvictions;
    if (clock.elapsed() - lastEvictionLogMs >= 60000) {
        qWarning("KzAppServer: the connections without a proven user are at their limit; %d closed for newcomers "
                 "(the last from %s, for one from %s)",
                 unloggedEvictions, qUtf8Printable(victim->peerAddress()), qUtf8Printable(peerAddress));
        lastEvictionLogMs = clock.elapsed();
        unloggedEvictions = 0;
    }
    victim->evicted = true;
    victim->requestInterruption();
    victim->requestStop();
    return true;
}

void TSocketDispatcher::Private::refuse(int fd)
{
    // Tell the client why, then let the listener drain what it sends for a
    // short while before closing, without waiting for it here.
    TSocketTransport transport(fd);
    try {
        TDataBlock block(KzBlock::ResultSignature | quint32(KzBlock::Error));
        block.writeVariant(QString::fromUtf8(kBusyMessage));
        transport.Send(block);
    } catch (...) {
        return; // the client went away already; the transport closed the socket
    }
    const int socket = transport.releaseSocket();
    ::shutdown(socket, SHUT_WR);
    if (refusing.size() >= kMaxRefusing) {
        ::close(refusing.front().fd);
        refusing.erase(refusing.begin());
    }
    refusing.push_back({socket, clock.elapsed() + kRefusalDrainMs});
}

KzConnectionThread::~KzConnectionThread()
{
    if (m_controlFd >= 0)
        ::close(m_controlFd);
}

void KzConnectionThread::requestStop()
{
    quit();
    if (m_controlFd >= 0)
        ::shutdown(m_controlFd, SHUT_RDWR);
}

void KzConnectionThread::touch()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_lastActivityMs.store(now, std::memory_order_relaxed);
    if (now - m_lastSignalledMs >= 1000) {
        m_lastSignalledMs = now;
        m_info.lastActivity = QDateTime::fromMSecsSinceEpoch(now);
        Q_EMIT m_d->q->connectionChanged(m_info);
    }
}

bool KzConnectionThread::idleCheck()
{
    const qint64 silentMs = QDateTime::currentMSecsSinceEpoch() - lastActivityMs();
    if (silentMs <= m_d->idleLimitMs())
        return true;
    if (m_info.peerAddress.isEmpty())
        return true;
    const int status = m_d->ping ? m_d->ping(m_info.peerAddress) : keepAliveProbe(m_fd);
    if (status == 0)
        return true;
    kzWritePingLog(m_d->logFolder, m_info.peerAddress, kzPingErrorText(status));
    return false;
}

void KzConnectionThread::run()
{
    {
        TSocketTransport transport(m_fd);
        const int one = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

        m_info.hostName = reverseLookup(m_info.peerAddress);
        {
            std::lock_guard lock(m_d->mutex);
            m_d->rows[m_info.id].hostName = m_info.hostName;
        }
        Q_EMIT m_d->q->connectionAdded(m_info);

        KzTransportSender sender(transport);
        {
            TDataBlockInterpreter interpreter(&sender, QStringLiteral("Sockets"));
            sender.setInterpreter(&interpreter);
            interpreter.setSessionFactory(m_d->factory);
            interpreter.SetIPAddress(m_info.peerAddress);
            // A proof (or a logout) counts from before its answer goes out,
            // so the client's next connection already finds this one proven.
            sender.setBeforeSend([&] { m_proved.store(interpreter.userProved(), std::memory_order_relaxed); });

            const int stallMs = int(qMin<qint64>(m_d->idleLimitMs(), std::numeric_limits<int>::max()));
            // Until a session proved a user the connection is a stranger: its
            // blocks must be small and it has a while to log in (from its
            // connect, or from a logout).
            QDeadlineTimer proofDeadline(QDeadlineTimer::Forever);
            const auto followProof = [&] {
                m_proved.store(interpreter.userProved(), std::memory_order_relaxed);
                if (m_d->preLoginTimeoutMs <= 0 || interpreter.userProved())
                    proofDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
                else if (proofDeadline.isForever())
                    proofDeadline = QDeadlineTimer(qMax(1, m_d->preLoginTimeoutMs));
            };
            followProof();
            QDeadlineTimer nextIdleCheck(m_d->waitTimeMs);
            // One blocking loop reads and answers the connection's blocks on
            // this thread: waiting costs one poll, a small block one read, its
            // answer one write. close() ends the wait by shutting the socket
            // down (requestStop).
            while (transport.connected() && !isInterruptionRequested()) {
                // Whatever was posted to objects of this thread.
                QCoreApplication::sendPostedEvents();
                if (proofDeadline.hasExpired()) {
                    if (!interpreter.userProved()) {
                        qWarning("KzAppServer: %s proved no user within %d ms; connection closed",
                                 qUtf8Printable(m_info.peerAddress), m_d->preLoginTimeoutMs);
                        transport.setConnected(false);
                        break;
                    }
                    followProof();
                }
                if (nextIdleCheck.hasExpired()) {
                    if (!idleCheck()) {
                        transport.setConnected(false);
                        break;
                    }
                    nextIdleCheck = QDeadlineTimer(m_d->waitTimeMs);
                }
                try {
                    const qint64 wait = qMin(nextIdleCheck.remainingTime(),
                                             proofDeadline.isForever() ? std::numeric_limits<qint64>::max()
                                                                       : proofDeadline.remainingTime());
                    if (!transport.waitForInput(int(qMin<qint64>(wait, std::numeric_limits<int>::max()))))
                        continue;
                    // (The last block's bytes went back at the end of its turn.)
                    if (const QString user = interpreter.provedUser(); user != m_shareUser) {
                        m_share = m_d->shareOf(user);
                        m_shareUser = user;
                    }
                    KzReceiveLimits limits;
                    limits.stallTimeoutMs = stallMs;
                    limits.blockTimeoutMs = m_d->blockTimeoutMs;
                    limits.budget = m_d->budget;
                    limits.share = m_share.get();
                    if (!interpreter.userProved())
                        limits.maxBlockBytes = m_d->preLoginBlockBytes;
                    {
                        std::unique_ptr<TDataBlock> block = transport.Receive(true, limits);
                        if (block) {
                            touch();
                            interpreter.InterpretData(*block);
                            touch();
                        }
                    }
                    transport.releaseReceived();
                    followProof();
                } catch (const KzError &e) {
                    // A bad block or a socket error ends this connection only.
                    if (e.message() != QLatin1String("Error reading from socket"))
                        qWarning("KzAppServer: connection from %s closed: %s", qUtf8Printable(m_info.peerAddress),
                                 qUtf8Printable(e.message()));
                    transport.setConnected(false);
                } catch (...) {
                    transport.setConnected(false);
                }
            }
            sender.setInterpreter(nullptr);
            sender.setBeforeSend({});
        } // the interpreter releases its sessions here, on this thread

        std::lock_guard lock(m_d->mutex);
        m_d->active.erase(m_info.id);
        m_d->rows.erase(m_info.id);
        if (m_controlFd >= 0) {
            ::close(m_controlFd);
            m_controlFd = -1;
        }
    } // the socket closes here, after no one can reach it through the maps
    Q_EMIT m_d->q->connectionRemoved(m_info.id);
}

// ---------------------------------------------------------------- dispatcher

TSocketDispatcher::TSocketDispatcher(KzSessionFactory factory, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    qRegisterMetaType<KzConnectionInfo>();
    d->q = this;
    d->factory = std::move(factory);
}

TSocketDispatcher::~TSocketDispatcher()
{
    close();
}

void TSocketDispatcher::setPort(quint16 port)
{
    d->port = port;
}
quint16 TSocketDispatcher::port() const
{
    return d->port;
}
void TSocketDispatcher::setBindAddress(const QString &ipv4)
{
    d->bindAddress = ipv4;
}
void TSocketDispatcher::setMaxConnections(int count)
{
    d->maxConnections = qMax(1, count);
}
int TSocketDispatcher::maxConnections() const
{
    return d->maxConnections;
}
void TSocketDispatcher::setTimeout(int minutes)
{
    d->timeoutMinutes = minutes;
}
int TSocketDispatcher::timeout() const
{
    return d->timeoutMinutes;
}
void TSocketDispatcher::setIdleTimeoutMs(qint64 ms)
{
    d->idleTimeoutMs = ms;
}
void TSocketDispatcher::setWaitTimeMs(int ms)
{
    d->waitTimeMs = qMax(1, ms);
}
void TSocketDispatcher::setLogFolder(const QString &folder)
{
    d->logFolder = folder;
}
QString TSocketDispatcher::logFolder() const
{
    return d->logFolder;
}
void TSocketDispatcher::setPingFunction(KzPingFunction ping)
{
    d->ping = std::move(ping);
}
void TSocketDispatcher::setPreLoginBlockBytes(qint64 bytes)
{
    d->preLoginBlockBytes = qMax<qint64>(1024, bytes);
}
qint64 TSocketDispatcher::preLoginBlockBytes() const
{
    return d->preLoginBlockBytes;
}
void TSocketDispatcher::setPreLoginTimeoutMs(int ms)
{
    d->preLoginTimeoutMs = ms;
}
int TSocketDispatcher::preLoginTimeoutMs() const
{
    return d->preLoginTimeoutMs;
}
void TSocketDispatcher::setBlockTimeoutMs(int ms)
{
    d->blockTimeoutMs = ms;
}
int TSocketDispatcher::blockTimeoutMs() const
{
    return d->blockTimeoutMs;
}
void TSocketDispatcher::setMaxConnectionsPerAddress(int count)
{
    d->maxPerAddress = qMax(1, count);
}
int TSocketDispatcher::maxConnectionsPerAddress() const
{
    return d->maxPerAddress;
}
void TSocketDispatcher::setUserReceiveShare(qint64 bytes)
{
    d->userShareBytes = qMax<qint64>(0, bytes);
}

void TSocketDispatcher::setBlockBudget(KzBlockBudget *budget)
{
    d->budget = budget;
}
bool TSocketDispatcher::isOpen() const
{
    return d->listenFd >= 0;
}
quint16 TSocketDispatcher::listeningPort() const
{
    return d->boundPort;
}

void TSocketDispatcher::open()
{
    if (isOpen())
        return;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw KzError(kzSocketErrorText(errno));
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(d->port);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!d->bindAddress.isEmpty() && ::inet_pton(AF_INET, d->bindAddress.toLatin1().constData(), &addr.sin_addr) != 1) {
        ::close(fd);
        throw KzError(kzSocketErrorText(EINVAL));
    }
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int error = errno;
        ::close(fd);
        throw KzError(kzSocketErrorText(error));
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    d->boundPort = ntohs(addr.sin_port);
    if (::pipe2(d->wakeFds, O_CLOEXEC) != 0) {
        const int error = errno;
        ::close(fd);
        throw KzError(kzSocketErrorText(error));
    }
    d->listenFd = fd;
    d->stopping = false;
    d->listener = std::make_unique<Private::Listener>(d.get());
    d->listener->start();
}

void TSocketDispatcher::close()
{
    if (!isOpen())
        return;
    d->stopping = true;
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = ::write(d->wakeFds[1], &wake, 1);
    d->listener->wait();
    ::close(d->wakeFds[0]);
    ::close(d->wakeFds[1]);
    d->wakeFds[0] = d->wakeFds[1] = -1;
    d->listener.reset();
    ::close(d->listenFd);
    d->listenFd = -1;
    {
        std::lock_guard lock(d->mutex);
        for (auto &[id, thread] : d->active) {
            thread->requestInterruption();
            thread->requestStop();
        }
    }
    for (auto &thread : d->threads)
        thread->wait();
    d->threads.clear();
}

QList<KzConnectionInfo> TSocketDispatcher::connections() const
{
    std::lock_guard lock(d->mutex);
    QList<KzConnectionInfo> list;
    for (const auto &[id, info] : d->rows) {
        list.append(info);
        const auto thread = d->active.find(id);
        if (thread != d->active.end())
            list.last().lastActivity = QDateTime::fromMSecsSinceEpoch(thread->second->lastActivityMs());
    }
    return list;
}

int TSocketDispatcher::connectionCount() const
{
    std::lock_guard lock(d->mutex);
    return int(d->active.size());
}
