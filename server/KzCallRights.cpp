#include "server/KzCallRights.h"

#include "common/sql/KzCatalogue.h"
#include "common/sql/KzSqlLexer.h"
#include "common/types/KzError.h"
#include "server/KzGroupRights.h"
#include "server/KzSessionIdentity.h"

namespace {

bool sameId(const QString &a, const QString &b)
{
    return !a.trimmed().isEmpty() && a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Whether one id a request names lies in the session's scope of that kind.
bool inScope(TKzRemoteObject &ro, const KzSessionIdentity &who, KzScopeKind kind, const QString &id)
{
    switch (kind) {
    case KzScopeKind::Unnarrowed: return true;
    case KzScopeKind::OwnUser: return sameId(id, who.userId);
    case KzScopeKind::OwnGroup: return sameId(id, who.groupId);
    case KzScopeKind::VisibleUsers:
        return sameId(id, who.userId) || KzGroupRights::scopeUsers(ro, who.groupId).contains(id.trimmed().toUpper());
    }
    return false;
}

// The value the request gives a custom placeholder, as the where-builder
// takes it: the first of its name's places in `customParams`.
bool customValue(const QString &name, const QString &customParams, const QVariant &customValues, QVariant *value)
{
    const QStringList pieces = customParams.split(QLatin1Char(','));
    const QVariantList values = customValues.toList();
    const qsizetype at = pieces.indexOf(name);
    if (at < 0 || at >= values.size())
        return false;
    *value = values[at];
    return true;
}

// A placeholder's ids: one quoted literal, or a list of them. A value of any
// other form names no id a scope can vouch for.
bool idsOf(const QVariant &value, QStringList *ids)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    QString one;
    if (KzSqlLexer::parseQuotedLiteral(value.toString(), &one)) {
        *ids = {one};
        return true;
    }
    QVariantList items;
    if (!KzSqlLexer::parseValueList(value.toString(), false, &items) || items.isEmpty())
        return false;
    for (const QVariant &item : std::as_const(items))
        ids->append(item.toString());
    return true;
}

bool placeholderInScope(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &name, KzScopeKind kind,
                        const QString &customParams, const QVariant &customValues)
{
    QVariant value;
    // Not given: the where-builder refuses the call for the missing value.
    if (!customValue(name, customParams, customValues, &value))
        return true;
    QStringList ids;
    if (!idsOf(value, &ids))
        return false;
    if (kind == KzScopeKind::OwnUser || kind == KzScopeKind::OwnGroup)
        return ids.size() == 1 && inScope(ro, who, kind, ids.first());
    return std::all_of(ids.cbegin(), ids.cend(), [&](const QString &id) { return inScope(ro, who, kind, id); });
}

bool holdsRight(TKzRemoteObject &ro, const KzSessionIdentity &who, const KzCallRight &right)
{
    switch (right.kind) {
    case KzCallRight::AnyUser: return true;
    case KzCallRight::Unset:
    case KzCallRight::Nobody: return false;
    case KzCallRight::Holders: break;
    }
    return std::any_of(right.needs.cbegin(), right.needs.cend(), [&](const KzCallRight::Need &need) {
        return KzGroupRights::holds(ro, who.groupId, need.className, need.bits);
    });
}

} // namespace

QString KzCallRights::refusal()
{
    return QStringLiteral("没有执行此操作的权限");
}

bool KzCallRights::allows(TKzRemoteObject &ro, const KzSessionIdentity &who, const KzCatalogueEntry &entry,
                          const QString &customParams, const QVariant &customValues)
{
    if (!who.verified)
        return false;
    if (entry.right.kind == KzCallRight::Nobody)
        return false;
    if (!holdsRight(ro, who, entry.right))
        return false;
    if (entry.scopes.isEmpty() || KzGroupRights::isSystemGroup(ro, who.groupId))
        return true;
    for (auto it = entry.scopes.cbegin(); it != entry.scopes.cend(); ++it) {
        if (it.value() == KzScopeKind::Unnarrowed)
            continue;
        if (!placeholderInScope(ro, who, it.key(), it.value(), customParams, customValues))
            return false;
    }
    return true;
}

void KzCallRights::check(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &queryName,
                         const QString &customParams, const QVariant &customValues)
{
    const KzCatalogueEntry *entry = KzCatalogue::builtIn().find(queryName);
    if (!entry)
        return;
    if (allows(ro, who, *entry, customParams, customValues))
        return;
    qWarning("KzAppServer: refused %s to user %s of group %s (right %s)", qUtf8Printable(queryName),
             qUtf8Printable(who.userName), qUtf8Printable(who.groupId), qUtf8Printable(entry->right.text()));
    throw KzError(refusal());
}
