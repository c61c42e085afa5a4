#include "server/KzGroupRights.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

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
    QSet<QString> scopeUsers;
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
    QHash<Key, GroupRows> rows;
    QElapsedTimer clock;
    Store() { clock.start(); }
};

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
    for (const KzRow &row : scope.rows)
        if (!kzIsNull(row.value(0)))
            rows.scopeUsers.insert(row.value(0).toString().trimmed().toUpper());
    return rows;
}

// The group's rows: kept ones while fresh, else read now (outside the lock:
// the connection is the session's own).
GroupRows rowsOf(TKzRemoteObject &ro, const QString &groupId)
{
    Store &s = store();
    const Key key{&ro.database(), groupKey(groupId)};
    {
        QMutexLocker locked(&s.lock);
        const auto it = s.rows.constFind(key);
        if (it != s.rows.cend() && s.clock.elapsed() - it->readAtMs < KzGroupRights::kFreshForMs)
            return *it;
    }
    GroupRows rows = readGroup(ro, groupId);
    QMutexLocker locked(&s.lock);
    rows.readAtMs = s.clock.elapsed();
    s.rows.insert(key, rows);
    return rows;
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
    const GroupRows rows = rowsOf(ro, groupId);
    if (rows.system)
        return true;
    for (const int held : rows.bitsByClass.value(className))
        if ((held & bits) == bits)
            return true;
    return false;
}

QSet<QString> KzGroupRights::scopeUsers(TKzRemoteObject &ro, const QString &groupId)
{
    if (groupId.isEmpty())
        return {};
    return rowsOf(ro, groupId).scopeUsers;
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
}

void KzGroupRights::forgetGroup(const QString &groupId)
{
    Store &s = store();
    const QString key = groupKey(groupId);
    QMutexLocker locked(&s.lock);
    s.rows.removeIf([&key](const QHash<Key, GroupRows>::iterator it) { return it.key().groupId == key; });
}
