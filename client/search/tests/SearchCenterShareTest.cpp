// The share tab of the search centre: the nine queries by owner, sharer or
// both within the scope, the lists, the messages and the views, on both
// databases.
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "SearchFixture.h"
#include "client/core/KzWhereParams.h"
#include "client/search/SearchCommandNames.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/schema/KzSchema.h"

namespace {

const QString kUserD = QStringLiteral("U-D"); // outside the scope
const QString kUserS = QStringLiteral("U-S"); // listed by the group

struct ShareKind
{
    const char *name, *table, *key, *nameField, *list, *listKey;
};
const ShareKind kKinds[] = {
    {"Customer", "Customers", "Cust_ID", "Cust_Name", "Cust_User_List", "Cust_User_List_ID"},
    {"Channel", "Channel", "Channel_ID", "Channel_Name", "Channel_UserList", "Channel_UserList_ID"},
    {"Provide", "Provide", "Provide_ID", "Provide_Name", "Provide_UserList", "Provide_UserList_ID"},
};

} // namespace

class SearchCenterShare : public SearchClientTest
{
protected:
    void record(const ShareKind &k, const QString &id, const QString &owner, const QStringList &sharers)
    {
        kzInsertRow(db(), s(k.table),
                    {{s(k.key), id}, {QStringLiteral("User_ID"), owner}, {s(k.nameField), QStringLiteral("名") + id}});
        for (const QString &u : sharers)
            kzInsertRow(db(), s(k.list), {{s(k.listKey), id + u}, {s(k.key), id}, {QStringLiteral("User_ID"), u}});
    }
    void users()
    {
        const QList<QPair<QString, QString>> names{
            {kUserA, "张三"}, {kUserB, "李四"}, {kUserC, "王五"}, {kUserD, "赵六"}, {kUserS, "钱七"}};
        for (const auto &[id, name] : names)
            kzInsertUser(db(), id, name, QString());
        kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("Q1")},
                     {QStringLiteral("User_ID"), kUserS},
                     {QStringLiteral("Right_Module_ID"), kGroup}});
    }
    // R1 of B shared with A and C; R2 of B not shared; R3 of A, R4 of D and
    // R5 of S shared with C.
    void seed(const ShareKind &k)
    {
        record(k, QStringLiteral("R1"), kUserB, {kUserA, kUserC});
        record(k, QStringLiteral("R2"), kUserB, {});
        record(k, QStringLiteral("R3"), kUserA, {kUserC});
        record(k, QStringLiteral("R4"), kUserD, {kUserC});
        record(k, QStringLiteral("R5"), kUserS, {kUserC});
    }
    QStringList run(const ShareKind &k, int n, const QString &names, const QStringList &ids)
    {
        QVariantList values;
        for (const QString &id : ids)
            values << kzQuotedLiteral(id);
        KzDataSet rows;
        rows.setData(access->GetData(QStringLiteral("SearchCenterDM_ShareUserBy%1%2").arg(s(k.name)).arg(n), {}, {},
                                     names, values));
        return column(rows, s(k.key));
    }
};

TEST_P(SearchCenterShare, NineQueriesByOwnerSharerOrBothWithinTheScope)
{
    users();
    for (const ShareKind &k : kKinds) {
        SCOPED_TRACE(k.name);
        seed(k);
        // the owner's shared records, each once however many sharers
        EXPECT_EQ(run(k, 1, QStringLiteral("&User_ID"), {kUserB}), QStringList{"R1"});
        // shared with C: own (A) and the group's users (S), not D's nor B's
        EXPECT_EQ(run(k, 2, QStringLiteral("&User_ID,&Owner,&Right_Module_ID"), {kUserC, kUserA, kGroup}),
                  (QStringList{"R3", "R5"}));
        // both
        EXPECT_EQ(run(k, 3, QStringLiteral("&Owner,&User_ID"), {kUserB, kUserA}), QStringList{"R1"});
        EXPECT_EQ(run(k, 3, QStringLiteral("&Owner,&User_ID"), {kUserA, kUserC}), QStringList{"R3"});
        EXPECT_TRUE(run(k, 3, QStringLiteral("&Owner,&User_ID"), {kUserB, kUserS}).isEmpty());
        // the owner's name and department come along
        KzDataSet rows;
        rows.setData(access->GetData(QStringLiteral("SearchCenterDM_ShareUserBy%1%2").arg(s(k.name)).arg(1), {}, {},
                                     QStringLiteral("&User_ID"), {kzQuotedLiteral(kUserB)}));
        EXPECT_EQ(kzFieldText(rows, QStringLiteral("User_Name")), QStringLiteral("李四"));
        EXPECT_NE(rows.fieldIndex(QStringLiteral("Department")), -1);
    }
}

TEST_P(SearchCenterShare, ListsMessagesViewsAndTheSharers)
{
    users();
    const QString me = QString::fromLatin1(kzSystemUserId);
    record(kKinds[0], QStringLiteral("C1"), me, {kUserB, kUserC});
    record(kKinds[1], QStringLiteral("H1"), me, {kUserB});
    TSearchCenterForm &w = openWindow();
    // the three kinds; the owners: the system group's scope and the user,
    // a fixed list (no typed names)
    EXPECT_EQ(w.KzComboBox1->count(), 3);
    EXPECT_FALSE(w.KzComboBox2->isEditable());
    EXPECT_EQ(w.KzComboBox2->itemText(0), QString());
    const int admin = w.KzComboBox2->findText(client->User_Name());
    EXPECT_GT(admin, 0);
    EXPECT_EQ(w.KzComboBox3->itemText(0), QString());
    EXPECT_GT(w.KzComboBox3->findText(QStringLiteral("王五")), 0);
    // neither owner nor sharer: the message, nothing runs
    w.KzButton3->click();
    EXPECT_EQ(messages.errors.value(0), QStringLiteral("请先选择所属人员或共享人！"));
    // the owner: customer C1 once, its two sharers below
    w.KzComboBox2->setCurrentIndex(admin);
    w.KzButton3->click();
    EXPECT_EQ(column(w.DM()->ShareDataSet, QStringLiteral("Cust_ID")), QStringList{"C1"});
    EXPECT_EQ(w.KzGrid4->currentWidget(), w.ShareView(1));
    w.DM()->Timer1Timer();
    QStringList sharers = column(w.DM()->ShareDetailDataSet, QStringLiteral("ShareUser_Name"));
    sharers.sort();
    EXPECT_EQ(sharers, (QStringList{"李四", "王五"}));
    // channels with a sharer: the channel view with its columns
    w.KzComboBox1->setCurrentIndex(1);
    w.KzComboBox3->setCurrentText(QStringLiteral("李四"));
    w.KzButton3->click();
    EXPECT_EQ(w.KzGrid4->currentWidget(), w.ShareView(2));
    EXPECT_EQ(w.DM()->GetShareKind(), 2);
    EXPECT_EQ(column(w.DM()->ShareDataSet, QStringLiteral("Channel_ID")), QStringList{"H1"});
    EXPECT_NE(w.ShareView(2)->columnByField(QStringLiteral("Channel_Name")), nullptr);
    window.reset();

    // only the activity tab: no kinds, every search ends with the message
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-ACTIVE"),
                        {{QStringLiteral("rcSearch"), 0},
                         {QStringLiteral("rcSearchChannel"), 0},
                         {QStringLiteral("rcSearchProvide"), 0}});
    TSearchCenterForm &limited = openWindow();
    EXPECT_EQ(limited.KzComboBox1->count(), 0);
    // the group's scope lists nobody: the owners are the user alone
    EXPECT_EQ(limited.KzComboBox2->count(), 2);
    messages.errors.clear();
    limited.KzComboBox2->setCurrentIndex(1);
    limited.KzButton3->click();
    EXPECT_EQ(messages.errors.value(0), QStringLiteral("请先选择共享类型！"));
}

// Cancelling shares reaches the database: every share of a record from the
// share tab, one sharer from the detail list, and every share of the records
// selected in a result list.
TEST_P(SearchCenterShare, CancellingSharesRemovesTheShareRows)
{
    users();
    const QString me = QString::fromLatin1(kzSystemUserId);
    record(kKinds[0], QStringLiteral("C1"), me, {kUserB, kUserC});
    record(kKinds[0], QStringLiteral("C2"), me, {kUserB, kUserC});
    record(kKinds[0], QStringLiteral("C3"), me, {kUserB});
    const auto shares = [this](const char *id) {
        return db().count(QStringLiteral("select count(*) from Cust_User_List where Cust_ID='%1'").arg(s(id)));
    };
    messages.answer = KzClientMessages::Yes;
    TSearchCenterForm &w = openWindow();
    w.KzComboBox2->setCurrentIndex(w.KzComboBox2->findText(client->User_Name()));
    w.KzButton3->click();
    KzDataSet &listed = w.DM()->ShareDataSet;
    selectRows(w.ShareView(1), {rowsWith(listed, QStringLiteral("Cust_ID"), QStringLiteral("C1")).value(0)});
    w.DM()->Action(QLatin1String(KzSearchCommand::CancelShare))->trigger();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(shares("C1"), 0);
    EXPECT_EQ(shares("C2"), 2);
    // one sharer of C2, from the detail list under the tab
    w.KzButton3->click();
    selectRows(w.ShareView(1), {rowsWith(listed, QStringLiteral("Cust_ID"), QStringLiteral("C2")).value(0)});
    w.ShareView(1)->focusDataRow(rowsWith(listed, QStringLiteral("Cust_ID"), QStringLiteral("C2")).value(0));
    w.DM()->Timer1Timer();
    ASSERT_EQ(w.DM()->ShareDetailDataSet.RecordCount(), 2);
    w.DM()->Action(QLatin1String(KzSearchCommand::CancelShareDetailByUser))->trigger();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(shares("C2"), 1);
    // every share of C3, selected in the customers' result list
    w.KzButton1->click();
    selectRows(w.KzGrid1, rowsWith(w.DM()->SearchResultDataSet, QStringLiteral("Cust_ID"), QStringLiteral("C3")));
    w.DM()->Action(QLatin1String(KzSearchCommand::CancelShareCustomer))->trigger();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(shares("C3"), 0);
    EXPECT_EQ(shares("C2"), 1);
}

// A picture of the tab with results (looked at by the developer).
TEST_P(SearchCenterShare, Picture)
{
    if (!ready || GetParam() != TestRoad::LocalSqlite)
        return;
    users();
    const QString me = QString::fromLatin1(kzSystemUserId);
    for (int i = 1; i <= 5; ++i)
        record(kKinds[0], QStringLiteral("C%1").arg(i), me, {kUserB, kUserC});
    TSearchCenterForm &w = openWindow();
    w.KzPageControl1->setCurrentWidget(w.Tab_Share);
    w.KzComboBox2->setCurrentIndex(w.KzComboBox2->findText(client->User_Name()));
    w.KzButton3->click();
    w.DM()->Timer1Timer();
    kzGrabWidget(&w, QStringLiteral("search-centre-share"));
    // The first kind's view is the one in the tab, with the five records.
    ASSERT_EQ(w.KzGrid4->currentWidget(), w.ShareView(1));
    EXPECT_EQ(w.ShareView(1)->model()->rowCount(), 5);
}

INSTANTIATE_TEST_SUITE_P(Roads, SearchCenterShare, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
