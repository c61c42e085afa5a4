// The date presets of the customer tree as one table of days.
#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include "client/customers/CustomerPresets.h"
#include "common/types/KzWallClock.h"

namespace {

// The lower bound of a range is the first moment of the day.
QDateTime start(int y, int m, int d)
{
    return kzWallClock(QDate(y, m, d), QTime(0, 0));
}

// The upper bound is the last millisecond of the day, so a comparison with <= still takes in times
// late on that day.
QDateTime end(int y, int m, int d)
{
    return kzWallClock(QDate(y, m, d), QTime(23, 59, 59, 999));
}

// One row of the table: names and values belong together by position, and two empty lists mean a
// preset without any condition.
struct PresetCase
{
    const char *key;
    QDate today;
    KzCustomerListKind kind;
    QVariantList names;
    QVariantList values;
};

} // namespace

TEST(CustomerPresets, EveryPresetGivesItsListKindAndDateBounds)
{
    const QDate sunday(2026, 12, 13), monday(2026, 12, 14);
    // The 31st is chosen because February has no such day. From 2024-03-31 a week back gives 24
    // March and a month back 29 February; in 2023 the month lands on 28 February. The contact
    // ranges without recent contact name their upper bound first.
    const QDate leapMarch31(2024, 3, 31), commonMarch31(2023, 3, 31);
    // These two short names keep the table readable: the My presets must give the Standard kind,
    // the System presets the SearchTemplate kind.
    const auto my = KzCustomerListKind::Standard;
    const auto system = KzCustomerListKind::SearchTemplate;
    // clang-format off
    const PresetCase cases[] = {
        {"CustomerManagerForm_MyQueryAll", sunday, my, {}, {}},
        {"CustomerManagerForm_SystemQueryAll", sunday, system, {}, {}},
        {"CustomerManagerForm_DayContacted", sunday, my, {"date(Cust_LastTime)"}, {sunday}},
        {"CustomerManagerForm_SystemDayReg", sunday, system, {"date(Cust_RegTime)"}, {sunday}},
        // a Sunday closes its week, a Monday opens the next
        {"CustomerManagerForm_WeekContact", sunday, my, {"Cust_NextTime>=", "Cust_NextTime<="},
         {start(2026, 12, 7), end(2026, 12, 13)}},
        {"CustomerManagerForm_WeekContact", monday, my, {"Cust_NextTime>=", "Cust_NextTime<="},
         {start(2026, 12, 14), end(2026, 12, 20)}},
        {"CustomerManagerForm_SystemWeekContacted", monday, system, {"Cust_LastTime>=", "Cust_LastTime<="},
         {start(2026, 12, 14), end(2026, 12, 20)}},
        // months end at the end of their last day, for my and system presets alike
        {"CustomerManagerForm_MonthReg", QDate(2024, 2, 10), my, {"Cust_RegTime>=", "Cust_RegTime<="},
         {start(2024, 2, 1), end(2024, 2, 29)}},
        {"CustomerManagerForm_SystemMonthContact", QDate(2023, 2, 10), system, {"Cust_NextTime>=", "Cust_NextTime<="},
         {start(2023, 2, 1), end(2023, 2, 28)}},
        // going back whole months clamps the day to the shorter month
        {"CustomerManagerForm_WeekWithoutContact", leapMarch31, my, {"Cust_LastTime<=", "Cust_LastTime>="},
         {end(2024, 3, 24), start(2024, 2, 29)}},
        {"CustomerManagerForm_SystemWeekWithoutContact", commonMarch31, system, {"Cust_LastTime<=", "Cust_LastTime>="},
         {end(2023, 3, 24), start(2023, 2, 28)}},
        {"CustomerManagerForm_MonthWithoutContact", leapMarch31, my, {"Cust_LastTime<=", "Cust_LastTime>="},
         {end(2024, 2, 29), start(2023, 3, 31)}},
        {"CustomerManagerForm_YearWithoutContact", QDate(2024, 2, 29), my, {"Cust_LastTime<"}, {start(2023, 2, 28)}},
    };
    // clang-format on
    for (const PresetCase &c : cases) {
        // A fresh preset for each case, so conditions left by an earlier key cannot make a later
        // one pass.
        KzCustomerPreset preset;
        // An unknown key ends the test here, since its result could not be compared; the checks
        // below merely record a mismatch and go on. The key is printed because all cases share
        // these lines.
        ASSERT_TRUE(kzCustomerPreset(QString::fromLatin1(c.key), c.today, &preset)) << c.key;
        EXPECT_EQ(preset.kind, c.kind) << c.key;
        EXPECT_EQ(preset.where.Params, c.names) << c.key;
        // The day is printed too, as the same key appears with both Sunday and Monday. Values
        // compare with their order: a single day is a QDate, a range holds QDateTime values.
        EXPECT_EQ(preset.where.ParamValues, c.values) << c.key << " on " << c.today.toString().toStdString();
    }
}

TEST(CustomerPresets, EachBranchHasThirteenKnownKeysAndNothingElseIsAPreset)
{
    // The sizes are asserted first because first, last and at(4) below need lists that long.
    ASSERT_EQ(kzMyQueryPresetKeys().size(), 13);
    ASSERT_EQ(kzSystemQueryPresetKeys().size(), 13);
    EXPECT_EQ(kzMyQueryPresetKeys().first(), QStringLiteral("CustomerManagerForm_MyQueryAll"));
    EXPECT_EQ(kzMyQueryPresetKeys().last(), QStringLiteral("CustomerManagerForm_YearWithoutContact"));
    EXPECT_EQ(kzSystemQueryPresetKeys().at(4), QStringLiteral("CustomerManagerForm_SystemDayContact"));
    KzCustomerPreset preset;
    for (const QString &key : kzMyQueryPresetKeys() + kzSystemQueryPresetKeys())
        EXPECT_TRUE(kzCustomerPreset(key, QDate(2026, 1, 1), &preset)) << key.toStdString();
    // Near misses must fail as well: a key without My or System, a bare column name, and a real
    // key in lower case, which shows that the match depends on case.
    for (const char *key : {"Expanded", "", "Cust_Type", "CustomerManagerForm_QueryAll", "customermanagerform_dayreg"})
        EXPECT_FALSE(kzCustomerPreset(QString::fromLatin1(key), QDate(2026, 1, 1), &preset)) << key;
}
