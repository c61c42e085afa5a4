/*
 * Decides whether a session's proof still stands by comparing the stored operator row with the
 * group and password hash the session proved. A process-wide generation counter links the
 * sessions: a write to a deciding table raises it, and each session whose m_seen differs reads its
 * row again. proved must come first, then holds at each call; wrote and unitEnded report the
 * session's own writes.
 */
#include "server/KzProofCheck.h"

#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/DataPacket.h"
#include "common/types/KzVariant.h"
#include "server/KzSessionIdentity.h"
#include "server/KzWriteGuard.h"

#include <algorithm>

std::atomic<quint64> KzProofCheck::s_generation{0};
std::atomic<qint64> KzProofCheck::s_recheckMs{KzProofCheck::kRecheckMs};

namespace {

bool isProofTable(const QString &table)
{
    static const QStringList tables{QStringLiteral("users"), QStringLiteral("right_userright"),
                                    QStringLiteral("right_module")};
    return tables.contains(table.trimmed().toLower());
}

} // namespace

bool KzProofCheck::decidesProofs(const QStringList &tables)
{
    return std::any_of(tables.cbegin(), tables.cend(), isProofTable);
}

bool KzProofCheck::statementDecidesProofs(const QString &sqlText)
{
    const QStringList tables = KzWriteGuard::writtenTables(sqlText).keys();
    return decidesProofs(tables);
}

void KzProofCheck::proved(const QString &hash)
{
    m_hash = hash;
    m_seen = s_generation.load();
    m_lastRead.start();
    m_unitWrote = false;
}

void KzProofCheck::forget()
{
    m_hash.clear();
    m_lastRead.invalidate();
    m_unitWrote = false;
}

qint64 KzProofCheck::recheckMs()
{
    return s_recheckMs.load();
}

void KzProofCheck::setRecheckMs(qint64 ms)
{
    s_recheckMs.store(ms);
}

bool KzProofCheck::due() const
{
    // A new or forgotten proof has an invalid timer, so it is due at once, whatever the generation
    // says.
    return !m_lastRead.isValid() || m_seen != s_generation.load() || m_lastRead.hasExpired(recheckMs());
}

KzProofCheck::Row KzProofCheck::readRow(TKzRemoteObject &ro, const KzSessionIdentity &who)
{
    const TKzDataBase &db = ro.database();
    const KzDataPacket rows = ro.GetData(
        QStringLiteral("select r.Right_Module_ID, r.Right_UserRight_PassWord from Right_UserRight r "
                       "inner join Users u on u.User_ID = r.User_ID "
                       "where r.Right_UserRight_ID = %1 and r.User_ID = %2 and r.Right_UserRight_IsForbid = 0")
            .arg(db.placeholder(1), db.placeholder(2)),
        {who.operatorRowId, who.userId});
    Row row;
    // The join and the forbid flag are in the query, so a forbidden operator or a deleted user
    // shows up simply as no row.
    if (rows.rows.size() != 1)
        return row;
    row.found = true;
    row.groupId = rows.rows.first().value(0).toString();
    row.hash = kzIsNull(rows.rows.first().value(1)) ? QString() : rows.rows.first().value(1).toString();
    return row;
}

bool KzProofCheck::holds(TKzRemoteObject &ro, const KzSessionIdentity &who)
{
    if (!due())
        return true;
    // Taken before the read: a change that lands during it is seen next time.
    const quint64 generation = s_generation.load();
    const Row row = readRow(ro, who);
    // A failure leaves m_seen and the timer as they were, so the next call is still due and reads
    // the row again.
    if (!row.found || row.groupId != who.groupId || row.hash != m_hash)
        return false;
    m_seen = generation;
    m_lastRead.start();
    return true;
}

void KzProofCheck::wrote(TKzRemoteObject &ro, const KzSessionIdentity &who, bool inUnit)
{
    // Inside a unit nobody else sees the change before the commit.
    if (inUnit)
        m_unitWrote = true;
    else
        changed();
    // A session without a proof has no hash to carry forward.
    if (!who.verified)
        return;
    // Taking over the new hash lets the session's own password change pass the next holds. If the
    // group changed, the old hash stays and holds refuses on the group.
    const Row row = readRow(ro, who);
    if (row.found && row.groupId == who.groupId)
        m_hash = row.hash;
}

void KzProofCheck::unitEnded(bool committed)
{
    // A unit rolled back changed nothing for the other sessions, so the generation stays.
    if (m_unitWrote && committed)
        changed();
    m_unitWrote = false;
}

void KzProofCheck::changed()
{
    ++s_generation;
}
