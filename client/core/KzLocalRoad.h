#pragma once

#include "client/core/KzRoad.h"

class TKzRemoteObject;
class TSystemLog;

// The road of the local modes: the data engine in this process, with the log
// writer of its system log. Neither is owned.
class KzLocalRoad : public KzRoad
{
public:
    KzLocalRoad(TKzRemoteObject &engine, TSystemLog *systemLog);

    bool isLocal() const override { return true; }
    bool isOpen() const override { return true; }
    void reopen() override;

    KzDataPacket GetData(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                         const QString &CustomParams, const QVariantList &CustomParamValues) override;
    // The name "InsertLog_SetUserName" only gives the log writer the user
    // name in PrimaryKeys; nothing reaches the database.
    void UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QList<KzDeltaPacket> &Deltas,
                    const QString &LogTableName) override;
    void ExecSQL(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                 const QString &CustomParams, const QVariantList &CustomParamValues,
                 const QString &LogTableName) override;
    QDateTime GetDateTime() override;
    // The same rule as the server's: a user who is not forbidden and whose
    // stored hash matches.
    bool VerifyUser(const QString &UserID, const QString &Password) override;

    void BeginWork() override;
    void CommitWork() override;
    void RollbackWork() override;
    bool inWork() const override;

private:
    TKzRemoteObject &m_engine;
    TSystemLog *m_systemLog;
};
