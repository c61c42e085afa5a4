#pragma once

#include <functional>

#include "client/core/KzRoad.h"

class TUDPConnection;

// The road of the network mode over UDP: each call travels as the record of
// its operation through the UDP client, with the values in the same forms as
// on the TCP road (the server's dispatch reads both alike). The client is not
// owned. A request the server never answered asks the reconnect question in
// the client and fails with "DM_DataAccessForm_NotConnected": a lost answer is
// never taken for an empty result. After a reconnection the road logs the new
// session in and proves the user again.
class KzUdpRoad : public KzRoad
{
public:
    using Login = std::function<void()>;

    // `login` logs a new session in (the connection module knows how).
    KzUdpRoad(TUDPConnection &client, Login login);
    ~KzUdpRoad() override;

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

private:
    // The new session knows nobody and holds no unit of work.
    void restoreSession();

    TUDPConnection &m_client;
    Login m_login;
    bool m_inWork = false;
    QString m_provedUser;
    QString m_provedPassword;
};
