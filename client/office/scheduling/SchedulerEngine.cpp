/*
 * Turns rows of an open dataset into Entry values and works out from them what a calendar range
 * shows. Rows are read through column indexes looked up by name, with a missing column or null
 * cell falling back to a default. Expansion then works on the entry list alone: it gathers the
 * patterns and the occurrence numbers stored rows replace, expands each pattern's rule, and sorts
 * the result by start. Results point back to entries by list position, so the list must stay
 * unchanged while they are in use. Task links are resolved over the same kind of list.
 */
#include "client/office/scheduling/SchedulerEngine.h"

#include "client/office/scheduling/SchedulerRecurrence.h"
#include "common/dataset/KzDataSet.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace KzScheduling {
namespace {

// Field positions looked up once per dataset, so that reading many rows does not repeat the search
// by name. They hold only for the dataset they were built from.
struct Columns
{
    explicit Columns(const KzDataSet &ds)
    {
        auto at = [&ds](const char *name) { return ds.fieldIndex(QString::fromLatin1(name)); };
        id = at("Cust_Active_ID");
        subject = at("Cust_Active_Name");
        start = at("Cust_Active_Start");
        finish = at("Cust_Active_End");
        type = at("Cust_Active_Type");
        parent = at("Cust_Active_ParentID");
        recIndex = at("RecurrenceIndex");
        recInfo = at("RecurrenceInfo");
        options = at("Cust_Active_Option");
        minutes = at("ReminderMinutesBeforeStart");
        reminderAt = at("Duration");
        resources = at("ReminderResourcesData");
        location = at("Cust_Active_Location");
        message = at("Cust_Active_Msg");
        state = at("Cust_Active_State");
        color = at("Cust_Active_Color");
        user = at("User_ID");
        cust = at("Cust_Name");
        provide = at("Provide_Name");
        channel = at("Channel_Name");
        contact = at("Contact_Name");
        useNote = at("UseNote");
        noteContent = at("NoteContent");
        noteNumber = at("NoteNumber");
        taskLinks = at("TaskLinksField");
    }
    int id, subject, start, finish, type, parent, recIndex, recInfo, options, minutes, reminderAt, resources, location,
        message, state, color, user, cust, provide, channel, contact, useNote, noteContent, noteNumber, taskLinks;
};

// A negative index marks a column the dataset lacks; it reads as null, so narrower queries still
// give usable entries.
QVariant value(const KzDataSet &ds, int row, int field)
{
    return field < 0 ? QVariant() : ds.valueAt(row, field);
}

// Keeps null apart from empty text, which partyKind relies on; a plain toString would turn both
// into an empty string.
OptText optText(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

Entry entryFrom(const KzDataSet &ds, int row, const Columns &c)
{
    Entry e;
    e.id = value(ds, row, c.id).toString();
    e.subject = value(ds, row, c.subject).toString();
    e.start = value(ds, row, c.start).toDateTime();
    e.finish = value(ds, row, c.finish).toDateTime();
    e.type = eventTypeOfText(value(ds, row, c.type).toString());
    e.parentId = value(ds, row, c.parent).toString();
    // Null must stay absent rather than become 0, because 0 is the number of a series' first
    // occurrence.
    if (const QVariant v = value(ds, row, c.recIndex); !v.isNull())
        e.recurrenceIndex = v.toInt();
    e.recurrenceInfo = value(ds, row, c.recInfo).toString();
    // A null leaves the Entry default, EnabledBit, in place; converting it would give 0 and clear
    // that bit. The state below keeps its default of 2 in the same way.
    if (const QVariant v = value(ds, row, c.options); !v.isNull())
        e.options = v.toInt();
    if (const QVariant v = value(ds, row, c.minutes); !v.isNull())
        e.reminderMinutes = v.toInt();
    e.reminderAt = value(ds, row, c.reminderAt).toDateTime();
    e.reminderResourcesData = value(ds, row, c.resources).toString();
    e.location = value(ds, row, c.location).toString();
    e.message = value(ds, row, c.message).toString();
    if (const QVariant v = value(ds, row, c.state); !v.isNull())
        e.state = v.toInt();
    e.color = value(ds, row, c.color).toInt();
    e.userId = value(ds, row, c.user).toString();
    e.custName = optText(value(ds, row, c.cust));
    e.provideName = optText(value(ds, row, c.provide));
    e.channelName = optText(value(ds, row, c.channel));
    e.contactName = optText(value(ds, row, c.contact));
    if (const QVariant v = value(ds, row, c.useNote); !v.isNull())
        e.useNote = v.toBool();
    e.noteContent = optText(value(ds, row, c.noteContent));
    e.noteNumber = optText(value(ds, row, c.noteNumber));
    e.taskLinks = value(ds, row, c.taskLinks).toString();
    return e;
}

} // namespace

// Tests whether a name is present, not what it says. A contact name alone still gives None.
PartyKind partyKind(const Entry &entry)
{
    if (entry.custName)
        return PartyKind::Customer;
    if (entry.provideName)
        return PartyKind::Provide;
    if (entry.channelName)
        return PartyKind::Channel;
    return PartyKind::None;
}

// " 3 " gives Exception, while "7", "-1" and empty text give Simple. The range check comes before
// the cast so that only declared values reach the switch in occurrencesIn; the limit of 4 must
// follow the enum.
EventType eventTypeOfText(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 4)
        return EventType::Simple;
    return EventType(n);
}

// Reverses eventTypeOfText for the five numbers only: foreign text read as Simple would come back
// as "0", so writing it back loses the original.
QString textOfEventType(EventType type)
{
    return QString::number(int(type));
}

// Looks up all columns on each call; for a whole dataset entriesOf does that once.
Entry entryAt(const KzDataSet &ds, int row)
{
    return entryFrom(ds, row, Columns(ds));
}

QList<Entry> entriesOf(const KzDataSet &ds)
{
    QList<Entry> out;
    if (!ds.Active())
        return out;
    const Columns c(ds);
    const int n = ds.RecordCount();
    out.reserve(n);
    // Position in the list equals the row number, so an Occurrence's entry index also leads back
    // to its row.
    for (int row = 0; row < n; ++row)
        out << entryFrom(ds, row, c);
    return out;
}

// Follows entry order and may repeat a number. The types tested are those occurrencesIn treats as
// replacements, so the two conditions must change together.
QList<int> replacedOccurrences(const QList<Entry> &entries, const QString &patternId)
{
    QList<int> out;
    for (const Entry &e : entries) {
        if ((e.type == EventType::Exception || e.type == EventType::Custom || e.type == EventType::Occurrence)
            && e.recurrenceIndex && e.parentId == patternId)
            out << *e.recurrenceIndex;
    }
    return out;
}

QStringList taskLinkKeys(const QString &taskLinks)
{
    QStringList keys;
    for (const QString &line : taskLinks.split(QLatin1Char('\n'))) {
        // Trimming also drops a carriage return left by Windows line ends; blank lines give no
        // key.
        const QString key = line.trimmed();
        if (!key.isEmpty())
            keys << key;
    }
    return keys;
}

// Each side keeps its tightest limit: predecessors finishing at 10:00 and 11:30 give an earliest
// start of 11:30, successors starting at 15:00 and 14:00 a latest finish of 14:00. Entries without
// a valid time on the side concerned set no limit.
TaskLinkRange taskLinkRange(const QList<Entry> &entries, const QString &id, const QString &ownLinks)
{
    TaskLinkRange range;
    const QStringList successors = taskLinkKeys(ownLinks);
    for (const Entry &e : entries) {
        if (e.id == id)
            continue;
        if (successors.contains(e.id) && e.start.isValid()
            && (!range.latestFinish.isValid() || e.start < range.latestFinish))
            range.latestFinish = e.start;
        if (!e.taskLinks.isEmpty() && taskLinkKeys(e.taskLinks).contains(id) && e.finish.isValid()
            && (!range.earliestStart.isValid() || e.finish > range.earliestStart))
            range.earliestStart = e.finish;
    }
    return range;
}

QList<Occurrence> occurrencesIn(const QList<Entry> &entries, const QDateTime &from, const QDateTime &to,
                                const DamagedRuleFn &damaged)
{
    // Stored replacements by pattern: the occurrence numbers they take out.
    QHash<QString, int> patterns;
    // Collected before anything is expanded, since a replacement row may stand before or after its
    // pattern in the list.
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].type == EventType::Pattern)
            patterns.insert(entries[i].id, i);
    }
    QHash<QString, QSet<int>> replaced;
    for (const Entry &e : entries) {
        if (e.type != EventType::Simple && e.type != EventType::Pattern && e.recurrenceIndex
            && patterns.contains(e.parentId))
            replaced[e.parentId].insert(*e.recurrenceIndex);
    }

    QList<Occurrence> out;
    // The range is half-open. For Monday 00:00 to Tuesday 00:00, an entry ending exactly at Monday
    // 00:00 is out, but one of no length at that moment is in, which is what the second test is
    // for. A finish that is missing or not after the start counts as no length.
    auto overlaps = [&](const QDateTime &s, const QDateTime &f) {
        if (!s.isValid())
            return false;
        const QDateTime end = f.isValid() && f > s ? f : s;
        return s < to && (end > from || (end == s && s >= from));
    };
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        switch (e.type) {
        case EventType::Exception:
            // A deleted occurrence shows nothing; one whose pattern is gone
            // neither.
            break;
        case EventType::Occurrence:
        case EventType::Custom: {
            // Shown at its own stored times, wherever the rule would have placed it. Without its
            // pattern it becomes a simple entry but keeps its number.
            const auto p = patterns.find(e.parentId);
            if (overlaps(e.start, e.finish))
                out << Occurrence{i,
                                  p == patterns.end() ? -1 : *p,
                                  e.recurrenceIndex.value_or(-1),
                                  e.start,
                                  e.finish,
                                  p == patterns.end() ? EventType::Simple : EventType::Custom};
            break;
        }
        case EventType::Pattern: {
            const qint64 length = e.lengthSecs();
            // Matching by number, not time, removes the original place even when the changed
            // occurrence was moved. In a daily series from 1 June, number 2 takes out 3 June, and
            // 4 June is still number 3.
            const QSet<int> skip = replaced.value(e.id);
            const bool read =
                KzRecurrence::expand(e.recurrenceInfo, e.start, length, from, to, [&](int index, const QDateTime &s) {
                    if (!skip.contains(index))
                        out << Occurrence{i, i, index, s, s.addSecs(length), EventType::Occurrence};
                    return true;
                });
            // expand fails before its first visit, so the fallback cannot duplicate occurrences
            // already added. It also fails on an invalid start, in which case the pattern is
            // reported but not shown.
            if (!read) {
                if (damaged)
                    damaged(e);
                if (overlaps(e.start, e.finish))
                    out << Occurrence{i, -1, -1, e.start, e.finish, EventType::Simple};
            }
            break;
        }
        case EventType::Simple:
            if (overlaps(e.start, e.finish))
                out << Occurrence{i, -1, -1, e.start, e.finish, EventType::Simple};
            break;
        }
    }
    // Ordered by the wall-clock start, read once per occurrence: comparing
    // local date-times converts them on every comparison.
    auto key = [](const QDateTime &t) { return t.date().toJulianDay() * 86400000 + t.time().msecsSinceStartOfDay(); };
    std::vector<std::pair<qint64, int>> order;
    order.reserve(out.size());
    for (int i = 0; i < out.size(); ++i)
        order.emplace_back(key(out[i].start), i);
    // Only the key is compared, so the stable sort leaves occurrences with equal starts in entry
    // order.
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Occurrence> sorted;
    sorted.reserve(out.size());
    for (const auto &[k, i] : order)
        sorted << out[i];
    return sorted;
}

} // namespace KzScheduling
