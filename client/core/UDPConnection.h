#pragma once

#include "common/udp/KzDatagramSocket.h"
#include "common/udp/KzUdpExchange.h"
#include "common/udp/TDBService.h"
#include "common/udp/TDataHead.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The client's UDP road to KzAppServer: finds the server (directly, through
// the relay, or by a broadcast on the local network), learns the address of
// the session thread the server starts for this client, carries the data
// operations in TDBService records, and runs a second socket for instant
// messages and the list of users on line.
class TUDPConnection : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultBoundPort = 3552;
    static constexpr int PortTries = 19;     // 3552 .. 3570
    static constexpr int ConnectRounds = 16; // rounds of 1/8 before giving up
    static constexpr quint16 RelayPort = 3553;

    explicit TUDPConnection(QObject *owner = nullptr);
    ~TUDPConnection() override;

    // ---- settings (set before activating)
    bool AutoConnect = false;             // find the server by itself
    quint16 BoundPort = DefaultBoundPort; // first local port of the request socket
    QString UserName;                     // announced for instant messages
    QString ServerIP;
    quint16 ServerPort = 3553;
    QString TransferServerHost;                                   // the relay, host[:port]; empty: no relay
    QString TransferName, TransferPassword;                       // the relay account; empty name: no relay lookup
    QString FixedAddress;                                         // the automatic search's fixed address (ServerName)
    QString BroadcastAddress = QStringLiteral("255.255.255.255"); // or "off"
    QHostAddress BindAddress;                                     // where both sockets bind (any by default)
    KzUdpTiming Timing;
    // Whether the server's address is public; empty: the usual private-prefix rule.
    std::function<bool(const QString &)> isPublicAddress;

    // ---- state
    QString TransferServer; // the relay's address, resolved
    QString ServiceIP;      // the session thread of this client
    quint16 ServicePort = 0;
    quint32 ThreadID = 0;
    QString ClientID; // the ID of command 1
    QStringList UserList() const;

    bool Active() const { return m_active; }
    // Runs the relay lookup (with an account) and connects, or disconnects.
    void setActive(bool value);
    bool IMActive() const { return m_imActive; }
    void setIMActive(bool value);
    // The error of the request socket when no local port could be had.
    QString lastSocketError() const { return m_socketError; }
    quint16 requestPort() const;
    quint16 messagePort() const;

    // ---- requests. A server error arrives as KzError with the server's text.
    // A lost server: the road closes, the reconnect question is asked, and the
    // call fails with "DM_DataAccessForm_NotConnected" (a call while not
    // active fails the same way at once, without the question).
    QVariant GetData(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                     const QString &CustomParams, const QVariant &CustomParamValues);
    void UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QVariant &DataTables,
                    QString &LogTableName);
    void ExecSQL(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                 const QString &CustomParams, const QVariant &CustomParamValues, QString &LogTableName);
    QDateTime GetDateTime();
    int GetVersion(double Param);
    void Login();
    void ReSetCustomField();
    bool VerifyUser(const QString &UserID, const QString &Password);
    void BeginWork();
    void CommitWork();
    void RollbackWork();

    // Asks the server again for the users on line (UserList, userListChanged
    // when the answer comes); nothing while messages are off.
    void RefreshUserList();
    // Sends an instant message once; no answer is awaited.
    void SendMsg(const QString &Msg, const QString &SendUserName, const QString &ReceiveUserName);

    // An instant message arrived (called on this object's thread).
    std::function<void(const QString &SendUserName, const QString &ReceiveUserName, const QString &IM_Msg)> OnIMMsg;
    // The reconnect question; empty: the client's Yes/No box.
    std::function<bool(const QString &question)> askReconnect;
    // Run after a reconnection succeeded (the new session knows nobody yet).
    std::function<void()> afterReconnect;

Q_SIGNALS:
    void userListChanged();

private:
    void lookupRelay();
    bool connectServer();
    void disconnectServer();
    void request(TDBService &record);
    void lostServer();
    void imLoop();
    void onIMDatagram(const KzDatagram &d);
    QHostAddress relayAddress(quint16 *port) const;

    std::unique_ptr<KzDatagramSocket> UDPClient;
    std::unique_ptr<KzDatagramSocket> UDPServer;
    std::unique_ptr<KzUdpExchange> m_exchange;
    TDBService DBService;
    bool m_active = false;
    std::atomic<bool> m_imActive{false};
    std::atomic<bool> m_imStop{false};
    std::thread m_imThread;
    mutable std::mutex m_mutex;
    QStringList m_userList;
    QString m_socketError;
    quint64 m_sequence = 0;
    // The number of the session's last answer: the server counts its answers,
    // so one that is not newer is a late copy of an earlier answer.
    quint64 m_lastAnswer = 0;

    bool isStaleAnswer(const TDBService &answer);
};
