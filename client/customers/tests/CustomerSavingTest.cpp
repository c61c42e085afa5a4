// Saving customers and contacts through the data module's dataset events, on
// a local SQLite file and on the throwaway PostgreSQL: numbering, the checks
// and bad input, the defaults of new rows, the filter after a save, the
// last-contact date, contacts, and deleting a customer with everything that
// belongs to it (refused, failing, or done).
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "ClientTestSupport.h"
#include "CustomerClientTest.h"
#include "OtherClientClaims.h"
#include "OtherClientHolding.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzLocalRoad.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzWhereParams.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/CustomerTree.h"
#include "client/customers/CustomerTreeNode.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzDataSetObserver.h"
#include "common/dataset/KzField.h"
#include "common/engine/TKzDataBase.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

namespace {

// A fixed day, handed to the login with the time 10:00, so that expected dates do not depend on
// the day the tests run.
const QDate kToday(2024, 3, 31);

// Each test gets the data module and, beside it, a plain connection to the same database. Rows are
// seeded and checked over that connection, past the module's datasets, so a value seen there was
// really stored and not just kept in memory.
class CustomerSavingTest : public CustomerClientTest
{
protected:
    void SetUp() override
    {
        // Without a login neither `db` nor `dm` is made; TearDown copes, as resetting an empty
        // pointer does nothing.
        if (!logInAsSystemUser(QDateTime(kToday, QTime(10, 0))))
            return;
        client->setDepartment(QStringLiteral("管理部"));
        // Questions are answered with yes unless a test changes this, so deletions go ahead by
        // default.
        messages.answer = KzClientMessages::Yes;
        db = std::make_unique<TKzDataBase>(isPg() ? KzDialect::PostgreSQL : KzDialect::SQLite);
        db->ConnectDB(folder.db->connStr());
        dm = std::make_unique<TCustomerManagerDMForm>();
    }
    // The data module goes first, while the connection, the client and the access object that were
    // there before it still exist.
    void TearDown() override
    {
        dm.reset();
        db.reset();
        client.reset();
        access.reset();
    }

    bool isPg() const { return roadNeedsPostgres(GetParam()); }
    // Reads the first row without asking whether there is one, so it is meant for statements such
    // as "select count(*)" that always return a row.
    qint64 count(const QString &sql, const QVariantList &binds = {})
    {
        return db->query(sql, binds).rows.first().value(0).toLongLong();
    }
    // The marker tells a missing row from a row whose value is NULL or empty, since both of those
    // read as an empty text.
    QString one(const QString &sql, const QVariantList &binds = {})
    {
        const KzDataPacket rows = db->query(sql, binds);
        return rows.rows.isEmpty() ? QStringLiteral("<none>") : rows.rows.first().value(0).toString();
    }
    // The n-th placeholder in the database's own spelling, "$2" or "?2", counted from 1 and filled
    // from position n - 1 of the bound values.
    QString p(int n) const { return isPg() ? QStringLiteral("$%1").arg(n) : QStringLiteral("?%1").arg(n); }
    // Stores the row directly, without the module's checks, numbering or defaults. A null number
    // is stored as NULL, and the owner is the system user, which the filter test relies on.
    void customer(const QString &id, const QString &name, const QString &serialNO = QString())
    {
        db->exec(QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name, Cust_SerialNO) values (%1, %2, "
                                "%3, %4)")
                     .arg(p(1), p(2), p(3), p(4)),
                 {id, QString(kzSystemUserId), name, serialNO.isNull() ? QVariant() : QVariant(serialNO)});
    }
    // Also fetches rows that a test has changed over `db` since the last load; the module's list
    // does not learn of them otherwise.
    void loadAll() { dm->GetCustomerList(KzCustomerListKind::Standard, {}, {}); }
    // The field belongs to whichever row is current, so a Locate, Append or Cancel before the call
    // decides what is read or written.
    KzField &cust(const char *name) { return dm->CustomerDataSet.FieldByName(QString::fromLatin1(name)); }
    KzField &contact(const char *name) { return dm->ContactDataSet.FieldByName(QString::fromLatin1(name)); }
    // Appends a customer of the name and posts it.
    void addCustomer(const QString &name, const QString &serialNO = QString())
    {
        // When Post throws, the dataset is left in insert state with the typed values, and the
        // caller has to Cancel before it appends again. A null number leaves the field untouched,
        // which is not the same as typing an empty one.
        dm->CustomerDataSet.Append();
        cust("Cust_Name").setValue(name);
        if (!serialNO.isNull())
            cust("Cust_SerialNO").setValue(serialNO);
        dm->CustomerDataSet.Post();
    }

    std::unique_ptr<TKzDataBase> db;
    std::unique_ptr<TCustomerManagerDMForm> dm;
};

TEST_P(CustomerSavingTest, NewCustomersAreNumberedFromTheSeries)
{
    // With four digits after the prefix, KH0007 counts, while KH12 is too short and X0009 has
    // another prefix, so the next is KH0008. For "K_" only K_0002 counts; if the underscore
    // matched any character, KX0005 would count too. KH9999 is passed over when the highest is
    // sought, so beside KH0003 the next is KH0004, and beside KH9998 the next would be KH9999
    // itself, which is refused. "kh0007" is refused beside KH0007, so case does not make a number
    // new.
    const struct
    {
        const char *what;
        const char *prefix;
        bool automatic;
        QStringList existing;
        const char *typed; // null: left empty
        const char *expected;
        const char *error;
    } cases[] = {
        {"next after the highest of prefix and length",
         "KH",
         false,
         {"KH0007", "KH12", "X0009"},
         nullptr,
         "KH0008",
         nullptr},
        {"first of the series", "KH", false, {"X0009"}, nullptr, "KH0001", nullptr},
        {"automatic replaces a typed number", "KH", true, {"KH0007"}, "MINE-1", "KH0008", nullptr},
        {"a typed number kept without automatic", "KH", false, {"KH0007"}, "MINE-1", "MINE-1", nullptr},
        {"a typed number in use is refused", "KH", false, {"KH0007"}, "kh0007", nullptr, "该客户编号已经存在!"},
        {"wildcards in the prefix are plain text",
         "K_",
         false,
         {"KX0005", "K_0002", "K%0009"},
         nullptr,
         "K_0003",
         nullptr},
        {"a tail of all nines is skipped", "KH", false, {"KH9999", "KH0003"}, nullptr, "KH0004", nullptr},
        {"the last number of the series", "KH", false, {"KH9998"}, nullptr, "KH9999", nullptr},
        {"beyond the end of the series", "KH", false, {"KH9998", "KH9999"}, nullptr, nullptr, "超出最大编号范围！"},
    };
    loadAll();
    TSystemOptions *options = client->SystemOptions();
    options->CustomerNOLength = 4;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the customer saved by the case before would make the name a duplicate, and
        // its number would count in the series.
        db->exec(QStringLiteral("delete from Customers"));
        for (int n = 0; n < c.existing.size(); ++n)
            customer(QStringLiteral("OLD-%1").arg(n), QStringLiteral("老客户%1").arg(n), c.existing.at(n));
        options->CustomerNOPrefix = QString::fromLatin1(c.prefix);
        options->AutoCreateCust_SerialNO = c.automatic;

        // A null `typed` becomes a null QString, for which addCustomer does not touch the number
        // field at all.
        const QString error =
            errorOf([&] { addCustomer(QStringLiteral("新客户"), c.typed ? QString::fromLatin1(c.typed) : QString()); });
        if (c.error) {
            EXPECT_EQ(error, QString::fromUtf8(c.error));
            EXPECT_EQ(dm->CustomerDataSet.State(), KzDataSetState::Insert) << "the row stays to be corrected";
            EXPECT_EQ(count(QStringLiteral("select count(*) from Customers")), c.existing.size());
            // The refused row would otherwise still be in insert state when the next case appends
            // its own.
            dm->CustomerDataSet.Cancel();
            continue;
        }
        ASSERT_EQ(error, QString());
        // Checked twice, in the current row and in the table, because the number is given during
        // the save and has to find its way back into the row the user sees.
        EXPECT_EQ(cust("Cust_SerialNO").AsString(), QString::fromLatin1(c.expected));
        EXPECT_EQ(one(QStringLiteral("select Cust_SerialNO from Customers where Cust_Name = %1").arg(p(1)),
                      {QStringLiteral("新客户")}),
                  QString::fromLatin1(c.expected));
    }

    // An edited customer whose number was blanked gets the next one; an
    // edit that keeps its number keeps it.
    options->CustomerNOPrefix = QStringLiteral("KH");
    // Automatic numbering is on for both edits: it replaces a typed number on a new customer, but
    // must not renumber an existing one.
    options->AutoCreateCust_SerialNO = true;
    db->exec(QStringLiteral("delete from Customers"));
    customer(QStringLiteral("C-1"), QStringLiteral("甲"), QStringLiteral("KH0041"));
    customer(QStringLiteral("C-2"), QStringLiteral("乙"), QStringLiteral("KH0042"));
    loadAll();
    ASSERT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-1")));
    dm->CustomerDataSet.Edit();
    cust("Cust_Memo").setValue(QStringLiteral("备注"));
    dm->CustomerDataSet.Post();
    EXPECT_EQ(one(QStringLiteral("select Cust_SerialNO from Customers where Cust_ID = 'C-1'")),
              QStringLiteral("KH0041"));
    dm->CustomerDataSet.Edit();
    // Blanks alone count as no number. The highest stored is KH0042, so the row gets KH0043 and
    // not its former KH0041 back.
    cust("Cust_SerialNO").setValue(QStringLiteral("  "));
    dm->CustomerDataSet.Post();
    EXPECT_EQ(one(QStringLiteral("select Cust_SerialNO from Customers where Cust_ID = 'C-1'")),
              QStringLiteral("KH0043"));
}

// Both clients draw from one series at the same time, each storing 15 customers. The module's
// saves run in this test's own loop, the other client's through its helper until `join`.
TEST_P(CustomerSavingTest, TwoClientsSavingAtOnceNeverShareANumber)
{
    client->SystemOptions()->CustomerNOPrefix = QStringLiteral("KH");
    client->SystemOptions()->CustomerNOLength = 6;
    client->SystemOptions()->AutoCreateCust_SerialNO = true;
    loadAll();
    constexpr int kEach = 15;

    // The other client: its own engine on the same database, claiming and
    // inserting in units of work of its own.
    KzOtherClientClaims other(
        *folder.db, {QStringLiteral("CustomerNO"), QStringLiteral("KH"), 6}, kEach, [](int i, const QString &no) {
            return QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_SerialNO) values "
                                  "('OTHER-%1', '别的客户%1', '%2')")
                .arg(i)
                .arg(no);
        });
    for (int i = 0; i < kEach; ++i)
        addCustomer(QStringLiteral("本客户%1").arg(i));
    // The other client has to be finished before anything is counted; a failure on its side ends
    // the test with its own message.
    ASSERT_TRUE(other.join()) << other.error();

    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers")), 2 * kEach);
    // Thirty different numbers of which the highest is KH000030 can only be 1 to 30, so no number
    // was given twice and none was lost. The largest text is also the largest number because all
    // have six digits.
    EXPECT_EQ(count(QStringLiteral("select count(distinct Cust_SerialNO) from Customers")), 2 * kEach);
    EXPECT_EQ(one(QStringLiteral("select max(Cust_SerialNO) from Customers")),
              QStringLiteral("KH%1").arg(2 * kEach, 6, 10, QLatin1Char('0')));
}

TEST_P(CustomerSavingTest, BadInputIsRefusedWithTheRowKept)
{
    customer(QStringLiteral("C-OLD"), QStringLiteral("老客户"), QStringLiteral("OLD-1"));
    loadAll();
    // The over-long name has 201 characters, one more than the column takes. The limit counts
    // characters, not bytes: in UTF-8 this character needs three.
    const struct
    {
        const char *what;
        QString name;
        QString serialNO;
        QString memo;
        const char *error;
    } cases[] = {
        {"empty name", QString(""), QString(), QString(), "客户名称不能为空！"},
        {"name of another customer", QStringLiteral("老客户"), QString(), QString(), "该客户名称已经存在！"},
        {"number of another customer", QStringLiteral("新客户"), QStringLiteral("OLD-1"), QString(),
         "该客户编号已经存在!"},
        {"name longer than its column", QString(201, QChar(0x5BA2)), QString(), QString(),
         "“Cust_Name”的内容超过200个字符，请缩短后再保存！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dm->CustomerDataSet.Append();
        cust("Cust_Name").setValue(c.name);
        if (!c.serialNO.isNull())
            cust("Cust_SerialNO").setValue(c.serialNO);
        EXPECT_EQ(errorOf([&] { dm->CustomerDataSet.Post(); }), QString::fromUtf8(c.error));
        EXPECT_EQ(dm->CustomerDataSet.State(), KzDataSetState::Insert);
        EXPECT_EQ(cust("Cust_Name").AsString(), c.name) << "the typed text stays";
        // Only the seeded customer is stored, so the refusal came before anything was written.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Customers")), 1);
        dm->CustomerDataSet.Cancel();
    }

    // Exactly 200 characters, quotes and Chinese are stored as typed; saving
    // again under its own name is no duplicate.
    QString odd = QStringLiteral("O'Brien \"引号\" 公司 %_");
    // Filled up to exactly 200 characters, the longest name that is accepted, whatever the length
    // of the odd part before it.
    odd += QString(200 - odd.size(), QChar(0x5BA2));
    addCustomer(odd);
    // The key is taken from the current row, which after the post is still the new customer.
    EXPECT_EQ(one(QStringLiteral("select Cust_Name from Customers where Cust_ID = %1").arg(p(1)),
                  {cust("Cust_ID").AsString()}),
              odd);
    dm->CustomerDataSet.Edit();
    // Text that looks like a statement has to arrive as plain text. The name is unchanged here, so
    // the check for duplicates has to leave out the row being saved.
    cust("Cust_Memo").setValue(QStringLiteral("'; drop table Customers; --"));
    dm->CustomerDataSet.Post();
    EXPECT_EQ(one(QStringLiteral("select Cust_Memo from Customers where Cust_Name = %1").arg(p(1)), {odd}),
              QStringLiteral("'; drop table Customers; --"));

    // Renaming to another customer's name fails on edit too.
    dm->CustomerDataSet.Edit();
    cust("Cust_Name").setValue(QStringLiteral("老客户"));
    EXPECT_EQ(errorOf([&] { dm->CustomerDataSet.Post(); }), QStringLiteral("该客户名称已经存在！"));
    // A refused edit stays in edit state, as a refused new row stays in insert state, so the user
    // can correct it.
    EXPECT_EQ(dm->CustomerDataSet.State(), KzDataSetState::Edit);
    dm->CustomerDataSet.Cancel();
}

// Calls `act` once, when the dataset leaves insert state (the row is posted,
// before its AfterPost saves it).
class OnPosted : public KzDataSetObserver
{
public:
    // Registers itself with the dataset, so the object has to stay in scope until the post it
    // waits for.
    OnPosted(KzDataSet &ds, std::function<void()> act) : m_ds(ds), m_act(std::move(act)) { ds.addObserver(this); }
    // Once the dataset is gone `m_ds` must not be touched any more, so the observer removes itself
    // only while the dataset still exists.
    ~OnPosted() override
    {
        if (!m_gone)
            m_ds.removeObserver(this);
    }
    void dataSetChanged() override {}
    void dataSetDestroyed() override { m_gone = true; }
    // Any change to browse state sets it off, so a Cancel would do so as well as a Post.
    void stateChanged() override
    {
        // The action is taken out before it runs, so a change of state caused by the action itself
        // cannot start it a second time.
        if (m_act && m_ds.State() == KzDataSetState::Browse)
            std::exchange(m_act, nullptr)();
    }

private:
    KzDataSet &m_ds;
    std::function<void()> m_act;
    bool m_gone = false;
};

TEST_P(CustomerSavingTest, ANumberTakenByAnotherClientDuringTheSaveIsReportedAsTaken)
{
    // SQLite's unit holds the write lock, so no other client can slip in.
    if (!isPg())
        GTEST_SKIP() << "needs a second writer during the save";
    // The table is empty, so with four digits the module claims KH0001, the number the rival
    // stores.
    client->SystemOptions()->CustomerNOPrefix = QStringLiteral("KH");
    client->SystemOptions()->CustomerNOLength = 4;
    loadAll();
    dm->CustomerDataSet.Append();
    // No number is typed, so the save has to claim one, and it does so before the rival steps in.
    cust("Cust_Name").setValue(QStringLiteral("新客户"));
    // A client that bypasses the series' lock stores the same number after
    // the checks ran, before the row is stored: the unique index refuses
    // the row, and the check's message says why.
    OnPosted rival(dm->CustomerDataSet,
                   [&] { customer(QStringLiteral("RIVAL"), QStringLiteral("别的客户"), QStringLiteral("KH0001")); });
    EXPECT_EQ(errorOf([&] { dm->CustomerDataSet.Post(); }), QStringLiteral("该客户编号已经存在!"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers")), 1);
    // The one row left is the rival's: the module's own row was refused as a whole.
    EXPECT_EQ(one(QStringLiteral("select Cust_ID from Customers")), QStringLiteral("RIVAL"));
    // The marker of a running insert is cleared although the save failed.
    EXPECT_EQ(dm->FCustomerState, csCustomerNull);
    EXPECT_EQ(dm->CustomerDataSet.ChangeCount(), 1) << "the row waits in the change log";
}

// A save the database refuses rolls its unit back: the row keeps its
// changes pending (nothing shows as saved), a number claimed for it is free
// again, the user reads the system's text, and posting the row once more
// saves it with the number the series gives then.
TEST_P(CustomerSavingTest, ARefusedSaveLeavesTheRowPendingAndGivesItsNumberBack)
{
    // `pendingNumber` is what the row shows after the refusal: a claimed number is taken out again
    // and a typed one comes back. `savedNumber` is what the second attempt stores. With KH0007 as
    // the highest, that is KH0008 each time; KH0009 would mean the first claim had used up a
    // number.
    const struct
    {
        const char *what;
        bool automatic;
        const char *typed; // null: left empty
        const char *pendingNumber;
        const char *savedNumber;
    } cases[] = {
        {"automatic number", true, nullptr, "", "KH0008"},
        {"automatic number replacing a typed one", true, "MINE-1", "MINE-1", "KH0008"},
        {"next number of an empty box", false, nullptr, "", "KH0008"},
        {"typed number", false, "MINE-1", "MINE-1", "MINE-1"},
    };
    client->SystemOptions()->CustomerNOPrefix = QStringLiteral("KH");
    client->SystemOptions()->CustomerNOLength = 4;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db->exec(QStringLiteral("delete from Customers"));
        customer(QStringLiteral("OLD"), QStringLiteral("老客户"), QStringLiteral("KH0007"));
        loadAll();
        client->SystemOptions()->AutoCreateCust_SerialNO = c.automatic;
        // From here the database itself refuses inserts into the table, so the checks of the
        // module pass and only the storing fails.
        failOn(QStringLiteral("Customers"), QStringLiteral("insert"));
        const QString error =
            errorOf([&] { addCustomer(QStringLiteral("新客户"), c.typed ? QString::fromLatin1(c.typed) : QString()); });
        EXPECT_EQ(error, QStringLiteral("数据库拒绝了这次保存，修改没有保存！"));
        // The row still counts as new, so the next save has to insert it and not update a row that
        // was never stored.
        EXPECT_EQ(dm->CustomerDataSet.UpdateStatus(), KzUpdateStatus::Inserted);
        EXPECT_EQ(dm->CustomerDataSet.ChangeCount(), 1);
        EXPECT_EQ(cust("Cust_Name").AsString(), QStringLiteral("新客户"));
        EXPECT_EQ(cust("Cust_SerialNO").AsString(), QString::fromLatin1(c.pendingNumber));
        EXPECT_EQ(count(QStringLiteral("select count(*) from Customers")), 1);

        dropFailure(QStringLiteral("Customers"), QStringLiteral("insert"));
        // An edit without any change is enough: posting it sends the row that is still waiting in
        // the change log.
        dm->CustomerDataSet.Edit();
        dm->CustomerDataSet.Post();
        // An empty change log shows that the waiting insert was sent once and then settled.
        EXPECT_EQ(dm->CustomerDataSet.ChangeCount(), 0);
        EXPECT_EQ(cust("Cust_SerialNO").AsString(), QString::fromLatin1(c.savedNumber));
        EXPECT_EQ(one(QStringLiteral("select Cust_SerialNO from Customers where Cust_Name = %1").arg(p(1)),
                      {QStringLiteral("新客户")}),
                  QString::fromLatin1(c.savedNumber));
    }
}

// Names are stored without surrounding blanks and checked so.
TEST_P(CustomerSavingTest, NamesAreTrimmedBeforeTheChecksAndTheSave)
{
    customer(QStringLiteral("C-OLD"), QStringLiteral("上海明达贸易有限公司"));
    loadAll();
    // The full-width blank U+3000 is cut off like an ordinary one. The comparison with stored
    // names comes after the trimming, so a blank or a tab does not make a taken name new.
    const struct
    {
        const char *what;
        QString typed;
        const char *error; // null: saved as `stored`
        QString stored;
    } cases[] = {
        {"blanks only", QStringLiteral("   "), "客户名称不能为空！", QString()},
        {"a full-width blank only", QStringLiteral("\u3000"), "客户名称不能为空！", QString()},
        {"a taken name with a trailing blank", QStringLiteral("上海明达贸易有限公司 "), "该客户名称已经存在！",
         QString()},
        {"a taken name with a leading tab", QStringLiteral("\t上海明达贸易有限公司"), "该客户名称已经存在！",
         QString()},
        {"a new name between blanks", QStringLiteral("  新公司  "), nullptr, QStringLiteral("新公司")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString error = errorOf([&] { addCustomer(c.typed); });
        if (c.error) {
            EXPECT_EQ(error, QString::fromUtf8(c.error));
            // Clears the refused row away so that the next case can append.
            dm->CustomerDataSet.Cancel();
            continue;
        }
        EXPECT_EQ(error, QString());
        // The row in the list shows the trimmed name as well, not only the stored one.
        EXPECT_EQ(cust("Cust_Name").AsString(), c.stored);
        EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_Name = %1").arg(p(1)), {c.stored}),
                  1);
    }
    // A rename is trimmed too.
    ASSERT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-OLD")));
    dm->CustomerDataSet.Edit();
    // Collides with the customer the last case has just saved, so this part depends on that case
    // having run.
    cust("Cust_Name").setValue(QStringLiteral("新公司 "));
    EXPECT_EQ(errorOf([&] { dm->CustomerDataSet.Post(); }), QStringLiteral("该客户名称已经存在！"));
    dm->CustomerDataSet.Cancel();
    // The seeded customer and the one new company; none of the refused names was stored.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers")), 2);
}

// Two clients storing one name at once: the other client holds the name's
// lock row and stores the name; this client's save waits for it and then
// finds the name taken, whether it inserts a customer or renames one.
TEST_P(CustomerSavingTest, OneNameSavedByTwoClientsAtOnceIsStoredOnce)
{
    const QString name = QStringLiteral("同名公司");
    const struct
    {
        const char *what;
        bool rename;
    } cases[] = {{"two inserts", false}, {"a rename racing an insert", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        db->exec(QStringLiteral("delete from Customers"));
        // The customer that is renamed in the second case; the first case does not need it.
        customer(QStringLiteral("C-OLD"), QStringLiteral("老客户"));
        loadAll();

        // What the other client does inside its unit: first the lock on the name, then the row.
        // The lock comes first, as the module's save has to meet it before it looks for
        // duplicates.
        KzOtherClientHolding other(*folder.db, [&](TKzRemoteObject &engine, KzRoad &road) {
            kzLockValue(KzSerialCalls::of(road), QStringLiteral("Cust_Name"), name);
            engine.ExecSQL(
                QStringLiteral("insert into Customers (Cust_ID, Cust_Name) values ('OTHER', '%1')\ngo").arg(name));
        });
        // Has to come before the Post, since the Post may hold up this thread until the other unit
        // has ended, and a later call would then not be reached.
        other.letCommit();
        if (c.rename) {
            EXPECT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-OLD")));
            dm->CustomerDataSet.Edit();
        } else {
            dm->CustomerDataSet.Append();
        }
        cust("Cust_Name").setValue(name);
        const QString error = errorOf([&] { dm->CustomerDataSet.Post(); });
        // Joined before the database is looked at, so the other client's row is committed and any
        // failure of its own is shown first.
        ASSERT_TRUE(other.join()) << other.error();
        EXPECT_EQ(error, QStringLiteral("该客户名称已经存在！"));
        // The one row is the other client's; neither the insert nor the rename of this client got
        // through.
        EXPECT_EQ(count(QStringLiteral("select count(*) from Customers where Cust_Name = %1").arg(p(1)), {name}), 1);
        dm->CustomerDataSet.Cancel();
    }
}

TEST_P(CustomerSavingTest, NewRowsGetDefaultsAndThePresetOfTheTreesSelectedNode)
{
    // Gives the rate group a value, so that the tree has a node to select below it.
    db->exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue) values ('L-RATE', 'Cust_Rate', "
                            "%1)")
                 .arg(p(1)),
             {QStringLiteral("A级")});
    loadAll();
    // The tree as the window builds it: it opens on today's contacts.
    TKzTreeView view;
    TCustomerTree tree(*dm, &view);
    tree.CreateTree();
    const auto node = [&](const char *typeName) -> QTreeWidgetItem * {
        return tree.FindNodeByTypeName(QString::fromLatin1(typeName));
    };
    // Expands the group before looking at its children, then compares their texts. A missing group
    // or value gives a null pointer, which the loop reports under the name of its case.
    const auto groupValue = [&](const char *field, const QString &value) -> QTreeWidgetItem * {
        QTreeWidgetItem *group = node(field);
        if (!group)
            return nullptr;
        group->setExpanded(true);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->text(0) == value)
                return group->child(i);
        return nullptr;
    };
    // Kept before the loop selects other nodes, as afterwards the current item is no longer the
    // one the tree opened on.
    QTreeWidgetItem *opening = view.currentItem();
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->text(0), QStringLiteral("今天需联系的客户"));

    // A node of a week or a month presets today itself, not the start or end of its period. The
    // same kind of query over the data scope, the other queries and the node for all customers
    // preset nothing, shown by an empty QVariant.
    const struct
    {
        const char *what;
        QTreeWidgetItem *node;
        const char *field;
        QVariant expected; // null: nothing preset
    } cases[] = {
        {"the node the window opens on", opening, "Cust_NextTime", kToday},
        {"group value", groupValue("Cust_Rate", QStringLiteral("A级")), "Cust_Rate", QStringLiteral("A级")},
        {"contacted today", node("CustomerManagerForm_DayContacted"), "Cust_LastTime", kToday},
        {"to contact this week", node("CustomerManagerForm_WeekContact"), "Cust_NextTime", kToday},
        {"to contact this month, data scope", node("CustomerManagerForm_SystemMonthContact"), "Cust_NextTime",
         QVariant()},
        {"registered this month", node("CustomerManagerForm_MonthReg"), "Cust_RegTime", kToday},
        {"another query", node("CustomerManagerForm_YearWithoutContact"), "Cust_NextTime", QVariant()},
        {"all customers", node("CustomerManagerForm_MyQueryAll"), "Cust_LastTime", QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.node, nullptr);
        // The selection has to be in place before the Append, because the new row takes its preset
        // from the node selected at that moment.
        view.setCurrentItem(c.node);
        dm->CustomerDataSet.Append();
        EXPECT_EQ(dm->FCustomerState, csInsertCustomer);
        // The key is there as soon as the row is appended, before any save.
        EXPECT_EQ(cust("Cust_ID").AsString().size(), 36);
        EXPECT_EQ(cust("User_ID").AsString(), QString(kzSystemUserId));
        EXPECT_EQ(cust("User_Name").AsString(), QStringLiteral("admin"));
        EXPECT_EQ(cust("Department").AsString(), QStringLiteral("管理部"));
        EXPECT_EQ(cust("Cust_Class").AsInteger(), 0);
        EXPECT_EQ(cust("Cust_Integral").AsInteger(), 0);
        // An explicit false, not an empty value.
        EXPECT_EQ(cust("Cust_Demand24").Value(), QVariant(false));
        EXPECT_EQ(cust("Cust_RegTime").AsDateTime().date(), kToday);
        // Text is compared as text, and a date without its time of day, since the field may carry
        // one. An empty field becomes an empty QVariant, so "nothing preset" is compared and not
        // read as some default date.
        const KzField &f = cust(c.field);
        if (f.DataType() == KzFieldType::String)
            EXPECT_EQ(f.IsNull() ? QVariant() : QVariant(f.AsString()), c.expected);
        else
            EXPECT_EQ(f.IsNull() ? QVariant() : QVariant(f.AsDateTime().date()), c.expected);
        // None of these rows is posted; each case starts from the same list.
        dm->CustomerDataSet.Cancel();
    }
}

TEST_P(CustomerSavingTest, TheFilterAppliesAgainAndTheSavedRowStaysCurrentAlsoWhenSavingFails)
{
    customer(QStringLiteral("C-1"), QStringLiteral("甲"), QStringLiteral("N1"));
    customer(QStringLiteral("C-2"), QStringLiteral("乙"), QStringLiteral("N2"));
    customer(QStringLiteral("C-3"), QStringLiteral("丙"), QStringLiteral("N3"));
    loadAll();
    // Matches all three customers, since they are seeded under the system user. The edited row
    // therefore stays visible, and only its position could get lost.
    dm->CustomerDataSet.setFilter(QStringLiteral("User_ID='%1'").arg(QString(kzSystemUserId)));
    dm->CustomerDataSet.setFiltered(true);
    // Set by hand to a value that can be recognised, to see that a save puts it back as it was.
    dm->FilterFieldName = QStringLiteral("Cust_Rate");

    ASSERT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-2")));
    dm->CustomerDataSet.Edit();
    cust("Cust_Name").setValue(QStringLiteral("乙二"));
    dm->CustomerDataSet.Post();
    // C-2 is in the middle of three, so a list that jumped to its first or last row after
    // filtering again would be noticed.
    EXPECT_EQ(cust("Cust_ID").AsString(), QStringLiteral("C-2"));
    EXPECT_EQ(dm->FilterFieldName, QStringLiteral("Cust_Rate"));
    EXPECT_EQ(dm->FCustomerState, csCustomerNull);
    EXPECT_EQ(one(QStringLiteral("select Cust_Name from Customers where Cust_ID = 'C-2'")), QStringLiteral("乙二"));

    // The second half takes the same path with a save the database refuses: filter, position and
    // state have to come back there as well.
    failOn(QStringLiteral("Customers"), QStringLiteral("update"));
    dm->CustomerDataSet.Edit();
    cust("Cust_Name").setValue(QStringLiteral("乙三"));
    EXPECT_NE(errorOf([&] { dm->CustomerDataSet.Post(); }), QString());
    EXPECT_EQ(cust("Cust_ID").AsString(), QStringLiteral("C-2"));
    EXPECT_EQ(dm->FilterFieldName, QStringLiteral("Cust_Rate"));
    EXPECT_EQ(dm->FCustomerState, csCustomerNull);
    EXPECT_TRUE(dm->CustomerDataSet.Filtered());
    EXPECT_EQ(dm->CustomerDataSet.ChangeCount(), 1) << "the change waits in the change log";
    // Still the name of the first save, while the list shows the second one as a waiting change.
    EXPECT_EQ(one(QStringLiteral("select Cust_Name from Customers where Cust_ID = 'C-2'")), QStringLiteral("乙二"));
}

TEST_P(CustomerSavingTest, LastContactDateOfKnownCustomersOnly)
{
    customer(QStringLiteral("C-1"), QStringLiteral("甲"));
    dm->UpdateCust_LastTime(QStringLiteral("C-1"));
    const KzDataPacket stored =
        db->query(QStringLiteral("select Cust_LastTime, Cust_Name from Customers where Cust_ID = 'C-1'"));
    ASSERT_EQ(stored.rows.size(), 1);
    EXPECT_EQ(stored.rows.first().value(0).toDateTime().date(), kToday);
    // Only the date may change; the name shows that the rest of the row was left alone.
    EXPECT_EQ(stored.rows.first().value(1).toString(), QStringLiteral("甲"));

    // An unknown customer is passed over: no error, and no row is made for it.
    EXPECT_NO_THROW(dm->UpdateCust_LastTime(QStringLiteral("NO-SUCH-CUSTOMER")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from Customers")), 1);
}

TEST_P(CustomerSavingTest, ContactsAreCheckedSavedAndDeleted)
{
    customer(QStringLiteral("C-1"), QStringLiteral("甲"));
    customer(QStringLiteral("C-2"), QStringLiteral("乙"));
    // A contact of the same name under the other customer, for the check that names have to differ
    // only within one customer.
    db->exec(QStringLiteral("insert into Contact (Contact_ID, Cust_ID, Contact_Name) values ('K-OTHER', 'C-2', "
                            "'王五')"));
    loadAll();
    // New contacts are attached to the customer that is current, so C-1 has to be selected first.
    ASSERT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C-1")));

    QStringList dialogs;
    {
        // The handler answers the contact dialog only inside this block and notes how it was
        // opened. It neither posts nor cancels, so the new contact is still in insert state
        // afterwards and the checks below work on that row.
        KzRequestPlay<KzCustomerContactEditing> contactDialog([&](KzCustomerContactEditing &editing) {
            dialogs << editing.parentName + (editing.newContact ? QStringLiteral(":new") : QStringLiteral(":edit"));
        });
        dm->NewContact();
    }
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("甲:new")});
    EXPECT_EQ(dm->FContactState, csInsertContact);
    EXPECT_EQ(contact("Cust_ID").AsString(), QStringLiteral("C-1"));
    EXPECT_EQ(contact("Contact_ID").AsString().size(), 36);

    // Checks: the row stays in the dialog, nothing is saved.
    const struct
    {
        QString name;
        const char *error;
    } bad[] = {
        {QString(""), "联系人名称不能为空！"},
        {QString(201, QLatin1Char('x')), "“Contact_Name”的内容超过200个字符，请缩短后再保存！"},
    };
    // Both bad names go into the same row, so the second round also shows that a refused post can
    // be corrected and tried again.
    for (const auto &c : bad) {
        contact("Contact_Name").setValue(c.name);
        EXPECT_EQ(errorOf([&] { dm->ContactDataSet.Post(); }), QString::fromUtf8(c.error));
        EXPECT_EQ(dm->ContactDataSet.State(), KzDataSetState::Insert);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contact")), 1);

    // The same name as another customer's contact is fine.
    contact("Contact_Name").setValue(QStringLiteral("王五"));
    // The row that was refused twice is now accepted, without having been appended anew.
    dm->ContactDataSet.Post();
    EXPECT_EQ(dm->FContactState, csContactNull);
    EXPECT_EQ(dm->ContactDataSet.ChangeCount(), 0);
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from Contact where Cust_ID = 'C-1' and Contact_Name = %1").arg(p(1)),
              {QStringLiteral("王五")}),
        1);

    // A second one of that name under the same customer is not.
    dm->AddContact();
    contact("Contact_Name").setValue(QStringLiteral("王五"));
    EXPECT_EQ(errorOf([&] { dm->ContactDataSet.Post(); }), QStringLiteral("该联系人已经存在！"));
    // Corrects the refused row in place; a different name is all it needs.
    contact("Contact_Name").setValue(QStringLiteral("赵六"));
    dm->ContactDataSet.Post();
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contact where Cust_ID = 'C-1'")), 2);

    // An edit is saved; a deletion too, after the question.
    dm->ContactDataSet.Edit();
    contact("Contact_Mobile").setValue(QStringLiteral("13800000000"));
    dm->ContactDataSet.Post();
    EXPECT_EQ(one(QStringLiteral("select Contact_Mobile from Contact where Contact_Name = %1").arg(p(1)),
                  {QStringLiteral("赵六")}),
              QStringLiteral("13800000000"));
    // Deletes the current contact, the one just edited, so of the two contacts of C-1 one is left.
    dm->DeleteContact();
    EXPECT_EQ(messages.questions.last(), QStringLiteral("确实要删除该联系人吗？"));
    EXPECT_TRUE(dm->FDeleteContact_ID.isEmpty());
    EXPECT_EQ(dm->ContactDataSet.ChangeCount(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Contact where Cust_ID = 'C-1'")), 1);

    // A deletion the database refuses brings the contact back.
    failOn(QStringLiteral("Contact"), QStringLiteral("delete"));
    const int rows = dm->ContactDataSet.RecordCount();
    EXPECT_NE(errorOf([&] { dm->DeleteContact(); }), QString());
    EXPECT_EQ(dm->ContactDataSet.RecordCount(), rows);
    // Unlike a refused save of a customer, a refused deletion is not kept waiting: the contact is
    // back and the change log is empty.
    EXPECT_EQ(dm->ContactDataSet.ChangeCount(), 0);
    EXPECT_TRUE(dm->FDeleteContact_ID.isEmpty());

    // No: nothing happens.
    messages.answer = KzClientMessages::No;
    // The database still refuses deletions here, so an attempt in spite of the answer would throw
    // and fail the test.
    dm->DeleteContact();
    EXPECT_EQ(dm->ContactDataSet.RecordCount(), rows);
}

// One row of each kind a customer's deletion removes (steps 1 to 33), for a
// customer whose keys all begin with `c`.
struct KindRow
{
    // A table may occur more than once in the list; its entries are then told apart by their order
    // of appearance.
    const char *table;
    const char *key;     // key column; null when the database numbers it
    const char *parents; // "column=suffix" pairs; the suffix names a row of this fixture, "" the customer
};

// Tables reached in two ways are listed twice. Contract_SalesList hangs once on the sale order and
// once on the contract; Cust_Active belongs once to Cust_Active_List and once to
// Contract_ActiveList, which names it as "Cust_Active#2". For customer A that row points to
// "A-Contract" and "A-Cust_Active#2". The number counts entries of a table from the top, so
// another Cust_Active placed above these would shift what "#2" means.
const KindRow kKinds[] = {
    {"Contact", "Contact_ID", "Cust_ID="},
    {"Cust_User_List", "Cust_User_List_ID", "Cust_ID="},
    {"Cust_Move", nullptr, "Cust_ID="},
    {"Cust_Active", "Cust_Active_ID", ""},
    {"Cust_Active_List", "Cust_Active_List_ID", "Cust_ID=,Cust_Active_ID=Cust_Active"},
    {"SalesForecast", "SalesForecast_ID", "Cust_ID="},
    {"Cust_Document_List", "Cust_Document_List_ID", "Cust_ID="},
    {"Project", "Project_ID", "Cust_ID="},
    {"Project_Sales", "Project_Sales_ID", "Project_ID=Project"},
    {"Project_Contact", "Project_Contact_ID", "Project_ID=Project"},
    {"Project_Task", "Project_Task_ID", "Project_ID=Project"},
    {"Project_Member", "Project_Member_ID", "Project_ID=Project"},
    {"Project_Competitor", "Project_Competitor_ID", "Project_ID=Project"},
    {"Project_Document_List", "Project_Document_List_ID", "Project_ID=Project"},
    {"Sale_Order", "Sale_Order_ID", "Cust_ID="},
    {"Sale_Arrearage", "Sale_Arrearage_ID", "Sale_Order_ID=Sale_Order"},
    {"Sale_Arrearage_Detail", "Sale_Arrearage_Detail_ID", "Sale_Arrearage_ID=Sale_Arrearage"},
    {"Sale_Order_Detail", "Sale_Order_Detail_ID", "Sale_Order_ID=Sale_Order"},
    {"Contract", "Contract_ID", "Cust_ID="},
    {"Contract_SalesList", "Contract_SalesList_ID", "Sale_Order_ID=Sale_Order"},
    {"Contract_SalesList", "Contract_SalesList_ID", "Contract_ID=Contract"},
    {"Cust_Active", "Cust_Active_ID", ""},
    {"Contract_ActiveList", "Contract_ActiveList_ID", "Contract_ID=Contract,Cust_Active_ID=Cust_Active#2"},
    {"Contract_DocumentList", "Contract_DocumentList_ID", "Contract_ID=Contract"},
    {"Contract_Signatory", "Contract_Signatory_ID", "Contract_ID=Contract"},
    {"Expense", "Expense_ID", "Cust_ID="},
    {"Channel_CustList", "Channel_CustList_ID", "Cust_ID="},
    {"Quote", "Quote_ID", "Quote_CustID="},
    {"Quote_Detail", "Quote_Detail_ID", "Quote_ID=Quote"},
    {"Saleback_Order", "Saleback_Order_ID", "Cust_ID="},
    {"Saleback_Order_Detail", "Saleback_Order_Detail_ID", "Saleback_Order_ID=Saleback_Order"},
    {"Consignment", "Consignment_ID", "Consignment_Cust_ID="},
};

// Adds the seeding of complete customers. As a suite of its own it does not repeat the tests of
// its base class.
class CustomerDeletionTest : public CustomerSavingTest
{
protected:
    // The key of the n-th row of a table for customer c ("A-Project",
    // "A-Cust_Active#2").
    static QString rowKey(const QString &c, const QString &table, int n)
    {
        // The first row has no number, so a parent written as plain "Project" finds it; only later
        // ones carry "#2" and so on.
        return n == 1 ? c + u'-' + table : QStringLiteral("%1-%2#%3").arg(c, table).arg(n);
    }
    // Fills every table of the list for one customer. All keys begin with the customer's id, so
    // two customers can be seeded side by side without clashing.
    void seed(const QString &c)
    {
        customer(c, QStringLiteral("客户") + c, c + QStringLiteral("-NO"));
        QHash<QString, int> seen;
        for (const KindRow &kind : kKinds) {
            const QString table = QString::fromLatin1(kind.table);
            // A table not seen yet starts at 0, so its first row gets 1.
            const int n = ++seen[table];
            QStringList columns;
            QVariantList values;
            // Without a key column the database numbers the row itself, and only the parents are
            // written.
            if (kind.key) {
                columns << QString::fromLatin1(kind.key);
                values << rowKey(c, table, n);
            }
            // An empty `parents` gives no pairs at all. "Cust_ID=,Cust_Active_ID=Cust_Active" for
            // A gives Cust_ID = "A", since nothing follows the first equals sign, and
            // Cust_Active_ID = "A-Cust_Active".
            for (const QString &pair : QString::fromLatin1(kind.parents).split(u',', Qt::SkipEmptyParts)) {
                const QString column = pair.section(u'=', 0, 0);
                const QString parent = pair.section(u'=', 1);
                columns << column;
                values << (parent.isEmpty() ? c : c + u'-' + parent);
            }
            QStringList marks;
            for (int i = 1; i <= columns.size(); ++i)
                marks << p(i);
            // Table and column names come from the constant list above and are put into the
            // statement as they are; the values are bound.
            db->exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(u','), marks.join(u',')),
                     values);
        }
    }
    // Rows of customer c left in each kind's table, "table=count" where not one.
    QStringList rowsLeft(const QString &c, int expected)
    {
        // Collecting the differences instead of stopping at the first lets a failure show all
        // tables at once, such as "Cust_Active#2=0". An empty list means that everything is as
        // expected.
        QStringList off;
        QHash<QString, int> seen;
        for (const KindRow &kind : kKinds) {
            const QString table = QString::fromLatin1(kind.table);
            const int n = ++seen[table];
            // Rows are looked for by their own key and not through their parent, so a row left
            // behind after its parent was deleted is still found. A table numbered by the database
            // has no known key and is counted by customer.
            const qint64 left = kind.key
                ? count(QStringLiteral("select count(*) from %1 where %2 = %3")
                            .arg(table, QString::fromLatin1(kind.key), p(1)),
                        {rowKey(c, table, n)})
                : count(QStringLiteral("select count(*) from %1 where Cust_ID = %2").arg(table, p(1)), {c});
            if (left != expected)
                off << QStringLiteral("%1#%2=%3").arg(table).arg(n).arg(left);
        }
        const qint64 customerRows =
            count(QStringLiteral("select count(*) from Customers where Cust_ID = %1").arg(p(1)), {c});
        if (customerRows != expected)
            off << QStringLiteral("Customers=%1").arg(customerRows);
        return off;
    }
    // Loads the list again, so customers seeded over the plain connection appear in it. A failed
    // assertion here leaves only this function, but it still marks the test as failed.
    void selectCustomer(const QString &c)
    {
        loadAll();
        ASSERT_TRUE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), c));
    }
};

TEST_P(CustomerDeletionTest, DeletingACustomerRemovesEveryKindOfItsRecordsAndNoOtherCustomers)
{
    ASSERT_EQ(std::size(kKinds), 32u) << "33 steps, one of them the customer itself";
    seed(QStringLiteral("A"));
    // The second customer has a row of each kind too, so a step that deleted more than its own
    // customer's rows would show up as a missing row of B.
    seed(QStringLiteral("B"));
    selectCustomer(QStringLiteral("A"));
    const int listed = dm->CustomerDataSet.RecordCount();

    dm->DeleteCustomer();
    EXPECT_EQ(messages.questions.last(), QStringLiteral("确实要删除该客户资料吗？"));
    EXPECT_EQ(rowsLeft(QStringLiteral("A"), 0), QStringList());
    EXPECT_EQ(rowsLeft(QStringLiteral("B"), 1), QStringList());
    // The list loses exactly one row without being loaded again.
    EXPECT_EQ(dm->CustomerDataSet.RecordCount(), listed - 1);
    EXPECT_FALSE(dm->CustomerDataSet.Locate(QStringLiteral("Cust_ID"), QStringLiteral("A")));
    EXPECT_EQ(dm->CustomerDataSet.ChangeCount(), 0);
    EXPECT_TRUE(dm->FDeletedCust_ID.isEmpty());
    EXPECT_EQ(dm->FCustomerState, csCustomerNull);
}

TEST_P(CustomerDeletionTest, RefusedOrFailingDeletionsKeepEverythingAndLeaveNothingPending)
{
    // Seeded once for all cases, so each case also relies on the one before having removed
    // nothing.
    seed(QStringLiteral("A"));
    const struct
    {
        const char *what;
        // The cases build on one another and have to run in this order: the answer set to yes
        // stays for the later ones, and each new arrangement first takes back the review flag of
        // the one before, so that only its own obstacle is left.
        std::function<void()> arrange;
        const char *error; // null: the database's own
    } cases[] = {
        {"no answered", [&] { messages.answer = KzClientMessages::No; }, ""},
        {"a reviewed sale order",
         [&] {
             messages.answer = KzClientMessages::Yes;
             db->exec(QStringLiteral("update Sale_Order set Sale_Order_Review = 1"));
         },
         "该客户有已审核的销售单或退货单，不能删除！"},
        {"a reviewed sale return",
         [&] {
             db->exec(QStringLiteral("update Sale_Order set Sale_Order_Review = 0"));
             db->exec(QStringLiteral("update Saleback_Order set Saleback_Order_Review = 1"));
         },
         "该客户有已审核的销售单或退货单，不能删除！"},
        {"a step of the cascade fails after others ran",
         [&] {
             db->exec(QStringLiteral("update Saleback_Order set Saleback_Order_Review = 0"));
             failOn(QStringLiteral("Customers"), QStringLiteral("delete"));
         },
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Selected after the arrangement, so the list is loaded from the rows as they now stand.
        selectCustomer(QStringLiteral("A"));
        const QString error = errorOf([&] { dm->DeleteCustomer(); });
        // An empty text expects no error at all, as when the user says no. Only null accepts any
        // message, as long as there is one.
        if (c.error)
            EXPECT_EQ(error, QString::fromUtf8(c.error));
        else
            EXPECT_NE(error, QString());
        // For the failing cascade this means that the steps already done were taken back with the
        // rest of the unit.
        EXPECT_EQ(rowsLeft(QStringLiteral("A"), 1), QStringList());
        EXPECT_EQ(cust("Cust_ID").AsString(), QStringLiteral("A")) << "the row stays in its list";
        EXPECT_EQ(dm->CustomerDataSet.ChangeCount(), 0) << "no deletion waits to be saved";
        EXPECT_TRUE(dm->FDeletedCust_ID.isEmpty());
        EXPECT_EQ(dm->FCustomerState, csCustomerNull);
    }

    // A later save of the list sends nothing that could delete the customer.
    addCustomer(QStringLiteral("另一个客户"));
    // Posting another customer sends what is waiting in the list, so a deletion left over there
    // would have gone along with it.
    EXPECT_EQ(rowsLeft(QStringLiteral("A"), 1), QStringList());
}

// Another client reviews one of the customer's orders and holds its unit
// open while this client deletes the customer: the deletion waits for the
// review, then finds the order reviewed and refuses, and nothing is removed.
TEST_P(CustomerDeletionTest, AReviewStillOpenElsewhereIsWaitedForAndRefusesTheDeletion)
{
    seed(QStringLiteral("A"));
    selectCustomer(QStringLiteral("A"));
    // Gives "A-Sale_Order", the only sale order that is seeded for this customer.
    const QString order = rowKey(QStringLiteral("A"), QStringLiteral("Sale_Order"), 1);
    KzOtherClientHolding other(*folder.db, [&](TKzRemoteObject &engine, KzRoad &road) {
        // As a review does: the order's row first, then its flag.
        road.GetData(QStringLiteral("DM_Client_LockOrder"), {}, {},
                     QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
                     {QStringLiteral("Sale_Order"), QStringLiteral("Sale_Order_ID"), kzQuotedLiteral(order)});
        engine.ExecSQL(
            QStringLiteral("update Sale_Order set Sale_Order_Review = 1 where Sale_Order_ID = '%1'\ngo").arg(order));
    });
    // Called before the deletion for the same reason as with the names: the deletion may wait in
    // this thread until the other unit ends.
    other.letCommit();
    const QString error = errorOf([&] { dm->DeleteCustomer(); });
    // The other client's commit has to be complete before the rows and the flag are read.
    ASSERT_TRUE(other.join()) << other.error();
    EXPECT_EQ(error, QStringLiteral("该客户有已审核的销售单或退货单，不能删除！"));
    EXPECT_EQ(rowsLeft(QStringLiteral("A"), 1), QStringList());
    // The review itself has to survive: it is stored, and the refused deletion did not undo it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Sale_Order where Sale_Order_Review <> 0")), 1);
    EXPECT_EQ(cust("Cust_ID").AsString(), QStringLiteral("A")) << "the row stays in its list";
    EXPECT_EQ(dm->CustomerDataSet.ChangeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, CustomerSavingTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
// The derived suite needs a line of its own; the one for its base class does not run these tests.
INSTANTIATE_TEST_SUITE_P(Roads, CustomerDeletionTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace
