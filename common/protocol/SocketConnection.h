#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <mutex>

#include "common/protocol/IKzServer.h"

class TDataBlockInterpreter;
class TSocketTransport;
class KzTransportSender;
struct KzDispArg;

// The client's connection to a KzAppServer over TCP. Opening it connects the
// socket and creates the server object; every IKzServer method is then a
// late-bound remote call: the first call of a method resolves its name, and
// the connection keeps the number for every later call of it (one round trip
// per call). Calls block the
// calling thread, which may be any thread; calls from several threads are
// carried one at a time. A socket failure closes the connection; any other
// failure is raised and the connection stays open.
class TSocketConnection : public IKzServer
{
public:
    static constexpr quint16 DefaultPort = 211;

    TSocketConnection();
    ~TSocketConnection() override; // closes

    QString Name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // Setting one of Address and Host clears the other.
    QString Address() const { return m_address; }
    void setAddress(const QString &address);
    QString Host() const { return m_host; }
    void setHost(const QString &host);
    quint16 Port() const { return m_port; }
    void setPort(quint16 port) { m_port = port; }
    QString ServerGUID() const { return m_serverGuid; }
    void setServerGUID(const QString &guid) { m_serverGuid = guid; }
    QString ServerName() const { return m_serverName; }
    void setServerName(const QString &name) { m_serverName = name; }
    // Kept for settings compatibility. The transport always runs on the
    // caller's thread and interprets server calls while it waits for a result.
    bool SupportCallbacks() const { return m_supportCallbacks; }
    void setSupportCallbacks(bool on) { m_supportCallbacks = on; }
    QString InterceptGUID() const { return m_interceptGuid; }
    void setInterceptGUID(const QString &guid) { m_interceptGuid = guid; }
    QString InterceptName() const { return m_interceptName; }
    void setInterceptName(const QString &name) { m_interceptName = name; }

    // Deadlines (milliseconds, negative: none). Opening gets ConnectTimeoutMs
    // for the socket's connection and again for the server object's creation;
    // each call then gets CallTimeoutMs for its answer. A call that runs out
    // of time fails and closes the connection.
    int ConnectTimeoutMs() const { return m_connectTimeoutMs; }
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    int CallTimeoutMs() const { return m_callTimeoutMs; }
    void setCallTimeoutMs(int ms);

    void Open();  // throws KzError; a failed open leaves the connection closed
    void Close(); // frees the server object and closes the socket
    bool Connected() const;
    void setConnected(bool connected) { connected ? Open() : Close(); }
    // The server object's index on the server (valid while connected).
    int AppServerIndex() const { return m_objectIndex; }

    // Calls any method of the server object by name.
    QVariant CallMethod(const QString &name, QList<KzDispArg> &args, bool resultWanted);

    // IKzServer, by remote calls.
    void Login(const QString &ClientID) override;
    QVariant GetData(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                     const QString &CustomParams, const QVariant &CustomParamValues) override;
    void UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QVariant &DataTables,
                    QString &LogTableName) override;
    // The same, taking the changes: encoded changes held only here go into
    // the call's block without being copied again.
    void UpdateData(const QString &TableNames, const QString &PrimaryKeys, QVariant &&DataTables,
                    QString &LogTableName);
    void ExecSQL(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                 const QString &CustomParams, const QVariant &CustomParamValues, QString &LogTableName) override;
    QDateTime GetDateTime() override;
    int GetVersion(double Param) override;
    void SetIPAddress(const QString &IPAddress) override;
    void ReSetCustomField() override;
    void Logout(const QString &ClientID) override;
    bool VerifyUser(const QString &UserID, const QString &Password) override;
    void BeginWork() override;
    void CommitWork() override;
    void RollbackWork() override;
    bool SendMsg(const QString &SendUserName, const QString &ReceiveUserName, const QString &Msg) override;
    QVariant ReceiveMsg() override;

    // CallMethod, unless another thread's call holds the connection: then
    // nothing is sent and the answer is false (a timer's call need not wait).
    bool TryCallMethod(const QString &name, QList<KzDispArg> &args, bool resultWanted, QVariant *result);

private:
    void closeLocked();
    int dispIdOf(const QString &name);
    void requireOpen() const;
    template <typename F>
    auto guarded(F &&work) -> decltype(work());

    QString m_name = QStringLiteral("SocketConnection1");
    QString m_address;
    QString m_host;
    quint16 m_port = DefaultPort;
    QString m_serverGuid;
    QString m_serverName;
    bool m_supportCallbacks = true;
    QString m_interceptGuid;
    QString m_interceptName;

    mutable std::recursive_mutex m_mutex;
    std::unique_ptr<TSocketTransport> m_transport;
    std::unique_ptr<KzTransportSender> m_sender;
    std::unique_ptr<TDataBlockInterpreter> m_interpreter;
    int m_objectIndex = -1;
    int m_connectTimeoutMs = -1;
    int m_callTimeoutMs = -1;

    // Method numbers of the server object, resolved once per connection.
    QHash<QString, int> m_dispIds;
};
