/*
 * Answers whether one value lies in the session's scope of a given kind. Own user, own group and
 * own name are compared directly with the session's identity, visible users through the group's
 * scope list, and customers through a query whose answers are kept in m_customers. The judge keeps
 * references to the remote object and the identity, so both must outlive it.
 */
#include "server/KzScopeJudge.h"

#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/DataPacket.h"
#include "common/types/KzVariant.h"
#include "server/KzGroupRights.h"
#include "server/KzSessionIdentity.h"

namespace {

bool sameText(const QString &a, const QString &b, Qt::CaseSensitivity cs)
{
    // An empty value matches nothing, not even an empty identity field.
    return !a.trimmed().isEmpty() && a.trimmed().compare(b.trimmed(), cs) == 0;
}

} // namespace

KzScopeJudge::KzScopeJudge(TKzRemoteObject &ro, const KzSessionIdentity &who) : m_ro(ro), m_who(who), m_users(ro, who)
{
}

bool KzScopeJudge::holds(KzScopeKind kind, const QString &value)
{
    // Tested before the kind, so a session that is not verified fails even the Unnarrowed scope.
    if (!m_who.verified)
        return false;
    switch (kind) {
    case KzScopeKind::Unnarrowed: return true;
    case KzScopeKind::OwnUser: return sameText(value, m_who.userId, Qt::CaseInsensitive);
    case KzScopeKind::OwnGroup: return sameText(value, m_who.groupId, Qt::CaseInsensitive);
    case KzScopeKind::VisibleUsers:
        return sameText(value, m_who.userId, Qt::CaseInsensitive)
            || KzGroupRights::scopeUsers(m_ro, m_who.groupId).contains(value.trimmed().toUpper());
    case KzScopeKind::Customer: return holdsCustomer(value);
    case KzScopeKind::OwnUserName: return sameText(value, m_who.userName, Qt::CaseSensitive);
    }
    return false;
}

bool KzScopeJudge::holdsCustomer(const QString &custId)
{
    const QString key = custId.trimmed().toUpper();
    if (key.isEmpty() || m_users.isSystemGroup())
        return true;
    // The key is trimmed and upper-cased, so "c1 " and "C1" share one answer and one query.
    const auto known = m_customers.constFind(key);
    if (known != m_customers.constEnd())
        return *known;
    TKzDataBase &db = m_ro.database();
    const KzDataPacket rows = m_ro.GetData(
        QStringLiteral("select c.User_ID, (select count(*) from Cust_User_List l where l.Cust_ID = c.Cust_ID and "
                       "l.User_ID = %2) from Customers c where c.Cust_ID = %1")
            .arg(db.placeholder(1), db.placeholder(2)),
        {custId.trimmed(), m_who.userId});
    // Stays true when no row comes back. For a stored customer, either its owner lies in the user
    // scope or Cust_User_List must hold a row sharing it with this user.
    bool scoped = true;
    if (!rows.rows.isEmpty()) {
        const KzRow &row = rows.rows.first();
        const QString owner = kzIsNull(row.value(0)) ? QString() : row.value(0).toString();
        scoped = m_users.owns(owner) || (!kzIsNull(row.value(1)) && row.value(1).toLongLong() > 0);
    }
    m_customers.insert(key, scoped);
    return scoped;
}
