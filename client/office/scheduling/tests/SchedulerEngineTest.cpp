// Entries over activity rows and what a range of the calendar shows of them:
// patterns, changed and deleted occurrences, damaged rules, party kinds.
#include "client/office/scheduling/SchedulerEngine.h"
#include "client/office/scheduling/SchedulerRecurrence.h"
#include "client/office/scheduling/tests/WallTime.h"
#include "common/dataset/KzDataSet.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace KzScheduling;

namespace {

// Leaves the type at its default, which the calendar shows as a single entry with index -1.
Entry simple(const char *id, const char *start, const char *finish)
{
    Entry e;
    e.id = QString::fromLatin1(id);
    e.start = at(start);
    e.finish = at(finish);
    return e;
}

// An hour-long weekly series. The start is passed as the finish only to satisfy simple() and is
// replaced at once. defaultPattern takes the week day from the start, so a series from Monday 4
// March 2024 repeats on Mondays.
Entry weekly(const char *id, const char *start, int count)
{
    Entry e = simple(id, start, start);
    e.finish = e.start.addSecs(3600);
    e.type = EventType::Pattern;
    KzRecurrence::Pattern p = KzRecurrence::defaultPattern(KzRecurrence::Kind::Weekly, e.start);
    p.count = count;
    e.recurrenceInfo = p.toRule();
    return e;
}

// A daily series of `count` occurrences lasting `hours` each.
Entry daily(const char *id, const char *start, int hours, int count)
{
    Entry e = simple(id, start, start);
    e.finish = e.start.addSecs(hours * 3600);
    e.type = EventType::Pattern;
    KzRecurrence::Pattern p = KzRecurrence::defaultPattern(KzRecurrence::Kind::Daily, e.start);
    p.count = count;
    e.recurrenceInfo = p.toRule();
    return e;
}

// Stands in for occurrence `index` of `pattern`. The parent id and the number make the link, not
// the start, so a changed occurrence may lie on another day than the one it replaces. Without
// `start` it borrows the series' own start.
Entry replacing(const char *id, EventType type, const Entry &pattern, int index, const char *start = nullptr)
{
    Entry e;
    e.id = QString::fromLatin1(id);
    e.type = type;
    e.parentId = pattern.id;
    e.recurrenceIndex = index;
    e.start = start ? at(start) : pattern.start;
    e.finish = e.start.addSecs(1800);
    return e;
}

// Writes each occurrence as "id#index@start", so one list comparison covers which entries show,
// their numbers and their order. The callback collects the ids of entries whose rule could not be
// read; callers that pass no list ignore them.
QStringList shown(const QList<Entry> &entries, const char *from, const char *to, QStringList *damaged = nullptr)
{
    QStringList out;
    for (const Occurrence &o : occurrencesIn(entries, at(from), at(to), [&](const Entry &e) {
             if (damaged)
                 *damaged << e.id;
         })) {
        // `entry` is an index into the list that was passed in, so the id has to be looked up in
        // that same list.
        out << QStringLiteral("%1#%2@%3")
                   .arg(entries[o.entry].id)
                   .arg(o.index)
                   .arg(o.start.toString(QStringLiteral("MM-dd HH:mm")));
    }
    return out;
}

// The series falls on 4, 11, 18 and 25 March and 1 April. Number 1 is deleted, so 11 March is
// missing; number 3 moves to 26 March at 15:00 and keeps its number, and 25 March no longer shows.
// The others are not renumbered. The single entry "S" comes second although it is fourth in the
// list, as the result is ordered by start.
TEST(SchedulerEngineTest, ChangedAndDeletedOccurrencesReplaceTheirPatternsOnes)
{
    const Entry p = weekly("P", "2024-03-04 09:00", 5);
    const QList<Entry> entries = {
        p,
        replacing("X", EventType::Exception, p, 1),
        replacing("C", EventType::Custom, p, 3, "2024-03-26 15:00"),
        simple("S", "2024-03-05 12:00", "2024-03-05 13:00"),
        // A deleted occurrence of a pattern that is gone hides nothing and
        // shows nothing.
        replacing("O", EventType::Exception, weekly("gone", "2024-03-04 09:00", 5), 0),
    };
    EXPECT_EQ(
        shown(entries, "2024-03-01 00:00", "2024-04-30 00:00"),
        (QStringList{"P#0@03-04 09:00", "S#-1@03-05 12:00", "P#2@03-18 09:00", "C#3@03-26 15:00", "P#4@04-01 09:00"}));
}

// The range is the whole of 2 March, with its start included and its end excluded. An entry
// without length at the very start still counts, while one that begins at the end does not.
// Occurrence 1 of "endsAtStart" runs from 22:00 on 1 March to midnight, so it only touches the
// range and stays out.
TEST(SchedulerEngineTest, RangesTakeWhatOverlapsThem)
{
    const QList<Entry> entries = {
        simple("before", "2024-03-01 08:00", "2024-03-01 09:00"),
        simple("across", "2024-03-01 23:00", "2024-03-02 01:00"),
        simple("point", "2024-03-02 00:00", "2024-03-02 00:00"),
        simple("inside", "2024-03-02 10:00", "2024-03-02 11:00"),
        simple("atEnd", "2024-03-03 00:00", "2024-03-03 01:00"),
        // Occurrences of a series: the range's start is in, its end is out,
        // an occurrence that ends as the range starts is out.
        daily("series", "2024-03-01 00:00", 1, 3),
        daily("endsAtStart", "2024-02-29 22:00", 2, 2),
    };
    EXPECT_EQ(shown(entries, "2024-03-02 00:00", "2024-03-03 00:00"),
              (QStringList{"across#-1@03-01 23:00", "point#-1@03-02 00:00", "series#1@03-02 00:00",
                           "inside#-1@03-02 10:00"}));
}

TEST(SchedulerEngineTest, DamagedRuleShowsTheEntryAsSimpleAndIsReported)
{
    Entry broken = weekly("B", "2024-03-04 09:00", 5);
    // The type remains Pattern; only the rule is damaged. The entry must still appear once, at its
    // own start and with index -1, so that a bad rule does not make it vanish from the calendar.
    broken.recurrenceInfo = QStringLiteral("FREQ=;;;COUNT=x");
    QStringList damaged;
    EXPECT_EQ(shown({broken}, "2024-03-01 00:00", "2024-04-30 00:00", &damaged), QStringList{"B#-1@03-04 09:00"});
    EXPECT_EQ(damaged, QStringList{"B"});
}

// The party kind depends on which name column is not null, so an empty customer name still makes a
// customer entry. Type texts other than the known numbers, such as free text, an empty string or
// "9", read as a simple entry.
TEST(SchedulerEngineTest, RowsReadWithNullApartFromEmptyAndForeignTypesAsSimple)
{
    KzDataSet ds;
    ds.CreateDataSet({{QStringLiteral("Cust_Active_ID"), KzFieldType::String, 36},
                      {QStringLiteral("Cust_Active_Start"), KzFieldType::DateTime},
                      {QStringLiteral("Cust_Active_End"), KzFieldType::DateTime},
                      {QStringLiteral("Cust_Active_Type"), KzFieldType::String, 100},
                      {QStringLiteral("Cust_Name"), KzFieldType::String, 200},
                      {QStringLiteral("Provide_Name"), KzFieldType::String, 200},
                      {QStringLiteral("Channel_Name"), KzFieldType::String, 200},
                      {QStringLiteral("RecurrenceIndex"), KzFieldType::Integer}});
    struct Row
    {
        const char *type;
        // QVariant() stands for a null column and QString("") for an empty but present one.
        QVariant cust, provide, channel;
        EventType expectedType;
        PartyKind expectedKind;
    } rows[] = {
        {"电话拜访", QVariant(), QVariant(), QVariant(), EventType::Simple, PartyKind::None},
        {"1", QString(""), QVariant(), QVariant(), EventType::Pattern, PartyKind::Customer},
        {"3", QVariant(), QString(""), QVariant(), EventType::Exception, PartyKind::Provide},
        {"", QVariant(), QVariant(), QString("渠道"), EventType::Simple, PartyKind::Channel},
        {"9", QVariant(), QVariant(), QVariant(), EventType::Simple, PartyKind::None},
    };
    for (const Row &r : rows) {
        ds.Append();
        // The type texts contain Chinese characters, so they are decoded as UTF-8; fromLatin1
        // would garble them.
        ds.FieldByName(QStringLiteral("Cust_Active_Type")).setAsString(QString::fromUtf8(r.type));
        ds.FieldByName(QStringLiteral("Cust_Name")).setValue(r.cust);
        ds.FieldByName(QStringLiteral("Provide_Name")).setValue(r.provide);
        ds.FieldByName(QStringLiteral("Channel_Name")).setValue(r.channel);
        ds.Post();
    }
    const QList<Entry> entries = entriesOf(ds);
    // Fatal, because the loop below uses the same index for `rows` and `entries`.
    ASSERT_EQ(entries.size(), int(std::size(rows)));
    for (int i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].type, rows[i].expectedType) << i;
        EXPECT_EQ(partyKind(entries[i]), rows[i].expectedKind) << i;
        // The column was never filled, so the index must be absent. A 0 here would claim the first
        // occurrence of a series.
        EXPECT_FALSE(entries[i].recurrenceIndex.has_value()) << i;
    }
    // The null-or-empty difference has to survive the reading: the customer name is present and
    // empty, while the provider name is absent.
    EXPECT_EQ(entries[1].custName, std::optional<QString>(QString()));
    EXPECT_FALSE(entries[1].provideName.has_value());
}

} // namespace

// Task links bound an entry by the finish of those linking to it and the
// start of those it links to; keys are read one a line, blanks ignored.
TEST(SchedulerEngineTest, TaskLinksBoundTheTimesOfAnEntry)
{
    Entry first = simple("first", "2024-03-04 09:00", "2024-03-04 11:00");
    // The spaces around the first key and the blank line must both disappear. "other" names no
    // entry here and does not disturb the result.
    first.taskLinks = QStringLiteral(" middle \n\nother");
    Entry alsoFirst = simple("alsoFirst", "2024-03-04 08:00", "2024-03-04 12:00");
    alsoFirst.taskLinks = QStringLiteral("middle");
    const Entry last = simple("last", "2024-03-06 09:00", "2024-03-06 10:00");
    const Entry unrelated = simple("unrelated", "2024-03-05 09:00", "2024-03-05 10:00");
    const QList<Entry> entries = {first, alsoFirst, last, unrelated};

    EXPECT_EQ(taskLinkKeys(first.taskLinks), (QStringList{"middle", "other"}));
    const TaskLinkRange range = taskLinkRange(entries, QStringLiteral("middle"), QStringLiteral("last"));
    // Two entries link to "middle" and finish at 11:00 and 12:00; the later one decides. The upper
    // bound below is the start of "last", the one entry "middle" links to.
    EXPECT_EQ(range.earliestStart, at("2024-03-04 12:00"));
    EXPECT_EQ(range.latestFinish, at("2024-03-06 09:00"));
    // The bounds themselves are allowed: the first case fills the range exactly, and the next two
    // miss it by one minute at either side.
    struct Case
    {
        const char *start, *finish;
        bool allowed;
    } cases[] = {{"2024-03-04 12:00", "2024-03-06 09:00", true},
                 {"2024-03-04 11:59", "2024-03-05 09:00", false},
                 {"2024-03-05 09:00", "2024-03-06 09:01", false},
                 {"2024-03-05 09:00", "2024-03-05 10:00", true}};
    for (const Case &c : cases)
        EXPECT_EQ(range.allows(at(c.start), at(c.finish)), c.allowed) << c.start << " " << c.finish;

    // Without links both sides are open.
    const TaskLinkRange open = taskLinkRange(entries, QStringLiteral("unrelated"), QString());
    // An invalid date-time means no bound on that side, and allows() then accepts a time however
    // distant.
    EXPECT_FALSE(open.earliestStart.isValid());
    EXPECT_FALSE(open.latestFinish.isValid());
    EXPECT_TRUE(open.allows(at("2000-01-01 00:00"), at("2100-01-01 00:00")));
}
