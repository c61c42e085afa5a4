// Search templates: the stored text and its conversion into where-parameters.
#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include "client/core/KzSearchTemplate.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

namespace {

// The conversion takes this marker off a number or a CDate('...') date, but refuses it in front of
// a plain text or any other date expression listed below.
const QString kMarker = QString::fromLatin1(RawValueMarker);

// Time parts left out are zero, so at(2010, 8, 25) is midnight, the value expected for a fixed
// date.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return kzWallClock(QDate(y, m, d), QTime(h, min, s, ms));
}

// The six-block text of the given blocks, the rest written empty.
QString text(const QList<KzSearchTemplateBlock> &blocks)
{
    return kzSearchTemplateText(blocks);
}

// names and values run in parallel: the value at an index belongs to the condition at the same
// index, and a date range takes two of each. serverDate is the day the periods are reckoned from;
// it is passed in so that the results do not depend on the day the test runs.
struct ConvertCase
{
    const char *label;
    QString text;
    QDate serverDate;
    QVariantList names;
    QVariantList values;
};

} // namespace

TEST(KzSearchTemplate, TextIsTwentyFourLinesOfSixBlocksAndReadsBack)
{
    // A block holds, in this order, the comparison, the field, the value and the type of the
    // value, all as text. The stored text keeps that order, one line for each.
    const QList<KzSearchTemplateBlock> blocks{{"4", "Cust_Name", "abc", "1"},
                                              {"0", "Cust_RegTime", "DateCustom,8", "2"}};
    const QString stored = kzSearchTemplateText(blocks);
    // Six blocks of four lines make 24 lines. The line break stands between lines and not after
    // the last one, hence 23.
    EXPECT_EQ(stored.count(QStringLiteral("\r\n")), 23);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("4\r\nCust_Name\r\nabc\r\n1\r\n0\r\nCust_RegTime\r\n")));
    // Reading gives six blocks even when fewer were filled in, so the last one must equal a
    // default block and not be absent.
    const QList<KzSearchTemplateBlock> read = kzSearchTemplateBlocks(stored);
    ASSERT_EQ(read.size(), 6);
    EXPECT_EQ(read.mid(0, 2), blocks);
    EXPECT_EQ(read.at(5), KzSearchTemplateBlock{});
    // a short text, with bare line feeds: missing lines read as empty
    EXPECT_EQ(kzSearchTemplateBlocks(QStringLiteral("4\nCust_Name")).first(),
              (KzSearchTemplateBlock{"4", "Cust_Name", "", ""}));
}

// The comparison code shapes the parameter name: 0 appends =, 1 <>, 2 >, 3 <, 4 wraps the field in
// percent signs, and 9 leaves the bare field. A period replaces the comparison by a range:
// DateCustom,8 on 15 May 2026 becomes >= 1 May 00:00 and <= 31 May 23:59:59.999, even under code
// 1. Period numbers 0 and 11 add no condition, whereas a period that is no number is refused in
// the next test.
TEST(KzSearchTemplate, ConvertsEachBlockByItsTypeIntoBoundValues)
{
    // The Sunday pins down where a week begins. DateCustom,7 on 13 December 2026 must give Monday
    // the 7th to Sunday the 13th; a week starting on Sunday would begin on the 13th itself.
    const QDate may15(2026, 5, 15), sunday(2026, 12, 13);
    // It has a comparison, a field and a type but no value, and must add no condition instead of
    // comparing with an empty text.
    const KzSearchTemplateBlock empty{"0", "Cust_Type", "", "1"};
    // clang-format off
    const ConvertCase cases[] = {
        {"the worked example", text({{"4", "Cust_Name", "abc", "1"}, {"0", "Cust_RegTime", "DateCustom,8", "2"},
                                     empty, empty, empty, empty}), may15,
         {"%Cust_Name%", "Cust_RegTime>=", "Cust_RegTime<="}, {"abc", at(2026, 5, 1), at(2026, 5, 31, 23, 59, 59, 999)}},
        {"contains", text({{"4", "Cust_Address", "路'1号", "1"}}), may15, {"%Cust_Address%"}, {"路'1号"}},
        {"not-equal with a period is still a range", text({{"1", "Cust_LastTime", "DateCustom,7", "2"}}), sunday,
         {"Cust_LastTime>=", "Cust_LastTime<="}, {at(2026, 12, 7), at(2026, 12, 13, 23, 59, 59, 999)}},
        {"each comparison", text({{"0", "A", "a", "1"}, {"1", "B", "b", "0"}, {"2", "C", "c", "3"}, {"3", "D", "d", "1"},
                                  {"9", "E", "e", "1"}}), may15,
         {"A=", "B<>", "C>", "D<", "E"}, {"a", "b", "c", "d", "e"}},
        {"fixed date", text({{"2", "Cust_RegTime", "2010-08-25", "2"}}), may15, {"Cust_RegTime>"}, {at(2010, 8, 25)}},
        {"fixed date in the older Jet form", text({{"3", "Cust_RegTime", kMarker + "CDate('2010-8-25')", "2"}}), may15,
         {"Cust_RegTime<"}, {at(2010, 8, 25)}},
        {"False gives false", text({{"0", "Cust_Demand1", "False", "4"}}), may15, {"Cust_Demand1="}, {false}},
        {"only True is true", text({{"0", "Cust_Demand1", "True", "4"}, {"0", "Cust_Demand2", "true", "4"}}), may15,
         {"Cust_Demand1=", "Cust_Demand2="}, {true, false}},
        {"state and colour as integers", text({{"0", "Cust_Active_State", "-1", "5"}, {"0", "Cust_Active_Color", "255", "6"}}),
         may15, {"Cust_Active_State=", "Cust_Active_Color="}, {-1, 255}},
        {"numbers lose their marker", text({{"2", "Cust_NumberCustom1", kMarker + "12.5", "7"},
                                            {"0", "Cust_NumberCustom2", kMarker + "7", "7"},
                                            {"3", "Cust_NumberCustom3", "-3", "7"}}), may15,
         {"Cust_NumberCustom1>", "Cust_NumberCustom2=", "Cust_NumberCustom3<"}, {12.5, qint64(7), qint64(-3)}},
        {"the null type", text({{"1", "Cust_Memo", "x", "8"}, {"0", "Cust_Memo1", "x", "12"}}), may15,
         {"Cust_Memo<>", "Cust_Memo1="}, {kzNull(), kzNull()}},
        {"six empty blocks", text({empty, empty, empty, empty, empty, empty}), may15, {}, {}},
        {"blocks without comparison add nothing", text({{"", "Cust_Name", "abc", "1"}}), may15, {}, {}},
        {"a short text", QStringLiteral("4\r\nCust_Name\r\nabc\r\n1"), may15, {"%Cust_Name%"}, {"abc"}},
        {"a text cut before the value", QStringLiteral("4\r\nCust_Name"), may15, {}, {}},
        {"period index 11", text({{"0", "Cust_RegTime", "DateCustom,11", "2"}}), may15, {}, {}},
        {"period index 0", text({{"0", "Cust_RegTime", "DateCustom,0", "2"}}), may15, {}, {}},
    };
    // clang-format on
    for (const ConvertCase &c : cases) {
        const KzWhereParams where = kzSearchTemplateWhereParams(c.text, c.serverDate);
        // Whole lists are compared, so a surplus condition or another order fails as well as a
        // wrong name.
        EXPECT_EQ(where.Params, c.names) << c.label;
        EXPECT_EQ(where.ParamValues, c.values) << c.label;
    }
}

// The field name becomes part of the SQL text, where it cannot be bound like a value, so anything
// but a plain name has to raise KzError. Values are held to their type in the same way: 2010-02-30
// is not in the calendar, and 1e400 is beyond the range of a double.
TEST(KzSearchTemplate, RefusesWhatWouldNotBeAPlainConditionAndNamesTheBlock)
{
    const KzSearchTemplateBlock fine{"4", "Cust_Name", "abc", "1"};
    const struct
    {
        const char *label;
        KzSearchTemplateBlock block;
    } cases[] = {
        {"field with SQL", {"0", "Cust_Name=1 or 1", "x", "1"}},
        {"field with a statement", {"0", "Cust_Name; delete from Customers", "x", "1"}},
        {"qualified field", {"0", "Customers.Cust_Name", "x", "1"}},
        {"no field", {"0", "", "x", "1"}},
        {"a marked text", {"0", "Cust_Name", kMarker + "1=1) or (1=1", "1"}},
        {"a marked date expression", {"2", "Cust_RegTime", kMarker + "date('2010-01-01')", "2"}},
        {"a date that is no date", {"0", "Cust_RegTime", "2010-02-30", "2"}},
        {"a date text", {"0", "Cust_RegTime", "yesterday", "2"}},
        {"a number with SQL", {"0", "Cust_NumberCustom1", kMarker + "1; delete from Customers", "7"}},
        {"an infinite number", {"0", "Cust_NumberCustom1", kMarker + "1e400", "7"}},
        {"a state that is no integer", {"0", "Cust_Active_State", "1.5", "5"}},
        {"a comparison that is no integer", {"x", "Cust_Name", "abc", "1"}},
        {"a type that is no integer", {"0", "Cust_Name", "abc", ""}},
        {"a period that is no integer", {"0", "Cust_RegTime", "DateCustom,abc", "2"}},
    };
    for (const auto &c : cases) {
        try {
            // Two good blocks come first, so the bad one is the third, and the message must carry
            // a 3. Blocks are thus counted from 1 in messages.
            kzSearchTemplateWhereParams(text({fine, fine, c.block}), QDate(2026, 5, 15));
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test at the first one.
            ADD_FAILURE() << c.label << ": not refused";
        } catch (const KzError &e) {
            EXPECT_TRUE(e.message().contains(u'3')) << c.label << ": " << e.message().toStdString();
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

// What the conversion gives goes through the where-builder as bound values.
TEST(KzSearchTemplate, ConvertedConditionsBuildBoundSql)
{
    const KzWhereParams where = kzSearchTemplateWhereParams(
        text({{"0", "Cust_Demand1", "False", "4"}, {"4", "Cust_Name", "x' or '1'='1", "1"}}), QDate(2026, 5, 15));
    // The boolean is written into the statement as 0 and takes no placeholder, so the name is
    // bound as ?1. The percent signs around Cust_Name select like and move into the bound value.
    const KzBuiltSql built = BuildSQL(KzDialect::SQLite, QStringLiteral("select * from Customers @where"), {},
                                      where.Params, where.ParamValues, QString(), QVariant());
    EXPECT_EQ(built.text, QStringLiteral("select * from Customers  where Cust_Demand1=0 and Cust_Name like ?1 "));
    // The quotes in the value arrive unchanged: as a bound value it cannot end a string literal in
    // the statement.
    EXPECT_EQ(built.binds, QVariantList{QStringLiteral("%x' or '1'='1%")});
}
