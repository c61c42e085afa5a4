// The worktable's 44 counts (22 kinds, the user's own and the data scope's)
// over 100,000 records, through the counters (where-builder, engine, packet,
// dataset) against the plain C libraries running the same statements with
// the same bound values and reading their one row: sqlite3 on the embedded
// file, and libpq (what psql runs on) on PostgreSQL when the tests' cluster
// is there. The records belong to the user, to a user of the data scope and
// to a stranger, dated over the last 30 days, half of them reviewed.
//
// Run: build/bench/bench_worktable (SQLite only), or
//      scripts/with-postgres.sh build/bench/bench_worktable (both).
// Prints ours / plain per database with the machine's load; nothing is
// asserted.

#include <QApplication>
#include <QDateTime>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

#include "ClientTestSupport.h"
#include "bench/bench_ratio_reporter.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/office/WorktableDM.h"
#include "common/engine/TKzDataBase.h"
#include "common/schema/KzSchema.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/types/KzError.h"

namespace {

// The target number of dated rows, split evenly between the customers and the nine tables of
// kTables: 100000 / 10 gives 10000 each. The users, the nine parties and the service and plan
// entries come on top.
constexpr int kRecords = 100000;
constexpr int kKinds = 22; // the consignments are not on the worktable
// One fixed day serves both as the newest date of the records and as the clock given to the
// client, so the date ranges hit the same rows whenever the benchmark is run.
const QDate kToday(2026, 12, 16);

// Ends the process at once with status 1; callers rely on it not returning and do no clean-up
// first.
[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_worktable: %s\n", what.toUtf8().constData());
    std::exit(1);
}

// Some tables name a row's owner by id and others by name, so both are kept together.
struct Owner
{
    QString id, name;
};

// The counted tables, each with the same share of the records: the row's
// columns by its number (owner, date, review mark).
struct Table
{
    const char *name;
    const char *key;
    // Expense, with "User_ID", stores the id; "WorkPlan_Owner" and the "..._UserName" columns
    // store the name.
    const char *ownerColumn; // by id when it ends in "_ID", else by name
    const char *dateColumn;
    const char *reviewColumn; // null: none
    // Holds the id of a party that fill() inserted beforehand. The column name does not tell which
    // kind: Saleback_Order keeps a channel's id in its Cust_ID, hence the prefix below.
    const char *partyColumn;  // null: none
    const char *partyPrefix;
};

// A new entry takes its share of kRecords by itself, since fill() divides by the size of this
// array. Its prefix must be one of those the parties are inserted with: "C-", "P-" or "H-".
const Table kTables[] = {
    {"Quote", "Quote_ID", "Quote_UserName", "Quote_Date", "Quote_Review", "Quote_CustID", "C-"},
    {"Sale_Order", "Sale_Order_ID", "User_Name", "Sale_Order_Date", "Sale_Order_Review", "Cust_ID", "C-"},
    {"Saleback_Order", "Saleback_Order_ID", "User_Name", "Saleback_Order_Date", "Saleback_Order_Review", "Cust_ID",
     "H-"},
    {"Stock", "Stock_ID", "Stock_UserName", "Stock_Date", "Stock_Review", "Provide_ID", "P-"},
    {"Stockback", "Stockback_ID", "Stockback_UserName", "Stockback_Date", "Stockback_Review", "Provide_ID", "P-"},
    {"Expense", "Expense_ID", "User_ID", "Expense_Date", "Expense_Reviewed", "Cust_ID", "C-"},
    {"Contract", "Contract_ID", "User_Name", "Contract_SignDate", "Contract_Reviewed", "Cust_ID", "C-"},
    {"Service", "Service_ID", "User_Name", "Service_FeedbackDate", nullptr, "Service_CustID", "C-"},
    {"WorkPlan", "WorkPlan_ID", "WorkPlan_Owner", "WorkPlan_Date", "WorkPlan_Review", nullptr, nullptr},
};

// A logged-in client of the dialect over a database holding the records.
struct Station
{
    // Declared first, so it exists before the client is built and outlives it; its recorded errors
    // explain a failed login. The members below are likewise destroyed in reverse, dm before
    // services and services before the access object whose pointer it was given.
    MessageRecorder messages;
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> services;
    std::unique_ptr<TWorktableDMForm> dm;
    KzDialect dialect;

    explicit Station(KzDialect d) : dialect(d)
    {
        if (d == KzDialect::PostgreSQL)
            folder.makePostgres();
        else
            folder.makeJet();
        // The records go in over a separate connection that is closed again before the client
        // opens the folder.
        fill();
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        if (!access->roadOpen()
            || !access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
            fail(QStringLiteral("no road: ") + messages.errors.join(u'\n'));
        services = std::make_unique<TDM_ClientForm>(access.get());
        // Half past ten lies between the records dated today: row 0 falls at 08:00 and row 30 at
        // 14:30.
        services->setDateTimeSource([] { return QDateTime(kToday, QTime(10, 30)); });
        services->setUser_Name(QStringLiteral("admin"));
        // The same module id is granted to U-SCOPE in fill(), which is what sets that user apart
        // from the stranger.
        services->setRight_Module_ID(QString(kzSystemGroupId));
        services->setUser_ID(QString(kzSystemUserId));
        dm = std::make_unique<TWorktableDMForm>();
    }

    // Numbered placeholders, "$2" for PostgreSQL and "?2" for SQLite, counted from 1 in the order
    // of the bound values.
    QString mark(int n) const
    {
        return (dialect == KzDialect::PostgreSQL ? QStringLiteral("$") : QStringLiteral("?")) + QString::number(n);
    }

    void fill()
    {
        // Lives just for this function, so the connection is gone when the client starts.
        TKzDataBase db(dialect);
        db.ConnectDB(folder.db->connStr());
        // One transaction around the whole load; committing each of the 100,000 inserts separately
        // would dominate the set-up time, on SQLite above all.
        db.exec(QStringLiteral("begin"));
        // The position in this array is the owner number used throughout: it picks the id or name
        // of a row and the suffix of its party, as in "C-1" for U-SCOPE.
        const Owner owners[] = {{QString(kzSystemUserId), QStringLiteral("admin")},
                                {QStringLiteral("U-SCOPE"), QStringLiteral("王五")},
                                {QStringLiteral("U-STRANGER"), QStringLiteral("赵六")}};
        // Starts at 1 because owner 0 is the system user, whom the client logs in as without a row
        // being made here.
        for (int o = 1; o < 3; ++o)
            db.exec(QStringLiteral("insert into Users (User_ID, User_Name, Department) values (%1, %2, '')")
                        .arg(mark(1), mark(2)),
                    {owners[o].id, owners[o].name});
        // Without this row U-SCOPE would be as much a stranger as U-STRANGER, and the data scope's
        // counts would lose a third of the records.
        db.exec(QStringLiteral("insert into Right_QueryRight (Right_QueryRight_ID, User_ID, Right_Module_ID) "
                               "values ('Q-SCOPE', 'U-SCOPE', %1)")
                    .arg(mark(1)),
                {QString(kzSystemGroupId)});
        // The parties the documents stand on, one of each kind per owner.
        for (int o = 0; o < 3; ++o)
            for (const auto &[table, key, prefix] : {std::tuple{"Customers", "Cust_ID", "C-"},
                                                     {"Provide", "Provide_ID", "P-"},
                                                     {"Channel", "Channel_ID", "H-"}})
                db.exec(QStringLiteral("insert into %1 (%2, User_ID) values (%3, %4)")
                            .arg(QLatin1String(table), QLatin1String(key), mark(1), mark(2)),
                        {QLatin1String(prefix) + QString::number(o), owners[o].id});
        // The customers' own dates take a share, the documents the rest.
        const int tables = int(std::size(kTables)) + 1;
        const int each = kRecords / tables;
        // Row i is dated i % 30 days back, at an hour from 8 to 19. Row 4 gets 2026-12-12 12:04.
        // As 30 is a multiple of 3, rows sharing a day also share an owner: today's rows are all
        // the system user's.
        const auto when = [](int i) { return QDateTime(kToday.addDays(-(i % 30)), QTime(8 + i % 12, i % 60)); };
        const QString customer =
            QStringLiteral("insert into Customers (Cust_ID, User_ID, Cust_RegTime, Cust_NextTime, Cust_LastTime) "
                           "values (%1, %2, %3, %4, %5)")
                .arg(mark(1), mark(2), mark(3), mark(4), mark(5));
        // The prefix "CR" keeps these ids apart from the parties "C-0" to "C-2" in the same table.
        // The next and last times are shifted by one and two rows, so the three dates of a
        // customer differ.
        for (int i = 0; i < each; ++i)
            db.execPrepared(customer,
                            {QStringLiteral("CR%1").arg(i), owners[i % 3].id, when(i), when(i + 1), when(i + 2)});
        for (const Table &t : kTables) {
            // The order here must match the order in which the values are appended below: key,
            // owner, date, then review mark and party where the table has them.
            QStringList columns{QLatin1String(t.key), QLatin1String(t.ownerColumn), QLatin1String(t.dateColumn)};
            if (t.reviewColumn)
                columns << QLatin1String(t.reviewColumn);
            if (t.partyColumn)
                columns << QLatin1String(t.partyColumn);
            QStringList marks;
            for (int c = 1; c <= columns.size(); ++c)
                marks << mark(c);
            const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                                    .arg(QLatin1String(t.name), columns.join(u','), marks.join(u','));
            const bool byId = QLatin1String(t.ownerColumn).endsWith(QLatin1String("_ID"));
            for (int i = 0; i < each; ++i) {
                const int o = i % 3;
                QVariantList values{QLatin1String(t.name) + QString::number(i), byId ? owners[o].id : owners[o].name,
                                    when(i)};
                // Dividing by 3 first gives each owner both marks: rows 0 to 2 get 0, rows 3 to 5
                // get 1, rows 6 to 8 get 0 again.
                if (t.reviewColumn)
                    values << (i / 3) % 2;
                // The party belongs to the row's own owner: row 4 has owner 1, so a quote points
                // at "C-1", which was inserted for U-SCOPE.
                if (t.partyColumn)
                    values << QLatin1String(t.partyPrefix) + QString::number(o);
                db.execPrepared(sql, values);
                // Every tenth service and plan has an entry awaiting its
                // evaluation.
                if (i % 10 == 0 && QLatin1String(t.name) == QLatin1String("Service"))
                    db.execPrepared(QStringLiteral("insert into ServiceLog (ServiceLog_ID, Service_ID, "
                                                   "Service_UserName) values (%1, %2, %3)")
                                        .arg(mark(1), mark(2), mark(3)),
                                    {QStringLiteral("SL%1").arg(i), values[0], owners[o].name});
                if (i % 10 == 0 && QLatin1String(t.name) == QLatin1String("WorkPlan"))
                    db.execPrepared(QStringLiteral("insert into WorkPlanProgress (WorkPlanProgress_ID, WorkPlan_ID, "
                                                   "WorkPlanProgress_User_Name) values (%1, %2, %3)")
                                        .arg(mark(1), mark(2), mark(3)),
                                    {QStringLiteral("WP%1").arg(i), values[0], owners[o].name});
            }
        }
        db.exec(QStringLiteral("commit"));
        // Gives the query planner statistics on the filled tables, so both sides are measured with
        // plans that fit the data.
        db.exec(QStringLiteral("analyze"));
    }

    // The 44 statements as the counters make them.
    std::vector<KzBuiltSql> statements() const
    {
        std::vector<KzBuiltSql> out;
        for (int kind = 1; kind <= kKinds; ++kind)
            for (bool system : {false, true}) {
                // Takes the request from the same object that does the counting, then looks up its
                // query and builds it for this station's dialect. Kinds and scopes run in the same
                // order as in countAll().
                const KzWorktableRequest r = dm->Request(kind, system);
                const KzCatalogueEntry *def = KzCatalogue::builtIn().find(r.query);
                if (!def)
                    fail(QStringLiteral("no query ") + r.query);
                out.push_back(BuildSQL(dialect, *def, r.names, r.values, r.customNames, r.customValues));
            }
        return out;
    }

    // Ours: every count through the counters; their sum.
    qint64 countAll()
    {
        // Returned so that the work has a visible result, and one that can be compared with the
        // sum of the plain side.
        qint64 sum = 0;
        for (int kind = 1; kind <= kKinds; ++kind)
            for (bool system : {false, true})
                sum += dm->Count(kind, system);
        return sum;
    }
};

std::unique_ptr<Station> g_sqlite;
std::unique_ptr<Station> g_postgres;

// The station is passed as a bare pointer and stays owned by main, which must keep it alive until
// the benchmarks have run.
void BM_Ours(benchmark::State &state, Station *station)
{
    qint64 sum = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(sum = station->countAll());
    // The total of the last round. The plain runs report theirs under the same name, so a
    // difference shows that the two sides did not count the same rows.
    state.counters["sum"] = double(sum);
}

// The text form of a bound value for the C libraries; a date with time becomes "2026-12-16
// 08:00:00". A null value turns into empty text, not into an SQL NULL.
QByteArray bindText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate).toUtf8();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    return v.toString().toUtf8();
}

void BM_PlainSqlite(benchmark::State &state)
{
    // Built before the timed loop, so the plain side does not pay for the where-builder, while
    // ours does in its counts.
    const std::vector<KzBuiltSql> statements = g_sqlite->statements();
    sqlite3 *db = nullptr;
    // A second, read-only connection to the file the station still has open.
    if (sqlite3_open_v2(g_sqlite->folder.db->name().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        fail(QStringLiteral("sqlite3 open"));
    qint64 sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (const KzBuiltSql &sql : statements) {
            const QByteArray text = sql.text.toUtf8();
            sqlite3_stmt *st = nullptr;
            // Prepared afresh in each round, so parsing and planning are part of the plain time.
            if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK)
                fail(QStringLiteral("sqlite3: ") + QString::fromUtf8(sqlite3_errmsg(db)));
            for (int i = 0; i < sql.binds.size(); ++i) {
                const QVariant &v = sql.binds[i];
                // Integers stay integers, because SQLite gives each value its own type and may
                // compare a text "1" differently from the number 1. Parameters are numbered from
                // 1, hence i + 1.
                if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
                    sqlite3_bind_int64(st, i + 1, v.toLongLong());
                } else {
                    const QByteArray t = bindText(v);
                    // SQLITE_TRANSIENT makes SQLite take its own copy; t is gone at the end of
                    // this block, before the statement is stepped.
                    sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                }
            }
            if (sqlite3_step(st) == SQLITE_ROW)
                sum += sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    state.counters["sum"] = double(sum);
}

void BM_PlainPostgres(benchmark::State &state)
{
    const std::vector<KzBuiltSql> statements = g_postgres->statements();
    PGconn *c = PQconnectdb(g_postgres->folder.db->connStr().toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK)
        fail(QStringLiteral("libpq: ") + QString::fromUtf8(PQerrorMessage(c)));
    // A statement with its parameters already converted for libpq. Nothing is prepared on the
    // server: PQexecParams sends the text again each time. The pointers borrow from values, which
    // must stay unchanged while they are in use.
    struct Prepared
    {
        QByteArray text;
        std::vector<QByteArray> values;
        std::vector<const char *> pointers;
    };
    std::vector<Prepared> prepared(statements.size());
    for (size_t s = 0; s < statements.size(); ++s) {
        prepared[s].text = statements[s].text.toUtf8();
        for (const QVariant &v : statements[s].binds)
            prepared[s].values.push_back(bindText(v));
        // A second pass, once values has reached its full size, so no pointer is taken from an
        // array that is still growing.
        for (const QByteArray &v : prepared[s].values)
            prepared[s].pointers.push_back(v.constData());
    }
    qint64 sum = 0;
    for (auto _ : state) {
        sum = 0;
        for (const Prepared &p : prepared) {
            // With no types given the server infers them from the statement, and with no lengths
            // or formats the values pass as null-terminated text. The final 0 asks for text
            // results, hence the conversion to a number below.
            PGresult *r = PQexecParams(c, p.text.constData(), int(p.pointers.size()), nullptr, p.pointers.data(),
                                       nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_TUPLES_OK)
                fail(QStringLiteral("libpq: ") + QString::fromUtf8(PQresultErrorMessage(r)));
            if (PQntuples(r) > 0)
                sum += QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
            // Each result is owned by the caller and has to be freed before the next one replaces
            // it.
            PQclear(r);
        }
    }
    PQfinish(c);
    state.counters["sum"] = double(sum);
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which picks the platform plugin; this one
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Takes the library's own flags out of the arguments before the benchmarks are registered.
    benchmark::Initialize(&argc, argv);
    try {
        // Filling happens here, outside the measured time. The SQLite pair is registered whether
        // or not a cluster is there.
        g_sqlite = std::make_unique<Station>(KzDialect::SQLite);
        benchmark::RegisterBenchmark("Worktable44/SQLite/Ours", BM_Ours, g_sqlite.get())->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Worktable44/SQLite/Plain", BM_PlainSqlite)->Unit(benchmark::kMillisecond);
        if (TestPgServer::available()) {
            g_postgres = std::make_unique<Station>(KzDialect::PostgreSQL);
            benchmark::RegisterBenchmark("Worktable44/PostgreSQL/Ours", BM_Ours, g_postgres.get())
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("Worktable44/PostgreSQL/Plain", BM_PlainPostgres)
                ->Unit(benchmark::kMillisecond);
        } else {
            std::printf("bench_worktable: no PostgreSQL cluster (run through scripts/with-postgres.sh for its "
                        "figures)\n");
        }
    } catch (const KzError &e) {
        fail(e.message());
    }
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *db : {"SQLite", "PostgreSQL"}) {
        // Has to match the registered names up to "/Ours" and "/Plain". A ratio of 0 prints no
        // line, as for PostgreSQL when its pair was not registered.
        const std::string name = std::string("Worktable44/") + db;
        if (const double r = reporter.ratio(name + "/Ours", name + "/Plain"))
            std::printf("the 44 worktable counts over %d records, %s: ours / plain = %.2f (goal <= 1.3)\n", kRecords,
                        db, r);
    }
    // The stations are globals, which would otherwise outlive the QApplication local to main; they
    // are released here while it still exists, and after the runs that use their pointers.
    g_postgres.reset();
    g_sqlite.reset();
    benchmark::Shutdown();
    return 0;
}
