#pragma once

#include <QDeadlineTimer>
#include <QString>

#include <memory>

#include "common/protocol/KzBlockBudget.h"

class TDataBlock;

// What a peer may send in one block. The socket server tightens these for a
// connection that has not proved a user yet.
struct KzReceiveLimits
{
    qint64 maxBlockBytes = -1;              // payload on the wire and inflated; negative: the protocol's 256 MiB
    int stallTimeoutMs = -1;                // longest pause inside a block; negative: none
    int blockTimeoutMs = -1;                // longest time from a block's first byte to its last; negative: none
    qint64 slowestBytesPerSecond = 16384;   // a payload's time at this rate is added to blockTimeoutMs
    KzBlockBudget *budget = nullptr;        // memory of received blocks shared with other connections
};

// Moves data blocks over one TCP socket (plain POSIX, blocking, usable from
// any thread): one write per block, exact reads, and the compression hooks on
// every block. Errors throw KzError; a socket failure also marks the
// transport disconnected.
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

    // Waits for readable data (waitForInput without limit, else polls once)
    // and reads one whole block; nullptr when nothing was readable. A block
    // once started must complete with no pause longer than stallTimeoutMs
    // (negative: no limit).
    std::unique_ptr<TDataBlock> Receive(bool waitForInput, int stallTimeoutMs = -1);
    // The same within `limits`; a block beyond them ends the connection. The
    // budget bytes of the block stay held until releaseReceived() or the next
    // Receive.
    std::unique_ptr<TDataBlock> Receive(bool waitForInput, const KzReceiveLimits &limits);
    void releaseReceived() { m_lease.reset(); }
    void Send(TDataBlock &data);

    // Hands the socket over to the caller, who closes it.
    int releaseSocket();

private:
    void readExact(char *buffer, qint64 length, int stallTimeoutMs, const QDeadlineTimer &deadline,
                   bool toleranceForZero);
    [[noreturn]] void failLimit(const QString &message);
    [[noreturn]] void failSocket(int error);
    [[noreturn]] void failRead();

    int m_socket = -1;
    bool m_connected = false;
    KzBudgetLease m_lease;
};

// The peer's dotted IPv4 address and the local port of a connected socket.
QString kzPeerAddressOf(int socket);
quint16 kzLocalPortOf(int socket);

// The system's text for a socket error code.
QString kzSocketErrorText(int error);
