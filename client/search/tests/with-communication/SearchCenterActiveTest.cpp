// The activity tab of the search centre: the six queries appended in order
// with their labels, the range of start days and the owner, the menu's
// rules and the recordings, on both databases.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ModalDialogs.h"
#include "client/communication/CommunicationServices.h"
#include "client/faces/KzCommunicationServices.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/search/SearchCommandNames.h"
#include "client/search/tests/SearchFixture.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGridColumn.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/schema/KzSchema.h"

namespace {

// The labels in Active_Source carry ten trailing blanks, and the comparison is exact, so the
// expected texts need them too.
QString blanks(const char *label)
{
    return QString::fromUtf8(label) + QString(10, QLatin1Char(' '));
}

} // namespace

// Supplies one activity of each kind and a search driven through the tab's own controls. Tests
// call seed() first, then openWindow() from the base class, then search(); ids() reads the
// window's data set and so needs an open window.
class SearchCenterActive : public SearchClientTest
{
protected:
    QString me() const { return QString::fromLatin1(kzSystemUserId); }

    // Writes the activity and one link row, whose ID is the activity's with "-L" added. The link
    // keeps the party in Cust_ID even for a channel or supplier, and Active_Type tells which it
    // is. Start and end are equal, so sorting by the latest end also sorts by start.
    void activity(const QString &id, const QString &recordId, int activeType, const QString &sign, const QString &start,
                  const QString &owner = QStringLiteral("admin"), int state = 0)
    {
        kzInsertRow(db(), QStringLiteral("Cust_Active"),
                    {{QStringLiteral("Cust_Active_ID"), id},
                     {QStringLiteral("Cust_Active_Name"), QStringLiteral("活动") + id},
                     {QStringLiteral("Cust_Active_Start"), start},
                     {QStringLiteral("Cust_Active_End"), start},
                     {QStringLiteral("Cust_Active_State"), state},
                     {QStringLiteral("User_Name"), owner}});
        kzInsertRow(db(), QStringLiteral("Cust_Active_List"),
                    {{QStringLiteral("Cust_Active_List_ID"), id + QStringLiteral("-L")},
                     {QStringLiteral("Cust_Active_ID"), id},
                     {QStringLiteral("Cust_ID"), recordId},
                     {QStringLiteral("Active_Sign"), sign},
                     {QStringLiteral("Active_Type"), activeType}});
    }
    // Projects of type 0, 1 and 2 give an activity of type 1 its kind; Active_Sign on the link
    // holds the project's ID.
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
        // C9 belongs to 李四 and is outside the user's scope, so A9, linked to it below, is stored
        // but must not be listed.
        customer(QStringLiteral("C9"), kUserB, 1, 0, QStringLiteral("外客户"));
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
        // A2 alone has another owner and a state other than 0; the owner search and the check of
        // the state text rest on it.
        activity(QStringLiteral("A2"), QStringLiteral("C1"), 1, QStringLiteral("J0"),
                 QStringLiteral("2026-05-20 10:00:00"), QStringLiteral("李四"), 2);
        // A3 and A4 lie one second apart on either side of midnight, to test the end of the range.
        activity(QStringLiteral("A3"), QStringLiteral("C1"), 1, QStringLiteral("J1"),
                 QStringLiteral("2026-05-20 23:59:59"));
        activity(QStringLiteral("A4"), QStringLiteral("C1"), 1, QStringLiteral("J2"),
                 QStringLiteral("2026-05-21 00:00:00"));
        activity(QStringLiteral("A5"), QStringLiteral("H1"), 3, QString(), QStringLiteral("2026-05-19 00:00:00"));
        activity(QStringLiteral("A6"), QStringLiteral("V1"), 4, QString(), QStringLiteral("2026-05-19 12:00:00"));
        activity(QStringLiteral("A9"), QStringLiteral("C9"), 0, QString(), QStringLiteral("2026-05-20 09:00:00"));
    }
    // The IDs listed, in the order the grid shows them (latest end first).
    QStringList ids() const { return column(window->DM()->ActiveDataSet, QStringLiteral("Cust_Active_ID")); }
    // An invalid date clears its edit and the owner is set each time, so nothing is left over from
    // the search before. The owner is typed as text, which allows a name that is not in the list.
    void search(const QDate &from, const QDate &to, const QString &owner)
    {
        from.isValid() ? window->de_ActiveFrom->setDate(from) : window->de_ActiveFrom->clearDate();
        to.isValid() ? window->de_ActiveTo->setDate(to) : window->de_ActiveTo->clearDate();
        window->cb_ActiveUser->setEditText(owner);
        window->bn_ActiveSearch->click();
    }
};

TEST_P(SearchCenterActive, SixQueriesInOrderWithTheirLabelsRangeAndOwner)
{
    seed();
    TSearchCenterForm &w = openWindow();
    search(QDate(), QDate(), QString());
    // Latest end first: A4 at 0:00 on the 21st, then A3, A2 and A1 on the 20th, then A6 at 12:00
    // and A5 at 0:00 on the 19th.
    EXPECT_EQ(ids(), (QStringList{"A4", "A3", "A2", "A1", "A6", "A5"}));
    // first replaces, the others append, in the order of the kinds
    w.KzGrid2->clearSorting();
    EXPECT_EQ(ids(), (QStringList{"A1", "A2", "A3", "A4", "A5", "A6"}));
    const KzDataSet &ds = w.DM()->ActiveDataSet;
    EXPECT_EQ(column(ds, QStringLiteral("Active_Source")),
              (QStringList{blanks("客户管理"), blanks("机会管理"), blanks("项目管理"), blanks("后期维护"),
                           blanks("渠道管理"), blanks("供应商管理")}));
    // Cust_NameA holds the name of whichever party the row is for, so the channel and the supplier
    // appear in the same column as customers.
    EXPECT_EQ(column(ds, QStringLiteral("Cust_NameA")),
              (QStringList{"甲客户", "甲客户", "甲客户", "甲客户", "乙渠道", "丙供应商"}));

    // the range: from 0:00 of the first day to the end of the last day;
    // 0:00 of the next day is out
    const struct
    {
        QDate from, to;
        QString owner;
        QStringList expected;
    } cases[] = {
        {QDate(2026, 5, 20), QDate(2026, 5, 20), QString(), {"A3", "A2", "A1"}},
        {QDate(2026, 5, 19), QDate(2026, 5, 19), QString(), {"A6", "A5"}},
        {QDate(2026, 5, 20), QDate(), QString(), {"A4", "A3", "A2", "A1", "A6", "A5"}}, // one day only: no range
        {QDate(2026, 5, 19), QDate(2026, 5, 21), QStringLiteral("李四"), {"A2"}},
        {QDate(), QDate(), QStringLiteral("无此人"), {}},
    };
    // One window serves all the cases. For 20 May alone, A3 at 23:59:59 is in and A4 at 0:00 on
    // the 21st is out.
    for (const auto &c : cases) {
        search(c.from, c.to, c.owner);
        EXPECT_EQ(ids(), c.expected) << c.from.toString().toStdString() << " " << c.owner.toStdString();
    }
}

TEST_P(SearchCenterActive, MenuRulesStateTextAndRecordings)
{
    seed();
    // The 0 takes the right away. The login comes before the window, so that the window works with
    // the reduced rights.
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-ACT"),
                        {{QStringLiteral("rcChannel"), 0}, {QStringLiteral("rcIncoming"), 0}});
    TSearchCenterForm &w = openWindow();
    search(QDate(), QDate(), QString());
    // Losing rcChannel does not take the channel's activity out of the list; A5 stays and only its
    // menu item is affected.
    ASSERT_EQ(ids().size(), 6);
    QAction *show = w.DM()->Action(QLatin1String(KzSearchCommand::ShowDetailByActive));
    const KzDataSet &ds = w.DM()->ActiveDataSet;
    // Gives the first row with this ID. It also gives 0 when there is none, so the ID has to be
    // one of those listed.
    const auto rowOf = [&ds](const char *id) { return rowsWith(ds, QStringLiteral("Cust_Active_ID"), id).value(0); };
    for (const auto &[id, enabled] :
         {std::pair{"A1", true}, std::pair{"A2", true}, std::pair{"A5", false}, std::pair{"A6", true}}) {
        // The row is selected first, since the popup handler sets the items according to it. Only
        // A5, the channel's activity, has show-detail disabled; the supplier's A6 keeps it.
        selectRows(w.KzGrid2, {rowOf(id)});
        w.Menu_ActivePopup();
        EXPECT_EQ(show->isEnabled(), enabled) << id;
        EXPECT_FALSE(w.MenuDeleteActive->isVisible());
    }
    // without rcIncoming the recording items go
    EXPECT_FALSE(w.OutputRecFile->isVisible());
    EXPECT_FALSE(w.DeleteRecFile->isVisible());
    // state 2 shows as 忙
    const int state = w.KzGrid2->model()->columnByField(QStringLiteral("Cust_Active_State"));
    EXPECT_EQ(w.KzGrid2->model()->cellText(rowOf("A2"), state), QStringLiteral("忙"));
    // the show-detail of a channel row goes to the channel window by name
    KzPartnersFace::standIn().calls.clear();
    // setRecNo counts from 1, whereas rowOf gives a row counted from 0.
    w.DM()->ActiveDataSet.setRecNo(rowOf("A5") + 1);
    // The menu item is disabled for this row, but the method is called directly, so only the way
    // to the channel window is tested.
    w.DM()->ShowDetailByActive();
    EXPECT_TRUE(KzPartnersFace::standIn().calls.join(QLatin1Char(' ')).contains(QStringLiteral("乙渠道")));
    // The limited group's window is closed before the recording module is installed and the rights
    // change; a new one is opened for the system group.
    window.reset();

    // the system group: delete shown; the recordings of the listed activities
    // are exported and deleted by the communication module
    KzCommunicationServices recordings;
    KzCommunicationFace::install(&recordings);
    // The installed pointer refers to the local recordings object. This helper is declared after
    // it and so destroyed before it, taking the pointer back even when an ASSERT leaves the test
    // early.
    struct Uninstall
    {
        ~Uninstall() { KzCommunicationFace::install(nullptr); }
    } uninstall;
    kzInsertRow(db(), QStringLiteral("Shorthand_Record"),
                {{QStringLiteral("Shorthand_Record_ID"), QStringLiteral("R1")},
                 {QStringLiteral("Shorthand_Record_Body"), QByteArray("RIFF-a-recording")}});
    // Links the recording to A2 alone, so of the six listed activities exactly one has something
    // to export.
    db().exec(QStringLiteral("update Cust_Active set Shorthand_Record_ID='R1' where Cust_Active_ID='A2'"));
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-ACT"));
    // The group's login is kept, but its ID is replaced by the system group's; that is what brings
    // up the delete item.
    client->setRight_Module_ID(QString::fromLatin1(kzSystemGroupId));
    TSearchCenterForm &s = openWindow();
    search(QDate(), QDate(), QString());
    s.Menu_ActivePopup();
    EXPECT_TRUE(s.MenuDeleteActive->isVisible());
    EXPECT_TRUE(s.OutputRecFile->isVisible());
    messages.errors.clear();
    // Exported into the folder the user picks: the one recording.
    QTemporaryDir folder;
    // Must be set up before trigger(), which does not return until the folder dialog closes.
    // accept is protected in QFileDialog, so it is called by name.
    auto pick = whenModalShows<QFileDialog>([&](QFileDialog *dialog) {
        dialog->setDirectory(folder.path());
        QMetaObject::invokeMethod(dialog, "accept");
    });
    s.OutputRecFile->trigger();
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    // Ends the test when nothing was exported, because first() needs a list that is not empty.
    ASSERT_EQ(files.size(), 1) << messages.errors.join(u'|').toStdString();
    QFile wave(QDir(folder.path()).filePath(files.first()));
    ASSERT_TRUE(wave.open(QIODevice::ReadOnly));
    EXPECT_EQ(wave.readAll(), QByteArray("RIFF-a-recording"));
    // Deleted after the question: the recording and the activity's link to it.
    messages.answer = KzClientMessages::Yes;
    s.DeleteRecFile->trigger();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Shorthand_Record")), 0);
    // The link is cleared as well as the recording itself; otherwise A2 would point to a record
    // that is gone.
    EXPECT_TRUE(
        db().value(QStringLiteral("select Shorthand_Record_ID from Cust_Active where Cust_Active_ID='A2'")).isNull());
    // Only the recording is deleted; all six activities are still listed.
    EXPECT_EQ(s.DM()->ActiveDataSet.RecordCount(), 6);
}

// Deleting activities: only the system group deletes; with batch deletes
// every selected activity goes, else the focused one; an activity listed
// twice (linked to two parties) goes whole, its rows and links together.
TEST_P(SearchCenterActive, DeleteTakesTheSelectedActivitiesWithTheirLinksOnlyForTheSystemGroup)
{
    struct Case
    {
        const char *name;
        bool system;
        bool batch;
        // The activities that must be gone afterwards. An empty list also means that no question
        // may be asked.
        QStringList gone;
    };
    const Case cases[] = {
        {"a limited group", false, true, {}},
        {"the system group, one at a time", true, false, {"A3"}},
        {"the system group, all selected", true, true, {"A1", "A3"}},
    };
    // The table name is put into the text, since it cannot be bound as a value. The ID is bound,
    // with the placeholder that p(1) gives for the database in use.
    const auto count = [&](const char *table, const QString &id) {
        return db().count(
            QStringLiteral("select count(*) from %1 where Cust_Active_ID=%2").arg(QLatin1String(table), db().p(1)),
            {id});
    };
    const QStringList all{"A1", "A2", "A3", "A4", "A5", "A6", "A9"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The three cases share one database and seed() uses fixed IDs, so its rows go first,
        // including the user it adds; otherwise the second round would insert them twice.
        db().exec(QStringLiteral("delete from Cust_Active_List"));
        db().exec(QStringLiteral("delete from Cust_Active"));
        db().exec(QStringLiteral("delete from Contact"));
        db().exec(QStringLiteral("delete from Customers"));
        db().exec(QStringLiteral("delete from Project"));
        db().exec(QStringLiteral("delete from Channel"));
        db().exec(QStringLiteral("delete from Provide"));
        db().exec(QStringLiteral("delete from Users where User_ID=%1").arg(db().p(1)), {kUserB});
        seed();
        // A1 also belongs to a second customer of the user: listed twice.
        customer(QStringLiteral("C2"), me(), 1, 0, QStringLiteral("丁客户"));
        // The second link makes A1 appear in two rows, one for C1 and one for C2, while there is
        // still one activity.
        kzInsertRow(db(), QStringLiteral("Cust_Active_List"),
                    {{QStringLiteral("Cust_Active_List_ID"), QStringLiteral("A1-L2")},
                     {QStringLiteral("Cust_Active_ID"), QStringLiteral("A1")},
                     {QStringLiteral("Cust_ID"), QStringLiteral("C2")},
                     {QStringLiteral("Active_Type"), 0}});
        if (c.system) {
            kzLoginLimitedGroup(db(), *client, QStringLiteral("G-ACT"));
            client->setRight_Module_ID(QString::fromLatin1(kzSystemGroupId));
        } else {
            // This case has batch deletion switched on, which shows that the option does not stand
            // in for the system group's right.
            kzLoginLimitedGroup(db(), *client, QStringLiteral("G-ACT"), {{QStringLiteral("rcChannel"), 0}});
        }
        client->SystemOptions()->CanBatchDeleteCustomerInfo = c.batch;
        TSearchCenterForm &w = openWindow();
        search(QDate(), QDate(), QString());
        const KzDataSet &ds = w.DM()->ActiveDataSet;
        const QList<int> a1 = rowsWith(ds, QStringLiteral("Cust_Active_ID"), QStringLiteral("A1"));
        // Makes sure A1 is listed twice before one of its rows is picked; without that the check
        // for a whole deletion would prove nothing.
        ASSERT_EQ(a1.size(), 2);
        // A3 focused, one row of A1 selected with it.
        selectRows(w.KzGrid2, {rowsWith(ds, QStringLiteral("Cust_Active_ID"), QStringLiteral("A3")).value(0), a1[0]});
        w.Menu_ActivePopup();
        EXPECT_EQ(w.MenuDeleteActive->isVisible(), c.system);
        messages.answer = KzClientMessages::Yes;
        messages.questions.clear();
        // Called directly even where the menu item is hidden, so the limited group has to be
        // refused by DeleteActive itself.
        w.DM()->DeleteActive();
        // The question comes exactly when something is to be deleted; the limited group is not
        // asked at all.
        EXPECT_EQ(messages.questions.isEmpty(), c.gone.isEmpty());
        for (const QString &id : all) {
            const bool gone = c.gone.contains(id);
            EXPECT_EQ(count("Cust_Active", id), gone ? 0 : 1) << id.toStdString();
            // An activity that stays keeps its links: two for A1, one for the others. With A1
            // deleted both go, though only one of its rows was selected.
            EXPECT_EQ(count("Cust_Active_List", id), gone ? 0 : id == QLatin1String("A1") ? 2 : 1) << id.toStdString();
            // ds refers to the window's own data set, so this sees the list after the deletion. A9
            // is absent from it in each case, because it was never in scope, yet it must still be
            // in the tables.
            EXPECT_EQ(rowsWith(ds, QStringLiteral("Cust_Active_ID"), id).isEmpty(), gone || id == QLatin1String("A9"))
                << id.toStdString();
        }
        // Closed here so that the next case can empty the tables and change the rights with no
        // window open on them.
        window.reset();
    }
}

// A picture of the tab with results (looked at by the developer).
TEST_P(SearchCenterActive, Picture)
{
    // One picture is enough, so the PostgreSQL run returns at once and counts as passed.
    if (!ready || GetParam() != TestRoad::LocalSqlite)
        return;
    seed();
    TSearchCenterForm &w = openWindow();
    w.KzPageControl1->setCurrentWidget(w.Tab_Active);
    // The whole of May, so the seeded activities of the 19th to the 21st all fall within the
    // range.
    search(QDate(2026, 5, 1), QDate(2026, 5, 31), QString());
    kzGrabWidget(&w, QStringLiteral("search-centre-active"));
    // The kind of an activity is shown in its row.
    const int source = w.KzGrid2->model()->columnByField(QStringLiteral("Active_Source"));
    const int a1 = rowsWith(w.DM()->ActiveDataSet, QStringLiteral("Cust_Active_ID"), QStringLiteral("A1")).value(0);
    // trimmed() removes the ten blanks that follow the label.
    EXPECT_EQ(w.KzGrid2->model()->cellText(a1, source).trimmed(), QStringLiteral("客户管理"));
}

// Runs each test of the suite on SQLite and on PostgreSQL, and testRoadName names the runs.
INSTANTIATE_TEST_SUITE_P(Roads, SearchCenterActive, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
