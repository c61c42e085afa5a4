#include "client/core/KzUdpRoad.h"

#include "client/core/KzTcpRoad.h"
#include "client/core/KzUiText.h"
#include "client/core/UDPConnection.h"
#include "common/types/KzError.h"

KzUdpRoad::KzUdpRoad(TUDPConnection &client, Login login) : m_client(client), m_login(std::move(login))
{
    m_client.afterReconnect = [this] { restoreSession(); };
}

KzUdpRoad::~KzUdpRoad()
{
    m_client.afterReconnect = nullptr;
}

bool KzUdpRoad::isOpen() const
{
    return m_client.Active();
}

void KzUdpRoad::restoreSession()
{
    // A unit of work dies with its session (the server rolled it back).
    m_inWork = false;
    if (m_login)
        m_login();
    if (!m_provedUser.isEmpty())
        m_client.VerifyUser(m_provedUser, m_provedPassword);
}

void KzUdpRoad::reopen()
{
    const bool unitLost = m_inWork;
    m_client.setActive(true);
    if (!m_client.Active())
        throw KzError(kzUiText(QStringLiteral("DM_ConnectionForm_CannotConnect")));
    restoreSession();
    // The work that ran in the lost unit is gone: its caller must not go on
    // as if it were still inside it, or the rest would be saved alone.
    if (unitLost)
        throw KzError(kzUiText(QStringLiteral("DM_DataAccessForm_WorkLost")));
}

KzDataPacket KzUdpRoad::GetData(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                                const QString &CustomParams, const QVariantList &CustomParamValues)
{
    const bool noParams = Params.isEmpty();
    const QVariantList names = KzTcpRoad::wireNames(Params);
    return KzTcpRoad::packetFromWire(
        m_client.GetData(QueryName, names, noParams ? names : ParamValues, CustomParams, QVariant(CustomParamValues)));
}

void KzUdpRoad::UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QList<KzDeltaPacket> &Deltas,
                           const QString &LogTableName)
{
    QString logName = LogTableName;
    m_client.UpdateData(TableNames, PrimaryKeys, QVariant(KzTcpRoad::wireDeltas(Deltas)), logName);
}

void KzUdpRoad::ExecSQL(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                        const QString &CustomParams, const QVariantList &CustomParamValues, const QString &LogTableName)
{
    QString logName = LogTableName;
    const bool noParams = Params.isEmpty();
    const QVariantList names = KzTcpRoad::wireNames(Params);
    m_client.ExecSQL(QueryName, names, noParams ? names : ParamValues, CustomParams, QVariant(CustomParamValues),
                     logName);
}

QDateTime KzUdpRoad::GetDateTime()
{
    return m_client.GetDateTime();
}

bool KzUdpRoad::VerifyUser(const QString &UserID, const QString &Password)
{
    const bool ok = m_client.VerifyUser(UserID, Password);
    if (ok) {
        m_provedUser = UserID;
        m_provedPassword = Password;
    }
    return ok;
}

void KzUdpRoad::BeginWork()
{
    m_client.BeginWork();
    m_inWork = true;
    noteWorkBegun();
}

void KzUdpRoad::CommitWork()
{
    // Whatever the answer, the unit is over: committed, or rolled back by the
    // server when the commit failed.
    m_inWork = false;
    m_client.CommitWork();
}

void KzUdpRoad::RollbackWork()
{
    m_inWork = false;
    m_client.RollbackWork();
}

bool KzUdpRoad::inWork() const
{
    return m_inWork && m_client.Active();
}
