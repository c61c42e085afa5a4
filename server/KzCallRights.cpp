/*
 * Decides whether a session may make a catalogued call and may see what it returned. Before the
 * call, check asks allows, which tests the entry's right first and the ids in its scoped
 * placeholders second. After a read, checkRows tests the values found in the scoped columns. Both
 * log a refusal and raise the same KzError. The overloads that take a query name look the entry up
 * and forward to those that take a pointer. withheldColumns instead returns a predicate, which
 * answers column by column.
 */
#include "server/KzCallRights.h"

#include <QSet>
#include <memory>

#include "common/packet/DataPacket.h"
#include "common/packet/PacketCodec.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzSqlLexer.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "server/KzGroupRights.h"
#include "server/KzScopeJudge.h"
#include "server/KzSessionIdentity.h"

namespace {

// The value the request gives a custom placeholder, as the where-builder
// takes it: the first of its name's places in `customParams`.
bool customValue(const QString &name, const QString &customParams, const QVariant &customValues, QVariant *value)
{
    // Names and values are matched by position: with "UserID,GroupID" and two values, GroupID is
    // at index 1 and takes the second value. The match is exact, so a space after a comma would
    // make a different name.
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
    // Only text can be parsed as a literal, so a number or a list held directly in the variant is
    // refused.
    if (value.typeId() != QMetaType::QString)
        return false;
    QString one;
    if (KzSqlLexer::parseQuotedLiteral(value.toString(), &one)) {
        *ids = {one};
        return true;
    }
    QVariantList items;
    // An empty list must fail here: the all_of in placeholderInScope is true for no ids at all and
    // would let the call pass.
    if (!KzSqlLexer::parseValueList(value.toString(), false, &items) || items.isEmpty())
        return false;
    for (const QVariant &item : std::as_const(items))
        ids->append(item.toString());
    return true;
}

bool placeholderInScope(KzScopeJudge &judge, const QString &name, KzScopeKind kind, const QString &customParams,
                        const QVariant &customValues)
{
    QVariant value;
    // Not given: the where-builder refuses the call for the missing value.
    if (!customValue(name, customParams, customValues, &value))
        return true;
    QStringList ids;
    if (!idsOf(value, &ids))
        return false;
    // The session has one user and one group, so these kinds take exactly one id. A list is
    // refused even when each of its ids would hold.
    if (kind == KzScopeKind::OwnUser || kind == KzScopeKind::OwnGroup || kind == KzScopeKind::OwnUserName)
        return ids.size() == 1 && judge.holds(kind, ids.first());
    return std::all_of(ids.cbegin(), ids.cend(), [&](const QString &id) { return judge.holds(kind, id); });
}

bool holdsRight(TKzRemoteObject &ro, const KzSessionIdentity &who, const KzCallRight &right)
{
    switch (right.kind) {
    case KzCallRight::AnyUser: return true;
    case KzCallRight::Unset:
    case KzCallRight::Nobody: return false;
    case KzCallRight::Holders: break;
    }
    // The needs are alternatives: one that the group holds is enough. An entry of kind Holders
    // without needs is refused, because any_of is false on an empty range.
    return std::any_of(right.needs.cbegin(), right.needs.cend(), [&](const KzCallRight::Need &need) {
        return KzGroupRights::holds(ro, who.groupId, need.className, need.bits);
    });
}

// The system group, or a holder of the entry's waiver, reads every scope.
bool scopeWaived(TKzRemoteObject &ro, const KzSessionIdentity &who, const KzCatalogueEntry &entry)
{
    // The kind is tested first because holdsRight answers true for AnyUser; without the test such
    // a waiver would lift the scopes for every session.
    return KzGroupRights::isSystemGroup(ro, who.groupId)
        || (entry.scopeWaiver.kind == KzCallRight::Holders && holdsRight(ro, who, entry.scopeWaiver));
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
    // Reached only once the right is held, so a waiver lifts the scopes but never stands in for
    // the right.
    if (entry.scopes.isEmpty() || scopeWaived(ro, who, entry))
        return true;
    KzScopeJudge judge(ro, who);
    for (auto it = entry.scopes.cbegin(); it != entry.scopes.cend(); ++it) {
        if (it.value() == KzScopeKind::Unnarrowed)
            continue;
        if (!placeholderInScope(judge, it.key(), it.value(), customParams, customValues))
            return false;
    }
    return true;
}

bool KzCallRights::rowsInScope(TKzRemoteObject &ro, const KzSessionIdentity &who, const KzCatalogueEntry &entry,
                               const QByteArray &packet)
{
    if (entry.rowScopes.isEmpty() || scopeWaived(ro, who, entry))
        return true;
    const KzDataPacket rows = kzDecodeDataPacket(packet);
    KzScopeJudge judge(ro, who);
    for (auto it = entry.rowScopes.cbegin(); it != entry.rowScopes.cend(); ++it) {
        // When the column is absent and there are no rows, returning at once is enough: the
        // remaining columns have nothing to judge either.
        const int column = rows.fieldIndex(it.key());
        // A scoped column the read does not return: nothing vouches for its rows.
        if (column < 0)
            return rows.rows.isEmpty();
        // The set is made anew for each column, since an id accepted under one scope kind says
        // nothing about another. Within a column, 500 rows naming three users ask the judge three
        // times.
        QSet<QString> judged;
        for (const KzRow &row : rows.rows) {
            const QVariant value = row.value(column);
            // Null and blank values name nobody and are passed over. Any other text reaches the
            // judge untrimmed.
            const QString text = kzIsNull(value) ? QString() : value.toString();
            if (judged.contains(text))
                continue;
            judged.insert(text);
            if (!text.trimmed().isEmpty() && !judge.holds(it.value(), text))
                return false;
        }
    }
    return true;
}

std::function<bool(const QString &)> KzCallRights::withheldColumns(TKzRemoteObject &ro, const KzSessionIdentity &who,
                                                                   const QString &queryName)
{
    return withheldColumns(ro, who, KzCatalogue::builtIn().find(queryName));
}

std::function<bool(const QString &)> KzCallRights::withheldColumns(TKzRemoteObject &ro, const KzSessionIdentity &who,
                                                                   const KzCatalogueEntry *entry)
{
    // The empty function means no column is withheld. Callers must test for it, since calling an
    // empty std::function throws.
    if (!entry || entry->columnRights.isEmpty() || !who.verified)
        return {};
    // Each right is asked once per call, however many columns it governs.
    auto granted = std::make_shared<QHash<QString, bool>>();
    // The predicate holds references to ro and who and the bare entry pointer, so it must not
    // outlive any of them. The shared pointer lets the const lambda fill the cache, and copies of
    // the predicate share it.
    return [&ro, &who, entry, granted](const QString &column) {
        // Looked up in upper case, so the catalogue's keys must be upper case too: "price" finds
        // the rule PRICE, and failing that the rule "*".
        auto rule = entry->columnRights.constFind(column.toUpper());
        if (rule == entry->columnRights.constEnd())
            rule = entry->columnRights.constFind(QStringLiteral("*"));
        if (rule == entry->columnRights.constEnd())
            return false;
        // Answers are kept under the rule's key rather than the column's name, so all columns that
        // fall to "*" share one answer.
        const QString key = rule.key();
        auto known = granted->constFind(key);
        if (known == granted->constEnd())
            known = granted->insert(key, holdsRight(ro, who, rule.value()));
        return !*known;
    };
}

void KzCallRights::checkRows(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &queryName,
                             const QByteArray &packet)
{
    checkRows(ro, who, KzCatalogue::builtIn().find(queryName), packet);
}

void KzCallRights::checkRows(TKzRemoteObject &ro, const KzSessionIdentity &who, const KzCatalogueEntry *entry,
                             const QByteArray &packet)
{
    if (!entry || !who.verified || rowsInScope(ro, who, *entry, packet))
        return;
    qWarning("KzAppServer: refused the rows of %s to user %s of group %s (outside the data scope)",
             qUtf8Printable(entry->name), qUtf8Printable(who.userName), qUtf8Printable(who.groupId));
    throw KzError(refusal());
}

void KzCallRights::check(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &queryName,
                         const QString &customParams, const QVariant &customValues)
{
    check(ro, who, KzCatalogue::builtIn().find(queryName), customParams, customValues);
}

void KzCallRights::check(TKzRemoteObject &ro, const KzSessionIdentity &who, const KzCatalogueEntry *entry,
                         const QString &customParams, const QVariant &customValues)
{
    if (!entry)
        return;
    if (allows(ro, who, *entry, customParams, customValues))
        return;
    // The log names the entry, the user and the missing right, while the caller gets only the
    // general refusal.
    qWarning("KzAppServer: refused %s to user %s of group %s (right %s)", qUtf8Printable(entry->name),
             qUtf8Printable(who.userName), qUtf8Printable(who.groupId), qUtf8Printable(entry->right.text()));
    throw KzError(refusal());
}
