#include "client/customers/CustomerPresets.h"

#include "client/core/KzSearchPeriods.h"

namespace {

enum class Span { All, Day, Week, Month, WeekWithout, MonthWithout, YearWithout };

struct PresetDef
{
    const char *name; // the key after "CustomerManagerForm_" (and "System")
    const char *field;
    Span span;
};

// One row per preset, in the tree's default order; the system presets put
// "System" before the name and "QueryAll" stands for the whole list.
constexpr PresetDef kPresets[] = {
    {"QueryAll", "", Span::All},
    {"DayContacted", "Cust_LastTime", Span::Day},
    {"WeekContacted", "Cust_LastTime", Span::Week},
    {"MonthContacted", "Cust_LastTime", Span::Month},
    {"DayContact", "Cust_NextTime", Span::Day},
    {"WeekContact", "Cust_NextTime", Span::Week},
    {"MonthContact", "Cust_NextTime", Span::Month},
    {"DayReg", "Cust_RegTime", Span::Day},
    {"WeekReg", "Cust_RegTime", Span::Week},
    {"MonthReg", "Cust_RegTime", Span::Month},
    {"WeekWithoutContact", "Cust_LastTime", Span::WeekWithout},
    {"MonthWithoutContact", "Cust_LastTime", Span::MonthWithout},
    {"YearWithoutContact", "Cust_LastTime", Span::YearWithout},
};

QString presetKey(const PresetDef &def, bool system)
{
    const QString name = QString::fromLatin1(def.name);
    if (def.span == Span::All)
        return QStringLiteral("CustomerManagerForm_") + (system ? QStringLiteral("System") : QStringLiteral("My"))
            + name;
    return QStringLiteral("CustomerManagerForm_") + (system ? QStringLiteral("System") : QString()) + name;
}

QStringList presetKeys(bool system)
{
    QStringList keys;
    for (const PresetDef &def : kPresets)
        keys << presetKey(def, system);
    return keys;
}

void addRange(KzWhereParams &where, const QString &field, const QDate &first, const QDate &last)
{
    where.add(field + QLatin1String(">="), kzDayStart(first));
    where.add(field + QLatin1String("<="), kzDayEnd(last));
}

KzWhereParams presetWhere(const PresetDef &def, const QDate &today)
{
    KzWhereParams where;
    const QString field = QString::fromLatin1(def.field);
    switch (def.span) {
    case Span::All: break;
    case Span::Day: where.add(QStringLiteral("date(%1)").arg(field), today); break;
    case Span::Week: addRange(where, field, kzWeekStart(today), kzWeekStart(today).addDays(6)); break;
    case Span::Month: addRange(where, field, kzMonthStart(today), kzMonthEnd(today)); break;
    case Span::WeekWithout:
        where.add(field + QLatin1String("<="), kzDayEnd(today.addDays(-7)));
        where.add(field + QLatin1String(">="), kzDayStart(today.addMonths(-1)));
        break;
    case Span::MonthWithout:
        where.add(field + QLatin1String("<="), kzDayEnd(today.addMonths(-1)));
        where.add(field + QLatin1String(">="), kzDayStart(today.addMonths(-12)));
        break;
    case Span::YearWithout: where.add(field + QLatin1Char('<'), kzDayStart(today.addMonths(-12))); break;
    }
    return where;
}

} // namespace

const QStringList &kzMyQueryPresetKeys()
{
    static const QStringList keys = presetKeys(false);
    return keys;
}

const QStringList &kzSystemQueryPresetKeys()
{
    static const QStringList keys = presetKeys(true);
    return keys;
}

bool kzCustomerPreset(const QString &key, const QDate &today, KzCustomerPreset *preset)
{
    for (const bool system : {false, true}) {
        for (const PresetDef &def : kPresets) {
            if (presetKey(def, system) != key)
                continue;
            preset->kind = system ? KzCustomerListKind::SearchTemplate : KzCustomerListKind::Standard;
            preset->where = presetWhere(def, today);
            return true;
        }
    }
    return false;
}
