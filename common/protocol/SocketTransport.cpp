#include "common/protocol/SocketTransport.h"

#include <QScopeGuard>
#include <QtEndian>

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include "common/compress/KzCompress.h"
#include "common/protocol/DataBlock.h"
#include "common/types/KzError.h"

QString kzSocketErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

TSocketTransport::TSocketTransport(int socket) : m_socket(socket), m_connected(socket >= 0)
{
}

TSocketTransport::~TSocketTransport()
{
    setConnected(false);
}

void TSocketTransport::setConnected(bool connected)
{
    if (connected) {
        m_connected = m_socket >= 0;
        return;
    }
    m_connected = false;
    m_inAt = m_inEnd = 0;
    if (m_socket >= 0) {
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_socket = -1;
    }
}

namespace {

// connect() with a deadline: non-blocking while it waits, blocking again after.
int connectWithin(int s, const sockaddr *addr, socklen_t len, int timeoutMs)
{
    if (timeoutMs < 0) {
        int r;
        do {
            r = ::connect(s, addr, len);
        } while (r < 0 && errno == EINTR);
        return r < 0 ? errno : 0;
    }
    const int flags = ::fcntl(s, F_GETFL, 0);
    ::fcntl(s, F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    if (::connect(s, addr, len) < 0) {
        error = errno;
        if (error == EINPROGRESS || error == EINTR) {
            pollfd p{s, POLLOUT, 0};
            int r;
            do {
                r = ::poll(&p, 1, timeoutMs);
            } while (r < 0 && errno == EINTR);
            if (r == 0) {
                error = ETIMEDOUT;
            } else if (r < 0) {
                error = errno;
            } else {
                socklen_t errorLen = sizeof error;
                if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &errorLen) != 0)
                    error = errno;
            }
        }
    }
    ::fcntl(s, F_SETFL, flags);
    return error;
}

} // namespace

void TSocketTransport::connectTo(const QString &addressOrHost, quint16 port, int timeoutMs)
{
    setConnected(false);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray host = addressOrHost.toUtf8();
    const QByteArray service = QByteArray::number(port);
    const int rc = ::getaddrinfo(host.constData(), service.constData(), &hints, &found);
    if (rc != 0)
        throw KzError(QString::fromLocal8Bit(::gai_strerror(rc)));
    int lastError = ECONNREFUSED;
    for (addrinfo *ai = found; ai; ai = ai->ai_next) {
        const int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (s < 0) {
            lastError = errno;
            continue;
        }
        const int error = connectWithin(s, ai->ai_addr, ai->ai_addrlen, timeoutMs);
        if (error == 0) {
            const int one = 1;
            ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            m_socket = s;
            m_readTimeoutMs = 0;
            m_connected = true;
            break;
        }
        lastError = error;
        ::close(s);
    }
    ::freeaddrinfo(found);
    if (m_socket < 0)
        throw KzError(kzSocketErrorText(lastError));
}

QString TSocketTransport::peerAddress() const
{
    return kzPeerAddressOf(m_socket);
}

quint16 TSocketTransport::localPort() const
{
    return kzLocalPortOf(m_socket);
}

QString kzPeerAddressOf(int socket)
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (socket < 0 || ::getpeername(socket, reinterpret_cast<sockaddr *>(&addr), &len) != 0
        || addr.sin_family != AF_INET)
        return QString();
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

quint16 kzLocalPortOf(int socket)
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (socket < 0 || ::getsockname(socket, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return 0;
    return ntohs(addr.sin_port);
}

void TSocketTransport::failSocket(int error)
{
    setConnected(false);
    throw KzError(kzSocketErrorText(error));
}

void TSocketTransport::failRead()
{
    setConnected(false);
    throw KzError(QStringLiteral("Error reading from socket"));
}

void TSocketTransport::failLimit(const QString &message)
{
    setConnected(false);
    throw KzError(message);
}

int TSocketTransport::releaseSocket()
{
    if (m_socket >= 0 && m_readTimeoutMs != 0) {
        const timeval none{}; // the new owner's blocking reads wait as it says
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
    }
    const int socket = m_socket;
    m_socket = -1;
    m_connected = false;
    m_inAt = m_inEnd = 0;
    return socket;
}

bool TSocketTransport::pollReadable(qint64 timeoutMs)
{
    pollfd p{m_socket, POLLIN, 0};
    int r;
    do {
        r = ::poll(&p, 1, timeoutMs < 0 ? -1 : int(qMin<qint64>(timeoutMs, std::numeric_limits<int>::max())));
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        failSocket(errno);
    return r > 0;
}

bool TSocketTransport::waitForInput(int timeoutMs)
{
    if (!connected())
        throw KzError(QStringLiteral("Error reading from socket"));
    return inboxBytes() > 0 || fillInbox(timeoutMs);
}

void TSocketTransport::setReadTimeout(int timeoutMs)
{
    if (timeoutMs == m_readTimeoutMs)
        return;
    timeval limit{};
    if (timeoutMs > 0) {
        limit.tv_sec = timeoutMs / 1000;
        limit.tv_usec = (timeoutMs % 1000) * 1000;
    }
    if (::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0)
        failSocket(errno);
    m_readTimeoutMs = timeoutMs;
}

bool TSocketTransport::fillInbox(int timeoutMs)
{
    if (m_inbox.size() < InboxSize)
        m_inbox.resize(InboxSize);
    // Waiting is a blocking read: one call where a poll and a read took two.
    // A time limit is kept in slices of at most a second, so that the socket's
    // read time-out is set again only in the last second of a wait.
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                : QDeadlineTimer(qint64(timeoutMs)));
    for (;;) {
        int flags = 0;
        if (deadline.isForever()) {
            setReadTimeout(0);
        } else {
            const qint64 left = deadline.remainingTime();
            if (left <= 0)
                flags = MSG_DONTWAIT; // one look at what has come
            else
                setReadTimeout(int(qMin<qint64>(left, 1000)));
        }
        const ssize_t n = ::recv(m_socket, m_inbox.data(), size_t(InboxSize), flags);
        if (n > 0) {
            m_inAt = 0;
            m_inEnd = n;
            return true;
        }
        if (n == 0)
            failRead(); // the peer closed: a block must come whole
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            failSocket(errno);
        if (flags == MSG_DONTWAIT)
            return false;
    }
}

void TSocketTransport::readExact(char *buffer, qint64 length, int stallTimeoutMs, const QDeadlineTimer &deadline,
                                 int *zeroReads)
{
    // Bytes read ahead come first.
    qint64 done = qMin<qint64>(length, inboxBytes());
    if (done > 0) {
        std::memcpy(buffer, m_inbox.constData() + m_inAt, size_t(done));
        m_inAt += done;
    }
    while (done < length) {
        // A short rest goes through the inbox, so that what follows it (the
        // next block) comes in the same call; a long one straight into place.
        const qint64 want = length - done;
        const bool viaInbox = want < InboxSize;
        if (viaInbox && m_inbox.size() < InboxSize)
            m_inbox.resize(InboxSize);
        char *into = viaInbox ? m_inbox.data() : buffer + done;
        const ssize_t n = ::recv(m_socket, into, size_t(viaInbox ? InboxSize : want), MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                failSocket(errno);
            qint64 wait = -1;
            if (stallTimeoutMs >= 0 || !deadline.isForever()) {
                wait = deadline.isForever() ? stallTimeoutMs : deadline.remainingTime();
                if (stallTimeoutMs >= 0)
                    wait = qMin<qint64>(wait, stallTimeoutMs);
            }
            if (!pollReadable(wait))
                failRead();
            continue;
        }
        if (n == 0) {
            // A read of nothing is tolerated once inside a payload; the
            // header must come whole.
            if (!zeroReads || ++*zeroReads > 1)
                failRead();
            continue;
        }
        if (viaInbox) {
            const qint64 take = qMin<qint64>(want, n);
            std::memcpy(buffer + done, m_inbox.constData(), size_t(take));
            m_inAt = take;
            m_inEnd = n;
            done += take;
        } else {
            done += n;
        }
    }
}

std::unique_ptr<TDataBlock> TSocketTransport::Receive(bool waitForInput, int stallTimeoutMs)
{
    KzReceiveLimits limits;
    limits.stallTimeoutMs = stallTimeoutMs;
    return Receive(waitForInput, limits);
}

std::unique_ptr<TDataBlock> TSocketTransport::Receive(bool waitForInput, const KzReceiveLimits &limits)
{
    m_lease.reset();
    if (!connected())
        throw KzError(QStringLiteral("Error reading from socket"));
    if (inboxBytes() == 0 && !fillInbox(waitForInput ? -1 : 0))
        return nullptr;

    // A block that is not read whole holds no memory.
    auto leaseGuard = qScopeGuard([this] { m_lease.reset(); });
    // The block's clock starts with its first byte.
    QDeadlineTimer deadline(limits.blockTimeoutMs >= 0 ? qint64(limits.blockTimeoutMs) : -1);
    const qint64 maxBytes = limits.maxBlockBytes >= 0 ? qMin<qint64>(limits.maxBlockBytes, KzBlock::MaxPayloadSize)
                                                      : KzBlock::MaxPayloadSize;
    char header[4];
    readExact(header, 4, limits.stallTimeoutMs, deadline, nullptr);
    quint32 signature;
    std::memcpy(&signature, header, 4);
    signature = qFromLittleEndian(signature);
    const quint32 kind = signature & KzBlock::SignatureMask;
    if (kind != KzBlock::CallSignature && kind != KzBlock::ResultSignature) {
        setConnected(false);
        kzThrowInvalidDataPacket();
    }
    readExact(header, 4, limits.stallTimeoutMs, deadline, nullptr);
    qint32 size;
    std::memcpy(&size, header, 4);
    size = qFromLittleEndian(size);
    if (size < 0 || size > KzBlock::MaxPayloadSize) {
        setConnected(false);
        kzThrowInvalidDataPacket();
    }
    // A compressed payload can be a little longer than what it holds.
    if (size > maxBytes + maxBytes / 1000 + 64)
        failLimit(QStringLiteral("数据块长度 %1 字节超过上限 %2 字节").arg(size).arg(maxBytes));
    if (!deadline.isForever() && limits.slowestBytesPerSecond > 0)
        deadline = QDeadlineTimer(deadline.remainingTime() + qint64(size) * 1000 / limits.slowestBytesPerSecond);
    const auto budgetWaitMs = [&] {
        return deadline.isForever() ? 30000 : int(qMin<qint64>(deadline.remainingTime(), 30000));
    };
    const bool smallPayload = size <= limits.smallBlockBytes;
    // The payload grows as it arrives, and the budget with it: never more
    // than twice what came (and a first step), so a peer that announces a
    // huge block and sends it drop by drop holds almost nothing.
    constexpr qint64 kFirstStep = 64 * 1024;
    QByteArray payload;
    qint64 received = 0;
    int zeroReads = 0;
    while (received < size) {
        const qint64 step = qMin<qint64>(size - received, qMax(kFirstStep, received));
        if (!smallPayload && !m_lease.add(limits.budget, limits.share, step, budgetWaitMs()))
            failLimit(QStringLiteral("服务器接收数据的内存已满，数据块（%1 字节）未能接收").arg(size));
        payload.reserve(received + step);
        payload.resize(received + step);
        readExact(payload.data() + received, step, limits.stallTimeoutMs, deadline, &zeroReads);
        received += step;
    }
    if (payload.size() >= 4) {
        // The inflated length is declared in front: checked, and its memory
        // taken from the budget, before anything is inflated.
        const qint32 inflated = qFromLittleEndian<qint32>(payload.constData());
        if (inflated > maxBytes)
            failLimit(QStringLiteral("数据块解压后长度 %1 字节超过上限 %2 字节").arg(inflated).arg(maxBytes));
        const bool smallBlock = smallPayload && inflated <= limits.smallBlockBytes;
        if (inflated > 0 && !smallBlock && !m_lease.add(limits.budget, limits.share, inflated, budgetWaitMs()))
            failLimit(QStringLiteral("服务器接收数据的内存已满，数据块（解压后 %1 字节）未能接收").arg(inflated));
    }
    try {
        DecompressDataBlock(payload);
    } catch (...) {
        // The stream is out of step once a block cannot be read.
        setConnected(false);
        throw;
    }
    if (payload.size() > KzBlock::MaxPayloadSize) {
        setConnected(false);
        kzThrowInvalidDataPacket();
    }
    auto block = std::make_unique<TDataBlock>(signature & 0xFFFF);
    block->setPayload(std::move(payload));
    leaseGuard.dismiss();
    return block;
}

void TSocketTransport::Send(TDataBlock &data)
{
    if (!connected())
        throw KzError(QStringLiteral("Error reading from socket"));
    // A large payload that does not shrink (a stored file) goes out as
    // stored blocks: the same bytes, written from where the block holds
    // them instead of being copied into the form first (a copy of the
    // payload into fresh memory, on both ends of every such call).
    if (KzStoredBlockForm form; kzStoredDataBlockForm(data.payloadData(), data.size(), form)) {
        const quint32 frame[2] = {qToLittleEndian(data.signature()), quint32(qToLittleEndian(qint32(form.size)))};
        std::vector<iovec> pieces;
        pieces.reserve(form.pieces.size() + 1);
        pieces.push_back({const_cast<quint32 *>(frame), sizeof frame});
        for (const KzStoredBlockForm::Piece &piece : form.pieces)
            pieces.push_back({const_cast<char *>(piece.data), size_t(piece.size)});
        sendPieces(pieces);
        return;
    }
    if (data.size() > 0) {
        // Compressed from where the block holds it (an empty payload, the
        // only one compression leaves as it is, is not sent through here).
        QByteArray payload = QByteArray::fromRawData(data.payloadData(), data.size());
        CompressDataBlock(payload);
        data.setPayload(std::move(payload));
    }
    const QByteArray &frame = data.frame();
    qint64 done = 0;
    while (done < frame.size()) {
        const ssize_t n = ::send(m_socket, frame.constData() + done, size_t(frame.size() - done), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failSocket(errno);
        }
        done += n;
    }
}

void TSocketTransport::sendPieces(std::vector<iovec> &pieces)
{
    // At most IOV_MAX pieces a call; a partial write resumes inside its piece.
    size_t at = 0;
    while (at < pieces.size()) {
        msghdr message{};
        message.msg_iov = pieces.data() + at;
        message.msg_iovlen = std::min<size_t>(pieces.size() - at, IOV_MAX);
        ssize_t n = ::sendmsg(m_socket, &message, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failSocket(errno);
        }
        while (at < pieces.size() && size_t(n) >= pieces[at].iov_len) {
            n -= ssize_t(pieces[at].iov_len);
            ++at;
        }
        if (n > 0) {
            pieces[at].iov_base = static_cast<char *>(pieces[at].iov_base) + n;
            pieces[at].iov_len -= size_t(n);
        }
    }
}
