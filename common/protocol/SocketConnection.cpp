/*
 * Carries each IKzServer method to a remote server object as a call by name, over one TCP
 * connection. A method packs its parameters into a list and hands it to CallMethod, which resolves
 * the name to a number and sends the call through interpreter, sender and transport. Open() builds
 * that chain and creates the server object; closeLocked() takes both down. One recursive mutex
 * covers opening, closing and calls, so a thread's request waits until another's answer has
 * arrived. The settings for address, port and server are read by Open(), so changing them later
 * affects only the next opening.
 */
#include "common/protocol/SocketConnection.h"

#include <QDateTime>

#include "common/protocol/DataBlock.h"
#include "common/protocol/DataBlockInterpreter.h"
#include "common/protocol/KzServerDispatch.h"
#include "common/protocol/SocketSender.h"
#include "common/protocol/SocketTransport.h"
#include "common/types/KzError.h"

TSocketConnection::TSocketConnection() = default;

TSocketConnection::~TSocketConnection()
{
    Close();
}

void TSocketConnection::setAddress(const QString &address)
{
    // Only a non-empty address clears the host, so setting an empty one leaves a host already
    // chosen in place.
    m_address = address;
    if (!address.isEmpty())
        m_host.clear();
}

void TSocketConnection::setHost(const QString &host)
{
    m_host = host;
    if (!host.isEmpty())
        m_address.clear();
}

// Takes the mutex, so it waits while another thread's call is running. Open() asks it with the
// lock already held, which is one reason the mutex is recursive.
bool TSocketConnection::Connected() const
{
    std::lock_guard lock(m_mutex);
    return m_transport && m_transport->connected() && m_objectIndex >= 0;
}

void TSocketConnection::setCallTimeoutMs(int ms)
{
    std::lock_guard lock(m_mutex);
    m_callTimeoutMs = ms;
    if (m_sender)
        m_sender->setReplyTimeoutMs(ms);
}

void TSocketConnection::Open()
{
    std::lock_guard lock(m_mutex);
    if (Connected())
        return;
    // The socket may have dropped while the old objects and method numbers remained; they go
    // before new ones are made.
    closeLocked();
    if (m_address.isEmpty() && m_host.isEmpty())
        throw KzError(QStringLiteral("No address specified"));
    if (m_serverGuid.isEmpty() && m_serverName.isEmpty())
        throw KzError(QStringLiteral("Cannot connect, %1 must contain a valid ServerName or ServerGUID").arg(m_name));
    try {
        m_transport = std::make_unique<TSocketTransport>();
        m_transport->connectTo(m_address.isEmpty() ? m_host : m_address, m_port, m_connectTimeoutMs);
        m_sender = std::make_unique<KzTransportSender>(*m_transport);
        m_interpreter = std::make_unique<TDataBlockInterpreter>(m_sender.get());
        m_sender->setInterpreter(m_interpreter.get());
        // A peer that accepts and never answers must not hold the open.
        m_sender->setReplyTimeoutMs(m_connectTimeoutMs);
        // The GUID wins when both it and the name are set. Until this returns, the index is still
        // -1, so a failure here makes closeLocked() skip freeing an object that was never created.
        m_objectIndex = m_interpreter->CallCreateObject(m_serverGuid.isEmpty() ? m_serverName : m_serverGuid);
        m_sender->setReplyTimeoutMs(m_callTimeoutMs);
    } catch (...) {
        closeLocked();
        throw;
    }
}

void TSocketConnection::Close()
{
    std::lock_guard lock(m_mutex);
    closeLocked();
}

// The caller holds the mutex. May be called in any state, half open or already closed.
void TSocketConnection::closeLocked()
{
    if (m_interpreter && m_transport && m_transport->connected() && m_objectIndex >= 0) {
        try {
            m_interpreter->CallFreeObject(m_objectIndex);
        } catch (...) {
            // The connection is going away; a lost free is answered by the
            // server releasing the object with the connection.
        }
    }
    m_objectIndex = -1;
    // The numbers belong to the server object just given up; the next one has to be asked afresh.
    m_dispIds.clear();
    // Taken down in the reverse of the order in Open(), because the interpreter was given a
    // pointer to the sender, and the sender a reference to the transport.
    m_interpreter.reset();
    m_sender.reset();
    m_transport.reset();
}

void TSocketConnection::requireOpen() const
{
    if (!m_transport || !m_transport->connected() || m_objectIndex < 0)
        throw KzError(QStringLiteral("Not connected to the server"));
}

// Runs work with the mutex held and the connection known to be open. The check stands outside the
// try block, so the handler can use m_transport without testing it when the connection was never
// opened.
template <typename F>
auto TSocketConnection::guarded(F &&work) -> decltype(work())
{
    std::lock_guard lock(m_mutex);
    requireOpen();
    try {
        return work();
    } catch (...) {
        // A socket failure leaves the stream unusable: the connection closes.
        if (!m_transport->connected())
            closeLocked();
        throw;
    }
}

QVariant TSocketConnection::CallMethod(const QString &name, QList<KzDispArg> &args, bool resultWanted)
{
    return guarded([&] {
        // Resolving the name and invoking it happen under one lock, so no other thread can close
        // or reopen the connection between them and make the number stale.
        return m_interpreter->CallInvoke(m_objectIndex, dispIdOf(name), KzDispFlags::Method, args, resultWanted);
    });
}

bool TSocketConnection::TryCallMethod(const QString &name, QList<KzDispArg> &args, bool resultWanted, QVariant *result)
{
    // The lock is kept while CallMethod takes it again, which the recursive mutex allows. For the
    // same reason a nested call on the thread that already holds the connection goes through. On
    // false or an exception *result is left untouched; it must not be null.
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    *result = CallMethod(name, args, resultWanted);
    return true;
}

int TSocketConnection::dispIdOf(const QString &name)
{
    // A server object's numbers stay the same for its life, which is the
    // connection's; a name the server does not know is asked again.
    const auto known = m_dispIds.constFind(name);
    if (known != m_dispIds.cend())
        return *known;
    const int dispId = m_interpreter->CallGetIDsOfNames(m_objectIndex, name);
    m_dispIds.insert(name, dispId);
    return dispId;
}

void TSocketConnection::Login(const QString &ClientID)
{
    QList<KzDispArg> args{{ClientID}};
    CallMethod(QStringLiteral("Login"), args, false);
}

QVariant TSocketConnection::GetData(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                                    const QString &CustomParams, const QVariant &CustomParamValues)
{
    QList<KzDispArg> args{{QueryName}, {Params}, {ParamValues}, {CustomParams}, {CustomParamValues}};
    return CallMethod(QStringLiteral("GetData"), args, true);
}

void TSocketConnection::UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QVariant &DataTables,
                                   QString &LogTableName)
{
    // The copy selects the overload that takes an rvalue and leaves the caller's variant as it
    // was.
    UpdateData(TableNames, PrimaryKeys, QVariant(DataTables), LogTableName);
}

void TSocketConnection::UpdateData(const QString &TableNames, const QString &PrimaryKeys, QVariant &&DataTables,
                                   QString &LogTableName)
{
    // The true marks the log table name as by-reference, so the server's value comes back in the
    // same element, args[3]. If the call throws, LogTableName is not assigned.
    QList<KzDispArg> args{{TableNames}, {PrimaryKeys}, {std::move(DataTables)}, {LogTableName, true}};
    CallMethod(QStringLiteral("UpdateData"), args, false);
    LogTableName = args[3].value.toString();
}

void TSocketConnection::ExecSQL(const QString &QueryName, const QVariant &Params, const QVariant &ParamValues,
                                const QString &CustomParams, const QVariant &CustomParamValues, QString &LogTableName)
{
    QList<KzDispArg> args{{QueryName},         {Params}, {ParamValues}, {CustomParams}, {CustomParamValues},
                          {LogTableName, true}};
    CallMethod(QStringLiteral("ExecSQL"), args, false);
    LogTableName = args[5].value.toString();
}

QDateTime TSocketConnection::GetDateTime()
{
    QList<KzDispArg> args;
    const QVariant result = CallMethod(QStringLiteral("GetDateTime"), args, true);
    // A result of another type is raised as a bad packet rather than read as an invalid date. The
    // call is over by then, so this leaves the connection open.
    if (result.typeId() != QMetaType::QDateTime)
        kzThrowInvalidDataPacket();
    return result.toDateTime();
}

int TSocketConnection::GetVersion(double Param)
{
    QList<KzDispArg> args{{Param}};
    // toInt() gives 0 when the result cannot be read as a number.
    return CallMethod(QStringLiteral("GetVersion"), args, true).toInt();
}

void TSocketConnection::SetIPAddress(const QString &IPAddress)
{
    QList<KzDispArg> args{{IPAddress}};
    CallMethod(QStringLiteral("SetIPAddress"), args, false);
}

void TSocketConnection::ReSetCustomField()
{
    QList<KzDispArg> args;
    CallMethod(QStringLiteral("ReSetCustomField"), args, false);
}

void TSocketConnection::Logout(const QString &ClientID)
{
    QList<KzDispArg> args{{ClientID}};
    CallMethod(QStringLiteral("Logout"), args, false);
}

bool TSocketConnection::VerifyUser(const QString &UserID, const QString &Password)
{
    QList<KzDispArg> args{{UserID}, {Password}};
    return CallMethod(QStringLiteral("VerifyUser"), args, true).toBool();
}

// The mutex covers one call, not the span up to CommitWork or RollbackWork, so calls from other
// threads sharing this connection can come between.
void TSocketConnection::BeginWork()
{
    QList<KzDispArg> args;
    CallMethod(QStringLiteral("BeginWork"), args, false);
}

void TSocketConnection::CommitWork()
{
    QList<KzDispArg> args;
    CallMethod(QStringLiteral("CommitWork"), args, false);
}

void TSocketConnection::RollbackWork()
{
    QList<KzDispArg> args;
    CallMethod(QStringLiteral("RollbackWork"), args, false);
}

bool TSocketConnection::SendMsg(const QString &SendUserName, const QString &ReceiveUserName, const QString &Msg)
{
    QList<KzDispArg> args{{SendUserName}, {ReceiveUserName}, {Msg}};
    return CallMethod(QStringLiteral("SendMsg"), args, true).toBool();
}

QVariant TSocketConnection::ReceiveMsg()
{
    QList<KzDispArg> args;
    return CallMethod(QStringLiteral("ReceiveMsg"), args, true);
}
