/*
 * Decides for one connection whether a SQL text runs unprepared or under a server-side name.
 * useFor() counts a text's uses and offers a name on the second; the caller then reports
 * prepared() or refused(), and nameFor() does that whole cycle itself. ran() can later withdraw
 * the name on its timings. Withdrawn names gather in m_pendingDrops until dropPending() can
 * deallocate them.
 */
#include "common/engine/KzPgStatements.h"

#include <QString>
#include <atomic>
#include <cstring>
#include <utility>

#include "common/types/KzError.h"

namespace {

// Texts remembered per connection; past this the memory starts afresh.
constexpr qsizetype kMaxEntries = 512;
constexpr int kMaxPrepared = 200;

// Shared by the connections of all threads, hence atomic; relaxed order is enough because no other
// data is published through it.
std::atomic<qint64> pgLongRunMs{KzPgStatements::kLongRunMs};

bool runQuietly(PGconn *conn, const QByteArray &sql)
{
    PGresult *r = PQexec(conn, sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    return ok;
}

} // namespace

namespace {

// Looked up on every run: the key is made in one allocation of its final
// size, not copied again as the terminator and the types are appended.
QByteArray entryKey(const QByteArray &sql, const std::vector<Oid> &types)
{
    // The zero byte keeps text and types apart: "select $1" with one int4 parameter gives 9 + 1 +
    // 4 = 14 bytes. The same text with other types is another entry.
    const qsizetype typeBytes = qsizetype(types.size() * sizeof(Oid));
    QByteArray key(sql.size() + 1 + typeBytes, Qt::Uninitialized);
    char *at = key.data();
    std::memcpy(at, sql.constData(), std::size_t(sql.size()));
    at[sql.size()] = '\0';
    if (typeBytes > 0)
        std::memcpy(at + sql.size() + 1, types.data(), std::size_t(typeBytes));
    return key;
}

} // namespace

void KzPgStatements::setLongRunMs(qint64 ms)
{
    pgLongRunMs.store(ms, std::memory_order_relaxed);
}

qint64 KzPgStatements::longRunMs()
{
    return pgLongRunMs.load(std::memory_order_relaxed);
}

QByteArray KzPgStatements::preparedName(const QByteArray &sql, const std::vector<Oid> &types) const
{
    const auto it = m_entries.constFind(entryKey(sql, types));
    return it == m_entries.constEnd() ? QByteArray() : it->name;
}

KzPgStatements::Use KzPgStatements::useFor(PGconn *conn, const QByteArray &sql, const std::vector<Oid> &types)
{
    const QByteArray key = entryKey(sql, types);
    auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        // Both limits are tested only when an unknown text arrives; reaching either one forgets
        // every entry, not just the oldest.
        if (m_entries.size() >= kMaxEntries || m_prepared >= kMaxPrepared)
            forgetAll(conn);
        m_entries.insert(key, Entry{QByteArray(), 1});
        return {};
    }
    if (it->unnamed)
        return {};
    if (!it->name.isEmpty())
        return {it->name, false};
    // The insert above counted the first use, so the second call gets here with 1 and makes it 2.
    if (++it->uses < 2)
        return {};
    // Must come before a new name is handed out: a "deallocate all" still waiting would otherwise
    // take the new statement with it.
    dropPending(conn);
    return {"kz_st" + QByteArray::number(++m_counter), true};
}

void KzPgStatements::prepared(const QByteArray &sql, const std::vector<Oid> &types, const QByteArray &name)
{
    const auto it = m_entries.find(entryKey(sql, types));
    // An entry that already has a name is left alone, so m_prepared counts it once.
    if (it == m_entries.end() || !it->name.isEmpty())
        return;
    it->name = name;
    ++m_prepared;
}

void KzPgStatements::refused(const QByteArray &sql, const std::vector<Oid> &types)
{
    const auto it = m_entries.find(entryKey(sql, types));
    // Erasing the nameless entry starts the count afresh: the text runs unprepared once more
    // before another name is tried.
    if (it != m_entries.end() && it->name.isEmpty())
        m_entries.erase(it);
}

void KzPgStatements::ran(PGconn *conn, const QByteArray &sql, const std::vector<Oid> &types, qint64 elapsedMs,
                         bool byName, const std::function<double()> &planningMs)
{
    const auto it = m_entries.find(entryKey(sql, types));
    if (it == m_entries.end())
        return;
    if (it->quickestMs < 0 || elapsedMs < it->quickestMs)
        it->quickestMs = elapsedMs;
    if (!byName || it->name.isEmpty() || it->judged || it->quickestMs < longRunMs())
        return;
    if (planningMs) {
        const double planning = planningMs();
        if (planning == kPlanningNotNow)
            return;
        // With a quickest run of 150 ms, 5 ms of planning keeps the name (5 * 32 = 160) and 2 ms
        // loses it (64). kPlanningUnknown is negative and falls through to the drop.
        if (planning >= 0 && planning * kPlanningShare >= double(it->quickestMs)) {
            it->judged = true;
            return;
        }
    }
    it->unnamed = true;
    m_pendingDrops.append(std::exchange(it->name, QByteArray()));
    --m_prepared;
    dropPending(conn);
}

QByteArray KzPgStatements::nameFor(PGconn *conn, const QByteArray &sql, const std::vector<Oid> &types)
{
    const Use use = useFor(conn, sql, types);
    if (!use.prepareNow)
        return use.name;
    PGresult *r = PQprepare(conn, use.name.constData(), sql.constData(), int(types.size()), types.data());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
        // Copied before PQclear, which frees the text the pointer refers to.
        const char *m = PQresultErrorMessage(r);
        const QString message = QString::fromUtf8(m && *m ? m : PQerrorMessage(conn)).trimmed();
        PQclear(r);
        refused(sql, types);
        throw KzError(message);
    }
    PQclear(r);
    prepared(sql, types, use.name);
    return use.name;
}

void KzPgStatements::forget(PGconn *conn, const QByteArray &name)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->name == name) {
            m_entries.erase(it);
            --m_prepared;
            m_pendingDrops.append(name);
            break;
        }
    }
    dropPending(conn);
}

void KzPgStatements::forgetAll(PGconn *conn)
{
    if (m_prepared > 0 || !m_pendingDrops.isEmpty()) {
        // One empty name stands for every statement, so the single drops collected so far are
        // superfluous.
        m_pendingDrops.clear();
        m_pendingDrops.append(QByteArray()); // all of them
    }
    m_entries.clear();
    m_prepared = 0;
    dropPending(conn);
}

// Sends nothing, as the session took its statements along. m_counter runs on, so names stay unique
// across reconnects.
void KzPgStatements::reset()
{
    m_entries.clear();
    m_pendingDrops.clear();
    m_prepared = 0;
}

void KzPgStatements::dropPending(PGconn *conn)
{
    // A failed transaction refuses every command until it is rolled back;
    // the drops wait for then.
    if (m_pendingDrops.isEmpty() || !conn || PQtransactionStatus(conn) == PQTRANS_INERROR)
        return;
    const QList<QByteArray> drops = std::exchange(m_pendingDrops, {});
    for (const QByteArray &name : drops) {
        const bool all = name.isEmpty();
        // "deallocate all" also drops what a later drop in the list names.
        runQuietly(conn, all ? QByteArray("deallocate all") : "deallocate " + name);
        if (all)
            break;
    }
}
