// The campaign data module on both databases: the user's campaigns and the
// name rule per owner (also with two clients at once), the activity save
// over its three tables, the campaign delete, the contact assignments and
// the filters.
#include <QThread>

#include <chrono>
#include <future>
#include <thread>

#include "MarketManagerFixture.h"
#include "OtherClientHolding.h"
#include "client/core/KzLocalRoad.h"
#include "client/core/KzSerialClaim.h"
#include "common/engine/TKzRemoteObject.h"

namespace {

// Runs the campaign module's commands and compares its lists with what the tables really hold. A
// test seeds rows, gets the module from campaigns(), sets what the user would enter or answer
// through dialogName, answer and campaignCustomers, and then calls a command. Results are read
// from the recorded errors and questions, from the module's data sets and from direct counts in
// the database. A ChangeCount() of 0 is checked after refused and failed saves too, since a
// leftover edit could go out with the next save.
class MarketManagerDMTest : public MarketManagerFixture
{
};

const QString kName = QStringLiteral("Market_Active_Name");

// The user owns M1 and M2, and userA owns the third campaign. The cases run in order on the same
// rows, so an accepted one changes the ground for those after it.
TEST_P(MarketManagerDMTest, CampaignNamesAreCheckedPerOwner)
{
    // Leaves at once when the set-up skipped this road or failed, since the checks need its
    // database.
    if (IsSkipped() || HasFatalFailure())
        return;
    addMarket(QStringLiteral("M1"), QStringLiteral("春季促销"));
    addMarket(QStringLiteral("M2"), QStringLiteral("秋季展会"));
    addMarket(QStringLiteral("OTHER"), QStringLiteral("别人的活动"), KzStandardCustomers::userA);
    TMarketManagerDMForm &m = campaigns();
    QStringList names = column(m.MarketList, "Market_Active_Name");
    // Sorted so that the check does not depend on the order the rows were loaded in. 春 (U+6625)
    // sorts before 秋 (U+79CB), which puts M1's name first.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("春季促销"), QStringLiteral("秋季展会")}));

    const struct
    {
        const char *what;
        const char *editing; // empty: a new campaign
        QString name;
        // Empty when the save must succeed; otherwise the exact text the user gets.
        const char *error;
    } cases[] = {
        {"empty name", "", QString(), "市场活动名称不能为空！"},
        {"blank name", "", QStringLiteral("  "), "市场活动名称不能为空！"},
        {"another campaign of the owner", "", QStringLiteral("春季促销"), "该名称已存在！"},
        {"a rename onto another campaign", "M2", QStringLiteral("春季促销"), "该名称已存在！"},
        {"another user's name", "", QStringLiteral("别人的活动"), ""},
        {"a rename to its own name", "M1", QStringLiteral("春季促销"), ""},
        {"a rename", "M2", QStringLiteral("冬季展会"), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dialogName = c.name;
        // Counted anew for each case because an accepted new campaign raises the total for the
        // later ones, here from 3 to 4.
        const int before = rows(QStringLiteral("Market_Active"));
        if (*c.editing) {
            ASSERT_TRUE(m.MarketList.Locate(QStringLiteral("Market_Active_ID"), QString::fromLatin1(c.editing)));
            m.MarketList.Edit();
            // A rename starts with the new name already written into the row. When Market_Edit()
            // refuses it, the module has to take that change back, which the ChangeCount() check
            // below proves.
            m.MarketList.FieldByName(kName).setValue(c.name);
            m.Market_Edit();
        } else {
            m.Market_Add();
        }
        EXPECT_EQ(dialogError, QString::fromUtf8(c.error));
        EXPECT_EQ(m.MarketList.ChangeCount(), 0);
        // Of the seven cases only "another user's name" is both new and accepted, so it alone may
        // add a row.
        const bool inserted = !*c.editing && !*c.error;
        EXPECT_EQ(rows(QStringLiteral("Market_Active")), before + (inserted ? 1 : 0));
    }
    // M2 was first refused M1's name and then renamed, so only the last name may be stored.
    EXPECT_EQ(text(QStringLiteral("select Market_Active_Name from Market_Active where Market_Active_ID = 'M2'")),
              QStringLiteral("冬季展会"));
    // One is userA's seeded campaign and the other was added by the case above. The next count
    // shows that just one of them is the user's.
    EXPECT_EQ(rows(QStringLiteral("Market_Active"), QStringLiteral("Market_Active_Name = '别人的活动'")), 2);
    EXPECT_EQ(rows(QStringLiteral("Market_Active"),
                   QStringLiteral("Market_Active_Name = '别人的活动' and User_ID = '%1'").arg(me())),
              1);
}

// The other client holds the owner's name lock and stores the name; this
// client's save waits for it and then finds the name taken.
TEST_P(MarketManagerDMTest, OneNameSavedByTwoClientsAtOnceIsStoredOnce)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const QString name = QStringLiteral("同名活动");
    TMarketManagerDMForm &m = campaigns();
    // The lambda runs as the second client, which takes the lock first and inserts afterwards. Its
    // row becomes visible to this client only with the commit.
    KzOtherClientHolding other(*folder.db, [&](TKzRemoteObject &engine, KzRoad &road) {
        // The series name ends in the user's id, so the lock covers one owner's names. It has to
        // be the series the module itself locks, or the two saves would not wait for each other.
        KzSerialCalls::of(road).execSQL(QStringLiteral("DM_Client_LockSerialSeries"), {}, {}, QStringLiteral("&Series"),
                                        {QStringLiteral("'Market_Active:%1'").arg(me())});
        engine.ExecSQL(QStringLiteral("insert into Market_Active (Market_Active_ID, Market_Active_Name, User_ID) "
                                      "values ('OTHER', '%1', '%2')\ngo")
                           .arg(name, me()));
    });
    // Comes before Market_Add(), because that call holds this thread until the lock is free.
    // Placed after it, the release would never be reached.
    other.letCommit();
    dialogName = name;
    m.Market_Add();
    // Joined before the counts, so the other client has finished and its own error, if it had one,
    // is reported here.
    ASSERT_TRUE(other.join()) << other.error();
    EXPECT_EQ(dialogError, QStringLiteral("该名称已存在！"));
    // The one row is the other client's. A name check made before waiting for the lock would have
    // missed it and left two.
    EXPECT_EQ(rows(QStringLiteral("Market_Active"), QStringLiteral("Market_Active_Name = '同名活动'")), 1);
}

// A new activity is one Cust_Active row with its campaign link and its
// customer link; an edit stamps the newly named customer but keeps the
// link; done leaves the open list; a delete takes all three rows.
TEST_P(MarketManagerDMTest, AnActivityIsSavedWithBothLinksAndFollowsItsState)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addMarket(QStringLiteral("M1"), QStringLiteral("春季促销"));
    TMarketManagerDMForm &m = campaigns();
    // Picks the campaign that the new activity will be linked to, and shows its open activities
    // only.
    m.ActiveFilter(QStringLiteral("春季促销"), false);
    campaignCustomers.activity.fields = {{QStringLiteral("Cust_Name"), QStringLiteral("客户C1")},
                                         {QStringLiteral("Cust_Active_Name"), QStringLiteral("上门拜访")}};
    m.Active_Add();
    ASSERT_EQ(campaignCustomers.activity.error, QString());
    // The module makes the id itself, so it is read back from the current row and used for all
    // later checks.
    const QString id = kzFieldText(m.MarketActiveList, QStringLiteral("Cust_Active_ID"));
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_ID = '%1'").arg(id)), 1);
    EXPECT_EQ(rows(QStringLiteral("Market_Active_List"),
                   QStringLiteral("Cust_Active_ID = '%1' and Market_Active_ID = 'M1'").arg(id)),
              1);
    // The dialog supplied only the name 客户C1, so C1 in the link shows that the save found the
    // customer by name.
    EXPECT_EQ(text(QStringLiteral("select Cust_ID from Cust_Active_List where Cust_Active_ID = '%1' and "
                                  "Active_Type = 0")
                       .arg(id)),
              QStringLiteral("C1"));
    EXPECT_EQ(campaignCustomers.stamped, QStringList{QStringLiteral("C1")});
    EXPECT_EQ(m.MarketActiveList.ChangeCount(), 0);
    // The module is back in its neutral state after the save, ready for the next command.
    EXPECT_EQ(m.FMarket_ActiveState, TMarketManagerDMForm::msMarket_ActiveNull);

    // The customer's name changed: C2 stamped, the link still C1.
    campaignCustomers.activity.fields = {{QStringLiteral("Cust_Name"), QStringLiteral("客户C2")}};
    m.Active_Edit();
    // The list keeps growing through the test: C1 comes from the add and C2 from the edit.
    EXPECT_EQ(campaignCustomers.stamped, (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    EXPECT_EQ(text(QStringLiteral("select Cust_Name from Cust_Active where Cust_Active_ID = '%1'").arg(id)),
              QStringLiteral("客户C2"));
    EXPECT_EQ(text(QStringLiteral("select Cust_ID from Cust_Active_List where Cust_Active_ID = '%1'").arg(id)),
              QStringLiteral("C1"));

    m.Active_Done();
    // The list still shows open activities only, so the finished one drops out while its row stays
    // in the table. Filtering for completed ones brings it back.
    EXPECT_EQ(m.MarketActiveList.RecordCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_ID = '%1'").arg(id)), 1);
    m.ActiveFilter(QStringLiteral("春季促销"), true);
    EXPECT_EQ(column(m.MarketActiveList, "Cust_Active_ID"), QStringList{id});

    answer = false;
    m.Active_Delete();
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_ID = '%1'").arg(id)), 1);
    answer = true;
    m.Active_Delete();
    // One question for the declined delete and one for the accepted delete, so adding, editing and
    // finishing asked nothing.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(m.MarketActiveList.RecordCount(), 0);
    for (const char *table : {"Cust_Active", "Market_Active_List", "Cust_Active_List"})
        EXPECT_EQ(rows(QString::fromLatin1(table), QStringLiteral("Cust_Active_ID = '%1'").arg(id)), 0) << table;
}

// A delete whose save fails keeps the activity listed and nothing pending.
TEST_P(MarketManagerDMTest, AFailedActivityDeleteKeepsTheRow)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addMarket(QStringLiteral("M1"), QStringLiteral("春季促销"));
    addActivity(QStringLiteral("A1"), QStringLiteral("C1"), QStringLiteral("M1"));
    TMarketManagerDMForm &m = campaigns();
    m.ActiveFilter(QStringLiteral("春季促销"), false);
    // Makes the delete fail in one of the three tables. The rows still present in the other two
    // afterwards show that the delete is stored as a whole or not at all.
    failOn(QStringLiteral("Cust_Active_List"), QStringLiteral("delete"));
    EXPECT_NE(errorOf([&] { m.Active_Delete(); }), QString());
    // Taken away before the checks, so that the table works normally again whatever they find.
    dropFailure(QStringLiteral("Cust_Active_List"), QStringLiteral("delete"));
    EXPECT_EQ(column(m.MarketActiveList, "Cust_Active_ID"), QStringList{QStringLiteral("A1")});
    EXPECT_EQ(m.MarketActiveList.ChangeCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_ID = 'A1'")), 1);
    EXPECT_EQ(rows(QStringLiteral("Market_Active_List"), QStringLiteral("Cust_Active_ID = 'A1'")), 1);
}

// The campaign goes with its activities, their customer links and its
// contact assignments; other campaigns, a customer's own activity and the
// contacts themselves stay.
TEST_P(MarketManagerDMTest, DeletingACampaignLeavesNothingOfItBehind)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addMarket(QStringLiteral("M1"), QStringLiteral("春季促销"));
    addMarket(QStringLiteral("M2"), QStringLiteral("秋季展会"));
    addActivity(QStringLiteral("A1"), QStringLiteral("C1"), QStringLiteral("M1"));
    // A2 is a completed activity, which the open list would not show. The campaign delete has to
    // take it all the same.
    addActivity(QStringLiteral("A2"), QStringLiteral("C2"), QStringLiteral("M1"), true);
    addActivity(QStringLiteral("B1"), QStringLiteral("C1"), QStringLiteral("M2"));
    // Belongs to no campaign, so it must survive although it shares customer C1 with A1.
    addActivity(QStringLiteral("OWN"), QStringLiteral("C1"));
    addContact(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("王经理"));
    assignContact(QStringLiteral("M1"), QStringLiteral("K1"));
    assignContact(QStringLiteral("M2"), QStringLiteral("K1"));
    TMarketManagerDMForm &m = campaigns();
    // Market_Delete() works on the current row, so M1 is made current first.
    ASSERT_TRUE(m.MarketList.Locate(QStringLiteral("Market_Active_ID"), QStringLiteral("M1")));

    answer = false;
    m.Market_Delete();
    EXPECT_EQ(rows(QStringLiteral("Market_Active")), 2);
    // One link each for A1, A2, B1 and OWN: the declined delete touched nothing.
    EXPECT_EQ(rows(QStringLiteral("Cust_Active_List")), 4);

    answer = true;
    m.Market_Delete();
    EXPECT_EQ(asked,
              (QStringList{QStringLiteral("确实要删除该市场活动吗？"), QStringLiteral("确实要删除该市场活动吗？")}));
    EXPECT_EQ(column(m.MarketList, "Market_Active_ID"), QStringList{QStringLiteral("M2")});
    EXPECT_EQ(m.MarketList.ChangeCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("Market_Active"), QStringLiteral("Market_Active_ID = 'M1'")), 0);
    EXPECT_EQ(rows(QStringLiteral("Market_Active_List"), QStringLiteral("Market_Active_ID = 'M1'")), 0);
    EXPECT_EQ(rows(QStringLiteral("Market_Active_Contact"), QStringLiteral("Market_Active_ID = 'M1'")), 0);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_ID in ('A1', 'A2')")), 0);
    // No customer link is left pointing at a deleted activity.
    EXPECT_EQ(rows(QStringLiteral("Cust_Active_List"),
                   QStringLiteral("Cust_Active_ID not in (select Cust_Active_ID from Cust_Active)")),
              0);
    // B1 and OWN keep one link each, so the delete went by activity and not by customer C1.
    EXPECT_EQ(rows(QStringLiteral("Cust_Active_List"), QStringLiteral("Cust_Active_ID in ('B1', 'OWN')")), 2);
    EXPECT_EQ(rows(QStringLiteral("Cust_Active"), QStringLiteral("Cust_Active_ID in ('B1', 'OWN')")), 2);
    EXPECT_EQ(rows(QStringLiteral("Market_Active_List"), QStringLiteral("Market_Active_ID = 'M2'")), 1);
    EXPECT_EQ(rows(QStringLiteral("Market_Active_Contact"), QStringLiteral("Market_Active_ID = 'M2'")), 1);
    EXPECT_EQ(rows(QStringLiteral("Contact"), QStringLiteral("Contact_ID = 'K1'")), 1);
}

// K1 starts out assigned to M2, which shows that the duplicate rule counts within one campaign
// only. K2 is assigned nowhere and never picked, so it would stand out in the lists if too much
// were loaded.
TEST_P(MarketManagerDMTest, ContactsAreAssignedOnceAndUnassignedWithoutBeingDeleted)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addMarket(QStringLiteral("M1"), QStringLiteral("春季促销"));
    addMarket(QStringLiteral("M2"), QStringLiteral("秋季展会"));
    addContact(QStringLiteral("K1"), QStringLiteral("C1"), QStringLiteral("王经理"));
    addContact(QStringLiteral("K2"), QStringLiteral("C2"), QStringLiteral("李主任"));
    assignContact(QStringLiteral("M2"), QStringLiteral("K1"));
    TMarketManagerDMForm &m = campaigns();
    m.ContactFilter(QStringLiteral("春季促销"));
    // A campaign without contacts gives an open, empty list and not a closed one, so the first
    // contact can be added to it.
    ASSERT_TRUE(m.MarketContactList.Active());
    EXPECT_EQ(m.MarketContactList.RecordCount(), 0);

    // The picker cancelled: nothing added, nothing said.
    EXPECT_EQ(errorOf([&] { m.Contact_Add(); }), QString());
    EXPECT_EQ(m.MarketContactList.RecordCount(), 0);
    EXPECT_EQ(m.MarketContactList.ChangeCount(), 0);

    // Assigned elsewhere does not count: K1 joins this campaign too.
    campaignCustomers.contactID = QStringLiteral("K1");
    campaignCustomers.contactName = QStringLiteral("王经理");
    campaignCustomers.contactCust = QStringLiteral("C1");
    m.Contact_Add();
    EXPECT_EQ(column(m.MarketContactList, "Contact_ID"), QStringList{QStringLiteral("K1")});
    // The whole contact as stored, not only what the picker wrote.
    EXPECT_EQ(kzFieldText(m.MarketContactList, QStringLiteral("Contact_Mobile")), QStringLiteral("139K1"));
    EXPECT_EQ(m.MarketContactList.ChangeCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("Market_Active_Contact"), QStringLiteral("Market_Active_ID = 'M1'")), 1);

    // The same contact is picked again. The refusal comes as an error from the call, and the list,
    // the pending changes and the table must all stay as they were.
    EXPECT_EQ(errorOf([&] { m.Contact_Add(); }), QStringLiteral("该联系人已经存在！"));
    EXPECT_EQ(column(m.MarketContactList, "Contact_ID"), QStringList{QStringLiteral("K1")});
    EXPECT_EQ(m.MarketContactList.ChangeCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("Market_Active_Contact"), QStringLiteral("Market_Active_ID = 'M1'")), 1);

    // Cancelling again with a contact listed adds nothing either.
    campaignCustomers.contactID.clear();
    // Only the id was cleared, while the name and customer of K1 are still set, so the empty id
    // alone means cancelled. Taking the listed K1 for the picked contact would give the duplicate
    // error here.
    EXPECT_EQ(errorOf([&] { m.Contact_Add(); }), QString());
    EXPECT_EQ(m.MarketContactList.RecordCount(), 1);

    // Removes the assignment of the current contact to M1 only; its assignment to M2 and the
    // contact's own row stay.
    m.Contact_Delete();
    EXPECT_EQ(m.MarketContactList.RecordCount(), 0);
    EXPECT_EQ(rows(QStringLiteral("Market_Active_Contact"), QStringLiteral("Market_Active_ID = 'M1'")), 0);
    EXPECT_EQ(rows(QStringLiteral("Market_Active_Contact"), QStringLiteral("Market_Active_ID = 'M2'")), 1);
    EXPECT_EQ(rows(QStringLiteral("Contact"), QStringLiteral("Contact_ID = 'K1'")), 1);
}

// The cases run in order on one module, since the last two expect the list that the third one left
// behind.
TEST_P(MarketManagerDMTest, FiltersLoadTheNamedCampaignOnly)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    addMarket(QStringLiteral("M1"), QStringLiteral("春季促销"));
    addMarket(QStringLiteral("M2"), QStringLiteral("秋季展会"));
    addMarket(QStringLiteral("OTHER"), QStringLiteral("别人的活动"), KzStandardCustomers::userA);
    addActivity(QStringLiteral("A1"), QStringLiteral("C1"), QStringLiteral("M1"));
    addActivity(QStringLiteral("A2"), QStringLiteral("C2"), QStringLiteral("M1"), true);
    addActivity(QStringLiteral("B1"), QStringLiteral("C1"), QStringLiteral("M2"));
    // An activity in the other user's campaign: if the filter accepted that campaign's name, X1
    // would appear in place of B1.
    addActivity(QStringLiteral("X1"), QStringLiteral("C1"), QStringLiteral("OTHER"));
    TMarketManagerDMForm &m = campaigns();
    const struct
    {
        QString name;
        bool completed;
        QStringList ids;
    } cases[] = {
        {QStringLiteral("春季促销"), false, {QStringLiteral("A1")}},
        {QStringLiteral("春季促销"), true, {QStringLiteral("A2")}},
        {QStringLiteral("秋季展会"), false, {QStringLiteral("B1")}},
        // Not a campaign of the user: the list keeps what it showed.
        {QStringLiteral("别人的活动"), false, {QStringLiteral("B1")}},
        {QStringLiteral("春季"), false, {QStringLiteral("B1")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // 春季 is only the beginning of 春季促销, so the case that passes it shows that the name has to
        // match in full.
        m.ActiveFilter(c.name, c.completed);
        EXPECT_EQ(column(m.MarketActiveList, "Cust_Active_ID"), c.ids);
    }
    // The refused names did not move the campaign list either; it stays on M2, the last campaign
    // that matched.
    EXPECT_EQ(kzFieldText(m.MarketList, QStringLiteral("Market_Active_ID")), QStringLiteral("M2"));
    // The all-lowercase name still finds the list, and comparing addresses shows that it is the
    // module's own data set.
    EXPECT_EQ(m.FindDataSet(QStringLiteral("marketactivelist")), &m.MarketActiveList);
}

// Both databases run the same tests, so locking, failed saves and deletes have to behave alike on
// each.
INSTANTIATE_TEST_SUITE_P(Roads, MarketManagerDMTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
