/*
 * Judges writes to the tables in kRules and to the log table. checkStatement takes SQL text and
 * checkDeltas takes delta packets; both reduce a write to a bit set of kinds per table and pass it
 * to requireRight, which asks whether the session's group holds one of the classes the rule lists.
 * A refusal is a thrown KzError. A table that is neither the log nor in kRules is not refused
 * here. Deltas have one exception, a user's change of his own password, and go through the
 * password hashing after their check.
 */
#include "server/KzWriteGuard.h"

#include "common/engine/PasswordHash.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/packet/DataPacket.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzCatalogue.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "server/KzGroupRights.h"
#include "server/KzSessionIdentity.h"

#include <QRegularExpression>

namespace {

constexpr char kLogTable[] = "SystemLog";
constexpr char kLogPurge[] = "SystemLogForm_Delete";

// Both class lists are comma-separated alternatives: "rcRight,rcUser" is met by a group holding
// either one.
struct GuardRule
{
    const char *table;
    const char *classes;       // for inserts and updates
    const char *deleteClasses; // for deletes
};

// Deleting a user (users window, "rcUser") removes his operator row and his
// places in the data scopes too, and a new user joins the system group's data
// scope; everything else about rights is the rights window's ("rcRight").
const GuardRule kRules[] = {
    {"Users", "rcUser", "rcUser"},
    {"Right_QueryRight", "rcRight,rcUser", "rcRight,rcUser"},
    {"Right_UserRight", "rcRight", "rcRight,rcUser"},
    {"Right_Module", "rcRight", "rcRight"},
    {"Right_Group", "rcRight", "rcRight"},
    {"Right_Class", "rcRight", "rcRight"},
    {"SQLText", "rcRight", "rcRight"},
};

// Ignores case and surrounding blanks; null means the table has no rule here, which callers take
// as nothing to check.
const GuardRule *ruleFor(const QString &table)
{
    const QString name = table.trimmed();
    for (const GuardRule &rule : kRules) {
        if (name.compare(QLatin1String(rule.table), Qt::CaseInsensitive) == 0)
            return &rule;
    }
    return nullptr;
}

QString refusal(const QString &table)
{
    return QStringLiteral("当前用户没有修改%1的权限！").arg(table);
}

// Every kind in the bit set must be permitted, each by at least one class. If a delta both updates
// and deletes in Right_UserRight, a group with only rcUser passes the delete but is refused for
// the update, which asks for rcRight. An unverified session holds no class and is refused for any
// guarded kind.
void requireRight(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &table, int kinds)
{
    for (const auto kind : {KzWriteGuard::Insert, KzWriteGuard::Update, KzWriteGuard::Delete}) {
        if (!(kinds & kind))
            continue;
        const QStringList classes = KzWriteGuard::classesFor(table, kind);
        if (classes.isEmpty())
            continue;
        bool allowed = false;
        for (const QString &cls : classes) {
            if (who.verified && KzWriteGuard::hasSystemRight(ro, who.groupId, cls)) {
                allowed = true;
                break;
            }
        }
        // ruleFor cannot be null here, because a non-empty class list came from a rule; going
        // through it names the table as kRules spells it, not in the lower case writtenTables
        // returns.
        if (!allowed)
            throw KzError(refusal(QLatin1String(ruleFor(table)->table)));
    }
}

// A user may change his own password: only updates of his own operator row,
// found by its own key, that assign nothing but the password. Keyed on any
// other column the same row would stand for every row sharing that value.
bool isOwnPasswordChange(const KzSessionIdentity &who, const QString &key, const KzDeltaPacket &delta)
{
    if (!who.verified || who.operatorRowId.isEmpty())
        return false;
    if (key.trimmed().compare(QLatin1String("Right_UserRight_ID"), Qt::CaseInsensitive) != 0)
        return false;
    const int keyField = delta.fieldIndex(QStringLiteral("Right_UserRight_ID"));
    if (keyField < 0)
        return false;
    bool sawUpdate = false;
    for (int i = 0; i < delta.rows.size(); ++i) {
        const KzDeltaRow &row = delta.rows[i];
        switch (row.status) {
        case KzUpdateStatus::Unmodified:
            if (row.values.value(keyField).toString() != who.operatorRowId)
                return false;
            break;
        case KzUpdateStatus::Modified:
            for (int f = 0; f < delta.fields.size(); ++f) {
                // Only assigned fields count, so other columns may be present in the delta as long
                // as the update leaves them alone.
                if (row.isAssigned(f) && !KzWriteGuard::isPasswordColumn(delta.fields[f].name))
                    return false;
            }
            sawUpdate = true;
            break;
        // A single inserted or deleted row disqualifies the whole delta, which then needs the
        // ordinary right.
        default: return false;
        }
    }
    return sawUpdate;
}

} // namespace

bool KzWriteGuard::isLogTable(const QString &table)
{
    return table.trimmed().compare(QLatin1String(kLogTable), Qt::CaseInsensitive) == 0;
}

// The name alone is not enough: the text must equal the built-in catalogue's entry for the current
// dialect, so an altered statement under the same name is no purge. Both comparisons are exact,
// case included.
bool KzWriteGuard::isLogPurge(TKzRemoteObject &ro, const QString &queryName, const QString &templateText)
{
    if (queryName != QLatin1String(kLogPurge))
        return false;
    const KzCatalogueEntry *entry = KzCatalogue::builtIn().find(queryName);
    return entry && entry->text(ro.dialect()) == templateText;
}

bool KzWriteGuard::isPasswordColumn(const QString &name)
{
    return kzIsPasswordColumn(name);
}

// An empty list means no rule, not that nobody may write; requireRight skips such a kind. Insert
// and Update share one list.
QStringList KzWriteGuard::classesFor(const QString &table, WriteKind kind)
{
    const GuardRule *rule = ruleFor(table);
    if (!rule)
        return {};
    return QString::fromLatin1(kind == Delete ? rule->deleteClasses : rule->classes).split(QLatin1Char(','));
}

// Works by pattern matching, not by parsing, and keys the result by lower-case table name. "insert
// into dbo.Users ..." followed by "delete from users" gives one entry, users, with Insert and
// Delete both set.
QHash<QString, int> KzWriteGuard::writtenTables(const QString &sqlText)
{
    // The statement forms of both dialects that change rows; an optional
    // schema prefix is skipped.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(\b(insert(?:\s+or\s+\w+)?\s+into|replace\s+into|update|delete(?:\s+from)?|truncate(?:\s+table)?)\s+(?:only\s+)?(?:\w+\.)?(\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    QHash<QString, int> tables;
    auto it = pattern.globalMatch(sqlText);
    while (it.hasNext()) {
        const auto match = it.next();
        const QString verb = match.captured(1).toLower();
        QString table = match.captured(2).toLower();
        int kind = Update;
        // The captured verb includes its following words, such as "insert or ignore into" or
        // "truncate table", so only its beginning is compared. What matches neither branch stays
        // an Update.
        if (verb.startsWith(QLatin1String("insert")) || verb.startsWith(QLatin1String("replace")))
            kind = Insert;
        else if (verb.startsWith(QLatin1String("delete")) || verb.startsWith(QLatin1String("truncate")))
            kind = Delete;
        // "delete from x" reads "from" as the verb's part; "update x set" is caught whole.
        if (table == QLatin1String("from") || table == QLatin1String("set"))
            continue;
        // A new entry starts at 0, so the kinds of several statements on one table add up.
        tables[table] |= kind;
    }
    return tables;
}

bool KzWriteGuard::hasSystemRight(TKzRemoteObject &ro, const QString &groupId, const QString &className)
{
    return KzGroupRights::holds(ro, groupId, className, KzGroupRights::System);
}

void KzWriteGuard::checkStatement(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &sqlText,
                                  bool logPurge)
{
    const QHash<QString, int> tables = writtenTables(sqlText);
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        // Compared for equality, not as a bit test: a purge that also inserted into or updated the
        // log would be refused.
        if (isLogTable(it.key()) && !(logPurge && it.value() == Delete))
            throw KzError(refusal(QLatin1String(kLogTable)));
        if (ruleFor(it.key()))
            requireRight(ro, who, it.key(), it.value());
    }
}

void KzWriteGuard::checkDeltas(TKzRemoteObject &ro, const KzSessionIdentity &who, const QStringList &tables,
                               const QStringList &keys, QList<KzDeltaPacket> &deltas)
{
    const qsizetype n = std::min(tables.size(), deltas.size());
    for (qsizetype i = 0; i < n; ++i) {
        KzDeltaPacket &delta = deltas[i];
        const QString table = tables[i].trimmed();
        if (isLogTable(table) && !delta.isEmpty())
            throw KzError(refusal(QLatin1String(kLogTable)));
        if (ruleFor(table) && !delta.isEmpty()) {
            // keys.value(i) yields an empty string when the key list is shorter, which fails the
            // own-password test and leaves the ordinary right to decide.
            const bool ownPassword = table.compare(kzUserRightTable, Qt::CaseInsensitive) == 0
                && isOwnPasswordChange(who, keys.value(i), delta);
            if (!ownPassword)
                requireRight(ro, who, table, writeKindsOf(delta));
        }
        // Reached by deltas of unguarded tables too. When a later delta is refused, the earlier
        // ones have already been through this step, so the list should not be reused after a
        // KzError.
        kzHashDeltaPasswords(delta);
    }
}

// Unmodified rows add no kind, so a delta made up only of them yields 0 and requireRight asks for
// nothing.
int KzWriteGuard::writeKindsOf(const KzDeltaPacket &delta)
{
    int kinds = 0;
    for (const KzDeltaRow &row : delta.rows) {
        switch (row.status) {
        case KzUpdateStatus::Inserted: kinds |= Insert; break;
        case KzUpdateStatus::Modified: kinds |= Update; break;
        case KzUpdateStatus::Deleted: kinds |= Delete; break;
        case KzUpdateStatus::Unmodified: break;
        }
    }
    return kinds;
}
