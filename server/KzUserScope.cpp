/*
 * Decides row ownership from the cheapest test to the dearest: plain id comparisons first, then
 * the group lookups, and no owner passes for an unverified session.
 */
#include "server/KzUserScope.h"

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
    // -1 means not asked yet; the first answer is kept for the object's lifetime, so a later group
    // change needs a new KzUserScope.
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
    return KzGroupRights::scopeLists(m_ro, m_who.groupId, owner);
}
