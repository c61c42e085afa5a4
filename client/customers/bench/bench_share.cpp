// Sharing and hand-over of many records, through the client's data modules
// on the in-process engine (the local modes), against the same statements
// sent by sqlite3 / libpq in one transaction, in the same run:
//   share:  1,000 customers with 10 users through the several-records path;
//           one of the users already has all 1,000, so 9,000 rows are written
//           and 1,000 pairs skipped;
//   assign: 1,000 customers handed over: 1,000 owners and 1,000 move rows in
//           one save.
// Prints the ratios ours / plain at the end. Not a test: nothing is asserted.
//
// Run on SQLite alone: build/bench/bench_share
// With PostgreSQL too:  scripts/with-postgres.sh build/bench/bench_share

#include <QApplication>
#include <QHash>
#include <QSet>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "ClientTestSupport.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/customers/CustomerAssignDM.h"
#include "client/customers/ShareCustomerDM.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// With kUsers at 10 this makes 10,000 record and user pairs. Setup stores the 1,000 of the first
// user, so a share round has the other 9,000 to write.
constexpr int kRecords = 1000;
constexpr int kUsers = 10;

// Padded with zeros to four digits: 7 gives C-0007 and the last record is C-0999. There is no
// comma, quote or brace in an id, which both listValue() versions count on.
QString recordId(int i)
{
    return QStringLiteral("C-%1").arg(i, 4, 10, QLatin1Char('0'));
}
// Two digits, so the ten users run from U-00 to U-09.
QString userId(int i)
{
    return QStringLiteral("U-%1").arg(i, 2, 10, QLatin1Char('0'));
}
// Not padded, unlike the id: index 3 is U-03 with the name 用户3. Both come from the same index, so
// a caller can pass whichever of the two it needs.
QString userName(int i)
{
    return QStringLiteral("用户%1").arg(i);
}

// Builds the list anew on each call. Both sides of a comparison call it inside the timed part, so
// its cost falls on both.
QStringList recordIds()
{
    QStringList ids;
    for (int i = 0; i < kRecords; ++i)
        ids << recordId(i);
    return ids;
}

// The same statements as the data modules send, in one transaction, on one
// connection with prepared statements.
class PlainDb
{
public:
    // Setup deletes the connection through this base type; without a virtual destructor the
    // derived class would not close its database.
    virtual ~PlainDb() = default;
    // For statements without rows or bound values, such as begin and commit.
    virtual void exec(const char *sql) = 0;
    // Runs a statement with bound texts; the rows as texts.
    virtual QList<QStringList> run(const QString &sql, const QStringList &binds) = 0;
    // The ids as the one bound value of an "in" list.
    virtual QString listValue(const QStringList &ids) const = 0;
    virtual QString inList(int n) const = 0; // "in (...)" over bound value n
    // The placeholder of bound value n, counted from 1. Statements are put together from mark()
    // and inList(), so one piece of benchmark code serves both databases.
    virtual QString mark(int n) const = 0;
};

class PlainSqlite : public PlainDb
{
public:
    explicit PlainSqlite(const QString &file)
    {
        // Without SQLITE_OPEN_CREATE a wrong path fails here instead of leaving a new, empty
        // database to fail later.
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw KzError(QStringLiteral("sqlite3_open failed"));
        // Waits up to five seconds for a lock held by another connection to the file, where SQLite
        // would otherwise report busy at once.
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~PlainSqlite() override
    {
        // Statements go first: sqlite3_close() refuses to close a connection that still has
        // prepared ones.
        for (auto &[sql, st] : m_statements)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    void exec(const char *sql) override
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // The text belongs to SQLite and must be copied before sqlite3_free() releases it.
            const QString message = QString::fromUtf8(error);
            sqlite3_free(error);
            throw KzError(message);
        }
    }
    QList<QStringList> run(const QString &sql, const QStringList &binds) override
    {
        // A reference into the map: a new SQL text gets a null entry, which the prepare below
        // fills in place. Later runs with the same text skip the prepare, so values belong in
        // binds and not in the SQL.
        sqlite3_stmt *&st = m_statements[sql];
        if (!st && sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw KzError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so a
        // reused one is rewound before binding.
        sqlite3_reset(st);
        // SQLITE_STATIC makes SQLite keep the pointer and not a copy, so these buffers have to
        // live until the last sqlite3_step() below.
        std::vector<QByteArray> bytes;
        bytes.reserve(binds.size());
        for (int i = 0; i < binds.size(); ++i) {
            // SQLite counts parameters from 1: binds.at(0) goes to ?1.
            bytes.push_back(binds.at(i).toUtf8());
            sqlite3_bind_text(st, i + 1, bytes.back().constData(), int(bytes.back().size()), SQLITE_STATIC);
        }
        QList<QStringList> rows;
        int rc;
        // An insert or update ends at once with SQLITE_DONE and gives an empty list. An SQL null
        // arrives as a null QString, because sqlite3_column_text() returns a null pointer for it.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
            rows << row;
        }
        if (rc != SQLITE_DONE)
            throw KzError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return rows;
    }
    QString listValue(const QStringList &ids) const override
    {
        // Builds a JSON array by hand: C-0000 and C-0001 give ["C-0000","C-0001"]. Nothing is
        // escaped, so the ids must not contain quotes or backslashes.
        return QStringLiteral("[\"") + ids.join(QStringLiteral("\",\"")) + QStringLiteral("\"]");
    }
    // json_each() unfolds the one bound text into rows. The SQL stays the same for 1 or 1,000 ids,
    // so one prepared statement fits any length.
    QString inList(int n) const override { return QStringLiteral("in (select value from json_each(?%1))").arg(n); }
    QString mark(int n) const override { return QStringLiteral("?%1").arg(n); }

private:
    sqlite3 *m_db = nullptr;
    // Keyed by the full SQL text; the handles are owned here and finalized in the destructor.
    std::map<QString, sqlite3_stmt *> m_statements;
};

class PlainPg : public PlainDb
{
public:
    explicit PlainPg(const QString &connStr)
    {
        // libpq hands back a connection object even when connecting fails, so the outcome is read
        // from PQstatus().
        m_conn = PQconnectdb(connStr.toUtf8().constData());
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw KzError(QString::fromUtf8(PQerrorMessage(m_conn)));
    }
    // Ends the server session, and the statements prepared in it go with it; m_statements holds
    // only their names and needs no clean-up of its own.
    ~PlainPg() override { PQfinish(m_conn); }
    void exec(const char *sql) override
    {
        PGresult *r = PQexec(m_conn, sql);
        // A query that returns rows reports PGRES_TUPLES_OK and would throw here; such statements
        // go through run().
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        // Copied before PQclear(), which frees the text along with the result.
        const QString message = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        if (!ok)
            throw KzError(message);
    }
    QList<QStringList> run(const QString &sql, const QStringList &binds) override
    {
        // An empty name marks a statement not prepared yet. The lookup has already added the entry
        // when the size is read below, so the first statement is called plain1, the second plain2.
        QByteArray &name = m_statements[sql];
        if (name.isEmpty()) {
            name = "plain" + QByteArray::number(m_statements.size());
            // No parameter types are given: the server works them out from the statement. That is
            // why inList() casts its parameter to text[] explicitly.
            PGresult *r = PQprepare(m_conn, name.constData(), sql.toUtf8().constData(), 0, nullptr);
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            const QString message = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
            if (!ok)
                throw KzError(message);
        }
        // Filled in two passes, so that the pointers are taken only when the texts they point to
        // are all in place. The texts must live until PQexecPrepared() returns.
        std::vector<QByteArray> bytes;
        std::vector<const char *> values;
        for (const QString &b : binds)
            bytes.push_back(b.toUtf8());
        for (const QByteArray &b : bytes)
            values.push_back(b.constData());
        // Null lengths and formats mean that the values are zero-terminated texts; the last 0 asks
        // for the results as text too.
        PGresult *r = PQexecPrepared(m_conn, name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(r);
        // Both are successes: the first for an insert, update or delete, the second for a select,
        // even one that finds nothing.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const QString message = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
            throw KzError(message);
        }
        QList<QStringList> rows;
        // PQgetvalue() gives an empty string for an SQL null, where the SQLite class gives a null
        // QString; isEmpty() is true for both.
        for (int i = 0; i < PQntuples(r); ++i) {
            QStringList row;
            for (int c = 0; c < PQnfields(r); ++c)
                row << QString::fromUtf8(PQgetvalue(r, i, c));
            rows << row;
        }
        PQclear(r);
        return rows;
    }
    // A PostgreSQL array literal: C-0000 and C-0001 give {C-0000,C-0001}. The elements are not
    // quoted, so an id must not hold a comma, brace, quote or backslash.
    QString listValue(const QStringList &ids) const override { return u'{' + ids.join(u',') + u'}'; }
    QString inList(int n) const override { return QStringLiteral("= any(cast($%1 as text[]))").arg(n); }
    QString mark(int n) const override { return QStringLiteral("$%1").arg(n); }

private:
    PGconn *m_conn = nullptr;
    std::map<QString, QByteArray> m_statements;
};

// A logged-in client on a database of one kind with kUsers users and
// kRecords customers of the first user, who is also shared on all of them.
struct Setup
{
    // The order of these members matters: they are destroyed from last to first, so the plain
    // connection, the client and the data access are gone before the folder with their database.
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> client;
    std::unique_ptr<PlainDb> plain;

    // Opens the client's own access first, then a plain connection to the same database, and fills
    // the tables through the latter. A failure on the way throws KzError, which setup() turns into
    // a skipped benchmark.
    explicit Setup(bool postgres)
    {
        if (postgres)
            folder.makePostgres();
        else
            folder.makeJet();
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        if (!access->roadOpen()
            || !access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
            throw KzError(QStringLiteral("cannot open the client's road"));
        // The client form gets a bare pointer; access stays the owner and has to outlive it.
        client = std::make_unique<TDM_ClientForm>(access.get());
        client->setUser_Name(QStringLiteral("admin"));
        client->setRight_Module_ID(QString(kzSystemGroupId));
        client->setUser_ID(QString(kzSystemUserId));
        plain = postgres ? std::unique_ptr<PlainDb>(std::make_unique<PlainPg>(folder.db->connStr()))
                         : std::unique_ptr<PlainDb>(std::make_unique<PlainSqlite>(folder.db->name()));

        // One transaction around 2,011 inserts: one department, ten users, and two rows for each
        // of the 1,000 customers. Without it each insert would be committed by itself.
        plain->exec("begin");
        plain->run(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue) values ('D-1', "
                                  "'Department', '销售部')"),
                   {});
        for (int u = 0; u < kUsers; ++u)
            plain->run(QStringLiteral("insert into Users (User_ID, User_Name, Department) values (%1, %2, 'D-1')")
                           .arg(plain->mark(1), plain->mark(2)),
                       {userId(u), userName(u)});
        for (int i = 0; i < kRecords; ++i) {
            plain->run(QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_Name) values (%1, %2, %3)")
                           .arg(plain->mark(1), plain->mark(2), plain->mark(3)),
                       {recordId(i), userId(0), QStringLiteral("客户%1").arg(i)});
            // These are the 1,000 pairs a share round finds already there; reset() leaves them in
            // place.
            plain->run(QStringLiteral("insert into Cust_User_List (Cust_User_List_ID, Cust_ID, User_ID) values "
                                      "(%1, %2, %3)")
                           .arg(plain->mark(1), plain->mark(2), plain->mark(3)),
                       {NewGUIDText(), recordId(i), userId(0)});
        }
        // Committed before the form below loads its lists, since another connection sees none of
        // these rows until then.
        plain->exec("commit");
        TCustomerAssignDMForm::Instance(); // lists loaded once, as in a session
    }

    // Back to the first user's shares only; no move rows.
    void reset()
    {
        // After a share round this removes 9,000 rows and leaves 1,000. The owners in Customers
        // are not put back, so a hand-over starts from whatever the round before it left.
        plain->exec("begin");
        plain->run(QStringLiteral("delete from Cust_User_List where User_ID <> %1").arg(plain->mark(1)), {userId(0)});
        plain->run(QStringLiteral("delete from Cust_Move"), {});
        plain->exec("commit");
    }
};

// Shared by the benchmarks and kept between them, one database at a time. main() drops it while
// the QApplication still exists.
std::unique_ptr<Setup> g_setup;
// The kind g_setup was built for; it has a meaning only while g_setup is set.
bool g_postgres = false;
// Keys are the benchmark's name and its argument, such as BM_Share_Ours/0 for SQLite.
std::map<std::string, double> g_ms; // benchmark -> ms per iteration

// Returns the current setup if it is of the wanted kind, else replaces it. The pointer is borrowed
// from g_setup; null means the benchmark was already marked as skipped and the caller just
// returns.
Setup *setup(benchmark::State &state, bool postgres)
{
    try {
        if (!g_setup || g_postgres != postgres) {
            // The old setup is torn down before the new one is built, so two clients never exist
            // side by side.
            g_setup.reset();
            if (postgres && !TestPgServer::available()) {
                state.SkipWithError("no PostgreSQL cluster: run through scripts/with-postgres.sh");
                return nullptr;
            }
            // If the constructor below throws, g_setup stays null, and the next benchmark tries
            // again whatever this flag says.
            g_postgres = postgres;
            g_setup = std::make_unique<Setup>(postgres);
        }
        return g_setup.get();
    } catch (const KzError &e) {
        state.SkipWithError(e.message().toStdString().c_str());
        return nullptr;
    }
}

// Runs one benchmark: each iteration resets the tables untimed, then times `work`, which gets the
// round number from 0 upwards. The mean goes into g_ms for the ratios.
void measure(benchmark::State &state, const char *name, const std::function<void(Setup &, int)> &work)
{
    const bool postgres = state.range(0) != 0;
    Setup *s = setup(state, postgres);
    if (!s)
        return;
    double total = 0;
    int round = 0;
    try {
        for (auto _ : state) {
            state.PauseTiming();
            s->reset();
            state.ResumeTiming();
            // A clock of our own beside the library's, because printRatio() needs the figures
            // after the run. It starts after reset(), so clearing the tables is in neither.
            const auto start = std::chrono::steady_clock::now();
            work(*s, round++);
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
    } catch (const KzError &e) {
        // Returns without an entry in g_ms, so printRatio() leaves the pair out rather than
        // showing a partial mean.
        state.SkipWithError(e.message().toStdString().c_str());
        return;
    }
    // Five rounds of 500 ms in total are stored as 100. Without a completed round 0 is stored,
    // which avoids dividing by zero.
    g_ms[std::string(name) + (postgres ? "/1" : "/0")] = round ? total / round : 0;
}

// ---- sharing

void shareOurs(Setup &, int)
{
    TShareCustomerDMForm *dm = TShareCustomerDMForm::Instance();
    dm->setShareType(stCustomer);
    dm->setShareList(recordIds());
    // U-00 is among the targets although that user has every record already: skipping existing
    // pairs is part of what is measured.
    for (int u = 0; u < kUsers; ++u)
        dm->AddTargetUser(userId(u), userName(u));
    dm->UpdateShareList();
}

void sharePlain(Setup &s, int)
{
    PlainDb &db = *s.plain;
    const QStringList ids = recordIds();
    db.exec("begin");
    // The rows of this query and the next are not used; they are sent so that the plain side bears
    // the cost of the same reads.
    db.run(QStringLiteral("select Cust_User_List.Cust_User_List_ID, Cust_User_List.Cust_ID, Cust_User_List.User_ID, "
                          "Users.User_Name from Cust_User_List left join Users on Users.User_ID = "
                          "Cust_User_List.User_ID where Cust_User_List.Cust_ID = %1")
               .arg(db.mark(1)),
           {ids.first()});
    db.run(QStringLiteral("select User_ID, User_Name from Users order by User_Name"), {});
    // One read brings in the existing pairs, in place of a lookup for each of the 10,000. A key
    // looks like C-0007, line break, U-00; the break occurs in no id, so two pairs cannot share a
    // key.
    QSet<QString> have;
    for (const QStringList &row :
         db.run(QStringLiteral("select Cust_ID, User_ID from Cust_User_List where Cust_ID %1").arg(db.inList(1)),
                {db.listValue(ids)}))
        have.insert(row.at(0) + u'\n' + row.at(1));
    // Built once outside the loops; run() finds its prepared statement by this text.
    const QString insert = QStringLiteral("insert into Cust_User_List (Cust_User_List_ID, Cust_ID, User_ID) values "
                                          "(%1, %2, %3)")
                               .arg(db.mark(1), db.mark(2), db.mark(3));
    // Tests 10,000 pairs; after reset() 1,000 are in `have` and 9,000 are inserted, each under a
    // new GUID.
    for (const QString &id : ids)
        for (int u = 0; u < kUsers; ++u)
            if (!have.contains(id + u'\n' + userId(u)))
                db.run(insert, {NewGUIDText(), id, userId(u)});
    db.exec("commit");
}

// ---- hand-over (alternating between two users, so every round moves all)

void assignOurs(Setup &, int round)
{
    TCustomerAssignDMForm *dm = TCustomerAssignDMForm::Instance();
    dm->setAssignType(atCustomer);
    // The target goes in by name, not id. Round 0 hands over to 用户1, round 1 to 用户2, round 2 to
    // 用户1 again; the first owner, 用户0, is never a target.
    dm->AssignData(QStringLiteral("交接"), userName(1 + round % 2), recordIds());
}

void assignPlain(Setup &s, int round)
{
    PlainDb &db = *s.plain;
    const QStringList ids = recordIds();
    // The same user as in assignOurs() for the same round, here by id.
    const QString to = userId(1 + round % 2);
    db.exec("begin");
    db.run(QStringLiteral("select User_ID, User_Name from Users where User_ID = %1").arg(db.mark(1)), {to});
    // Read before the updates: the move rows need each customer's old owner, and after the updates
    // the join would give the new one.
    const QList<QStringList> records =
        db.run(QStringLiteral("select Customers.Cust_ID, Customers.User_ID, Users.User_Name from Customers left join "
                              "Users on Users.User_ID = Customers.User_ID where Customers.Cust_ID %1")
                   .arg(db.inList(1)),
               {db.listValue(ids)});
    // No number is both below and above 0, so this returns no rows, whatever the table holds.
    db.run(QStringLiteral("select * from Cust_Move where Cust_Move_ID < 0 and Cust_Move_ID > 0"), {});
    const QString update =
        QStringLiteral("update Customers set User_ID=%1 where Cust_ID=%2").arg(db.mark(1), db.mark(2));
    // Cust_Move_ID is not among the columns, so its value is left to the database.
    const QString insert = QStringLiteral("insert into Cust_Move (Cust_ID, User_Name, Old_User_Name, Cust_Move_Date, "
                                          "New_User_Name, Cust_Move_Reason) values (%1, %2, %3, %4, %5, %6)")
                               .arg(db.mark(1), db.mark(2), db.mark(3), db.mark(4), db.mark(5), db.mark(6));
    // All 1,000 owners first, then all 1,000 move rows, inside the one transaction.
    for (const QStringList &r : records)
        db.run(update, {to, r.at(0)});
    for (const QStringList &r : records)
        db.run(insert,
               {r.at(0), QStringLiteral("admin"), r.at(2), QStringLiteral("2026-12-14 10:00:00"),
                userName(1 + round % 2), QStringLiteral("交接")});
    db.exec("commit");
}

// The name passed to measure() has to match the one main() gives to printRatio(); otherwise the
// ratio line is silently missing. The same holds for the three below.
void BM_Share_Ours(benchmark::State &state)
{
    measure(state, "BM_Share_Ours", shareOurs);
}
void BM_Share_Plain(benchmark::State &state)
{
    measure(state, "BM_Share_Plain", sharePlain);
}
void BM_Assign_Ours(benchmark::State &state)
{
    measure(state, "BM_Assign_Ours", assignOurs);
}
void BM_Assign_Plain(benchmark::State &state)
{
    measure(state, "BM_Assign_Plain", assignPlain);
}

// Argument: 0 SQLite, 1 PostgreSQL; each kind's four in a row, so its
// database is set up once.
BENCHMARK(BM_Share_Ours)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);
// The fixed count of five keeps the library from choosing its own number of iterations, so each
// mean covers the same number of rounds.
BENCHMARK(BM_Share_Plain)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Assign_Ours)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Assign_Plain)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);
// The first with argument 1: setup() drops the SQLite database here and builds the PostgreSQL one,
// which the next three use again. Without a cluster each of the four is skipped by itself.
BENCHMARK(BM_Share_Ours)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Share_Plain)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Assign_Ours)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Assign_Plain)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void printRatio(const char *what, const char *ours, const char *plain)
{
    for (const char *arg : {"0", "1"}) {
        const auto o = g_ms.find(std::string(ours) + "/" + arg);
        const auto p = g_ms.find(std::string(plain) + "/" + arg);
        // A benchmark that was filtered out, skipped or failed has no entry, and then no line is
        // printed. The last test also guards the division.
        if (o == g_ms.end() || p == g_ms.end() || p->second <= 0)
            continue;
        // A ratio of 2.00 means that the client's way took twice as long as the plain statements.
        std::printf("%s on %s: ours %.1f ms, plain %.1f ms, ratio %.2f\n", what,
                    arg[0] == '0' ? "SQLite" : "PostgreSQL", o->second, p->second, o->second / p->second);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // No window is shown: no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads the platform variable while this object is built, so it had to be set above.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Must happen before main() returns: as a global the setup would otherwise outlive `app`, and
    // its forms would be destroyed without an application.
    g_setup.reset();
    printRatio("share 1,000 x 10", "BM_Share_Ours", "BM_Share_Plain");
    printRatio("assign 1,000", "BM_Assign_Ours", "BM_Assign_Plain");
    return 0;
}
