// Sharing records with users on a local SQLite file and on the throwaway
// PostgreSQL: the dialog's lists and move buttons, the save of one record
// (exactly the users on the right) and of several (only missing pairs
// added), the three kinds, the unique pair, and the customer window's
// ShareCustomer command with its right and ownership check.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include "ShareTestSupport.h"
#include "client/core/KzDataSource.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/ShareCustomer.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

class ShareCustomerTest : public ShareTestBase
{
protected:
    // "record:user" pairs of the customer share table, sorted.
    QStringList customerShares()
    {
        // Read without a filter, so rows of records the dialog was not opened for are compared
        // too, and a save that touched them would show.
        KzDataSet rows;
        rows.setData(access->GetData(QStringLiteral("ShareCustomerDMForm_GetCustomerUserList"), {}, {}));
        QStringList pairs;
        for (rows.First(); !rows.Eof(); rows.Next())
            pairs << rows.FieldByName(QStringLiteral("Cust_ID")).AsString() + u':'
                    + rows.FieldByName(QStringLiteral("User_ID")).AsString();
        // The query promises no row order here, so sorting makes the comparison stable.
        pairs.sort();
        return pairs;
    }
    // Walks the form's own dataset and leaves its cursor at the end; a test that relies on the
    // current row must move it again.
    static QStringList targetNames(TShareCustomerForm &form)
    {
        QStringList names;
        KzDataSet &rows = form.DM->TargetDataSet;
        for (rows.First(); !rows.Eof(); rows.Next())
            names << rows.FieldByName(QStringLiteral("User_Name")).AsString();
        // QString sorts by code unit and not by pinyin: 张 (5F20) comes before 李 (674E) and 王
        // (738B). The expected lists follow that order.
        names.sort();
        return names;
    }
    // Selects the rows of these users in a grid of users.
    static void selectUsers(TKzGrid *grid, const QStringList &userIds)
    {
        // The selection below only adds rows, so without this the rows of an earlier call would
        // stay selected and be moved as well.
        grid->view()->clearSelection();
        KzDataSet *rows = grid->dataSet();
        const KzDataPacket packet = rows->data();
        const int id = packet.fieldIndex(QStringLiteral("User_ID"));
        for (int r = 0; r < packet.rows.size(); ++r)
            if (userIds.contains(packet.rows.at(r).at(id).toString())) {
                // A row's place in the dataset need not be its place in the grid, so the view row
                // is searched by the data row behind it. An id the dataset doesn't hold selects
                // nothing and raises no error.
                for (int v = 0; v < grid->model()->rowCount(); ++v)
                    if (grid->model()->dataRowOf(v) == r)
                        grid->view()->selectionModel()->select(grid->model()->index(v, 0),
                                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
    }
};

TEST_P(ShareCustomerTest, OneRecordOpensWithItsUsersAndSavesExactlyTheRightHandList)
{
    share(QStringLiteral("Cust_User_List"), QStringLiteral("Cust_User_List_ID"), QStringLiteral("Cust_ID"),
          QStringLiteral("C1"), kA);
    share(QStringLiteral("Cust_User_List"), QStringLiteral("Cust_User_List_ID"), QStringLiteral("Cust_ID"),
          QStringLiteral("C1"), kB);
    // A second record shared with the same user: taking U-B off C1 must not take it off C2.
    share(QStringLiteral("Cust_User_List"), QStringLiteral("Cust_User_List_ID"), QStringLiteral("Cust_ID"),
          QStringLiteral("C2"), kB);
    const qint64 keptKey = count(QStringLiteral("select count(*) from Cust_User_List where Cust_ID='C1' and "
                                                "User_ID='U-A'"));
    ASSERT_EQ(keptKey, 1);

    TShareCustomerForm *form = CreateForm<TShareCustomerForm>();
    form->Prepare(stCustomer, {QStringLiteral("C1")});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("共享信息"));
    const qint64 users = count(QStringLiteral("select count(*) from Users"));
    // The left list holds all users, those already on the right included, so adding has to deal
    // with a user who is there already.
    EXPECT_EQ(form->DM->SourceDataSet.RecordCount(), users);
    EXPECT_EQ(targetNames(*form), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));

    // The right list goes from U-A, U-B to U-A, and then, with U-C added and U-A skipped, to U-A,
    // U-C.
    selectUsers(form->TargetGrid, {kB});
    form->RemoveButton->click();
    selectUsers(form->SourceGrid, {kC, kA}); // 张三 is there already: skipped
    form->AddButton->click();
    EXPECT_EQ(targetNames(*form), (QStringList{QStringLiteral("张三"), QStringLiteral("王五")}));
    // The window is shown only to be grabbed as a picture; the button clicks work on a hidden form
    // too.
    form->show();
    QApplication::processEvents();
    kzGrabWidget(form, QStringLiteral("ShareCustomerForm"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("共享信息"));
    form->Button1->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    delete form;

    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    // The save of one record both deletes and inserts: C1 loses U-B, gains U-C and keeps U-A,
    // while C2 stays as it was.
    EXPECT_EQ(customerShares(),
              (QStringList{QStringLiteral("C1:U-A"), QStringLiteral("C1:U-C"), QStringLiteral("C2:U-B")}));
}

TEST_P(ShareCustomerTest, SeveralRecordsAddOnlyMissingPairsAndSharingAgainAddsNothing)
{
    share(QStringLiteral("Cust_User_List"), QStringLiteral("Cust_User_List_ID"), QStringLiteral("Cust_ID"),
          QStringLiteral("C1"), kA);
    share(QStringLiteral("Cust_User_List"), QStringLiteral("Cust_User_List_ID"), QStringLiteral("Cust_ID"),
          QStringLiteral("C3"), kC); // another user's share stays

    // The first round writes the missing pairs; the second makes the same choice over the stored
    // result and must neither add a row nor run into the unique pair.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TShareCustomerForm *form = CreateForm<TShareCustomerForm>();
        // A repeated id and an empty one count once / not at all.
        form->Prepare(
            stCustomer,
            {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C1"), QString(), QStringLiteral("C3")});
        // Ids keep the order of their first appearance, so five given ids become three.
        EXPECT_EQ(form->DM->ShareList(),
                  (QStringList{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")}));
        EXPECT_TRUE(form->DM->TargetDataSet.IsEmpty()); // nobody chosen for several records
        selectUsers(form->SourceGrid, {kA, kB});
        form->AddButton->click();
        form->Button1->click();
        delete form;
    }
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    // Three records with two users make six pairs. C1:U-A was there, so five are added to the two
    // stored rows, which gives seven. C3:U-C survives although U-C was never on the right: for
    // several records the save only adds.
    EXPECT_EQ(customerShares(),
              (QStringList{QStringLiteral("C1:U-A"), QStringLiteral("C1:U-B"), QStringLiteral("C2:U-A"),
                           QStringLiteral("C2:U-B"), QStringLiteral("C3:U-A"), QStringLiteral("C3:U-B"),
                           QStringLiteral("C3:U-C")}));
}

TEST_P(ShareCustomerTest, AllUsersTwiceListsEveryUserOnceAndAllOffEmptiesTheList)
{
    TShareCustomerForm *form = CreateForm<TShareCustomerForm>();
    form->Prepare(stCustomer, {QStringLiteral("C2")});
    const qint64 all = count(QStringLiteral("select count(*) from Users"));
    form->AddAllButton->click();
    form->AddAllButton->click();
    EXPECT_EQ(form->DM->TargetDataSet.RecordCount(), all);
    const QStringList users = form->DM->TargetUserIDs();
    // The set drops repeated ids, so its size equals the number of users only if nobody is listed
    // twice and nobody is left out.
    EXPECT_EQ(QSet<QString>(users.begin(), users.end()).size(), all);
    form->RemoveAllButton->click();
    EXPECT_TRUE(form->DM->TargetDataSet.IsEmpty());
    // Filling the list again after emptying it checks that users removed and added back before the
    // save are still written.
    form->AddAllButton->click();
    form->Button1->click();
    delete form;
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_User_List where Cust_ID='C2'")), all);
}

TEST_P(ShareCustomerTest, CancelWritesNothingAndTheNextOpeningReloads)
{
    TShareCustomerForm *form = CreateForm<TShareCustomerForm>();
    form->Prepare(stCustomer, {QStringLiteral("C1")});
    form->AddAllButton->click();
    form->Button2->click();
    EXPECT_EQ(form->result(), QDialog::Rejected);
    delete form;
    // C1 had no shares to begin with, so a single row in the table would mean Cancel had saved
    // something.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_User_List")), 0);

    form = CreateForm<TShareCustomerForm>();
    form->Prepare(stCustomer, {QStringLiteral("C1")});
    // The second form must show what is stored, which is nobody, and none of the users added
    // before Cancel.
    EXPECT_TRUE(form->DM->TargetDataSet.IsEmpty());
    delete form;
}

TEST_P(ShareCustomerTest, EachKindWritesItsOwnTable)
{
    exec(QStringLiteral("insert into Channel (Channel_ID, User_ID) values ('CH1', 'U-A')"));
    exec(QStringLiteral("insert into Provide (Provide_ID, User_ID) values ('PR1', 'U-A')"));
    const struct
    {
        TShareType kind;
        const char *record;
        const char *table;
        const char *field;
    } cases[] = {
        {stCustomer, "C1", "Cust_User_List", "Cust_ID"},
        {stChannel, "CH1", "Channel_UserList", "Channel_ID"},
        {stProvide, "PR1", "Provide_UserList", "Provide_ID"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        // Each kind is saved twice: once for a single record, where the list is stored exactly,
        // and once together with X, where only missing pairs are added.
        for (const QStringList &records : {QStringList{QString::fromLatin1(c.record)},
                                           QStringList{QString::fromLatin1(c.record), QStringLiteral("X")}}) {
            TShareCustomerForm *form = CreateForm<TShareCustomerForm>();
            form->Prepare(c.kind, records);
            EXPECT_EQ(form->DM->Share_Table(), QString::fromLatin1(c.table));
            selectUsers(form->SourceGrid, {kB});
            form->AddButton->click();
            form->Button1->click();
            delete form;
        }
        // Table and column names can't be bound as values, so they are put into the text; the
        // record id is passed as a parameter.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where %2=%3 and User_ID='U-B'")
                            .arg(QString::fromLatin1(c.table), QString::fromLatin1(c.field), p(1)),
                        {QString::fromLatin1(c.record)}),
                  1);
        // The first save stores the record with U-B. The second finds that pair and adds only X
        // with U-B, which makes two rows.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(c.table))), 2);
    }
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
}

TEST_P(ShareCustomerTest, TheDatabaseRefusesASecondRowForTheSamePair)
{
    const struct
    {
        const char *table;
        const char *key;
        const char *field;
    } tables[] = {
        {"Cust_User_List", "Cust_User_List_ID", "Cust_ID"},
        {"Channel_UserList", "Channel_UserList_ID", "Channel_ID"},
        {"Provide_UserList", "Provide_UserList_ID", "Provide_ID"},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.table);
        const QString table = QString::fromLatin1(t.table);
        share(table, QString::fromLatin1(t.key), QString::fromLatin1(t.field), QStringLiteral("R1"), kA);
        // The same record and user again has to fail in the database itself, since this insert
        // doesn't go through the dialog and its own check for existing pairs.
        EXPECT_ANY_THROW(
            share(table, QString::fromLatin1(t.key), QString::fromLatin1(t.field), QStringLiteral("R1"), kA));
        // The same record with another user is accepted, so the rule covers the pair and not the
        // record alone. The count of 2 also shows that the refused insert left no row.
        share(table, QString::fromLatin1(t.key), QString::fromLatin1(t.field), QStringLiteral("R1"), kB);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(table)), 2);
    }
}

TEST_P(ShareCustomerTest, IdsWithQuotesAndAThousandRecordsAreSharedAsData)
{
    QStringList ids;
    // Gives K-0000 to K-0999, padded with zeros to four digits; the two ids with quotes added
    // below make 1002.
    for (int i = 0; i < 1000; ++i)
        ids << QStringLiteral("K-%1").arg(i, 4, 10, QLatin1Char('0'));
    ids << QStringLiteral("O'Brien") << QStringLiteral("x') or ('1'='1");
    // One id with a quote is shared beforehand, so the search for existing pairs must match it
    // too, or the save would try to insert the pair a second time.
    share(QStringLiteral("Cust_User_List"), QStringLiteral("Cust_User_List_ID"), QStringLiteral("Cust_ID"),
          QStringLiteral("O'Brien"), kA);

    TShareCustomerForm *form = CreateForm<TShareCustomerForm>();
    form->Prepare(stCustomer, ids);
    selectUsers(form->SourceGrid, {kA});
    form->AddButton->click();
    form->Button1->click();
    delete form;
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'\n').toStdString();
    // 1001 rows are added to the one already stored. A lost id or a doubled pair would change the
    // number.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_User_List where User_ID='U-A'")), 1002);
    // The id is looked up as a bound value, so the one row found holds its text character for
    // character.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_User_List where Cust_ID=%1").arg(p(1)),
                    {QStringLiteral("x') or ('1'='1")}),
              1);
}

// The customer window's command: with the right, on one's own customer only.
class ShareCommandTest : public ShareTestBase
{
protected:
    // Runs the command; a share dialog that opens is answered with OK after
    // adding 王五. Returns whether a dialog opened.
    bool runShareCommand(TCustomerManagerDMForm &dm, int *afterShare)
    {
        // Lives only as long as this call: when it goes, the connections made with it and a timer
        // that hasn't fired go too, so runs don't affect each other.
        QObject context;
        // The first callback, which rebuilds the tree after the groups editor, has nothing to do
        // here; the second counts completed shares.
        kzConnectCustomerShareCommands(
            dm, &context, [] {}, [afterShare] { ++*afterShare; });
        bool opened = false;
        // Queued first because the trigger blocks while the dialog is open. If the command is
        // refused, no dialog appears and the flag stays false.
        QTimer::singleShot(0, &context, [&opened] {
            auto *form = qobject_cast<TShareCustomerForm *>(QApplication::activeModalWidget());
            if (!form)
                return;
            opened = true;
            // Adds the user through the data module and not through the grids, whose move buttons
            // have tests of their own.
            form->DM->AddTargetUser(QStringLiteral("U-C"), QStringLiteral("王五"));
            form->Button1->click();
        });
        dm.Action(QLatin1String(KzCustomerCommand::ShareCustomer))->trigger();
        return opened;
    }
};

TEST_P(ShareCommandTest, SharesOnlyOwnCustomersWithTheRight)
{
    // rcShareCustomers is class 150; 16 is the System bit.
    plainGroup(QStringLiteral("G-SHARE"), {{QStringLiteral("150"), 16}});
    // This group has an entry for the same class but no bit set, so it is the bit that must decide
    // and not the mere presence of an entry.
    plainGroup(QStringLiteral("G-NOSHARE"), {{QStringLiteral("150"), 0}});
    const struct
    {
        const char *group;
        const char *user;
        const char *customer;
        bool opens;
    } cases[] = {
        {"G-SHARE", "U-A", "C1", true},    // own customer, with the right
        {"G-SHARE", "U-A", "C3", false},   // someone else's customer
        {"G-NOSHARE", "U-A", "C2", false}, // own customer, without the right
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + c.customer);
        messages.errors.clear();
        client->setRight_Module_ID(QString::fromLatin1(c.group));
        client->setUser_ID(QString::fromLatin1(c.user));
        // The first case stores a share; without this the row would be counted again in the cases
        // after it.
        exec(QStringLiteral("delete from Cust_User_List"));
        TCustomerManagerDMForm dm;
        // The current customer as a search list shows it, others' included.
        dm.CustomerDataSet.setData(access->GetData(QStringLiteral("CustomerAssign_GetCustomerList"), {}, {},
                                                   QStringLiteral("&Cust_ID"),
                                                   {QStringLiteral("'%1'").arg(QString::fromLatin1(c.customer))}));
        int after = 0;
        EXPECT_EQ(runShareCommand(dm, &after), c.opens);
        EXPECT_EQ(after, c.opens ? 1 : 0);
        // One customer shared with one user gives one row; a refused command must leave the table
        // empty.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_User_List")), c.opens ? 1 : 0);
        // Both refusals, for a missing right and for someone else's customer, give the same
        // message.
        EXPECT_EQ(messages.errors, c.opens ? QStringList() : QStringList{QStringLiteral("你没有使用该功能的权限！")});
    }
}

// Sharing one's customer with oneself is refused by name; the dialog stays
// open so the owner can be taken off the list, and nothing is written.
TEST_P(ShareCommandTest, TheOwnerOnTheListIsRefused)
{
    plainGroup(QStringLiteral("G-SHARE"), {{QStringLiteral("150"), 16}});
    client->setRight_Module_ID(QStringLiteral("G-SHARE"));
    client->setUser_ID(kA);
    TCustomerManagerDMForm dm;
    dm.CustomerDataSet.setData(access->GetData(QStringLiteral("CustomerAssign_GetCustomerList"), {}, {},
                                               QStringLiteral("&Cust_ID"), {QStringLiteral("'C1'")}));
    QObject context;
    kzConnectCustomerShareCommands(
        dm, &context, [] {}, [] {});
    bool stayedOpen = false;
    QTimer::singleShot(0, &context, [&] {
        auto *form = qobject_cast<TShareCustomerForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        // U-C alone would be a valid choice. Together with the owner the whole save is refused, so
        // U-C isn't written either.
        form->DM->AddTargetUser(kC, QStringLiteral("王五"));
        form->DM->AddTargetUser(kA, QStringLiteral("张三"));
        form->Button1->click();
        // Read straight after OK and before Cancel, as this is the only moment that tells a
        // refused save from an accepted one.
        stayedOpen = form->isVisible();
        // The dialog has to be closed here, or the trigger below would never return from its modal
        // loop.
        form->Button2->click();
    });
    dm.Action(QLatin1String(KzCustomerCommand::ShareCustomer))->trigger();
    // Also fails when no share dialog opened at all, because the flag then keeps its initial
    // false.
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(messages.errors,
              QStringList{QStringLiteral("客户本来就属于“张三”，不能再共享给“张三”，请从右边的列表中去掉！")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_User_List")), 0);
}

// Each suite needs an instantiation of its own, even though both share the same base class.
KZ_SHARE_ROADS(ShareCustomerTest)
KZ_SHARE_ROADS(ShareCommandTest)

} // namespace
