#pragma once

#include "client/office/scheduling/SchedulerEngine.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Reminders of calendar entries, as the activity dialog writes them too:
// Cust_Active_Option bit 4 on, ReminderMinutesBeforeStart the lead time and
// Duration the moment (the start minus the lead time).
//
// A pattern reminds of one occurrence at a time; which one is kept in
// ReminderResourcesData, our encoding: lines "key=value", of which the
// calendar reads and writes "occurrence=N" (N the occurrence's number in its
// series, 0 when the line is missing) and keeps every other line as it was.
namespace KzReminders {

struct Reminder
{
    int entry = -1;       // index into the entries given
    int occurrence = -1;  // the occurrence of a pattern; -1 for a simple entry
    QDateTime eventStart; // the start of the entry or occurrence reminded of
    QDateTime due;
};

// What a dismissal or a snooze writes back into the entry's row.
struct Change
{
    int options = 0;
    QDateTime reminderAt;
    QString reminderResourcesData;
};

int occurrenceOf(const QString &reminderResourcesData);
QString withOccurrence(const QString &reminderResourcesData, int occurrence);

// The moment of the entry's pending reminder, with the occurrence it is for,
// or nothing when its reminder is off or its series has no occurrence left.
std::optional<Reminder> pendingReminder(const QList<KzScheduling::Entry> &entries, int entry);
// Every pending reminder due at `now`, earliest first.
QList<Reminder> dueReminders(const QList<KzScheduling::Entry> &entries, const QDateTime &now);
// The earliest pending reminder after `now`, to time the next check.
std::optional<QDateTime> nextDue(const QList<KzScheduling::Entry> &entries, const QDateTime &now);

// A dismissal: a simple entry's reminder goes off; a pattern's moves to its
// next occurrence that starts after `now` (due at once when its lead time has
// begun already), and goes off when there is none.
Change dismiss(const QList<KzScheduling::Entry> &entries, int entry, const QDateTime &now);
// A snooze: the same reminder again `minutes` after `now`.
Change snooze(const QList<KzScheduling::Entry> &entries, int entry, int minutes, const QDateTime &now);

} // namespace KzReminders
