#include "server/KzUserScope.h"

#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/DataPacket.h"
#include "server/KzGroupRights.h"
#include "server/KzSessionIdentity.h"

const QString &KzUserScope::publicAccountId()
{
    static const QString id = QStringLiteral("654946B9-E368-4148-A58D-7EE32AD84112");
    return id;
}

KzUserScope::KzUserScope(TKzRemoteObject &ro, const KzSessionIdentity &who) : m_ro(ro), m_who(who)
{
}

bool KzUserScope::isSystemGroup()
{
    if (m_system < 0)
        m_system = m_who.verified && KzGroupRights::isSystemGroup(m_ro, m_who.groupId) ? 1 : 0;
    return m_system == 1;
}

bool KzUserScope::owns(const QString &userId)
{
    const QString owner = userId.trimmed();
    if (!m_who.verified)
        return false;
    if (owner.isEmpty() || owner.compare(m_who.userId, Qt::CaseInsensitive) == 0
        || owner.compare(publicAccountId(), Qt::CaseInsensitive) == 0)
        return true;
    if (isSystemGroup())
        return true;
    const QString key = owner.toUpper();
    const auto it = m_known.constFind(key);
    if (it != m_known.constEnd())
        return *it;
    TKzDataBase &db = m_ro.database();
    const KzDataPacket rows =
        m_ro.GetData(QStringLiteral("select User_ID from Right_QueryRight where Right_Module_ID = %1 and User_ID = %2")
                         .arg(db.placeholder(1), db.placeholder(2)),
                     {m_who.groupId, owner});
    const bool scoped = !rows.rows.isEmpty();
    m_known.insert(key, scoped);
    return scoped;
}
