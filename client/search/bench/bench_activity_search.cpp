// The search centre's activity search over 100,000 activities, button to
// grid: a click on the tab's search button (no dates, no owner) runs the six
// queries in order, fills the one list and shows it sorted in the grid. The
// plain side runs the same six statements with the same values:
//   embedded) the client on the embedded default / the `sqlite3` shell
//      running the six SQLite texts to /dev/null;
//   direct) the client on PostgreSQL without an application server (the
//      direct road) / libpq reading the six statements' rows in one
//      transaction, and `psql` running them to /dev/null.
// Interleaved pairs; the median ratio ours / plain is printed with the load.
// Not a test: nothing is asserted.
//
// Run: build/bench/bench_activity_search (starts a throwaway PostgreSQL
// cluster through scripts/with-postgres.sh by itself). Settings
// (environment): KZ_ACTIVITY_PAIRS (5), KZ_ACTIVITY_ONLY (letters of the
// roads: e embedded, d direct).
#include <QApplication>
#include <QPushButton>

#include <libpq-fe.h>

#include <cstdio>
#include <memory>

#include "ClientTestSupport.h"
#include "bench/bench_list_race.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/search/SearchCenter.h"
#include "client/search/SearchCenterDM.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"

namespace {

const char *const kProgram = "bench_activity_search";
// Both the fill and the row checks of the two sides use this number, but the limits 60000, 85000
// and 95000 of the links in fillSql are written out. Changing only this constant shifts the
// shares: at 200,000 the whole second half would go to suppliers.
constexpr int kActivities = 100000;

// The six statements as the window asks for them: no date, no owner, the
// user's data scope and each kind's label.
struct ActiveRequest
{
    // The helpers of bench_list_race.h take this type as well as the separate request type of
    // bench_analysis.cpp, so they depend on these member names. Params and ParamValues stay empty
    // here; the values travel as custom parameters.
    QString QueryName;
    QVariantList Params;
    QVariantList ParamValues;
    QString CustomParams;
    QVariantList CustomParamValues;
};

QList<ActiveRequest> requests()
{
    // Each row holds the query, the placeholder that takes the kind's label, and the key of that
    // label's interface text.
    const QList<std::pair<const char *, std::pair<const char *, const char *>>> sources = {
        {"SearchCenterDM_GetActiveByCustomer", {"&sourcebycustomer", "MainForm_NavigationCustomer"}},
        {"SearchCenterDM_GetActiveByChance", {"&sourcebyChance", "MainForm_NavigationChance"}},
        {"SearchCenterDM_GetActiveByProject", {"&sourcebyProject", "MainForm_NavigationProject"}},
        {"SearchCenterDM_GetActiveBySaleAfter", {"&sourcebySaleAfter", "MainForm_NavigationSaleAfter"}},
        {"SearchCenterDM_GetActiveByChannel", {"&sourcebyChannel", "MainForm_NavigationChannel"}},
        {"SearchCenterDM_GetActiveByProvide", {"&sourcebyProvide", "MainForm_NavigationProvide"}},
    };
    QList<ActiveRequest> list;
    for (const auto &[query, source] : sources) {
        ActiveRequest r;
        r.QueryName = QString::fromLatin1(query);
        // Names and values are matched by position, so the three names here and the three values
        // below must keep the same order; the first request gets
        // "&User_ID,&Right_Module_ID,&sourcebycustomer".
        r.CustomParams = QStringLiteral("&User_ID,&Right_Module_ID,") + QString::fromLatin1(source.first);
        r.CustomParamValues = {kzQuotedLiteral(QString::fromLatin1(kzSystemUserId)),
                               kzQuotedLiteral(QString::fromLatin1(kzSystemGroupId)),
                               kzQuotedLiteral(kzUiText(QString::fromLatin1(source.second)) + QString(10, u' '))};
        list << r;
    }
    return list;
}

// 100,000 activities of the system user's records, each with its link row:
// 60 % on customers, 25 % on chances, projects and after-sale cases (a
// third each), 10 % on channels and 5 % on suppliers; 10,000 customers,
// 3,000 projects of each kind, 1,000 channels and 1,000 suppliers.
QStringList fillSql(bool postgres)
{
    // Both forms give a table s with one column i running from 1 to N, so the inserts below are
    // written once for both databases.
    const QString series = postgres ? QStringLiteral("generate_series(1, {N}) as s(i)")
                                    : QStringLiteral("(with recursive q(i) as (select 1 union all select i + 1 "
                                                     "from q where i < {N}) select i from q) as s");
    const auto from = [&](int n) { return QString(series).replace(QStringLiteral("{N}"), QString::number(n)); };
    // Gives an SQL expression, not a key: for prefix C and the number 42 both dialects yield
    // C00000042. Every insert builds its keys here, which is what makes the links meet their
    // records.
    const auto key = [&](const char *prefix, const QString &number) {
        return postgres ? QStringLiteral("'%1' || lpad((%2)::text, 8, '0')").arg(QLatin1String(prefix), number)
                        : QStringLiteral("printf('%1%08d', %2)").arg(QLatin1String(prefix), number);
    };
    const QString me = QString::fromLatin1(kzSystemUserId);
    QStringList sql;
    sql << QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_ID) select %1, '上海贸易公司' || i, '%2' "
                          "from %3")
               .arg(key("C", QStringLiteral("i")), me, from(10000));
    // i % 3 gives 3,000 projects of each type. The links choose project 1 + i % 9000, so
    // neighbouring activities fall on the three types by turns: activity 60001 goes to project
    // 6002, which has type 2.
    sql << QStringLiteral("insert into Project (Project_ID, Project_Type, Cust_ID, Project_Name) select %1, i % 3, "
                          "%2, '项目' || i from %3")
               .arg(key("P", QStringLiteral("i")), key("C", QStringLiteral("1 + i % 10000")), from(9000));
    sql << QStringLiteral(
               "insert into Channel (Channel_ID, Channel_Name, User_ID) select %1, '渠道' || i, '%2' from %3")
               .arg(key("H", QStringLiteral("i")), me, from(1000));
    sql << QStringLiteral(
               "insert into Provide (Provide_ID, Provide_Name, User_ID) select %1, '供应商' || i, '%2' from %3")
               .arg(key("V", QStringLiteral("i")), me, from(1000));
    sql << QStringLiteral("insert into Cust_Active (Cust_Active_ID, Cust_Active_Name, Cust_Active_Start, "
                          "Cust_Active_End, User_ID, User_Name, Contact_Name, Cust_Active_Location, Cust_Active_State, "
                          "Cust_Active_Color, Cust_Active_Msg, Cust_Active_Text1) select %1, '拜访客户' || i, "
                          "'2026-05-01 09:00:00', '2026-05-01 10:00:00', '%2', 'admin', '王经理' || i, '上海', i % 3, "
                          "i % 10, '商谈合同细节，第' || i || '次', '电话' from %3")
               .arg(key("A", QStringLiteral("i")), me, from(kActivities));
    // i: 1..60000 customers, ..80000 chances and projects (by the project's
    // kind), ..85000 after-sale, ..95000 channels, ..100000 suppliers.
    const QString link =
        QStringLiteral("insert into Cust_Active_List (Cust_Active_List_ID, Cust_Active_ID, Cust_ID, Active_Sign, "
                       "Active_Type) select %1, %2, %3, %4, %5 from %6 where %7")
            .arg(key("L", QStringLiteral("i")), key("A", QStringLiteral("i")));
    // For SQLite the text already holds the %08d of the first two keys. arg() fills the
    // lowest-numbered markers first, here %3 to %7, so five arguments use up exactly those and
    // leave the key formats alone.
    sql << QString(link).arg(key("C", QStringLiteral("1 + i % 10000")), QStringLiteral("null"), QStringLiteral("0"),
                             from(kActivities), QStringLiteral("i <= 60000"));
    // chances, projects and after-sale cases by the project's kind
    sql << QString(link).arg(key("C", QStringLiteral("1 + i % 10000")), key("P", QStringLiteral("1 + i % 9000")),
                             QStringLiteral("1"), from(kActivities), QStringLiteral("i > 60000 and i <= 85000"));
    // Channel and supplier keys go into the Cust_ID column like those of customers. Only the
    // prefix letter tells H00000001 from C00000001, so the prefixes must stay distinct.
    sql << QString(link).arg(key("H", QStringLiteral("1 + i % 1000")), QStringLiteral("null"), QStringLiteral("0"),
                             from(kActivities), QStringLiteral("i > 85000 and i <= 95000"));
    sql << QString(link).arg(key("V", QStringLiteral("1 + i % 1000")), QStringLiteral("null"), QStringLiteral("0"),
                             from(kActivities), QStringLiteral("i > 95000"));
    // Fresh tables have no statistics for the planner yet. Gathering them as part of the fill
    // keeps both sides from being measured on plans made by guesswork.
    if (postgres)
        sql << QStringLiteral("analyze");
    return sql;
}

// A logged-in client of the road with the search centre open on its
// activity tab.
struct Client
{
    // Members are destroyed in reverse order: the window goes first, then the services, which were
    // given a plain pointer to the access object, then the access object and its folder. The
    // recorder comes first so that it is there for errors raised while the rest is built.
    MessageRecorder messages;
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> services;
    std::unique_ptr<TSearchCenterForm> window;

    explicit Client(bool postgres)
    {
        if (postgres)
            folder.makePostgres();
        else
            folder.makeJet();
        // The rows are written through the folder's own connection before the client opens its
        // road, so the fill is over before anything is timed.
        for (const QString &s : fillSql(postgres))
            folder.db->exec(s);
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        // The password is tried only when the road is open; either failure ends in the same
        // message with the recorded errors.
        if (!access->roadOpen()
            || !access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
            kzbench::fail(kProgram, QStringLiteral("no road: ") + messages.errors.join(u'\n'));
        services = std::make_unique<TDM_ClientForm>(access.get());
        // The identity is set before the window is created. The user and group are the same two
        // IDs that requests() writes into its values, so the window and the plain side ask for the
        // same data scope.
        services->setUser_Name(QStringLiteral("admin"));
        services->setRight_Module_ID(QString(kzSystemGroupId));
        services->setUser_ID(QString(kzSystemUserId));
        window.reset(CreateForm<TSearchCenterForm>());
        window->resize(1280, 800);
        window->show();
        window->KzPageControl1->setCurrentWidget(window->Tab_Active);
        // Handles the pending show and layout events now, so that they do not fall into the first
        // timed click.
        QApplication::processEvents();
    }

    // The click, timed to the grid showing the rows.
    double search()
    {
        QElapsedTimer t;
        t.start();
        window->bn_ActiveSearch->click();
        // The time is taken before the checks below, which therefore cost the measured side
        // nothing.
        const double ms = kzbench::msSince(t);
        if (!messages.errors.isEmpty())
            kzbench::fail(kProgram, messages.errors.join(u' '));
        // Each activity has exactly one link row, so the six lists together must give every
        // activity once. A lost or doubled row stops the run instead of yielding a ratio for
        // different work.
        if (window->KzGrid2->model()->rowCount() != kActivities)
            kzbench::fail(kProgram, QStringLiteral("the grid shows %1 rows").arg(window->KzGrid2->model()->rowCount()));
        return ms;
    }
};

void embedded(int pairs)
{
    using namespace kzbench;
    // Checked before the client is made, so that a machine without the shell does not pay for the
    // fill.
    if (!QFile::exists(QString::fromLatin1(kShell))) {
        std::puts("embedded: skipped, no /usr/bin/sqlite3");
        return;
    }
    Client client(false);
    QStringList statements;
    for (const ActiveRequest &r : requests())
        statements << shellListSql(kProgram, r);
    // All six statements go to a single shell process, so its start and the opening of the file
    // are paid once per run, not six times.
    const QString sql = statements.join(QStringLiteral(";\n"));
    std::vector<double> ours, theirs, plainCpu;
    for (int i = 0; i < pairs; ++i) {
        ours.push_back(client.search());
        QElapsedTimer t;
        t.start();
        // The processor time is measured inside the clock time: the helper returns the former,
        // while t covers the whole call including the start of the process.
        plainCpu.push_back(plainProcessCpuUs([&] {
            QProcess shell;
            shell.setStandardOutputFile(QProcess::nullDevice());
            shell.start(QString::fromLatin1(kShell), {client.folder.db->connStr(), sql});
            if (!shell.waitForFinished(120000) || shell.exitCode() != 0)
                fail(kProgram, QStringLiteral("the sqlite3 shell failed"));
        }));
        theirs.push_back(msSince(t));
    }
    printRoad("embedded: activity search, 100,000 activities, button to grid / sqlite3 shell, the six statements", ours,
              theirs, nullptr, plainCpu);
}

// The six statements with their values written in, for psql.
QString psqlText(const QList<ActiveRequest> &list)
{
    QStringList out;
    for (const ActiveRequest &r : list) {
        const KzBuiltSql built = kzbench::builtListSql(kProgram, KzDialect::PostgreSQL, r);
        QString text = built.text;
        // Goes from the highest number down because $1 is also the beginning of $10: replacing $1
        // by 'x' first would turn $10 into 'x'0.
        for (qsizetype i = built.binds.size(); i >= 1; --i) {
            QString literal = built.binds.at(i - 1).toString();
            // A quote inside a value is doubled, so that O'Brien is written as 'O''Brien' and does
            // not end the literal early.
            literal.replace(QLatin1Char('\''), QLatin1String("''"));
            text.replace(QStringLiteral("$%1").arg(i), QLatin1Char('\'') + literal + QLatin1Char('\''));
        }
        out << text;
    }
    return out.join(QStringLiteral(";\n")) + QLatin1Char(';');
}

void direct(int pairs)
{
    using namespace kzbench;
    Client client(true);
    const QString connStr = client.folder.db->connStr();
    // A second connection to the database that the client has just filled. PQconnectdb hands back
    // an object even when connecting fails, so the status has to be asked for.
    PGconn *plain = PQconnectdb(connStr.toUtf8().constData());
    if (PQstatus(plain) != CONNECTION_OK)
        fail(kProgram, QString::fromUtf8(PQerrorMessage(plain)));
    // Texts and values are prepared once, outside the timed part, so the plain side is charged
    // only for running the statements and receiving their rows.
    std::vector<PlainStatement> statements;
    const QList<ActiveRequest> list = requests();
    for (const ActiveRequest &r : list)
        statements.emplace_back(kProgram, r);
    const auto readAll = [&] {
        PQclear(PQexec(plain, "begin"));
        int rows = 0;
        for (const PlainStatement &s : statements) {
            std::vector<const char *> values;
            // libpq reads a null pointer as SQL null, so only values flagged as null pass one, and
            // an empty text is sent as "". The pointers lead into the statement's own texts, which
            // outlive the call.
            for (size_t i = 0; i < s.texts.size(); ++i)
                values.push_back(s.nulls[i] ? nullptr : s.texts[i].isNull() ? "" : s.texts[i].constData());
            PGresult *r =
                PQexecParams(plain, s.sql.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_TUPLES_OK)
                fail(kProgram, QString::fromUtf8(PQresultErrorMessage(r)));
            rows += PQntuples(r);
            PQclear(r);
        }
        PQclear(PQexec(plain, "commit"));
        // The same count the grid is checked for, so both sides are known to have read equally
        // many rows.
        if (rows != kActivities)
            fail(kProgram, QStringLiteral("libpq read %1 rows").arg(rows));
    };
    // The directory is deleted with this object, so it has to live until the last psql run has
    // read the script.
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("six.sql"));
    {
        // The inner block closes the file, which writes out its buffer before psql opens it.
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            fail(kProgram, QStringLiteral("no script file"));
        f.write(psqlText(list).toUtf8());
    }
    // Without psql the libpq comparison still runs; only the second printed line is left out.
    const bool havePsql = QFile::exists(QStringLiteral("/usr/bin/psql"));
    std::vector<double> ours, theirs, plainCpu, psqlTimes;
    for (int i = 0; i < pairs; ++i) {
        ours.push_back(client.search());
        QElapsedTimer t;
        t.start();
        plainCpu.push_back(plainCpuUs(plain, readAll));
        theirs.push_back(msSince(t));
        if (havePsql) {
            // Restarted so that psql's time does not include the libpq run before it.
            t.restart();
            QProcess psql;
            psql.setStandardOutputFile(QProcess::nullDevice());
            // -X keeps a personal psqlrc from changing the run. ON_ERROR_STOP makes a failing
            // statement end psql with a nonzero exit code; without it the script would carry on
            // and the check below would miss the error.
            psql.start(QStringLiteral("/usr/bin/psql"),
                       {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                        QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), connStr, QStringLiteral("-f"),
                        script});
            if (!psql.waitForFinished(120000) || psql.exitCode() != 0)
                fail(kProgram, QStringLiteral("psql failed"));
            psqlTimes.push_back(msSince(t));
        }
    }
    PQfinish(plain);
    printRoad("direct: activity search, 100,000 activities, button to grid / libpq reading the six statements' rows",
              ours, theirs, nullptr, plainCpu);
    if (havePsql)
        printRoad("direct: the same / psql running the six statements to /dev/null", ours, psqlTimes);
}

} // namespace

int main(int argc, char **argv)
{
    using namespace kzbench;
    // Decided before the application object exists, because this branch hands the whole run over
    // and returns its result. A run limited to the embedded road needs no server and skips it.
    if (roadWanted("KZ_ACTIVITY_ONLY", 'd') && !TestPgServer::available())
        return underPostgres(argc, argv);
    kzTuneHeap(); // as KzClient does
    // Qt chooses its platform plugin while QApplication is constructed, so this must come first;
    // it lets the window be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pairs = envInt("KZ_ACTIVITY_PAIRS", 5);
    try {
        // The roads run one after the other, and each one's client is destroyed when its function
        // returns, so the two never compete for the machine.
        if (roadWanted("KZ_ACTIVITY_ONLY", 'e'))
            embedded(pairs);
        if (roadWanted("KZ_ACTIVITY_ONLY", 'd'))
            direct(pairs);
    } catch (const KzError &e) {
        fail(kProgram, e.message());
    }
    return 0;
}
