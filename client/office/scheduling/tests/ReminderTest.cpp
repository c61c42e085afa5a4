// Reminders as the activity dialog stores them: when each entry and each
// occurrence reminds, and what a dismissal and a snooze write back.
#include "client/office/scheduling/SchedulerRecurrence.h"
#include "client/office/scheduling/SchedulerReminders.h"
#include "client/office/scheduling/tests/WallTime.h"

#include <gtest/gtest.h>

using namespace KzScheduling;
using namespace KzReminders;

namespace {

// Builds an hour-long entry. The id is fixed to "E", which an exception must name as its parentId
// to belong to it. Without `reminderAt` the stored moment stays invalid, and the due time then
// comes from the lead time.
Entry entry(const char *start, int options, std::optional<int> minutes, const char *reminderAt = nullptr)
{
    Entry e;
    e.id = QStringLiteral("E");
    e.start = at(start);
    e.finish = e.start.addSecs(3600);
    e.options = options;
    e.reminderMinutes = minutes;
    if (reminderAt)
        e.reminderAt = at(reminderAt);
    return e;
}

// A daily series with its reminder on but no stored moment and no "occurrence=" line, so it begins
// by reminding of occurrence 0 at its start minus `minutes`.
Entry daily(const char *start, int count, int minutes)
{
    Entry e = entry(start, EnabledBit | ReminderBit, minutes);
    e.type = EventType::Pattern;
    KzRecurrence::Pattern p = KzRecurrence::defaultPattern(KzRecurrence::Kind::Daily, e.start);
    p.count = count;
    e.recurrenceInfo = p.toRule();
    return e;
}

// Options 6 and 7 contain the reminder bit 4, while 2 does not, so that row stays silent although
// it has a stored moment. The all-day row has a lead of 60 * 24 minutes, exactly one day before
// its midnight start.
TEST(ReminderTest, PendingMomentFollowsOptionBitsLeadTimeAndStoredMoment)
{
    struct Case
    {
        const char *name;
        Entry e;
        const char *due; // nullptr: no reminder
    } cases[] = {
        {"ActivityDialogRow", entry("2024-05-10 09:00", 6, 15, "2024-05-10 08:45"), "2024-05-10 08:45"},
        {"MomentMissingComputedFromLead", entry("2024-05-10 09:00", 6, 30), "2024-05-10 08:30"},
        {"ReminderBitOff", entry("2024-05-10 09:00", 2, 15, "2024-05-10 08:45"), nullptr},
        {"AllDayWithReminder", entry("2024-05-10 00:00", 7, 60 * 24, "2024-05-09 00:00"), "2024-05-09 00:00"},
        {"NoLeadTimeRemindsAtStart", entry("2024-05-10 09:00", 6, std::nullopt), "2024-05-10 09:00"},
    };
    for (const Case &c : cases) {
        const auto r = pendingReminder({c.e}, 0);
        if (!c.due) {
            EXPECT_FALSE(r.has_value()) << c.name;
            // Leaves before `r` is dereferenced and before the null `due` would reach at().
            continue;
        }
        ASSERT_TRUE(r.has_value()) << c.name;
        EXPECT_EQ(r->due, at(c.due)) << c.name;
        EXPECT_EQ(r->occurrence, -1) << c.name;
    }
}

// The stored moment of 08:45 has passed at 08:50, so the reminder is due. Dismissing takes bit 4
// out of 6 and leaves 2.
TEST(ReminderTest, DismissingAnEntryPersistsAndItNoLongerReminds)
{
    const QList<Entry> entries = {entry("2024-05-10 09:00", 6, 15, "2024-05-10 08:45")};
    ASSERT_EQ(dueReminders(entries, at("2024-05-10 08:50")).size(), 1);
    const Change c = dismiss(entries, 0, at("2024-05-10 08:50"));
    EXPECT_EQ(c.options, 2);
    Entry after = entries[0];
    // Copying the options alone is enough for a simple entry: with the bit off, pendingReminder
    // returns before it looks at the stored moment.
    after.options = c.options;
    EXPECT_TRUE(dueReminders({after}, at("2024-05-10 10:00")).isEmpty());
}

// Five minutes count from the snooze at 08:46, not from the old moment of 08:45, which gives
// 08:51. One minute earlier nothing is due, and at 08:51 itself the reminder is, as the comparison
// includes equality.
TEST(ReminderTest, SnoozeRemindsAgainLater)
{
    QList<Entry> entries = {entry("2024-05-10 09:00", 6, 15, "2024-05-10 08:45")};
    const Change c = snooze(entries, 0, 5, at("2024-05-10 08:46"));
    entries[0].reminderAt = c.reminderAt;
    EXPECT_EQ(c.options, 6);
    EXPECT_TRUE(dueReminders(entries, at("2024-05-10 08:50")).isEmpty());
    EXPECT_EQ(dueReminders(entries, at("2024-05-10 08:51")).size(), 1);
    EXPECT_EQ(nextDue(entries, at("2024-05-10 08:47")), at("2024-05-10 08:51"));
}

// Four occurrences, 10 to 13 May at 09:00 with ten minutes' lead, are followed through a
// dismissal, a snooze and a last dismissal. The returned values are copied into the entry by hand,
// as a caller would store them.
TEST(ReminderTest, PatternRemindsOfEachOccurrenceInTurnSkippingDeletedOnes)
{
    QList<Entry> entries = {daily("2024-05-10 09:00", 4, 10)};
    Entry deleted;
    deleted.id = QStringLiteral("X");
    // An exception stands for a deleted occurrence. It is tied to its series by parent id and
    // number, and index 1 is 11 May; it needs no start of its own.
    deleted.type = EventType::Exception;
    deleted.parentId = QStringLiteral("E");
    deleted.recurrenceIndex = 1;
    entries << deleted;

    auto r = pendingReminder(entries, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->occurrence, 0);
    EXPECT_EQ(r->due, at("2024-05-10 08:50"));

    // Dismissed on the 10th: the 11th is deleted, so the 12th is next.
    Change c = dismiss(entries, 0, at("2024-05-10 08:55"));
    // Both fields go back together: the number selects the occurrence, and the moment counts only
    // for that number.
    entries[0].reminderAt = c.reminderAt;
    entries[0].reminderResourcesData = c.reminderResourcesData;
    EXPECT_EQ(occurrenceOf(c.reminderResourcesData), 2);
    r = pendingReminder(entries, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->eventStart, at("2024-05-12 09:00"));
    EXPECT_EQ(r->due, at("2024-05-12 08:50"));

    // Snoozed, the same occurrence comes again.
    c = snooze(entries, 0, 5, at("2024-05-12 08:51"));
    entries[0].reminderAt = c.reminderAt;
    entries[0].reminderResourcesData = c.reminderResourcesData;
    r = pendingReminder(entries, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->occurrence, 2);
    // 08:51 plus five minutes. The stored moment is used because it is later than the planned
    // 08:50 and belongs to the stored occurrence 2.
    EXPECT_EQ(r->due, at("2024-05-12 08:56"));

    // Dismissed long after the series: nothing is left, the reminder goes off.
    c = dismiss(entries, 0, at("2024-06-01 00:00"));
    EXPECT_EQ(c.options & ReminderBit, 0);
}

// A dismissal moves the reminder to the next occurrence that has not begun,
// even when that one's lead time has begun already: it is due at once.
TEST(ReminderTest, ADismissalMovesToTheNextOccurrenceStillAhead)
{
    // The reminder pending at first is that of 10 May, left undismissed. The cases vary only the
    // time of the dismissal around the occurrence of 11 May, whose lead time starts at 08:45.
    struct Case
    {
        const char *what;
        const char *dismissedAt;
        const char *nextStart; // nullptr: the reminder goes off
        bool dueAtOnce;
    } cases[] = {
        // Yesterday's reminder dismissed at 08:50: today's 09:00 meeting.
        {"inside today's lead time", "2024-05-11 08:50", "2024-05-11 09:00", true},
        {"before today's lead time", "2024-05-11 08:00", "2024-05-11 09:00", false},
        // Today's meeting has begun: tomorrow's.
        {"at today's start", "2024-05-11 09:00", "2024-05-12 09:00", false},
        {"after the last occurrence", "2024-05-14 09:30", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<Entry> entries = {daily("2024-05-10 09:00", 4, 15)};
        // Nothing has been dismissed yet, so occurrence 0 is pending however late the dismissal
        // comes.
        ASSERT_EQ(pendingReminder(entries, 0)->occurrence, 0);
        const Change change = dismiss(entries, 0, at(c.dismissedAt));
        if (!c.nextStart) {
            EXPECT_EQ(change.options & ReminderBit, 0);
            continue;
        }
        entries[0].options = change.options;
        entries[0].reminderAt = change.reminderAt;
        entries[0].reminderResourcesData = change.reminderResourcesData;
        const auto r = pendingReminder(entries, 0);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->eventStart, at(c.nextStart));
        EXPECT_EQ(r->due, at(c.nextStart).addSecs(-15 * 60));
        // For the 09:00 start the new reminder is due from 08:45: already past at 08:50, hence one
        // due reminder, but still ahead at 08:00, hence none.
        EXPECT_EQ(dueReminders(entries, at(c.dismissedAt)).size(), c.dueAtOnce ? 1 : 0);
    }
}

TEST(ReminderTest, ForeignLinesOfTheReminderDataAreKept)
{
    const QString stored = QStringLiteral("resource:R1=1\noccurrence=3\nother=x");
    EXPECT_EQ(occurrenceOf(stored), 3);
    const QString written = withOccurrence(stored, 5);
    // The rewritten line moves to the end, while the foreign lines keep their order.
    EXPECT_EQ(written, QStringLiteral("resource:R1=1\nother=x\noccurrence=5"));
    EXPECT_EQ(occurrenceOf(QString()), 0);
}

} // namespace
