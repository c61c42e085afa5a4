// Mirroring a row changed elsewhere into a dataset by its key: the cursor of
// the module stays, no event fires, rows hidden by the filter are reached,
// and the module's own pending changes stay pending.
#include <gtest/gtest.h>

#include "DataSetFixture.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetObserver.h"
#include "common/types/KzError.h"

namespace {

// Counts every event of the dataset.
struct EventCounter
{
    int count = 0;
    explicit EventCounter(KzDataSet &ds)
    {
        for (KzDataSetEvent *e : {&ds.BeforeInsert, &ds.AfterInsert, &ds.OnNewRecord, &ds.BeforeEdit, &ds.AfterEdit,
                                  &ds.BeforePost, &ds.AfterPost, &ds.BeforeCancel, &ds.AfterCancel, &ds.BeforeDelete,
                                  &ds.AfterDelete, &ds.BeforeScroll, &ds.AfterScroll})
            *e = [this](KzDataSet &) { ++count; };
    }
};

// Follows the row notifications as a grid model would, on a list of keys.
struct Shadow : KzDataSetObserver
{
    KzDataSet &ds;
    QStringList ids;
    int current = -1;
    explicit Shadow(KzDataSet &d) : ds(d), ids(shownIds(d)), current(d.currentRow()) { ds.addObserver(this); }
    ~Shadow() override { ds.removeObserver(this); }
    void dataSetChanged() override { ids = shownIds(ds); }
    void rowInserted(int row) override { ids.insert(row, ds.valueAt(row, 0).toString()); }
    void rowRemoved(int row) override { ids.removeAt(row); }
    void rowMoved(int from, int to) override { ids.move(from, to); }
    void currentChanged(int row) override { current = row; }
    void dataSetDestroyed() override {}
};

QString current(const KzDataSet &ds)
{
    return ds.FieldByName(QStringLiteral("Cust_ID")).AsString();
}

class KzDataSetMirrorByKey : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.setData(sampleCustomers());
        ASSERT_TRUE(ds.Locate(QStringLiteral("Cust_ID"), QStringLiteral("B")));
        events = std::make_unique<EventCounter>(ds);
    }
    KzDataSet ds;
    std::unique_ptr<EventCounter> events;
};

TEST_F(KzDataSetMirrorByKey, ChangesTheKeyedRowAndKeepsTheCursor)
{
    EXPECT_TRUE(ds.ModifyUnloggedByKey(QStringLiteral("cust_id"), QStringLiteral("D"),
                                       {{QStringLiteral("Cust_Name"), QStringLiteral("mirrored")}}));
    EXPECT_EQ(current(ds), "B");
    EXPECT_EQ(ds.valueAt(3, 1).toString(), "mirrored");

    ds.AppendUnloggedKeepingCurrent({{QStringLiteral("Cust_ID"), QStringLiteral("N")}});
    EXPECT_EQ(current(ds), "B");
    EXPECT_EQ(shownIds(ds), QStringList({"A", "B", "C", "D", "N"}));

    // Deleting a row before the current one: the current row stays current.
    EXPECT_TRUE(ds.DeleteUnloggedByKey(QStringLiteral("Cust_ID"), QStringLiteral("A")));
    EXPECT_EQ(current(ds), "B");
    EXPECT_EQ(ds.RecNo(), 1);
    // Deleting the current row: the next one becomes current.
    EXPECT_TRUE(ds.DeleteUnloggedByKey(QStringLiteral("Cust_ID"), QStringLiteral("B")));
    EXPECT_EQ(current(ds), "C");

    EXPECT_FALSE(ds.ModifyUnloggedByKey(QStringLiteral("Cust_ID"), QStringLiteral("X"), {}));
    EXPECT_FALSE(ds.DeleteUnloggedByKey(QStringLiteral("Cust_ID"), QStringLiteral("X")));
    EXPECT_FALSE(ds.DeleteUnloggedByKey(QStringLiteral("NoField"), QStringLiteral("C")));
    EXPECT_EQ(shownIds(ds), QStringList({"C", "D", "N"}));
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(events->count, 0);
}

TEST_F(KzDataSetMirrorByKey, PendingChangesOfTheModuleStayPending)
{
    ds.Edit();
    ds.FieldByName(QStringLiteral("Qty")).setValue(99); // this module's own edit of B
    ds.Post();
    ASSERT_TRUE(ds.Locate(QStringLiteral("Cust_ID"), QStringLiteral("D")));
    ds.Delete(); // and its own deletion of D

    // The mirrored row carries every field: Qty, changed here, keeps the
    // value typed here, the saved one becoming its original.
    EXPECT_TRUE(ds.ModifyUnloggedByKey(
        QStringLiteral("Cust_ID"), QStringLiteral("B"),
        {{QStringLiteral("Cust_Name"), QStringLiteral("saved elsewhere")}, {QStringLiteral("Qty"), 7}}));
    EXPECT_EQ(ds.ValuesByKey(QStringLiteral("Cust_ID"), QStringLiteral("B")).value(QStringLiteral("Qty")).toInt(), 99);
    // A row added here and not yet saved is left as it is.
    ds.Append();
    ds.FieldByName(QStringLiteral("Cust_ID")).setValue(QStringLiteral("NEW"));
    ds.FieldByName(QStringLiteral("Qty")).setValue(1);
    ds.Post();
    EXPECT_TRUE(ds.ModifyUnloggedByKey(QStringLiteral("Cust_ID"), QStringLiteral("NEW"), {{QStringLiteral("Qty"), 2}}));
    EXPECT_EQ(ds.ValuesByKey(QStringLiteral("Cust_ID"), QStringLiteral("NEW")).value(QStringLiteral("Qty")).toInt(), 1);
    // A row deleted here and not yet saved is not found again.
    EXPECT_FALSE(ds.ContainsKey(QStringLiteral("Cust_ID"), QStringLiteral("D")));
    EXPECT_FALSE(ds.ModifyUnloggedByKey(QStringLiteral("Cust_ID"), QStringLiteral("D"), {}));

    const KzDeltaPacket delta = ds.Delta();
    ASSERT_EQ(delta.rows.size(), 4);
    EXPECT_EQ(delta.rows[0].status, KzUpdateStatus::Unmodified);
    EXPECT_EQ(delta.rows[0].values[1].toString(), "saved elsewhere"); // counts as loaded
    EXPECT_EQ(delta.rows[0].values[3].toInt(), 7);
    EXPECT_EQ(delta.rows[1].status, KzUpdateStatus::Modified);
    EXPECT_TRUE(delta.rows[1].isAssigned(3));
    EXPECT_EQ(delta.rows[1].values[3].toInt(), 99);
    EXPECT_FALSE(delta.rows[1].isAssigned(1));
    EXPECT_EQ(delta.rows[2].status, KzUpdateStatus::Deleted);
    EXPECT_EQ(delta.rows[3].status, KzUpdateStatus::Inserted);
    EXPECT_EQ(delta.rows[3].values[3].toInt(), 1);
}

TEST_F(KzDataSetMirrorByKey, RowsHiddenByTheFilterAreReached)
{
    ds.setFilter(QStringLiteral("Cust_Name='beta'"));
    ds.setFiltered(true);
    ASSERT_EQ(shownIds(ds), QStringList({"B", "D"}));
    ASSERT_TRUE(ds.Locate(QStringLiteral("Cust_ID"), QStringLiteral("D")));
    events->count = 0;
    Shadow grid(ds);

    EXPECT_TRUE(ds.ContainsKey(QStringLiteral("Cust_ID"), QStringLiteral("A")));
    EXPECT_EQ(ds.ValuesByKey(QStringLiteral("Cust_ID"), QStringLiteral("A")).value(QStringLiteral("Qty")).toInt(), 3);
    // A hidden row that now matches comes into view; the cursor stays on D.
    EXPECT_TRUE(ds.ModifyUnloggedByKey(QStringLiteral("Cust_ID"), QStringLiteral("A"),
                                       {{QStringLiteral("Cust_Name"), QStringLiteral("beta")}}));
    EXPECT_EQ(shownIds(ds), QStringList({"A", "B", "D"}));
    EXPECT_EQ(current(ds), "D");
    // A shown row that stops matching leaves the view.
    EXPECT_TRUE(ds.ModifyUnloggedByKey(QStringLiteral("Cust_ID"), QStringLiteral("B"),
                                       {{QStringLiteral("Cust_Name"), QStringLiteral("other")}}));
    EXPECT_EQ(shownIds(ds), QStringList({"A", "D"}));
    EXPECT_EQ(current(ds), "D");
    // A new row the filter hides is kept but not shown.
    ds.AppendUnloggedKeepingCurrent({{QStringLiteral("Cust_ID"), QStringLiteral("H")}});
    EXPECT_EQ(shownIds(ds), QStringList({"A", "D"}));
    EXPECT_TRUE(ds.ContainsKey(QStringLiteral("Cust_ID"), QStringLiteral("H")));
    // The current row leaving the view: the next one (none after it: the
    // last) becomes current.
    EXPECT_TRUE(ds.ModifyUnloggedByKey(QStringLiteral("Cust_ID"), QStringLiteral("D"),
                                       {{QStringLiteral("Cust_Name"), QStringLiteral("other")}}));
    EXPECT_EQ(shownIds(ds), QStringList({"A"}));
    EXPECT_EQ(current(ds), "A");
    EXPECT_EQ(grid.ids, shownIds(ds));
    EXPECT_EQ(grid.current, ds.currentRow());
    EXPECT_EQ(events->count, 0);
    EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST_F(KzDataSetMirrorByKey, AnOrderedRowMovesAndTheCursorFollowsItsRow)
{
    ds.setIndexFieldNames(QStringLiteral("Qty"));
    ASSERT_TRUE(ds.Locate(QStringLiteral("Cust_ID"), QStringLiteral("A")));
    events->count = 0;
    Shadow grid(ds);
    // Qty order: D(null) B(1) A(3) C(7); C moves to the front.
    EXPECT_TRUE(ds.ModifyUnloggedByKey(QStringLiteral("Cust_ID"), QStringLiteral("C"), {{QStringLiteral("Qty"), 0}}));
    EXPECT_EQ(shownIds(ds), QStringList({"D", "C", "B", "A"}));
    EXPECT_EQ(current(ds), "A");
    ds.AppendUnloggedKeepingCurrent({{QStringLiteral("Cust_ID"), QStringLiteral("N")}, {QStringLiteral("Qty"), 2}});
    EXPECT_EQ(shownIds(ds), QStringList({"D", "C", "B", "N", "A"}));
    EXPECT_EQ(current(ds), "A");
    EXPECT_TRUE(ds.DeleteUnloggedByKey(QStringLiteral("Cust_ID"), QStringLiteral("C")));
    EXPECT_EQ(current(ds), "A");
    // A grid following the notifications shows the same rows and current row.
    EXPECT_EQ(grid.ids, shownIds(ds));
    EXPECT_EQ(grid.current, ds.currentRow());
    EXPECT_EQ(events->count, 0);
}

TEST(KzDataSetMirrorByKeyEmpty, TheFirstRowOfAnEmptyDataSetBecomesCurrent)
{
    KzDataSet ds;
    KzDataPacket p = sampleCustomers();
    p.rows.clear();
    ds.setData(p);
    ds.AppendUnloggedKeepingCurrent({{QStringLiteral("Cust_ID"), QStringLiteral("N")}});
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(current(ds), "N");
}

TEST(KzDataSetMirrorByKeyEdit, AnUnpostedEditRefusesTheMirror)
{
    KzDataSet ds;
    ds.setData(sampleCustomers());
    ds.Edit();
    EXPECT_THROW(ds.ModifyUnloggedByKey(QStringLiteral("Cust_ID"), QStringLiteral("B"), {}), KzError);
    EXPECT_EQ(ds.State(), KzDataSetState::Edit);
}

} // namespace
