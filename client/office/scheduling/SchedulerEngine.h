#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class KzDataSet;

// Calendar entries over rows of the activity table Cust_Active, and the
// occurrences a calendar shows in a range. No widgets and no database: the
// data module loads the rows, the views draw the occurrences.
namespace KzScheduling {

// Cust_Active_Type of a calendar entry, stored as the number's text. Only a
// pattern and its stored exceptions recur: a deleted occurrence is an
// Exception row, a changed one a Custom row, both naming the pattern in
// Cust_Active_ParentID and the occurrence's number in RecurrenceIndex. An
// Occurrence is never stored (a row that says so is read as a changed one).
// Activities of other modules keep their own text in the column (a kind of
// contact such as a visit); any text that is not one of these numbers reads
// as a simple entry and is left as it is.
enum class EventType { Simple = 0, Pattern = 1, Occurrence = 2, Exception = 3, Custom = 4 };

// Cust_Active_Option bits, as the activity dialog writes them too.
enum OptionBit : int { AllDayBit = 1, EnabledBit = 2, ReminderBit = 4 };

using OptText = std::optional<QString>;

struct Entry
{
    QString id;
    QString subject;
    QDateTime start;
    QDateTime finish;
    EventType type = EventType::Simple;
    QString parentId;
    std::optional<int> recurrenceIndex;
    QString recurrenceInfo;
    int options = EnabledBit;
    std::optional<int> reminderMinutes;
    QDateTime reminderAt; // Duration: the reminder's moment
    QString reminderResourcesData;
    QString location;
    QString message;
    int state = 2;
    int color = 0;
    QString userId;
    // Who the entry is for: null and empty text differ (an empty name still
    // makes the entry a customer, supplier or channel entry).
    OptText custName;
    OptText provideName;
    OptText channelName;
    OptText contactName;
    std::optional<bool> useNote;
    OptText noteContent;
    OptText noteNumber;
    QString taskLinks; // TaskLinksField: the entries this one must finish before

    bool allDay() const { return options & AllDayBit; }
    bool reminderOn() const { return options & ReminderBit; }
    qint64 lengthSecs() const { return start.isValid() && finish.isValid() ? start.secsTo(finish) : 0; }
};

enum class PartyKind { None, Customer, Provide, Channel };
// The kind by which party column is not null, customer first.
PartyKind partyKind(const Entry &entry);

EventType eventTypeOfText(const QString &text);
QString textOfEventType(EventType type);

// The entry of the dataset's row `row` (0-based, in the dataset's order).
Entry entryAt(const KzDataSet &ds, int row);
QList<Entry> entriesOf(const KzDataSet &ds);

// One thing a calendar shows: a simple entry, an occurrence of a pattern or
// a changed occurrence.
struct Occurrence
{
    int entry = -1;        // index into the entries given
    int patternEntry = -1; // the pattern's index for an occurrence or a changed one
    int index = -1;        // the occurrence's number in its series; -1 for a simple entry
    QDateTime start;
    QDateTime finish;
    EventType type = EventType::Simple;
};

// Called once per pattern whose stored rule cannot be read; the pattern is
// shown as the simple entry it also is, and its row stays as it was.
using DamagedRuleFn = std::function<void(const Entry &)>;

// Everything of `entries` that overlaps [from, to), ordered by start.
QList<Occurrence> occurrencesIn(const QList<Entry> &entries, const QDateTime &from, const QDateTime &to,
                                const DamagedRuleFn &damaged = {});

// Numbers of the occurrences of a pattern that are stored as deleted or
// changed rows.
QList<int> replacedOccurrences(const QList<Entry> &entries, const QString &patternId);

// Task links, stored in TaskLinksField of the entry that comes first: the
// keys (Cust_Active_ID) of the entries that may start only when it has
// finished, one a line (blanks around a key ignored). The calendar itself
// writes none; stored links are kept and checked.
QStringList taskLinkKeys(const QString &taskLinks);

// The times task links allow an entry: it starts no earlier than the latest
// finish of the entries linking to it, and finishes no later than the
// earliest start of the entries it links to; a side without links is open
// (an invalid date-time).
struct TaskLinkRange
{
    QDateTime earliestStart;
    QDateTime latestFinish;
    bool allows(const QDateTime &start, const QDateTime &finish) const
    {
        return (!earliestStart.isValid() || start >= earliestStart)
            && (!latestFinish.isValid() || finish <= latestFinish);
    }
};
// For the entry of key `id` whose own links are `ownLinks` (as being edited),
// among `entries` (the entry itself may be among them and is skipped).
TaskLinkRange taskLinkRange(const QList<Entry> &entries, const QString &id, const QString &ownLinks);

} // namespace KzScheduling
