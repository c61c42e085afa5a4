// The type-ahead picker's search on 100,000 customers: the client's GetData of
// "Select_ContactDM_GetCustList" (where-builder, engine, packet, dataset
// load) against the plain C library running the same statement with the same
// bound values and reading every row: sqlite3 on the single-user file, and
// libpq (what psql runs on) on PostgreSQL when the tests' cluster is there.
//
// Two searches: a common name part (the first SelectNum rows are found at
// once) and a name part no customer has (every row is read).
//
// Run: build/bench/bench_lookup (SQLite only), or
//      scripts/with-postgres.sh build/bench/bench_lookup (both).
// Compare ours with plain for the same database and search: the ratio of the
// two times is the overhead of our layers.

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientFiles.h"
#include "common/dataset/KzDataSet.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/settings/KzSecretBox.h"
#include "common/settings/KzServerConfig.h"
#include "common/sql/KzCatalogue.h"
#include "common/sql/KzWhereBuilder.h"
#include "common/testsupport/TestDatabases.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

namespace {

// Two stations, one per database, are created and filled before the timing starts, and the
// benchmark functions then run against them. Both sides of a race start from the same Search: ours
// passes it to the station's data access, while the plain side has the station build the SQL once
// and runs that text through the C library. The search key comes from the benchmark's argument, an
// index into kKeys. The stations sit in globals that must outlive the benchmark run, since the
// registered functions use them through raw pointers or directly.
constexpr int kCustomers = 100000;
constexpr int kSelectNum = 20;
const char *const kUser = "1F2E3D4C-5B6A-4978-8695-A4B3C2D1E0F9";
const char *const kGroup = "DA6FBB87-0026-407D-AA4F-D591D00E3162";
const char *const kQuery = "Select_ContactDM_GetCustList";

// Builds a name from the number alone, so both databases hold the same customers. The family
// character changes with every i and repeats after 32; the two-character trade changes every 7
// numbers and repeats after 70. For i = 7 that gives 王, then 贸易, then 有限公司7. The trade 科技 falls
// where i % 70 is below 7, which is 10,003 of the 100,000 names.
QString customerName(int i)
{
    static const QString family = QStringLiteral("赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许何吕施张孔曹严华金魏陶姜");
    static const QString trade = QStringLiteral("科技贸易实业电子机械化工食品服装建材物流");
    return family[i % family.size()] + trade.mid((i / 7) % 10 * 2, 2) + QStringLiteral("有限公司%1").arg(i);
}

// The popup's request: the name part, the user and group, SelectNum.
struct Search
{
    QVariantList params{QStringLiteral("%Cust_Name%")};
    QString customParams = QStringLiteral("&User_ID,&Right_Module_ID,&num");
    // The values stand in the order of the names in customParams. The two ids carry their own
    // single quotes, the number none.
    QVariantList customValues{u'\'' + QString::fromLatin1(kUser) + u'\'', u'\'' + QString::fromLatin1(kGroup) + u'\'',
                              kSelectNum};
};

void fill(KzDialect dialect, const QString &connStr)
{
    TKzDataBase db(dialect);
    db.ConnectDB(connStr);
    // One transaction spans all the inserts; otherwise every row would be a commit of its own and
    // the fill would take far longer.
    db.exec(QStringLiteral("begin"));
    const QString mark1 = dialect == KzDialect::PostgreSQL ? QStringLiteral("$1") : QStringLiteral("?1");
    const QString mark2 = dialect == KzDialect::PostgreSQL ? QStringLiteral("$2") : QStringLiteral("?2");
    // Only the id and the name are bound. The user id is written into the text, the same one the
    // search passes, so that every customer belongs to the searching user.
    const QString sql = QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_ID) values (%1, %2, '%3')")
                            .arg(mark1, mark2, QString::fromLatin1(kUser));
    for (int i = 0; i < kCustomers; ++i)
        db.exec(sql, {QStringLiteral("C%1").arg(i, 35, 10, QLatin1Char('0')), customerName(i)});
    db.exec(QStringLiteral("commit"));
}

// A client folder with its filled database, ready to search. The database is created and filled
// first, then the configuration files are written, and only then is the data access opened on the
// folder. The connection string stays available to the plain side, which opens its own connection
// to the same data.
struct Station
{
    QTemporaryDir dir;
    std::unique_ptr<TDM_DataAccessForm> access;
    KzDialect dialect;
    QString connStr;
    QString pgName;

    explicit Station(KzDialect d) : dialect(d)
    {
        const QString folder = dir.path();
        if (d == KzDialect::PostgreSQL) {
            const TestPgServer pg = TestPgServer::fromEnvironment();
            pgName = pg.createDatabase(QStringLiteral("kz_bench_lookup"));
            connStr = pg.connectionString(pgName);
            kzCreateDatabase(TKzDBType::ADO, connStr, QStringLiteral("sys-Pass1"));
            const QString config = QDir(folder).filePath(QString::fromLatin1(kzServerConfigFileName));
            // The key file lies in the station's own folder, beside the configuration written with
            // it, so the temporary directory takes both away at the end.
            const KzSecretBox box = KzSecretBox::openOrCreate(KzServerConfig::keyFilePathIn(folder));
            KzServerConfig::store(config, QStringLiteral("ServerName"),
                                  QStringLiteral("%1:%2").arg(pg.host).arg(pg.port), &box);
            KzServerConfig::store(config, QStringLiteral("DBName"), pgName, &box);
            KzServerConfig::store(config, QStringLiteral("UserName"), pg.user, &box);
            KzServerConfig::store(config, QStringLiteral("DBPassword"), pg.password, &box);
        } else {
            connStr = QDir(folder).filePath(QString::fromLatin1(kzLocalDatabaseFileName));
            kzCreateDatabase(TKzDBType::Jet, connStr, QStringLiteral("sys-Pass1"));
        }
        fill(d, connStr);
        kzCreateUserConfig(QDir(folder).filePath(QString::fromLatin1(kzUserConfigFileName)));
        access = std::make_unique<TDM_DataAccessForm>(folder);
    }
    ~Station()
    {
        // The data access goes first: PostgreSQL refuses to drop a database that still has
        // connections. The folder is removed after this body, when the members are destroyed.
        access.reset();
        if (!pgName.isEmpty())
            TestPgServer::fromEnvironment().dropDatabase(pgName);
    }

    // Gives the plain side its statement and bound values from the same Search that BM_Ours sends,
    // with the key as the single where value. It relies on kQuery being in the catalogue.
    KzBuiltSql built(const QString &key) const
    {
        const Search s;
        return BuildSQL(dialect, *KzCatalogue::builtIn().find(QString::fromLatin1(kQuery)), s.params, {key},
                        s.customParams, s.customValues);
    }
};

std::unique_ptr<Station> g_sqlite;
std::unique_ptr<Station> g_postgres;

// Indexed by the benchmark's argument: 0 is the common part, 1 the one without a match. A further
// key also needs the DenseRange calls in main widened.
const char *const kKeys[] = {"科技", "无此名称"};

QString keyOf(const benchmark::State &state)
{
    return QString::fromUtf8(kKeys[state.range(0)]);
}

void BM_Ours(benchmark::State &state, Station *station)
{
    const Search s;
    const QString key = keyOf(state);
    int rows = 0;
    for (auto _ : state) {
        // The dataset is made anew in each iteration, so its construction, load and destruction
        // all count in our time.
        KzDataSet result;
        result.setData(
            station->access->GetData(QString::fromLatin1(kQuery), s.params, {key}, s.customParams, s.customValues));
        rows = result.RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

void BM_PlainSqlite(benchmark::State &state)
{
    // Building the SQL and opening the file stay outside the timed loop; preparing, binding,
    // stepping and finalizing are inside it.
    const KzBuiltSql sql = g_sqlite->built(keyOf(state));
    const QByteArray text = sql.text.toUtf8();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(g_sqlite->connStr.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr);
        for (int i = 0; i < sql.binds.size(); ++i) {
            const QVariant &v = sql.binds[i];
            // SQLite keeps the type of a bound value, and a number bound as text can compare
            // differently, so integers are bound as integers.
            if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            } else {
                const QByteArray t = v.toString().toUtf8();
                // Parameters count from 1, so binds[0] goes to ?1. SQLITE_TRANSIENT makes SQLite
                // take its own copy, needed because t is gone before the first step.
                sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            ++rows;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    state.counters["rows"] = rows;
}

void BM_PlainPostgres(benchmark::State &state)
{
    const KzBuiltSql sql = g_postgres->built(keyOf(state));
    const QByteArray text = sql.text.toUtf8();
    PGconn *c = PQconnectdb(g_postgres->connStr.toUtf8().constData());
    std::vector<QByteArray> values;
    for (const QVariant &v : sql.binds)
        values.push_back(v.toString().toUtf8());
    // These pointers refer into the arrays of `values`, which therefore has to stay unchanged
    // until the last run.
    std::vector<const char *> pointers;
    for (const QByteArray &v : values)
        pointers.push_back(v.constData());
    int rows = 0;
    for (auto _ : state) {
        // No parameter types are given, so the server infers them from the statement; the final 0
        // asks for results as text. The statement is parsed anew on each call.
        PGresult *r =
            PQexecParams(c, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
        rows = PQntuples(r);
        for (int i = 0; i < rows; ++i)
            for (int f = 0; f < PQnfields(r); ++f)
                benchmark::DoNotOptimize(PQgetvalue(r, i, f));
        PQclear(r);
    }
    PQfinish(c);
    state.counters["rows"] = rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        g_sqlite = std::make_unique<Station>(KzDialect::SQLite);
        // The station must exist by now, as its pointer is stored with the registration.
        // DenseRange(0, 1) runs the function once for each key, with names ending in /0 and /1.
        benchmark::RegisterBenchmark("TypeAhead/SQLite/Ours", BM_Ours, g_sqlite.get())
            ->DenseRange(0, 1)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("TypeAhead/SQLite/Plain", BM_PlainSqlite)
            ->DenseRange(0, 1)
            ->Unit(benchmark::kMicrosecond);
        if (TestPgServer::available()) {
            g_postgres = std::make_unique<Station>(KzDialect::PostgreSQL);
            benchmark::RegisterBenchmark("TypeAhead/PostgreSQL/Ours", BM_Ours, g_postgres.get())
                ->DenseRange(0, 1)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark("TypeAhead/PostgreSQL/Plain", BM_PlainPostgres)
                ->DenseRange(0, 1)
                ->Unit(benchmark::kMicrosecond);
        } else {
            std::printf("bench_lookup: no PostgreSQL cluster (run through scripts/with-postgres.sh for its figures)\n");
        }
    } catch (const KzError &e) {
        std::fprintf(stderr, "bench_lookup: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    // The stations are torn down here, after the last benchmark and while the application object
    // still exists, rather than when the globals are destroyed after main.
    g_postgres.reset();
    g_sqlite.reset();
    benchmark::Shutdown();
    return 0;
}
