// The channel and supplier tabs of the search centre: the two searches over
// the data scope, their field lists, defaults and select lists, the menu's
// opening rule and the column groups, on both databases.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

#include "SearchFixture.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzMessagingServices.h"
#include "client/search/KzSearchPanel.h"
#include "client/search/SearchCommandNames.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGridColumn.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/schema/KzSchema.h"

namespace {

// Channels and suppliers have tables of the same shape under different names. Holding the names
// here lets one helper and one test body serve both kinds; s() turns them into strings where they
// are used.
struct PartyKind
{
    // The two constants below are filled by position, so a change in this order has to be made in
    // both of them too.
    const char *table, *key, *name, *shareTable, *shareKey, *query;
};
const PartyKind kChannel{"Channel",          "Channel_ID",          "Channel_Name",
                         "Channel_UserList", "Channel_UserList_ID", "SearchCenterDM_SearchResultByChannel"};
const PartyKind kProvide{"Provide",          "Provide_ID",          "Provide_Name",
                         "Provide_UserList", "Provide_UserList_ID", "SearchCenterDM_SearchResultByProvide"};

} // namespace

// Seeds parties of either kind and searches them in two ways: search() runs the named query
// directly with the scope of U-A, the window tests click the buttons as the logged-in user. The
// two kinds use the same party IDs P1 to P5 in seedScope(), which decides how a test over both has
// to clean up.
class SearchCenterChannel : public SearchClientTest
{
protected:
    // A party of `owner` with contacts named 联系人<id>-K<n>.
    void party(const PartyKind &k, const QString &id, const QString &owner, int contacts)
    {
        // The name is 单位 plus the ID, so P5 is found as 单位P5 and a search for part of the name can
        // use the ID alone.
        kzInsertRow(db(), s(k.table),
                    {{s(k.key), id}, {QStringLiteral("User_ID"), owner}, {s(k.name), QStringLiteral("单位") + id}});
        // Counting starts at 0: two contacts of P1 are P1-K0 and P1-K1. With 0 contacts the party
        // stands alone.
        for (int n = 0; n < contacts; ++n)
            contact(id, QStringLiteral("%1-K%2").arg(id).arg(n), n == 0);
    }
    // Writes the activity and its link to the party. The party ID goes into Cust_ID for channels
    // and suppliers alike.
    void activity(const QString &id, const QString &partyId, const QString &name, const QString &start)
    {
        kzInsertRow(db(), QStringLiteral("Cust_Active"),
                    {{QStringLiteral("Cust_Active_ID"), id},
                     {QStringLiteral("Cust_Active_Name"), name},
                     {QStringLiteral("Cust_Active_Start"), start},
                     {QStringLiteral("User_Name"), QStringLiteral("张三")}});
        kzInsertRow(db(), QStringLiteral("Cust_Active_List"),
                    {{QStringLiteral("Cust_Active_List_ID"), id + QStringLiteral("-L")},
                     {QStringLiteral("Cust_Active_ID"), id},
                     {QStringLiteral("Cust_ID"), partyId},
                     {QStringLiteral("Active_Type"), 3}});
    }
    // U-A's scope: own P1 (two contacts, an activity on it), P2 of U-B shared
    // with U-A, P3 of U-C whom the group lists, P4 of U-B not shared, P5 of
    // U-A without contacts.
    void seedScope(const PartyKind &k)
    {
        // The users need real rows because the searches also look for an owner by name, as with 李四
        // for P2.
        kzInsertUser(db(), kUserA, QStringLiteral("张三"), QString());
        kzInsertUser(db(), kUserB, QStringLiteral("李四"), QString());
        kzInsertUser(db(), kUserC, QStringLiteral("王五"), QString());
        party(k, QStringLiteral("P1"), kUserA, 2);
        party(k, QStringLiteral("P2"), kUserB, 1);
        party(k, QStringLiteral("P3"), kUserC, 1);
        party(k, QStringLiteral("P4"), kUserB, 1);
        party(k, QStringLiteral("P5"), kUserA, 0);
        activity(QStringLiteral("A1"), QStringLiteral("P1"), QStringLiteral("上门拜访"),
                 QStringLiteral("2026-05-20 10:00:00"));
        // Has the same name as A1 on purpose: a condition on that name would also bring P4 if the
        // scope did not keep it out.
        activity(QStringLiteral("A4"), QStringLiteral("P4"), QStringLiteral("上门拜访"),
                 QStringLiteral("2026-05-21 10:00:00"));
        // Table and key differ by kind, but the row says the same in both: P2, owned by U-B, is
        // shared with U-A.
        kzInsertRow(db(), s(k.shareTable),
                    {{s(k.shareKey), QStringLiteral("S1")}, {s(k.key), QStringLiteral("P2")}, {"User_ID", kUserA}});
        // Lets the group list the records of U-C; this row alone brings P3 into the scope.
        kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("Q1")},
                     {QStringLiteral("User_ID"), kUserC},
                     {QStringLiteral("Right_Module_ID"), kGroup}});
    }
    // Runs the query without a window: the blocks become where parameters, the rows come from
    // `access`, and one field is returned for each row. Duplicates are kept, since the number of
    // rows per party is part of what is checked.
    QStringList search(const PartyKind &k, const QList<KzSearchTemplateBlock> &blocks, const char *field)
    {
        // The day is fixed so that relative date conditions give the same result whenever the test
        // runs.
        const KzWhereParams where = kzSearchConditionWhereParams(blocks, QDate(2026, 5, 15));
        KzDataSet rows;
        // The scope goes in separately from the conditions, through the two & placeholders. Their
        // values are passed as quoted literals, in the same order as the names.
        rows.setData(access->GetData(s(k.query), where.Params, where.ParamValues,
                                     QStringLiteral("&User_ID,&Right_Module_ID"),
                                     {kzQuotedLiteral(kUserA), kzQuotedLiteral(kGroup)}));
        QStringList values = column(rows, s(field));
        // The order of the rows is not under test, so sorting makes the comparison independent of
        // the database.
        values.sort();
        return values;
    }
    // False for a hidden column and also for a field the grid has no column for. Visibility is
    // asked by the column's name, which is looked up from the field first.
    bool columnShown(TKzGrid *grid, const char *field)
    {
        const KzGridColumn *c = grid->columnByField(s(field));
        return c && grid->columnVisible(c->name);
    }
};

TEST_P(SearchCenterChannel, SearchesListTheScopeWithAllContactsOfEachFoundParty)
{
    // Both kinds run in one database, one after the other, so the end of each round has to remove
    // what seedScope() wrote.
    for (const PartyKind *k : {&kChannel, &kProvide}) {
        SCOPED_TRACE(k->table);
        seedScope(*k);
        // no condition: owned, shared and scope parties, once per contact
        EXPECT_EQ(search(*k, {}, k->key), (QStringList{"P1", "P1", "P2", "P3", "P5"}));
        // a contact's name finds its party and lists all of its contacts
        EXPECT_EQ(search(*k, {{"0", "Contact_Name", "联系人P1-K1", "1"}}, "Contact_ID"),
                  (QStringList{"P1-K0", "P1-K1"}));
        // an activity condition selects the party once per contact; P4's
        // activity is outside the scope
        EXPECT_EQ(search(*k, {{"4", "Cust_Active_Name", "拜访", "1"}}, k->key), (QStringList{"P1", "P1"}));
        // The start date of an activity selects like its name: A1 brings P1, listed once for each
        // of its two contacts.
        EXPECT_EQ(search(*k, {{"0", "Cust_Active_Start", "DateCustom,8", "2"}}, k->key), (QStringList{"P1", "P1"}));
        // the owner by name, and a party without contacts with empty contact columns
        EXPECT_EQ(search(*k, {{"0", "User_NameEx", "李四", "3"}}, k->key), QStringList{"P2"});
        // Expects one row with an empty Contact_ID and not an empty list: the party stays in the
        // result when no contact joins to it.
        EXPECT_EQ(search(*k, {{"0", s(k->name), "单位P5", "1"}}, "Contact_ID"), QStringList{QString()});
        // conditions on the same joined row: P1's second contact and the activity
        EXPECT_EQ(search(*k, {{"0", "Contact_Name", "联系人P1-K1", "1"}, {"4", "Cust_Active_Name", "拜访", "1"}},
                         "Contact_ID"),
                  (QStringList{"P1-K0", "P1-K1"}));
        // The second round inserts the same IDs again and would collide with these rows. The share
        // row can stay, as each kind has its own share table.
        db().exec(QStringLiteral("delete from %1").arg(s(k->table)));
        db().exec(QStringLiteral("delete from Contact"));
        db().exec(QStringLiteral("delete from Cust_Active"));
        db().exec(QStringLiteral("delete from Cust_Active_List"));
        // Removes just the rows of seedScope() from the rights and user tables; whatever else they
        // hold has to survive for the second round.
        db().exec(QStringLiteral("delete from Right_QueryRight where Right_QueryRight_ID='Q1'"));
        db().exec(QStringLiteral("delete from Users where User_ID in ('U-A','U-B','U-C')"));
    }
}

TEST_P(SearchCenterChannel, FieldListsDefaultsAndSelectLists)
{
    // the two lists: headings, separators and fields as counted
    for (const auto &[kind, entries, fields] : {std::tuple{2, 95, 81}, std::tuple{3, 96, 82}}) {
        const QList<KzSearchFieldRow> &rows = kzSearchPartyFields(kind);
        EXPECT_EQ(rows.size(), entries);
        // Both lists have 14 entries without a field: 95 - 81 for list 2 and 96 - 82 for list 3.
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const KzSearchFieldRow &r) { return !r.field.isEmpty(); }),
                  fields);
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const KzSearchFieldRow &r) { return r.heading; }), 4);
    }
    // Stored under the customers' field name. No row exists for Channel_Country, so the value
    // found further down shows that the channel panel reads this one.
    kzInsertRow(db(), QStringLiteral("Lookup"),
                {{QStringLiteral("Lookup_ID"), QStringLiteral("L1")},
                 {QStringLiteral("FieldName"), QStringLiteral("Cust_Country")},
                 {QStringLiteral("FieldValue"), QStringLiteral("中国")}});
    kzInsertUser(db(), kUserB, QStringLiteral("李四"), QString());
    TSearchCenterForm &w = openWindow();
    // Panels 7 to 12 belong to the channel tab and 13 to 18 to the supplier tab, in the same
    // order. A supplier panel is its channel counterpart plus six: the city is panel 9 there and
    // 15 here.
    const QList<QPair<int, QString>> defaults{{7, "Channel_Name"},     {8, "Contact_Name"},  {9, "Channel_City"},
                                              {10, "Channel_RegTime"}, {11, "User_NameEx"},  {12, "Department"},
                                              {13, "Provide_Name"},    {14, "Contact_Name"}, {15, "Provide_City"},
                                              {16, "Provide_RegTime"}, {17, "User_NameEx"},  {18, "Department"}};
    for (const auto &[number, field] : defaults) {
        TKzSearchPanel *p = w.searchPanel(number);
        // Stops the test here, since the pointer is used on the following lines.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->objectName(), QStringLiteral("KzSearchPanel%1").arg(number));
        EXPECT_EQ(p->GetCurrentSearchCondition()->SearchFieldName, field) << number;
        // The name panel that opens each tab, 7 or 13, starts with a text comparison; the other
        // ten start with OtAmount.
        EXPECT_EQ(p->OperateType(), number == 7 || number == 13 ? OtLike : OtAmount) << number;
    }
    // a channel's country offers the customers' countries; the activity owner all users
    TKzSearchPanel *p = w.searchPanel(9);
    // Changing the field replaces the panel's condition, so the condition is fetched again after
    // each change instead of being kept.
    p->setSearchFieldName(QStringLiteral("Channel_Country"));
    EXPECT_EQ(p->GetCurrentSearchCondition()->SearchFieldSelectList, QStringList{"中国"});
    p = w.searchPanel(15);
    p->setSearchFieldName(QStringLiteral("User_NameEx1"));
    // Tests for one name and not for the whole list, because other users may be in it.
    EXPECT_TRUE(p->GetCurrentSearchCondition()->SearchFieldSelectList.contains(QStringLiteral("李四")));
    EXPECT_EQ(p->GetCurrentSearchCondition()->SearchFieldCaption, QStringLiteral("负责人"));
    p->setSearchFieldName(QStringLiteral("Contact_Sex"));
    // No lookup row is seeded for this field: the two values come with the field itself.
    EXPECT_EQ(p->GetCurrentSearchCondition()->SearchFieldSelectList, (QStringList{"男", "女"}));
}

TEST_P(SearchCenterChannel, WindowSearchesMenuRuleAndColumnGroups)
{
    kzInsertUser(db(), kUserB, QStringLiteral("李四"), QString());
    // The window searches as the logged-in user, so the owner here is the system user and not U-A
    // as in seedScope().
    party(kChannel, QStringLiteral("P1"), QString::fromLatin1(kzSystemUserId), 2);
    party(kChannel, QStringLiteral("P2"), kUserB, 1);
    party(kChannel, QStringLiteral("P3"), kUserB, 1); // neither own nor shared
    party(kProvide, QStringLiteral("V1"), QString::fromLatin1(kzSystemUserId), 1);
    kzInsertRow(db(), QStringLiteral("Channel_UserList"),
                {{QStringLiteral("Channel_UserList_ID"), QStringLiteral("S1")},
                 {QStringLiteral("Channel_ID"), QStringLiteral("P2")},
                 {QStringLiteral("User_ID"), QString::fromLatin1(kzSystemUserId)}});
    {
        // The block ends the life of this reference before the window is destroyed below; the
        // second half binds `w` to a new window.
        TSearchCenterForm &w = openWindow();
        // no condition: every channel of the scope (P2 shared with the user)
        w.bn_ChannelSearch->click();
        // P1 counts twice for its two contacts and P2 once, which makes 3. P3 would make it 4 if
        // it were in the scope.
        EXPECT_EQ(w.DM()->ChannelDataSet.RecordCount(), 3);
        // Panel 7 starts on the channel's name with a comparison by part of the text, so P2
        // matches 单位P2.
        w.searchPanel(7)->FieldValue_Edit->setText(QStringLiteral("P2"));
        w.bn_ChannelSearch->click();
        EXPECT_EQ(column(w.DM()->ChannelDataSet, QStringLiteral("Channel_ID")), QStringList{"P2"});
        // The text in panel 7 stays where it is but belongs to the channel tab: the supplier
        // search runs without a condition and finds V1.
        w.bn_ProvideSearch->click();
        EXPECT_EQ(column(w.DM()->ProvideDataSet, QStringLiteral("Provide_ID")), QStringList{"V1"});
        // a number that does not read stops the search; the rows stay
        w.searchPanel(16)->setSearchFieldName(QStringLiteral("Provide_NumberCustom1"));
        w.searchPanel(16)->FieldValue_Number->setText(QStringLiteral("1.2.3"));
        w.bn_ProvideSearch->click();
        EXPECT_EQ(messages.errors.value(0), QStringLiteral("请输入一个有效的数值！"));
        EXPECT_EQ(w.DM()->ProvideDataSet.RecordCount(), 1);
        // the system group: everything on another's row, delete shown
        w.Menu_ChannelPopup();
        // The last channel search left P2 alone in the list, which belongs to U-B. Assign is on
        // all the same, because the rule of ownership does not bind the system group.
        EXPECT_TRUE(w.DM()->Action(QLatin1String(KzSearchCommand::ChannelAssign))->isEnabled());
        EXPECT_TRUE(w.MenuDeleteChannel->isVisible());
        EXPECT_TRUE(columnShown(w.KzGrid3, "Provide_Region"));
        // The channel grid has no such column at all, so this asks for nullptr; columnShown()
        // could not tell that from a hidden column.
        EXPECT_EQ(w.KzGrid11->columnByField(QStringLiteral("Provide_Region")), nullptr);
        EXPECT_EQ(w.KzGrid11->columnByField(QStringLiteral("User_NameEx"))->caption, QStringLiteral("所属人员"));
        EXPECT_EQ(w.KzGrid11->columnByField(QStringLiteral("Contact_Mail"))->caption, QStringLiteral("电子邮件"));
    }
    // The login that follows frees the data modules, so the window on them has to be gone.
    window.reset();
    // another group: share, cancel and assign follow the owner of the current
    // row as the menu opens (over the rights pass that disabled assign)
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-LIMIT"),
                        {{QStringLiteral("rcChannel"), 0}, {QStringLiteral("rcProvideDetail"), 0}});
    TSearchCenterForm &w = openWindow();
    w.bn_ChannelSearch->click();
    // Read before the menu opens, so this is the state the rights alone produce. The popup below
    // sets assign anew from the row's owner.
    EXPECT_FALSE(w.DM()->Action(QLatin1String(KzSearchCommand::ChannelAssign))->isEnabled());
    EXPECT_FALSE(w.DM()->Action(QLatin1String(KzSearchCommand::ShowDetailByChannel))->isEnabled());
    KzDataSet &channels = w.DM()->ChannelDataSet;
    // P1 belongs to the user and P2 is shared with them: being able to see a channel is not enough
    // to pass it on.
    for (const auto &[id, mine] : {std::pair{"P1", true}, std::pair{"P2", false}}) {
        const QList<int> rows = rowsWith(channels, QStringLiteral("Channel_ID"), s(id));
        // Guards rows.first(). P1 has two rows, one for each contact, and either would do.
        ASSERT_FALSE(rows.isEmpty()) << id;
        selectRows(w.KzGrid11, {rows.first()});
        // Must follow the selection, as the handler reads the owner from the current row.
        w.Menu_ChannelPopup();
        for (const char *action :
             {KzSearchCommand::ShareChannel, KzSearchCommand::CancelShareChannel, KzSearchCommand::ChannelAssign})
            EXPECT_EQ(w.DM()->Action(s(action))->isEnabled(), mine) << id << action;
        // Hidden on the user's own P1 as well: delete depends on the group and not on the owner.
        EXPECT_FALSE(w.MenuDeleteChannel->isVisible());
    }
    // without the channel read right only the contact columns stay
    for (const char *gone : {"Channel_Name", "User_NameEx", "Channel_Rate", "Channel_TextChannel2", "Channel_Memo"})
        EXPECT_FALSE(columnShown(w.KzGrid11, gone)) << gone;
    EXPECT_TRUE(columnShown(w.KzGrid11, "Contact_Mail"));
    // the supplier detail group goes alone
    EXPECT_FALSE(columnShown(w.KzGrid3, "Provide_Region"));
    // These two columns show that withdrawing rcProvideDetail leaves the supplier's other columns
    // alone.
    EXPECT_TRUE(columnShown(w.KzGrid3, "Provide_Name"));
    EXPECT_TRUE(columnShown(w.KzGrid3, "Provide_Select1"));
}

// Pictures of both tabs with results (looked at by the developer).
// A short message to the selected contacts of channels and of suppliers:
// every contact in one call, with the kind of party they belong to.
TEST_P(SearchCenterChannel, ShortMessagesGoToTheSelectedContactsOfEachKind)
{
    party(kChannel, QStringLiteral("P1"), QString::fromLatin1(kzSystemUserId), 2);
    party(kProvide, QStringLiteral("V1"), QString::fromLatin1(kzSystemUserId), 2);
    TSearchCenterForm &w = openWindow();
    // The pointers lead into the open window and its data module, so the table is valid only while
    // that window lives.
    const struct
    {
        const char *name;
        QPushButton *search;
        TKzGrid *grid;
        KzDataSet *rows;
        const char *action;
        KzPartyKind kind;
        QStringList contacts;
    } kinds[] = {
        {"channel",
         w.bn_ChannelSearch,
         w.KzGrid11,
         &w.DM()->ChannelDataSet,
         KzSearchCommand::SendNotebyChannel,
         KzPartyKind::Channel,
         {"P1-K0", "P1-K1"}},
        {"supplier",
         w.bn_ProvideSearch,
         w.KzGrid3,
         &w.DM()->ProvideDataSet,
         KzSearchCommand::SendNotebyProvide,
         KzPartyKind::Provide,
         {"V1-K0", "V1-K1"}},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.name);
        k.search->click();
        // One party with two contacts gives two rows. The count has to be right before rows 0 and
        // 1 are selected.
        ASSERT_EQ(k.rows->RecordCount(), 2);
        selectRows(k.grid, {0, 1});
        // The record of calls is shared between the rounds. Without clearing it, the channel's
        // message would still be there when the supplier's is checked.
        KzMessagingFace::standIn().calls.clear();
        KzMessagingFace::standIn().lastRecipients = {};
        w.DM()->Action(s(k.action))->trigger();
        // Makes sure there is exactly one entry before calls[0] is read, and that two selected
        // rows did not turn into two messages.
        ASSERT_EQ(KzMessagingFace::standIn().calls.size(), 1);
        EXPECT_EQ(KzMessagingFace::standIn().calls[0].kind, KzMessagingServicesStandIn::Kind::NoteByRecipients);
        EXPECT_EQ(KzMessagingFace::standIn().lastRecipients.Kind, k.kind);
        // Sorted in a copy, since the order of the selected contacts does not matter here.
        QStringList contacts = KzMessagingFace::standIn().lastRecipients.Contact_IDs;
        contacts.sort();
        EXPECT_EQ(contacts, k.contacts);
        // The message is addressed by contact IDs; the kind says what they belong to, and no party
        // is listed beside them.
        EXPECT_TRUE(KzMessagingFace::standIn().lastRecipients.Party_IDs.isEmpty());
    }
}

TEST_P(SearchCenterChannel, Pictures)
{
    // The file names are the same on both roads, so one road draws them.
    if (!ready || GetParam() != TestRoad::LocalSqlite)
        return;
    // Two contacts for each channel give 16 rows on the channel tab, one for each supplier gives 8
    // on the other.
    for (int c = 1; c <= 8; ++c) {
        party(kChannel, QStringLiteral("渠道%1").arg(c), QString::fromLatin1(kzSystemUserId), 2);
        party(kProvide, QStringLiteral("供应商%1").arg(c), QString::fromLatin1(kzSystemUserId), 1);
    }
    TSearchCenterForm &w = openWindow();
    // The tab has to be in front before the window is drawn; the same goes for the supplier tab
    // below.
    w.KzPageControl1->setCurrentWidget(w.Tab_Channel);
    w.bn_ChannelSearch->click();
    kzGrabWidget(&w, QStringLiteral("search-centre-channel"));
    w.KzPageControl1->setCurrentWidget(w.Tab_Provide);
    w.bn_ProvideSearch->click();
    kzGrabWidget(&w, QStringLiteral("search-centre-provide"));
    // The grid shows the eight suppliers found, one contact each.
    EXPECT_EQ(w.KzGrid3->model()->rowCount(), 8);
}

// Each test above runs on both databases, with the road's name as suffix.
INSTANTIATE_TEST_SUITE_P(Roads, SearchCenterChannel, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
