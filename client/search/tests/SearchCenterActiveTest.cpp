// The activity tab of the search centre: the six queries appended in order
// with their labels, the range of start days and the owner, the menu's
// rules and the recordings, on both databases.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include "SearchFixture.h"
#include "client/faces/KzCommunicationServices.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGridColumn.h"
#include "common/schema/KzSchema.h"

namespace {

// Appends ten spaces to the label, as the Active_Source column carries them: a comparison with the
// bare label would fail.
QString blanks(const char *label)
{
    return QString::fromUtf8(label) + QString(10, QLatin1Char(' '));
}

} // namespace

// Seeds activities through db(), then drives the activity tab of the open window and reads the
// result from its data set. The rows are seeded by the helpers below; ids() and search() go
// through `window`, so openWindow() has to come before them. Every test runs once for each
// database road.
class SearchCenterActive : public SearchClientTest
{
protected:
    // Owner of the records that have to fall within the scope; seed() gives C9 to another user to
    // have one outside it.
    QString me() const { return QString::fromLatin1(kzSystemUserId); }

    // One activity takes two rows: Cust_Active holds time, state and owner, Cust_Active_List ties
    // it to a record. The link's key is derived from the ID, so A1 gets the link A1-L and IDs must
    // be unique within a test.
    void activity(const QString &id, const QString &recordId, int activeType, const QString &sign, const QString &start,
                  const QString &owner = QStringLiteral("admin"), int state = 0)
    {
        // Start and end get the same time, so the grid's order by latest end can be read off the
        // start times passed in.
        kzInsertRow(db(), QStringLiteral("Cust_Active"),
                    {{QStringLiteral("Cust_Active_ID"), id},
                     {QStringLiteral("Cust_Active_Name"), QStringLiteral("活动") + id},
                     {QStringLiteral("Cust_Active_Start"), start},
                     {QStringLiteral("Cust_Active_End"), start},
                     {QStringLiteral("Cust_Active_State"), state},
                     {QStringLiteral("User_Name"), owner}});
        // Cust_ID takes the ID of the party whatever its kind; Active_Type tells the kinds apart:
        // 0 for a customer, 1 for a project, 3 for a channel, 4 for a supplier. With type 1
        // Active_Sign names the project as well.
        kzInsertRow(db(), QStringLiteral("Cust_Active_List"),
                    {{QStringLiteral("Cust_Active_List_ID"), id + QStringLiteral("-L")},
                     {QStringLiteral("Cust_Active_ID"), id},
                     {QStringLiteral("Cust_ID"), recordId},
                     {QStringLiteral("Active_Sign"), sign},
                     {QStringLiteral("Active_Type"), activeType}});
    }
    // Project_Type splits the activities of type 1 over three labels: J0 (type 0) shows as 机会管理,
    // J1 (type 1) as 项目管理 and J2 (type 2) as 后期维护.
    void project(const QString &id, int type)
    {
        kzInsertRow(db(), QStringLiteral("Project"),
                    {{QStringLiteral("Project_ID"), id},
                     {QStringLiteral("Project_Type"), type},
                     {QStringLiteral("Cust_ID"), QStringLiteral("C1")}});
    }
    // One activity of each kind within the scope, on 2026-05-20 at 9:00 and
    // later in the order of the kinds; one of a foreign customer.
    void seed()
    {
        kzInsertUser(db(), kUserB, QStringLiteral("李四"), QString());
        customer(QStringLiteral("C1"), me(), 1, 0, QStringLiteral("甲客户"));
        customer(QStringLiteral("C9"), kUserB, 1, 0, QStringLiteral("外客户"));
        // Gives J0, J1 and J2, the project's number being its type.
        for (int t = 0; t < 3; ++t)
            project(QStringLiteral("J%1").arg(t), t);
        kzInsertRow(db(), QStringLiteral("Channel"),
                    {{QStringLiteral("Channel_ID"), QStringLiteral("H1")},
                     {QStringLiteral("User_ID"), me()},
                     {QStringLiteral("Channel_Name"), QStringLiteral("乙渠道")}});
        kzInsertRow(db(), QStringLiteral("Provide"),
                    {{QStringLiteral("Provide_ID"), QStringLiteral("V1")},
                     {QStringLiteral("User_ID"), me()},
                     {QStringLiteral("Provide_Name"), QStringLiteral("丙供应商")}});
        activity(QStringLiteral("A1"), QStringLiteral("C1"), 0, QString(), QStringLiteral("2026-05-20 09:00:00"));
        // The one activity with another owner text and a state other than 0: the owner search and
        // the state text both rely on A2 being alone in this.
        activity(QStringLiteral("A2"), QStringLiteral("C1"), 1, QStringLiteral("J0"),
                 QStringLiteral("2026-05-20 10:00:00"), QStringLiteral("李四"), 2);
        // A3 in the last second of 20 May and A4 in the first of 21 May lie on either side of the
        // end of a range that closes on the 20th.
        activity(QStringLiteral("A3"), QStringLiteral("C1"), 1, QStringLiteral("J1"),
                 QStringLiteral("2026-05-20 23:59:59"));
        activity(QStringLiteral("A4"), QStringLiteral("C1"), 1, QStringLiteral("J2"),
                 QStringLiteral("2026-05-21 00:00:00"));
        // Exactly 0:00, to show that the first moment of the first day belongs to the range.
        activity(QStringLiteral("A5"), QStringLiteral("H1"), 3, QString(), QStringLiteral("2026-05-19 00:00:00"));
        activity(QStringLiteral("A6"), QStringLiteral("V1"), 4, QString(), QStringLiteral("2026-05-19 12:00:00"));
        // Same time and kind as A1, so that its absence from a result can come only from the owner
        // of its customer, not from the range.
        activity(QStringLiteral("A9"), QStringLiteral("C9"), 0, QString(), QStringLiteral("2026-05-20 09:00:00"));
    }
    // The IDs listed, in the order the grid shows them (latest end first).
    QStringList ids() const { return column(window->DM()->ActiveDataSet, QStringLiteral("Cust_Active_ID")); }
    // Fills the three conditions and searches. The click runs the whole search before it returns,
    // so ids() can be read on the next line.
    void search(const QDate &from, const QDate &to, const QString &owner)
    {
        // An invalid QDate stands for an empty date box. Clearing it matters when one window runs
        // several searches: the date of the previous one would otherwise stay in force.
        from.isValid() ? window->de_ActiveFrom->setDate(from) : window->de_ActiveFrom->clearDate();
        to.isValid() ? window->de_ActiveTo->setDate(to) : window->de_ActiveTo->clearDate();
        // The text is typed rather than picked from the list, which lets a test ask for an owner
        // that does not exist. An empty text sets no condition.
        window->cb_ActiveUser->setEditText(owner);
        window->bn_ActiveSearch->click();
    }
};

TEST_P(SearchCenterActive, SixQueriesInOrderWithTheirLabelsRangeAndOwner)
{
    if (!ready)
        return;
    seed();
    TSearchCenterForm &w = openWindow();
    search(QDate(), QDate(), QString());
    // Six of the seven seeded rows, A9 being out of scope. By end time: A4 on the 21st, A3, A2 and
    // A1 on the 20th at 23:59:59, 10:00 and 9:00, then A6 and A5 on the 19th at 12:00 and 0:00.
    EXPECT_EQ(ids(), (QStringList{"A4", "A3", "A2", "A1", "A6", "A5"}));
    // first replaces, the others append, in the order of the kinds
    w.KzGrid2->clearSorting();
    // ids() reads the data set and not the grid, so the changed order shows that the grid's
    // sorting reaches the data set's rows.
    EXPECT_EQ(ids(), (QStringList{"A1", "A2", "A3", "A4", "A5", "A6"}));
    const KzDataSet &ds = w.DM()->ActiveDataSet;
    // Still in appended order, so the n-th label belongs to the n-th activity above. A2, A3 and A4
    // share one Active_Type and differ by their project alone.
    EXPECT_EQ(column(ds, QStringLiteral("Active_Source")),
              (QStringList{blanks("客户管理"), blanks("机会管理"), blanks("项目管理"), blanks("后期维护"),
                           blanks("渠道管理"), blanks("供应商管理")}));
    // One column serves all kinds of party: A1 to A4 show the customer, A5 the channel's name and
    // A6 the supplier's.
    EXPECT_EQ(column(ds, QStringLiteral("Cust_NameA")),
              (QStringList{"甲客户", "甲客户", "甲客户", "甲客户", "乙渠道", "丙供应商"}));

    // the range: from 0:00 of the first day to the end of the last day;
    // 0:00 of the next day is out
    const struct
    {
        // Worked cases: 20 to 20 May keeps A3 at 23:59:59 and drops A4 one second later; 19 to 19
        // May keeps A5 at 0:00 and A6 at 12:00.
        QDate from, to;
        // Matched against the activity's own User_Name, not the owner of the customer: 李四 finds A2
        // although C1 belongs to the logged-in user.
        QString owner;
        QStringList expected;
    } cases[] = {
        {QDate(2026, 5, 20), QDate(2026, 5, 20), QString(), {"A3", "A2", "A1"}},
        {QDate(2026, 5, 19), QDate(2026, 5, 19), QString(), {"A6", "A5"}},
        {QDate(2026, 5, 20), QDate(), QString(), {"A4", "A3", "A2", "A1", "A6", "A5"}}, // one day only: no range
        {QDate(2026, 5, 19), QDate(2026, 5, 21), QStringLiteral("李四"), {"A2"}},
        {QDate(), QDate(), QStringLiteral("无此人"), {}},
    };
    for (const auto &c : cases) {
        // The sorting was cleared above, yet the lists expected here are latest end first again: a
        // new search puts the default order back.
        search(c.from, c.to, c.owner);
        EXPECT_EQ(ids(), c.expected) << c.from.toString().toStdString() << " " << c.owner.toStdString();
    }
}

TEST_P(SearchCenterActive, MenuRulesStateTextAndRecordings)
{
    if (!ready)
        return;
    seed();
    // Comes before openWindow(), because a login frees the data modules the window works on. The
    // value 0 withdraws a right; the user stays the same, so the six activities are still in
    // scope.
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-ACT"),
                        {{QStringLiteral("rcChannel"), 0}, {QStringLiteral("rcIncoming"), 0}});
    TSearchCenterForm &w = openWindow();
    search(QDate(), QDate(), QString());
    ASSERT_EQ(ids().size(), 6);
    QAction *show = w.DM()->Action(QStringLiteral("ShowDetailByActive"));
    const KzDataSet &ds = w.DM()->ActiveDataSet;
    // value(0) gives row 0 for an ID that is not in the list, so the assertion on six rows above
    // has to hold before this is used.
    const auto rowOf = [&ds](const char *id) { return rowsWith(ds, QStringLiteral("Cust_Active_ID"), id).value(0); };
    // A5 belongs to a channel and rcChannel is withdrawn, so its details are closed; the
    // customer's, the project's and the supplier's rows depend on other rights.
    for (const auto &[id, enabled] :
         {std::pair{"A1", true}, std::pair{"A2", true}, std::pair{"A5", false}, std::pair{"A6", true}}) {
        selectRows(w.KzGrid2, {rowOf(id)});
        // The handler is called directly instead of opening the menu. It sets the items for the
        // selected row, so it has to follow selectRows().
        w.Menu_ActivePopup();
        EXPECT_EQ(show->isEnabled(), enabled) << id;
        EXPECT_FALSE(w.MenuDeleteActive->isVisible());
    }
    // without rcIncoming the recording items go
    EXPECT_FALSE(w.OutputRecFile->isVisible());
    EXPECT_FALSE(w.DeleteRecFile->isVisible());
    // state 2 shows as 忙
    const int state = w.KzGrid2->model()->columnByField(QStringLiteral("Cust_Active_State"));
    // The grid translates the stored number for display; cellText() gives the text shown, the data
    // set still holds 2.
    EXPECT_EQ(w.KzGrid2->model()->cellText(rowOf("A2"), state), QStringLiteral("忙"));
    // the show-detail of a channel row goes to the channel window by name
    KzPartnersFace::standIn().calls.clear();
    // Record numbers count from 1 and grid rows from 0. In the sorted list A5 is row 5, hence
    // record 6.
    w.DM()->ActiveDataSet.setRecNo(rowOf("A5") + 1);
    // Called on the data module itself, since the menu's action is off for a channel row under
    // these rights.
    w.DM()->ShowDetailByActive();
    EXPECT_TRUE(KzPartnersFace::standIn().calls.join(QLatin1Char(' ')).contains(QStringLiteral("乙渠道")));
    // The next login frees the data modules, so the window goes first. From here on `w`, `show`
    // and `ds` refer to destroyed objects and must not be used.
    window.reset();

    // the system group: delete shown; recordings through the communication
    // face, whose stand-in says it is not ready and changes nothing
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-ACT"));
    // The login gives an ordinary group with no right withdrawn; changing the group on the client
    // is what makes delete appear below, where G-ACT hid it.
    client->setRight_Module_ID(QString::fromLatin1(kzSystemGroupId));
    TSearchCenterForm &s = openWindow();
    search(QDate(), QDate(), QString());
    s.Menu_ActivePopup();
    EXPECT_TRUE(s.MenuDeleteActive->isVisible());
    EXPECT_TRUE(s.OutputRecFile->isVisible());
    KzCommunicationFace::standIn().calls.clear();
    // Emptied so that value(0) below is the first message these two items raise.
    messages.errors.clear();
    s.OutputRecFile->trigger();
    s.DeleteRecFile->trigger();
    // The delete passes on the table and its key field along with the command; the export passes
    // nothing more.
    EXPECT_EQ(KzCommunicationFace::standIn().calls,
              (QStringList{"OutputRecFile", "DeleteRecFile Cust_Active Cust_Active_ID"}));
    EXPECT_EQ(messages.errors.value(0), QStringLiteral("录音的导出和删除将在以后的版本中提供。"));
    EXPECT_EQ(s.DM()->ActiveDataSet.RecordCount(), 6);
}

// A picture of the tab with results (looked at by the developer).
TEST_P(SearchCenterActive, Picture)
{
    // The picture has one fixed path, so a second road would only overwrite it.
    if (!ready || GetParam() != TestRoad::LocalSqlite)
        return;
    seed();
    TSearchCenterForm &w = openWindow();
    // grab() paints what is visible, so the tab has to be in front first.
    w.KzPageControl1->setCurrentWidget(w.Tab_Active);
    search(QDate(2026, 5, 1), QDate(2026, 5, 31), QString());
    w.grab().save(QStringLiteral("/tmp/search-centre-active.png"));
}

// Runs each test above once per database; testRoadName supplies the suffix that tells the runs
// apart in the output.
INSTANTIATE_TEST_SUITE_P(Roads, SearchCenterActive, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
