/*
 * Checks how a dataset's filter decides which rows are shown, when rows leave the view, and when
 * the filter text is read. The tests load the sample rows, switch on a filter and compare the
 * shown keys, cursor, events and change count after posts and unlogged changes. Rows that leave
 * the view stay in the dataset, which the tests confirm by switching the filter off again.
 */
#include <QStringList>
#include <gtest/gtest.h>

#include "DataSetFixture.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetObserver.h"
#include "common/types/KzError.h"

namespace {

void recordPostAndScroll(KzDataSet &ds, QStringList &log)
{
    ds.BeforePost = [&log](KzDataSet &) { log.append("BeforePost"); };
    ds.AfterPost = [&log](KzDataSet &) { log.append("AfterPost"); };
    ds.BeforeScroll = [&log](KzDataSet &) { log.append("BeforeScroll"); };
    // Adds the key of the current row, so the log also shows where the cursor stood when the event
    // fired.
    ds.AfterScroll = [&log](KzDataSet &d) { log.append("AfterScroll:" + d.FieldByName("Cust_ID").AsString()); };
}

// Collects the positions reported for rows that leave the view and ignores the other notifications
// it overrides.
struct RemovedRows : KzDataSetObserver
{
    QList<int> removed;
    void dataSetChanged() override {}
    void rowRemoved(int row) override { removed.append(row); }
    void dataSetDestroyed() override {}
};

// Sets the text before switching on, so it is read once, against the fields already loaded. The
// text is taken as UTF-8 because one filter contains Chinese characters.
KzDataSet &filtered(KzDataSet &ds, const char *filter)
{
    ds.setData(sampleCustomers());
    ds.setFilter(QString::fromUtf8(filter));
    ds.setFiltered(true);
    return ds;
}

} // namespace

TEST(KzDataSetFilter, APostedRowThatNoLongerMatchesLeavesAtOnce)
{
    struct Case
    {
        const char *what;
        // One-based position in the filtered view, where B is 1 and D is 2.
        int recNo;
        const char *newName;
        QStringList shown;
        const char *current;
    };
    const Case cases[] = {
        {"first of two", 1, "gamma", {"D"}, "D"},
        {"last of two", 2, "gamma", {"B"}, "B"},
        {"still matching", 1, "beta", {"B", "D"}, "B"},
    };
    for (const Case &c : cases) {
        KzDataSet ds;
        filtered(ds, "Cust_Name='beta'");
        RemovedRows observer;
        // Attached after filtering, so the rows the filter itself hides are not collected.
        ds.addObserver(&observer);
        // Moves before the recorder is attached, which keeps this scroll out of the log.
        ds.setRecNo(c.recNo);
        QStringList log;
        recordPostAndScroll(ds, log);
        ds.Edit();
        ds.FieldByName("Cust_Name").setAsString(QString::fromLatin1(c.newName));
        ds.Post();
        EXPECT_EQ(shownIds(ds), c.shown) << c.what;
        EXPECT_EQ(ds.FieldByName("Cust_ID").AsString(), QString::fromLatin1(c.current)) << c.what;
        EXPECT_EQ(ds.RecNo(), c.shown.indexOf(QString::fromLatin1(c.current)) + 1) << c.what;
        // The view starts with B and D, so a single remaining row means the edited one left.
        const bool left = c.shown.size() == 1;
        // A departure raises AfterScroll alone, after AfterPost and without BeforeScroll: when B
        // leaves, the log ends with AfterScroll:D.
        EXPECT_EQ(log.join(u','),
                  left ? QStringLiteral("BeforePost,AfterPost,AfterScroll:") + c.current
                       : QStringLiteral("BeforePost,AfterPost"))
            << c.what;
        // Observers get zero-based rows while RecNo counts from one, so record 2 is reported as
        // row 1.
        EXPECT_EQ(observer.removed, left ? QList<int>{c.recNo - 1} : QList<int>{}) << c.what;
        // The case that still matches writes the name the row already had, so its post leaves no
        // pending change.
        EXPECT_EQ(ds.ChangeCount(), left ? 1 : 0) << c.what;
        ds.setFiltered(false);
        EXPECT_EQ(ds.RecordCount(), 4) << c.what; // the row is still there, changed
        // The observer is destroyed before the dataset, so it has to be detached here.
        ds.removeObserver(&observer);
    }
}

TEST(KzDataSetFilter, NewAndMirroredRowsLeaveWhenTheyDoNotMatch)
{
    KzDataSet ds;
    filtered(ds, "Cust_Name='beta'");
    // A new row is shown while it is typed, and leaves when posted.
    ds.Append();
    // Only the key is set. The name stays null and does not equal 'beta', so the row is bound to
    // leave when posted.
    ds.FieldByName("Cust_ID").setAsString("N");
    EXPECT_EQ(shownIds(ds), QStringList({"B", "D", "N"}));
    ds.Post();
    EXPECT_EQ(shownIds(ds), QStringList({"B", "D"}));
    EXPECT_EQ(ds.FieldByName("Cust_ID").AsString(), "D");
    // The hidden row still counts as a pending insert.
    EXPECT_EQ(ds.ChangeCount(), 1);

    // A mirrored change leaves the same way, without events.
    ds.First();
    QStringList log;
    recordPostAndScroll(ds, log);
    // Acts on the current row, B, and leaves D as the only row shown.
    ds.ModifyUnlogged({{"Cust_Name", "other"}});
    EXPECT_EQ(shownIds(ds), QStringList({"D"}));
    EXPECT_TRUE(log.isEmpty());

    // The last shown row leaving empties the view.
    ds.Edit();
    ds.FieldByName("Cust_Name").Clear();
    ds.Post();
    EXPECT_TRUE(ds.IsEmpty());
    // Zero stands for no current row, as record numbers start at one.
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.Eof());
    ds.setFiltered(false);
    EXPECT_EQ(shownIds(ds), QStringList({"A", "B", "C", "D", "N"}));
}

TEST(KzDataSetFilter, ATrailingStarMatchesTextsThatBeginWithTheRest)
{
    struct Case
    {
        const char *filter;
        QStringList ids;
    };
    // The text before the star is a prefix: 'be*' finds the two rows named beta, and so does
    // 'beta*', since nothing need follow. A lone star has an empty prefix and matches any text,
    // and <> turns the result around.
    const Case cases[] = {
        {"Cust_Name='be*'", {"B", "D"}},
        {"Cust_Name='Be*'", {}}, // case-sensitive, as "=" is
        {"Cust_Name='beta*'", {"B", "D"}},
        {"Cust_Name='甲*'", {"A"}},
        {"Cust_Name<>'be*'", {"A", "C"}},
        {"Cust_Name='*'", {"A", "B", "C", "D"}},
        {"Cust_Name='b*a'", {}}, // a star inside is a character
        {"Cust_ID='A*' or Cust_Name='G*'", {"A", "C"}},
        {"Amount='12*'", {"A"}}, // other types compare their text
        {"RegTime='2010-08-2*'", {"A", "C", "D"}},
    };
    for (const Case &c : cases) {
        KzDataSet ds;
        filtered(ds, c.filter);
        EXPECT_EQ(shownIds(ds), c.ids) << c.filter;
    }
    // A null begins with nothing.
    KzDataSet ds;
    ds.setData(sampleCustomers());
    ds.Edit();
    // Clears the name of A, the current row after loading. Even the empty prefix of '*' must not
    // match a null, so A is missing below.
    ds.FieldByName("Cust_Name").Clear();
    ds.Post();
    ds.setFilter("Cust_Name='*'");
    ds.setFiltered(true);
    EXPECT_EQ(shownIds(ds), QStringList({"B", "C", "D"}));
}

TEST(KzDataSetFilter, TheTextIsReadOnlyWhileFilteringIsOn)
{
    KzDataSet ds;
    ds.setData(sampleCustomers());
    // Set while off: kept, not read.
    for (const char *text : {"Nope='x'", "Cust_Name='x", "Cust_Name"})
        EXPECT_NO_THROW(ds.setFilter(QString::fromLatin1(text))) << text;
    // The last of the three texts is kept as it was given, although it is no complete condition.
    EXPECT_EQ(ds.Filter(), "Cust_Name");
    ds.setData(sampleCustomers()); // a reload does not read it either
    EXPECT_EQ(ds.RecordCount(), 4);

    // Switching on reads it: a bad text is reported and filtering stays off.
    EXPECT_THROW(ds.setFiltered(true), KzError);
    // The failed switch must leave no half-active filter: filtering is off and all four rows
    // remain.
    EXPECT_FALSE(ds.Filtered());
    EXPECT_EQ(ds.RecordCount(), 4);

    // While on, a bad text is refused and the good one stays.
    ds.setFilter("Cust_Name='beta'");
    ds.setFiltered(true);
    // In turn: an unclosed quote, an unknown field, a missing comparison, an unknown operator and
    // an unclosed parenthesis.
    for (const char *bad : {"Cust_Name='x", "Nope='x'", "Cust_Name", "Cust_Name='a' xor Cust_ID='b'", "(Cust_ID='A'"})
        EXPECT_THROW(ds.setFilter(QString::fromLatin1(bad)), KzError) << bad;
    EXPECT_EQ(ds.Filter(), "Cust_Name='beta'");
    EXPECT_EQ(shownIds(ds), QStringList({"B", "D"}));

    // A filter on fields that come with the data, set before the data.
    KzDataSet later;
    later.setFilter("Cust_Name='beta'");
    // Must not fail although Cust_Name is not known yet. The filter takes effect when the data
    // brings the field.
    later.setFiltered(true);
    later.setData(sampleCustomers());
    EXPECT_EQ(shownIds(later), QStringList({"B", "D"}));
}
