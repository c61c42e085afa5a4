/*
 * Fixes the SQL text and bound values that the where-builder returns for PostgreSQL and SQLite,
 * and the requests it must refuse with KzError. The larger tests are tables: a row holds a
 * request, a loop runs it on both dialects, and the outcome is compared as plain text, with
 * describeBinds adding the type of each bound value. Where a row gives no SQLite text, it is
 * derived from the PostgreSQL one. The smaller tests cover how a parameter name splits into
 * operator and field, how a value is classified, and how backslashes and long lists are handled.
 * The template T and the placeholder specs are shared constants.
 */
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <limits>

#include "SqlTestSupport.h"

namespace {

// Lets a table row declare its placeholders inline. The names keep their leading &, because the
// template and the comma-separated name list of a request spell them that way too.
KzPlaceholderSpecs specs(std::initializer_list<std::pair<const char *, KzPlaceholderSpec>> list)
{
    KzPlaceholderSpecs out;
    for (const auto &p : list)
        out.insert(QString::fromLatin1(p.first), p.second);
    return out;
}

// The value must be one complete SQL text literal with its quotes: 'it''s' is unescaped and bound
// as it's, while a bare abc, the number 5 or null is refused. A date is taken too and bound as its
// text.
const KzPlaceholderSpec kLiteral{KzPlaceholderKind::QuotedLiteral, {}};
// One text holding quoted literals with commas between them. 'a', 'b' turns in (&Ids) into in
// ($1,$2); an empty list or an unquoted item such as 1 is refused.
const KzPlaceholderSpec kList{KzPlaceholderKind::QuotedList, {}};
const KzPlaceholderSpec kInteger{KzPlaceholderKind::Integer, {}};
// A column name cannot be bound, so the value has to match one of these names. Case is ignored and
// the listed spelling is written: cust_name comes out as Cust_Name, and Other is refused.
const KzPlaceholderSpec kOrder{KzPlaceholderKind::Identifier,
                               {QStringLiteral("Cust_Name"), QStringLiteral("c.Cust_RegTime")}};
// The value becomes part of a pattern that the template has already put in quotes, so its own
// quotes are doubled: o'k gives o''k. Null gives empty text, and a boolean or a list is refused.
const KzPlaceholderSpec kLike{KzPlaceholderKind::LikePattern, {}};
// The value is a list of a name list, a value list and an optional joiner, "and" when left out.
// The result stands in brackets, so an "or" inside cannot change the conditions around it; two
// empty lists give (1=1).
const KzPlaceholderSpec kWhere{KzPlaceholderKind::WhereFragment, {}};
const KzPlaceholderSpec kNumber{KzPlaceholderKind::Number, {}};

// Gives a local-time QDateTime, at midnight when no time is passed, so dt(2010, 8, 25) is expected
// to bind as 2010-08-25 00:00:00.
QVariant dt(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

// Forces a 64-bit integer into the variant, where a plain 3 in a row would be an int.
// describeBinds prints "i:" for LongLong alone, so rows passing an int or a short also check that
// the builder widens them.
QVariant qi(qint64 v)
{
    return QVariant(v);
}

// One accepted request with the result expected from each dialect. The SQLite members default to
// empty, which means "derive it from the PostgreSQL side".
struct BuildCase
{
    const char *label;
    // The rows fill this member without inner braces: the six items after the label are its fields
    // in declaration order, with the placeholder specs last. Adding or moving a field in
    // SqlRequest therefore shifts the meaning of the rows.
    SqlRequest request;
    QString expectedPg; // the SQLite text is the same with ?n and like, unless given below
    // In the notation of describeBinds, in marker order. It is empty where the condition needs no
    // parameter, as with null tests, booleans and raw expressions.
    QString expectedBinds;
    // Needed where the dialects differ by more than the marker and like: PostgreSQL casts the
    // column with ::text for a pattern and tests a list with = any($1), while SQLite has neither.
    QString expectedLite = {};
    // Used for in-lists given as text, where PostgreSQL binds one array and SQLite one value per
    // item. As empty means "same as PostgreSQL", a row cannot say that SQLite alone binds nothing.
    QString expectedLiteBinds = {};
};

// The @where mark is replaced by the whole clause, or by "where 1=1" when there are no names, so
// that a template may go on with "and ..." after it.
const QString T = QStringLiteral("select * from Customer @where");

// The where-clause rows come first, then those with custom placeholders. Markers are numbered in
// binding order, where values before custom ones: "@where and O=&Owner" with A=1 gives A=$1 and
// O=$2. A placeholder used twice shares one marker and one value. Replaced text is not searched
// again, so a value reading @where or &kw stays as it is. A like on a number, a date or a raw
// expression drops its condition without an error, and the remaining conditions still apply.
QList<BuildCase> buildCases()
{
    // Ends with the blank that stands before @where in T. The clause brings a blank of its own on
    // either side, hence the two blanks before "where" and the one at the end of the expected
    // texts. When the conditions have all been skipped, a single blank replaces the mark.
    const QString S = QStringLiteral("select * from Customer ");
    // clang-format off
    return {
        BuildCase{"no params: where 1=1", T, {}, {}, {}, {}, {}, S + " where 1=1 ", ""},
        BuildCase{"text with a quote is bound", T, {"Cust_Name"}, {"5 o'clock"}, {}, {}, {},
         S + " where Cust_Name=$1 ", "s:5 o'clock"},
        BuildCase{"empty text stays a value", T, {"Cust_Name"}, {QString("")}, {}, {}, {}, S + " where Cust_Name=$1 ", "s:"},
        BuildCase{"contains", T, {"%Cust_Name%"}, {"abc"}, {}, {}, {}, S + " where Cust_Name::text ilike $1 ", "s:%abc%", S + " where Cust_Name like ?1 "},
        BuildCase{"starts with", T, {"Cust_Name%"}, {"abc"}, {}, {}, {}, S + " where Cust_Name::text ilike $1 ", "s:abc%", S + " where Cust_Name like ?1 "},
        BuildCase{"ends with", T, {"%Cust_Name"}, {"abc"}, {}, {}, {}, S + " where Cust_Name::text ilike $1 ", "s:%abc", S + " where Cust_Name like ?1 "},
        BuildCase{"date >= as text", T, {"Cust_RegTime>="}, {dt(2010, 8, 25)}, {}, {}, {},
         S + " where Cust_RegTime >= $1 ", "s:2010-08-25 00:00:00"},
        BuildCase{"QDate is a date", T, {"Cust_RegTime<"}, {QDate(2010, 8, 25)}, {}, {}, {},
         S + " where Cust_RegTime < $1 ", "s:2010-08-25 00:00:00"},
        BuildCase{"date with time, =", T, {"Cust_RegTime"}, {dt(2010, 8, 25, 13, 5, 9)}, {}, {}, {},
         S + " where Cust_RegTime=$1 ", "s:2010-08-25 13:05:09"},
        BuildCase{"trailing = is cut", T, {"Cust_ID="}, {5}, {}, {}, {}, S + " where Cust_ID=$1 ", "i:5"},
        BuildCase{"<= > < <> numbers", T, {"A<=", "B>", "C<", "D<>"}, {1, 2.5, qi(3), QVariant::fromValue(short(4))}, {}, {}, {},
         S + " where A <= $1 and B > $2 and C < $3 and D <> $4 ", "i:1 | d:2.5 | i:3 | i:4"},
        BuildCase{"text comparisons", T, {"A>=", "B<>"}, {"x", "y"}, {}, {}, {}, S + " where A >= $1 and B <> $2 ", "s:x | s:y"},
        BuildCase{"money is exact", T, {"Amount>"}, {QVariant::fromValue(KzMoney::fromUnits(123456))}, {}, {}, {},
         S + " where Amount > $1 ", "m:12.3456"},
        BuildCase{"name ending in 'in' is an in-test", T, {"Origin"}, {"'a'"}, {}, {}, {}, S + " where Orig = any($1) ", "s:{\"a\"}", S + " where Orig in (?1) ", "s:a"},
        BuildCase{"in-list of texts, quotes not doubled", T, {"Cust_Statein"}, {"'a','b''c'"}, {}, {}, {},
         S + " where Cust_State = any($1) ", "s:{\"a\",\"b'c\"}", S + " where Cust_State in (?1,?2) ",
         "s:a | s:b'c"},
        BuildCase{"in-list of numbers", T, {"Idin"}, {" 1, 2.5 ,-3"}, {}, {}, {}, S + " where Id = any($1) ",
         "s:{1,2.5,-3}", S + " where Id in (?1,?2,?3) ", "i:1 | d:2.5 | i:-3"},
        BuildCase{"in with a number", T, {"Idin"}, {7}, {}, {}, {}, S + " where Id in ($1) ", "i:7"},
        BuildCase{"number with like adds nothing", T, {"%Cust_ID%"}, {5}, {}, {}, {}, S + " ", ""},
        BuildCase{"date with like adds nothing", T, {"Cust_RegTime%"}, {dt(2010, 1, 1)}, {}, {}, {}, S + " ", ""},
        BuildCase{"raw with like adds nothing", T, {"%A"}, {withMarker("date('2010-08-25')")}, {}, {}, {}, S + " ", ""},
        BuildCase{"others still apply around a skipped like", T, {"%A", "B"}, {5, 6}, {}, {}, {}, S + " where B=$1 ", "i:6"},
        BuildCase{"boolean true", T, {"Flag<>"}, {true}, {}, {}, {}, S + " where Flag<>0 ", ""},
        BuildCase{"boolean false", T, {"Flag<>"}, {false}, {}, {}, {}, S + " where Flag=0 ", ""},
        BuildCase{"boolean ignores like", T, {"%Flag%"}, {true}, {}, {}, {}, S + " where Flag<>0 ", ""},
        BuildCase{"null value", T, {"Cust_Phone"}, {kzNull()}, {}, {}, {}, S + " where Cust_Phone is null ", ""},
        BuildCase{"null with <>", T, {"Cust_Phone<>"}, {kzNull()}, {}, {}, {}, S + " where Cust_Phone is not null ", ""},
        BuildCase{"unassigned value is null", T, {"Cust_Phone>="}, {QVariant()}, {}, {}, {}, S + " where Cust_Phone is null ", ""},
        BuildCase{"unsigned 64-bit counts as null", T, {"N"}, {QVariant(quint64(5))}, {}, {}, {}, S + " where N is null ", ""},
        BuildCase{"null name skipped with its value", T, {kzNull(), "A"}, {1, 2}, {}, {}, {}, S + " where A=$1 ", "i:2"},
        BuildCase{"raw expression", T, {"Active_Date>="}, {withMarker("date('2010-08-25')")}, {}, {}, {},
         S + " where Active_Date >= date('2010-08-25') ", ""},
        BuildCase{"raw with qualifier and cast", T, {"a.Active_Date<"}, {withMarker("b.Stamp::date + 1")}, {}, {}, {},
         S + " where a.Active_Date < b.Stamp::date + 1 ", ""},
        BuildCase{"marker in the middle is plain text", T, {"Cust_Name"}, {QString("x" + withMarker("1=1"))}, {}, {}, {},
         S + " where Cust_Name=$1 ", "s:x" + withMarker("1=1")},
        BuildCase{"qualified field", T, {"c.Cust_ID"}, {"k"}, {}, {}, {}, S + " where c.Cust_ID=$1 ", "s:k"},
        BuildCase{"where twice, same clause", "select a from A @where union select a from B @where", {"X"}, {1}, {}, {}, {},
         "select a from A  where X=$1  union select a from B  where X=$1 ", "i:1"},
        BuildCase{"no @where ignores params", "select 1", {"bad name;"}, {}, {}, {}, {}, "select 1", ""},
        BuildCase{"injection payload is only a value", T, {"Cust_Name"}, {"x'; drop table Customer; --"}, {}, {}, {},
         S + " where Cust_Name=$1 ", "s:x'; drop table Customer; --"},
        // custom placeholders
        BuildCase{"& literal, every occurrence", "select * from U where A=&User_ID or B=&User_ID", {}, {}, "&User_ID",
         QVariantList{"'abc'"}, specs({{"&User_ID", kLiteral}}), "select * from U where A=$1 or B=$1", "s:abc"},
        BuildCase{"& literal with doubled quote", "select &V", {}, {}, "&V", QVariantList{"'it''s'"}, specs({{"&V", kLiteral}}),
         "select $1", "s:it's"},
        BuildCase{"where binds first, then customs", "select * from U @where and O=&Owner", {"A"}, {1}, "&Owner",
         QVariantList{"'x'"}, specs({{"&Owner", kLiteral}}), "select * from U  where A=$1  and O=$2", "i:1 | s:x"},
        BuildCase{"a name listed twice keeps its first value", "select &V", {}, {}, "&V,&V", QVariantList{"'a'", "'b'"},
         specs({{"&V", kLiteral}}), "select $1", "s:a"},
        BuildCase{"markers past nine", "select &A,&B,&C,&D,&E,&F,&G,&H,&I,&J,&K", {}, {}, "&A,&B,&C,&D,&E,&F,&G,&H,&I,&J,&K",
         QVariantList{"'a'", "'b'", "'c'", "'d'", "'e'", "'f'", "'g'", "'h'", "'i'", "'j'", "'k'"},
         specs({{"&A", kLiteral}, {"&B", kLiteral}, {"&C", kLiteral}, {"&D", kLiteral}, {"&E", kLiteral}, {"&F", kLiteral},
                {"&G", kLiteral}, {"&H", kLiteral}, {"&I", kLiteral}, {"&J", kLiteral}, {"&K", kLiteral}}),
         "select $1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11", "s:a | s:b | s:c | s:d | s:e | s:f | s:g | s:h | s:i | s:j | s:k"},
        BuildCase{"longer name after the shorter one", "select &User_ID, &User_IDs", {}, {}, "&User_ID,&User_IDs",
         QVariantList{"'a'", "'b'"}, specs({{"&User_ID", kLiteral}, {"&User_IDs", kLiteral}}), "select $1, $2",
         "s:a | s:b"},
        BuildCase{"& list", "select * from U where Id in (&Ids)", {}, {}, "&Ids", QVariantList{"'a', 'b'"},
         specs({{"&Ids", kList}}), "select * from U where Id in ($1,$2)", "s:a | s:b"},
        BuildCase{"& integer", "select * from U limit &N", {}, {}, "&N", QVariantList{10}, specs({{"&N", kInteger}}),
         "select * from U limit 10", ""},
        BuildCase{"& integer from digits", "select &N", {}, {}, "&N", QVariantList{"-42"}, specs({{"&N", kInteger}}), "select (-42)", ""},
        BuildCase{"negative & integer cannot start a comment", "select * from U where a-&N > 0", {}, {}, "&N",
         QVariantList{-1}, specs({{"&N", kInteger}}), "select * from U where a-(-1) > 0", ""},
        BuildCase{"& number from a double", "select &N", {}, {}, "&N", QVariantList{12.5}, specs({{"&N", kNumber}}),
         "select 12.5", ""},
        BuildCase{"& number, money stays exact", "select &N", {}, {}, "&N",
         QVariantList{QVariant::fromValue(KzMoney::fromUnits(123456))}, specs({{"&N", kNumber}}), "select 12.3456", ""},
        BuildCase{"& number from an integer", "select &N", {}, {}, "&N", QVariantList{QVariant::fromValue(ushort(7))},
         specs({{"&N", kNumber}}), "select 7", ""},
        BuildCase{"& number from text", "select a-&N, &M", {}, {}, "&N,&M", QVariantList{"-2.5", "1e5"},
         specs({{"&N", kNumber}, {"&M", kNumber}}), "select a-(-2.5), 1e5", ""},
        BuildCase{"& literal from a date is bound as date text", "select * from U where T=&D", {}, {}, "&D",
         QVariantList{dt(2010, 8, 25, 13, 5, 9)}, specs({{"&D", kLiteral}}), "select * from U where T=$1",
         "s:2010-08-25 13:05:09"},
        BuildCase{"& like pattern from a date", "select * from U where T like '&D%'", {}, {}, "&D",
         QVariantList{dt(2010, 8, 25)}, specs({{"&D", kLike}}), "select * from U where T like '2010-08-25 00:00:00%'", ""},
        BuildCase{"& where fragment joined with or", "select * from U where &cond", {}, {}, "&cond",
         QVariantList{QVariant(QVariantList{QVariantList{"%M%", "%M%"}, QVariantList{"a@x.cn", "b@y.cn"}, "or"})},
         specs({{"&cond", kWhere}}), "select * from U where (M::text ilike $1 or M::text ilike $2)", "s:%a@x.cn% | s:%b@y.cn%",
         "select * from U where (M like ?1 or M like ?2)"},
        BuildCase{"& where fragment with and said outright", "select * from U where &cond", {}, {}, "&cond",
         QVariantList{QVariant(QVariantList{QVariantList{"A", "B"}, QVariantList{1, 2}, "AND"})},
         specs({{"&cond", kWhere}}), "select * from U where (A=$1 and B=$2)", "i:1 | i:2"},
        BuildCase{"Jet date value becomes a date", T, {"Active_Date>="}, {withMarker("CDate('2010-8-25')")}, {}, {}, {},
         S + " where Active_Date >= $1 ", "s:2010-08-25 00:00:00"},
        BuildCase{"Jet date value with time", T, {"Active_Date<"}, {withMarker(" cdate( '2010/08/25 7:05:09' ) ")}, {}, {},
         {}, S + " where Active_Date < $1 ", "s:2010-08-25 07:05:09"},
        BuildCase{"Jet date with like adds nothing", T, {"%Active_Date%"}, {withMarker("CDate('2010-8-25')")}, {}, {}, {},
         S + " ", ""},
        BuildCase{"raw number with exponent", T, {"Amount>"}, {withMarker("2.5E-3")}, {}, {}, {},
         S + " where Amount > 2.5E-3 ", ""},
        BuildCase{"& identifier keeps the listed spelling", "select * from U order by &Order", {}, {}, "&Order",
         QVariantList{"cust_name"}, specs({{"&Order", kOrder}}), "select * from U order by Cust_Name", ""},
        BuildCase{"& like pattern doubles quotes", "select * from U where N like '%&kw%'", {}, {}, "&kw", QVariantList{"o'k"},
         specs({{"&kw", kLike}}), "select * from U where N like '%o''k%'", ""},
        BuildCase{"& like pattern null is empty", "select * from U where N like '%&kw%'", {}, {}, "&kw", QVariantList{kzNull()},
         specs({{"&kw", kLike}}), "select * from U where N like '%%'", ""},
        BuildCase{"& where fragment", "select * from U where &cond", {}, {}, "&cond",
         QVariantList{QVariant(QVariantList{QVariantList{"A", "%B%", "C"}, QVariantList{1, "x", false}})},
         specs({{"&cond", kWhere}}), "select * from U where (A=$1 and B::text ilike $2 and C=0)", "i:1 | s:%x%",
         "select * from U where (A=?1 and B like ?2 and C=0)"},
        BuildCase{"& where fragment empty", "select * from U where &cond", {}, {}, "&cond",
         QVariantList{QVariant(QVariantList{QVariantList{}, QVariantList{}})}, specs({{"&cond", kWhere}}),
         "select * from U where (1=1)", ""},
        BuildCase{"blank after comma: second name ignored", "select &A", {}, {}, "&A, &B", QVariantList{"'a'", "'b'"},
         specs({{"&A", kLiteral}}), "select $1", "s:a"},
        BuildCase{"unknown & name absent from template is ignored", "select 1", {}, {}, "&Zzz", QVariantList{"x"}, {},
         "select 1", ""},
        BuildCase{"@ text", "select * from U where O=@Owner", {}, {}, "@Owner", QVariantList{"abc"}, {},
         "select * from U where O=$1", "s:abc"},
        BuildCase{"@ null", "select * from U where O=@Owner", {}, {}, "@Owner", QVariantList{kzNull()}, {},
         "select * from U where O=null", ""},
        BuildCase{"@ number", "select * from U where O=@Owner", {}, {}, "@Owner", QVariantList{3}, {},
         "select * from U where O=$1", "i:3"},
        BuildCase{"@ date leaves the placeholder", "select * from U where O=@Owner", {}, {}, "@Owner",
         QVariantList{dt(2010, 8, 25)}, {}, "select * from U where O=@Owner", ""},
        BuildCase{"@ text injection stays bound", "select * from U where O=@Owner", {}, {}, "@Owner",
         QVariantList{"' or '1'='1"}, {}, "select * from U where O=$1", "s:' or '1'='1"},
        BuildCase{"what the where clause brings in is not a placeholder",
         "select * from U @where and N like '%&kw%'", {"X"}, {withMarker("'&kw'")}, "&kw", QVariantList{"z"},
         specs({{"&kw", kLike}}), "select * from U  where X='&kw'  and N like '%z%'", ""},
        BuildCase{"what a placeholder brings in is not @where", "select * from U @where and N like '%&kw%'", {"A"},
         {1}, "&kw", QVariantList{"@where"}, specs({{"&kw", kLike}}),
         "select * from U  where A=$1  and N like '%@where%'", "i:1"},
        BuildCase{"& like pattern from a number", "select * from U where N like '%&kw%'", {}, {}, "&kw",
         QVariantList{QVariant::fromValue(KzMoney::fromUnits(125000))}, specs({{"&kw", kLike}}),
         "select * from U where N like '%12.5%'", ""},
        BuildCase{"only null names: single blank", T, {kzNull(), QVariant()}, {1, 2}, {}, {}, {},
         QStringLiteral("select * from Customer  "), ""},
        BuildCase{"trailing comma adds nothing", "select &A", {}, {}, "&A,", QVariantList{"'a'"}, specs({{"&A", kLiteral}}),
         "select $1", "s:a"},
    };
    // clang-format on
}

} // namespace

// Percent signs are looked at before comparison signs, so "%A<=" is an ends-with test on a field
// called "A<=". The suffix "in" counts in lower case only: Origin is an in-test on Orig, but
// OriginIn is a plain field. Two-character signs must win over their parts, or "A<=" would be read
// as an equality on "A<". Neither function refuses a name here; "%" simply yields an empty field,
// which BuildSQL rejects later.
TEST(WhereBuilder, OperatorOfAName)
{
    struct Case
    {
        const char *name;
        TWhereOperator op;
        // What remains of the name once the operator signs are cut off; it is empty for "%" and
        // for an empty name.
        const char *field;
    };
    // clang-format off
    const Case cases[] = {
        {"%Cust_Name%", woContains, "Cust_Name"}, {"%Cust_Name", woEndsWith, "Cust_Name"},
        {"Cust_Name%", woStartsWith, "Cust_Name"}, {"A<=", woLessEqual, "A"},
        {"A>=", woGreaterEqual, "A"},            {"A<>", woNotEqual, "A"},
        {"A>", woGreater, "A"},                  {"A<", woLess, "A"},
        {"Origin", woIn, "Orig"},                {"OriginIn", woEqual, "OriginIn"},
        {"Cust_ID=", woEqual, "Cust_ID"},        {"Cust_ID", woEqual, "Cust_ID"},
        {"%", woContains, ""},                   {"", woEqual, ""},
        {"%A<=", woEndsWith, "A<="},             {"A<=%", woStartsWith, "A<="},
    };
    // clang-format on
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // Operator and field are checked on the same name because they have to agree: a sign
        // counted as the operator must be gone from the field, and a sign that is not counted must
        // still be there.
        EXPECT_EQ(GetOperator(name), c.op) << c.name;
        EXPECT_EQ(GetFieldName(name), QString::fromLatin1(c.field)) << c.name;
    }
}

// Types without a kind of their own count as null instead of failing: a quint64, a byte array and
// a list all give vkNull, although uint is still a number. For a quint64 this means that the built
// condition reads "N is null", whatever number it held.
TEST(WhereBuilder, ValueKinds)
{
    struct Case
    {
        QVariant value;
        TParamValueKind kind;
    };
    // clang-format off
    const Case cases[] = {
        {QVariant::fromValue(short(1)), vkNumber}, {1, vkNumber}, {qi(1), vkNumber}, {1.5, vkNumber}, {float(1.5), vkNumber},
        {QVariant::fromValue(KzMoney::fromUnits(1)), vkNumber}, {QVariant(uint(1)), vkNumber},
        {QVariant(quint64(1)), vkNull}, {"x", vkText}, {dt(2010, 1, 1), vkDate}, {true, vkBoolean},
        {kzNull(), vkNull}, {QVariant(), vkNull}, {QVariant(QByteArray("x")), vkNull}, {QVariant(QVariantList{}), vkNull},
        {withMarker("1"), vkRaw},
    };
    // clang-format on
    for (const Case &c : cases) {
        // GetValueKind may change the variant it is given, so it works on a copy and the row stays
        // intact for the failure message.
        QVariant v = c.value;
        EXPECT_EQ(GetValueKind(v), c.kind) << c.value.typeName() << " " << c.value.toString().toStdString();
    }
    // For a raw value the marker is cut from the variant itself, leaving just the expression. The
    // kind must therefore be kept from this call: asked again, the same variant no longer carries
    // the marker that made it raw.
    QVariant raw = withMarker("CDate('2010-8-25')");
    // Fatal on purpose, since the text comparison after it means nothing unless the value was
    // recognised as raw.
    ASSERT_EQ(GetValueKind(raw), vkRaw);
    EXPECT_EQ(raw.toString(), QStringLiteral("CDate('2010-8-25')"));
}

// Runs each row on both dialects, so that a change made for one database shows at once if it
// alters the text or the binds of the other.
TEST(WhereBuilder, BuildsTheFixedFormsOnBothDialects)
{
    for (const BuildCase &c : buildCases()) {
        for (KzDialect d : {KzDialect::PostgreSQL, KzDialect::SQLite}) {
            SCOPED_TRACE(std::string(c.label) + (d == KzDialect::PostgreSQL ? " [pg]" : " [sqlite]"));
            KzBuiltSql built;
            // A refusal is reported with its message and the loop goes on with the next dialect or
            // row; left uncaught, the first one would end the whole test.
            try {
                built = c.request.build(d);
            } catch (const KzError &e) {
                ADD_FAILURE() << "refused: " << e.message().toStdString();
                continue;
            }
            const bool pg = d == KzDialect::PostgreSQL;
            // Picks the row's own SQLite text if it has one, otherwise converts the PostgreSQL
            // text: "Cust_Name=$1" becomes "Cust_Name=?1". The conversion leaves ::text casts in
            // place, so pattern rows on columns have to give both texts.
            const QString expected = pg    ? c.expectedPg
                : c.expectedLite.isEmpty() ? sqliteForm(c.expectedPg)
                                           : c.expectedLite;
            EXPECT_EQ(built.text, expected);
            // Text and binds are compared separately, because a value bound with the wrong type or
            // in the wrong order leaves the SQL text unchanged.
            EXPECT_EQ(describeBinds(built.binds),
                      pg || c.expectedLiteBinds.isEmpty() ? c.expectedBinds : c.expectedLiteBinds);
        }
    }
}

// The overload that takes a catalogue entry picks sqlText for PostgreSQL and accessText for
// SQLite, then fills in @where as for any template. The two texts differ in their literal, so a
// mix-up is visible.
TEST(WhereBuilder, CatalogueEntryUsesItsDialectText)
{
    KzCatalogueEntry e;
    e.name = QStringLiteral("Q");
    e.sqlText = QStringLiteral("select 'pg' @where");
    e.accessText = QStringLiteral("select 'lite' @where");
    EXPECT_EQ(BuildSQL(KzDialect::PostgreSQL, e, {}, {}, {}, {}).text, QStringLiteral("select 'pg'  where 1=1 "));
    EXPECT_EQ(BuildSQL(KzDialect::SQLite, e, {}, {}, {}, {}).text, QStringLiteral("select 'lite'  where 1=1 "));
}

// Requests that must be refused outright: each would put request text into
// the SQL or leave the statement half-built.
TEST(WhereBuilder, RefusesUnsafeOrBrokenRequests)
{
    struct Case
    {
        // Serves as the trace text on failure. For the name, raw and in-list rows it is the
        // offending input itself.
        const char *label;
        SqlRequest request;
    };
    // Wraps one name and one value into the two parallel lists a request needs, so the loops below
    // vary a single input at a time.
    const auto where1 = [](const QString &name, const QVariant &value) {
        return std::pair{QVariantList{name}, QVariantList{value}};
    };
    QList<Case> cases;
    // A field name is written into the SQL and cannot be bound, so it must be a plain ASCII
    // identifier with at most one qualifier: c.Cust_ID passes elsewhere, a.b.c does not. Quoted
    // names are refused too, and "%" fails because nothing is left once the operator is cut.
    const char *badNames[] = {"Cust_Name;drop table Customer",
                              "",
                              "1=1 or Cust",
                              "a.b.c",
                              "Cust_Name) or (1=1",
                              "%",
                              "%%",
                              "Cust Name",
                              "Cust_Name--",
                              "\"Cust\"",
                              "Cust_Name/**/",
                              "名称"};
    for (const char *n : badNames) {
        // Read as UTF-8 because one of the names is not ASCII; as Latin-1 it would turn into other
        // characters and test something else.
        auto [p, v] = where1(QString::fromUtf8(n), QStringLiteral("x"));
        cases.append({n, T, p, v, {}, {}, {}});
    }
    // A raw expression goes into the SQL unbound, so its shape is limited. Refused are statement
    // ends, comments, subqueries, double quotes, parameter marks, unknown functions, unbalanced
    // brackets, a bare "or", broken numbers such as 1e and days that do not exist such as
    // 2010-02-30. Backslashes in literals are refused as well: in a PostgreSQL e'' text a
    // backslash escapes the closing quote, so the literal would end somewhere other than where a
    // plain reading ends it.
    const char *badRaw[] = {"1; drop table Customer",
                            "1 -- x",
                            "1 /* x */",
                            "(select 1)",
                            "1 union select 1",
                            "1 or 1=1",
                            "pg_sleep(10)",
                            "a\"b",
                            "'abc",
                            "$1",
                            "?1",
                            "x.y.z",
                            "load_extension('a')",
                            "",
                            "   ",
                            "1)",
                            "(1",
                            "1e",
                            "1e+",
                            "2ex",
                            "0x10",
                            "a; b",
                            "@x",
                            "&x",
                            "#x",
                            "x.select",
                            "sqlite_master.name",
                            "lower(a) || (select b)",
                            "cast(a as text)",
                            "{x}",
                            "CDate('2010-02-30')",
                            "CDate('2010-8-25'))",
                            "CDate('2010-8-25') or 1=1",
                            "CDate('x') union select 1",
                            "(e'\\' or true or '')",
                            "'a\\b'"};
    for (const char *r : badRaw) {
        // The name is a valid one, so a refusal can come only from the raw text.
        auto [p, v] = where1(QStringLiteral("A>="), withMarker(QString::fromUtf8(r)));
        cases.append({r, T, p, v, {}, {}, {}});
    }
    // The text of an in-test must be a complete list of quoted literals or numbers. An empty list,
    // a comma at either end, two literals without a comma and an open quote are refused, since
    // dropping or guessing an item would change which rows match.
    const char *badIn[] = {"a", "'a' or 1=1", "'a'); drop table x; --", "", "'a',", ",'a'", "'a' 'b'", "'a"};
    for (const char *s : badIn) {
        auto [p, v] = where1(QStringLiteral("Idin"), QString::fromUtf8(s));
        cases.append({s, T, p, v, {}, {}, {}});
    }
    // Names and values are paired by position, so B has nothing to be compared with; skipping it
    // would widen the result without notice.
    cases.append({"fewer values than names", T, {"A", "B"}, {1}, {}, {}, {}});
    // A default QDateTime is invalid and has no text that could be bound.
    cases.append({"invalid date", T, {"A"}, {QDateTime()}, {}, {}, {}});

    // Here the placeholder stands bare, where a marker or a number can take its place.
    const QString lit = QStringLiteral("select * from U where A=&P");
    // Here it stands inside quotes, where just pattern text fits; a marker such as $1 would be
    // read as part of the literal.
    const QString like = QStringLiteral("select * from U where A like '%&P%'");
    // One custom value with its spec, always for the placeholder &P. The loop below turns it into
    // a full request.
    struct Custom
    {
        const char *label;
        QString templ;
        QVariant value;
        KzPlaceholderSpec spec;
    };
    // Each row breaks one rule of its placeholder kind. In 'a'' the last two quotes are one
    // escaped quote, so the literal never closes. The long run of nines does not fit into 64 bits
    // and must be refused, not wrapped or cut. A where value takes two or three items, so one list
    // alone or a fourth item fails.
    const Custom customs[] = {
        {"literal unquoted", lit, "abc", kLiteral},
        {"literal with tail", lit, "'a' or '1'='1'", kLiteral},
        {"literal unterminated", lit, "'a''", kLiteral},
        {"literal number", lit, 5, kLiteral},
        {"literal null", lit, kzNull(), kLiteral},
        {"list with number", lit, "'a',1", kList},
        {"list with semicolon", lit, "'a';", kList},
        {"list empty", lit, "", kList},
        {"integer expression", lit, "1 or 1=1", kInteger},
        {"integer fraction", lit, "1.5", kInteger},
        {"integer bool", lit, true, kInteger},
        {"integer double", lit, 2.0, kInteger},
        {"integer overflow", lit, "99999999999999999999", kInteger},
        {"identifier not listed", lit, "Other", kOrder},
        {"identifier with tail", lit, "Cust_Name; drop table U", kOrder},
        {"like with boolean", like, true, kLike},
        {"number expression", lit, "1 or 1=1", kNumber},
        {"number empty", lit, "", kNumber},
        {"number lone point", lit, "1.", kNumber},
        {"number bool", lit, true, kNumber},
        {"number not finite", lit, std::numeric_limits<double>::quiet_NaN(), kNumber},
        {"number infinite", lit, std::numeric_limits<double>::infinity(), kNumber},
        {"where with unknown joiner", lit, QVariant(QVariantList{QVariantList{"a"}, QVariantList{1}, "xor"}), kWhere},
        {"where with four items", lit, QVariant(QVariantList{QVariantList{"a"}, QVariantList{1}, "or", "or"}), kWhere},
        {"like with list", like, QVariant(QVariantList{"a"}), kLike},
        {"where with bad field", lit, QVariant(QVariantList{QVariantList{"a;b"}, QVariantList{1}}), kWhere},
        {"where as text", lit, "1=1", kWhere},
        {"where one list", lit, QVariant(QVariantList{QVariantList{"a"}}), kWhere},
    };
    for (const Custom &c : customs)
        cases.append({c.label, c.templ, {}, {}, QStringLiteral("&P"), QVariantList{c.value}, specs({{"&P", c.spec}})});
    // The name is listed and occurs in the template, but no spec says how to write its value. A
    // listed name that the template does not contain is merely ignored.
    cases.append({"undeclared & in a stored template", lit, {}, {}, "&P", QVariantList{"'a'"}, {}});
    // Without this refusal the text &P would stay in the statement that is sent.
    cases.append({"declared placeholder without value", lit, {}, {}, {}, {}, specs({{"&P", kLiteral}})});
    cases.append({"custom values fewer than names", lit, {}, {}, "&P", QVariantList{}, specs({{"&P", kLiteral}})});
    cases.append({"custom values not an array", lit, {}, {}, "&P", QStringLiteral("'a'"), specs({{"&P", kLiteral}})});
    // A pattern value is escaped but gets no quotes of its own, so outside a literal it would be
    // read as SQL.
    cases.append({"like placeholder outside quotes", lit, {}, {}, "&P", QVariantList{"x"}, specs({{"&P", kLike}})});
    // The reverse case: the marker would land inside the quotes, leaving a bound value that no
    // parameter refers to.
    cases.append(
        {"literal placeholder inside quotes", like, {}, {}, "&P", QVariantList{"'x'"}, specs({{"&P", kLiteral}})});

    for (const Case &c : cases) {
        for (KzDialect d : {KzDialect::PostgreSQL, KzDialect::SQLite}) {
            SCOPED_TRACE(c.label);
            try {
                // A request that is built counts as the failure here, and the text is printed to
                // show what got through.
                const KzBuiltSql built = c.request.build(d);
                ADD_FAILURE() << "built: " << built.text.toStdString();
            } catch (const KzError &e) {
                // A refusal has to carry a message, not just the exception type.
                EXPECT_FALSE(e.message().isEmpty());
            }
        }
    }
}

// Clients compare a date column by its day in the form of the database they
// think of; each form becomes the day function of the database in use and the
// value the day's 'yyyy-MM-dd' text.
TEST(WhereBuilder, DayOfAColumnInEveryClientForm)
{
    struct Case
    {
        const char *name;
        QVariant value;
        // Only the condition is given; the loop sets it between the fixed start of the statement
        // and the closing blank.
        const char *pg; // the condition; the SQLite one has date(F) and ?n
        const char *sqlite;
        const char *binds;
    };
    // This form opens three brackets and closes two. The client puts the last one at the end of
    // the value, as in CDate('2024-05-01')), so that name, sign and value together read as one
    // iif. The builder accepts the value with or without that bracket.
    const QString jetDay = QStringLiteral("iif(D is null,0,CDate(format(D,'yyyy-mm-dd'))");
    // The brackets are balanced in this form, so a value with an extra one at its end has nothing
    // to close.
    const QString sqlServerDay = QStringLiteral("cast(convert(char(10),D,120) as datetime)");
    // clang-format off
    const Case cases[] = {
        {"iif(D is null,0,CDate(format(D,'yyyy-mm-dd'))>", withMarker("CDate('2024-05-01'))"), "D::date > $1",
         "date(D) > ?1", "s:2024-05-01"},
        {"iif(c.D is null,0,CDate(format(c.D,'yyyy-mm-dd'))>=", withMarker("CDate('2024-5-1')"), "c.D::date >= $1",
         "date(c.D) >= ?1", "s:2024-05-01"},
        {"IIF( D IS NULL , 0 , cdate( Format( D , 'yyyy-mm-dd' ) )<>", kzNull(), "D::date is not null",
         "date(D) is not null", ""},
        {"cast(convert(char(10),D,120) as datetime)>", "2024-05-01", "D::date > $1", "date(D) > ?1", "s:2024-05-01"},
        {"cast(cast(D as char(10)) as datetime)=", "2024-05-01", "D::date=$1", "date(D)=?1", "s:2024-05-01"},
        {"date(D)<=", QDate(2024, 5, 1), "D::date <= $1", "date(D) <= ?1", "s:2024-05-01"},
        {"D::date", dt(2024, 5, 1, 13, 5, 9), "D::date=$1", "date(D)=?1", "s:2024-05-01"},
        {"date(D)<", withMarker("date('2024-05-01')"), "D::date < date('2024-05-01')",
         "date(D) < date('2024-05-01')", ""},
        {"iif(D is null,0,CDate(format(D,'yyyy-mm-dd'))>", withMarker("date('2024-05-01'))"),
         "D::date > date('2024-05-01')", "date(D) > date('2024-05-01')", ""},
    };
    // clang-format on
    for (const Case &c : cases) {
        for (KzDialect d : {KzDialect::PostgreSQL, KzDialect::SQLite}) {
            SCOPED_TRACE(std::string(c.name) + (d == KzDialect::PostgreSQL ? " [pg]" : " [sqlite]"));
            try {
                // The value is cut to its day to suit the day function: 2024-05-01 13:05:09 binds
                // as 2024-05-01. Text, QDate and CDate values give the same bind, whereas a raw
                // date('...') stays in the SQL and binds nothing.
                const KzBuiltSql built = BuildSQL(d, T, {}, {QString::fromLatin1(c.name)}, {c.value}, {}, {});
                const char *condition = d == KzDialect::PostgreSQL ? c.pg : c.sqlite;
                EXPECT_EQ(built.text,
                          QStringLiteral("select * from Customer  where %1 ").arg(QLatin1String(condition)));
                EXPECT_EQ(describeBinds(built.binds), QString::fromLatin1(c.binds));
            } catch (const KzError &e) {
                ADD_FAILURE() << "refused: " << e.message().toStdString();
            }
        }
    }

    // Near misses of the forms are not column names.
    const char *refused[] = {
        "iif(D is null,0,CDate(format(E,'yyyy-mm-dd'))>", // two different columns
        "cast(convert(char(10),D,121) as datetime)>",     // another style
        "date(D; drop table x)>",
        "date(D) or 1=1",
        "D::text",
        "date(D))",
    };
    // The value is an ordinary day text, so the refusal must come from the name. This keeps the
    // matching of the client forms exact: a looser match would let extra text pass as part of a
    // column.
    for (const char *name : refused) {
        SCOPED_TRACE(name);
        EXPECT_THROW(
            BuildSQL(KzDialect::PostgreSQL, T, {}, {QString::fromLatin1(name)}, {QStringLiteral("2024-05-01")}, {}, {}),
            KzError);
    }
    // The closing bracket belongs to the Jet form only.
    EXPECT_THROW(
        BuildSQL(KzDialect::SQLite, T, {}, {sqlServerDay + u'>'}, {withMarker("CDate('2024-05-01'))")}, {}, {}),
        KzError);
    // The extra bracket is allowed just at the very end of the value. Here it comes early and
    // would close the iif, so that the rest became a condition of its own.
    EXPECT_THROW(BuildSQL(KzDialect::SQLite, T, {}, {jetDay + u'>'}, {withMarker("1) or (1=1")}, {}, {}), KzError);
}

// The counterpart of the refused raw texts: tightening the check must not lose these shapes. The
// expression is copied unchanged after the operator. An "or" passes inside brackets, as in (A = 1
// or B = 2), but not bare, where it would split the clause. A refusal is not caught here and ends
// the test at the first such row.
TEST(WhereBuilder, RawExpressionShapesOurClientsUse)
{
    const char *accepted[] = {"date('2010-08-25')",
                              "Stamp::date",
                              "current_date - 7",
                              "a.b + 1.5 * (c - 2)",
                              "'a' || Cust_Name",
                              "case when A > 1 then 'x' else 'y' end",
                              "(A = 1 or B = 2)",
                              "coalesce(A, 0)",
                              "1, 2, 3",
                              "'x', 'y'",
                              "null",
                              "strftime('%Y', Stamp)"};
    for (const char *a : accepted) {
        const KzBuiltSql built =
            BuildSQL(KzDialect::SQLite, T, {}, {QStringLiteral("X>=")}, {withMarker(QString::fromUtf8(a))}, {}, {});
        EXPECT_EQ(built.text, QStringLiteral("select * from Customer  where X >= ") + QString::fromUtf8(a) + " ") << a;
    }
}

// PostgreSQL's like treats a backslash as an escape; a typed backslash must
// match itself there, while SQLite's like takes it as it is.
TEST(WhereBuilder, BackslashInLikeValuesPerDialect)
{
    const KzPlaceholderSpecs like = specs({{"&kw", kLike}});
    const QString likeTempl = QStringLiteral("select * from U where N like '%&kw%'");
    // Three characters: a, a backslash and a quote. The two escapes can thus be checked together.
    const QVariantList kw{QStringLiteral("a\\'")};
    // On PostgreSQL both special characters are doubled, the backslash for like and the quote for
    // the literal, which gives a\\'' in the SQL.
    EXPECT_EQ(BuildSQL(KzDialect::PostgreSQL, likeTempl, like, {}, {}, QStringLiteral("&kw"), kw).text,
              QStringLiteral("select * from U where N like '%a\\\\''%'"));
    // On SQLite the quote alone is doubled, which gives a\''; a doubled backslash would look for
    // two of them.
    EXPECT_EQ(BuildSQL(KzDialect::SQLite, likeTempl, like, {}, {}, QStringLiteral("&kw"), kw).text,
              QStringLiteral("select * from U where N like '%a\\''%'"));

    // The same rule holds for bound patterns, because like reads the escape from the value and
    // binding does not remove it: a\b is bound as %a\\b% on PostgreSQL and as %a\b% on SQLite.
    const QVariantList names{QStringLiteral("%N%")}, values{QStringLiteral("a\\b")};
    EXPECT_EQ(describeBinds(BuildSQL(KzDialect::PostgreSQL, T, {}, names, values, {}, {}).binds),
              QStringLiteral("s:%a\\\\b%"));
    EXPECT_EQ(describeBinds(BuildSQL(KzDialect::SQLite, T, {}, names, values, {}, {}).binds),
              QStringLiteral("s:%a\\b%"));
}

// PostgreSQL takes at most 65,535 parameters and SQLite reads long lists of
// them slowly: a long quoted list is one array on both; short lists keep one
// parameter per value.
TEST(WhereBuilder, LongQuotedListIsOneArray)
{
    // Builds 'v0' to 'v999', exactly 1000 quoted items, the smallest count that switches to an
    // array.
    QStringList items;
    for (int i = 0; i < 1000; ++i)
        items << QStringLiteral("'v%1'").arg(i);
    const KzPlaceholderSpecs kinds = specs({{"&Ids", kList}});
    const QString templ = QStringLiteral("select * from U where Id in (&Ids)");
    const KzBuiltSql pg =
        BuildSQL(KzDialect::PostgreSQL, templ, kinds, {}, {}, QStringLiteral("&Ids"), QVariantList{items.join(u',')});
    // The template keeps its own "in ( )" around the placeholder, so the array has to be unpacked
    // by a select that returns one row per item.
    EXPECT_EQ(pg.text, QStringLiteral("select * from U where Id in (select unnest(cast($1 as text[])))"));
    // Fatal, because reading the first bind below needs one to exist.
    ASSERT_EQ(pg.binds.size(), 1);
    // The quotes of the SQL literals are gone and each item is quoted anew in PostgreSQL's array
    // syntax, with braces around the list.
    EXPECT_TRUE(pg.binds.at(0).toString().startsWith(QStringLiteral("{\"v0\",\"v1\",")));
    const KzBuiltSql lite =
        BuildSQL(KzDialect::SQLite, templ, kinds, {}, {}, QStringLiteral("&Ids"), QVariantList{items.join(u',')});
    // SQLite has no array type, so the list travels as JSON text in square brackets and json_each
    // unpacks it.
    EXPECT_EQ(lite.text, QStringLiteral("select * from U where Id in (select value from json_each(?1))"));
    ASSERT_EQ(lite.binds.size(), 1);
    EXPECT_TRUE(lite.binds.at(0).toString().startsWith(QStringLiteral("[\"v0\",\"v1\",")));
    // One value short of the limit keeps a parameter per value.
    items.removeLast();
    // With 999 items the binds are counted one by one again, which fixes the switch at exactly
    // 1000.
    EXPECT_EQ(BuildSQL(KzDialect::SQLite, templ, kinds, {}, {}, QStringLiteral("&Ids"), QVariantList{items.join(u',')})
                  .binds.size(),
              999);
}
