#include "client/office/scheduling/SchedulerRecurrence.h"

#include <libical/ical.h>

#include <QHash>
#include <QStringList>

#include <cstdlib>

namespace KzRecurrence {
namespace {

// libical reports a bad rule through its error number; by default a build
// may make errors fatal, which must never end the program over one row.
void quietLibical()
{
    static const bool done = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    (void)done;
}

const char *const kDayNames[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

QString dayName(DayType type)
{
    switch (type) {
    case DayType::Monday: return QStringLiteral("MO");
    case DayType::Tuesday: return QStringLiteral("TU");
    case DayType::Wednesday: return QStringLiteral("WE");
    case DayType::Thursday: return QStringLiteral("TH");
    case DayType::Friday: return QStringLiteral("FR");
    case DayType::Saturday: return QStringLiteral("SA");
    case DayType::Sunday: return QStringLiteral("SU");
    default: return {};
    }
}

// icalrecurrencetype_weekday numbers Sunday 1 .. Saturday 7.
std::optional<DayType> dayTypeOfIcal(int weekday)
{
    switch (weekday) {
    case ICAL_SUNDAY_WEEKDAY: return DayType::Sunday;
    case ICAL_MONDAY_WEEKDAY: return DayType::Monday;
    case ICAL_TUESDAY_WEEKDAY: return DayType::Tuesday;
    case ICAL_WEDNESDAY_WEEKDAY: return DayType::Wednesday;
    case ICAL_THURSDAY_WEEKDAY: return DayType::Thursday;
    case ICAL_FRIDAY_WEEKDAY: return DayType::Friday;
    case ICAL_SATURDAY_WEEKDAY: return DayType::Saturday;
    default: return std::nullopt;
    }
}

int bitOfIcal(int weekday)
{
    // Sunday 1 .. Saturday 7 to Monday-first bits.
    return weekday == ICAL_SUNDAY_WEEKDAY ? Sun : (1 << (weekday - ICAL_MONDAY_WEEKDAY));
}

QString position(int weekOfMonth)
{
    return weekOfMonth >= 5 ? QStringLiteral("-1") : QString::number(weekOfMonth);
}

icaltimetype toIcal(const QDateTime &t)
{
    icaltimetype r = icaltime_null_time();
    r.year = t.date().year();
    r.month = t.date().month();
    r.day = t.date().day();
    r.hour = t.time().hour();
    r.minute = t.time().minute();
    r.second = t.time().second();
    r.is_date = 0;
    return r;
}

QDateTime fromIcal(const icaltimetype &t)
{
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

template <size_t N>
QList<int> listOf(const short (&values)[N])
{
    QList<int> out;
    for (size_t i = 0; i < N && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        out << values[i];
    return out;
}

// The parsed rule, or nothing when libical refuses it.
std::optional<icalrecurrencetype> parse(const QString &rule)
{
    quietLibical();
    if (rule.trimmed().isEmpty())
        return std::nullopt;
    // A calendar holds few distinct rules; reading each once spares the
    // expansion of many series most of its time. Main thread only.
    static QHash<QString, std::optional<icalrecurrencetype>> cache;
    if (const auto hit = cache.constFind(rule); hit != cache.constEnd())
        return *hit;
    if (cache.size() > 4096)
        cache.clear();
    auto &slot = cache[rule];
    icalerror_clear_errno();
    const QByteArray text = rule.trimmed().toUtf8();
    icalrecurrencetype r = icalrecurrencetype_from_string(text.constData());
    if (r.freq == ICAL_NO_RECURRENCE || icalerrno != ICAL_NO_ERROR || r.rscale) {
        icalerror_clear_errno();
        free(r.rscale);
        slot = std::nullopt;
        return std::nullopt;
    }
    slot = r;
    return r;
}

} // namespace

int weekDayBit(int qtDayOfWeek)
{
    return 1 << (qtDayOfWeek - 1);
}

QString Pattern::toRule() const
{
    QStringList parts;
    switch (kind) {
    case Kind::Daily: parts << QStringLiteral("FREQ=DAILY"); break;
    case Kind::Weekly: parts << QStringLiteral("FREQ=WEEKLY"); break;
    case Kind::Monthly: parts << QStringLiteral("FREQ=MONTHLY"); break;
    case Kind::Yearly: parts << QStringLiteral("FREQ=YEARLY"); break;
    }
    if (periodicity != 1)
        parts << QStringLiteral("INTERVAL=%1").arg(periodicity);
    if (kind == Kind::Weekly) {
        QStringList days;
        for (int i = 0; i < 7; ++i) {
            if (weekDays & (1 << i))
                days << QString::fromLatin1(kDayNames[i]);
        }
        parts << QStringLiteral("BYDAY=") + days.join(QLatin1Char(',')) << QStringLiteral("WKST=MO");
    }
    if (kind == Kind::Yearly)
        parts << QStringLiteral("BYMONTH=%1").arg(month);
    if (kind == Kind::Monthly || kind == Kind::Yearly) {
        if (by == MonthlyBy::DayNumber) {
            if (dayNumber <= 28) {
                parts << QStringLiteral("BYMONTHDAY=%1").arg(dayNumber);
            } else {
                // The 29th to 31st fall on the month's last day where the
                // month is shorter, as a user setting "the 31st" expects.
                QStringList days;
                for (int d = 28; d <= dayNumber; ++d)
                    days << QString::number(d);
                parts << QStringLiteral("BYMONTHDAY=") + days.join(QLatin1Char(',')) << QStringLiteral("BYSETPOS=-1");
            }
        } else if (dayType == DayType::Day) {
            parts << QStringLiteral("BYMONTHDAY=") + position(weekOfMonth);
        } else if (dayType == DayType::Weekday) {
            parts << QStringLiteral("BYDAY=MO,TU,WE,TH,FR") << QStringLiteral("BYSETPOS=") + position(weekOfMonth);
        } else if (dayType == DayType::WeekendDay) {
            parts << QStringLiteral("BYDAY=SA,SU") << QStringLiteral("BYSETPOS=") + position(weekOfMonth);
        } else {
            parts << QStringLiteral("BYDAY=") + position(weekOfMonth) + dayName(dayType);
        }
    }
    if (end == EndKind::Count)
        parts << QStringLiteral("COUNT=%1").arg(count);
    else if (end == EndKind::Date)
        parts << QStringLiteral("UNTIL=") + until.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("T235959");
    return parts.join(QLatin1Char(';'));
}

namespace {

// What a stored rule says, in the lists this calendar reads.
struct RuleParts
{
    QList<int> days;      // BYDAY
    QList<int> monthDays; // BYMONTHDAY
    QList<int> setPos;    // BYSETPOS
    QList<int> months;    // BYMONTH
};

std::optional<Kind> kindOfIcal(icalrecurrencetype_frequency frequency)
{
    switch (frequency) {
    case ICAL_DAILY_RECURRENCE: return Kind::Daily;
    case ICAL_WEEKLY_RECURRENCE: return Kind::Weekly;
    case ICAL_MONTHLY_RECURRENCE: return Kind::Monthly;
    case ICAL_YEARLY_RECURRENCE: return Kind::Yearly;
    default: return std::nullopt;
    }
}

// COUNT, UNTIL (the day itself) or neither: never.
void readEnd(const icalrecurrencetype &r, Pattern &p)
{
    if (r.count > 0) {
        p.end = EndKind::Count;
        p.count = r.count;
    } else if (!icaltime_is_null_time(r.until)) {
        p.end = EndKind::Date;
        p.until = QDate(r.until.year, r.until.month, r.until.day);
    } else {
        p.end = EndKind::Never;
    }
}

// Plain week days (no week number before them) as WeekDayBit flags; none
// when one has a week number.
std::optional<int> plainWeekDays(const QList<int> &days)
{
    int bits = 0;
    for (int d : days) {
        if (icalrecurrencetype_day_position(d) != 0)
            return std::nullopt;
        bits |= bitOfIcal(icalrecurrencetype_day_day_of_week(d));
    }
    return bits;
}

// A week of the month as the pattern counts it: 1..4, 5 the last (-1).
std::optional<int> weekOfMonth(int position)
{
    if (position == -1)
        return 5;
    if (position >= 1 && position <= 4)
        return position;
    return std::nullopt;
}

// Without BYDAY: one day number up to the 28th, the last day (-1), or
// 28..N with the last of them, the clamped day number N.
bool readMonthDay(const RuleParts &r, Pattern &p)
{
    if (r.monthDays.size() == 1 && r.setPos.isEmpty()) {
        const int d = r.monthDays[0];
        if (d >= 1 && d <= 28) {
            p.by = MonthlyBy::DayNumber;
            p.dayNumber = d;
            return true;
        }
        if (d == -1) {
            p.by = MonthlyBy::DayType;
            p.dayType = DayType::Day;
            p.weekOfMonth = 5;
            return true;
        }
        return false;
    }
    if (r.monthDays.size() < 2 || r.setPos != QList<int>{-1} || r.monthDays.first() != 28)
        return false;
    for (int i = 1; i < r.monthDays.size(); ++i) {
        if (r.monthDays[i] != 28 + i)
            return false;
    }
    if (r.monthDays.last() > 31)
        return false;
    p.by = MonthlyBy::DayNumber;
    p.dayNumber = r.monthDays.last();
    return true;
}

// With BYDAY: a named day in a week ("2MO"), or the weekdays or weekend
// days with the week in BYSETPOS.
bool readDayType(const RuleParts &r, Pattern &p)
{
    if (!r.monthDays.isEmpty())
        return false;
    p.by = MonthlyBy::DayType;
    if (r.days.size() == 1 && r.setPos.isEmpty()) {
        const auto week = weekOfMonth(icalrecurrencetype_day_position(r.days[0]));
        const auto type = dayTypeOfIcal(icalrecurrencetype_day_day_of_week(r.days[0]));
        if (!week || !type)
            return false;
        p.weekOfMonth = *week;
        p.dayType = *type;
        return true;
    }
    const auto week = r.setPos.size() == 1 ? weekOfMonth(r.setPos[0]) : std::nullopt;
    const auto bits = plainWeekDays(r.days);
    if (!week || !bits)
        return false;
    p.weekOfMonth = *week;
    if (*bits == (Mon | Tue | Wed | Thu | Fri))
        p.dayType = DayType::Weekday;
    else if (*bits == (Sat | Sun))
        p.dayType = DayType::WeekendDay;
    else
        return false;
    return true;
}

// The day of a monthly or yearly pattern.
bool readDayOfMonth(const RuleParts &r, Pattern &p)
{
    return r.days.isEmpty() ? readMonthDay(r, p) : readDayType(r, p);
}

// What the rule says past its kind, periodicity and end, by kind.
bool readByKind(const RuleParts &r, Pattern &p)
{
    switch (p.kind) {
    case Kind::Daily: return r.days.isEmpty() && r.monthDays.isEmpty() && r.months.isEmpty();
    case Kind::Weekly: {
        const auto bits = plainWeekDays(r.days);
        p.weekDays = bits.value_or(0);
        return p.weekDays != 0;
    }
    case Kind::Monthly: return r.months.isEmpty() && readDayOfMonth(r, p);
    case Kind::Yearly:
        if (r.months.size() != 1 || r.months[0] < 1 || r.months[0] > 12)
            return false;
        p.month = r.months[0];
        return readDayOfMonth(r, p);
    }
    return false;
}

} // namespace

std::optional<Pattern> Pattern::fromRule(const QString &rule)
{
    const auto parsed = parse(rule);
    if (!parsed)
        return std::nullopt;
    const icalrecurrencetype &r = *parsed;
    const auto kind = kindOfIcal(r.freq);
    if (!kind)
        return std::nullopt;
    Pattern p;
    p.kind = *kind;
    p.periodicity = r.interval;
    readEnd(r, p);
    const RuleParts parts{listOf(r.by_day), listOf(r.by_month_day), listOf(r.by_set_pos), listOf(r.by_month)};
    return readByKind(parts, p) ? std::optional(p) : std::nullopt;
}

QString Pattern::problem() const
{
    if (periodicity < 1)
        return QStringLiteral("SchedulerRecurrence_BadPeriodicity");
    if (end == EndKind::Count && count < 1)
        return QStringLiteral("SchedulerRecurrence_BadCount");
    if (end == EndKind::Date && !until.isValid())
        return QStringLiteral("SchedulerRecurrence_BadUntil");
    if (kind == Kind::Weekly && (weekDays & 0x7f) == 0)
        return QStringLiteral("SchedulerRecurrence_NoWeekDays");
    if ((kind == Kind::Monthly || kind == Kind::Yearly) && by == MonthlyBy::DayNumber
        && (dayNumber < 1 || dayNumber > 31))
        return QStringLiteral("SchedulerRecurrence_BadDayNumber");
    if (kind == Kind::Yearly && (month < 1 || month > 12))
        return QStringLiteral("SchedulerRecurrence_BadMonth");
    if (by == MonthlyBy::DayType && (weekOfMonth < 1 || weekOfMonth > 5))
        return QStringLiteral("SchedulerRecurrence_BadWeek");
    return {};
}

Pattern defaultPattern(Kind kind, const QDateTime &start)
{
    Pattern p;
    p.kind = kind;
    const QDate d = start.date();
    p.weekDays = weekDayBit(d.dayOfWeek());
    p.dayNumber = d.day();
    p.month = d.month();
    return p;
}

bool expand(const QString &rule, const QDateTime &seriesStart, qint64 length, const QDateTime &from,
            const QDateTime &to, const std::function<bool(int, const QDateTime &)> &visit)
{
    const auto parsed = parse(rule);
    if (!parsed || !seriesStart.isValid())
        return false;
    icalrecur_iterator *it = icalrecur_iterator_new(*parsed, toIcal(seriesStart));
    if (!it) {
        icalerror_clear_errno();
        return false;
    }
    // Occurrences are numbered from the series' start, as changed and
    // deleted occurrences are stored by that number, so the walk starts
    // there; a pattern of thousands of occurrences is still cheap.
    int index = 0;
    // Compared as libical's own times: a date-time is made only for what the
    // range shows.
    const icaltimetype end = toIcal(to);
    const icaltimetype first = toIcal(from);
    const icaltimetype earliest = toIcal(from.addSecs(-std::max<qint64>(length, 0)));
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it)) {
        if (icaltime_compare(t, end) >= 0)
            break;
        // An occurrence shows in the range when it overlaps it; one of no
        // length when it lies inside.
        const bool overlaps = icaltime_compare(t, earliest) > 0 || icaltime_compare(t, first) >= 0;
        if (overlaps && !visit(index, fromIcal(t)))
            break;
        ++index;
    }
    icalrecur_iterator_free(it);
    return true;
}

QDateTime occurrenceStart(const QString &rule, const QDateTime &seriesStart, int index)
{
    const auto parsed = parse(rule);
    if (!parsed || !seriesStart.isValid() || index < 0)
        return {};
    icalrecur_iterator *it = icalrecur_iterator_new(*parsed, toIcal(seriesStart));
    if (!it) {
        icalerror_clear_errno();
        return {};
    }
    QDateTime found;
    int i = 0;
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t); t = icalrecur_iterator_next(it)) {
        if (i++ == index) {
            found = fromIcal(t);
            break;
        }
    }
    icalrecur_iterator_free(it);
    return found;
}

} // namespace KzRecurrence
