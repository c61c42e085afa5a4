/*
 * Checks the order in which a dataset shows its rows under an index: text by the Chinese
 * collation, other types by value, nulls at the low end and ties in load order. Small packets are
 * loaded and an index is set, then the visible rows are read back and compared. Several tests also
 * post or cancel changes while an index is in force, since moving one row must give the same order
 * as sorting everything again. The last one changes rows under one index and looks at them under
 * another.
 */
#include <QStringList>
#include <gtest/gtest.h>
#include <numeric>

#include "DataSetFixture.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzFieldValue.h"
#include "common/dataset/KzTextCollation.h"

namespace {

// Names in load order; ID is the load position.
KzDataPacket names(const QStringList &list)
{
    // Qty runs 0, 1, 2, 0 and so on, so rows share values and a second sort field has ties to
    // decide. The marker <null> becomes an invalid QVariant, which has to stay distinct from the
    // empty string.
    KzDataPacket p;
    p.fields = {{"ID", KzFieldType::String, 10}, {"Name", KzFieldType::String, 50}, {"Qty", KzFieldType::Integer}};
    for (int i = 0; i < list.size(); ++i)
        p.rows.append({QString::number(i), list[i] == u"<null>" ? QVariant() : QVariant(list[i]), i % 3});
    return p;
}

QStringList shownNames(const KzDataSet &ds)
{
    QStringList out;
    for (int row = 0; row < ds.RecordCount(); ++row) {
        const QVariant v = ds.valueAt(row, 1);
        out.append(v.isValid() ? v.toString() : QStringLiteral("<null>"));
    }
    return out;
}

} // namespace

// Also shows that this build's Qt collates with ICU: without it Chinese would
// sort by code point (赵 U+8D75 before 阿 U+963F).
TEST(KzTextCollation, ChineseByPinyinAndLatinIgnoringCase)
{
    const char *const ordered[] = {"",     "123",  "阿里", "北京",  "李四",   "王五",
                                   "张三", "赵六", "中国", "apple", "Banana", "cherry"};
    // Each neighbouring pair is tested by direct comparison and by sort key, as both must give the
    // same order.
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        const QString a = QString::fromUtf8(ordered[i]), b = QString::fromUtf8(ordered[i + 1]);
        EXPECT_LT(KzTextCollation::compare(a, b), 0) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_LT(KzTextCollation::sortKey(a).compare(KzTextCollation::sortKey(b)), 0) << ordered[i];
    }
    EXPECT_EQ(KzTextCollation::compare("apple", "APPLE"), 0);
    EXPECT_EQ(KzTextCollation::sortKey("Apple").compare(KzTextCollation::sortKey("aPPLE")), 0);
}

TEST(KzDataSetOrder, TextIndexesUseTheChineseCollation)
{
    const QStringList loaded = {"张三", "apple", "<null>", "北京", "Banana", "阿里", "Apple", "李四", ""};
    struct Case
    {
        QList<KzSortField> index;
        QStringList shown;
    };
    // In the last case rows 0, 3 and 6 (张三, 北京, Apple) have Qty 0 and come first, with their names
    // descending: Apple, 张三, 北京. Where only the name is sorted descending, apple still precedes
    // Apple: they are equal, and ties are not reversed.
    const Case cases[] = {
        {{{"Name", false}}, {"<null>", "", "阿里", "北京", "李四", "张三", "apple", "Apple", "Banana"}},
        {{{"Name", true}}, {"Banana", "apple", "Apple", "张三", "李四", "北京", "阿里", "", "<null>"}},
        {{{"Qty", false}, {"Name", true}}, {"Apple", "张三", "北京", "Banana", "apple", "李四", "阿里", "", "<null>"}},
    };
    for (const Case &c : cases) {
        KzDataSet ds;
        ds.setData(names(loaded));
        ds.setIndex("ix", c.index);
        EXPECT_EQ(shownNames(ds), c.shown);
    }

    // A posted row finds its place by the same collation, and the keys follow
    // the changed value.
    KzDataSet ds;
    ds.setData(names(loaded));
    ds.setIndexFieldNames("Name");
    ASSERT_TRUE(ds.Locate("Name", QStringLiteral("阿里")));
    ds.Edit();
    ds.FieldByName("Name").setAsString(QStringLiteral("赵六"));
    ds.Post();
    EXPECT_EQ(shownNames(ds), QStringList({"<null>", "", "北京", "李四", "张三", "赵六", "apple", "Apple", "Banana"}));
    // The cursor goes with the posted row to its new place.
    EXPECT_EQ(ds.FieldByName("Name").AsString(), QStringLiteral("赵六"));
    ds.Append();
    ds.FieldByName("Name").setAsString(QStringLiteral("APPLE"));
    ds.Post();
    // All three spellings of apple are equal, so the load order decides and the appended row comes
    // last of them.
    EXPECT_EQ(shownNames(ds),
              QStringList({"<null>", "", "北京", "李四", "张三", "赵六", "apple", "Apple", "APPLE", "Banana"}));
    // Takes back the renamed row and the appended one together; the order must follow without the
    // index being set again.
    ds.CancelUpdates();
    EXPECT_EQ(shownNames(ds), QStringList({"<null>", "", "阿里", "北京", "李四", "张三", "apple", "Apple", "Banana"}));
}

TEST(KzDataSetOrder, TiesKeepTheLoadOrderAfterAPost)
{
    struct Case
    {
        const char *what;
        QList<KzSortField> index;
        const char *id;
        int qty;
        QStringList shown;
    };
    // sampleCustomers: A Qty 3, B 1, C 7, D null.
    const Case cases[] = {
        {"moves down among equals", {{"Qty", false}}, "B", 7, {"D", "A", "B", "C"}},
        {"moves up among equals", {{"Qty", false}}, "C", 1, {"D", "B", "C", "A"}},
        {"joins a later row", {{"Qty", false}}, "A", 7, {"D", "B", "A", "C"}},
        {"descending", {{"Qty", true}}, "D", 3, {"C", "A", "D", "B"}},
        {"descending, moves before", {{"Qty", true}}, "C", 3, {"A", "C", "B", "D"}},
    };
    for (const Case &c : cases) {
        KzDataSet ds;
        ds.setData(sampleCustomers());
        ds.setIndex("ix", c.index);
        ASSERT_TRUE(ds.Locate("Cust_ID", c.id)) << c.what;
        ds.Edit();
        ds.FieldByName("Qty").setAsInteger(c.qty);
        // Only this row has to move. In "joins a later row" A goes from 3 to 7 and ties with C; A
        // was loaded earlier, so it lands before C and the order is D, B, A, C.
        ds.Post();
        EXPECT_EQ(shownIds(ds), c.shown) << c.what;
        EXPECT_EQ(ds.FieldByName("Cust_ID").AsString(), c.id) << c.what;
        // The same order a fresh sort gives.
        ds.setIndex("again", c.index);
        EXPECT_EQ(shownIds(ds), c.shown) << c.what;
    }

    // A row inserted in the middle counts at the place it was inserted.
    KzDataSet ds;
    ds.setData(sampleCustomers());
    // Record numbers count from 1, so 3 is C, and the insert goes in before it. N and C then tie
    // at Qty 7, and N comes first because of where it was inserted, not when.
    ds.setRecNo(3); // C
    ds.Insert();
    ds.FieldByName("Cust_ID").setAsString("N");
    ds.FieldByName("Qty").setAsInteger(7);
    ds.Post();
    ds.setIndexFieldNames("Qty");
    EXPECT_EQ(shownIds(ds), QStringList({"D", "B", "A", "N", "C"}));
}

// Each type's sort key orders as its values compare (kzCompareFieldValues),
// nulls first ascending and last descending, ties in load order.
TEST(KzDataSetOrder, TypedKeysOrderAsTheValuesCompare)
{
    auto money = [](qint64 units) { return QVariant::fromValue(KzMoney::fromUnits(units)); };
    const QDateTime t(QDate(2010, 8, 25), QTime(9, 30, 0), Qt::UTC);
    struct Case
    {
        KzFieldType type;
        QVariantList values;
    };
    // Each list holds one null and a repeated value, so null placement and ties are tested for
    // every type listed. The others are values a key could easily misplace: negatives, numbers
    // beyond 32 bits, a difference of one millisecond, a year before year 1.
    const Case cases[] = {
        {KzFieldType::Integer, {5, QVariant(), -3, 5, 0, 2147483647, -2147483647}},
        {KzFieldType::Largeint, {qint64(1) << 40, -(qint64(1) << 41), QVariant(), qint64(7), qint64(1) << 40}},
        {KzFieldType::Float, {2.5, -1e300, QVariant(), 0.0, 2.5, 1e-9}},
        {KzFieldType::Currency, {money(125000), money(-5000), QVariant(), money(0), money(-5000)}},
        {KzFieldType::Boolean, {true, false, QVariant(), true, false}},
        {KzFieldType::DateTime,
         {t, t.addDays(-1), QVariant(), t.addMSecs(1), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
          t.addYears(-3000), t}},
        {KzFieldType::Date,
         {QDate(2010, 8, 25), QDate(1899, 12, 30), QVariant(), QDate(2010, 8, 24), QDate(2010, 8, 25)}},
    };
    for (const Case &c : cases) {
        KzDataPacket p;
        p.fields = {{"ID", KzFieldType::Integer}, {"V", c.type}};
        for (int i = 0; i < c.values.size(); ++i)
            p.rows.append({i, c.values[i]});
        for (const bool descending : {false, true}) {
            std::vector<int> expected(size_t(c.values.size()));
            std::iota(expected.begin(), expected.end(), 0);
            // Descending turns the comparison round instead of reversing the result, so equal
            // values keep their load order. The integers give IDs 1, 6, 2, 4, 0, 3, 5 ascending
            // and 5, 0, 3, 4, 2, 6, 1 descending.
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const int r = kzCompareFieldValues(c.type, p.rows[a][1], p.rows[b][1]);
                return descending ? r > 0 : r < 0;
            });
            KzDataSet ds;
            ds.setData(p);
            ds.setIndex("ix", {{"V", descending}});
            std::vector<int> shown;
            for (int row = 0; row < ds.RecordCount(); ++row)
                shown.push_back(ds.valueAt(row, 0).toInt());
            EXPECT_EQ(shown, expected) << int(c.type) << (descending ? " descending" : "");
        }
    }
}

// Keys outlive an index (setting it again reuses them), but never a change of
// the row: one made while another order, or none, was in force counts.
TEST(KzDataSetOrder, KeysFollowChangesMadeUnderAnotherIndex)
{
    KzDataSet ds;
    ds.setData(sampleCustomers()); // Amount: A 1250.00, B 0, C null, D -0.50; Names 甲公司 beta Gamma beta
    // Sorts once by both fields before anything changes, so that keys made from the old values
    // exist when the rows are altered below.
    ds.setIndexFieldNames("Amount;Cust_Name");
    EXPECT_EQ(shownIds(ds), QStringList({"C", "D", "B", "A"}));
    ds.setIndexFieldNames(QString());
    ASSERT_TRUE(ds.Locate("Cust_ID", "A"));
    ds.Edit();
    ds.FieldByName("Amount").setAsCurrency(KzMoney::fromUnits(-90000));
    ds.FieldByName("Cust_Name").setAsString(QStringLiteral("alpha"));
    ds.Post();
    ds.setIndexFieldNames("Qty");
    ASSERT_TRUE(ds.Locate("Cust_ID", "B"));
    ds.ModifyUnlogged({{"Amount", QVariant()}});
    ds.setIndexFieldNames("Amount;Cust_Name");
    // B and C are both null in Amount and go by name, beta before Gamma; then come A at -9.00 and
    // D at -0.50.
    EXPECT_EQ(shownIds(ds), QStringList({"B", "C", "A", "D"}));
    ds.setIndexFieldNames("Cust_Name");
    EXPECT_EQ(shownIds(ds), QStringList({"A", "B", "D", "C"}));
    ds.CancelUpdates(); // A as loaded; B's unlogged change stays
    ds.setIndexFieldNames("Amount");
    // B and C tie on null again, this time in load order, and A is last because its 1250.00 is
    // back.
    EXPECT_EQ(shownIds(ds), QStringList({"B", "C", "D", "A"}));
}
