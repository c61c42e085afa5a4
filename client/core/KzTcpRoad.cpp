#include "client/core/KzTcpRoad.h"

#include "client/core/KzUiText.h"
#include "common/packet/PacketCodec.h"
#include "common/protocol/SocketConnection.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

namespace {

// Runs a call on the connection. A failure that closed it is the transport's
// (a lost server, a broken line): the user reads the UI text, the log keeps
// the socket's own words. A failure that left it open is the server's answer.
template <typename Call>
auto onConnection(const TSocketConnection &connection, Call call) -> decltype(call())
{
    try {
        return call();
    } catch (const KzError &e) {
        if (connection.Connected())
            throw;
        qWarning("KzClient: the connection to the server was lost: %s", qUtf8Printable(e.message()));
        throw KzError(kzUiText(QStringLiteral("DM_DataAccessForm_NotConnected")));
    }
}

} // namespace

KzTcpRoad::KzTcpRoad(TSocketConnection &connection, Reconnect reconnect)
    : m_connection(connection), m_reconnect(std::move(reconnect))
{
}

bool KzTcpRoad::isOpen() const
{
    return m_connection.Connected();
}

void KzTcpRoad::reopen()
{
    // A unit of work dies with its session (the server rolled it back); the
    // new session starts outside any unit.
    const bool unitLost = m_inWork;
    m_inWork = false;
    if (!m_reconnect)
        throw KzError(kzUiText(QStringLiteral("DM_DataAccessForm_NotConnected")));
    try {
        m_reconnect();
        // A new session knows nobody: prove the user's password again.
        if (!m_provedUser.isEmpty())
            m_connection.VerifyUser(m_provedUser, m_provedPassword);
    } catch (const KzError &e) {
        if (m_connection.Connected())
            throw;
        qWarning("KzClient: cannot reconnect to the server: %s", qUtf8Printable(e.message()));
        throw KzError(kzUiText(QStringLiteral("DM_ConnectionForm_CannotConnect")));
    }
    // The work that ran in the lost unit is gone: its caller must not go on
    // as if it were still inside it, or the rest would be saved alone.
    if (unitLost)
        throw KzError(kzUiText(QStringLiteral("DM_DataAccessForm_WorkLost")));
}

QVariantList KzTcpRoad::wireNames(const QVariantList &names)
{
    return names.isEmpty() ? QVariantList{kzNull()} : names;
}

QVariantList KzTcpRoad::wireDeltas(const QList<KzDeltaPacket> &deltas)
{
    QVariantList wire;
    for (const KzDeltaPacket &delta : deltas)
        wire.append(delta.isEmpty() ? kzNull() : QVariant(kzEncodeDelta(delta)));
    return wire.isEmpty() ? QVariantList{kzNull()} : wire;
}

KzDataPacket KzTcpRoad::packetFromWire(const QVariant &result)
{
    if (!result.isValid() || kzIsNull(result))
        return KzDataPacket();
    return kzDecodeDataPacket(result.toByteArray());
}

QVariant KzTcpRoad::getDataOnWire(TSocketConnection &connection, const QString &QueryName, const QVariantList &Params,
                                  const QVariantList &ParamValues, const QString &CustomParams,
                                  const QVariantList &CustomParamValues)
{
    // Names and values travel as one Null together, or both as given.
    const bool noParams = Params.isEmpty();
    return connection.GetData(QueryName, wireNames(Params), noParams ? wireNames(Params) : ParamValues, CustomParams,
                              QVariant(CustomParamValues));
}

KzDataPacket KzTcpRoad::GetData(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                                const QString &CustomParams, const QVariantList &CustomParamValues)
{
    return packetFromWire(onConnection(m_connection, [&] {
        return getDataOnWire(m_connection, QueryName, Params, ParamValues, CustomParams, CustomParamValues);
    }));
}

void KzTcpRoad::UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QList<KzDeltaPacket> &Deltas,
                           const QString &LogTableName)
{
    QString logName = LogTableName;
    onConnection(m_connection, [&] {
        // Built in a statement of its own, so that the call holds the only
        // reference to each encoded change and the block takes its bytes.
        QVariant deltas(wireDeltas(Deltas));
        m_connection.UpdateData(TableNames, PrimaryKeys, std::move(deltas), logName);
    });
}

void KzTcpRoad::ExecSQL(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                        const QString &CustomParams, const QVariantList &CustomParamValues, const QString &LogTableName)
{
    QString logName = LogTableName;
    const bool noParams = Params.isEmpty();
    onConnection(m_connection, [&] {
        m_connection.ExecSQL(QueryName, wireNames(Params), noParams ? wireNames(Params) : ParamValues, CustomParams,
                             QVariant(CustomParamValues), logName);
    });
}

QDateTime KzTcpRoad::GetDateTime()
{
    return onConnection(m_connection, [&] { return m_connection.GetDateTime(); });
}

bool KzTcpRoad::VerifyUser(const QString &UserID, const QString &Password)
{
    const bool ok = onConnection(m_connection, [&] { return m_connection.VerifyUser(UserID, Password); });
    if (ok) {
        m_provedUser = UserID;
        m_provedPassword = Password;
    }
    return ok;
}

void KzTcpRoad::BeginWork()
{
    onConnection(m_connection, [&] { m_connection.BeginWork(); });
    m_inWork = true;
    noteWorkBegun();
}

void KzTcpRoad::CommitWork()
{
    // Whatever the answer, the unit is over: committed, or rolled back by the
    // server when the commit failed.
    m_inWork = false;
    onConnection(m_connection, [&] { m_connection.CommitWork(); });
}

void KzTcpRoad::RollbackWork()
{
    m_inWork = false;
    onConnection(m_connection, [&] { m_connection.RollbackWork(); });
}

bool KzTcpRoad::inWork() const
{
    return m_inWork && m_connection.Connected();
}
