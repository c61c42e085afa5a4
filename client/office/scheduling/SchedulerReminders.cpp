/*
 * Works out which reminder a calendar entry has pending, which ones are due at a given moment, and
 * what a dismissal or snooze should write back. The functions read the entry list and return
 * values; an entry changes only when the caller stores the returned Change and passes the updated
 * list in again. pendingReminder is the centre: dueReminders and nextDue filter its results by
 * time, while dismiss and snooze ask it which occurrence is current. A pattern's position in its
 * series travels in the "occurrence=" line, so both that text and the reminder moment must be
 * stored.
 */
#include "client/office/scheduling/SchedulerReminders.h"

#include "client/office/scheduling/SchedulerRecurrence.h"

#include <QStringList>

#include <algorithm>

using KzScheduling::Entry;
using KzScheduling::EventType;

namespace KzReminders {
namespace {

const QLatin1String kOccurrenceKey("occurrence=");

// A missing lead time counts as 0, so the reminder falls at the start itself. Widening before the
// multiplication keeps it out of int overflow.
qint64 leadSecs(const Entry &e)
{
    return qint64(e.reminderMinutes.value_or(0)) * 60;
}

// The first occurrence at or after number `first` that is not replaced and
// that starts after `after` (any, when `after` is invalid). Its reminder may
// lie behind `after` already: a meeting still ahead is reminded late rather
// than never.
std::optional<std::pair<int, QDateTime>> nextOccurrence(const QList<Entry> &entries, const Entry &pattern, int first,
                                                        const QDateTime &after)
{
    const QList<int> replaced = KzScheduling::replacedOccurrences(entries, pattern.id);
    std::optional<std::pair<int, QDateTime>> found;
    // From the series' start to far ahead: the series' own end stops it.
    KzRecurrence::expand(pattern.recurrenceInfo, pattern.start, 0, pattern.start, pattern.start.addYears(200),
                         [&](int index, const QDateTime &start) {
                             // Returning true moves on to the following occurrence; only a match
                             // ends the expansion.
                             if (index < first || replaced.contains(index))
                                 return true;
                             if (after.isValid() && start <= after)
                                 return true;
                             found = std::make_pair(index, start);
                             return false;
                         });
    // Empty both for a series that has run out and for a rule expand cannot read; pendingReminder
    // tells the two apart through Pattern::fromRule.
    return found;
}

} // namespace

// The first matching line decides. A value that is not a number reads as 0 and a negative one is
// raised to 0.
int occurrenceOf(const QString &data)
{
    for (const QString &line : data.split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(kOccurrenceKey))
            return std::max(0, line.trimmed().mid(kOccurrenceKey.size()).toInt());
    }
    return 0;
}

QString withOccurrence(const QString &data, int occurrence)
{
    // Old occurrence lines are dropped and one new line goes last, so repeated writes never pile
    // up.
    QStringList lines;
    for (const QString &line : data.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.trimmed().startsWith(kOccurrenceKey))
            lines << line;
    }
    lines << kOccurrenceKey + QString::number(occurrence);
    return lines.join(QLatin1Char('\n'));
}

std::optional<Reminder> pendingReminder(const QList<Entry> &entries, int index)
{
    const Entry &e = entries[index];
    if (!e.reminderOn() || e.type == EventType::Exception || !e.start.isValid())
        return std::nullopt;
    if (e.type != EventType::Pattern) {
        // A stored moment wins over the computed one, which is how a snooze of a simple entry
        // takes effect.
        const QDateTime due = e.reminderAt.isValid() ? e.reminderAt : e.start.addSecs(-leadSecs(e));
        return Reminder{index, -1, e.start, due};
    }
    const int wanted = occurrenceOf(e.reminderResourcesData);
    // No `after` is given, so an occurrence already past stays pending until it is dismissed.
    const auto occ = nextOccurrence(entries, e, wanted, {});
    if (!occ) {
        // An unreadable rule reminds as the simple entry it is shown as.
        if (!KzRecurrence::Pattern::fromRule(e.recurrenceInfo))
            return Reminder{index, -1, e.start, e.reminderAt.isValid() ? e.reminderAt : e.start.addSecs(-leadSecs(e))};
        return std::nullopt;
    }
    const QDateTime planned = occ->second.addSecs(-leadSecs(e));
    // A snoozed reminder keeps its moment; otherwise the occurrence's own.
    const QDateTime due =
        occ->first == wanted && e.reminderAt.isValid() && e.reminderAt > planned ? e.reminderAt : planned;
    return Reminder{index, occ->first, occ->second, due};
}

QList<Reminder> dueReminders(const QList<Entry> &entries, const QDateTime &now)
{
    QList<Reminder> out;
    for (int i = 0; i < entries.size(); ++i) {
        if (const auto r = pendingReminder(entries, i); r && r->due <= now)
            out << *r;
    }
    std::stable_sort(out.begin(), out.end(), [](const Reminder &a, const Reminder &b) { return a.due < b.due; });
    return out;
}

std::optional<QDateTime> nextDue(const QList<Entry> &entries, const QDateTime &now)
{
    std::optional<QDateTime> best;
    for (int i = 0; i < entries.size(); ++i) {
        // Strictly after `now`, where dueReminders takes `<=`: a reminder due exactly now is not
        // also scheduled.
        if (const auto r = pendingReminder(entries, i); r && r->due > now && (!best || r->due < *best))
            best = r->due;
    }
    return best;
}

Change dismiss(const QList<Entry> &entries, int index, const QDateTime &now)
{
    const Entry &e = entries[index];
    Change c{e.options, e.reminderAt, e.reminderResourcesData};
    if (e.type == EventType::Pattern && KzRecurrence::Pattern::fromRule(e.recurrenceInfo)) {
        // With nothing pending the default occurrence is -1, so the search starts at number 0.
        const int current = pendingReminder(entries, index).value_or(Reminder{}).occurrence;
        if (const auto next = nextOccurrence(entries, e, std::max(current + 1, 0), now)) {
            c.reminderAt = next->second.addSecs(-leadSecs(e));
            c.reminderResourcesData = withOccurrence(e.reminderResourcesData, next->first);
            return c;
        }
    }
    // Reached by simple entries, unreadable rules and finished series. Only the reminder bit is
    // cleared: options 6 become 2.
    c.options = e.options & ~KzScheduling::ReminderBit;
    return c;
}

Change snooze(const QList<Entry> &entries, int index, int minutes, const QDateTime &now)
{
    const Entry &e = entries[index];
    Change c{e.options, now.addSecs(qint64(minutes) * 60), e.reminderResourcesData};
    // Pins the occurrence being snoozed: pendingReminder honours a stored moment only when the
    // stored number matches the occurrence it finds.
    if (const auto r = pendingReminder(entries, index); r && r->occurrence >= 0)
        c.reminderResourcesData = withOccurrence(e.reminderResourcesData, r->occurrence);
    return c;
}

} // namespace KzReminders
