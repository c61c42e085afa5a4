#pragma once

#include "common/udp/KzDatagramSocket.h"
#include "common/udp/KzUdpExchange.h"
#include "common/udp/TDataHead.h"
#include "server/KzSendRate.h"

#include <QDateTime>
#include <QHostAddress>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class KzServerConfig;
class TKzPoolerManager;
class TServerThread;

// The registry entry of one UDP session (a row of the server window's list).
struct TServerObj
{
    TServerThread *ThreadObj = nullptr;
    QString UserName;  // set by command 11: the proven user's name
    QString ServiceIP; // the client's request socket
    quint16 ServicePort = 0;
    QString IMIP; // the client's message socket, set by command 11
    quint16 IMPort = 0;
    quint32 ClientID = 0; // the session's ThreadID on the wire
    QDateTime Made;
};

// KzAppServer's UDP listener: opens sessions (command 1) on threads of their
// own, passes the session's address on during the handshake, keeps the server
// known to the relay and the local network, registers the clients' message
// sockets and relays instant messages between proven users. It runs on a
// thread of its own; the session registry is guarded by a mutex, so no
// session thread ever waits for the window's thread.
class TUDPServerConnection : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 3553;
    static constexpr quint16 BroadcastPort = 3552;
    static constexpr quint16 RelayPort = 3553;

    struct Options
    {
        quint16 port = DefaultPort;
        QHostAddress bindAddress;                              // null: every interface
        QString transferServer;                                // relay host[:port]; empty: no relay traffic
        QString transferName, transferPassword;                // the relay account; empty name: none
        QString broadcast = QStringLiteral("255.255.255.255"); // or "off"
        quint16 broadcastPort = BroadcastPort;
        int keepAliveMs = 10000;
        int maxSessions = 256; // sessions and handshakes at once
        // Sessions without a proven user from one address (handshakes
        // included); a new opening beyond it takes the place of that
        // address's oldest one.
        int maxUnprovenPerAddress = 64;
        KzUdpTiming timing;
        // Whether a client's address is public (then the session probes the
        // relay); empty: the usual private-prefix rule. Tests replace it.
        std::function<bool(const QString &)> isPublicAddress;
    };

    // The options the settings give (UDPPort, TransferServer, UDPBroadcast,
    // UseTransferService with CommonUserName/CommonPassword, MaxConnections).
    // KzError on a value that is not valid.
    static Options optionsFrom(const KzServerConfig &config);

    TUDPServerConnection(TKzPoolerManager &pool, Options options, QObject *parent = nullptr);
    ~TUDPServerConnection() override;

    // KzError "打开UDP端口 %1 出错 错误信息为： %2" when the port cannot be bound.
    void Open();
    void Close();
    bool isActive() const { return m_active; }
    quint16 port() const;

    void InitTransferService();
    void KeepConnect();

    // Registry, in list order (a copy).
    QList<TServerObj> sessions() const;
    int sessionThreadCount() const;
    QString TransferCaption() const;
    QString publicIP() const;
    quint16 publicPort() const;

    // Run by session threads.
    void FThreadAdd(TServerThread *thread);
    void FThreadDelete(TServerThread *thread);

Q_SIGNALS:
    // Emitted from the listener's and sessions' threads: connect queued.
    void sessionAdded(quint32 threadId, const QString &address, quint16 port, const QDateTime &made);
    void sessionRemoved(quint32 threadId);
    void transferCaptionChanged(const QString &text);

private:
    void run();
    void handle(const KzDatagram &d);
    void onConnect(const KzDatagram &d, const TDataHead &head);
    void onAddress(const KzDatagram &d, const TDataHead &head);
    void onRegisterIM(const KzDatagram &d, TDataHead head);
    void onInstantMessage(const KzDatagram &d, TDataHead head);
    void onKeepAliveAnswer(const KzDatagram &d, const TDataHead &head);
    void onRegisterAnswer(const KzDatagram &d, const TDataHead &head);
    bool fromRelay(const KzDatagram &d) const;
    void reapFinished();
    bool makeRoomFor(const QHostAddress &address);
    void setCaption(const QString &text);

    TKzPoolerManager &m_pool;
    Options m_options;
    std::unique_ptr<KzDatagramSocket> m_socket;
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;

    TDataHead EmptyDataHead;
    QHostAddress Gateway;
    quint16 m_gatewayPort = RelayPort;

    KzSendRate m_messageRate;

    mutable std::mutex m_mutex; // everything below
    QStringList TempThreadList;
    std::map<quint32, std::unique_ptr<TServerThread>> m_threads;
    quint64 m_openings = 0;
    QList<TServerObj> ServiceThreadList;
    QString m_publicIP;
    QString m_publicPort;
    QString m_caption;
};
