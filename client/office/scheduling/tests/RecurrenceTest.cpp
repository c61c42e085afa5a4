// Recurrence patterns against libical itself: the stored rule text, reading
// it back, and the occurrences a range shows.
#include "client/office/scheduling/SchedulerRecurrence.h"
#include "client/office/scheduling/tests/WallTime.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace KzRecurrence;

namespace {

// Renders what expand visits as "index:start", so a single list comparison checks the numbering,
// the times and the order together. The default length of an hour matters at the range's edge: an
// occurrence at 23:00 still shows in a range that begins at 23:30, because it runs until midnight.
QStringList starts(const QString &rule, const char *seriesStart, const char *from, const char *to, qint64 length = 3600)
{
    QStringList out;
    const bool ok = expand(rule, at(seriesStart), length, at(from), at(to), [&](int index, const QDateTime &s) {
        out << QStringLiteral("%1:%2").arg(index).arg(s.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        return true;
    });
    // Expect rather than assert: the function returns a value, and a fatal gtest assertion may
    // only stand in a function returning void.
    EXPECT_TRUE(ok) << rule.toStdString();
    return out;
}

// Starts from the defaults of Pattern, so `fill` names only what a case is about. Unless it says
// otherwise the pattern has periodicity 1 and ends after 10 occurrences, which is why the birthday
// case lists ten dates without setting a count.
Pattern make(Kind kind, auto &&fill)
{
    Pattern p;
    p.kind = kind;
    fill(p);
    return p;
}

// One pattern with its series start, the range asked for and the expected "index:start" texts. The
// name doubles as the gtest parameter name, so it must be unique and made of letters and digits.
struct ExpandCase
{
    const char *name;
    Pattern pattern;
    const char *seriesStart;
    const char *from;
    const char *to;
    QStringList expected;
};

class RecurrenceExpandTest : public ::testing::TestWithParam<ExpandCase>
{
};

TEST_P(RecurrenceExpandTest, ShowsTheOccurrencesOfTheRange)
{
    const ExpandCase &c = GetParam();
    // An unsound pattern stops the case here, before its rule text is expanded, so a mistake in
    // the table shows up as such and not as a wrong list of dates.
    ASSERT_TRUE(c.pattern.problem().isEmpty());
    EXPECT_EQ(starts(c.pattern.toRule(), c.seriesStart, c.from, c.to), c.expected) << c.pattern.toRule().toStdString();
}

// Used twice: for the expansion test and for reading rules back. The second compares whole
// patterns, so a new case must leave fields its rule does not express at their defaults; a weekly
// case that set `month`, for example, would not come back equal.
const ExpandCase kExpandCases[] = {
    {"DailyEveryThirdDayCountEnds",
     make(Kind::Daily, [](Pattern &p) { p.periodicity = 3, p.count = 4; }),
     "2024-01-30 09:00",
     "2024-01-01 00:00",
     "2024-03-01 00:00",
     {"0:2024-01-30 09:00", "1:2024-02-02 09:00", "2:2024-02-05 09:00", "3:2024-02-08 09:00"}},
    {"DailyRangeInsideSeriesKeepsNumbers",
     make(Kind::Daily, [](Pattern &p) { p.end = EndKind::Never; }),
     "2024-01-01 09:00",
     "2024-01-05 00:00",
     "2024-01-07 00:00",
     {"4:2024-01-05 09:00", "5:2024-01-06 09:00"}},
    {"WeeklyTwoDaysEveryOtherWeekUntilDate",
     make(Kind::Weekly,
          [](Pattern &p) {
              // The start, 1 January 2024, is a Monday. That week gives the 1st and 4th, the week
              // of the 8th is skipped, the week of the 15th gives the 15th and 18th, and the 29th
              // is the end date itself, which still counts. Thursday 1 February lies past it.
              p.periodicity = 2, p.weekDays = Mon | Thu, p.end = EndKind::Date, p.until = QDate(2024, 1, 29);
          }),
     "2024-01-01 10:00",
     "2024-01-01 00:00",
     "2024-12-31 00:00",
     {"0:2024-01-01 10:00", "1:2024-01-04 10:00", "2:2024-01-15 10:00", "3:2024-01-18 10:00", "4:2024-01-29 10:00"}},
    {"WeeklyFiveOccurrences",
     make(Kind::Weekly, [](Pattern &p) { p.weekDays = Wed, p.count = 5; }),
     "2024-03-06 14:00",
     "2024-01-01 00:00",
     "2025-01-01 00:00",
     {"0:2024-03-06 14:00", "1:2024-03-13 14:00", "2:2024-03-20 14:00", "3:2024-03-27 14:00", "4:2024-04-03 14:00"}},
    {"MonthlyThirtyFirstClampsToMonthEnd",
     make(Kind::Monthly, [](Pattern &p) { p.dayNumber = 31, p.count = 4; }),
     "2024-01-31 08:00",
     "2024-01-01 00:00",
     "2025-01-01 00:00",
     {"0:2024-01-31 08:00", "1:2024-02-29 08:00", "2:2024-03-31 08:00", "3:2024-04-30 08:00"}},
    {"MonthlyThirtiethInFebruaryOfCommonYear",
     make(Kind::Monthly, [](Pattern &p) { p.dayNumber = 30, p.count = 3; }),
     "2023-01-30 08:00",
     "2023-01-01 00:00",
     "2024-01-01 00:00",
     {"0:2023-01-30 08:00", "1:2023-02-28 08:00", "2:2023-03-30 08:00"}},
    {"MonthlySecondTuesday",
     make(Kind::Monthly,
          [](Pattern &p) { p.by = MonthlyBy::DayType, p.dayType = DayType::Tuesday, p.weekOfMonth = 2, p.count = 3; }),
     "2024-01-09 09:00",
     "2024-01-01 00:00",
     "2025-01-01 00:00",
     {"0:2024-01-09 09:00", "1:2024-02-13 09:00", "2:2024-03-12 09:00"}},
    {"MonthlyLastWeekdayEveryTwoMonths",
     make(Kind::Monthly,
          [](Pattern &p) {
              // Week 5 stands for the last one. 31 March 2024 is a Sunday, so the last weekday is
              // Friday the 29th; two months on, 31 May is a Friday, and 31 July is a Wednesday.
              p.periodicity = 2, p.by = MonthlyBy::DayType, p.dayType = DayType::Weekday, p.weekOfMonth = 5,
              p.count = 3;
          }),
     "2024-03-29 09:00",
     "2024-01-01 00:00",
     "2025-01-01 00:00",
     {"0:2024-03-29 09:00", "1:2024-05-31 09:00", "2:2024-07-31 09:00"}},
    {"MonthlyFirstWeekendDay",
     make(Kind::Monthly,
          [](Pattern &p) {
              // Saturday and Sunday count as one kind of day, and the first of either is taken: 1
              // June 2024 is a Saturday, while in July the first weekend day is Saturday the 6th.
              p.by = MonthlyBy::DayType, p.dayType = DayType::WeekendDay, p.weekOfMonth = 1, p.count = 2;
          }),
     "2024-06-01 09:00",
     "2024-01-01 00:00",
     "2025-01-01 00:00",
     {"0:2024-06-01 09:00", "1:2024-07-06 09:00"}},
    {"MonthlyLastDay",
     make(Kind::Monthly,
          [](Pattern &p) { p.by = MonthlyBy::DayType, p.dayType = DayType::Day, p.weekOfMonth = 5, p.count = 3; }),
     "2024-01-31 09:00",
     "2024-01-01 00:00",
     "2025-01-01 00:00",
     {"0:2024-01-31 09:00", "1:2024-02-29 09:00", "2:2024-03-31 09:00"}},
    {"YearlyLeapDayFallsOnTheTwentyEighth",
     make(Kind::Yearly, [](Pattern &p) { p.month = 2, p.dayNumber = 29, p.count = 5; }),
     "2024-02-29 00:00",
     "2024-01-01 00:00",
     "2030-01-01 00:00",
     {"0:2024-02-29 00:00", "1:2025-02-28 00:00", "2:2026-02-28 00:00", "3:2027-02-28 00:00", "4:2028-02-29 00:00"}},
    {"YearlyFourthThursdayOfNovemberNeverEnds",
     make(Kind::Yearly,
          [](Pattern &p) {
              // The occurrences of 2020, 2021 and 2022 lie before the range but still use up
              // numbers 0 to 2, so the first one shown is number 3. The fourth Thursday is the
              // 23rd in 2023 and the 28th in 2024.
              p.month = 11, p.by = MonthlyBy::DayType, p.dayType = DayType::Thursday, p.weekOfMonth = 4,
              p.end = EndKind::Never;
          }),
     "2020-11-26 12:00",
     "2023-01-01 00:00",
     "2025-01-01 00:00",
     {"3:2023-11-23 12:00", "4:2024-11-28 12:00"}},
    {"BirthdayOf1980TenYearlyFromTheBirthDate",
     make(Kind::Yearly, [](Pattern &p) { p.month = 5, p.dayNumber = 17; }),
     "1980-05-17 00:00",
     "1970-01-01 00:00",
     "2100-01-01 00:00",
     {"0:1980-05-17 00:00", "1:1981-05-17 00:00", "2:1982-05-17 00:00", "3:1983-05-17 00:00", "4:1984-05-17 00:00",
      "5:1985-05-17 00:00", "6:1986-05-17 00:00", "7:1987-05-17 00:00", "8:1988-05-17 00:00", "9:1989-05-17 00:00"}},
    {"OccurrenceOverlappingTheRangeStartShows",
     make(Kind::Daily, [](Pattern &p) { p.count = 3; }),
     "2024-01-01 23:00",
     "2024-01-01 23:30",
     "2024-01-02 12:00",
     {"0:2024-01-01 23:00"}},
};

INSTANTIATE_TEST_SUITE_P(Patterns, RecurrenceExpandTest, ::testing::ValuesIn(kExpandCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Guards the stored form: a pattern written with toRule must return from fromRule with the same
// text and the same fields, or opening and saving an entry could alter its series.
TEST(RecurrenceRuleTest, EveryPatternReadsBackAsItself)
{
    for (const ExpandCase &c : kExpandCases) {
        const auto back = Pattern::fromRule(c.pattern.toRule());
        // Must be fatal, because the lines below dereference the optional.
        ASSERT_TRUE(back.has_value()) << c.name;
        // The text is compared first since its failure message is readable; the comparison of the
        // fields then catches a difference the text does not show.
        EXPECT_EQ(back->toRule(), c.pattern.toRule()) << c.name;
        EXPECT_EQ(*back, c.pattern) << c.name;
    }
}

TEST(RecurrenceRuleTest, RulesThisCalendarCannotShowOrLibicalCannotReadAreRefused)
{
    // Some of these are broken text, others are valid RRULEs that Pattern has no fields for: an
    // hourly frequency, two numbered weekdays, two months. BYMONTHDAY=29,30 without BYSETPOS means
    // both days, not a clamped 30th, so it must not be read as one.
    const char *const rules[] = {
        "",
        "garbage",
        "FREQ=SOMETIMES",
        "FREQ=HOURLY;COUNT=3",
        "FREQ=MONTHLY;BYDAY=3MO,4TU",
        "FREQ=YEARLY;BYMONTH=2,3;BYMONTHDAY=1",
        "FREQ=WEEKLY;BYDAY=2MO",
        "FREQ=MONTHLY;BYMONTHDAY=29,30",
    };
    for (const char *rule : rules)
        EXPECT_FALSE(Pattern::fromRule(QString::fromLatin1(rule)).has_value()) << rule;
    // expand reports an unreadable rule through its return value. The visitor's own result has no
    // part in that.
    EXPECT_FALSE(expand(QStringLiteral("garbage"), at("2024-01-01 00:00"), 0, at("2024-01-01 00:00"),
                        at("2025-01-01 00:00"), [](int, const QDateTime &) { return true; }));
}

// Each part of a rule this calendar reads has its limits: what lies past
// one is refused, the nearest rule inside it is read.
TEST(RecurrenceRuleTest, EachPartOfARuleIsReadWithinItsLimits)
{
    // Each pair differs in little, so a failure points at one limit. A plain BYMONTHDAY=29 is
    // refused because an RRULE skips months without that day, whereas this calendar clamps and
    // writes 28,29 with BYSETPOS=-1. The clamped list has to start at 28 and have no gap: 27,28
    // and 28,30 are both refused. BYDAY=MO without a number would mean every Monday of the month,
    // which one week number cannot express.
    const struct
    {
        const char *refused;
        const char *read;
    } cases[] = {
        {"FREQ=DAILY;BYDAY=MO", "FREQ=DAILY"},
        {"FREQ=DAILY;BYMONTHDAY=3", "FREQ=DAILY;INTERVAL=2"},
        {"FREQ=DAILY;BYMONTH=3", "FREQ=DAILY;COUNT=4"},
        {"FREQ=WEEKLY", "FREQ=WEEKLY;BYDAY=MO"},
        {"FREQ=MONTHLY;BYMONTH=3;BYMONTHDAY=1", "FREQ=MONTHLY;BYMONTHDAY=1"},
        {"FREQ=MONTHLY;BYMONTHDAY=29", "FREQ=MONTHLY;BYMONTHDAY=28"},
        {"FREQ=MONTHLY;BYMONTHDAY=-2", "FREQ=MONTHLY;BYMONTHDAY=-1"},
        {"FREQ=MONTHLY;BYMONTHDAY=1;BYSETPOS=1", "FREQ=MONTHLY;BYMONTHDAY=1"},
        {"FREQ=MONTHLY;BYMONTHDAY=28,29;BYSETPOS=1", "FREQ=MONTHLY;BYMONTHDAY=28,29;BYSETPOS=-1"},
        {"FREQ=MONTHLY;BYMONTHDAY=27,28;BYSETPOS=-1", "FREQ=MONTHLY;BYMONTHDAY=28,29,30;BYSETPOS=-1"},
        {"FREQ=MONTHLY;BYMONTHDAY=28,30;BYSETPOS=-1", "FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1"},
        {"FREQ=MONTHLY;BYDAY=MO;BYMONTHDAY=1", "FREQ=MONTHLY;BYDAY=1MO"},
        {"FREQ=MONTHLY;BYDAY=MO", "FREQ=MONTHLY;BYDAY=-1MO"},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=4"},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-2", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1"},
        {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1,2", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=2"},
        {"FREQ=MONTHLY;BYDAY=SA,1SU;BYSETPOS=1", "FREQ=MONTHLY;BYDAY=SA,SU;BYSETPOS=1"},
        {"FREQ=MONTHLY;BYDAY=MO,TU;BYSETPOS=1", "FREQ=MONTHLY;BYDAY=SA,SU;BYSETPOS=3"},
        {"FREQ=YEARLY;BYMONTHDAY=1", "FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=1"},
        {"FREQ=YEARLY;BYMONTH=2;BYDAY=MO", "FREQ=YEARLY;BYMONTH=2;BYDAY=2MO"},
    };
    // Both halves are needed: a reader that refused everything would pass the first check, and one
    // that accepted everything would pass the second.
    for (const auto &c : cases) {
        EXPECT_FALSE(Pattern::fromRule(QString::fromLatin1(c.refused)).has_value()) << c.refused;
        EXPECT_TRUE(Pattern::fromRule(QString::fromLatin1(c.read)).has_value()) << c.read;
    }
}

// Each faulty pattern has a single fault, so the key does not depend on the order in which
// problem() checks. The date case leaves `until` unset, which is an invalid QDate. The last row is
// a plain daily pattern and must give an empty key.
TEST(RecurrenceRuleTest, ProblemsNameTheirText)
{
    struct Case
    {
        Pattern pattern;
        const char *key;
    } cases[] = {
        {make(Kind::Daily, [](Pattern &p) { p.count = 0; }), "SchedulerRecurrence_BadCount"},
        {make(Kind::Daily, [](Pattern &p) { p.periodicity = 0; }), "SchedulerRecurrence_BadPeriodicity"},
        {make(Kind::Weekly, [](Pattern &p) { p.weekDays = 0; }), "SchedulerRecurrence_NoWeekDays"},
        {make(Kind::Monthly, [](Pattern &p) { p.dayNumber = 32; }), "SchedulerRecurrence_BadDayNumber"},
        {make(Kind::Daily, [](Pattern &p) { p.end = EndKind::Date; }), "SchedulerRecurrence_BadUntil"},
        {make(Kind::Daily, [](Pattern &) {}), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.pattern.problem(), QString::fromLatin1(c.key)) << c.key;
}

// Numbers start at 0 with the series start. 3 May 2024 is a Friday, so index 2 is two weeks later,
// on the 17th; with a count of 3, index 3 is the first that does not exist and comes back invalid.
TEST(RecurrenceRuleTest, OccurrenceStartCountsFromTheSeriesStart)
{
    const QString rule = make(Kind::Weekly, [](Pattern &p) { p.weekDays = Fri, p.count = 3; }).toRule();
    EXPECT_EQ(occurrenceStart(rule, at("2024-05-03 08:00"), 2), at("2024-05-17 08:00"));
    EXPECT_FALSE(occurrenceStart(rule, at("2024-05-03 08:00"), 3).isValid());
}

} // namespace
