#pragma once

// The two races of a list benchmark, one shape for every list: the embedded
// road (the in-process engine on the embedded default and the dataset load)
// against the `sqlite3` shell running the same SQL, and the TCP road (a
// KzAppServer on PostgreSQL and the client's TCP road) against libpq reading
// the same rows in one transaction; interleaved pairs, the median ratio
// printed. A benchmark gives its request type, its fills and its titles.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <zlib.h>

#include "bench/bench_list_roads.h"
#include "client/core/KzTcpRoad.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzRemoteObject.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

namespace kzbench {

// What one list benchmark brings to the races.
struct ListRace
{
    const char *program; // its catalogue section and messages
    int rows;            // the rows its list holds
    const char *password;
    const char *databaseName; // in the throwaway cluster
    const char *clientName;   // the TCP client's computer name
    const char *embeddedTitle;
    const char *tcpTitle;
    void (*fillSqlite)(const QString &file);
    void (*fillPostgres)(PGconn *connection);
    // What the window does to the loaded rows before showing them.
    void (*afterLoad)(KzDataSet &rows) = nullptr;
    // The title of the direct road (the in-process engine on PostgreSQL
    // against libpq); null: the benchmark has no direct road.
    const char *directTitle = nullptr;
};

inline const char kShell[] = "/usr/bin/sqlite3";

// The goals of every list race: the embedded list no slower than the shell.
inline const Goal kListRaceGoals[] = {
    {"embedded", GoalDirection::AtMost, 1.0},
};

// zlib level 9 and inflate of the packet's bytes, as the wire would carry
// them: the yardstick that reads every TCP list against the customer list's.
inline void deflateAndInflate(const QByteArray &packet)
{
    QByteArray deflated(qsizetype(compressBound(uLong(packet.size()))), Qt::Uninitialized);
    uLongf deflatedSize = uLongf(deflated.size());
    compress2(reinterpret_cast<Bytef *>(deflated.data()), &deflatedSize,
              reinterpret_cast<const Bytef *>(packet.constData()), uLong(packet.size()), 9);
    QByteArray inflated(packet.size(), Qt::Uninitialized);
    uLongf inflatedSize = uLongf(inflated.size());
    uncompress(reinterpret_cast<Bytef *>(inflated.data()), &inflatedSize,
               reinterpret_cast<const Bytef *>(deflated.constData()), deflatedSize);
}

template <class Request>
void embeddedListRace(const ListRace &race, int pairs)
{
    if (!QFile::exists(QString::fromLatin1(kShell))) {
        std::puts("embedded: skipped, no /usr/bin/sqlite3");
        return;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KzData.kz"));
    kzCreateDatabase(TKzDBType::Jet, file, QString());
    race.fillSqlite(file);
    TKzRemoteObject engine;
    engine.setDataBaseType(TKzDBType::Jet);
    engine.ConnectDB(file);
    const QString sql = shellListSql(race.program, Request());
    // KZ_LIST_RACE_EXPLAIN: SQLite's plan of the list printed first.
    if (!qEnvironmentVariableIsEmpty("KZ_LIST_RACE_EXPLAIN")) {
        QProcess shell;
        shell.start(QString::fromLatin1(kShell), {file, QStringLiteral("explain query plan ") + sql});
        shell.waitForFinished(120000);
        std::printf("    SQLite plan:\n%s", shell.readAllStandardOutput().constData());
    }
    ListView view(race.program, race.rows);
    view.afterLoad = race.afterLoad;
    std::vector<double> ours, theirs, plainCpu;
    for (int i = 0; i < pairs; ++i) {
        QElapsedTimer t;
        t.start();
        {
            const Request request;
            view.load(engine.GetData(request.QueryName, request.Params, request.ParamValues, request.CustomParams,
                                     QVariant(request.CustomParamValues)));
        }
        ours.push_back(msSince(t));
        t.restart();
        plainCpu.push_back(plainProcessCpuUs([&] {
            QProcess shell;
            shell.setStandardOutputFile(QProcess::nullDevice());
            shell.start(QString::fromLatin1(kShell), {file, sql});
            if (!shell.waitForFinished(120000) || shell.exitCode() != 0)
                fail(race.program, QStringLiteral("the sqlite3 shell failed"));
        }));
        theirs.push_back(msSince(t));
    }
    printRoad(race.embeddedTitle, ours, theirs, &goalOf(kListRaceGoals, "embedded"), plainCpu);
}

// A list request's statement as the engine builds it for PostgreSQL, read
// plainly through libpq in one transaction.
struct PlainStatement
{
    const char *program;
    QByteArray sql;
    std::vector<QByteArray> texts;
    std::vector<bool> nulls;

    template <class Request>
    PlainStatement(const char *programName, const Request &request) : program(programName)
    {
        const KzBuiltSql built = builtListSql(program, KzDialect::PostgreSQL, request);
        sql = built.text.toUtf8();
        // An empty text is bound as an empty text, never as null (an empty
        // QString's bytes are a null QByteArray).
        for (const QVariant &v : built.binds) {
            nulls.push_back(kzIsNull(v));
            texts.push_back(v.typeId() == QMetaType::Bool ? QByteArray(v.toBool() ? "1" : "0") : v.toString().toUtf8());
        }
    }

    void run(PGconn *connection, int expectedRows) const
    {
        std::vector<const char *> values;
        for (size_t i = 0; i < texts.size(); ++i)
            values.push_back(nulls[i] ? nullptr : texts[i].isNull() ? "" : texts[i].constData());
        PQclear(PQexec(connection, "begin"));
        PGresult *r =
            PQexecParams(connection, sql.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
        const int rows = PQntuples(r);
        const QString error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        PQclear(PQexec(connection, "commit"));
        if (rows != expectedRows)
            fail(program, QStringLiteral("libpq returned %1 rows: %2").arg(rows).arg(error));
    }

    // PostgreSQL's plan of the statement with the same values, with the
    // server's default just-in-time compilation (which a large list's
    // estimated cost turns on) and without it, as the engine runs.
    void printPlan(PGconn *connection) const
    {
        std::vector<const char *> values;
        for (size_t i = 0; i < texts.size(); ++i)
            values.push_back(nulls[i] ? nullptr : texts[i].isNull() ? "" : texts[i].constData());
        const QByteArray explain = "explain (analyze, buffers) " + sql;
        for (const bool jit : {true, false}) {
            PQclear(PQexec(connection, jit ? "begin; set local jit = on" : "begin; set local jit = off"));
            PGresult *r = PQexecParams(connection, explain.constData(), int(values.size()), nullptr, values.data(),
                                       nullptr, nullptr, 0);
            std::printf("    PostgreSQL plan %s jit:%s\n", jit ? "with" : "without", PQresultErrorMessage(r));
            for (int i = 0; i < PQntuples(r); ++i)
                std::printf("      %s\n", PQgetvalue(r, i, 0));
            PQclear(r);
            PQclear(PQexec(connection, "commit"));
        }
    }
};

// A benchmark's database in the throwaway cluster, created and filled.
inline QString filledPostgres(const ListRace &race, const TestPgServer &pg, PGconn **plain)
{
    const QString dbName = pg.createDatabase(QString::fromLatin1(race.databaseName));
    kzCreateDatabase(TKzDBType::ADO, pg.connectionString(dbName), QString::fromLatin1(race.password));
    {
        // The fill goes through a connection of its own: a server process
        // that has just written the fill keeps the memory it took for it,
        // which the plain side's runs would then find ready while ours take
        // theirs afresh from the system.
        PGconn *filler = plainConnection(pg, dbName);
        race.fillPostgres(filler);
        PQfinish(filler);
    }
    *plain = plainConnection(pg, dbName);
    return dbName;
}

// The direct road: the client's in-process engine on PostgreSQL (as a client
// without an application server runs) and the dataset load, against libpq
// reading the same rows.
template <class Request>
void directListRace(const ListRace &race, int pairs)
{
    const TestPgServer pg = TestPgServer::fromEnvironment();
    PGconn *plain = nullptr;
    const QString dbName = filledPostgres(race, pg, &plain);
    {
        TKzRemoteObject engine;
        engine.setDataBaseType(TKzDBType::ADO);
        engine.ConnectDB(pg.connectionString(dbName));
        const Request request;
        const PlainStatement statement(race.program, request);
        // KZ_LIST_RACE_EXPLAIN: the list's plan printed first.
        if (!qEnvironmentVariableIsEmpty("KZ_LIST_RACE_EXPLAIN"))
            statement.printPlan(plain);
        ListView view(race.program, race.rows);
        view.afterLoad = race.afterLoad;
        std::vector<double> ours, theirs, plainCpu;
        for (int i = 0; i < pairs; ++i) {
            QElapsedTimer t;
            t.start();
            view.load(engine.GetData(request.QueryName, request.Params, request.ParamValues, request.CustomParams,
                                     QVariant(request.CustomParamValues)));
            ours.push_back(msSince(t));
            t.restart();
            plainCpu.push_back(plainCpuUs(plain, [&] { statement.run(plain, race.rows); }));
            theirs.push_back(msSince(t));
        }
        printRoad(race.directTitle, ours, theirs, nullptr, plainCpu);
    }
    PQfinish(plain);
    pg.dropDatabase(dbName);
}

template <class Request>
void tcpListRace(const ListRace &race, int pairs)
{
    const TestPgServer pg = TestPgServer::fromEnvironment();
    PGconn *plain = nullptr;
    const QString dbName = filledPostgres(race, pg, &plain);
    {
        AppServer server;
        // KZ_LIST_RACE_SERVER: another KzAppServer program, to compare two builds.
        server.start(pg, dbName, 16, qEnvironmentVariable("KZ_LIST_RACE_SERVER"));
        auto client = connectClient(server.port, QString::fromLatin1(race.clientName), race.password);
        KzTcpRoad road(*client, [&race] { fail(race.program, QStringLiteral("the connection closed")); });

        const Request request;
        // The plain side: the same statement and values through libpq, and
        // the very bytes the server sends, deflated and inflated as the wire does.
        const PlainStatement statement(race.program, request);
        const QByteArray packet =
            client
                ->GetData(request.QueryName, KzTcpRoad::wireNames(request.Params),
                          request.Params.isEmpty() ? KzTcpRoad::wireNames(request.Params) : request.ParamValues,
                          request.CustomParams, QVariant(request.CustomParamValues))
                .toByteArray();

        ListView view(race.program, race.rows);
        view.afterLoad = race.afterLoad;
        std::vector<double> ours, theirs, zlibTimes, plainCpu;
        for (int i = 0; i < pairs; ++i) {
            QElapsedTimer t;
            t.start();
            view.load(road.GetData(request.QueryName, request.Params, request.ParamValues, request.CustomParams,
                                   request.CustomParamValues));
            ours.push_back(msSince(t));
            t.restart();
            plainCpu.push_back(plainCpuUs(plain, [&] { statement.run(plain, race.rows); }));
            theirs.push_back(msSince(t));
            t.restart();
            deflateAndInflate(packet);
            zlibTimes.push_back(msSince(t));
        }
        client->Close();
        printRoad(race.tcpTitle, ours, theirs, nullptr, plainCpu);
        std::vector<double> yardstick;
        for (size_t i = 0; i < theirs.size(); ++i)
            yardstick.push_back(theirs[i] + zlibTimes[i]);
        std::vector<double> ratios;
        for (size_t i = 0; i < ours.size(); ++i)
            ratios.push_back(ours[i] / yardstick[i]);
        std::printf("    against libpq + zlib 9 + inflate of the packet (the customer list's yardstick): median ratio "
                    "%.2f, plain %.0f ms\n",
                    median(ratios), median(yardstick));
        std::printf("    packet %lld bytes\n", static_cast<long long>(packet.size()));
    }
    PQfinish(plain);
    pg.dropDatabase(dbName);
}

// Whether the road of that letter (e embedded, d direct, t TCP) runs: every road unless
// the environment variable lists letters.
inline bool roadWanted(const char *onlyVariable, char letter)
{
    const QString only = qEnvironmentVariable(onlyVariable);
    return only.isEmpty() || only.contains(QLatin1Char(letter));
}

// A benchmark's fill statements in one transaction on its SQLite file; a
// failure ends the program.
inline void fillSqliteWith(const char *program, const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char *error = nullptr;
    const QByteArray text = (QStringLiteral("begin;") + sql + QStringLiteral("commit;")).toUtf8();
    if (sqlite3_exec(db, text.constData(), nullptr, nullptr, &error) != SQLITE_OK)
        fail(program, QString::fromUtf8(error));
    sqlite3_close(db);
}

// The same on PostgreSQL, then the tables analysed and written out, so that
// the race starts on settled tables.
inline void fillPostgresWith(const char *program, PGconn *c, const QString &sql)
{
    const QByteArray text = (QStringLiteral("begin;") + sql + QStringLiteral("commit;")).toUtf8();
    for (const char *statement : {text.constData(), "vacuum analyze", "checkpoint"}) {
        PGresult *r = PQexec(c, statement);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(program, QString::fromUtf8(PQresultErrorMessage(r)));
        PQclear(r);
    }
}

// The whole program of a list benchmark: the roads `onlyVariable` names (both
// by default), `pairsVariable` pairs each (5 by default); without a
// PostgreSQL test cluster for the TCP road it first starts itself under one.
template <class Request>
int listRaceMain(int argc, char **argv, const ListRace &race, const char *onlyVariable, const char *pairsVariable)
{
    const bool direct = race.directTitle && roadWanted(onlyVariable, 'd');
    if ((direct || roadWanted(onlyVariable, 't')) && !TestPgServer::available())
        return underPostgres(argc, argv);
    kzTuneHeap(); // as KzClient does
    QCoreApplication app(argc, argv);
    const int pairs = envInt(pairsVariable, 5);
    try {
        if (roadWanted(onlyVariable, 'e'))
            embeddedListRace<Request>(race, pairs);
        if (direct)
            directListRace<Request>(race, pairs);
        if (roadWanted(onlyVariable, 't'))
            tcpListRace<Request>(race, pairs);
    } catch (const KzError &e) {
        fail(race.program, e.message());
    }
    return 0;
}

} // namespace kzbench
