#include <QStringList>
#include <gtest/gtest.h>

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzTextCollation.h"
#include "DataSetFixture.h"

namespace {

// Names in load order; ID is the load position.
KzDataPacket names(const QStringList &list)
{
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
    const char *const ordered[] = {"", "123", "阿里", "北京", "李四", "王五", "张三", "赵六", "中国", "apple", "Banana", "cherry"};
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
    struct Case { QList<KzSortField> index; QStringList shown; };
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
    EXPECT_EQ(ds.FieldByName("Name").AsString(), QStringLiteral("赵六"));
    ds.Append();
    ds.FieldByName("Name").setAsString(QStringLiteral("APPLE"));
    ds.Post();
    EXPECT_EQ(shownNames(ds),
              QStringList({"<null>", "", "北京", "李四", "张三", "赵六", "apple", "Apple", "APPLE", "Banana"}));
    ds.CancelUpdates();
    EXPECT_EQ(shownNames(ds), QStringList({"<null>", "", "阿里", "北京", "李四", "张三", "apple", "Apple", "Banana"}));
}

TEST(KzDataSetOrder, TiesKeepTheLoadOrderAfterAPost)
{
    struct Case { const char *what; QList<KzSortField> index; const char *id; int qty; QStringList shown; };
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
    ds.setRecNo(3); // C
    ds.Insert();
    ds.FieldByName("Cust_ID").setAsString("N");
    ds.FieldByName("Qty").setAsInteger(7);
    ds.Post();
    ds.setIndexFieldNames("Qty");
    EXPECT_EQ(shownIds(ds), QStringList({"D", "B", "A", "N", "C"}));
}
