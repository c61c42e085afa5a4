// The customer search over the data scope and the actions on the found rows,
// on both databases.
#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "../SearchFixture.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzMessagingServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/partners/PartnersModule.h"
#include "client/partners/PartnersServices.h"
#include "client/search/KzSearchPanel.h"
#include "client/search/SearchCommandNames.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"

namespace {

// The customers' delete of the test: refuses the IDs it is told to, as the
// customer module refuses one with a reviewed order, and keeps the others.
class DeletingCustomers : public KzCustomersServicesStandIn
{
public:
    void DeleteCustomerByID(const QString &Cust_ID) override
    {
        KzCustomersServicesStandIn::DeleteCustomerByID(Cust_ID);
        if (refuse.contains(Cust_ID))
            throw KzError(QStringLiteral("该客户有已审核的单据，不能删除！"));
        deleted << Cust_ID;
    }
    QStringList refuse, deleted;
};

} // namespace

class SearchCenterDM : public SearchClientTest
{
protected:
    // U-A's scope: own C1 (two contacts, two matching orders), C2 of U-B
    // shared with U-A, C3 of U-C whom group G lists, C4 of U-B not shared,
    // C5 of U-A without contacts.
    void seedScope()
    {
        kzInsertUser(db(), kUserA, QStringLiteral("张三"), QString());
        kzInsertUser(db(), kUserB, QStringLiteral("李四"), QString());
        kzInsertUser(db(), kUserC, QStringLiteral("王五"), QString());
        customer(QStringLiteral("C1"), kUserA, 2, 0);
        customer(QStringLiteral("C2"), kUserB);
        customer(QStringLiteral("C3"), kUserC);
        customer(QStringLiteral("C4"), kUserB);
        customer(QStringLiteral("C5"), kUserA, 0);
        saleOrder(QStringLiteral("O1"), QStringLiteral("C1"), 500);
        saleOrder(QStringLiteral("O2"), QStringLiteral("C1"), 800);
        kzInsertRow(db(), QStringLiteral("Cust_User_List"),
                    {{QStringLiteral("Cust_User_List_ID"), QStringLiteral("S1")},
                     {QStringLiteral("Cust_ID"), QStringLiteral("C2")},
                     {QStringLiteral("User_ID"), kUserA}});
        kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("Q1")},
                     {QStringLiteral("User_ID"), kUserC},
                     {QStringLiteral("Right_Module_ID"), kGroup}});
    }
    KzDataPacket search(const KzWhereParams &where)
    {
        return TSearchCenterDMForm::GetSearchResult(where, kUserA, kGroup);
    }
};

TEST_P(SearchCenterDM, ResultListsTheScopeOneRowPerCustomerAndContact)
{
    seedScope();
    KzDataSet rows;
    KzWhereParams all;
    all.add(QStringLiteral("Cust_Name<>"), QString());
    rows.setData(search(all));
    // owned, shared and scope customers; C4 is another user's
    QStringList ids = SearchClientTest::column(rows, QStringLiteral("Cust_ID"));
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"C1", "C1", "C2", "C3", "C5"}));
    // a customer without contacts once, its contact columns empty; memos filled
    const QList<int> c5 = rowsWith(rows, QStringLiteral("Cust_ID"), QStringLiteral("C5"));
    ASSERT_EQ(c5.size(), 1);
    rows.setRecNo(c5.first() + 1);
    EXPECT_TRUE(kzFieldText(rows, QStringLiteral("Contact_ID")).isEmpty());
    EXPECT_EQ(kzFieldText(rows, QStringLiteral("Cust_Memo")), QStringLiteral("备注C5"));
    rows.setRecNo(rowsWith(rows, QStringLiteral("Contact_ID"), QStringLiteral("C1-K1")).first() + 1);
    EXPECT_EQ(kzFieldText(rows, QStringLiteral("Contact_Memo")), QStringLiteral("联系备注C1-K1"));
    EXPECT_EQ(kzFieldText(rows, QStringLiteral("User_Name")), QStringLiteral("张三"));

    // two matching orders: once per contact, not once per order
    const KzWhereParams money = kzSearchConditionWhereParams(
        {{"2", "Sale_Order_Money", QString::fromLatin1(RawValueMarker) + "100", "7"}}, QDate(2026, 5, 15));
    rows.setData(search(money));
    EXPECT_EQ(SearchClientTest::column(rows, QStringLiteral("Contact_ID")), (QStringList{"C1-K0", "C1-K1"}));
    // a contact condition lists only that contact
    const KzWhereParams name = kzSearchConditionWhereParams({{"0", "Contact_Name", "联系人C1-K1", "1"}}, QDate());
    rows.setData(search(name));
    EXPECT_EQ(SearchClientTest::column(rows, QStringLiteral("Contact_ID")), QStringList{"C1-K1"});
    // 本月 on the registration day, in the day form of either kind: a time of
    // day on the last day still counts
    db().exec(QStringLiteral("update Customers set Cust_RegTime='2026-05-31 18:30:00' where Cust_ID='C2'"));
    db().exec(QStringLiteral("update Customers set Cust_RegTime='2026-06-01 00:00:00' where Cust_ID='C3'"));
    for (const QString &form :
         {QStringLiteral("cast(convert(char(10),Cust_RegTime,120) as datetime)"),
          QStringLiteral("iif(Cust_RegTime is null,0,CDate(format(Cust_RegTime,'yyyy-mm-dd'))")}) {
        rows.setData(search(kzSearchConditionWhereParams({{"0", form, "DateCustom,8", "2"}}, QDate(2026, 5, 15))));
        EXPECT_EQ(SearchClientTest::column(rows, QStringLiteral("Cust_ID")), QStringList{"C2"}) << form.toStdString();
    }
}

TEST_P(SearchCenterDM, WindowSearchesWithItsPanelsAndTheSubstituteCondition)
{
    seedScope();
    // the system user sees everything through the system group's scope
    customer(QStringLiteral("C6"), QString::fromLatin1(kzSystemUserId), 1, 0, QStringLiteral("甲公司"));
    TSearchCenterForm &w = openWindow();
    w.KzButton1->click();
    const KzDataSet &result = w.DM()->SearchResultDataSet;
    EXPECT_TRUE(rowsWith(result, QStringLiteral("Cust_ID"), QStringLiteral("C6")).size() == 1);
    w.panel(1)->FieldValue_Edit->setText(QStringLiteral("甲"));
    w.KzButton1->click();
    EXPECT_EQ(SearchClientTest::column(result, QStringLiteral("Cust_ID")), QStringList{"C6"});
    // a number that does not read stops the search; the rows stay
    w.panel(2)->setSearchFieldName(QStringLiteral("Cust_Integral"));
    w.panel(2)->FieldValue_Number->setText(QStringLiteral("1.2.3"));
    w.KzButton1->click();
    EXPECT_EQ(messages.errors.value(0), QStringLiteral("请输入一个有效的数值！"));
    EXPECT_EQ(SearchClientTest::column(result, QStringLiteral("Cust_ID")), QStringList{"C6"});
}

TEST_P(SearchCenterDM, ShareFollowsTheOwnerGuardInSelectionOrder)
{
    customer(QStringLiteral("C1"), QString::fromLatin1(kzSystemUserId));
    customer(QStringLiteral("C2"), QString::fromLatin1(kzSystemUserId));
    TSearchCenterForm &w = openWindow();
    w.KzButton1->click();
    KzCustomersFace::standIn().calls.clear();
    selectRows(w.KzGrid1, {0, 1});
    w.DM()->Action(QLatin1String(KzSearchCommand::ShareCustomer))->trigger();
    ASSERT_EQ(KzCustomersFace::standIn().calls.size(), 1);
    EXPECT_TRUE(KzCustomersFace::standIn().calls.first().startsWith(QStringLiteral("ShowShareDialog")));
    // a user of another group who owns only the first row: nothing, silently
    // (a new login frees the data modules: the window goes first)
    window.reset();
    kzLoginLimitedGroup(db(), *client, QStringLiteral("G-LIMITED"));
    TSearchCenterForm &limited = openWindow();
    limited.KzButton1->click();
    KzDataSet &rows = limited.DM()->SearchResultDataSet;
    client->setUser_Name(kzFieldText(rows, QStringLiteral("User_Name")));
    rows.setRecNo(2);
    rows.Edit();
    rows.FieldByName(QStringLiteral("User_Name")).setAsString(QStringLiteral("别人"));
    rows.Post();
    KzCustomersFace::standIn().calls.clear();
    selectRows(limited.KzGrid1, {0, 1});
    limited.DM()->Action(QLatin1String(KzSearchCommand::ShareCustomer))->trigger();
    EXPECT_TRUE(KzCustomersFace::standIn().calls.isEmpty());
    EXPECT_TRUE(messages.errors.isEmpty());
    // and the delete item does nothing for him either, whatever reaches it
    messages.answer = KzClientMessages::Yes;
    limited.DM()->Action(QLatin1String(KzSearchCommand::DeleteCustomer))->trigger();
    EXPECT_TRUE(messages.questions.isEmpty());
}

TEST_P(SearchCenterDM, DeleteIsBatchOrSingleAndStopsAtTheFirstRefusal)
{
    for (const char *id : {"C1", "C2", "C3"})
        customer(QString::fromLatin1(id), QString::fromLatin1(kzSystemUserId), 2);
    DeletingCustomers customers;
    KzCustomersFace::install(&customers);
    struct Uninstall
    {
        ~Uninstall() { KzCustomersFace::install(nullptr); }
    } uninstall;
    TSearchCenterForm &w = openWindow();
    w.KzButton1->click();
    KzDataSet &result = w.DM()->SearchResultDataSet;
    ASSERT_EQ(result.RecordCount(), 6);
    messages.answer = KzClientMessages::Yes;

    // without batch deletion only the current row's customer goes
    client->SystemOptions()->CanBatchDeleteCustomerInfo = false;
    const QString first = kzFieldText(result, QStringLiteral("Cust_ID"));
    selectRows(w.KzGrid1, {0, 2, 4});
    w.DM()->Action(QLatin1String(KzSearchCommand::DeleteCustomer))->trigger();
    EXPECT_EQ(customers.deleted, QStringList{first});
    EXPECT_EQ(result.RecordCount(), 4);
    EXPECT_TRUE(rowsWith(result, QStringLiteral("Cust_ID"), first).isEmpty());

    // batch: each customer once, in order; the refused one stops the loop,
    // what was deleted before it leaves the list
    client->SystemOptions()->CanBatchDeleteCustomerInfo = true;
    const QStringList left = SearchClientTest::column(result, QStringLiteral("Cust_ID"));
    customers.refuse = {left.at(2)};
    selectRows(w.KzGrid1, {0, 1, 2, 3});
    w.DM()->Action(QLatin1String(KzSearchCommand::DeleteCustomer))->trigger();
    EXPECT_EQ(customers.deleted, (QStringList{first, left.at(0)}));
    EXPECT_EQ(SearchClientTest::column(result, QStringLiteral("Cust_ID")), (QStringList{left.at(2), left.at(3)}));
    EXPECT_EQ(messages.errors.value(0), QStringLiteral("该客户有已审核的单据，不能删除！"));
}

// Channels go through the partners module, which deletes each with what
// hangs on it under its own checks; the list loses what was deleted.
TEST_P(SearchCenterDM, ChannelDeleteGoesThroughThePartnersModule)
{
    // Registered once per process (its data modules and verbs); its face
    // again for each test.
    static const bool registered = (kzRegisterPartnersModule(), true);
    Q_UNUSED(registered);
    KzPartnersModuleServices services;
    KzPartnersFace::install(&services);
    struct Uninstall
    {
        ~Uninstall() { KzPartnersFace::install(nullptr); }
    } uninstall;
    for (const char *id : {"CH1", "CH2"})
        kzInsertRow(db(), QStringLiteral("Channel"),
                    {{QStringLiteral("Channel_ID"), QString::fromLatin1(id)},
                     {QStringLiteral("User_ID"), QString::fromLatin1(kzSystemUserId)},
                     {QStringLiteral("Channel_Name"), QStringLiteral("渠道") + QLatin1String(id)}});
    TSearchCenterForm &w = openWindow();
    KzDataSet &channels = w.DM()->ChannelDataSet;
    channels.CreateDataSet({{QStringLiteral("Channel_ID"), KzFieldType::String, 36},
                            {QStringLiteral("User_NameEx"), KzFieldType::String, 50}});
    channels.Open();
    for (const char *id : {"CH1", "CH2"})
        channels.AppendUnlogged({{QStringLiteral("Channel_ID"), QString::fromLatin1(id)},
                                 {QStringLiteral("User_NameEx"), QStringLiteral("admin")}});
    channels.First();
    messages.answer = KzClientMessages::Yes;
    w.DM()->Action(QLatin1String(KzSearchCommand::DeleteChannel))->trigger();
    EXPECT_TRUE(messages.errors.isEmpty()) << messages.errors.join(u'|').toStdString();
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Channel where Channel_ID='CH1'")), 0);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Channel where Channel_ID='CH2'")), 1);
    EXPECT_EQ(SearchClientTest::column(channels, QStringLiteral("Channel_ID")), QStringList{"CH2"});
}

TEST_P(SearchCenterDM, DistinctKeepsOneRowPerCustomerOverAThousand)
{
    TSearchCenterForm &w = openWindow();
    KzDataSet &result = w.DM()->SearchResultDataSet;
    result.CreateDataSet({{QStringLiteral("Cust_ID"), KzFieldType::String, 36},
                          {QStringLiteral("Contact_ID"), KzFieldType::String, 36},
                          {QStringLiteral("Contact_IsMain"), KzFieldType::Boolean, 0}});
    result.Open();
    // first A (not main), B (main), C: B stays; customers' rows lie far apart
    for (int round = 0; round < 3; ++round)
        for (int c = 0; c < 1000; ++c)
            result.AppendUnlogged({{QStringLiteral("Cust_ID"), QStringLiteral("C%1").arg(c)},
                                   {QStringLiteral("Contact_ID"), QStringLiteral("C%1-K%2").arg(c).arg(round)},
                                   {QStringLiteral("Contact_IsMain"), round == 1 && c % 2 == 0}});
    w.DM()->Action(QLatin1String(KzSearchCommand::Distinct))->trigger();
    ASSERT_EQ(result.RecordCount(), 1000);
    const QStringList kept = SearchClientTest::column(result, QStringLiteral("Contact_ID"));
    EXPECT_TRUE(kept.contains(QStringLiteral("C0-K1"))); // its main contact
    EXPECT_TRUE(kept.contains(QStringLiteral("C1-K0"))); // no main: the first met
    EXPECT_TRUE(kept.contains(QStringLiteral("C998-K1")));
    EXPECT_EQ(result.ChangeCount(), 0); // nothing for the database
}

TEST_P(SearchCenterDM, MailAndNotesGoToTheMessagingFace)
{
    kzInsertRow(db(), QStringLiteral("Customers"),
                {{QStringLiteral("Cust_ID"), QStringLiteral("C1")},
                 {QStringLiteral("User_ID"), QString::fromLatin1(kzSystemUserId)},
                 {QStringLiteral("Cust_Name"), QStringLiteral("客户C1")}});
    contact(QStringLiteral("C1"), QStringLiteral("K1"), true, QStringLiteral("a@example.com\nnot-an-address"));
    contact(QStringLiteral("C1"), QStringLiteral("K2"), false);
    TSearchCenterForm &w = openWindow();
    w.KzButton1->click();
    KzMessagingFace::standIn().calls.clear();
    selectRows(w.KzGrid1, rowsWith(w.DM()->SearchResultDataSet, QStringLiteral("Contact_ID"), QStringLiteral("K2")));
    w.DM()->Action(QLatin1String(KzSearchCommand::MailSend))->trigger();
    EXPECT_EQ(messages.errors.value(0), QStringLiteral("没有找到有效的邮件地址!"));
    selectRows(w.KzGrid1, {0, 1});
    w.DM()->Action(QLatin1String(KzSearchCommand::MailSend))->trigger();
    w.DM()->Action(QLatin1String(KzSearchCommand::SendNote))->trigger();
    QStringList calls;
    for (const KzMessagingServicesStandIn::Call &call : KzMessagingFace::standIn().calls)
        calls << QString::number(int(call.kind)) + QLatin1Char(' ') + call.recipients.join(QLatin1Char(','));
    using Kind = KzMessagingServicesStandIn::Kind;
    // Both contacts in one call: one call per contact would leave the last.
    EXPECT_EQ(calls,
              (QStringList{QString::number(int(Kind::Mail)) + " a@example.com",
                           QString::number(int(Kind::NoteByRecipients)) + " K1,K2"}));
    EXPECT_EQ(KzMessagingFace::standIn().lastRecipients.Kind, KzPartyKind::Customer);
}

INSTANTIATE_TEST_SUITE_P(Roads, SearchCenterDM, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
