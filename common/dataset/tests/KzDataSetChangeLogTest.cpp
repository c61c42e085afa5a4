/*
 * Checks what a dataset's change log holds after edits, inserts, deletes, cancels, merges and
 * copies. The tests load the sample packet, change rows through the cursor, and compare the
 * resulting delta with expected text lines made by describe. Several deltas first go through
 * readBack, so that losses in the packet codec show up as well. The two case tables use a fresh
 * dataset per case, so no case depends on the one before it.
 */
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "DataSetFixture.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

#if __has_include("common/packet/PacketCodec.h")
#include "common/packet/PacketCodec.h"
// Without the codec header the tests still build, and readBack hands the delta back as it is.
#define KZ_HAVE_PACKET_CODEC 1
#endif

namespace {

// The delta as the data engine sees it: written and read back through the
// packet codec when it is there.
KzDeltaPacket readBack(const KzDeltaPacket &delta)
{
#ifdef KZ_HAVE_PACKET_CODEC
    // The round trip makes a test fail also when a status, an assigned flag or the difference
    // between null and empty is lost in encoding.
    return kzDecodeDelta(kzEncodeDelta(delta));
#else
    return delta;
#endif
}

// One line per delta row: status, key, and the assigned fields with values
// ("Cust_Name=x", "Amount=<null>", "Cust_Name=<empty>").
QStringList describe(const KzDeltaPacket &delta)
{
    // Indexed by the numeric value of KzUpdateStatus, so the names must stay in the order of that
    // enum.
    static const char *const names[] = {"Unmodified", "Modified", "Inserted", "Deleted"};
    QStringList lines;
    for (const KzDeltaRow &row : delta.rows) {
        // Column 0 is the key in the sample packet. value(0) gives an empty text for a row without
        // values, where an index would be out of range.
        QString line = QString::fromLatin1(names[int(row.status)]) + u' ' + row.values.value(0).toString();
        if (row.status == KzUpdateStatus::Modified) {
            // An edit is a pair of delta rows, Unmodified with the old values and Modified with
            // the new ones. The key already stands on the line before, so this line lists just the
            // assigned fields.
            line = QStringLiteral("Modified");
            for (int f = 0; f < delta.fields.size(); ++f) {
                if (!row.isAssigned(f))
                    continue;
                const QVariant &v = row.values[f];
                QString text = kzIsNull(v) ? QStringLiteral("<null>") : v.toString();
                if (v.typeId() == qMetaTypeId<KzMoney>())
                    text = v.value<KzMoney>().toString();
                // Null has become <null> by now, so an empty text here is a real value. The two
                // must read differently, because clearing a field and typing an empty text are
                // different changes.
                if (!kzIsNull(v) && text.isEmpty())
                    text = QStringLiteral("<empty>");
                line += u' ' + delta.fields[f].name + u'=' + text;
            }
        }
        lines.append(line);
    }
    return lines;
}

// The steps run on a freshly loaded dataset with the cursor on row A. An edit takes two lines in
// expected but counts once in changeCount.
struct DeltaCase
{
    const char *name;
    std::function<void(KzDataSet &)> steps;
    QStringList expected;
    int changeCount;
};

// Leaves the cursor on the edited row, so a following Edit or Delete acts on the same row. A
// failed ASSERT_TRUE returns from this helper and not from the calling test, which goes on.
void setName(KzDataSet &ds, const char *id, const QString &name)
{
    ASSERT_TRUE(ds.Locate("Cust_ID", QString::fromLatin1(id)));
    ds.Edit();
    ds.FieldByName("Cust_Name").setAsString(name);
    ds.Post();
}

} // namespace

// The log is the net difference from the loaded rows, not a history of posts. Two posts on one row
// give one pair of lines, and a row inserted and then deleted gives none.
TEST(KzDataSetChangeLog, DeltaAfterEachSequence)
{
    // clang-format off
    const DeltaCase cases[] = {
        {"edit one field", [](KzDataSet &ds) { setName(ds, "B", "new"); },
         {"Unmodified B", "Modified Cust_Name=new"}, 1},
        {"clear to null",
         [](KzDataSet &ds) { ds.Edit(); ds.FieldByName("Amount").Clear(); ds.Post(); },
         {"Unmodified A", "Modified Amount=<null>"}, 1},
        {"empty text is not null", [](KzDataSet &ds) { setName(ds, "A", ""); },
         {"Unmodified A", "Modified Cust_Name=<empty>"}, 1},
        {"edited back to the original", [](KzDataSet &ds) { setName(ds, "B", "x"); setName(ds, "B", "beta"); }, {}, 0},
        {"posted without a difference",
         [](KzDataSet &ds) { ds.Edit(); ds.FieldByName("Qty").setAsString("3"); ds.Post(); }, {}, 0},
        {"two edits of one row, then a clear",
         [](KzDataSet &ds) {
             // The cursor stays on C, so the Edit below opens the same row and both posts end up
             // in one Modified line.
             setName(ds, "C", "one");
             ds.Edit();
             ds.FieldByName("Qty").setAsInteger(8);
             ds.FieldByName("Done").Clear();
             ds.Post();
         },
         {"Unmodified C", "Modified Cust_Name=one Qty=8 Done=<null>"}, 1},
        {"insert then delete",
         [](KzDataSet &ds) { ds.Append(); ds.FieldByName("Cust_ID").setAsString("N"); ds.Post(); ds.Delete(); }, {}, 0},
        {"insert then modify",
         [](KzDataSet &ds) {
             ds.Append();
             ds.FieldByName("Cust_ID").setAsString("N");
             ds.Post();
             ds.Edit();
             ds.FieldByName("Cust_Name").setAsString("later");
             ds.Post();
             // Editing a row that was not in the loaded data keeps it an insert. The later name
             // goes into the inserted row's values, and describe prints just the key for such a
             // row, hence the single line.
             EXPECT_EQ(ds.UpdateStatus(), KzUpdateStatus::Inserted);
         },
         {"Inserted N"}, 1},
        {"modify then delete",
         [](KzDataSet &ds) { setName(ds, "D", "gone"); ds.Delete(); }, {"Deleted D"}, 1},
        {"insert, modify and delete in log order",
         [](KzDataSet &ds) {
             ds.Append();
             ds.FieldByName("Cust_ID").setAsString("N");
             ds.Post();
             // Changed after the insert, so A follows N in the delta although it stands above N in
             // the dataset.
             setName(ds, "A", "changed");
             ASSERT_TRUE(ds.Locate("Cust_ID", "C"));
             ds.Delete();
         },
         {"Inserted N", "Unmodified A", "Modified Cust_Name=changed", "Deleted C"}, 3},
        {"an unposted edit is not in the delta",
         [](KzDataSet &ds) { ds.Edit(); ds.FieldByName("Qty").setAsInteger(1); }, {}, 0},
    };
    // clang-format on
    for (const DeltaCase &c : cases) {
        KzDataSet ds;
        ds.setData(sampleCustomers());
        c.steps(ds);
        const KzDeltaPacket delta = readBack(ds.Delta());
        EXPECT_EQ(describe(delta), c.expected) << c.name;
        // Counts changed rows and not delta rows: the case in log order has four delta rows but a
        // count of 3.
        EXPECT_EQ(ds.ChangeCount(), c.changeCount) << c.name;
        // The field list is complete even when the delta has no rows.
        EXPECT_EQ(delta.fields, sampleCustomers().fields) << c.name;
    }
}

// The edit is posted before the delete, so the row holds "edited" and a null amount when it goes.
// The one delta row must still carry 甲公司 and 12.5, the values it was loaded with.
TEST(KzDataSetChangeLog, DeletedRowCarriesTheRowAsLoaded)
{
    KzDataSet ds;
    ds.setData(sampleCustomers());
    ds.Edit();
    ds.FieldByName("Cust_Name").setAsString("edited");
    ds.FieldByName("Amount").Clear();
    ds.Post();
    ds.Delete();
    const KzDeltaPacket delta = readBack(ds.Delta());
    // An ASSERT, since rows[0] below would be out of range on an empty delta.
    ASSERT_EQ(delta.rows.size(), 1);
    EXPECT_EQ(delta.rows[0].values[1].toString(), QStringLiteral("甲公司"));
    EXPECT_EQ(delta.rows[0].values[2].value<KzMoney>(), KzMoney::fromUnits(125000));
}

// Has a modified, a deleted, an inserted and an unposted row at the same time, so that undoing one
// kind cannot hide a leftover of another.
TEST(KzDataSetChangeLog, CancelUpdatesRestoresEverythingAsLoaded)
{
    KzDataSet ds;
    ds.setData(sampleCustomers());
    setName(ds, "A", "changed");
    ASSERT_TRUE(ds.Locate("Cust_ID", "C"));
    ds.Delete();
    ds.Insert();
    ds.FieldByName("Cust_ID").setAsString("N");
    ds.Post();
    ds.Append(); // pending, not posted
    ds.FieldByName("Cust_ID").setAsString("M");

    // Also ends the open insert: M disappears without having been posted and the state returns to
    // Browse.
    ds.CancelUpdates();
    EXPECT_EQ(ds.State(), KzDataSetState::Browse);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_TRUE(ds.Delta().isEmpty());
    // Compares all values, so A must have its old name again and C must be back in third place.
    EXPECT_EQ(ds.data().rows, sampleCustomers().rows);
    EXPECT_EQ(shownIds(ds), QStringList({"A", "B", "C", "D"}));
}

TEST(KzDataSetChangeLog, MergeChangeLogMakesChangesTheNewOriginal)
{
    KzDataSet ds;
    ds.setData(sampleCustomers());
    setName(ds, "B", "merged");
    ASSERT_TRUE(ds.Locate("Cust_ID", "D"));
    ds.Delete();
    ds.Append();
    ds.FieldByName("Cust_ID").setAsString("N");
    ds.Post();
    // One edit, one delete and one insert. Without this check the zero after the merge would prove
    // little.
    ASSERT_EQ(ds.ChangeCount(), 3);

    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_TRUE(ds.Delta().isEmpty());
    ds.CancelUpdates(); // nothing left to undo
    // D stays deleted and N stays in, so the cancel did not go back past the merge.
    EXPECT_EQ(shownIds(ds), QStringList({"A", "B", "C", "N"}));
    ASSERT_TRUE(ds.Locate("Cust_ID", "B"));
    EXPECT_EQ(ds.FieldByName("Cust_Name").AsString(), "merged");

    // A later edit is compared with the merged values.
    setName(ds, "B", "again");
    EXPECT_EQ(describe(ds.Delta()), QStringList({"Unmodified B", "Modified Cust_Name=again"}));
    // Row 0 is the old half of the pair. It holds "merged" and not "beta", which shows that the
    // merge moved the values later edits are compared with.
    EXPECT_EQ(ds.Delta().rows[0].values[1].toString(), "merged");
}

// An unlogged call changes the current row and its loaded values together. The log therefore sees
// no difference from it, while pending edits in other fields stay pending.
TEST(KzDataSetChangeLog, MirroredChangesAreNotLogged)
{
    KzDataSet ds;
    ds.setData(sampleCustomers());
    setName(ds, "A", "typed here"); // a pending change of this module

    // Field names ignore case and an unknown name is passed over. Cust_Name overwrites the typed
    // text on both sides, so A no longer differs from its original and the count falls from 1 to
    // 0.
    ds.ModifyUnlogged({{"cust_name", "from elsewhere"}, {"Qty", 42}, {"NoSuchField", 1}});
    EXPECT_EQ(ds.FieldByName("Cust_Name").AsString(), "from elsewhere");
    EXPECT_EQ(ds.ChangeCount(), 0); // the mirrored value replaced the only pending change

    ASSERT_TRUE(ds.Locate("Cust_ID", "B"));
    setName(ds, "B", "pending");
    ds.ModifyUnlogged({{"Qty", 5}});
    EXPECT_EQ(describe(ds.Delta()), QStringList({"Unmodified B", "Modified Cust_Name=pending"}));
    // Row 0 is the old half of B's pair. Its Qty is 5 instead of the loaded 1, so Qty does not
    // appear in the Modified line.
    EXPECT_EQ(ds.Delta().rows[0].values[3].toInt(), 5); // the mirrored value counts as loaded

    ds.AppendUnlogged({{"Cust_ID", "M"}, {"Cust_Name", "mirrored"}});
    EXPECT_EQ(ds.FieldByName("Cust_ID").AsString(), "M");
    // The one change left is B's pending name; the mirrored row M adds none.
    EXPECT_EQ(ds.ChangeCount(), 1);
    ASSERT_TRUE(ds.Locate("Cust_ID", "C"));
    ds.DeleteUnlogged();
    EXPECT_EQ(shownIds(ds), QStringList({"A", "B", "D", "M"}));
    EXPECT_EQ(ds.ChangeCount(), 1);

    // With an edit open, ModifyUnlogged throws, so a caller must post or cancel first.
    ds.Edit();
    EXPECT_THROW(ds.ModifyUnlogged({{"Qty", 1}}), KzError);
}

TEST(KzDataSetChangeLog, CopyWithAndWithoutChangeLog)
{
    KzDataSet source;
    source.setData(sampleCustomers());
    setName(source, "A", "changed");
    ASSERT_TRUE(source.Locate("Cust_ID", "B"));
    source.Delete();

    KzDataSet withLog;
    // Set before the copy to show that CopyFrom leaves it in place. Of the copied rows A, C and D,
    // just D is named beta.
    withLog.setFilter("Cust_Name='beta'");
    withLog.setFiltered(true);
    withLog.CopyFrom(source, true);
    EXPECT_EQ(describe(withLog.Delta()), describe(source.Delta()));
    EXPECT_EQ(shownIds(withLog), QStringList({"D"})); // the target keeps its own filter
    withLog.setFiltered(false);
    // Undoes changes that were made in source, so the copy must have received the original rows
    // together with the log.
    withLog.CancelUpdates();
    EXPECT_EQ(withLog.data().rows, sampleCustomers().rows);

    KzDataSet plain;
    // Without the log the current rows count as loaded: A has its changed name, B is gone, and
    // nothing is pending.
    plain.CopyFrom(source, false);
    EXPECT_EQ(plain.ChangeCount(), 0);
    EXPECT_EQ(plain.data().rows, source.data().rows);
    EXPECT_EQ(shownIds(plain), QStringList({"A", "C", "D"}));

    // Removes the rows without logging deletes and keeps the six fields.
    plain.EmptyDataSet();
    EXPECT_TRUE(plain.IsEmpty());
    EXPECT_EQ(plain.ChangeCount(), 0);
    EXPECT_EQ(plain.FieldCount(), 6);
    // The Unmodified and Modified pair of A, and the deleted B.
    EXPECT_TRUE(source.Delta().rows.size() == 3); // the source is untouched
}

TEST(KzDataSetChangeLog, OldValueIsTheValueBeforeThePendingChange)
{
    auto money = [](const KzField &f) {
        // An invalid old value becomes a text too, so null and money can be compared in the same
        // way.
        return f.OldValue().isValid() ? f.OldValue().value<KzMoney>().toString() : QStringLiteral("<null>");
    };
    KzDataSet ds;
    ds.setData(sampleCustomers());
    // One reference serves the whole test: the field reads whichever row is current at the time of
    // the call, also after posts, merges and cursor moves.
    KzField &amount = ds.FieldByName("Amount");
    EXPECT_EQ(money(amount), "12.5"); // unchanged: the value itself

    ds.Edit();
    amount.setAsString("20");
    EXPECT_EQ(money(amount), "12.5"); // while editing
    ds.Post();
    EXPECT_EQ(money(amount), "12.5"); // posted, pending
    EXPECT_EQ(amount.AsString(), "20");
    ds.Edit();
    amount.setAsString("30");
    ds.Post();
    EXPECT_EQ(money(amount), "12.5"); // still as loaded
    // From here 30 is the loaded value, and 12.5 is no longer kept.
    ds.MergeChangeLog();
    EXPECT_EQ(money(amount), "30");

    // A null before, and a new row with no value before.
    ds.setRecNo(3);
    ds.Edit();
    amount.setAsString("1");
    EXPECT_EQ(money(amount), "<null>");
    ds.Post();
    ds.Append();
    ds.FieldByName("Cust_ID").setAsString("N");
    amount.setAsString("5");
    EXPECT_FALSE(amount.OldValue().isValid());
    ds.Post();
    // Posting a new row does not give it an old value; it stays invalid as long as the insert is
    // pending.
    EXPECT_FALSE(amount.OldValue().isValid());

    // Undone changes and mirrored values count as loaded.
    ds.CancelUpdates();
    // ModifyUnlogged works on the current row, so the cursor must first stand on A.
    ds.First();
    ds.ModifyUnlogged({{"Amount", "7"}});
    EXPECT_EQ(money(amount), "7");
    EXPECT_EQ(ds.FieldByName("Cust_ID").OldValue().toString(), "A");
}

namespace {

// Changes before a unit of work, a tentative merge (the save in the unit),
// changes after it in the unit, and what is pending once the unit rolled back.
struct RevokeCase
{
    const char *name;
    std::function<void(KzDataSet &)> before;
    std::function<void(KzDataSet &)> inUnit;
    // Lines as describe writes them. The test also derives the expected ChangeCount from them.
    QStringList pending;
    QStringList shown;
};

// Sets the name only when one is given, so that a row without a name does not get an empty text as
// its value.
void appendRow(KzDataSet &ds, const char *id, const QString &name = QString())
{
    ds.Append();
    ds.FieldByName("Cust_ID").setAsString(QString::fromLatin1(id));
    if (!name.isEmpty())
        ds.FieldByName("Cust_Name").setAsString(name);
    ds.Post();
}

// Moves the cursor to the row first. If the ID is not found the helper returns before Delete, so
// no other row is removed by mistake.
void deleteRow(KzDataSet &ds, const char *id)
{
    ASSERT_TRUE(ds.Locate("Cust_ID", QString::fromLatin1(id)));
    ds.Delete();
}

} // namespace

// A tentative merge empties the log but keeps the originals, and the revoke works out the net
// change against them. For row B, "one" before the save and "two" after it give a single edit to
// "two", and going back to "beta" gives nothing.
TEST(KzDataSetChangeLog, ARevokedTentativeMergeLeavesEveryChangePendingAgain)
{
    // Calling an empty std::function throws, so cases without steps on one side pass this instead.
    const auto nothing = [](KzDataSet &) {};
    // clang-format off
    const RevokeCase cases[] = {
        {"edit", [](KzDataSet &ds) { setName(ds, "B", "new"); }, nothing,
         {"Unmodified B", "Modified Cust_Name=new"}, {"A", "B", "C", "D"}},
        {"insert", [](KzDataSet &ds) { appendRow(ds, "N", "n"); }, nothing, {"Inserted N"},
         {"A", "B", "C", "D", "N"}},
        {"delete", [](KzDataSet &ds) { deleteRow(ds, "C"); }, nothing, {"Deleted C"}, {"A", "B", "D"}},
        {"all three in log order",
         [](KzDataSet &ds) {
             // The order D, A, N differs from the order of the rows, so the expected lines show
             // that log order survives merge and revoke.
             deleteRow(ds, "D");
             setName(ds, "A", "a2");
             appendRow(ds, "N");
         },
         nothing, {"Deleted D", "Unmodified A", "Modified Cust_Name=a2", "Inserted N"}, {"A", "B", "C", "N"}},
        {"edited again after the save", [](KzDataSet &ds) { setName(ds, "B", "one"); },
         [](KzDataSet &ds) { setName(ds, "B", "two"); }, {"Unmodified B", "Modified Cust_Name=two"},
         {"A", "B", "C", "D"}},
        {"edited back after the save", [](KzDataSet &ds) { setName(ds, "B", "one"); },
         [](KzDataSet &ds) { setName(ds, "B", "beta"); }, {}, {"A", "B", "C", "D"}},
        {"inserted, then deleted after the save", [](KzDataSet &ds) { appendRow(ds, "N"); },
         [](KzDataSet &ds) { deleteRow(ds, "N"); }, {}, {"A", "B", "C", "D"}},
        {"edited, then deleted after the save", [](KzDataSet &ds) { setName(ds, "A", "x"); },
         [](KzDataSet &ds) { deleteRow(ds, "A"); }, {"Deleted A"}, {"B", "C", "D"}},
        {"inserted, then edited after the save", [](KzDataSet &ds) { appendRow(ds, "N", "n"); },
         [](KzDataSet &ds) { setName(ds, "N", "m"); }, {"Inserted N"}, {"A", "B", "C", "D", "N"}},
        {"a change made only after the save", nothing, [](KzDataSet &ds) { appendRow(ds, "M"); }, {"Inserted M"},
         {"A", "B", "C", "D", "M"}},
        {"saved twice in the unit",
         [](KzDataSet &ds) { setName(ds, "C", "c1"); },
         [](KzDataSet &ds) {
             deleteRow(ds, "D");
             // A second tentative merge while the first is still open; one revoke takes back both.
             // C was logged first and keeps its place before D, although it is edited again
             // afterwards.
             ds.MergeChangeLogTentatively();
             setName(ds, "C", "c2");
         },
         {"Unmodified C", "Modified Cust_Name=c2", "Deleted D"}, {"A", "B", "C"}},
    };
    // clang-format on
    for (const RevokeCase &c : cases) {
        KzDataSet ds;
        ds.setData(sampleCustomers());
        c.before(ds);
        // Read before the merge, which sets the count to zero.
        const int before = ds.ChangeCount();
        ds.MergeChangeLogTentatively();
        EXPECT_EQ(ds.ChangeCount(), 0) << c.name;
        EXPECT_TRUE(ds.Delta().isEmpty()) << c.name;
        // With nothing pending there is nothing to keep, so the case that changes rows only after
        // the save has no tentative merge here.
        EXPECT_EQ(ds.HasTentativeMerge(), before > 0) << c.name;
        c.inUnit(ds);

        ds.RevokeTentativeMerge();
        EXPECT_FALSE(ds.HasTentativeMerge()) << c.name;
        EXPECT_EQ(describe(readBack(ds.Delta())), c.pending) << c.name;
        // One changed row per delta line, an edit's pair counted once.
        const auto rows = std::count_if(c.pending.begin(), c.pending.end(),
                                        [](const QString &line) { return !line.startsWith("Modified"); });
        EXPECT_EQ(ds.ChangeCount(), int(rows)) << c.name;
        EXPECT_EQ(shownIds(ds), c.shown) << c.name;
        // Cancelled, everything is as loaded: the originals came back.
        ds.CancelUpdates();
        EXPECT_EQ(ds.data().rows, sampleCustomers().rows) << c.name;
    }
}

// Confirming lets go of the kept originals. After it, neither a revoke nor a cancel can bring back
// the old name of B, the deleted D, or a dataset without N.
TEST(KzDataSetChangeLog, AConfirmedTentativeMergeIsAMerge)
{
    KzDataSet ds;
    ds.setData(sampleCustomers());
    setName(ds, "B", "merged");
    deleteRow(ds, "D");
    appendRow(ds, "N");
    ds.MergeChangeLogTentatively();
    ds.ConfirmTentativeMerge();
    EXPECT_FALSE(ds.HasTentativeMerge());
    ds.RevokeTentativeMerge(); // nothing kept any more
    EXPECT_EQ(ds.ChangeCount(), 0);
    ds.CancelUpdates();
    EXPECT_EQ(shownIds(ds), QStringList({"A", "B", "C", "N"}));
    ASSERT_TRUE(ds.Locate("Cust_ID", "B"));
    EXPECT_EQ(ds.FieldByName("Cust_Name").AsString(), "merged");

    // A load drops what a tentative merge kept.
    setName(ds, "A", "x");
    ds.MergeChangeLogTentatively();
    ds.setData(sampleCustomers());
    EXPECT_FALSE(ds.HasTentativeMerge());
    // Must do nothing: the edit of A belongs to rows that the load has replaced, and its return
    // would show as a pending change.
    ds.RevokeTentativeMerge();
    EXPECT_EQ(ds.ChangeCount(), 0);
}

// N is inserted and B modified beforehand, so the rewrites meet a pending insert, a pending edit
// and the untouched row D.
TEST(KzDataSetChangeLog, RewriteByKeyIsALoggedChangeThatLeavesTheCursor)
{
    KzDataSet ds;
    ds.setData(sampleCustomers());
    appendRow(ds, "N", "n");
    setName(ds, "B", "typed");
    ASSERT_TRUE(ds.Locate("Cust_ID", "C"));
    int posts = 0;
    // Counts posts seen by the handler. RewriteByKey must change rows without calling it.
    ds.BeforePost = [&posts](KzDataSet &) { ++posts; };

    EXPECT_TRUE(ds.RewriteByKey("Cust_ID", "N", {{"Cust_Name", "m"}}));
    EXPECT_TRUE(ds.RewriteByKey("Cust_ID", "B", {{"Cust_Name", "beta"}})); // back to as loaded
    EXPECT_TRUE(ds.RewriteByKey("Cust_ID", "D", {{"Qty", 4}}));
    EXPECT_FALSE(ds.RewriteByKey("Cust_ID", "X", {{"Qty", 4}}));
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(ds.FieldByName("Cust_ID").AsString(), "C");
    // B has left the log because its name is as loaded again, N has kept its place, and D is added
    // at the end.
    EXPECT_EQ(describe(ds.Delta()), QStringList({"Inserted N", "Unmodified D", "Modified Qty=4"}));
    // describe shows just the key of an inserted row, so the new name is checked in the values.
    EXPECT_EQ(ds.Delta().rows[0].values[1].toString(), "m");
}
