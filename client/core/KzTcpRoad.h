#pragma once

#include <functional>

#include "client/core/KzRoad.h"

class TSocketConnection;

// The road of the network mode over TCP: IKzServer calls on the socket
// connection, with the values in the forms the server's dispatch reads
// (packets as byte arrays, an empty name list as an array of one Null, Null
// for an unchanged table). The connection is not owned; `reconnect` opens it
// again and logs the client in (the connection module knows how).
class KzTcpRoad : public KzRoad
{
public:
    using Reconnect = std::function<void()>;

    KzTcpRoad(TSocketConnection &connection, Reconnect reconnect);

    bool isLocal() const override { return false; }
    bool isOpen() const override;
    void reopen() override;

    KzDataPacket GetData(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                         const QString &CustomParams, const QVariantList &CustomParamValues) override;
    void UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QList<KzDeltaPacket> &Deltas,
                    const QString &LogTableName) override;
    void ExecSQL(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                 const QString &CustomParams, const QVariantList &CustomParamValues,
                 const QString &LogTableName) override;
    QDateTime GetDateTime() override;
    bool VerifyUser(const QString &UserID, const QString &Password) override;

    void BeginWork() override;
    void CommitWork() override;
    void RollbackWork() override;
    bool inWork() const override;

    // The wire forms, shared with whoever must write the same bytes.
    // Parameter names and values: with no names both travel as one Null.
    static QVariantList wireNames(const QVariantList &names);
    // One byte array per changed table, Null for an unchanged one; with no
    // table at all, an array of one Null.
    static QVariantList wireDeltas(const QList<KzDeltaPacket> &deltas);
    // A GetData result: Null (or nothing) is an empty packet.
    static KzDataPacket packetFromWire(const QVariant &result);
    // The GetData call itself, in those forms; its wire result.
    static QVariant getDataOnWire(TSocketConnection &connection, const QString &QueryName, const QVariantList &Params,
                                  const QVariantList &ParamValues, const QString &CustomParams,
                                  const QVariantList &CustomParamValues);

private:
    TSocketConnection &m_connection;
    Reconnect m_reconnect;
    bool m_inWork = false;
    QString m_provedUser;
    QString m_provedPassword;
};
