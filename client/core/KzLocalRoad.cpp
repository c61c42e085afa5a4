/*
 * Passes reads, updates, statements and transaction calls on to one engine object that the caller
 * owns. Two calls do more on the way: UpdateData hashes passwords in the deltas first, and
 * VerifyUser fetches the stored hashes and compares them here. The log writer is handed to the
 * engine only when UpdateData receives its reserved table name, so the constructor alone attaches
 * nothing.
 */
#include "client/core/KzLocalRoad.h"

#include <QStringList>

#include "client/core/KzBesidePasswordCheck.h"
#include "client/core/KzUiText.h"
#include "common/engine/PasswordHash.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/engine/TSystemLog.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

KzLocalRoad::KzLocalRoad(TKzRemoteObject &engine, TSystemLog *systemLog) : m_engine(engine), m_systemLog(systemLog)
{
}

void KzLocalRoad::reopen()
{
    // Never closed; asking again cannot help.
    throw KzError(kzUiText(QStringLiteral("DM_DataAccessForm_NotConnected")));
}

KzDataPacket KzLocalRoad::GetData(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                                  const QString &CustomParams, const QVariantList &CustomParamValues)
{
    return m_engine.GetData(QueryName, Params, ParamValues, CustomParams, QVariant(CustomParamValues));
}

void KzLocalRoad::UpdateData(const QString &TableNames, const QString &PrimaryKeys, const QList<KzDeltaPacket> &Deltas,
                             const QString &LogTableName)
{
    // The writer gets its user name and source before Init, and the engine receives it last,
    // already filled in. Without a log writer the call still returns here, so the reserved name
    // never reaches the engine as a table.
    if (TableNames == QLatin1String("InsertLog_SetUserName")) {
        if (m_systemLog) {
            m_systemLog->UserName = PrimaryKeys;
            m_systemLog->SourceIP = QStringLiteral("local");
            m_systemLog->Init(m_engine);
            m_engine.setSystemLog(m_systemLog);
        }
        return;
    }
    // Passwords are stored hashed on every road, as the server's guard
    // stores them: the login reads nothing else.
    QList<KzDeltaPacket> hashed = Deltas;
    // Hashing changes a packet in place, so it works on the copy and the caller's deltas keep
    // their contents.
    for (KzDeltaPacket &delta : hashed)
        kzHashDeltaPasswords(delta);
    m_engine.UpdateData(TableNames, PrimaryKeys, hashed, LogTableName);
}

void KzLocalRoad::ExecSQL(const QString &QueryName, const QVariantList &Params, const QVariantList &ParamValues,
                          const QString &CustomParams, const QVariantList &CustomParamValues,
                          const QString &LogTableName)
{
    m_engine.ExecSQL(QueryName, Params, ParamValues, CustomParams, QVariant(CustomParamValues), LogTableName);
}

QDateTime KzLocalRoad::GetDateTime()
{
    return kzWallClockNow();
}

bool KzLocalRoad::VerifyUser(const QString &UserID, const QString &Password)
{
    // The parameter marker is asked of the open database, and the user id travels as a bound
    // value, not as part of the SQL text.
    const QString sql = QStringLiteral("select Right_UserRight_PassWord from Right_UserRight where User_ID = %1 "
                                       "and Right_UserRight_IsForbid = 0")
                            .arg(m_engine.database().placeholder(1));
    const KzDataPacket rows = m_engine.GetData(sql, {UserID});
    QStringList stored;
    // An unknown user, a forbidden one and one whose password is null all end with an empty list
    // and are refused below.
    for (const KzRow &row : rows.rows)
        if (!row.isEmpty() && !kzIsNull(row.first()))
            stored << row.first().toString();
    if (stored.isEmpty())
        return false;
    // The lambda borrows the hash list and the password by reference, so both must outlive the
    // check. If several rows came back, one matching hash is enough.
    return kzCheckPasswordBeside([&stored, &Password] {
        for (const QString &hash : stored)
            if (kzVerifyPassword(Password, hash))
                return true;
        return false;
    });
}

void KzLocalRoad::BeginWork()
{
    m_engine.BeginWork();
    // Reached only when the engine's BeginWork did not throw, so a unit that failed to start is
    // not noted.
    noteWorkBegun();
}

void KzLocalRoad::CommitWork()
{
    m_engine.CommitWork();
}

void KzLocalRoad::RollbackWork()
{
    m_engine.RollbackWork();
}

bool KzLocalRoad::inWork() const
{
    // A unit whose call failed stays open, refusing calls, until the caller
    // rolls it back: as on the server, where the session keeps it.
    return m_engine.inWork() || m_engine.workFailed();
}
