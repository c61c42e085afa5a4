#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// A calendar entry's recurrence: daily, weekly on chosen days, monthly or
// yearly by a day number or by a kind of day in a week of the month; a
// periodicity; the series ends after a count, on a date or never.
//
// Stored in Cust_Active.RecurrenceInfo as the text of one iCalendar RRULE
// value (RFC 5545, without the "RRULE:" prefix); the series starts at the
// entry's own start (Cust_Active_Start of the pattern row):
//   daily     FREQ=DAILY;INTERVAL=n
//   weekly    FREQ=WEEKLY;INTERVAL=n;BYDAY=MO,WE;WKST=MO
//   monthly   FREQ=MONTHLY;INTERVAL=n;BYMONTHDAY=15
//             day numbers past 28 clamp to the month's last day:
//             BYMONTHDAY=28,29,30,31;BYSETPOS=-1 for the 31st
//             FREQ=MONTHLY;BYDAY=2MO (a named weekday in a week: 1..4, -1 last)
//             FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1 (a weekday)
//             FREQ=MONTHLY;BYDAY=SA,SU;BYSETPOS=-1 (a weekend day)
//             FREQ=MONTHLY;BYMONTHDAY=-1 (the last day; 1..4 the day number)
//   yearly    the monthly forms with BYMONTH=m
//   end       ;COUNT=n  or  ;UNTIL=yyyymmddT235959 (the last day itself
//             included)  or nothing (never)
namespace KzRecurrence {

enum class Kind { Daily, Weekly, Monthly, Yearly };
// How a monthly or yearly pattern names its day.
enum class DayType { Day, Weekday, WeekendDay, Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };
// Whether a monthly or yearly pattern counts a day number or a kind of day.
enum class MonthlyBy { DayNumber, DayType };
enum class EndKind { Count, Date, Never };

// Week days as bits, Monday first (Qt's numbering minus one).
enum WeekDayBit : int { Mon = 1, Tue = 2, Wed = 4, Thu = 8, Fri = 16, Sat = 32, Sun = 64 };
int weekDayBit(int qtDayOfWeek);

struct Pattern
{
    Kind kind = Kind::Weekly;
    int periodicity = 1;
    int weekDays = 0;                    // weekly: WeekDayBit flags
    MonthlyBy by = MonthlyBy::DayNumber; // monthly and yearly
    int dayNumber = 1;                   // by day number: 1..31
    DayType dayType = DayType::Day;      // by day type
    int weekOfMonth = 1;                 // by day type: 1..4, 5 the last
    int month = 1;                       // yearly: 1..12
    EndKind end = EndKind::Count;
    int count = 10; // the default occurrence count of a new pattern
    QDate until;

    bool operator==(const Pattern &) const = default;

    // The RRULE text above.
    QString toRule() const;
    // Reads a stored rule; empty when libical cannot read it or it says
    // something this calendar cannot show (the caller logs that).
    static std::optional<Pattern> fromRule(const QString &rule);

    // The UI-text key of the first thing that makes the pattern unusable (a
    // count of 0, a periodicity below 1, a weekly pattern without days, a day
    // number out of range); empty when it is sound.
    QString problem() const;
};

// A pattern the series of an entry starting at `start` usually takes for its
// kind: the start's week day, day of month and month.
Pattern defaultPattern(Kind kind, const QDateTime &start);

// Starts of the occurrences of `rule` for a series starting at `seriesStart`
// whose occurrences last `length` seconds: those that overlap [from, to),
// with their index in the series (0 the first). `visit` returns false to
// stop. Returns false when the rule cannot be read.
bool expand(const QString &rule, const QDateTime &seriesStart, qint64 length, const QDateTime &from,
            const QDateTime &to, const std::function<bool(int index, const QDateTime &start)> &visit);

// The start of occurrence `index`, or an invalid date-time when there is none.
QDateTime occurrenceStart(const QString &rule, const QDateTime &seriesStart, int index);

} // namespace KzRecurrence
