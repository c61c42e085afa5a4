// The channel data module over both databases: its lists (the region's name
// computed), the deletion that keeps the channel's customers with the right
// class, the customer links and the regions; customers entered on the
// channel's tab, and reaching a channel or a supplier through the
// communication, calendar and customer faces.
#include "FaceRecorders.h"
#include "PartnersFixture.h"

#include "client/core/DM_DataAccess.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMessagingServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/partners/ChannelManagerDM.h"
#include "common/types/KzError.h"

namespace {

// Answers the customer dialog as the customer module does on OK: the name
// typed (and a number given), the row posted and stored through the
// caller's save in one unit.
class SavingCustomers : public KzCustomersServicesStandIn
{
public:
    QString name;
    // The row is posted first, so that SaveRow finds the edit in the dataset, and SaveRow runs
    // inside the unit, whose commit comes last. Returning true reports OK to the caller. A new
    // customer also gets a number made from its name, such as "KH-" followed by the name.
    bool ShowCustomerEditor(KzDataSet &ds, bool NewCustomer, const std::function<void()> &SaveRow) override
    {
        calls << QStringLiteral("ShowCustomerEditor %1").arg(NewCustomer);
        ds.FieldByName(QStringLiteral("Cust_Name")).setValue(name);
        if (NewCustomer)
            ds.FieldByName(QStringLiteral("Cust_SerialNO")).setValue(QStringLiteral("KH-") + name);
        ds.Post();
        KzUnitOfWork work(*DM_DataAccessForm);
        SaveRow();
        work.commit();
        return true;
    }
};

const QString C1 = QStringLiteral("C1");
const QString C2 = QStringLiteral("C2");

// Gives each test two nested regions, a channel C1 in the lower one, a channel C2 without a
// region, and two customers that belong to no channel yet. The commands under test act on the
// module's current rows, so a test chooses its channel with Locate and calls the command without a
// key. Results are then read from the database with count(), classOf() and links(), and from the
// module's datasets to see that the list followed.
class ChannelDataTest : public PartnersFixture
{
protected:
    void prepareSuite() override
    {
        // "1" is the parent of top-level regions. 上海 hangs below 华东, so C1 is filed two levels
        // down and R-TOP holds a channel only through its sub-region.
        region(QStringLiteral("R-TOP"), QStringLiteral("1"), QStringLiteral("华东"));
        region(QStringLiteral("R-SUB"), QStringLiteral("R-TOP"), QStringLiteral("上海"));
        addChannel(C1, QStringLiteral("渠道一"), QStringLiteral("R-SUB"));
        addChannel(C2, QStringLiteral("渠道二"));
        for (const char *c : {"K1", "K2"})
            kzInsertRow(db(), QStringLiteral("Customers"),
                        {{QStringLiteral("Cust_ID"), QString::fromLatin1(c)},
                         {QStringLiteral("Cust_Name"), QStringLiteral("客户") + QString::fromLatin1(c)},
                         {QStringLiteral("User_ID"), me()},
                         {QStringLiteral("Cust_Class"), 0}});
        // Read after the inserts. C1 is then made the current row, which is the starting point the
        // tests rely on.
        channels()->GetChannelList(1, {}, {});
        ASSERT_TRUE(channels()->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), C1));
    }

    static TChannelManagerDMForm *channels() { return TChannelManagerDMForm::Instance(); }

    // Regions are rows of Lookup: FieldValue carries the key of the parent and Entry the name that
    // is shown.
    void region(const QString &id, const QString &parent, const QString &name)
    {
        kzInsertRow(db(), QStringLiteral("Lookup"),
                    {{QStringLiteral("Lookup_ID"), id},
                     {QStringLiteral("FieldName"), QStringLiteral("ChannelRegion")},
                     {QStringLiteral("FieldValue"), parent},
                     {QStringLiteral("Entry"), name}});
    }
    void addChannel(const QString &id, const QString &name, const QString &regionId = QString())
    {
        KzTestRow row = {{QStringLiteral("Channel_ID"), id},
                         {QStringLiteral("User_ID"), me()},
                         {QStringLiteral("Channel_Name"), name}};
        // Without a region the column is left out of the insert, so it stays null, which is what
        // the tests count as "in no region".
        if (!regionId.isEmpty())
            row << qMakePair(QStringLiteral("Channel_RegionID"), QVariant(regionId));
        kzInsertRow(db(), QStringLiteral("Channel"), row);
    }
    // Writes both halves of a membership, the link row and class 1 on the customer, since the
    // module is expected to keep the two in step. The key is built from both IDs, for example
    // "L-C1K1", so use it once per pair.
    void link(const QString &channel, const QString &cust)
    {
        kzInsertRow(db(), QStringLiteral("Channel_CustList"),
                    {{QStringLiteral("Channel_CustList_ID"), QStringLiteral("L-") + channel + cust},
                     {QStringLiteral("Channel_ID"), channel},
                     {QStringLiteral("Cust_ID"), cust}});
        db().exec(QStringLiteral("update Customers set Cust_Class=1 where Cust_ID=%1").arg(db().p(1)), {cust});
    }
    qint64 classOf(const QString &cust)
    {
        return count(QStringLiteral("select Cust_Class from Customers where Cust_ID=%1").arg(db().p(1)), {cust});
    }
    // Counts the customer's links over all channels, so 2 means that the customer is in both C1
    // and C2.
    qint64 links(const QString &cust)
    {
        return count(QStringLiteral("select count(*) from Channel_CustList where Cust_ID=%1").arg(db().p(1)), {cust});
    }
};

TEST_P(ChannelDataTest, TheListShowsTheRegionsNameAndTheKeywordIsTakenLiterally)
{
    // The channel stores just the key R-SUB; the shown text must be that region's own name, not
    // its parent's.
    EXPECT_EQ(kzFieldText(channels()->ChannelDataSet, QStringLiteral("Channel_Region")), QStringLiteral("上海"));
    // Puts "100%" into the memo of C2, so that the keyword below can find it there; no channel
    // name contains it.
    db().exec(QStringLiteral("update Channel set Channel_Memo='100%' where Channel_ID='C2'"));
    // The spaces around the first keyword must be dropped, since no stored text has them. In "渠道_"
    // the underscore stands for one character and so matches both 渠道一 and 渠道二. The lone quote must
    // give an empty list rather than an SQL error.
    const struct
    {
        const char *keyword;
        QStringList keys;
    } cases[] = {
        // % and _ are wildcards, a quote matches itself.
        {" 渠道 ", {C1, C2}}, {"渠道一", {C1}}, {"100%", {C2}}, {"渠道_", {C1, C2}}, {"'", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keyword);
        channels()->GetChannelList(3, {}, {QString::fromUtf8(c.keyword)});
        EXPECT_EQ(keysOf(channels()->ChannelDataSet, QStringLiteral("Channel_ID")), c.keys);
    }
    // C2 has no region and must stay out of the list for R-SUB.
    channels()->GetChannelListByRegion(QStringLiteral("R-SUB"));
    EXPECT_EQ(keysOf(channels()->ChannelDataSet, QStringLiteral("Channel_ID")), QStringList{C1});
}

TEST_P(ChannelDataTest, DeletingKeepsTheCustomersAndMarksOnlyThoseNoOtherChannelHolds)
{
    // K1 is held by C1 alone and K2 by both channels, so deleting C1 must treat the two customers
    // differently.
    link(C1, QStringLiteral("K1"));
    link(C1, QStringLiteral("K2"));
    link(C2, QStringLiteral("K2"));
    kzInsertRow(db(), QStringLiteral("Contact"),
                {{QStringLiteral("Contact_ID"), QStringLiteral("CT1")}, {QStringLiteral("Cust_ID"), C1}});
    // An order that is not reviewed does not block the deletion; it goes together with the
    // channel.
    kzInsertRow(db(), QStringLiteral("Sale_Order"),
                {{QStringLiteral("Sale_Order_ID"), QStringLiteral("SO1")},
                 {QStringLiteral("Cust_ID"), C1},
                 {QStringLiteral("Sale_Order_Review"), 0}});
    EXPECT_EQ(errorOf([] { channels()->DeleteChannel(); }).toStdString(), "");
    EXPECT_EQ(count(QStringLiteral("select count(*) from Channel where Channel_ID='C1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contact where Cust_ID='C1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Sale_Order where Cust_ID='C1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_ID in ('K1', 'K2')")), 2);
    // K1 lost its last channel and falls back to class 0. K2 is still linked to C2 and keeps class
    // 1.
    EXPECT_EQ(classOf(QStringLiteral("K1")), 0);
    EXPECT_EQ(classOf(QStringLiteral("K2")), 1);
    EXPECT_EQ(links(QStringLiteral("K2")), 1);
    // The list is not read again here: the deletion itself has to take the row out and leave
    // nothing pending.
    EXPECT_EQ(keysOf(channels()->ChannelDataSet, QStringLiteral("Channel_ID")), QStringList{C2});
    EXPECT_EQ(channels()->ChannelDataSet.ChangeCount(), 0);
}

TEST_P(ChannelDataTest, AnOrderReviewedMeanwhileKeepsTheChannel)
{
    link(C1, QStringLiteral("K1"));
    kzInsertRow(db(), QStringLiteral("Sale_Order"),
                {{QStringLiteral("Sale_Order_ID"), QStringLiteral("SO1")},
                 {QStringLiteral("Cust_ID"), C1},
                 {QStringLiteral("Sale_Order_Review"), 0}});
    // Another session reviews the order after the list was read.
    db().exec(QStringLiteral("update Sale_Order set Sale_Order_Review=1"));
    // The rows in the module were read before the order existed, so this refusal can come only
    // from a look at the database at the time of the deletion.
    EXPECT_EQ(errorOf([] { channels()->DeleteChannel(); }).toStdString(),
              "该渠道有已审核的订单、退货单或合同，不能删除！");
    EXPECT_EQ(count(QStringLiteral("select count(*) from Channel where Channel_ID='C1'")), 1);
    // K1 keeps its class, so the refusal must leave no half-done step behind; C1 also stays the
    // current row of the list.
    EXPECT_EQ(classOf(QStringLiteral("K1")), 1);
    EXPECT_EQ(kzFieldText(channels()->ChannelDataSet, QStringLiteral("Channel_ID")), C1);
    EXPECT_EQ(channels()->ChannelDataSet.ChangeCount(), 0);
}

TEST_P(ChannelDataTest, CustomersJoinOnceAndLeaveWithTheRightClass)
{
    QString pick = QStringLiteral("K1");
    // Takes the place of the customer selection. The variable is captured by reference and lives
    // as long as the test body that uses it.
    channels()->PickCustomer = [&pick] { return pick; };
    channels()->SelectCustomer();
    channels()->SelectCustomer(); // twice: one link
    EXPECT_EQ(links(QStringLiteral("K1")), 1);
    EXPECT_EQ(classOf(QStringLiteral("K1")), 1);
    // The same customer joins a second channel.
    ASSERT_TRUE(channels()->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), C2));
    // SelectCustomer() joins the customer to the current channel, now C2, so K1 gets a second link
    // while the one to C1 stays.
    channels()->SelectCustomer();
    EXPECT_EQ(links(QStringLiteral("K1")), 2);
    // Leaving one of two keeps the class; leaving the last clears it.
    channels()->LoadTab(ctsCustomer, C2);
    ASSERT_EQ(channels()->CustomerDataSet.RecordCount(), 1);
    // Removes the membership and the row on the tab, not the customer: K1 still exists at the end
    // of the test.
    channels()->DeleteCustomer();
    EXPECT_EQ(links(QStringLiteral("K1")), 1);
    EXPECT_EQ(classOf(QStringLiteral("K1")), 1);
    EXPECT_EQ(channels()->CustomerDataSet.RecordCount(), 0);
    channels()->LoadTab(ctsCustomer, C1);
    // This takes the last link of K1, and with it the class goes from 1 to 0.
    channels()->DeleteCustomer();
    EXPECT_EQ(links(QStringLiteral("K1")), 0);
    EXPECT_EQ(classOf(QStringLiteral("K1")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_ID='K1'")), 1);
}

TEST_P(ChannelDataTest, RegionNamesAreTrimmedAndCheckedWholeUnderTheirParent)
{
    // Each case sees the regions stored by those before it. 上海 is refused under R-TOP, where it
    // exists, but accepted under "1". If "上%" were compared as a pattern, it would match 上海 under
    // R-TOP and be refused.
    const struct
    {
        const char *name;
        const char *parent;
        const char *error; // "" when added
    } cases[] = {
        {" 华南 ", "1", ""},
        {"华东", "1", "该渠道等级已经存在！"},
        {" 上海 ", "R-TOP", "该渠道等级已经存在！"},
        {"上海", "1", ""},    // the same name under another parent
        {"上%", "R-TOP", ""}, // % is a plain character, not a pattern
        {"   ", "1", "渠道等级名称不能为空！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString error =
            errorOf([&c] { channels()->AddRegion(QString::fromLatin1(c.parent), QString::fromUtf8(c.name)); });
        EXPECT_EQ(error.toStdString(), std::string(c.error));
    }
    // Searching for the name without its spaces shows that the trimmed form was stored, not merely
    // compared.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lookup where FieldName='ChannelRegion' and Entry='华南'")), 1);
}

TEST_P(ChannelDataTest, ARegionWithAChannelBelowStaysAndAnEmptyOneGoesWithItsSubRegions)
{
    channels()->InitData();
    channels()->GetChannelList(1, {}, {});
    // No channel is filed directly under R-TOP. The refusal comes from C1 in R-SUB, so the check
    // must include the regions below.
    EXPECT_EQ(errorOf([] { channels()->DeleteRegion(QStringLiteral("R-TOP")); }).toStdString(),
              "该渠道等级下还有渠道资料,不能删除!");
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lookup where FieldName='ChannelRegion'")), 2);
    // The channel moves out of every region; the tree of regions then goes.
    ASSERT_TRUE(channels()->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), C1));
    // Moving to "1" means taking the channel out of the regions: the column becomes null instead
    // of holding "1".
    channels()->MoveChannelToRegion(QStringLiteral("1"));
    // Both channels count here: C1 was just moved out and C2 had no region from the start.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Channel where Channel_RegionID is null")), 2);
    // The computed name must empty at once in the loaded row, without reading the list again.
    EXPECT_EQ(kzFieldText(channels()->ChannelDataSet, QStringLiteral("Channel_Region")), QString());
    EXPECT_EQ(errorOf([] { channels()->DeleteRegion(QStringLiteral("R-TOP")); }).toStdString(), "");
    // Deleting R-TOP takes R-SUB along; a sub-region left behind would point to a parent that no
    // longer exists.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lookup where FieldName='ChannelRegion'")), 0);
}

TEST_P(ChannelDataTest, AChannelFiledMeanwhileKeepsTheRegion)
{
    channels()->InitData();
    channels()->GetChannelList(1, {}, {});
    ASSERT_TRUE(channels()->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), C1));
    // Leaves both channels without a region in the loaded rows, so nothing in memory speaks
    // against the deletion that follows.
    channels()->MoveChannelToRegion(QStringLiteral("1"));
    // The window's rows still show the regions empty; another session files
    // a channel under the sub-region before the deletion's unit.
    db().exec(QStringLiteral("update Channel set Channel_RegionID='R-SUB' where Channel_ID='C2'"));
    EXPECT_EQ(errorOf([] { channels()->DeleteRegion(QStringLiteral("R-TOP")); }).toStdString(),
              "该渠道等级下还有渠道资料,不能删除!");
    // The refusal must come before a region is removed: the sub-region holding C2 and its parent
    // are both still there.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lookup where FieldName='ChannelRegion'")), 2);
}

TEST_P(ChannelDataTest, CustomersEnteredOnTheTabJoinTheChannelAndAnEditKeepsTheOtherLinks)
{
    // K1 starts in both channels, so that an edit made through C1 has a link to C2 it could
    // wrongly change.
    link(C2, QStringLiteral("K1"));
    link(C1, QStringLiteral("K1"));
    SavingCustomers customers;
    KzFaceInstall<KzCustomersFace, IKzCustomersServices> installed(customers);

    customers.name = QStringLiteral("新渠道客户");
    // The current channel is still C1 from the setup, so the new customer must be linked to it and
    // marked with class 1 in the same save.
    channels()->NewCustomer();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers c inner join Channel_CustList l on "
                                   "l.Cust_ID=c.Cust_ID where c.Cust_Name='新渠道客户' and c.Cust_Class=1 and "
                                   "l.Channel_ID='C1'")),
              1);

    // Renaming the customer through one channel rewrites no link: the link
    // to the other channel stays where it was.
    channels()->LoadTab(ctsCustomer, C1);
    ASSERT_TRUE(channels()->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("K1")));
    customers.name = QStringLiteral("客户K1改名");
    // EditCustomer() opens the dialog for the current row of the customer tab, which is why K1 is
    // located first.
    channels()->EditCustomer();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_ID='K1' and Cust_Name='客户K1改名'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Channel_CustList where Cust_ID='K1' and Channel_ID='C2'")), 1);
    EXPECT_EQ(links(QStringLiteral("K1")), 2);
    // The row was stored through the SaveRow callback, so the tab must hold no changes left to
    // save.
    EXPECT_EQ(channels()->CustomerDataSet.ChangeCount(), 0);

    // A dialog closed without saving leaves nothing pending.
    KzCustomersServicesStandIn closing;
    KzFaceInstall<KzCustomersFace, IKzCustomersServices> closed(closing);
    const int before = channels()->CustomerDataSet.RecordCount();
    channels()->NewCustomer();
    EXPECT_EQ(closing.calls.size(), 1);
    // The row begun for the dialog must be gone again; an unchanged row count and no pending
    // changes show that.
    EXPECT_EQ(channels()->CustomerDataSet.RecordCount(), before);
    EXPECT_EQ(channels()->CustomerDataSet.ChangeCount(), 0);
}

TEST_P(ChannelDataTest, TheCommunicationCommandsHandTheChannelAndItsContactsToTheFaces)
{
    // Contacts refer to their channel through Cust_ID, the column that the contact of a supplier
    // uses as well.
    const auto contact = [this](const char *id, const char *channel, const char *name, const char *mail) {
        kzInsertRow(db(), QStringLiteral("Contact"),
                    {{QStringLiteral("Contact_ID"), QString::fromLatin1(id)},
                     {QStringLiteral("Cust_ID"), QString::fromLatin1(channel)},
                     {QStringLiteral("Contact_Name"), QString::fromUtf8(name)},
                     {QStringLiteral("Contact_Mail"), QString::fromLatin1(mail)}});
    };
    // Three contacts, one without an address and one whose address has spaces around it. The
    // result expected below leaves out the first and trims the second.
    contact("T1", "C1", "张三", "a@x.cn");
    contact("T2", "C1", "李四", "");
    contact("T3", "C1", "王五", " b@y.cn ");
    KzMessagingServicesStandIn messaging;
    KzFaceInstall<KzMessagingFace, IKzMessagingServices> installedMessaging(messaging);
    KzCustomersServicesStandIn customers;
    KzFaceInstall<KzCustomersFace, IKzCustomersServices> installedCustomers(customers);
    using Kind = KzMessagingServicesStandIn::Kind;

    // Mail: the addresses of the channel's contacts, the empty one left out,
    // joined by one CR; a channel without addresses opens nothing.
    EXPECT_EQ(channels()->GetContactMails(), QStringLiteral("a@x.cn\rb@y.cn"));
    channels()->SendMail();
    ASSERT_EQ(messaging.calls.size(), 1);
    EXPECT_EQ(messaging.calls.last().kind, Kind::Mail);
    EXPECT_EQ(messaging.calls.last().recipients, (QStringList{QStringLiteral("a@x.cn"), QStringLiteral("b@y.cn")}));
    channels()->SearchMail();
    EXPECT_EQ(messaging.calls.last().kind, Kind::MailSearch);
    ASSERT_TRUE(channels()->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), C2));
    messages.errors.clear();
    // C2 has no contacts. The number of recorded calls staying at 2 shows that no mail window was
    // opened, and the user gets a message instead.
    channels()->SendMail();
    EXPECT_EQ(messaging.calls.size(), 2);
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("没有找到有效的邮件地址！")});
    ASSERT_TRUE(channels()->ChannelDataSet.Locate(QStringLiteral("Channel_ID"), C1));
    // Besides checking for addresses, the call brings the contacts of C1 back into ContactDataSet,
    // which the Locate and the contact commands below need.
    ASSERT_TRUE(channels()->GetContactMails().size() > 0);

    // Short messages for the channel and for its current contact.
    channels()->SendNote();
    EXPECT_EQ(messaging.calls.last().kind, Kind::NoteByChannel);
    EXPECT_EQ(messaging.calls.last().recipients, QStringList{C1});
    // T3 becomes the current contact. This carries on below: the dial dialog and the calendar
    // entry take the name 王五 from the same row.
    ASSERT_TRUE(channels()->ContactDataSet.Locate(QStringLiteral("Contact_ID"), QStringLiteral("T3")));
    channels()->SendNote_1();
    EXPECT_EQ(messaging.calls.last().kind, Kind::NoteByChannelContact);
    EXPECT_EQ(messaging.calls.last().recipients, QStringList{QStringLiteral("T3")});

    // The dial dialog: a recorded call comes back as an activity of the
    // channel, stored with its recording and the channel's last contact.
    channels()->ToPhone();
    EXPECT_EQ(messaging.lastPhone.Cust_Type, QStringLiteral("渠道"));
    EXPECT_EQ(messaging.lastPhone.Cust_Name, QStringLiteral("渠道一"));
    EXPECT_EQ(messaging.lastPhone.Contact_Name, QStringLiteral("王五"));
    ASSERT_TRUE(messaging.lastPhone.AddActive);
    // Calls back as the dial dialog does after a recorded call. The module has to store the
    // activity for C1 with the text and the recording's ID, add its list row and set the channel's
    // last contact time.
    messaging.lastPhone.AddActive(QString(), QStringLiteral("谈了价格"), QStringLiteral("REC-1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active where Cust_ID='C1' and Cust_Active_Name='去电' "
                                   "and Shorthand_Record_ID='REC-1' and Cust_Active_Msg='谈了价格'")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Cust_Active_List where Cust_ID='C1'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Channel where Channel_ID='C1' and Channel_LastTime is not "
                                   "null")),
              1);

    // The recording of the shown activity tab is played and saved through
    // the customer module; no tab of activities, nothing.
    channels()->TabTypeSource = [] { return ctsActive; };
    channels()->RecordPlay();
    channels()->RecordSave();
    channels()->TabTypeSource = [] { return ctsContact; };
    // With the contact tab showing, playing does nothing, but stopping still goes through. The
    // list below therefore has three calls for the four commands.
    channels()->RecordPlay();
    channels()->RecordStop();
    channels()->TabTypeSource = nullptr;
    EXPECT_EQ(customers.calls,
              (QStringList{QStringLiteral("RecordPlayEx REC-1"), QStringLiteral("RecordSaveEx REC-1"),
                           QStringLiteral("RecordStopEx")}));

    // Calendar entries: the channel's, the contact's, a birthday only with a
    // birthday; without a calendar the user is told.
    QStringList entries;
    // Replaces the calendar by a recorder that notes the kind of party, its name and the contact.
    // The callback holds a reference to a local list, so it must be taken out before the test
    // ends.
    KzSchedulerServices::setAddEvent(
        [&entries](KzSchedulerServices::PartyKind kind, const QString &, const QString &, const QString &,
                   const QString &party, const QString &contactName,
                   const QString &) { entries << QStringLiteral("%1 %2 %3").arg(int(kind)).arg(party, contactName); });
    channels()->AddSchedulerEvent();
    channels()->AddSchedulerEvent_1();
    // The first entry ends in a space because the channel's own event names no contact. The number
    // 1 is the kind used for channels; the supplier test below gets 2.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("1 渠道一 "), QStringLiteral("1 渠道一 王五")}));
    try {
        // The current contact was stored without a birthday, so the command has to throw; getting
        // past this line is itself the failure.
        channels()->AddSchedulerEvent_2();
        ADD_FAILURE() << "a contact without birthday";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("请先选择联系人的生日!"));
    }
    // An empty function stands for a program without a calendar, and the command must then report
    // an error. It also drops the reference to the local list.
    KzSchedulerServices::setAddEvent({});
    EXPECT_THROW(channels()->AddSchedulerEvent(), KzError);
}

TEST_P(ChannelDataTest, ASuppliersCommandsNameTheSupplier)
{
    addProvide(QStringLiteral("P1"), me(), QStringLiteral("供应商甲"));
    kzInsertRow(db(), QStringLiteral("Contact"),
                {{QStringLiteral("Contact_ID"), QStringLiteral("PT1")},
                 {QStringLiteral("Cust_ID"), QStringLiteral("P1")},
                 {QStringLiteral("Contact_Name"), QStringLiteral("赵六")}});
    dm()->GetProvideList(1, {}, {});
    ASSERT_TRUE(dm()->ProvideDataSet.Locate(QStringLiteral("Provide_ID"), QStringLiteral("P1")));
    KzMessagingServicesStandIn messaging;
    KzFaceInstall<KzMessagingFace, IKzMessagingServices> installed(messaging);
    using Kind = KzMessagingServicesStandIn::Kind;
    // The note to the supplier itself needs no contacts, so it can be sent before they are loaded.
    dm()->SendNote();
    dm()->GetContactMails(); // loads the contacts of the supplier
    // Goes to the current contact. PT1 is the supplier's one contact, so it is the current row as
    // soon as the contacts are loaded.
    dm()->SendNote_1();
    dm()->ToPhone();
    // The dial dialog counts as a call too: two notes and the phone make three.
    ASSERT_EQ(messaging.calls.size(), 3);
    EXPECT_EQ(messaging.calls[0].kind, Kind::NoteByProvide);
    EXPECT_EQ(messaging.calls[1].kind, Kind::NoteByProvideContact);
    EXPECT_EQ(messaging.calls[1].recipients, QStringList{QStringLiteral("PT1")});
    EXPECT_EQ(messaging.lastPhone.Cust_Type, QStringLiteral("供应商"));
    EXPECT_EQ(messaging.lastPhone.Cust_Name, QStringLiteral("供应商甲"));
    QStringList entries;
    KzSchedulerServices::setAddEvent(
        [&entries](KzSchedulerServices::PartyKind kind, const QString &, const QString &, const QString &,
                   const QString &party, const QString &,
                   const QString &) { entries << QStringLiteral("%1 %2").arg(int(kind)).arg(party); });
    dm()->AddSchedulerEvent();
    // Removes the callback before its captured list goes out of scope, so that later tests do not
    // call into it.
    KzSchedulerServices::setAddEvent({});
    EXPECT_EQ(entries, QStringList{QStringLiteral("2 供应商甲")});
}

TEST_P(ChannelDataTest, LookupKeysNameTheChannelsFieldsAndTheSelectColumnsCarryTheCustomersKeys)
{
    // Two forms of key are accepted: "BE_" with the rest of a channel column, and "BE_Cust_Select"
    // with a number, as the customer keys have it. The number 6 still maps and 7 gives nothing.
    // Other customer keys such as BE_Cust_Country, and a name without "BE_", give an empty field.
    const struct
    {
        const char *key;
        const char *field;
    } cases[] = {
        {"BE_Country", "Channel_Country"},
        {"BE_Credit", "Channel_Credit"},
        {"BE_Select4", "Channel_Select4"},
        {"BE_Cust_Select1", "Channel_Select1"},
        {"BE_Cust_Select6", "Channel_Select6"},
        {"BE_Cust_Select7", ""},
        {"BE_Cust_Country", ""},
        {"BE_Region", ""}, // computed: the move dialog files it
        {"Select1", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(channels()->LookupKeyField(QString::fromLatin1(c.key)), QString::fromLatin1(c.field)) << c.key;
    EXPECT_EQ(dm()->LookupKeyField(QStringLiteral("BE_Cust_Select1")), QString()); // not a supplier's key
    // The same key gives a different answer here: for a supplier the region is a stored lookup
    // column, while for a channel it is computed.
    EXPECT_EQ(dm()->LookupKeyField(QStringLiteral("BE_Region")), QStringLiteral("Provide_Region"));
    // A column's values may come from a list under another name: provinces share the customers'
    // list, while Channel_Select2 has a list of its own name.
    EXPECT_EQ(channels()->LookupListOf(QStringLiteral("Channel_Province")), QStringLiteral("Cust_Province"));
    EXPECT_EQ(channels()->LookupListOf(QStringLiteral("Channel_Select2")), QStringLiteral("Channel_Select2"));
}

KZ_PARTNERS_ROADS(ChannelDataTest);

} // namespace
