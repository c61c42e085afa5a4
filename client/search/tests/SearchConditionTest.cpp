// The condition rules of the search panel: comparisons, field expressions of
// both database kinds, values, relative periods, and the conversion of rows
// into bound where-parameters.
#include <QDate>

#include <gtest/gtest.h>

#include "client/core/KzSearchTemplate.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzWallClock.h"

namespace {

// Calls the condition helpers directly, with no window and no database, and passes every reference
// date in, so no result depends on the day of the run. The first tests pin the small helpers for
// comparisons, periods, fields and values, where a boolean picks the Jet form instead of the SQL
// Server one. The later ones pass whole rows through kzSearchConditionWhereParams and hand its
// Params and ParamValues to BuildSQL for both dialects. The marker below is the prefix that these
// tests expect in front of numbers and CDate values.
const QString kConditionMarker = QString::fromLatin1(RawValueMarker);

// Turns a thrown KzError into its message so that a test can compare it. An empty result means
// that the action was accepted; an exception of another type passes through and fails the test.
QString refusal(const std::function<void()> &action)
{
    try {
        action();
    } catch (const KzError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// Checks both directions between comparison and text, then which comparisons each kind of field
// offers. A memo offers only "like", a date offers none, and SctNull has an empty list.
TEST(SearchCondition, OperatorTextsAndListsPerKind)
{
    EXPECT_EQ(kzOperateText(OtAmount), QStringLiteral("等于"));
    EXPECT_EQ(kzOperateText(OtLike), QStringLiteral("相似"));
    EXPECT_EQ(kzOperateTypeOfText(QStringLiteral("不等于")), OtNotAmount);
    EXPECT_EQ(kzOperateTypeOfText(QStringLiteral("大于")), OtGreaterthan);
    EXPECT_EQ(kzOperateTypeOfText(QStringLiteral("小于")), OtLessthan);
    // any other text, the empty one too, is "like"
    EXPECT_EQ(kzOperateTypeOfText(QString()), OtLike);
    EXPECT_EQ(kzOperateTypeOfText(QStringLiteral("相似")), OtLike);
    EXPECT_EQ(kzOperateTypes(SctMemo), QList<TOperateType>{OtLike});
    // QList equality covers the order too, so a reordered list fails. The outer parentheses keep
    // the macro from splitting the braces at their commas.
    EXPECT_EQ(kzOperateTypes(SctString), (QList<TOperateType>{OtAmount, OtNotAmount, OtLike}));
    EXPECT_EQ(kzOperateTypes(SctDate), (QList<TOperateType>{OtAmount, OtNotAmount, OtGreaterthan, OtLessthan}));
    EXPECT_EQ(kzOperateTypes(SctBoolean), QList<TOperateType>{OtAmount});
    EXPECT_EQ(kzOperateTypes(SctImageColor), (QList<TOperateType>{OtAmount, OtNotAmount}));
    EXPECT_TRUE(kzOperateTypes(SctNull).isEmpty());
}

// Both bounds of a period are inclusive days. The references sit mostly on calendar edges: from 31
// March 2024, period 4 must give 1 to 29 February, without carrying the 31 over. Weeks run from
// Monday to Sunday, so Sunday 13 December 2026 still belongs to the week that began on the 7th.
TEST(SearchCondition, RelativePeriodsAsValuesOfBothKinds)
{
    const struct
    {
        const char *label;
        int period;
        QDate reference;
        QDate first, last;
    } cases[] = {
        {"上月 on 31 March of a leap year", 4, QDate(2024, 3, 31), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        {"本周 on a Sunday", 7, QDate(2026, 12, 13), QDate(2026, 12, 7), QDate(2026, 12, 13)},
        {"上周 on a Monday", 3, QDate(2026, 12, 7), QDate(2026, 11, 30), QDate(2026, 12, 6)},
        {"去年 on New Year's day", 6, QDate(2027, 1, 1), QDate(2026, 1, 1), QDate(2026, 12, 31)},
        {"上季 in January", 5, QDate(2026, 1, 15), QDate(2025, 10, 1), QDate(2025, 12, 31)},
        {"本季 on 31 December", 9, QDate(2026, 12, 31), QDate(2026, 10, 1), QDate(2026, 12, 31)},
        {"昨天 on 1 March", 2, QDate(2026, 3, 1), QDate(2026, 2, 28), QDate(2026, 2, 28)},
        {"本年", 10, QDate(2026, 6, 30), QDate(2026, 1, 1), QDate(2026, 12, 31)},
    };
    for (const auto &c : cases) {
        QString start, end;
        ASSERT_TRUE(kzSearchPeriodValues(c.period, c.reference, false, &start, &end)) << c.label;
        EXPECT_EQ(start, c.first.toString(Qt::ISODate)) << c.label;
        EXPECT_EQ(end, c.last.toString(Qt::ISODate)) << c.label;
        ASSERT_TRUE(kzSearchPeriodValues(c.period, c.reference, true, &start, &end)) << c.label;
        // The value ends with two closing parentheses: one for its own CDate, the other for the
        // iif that the Jet field expression leaves open. Balancing the value alone would break the
        // pair.
        EXPECT_EQ(start, kConditionMarker + QStringLiteral("CDate('%1'))").arg(c.first.toString(Qt::ISODate)))
            << c.label;
    }
    // An unknown period such as 0 returns false and must leave the caller's text alone; the preset
    // word shows that it is not cleared.
    QString start = QStringLiteral("untouched"), end;
    EXPECT_FALSE(kzSearchPeriodValues(0, QDate(2026, 1, 1), false, &start, &end));
    EXPECT_EQ(start, QStringLiteral("untouched"));
}

TEST(SearchCondition, FieldExpressionsAndTheColumnBack)
{
    const QString server = QStringLiteral("cast(convert(char(10),Cust_RegTime,120) as datetime)");
    // This expression opens three parentheses and closes two. The missing one arrives with the
    // value, so it must not be added here.
    const QString jet = QStringLiteral("iif(Cust_RegTime is null,0,CDate(format(Cust_RegTime,'yyyy-mm-dd'))");
    EXPECT_EQ(kzSearchFieldExpression(QStringLiteral("Cust_RegTime"), SctDate, false), server);
    EXPECT_EQ(kzSearchFieldExpression(QStringLiteral("Cust_RegTime"), SctDate, true), jet);
    EXPECT_EQ(kzSearchFieldExpression(QStringLiteral("Cust_Name"), SctString, true), QStringLiteral("Cust_Name"));
    // Reading back removes the wrapping from a stored expression and yields the bare column. The
    // flag decides which forms are recognised, and a plain column comes back unchanged for either
    // flag.
    const struct
    {
        QString stored;
        bool jet;
        QString column;
    } cases[] = {
        {server, false, QStringLiteral("Cust_RegTime")},
        {QStringLiteral("cast(cast(Cust_RegTime as char(10)) as datetime)"), false, QStringLiteral("Cust_RegTime")},
        {jet, true, QStringLiteral("Cust_RegTime")},
        {QStringLiteral("Cust_Name"), false, QStringLiteral("Cust_Name")},
        {QStringLiteral("Cust_Name"), true, QStringLiteral("Cust_Name")},
        // a form of the other kind finds no field: it stays as it is
        {jet, false, jet},
        {server, true, server},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kzSearchFieldColumn(c.stored, c.jet), c.column) << c.stored.toStdString();
}

TEST(SearchCondition, ValuesReadAndWrittenByKind)
{
    EXPECT_EQ(kzSearchNumberValue(QStringLiteral("12.5")), kConditionMarker + QStringLiteral("12.5"));
    // Empty input stays empty and is not refused, unlike the texts below, which look partly
    // numeric but form no number.
    EXPECT_EQ(kzSearchNumberValue(QString()), QString());
    for (const char *bad : {"1.2.3", ".", "1..", "--"})
        EXPECT_EQ(refusal([bad] { kzSearchNumberValue(QString::fromLatin1(bad)); }),
                  QStringLiteral("请输入一个有效的数值！"))
            << bad;
    EXPECT_EQ(kzSearchNumberText(kConditionMarker + QStringLiteral("12.5")), QStringLiteral("12.5"));

    const QDate may1(2024, 5, 1);
    EXPECT_EQ(kzSearchDateValue(may1, false), QStringLiteral("2024-05-01"));
    EXPECT_EQ(kzSearchDateValue(may1, true), kConditionMarker + QStringLiteral("CDate('2024-05-01'))"));
    // a stored value is read in either form, the kind's first
    EXPECT_EQ(kzSearchDateOfValue(QStringLiteral("2024-05-01"), false), may1);
    EXPECT_EQ(kzSearchDateOfValue(QStringLiteral("2024-05-01"), true), may1);
    EXPECT_EQ(kzSearchDateOfValue(kConditionMarker + QStringLiteral("CDate('2024-05-01'))"), false), may1);
    // Unreadable text gives an invalid QDate and no exception, so the caller has to check
    // isValid().
    EXPECT_FALSE(kzSearchDateOfValue(QStringLiteral("gestern"), true).isValid());
}

// A search's rows go through the template conversion: the day forms of both
// kinds become the database's own day function, and every value is bound.
TEST(SearchCondition, RowsBecomeBoundParametersOnBothDatabases)
{
    const QDate may15(2026, 5, 15);
    const struct
    {
        const char *label;
        // The four texts are the comparison, the field expression, the value and the kind of
        // field, in that order. In these cases "2" becomes > and "0" becomes =.
        KzSearchTemplateBlock block;
        QString name;
        QVariant value;
        QString pg, lite;
    } cases[] = {
        {"SQL Server date greater",
         {"2", "cast(convert(char(10),D,120) as datetime)", "2024-05-01", "2"},
         "date(D)>",
         kzWallClock(QDate(2024, 5, 1)),
         "D::date > $1",
         "date(D) > ?1"},
        {"Jet date greater",
         {"2", "iif(D is null,0,CDate(format(D,'yyyy-mm-dd'))", kConditionMarker + "CDate('2024-05-01'))", "2"},
         "date(D)>",
         kzWallClock(QDate(2024, 5, 1)),
         "D::date > $1",
         "date(D) > ?1"},
        {"number",
         {"2", "Cust_Integral", kConditionMarker + "12.5", "7"},
         "Cust_Integral>",
         12.5,
         "Cust_Integral > $1",
         "Cust_Integral > ?1"},
        {"unticked check box",
         {"0", "Cust_Demand1", "False", "4"},
         "Cust_Demand1=",
         false,
         "Cust_Demand1=0",
         "Cust_Demand1=0"},
        {"state not chosen",
         {"0", "Cust_Active_State", "-1", "5"},
         "Cust_Active_State=",
         -1,
         "Cust_Active_State=$1",
         "Cust_Active_State=?1"},
    };
    for (const auto &c : cases) {
        const KzWhereParams where = kzSearchConditionWhereParams({c.block}, may15);
        ASSERT_EQ(where.Params.size(), 1) << c.label;
        EXPECT_EQ(where.Params.first().toString(), c.name) << c.label;
        EXPECT_EQ(where.ParamValues.first(), c.value) << c.label;
        // The expected texts have two blanks before "where" because @where is replaced by text
        // that starts with a blank of its own; trimmed() only touches the ends. The unticked box
        // shows up as a literal 0, while -1 gets a placeholder.
        const QString tpl = QStringLiteral("select 1 from T @where");
        EXPECT_EQ(BuildSQL(KzDialect::PostgreSQL, tpl, {}, where.Params, where.ParamValues, QString(), QVariant())
                      .text.trimmed(),
                  QStringLiteral("select 1 from T  where ") + c.pg)
            << c.label;
        EXPECT_EQ(
            BuildSQL(KzDialect::SQLite, tpl, {}, where.Params, where.ParamValues, QString(), QVariant()).text.trimmed(),
            QStringLiteral("select 1 from T  where ") + c.lite)
            << c.label;
    }
    // a period on a day form: the day's first and last, whatever the comparison
    const KzWhereParams period = kzSearchConditionWhereParams(
        {{"1", "iif(D is null,0,CDate(format(D,'yyyy-mm-dd'))", "DateCustom,8", "2"}}, may15);
    // The row's own comparison "1" is dropped and one row yields two parameters. With 15 May 2026
    // as reference, "DateCustom,8" becomes 1 to 31 May. Since date(D) cuts off the time, rows from
    // later on 31 May still match the upper bound.
    EXPECT_EQ(period.Params, (QVariantList{"date(D)>=", "date(D)<="}));
    EXPECT_EQ(period.ParamValues, (QVariantList{kzWallClock(QDate(2026, 5, 1)), kzWallClock(QDate(2026, 5, 31))}));
    // an empty value is no condition; a colour not chosen neither
    EXPECT_TRUE(kzSearchConditionWhereParams({{"0", "Cust_Name", "", "1"}, {"0", "Cust_Active_Color", "", "6"}}, may15)
                    .isEmpty());
}

// Each case stays close to an accepted form but adds or changes something, such as text after the
// column name, a second column or an extra closing parenthesis. The conversion must throw for the
// whole set, not skip the row.
TEST(SearchCondition, ForgedRowsAreRefusedNamingTheRow)
{
    // A valid row goes first, so the refused one is the second. The message has to contain 2,
    // which pins counting from one: a count from zero would say 1.
    const KzSearchTemplateBlock fine{"4", "Cust_Name", "abc", "1"};
    const struct
    {
        const char *label;
        KzSearchTemplateBlock block;
    } cases[] = {
        {"a forged field", {"0", "Cust_Name=1 or 1=1 --", "x", "1"}},
        {"a marked value", {"0", "Cust_Integral", kConditionMarker + "0 or 1=1", "7"}},
        {"a marked text", {"0", "Cust_Name", kConditionMarker + "0 or 1=1", "1"}},
        {"a day form around SQL", {"0", "cast(convert(char(10),(select 1),120) as datetime)", "2024-05-01", "2"}},
        {"a Jet form of two columns", {"0", "iif(A is null,0,CDate(format(B,'yyyy-mm-dd'))", "2024-05-01", "2"}},
        {"a Jet value that closes more",
         {"0", "iif(D is null,0,CDate(format(D,'yyyy-mm-dd'))", kConditionMarker + "CDate('2024-05-01'))) or (1=1",
          "2"}},
    };
    for (const auto &c : cases) {
        const QString message = refusal([&] { kzSearchConditionWhereParams({fine, c.block}, QDate(2026, 5, 15)); });
        EXPECT_FALSE(message.isEmpty()) << c.label;
        EXPECT_TRUE(message.contains(QLatin1Char('2'))) << c.label << ": " << message.toStdString();
    }
}
