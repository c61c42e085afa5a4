#include "server/KzGroupRights.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <memory>

#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/DataPacket.h"
#include "common/types/KzVariant.h"

namespace {

// One group's rows as one connection read them.
struct GroupRows
{
    qint64 readAtMs = 0;
    bool system = false;
    QHash<QString, QList<int>> bitsByClass; // class name -> the bits of each of its rows
    QSet<QString> scopeUsers;               // by User_ID in upper case
    QSet<QString> scopeUserIds;             // as stored: matched as the database matches them
};

struct Key
{
    const TKzDataBase *database;
    QString groupId;
    friend bool operator==(const Key &, const Key &) = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return qHashMulti(seed, quintptr(key.database), key.groupId);
}

struct Store
{
    QMutex lock;
    QHash<Key, std::shared_ptr<const GroupRows>> rows;
    QElapsedTimer clock;
    Store() { clock.start(); }
};

// Raised by every forget: a thread's own copies from before it are stale.
std::atomic<quint64> g_generation{0};

Store &store()
{
    static Store s;
    return s;
}

QString groupKey(const QString &groupId)
{
    return groupId.trimmed().toUpper();
}

GroupRows readGroup(TKzRemoteObject &ro, const QString &groupId)
{
    TKzDataBase &db = ro.database();
    GroupRows rows;
    const KzDataPacket system =
        ro.GetData(QStringLiteral("select Right_Module_IsSystem from Right_Module where Right_Module_ID = %1")
                       .arg(db.placeholder(1)),
                   {groupId});
    rows.system =
        !system.rows.isEmpty() && !kzIsNull(system.rows.first().value(0)) && system.rows.first().value(0).toInt() != 0;
    const KzDataPacket rights = ro.GetData(
        QStringLiteral("select c.Right_Class_Name, g.Right_Group_RightType from Right_Group g inner join Right_Class c "
                       "on c.Right_Class_ID = g.Right_Class_ID where g.Right_Module_ID = %1")
            .arg(db.placeholder(1)),
        {groupId});
    for (const KzRow &row : rights.rows)
        if (!kzIsNull(row.value(0)) && !kzIsNull(row.value(1)))
            rows.bitsByClass[row.value(0).toString()].append(row.value(1).toInt());
    const KzDataPacket scope = ro.GetData(
        QStringLiteral("select User_ID from Right_QueryRight where Right_Module_ID = %1").arg(db.placeholder(1)),
        {groupId});
    for (const KzRow &row : scope.rows) {
        if (kzIsNull(row.value(0)))
            continue;
        const QString userId = row.value(0).toString();
        rows.scopeUsers.insert(userId.trimmed().toUpper());
        rows.scopeUserIds.insert(userId);
    }
    return rows;
}

// What this thread was last told, per connection and group. Every session
// runs its calls on a thread of its own and asks about its own group several
// times a call: while nothing was forgotten since and the rows are fresh, the
// answer comes from here, without the lock every session shares.
struct ThreadCopies
{
    quint64 generation = 0;
    QHash<Key, std::shared_ptr<const GroupRows>> rows; // by the group as asked, not normalised
};

thread_local ThreadCopies t_copies;

// A session meets every connection of the pool in turn; more than this many
// copies means groups come and go on this thread, and it starts afresh.
constexpr qsizetype kMostThreadCopies = 512;

bool fresh(const Store &s, const GroupRows &rows)
{
    return s.clock.elapsed() - rows.readAtMs < KzGroupRights::kFreshForMs;
}

// The group's rows: kept ones while fresh, else read now (outside the lock:
// the connection is the session's own). The answer is this thread's copy:
// good until the thread asks again.
const GroupRows &rowsOf(TKzRemoteObject &ro, const QString &groupId)
{
    Store &s = store();
    // Taken before anything is looked at: a forget during the look or the
    // read leaves this thread's copy marked stale.
    const quint64 generation = g_generation.load(std::memory_order_acquire);
    const TKzDataBase *database = &ro.database();
    ThreadCopies &copies = t_copies;
    if (copies.generation != generation || copies.rows.size() > kMostThreadCopies) {
        copies.rows.clear();
        copies.generation = generation;
    }
    const Key asked{database, groupId};
    if (const auto copy = copies.rows.constFind(asked); copy != copies.rows.cend() && fresh(s, **copy))
        return **copy;
    const Key key{database, groupKey(groupId)};
    std::shared_ptr<const GroupRows> rows;
    {
        QMutexLocker locked(&s.lock);
        const auto it = s.rows.constFind(key);
        if (it != s.rows.cend() && fresh(s, **it))
            rows = *it;
    }
    if (!rows) {
        auto read = std::make_shared<GroupRows>(readGroup(ro, groupId));
        QMutexLocker locked(&s.lock);
        read->readAtMs = s.clock.elapsed();
        // Rows read across a forget may be older than the forget: they serve
        // this call but are not kept for others.
        if (g_generation.load(std::memory_order_acquire) == generation)
            s.rows.insert(key, read);
        rows = std::move(read);
    }
    return **copies.rows.insert(asked, std::move(rows));
}

} // namespace

bool KzGroupRights::isSystemGroup(TKzRemoteObject &ro, const QString &groupId)
{
    if (groupId.isEmpty())
        return false;
    return rowsOf(ro, groupId).system;
}

bool KzGroupRights::holds(TKzRemoteObject &ro, const QString &groupId, const QString &className, int bits)
{
    if (groupId.isEmpty())
        return false;
    const GroupRows &rows = rowsOf(ro, groupId);
    if (rows.system)
        return true;
    const auto it = rows.bitsByClass.constFind(className);
    if (it == rows.bitsByClass.cend())
        return false;
    return std::any_of(it->cbegin(), it->cend(), [bits](int held) { return (held & bits) == bits; });
}

QSet<QString> KzGroupRights::scopeUsers(TKzRemoteObject &ro, const QString &groupId)
{
    if (groupId.isEmpty())
        return {};
    return rowsOf(ro, groupId).scopeUsers;
}

bool KzGroupRights::scopeLists(TKzRemoteObject &ro, const QString &groupId, const QString &userId)
{
    if (groupId.isEmpty())
        return false;
    return rowsOf(ro, groupId).scopeUserIds.contains(userId);
}

bool KzGroupRights::touchesRights(const QString &tablesOrText)
{
    static const QRegularExpression rightsTable(
        QStringLiteral(R"(\bright_(module|group|class|userright|queryright)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return tablesOrText.contains(rightsTable);
}

void KzGroupRights::forgetAll()
{
    Store &s = store();
    QMutexLocker locked(&s.lock);
    s.rows.clear();
    g_generation.fetch_add(1, std::memory_order_acq_rel);
}

void KzGroupRights::forgetGroup(const QString &groupId)
{
    Store &s = store();
    const QString key = groupKey(groupId);
    QMutexLocker locked(&s.lock);
    s.rows.removeIf(
        [&key](const QHash<Key, std::shared_ptr<const GroupRows>>::iterator it) { return it.key().groupId == key; });
    g_generation.fetch_add(1, std::memory_order_acq_rel);
}
