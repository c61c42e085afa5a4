// The customer data module on a local SQLite file and on the throwaway
// PostgreSQL: its registry entry and first list, the default tree entries,
// the list loader putting things back when a fetch fails, and the group
// values under the customer tree.
#include <QAction>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

#include "ClientTestSupport.h"
#include "CustomerClientTest.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/CustomerTreeNode.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/widgets/KzProgressPopup.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// Counts the searching pop-ups instead of showing them.
class CountingCustomerDM : public TCustomerManagerDMForm
{
public:
    // Counts calls that reach the override below. A virtual call made while the base constructor
    // runs resolves to the base class, so the count covers the lists loaded after construction.
    int hints = 0;

protected:
    // The caller gets a plain QObject to own in place of the pop-up, so the loader's handling of a
    // non-null hint still runs, but no window appears during the test.
    std::unique_ptr<QObject> ShowSearchHint() override
    {
        ++hints;
        return std::make_unique<QObject>();
    }
};

// Shows the real pop-up and keeps what it showed.
class GrabbingCustomerDM : public TCustomerManagerDMForm
{
public:
    // One entry for each real pop-up that was made. A hint of another type adds nothing, so
    // comparing this list with a single text also checks that the hint was a KzProgressPopup.
    QStringList texts;

protected:
    // Lets the module build its real pop-up, then inspects it before ownership passes to the
    // caller. Text, visibility and picture have to be taken here, because the pop-up is gone once
    // the caller drops the returned pointer.
    std::unique_ptr<QObject> ShowSearchHint() override
    {
        std::unique_ptr<QObject> hint = TCustomerManagerDMForm::ShowSearchHint();
        auto *popup = qobject_cast<KzProgressPopup *>(hint.get());
        if (popup) {
            texts << popup->text();
            EXPECT_TRUE(popup->isVisible());
            kzGrabWidget(popup, QStringLiteral("CustomerManagerDM_SearchHint"));
        }
        return hint;
    }
};

class CustomerManagerDMTest : public CustomerClientTest
{
protected:
    void SetUp() override
    {
        // Without a successful login nothing is inserted, so the tests find no customers of their
        // own.
        if (!logInAsSystemUser())
            return;

        exec(QStringLiteral("insert into Users (User_ID, User_Name) values ('U-STRANGER', '赵六')"));
        // Each row tests one condition of today's list, with 31 March 2024 as today. C-DUE matches
        // on owner and day, C-LATER belongs to the same user but is due on 1 April, and C-STRANGER
        // is due on the right day but belongs to another user.
        customer(QStringLiteral("C-DUE"), QString(kzSystemUserId), QStringLiteral("今天联系"),
                 QDateTime(QDate(2024, 3, 31), QTime(15, 0)));
        customer(QStringLiteral("C-LATER"), QString(kzSystemUserId), QStringLiteral("明天联系"),
                 QDateTime(QDate(2024, 4, 1), QTime(9, 0)));
        customer(QStringLiteral("C-STRANGER"), QStringLiteral("U-STRANGER"), QStringLiteral("别人的"),
                 QDateTime(QDate(2024, 3, 31), QTime(9, 0)));
    }
    void TearDown() override
    {
        // The client is built on a pointer to the data access form, so it has to go first; the
        // other order would leave it holding a dead pointer while it is destroyed.
        client.reset();
        access.reset();
    }

    TestMainDb &db() { return *folder.db; }
    // Gives the text that stands for the n-th bound value in the SQL of the database under test.
    // Statements splice it in with arg and pass the values separately, which lets the same test
    // run on SQLite and PostgreSQL.
    QString p(int n) { return db().p(n); }
    void exec(const QString &sql, const QVariantList &binds = {}) { db().exec(sql, binds); }
    // The order of the bind list has to match p(1) to p(4): ID, owner, name, next contact time.
    // Columns not named here keep whatever the table gives them.
    void customer(const QString &id, const QString &owner, const QString &name, const QDateTime &next)
    {
        exec(
            QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name, Cust_NextTime) values (%1, %2, %3, %4)")
                .arg(p(1), p(2), p(3), p(4)),
            {id, owner, name, next});
    }
    // Adds one value to the named list. The key is a new GUID on each call, so a field name can be
    // given several values, as the customer type is further down.
    void lookup(const QString &fieldName, const QString &value)
    {
        exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue) values (%1, %2, %3)")
                 .arg(p(1), p(2), p(3)),
             {NewGUIDText(), fieldName, value});
    }
    // Counts the stored rows that hold the tree's default entries. The tests read it before and
    // after building a module to see whether the constructor wrote anything.
    qint64 groupRows()
    {
        return db().count(QStringLiteral("select count(*) from Lookup where FieldName='Customer_GroupInfo'"));
    }

    // Collects the IDs the dataset currently shows, so an active filter narrows the result. The
    // walk leaves the cursor at the end and can run scroll handlers, so a test that counts scrolls
    // has to reset its counter afterwards. Sorting makes the comparison independent of the query's
    // row order.
    static QStringList ids(KzDataSet &ds)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next())
            out << ds.FieldByName(QStringLiteral("Cust_ID")).AsString();
        out.sort();
        return out;
    }
};

TEST_P(CustomerManagerDMTest, OneRegisteredInstanceLoadsTodaysContactsAndTheCalendarModule)
{
    TCustomerManagerDMForm *dm = TCustomerManagerDMForm::Instance();
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(TCustomerManagerDMForm::Instance(), dm);
    // The registry finds the module by a name in lower case, and it has to be the very object that
    // Instance returned, not a second one.
    EXPECT_EQ(client->GetDataModule(QStringLiteral("customermanagerdmform")), dm);
    EXPECT_NE(client->GetDataModule(QString::fromLatin1(KzSchedulerServices::DataModuleName)), nullptr);

    // Due today at 15:00 is today's; tomorrow's and a stranger's are not.
    EXPECT_EQ(ids(dm->CustomerDataSet), QStringList{QStringLiteral("C-DUE")});
    EXPECT_EQ(dm->CustomerDataSource->DataSet(), &dm->CustomerDataSet);
    EXPECT_FALSE(dm->CanGetDetail);
    EXPECT_FALSE(dm->FSyncActive);
    EXPECT_EQ(dm->FCustomerState, csCustomerNull);
    EXPECT_EQ(dm->CustomerTimer->interval(), 300);
    // The first list starts the delayed detail loading; nothing loads
    // before the window allows it.
    EXPECT_TRUE(dm->CustomerTimer->isActive());
    EXPECT_FALSE(dm->DetailTimer->isActive());
    ASSERT_NE(dm->Action(QLatin1String(KzCustomerCommand::ToSaleback)), nullptr);
    EXPECT_EQ(dm->Action(QLatin1String(KzCustomerCommand::ConvertSale))->property("category").toString(),
              QStringLiteral("Quote"));
    EXPECT_EQ(dm->Action(QStringLiteral("NoSuchCommand")), nullptr);

    // A new login frees the module with the others.
    QPointer<TCustomerManagerDMForm> old(dm);
    // Changing the right group destroys the registered modules, so dm dangles from here on. The
    // QPointer turns null when its object dies and is the one thing that may still be looked at.
    client->setRight_Module_ID(QStringLiteral("ANOTHER-GROUP"));
    EXPECT_TRUE(old.isNull());
}

TEST_P(CustomerManagerDMTest, DefaultTreeEntriesAreWrittenOnceAndEditsKept)
{
    ASSERT_EQ(groupRows(), 0);
    auto first = std::make_unique<TCustomerManagerDMForm>();
    ASSERT_EQ(groupRows(), 3);
    // Each entry has the form name=field, as in CustomerForm_Department=Department. Checking the
    // size together with the first and last entries catches a lost line as well as a changed
    // order.
    EXPECT_EQ(first->MyGroupList->size(), 17);
    EXPECT_EQ(first->MyGroupList->first(), QStringLiteral("CustomerForm_Department=Department"));
    EXPECT_EQ(first->MyGroupList->last(), QStringLiteral("CustomerForm_Cust_Select6=Cust_Select6"));
    EXPECT_EQ(first->MyQueryList->first(),
              QStringLiteral("CustomerManagerForm_MyQueryAll=CustomerManagerForm_MyQueryAll"));
    EXPECT_EQ(first->SystemQueryList->last(),
              QStringLiteral("CustomerManagerForm_SystemYearWithoutContact="
                             "CustomerManagerForm_SystemYearWithoutContact"));
    // Pairs each stored FieldValue with the list in memory it was written from. The pointers
    // belong to the first module, so the table is usable only until that module is reset.
    const struct
    {
        const char *value;
        const QStringList *lines;
    } rows[] = {
        {"MyGroup", first->MyGroupList.get()},
        {"MyQuery", first->MyQueryList.get()},
        {"SystemQuery", first->SystemQueryList.get()},
    };
    KzDataSet &stored = first->CustomerGroupDataSet;
    // Exactly one row per list must hold all its lines joined by newlines in Entry, so a list
    // split over several rows or stored twice fails here.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.value);
        ASSERT_EQ(db().count(QStringLiteral("select count(*) from Lookup where FieldName='Customer_GroupInfo' and "
                                            "FieldValue=%1 and Entry=%2")
                                 .arg(p(1), p(2)),
                             {QString::fromLatin1(row.value), row.lines->join(u'\n')}),
                  1);
    }
    EXPECT_EQ(stored.RecordCount(), 3);
    first.reset();

    // Replaces the 17 default groups with a single one, as a user's edit would. The second module
    // has to find the row and leave it alone: still three rows, and this Entry unchanged.
    exec(QStringLiteral("update Lookup set Entry='CustomerForm_City=Cust_City' where FieldName='Customer_GroupInfo' "
                        "and FieldValue='MyGroup'"));
    auto second = std::make_unique<TCustomerManagerDMForm>();
    EXPECT_EQ(groupRows(), 3);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Lookup where FieldValue='MyGroup' and "
                                        "Entry='CustomerForm_City=Cust_City'")),
              1);
}

TEST_P(CustomerManagerDMTest, ListLoadPutsHandlerFilterAndSourceBackAlsoWhenTheFetchFails)
{
    CountingCustomerDM dm;
    EXPECT_EQ(dm.hints, 0) << "the first list at start-up shows no pop-up";

    int scrolls = 0;
    dm.CustomerDataSet.AfterScroll = [&scrolls](KzDataSet &) { ++scrolls; };
    // With this filter one customer at most can show. It is set before the failing load, so the
    // checks afterwards can tell a restored filter from one that was left switched off.
    dm.CustomerDataSet.setFilter(QStringLiteral("Cust_ID = 'C-DUE'"));
    dm.CustomerDataSet.setFiltered(true);

    // A field name that is no plain identifier: the engine refuses it.
    EXPECT_THROW(
        dm.GetCustomerList(KzCustomerListKind::Standard, {QStringLiteral("Cust_Name or 1=1")}, {QStringLiteral("x")}),
        KzError);
    // The pop-up was asked for before the fetch threw, so the failed load counts as well.
    EXPECT_EQ(dm.hints, 1);
    EXPECT_TRUE(dm.CustomerDataSet.Filtered());
    EXPECT_EQ(dm.CustomerDataSource->DataSet(), &dm.CustomerDataSet);
    EXPECT_EQ(ids(dm.CustomerDataSet), QStringList{QStringLiteral("C-DUE")}) << "the list keeps its rows";
    // Reading the IDs moved the cursor and may have raised the counter. After the reset, one
    // direct call of the handler must give exactly 1, which shows that the test's own handler is
    // back in place and not an empty one.
    scrolls = 0;
    ASSERT_TRUE(dm.CustomerDataSet.AfterScroll);
    dm.CustomerDataSet.AfterScroll(dm.CustomerDataSet);
    EXPECT_EQ(scrolls, 1);

    // A good load: the handler runs once, at the first row, filter back on.
    dm.CustomerDataSet.setFiltered(false);
    scrolls = 0;
    dm.GetCustomerList(KzCustomerListKind::Standard, {}, {});
    EXPECT_EQ(dm.hints, 2);
    // Read before the IDs are collected, because that walk moves the cursor and could raise the
    // count itself.
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(ids(dm.CustomerDataSet), (QStringList{QStringLiteral("C-DUE"), QStringLiteral("C-LATER")}));

    // The worktables: mine today, by the day whatever the time.
    dm.GetContactCustomer_My();
    EXPECT_EQ(ids(dm.CustomerDataSet), QStringList{QStringLiteral("C-DUE")});
    dm.GetCustomerByCust_ID(QStringLiteral("C-LATER"));
    EXPECT_EQ(ids(dm.CustomerDataSet), QStringList{QStringLiteral("C-LATER")});
    // Four loads since construction, four hints: the one that failed, the standard list, today's
    // contacts and the search by ID.
    EXPECT_EQ(dm.hints, 4);

    // HideCustomerList: the standard list drops the caller's conditions.
    access->setHideCustomerList(true);
    // Applied as given, the condition would leave C-DUE alone. Both own customers coming back
    // shows that it was dropped, while the limit to the user's own customers still holds.
    dm.GetCustomerList(KzCustomerListKind::Standard, {QStringLiteral("Cust_ID")}, {QStringLiteral("C-DUE")});
    EXPECT_EQ(ids(dm.CustomerDataSet), (QStringList{QStringLiteral("C-DUE"), QStringLiteral("C-LATER")}));
}

TEST_P(CustomerManagerDMTest, DetailTimersWaitWhileTheModuleSaves)
{
    TCustomerManagerDMForm dm;
    // The second wait needs a new timeout, so it can succeed only if the timer went on running
    // after the first. Inside the scope the timeout changes nothing; once the scope has ended, the
    // next one finds no save in progress and stops the timer.
    QSignalSpy fired(dm.DetailTimer, &QTimer::timeout);
    {
        // A modal dialog's event loop inside a save lets the timer run.
        TCustomerManagerDMForm::SavingScope saving(dm);
        dm.DetailTimer->start();
        ASSERT_TRUE(fired.wait(2000));
        EXPECT_TRUE(dm.DetailTimer->isActive()) << "the timer waits another period";
    }
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_FALSE(dm.DetailTimer->isActive());
}

TEST_P(CustomerManagerDMTest, LaterListsShowTheSearchingPopUp)
{
    GrabbingCustomerDM dm;
    EXPECT_TRUE(dm.texts.isEmpty());
    // The text list is still empty after construction, so the single expected text comes from this
    // later load.
    dm.GetNewCustomer_System();
    EXPECT_EQ(dm.texts, QStringList{QStringLiteral("正在搜索，请稍等...")});
}

TEST_P(CustomerManagerDMTest, GroupValuesRefillOnlyUnderAnExpandedGroupNode)
{
    // The two city lists hold different cities on purpose: the node's text then tells which list
    // was read, 上海 from Cust_City and 北京 from Cust_City_1.
    lookup(QStringLiteral("Cust_Type"), QStringLiteral("重点客户"));
    lookup(QStringLiteral("Cust_Type"), QStringLiteral("普通客户"));
    lookup(QStringLiteral("Cust_City"), QStringLiteral("上海"));
    lookup(QStringLiteral("Cust_City_1"), QStringLiteral("北京"));
    TCustomerManagerDMForm dm;

    QTreeWidget tree;
    auto *root = new TCustomerTreeNode(QStringLiteral("客户列表"), tntRoot, {}, {}, true);
    tree.addTopLevelItem(root);
    // A node naming the field under another branch, walked first, is no group node.
    auto *myQuery = new TCustomerTreeNode(QStringLiteral("我的查询"), tntMyQuery, {}, {}, true);
    root->addChild(myQuery);
    auto *decoy = new TCustomerTreeNode(QStringLiteral("类型"), tntTypePoint, QStringLiteral("Cust_Type"), {}, true);
    myQuery->addChild(decoy);
    auto *myGroup = new TCustomerTreeNode(QStringLiteral("我的分组"), tntMyGroup, {}, {}, true);
    root->addChild(myGroup);
    // The last argument marks the node as expanded. The city node leaves it out and so counts as
    // not yet opened, which is the one difference between the two that decides whether they are
    // refilled.
    auto *type = new TCustomerTreeNode(QStringLiteral("类型"), tntTypePoint, QStringLiteral("Cust_Type"), {}, true);
    auto *city = new TCustomerTreeNode(QStringLiteral("城市"), tntTypePoint, QStringLiteral("Cust_City"));
    for (TCustomerTreeNode *node : {type, city}) {
        myGroup->addChild(node);
        // Stands for whatever the node held before. A refill has to remove it, and a node left
        // alone has to keep it.
        node->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("a")}));
    }
    dm.CustomerTree = &tree;

    dm.FillTreeNodeByFieldName(QStringLiteral("Cust_Type"));
    ASSERT_EQ(type->childCount(), 2);
    QStringList values;
    // Each new child carries the field as its type name and the value as its name, the same text
    // the tree shows. Its kind is tntEndPoint, and it is already marked expanded.
    for (int i = 0; i < type->childCount(); ++i) {
        const TCustomerTypeInfo *data = kzCustomerNodeData(type->child(i));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->TreeNodeType, tntEndPoint);
        EXPECT_EQ(data->CustomerType_TypeName, QStringLiteral("Cust_Type"));
        EXPECT_EQ(data->CustomerType_Name, type->child(i)->text(0));
        EXPECT_TRUE(data->CustomerType_Expanded);
        values << data->CustomerType_Name;
    }
    values.sort();
    EXPECT_EQ(values, (QStringList{QStringLiteral("普通客户"), QStringLiteral("重点客户")}));
    EXPECT_EQ(decoy->childCount(), 0);

    // Never expanded: nothing changes.
    dm.FillTreeNodeByFieldName(QStringLiteral("Cust_City"));
    ASSERT_EQ(city->childCount(), 1);
    EXPECT_EQ(city->child(0)->text(0), QStringLiteral("a"));

    // Sets by hand the mark that opening the node would leave, so the same call that did nothing
    // before now replaces the placeholder.
    city->Data()->CustomerType_Expanded = true;
    dm.FillTreeNodeByFieldName(QStringLiteral("Cust_City"));
    ASSERT_EQ(city->childCount(), 1);
    EXPECT_EQ(city->child(0)->text(0), QStringLiteral("上海"));

    // With this option on, the city values come from Cust_City_1, so the refill replaces 上海 with
    // 北京 and does not add to it.
    client->SystemOptions()->Country_City_Touch = true;
    dm.FillTreeNodeByFieldName(QStringLiteral("Cust_City"));
    ASSERT_EQ(city->childCount(), 1);
    EXPECT_EQ(city->child(0)->text(0), QStringLiteral("北京"));

    // A field without a group node: nothing to do.
    dm.FillTreeNodeByFieldName(QStringLiteral("Cust_Rate"));
    EXPECT_EQ(myGroup->childCount(), 2);
}

TEST(CustomerManagerDMLists, GroupValuesComeFromTheLinkedListsUnderCountryCityTouch)
{
    // Only province and city change with the switch: Cust_City gives Cust_City_1 with it on and
    // Cust_City with it off. Country and type keep their own name even with it on. The function is
    // static, so no database or login is needed.
    const struct
    {
        const char *field;
        bool touch;
        const char *list;
    } cases[] = {
        {"Cust_Province", true, "Cust_Province_1"}, {"Cust_City", true, "Cust_City_1"},
        {"Cust_Country", true, "Cust_Country"},     {"Cust_Type", true, "Cust_Type"},
        {"Cust_Province", false, "Cust_Province"},  {"Cust_City", false, "Cust_City"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TCustomerManagerDMForm::groupLookupList(QString::fromLatin1(c.field), c.touch),
                  QString::fromLatin1(c.list))
            << c.field << " " << c.touch;
}

// Runs each TEST_P of this fixture once per database, and testRoadName makes the suffix of the
// test's name. The plain TEST above is not repeated.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerManagerDMTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
