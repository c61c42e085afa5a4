/*
 * Takes one dataset through loading, moving, editing, deleting, sorting and disabled controls, and
 * compares the exact sequence of callbacks with a text log. The log is cleared between stages so
 * that an expectation covers its own calls only, but the data carries over: a row deleted or moved
 * in one stage is the starting point of the next.
 */
#include <gtest/gtest.h>

#include "DataSetFixture.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetObserver.h"

namespace {

// Writes down what a data source would be told.
class Recorder : public KzDataSetObserver
{
public:
    QStringList log;
    bool destroyed = false;
    void dataSetChanged() override { log.append("all"); }
    void rowInserted(int row) override { log.append(QStringLiteral("ins %1").arg(row)); }
    void rowRemoved(int row) override { log.append(QStringLiteral("del %1").arg(row)); }
    void rowMoved(int from, int to) override { log.append(QStringLiteral("move %1 %2").arg(from).arg(to)); }
    void recordChanged(int row) override { log.append(QStringLiteral("rec %1").arg(row)); }
    void currentChanged(int row) override { log.append(QStringLiteral("cur %1").arg(row)); }
    void stateChanged() override { log.append("state"); }
    void dataSetDestroyed() override { destroyed = true; }
};

} // namespace

TEST(KzDataSetObserver, ToldOfEachChangeUnlessControlsAreDisabled)
{
    // Declared outside the block so that it outlives the dataset, which still calls it while being
    // destroyed.
    Recorder r;
    {
        KzDataSet ds;
        ds.addObserver(&r);
        ds.setData(sampleCustomers());
        EXPECT_EQ(r.log, QStringList({"state", "all"}));

        r.log.clear();
        ds.Next();
        ds.Edit();
        ds.FieldByName("Qty").setAsInteger(5);
        ds.Post();
        ds.Delete();
        // Next stands on B, at row 1. Deleting B puts C at row 1: the number is the same but the
        // record is not, hence the closing "cur 1".
        EXPECT_EQ(r.log, QStringList({"cur 1", "state", "rec 1", "rec 1", "state", "rec 1", "del 1", "cur 1"}));

        r.log.clear();
        ds.setIndexFieldNames("Qty");
        ds.Locate("Cust_ID", "A");
        ds.Edit();
        ds.FieldByName("Qty").setAsInteger(100);
        ds.Post(); // moves to the end of the order
        // By Qty the rows left are D (null), A (3) and C (7), so A is at row 1 until 100 takes it
        // past C to row 2.
        EXPECT_EQ(r.log, QStringList({"all", "cur 1", "state", "rec 1", "rec 1", "state", "rec 1", "move 1 2"}));

        // Moves alone while disabled are told as one move; anything more as one change of everything.
        r.log.clear();
        ds.DisableControls();
        ds.DisableControls();
        ds.First();
        ds.Next();
        ds.EnableControls();
        // Disabling nests: only one of the two calls has been undone, so nothing is told yet.
        EXPECT_TRUE(r.log.isEmpty());
        ds.EnableControls();
        EXPECT_EQ(r.log, QStringList({"cur 1"}));
        r.log.clear();
        ds.DisableControls();
        ds.Append();
        ds.Cancel();
        ds.EnableControls();
        ds.EnableControls(); // one too many does nothing
        EXPECT_EQ(r.log, QStringList({"all"}));

        Recorder other;
        ds.addObserver(&other);
        // This observer dies before the dataset does, so it has to be taken off first.
        ds.removeObserver(&other);
        ds.First();
        EXPECT_TRUE(other.log.isEmpty());
    }
    EXPECT_TRUE(r.destroyed);
}
