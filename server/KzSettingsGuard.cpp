#include "server/KzSettingsGuard.h"

#include "common/packet/DataPacket.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "server/KzGuardRows.h"
#include "server/KzSessionIdentity.h"
#include "server/KzWriteGuard.h"

#include <QSet>

namespace {

constexpr char kSettingsTable[] = "Lookup";
// A lookup list edited in the lookup-list dialog: every FieldName the table
// below does not name.
constexpr char kListRightClass[] = "rcBaseData";
constexpr char kListWhat[] = "基础资料";

struct SettingRule
{
    const char *fieldName;
    const char *rightClass; // nullptr: any user
    const char *what;       // named in the refusal
    const char *freeValue;  // a FieldValue of the kind that any user writes
};

// The UI-text editor writes the texts and the counter that tells clients
// they changed; the options dialog the options, except the mark of the daily
// strategy pass that every client's login sets; the users window the
// departments.
const SettingRule kSettingRules[] = {
    {"CustomField", "rcCustom", "界面文字", nullptr},
    {"CustomDate", "rcCustom", "界面文字", nullptr},
    {"SystemOptions", "rcSystemOptions", "系统选项", "StrategyLastDate"},
    {"Department", "rcUser", "部门", nullptr},
    {"UISetting", nullptr, nullptr, nullptr},
    {"SchedulerViewMode", nullptr, nullptr, nullptr},
    {"SearchTemplate", nullptr, nullptr, nullptr},
    {"MailTimerValue", nullptr, nullptr, nullptr},
    {"Customer_GroupInfo", nullptr, nullptr, nullptr},
    {"Channel_GroupInfo", nullptr, nullptr, nullptr},
    {"Provide_GroupInfo", nullptr, nullptr, nullptr},
    {"Address_List_Type", nullptr, nullptr, nullptr},
    {"ChannelRegion", nullptr, nullptr, nullptr},
};

struct SettingStatement
{
    const char *queryName;
    const char *rightClass;
    const char *what;
};

// Statements without a key: they reach every customer.
const SettingStatement kSettingStatements[] = {
    {"SystemOptions_IntegralClear", "rcSystemOptions", "客户积分"},
    {"LookupForm_UpdateIntegral", kListRightClass, "客户等级"},
};

const SettingRule *settingRuleFor(const QString &fieldName)
{
    for (const SettingRule &rule : kSettingRules)
        if (fieldName.compare(QLatin1String(rule.fieldName), Qt::CaseInsensitive) == 0)
            return &rule;
    return nullptr;
}

QString settingWhat(const QString &fieldName)
{
    const SettingRule *rule = settingRuleFor(fieldName);
    return QString::fromUtf8(rule && rule->what ? rule->what : kListWhat);
}

void requireSettingRight(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &rightClass,
                         const QString &what)
{
    if (!who.verified || !KzWriteGuard::hasSystemRight(ro, who.groupId, rightClass))
        throw KzError(QStringLiteral("当前用户没有修改%1的权限！").arg(what));
}

QString settingText(const QVariant &v)
{
    return kzIsNull(v) || !v.isValid() ? QString() : v.toString();
}

} // namespace

QString KzSettingsGuard::classFor(const QString &fieldName, const QString &fieldValue)
{
    const SettingRule *rule = settingRuleFor(fieldName);
    if (!rule)
        return QString::fromLatin1(kListRightClass);
    if (!rule->rightClass || (rule->freeValue && fieldValue == QLatin1String(rule->freeValue)))
        return QString();
    return QString::fromLatin1(rule->rightClass);
}

void KzSettingsGuard::checkDeltas(TKzRemoteObject &ro, const KzSessionIdentity &who, const QStringList &tables,
                                  const QStringList &keys, const QList<KzDeltaPacket> &deltas)
{
    const qsizetype n = std::min(tables.size(), deltas.size());
    for (qsizetype i = 0; i < n; ++i) {
        const KzDeltaPacket &delta = deltas.at(i);
        if (delta.isEmpty() || tables.at(i).trimmed().compare(QLatin1String(kSettingsTable), Qt::CaseInsensitive) != 0)
            continue;
        const QString key = keys.value(i).trimmed();
        const QList<KzDeltaChange> changes = kzDeltaChanges(delta, key);
        // The rows as stored that the updates and deletes reach, by the key
        // the engine matches them on.
        QVariantList reached;
        for (const KzDeltaChange &c : changes)
            if (c.kind != KzDeltaChange::Insert)
                reached.append(c.key);
        const auto stored = kzStoredRows(ro, QLatin1String(kSettingsTable), key, reached,
                                         {QStringLiteral("FieldName"), QStringLiteral("FieldValue")});
        // The UI-text editor saves thousands of rows at once: each right
        // class is asked of the database once.
        QSet<QString> granted;
        const auto judge = [&](const QString &fieldName, const QString &fieldValue) {
            const QString cls = classFor(fieldName, fieldValue);
            if (cls.isEmpty() || granted.contains(cls))
                return;
            requireSettingRight(ro, who, cls, settingWhat(fieldName));
            granted.insert(cls);
        };
        for (const KzDeltaChange &c : changes) {
            const QVariant name = kzWrittenValue(delta, c, QStringLiteral("FieldName"));
            const QVariant value = kzWrittenValue(delta, c, QStringLiteral("FieldValue"));
            if (c.kind == KzDeltaChange::Insert) {
                judge(settingText(name), settingText(value));
                continue;
            }
            for (const QVariantList &row : stored.value(settingText(c.key))) {
                const QString oldName = settingText(row.value(0)), oldValue = settingText(row.value(1));
                judge(oldName, oldValue);
                // The row as it will stand: the values written, else the stored ones.
                if (c.kind == KzDeltaChange::Update)
                    judge(name.isValid() ? settingText(name) : oldName,
                          value.isValid() ? settingText(value) : oldValue);
            }
        }
    }
}

void KzSettingsGuard::checkStatement(TKzRemoteObject &ro, const KzSessionIdentity &who, const QString &queryName)
{
    for (const SettingStatement &rule : kSettingStatements)
        if (queryName == QLatin1String(rule.queryName))
            requireSettingRight(ro, who, QLatin1String(rule.rightClass), QString::fromUtf8(rule.what));
}

void KzSettingsGuard::checkTextReset(TKzRemoteObject &ro, const KzSessionIdentity &who)
{
    requireSettingRight(ro, who, QStringLiteral("rcCustom"), QString::fromUtf8("界面文字"));
}
