#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "common/protocol/IKzServer.h"

class KzBlockBudget;

// The liveness test of a silent client: 0 when it answered, otherwise a status
// code of kzPingErrorText's table. Replaceable so that an unanswered test can
// be exercised without network privileges.
using KzPingFunction = std::function<int(const QString &peerAddress)>;

// One row of the server window's connection list.
struct KzConnectionInfo
{
    quint64 id = 0;        // stable for the life of the connection
    quint16 localPort = 0; // the server's local port of the connection
    QString peerAddress;   // dotted IPv4 text
    QString hostName;      // reverse lookup of peerAddress, "（未知）" when none
    QDateTime connectTime;
    QDateTime lastActivity; // last block received (the accept time at first)
};

// The TCP socket server: listens on one port and serves every accepted
// connection on a thread of its own with the data-block protocol, creating
// session objects through the factory. Works without a running main event
// loop; the signals are emitted from the connection threads (connect with
// queued connections to update a window).
class TSocketDispatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultMaxConnections = 256;
    // Limits of a connection that has not proved a user yet (the login
    // dialog's calls are small and quick), and of every block.
    static constexpr qint64 DefaultPreLoginBlockBytes = 64 * 1024;
    static constexpr int DefaultPreLoginTimeoutMs = 120000;
    static constexpr int DefaultBlockTimeoutMs = 60000;
    static constexpr int DefaultMaxConnectionsPerAddress = 64;

    explicit TSocketDispatcher(KzSessionFactory factory, QObject *parent = nullptr);
    ~TSocketDispatcher() override; // closes

    // Settings; take effect at the next open() (idle values: for new connections).
    void setPort(quint16 port); // 0 picks a free port
    quint16 port() const;
    void setBindAddress(const QString &ipv4); // default: every interface
    void setMaxConnections(int count);        // beyond it a connection is refused
    int maxConnections() const;
    void setTimeout(int minutes); // idle time-out; 0 means 30
    int timeout() const;
    void setIdleTimeoutMs(qint64 ms);         // finer idle time-out (overrides minutes)
    void setWaitTimeMs(int ms);               // how often a silent connection is checked (60000)
    void setLogFolder(const QString &folder); // where ScktSrvrLog.Log is kept
    QString logFolder() const;
    void setPingFunction(KzPingFunction ping); // default: TCP keep-alive probe of the socket
    // Largest block (on the wire and inflated) before a session proved a user.
    void setPreLoginBlockBytes(qint64 bytes);
    qint64 preLoginBlockBytes() const;
    // How long a connection may stay without a proved user (from its
    // connect, or from a logout); then it is closed.
    void setPreLoginTimeoutMs(int ms);
    int preLoginTimeoutMs() const;
    // How long one block may take from its first byte to its last (plus the
    // time its payload needs at 16 KiB/s).
    void setBlockTimeoutMs(int ms);
    int blockTimeoutMs() const;
    // Connections served at once from one peer address.
    void setMaxConnectionsPerAddress(int count);
    int maxConnectionsPerAddress() const;
    // Memory of received blocks shared by every connection (default: the
    // process's budget).
    void setBlockBudget(KzBlockBudget *budget);
    // Of that memory, what the connections of one proven user may hold
    // together (0, the default: no bound of their own).
    void setUserReceiveShare(qint64 bytes);

    // Starts listening; throws KzError with the system's text when the port
    // cannot be bound.
    void open();
    // Stops listening, ends every connection (their sessions are destroyed)
    // and waits for the threads.
    void close();
    bool isOpen() const;
    quint16 listeningPort() const; // the bound port (useful with port 0)

    QList<KzConnectionInfo> connections() const;
    int connectionCount() const;

Q_SIGNALS:
    void connectionAdded(const KzConnectionInfo &info);
    // Its last activity moved (signalled at most once a second per
    // connection; connections() always has the latest). connectionAdded
    // already carries the host name.
    void connectionChanged(const KzConnectionInfo &info);
    void connectionRemoved(quint64 id);

private:
    class Private;
    friend class KzConnectionThread;
    std::unique_ptr<Private> d;
};

// Text of a liveness-test status code (the ICMP status table).
QString kzPingErrorText(int code);
// Appends one entry to <folder>/ScktSrvrLog.Log, section [ScktSrvrLog]:
// key "<address>\t<yyyy-MM-dd HH:mm:ss>", value the text. Failures are ignored.
void kzWritePingLog(const QString &folder, const QString &address, const QString &text);

Q_DECLARE_METATYPE(KzConnectionInfo)
