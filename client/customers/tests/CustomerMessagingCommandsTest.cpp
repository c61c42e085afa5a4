// Mail, short messages and the telephone of the current customer and contact
// on a local SQLite file and on the throwaway PostgreSQL: the recipients the
// communication module's stand-in is given.
#include "CustomerDetailFixture.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMessagingServices.h"

namespace {

using Kind = KzMessagingServicesStandIn::Kind;
using Condition = IKzMessagingServices::MailSearchCondition;

class CustomerMessagingCommandsTest : public CustomerDetailTest
{
protected:
    void SetUp() override
    {
        CustomerDetailTest::SetUp();
        if (!client)
            return;
        standIn().calls.clear();
        standIn().lastSearch.clear();
        standIn().lastPhone = {};
    }
    static KzMessagingServicesStandIn &standIn() { return KzMessagingFace::standIn(); }

    // Values in more replace those of the same column in the basic row, since they are inserted
    // last.
    void contactWith(const QString &id, const QString &custId, const QString &name, const QVariant &mail,
                     const QVariantMap &more = {})
    {
        QVariantMap row{{QStringLiteral("Contact_ID"), id},
                        {QStringLiteral("Cust_ID"), custId},
                        {QStringLiteral("Contact_Name"), name},
                        {QStringLiteral("Contact_Mail"), mail}};
        row.insert(more);
        insert(QStringLiteral("Contact"), row);
    }
    // Opens the module, makes the customer current and loads its contacts, in that order, because
    // the load goes by the current customer. EXPECT is used since ASSERT cannot return from a
    // function with a result.
    TCustomerManagerDMForm *module(const QString &custId = QStringLiteral("C-ONE"))
    {
        TCustomerManagerDMForm *dm = openModule();
        EXPECT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), custId));
        dm->GetDetailData(ctsContact);
        return dm;
    }
    // Takes a copy, so the recorded call keeps its own order. Sorting makes the check independent
    // of the order in which contacts were read.
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
};

TEST_P(CustomerMessagingCommandsTest, MailGoesToTheContactsThatHaveAnAddress)
{
    customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
    customer(QStringLiteral("C-TWO"), QStringLiteral("乙公司"));
    contactWith(QStringLiteral("K-1"), QStringLiteral("C-ONE"), QStringLiteral("张三"), QStringLiteral("zhang@a.cn"));
    contactWith(QStringLiteral("K-2"), QStringLiteral("C-ONE"), QStringLiteral("李四"), QVariant());
    contactWith(QStringLiteral("K-3"), QStringLiteral("C-ONE"), QStringLiteral("王五"), QStringLiteral(" wang@b.cn "));
    contactWith(QStringLiteral("K-4"), QStringLiteral("C-TWO"), QStringLiteral("赵六"), QStringLiteral("zhao@c.cn"));
    TCustomerManagerDMForm *dm = module();
    // The contacts shown are another customer's (a load still pending): the
    // command reads the current customer's own.
    ASSERT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-TWO")));
    // Loads the contacts of C-TWO; the step back to C-ONE below does not load again, so the two
    // datasets disagree when the command starts.
    dm->GetDetailData(ctsContact);
    ASSERT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-ONE")));

    dm->SendMail();
    ASSERT_EQ(standIn().calls.size(), 1);
    EXPECT_EQ(standIn().calls[0].kind, Kind::Mail);
    EXPECT_EQ(sorted(standIn().calls[0].recipients),
              (QStringList{QStringLiteral("wang@b.cn"), QStringLiteral("zhang@a.cn")}));
    // Three rows are K-1 to K-3 of C-ONE: the command has replaced the single contact of C-TWO,
    // and K-2 stays in the list although it gets no mail.
    EXPECT_EQ(dm->ContactDataSet.RecordCount(), 3);

    dm->SearchMail();
    ASSERT_EQ(standIn().calls.size(), 2);
    EXPECT_EQ(standIn().calls[1].kind, Kind::MailSearch);
    QList<Condition> search = standIn().lastSearch;
    std::sort(search.begin(), search.end(), [](const Condition &a, const Condition &b) { return a.value < b.value; });
    EXPECT_EQ(search,
              (QList<Condition>{{QStringLiteral("Mail_Info_Form"), QStringLiteral("wang@b.cn")},
                                {QStringLiteral("Mail_Info_Form"), QStringLiteral("zhang@a.cn")}}));
    EXPECT_TRUE(messages.errors.isEmpty());

    // While the detail may not load, another customer's contacts still shown
    // get no mail.
    standIn().calls.clear();
    // With loading barred, the move to C-TWO leaves the contacts of C-ONE in place. Those have
    // addresses, so only a check of whose contacts they are leads to the error.
    dm->CanGetDetail = false;
    ASSERT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-TWO")));
    dm->SendMail();
    EXPECT_EQ(messages.errors, QStringList{QStringLiteral("没有找到有效的邮件地址！")});
    EXPECT_TRUE(standIn().calls.isEmpty());
}

TEST_P(CustomerMessagingCommandsTest, WithoutAnAddressTheUserIsToldAndNothingOpens)
{
    customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
    customer(QStringLiteral("C-NONE"), QStringLiteral("无联系人公司"));
    // An empty text and NULL are both stored here, because each must count as no address.
    contactWith(QStringLiteral("K-1"), QStringLiteral("C-ONE"), QStringLiteral("张三"), QStringLiteral(""));
    contactWith(QStringLiteral("K-2"), QStringLiteral("C-ONE"), QStringLiteral("李四"), QVariant());
    const QString notFound = QStringLiteral("没有找到有效的邮件地址！");

    // Contacts without addresses, then no contact at all.
    for (const QString &cust : {QStringLiteral("C-ONE"), QStringLiteral("C-NONE")}) {
        SCOPED_TRACE(cust.toStdString());
        // The errors gather across both rounds, so they are cleared to let each round expect
        // exactly three.
        messages.errors.clear();
        TCustomerManagerDMForm *dm = module(cust);
        dm->SendMail();
        dm->SearchMail();
        dm->SendMail_1();
        dm->SearchMail_1();
        // Four commands give three messages: SendMail, SearchMail and SendMail_1 each report,
        // while SearchMail_1 stays silent.
        EXPECT_EQ(messages.errors, QStringList(3, notFound)) << "the contact's search says nothing";
    }
    EXPECT_TRUE(standIn().calls.isEmpty());
}

TEST_P(CustomerMessagingCommandsTest, TheContactCommandsActOnTheCurrentContact)
{
    customer(QStringLiteral("C-ONE"), QStringLiteral("甲公司"));
    contactWith(QStringLiteral("K-1"), QStringLiteral("C-ONE"), QStringLiteral("张三"), QStringLiteral("zhang@a.cn"),
                {{QStringLiteral("Contact_PhoneWork"), QStringLiteral("010-1234")},
                 {QStringLiteral("Contact_Mobile"), QStringLiteral("13800000000")}});
    // A text that is no address is mailed as typed but never searched for.
    contactWith(QStringLiteral("K-2"), QStringLiteral("C-ONE"), QStringLiteral("李四"), QStringLiteral("li' or 1=1 %"),
                {{QStringLiteral("Contact_Fax"), QStringLiteral("020-9")}});
    TCustomerManagerDMForm *dm = module();

    // The _1 commands and ToPhone work on the contact that is current, so the row is located
    // before each group of commands.
    ASSERT_TRUE(dm->ContactDataSet.Locate(QStringLiteral("Contact_ID"), QStringLiteral("K-1")));
    dm->SendMail_1();
    dm->SearchMail_1();
    dm->SendNote_1();
    dm->SendNote();
    dm->ToPhone();
    ASSERT_TRUE(dm->ContactDataSet.Locate(QStringLiteral("Contact_ID"), QStringLiteral("K-2")));
    dm->SendMail_1();
    dm->SearchMail_1();
    dm->ToPhone();

    // Eight commands leave seven calls, as the search for K-2 is missing. A phone call lists the
    // kind, the customer, the contact and then just the numbers that are filled: two for K-1, the
    // fax alone for K-2.
    const QList<KzMessagingServicesStandIn::Call> expected = {
        {Kind::Mail, {QStringLiteral("zhang@a.cn")}},
        {Kind::MailSearch, {QStringLiteral("zhang@a.cn")}},
        {Kind::NoteByContact, {QStringLiteral("K-1")}},
        {Kind::NoteByCustomer, {QStringLiteral("C-ONE")}},
        {Kind::Phone,
         {QStringLiteral("客户"), QStringLiteral("甲公司"), QStringLiteral("张三"), QStringLiteral("010-1234"),
          QStringLiteral("13800000000")}},
        {Kind::Mail, {QStringLiteral("li' or 1=1 %")}},
        {Kind::Phone,
         {QStringLiteral("客户"), QStringLiteral("甲公司"), QStringLiteral("李四"), QStringLiteral("020-9")}},
    };
    // The sizes must agree before the loop, which indexes both lists by the same counter.
    ASSERT_EQ(standIn().calls.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(standIn().calls[i].kind, expected[i].kind);
        EXPECT_EQ(standIn().calls[i].recipients, expected[i].recipients);
    }
    // The dial dialog reads the module's contacts and logs a call through it.
    EXPECT_EQ(standIn().lastPhone.ContactDataSet, &dm->ContactDataSet);
    EXPECT_TRUE(bool(standIn().lastPhone.AddActive));

    // Without customers and contacts nothing opens.
    standIn().calls.clear();
    // The contacts are emptied first while the customer is still current, so the contact commands
    // are tried on their own. The customers follow, which leaves SendNote and SendMail nothing to
    // act on.
    dm->ContactDataSet.EmptyDataSet();
    dm->SendNote_1();
    dm->SearchMail_1();
    dm->CustomerDataSet.EmptyDataSet();
    dm->SendNote();
    dm->SendMail();
    EXPECT_TRUE(standIn().calls.isEmpty());
}

// Both database roads are listed, so each test above runs twice, with the road's name in the test
// name.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerMessagingCommandsTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName);

} // namespace
