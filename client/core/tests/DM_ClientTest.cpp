/*
 * Drives TDM_ClientForm against a real database, opened directly or reached through a
 * TestAppServer, and checks both its answers and the rows it leaves behind. SetUp opens the road
 * named by the test parameter and proves the system user's password, but does not log in. Tests
 * that need special options or customers write those rows first and call logIn() afterwards,
 * because the login reads them and acts on them. Such rows go straight into the database through
 * db(), past the client. The client takes its date from the field now, so a test changes the day
 * by assigning it.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

#include "ClientTestSupport.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientFiles.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/UDPConnection.h"
#include "client/faces/KzAdminServices.h"
#include "client/faces/KzOfficeServices.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// The mode bits of a file or folder as stat() reads them; -1 when missing.
int modeOf(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type:
    // a regular file's 0100600 becomes 0600, which can be compared directly.
    return int(st.st_mode & 07777);
}

// Opening for writing creates the file or empties an existing one, and it closes when f goes out
// of scope. A failed ASSERT here leaves just this helper; the calling test runs on with the
// failure recorded.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

const QString kPublic = QString::fromLatin1(TDM_ClientForm::PublicAccountUserID);

// A client logged in as the built-in system user on one road, its server
// date set by the test.
class ClientTest : public ::testing::TestWithParam<TestRoad>
{
protected:
    // A skip or a failed ASSERT in here keeps the test body from running, but TearDown still runs,
    // so it has to cope with pointers that were never set.
    void SetUp() override
    {
        if (roadNeedsPostgres(GetParam()) && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        // Each branch must leave a complete configuration in the folder before the access form is
        // built below. The local roads leave server null, and db() depends on that to pick the
        // right database.
        switch (GetParam()) {
        case TestRoad::LocalSqlite: folder.makeJet(); break;
        case TestRoad::LocalPostgres: folder.makePostgres(); break;
        case TestRoad::UdpSqlite:
            server = std::make_unique<TestAppServer>(TKzDBType::Jet, TestAppServer::Transport::Udp);
            folder.makeUserConfig({{QStringLiteral("Protocol"), QStringLiteral("UDP")},
                                   {QStringLiteral("ServerName"), QStringLiteral("127.0.0.1")},
                                   {QStringLiteral("UDPPort"), QString::number(server->port())}});
            break;
        default:
            server =
                std::make_unique<TestAppServer>(GetParam() == TestRoad::TcpSqlite ? TKzDBType::Jet : TKzDBType::ADO);
            folder.makeNetwork(server->port());
            break;
        }
        // The form opens its road while it is constructed, so roadOpen() can be asked at once. On
        // failure the recorded error messages explain why.
        dm = std::make_unique<TDM_DataAccessForm>(folder.path());
        ASSERT_TRUE(dm->roadOpen()) << messages.errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(dm->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)));
        client = std::make_unique<TDM_ClientForm>(dm.get());
        // The source reads now at each call instead of keeping a copy, so assigning the field
        // later is enough to move the client to another day.
        client->setDateTimeSource([this] { return now; });
    }
    void TearDown() override
    {
        // The client holds a plain pointer to dm, so it has to be destroyed first. Its destructor
        // also empties the temporary folder.
        client.reset();
        dm.reset();
    }

    // The login's order of writes.
    void logIn()
    {
        // No password is asked for here, since SetUp has already proved it. A test may call this
        // again on the same client to repeat the login.
        client->setUser_Name(QStringLiteral("admin"));
        client->setRight_Module_ID(QString(kzSystemGroupId));
        client->setUser_ID(QString(kzSystemUserId));
    }
    // On the network roads the data lives with the server, otherwise in the client's own folder.
    // folder.db is set by the local branches of SetUp, so it must not be reached on a network
    // road.
    TestMainDb &db() { return server ? server->db() : *folder.db; }
    QString p(int n) { return db().p(n); }
    // The option row of the key, in place of the one the database holds.
    void option(const QString &key, const QString &entry, const QVariant &uEntry = QVariant())
    {
        // Deleting first makes the call work whether or not the database was seeded with this key,
        // and keeps a single row per key.
        db().exec(QStringLiteral("delete from Lookup where FieldName='SystemOptions' and FieldValue=%1").arg(p(1)),
                  {key});
        // Entry and U_Entry carry the two halves of an option. For ProductNO they are the prefix
        // "P" and the tail length "8"; for a strategy they are "yes" and the number of days.
        db().exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry, U_Entry) "
                                 "values (%1, 'SystemOptions', %2, %3, %4)")
                      .arg(p(1), p(2), p(3), p(4)),
                  {NewGUIDText(), key, entry, uEntry});
    }
    // Seconds are the finest unit kept, and the fixed width makes the order of the texts the order
    // of the times.
    static QString stamp(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
    // Counts back from the test's date and not from the real clock: with now at 2026-03-18 09:30,
    // daysAgo(40) is 2026-02-06 09:30:00.
    QString daysAgo(int days) { return stamp(now.addDays(-days)); }
    void addCustomer(const QString &id, const QVariant &regTime, const QVariant &lastTime,
                     const QString &owner = QString(kzSystemUserId))
    {
        // The first placeholder stands twice, so the four values fill five columns and the
        // customer's name equals the ID. The lookup by name further down relies on this.
        db().exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_ID, Cust_RegTime, Cust_LastTime) "
                                 "values (%1, %1, %2, %3, %4)")
                      .arg(p(1), p(2), p(3), p(4)),
                  {id, owner, regTime, lastTime});
    }
    // A database from before the public account was seeded.
    void dropPublicAccount() { db().exec(QStringLiteral("delete from Users where User_ID = %1").arg(p(1)), {kPublic}); }
    // The count must be exactly one, so the answer is also false for a customer who does not
    // exist.
    bool ownedByPublic(const QString &custId)
    {
        return db().count(
                   QStringLiteral("select count(*) from Customers where Cust_ID = %1 and User_ID = %2").arg(p(1), p(2)),
                   {custId, kPublic})
            == 1;
    }

    // Members are destroyed from the last to the first, so the client goes before dm, and dm
    // before the server and folder it works with. Keep this order when adding a member.
    MessageRecorder messages;
    ClientFolder folder;
    std::unique_ptr<TestAppServer> server;
    std::unique_ptr<TDM_DataAccessForm> dm;
    std::unique_ptr<TDM_ClientForm> client;
    // A Wednesday.
    QDateTime now = QDateTime(QDate(2026, 3, 18), QTime(9, 30, 0));
};

} // namespace

TEST_P(ClientTest, TheLoginLoadsTheGroupsRightsAndTheDefaultOptions)
{
    logIn();
    // The global pointer must name the client under test, as other units reach the client services
    // through it.
    EXPECT_EQ(DM_ClientForm, client.get());
    EXPECT_TRUE(client->IsSystemAccount());
    EXPECT_TRUE(client->IsSystemUser(client->User_ID()));
    EXPECT_FALSE(client->IsSystemUser(kPublic));
    for (const QString &name : kzRightClassNames())
        EXPECT_TRUE(client->CheckRight(name, rtEdit, roInsert)) << name.toStdString();
    EXPECT_TRUE(client->CheckRight(QStringLiteral("rcCustomers"), rtReView, roInsert));
    try {
        // Class names are matched with exact case. CheckRight treats an unknown name as an error,
        // not as a refusal, and puts the name as it was asked for into the message.
        client->CheckRight(QStringLiteral("rccustomers"), rtEdit, roInsert);
        ADD_FAILURE() << "a class name in lower case was found";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("权限rccustomers没有找到！"));
    }
    ASSERT_NE(client->SystemOptions(), nullptr);
    EXPECT_TRUE(client->SystemOptions()->CanCopy);
    EXPECT_EQ(client->SystemOptions()->SelectNum, 20);
    EXPECT_EQ(client->CurrentDisplayFormat(), QStringLiteral("￥,0.00;￥,-0.00"));
    // The bulletin timer stays off because this test sets no CanReceiveAffiche option.
    EXPECT_FALSE(client->AgentTimer->isActive());
    // The IDs come already wrapped in single quotes, the user's first and the group's second, so a
    // reader that needs the bare ID must strip them.
    EXPECT_EQ(client->DataScopeValues(),
              QVariantList({u'\'' + QString(kzSystemUserId) + u'\'', u'\'' + QString(kzSystemGroupId) + u'\''}));
}

TEST_P(ClientTest, AGroupWithoutRowsFailsEveryRightTest)
{
    logIn();
    // A fresh GUID belongs to no group, so the setter loads no rights at all. Even the weakest
    // question, roReadOnly, then ends in an error from CheckRight.
    client->setRight_Module_ID(NewGUIDText());
    EXPECT_FALSE(client->IsSystemAccount());
    EXPECT_THROW(client->CheckRight(QStringLiteral("rcCustomers"), rtEdit, roReadOnly), KzError);
    // The question that only hides or locks gets a plain no.
    EXPECT_FALSE(client->HasRight(QStringLiteral("rcCustomers"), rtEdit, roReadOnly));
}

TEST_P(ClientTest, HasRightAnswersTheHeldClassesAndNoForAMissingOne)
{
    logIn();
    for (TRightSetType type : {rtEdit, rtReView, rtSystem}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(client->HasRight(QStringLiteral("rcCustomersFinance"), type, roInsert));
        // Starting from true makes the check meaningful: if the call threw before the assignment,
        // the variable would still be true and the last expectation would fail too.
        bool missing = true;
        EXPECT_NO_THROW(missing = client->HasRight(QStringLiteral("rcNoSuchClass"), type, roInsert));
        EXPECT_FALSE(missing);
    }
}

// The logged-in group's answers follow its rows edited in place, a re-login
// as another group and a re-login as the first again.
TEST_P(ClientTest, TheRightTestsFollowTheRowsAndTheGroupOfTheLogin)
{
    logIn();
    const QString name = QStringLiteral("rcCustomers");
    EXPECT_TRUE(client->CheckRight(name, rtEdit, roDelete));
    // A right is found in two steps: the class name gives the Right_Class_ID in RightClass, and
    // that ID finds the group's row in RightDataSet. The test walks the same way to reach the row
    // it edits.
    ASSERT_TRUE(client->RightClass.Locate(QStringLiteral("Right_Class_Name"), name));
    const QString classId = client->RightClass.FieldByName(QStringLiteral("Right_Class_ID")).AsString();
    ASSERT_TRUE(client->RightDataSet.Locate(QStringLiteral("Right_Class_ID"), classId));
    // The same question was answered yes just above, so this edit shows that an earlier answer is
    // not kept once the row changes.
    client->RightDataSet.ModifyUnlogged({{QStringLiteral("Right_Group_RightType"), KzRightBits::ReadOnly}});
    EXPECT_FALSE(client->CheckRight(name, rtEdit, roDelete));
    EXPECT_TRUE(client->HasRight(name, rtEdit, roReadOnly));
    // The row now names another class: the group has none of its own.
    client->RightDataSet.ModifyUnlogged({{QStringLiteral("Right_Class_ID"), QStringLiteral("no such class")}});
    EXPECT_THROW(client->CheckRight(name, rtEdit, roReadOnly), KzError);
    EXPECT_FALSE(client->HasRight(name, rtEdit, roReadOnly));

    // Leaving the group and coming back loads the rows anew. The delete right is there again
    // afterwards, so the edits above touched the loaded rows and not the stored ones.
    client->setRight_Module_ID(NewGUIDText());
    EXPECT_FALSE(client->HasRight(QStringLiteral("rcMail"), rtSystem, roReadOnly));
    client->setRight_Module_ID(QString(kzSystemGroupId));
    EXPECT_TRUE(client->CheckRight(name, rtEdit, roDelete));
    EXPECT_TRUE(client->HasRight(QStringLiteral("rcMail"), rtSystem, roReadOnly));
}

TEST_P(ClientTest, ANonIntegerNumberOptionFailsTheLoginNamingIt)
{
    // One good option is written beside the bad one, so the test can tell what a failed login
    // still leaves loaded.
    option(QStringLiteral("CanGridEdit"), QStringLiteral("yes"));
    option(QStringLiteral("SelectNum"), QString(), QStringLiteral("zwanzig"));
    try {
        logIn();
        FAIL() << "the login went through";
    } catch (const KzError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("SelectNum"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("zwanzig"))) << e.message().toStdString();
    }
    // CanGridEdit took effect although the login threw, so one unreadable number does not cost the
    // valid option.
    EXPECT_TRUE(client->SystemOptions()->CanGridEdit);

    // Put right, the same login goes through in full.
    db().exec(QStringLiteral("update Lookup set U_Entry = '30' where FieldValue = 'SelectNum'"));
    // The same client object logs in again, which shows that the failed attempt left nothing in
    // the way: the options are read anew and the rights are there.
    logIn();
    EXPECT_EQ(client->SystemOptions()->SelectNum, 30);
    EXPECT_TRUE(client->CheckRight(QStringLiteral("rcCustomers"), rtEdit, roEdit));
}

TEST_P(ClientTest, TheNumberingQueriesFindTheHighestNumberOfTheSeries)
{
    option(QStringLiteral("ProductNO"), QStringLiteral("P"), QStringLiteral("8"));
    logIn();
    struct Case
    {
        QStringList inUse;
        QString next;
    };
    // A number of this series is the prefix P and eight digits. In the fourth row p00000011 counts
    // in spite of its small letter, Q00000050 has another prefix and P0000001X does not end in a
    // digit. The highest tail is 11, so the answer is P00000012, written with the prefix as the
    // option spells it.
    const Case cases[] = {
        {{}, "P00000001"},
        {{"P00000009"}, "P00000010"},
        // All nines is never the basis; other lengths are typed by hand.
        {{"P00000005", "P99999999", "P000000123", "P0000123"}, "P00000006"},
        {{"p00000011", "Q00000050", "P0000001X", "P00000003"}, "P00000012"},
        // The prefix in other letters ranks by its tail, not by its letters.
        {{"P00000010", "p00000005"}, "P00000011"},
        {{"p00000010", "P00000020", "p00000030X"}, "P00000021"},
    };
    for (const Case &c : cases) {
        // The table is emptied before each case, since a higher number left by the case before
        // would otherwise decide the answer.
        db().exec(QStringLiteral("delete from Product"));
        for (const QString &no : c.inUse)
            db().exec(
                QStringLiteral("insert into Product (Product_ID, Product_SerialNO) values (%1, %2)").arg(p(1), p(2)),
                {NewGUIDText(), no});
        EXPECT_EQ(client->GetProductSerialNO(), c.next) << c.inUse.join(u' ').toStdString();
    }
    // Every kind's query runs on its table.
    for (const char *key : {"CustomerNO", "ProvideNO", "ChannelNO", "ContractNO", "QuoteNO", "Sale_OrderNO",
                            "Saleback_OrderNO", "StockNO", "StockbackNO", "RedressalNO"}) {
        // The expected text takes the prefix from the loaded options but spells out eight digits,
        // so it also holds the default length of each kind to eight. An empty series starts at 1.
        QString prefix;
        int length = 0;
        ASSERT_TRUE(client->SystemOptions()->serialSettings(QString::fromLatin1(key), &prefix, &length)) << key;
        EXPECT_EQ(client->GetNextSerialNO(QString::fromLatin1(key)), prefix + QStringLiteral("00000001")) << key;
    }
}

TEST_P(ClientTest, AClaimInsideTheSaveGivesAFreeNumberAndRefusesATakenOne)
{
    option(QStringLiteral("CustomerNO"), QStringLiteral("KH"), QStringLiteral("4"));
    logIn();
    // A claim has to share the transaction of the save that uses the number, so without an open
    // unit of work it is refused.
    EXPECT_THROW(client->ClaimSerialNO(QStringLiteral("CustomerNO")), KzError) << "outside a unit of work";
    db().exec(QStringLiteral("insert into Customers (Cust_ID, Cust_SerialNO) values ('C1', 'KH0007')"));
    {
        KzUnitOfWork work(*dm);
        // With no number given, the claim picks the next free one: KH0007 is stored, so the
        // four-digit tail becomes 0008.
        EXPECT_EQ(client->ClaimSerialNO(QStringLiteral("CustomerNO")), QStringLiteral("KH0008"));
        // A number typed by hand may jump ahead of the series. As it is free, it comes back
        // unchanged.
        EXPECT_EQ(client->ClaimSerialNO(QStringLiteral("CustomerNO"), QStringLiteral("KH0100")),
                  QStringLiteral("KH0100"));
        try {
            // Letter case does not make a number different: kh0007 collides with the stored
            // KH0007. The third argument is the error text, whose %s is replaced by the number as
            // typed.
            client->ClaimSerialNO(QStringLiteral("CustomerNO"), QStringLiteral("kh0007"),
                                  QStringLiteral("客户编号%s已经存在！"));
            ADD_FAILURE() << "a taken number was given out";
        } catch (const KzError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("客户编号kh0007已经存在！"));
        }
        work.commit();
    }
    // Every tail below all nines in use: the next would be all nines.
    db().exec(
        QStringLiteral("insert into Customers (Cust_ID, Cust_SerialNO) values ('C2', 'KH9998'), ('C3', 'KH9999')"));
    // KH9998 is the highest tail that counts, and its successor is all nines, which is never given
    // out. The claim throws instead of growing to a fifth digit.
    KzUnitOfWork work(*dm);
    EXPECT_THROW(client->ClaimSerialNO(QStringLiteral("CustomerNO")), KzError);
}

TEST_P(ClientTest, StrategiesRunOnceADayEachWithItsCutOff)
{
    // The two cut-offs differ on purpose: with now at 18 March, 30 days reach back to 16 February
    // and 60 days to 17 January. A customer can thus fall to one strategy and pass the other.
    option(QStringLiteral("ActiveStrategyEnabled"), QStringLiteral("yes"), QStringLiteral("30"));
    option(QStringLiteral("SaleStrategyEnabled"), QStringLiteral("yes"), QStringLiteral("60"));
    addCustomer(QStringLiteral("OLDCONTACT"), daysAgo(400), daysAgo(40));
    // Without a last contact the registration date counts. This customer registered 100 days ago
    // and is moved, while NEWNOCONTACT, registered 10 days ago, stays.
    addCustomer(QStringLiteral("NEVERCONTACTED"), daysAgo(100), QVariant());
    addCustomer(QStringLiteral("RECENT"), daysAgo(400), daysAgo(5));
    addCustomer(QStringLiteral("NEWNOCONTACT"), daysAgo(10), QVariant());
    // The sale strategy looks at the latest reviewed order.
    addCustomer(QStringLiteral("OLDSALE"), daysAgo(400), daysAgo(1));
    addCustomer(QStringLiteral("NEWSALE"), daysAgo(400), daysAgo(1));
    addCustomer(QStringLiteral("NOSALE"), daysAgo(100), daysAgo(1));
    const auto order = [&](const QString &cust, int days, bool reviewed) {
        db().exec(QStringLiteral("insert into Sale_Order (Sale_Order_ID, Cust_ID, Sale_Order_Date, Sale_Order_Review) "
                                 "values (%1, %2, %3, %4)")
                      .arg(p(1), p(2), p(3), p(4)),
                  {NewGUIDText(), cust, daysAgo(days), reviewed ? 1 : 0});
    };
    order(QStringLiteral("OLDSALE"), 70, true);
    // NEWSALE has one reviewed order past the 60 days and one of 10 days ago. It stays because the
    // latest one decides, not the oldest.
    order(QStringLiteral("NEWSALE"), 70, true);
    order(QStringLiteral("NEWSALE"), 10, true);
    // This order is not reviewed, yet RECENT is expected to stay, while NOSALE, with no order at
    // all, goes. An unreviewed order therefore does not count as a sale but does keep a customer
    // out of the rule for those without orders.
    order(QStringLiteral("RECENT"), 10, false);
    order(QStringLiteral("NEWNOCONTACT"), 5, true);

    logIn();
    for (const char *id : {"OLDCONTACT", "NEVERCONTACTED", "OLDSALE", "NOSALE"})
        EXPECT_TRUE(ownedByPublic(QString::fromLatin1(id))) << id;
    for (const char *id : {"RECENT", "NEWNOCONTACT", "NEWSALE"})
        EXPECT_FALSE(ownedByPublic(QString::fromLatin1(id))) << id;
    // The move must leave a record with both owners by name, the user who was logged in and the
    // strategy as the reason. The count of one also shows that this strategy recorded the move
    // once.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Cust_Move where Cust_ID = 'OLDCONTACT' and "
                                        "New_User_Name = '公用账户' and Old_User_Name = 'admin' and "
                                        "User_Name = 'admin' and Cust_Move_Reason = '客户策略-活动信息'")),
              1);
    // NOSALE was contacted yesterday, so the activity strategy cannot have moved it and the reason
    // must be the sales record.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Cust_Move where Cust_ID = 'NOSALE' and "
                                        "Cust_Move_Reason = '客户策略-销售记录'")),
              1);
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Cust_Move where Cust_Move_Date is null")), 0);
    EXPECT_EQ(client->StrategyLastDate(), QStringLiteral("20260318"));

    // Later the same day nothing runs; the next day does.
    addCustomer(QStringLiteral("LATER"), daysAgo(400), daysAgo(31));
    // One hour later it is 10:30 on the same day. LATER, last contacted 31 days ago, is past the
    // 30-day limit but stays, because the stored date already names today.
    now = now.addSecs(3600);
    client->InitData();
    EXPECT_FALSE(ownedByPublic(QStringLiteral("LATER")));
    now = now.addDays(1);
    client->InitData();
    EXPECT_TRUE(ownedByPublic(QStringLiteral("LATER")));
    EXPECT_EQ(client->StrategyLastDate(), QStringLiteral("20260319"));
    // The date of the last run is replaced, not added as a further row, even after two days with a
    // run.
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Lookup where FieldValue = 'StrategyLastDate'")), 1);
}

TEST_P(ClientTest, WithoutThePublicAccountNoCustomerChangesOwner)
{
    option(QStringLiteral("ActiveStrategyEnabled"), QStringLiteral("yes"), QStringLiteral("30"));
    addCustomer(QStringLiteral("OLDCONTACT"), daysAgo(400), daysAgo(40));
    // OLDCONTACT is 40 days without contact and would be moved under the 30-day option, so the
    // missing target account is what holds it back.
    dropPublicAccount();
    logIn();
    EXPECT_FALSE(ownedByPublic(QStringLiteral("OLDCONTACT")));
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from Cust_Move")), 0);
    // The day is marked as done although nothing could be moved, so the strategies are not tried
    // again until the next day.
    EXPECT_EQ(client->StrategyLastDate(), QStringLiteral("20260318"));
}

TEST_P(ClientTest, TheLoginPurgesLogEntriesOlderThanThreeMonths)
{
    const auto log = [&](const QDateTime &t) {
        db().exec(
            QStringLiteral("insert into SystemLog (SystemLog_ID, SystemLog_Time) values (%1, %2)").arg(p(1), p(2)),
            {NewGUIDText(), stamp(t)});
    };
    // The purge goes by the database's clock, not by the date the client
    // sends (here the test's own `now`, a day in March 2026).
    const QDateTime today = QDateTime::currentDateTime();
    // Two entries lie beyond the three-month limit and two within it. The nearest ones keep a full
    // day's distance, so a small difference between the clocks of test and database does not
    // change the result.
    log(today.addMonths(-4));
    log(today.addMonths(-3).addDays(-1));
    log(today.addMonths(-3).addDays(1));
    log(today.addDays(-1));
    logIn();
    EXPECT_EQ(db().count(QStringLiteral("select count(*) from SystemLog where SystemLog_Time < %1").arg(p(1)),
                         {stamp(today.addMonths(-3))}),
              0);
    // A lower bound is used because further entries may be written while the login runs; the two
    // recent ones must have survived.
    EXPECT_GE(db().count(QStringLiteral("select count(*) from SystemLog")), 2);
}

TEST_P(ClientTest, LookupsAnswerTheFirstMatchOrNothing)
{
    logIn();
    EXPECT_EQ(client->GetUser_NameByID(QString(kzSystemUserId)), QStringLiteral("admin"));
    EXPECT_EQ(client->GetUser_IDByName(QStringLiteral("admin")), QString(kzSystemUserId));
    // Unlike the serial numbers, names are compared with their case. A miss gives an empty string,
    // not an error.
    EXPECT_EQ(client->GetUser_IDByName(QStringLiteral("ADMIN")), QString()) << "equality is exact";
    EXPECT_EQ(client->GetCust_NameByID(QStringLiteral("none")), QString());
    // addCustomer uses the ID as the name too, so asking for the ID by the name C1 has to return
    // C1.
    addCustomer(QStringLiteral("C1"), QVariant(), QVariant());
    EXPECT_EQ(client->GetCust_IDByName(QStringLiteral("C1")), QStringLiteral("C1"));
    EXPECT_TRUE(client->UserNames().contains(QStringLiteral("admin")));

    option(QStringLiteral("ShowUser"), QStringLiteral("yes"));
    db().exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry) values "
                             "('L1', 'Cust_Type', '大客户', 'A'), ('L2', 'Cust_Type', '小客户', 'B'), "
                             "('L3', 'CustomField', 'x', 'A')"));
    client->GetLookupdata(QStringLiteral("Cust_Type"));
    EXPECT_EQ(client->LookupDataSet.RecordCount(), 2);
    // The second argument narrows the list by Entry: of the two Cust_Type rows, L2 with entry B
    // remains.
    client->GetLookupdata(QStringLiteral("Cust_Type"), QStringLiteral("B"));
    EXPECT_EQ(client->LookupDataSet.RecordCount(), 1);
    client->GetLookupdata(QStringLiteral("CustomField"));
    EXPECT_EQ(client->LookupDataSet.RecordCount(), 0) << "UI-text rows never show";
}

TEST_P(ClientTest, DataModulesAreSharedByNameAndFreedByTheNextLogin)
{
    logIn();
    TDM_RootForm *first = nullptr;
    // The call with a reference creates the module if the name is not registered yet and hands it
    // back through the argument. The next call, in other letters, must return the same object.
    client->GetDataModule(QStringLiteral("CustomerManagerDMForm"), first);
    TDM_RootForm *second = nullptr;
    client->GetDataModule(QStringLiteral("customermanagerdmform"), second);
    EXPECT_EQ(first, second);
    // The form with the name alone looks up and never creates, as the null results further down
    // show.
    EXPECT_EQ(client->GetDataModule(QStringLiteral("CUSTOMERMANAGERDMFORM")), first);
    TDM_RootForm *other = nullptr;
    client->GetDataModule(QStringLiteral("SchedulerDMForm"), other);
    delete other; // freed by its owner: the registry forgets it
    EXPECT_EQ(client->GetDataModule(QStringLiteral("SchedulerDMForm")), nullptr);
    EXPECT_EQ(client->DataModuleCount(), 1);
    // A QPointer turns null when its object is deleted, so the test can see the deletion without
    // touching freed memory.
    QPointer<TDM_RootForm> watch(first);
    // InitData frees the shared modules, so a pointer obtained from GetDataModule must not be kept
    // over a login.
    client->InitData();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(client->GetDataModule(QStringLiteral("CustomerManagerDMForm")), nullptr);
}

TEST_P(ClientTest, TheBulletinTimerShowsTheFirstUnreadBulletinAndComesBack)
{
    option(QStringLiteral("CanReceiveAffiche"), QStringLiteral("yes"));
    logIn();
    EXPECT_TRUE(client->AgentTimer->isActive());
    EXPECT_EQ(client->AgentTimer->interval(), 90000);
    QStringList shown;
    // The handler is shared by the whole program and this lambda refers to local variables, so it
    // has to be cleared before the test ends.
    KzOfficeServices::setReadBulletin([&](const QString &id) {
        EXPECT_FALSE(client->AgentTimer->isActive()) << "no second pop-up over the first";
        shown << id;
    });
    // The slot is called directly instead of waiting the 90 seconds. With no bulletin stored, the
    // handler must not run.
    client->AgentTimerTimer();
    EXPECT_TRUE(shown.isEmpty());
    db().exec(QStringLiteral("insert into Bulletin (Bulletin_ID, Bulletin_Title, Bulletin_Time) values "
                             "('B1', 'one', '2026-03-01 08:00:00'), ('B2', 'two', '2026-03-02 08:00:00')"));
    // For the system user B1 is read and B2 unread. The unread entry for B1 belongs to someone
    // else, so the answer must be B2 although B1 is older.
    db().exec(QStringLiteral("insert into Bulletin_List (Bulletin_List_ID, Bulletin_ID, User_ID, Bulletin_List_Readed) "
                             "values ('L1', 'B1', %1, 1), ('L2', 'B2', %1, 0), ('L3', 'B1', 'someone', 0)")
                  .arg(p(1)),
              {QString(kzSystemUserId)});
    client->AgentTimerTimer();
    EXPECT_EQ(shown, QStringList{QStringLiteral("B2")});
    // The timer was off while the handler ran, as the handler itself checks, and must be running
    // again now or later bulletins would never show.
    EXPECT_TRUE(client->AgentTimer->isActive());
    KzOfficeServices::setReadBulletin({});
}

TEST_P(ClientTest, PeriodsFollowTheServerDate)
{
    logIn();
    QDate start, end;
    client->StatwheelChange(start, end, 4);
    EXPECT_EQ(start, QDate(2026, 3, 9));
    EXPECT_EQ(end, QDate(2026, 3, 15));
    // Valid indexes run from 0 to 7, matching the eight names. Index 9 is unknown, so the dates
    // keep the values of the call before.
    client->StatwheelChange(start, end, 9);
    EXPECT_EQ(start, QDate(2026, 3, 9));
    EXPECT_EQ(client->StatwheelNames().size(), 8);
}

TEST_P(ClientTest, ServerDatesBecomeQueryValuesOfTheDatabaseKind)
{
    logIn();
    const QVariant v = client->GetKzDate(QDate(2026, 3, 5));
    // The access road decides here and not just the database: over TCP a server on SQLite also
    // gets the plain date text, while the local SQLite road gets an expression with CDate.
    if (GetParam() == TestRoad::LocalSqlite)
        EXPECT_EQ(v.toString(), QStringLiteral("{02E2C011-5059-4D73-B00B-C5F834FB49DF}CDate('2026-03-05')"));
    else
        EXPECT_EQ(v.toString(), QStringLiteral("2026-03-05"));
    EXPECT_EQ(client->GetDate(), QDate(2026, 3, 18));
}

TEST_P(ClientTest, TheSingleUserBackupRunsOnceOnTuesdaysAndFridays)
{
    if (GetParam() == TestRoad::LocalPostgres)
        GTEST_SKIP() << "the same steps as on SQLite around pg_dump";
    logIn();
    EXPECT_EQ(client->BackupFolder(), QDir(folder.path()).filePath(QStringLiteral("MoravelCRM_Backup")));
    const QString backups = QDir(folder.path()).filePath(QStringLiteral("backups"));
    client->setBackupFolder(backups);
    const auto mark = [&] {
        // The start value tells a key that was never written from one that was written empty. The
        // checks below need that difference.
        QString value = QStringLiteral("<none>");
        dm->userConfigValue(QStringLiteral("LastDate"), &value);
        return value;
    };
    const auto files = [&] { return QDir(backups).entryList(QDir::Files); };
    now = QDateTime(QDate(2026, 3, 17), QTime(18, 0)); // a Tuesday
    // The client's backup belongs to single-user mode. Over the network neither the folder nor the
    // mark may appear, even on a backup day.
    if (roadIsNetwork(GetParam())) {
        client->CheckBackup();
        EXPECT_FALSE(QFileInfo::exists(backups));
        EXPECT_EQ(mark(), QStringLiteral("<none>"));
        return;
    }
    client->CheckBackup();
    EXPECT_EQ(files().size(), 1);
    EXPECT_EQ(mark(), QStringLiteral("Yes"));
    // The first backup is removed so that a second run on the same day could not hide behind it.
    for (const QString &f : files())
        QFile::remove(QDir(backups).filePath(f));
    client->CheckBackup();
    EXPECT_TRUE(files().isEmpty()) << "one backup a day";
    // On Wednesday no backup is made, but the mark is cleared to an empty text. Without that, the
    // Yes from Tuesday would suppress the backup on Friday.
    now = now.addDays(1);
    client->CheckBackup();
    EXPECT_EQ(mark(), QString());
    EXPECT_TRUE(files().isEmpty());

    // A folder that cannot be made: the backup dialog decides.
    QFile blocker(QDir(folder.path()).filePath(QStringLiteral("blocker")));
    // A plain file stands where a parent folder is needed, so the backup folder cannot be created
    // whatever rights the test runs with.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    client->setBackupFolder(QDir(folder.path()).filePath(QStringLiteral("blocker/backups")));
    now = QDateTime(QDate(2026, 3, 20), QTime(18, 0)); // a Friday
    int dialogs = 0;
    bool backedUp = false;
    // The comma expression counts the call and then returns backedUp. As both are captured by
    // reference, changing the variable below changes the dialog's next answer.
    KzAdminServices::setBackupDialog([&] { return ++dialogs, backedUp; });
    client->CheckBackup();
    EXPECT_EQ(dialogs, 1);
    // A dialog that ends without a backup leaves the day open, so the next check asks again; the
    // mark is set once the dialog reports success.
    EXPECT_EQ(mark(), QString());
    backedUp = true;
    client->CheckBackup();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(mark(), QStringLiteral("Yes"));
    KzAdminServices::setBackupDialog({});
}

TEST_P(ClientTest, FoldersInTheDataFolderAreMadeOnDemand)
{
    if (GetParam() != TestRoad::LocalSqlite)
        GTEST_SKIP() << "nothing depends on the road";
    logIn();
    const QString temp = client->GetTempDir();
    ASSERT_FALSE(temp.isEmpty());
    // The closing slash is part of the contract, because file names are appended to the folder
    // directly, as with call.wav below.
    EXPECT_TRUE(temp.endsWith(u'/'));
    EXPECT_EQ(QDir(temp).absolutePath(), QDir(folder.path()).filePath(QStringLiteral("temp")));
    EXPECT_EQ(QFileInfo(temp).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    QFile recording(temp + QStringLiteral("call.wav"));
    ASSERT_TRUE(recording.open(QIODevice::WriteOnly));
    recording.write("RIFF");
    recording.close();
    // The recording is copied out of the temporary folder, which is emptied later. The copy keeps
    // the extension, and the returned path names the copy, not the source.
    const QString copy = client->GetRecordDir(recording.fileName());
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".wav")));
    EXPECT_EQ(QFileInfo(copy).dir().dirName(), QStringLiteral("RecordFile"));
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("RIFF"));
    EXPECT_EQ(client->GetRecordDir(temp + QStringLiteral("missing.wav")), QString()) << "no path to nothing";
    // The customers' calls are the owner's alone: the copy 0600 in a 0700
    // folder, whatever the process's umask would give.
    EXPECT_EQ(modeOf(copy), 0600);
    EXPECT_EQ(modeOf(QFileInfo(copy).absolutePath()), 0700);
}

// Viewed documents and played recordings do not pile up: the temporary folder
// is emptied when the client services end, and at start-up for what a crash
// left (the program calls the same function then).
TEST_P(ClientTest, TheTemporaryFolderIsEmptiedAtTheEndAndAtTheStart)
{
    if (GetParam() != TestRoad::LocalSqlite)
        GTEST_SKIP() << "nothing depends on the road";
    logIn();
    const QString temp = client->GetTempDir();
    ASSERT_FALSE(temp.isEmpty());
    // The names cover three cases that a simple clean-up could miss: non-Latin letters, a hidden
    // file and a file in a subfolder.
    const auto fill = [&temp] {
        for (const QString &name :
             {QStringLiteral("合同.docx"), QStringLiteral(".hidden"), QStringLiteral("sub/call.wav")}) {
            QDir().mkpath(QFileInfo(temp + name).absolutePath());
            touch(temp + name);
        }
    };
    fill();
    // A link to a file outside: the link goes, the file it points to stays.
    const QString outside = QDir(folder.path()).filePath(QStringLiteral("outside.txt"));
    touch(outside);
    ASSERT_TRUE(QFile::link(outside, temp + QStringLiteral("link.txt")));
    const QString recordings = QDir(folder.path()).filePath(QStringLiteral("RecordFile"));
    QDir().mkpath(recordings);
    touch(recordings + QStringLiteral("/kept.wav"));

    // Destroying the client triggers the first clean-up. The access form stays alive, which does
    // not matter to the folder.
    client.reset();
    EXPECT_TRUE(QDir(temp).exists());
    // Hidden and System are listed as well, since hidden files and broken links would otherwise
    // remain unseen and the folder would look empty.
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(recordings + QStringLiteral("/kept.wav"))) << "only the temporary folder";

    // No client exists at this point, so the folder is in the state a crash would leave, and the
    // function has to work from the path alone.
    fill();
    kzEmptyClientTempFolder(folder.path());
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList());
    kzEmptyClientTempFolder(QDir(folder.path()).filePath(QStringLiteral("none"))); // no folder: nothing to do
}

INSTANTIATE_TEST_SUITE_P(Roads, ClientTest,
                         ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres, TestRoad::TcpSqlite,
                                           TestRoad::TcpPostgres),
                         testRoadName);

// A type of its own gives these tests their own list of roads: they reuse the whole fixture but
// run over UDP, while the ClientTest cases run on the other four roads.
class ClientUdpTest : public ClientTest
{
};

TEST_P(ClientUdpTest, TheUserNameGoesToTheInstantMessagePresence)
{
    // The connection belongs to the access form, so this reference is good as long as dm lives.
    TUDPConnection &udp = *dm->ConnectionForm()->UDPClient;
    // Checked before the login so that the later match proves the login set the name.
    ASSERT_NE(udp.UserName, QStringLiteral("admin"));
    logIn();
    EXPECT_EQ(udp.UserName, QStringLiteral("admin"));
    // The login also switches the messages on; the test never calls setIMActive itself.
    EXPECT_TRUE(udp.IMActive());
    EXPECT_TRUE(client->CheckRight(QStringLiteral("rcCustomers"), rtSystem, roInsert));
}

INSTANTIATE_TEST_SUITE_P(Roads, ClientUdpTest, ::testing::Values(TestRoad::UdpSqlite), testRoadName);
