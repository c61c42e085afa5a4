#pragma once

#include <QDeadlineTimer>
#include <QString>

#include <memory>
#include <vector>

#include "common/protocol/KzBlockBudget.h"

class TDataBlock;
struct iovec;

// What a peer may send in one block. The socket server tightens these for a
// connection that has not proved a user yet.
struct KzReceiveLimits
{
    qint64 maxBlockBytes = -1;            // payload on the wire and inflated; negative: the protocol's 256 MiB
    int stallTimeoutMs = -1;              // longest pause inside a block; negative: none
    int blockTimeoutMs = -1;              // longest time from a block's first byte to its last; negative: none
    qint64 slowestBytesPerSecond = 16384; // a payload's time at this rate is added to blockTimeoutMs
    KzBlockBudget *budget = nullptr;      // memory of received blocks shared with other connections
    KzBlockBudget *share = nullptr;       // the part of it this connection's user may hold, with his others
    // A block no larger than this, on the wire and inflated, is read outside
    // the budget: each connection reads one block at a time and the
    // connections are counted, so these are bounded already, and a small
    // call is served however full the budget is.
    qint64 smallBlockBytes = 64 * 1024;
};

// Moves data blocks over one TCP socket (plain POSIX, blocking, usable from
// any thread): one write per block, buffered reads, and the compression hooks
// on every block. A read takes whatever has arrived, up to a small inbox, so
// that a small block (header and payload) costs one system call and bytes of
// the next block wait in the inbox. Errors throw KzError; a socket failure
// also marks the transport disconnected.
class TSocketTransport
{
public:
    // Takes ownership of an open socket, or starts without one.
    explicit TSocketTransport(int socket = -1);
    ~TSocketTransport();
    TSocketTransport(const TSocketTransport &) = delete;
    TSocketTransport &operator=(const TSocketTransport &) = delete;

    // Opens a blocking connection to a dotted IPv4 address or a host name;
    // with timeoutMs >= 0 each address tried gets that long to answer.
    void connectTo(const QString &addressOrHost, quint16 port, int timeoutMs = -1);

    int socket() const { return m_socket; }
    bool connected() const { return m_socket >= 0 && m_connected; }
    // false shuts the socket down and closes it.
    void setConnected(bool connected);

    // The peer's and the local end's addresses (dotted IPv4, port).
    QString peerAddress() const;
    quint16 localPort() const;

    // Waits up to timeoutMs (negative: without limit) until input is there,
    // reading what came into the inbox; false when the time ran out first.
    // A socket that ends or fails while waiting raises KzError.
    bool waitForInput(int timeoutMs);

    // Waits for readable data (waitForInput without limit, else looks once)
    // and reads one whole block; nullptr when nothing was readable. A block
    // once started must complete with no pause longer than stallTimeoutMs
    // (negative: no limit).
    std::unique_ptr<TDataBlock> Receive(bool waitForInput, int stallTimeoutMs = -1);
    // The same within `limits`; a block beyond them ends the connection.
    // Budget is taken as the payload arrives (and for its inflated length
    // before inflating), so a block that trickles in holds little; the bytes
    // stay held until releaseReceived() or the next Receive.
    std::unique_ptr<TDataBlock> Receive(bool waitForInput, const KzReceiveLimits &limits);
    void releaseReceived() { m_lease.reset(); }
    void Send(TDataBlock &data);

    // Hands the socket over to the caller, who closes it (bytes read ahead
    // are dropped).
    int releaseSocket();

private:
    static constexpr qsizetype InboxSize = 16 * 1024;

    // Reads what has arrived into the empty inbox, waiting up to timeoutMs
    // (negative: without limit) for the first byte; false when nothing came.
    bool fillInbox(int timeoutMs);
    // Waits until the socket is readable; false on time-out.
    bool pollReadable(qint64 timeoutMs);
    // The socket's read time-out for blocking reads (0: none), set only
    // when it changes.
    void setReadTimeout(int timeoutMs);
    qsizetype inboxBytes() const { return m_inEnd - m_inAt; }
    // zeroReads: reads of nothing so far inside the payload (one is
    // tolerated); null where none is (the header).
    void readExact(char *buffer, qint64 length, int stallTimeoutMs, const QDeadlineTimer &deadline, int *zeroReads);
    // Writes the pieces one after the other, whole.
    void sendPieces(std::vector<iovec> &pieces);
    [[noreturn]] void failLimit(const QString &message);
    [[noreturn]] void failSocket(int error);
    [[noreturn]] void failRead();

    int m_socket = -1;
    bool m_connected = false;
    QByteArray m_inbox; // bytes read ahead: m_inAt..m_inEnd
    qsizetype m_inAt = 0;
    qsizetype m_inEnd = 0;
    int m_readTimeoutMs = 0; // what SO_RCVTIMEO holds
    KzBudgetLease m_lease;
};

// The peer's dotted IPv4 address and the local port of a connected socket.
QString kzPeerAddressOf(int socket);
quint16 kzLocalPortOf(int socket);

// The system's text for a socket error code.
QString kzSocketErrorText(int error);
