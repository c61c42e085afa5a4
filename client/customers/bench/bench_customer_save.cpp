// Saving and deleting customers through the customer data module, on the
// embedded default (SQLite) and, under the throwaway cluster, on PostgreSQL
// (the local PostgreSQL mode):
//   a) a new customer with five contacts saved: the customer row posted (its
//      number claimed, its checks run, saved in its unit of work), then five
//      contacts each posted (checked, saved at once); against the same
//      statements sent by sqlite3 / libpq committing the customer and each
//      contact as it is saved (six durable commits, as ours makes: the goal
//      is the table kGoals), and, for information, in one transaction;
//   b) a customer with 1,000 rows in each dependent table deleted (the
//      question answered Yes, the review check and the 33-step batch in one
//      unit); against the same statements by sqlite3 / libpq in one
//      transaction.
// Prints the ratios ours / plain at the end. Nothing is asserted.
//
// Run: scripts/with-postgres.sh build/bench/bench_customer_save

#include <QApplication>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>

#include "ClientTestSupport.h"
#include "bench/bench_ratio_reporter.h"
#include "bench/bench_verdict.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/customers/CustomerManagerDM.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

namespace {

// The 30 entries of kDependents make 30,000 rows; with 1,000 further Cust_Active rows and the
// customer itself, one seeding writes 31,001.
constexpr int kDependentRows = 1000;

// Ends the whole process with status 1, not just the current benchmark, so no ratios are printed
// after a failed statement. Callers rely on it not returning and have no error path of their own.
[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_customer_save: %s\n", what.toUtf8().constData());
    std::exit(1);
}

// The plain tool on the same database: literal SQL, no layers of ours.
class PlainDb
{
public:
    // One of the two handles is opened and the other stays null, which is what the destructor
    // tests. connStr is a libpq connection string or an SQLite file name, depending on pg.
    PlainDb(bool pg, const QString &connStr) : m_pg(pg)
    {
        if (pg) {
            m_conn = PQconnectdb(connStr.toUtf8().constData());
            if (PQstatus(m_conn) != CONNECTION_OK)
                fail(QString::fromUtf8(PQerrorMessage(m_conn)));
        } else if (sqlite3_open(connStr.toUtf8().constData(), &m_lite) != SQLITE_OK) {
            fail(QStringLiteral("sqlite3_open"));
        } else {
            // The client being measured has its own connection to the same file, so a statement
            // that meets a lock waits up to 5,000 ms instead of failing at once with SQLITE_BUSY.
            sqlite3_busy_timeout(m_lite, 5000);
        }
    }
    ~PlainDb()
    {
        if (m_conn)
            PQfinish(m_conn);
        if (m_lite)
            sqlite3_close(m_lite);
    }
    // Runs one statement and drops any rows it returns. A failure ends the program, so a caller's
    // open transaction needs no rollback.
    void exec(const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (m_pg) {
            PGresult *r = PQexec(m_conn, text.constData());
            const ExecStatusType status = PQresultStatus(r);
            // Commands such as insert or begin report PGRES_COMMAND_OK and selects report
            // PGRES_TUPLES_OK, and both kinds pass through here.
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
                fail(QString::fromUtf8(PQresultErrorMessage(r)) + sql);
            PQclear(r);
            return;
        }
        char *error = nullptr;
        // Without a callback SQLite still steps through every result row, so the selects cost
        // their real reading time.
        if (sqlite3_exec(m_lite, text.constData(), nullptr, nullptr, &error) != SQLITE_OK)
            fail(QString::fromUtf8(error) + sql);
    }
    bool pg() const { return m_pg; }

private:
    bool m_pg;
    PGconn *m_conn = nullptr;
    sqlite3 *m_lite = nullptr;
};

// What a customer's deletion removes: each dependent table with its key and
// the link to its parent (a parent of the same number, or the customer).
struct Dependent
{
    // The name also goes into the generated keys, so a links entry must spell its parent exactly
    // as that parent's own entry does.
    const char *table;
    // Null for a table seeded without a key column, as Cust_Move is.
    const char *key;
    // Pairs are separated by commas. "Cust_ID=,Cust_Active_ID=Cust_Active" fills Cust_ID with the
    // customer and Cust_Active_ID with the key of the Cust_Active row of the same number. An empty
    // string links nothing.
    const char *links; // "column=parent table" pairs; an empty parent: the customer
};

// Each parent stands before the tables that name it, and the inserts follow this order, so a
// child's parent row already exists. Keep that order when adding a table.
const Dependent kDependents[] = {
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
    {"Contract_SalesList", "Contract_SalesList_ID", "Contract_ID=Contract,Sale_Order_ID=Sale_Order"},
    {"Contract_ActiveList", "Contract_ActiveList_ID", "Contract_ID=Contract"},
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

// Inserts the customer `c` and kDependentRows rows into each dependent table.
void seedDependents(PlainDb &db, const QString &c)
{
    // Both forms yield a column i running from 1 to kDependentRows, so the inserts below need no
    // further difference between the databases. SQLite counts with a recursive query because
    // generate_series is not part of its core library.
    const QString series = db.pg()
        ? QStringLiteral(" from generate_series(1, %1) as n(i)").arg(kDependentRows)
        : QStringLiteral(" from (with recursive s(i) as (select 1 union all select i + 1 from s where i < %1) "
                         "select i from s) as n")
              .arg(kDependentRows);
    // The seeding is one transaction, which spares a commit for each of its statements and leaves
    // no half-made customer if one of them fails.
    QStringList sql{QStringLiteral("begin"),
                    QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_SerialNO, User_ID) values ('%1', "
                                   "'删除客户%1', 'DEL-%1', '%2')")
                        .arg(c, QString(kzSystemUserId))};
    // Builds an SQL expression, not a value: for customer D1 it reads 'D1-n-' || i, where n is the
    // table name's hash cut to at most five digits. The same name gives the same n within a run,
    // so a child computes its parent's key without a lookup, and row 7 points to row 7.
    const auto key = [&c](const QString &table) {
        // Short keys: a guid column holds 36 characters.
        return QStringLiteral("'%1-%2-' || i").arg(c, QString::number(qHash(table) % 100000));
    };
    for (const Dependent &d : kDependents) {
        const QString table = QString::fromLatin1(d.table);
        QStringList columns;
        QStringList values;
        if (d.key) {
            columns << QString::fromLatin1(d.key);
            values << key(table);
        }
        // For Cust_Active_List and customer D1, the first pair adds the constant 'D1' and the
        // second adds the key expression of Cust_Active. SkipEmptyParts makes an empty links
        // string give no pairs.
        for (const QString &pair : QString::fromLatin1(d.links).split(u',', Qt::SkipEmptyParts)) {
            columns << pair.section(u'=', 0, 0);
            const QString parent = pair.section(u'=', 1);
            values << (parent.isEmpty() ? QStringLiteral("'%1'").arg(c) : key(parent));
        }
        // Contact becomes: insert into Contact (Contact_ID,Cust_ID) select 'D1-n-' || i,'D1'
        // followed by the series. The four texts are put in by one arg call, so their contents are
        // not searched for place markers.
        sql << QStringLiteral("insert into %1 (%2) select %3%4")
                   .arg(table, columns.join(u','), values.join(u','), series);
    }
    // The contracts' activities, linked through Contract_ActiveList.
    const QString ofCustomer = QStringLiteral(" where Contract_ID like '%1-%'").arg(c);
    // Has to follow the loop, which creates the Contract_ActiveList rows. Each row takes its own
    // key as its activity id, and the next statement inserts activities under those ids. The
    // hyphen in the like pattern keeps D1 from matching the rows of D10.
    sql << QStringLiteral("update Contract_ActiveList set Cust_Active_ID = Contract_ActiveList_ID") + ofCustomer;
    sql << QStringLiteral("insert into Cust_Active (Cust_Active_ID) select Contract_ActiveList_ID from "
                          "Contract_ActiveList")
            + ofCustomer;
    sql << QStringLiteral("commit");
    for (const QString &s : sql)
        db.exec(s);
}

// The 33 deletions of a customer, as the catalogue's batch has them.
QStringList deleteStatements(const QString &c)
{
    // Returns 34 statements: the review count and then the 33 deletions. The caller supplies the
    // transaction around them.
    const QString id = u'\'' + c + u'\'';
    // These three are subqueries, evaluated anew by each deletion that uses them. Project,
    // Sale_Order and Contract must therefore keep their rows until their dependent tables are
    // done, or the subquery finds nothing and the children stay behind.
    const QString projects = QStringLiteral("(select Project_ID from Project where Cust_ID = %1)").arg(id);
    const QString orders = QStringLiteral("(select Sale_Order_ID from Sale_Order where Cust_ID = %1)").arg(id);
    const QString contracts = QStringLiteral("(select Contract_ID from Contract where Cust_ID = %1)").arg(id);
    QStringList s;
    // Counts the customer's reviewed orders and returns. PlainDb drops the answer, so here the
    // statement adds its cost but does not stop the deletion.
    s << QStringLiteral("select (select count(*) from Sale_Order where Cust_ID = %1 and Sale_Order_Review <> 0) + "
                        "(select count(*) from Saleback_Order where Cust_ID = %1 and Saleback_Order_Review <> 0)")
             .arg(id);
    for (const char *t : {"Contact", "Cust_User_List", "Cust_Move"})
        s << QStringLiteral("delete from %1 where Cust_ID = %2").arg(QString::fromLatin1(t), id);
    // Cust_Active has no customer column in this seeding and is found through Cust_Active_List, so
    // it goes before the list that the next loop deletes.
    s << QStringLiteral("delete from Cust_Active where Cust_Active_ID in (select Cust_Active_ID from Cust_Active_List "
                        "where Cust_ID = %1)")
             .arg(id);
    for (const char *t : {"Cust_Active_List", "SalesForecast", "Cust_Document_List"})
        s << QStringLiteral("delete from %1 where Cust_ID = %2").arg(QString::fromLatin1(t), id);
    for (const char *t : {"Project_Sales", "Project_Contact", "Project_Task", "Project_Member", "Project_Competitor",
                          "Project_Document_List"})
        s << QStringLiteral("delete from %1 where Project_ID in %2").arg(QString::fromLatin1(t), projects);
    s << QStringLiteral("delete from Project where Cust_ID = %1").arg(id);
    s << QStringLiteral("delete from Customers where Cust_ID = %1").arg(id);
    // Two levels deep: details are found through Sale_Arrearage, and that through Sale_Order. The
    // deletions run from the bottom up, details first and orders last.
    s << QStringLiteral("delete from Sale_Arrearage_Detail where Sale_Arrearage_ID in (select Sale_Arrearage_ID from "
                        "Sale_Arrearage where Sale_Order_ID in %1)")
             .arg(orders);
    for (const char *t : {"Sale_Arrearage", "Sale_Order_Detail", "Contract_SalesList"})
        s << QStringLiteral("delete from %1 where Sale_Order_ID in %2").arg(QString::fromLatin1(t), orders);
    s << QStringLiteral("delete from Sale_Order where Cust_ID = %1").arg(id);
    // The second removal from Cust_Active takes the activities linked through contracts, which the
    // first cannot reach. It must come before Contract_ActiveList is emptied just below.
    s << QStringLiteral("delete from Cust_Active where Cust_Active_ID in (select Cust_Active_ID from "
                        "Contract_ActiveList where Contract_ID in %1)")
             .arg(contracts);
    // Contract_SalesList appears a second time, now by contract. The seeded rows have both links
    // and are gone after the deletion by order, so here it finds none of them.
    for (const char *t : {"Contract_ActiveList", "Contract_DocumentList", "Contract_SalesList", "Contract_Signatory"})
        s << QStringLiteral("delete from %1 where Contract_ID in %2").arg(QString::fromLatin1(t), contracts);
    s << QStringLiteral("delete from Contract where Cust_ID = %1").arg(id);
    s << QStringLiteral("delete from Expense where Cust_ID = %1").arg(id);
    s << QStringLiteral("delete from Channel_CustList where Cust_ID = %1").arg(id);
    s << QStringLiteral("delete from Quote_Detail where Quote_ID in (select Quote_ID from Quote where Quote_CustID = "
                        "%1)")
             .arg(id);
    s << QStringLiteral("delete from Quote where Quote_CustID = %1").arg(id);
    s << QStringLiteral("delete from Saleback_Order_Detail where Saleback_Order_ID in (select Saleback_Order_ID from "
                        "Saleback_Order where Cust_ID = %1)")
             .arg(id);
    s << QStringLiteral("delete from Saleback_Order where Cust_ID = %1").arg(id);
    s << QStringLiteral("delete from Consignment where Consignment_Cust_ID = %1").arg(id);
    return s;
}

// A logged-in client of one kind with the customer module.
struct Client
{
    // The members are destroyed in reverse order: the plain connection first, then the customer
    // module, the services, the data access and at last the folder with the database. Each thus
    // goes before what it was built upon, so the declaration order matters.
    MessageRecorder messages;
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> services;
    std::unique_ptr<TCustomerManagerDMForm> dm;
    std::unique_ptr<PlainDb> plain;
    int serial = 0;

    explicit Client(bool pg)
    {
        // Set before anything can ask, so the question of DeleteCustomer is answered without a
        // person there.
        messages.answer = KzClientMessages::Yes;
        pg ? folder.makePostgres() : folder.makeJet();
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        // The login is tried only if the road is open. Either failure ends the run with the
        // messages recorded so far.
        if (!access->roadOpen()
            || !access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
            fail(QStringLiteral("no road: ") + messages.errors.join(u'\n'));
        services = std::make_unique<TDM_ClientForm>(access.get());
        services->setUser_Name(QStringLiteral("admin"));
        services->setRight_Module_ID(QString(kzSystemGroupId));
        services->setUser_ID(QString(kzSystemUserId));
        // Numbers made by the client start with KH, while savePlain writes PL numbers, so each
        // side's search for its highest number stays within its own series although both share the
        // Customers table.
        services->SystemOptions()->CustomerNOPrefix = QStringLiteral("KH");
        services->SystemOptions()->CustomerNOLength = 8;
        dm = std::make_unique<TCustomerManagerDMForm>();
        // No customer made here has the id none, so the list opens with its columns and no rows,
        // ready for Append.
        dm->GetCustomerList(KzCustomerListKind::Standard, {QStringLiteral("Cust_ID")}, {QStringLiteral("none")});
        // Opened last, because the connection string comes from the database that the folder made
        // above. Both sides thus work on the same database.
        plain = std::make_unique<PlainDb>(pg, folder.db->connStr());
    }
    // The counter is shared with the plain runs and the deletions and is never reset, so no name
    // or id comes twice in one client's database.
    QString nextName() { return QStringLiteral("基准客户%1").arg(++serial); }
};

// The key is true for PostgreSQL and false for SQLite.
std::map<bool, std::unique_ptr<Client>> g_clients;

// The client of the run's kind (argument 0 SQLite, 1 PostgreSQL), made once.
Client &client(benchmark::State &state)
{
    // The client services are one per process: one kind's client at a time.
    g_clients.erase(state.range(0) == 0);
    // The erase above drops the opposite kind: argument 0 removes the key true. The index operator
    // then adds an empty pointer on first use, which the next test fills in. Later benchmarks of
    // the same kind get the same client, with the rows earlier ones left.
    std::unique_ptr<Client> &c = g_clients[state.range(0) != 0];
    if (!c)
        c = std::make_unique<Client>(state.range(0) != 0);
    return *c;
}

void BM_SaveCustomerFiveContacts_Ours(benchmark::State &state)
{
    // This test must precede client(), whose constructor would end the whole program if no server
    // answered; here just this benchmark is skipped.
    if (state.range(0) && !TestPgServer::available())
        return state.SkipWithError("no PostgreSQL cluster");
    Client &c = client(state);
    TCustomerManagerDMForm &dm = *c.dm;
    for (auto _ : state) {
        // One iteration is a whole customer with its contacts. Nothing is removed afterwards, so
        // the tables grow as the run goes on.
        dm.CustomerDataSet.Append();
        dm.CustomerDataSet.FieldByName(QStringLiteral("Cust_Name")).setValue(c.nextName());
        dm.CustomerDataSet.Post();
        for (int i = 0; i < 5; ++i) {
            dm.AddContact();
            // The contact names repeat for every customer, which the check allows because it
            // compares names within one customer, as the matching select in savePlain shows.
            dm.ContactDataSet.FieldByName(QStringLiteral("Contact_Name")).setValue(QStringLiteral("联系人%1").arg(i));
            dm.ContactDataSet.Post();
        }
    }
}

// The goal of the embedded save against the plain tool committing the same
// rows one by one.
using kzbench::GoalDirection;
// The name is also the key by which main looks the goal up, so a change here needs the same change
// there. The limit is the ratio ours / plain.
const kzbench::Goal kGoals[] = {
    {"save, each row committed, SQLite", GoalDirection::AtMost, 1.5},
};

// The plain side of the save: in one transaction, or committing the customer
// and then each contact as it is saved.
void savePlain(benchmark::State &state, bool commitEach)
{
    if (state.range(0) && !TestPgServer::available())
        return state.SkipWithError("no PostgreSQL cluster");
    Client &c = client(state);
    PlainDb &db = *c.plain;
    // Claims a number by raising the counter row, or creates it with 1. PostgreSQL needs the table
    // name before the old count, since the bare column could also mean the row being inserted.
    const QString upsert = db.pg()
        ? QStringLiteral("insert into SerialLock (SerialLock_Name, SerialLock_Count) values ('CustomerNO', 1) on "
                         "conflict (SerialLock_Name) do update set SerialLock_Count = SerialLock.SerialLock_Count + 1")
        : QStringLiteral("insert into SerialLock (SerialLock_Name, SerialLock_Count) values ('CustomerNO', 1) on "
                         "conflict (SerialLock_Name) do update set SerialLock_Count = SerialLock_Count + 1");
    // The immediate form takes SQLite's write lock at the start, where a bare begin would wait for
    // the first statement to lock anything. PostgreSQL has no such form.
    const QString begin = db.pg() ? QStringLiteral("begin") : QStringLiteral("begin immediate");
    for (auto _ : state) {
        // With serial 7 the customer is PLAIN-7 and its number PL00000007: two letters and eight
        // padded digits, the ten characters that the select for the highest number tests for.
        const QString id = QStringLiteral("PLAIN-%1").arg(++c.serial);
        const QString name = QStringLiteral("普通客户%1").arg(c.serial);
        const QString no = QStringLiteral("PL%1").arg(c.serial, 8, 10, QLatin1Char('0'));
        db.exec(begin);
        db.exec(upsert);
        db.exec(QStringLiteral("select max(Cust_SerialNO) from Customers where lower(substr(Cust_SerialNO, 1, 2)) = "
                               "'pl' and length(Cust_SerialNO) = 10"));
        // This select and the two after it look for a duplicate number or name. Their answers are
        // dropped, since the serial already keeps the values distinct; they are here for the work
        // they cause.
        db.exec(QStringLiteral("select count(*) from Customers where lower(Cust_SerialNO) = lower('%1')").arg(no));
        db.exec(
            QStringLiteral("select Cust_ID from Customers where Cust_Name = '%1' and Cust_ID <> '%2'").arg(name, id));
        db.exec(
            QStringLiteral("select Cust_ID from Customers where Cust_SerialNO = '%1' and Cust_ID <> '%2'").arg(no, id));
        db.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, Cust_SerialNO, User_ID, Cust_Class, "
                               "Cust_Integral) values ('%1', '%2', '%3', '%4', 0, 0)")
                    .arg(id, name, no, QString(kzSystemUserId)));
        for (int i = 0; i < 5; ++i) {
            // Commits what came before, not the contact about to be written: at i = 0 the
            // customer, at i = 1 to 4 the contact before. The commit after the loop stores the
            // fifth contact, which makes six commits; without commitEach it is the only one.
            if (commitEach) {
                db.exec(QStringLiteral("commit"));
                db.exec(begin);
            }
            // Contact 3 of customer PLAIN-7 gets the id PLAIN-7-3, unique because the customer's
            // id is.
            const QString contactId = QStringLiteral("%1-%2").arg(id).arg(i);
            db.exec(QStringLiteral("select Contact_ID from Contact where Contact_Name = '联系人%1' and Cust_ID = '%2' "
                                   "and Contact_ID <> '%3'")
                        .arg(i)
                        .arg(id, contactId));
            db.exec(QStringLiteral("insert into Contact (Contact_ID, Cust_ID, Contact_Name) values ('%1', '%2', "
                                   "'联系人%3')")
                        .arg(contactId, id)
                        .arg(i));
        }
        db.exec(QStringLiteral("commit"));
    }
}

void BM_SaveCustomerFiveContacts_Plain(benchmark::State &state)
{
    // A single commit for all six rows, so the ratio against this run contains the cost of the
    // five extra commits as well as that of the client's layers.
    savePlain(state, false);
}

void BM_SaveCustomerFiveContacts_PlainEach(benchmark::State &state)
{
    savePlain(state, true);
}

void BM_DeleteCustomer1000_Ours(benchmark::State &state)
{
    if (state.range(0) && !TestPgServer::available())
        return state.SkipWithError("no PostgreSQL cluster");
    Client &c = client(state);
    TCustomerManagerDMForm &dm = *c.dm;
    for (auto _ : state) {
        // Seeding and listing are kept out of the time; only the deletion is measured.
        state.PauseTiming();
        const QString id = QStringLiteral("D%1").arg(++c.serial);
        seedDependents(*c.plain, id);
        // The standard list: the template list joins every dependent table
        // with every other, which a customer with 1,000 rows in each would
        // multiply beyond any time limit.
        dm.GetCustomerList(KzCustomerListKind::Standard, {QStringLiteral("Cust_ID")}, {id});
        // DeleteCustomer is given no id and works on the listed data, so exactly one row must be
        // there before it runs.
        if (dm.CustomerDataSet.RecordCount() != 1)
            fail(QStringLiteral("the customer to delete is not listed"));
        state.ResumeTiming();
        dm.DeleteCustomer();
        // A refused or failed deletion would otherwise pass for a very fast one. The test is
        // inside the measured time but costs next to nothing beside the deletion.
        if (!dm.CustomerDataSet.IsEmpty())
            fail(QStringLiteral("the customer was not deleted"));
    }
}

void BM_DeleteCustomer1000_Plain(benchmark::State &state)
{
    if (state.range(0) && !TestPgServer::available())
        return state.SkipWithError("no PostgreSQL cluster");
    Client &c = client(state);
    for (auto _ : state) {
        state.PauseTiming();
        const QString id = QStringLiteral("D%1").arg(++c.serial);
        seedDependents(*c.plain, id);
        // The texts are built while the clock stands, so the plain time covers just the database
        // work.
        const QStringList statements = deleteStatements(id);
        state.ResumeTiming();
        // One transaction spans the review count and all the deletions, to match the single unit
        // of work on the client's side.
        c.plain->exec(c.plain->pg() ? QStringLiteral("begin") : QStringLiteral("begin immediate"));
        for (const QString &s : statements)
            c.plain->exec(s);
        c.plain->exec(QStringLiteral("commit"));
    }
}

// All runs of one kind, then those of the other.
#define KZ_SAVE_BENCHMARKS(kind)                                                                                       \
    BENCHMARK(BM_SaveCustomerFiveContacts_Ours)->Arg(kind)->Unit(benchmark::kMillisecond)->UseRealTime();              \
    BENCHMARK(BM_SaveCustomerFiveContacts_Plain)->Arg(kind)->Unit(benchmark::kMillisecond)->UseRealTime();             \
    BENCHMARK(BM_SaveCustomerFiveContacts_PlainEach)->Arg(kind)->Unit(benchmark::kMillisecond)->UseRealTime();         \
    BENCHMARK(BM_DeleteCustomer1000_Ours)->Arg(kind)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);     \
    BENCHMARK(BM_DeleteCustomer1000_Plain)->Arg(kind)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)
// The kinds are not mixed because client() discards the other kind's client: alternating would
// build a new database and log in again at each change. The deletions have a fixed five
// iterations, since each needs its own costly seeding.
KZ_SAVE_BENCHMARKS(0);
KZ_SAVE_BENCHMARKS(1);

// Keeps each run's real time per iteration and prints the ratios at the end.

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which reads it to choose the platform;
    // offscreen lets the run do without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes the library's own options, such as a filter, out of argc and argv.
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *what : {"BM_SaveCustomerFiveContacts", "BM_DeleteCustomer1000"}) {
        for (const char *arg : {"0", "1"}) {
            // The suffix is the benchmark's argument, 0 for SQLite and 1 for PostgreSQL, as
            // registered above. A ratio of zero prints no line.
            const std::string suffix = std::string("/") + arg;
            if (const double r =
                    reporter.ratio(what + std::string("_Ours") + suffix, what + std::string("_Plain") + suffix))
                std::printf("%s on %s: ours / plain in one transaction = %.2f\n", what,
                            *arg == '0' ? "SQLite" : "PostgreSQL", r);
        }
    }
    // A loop of its own, because only the save has a variant that commits row by row; the deletion
    // is a single transaction on both sides.
    for (const char *arg : {"0", "1"}) {
        const std::string suffix = std::string("/") + arg;
        const double r = reporter.ratio("BM_SaveCustomerFiveContacts_Ours" + suffix,
                                        "BM_SaveCustomerFiveContacts_PlainEach" + suffix);
        if (!r)
            continue;
        std::printf("BM_SaveCustomerFiveContacts on %s: ours / plain committing each row = %.2f\n",
                    *arg == '0' ? "SQLite" : "PostgreSQL", r);
        // The verdict is for SQLite alone, the one database for which kGoals has an entry.
        if (*arg == '0')
            kzbench::printVerdict(kzbench::goalOf(kGoals, "save, each row committed, SQLite"), r,
                                  std::vector<double>());
    }
    benchmark::Shutdown();
    // Done by hand while app still exists: left to the end of the program, the map would destroy
    // its Qt objects after the QApplication had gone.
    g_clients.clear();
    // A missed goal does not change the exit status; only fail() ends the program with 1.
    return 0;
}
