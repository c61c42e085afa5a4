// Every analysis query and the two performance queries through the engine as
// the analysis data module runs them (GetData and the dataset load), each
// against the plain tool running the same SQL with the same values, over
// customers with a contact, a completed forecast, a reviewed order line, a
// contract and an activity each, plus channels, suppliers and stock-in orders:
//   embedded) the in-process engine on the embedded default / the `sqlite3`
//      shell running the SQLite text to /dev/null;
//   PostgreSQL) the in-process engine on the throwaway cluster (the direct
//      PostgreSQL road) / libpq reading the same rows.
// Interleaved pairs; the median ratio ours / plain of each query is printed
// with the load. Not a test: nothing is asserted.
//
// Run: build/bench/bench_analysis (starts a throwaway PostgreSQL cluster
// through scripts/with-postgres.sh by itself). Settings (environment):
// KZ_ANALYSIS_CUSTOMERS (100000), KZ_ANALYSIS_PAIRS (3), KZ_ANALYSIS_ONLY
// (letters of the roads: e embedded, p PostgreSQL), KZ_ANALYSIS_QUERIES
// (names of the queries to run, separated by commas; all by default),
// KZ_ANALYSIS_FILE (the embedded road's file: filled when it does not exist
// yet, kept afterwards, so that a rerun skips the fill), KZ_ANALYSIS_EXPLAIN
// (each statement's plans printed first), KZ_ANALYSIS_NAMING (PostgreSQL: in
// place of the pairs, each statement run named and unnamed by turns on the
// plain connection, with both planning times; "custom" forces custom plans).
// The embedded road prints each run's page faults, system and processor
// time, and a fixed piece of work timed before each of our runs.
#include <QCoreApplication>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <sys/resource.h>

#include "bench/bench_list_race.h"
#include "client/core/KzWhereParams.h"
#include "common/engine/KzDbValue.h"
#include "common/engine/TKzDataBase.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

namespace {

const char *const kProgram = "bench_analysis";
const char kOwner[] = "B0000000-0000-4000-8000-000000000002";
const char kGroup[] = "G-BENCH";

// One request as the data module makes it.
struct AnalyseRequest
{
    QString QueryName;
    QVariantList Params;
    QVariantList ParamValues;
    QString CustomParams;
    QVariantList CustomParamValues;
};

QList<AnalyseRequest> requests()
{
    const QVariantList scope{kzQuotedLiteral(QLatin1String(kOwner)), kzQuotedLiteral(QLatin1String(kGroup))};
    const QString scopeNames = QStringLiteral("&User_ID,&Right_Module_ID");
    QList<AnalyseRequest> list;
    const auto add = [&](const char *name, const QString &extraNames = QString(), const QVariantList &extra = {}) {
        AnalyseRequest r;
        r.QueryName = QString::fromLatin1(name);
        r.CustomParams = extraNames.isEmpty() ? scopeNames : extraNames + QLatin1Char(',') + scopeNames;
        r.CustomParamValues = extra + scope;
        list << r;
    };
    const auto cls = [&](const char *name, const char *field) {
        add(name, QStringLiteral("&class_name"), {QString::fromLatin1(field)});
    };
    const auto item = [&](const char *name, const char *field) {
        add(name, QStringLiteral("&Item"), {QString::fromLatin1(field)});
    };
    cls("AnalyseForm_GetAnalyse_Class", "Cust_Rate");
    add("AnalyseForm_GetAnalyse_Trend");
    add("AnalyseForm_GetAnalyse_Keep");
    cls("AnalyseForm_GetAnalyse_Contribute", "Cust_Rate");
    cls("AnalyseForm_GetAnalyse_Contribute_CurrencyFormat", "Cust_Rate");
    add("AnalyseForm_GetProject_Type", QStringLiteral("&class_name,&Project_Type"),
        {QStringLiteral("Project_State"), 1});
    add("AnalyseForm_GetProject_Detail", QStringLiteral("&Project_Type,&Active_Type"), {1, 1});
    for (const char *suffix : {"", "_CurrencyFormat"}) {
        const QString s = QString::fromLatin1(suffix);
        for (const char *q : {"List", "Gather", "Trend_Month", "Trend_Quarter", "Trend_Year"})
            add(("AnalyseForm_GetSaleAnalyse_" + QString::fromLatin1(q) + s).toLatin1().constData());
        cls(("AnalyseForm_GetSaleAnalyse_Class" + s).toLatin1().constData(), "Cust_Rate");
        cls(("AnalyseForm_GetSaleAnalyse_Sort" + s).toLatin1().constData(), "fieldvalue");
    }
    for (const char *suffix : {"_1", "_CurrencyFormat_1"}) {
        const QString s = QString::fromLatin1(suffix);
        for (const char *q : {"List", "Gather", "Trend_Month", "Trend_Quarter", "Trend_Year"})
            add(("AnalyseForm_GetSaleAnalyse_" + QString::fromLatin1(q) + s).toLatin1().constData());
        cls(("AnalyseForm_GetSaleAnalyse_Class" + s).toLatin1().constData(), "Cust_Rate");
        cls(("AnalyseForm_GetSaleAnalyse_Sort" + s).toLatin1().constData(), "Product_Name");
    }
    for (const char *party : {"Channel", "Provide"}) {
        const QString p = QStringLiteral("AnalyseForm_") + QString::fromLatin1(party);
        item((p + QStringLiteral("Type")).toLatin1().constData(), "User_Name");
        for (const char *q : {"Trend", "Keep", "Sale", "Sale_1"})
            add((p + QString::fromLatin1(q)).toLatin1().constData());
    }
    for (const char *suffix : {"", "_1"}) {
        const QString s = QString::fromLatin1(suffix);
        for (const char *q :
             {"StockDetail", "StockGather", "StockTrend_Month", "StockTrend_Quarter", "StockTrend_Year"})
            add(("AnalyseForm_" + QString::fromLatin1(q) + s).toLatin1().constData());
        item(("AnalyseForm_StockType" + s).toLatin1().constData(), "Provide_Rate");
    }
    for (const char *q : {"Cust", "Product", "User", "Order", "Detail"})
        add(("AnalyseForm_Profit_" + QString::fromLatin1(q)).toLatin1().constData());
    const auto range = [](const char *field) {
        const QString day = QStringLiteral("date(%1)").arg(QString::fromLatin1(field));
        return QVariant(QVariantList{QVariantList{day + QStringLiteral(">="), day + QStringLiteral("<=")},
                                     QVariantList{QDateTime(QDate(2026, 5, 1), QTime(0, 0), Qt::UTC),
                                                  QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59), Qt::UTC)}});
    };
    for (bool currency : {false, true}) {
        AnalyseRequest r;
        r.QueryName = currency ? QStringLiteral("UserManagerForm_1") : QStringLiteral("UserManagerForm");
        r.CustomParams =
            QStringLiteral("&Cust_Active_Start,&Reg_Date,&User_ID,&Right_Module_ID,&Sale_Date,&Contract_Date");
        r.CustomParamValues = {range("Cust_Active_Start"), range("Cust_RegTime"),     scope.at(0), scope.at(1),
                               range("Sale_Order_Date"),   range("Contract_SignDate")};
        if (currency) {
            r.CustomParams += QStringLiteral(",&CurrencyFormat");
            r.CustomParamValues << QStringLiteral("'RMB'");
        }
        list << r;
    }
    return list;
}

// N customers of the user (a tenth of them another user's, outside the
// scope), each with a contact, a completed forecast, a reviewed order of one
// line, a contract and an activity; N/100 channels, suppliers and stock-in
// orders.
QString fillSql(bool postgres, int n)
{
    const QString series = postgres ? QStringLiteral("generate_series(1, {N}) as s(i)")
                                    : QStringLiteral("(with recursive q(i) as (select 1 union all select i + 1 "
                                                     "from q where i < {N}) select i from q) as s");
    const QString key =
        postgres ? QStringLiteral("'{P}' || lpad(i::text, 8, '0')") : QStringLiteral("printf('{P}%08d', i)");
    const auto k = [&](const char *prefix) {
        return QString(key).replace(QStringLiteral("{P}"), QLatin1String(prefix));
    };
    const auto from = [&](int count) { return QString(series).replace(QStringLiteral("{N}"), QString::number(count)); };
    const QString owner =
        QStringLiteral("case when i % 10 = 0 then 'B0000000-0000-4000-8000-00000000000F' else '%1' end")
            .arg(QLatin1String(kOwner));
    QString sql;
    sql += QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_ID, Cust_Rate, Cust_RegTime) select %1, "
                          "'客户' || i, %2, 'R' || (i % 5), '2026-05-01 09:00:00' from %3;")
               .arg(k("C"), owner, from(n));
    sql +=
        QStringLiteral("insert into Contact (Contact_ID, Cust_ID, Contact_Name) select %1, %2, '联系人' || i from %3;")
            .arg(k("K"), k("C"), from(n));
    sql += QStringLiteral("insert into SalesForecast (SalesForecast_ID, Cust_ID, SalesForecast_Sum, CurrencyFormat, "
                          "SalesForecast_Completed, SalesForecast_CompletedDate, SalesForecast_Product) select %1, %2, "
                          "i % 1000, 'RMB', 1, '2026-05-02 00:00:00', '产品' || (i % 50) from %3;")
               .arg(k("F"), k("C"), from(n));
    sql += QStringLiteral("insert into Sale_Order (Sale_Order_ID, Sale_Order_SerialNO, Cust_ID, Sale_Order_Money, "
                          "CurrencyFormat, Sale_Order_Review, Sale_Order_Date, User_Name) select %1, %1, %2, i % 1000, "
                          "'RMB', 1, '2026-05-03 00:00:00', '张三' from %3;")
               .arg(k("O"), k("C"), from(n));
    sql +=
        QStringLiteral("insert into Sale_Order_Detail (Sale_Order_Detail_ID, Sale_Order_ID, Product_Name, Product_Num, "
                       "Product_Total, Product_Cost) select %1, %2, '产品' || (i % 50), 1, i % 1000, 1 from %3;")
            .arg(k("L"), k("O"), from(n));
    sql += QStringLiteral("insert into Contract (Contract_ID, Cust_ID, Contract_Money, User_Name, Contract_Reviewed, "
                          "Contract_SignDate, CurrencyFormat) select %1, %2, 10, '张三', 1, '2026-05-04 00:00:00', "
                          "'RMB' from %3;")
               .arg(k("T"), k("C"), from(n));
    sql +=
        QStringLiteral("insert into Cust_Active (Cust_Active_ID, Cust_ID, User_ID, Cust_Active_Start) select %1, %2, "
                       "'%4', '2026-05-05 00:00:00' from %3;")
            .arg(k("A"), k("C"), from(n), QLatin1String(kOwner));
    sql +=
        QStringLiteral("insert into Cust_Active_List (Cust_Active_List_ID, Cust_Active_ID, Cust_ID) select %1, %2, %3 "
                       "from %4;")
            .arg(k("E"), k("A"), k("C"), from(n));
    const int few = qMax(1, n / 100);
    sql += QStringLiteral("insert into Channel (Channel_ID, Channel_Name, User_ID, Channel_RegTime) select %1, "
                          "'渠道' || i, '%2', '2026-05-01 00:00:00' from %3;")
               .arg(k("H"), QLatin1String(kOwner), from(few));
    sql +=
        QStringLiteral("insert into Provide (Provide_ID, Provide_Name, User_ID, Provide_RegTime, Provide_Rate) select "
                       "%1, '供应商' || i, '%2', '2026-05-01 00:00:00', 'X' from %3;")
            .arg(k("P"), QLatin1String(kOwner), from(few));
    sql += QStringLiteral(
               "insert into Stock (Stock_ID, Provide_ID, Provide_Name, Stock_Money, Stock_Review, Stock_Date, "
               "CurrencyFormat) select %1, %2, '供应商' || i, 100, i % 2, '2026-05-06 00:00:00', 'RMB' from %3;")
               .arg(k("S"), k("P"), from(few));
    sql += QStringLiteral("insert into Users (User_ID, User_Name) values ('%1', '张三');").arg(QLatin1String(kOwner));
    return sql;
}

// Minor page faults and system processor time (what the kernel spends
// on them, among others) of this thread or of the children reaped so far.
struct Faults
{
    double minor = 0;
    double systemUs = 0;
};

Faults faultsOf(int who)
{
    rusage u{};
    getrusage(who, &u);
    return {double(u.ru_minflt), double(u.ru_stime.tv_sec) * 1e6 + double(u.ru_stime.tv_usec)};
}

// Each run's figure divided by `scale`, with `decimals`, separated by spaces.
QByteArray runByRun(const std::vector<double> &v, double scale, int decimals)
{
    QByteArray list;
    for (double x : v)
        list += (list.isEmpty() ? "" : " ") + QByteArray::number(x / scale, 'f', decimals);
    return list;
}

// The processor time of a fixed piece of work (random reads over 8 MB and
// some arithmetic), in microseconds: how fast the machine runs the same
// instructions right now. Beside a run's processor time it tells a run that
// did more work from one the machine ran slower.
std::atomic<quint32> yardstickResult; // keeps the work from being left out

double yardstickUs()
{
    static std::vector<quint32> table = [] {
        std::vector<quint32> t(2 * 1024 * 1024);
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = quint32(i * 2654435761u);
        return t;
    }();
    const double before = kzbench::threadCpuSeconds();
    quint32 x = 1;
    for (int i = 0; i < 1000000; ++i)
        x = table[(x ^ quint32(i)) & (table.size() - 1)] * 2246822519u + x;
    yardstickResult.store(x, std::memory_order_relaxed);
    return (kzbench::threadCpuSeconds() - before) * 1e6;
}

int customers()
{
    return kzbench::envInt("KZ_ANALYSIS_CUSTOMERS", 100000);
}

// SQLite's plan of the statement as the engine runs it (values bound) and as
// the shell runs it (values written in).
void explainEmbedded(TKzRemoteObject &engine, const QString &file, const AnalyseRequest &request,
                     const QString &shellSql)
{
    const KzBuiltSql built = kzbench::builtListSql(kProgram, KzDialect::SQLite, request);
    KzDataSet plan;
    plan.setData(engine.GetData(QStringLiteral("explain query plan ") + built.text, built.binds));
    std::printf("--- %s: the engine's plan\n", request.QueryName.toUtf8().constData());
    for (plan.First(); !plan.Eof(); plan.Next())
        std::printf("%s %s\n", plan.Fields(0).AsString().toUtf8().constData(),
                    plan.Fields(plan.FieldCount() - 1).AsString().toUtf8().constData());
    QProcess shell;
    shell.start(QString::fromLatin1(kzbench::kShell), {file, QStringLiteral("explain query plan ") + shellSql});
    shell.waitForFinished(600000);
    std::printf("--- the shell's plan\n%s", shell.readAllStandardOutput().constData());
    // Both texts for the shell, to run by hand: NAME.bound.sql sets the
    // values as the shell's parameters, NAME.sql has them written in.
    const QString dir = qEnvironmentVariable("KZ_ANALYSIS_EXPLAIN");
    if (QFileInfo(dir).isDir()) {
        QFile bound(dir + QLatin1Char('/') + request.QueryName + QStringLiteral(".bound.sql"));
        QFile written(dir + QLatin1Char('/') + request.QueryName + QStringLiteral(".sql"));
        if (bound.open(QIODevice::WriteOnly) && written.open(QIODevice::WriteOnly)) {
            QString set;
            for (qsizetype i = 0; i < built.binds.size(); ++i) {
                const QVariant &v = built.binds.at(i);
                const QString value =
                    v.typeId() == QMetaType::QDateTime ? kzFormatDbDateTime(v.toDateTime()) : v.toString();
                const bool number = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong;
                set += QStringLiteral(".parameter set ?%1 %2\n")
                           .arg(i + 1)
                           .arg(number ? value : QStringLiteral("\"'%1'\"").arg(value));
            }
            bound.write((set + built.text + QStringLiteral(";\n")).toUtf8());
            written.write((shellSql + QStringLiteral(";\n")).toUtf8());
        }
    }
}

void embedded(const QList<AnalyseRequest> &list, int pairs)
{
    using namespace kzbench;
    if (!QFile::exists(QString::fromLatin1(kShell))) {
        std::puts("embedded: skipped, no /usr/bin/sqlite3");
        return;
    }
    QTemporaryDir dir;
    const QString kept = qEnvironmentVariable("KZ_ANALYSIS_FILE");
    const QString file = kept.isEmpty() ? dir.filePath(QStringLiteral("KzData.kz")) : kept;
    if (kept.isEmpty() || !QFile::exists(file)) {
        kzCreateDatabase(TKzDBType::Jet, file, QString());
        fillSqliteWith(kProgram, file, fillSql(false, customers()));
    }
    TKzRemoteObject engine;
    engine.setDataBaseType(TKzDBType::Jet);
    engine.ConnectDB(file);
    for (const AnalyseRequest &r : list) {
        const QString sql = shellListSql(kProgram, r);
        if (qEnvironmentVariableIsSet("KZ_ANALYSIS_EXPLAIN"))
            explainEmbedded(engine, file, r, sql);
        std::vector<double> ours, theirs, plainCpu, ourCpu, ourFaults, shellFaults, ourSys, shellSys, yardstick;
        KzDataSet rows;
        const auto runOurs = [&] {
            yardstick.push_back(yardstickUs());
            QElapsedTimer t;
            t.start();
            const double before = threadCpuSeconds();
            const Faults faults = faultsOf(RUSAGE_THREAD);
            rows.setData(
                engine.GetData(r.QueryName, r.Params, r.ParamValues, r.CustomParams, QVariant(r.CustomParamValues)));
            ourCpu.push_back((threadCpuSeconds() - before) * 1e6);
            const Faults after = faultsOf(RUSAGE_THREAD);
            ourFaults.push_back(after.minor - faults.minor);
            ourSys.push_back(after.systemUs - faults.systemUs);
            ours.push_back(msSince(t));
        };
        const auto runShell = [&] {
            QElapsedTimer t;
            t.start();
            const Faults faults = faultsOf(RUSAGE_CHILDREN);
            plainCpu.push_back(plainProcessCpuUs([&] {
                QProcess shell;
                shell.setStandardOutputFile(QProcess::nullDevice());
                shell.start(QString::fromLatin1(kShell), {file, sql});
                if (!shell.waitForFinished(600000) || shell.exitCode() != 0)
                    fail(kProgram, QStringLiteral("the sqlite3 shell failed on ") + r.QueryName);
            }));
            const Faults after = faultsOf(RUSAGE_CHILDREN);
            shellFaults.push_back(after.minor - faults.minor);
            shellSys.push_back(after.systemUs - faults.systemUs);
            theirs.push_back(msSince(t));
        };
        // Which side goes first in a pair alternates, as on the PostgreSQL
        // road: whatever the first run of two pays or leaves behind (the
        // file's pages in the system's cache, the processor's caches, a
        // core just woken) falls on both sides alike.
        for (int i = 0; i < pairs; ++i) {
            if (i % 2 == 0) {
                runOurs();
                runShell();
            } else {
                runShell();
                runOurs();
            }
        }
        const QByteArray title = (QStringLiteral("embedded: ") + r.QueryName).toUtf8();
        printRoad(title.constData(), ours, theirs, nullptr, plainCpu);
        // Processor time, less swayed by the machine's load than the clock:
        // ours in this thread, the shell's whole process (its start included).
        std::printf("    CPU a run (medians): ours %.0f us, shell %.0f us; lowest: ours %.0f us, shell %.0f us\n",
                    median(ourCpu), median(plainCpu), *std::min_element(ourCpu.begin(), ourCpu.end()),
                    *std::min_element(plainCpu.begin(), plainCpu.end()));
        // Of it, the pages first touched and the kernel's time, run by run:
        // whether a run that took long also faulted more.
        const auto each = [](const std::vector<double> &v, double scale) { return runByRun(v, scale, 0); };
        std::printf("    minor faults a run: ours %s, shell %s; system time (ms): ours %s, shell %s; CPU (ms): ours "
                    "%s, shell %s; the same fixed work before each of ours (ms): %s\n",
                    each(ourFaults, 1).constData(), each(shellFaults, 1).constData(), each(ourSys, 1000).constData(),
                    each(shellSys, 1000).constData(), each(ourCpu, 1000).constData(), each(plainCpu, 1000).constData(),
                    runByRun(yardstick, 1000, 1).constData());
    }
}

// The plans of the statement as the engine's connection and the plain one
// run it, with their times (KZ_ANALYSIS_EXPLAIN).
void explainBoth(TKzRemoteObject &engine, PGconn *plain, const AnalyseRequest &request, const KzBuiltSql &built,
                 const std::vector<const char *> &values)
{
    QString sent;
    engine.database().setTrace([&sent](const QString &sql) { sent = sql; });
    KzDataSet once;
    once.setData(engine.GetData(request.QueryName, request.Params, request.ParamValues, request.CustomParams,
                                QVariant(request.CustomParamValues)));
    engine.database().setTrace({});
    std::printf("--- the engine sent %s text\n", sent == built.text ? "the same" : "another");
    if (sent != built.text)
        std::printf("%s\n", sent.toUtf8().constData());
    const QString explain = QStringLiteral("explain (analyze, buffers) ") + built.text;
    KzDataSet ours;
    ours.setData(engine.GetData(explain, built.binds));
    std::printf("--- engine's plan\n");
    for (ours.First(); !ours.Eof(); ours.Next())
        std::printf("%s\n", ours.Fields(0).AsString().toUtf8().constData());
    const QByteArray text = explain.toUtf8();
    PGresult *res =
        PQexecParams(plain, text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    std::printf("--- plain plan\n");
    for (int i = 0; i < PQntuples(res); ++i)
        std::printf("%s\n", PQgetvalue(res, i, 0));
    PQclear(res);
    // The plan of the text as a named statement after six runs (what the
    // engine runs from its second use on).
    const QByteArray plainText = built.text.toUtf8();
    PQclear(PQprepare(plain, "kz_bench_explain", plainText.constData(), 0, nullptr));
    for (int run = 0; run < 6; ++run)
        PQclear(PQexecPrepared(plain, "kz_bench_explain", int(values.size()), values.data(), nullptr, nullptr, 0));
    const QByteArray args = [&] {
        QByteArray list;
        for (const char *v : values)
            list += (list.isEmpty() ? "(" : ", ") + (v ? "'" + QByteArray(v).replace("'", "''") + "'" : "null");
        return list.isEmpty() ? list : list + ")";
    }();
    res = PQexec(plain, "explain (analyze, buffers) execute kz_bench_explain" + args);
    std::printf("--- plain plan of the named statement after six runs\n");
    for (int i = 0; i < PQntuples(res); ++i)
        std::printf("%s\n", PQgetvalue(res, i, 0));
    PQclear(res);
    PQclear(PQexec(plain, "deallocate kz_bench_explain"));
}

// The first line of the plan that starts with `what` ("Planning Time"), as
// EXPLAIN (ANALYZE) prints it for the text run with `values`.
QByteArray planLine(PGconn *plain, const QByteArray &explain, const std::vector<const char *> &values, const char *what)
{
    PGresult *res =
        PQexecParams(plain, explain.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    QByteArray line;
    for (int i = 0; i < PQntuples(res) && line.isEmpty(); ++i) {
        const QByteArray text = QByteArray(PQgetvalue(res, i, 0)).trimmed();
        if (text.startsWith(what))
            line = text;
    }
    if (PQresultStatus(res) != PGRES_TUPLES_OK)
        line = PQresultErrorMessage(res);
    PQclear(res);
    return line;
}

// KZ_ANALYSIS_NAMING: the statement on the plain connection unnamed and by
// name by turns, each run's time and the server's and this thread's CPU
// printed, with how many of the named runs had a generic plan and each way's
// planning time; "custom" sets plan_cache_mode to force_custom_plan first.
// What the engine's naming rule decides on, measured both ways.
void namingStudy(PGconn *plain, const QString &queryName, const QByteArray &sql,
                 const std::vector<const char *> &values, int runs)
{
    using namespace kzbench;
    const bool custom = qEnvironmentVariable("KZ_ANALYSIS_NAMING") == QLatin1String("custom");
    PQclear(PQexec(plain, custom ? "set plan_cache_mode = force_custom_plan" : "reset plan_cache_mode"));
    PQclear(PQprepare(plain, "kz_bench_naming", sql.constData(), 0, nullptr));
    std::vector<double> unnamed, named, unnamedCpu, namedCpu;
    const auto timed = [&](bool byName, std::vector<double> &times, std::vector<double> &cpu) {
        QElapsedTimer t;
        t.start();
        cpu.push_back(plainCpuUs(plain, [&] {
            PGresult *res = byName
                ? PQexecPrepared(plain, "kz_bench_naming", int(values.size()), values.data(), nullptr, nullptr, 0)
                : PQexecParams(plain, sql.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
            if (PQresultStatus(res) != PGRES_TUPLES_OK)
                fail(kProgram, queryName + QStringLiteral(": ") + QString::fromUtf8(PQresultErrorMessage(res)));
            PQclear(res);
        }));
        times.push_back(msSince(t));
    };
    for (int i = 0; i < runs; ++i) {
        timed(i % 2 == 0, named, namedCpu);
        timed(i % 2 != 0, unnamed, unnamedCpu);
    }
    PGresult *res =
        PQexec(plain, "select generic_plans, custom_plans from pg_prepared_statements where name = 'kz_bench_naming'");
    const QByteArray plans = PQntuples(res) == 1
        ? QByteArray(PQgetvalue(res, 0, 0)) + " generic, " + PQgetvalue(res, 0, 1) + " custom"
        : QByteArray("?");
    PQclear(res);
    // EXECUTE takes its values written in.
    const QByteArray args = [&] {
        QByteArray list;
        for (const char *v : values)
            list += (list.isEmpty() ? "(" : ", ") + (v ? "'" + QByteArray(v).replace("'", "''") + "'" : "null");
        return list.isEmpty() ? list : list + ")";
    }();
    const QByteArray unnamedPlanning = planLine(plain, "explain (analyze, timing off) " + sql, values, "Planning Time");
    const QByteArray namedPlanning =
        planLine(plain, "explain (analyze, timing off) execute kz_bench_naming" + args, {}, "Planning Time");
    PQclear(PQexec(plain, "deallocate kz_bench_naming"));
    PQclear(PQexec(plain, "reset plan_cache_mode"));
    const auto each = [](const std::vector<double> &v, double scale) { return runByRun(v, scale, 1); };
    std::printf("naming %s: named %.2f ms (lowest %.2f), unnamed %.2f ms (lowest %.2f), ratio of medians %.2f; "
                "%s%s\n    named runs (ms): %s\n    unnamed runs (ms): %s\n    CPU (ms) named: %s; unnamed: %s\n"
                "    unnamed: %s; named after the runs: %s; load %.2f\n",
                queryName.toUtf8().constData(), median(named), *std::min_element(named.begin(), named.end()),
                median(unnamed), *std::min_element(unnamed.begin(), unnamed.end()), median(named) / median(unnamed),
                plans.constData(), custom ? " (custom plans forced)" : "", each(named, 1).constData(),
                each(unnamed, 1).constData(), each(namedCpu, 1000).constData(), each(unnamedCpu, 1000).constData(),
                unnamedPlanning.constData(), namedPlanning.constData(), loadAverage1());
}

void postgres(const QList<AnalyseRequest> &list, int pairs)
{
    using namespace kzbench;
    const TestPgServer pg = TestPgServer::fromEnvironment();
    const QString dbName = pg.createDatabase(QStringLiteral("kz_analysis_bench"));
    kzCreateDatabase(TKzDBType::ADO, pg.connectionString(dbName), QStringLiteral("ANALYSIS-BENCH"));
    {
        // The fill goes through a connection of its own: a server process
        // that has just written the fill keeps the memory it took for it,
        // which the plain side's runs would then find ready while ours
        // take theirs afresh from the system (twice the page faults).
        PGconn *filler = plainConnection(pg, dbName);
        fillPostgresWith(kProgram, filler, fillSql(true, customers()));
        PQfinish(filler);
    }
    PGconn *plain = plainConnection(pg, dbName);
    // KZ_ANALYSIS_PLAIN_SETTINGS: the plain session set as the engine sets
    // its own (to weigh the session's settings).
    if (qEnvironmentVariableIsSet("KZ_ANALYSIS_PLAIN_SETTINGS")) {
        PQsetClientEncoding(plain, "UTF8");
        PQclear(PQexec(plain,
                       "set statement_timeout = 600000; set datestyle = 'ISO, YMD'; set client_min_messages = "
                       "warning; set standard_conforming_strings = on; set bytea_output = 'hex'"));
    }
    {
        TKzRemoteObject engine;
        engine.setDataBaseType(TKzDBType::ADO);
        engine.ConnectDB(pg.connectionString(dbName));
        KzDataSet pid;
        pid.setData(engine.GetData(QStringLiteral("select pg_backend_pid() as pid")));
        const pid_t ourBackend = pid_t(pid.Fields(0).AsInteger());
        for (const AnalyseRequest &r : list) {
            const KzBuiltSql built = builtListSql(kProgram, KzDialect::PostgreSQL, r);
            const QByteArray sql = built.text.toUtf8();
            std::vector<QByteArray> texts;
            for (const QVariant &v : built.binds)
                texts.push_back(kzIsNull(v) ? QByteArray() : v.toString().toUtf8());
            std::vector<const char *> values;
            for (const QByteArray &t : texts)
                values.push_back(t.isNull() ? nullptr : t.constData());
            // KZ_ANALYSIS_UNPREPARED: our side sends the built text as it
            // stands, never as a prepared statement (to weigh the preparing).
            const bool unprepared = qEnvironmentVariableIsSet("KZ_ANALYSIS_UNPREPARED");
            if (qEnvironmentVariableIsSet("KZ_ANALYSIS_EXPLAIN"))
                explainBoth(engine, plain, r, built, values);
            if (qEnvironmentVariableIsSet("KZ_ANALYSIS_NAMING")) {
                namingStudy(plain, r.QueryName, sql, values, 2 * pairs);
                continue;
            }
            // KZ_ANALYSIS_PLAIN_PREPARED: the plain side runs the text as a
            // named statement too (to weigh what the server does with one).
            const bool plainPrepared = qEnvironmentVariableIsSet("KZ_ANALYSIS_PLAIN_PREPARED");
            if (plainPrepared)
                PQclear(PQprepare(plain, "kz_bench_plain", sql.constData(), 0, nullptr));
            std::vector<double> ours, theirs, plainCpu, ourCpu;
            KzDataSet rows;
            const int namedBefore = engine.database().preparedCount();
            for (int i = 0; i < pairs; ++i) {
                const auto runOurs = [&] {
                    QElapsedTimer t;
                    t.start();
                    const double before = threadCpuSeconds() + kzProcessCpuSeconds(ourBackend);
                    rows.setData(unprepared ? engine.GetData(built.text, built.binds)
                                            : engine.GetData(r.QueryName, r.Params, r.ParamValues, r.CustomParams,
                                                             QVariant(r.CustomParamValues)));
                    ourCpu.push_back((threadCpuSeconds() + kzProcessCpuSeconds(ourBackend) - before) * 1e6);
                    ours.push_back(msSince(t));
                };
                const auto runPlain = [&] {
                    QElapsedTimer t;
                    t.start();
                    plainCpu.push_back(plainCpuUs(plain, [&] {
                        PGresult *res = plainPrepared ? PQexecPrepared(plain, "kz_bench_plain", int(values.size()),
                                                                       values.data(), nullptr, nullptr, 0)
                                                      : PQexecParams(plain, sql.constData(), int(values.size()),
                                                                     nullptr, values.data(), nullptr, nullptr, 0);
                        if (PQresultStatus(res) != PGRES_TUPLES_OK)
                            fail(kProgram,
                                 r.QueryName + QStringLiteral(": ") + QString::fromUtf8(PQresultErrorMessage(res)));
                        PQclear(res);
                    }));
                    theirs.push_back(msSince(t));
                };
                // Which side goes first in a pair alternates, so that what
                // the first of two runs pays (the caches the other's run
                // left) falls on both alike.
                if (i % 2 == 0) {
                    runOurs();
                    runPlain();
                } else {
                    runPlain();
                    runOurs();
                }
            }
            if (plainPrepared)
                PQclear(PQexec(plain, "deallocate kz_bench_plain"));
            const QByteArray title = (QStringLiteral("PostgreSQL: ") + r.QueryName).toUtf8();
            printRoad(title.constData(), ours, theirs, nullptr, plainCpu);
            // Where our side's time goes: this process and its server
            // process together, beside the plain side's two (the rest of
            // either side's time is waiting: the network, the machine's load).
            std::printf("    CPU a run (client and its server process, medians): ours %.0f us, plain %.0f us\n",
                        median(ourCpu), median(plainCpu));
            // Whether the engine keeps the text named after the pairs.
            std::printf("    our statement after the pairs: %s\n",
                        engine.database().preparedCount() > namedBefore ? "named" : "unnamed");
            {
                // Of it, the statement built from its catalogue text.
                const double before = threadCpuSeconds();
                for (int i = 0; i < 5; ++i)
                    builtListSql(kProgram, KzDialect::PostgreSQL, r);
                std::printf("    building the statement: %.0f us a run\n", (threadCpuSeconds() - before) * 1e6 / 5);
            }
        }
    }
    PQfinish(plain);
    pg.dropDatabase(dbName);
}

} // namespace

int main(int argc, char **argv)
{
    using namespace kzbench;
    if (roadWanted("KZ_ANALYSIS_ONLY", 'p') && !TestPgServer::available())
        return underPostgres(argc, argv);
    kzTuneHeap();
    QCoreApplication app(argc, argv);
    const int pairs = envInt("KZ_ANALYSIS_PAIRS", 3);
    QList<AnalyseRequest> list = requests();
    const QStringList only = qEnvironmentVariable("KZ_ANALYSIS_QUERIES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!only.isEmpty())
        list.removeIf([&](const AnalyseRequest &r) { return !only.contains(r.QueryName); });
    std::printf("%lld queries over %d customers, %d pairs each\n", static_cast<long long>(list.size()), customers(),
                pairs);
    try {
        if (roadWanted("KZ_ANALYSIS_ONLY", 'e'))
            embedded(list, pairs);
        if (roadWanted("KZ_ANALYSIS_ONLY", 'p'))
            postgres(list, pairs);
    } catch (const KzError &e) {
        fail(kProgram, e.message());
    }
    return 0;
}
