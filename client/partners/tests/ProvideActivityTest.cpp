// A supplier's activities: a new one stored with its link and the supplier's
// last contact in one unit (or none of them), the checks before it is
// stored, cancel, done and delete with the call recording.
#include "PartnersFixture.h"

namespace {

// Posts activities through the data module's ActiveDataSet, then counts rows by SQL, so the
// expectations hold for the tables as well as for the data set in memory. The suite's preparation
// lists supplier S-1 and loads its open activities; add depends on that, because it appends to the
// data set loaded there. The three counters cover the three effects of one post: the activity, its
// link row and the supplier's last contact. Every test starts with all three at zero.
class ProvideActivityTest : public PartnersFixture
{
protected:
    void prepareSuite() override
    {
        addProvide(QStringLiteral("S-1"), me(), QStringLiteral("供应商一"));
        dm()->GetProvideList(1, {}, {});
        dm()->LoadTab(ptsActive, QStringLiteral("S-1"));
    }

    // A new activity as the editor leaves it: the subject and times typed,
    // then posted. The message, or empty when stored.
    QString add(const QString &subject, const QVariant &start = QVariant(), const QVariant &end = QVariant(),
                bool setTimes = false)
    {
        KzDataSet &list = dm()->ActiveDataSet;
        list.Append();
        list.FieldByName(QStringLiteral("Cust_Active_Name")).setValue(subject);
        // Tells times left as Append set them from times written on purpose. With it true, an
        // invalid QVariant is written as well, which is how the "no end" case clears the end.
        if (setTimes) {
            list.FieldByName(QStringLiteral("Cust_Active_Start")).setValue(start);
            list.FieldByName(QStringLiteral("Cust_Active_End")).setValue(end);
        }
        const QString error = errorOf([&] { list.Post(); });
        // A refused post can leave the row in edit state. Cancelling drops it, so the next add
        // starts with no half-entered row.
        if (kzEditing(list))
            list.Cancel();
        return error;
    }
    qint64 activities() { return count(QStringLiteral("select count(*) from Cust_Active")); }
    qint64 links() { return count(QStringLiteral("select count(*) from Cust_Active_List where Cust_ID='S-1'")); }
    qint64 stampedToday()
    {
        // Midnight is the lower bound, so a contact at any hour of today counts and one at 23:59
        // yesterday does not. A null last contact fails the comparison and gives 0.
        return count(QStringLiteral("select count(*) from Provide where Provide_ID='S-1' and Provide_LastTime >= %1")
                         .arg(db().p(1)),
                     {QDateTime(today(), QTime(0, 0))});
    }
};

TEST_P(ProvideActivityTest, ANewActivityIsStoredWithItsLinkAndTheLastContact)
{
    EXPECT_EQ(add(QStringLiteral("电话回访")), QString());
    EXPECT_EQ(activities(), 1);
    EXPECT_EQ(links(), 1);
    EXPECT_EQ(stampedToday(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active where Provide_Name='供应商一' and "
                                   "Cust_Active_Done=0")),
              1);
    // A change still pending here would be sent again by a later save, although its row is already
    // stored.
    EXPECT_EQ(dm()->ActiveDataSet.ChangeCount(), 0);
    EXPECT_EQ(dm()->Active_ListDataSet.ChangeCount(), 0);
}

TEST_P(ProvideActivityTest, ARefusedActivityStoresNothingOfTheThree)
{
    // The failing write is the update of the supplier, not the insert of the activity. An activity
    // or link row found below would therefore have been committed apart from the last contact.
    failOn(QStringLiteral("Provide"), QStringLiteral("update"));
    const QString error = add(QStringLiteral("电话回访"));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains(QStringLiteral("forced failure"))) << error.toStdString();
    EXPECT_EQ(activities(), 0);
    EXPECT_EQ(links(), 0);
    EXPECT_EQ(stampedToday(), 0);
    EXPECT_EQ(dm()->ActiveDataSet.ChangeCount(), 0);
    EXPECT_EQ(dm()->Active_ListDataSet.ChangeCount(), 0);
}

TEST_P(ProvideActivityTest, ChecksBeforeAnActivityIsStored)
{
    // One instant serves all cases: an end of 08:59 against a start of 09:00 is refused, while
    // 09:00 against 09:00 passes.
    const QDateTime t(today(), QTime(9, 0));
    const struct
    {
        const char *what;
        QString subject;
        QVariant start, end;
        QString message;
    } cases[] = {
        {"no subject", QStringLiteral("  "), t, t, QStringLiteral("主题不能为空！")},
        {"the end before the start", QStringLiteral("a"), t, t.addSecs(-60),
         QStringLiteral("开始时间不能晚于结束时间!")},
        {"start equal to end", QStringLiteral("b"), t, t, QString()},
        {"no end", QStringLiteral("c"), t, QVariant(), QString()},
    };
    // Rows pile up over the cases, so the total is a running one: 0 after the two refusals, 1
    // after the equal times, 2 after the missing end.
    qint64 stored = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(add(c.subject, c.start, c.end, true), c.message);
        if (c.message.isEmpty())
            ++stored;
        EXPECT_EQ(activities(), stored);
        EXPECT_EQ(links(), stored);
    }
}

TEST_P(ProvideActivityTest, CancelDoneAndDelete)
{
    // Cancelled: nothing stored, no link pending, the last contact as it was.
    dm()->ActiveDataSet.Append();
    dm()->ActiveDataSet.Cancel();
    EXPECT_EQ(dm()->Active_ListDataSet.ChangeCount(), 0);
    EXPECT_EQ(stampedToday(), 0);

    ASSERT_EQ(add(QStringLiteral("待办")), QString());
    dm()->ActiveDone();
    // A finished activity leaves the open list, but its row stays in the table with the done flag
    // set.
    EXPECT_TRUE(dm()->ActiveDataSet.IsEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active where Cust_Active_Done<>0")), 1);

    // A past activity with its call recording.
    db().exec(QStringLiteral("update Cust_Active set Shorthand_Record_ID='R-1'"));
    kzInsertRow(db(), QStringLiteral("Shorthand_Record"),
                {{QStringLiteral("Shorthand_Record_ID"), QStringLiteral("R-1")}});
    // Loaded only after the update above, so the row read here already carries R-1, the key that
    // leads the delete to the recording.
    dm()->LoadTab(ptsActived, QStringLiteral("S-1"));
    ASSERT_EQ(dm()->ActivedDataSet.RecordCount(), 1);
    dm()->DeleteActived();
    EXPECT_EQ(activities(), 0);
    EXPECT_EQ(links(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Shorthand_Record")), 0);
    EXPECT_TRUE(dm()->ActivedDataSet.IsEmpty());
}

KZ_PARTNERS_ROADS(ProvideActivityTest);

} // namespace
