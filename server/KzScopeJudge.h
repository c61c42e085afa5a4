#pragma once

#include <QHash>
#include <QString>

#include "common/sql/KzCatalogue.h"
#include "server/KzUserScope.h"

class TKzRemoteObject;
struct KzSessionIdentity;

// Whether one value a call names, or one of its result rows holds, lies in
// the session's data scope of a kind: the same users, groups and customers
// the session's own lists show. The answers are kept for the one call the
// judge serves; the system group passes every scope.
class KzScopeJudge
{
public:
    KzScopeJudge(TKzRemoteObject &ro, const KzSessionIdentity &who);

    bool holds(KzScopeKind kind, const QString &value);

private:
    // A customer key: one of the session's own, of its data scope's users,
    // shared with it, of the public pool or of nobody; a key that names no
    // customer (a new one not saved yet) reads nothing and passes.
    bool holdsCustomer(const QString &custId);

    TKzRemoteObject &m_ro;
    const KzSessionIdentity &m_who;
    KzUserScope m_users;
    QHash<QString, bool> m_customers;
};
