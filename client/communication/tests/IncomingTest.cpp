// The call log data module over real databases: how a number is looked up,
// which party a caller is, turning a call into a party, contact and
// activity, and the log's search by day.
#include <gtest/gtest.h>

#include "ModuleClientTest.h"
#include "TestRows.h"
#include "client/communication/IncomingManagerDM.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzRights.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/util/KzUtils.h"

namespace {

using DM = TIncomingManagerDMForm;

// A plain TEST: PlanLookup and IsMobilePhone are static and work on the text alone, so no login or
// database is needed.
TEST(Incoming, NumbersAreLookedUpWholeOrSplitIntoAreaAndLocalNumber)
{
    // A leading 0 is not enough to tell an area code. 013800138000 and 01088886666 both begin with
    // 01, yet the first loses its 0 and stays whole as a mobile number, while the second is split
    // after 010. 075588886666 is split after four characters, and the ten of 0108888666 are not
    // split at all.
    const struct
    {
        const char *number;
        const char *phone;
        const char *area;
        bool mobile;
    } cases[] = {
        {"13800138000", "13800138000", "", true},    // a mobile number, whole
        {"013800138000", "13800138000", "", true},   // the same with a leading 0
        {"01088886666", "88886666", "010", false},   // Beijing: 3-character area
        {"02188886666", "88886666", "021", false},   // 02x: 3-character area
        {"075588886666", "88886666", "0755", false}, // other areas: 4 characters
        {"88886666", "88886666", "", false},         // a local number
        {"0108888666", "0108888666", "", false},     // 10 characters: whole
    };
    for (const auto &c : cases) {
        const QString number = QString::fromLatin1(c.number);
        EXPECT_EQ(DM::PlanLookup(number), (DM::LookupPlan{QString::fromLatin1(c.phone), QString::fromLatin1(c.area)}))
            << c.number;
        EXPECT_EQ(DM::IsMobilePhone(number), c.mobile) << c.number;
    }
}

// Gives the tests parties of three kinds, their contacts and a short way to count rows. The rows
// are written straight to the tables, so what the data module finds or adds can be checked apart
// from how the rows came there.
class IncomingData : public KzModuleClientTest
{
protected:
    void SetUp() override
    {
        if (!logInAsSystemUser())
            return;
        // The id here, not the name: ownership of parties and calls is stored by User_ID.
        me = DM_ClientForm->User_ID();
        ready = true;
    }
    // Customers, channels and suppliers have tables of their own with their own key and name
    // columns, so these are passed in. Without an owner the party belongs to the logged-in user.
    QString party(const QString &table, const QString &key, const QString &nameField, const QString &name,
                  const QString &owner = QString())
    {
        const QString id = NewGUIDText();
        kzInsertRow(db(), table,
                    {{key, id}, {nameField, name}, {QStringLiteral("User_ID"), owner.isEmpty() ? me : owner}});
        return id;
    }
    // The column for the number is chosen by the caller, so a test can put it under mobile, work,
    // home or fax. A contact points to its party through Cust_ID, also when the party is a channel
    // or a supplier.
    void contact(const QString &partyId, const QString &name, const QString &field, const QString &number)
    {
        kzInsertRow(db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), NewGUIDText()},
                     {QStringLiteral("Cust_ID"), partyId},
                     {QStringLiteral("Contact_Name"), name},
                     {field, number}});
    }
    qint64 rows(const QString &sql, const QVariantList &binds = {}) { return db().count(sql, binds); }
    // The database's placeholder for the nth bound value. It is put into the SQL text in place of
    // the value, which goes separately in the list of binds.
    QString p(int n) { return db().p(n); }

    bool ready = false;
    QString me;
};

TEST_P(IncomingData, TheCallerIsTheFirstPartyInScopeByKindThenName)
{
    const QString cust = party(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), QStringLiteral("Cust_Name"),
                               QStringLiteral("北京客户"));
    const QString chan = party(QStringLiteral("Channel"), QStringLiteral("Channel_ID"), QStringLiteral("Channel_Name"),
                               QStringLiteral("上海渠道"));
    const QString prov = party(QStringLiteral("Provide"), QStringLiteral("Provide_ID"), QStringLiteral("Provide_Name"),
                               QStringLiteral("深圳供应商"));
    // Owned by nobody of the scope: never found.
    const QString outside = party(QStringLiteral("Customers"), QStringLiteral("Cust_ID"), QStringLiteral("Cust_Name"),
                                  QStringLiteral("别人的客户"), NewGUIDText());
    contact(cust, QStringLiteral("张三"), QStringLiteral("Contact_Mobile"), QStringLiteral("13800138000"));
    // Stored with a dash, while the caller's number comes without one. 01088886666 is looked up as
    // area 010 and number 88886666, and both parts are found in this one column.
    contact(chan, QStringLiteral("李四"), QStringLiteral("Contact_PhoneWork"), QStringLiteral("010-88886666"));
    contact(prov, QStringLiteral("王五"), QStringLiteral("Contact_Fax"), QStringLiteral("0755-88886666"));
    // The same mobile number as the customer's contact 张三, so the lookup has two parties to choose
    // from.
    contact(prov, QStringLiteral("赵六"), QStringLiteral("Contact_PhoneHome"), QStringLiteral("13800138000"));
    // The sole contact with area 021, and it belongs to the party outside the scope. 02188886666
    // must therefore find nobody, although the row is there.
    contact(outside, QStringLiteral("钱七"), QStringLiteral("Contact_PhoneWork"), QStringLiteral("021-88886666"));
    kzInsertRow(db(), QStringLiteral("Cust_Active"),
                {{QStringLiteral("Cust_Active_ID"), QStringLiteral("A1")},
                 {QStringLiteral("Cust_Active_Msg"), QStringLiteral("旧的")},
                 {QStringLiteral("Cust_Active_Start"), QDateTime(QDate(2026, 1, 1), QTime(9, 0))}});
    kzInsertRow(db(), QStringLiteral("Cust_Active"),
                {{QStringLiteral("Cust_Active_ID"), QStringLiteral("A2")},
                 {QStringLiteral("Cust_Active_Msg"), QStringLiteral("最新的")},
                 {QStringLiteral("Cust_Active_Start"), QDateTime(QDate(2026, 3, 1), QTime(9, 0))}});
    // Links both activities to the customer. LastActiveMsg has to pick the one that starts later,
    // March over January.
    for (const char *a : {"A1", "A2"})
        kzInsertRow(db(), QStringLiteral("Cust_Active_List"),
                    {{QStringLiteral("Cust_Active_List_ID"), NewGUIDText()},
                     {QStringLiteral("Cust_Active_ID"), QString::fromLatin1(a)},
                     {QStringLiteral("Cust_ID"), cust}});

    // The kinds are 0 for a customer, 1 for a channel and 2 for a supplier. A caller who is not
    // found has kind 0 as well, so the empty id is what tells an unknown caller from a customer.
    const struct
    {
        const char *number;
        QString id;
        const char *contact;
        int kind;
    } cases[] = {
        {"13800138000", cust, "张三", 0},  // a customer and a supplier: the customer first
        {"013800138000", cust, "张三", 0}, // leading 0 dropped
        {"01088886666", chan, "李四", 1},  // area and number in one column
        {"075588886666", prov, "王五", 2}, {"88886666", chan, "李四", 1}, // whole: the channel before the supplier
        {"02188886666", QString(), "", 0},                                // only outside the scope
        {"02088886666", QString(), "", 0},                                // nobody
    };
    for (const auto &c : cases) {
        const DM::Caller caller = DM::FindCaller(QString::fromLatin1(c.number));
        EXPECT_EQ(caller.Cust_ID, c.id) << c.number;
        EXPECT_EQ(caller.Contact_Name, QString::fromUtf8(c.contact)) << c.number;
        EXPECT_EQ(caller.Cust_Type, c.kind) << c.number;
    }
    EXPECT_EQ(DM::LastActiveMsg(cust), QStringLiteral("最新的"));
    // The channel has no activity, which gives an empty text and not an error.
    EXPECT_EQ(DM::LastActiveMsg(chan), QString());
}

TEST_P(IncomingData, ACallBecomesPartyContactAndActivityOnceByKind)
{
    const QDateTime at(QDate(2026, 5, 6), QTime(10, 30, 0));
    // The phone decides the contact's column: a mobile number goes to Contact_Mobile, also with a
    // leading 0, and one with an area code to Contact_PhoneWork. The number is stored as it was
    // given; the 0 is dropped for lookups and not for storing.
    const struct
    {
        int kind;
        const char *table;
        const char *key;
        const char *name;
        const char *lastTime;
        const char *phone;
        const char *phoneColumn;
    } cases[] = {
        {0, "Customers", "Cust_ID", "Cust_Name", "Cust_LastTime", "013800138000", "Contact_Mobile"},
        {1, "Channel", "Channel_ID", "Channel_Name", "Channel_LastTime", "01088886666", "Contact_PhoneWork"},
        {2, "Provide", "Provide_ID", "Provide_Name", "Provide_LastTime", "13900139000", "Contact_Mobile"},
    };
    for (const auto &c : cases) {
        const QString table = QString::fromLatin1(c.table);
        // The kind is part of the name, so the party of one round cannot be taken for that of
        // another. 来电新户0 is also looked up again at the end.
        const QString name = QStringLiteral("来电新户%1").arg(c.kind);
        // The name as typed, with blanks: stored trimmed.
        DM::AddCustomerInfo(at, QStringLiteral("  ") + name + QStringLiteral(" "), QString(),
                            QStringLiteral("客户来电"), QStringLiteral("问价格"), QStringLiteral("小王"),
                            QString::fromLatin1(c.phone), QString(), c.kind);
        // Searches for the name without blanks, so a name stored as typed would give no id and
        // stop the test.
        const QString id =
            db().value(QStringLiteral("select %1 from %2 where %3 = %4").arg(c.key, table, c.name, p(1)), {name})
                .toString();
        ASSERT_FALSE(id.isEmpty()) << c.table;
        EXPECT_EQ(rows(QStringLiteral("select count(*) from Contact where Cust_ID = %1 and %2 = %3")
                           .arg(p(1), QString::fromLatin1(c.phoneColumn), p(2)),
                       {id, QString::fromLatin1(c.phone)}),
                  1)
            << c.table;
        // The text is in Cust_Active and the tie to the party in Cust_Active_List, so both rows
        // must exist and belong together for the count to be 1.
        EXPECT_EQ(
            rows(QStringLiteral("select count(*) from Cust_Active_List l join Cust_Active a on a.Cust_Active_ID = "
                                "l.Cust_Active_ID where l.Cust_ID = %1 and a.Cust_Active_Msg = %2")
                     .arg(p(1), p(2)),
                 {id, QStringLiteral("问价格")}),
            1)
            << c.table;
        // The call also moves the party's last time. The comparison is by date, so the time of day
        // is not covered here.
        EXPECT_EQ(
            db().value(QStringLiteral("select %1 from %2 where %3 = %4").arg(c.lastTime, table, c.key, p(1)), {id})
                .toDateTime()
                .date(),
            at.date());
        // The same call again (the party and contact exist now): nothing new.
        DM::AddCustomerInfo(at, name, QString(), QStringLiteral("客户来电"), QStringLiteral("问价格"),
                            QStringLiteral("小王"), QString::fromLatin1(c.phone), QString(), c.kind);
        EXPECT_EQ(rows(QStringLiteral("select count(*) from %1 where %2 = %3").arg(table, c.name, p(1)), {name}), 1);
        EXPECT_EQ(rows(QStringLiteral("select count(*) from Contact where Cust_ID = %1").arg(p(1)), {id}), 1);
        EXPECT_EQ(rows(QStringLiteral("select count(*) from Cust_Active_List where Cust_ID = %1").arg(p(1)), {id}), 1);
    }
    // Three kinds, two calls each. The success text comes through the same list as errors, and it
    // is shown for the repeated call too, though that adds no rows.
    EXPECT_EQ(messages.errors.count(QStringLiteral("添加成功！")), 6);
    // A numbered new customer, as its own save numbers it.
    EXPECT_FALSE(db().value(QStringLiteral("select Cust_SerialNO from Customers where Cust_Name = %1").arg(p(1)),
                            {QStringLiteral("来电新户0")})
                     .toString()
                     .isEmpty());
}

TEST_P(IncomingData, NoNameNoContactAndUnknownPartiesAreHandledAsTheLogSays)
{
    // Counted before the call because a name of blanks leaves nothing to search for. Once trimmed
    // it is empty, and AddCustomerInfo then ends without a row and without a message.
    const qint64 before = rows(QStringLiteral("select count(*) from Customers"));
    DM::AddCustomerInfo(QDateTime::currentDateTime(), QStringLiteral("   "), QString(), QStringLiteral("t"), QString(),
                        QStringLiteral("c"), QStringLiteral("13800138000"), QString(), 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Customers")), before);
    EXPECT_TRUE(messages.errors.isEmpty());
    // A title but no contact: party and activity only.
    DM::AddCustomerInfo(QDateTime(QDate(2026, 2, 2), QTime(8, 0)), QStringLiteral("无联系人"), QString(),
                        QStringLiteral("客户来电"), QString(), QString(), QStringLiteral("88886666"), QString(), 0);
    const QString id = db().value(QStringLiteral("select Cust_ID from Customers where Cust_Name = %1").arg(p(1)),
                                  {QStringLiteral("无联系人")})
                           .toString();
    // The phone was given but the contact's name was not, and without a name no contact is made,
    // so the number does not reach the Contact table. The activity needs no more than the title.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Contact where Cust_ID = %1").arg(p(1)), {id}), 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Cust_Active_List where Cust_ID = %1").arg(p(1)), {id}), 1);

    // From the log: a party that does not exist is named in the error and
    // nothing is written; a row whose kind text is unknown counts as a customer.
    DM dm;
    // Half a minute before midnight on the last day searched. A search ending at the start of that
    // day, or at 23:59, would miss it.
    kzInsertRow(db(), QStringLiteral("Shorthand"),
                {{QStringLiteral("Shorthand_ID"), NewGUIDText()},
                 {QStringLiteral("User_ID"), me},
                 {QStringLiteral("Shorthand_Date"), QDateTime(QDate(2026, 2, 3), QTime(23, 59, 30))},
                 {QStringLiteral("Shorthand_CustName"), QStringLiteral("没有这个客户")},
                 {QStringLiteral("Shorthand_Type"), QStringLiteral("其它")},
                 {QStringLiteral("Shorthand_Title"), QStringLiteral("客户来电")}});
    dm.Search(QDate(2026, 2, 3), QDate(2026, 2, 3), QString());
    ASSERT_EQ(dm.ClientDataSet1.RecordCount(), 1) << "the end day counts whole";
    // Reads the kind of the current row, so a search has to come first. The text 其它 is none of the
    // known kinds and falls back to 0.
    EXPECT_EQ(dm.GetShorthandType(), 0);
    const qint64 actives = rows(QStringLiteral("select count(*) from Cust_Active"));
    // errorOf gives the text of the error raised by the call and an empty text when there is none.
    // The name from the log stands inside the message, between 客户 and 不存在.
    EXPECT_EQ(errorOf([&] { dm.AddActive(); }), QStringLiteral("客户没有这个客户不存在，请先添加该客户资料！"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from Cust_Active")), actives);
    // Starts the day after the call, so the list is emptied; the search below has no days and
    // finds the call again.
    dm.Search(QDate(2026, 2, 4), QDate(2026, 2, 5), QString());
    EXPECT_EQ(dm.ClientDataSet1.RecordCount(), 0);
    dm.Search(QString());
    EXPECT_EQ(dm.ClientDataSet1.RecordCount(), 1);
}

// A call makes a new party only for a user who may create one of its kind;
// a party that exists takes the call's contact and activity all the same,
// and a missing right of one kind holds back no other.
TEST_P(IncomingData, ANewPartyIsMadeOnlyWithTheInsertRightOfItsKind)
{
    // The rights left in a class that is cut down: seeing, editing and deleting stay, creating
    // does not. A refusal can then be put down to the missing insert right.
    const int noNew = KzRightBits::ReadOnly | KzRightBits::Edit | KzRightBits::Delete | KzRightBits::System;
    QList<QPair<QString, int>> noCustomer;
    // Customer rights are spread over five classes, and the insert right is taken from all of them
    // here. Channels and suppliers have one class each in the cases below.
    for (const char *rightClass :
         {"rcCustomersBase", "rcCustomersDetail", "rcCustomersFinance", "rcCustomersDemand", "rcCustomersCustom"})
        noCustomer << qMakePair(QString::fromLatin1(rightClass), noNew);
    const struct
    {
        int kind;
        const char *table, *key, *name;
        QList<QPair<QString, int>> bits;
        const char *message;
    } cases[] = {
        {0, "Customers", "Cust_ID", "Cust_Name", noCustomer, "您没有新建客户的权限，不能添加！"},
        {1,
         "Channel",
         "Channel_ID",
         "Channel_Name",
         {{QStringLiteral("rcChannel"), noNew}},
         "您没有新建渠道的权限，不能添加！"},
        {2,
         "Provide",
         "Provide_ID",
         "Provide_Name",
         {{QStringLiteral("rcProvide"), noNew}},
         "您没有新建供应商的权限，不能添加！"},
    };
    const QDateTime at(QDate(2026, 5, 7), QTime(9, 0));
    // Time, contact and phone are the same for each use, so the name and the kind are what makes
    // one call differ from another.
    const auto add = [&at](const QString &name, int kind) {
        DM::AddCustomerInfo(at, name, QString(), QStringLiteral("客户来电"), QStringLiteral("问货期"),
                            QStringLiteral("小李"), QStringLiteral("13800138000"), QString(), kind);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        // Each round logs in with the limits of its own kind, replacing those of the round before.
        // Without this the third round would still lack an earlier kind's right.
        kzLoginLimitedGroup(db(), *client, QStringLiteral("G-CALLS"), c.bits);
        // The success texts are counted at the end of the round, so those of earlier rounds must
        // go first.
        messages.errors.clear();
        const QString table = QString::fromLatin1(c.table);
        const QString name = QStringLiteral("无权新建%1").arg(c.kind);
        // Whole tables are counted, because a refused party has no id under which its contact or
        // activity could be sought.
        const qint64 contacts = rows(QStringLiteral("select count(*) from Contact"));
        const qint64 actives = rows(QStringLiteral("select count(*) from Cust_Active"));
        // The refusal has to come before the first write: the three counts that follow show no
        // party, no contact and no activity left behind.
        EXPECT_EQ(errorOf([&] { add(name, c.kind); }).toStdString(), c.message);
        EXPECT_EQ(rows(QStringLiteral("select count(*) from %1 where %2 = %3").arg(table, c.name, p(1)), {name}), 0);
        EXPECT_EQ(rows(QStringLiteral("select count(*) from Contact")), contacts);
        EXPECT_EQ(rows(QStringLiteral("select count(*) from Cust_Active")), actives);

        // A party of that name exists: the call is its contact and activity.
        const QString existing = QStringLiteral("已有的%1").arg(c.kind);
        // Written straight to the table, since the group has no right to make this party through a
        // call.
        const QString id = party(table, QString::fromLatin1(c.key), QString::fromLatin1(c.name), existing);
        EXPECT_EQ(errorOf([&] { add(existing, c.kind); }).toStdString(), "");
        EXPECT_EQ(rows(QStringLiteral("select count(*) from Cust_Active_List where Cust_ID = %1").arg(p(1)), {id}), 1);
        EXPECT_EQ(rows(QStringLiteral("select count(*) from Contact where Cust_ID = %1").arg(p(1)), {id}), 1);

        // The next kind, whose right the group holds, is made.
        const int other = (c.kind + 1) % 3;
        EXPECT_EQ(errorOf([&] { add(QStringLiteral("有权新建%1").arg(c.kind), other); }).toStdString(), "");
        // One for the party that existed and one for the next kind. The refused call raised an
        // error instead and adds nothing to the count.
        EXPECT_EQ(messages.errors.count(QStringLiteral("添加成功！")), 2);
    }
}

// Covers the tests over a database. The number test at the top is no part of this suite and runs
// once.
INSTANTIATE_TEST_SUITE_P(Roads, IncomingData, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
