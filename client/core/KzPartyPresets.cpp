/*
 * Names a fixed set of date filters and turns such a name back into where conditions. One table
 * drives both directions: kzPartyPresetKeys lists a key per row, and kzPartyPreset rebuilds the
 * keys until one equals the given text. A new row is therefore listed and recognised at once. The
 * ranges are counted from the date the caller passes in.
 */
#include "client/core/KzPartyPresets.h"

#include "client/core/KzSearchPeriods.h"

namespace {

enum class Span { All, Day, Week, Month, WeekWithout, MonthWithout, YearWithout };
enum class Field { None, Last, Next, Reg };

struct PresetDef
{
    const char *name; // the stem after the prefix (and "System")
    Field field;
    Span span;
};

// One row per preset, in the tree's default order; the system presets put
// "System" before the name and "QueryAll" stands for the whole list.
constexpr PresetDef kPresets[] = {
    {"QueryAll", Field::None, Span::All},
    {"DayContacted", Field::Last, Span::Day},
    {"WeekContacted", Field::Last, Span::Week},
    {"MonthContacted", Field::Last, Span::Month},
    {"DayContact", Field::Next, Span::Day},
    {"WeekContact", Field::Next, Span::Week},
    {"MonthContact", Field::Next, Span::Month},
    {"DayReg", Field::Reg, Span::Day},
    {"WeekReg", Field::Reg, Span::Week},
    {"MonthReg", Field::Reg, Span::Month},
    {"WeekWithoutContact", Field::Last, Span::WeekWithout},
    {"MonthWithoutContact", Field::Last, Span::MonthWithout},
    {"YearWithoutContact", Field::Last, Span::YearWithout},
};

// With prefix "P" the whole list is "PMyQueryAll" or "PSystemQueryAll", while other rows give
// "PDayReg" or "PSystemDayReg". Only the whole list carries "My".
QString presetKey(const QString &prefix, const PresetDef &def, bool system)
{
    const QString name = QString::fromLatin1(def.name);
    if (def.span == Span::All)
        return prefix + (system ? QStringLiteral("System") : QStringLiteral("My")) + name;
    return prefix + (system ? QStringLiteral("System") : QString()) + name;
}

// The empty name for Field::None does no harm: its only row has Span::All, for which presetWhere
// adds no condition.
QString fieldOf(const KzPartyPresetFields &fields, Field field)
{
    switch (field) {
    case Field::Last: return fields.LastTime;
    case Field::Next: return fields.NextTime;
    case Field::Reg: return fields.RegTime;
    case Field::None: break;
    }
    return QString();
}

// Both ends belong to the range, from the start of the first day to the end of the last.
void addRange(KzWhereParams &where, const QString &field, const QDate &first, const QDate &last)
{
    where.add(field + QLatin1String(">="), kzDayStart(first));
    where.add(field + QLatin1String("<="), kzDayEnd(last));
}

KzWhereParams presetWhere(const QString &field, Span span, const QDate &today)
{
    KzWhereParams where;
    switch (span) {
    case Span::All: break;
    case Span::Day: where.add(QStringLiteral("date(%1)").arg(field), today); break;
    case Span::Week: addRange(where, field, kzWeekStart(today), kzWeekStart(today).addDays(6)); break;
    case Span::Month: addRange(where, field, kzMonthStart(today), kzMonthEnd(today)); break;
    // Last contact at least a week but at most a month ago: on 15 May, from the start of 15 April
    // to the end of 8 May.
    case Span::WeekWithout:
        where.add(field + QLatin1String("<="), kzDayEnd(today.addDays(-7)));
        where.add(field + QLatin1String(">="), kzDayStart(today.addMonths(-1)));
        break;
    // On 15 May this runs from the start of 15 May a year earlier to the end of 15 April, so 15
    // April falls in this span and in WeekWithout.
    case Span::MonthWithout:
        where.add(field + QLatin1String("<="), kzDayEnd(today.addMonths(-1)));
        where.add(field + QLatin1String(">="), kzDayStart(today.addMonths(-12)));
        break;
    // Strictly before the day on which MonthWithout begins, so these two spans neither overlap nor
    // leave a gap.
    case Span::YearWithout: where.add(field + QLatin1Char('<'), kzDayStart(today.addMonths(-12))); break;
    }
    return where;
}

} // namespace

QStringList kzPartyPresetKeys(const QString &prefix, bool system)
{
    QStringList keys;
    for (const PresetDef &def : kPresets)
        keys << presetKey(prefix, def, system);
    return keys;
}

bool kzPartyPreset(const QString &prefix, const KzPartyPresetFields &fields, const QString &key, const QDate &today,
                   KzPartyPreset *preset)
{
    // On false the caller's preset is left untouched; it is written only when a key matches.
    if (!key.startsWith(prefix))
        return false;
    for (const bool system : {false, true}) {
        for (const PresetDef &def : kPresets) {
            if (presetKey(prefix, def, system) != key)
                continue;
            preset->system = system;
            preset->where = presetWhere(fieldOf(fields, def.field), def.span, today);
            return true;
        }
    }
    return false;
}
