// Opening a folder of 100,000 mails (about 1 KB of body each) on the
// embedded database: ours, the mail window's folder load (the list statement
// "MailManagerDM_MailList" through the engine, the dataset, every row listed
// with its five columns, and the folder's counts) against sqlite3 reading
// the folder's whole rows into texts (goal <= 2), and beside it against
// sqlite3 reading only the list statement's columns. Prints the ratios and
// the load average; nothing is asserted.
//
// By default the sides run in interleaved pairs (ours, sqlite3 on the list's
// columns, sqlite3 on the whole rows, in turn), and each ratio's min and
// median over the pairs are printed, by wall time and by the process's
// processor time (on a loaded machine the wall time mostly measures the
// wait for a core). With --benchmark_filter=REGEX the Google Benchmark runs
// are made instead (for a profiler on one side).
//
// Run: build/bench/bench_mail_folder [--pairs=N] (5 pairs by default)
//      build/bench/bench_mail_folder --benchmark_filter=Ours
#include <sqlite3.h>

#include <QApplication>
#include <QTreeWidget>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "ClientTestSupport.h"
#include "TestRows.h"
#include "bench/bench_machine.h"
#include "bench/bench_ratio_reporter.h"
#include "client/communication/MailManager.h"
#include "client/communication/MailManagerDM.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzHeapSetup.h"

namespace {

// Sets both how many rows are filled in and how many each side must deliver, so a run that lists
// or reads fewer is reported instead of timed.
constexpr int kMails = 100000;

// Leaves through std::exit, which does not unwind the stack: locals such as the window or a
// half-built Setup are not destroyed.
[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_mail_folder: %s\n", what.toUtf8().constData());
    std::exit(1);
}

// A logged-in client on a fresh embedded database with one mail account, plus a raw sqlite3
// connection to the same database, so both sides read the same rows. Members are destroyed in
// reverse order: services goes before the access it was built on, and the folder outlives both.
struct Setup
{
    MessageRecorder messages;
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> services;
    QString account = QUuid::createUuid().toString(QUuid::WithoutBraces);
    sqlite3 *lite = nullptr;

    Setup()
    {
        folder.makeJet();
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        // The password is checked only if the road is open; a failure of either ends the run with
        // the recorded error messages.
        if (!access->roadOpen()
            || !access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
            fail(QStringLiteral("no road: ") + messages.errors.join(u'\n'));
        services = std::make_unique<TDM_ClientForm>(access.get());
        services->setUser_Name(QStringLiteral("admin"));
        services->setRight_Module_ID(QString(kzSystemGroupId));
        services->setUser_ID(QString(kzSystemUserId));
        // The window's folder is chosen by this account's name, while the mails refer to its id,
        // so both must match what fill() and SelectFolder are given.
        kzInsertRow(*folder.db, QStringLiteral("Mail_Config"),
                    {{QStringLiteral("Mail_Config_ID"), account},
                     {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                     {QStringLiteral("Mail_Config_Name"), QStringLiteral("基准帐户")},
                     {QStringLiteral("Mail_Config_Address"), QStringLiteral("me@example.com")},
                     {QStringLiteral("Mail_Config_POPDelete"), true}});
        if (sqlite3_open(folder.db->connStr().toUtf8().constData(), &lite) != SQLITE_OK)
            fail(QStringLiteral("sqlite3_open"));
        // A lock held by the client's own connection is waited for up to 5 seconds instead of
        // failing the statement at once.
        sqlite3_busy_timeout(lite, 5000);
        fill();
    }
    // The destructor's body runs before the members are destroyed, so this connection is closed
    // while the folder still exists.
    ~Setup() { sqlite3_close(lite); }

    // Writes the mails straight through sqlite3, with one prepared statement used for each row.
    // They all get type '1'; type '2' gets none, which makes it the quick folder to switch to
    // between two timed opens.
    void fill()
    {
        // One transaction around the whole fill; without it each insert would be committed on its
        // own, which is far slower.
        sqlite3_exec(lite, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        // The type and the recipient are literals in the statement, so the parameter numbers skip
        // them: 3 is the subject and 8 the read mark.
        sqlite3_prepare_v2(lite,
                           "insert into Mail_Info (Mail_Info_ID, Mail_Config_ID, Mail_Info_Type, Mail_Info_Subject, "
                           "Mail_Info_Date, Mail_Info_Size, Mail_Info_Form, Mail_Info_To, Mail_Info_Content, "
                           "Mail_Info_Readed) values (?, ?, '1', ?, ?, ?, ?, 'me@example.com', ?, ?)",
                           -1, &insert, nullptr);
        QByteArray body;
        for (int i = 0; i < 25; ++i)
            body += "<p>\xe6\x82\xa8\xe5\xa5\xbd\xef\xbc\x8c\xe8\xaf\xb7\xe6\x8a\xa5\xe4\xbb\xb7</p>";
        const QByteArray config = account.toUtf8();
        for (int n = 0; n < kMails; ++n) {
            // The running number keeps the ids distinct: mail 7 becomes "uid-7@" followed by the
            // account's id.
            const QByteArray id = "uid-" + QByteArray::number(n) + "@" + config;
            const QByteArray subject = QStringLiteral("询价单 %1").arg(n).toUtf8();
            // Mails lie ten minutes apart: number 0 is at 08:00:00 and number 6 at 09:00:00 of the
            // first day. The year-first, zero-padded text sorts as the time does, which the
            // statements' "order by" relies on. Rows go in oldest first and are read newest first.
            const QByteArray date = QDateTime(QDate(2020, 1, 1), QTime(8, 0))
                                        .addSecs(qint64(n) * 600)
                                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                        .toUtf8();
            const QByteArray from = "sender" + QByteArray::number(n % 500) + "@example.com";
            sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, config.constData(), int(config.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, subject.constData(), int(subject.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, date.constData(), int(date.size()), SQLITE_TRANSIENT);
            // A made-up size from 1500 to 2499, not the length of the body bound below.
            sqlite3_bind_int(insert, 5, 1500 + n % 1000);
            sqlite3_bind_text(insert, 6, from.constData(), int(from.size()), SQLITE_TRANSIENT);
            // Bound as a blob, so the value is stored as one and readFolderRowsOnce takes its
            // bytes branch for this column.
            sqlite3_bind_blob(insert, 7, body.constData(), int(body.size()), SQLITE_TRANSIENT);
            // Every third mail, beginning with number 0, gets 0 here: 33,334 of the 100,000.
            sqlite3_bind_int(insert, 8, n % 3 == 0 ? 0 : 1);
            if (sqlite3_step(insert) != SQLITE_DONE)
                fail(QString::fromUtf8(sqlite3_errmsg(lite)));
            // Makes the statement ready to run again. Old bindings survive a reset, but each of
            // the eight is bound anew in the next round.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(lite, "commit", nullptr, nullptr, nullptr);
    }
};

// Built on first use, when the QApplication exists, and reset by main before that application is
// destroyed. Left to static destruction, its Qt objects would outlive the application.
std::unique_ptr<Setup> g_setup;

Setup &setup()
{
    if (!g_setup)
        g_setup = std::make_unique<Setup>();
    return *g_setup;
}

void BM_OpenFolder100k_Ours(benchmark::State &state)
{
    // The reference is not used further; the call is here so that the database is filled before
    // the window is created and the timing starts.
    Setup &s = setup();
    std::unique_ptr<TMailManagerForm> window(CreateForm<TMailManagerForm>());
    for (auto _ : state) {
        if (!window->SelectFolder(QStringLiteral("基准帐户"), QStringLiteral("1"))
            || window->KzListView1->topLevelItemCount() != kMails)
            state.SkipWithError("the folder did not list every mail");
        state.PauseTiming();
        // Another folder in between, so that the next open loads again.
        window->SelectFolder(QStringLiteral("基准帐户"), QStringLiteral("2"));
        state.ResumeTiming();
    }
    (void)s;
}
// The iteration count is fixed, so the library does not repeat the long run to reach its own
// minimum time.
BENCHMARK(BM_OpenFolder100k_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The star brings in Mail_Info_Content, the body, which is what sets this statement apart from the
// one below; condition and order are the same.
const char *const kWholeRowsSql = "select * from Mail_Info where Mail_Config_ID = ? and Mail_Info_Type = ? "
                                  "order by Mail_Info_Date desc";
const char *const kListColumnsSql =
    "select Mail_Info_ID, Mail_Config_ID, Mail_Info_Type, Mail_Info_Subject, Mail_Info_Date, "
    "Mail_Info_Size, Mail_Info_Form, Mail_Info_To, Mail_Info_Readed, Mail_Info_Receipted, "
    "Mail_Info_ReceiptAddress from Mail_Info where Mail_Config_ID = ? and Mail_Info_Type = ? "
    "order by Mail_Info_Date desc";

// sqlite3 stepping the folder's rows through one statement, every column
// read into texts (blobs into bytes); the number of rows read.
int readFolderRowsOnce(Setup &s, const char *sql)
{
    const QByteArray account = s.account.toUtf8();
    sqlite3_stmt *select = nullptr;
    // Preparing and finalizing happen within the call, so the timed figure includes compiling the
    // statement.
    sqlite3_prepare_v2(s.lite, sql, -1, &select, nullptr);
    sqlite3_bind_text(select, 1, account.constData(), int(account.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(select, 2, "1", 1, SQLITE_STATIC);
    QStringList texts;
    // Only a starting capacity. The list statement's eleven columns append 1,100,000 texts, so the
    // list grows beyond it. The texts are all kept until the function returns, as a client holding
    // the folder would keep them.
    texts.reserve(qsizetype(kMails) * 5);
    int rows = 0;
    // An error ends the loop just as the last row does. It shows only as a smaller count, which is
    // why callers compare the result with kMails.
    while (sqlite3_step(select) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(select);
        for (int c = 0; c < columns; ++c) {
            // The type is asked before the value is read, because sqlite3 leaves it undefined
            // after a conversion to text. Numbers are converted to text here; a null column gives
            // a null pointer with length 0 and so an empty QString.
            if (sqlite3_column_type(select, c) == SQLITE_BLOB)
                benchmark::DoNotOptimize(QByteArray(static_cast<const char *>(sqlite3_column_blob(select, c)),
                                                    sqlite3_column_bytes(select, c)));
            else
                texts << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(select, c)),
                                           sqlite3_column_bytes(select, c));
        }
        ++rows;
    }
    sqlite3_finalize(select);
    benchmark::DoNotOptimize(texts.size());
    return rows;
}

// The loop shared by both sqlite3 benchmarks, which differ only in their statement. The setup is
// fetched before the loop and stays out of the timing.
void readFolderRows(benchmark::State &state, const char *sql)
{
    Setup &s = setup();
    for (auto _ : state)
        if (readFolderRowsOnce(s, sql) != kMails)
            state.SkipWithError("sqlite3 read another number of rows");
}

// The figure's reference: the folder's whole rows.
void BM_OpenFolder100k_Sqlite3(benchmark::State &state)
{
    readFolderRows(state, kWholeRowsSql);
}
BENCHMARK(BM_OpenFolder100k_Sqlite3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Beside it: only the columns the window's list statement reads (the window
// reads no bodies), so the lead can see both.
void BM_OpenFolder100k_Sqlite3ListColumns(benchmark::State &state)
{
    readFolderRows(state, kListColumnsSql);
}
BENCHMARK(BM_OpenFolder100k_Sqlite3ListColumns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One side's run: wall and process processor time, in milliseconds.
struct FolderRunTime
{
    double wallMs = 0;
    double cpuMs = 0;
};

// Counts the processor time of all the process's threads together, so it can exceed the wall time.
// A reading of 1 s and 250,000,000 ns gives 1250 ms.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

template <typename Run>
FolderRunTime timeFolderRun(Run run)
{
    // The processor clock is read outside the two wall clock readings, so the wall time does not
    // include those calls. The steady clock is not moved by changes of the system time.
    const double cpu0 = processCpuMs();
    const auto wall0 = std::chrono::steady_clock::now();
    run();
    const auto wall1 = std::chrono::steady_clock::now();
    return {std::chrono::duration<double, std::milli>(wall1 - wall0).count(), processCpuMs() - cpu0};
}

// Takes a copy, so sorting leaves the caller's pair order alone. {1.2, 1.8, 1.5} gives 1.5; an
// even count averages the middle two, so {1.2, 1.4, 1.6, 1.8} also gives 1.5. An empty list gives
// 0.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The list must not be empty, since the smallest element is dereferenced; main keeps the number of
// pairs at 1 or more.
void printFolderRatio(const char *title, const std::vector<double> &ratios)
{
    std::printf("%-58s min %.2f  median %.2f\n", title, *std::min_element(ratios.begin(), ratios.end()),
                medianOf(ratios));
}

int runFolderPairs(int pairs)
{
    Setup &s = setup();
    std::unique_ptr<TMailManagerForm> window(CreateForm<TMailManagerForm>());
    std::vector<double> wallList, cpuList, wallWhole, cpuWhole;
    std::printf("%d interleaved pairs; times in ms, wall / processor\n", pairs);
    for (int i = 0; i < pairs; ++i) {
        // Moves away from the timed folder outside the measurement, so that the next selection has
        // to load it again.
        window->SelectFolder(QStringLiteral("基准帐户"), QStringLiteral("2"));
        const FolderRunTime ours = timeFolderRun([&] {
            if (!window->SelectFolder(QStringLiteral("基准帐户"), QStringLiteral("1"))
                || window->KzListView1->topLevelItemCount() != kMails)
                fail(QStringLiteral("the folder did not list every mail"));
        });
        const FolderRunTime list = timeFolderRun([&] {
            if (readFolderRowsOnce(s, kListColumnsSql) != kMails)
                fail(QStringLiteral("sqlite3 read another number of rows"));
        });
        const FolderRunTime whole = timeFolderRun([&] {
            if (readFolderRowsOnce(s, kWholeRowsSql) != kMails)
                fail(QStringLiteral("sqlite3 read another number of rows"));
        });
        // Ratios are taken within a pair, whose runs follow one another closely, so a slow change
        // in machine load touches both sides alike. Ours at 300 ms against 200 ms gives 1.5; below
        // 1 means ours was faster.
        wallList.push_back(ours.wallMs / list.wallMs);
        cpuList.push_back(ours.cpuMs / list.cpuMs);
        wallWhole.push_back(ours.wallMs / whole.wallMs);
        cpuWhole.push_back(ours.cpuMs / whole.cpuMs);
        std::printf("pair %d: ours %.0f / %.0f, sqlite3 list's columns %.0f / %.0f, whole rows %.0f / %.0f  (%s)\n",
                    i + 1, ours.wallMs, ours.cpuMs, list.wallMs, list.cpuMs, whole.wallMs, whole.cpuMs,
                    kzLoadAverageText().c_str());
        // Shows each pair as it finishes even when the output goes to a pipe or a file.
        std::fflush(stdout);
    }
    printFolderRatio("ours / sqlite3 on the window's SQL, wall (goal <= 2):", wallList);
    printFolderRatio("ours / sqlite3 on the window's SQL, processor:", cpuList);
    printFolderRatio("ours / sqlite3 reading the whole rows, wall:", wallWhole);
    printFolderRatio("ours / sqlite3 reading the whole rows, processor:", cpuWhole);
    kzPrintLoadAverage();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // As the client does first thing.
    kzTuneHeap();
    // Must be set before the QApplication is constructed, which picks its platform then; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int pairs = 5;
    bool googleRuns = false;
    for (int i = 1; i < argc; ++i) {
        // The 8 is the length of the prefix, so the number starts right after it. Text that is no
        // number reads as 0 and is raised to 1 pair.
        if (std::strncmp(argv[i], "--pairs=", 8) == 0)
            pairs = std::max(1, std::atoi(argv[i] + 8));
        else if (std::strncmp(argv[i], "--benchmark_", 12) == 0)
            googleRuns = true;
        else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("bench_mail_folder [--pairs=N]: N interleaved pairs (5 by default)\n"
                        "bench_mail_folder --benchmark_filter=REGEX [Google Benchmark options]: its runs instead\n");
            return 0;
        }
    }
    QApplication app(argc, argv);
    if (!googleRuns) {
        const int rc = runFolderPairs(pairs);
        // The window was local to runFolderPairs and is already gone, so the client's objects can
        // go now, while the application still lives.
        g_setup.reset();
        return rc;
    }
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio of 0 counts as false and prints nothing.
    if (const double r = reporter.ratio("BM_OpenFolder100k_Ours", "BM_OpenFolder100k_Sqlite3"))
        std::printf("open a folder of 100,000 mails: ours / sqlite3 = %.2f (goal <= 2)\n", r);
    if (const double r = reporter.ratio("BM_OpenFolder100k_Ours", "BM_OpenFolder100k_Sqlite3ListColumns"))
        std::printf("the same against sqlite3 reading only the list's columns = %.2f\n", r);
    benchmark::Shutdown();
    g_setup.reset();
    return 0;
}
