/*
 * Checks in which order a dataset raises its events and what a handler may do to the dataset that
 * called it. A table of short scripts runs against freshly loaded sample rows while recorders
 * write event names to a list; the joined list and the final state are then compared with the
 * table. The later tests attach handlers that post, delete, move or cancel from inside an event,
 * and look at the rows, cursor and change count left behind.
 */
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

#include "DataSetFixture.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"

namespace {

// Attaches a recorder to every event of the dataset.
void recordEvents(KzDataSet &ds, QStringList &log)
{
    // Pairs a pointer to an event member with its name, so that one loop can assign all thirteen
    // recorders. An event left out of the table would be missing from the log without any error.
    struct Hook
    {
        KzDataSetEvent KzDataSet::*event;
        const char *name;
    };
    const Hook hooks[] = {
        {&KzDataSet::BeforeInsert, "BeforeInsert"}, {&KzDataSet::AfterInsert, "AfterInsert"},
        {&KzDataSet::OnNewRecord, "OnNewRecord"},   {&KzDataSet::BeforeEdit, "BeforeEdit"},
        {&KzDataSet::AfterEdit, "AfterEdit"},       {&KzDataSet::BeforePost, "BeforePost"},
        {&KzDataSet::AfterPost, "AfterPost"},       {&KzDataSet::BeforeCancel, "BeforeCancel"},
        {&KzDataSet::AfterCancel, "AfterCancel"},   {&KzDataSet::BeforeDelete, "BeforeDelete"},
        {&KzDataSet::AfterDelete, "AfterDelete"},   {&KzDataSet::BeforeScroll, "BeforeScroll"},
        {&KzDataSet::AfterScroll, "AfterScroll"},
    };
    for (const Hook &h : hooks) {
        const QString name = QString::fromLatin1(h.name);
        // The name is copied because it lives for one pass of the loop; the log is shared by
        // reference, so all recorders add to the same list in firing order. The assignment
        // replaces any handler set before.
        ds.*(h.event) = [&log, name](KzDataSet &) { log.append(name); };
    }
}

// One script with the log and state it must produce.
struct EventCase
{
    const char *name;
    // Runs with the sample rows loaded and the recorders attached. A script that assigns its own
    // handler displaces the recorder, so that event no longer shows in the log.
    std::function<void(KzDataSet &)> steps;
    // Event names joined by commas without spaces; empty when nothing may fire.
    const char *expected;
    KzDataSetState finalState;
};

} // namespace

// Two rules recur in the table. An open edit is settled before the scroll events: with Qty set to
// 9 the move posts it, untouched it is cancelled. Deleting a row that is still being inserted runs
// the cancel events and no delete events.
TEST(KzDataSetEvents, FireInTheDocumentedOrder)
{
    // clang-format off
    const EventCase cases[] = {
        {"append", [](KzDataSet &ds) { ds.Append(); },
         "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll", KzDataSetState::Insert},
        {"append+post", [](KzDataSet &ds) { ds.Append(); ds.FieldByName("Cust_ID").setAsString("N"); ds.Post(); },
         "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll,BeforePost,AfterPost", KzDataSetState::Browse},
        {"append+cancel", [](KzDataSet &ds) { ds.Append(); ds.Cancel(); },
         "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll,BeforeCancel,AfterCancel", KzDataSetState::Browse},
        {"append+delete cancels", [](KzDataSet &ds) { ds.Append(); ds.Delete(); },
         "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll,BeforeCancel,AfterCancel", KzDataSetState::Browse},
        {"edit+post", [](KzDataSet &ds) { ds.Edit(); ds.FieldByName("Qty").setAsInteger(9); ds.Post(); },
         "BeforeEdit,AfterEdit,BeforePost,AfterPost", KzDataSetState::Browse},
        {"edit+cancel", [](KzDataSet &ds) { ds.Edit(); ds.Cancel(); },
         "BeforeEdit,AfterEdit,BeforeCancel,AfterCancel", KzDataSetState::Browse},
        {"edit twice is one edit", [](KzDataSet &ds) { ds.Edit(); ds.Edit(); },
         "BeforeEdit,AfterEdit", KzDataSetState::Edit},
        {"post in browse does nothing", [](KzDataSet &ds) { ds.Post(); ds.Cancel(); }, "", KzDataSetState::Browse},
        {"delete", [](KzDataSet &ds) { ds.Delete(); },
         "BeforeDelete,BeforeScroll,AfterDelete,AfterScroll", KzDataSetState::Browse},
        {"changed edit is posted by a move",
         [](KzDataSet &ds) { ds.Edit(); ds.FieldByName("Qty").setAsInteger(9); ds.Next(); },
         "BeforeEdit,AfterEdit,BeforePost,AfterPost,BeforeScroll,AfterScroll", KzDataSetState::Browse},
        {"untouched edit is cancelled by a move", [](KzDataSet &ds) { ds.Edit(); ds.Next(); },
         "BeforeEdit,AfterEdit,BeforeCancel,AfterCancel,BeforeScroll,AfterScroll", KzDataSetState::Browse},
        {"append posts the pending edit first",
         [](KzDataSet &ds) { ds.Edit(); ds.FieldByName("Qty").setAsInteger(9); ds.Append(); },
         "BeforeEdit,AfterEdit,BeforePost,AfterPost,BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll",
         KzDataSetState::Insert},
        {"next at the end moves nothing", [](KzDataSet &ds) { ds.Last(); ds.Next(); ds.Next(); },
         "BeforeScroll,AfterScroll", KzDataSetState::Browse},
        {"locate hit scrolls, miss does not",
         [](KzDataSet &ds) { ds.Locate("Cust_ID", "C"); ds.Locate("Cust_ID", "Z"); },
         "BeforeScroll,AfterScroll", KzDataSetState::Browse},
        {"BeforePost exception aborts the post",
         [](KzDataSet &ds) {
             // Takes the recorder's place, which is why the expected log holds no BeforePost
             // although the event is raised.
             ds.BeforePost = [](KzDataSet &) { throw KzError("客户名称不能为空！"); };
             ds.Edit();
             ds.FieldByName("Qty").setAsInteger(9);
             // The exception reaches the caller and leaves the dataset in Edit, so AfterPost must
             // not appear and the user can correct the row.
             EXPECT_THROW(ds.Post(), KzError);
             EXPECT_EQ(ds.FieldByName("Qty").AsInteger(), 9); // the typed value is kept
         },
         "BeforeEdit,AfterEdit", KzDataSetState::Edit},
        {"OnNewRecord exception takes the new row away",
         [](KzDataSet &ds) {
             // Also displaces a recorder: the expected log ends at BeforeScroll, because
             // OnNewRecord is not recorded and the failed append reaches neither AfterInsert nor
             // AfterScroll.
             ds.OnNewRecord = [](KzDataSet &) { throw KzError("no"); };
             EXPECT_THROW(ds.Append(), KzError);
             // Back to the four loaded rows, with the cursor on the row that was current before
             // the append.
             EXPECT_EQ(ds.RecordCount(), 4);
             EXPECT_EQ(ds.FieldByName("Cust_ID").AsString(), "A");
         },
         "BeforeInsert,BeforeScroll", KzDataSetState::Browse},
    };
    // clang-format on
    for (const EventCase &c : cases) {
        KzDataSet ds;
        // Must come before the recorders are attached: loading rows raises AfterScroll itself,
        // which would put an extra name at the front of the log.
        ds.setData(sampleCustomers());
        QStringList log;
        recordEvents(ds, log);
        c.steps(ds);
        // An empty log joins to an empty string, which is what the case of posting in browse
        // expects.
        EXPECT_EQ(log.join(','), QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(int(ds.State()), int(c.finalState)) << c.name;
    }
}

TEST(KzDataSetEvents, LoadingRaisesAfterScrollOnlyWithRows)
{
    KzDataSet ds;
    int scrolls = 0;
    ds.AfterScroll = [&](KzDataSet &) { ++scrolls; };
    ds.setData(sampleCustomers());
    // The load puts the cursor on a row, which counts as one scroll.
    EXPECT_EQ(scrolls, 1);
    // Keeps the fields and drops only the rows, so the second load differs in nothing but its row
    // count.
    KzDataPacket empty = sampleCustomers();
    empty.rows.clear();
    ds.setData(empty);
    EXPECT_EQ(scrolls, 1);
}

TEST(KzDataSetEvents, HandlersMayReenterTheDataSet)
{
    // One dataset serves the whole test, so each part starts from the rows, cursor and handlers
    // the part before it left. Handlers that would disturb the next part are cleared or replaced
    // first.
    KzDataSet ds;
    ds.setData(sampleCustomers());

    // A BeforePost that posts itself: the nested post runs once, the outer one finds nothing left.
    int beforePosts = 0, afterPosts = 0;
    // The nested Post must not raise BeforePost again, or this handler would call itself without
    // end.
    ds.BeforePost = [&](KzDataSet &d) {
        ++beforePosts;
        d.Post();
    };
    ds.AfterPost = [&](KzDataSet &d) {
        ++afterPosts;
        d.MergeChangeLog();
    };
    ds.Edit();
    ds.FieldByName("Cust_Name").setAsString("x");
    ds.Post();
    EXPECT_EQ(beforePosts, 1);
    EXPECT_EQ(afterPosts, 1);
    EXPECT_EQ(ds.State(), KzDataSetState::Browse);
    EXPECT_EQ(ds.ChangeCount(), 0); // merged inside AfterPost
    EXPECT_EQ(ds.FieldByName("Cust_Name").AsString(), "x");

    // A handler that detaches itself while it runs, and one that parks and restores another.
    int scrolls = 0;
    // Counts before it detaches itself. The second Next below then finds no handler, so the count
    // stays at 1 after two moves.
    ds.AfterScroll = [&](KzDataSet &d) {
        ++scrolls;
        d.AfterScroll = nullptr;
    };
    ds.Next();
    ds.Next();
    EXPECT_EQ(scrolls, 1);
    KzDataSetEvent parked = ds.BeforePost;
    ds.BeforePost = nullptr;
    EXPECT_FALSE(ds.BeforePost);
    ds.BeforePost = parked;
    // An event can be compared with a copy of itself, which a plain std::function cannot do; this
    // shows the restored handler is the parked one.
    EXPECT_TRUE(ds.BeforePost == parked);

    // A BeforeDelete that deletes the row itself: exactly one row goes.
    ds.BeforeDelete = [](KzDataSet &d) { d.Delete(); };
    ds.First();
    // The handler deletes A, and the outer call must notice that its row is gone. If it went on, B
    // would be deleted too and two rows would be left instead of three.
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.FieldByName("Cust_ID").AsString(), "B");

    // An AfterScroll that locates elsewhere ends on the located row.
    ds.BeforeDelete = nullptr;
    // Parks itself during Locate, since the scroll to D would otherwise call this same handler
    // again.
    ds.AfterScroll = [](KzDataSet &d) {
        KzDataSetEvent self = d.AfterScroll;
        d.AfterScroll = nullptr;
        d.Locate("Cust_ID", "D");
        d.AfterScroll = self;
    };
    // The cursor is already on B, the first of the three rows left, so this relies on First
    // raising AfterScroll even when the row does not change.
    ds.First();
    EXPECT_EQ(ds.FieldByName("Cust_ID").AsString(), "D");

    // An AfterPost that posts again without end is stopped with an error, not a crash.
    ds.AfterScroll = nullptr;
    // Every post starts another edit and post, so Qty counts the nesting: 0 from the outer post,
    // then 1, 2 and so on until the dataset throws.
    ds.AfterPost = [](KzDataSet &d) {
        d.Edit();
        d.FieldByName("Qty").setAsInteger(d.FieldByName("Qty").AsInteger() + 1);
        d.Post();
    };
    ds.Edit();
    ds.FieldByName("Qty").setAsInteger(0);
    EXPECT_THROW(ds.Post(), KzError);
    EXPECT_EQ(ds.State(), KzDataSetState::Browse);
    // More than 10 means that at least eleven nested posts were stored before the stop; a limit
    // that cut in earlier would break handlers that nest moderately.
    EXPECT_GT(ds.FieldByName("Qty").AsInteger(), 10);

    // Events can be called directly, as data modules run their AfterPost after a Delete.
    int direct = 0;
    // Replaces the endlessly posting handler. The direct call posts nothing; it just runs the
    // handler with the dataset passed by hand.
    ds.AfterPost = [&](KzDataSet &) { ++direct; };
    ds.AfterPost(ds);
    EXPECT_EQ(direct, 1);
}

TEST(KzDataSetEvents, BeforeInsertMayCancelPendingChanges)
{
    // A detail dataset drops unsaved changes before a new row is added.
    KzDataSet ds;
    ds.setData(sampleCustomers());
    // On the first Append the change count is 0 and nothing happens. On the second it is 1, for
    // N1, so the handler removes that row while the insert is already under way.
    ds.BeforeInsert = [](KzDataSet &d) {
        if (d.ChangeCount() > 0)
            d.CancelUpdates();
    };
    ds.Append();
    ds.FieldByName("Cust_ID").setAsString("N1");
    ds.Post();
    ds.Append();
    // The cancel inside BeforeInsert must not end the insert that raised the event.
    EXPECT_EQ(ds.State(), KzDataSetState::Insert);
    EXPECT_EQ(ds.RecordCount(), 5); // four loaded rows and the new one; N1 was dropped
    ds.FieldByName("Cust_ID").setAsString("N2");
    ds.Post();
    // Only N2 is pending; N1 left no trace in the change log.
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(shownIds(ds), QStringList({"A", "B", "C", "D", "N2"}));
}
