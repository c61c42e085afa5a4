// Opening a folder of 100,000 mails (about 1 KB of body each) on the
// embedded database: ours, the mail window's folder load (the list statement
// "MailManagerDM_MailList" through the engine, the dataset, every row listed
// with its five columns, and the folder's counts) against sqlite3 reading
// the folder's whole rows into texts (goal <= 2), and beside it against
// sqlite3 reading only the list statement's columns. Prints the ratios and
// the load average; nothing is asserted.
//
// Run: build/bench/bench_mail_folder
#include <sqlite3.h>

#include <QApplication>
#include <QTreeWidget>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "ClientTestSupport.h"
#include "TestRows.h"
#include "bench/bench_ratio_reporter.h"
#include "client/communication/MailManager.h"
#include "client/communication/MailManagerDM.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/schema/KzSchema.h"

namespace {

constexpr int kMails = 100000;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_mail_folder: %s\n", what.toUtf8().constData());
    std::exit(1);
}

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
        if (!access->roadOpen()
            || !access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
            fail(QStringLiteral("no road: ") + messages.errors.join(u'\n'));
        services = std::make_unique<TDM_ClientForm>(access.get());
        services->setUser_Name(QStringLiteral("admin"));
        services->setRight_Module_ID(QString(kzSystemGroupId));
        services->setUser_ID(QString(kzSystemUserId));
        kzInsertRow(*folder.db, QStringLiteral("Mail_Config"),
                    {{QStringLiteral("Mail_Config_ID"), account},
                     {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                     {QStringLiteral("Mail_Config_Name"), QStringLiteral("基准帐户")},
                     {QStringLiteral("Mail_Config_Address"), QStringLiteral("me@example.com")},
                     {QStringLiteral("Mail_Config_POPDelete"), true}});
        if (sqlite3_open(folder.db->connStr().toUtf8().constData(), &lite) != SQLITE_OK)
            fail(QStringLiteral("sqlite3_open"));
        sqlite3_busy_timeout(lite, 5000);
        fill();
    }
    ~Setup() { sqlite3_close(lite); }

    void fill()
    {
        sqlite3_exec(lite, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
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
            const QByteArray id = "uid-" + QByteArray::number(n) + "@" + config;
            const QByteArray subject = QStringLiteral("询价单 %1").arg(n).toUtf8();
            const QByteArray date = QDateTime(QDate(2020, 1, 1), QTime(8, 0))
                                        .addSecs(qint64(n) * 600)
                                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                        .toUtf8();
            const QByteArray from = "sender" + QByteArray::number(n % 500) + "@example.com";
            sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, config.constData(), int(config.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, subject.constData(), int(subject.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, date.constData(), int(date.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 5, 1500 + n % 1000);
            sqlite3_bind_text(insert, 6, from.constData(), int(from.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(insert, 7, body.constData(), int(body.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 8, n % 3 == 0 ? 0 : 1);
            if (sqlite3_step(insert) != SQLITE_DONE)
                fail(QString::fromUtf8(sqlite3_errmsg(lite)));
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(lite, "commit", nullptr, nullptr, nullptr);
    }
};

std::unique_ptr<Setup> g_setup;

Setup &setup()
{
    if (!g_setup)
        g_setup = std::make_unique<Setup>();
    return *g_setup;
}

void BM_OpenFolder100k_Ours(benchmark::State &state)
{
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
BENCHMARK(BM_OpenFolder100k_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// sqlite3 stepping the folder's rows through one statement, every column
// read into texts (blobs into bytes).
void readFolderRows(benchmark::State &state, const char *sql)
{
    Setup &s = setup();
    const QByteArray account = s.account.toUtf8();
    for (auto _ : state) {
        sqlite3_stmt *select = nullptr;
        sqlite3_prepare_v2(s.lite, sql, -1, &select, nullptr);
        sqlite3_bind_text(select, 1, account.constData(), int(account.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(select, 2, "1", 1, SQLITE_STATIC);
        QStringList texts;
        texts.reserve(qsizetype(kMails) * 5);
        int rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(select);
            for (int c = 0; c < columns; ++c) {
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
        if (rows != kMails)
            state.SkipWithError("sqlite3 read another number of rows");
        benchmark::DoNotOptimize(texts.size());
    }
}

// The figure's reference: the folder's whole rows.
void BM_OpenFolder100k_Sqlite3(benchmark::State &state)
{
    readFolderRows(state,
                   "select * from Mail_Info where Mail_Config_ID = ? and Mail_Info_Type = ? "
                   "order by Mail_Info_Date desc");
}
BENCHMARK(BM_OpenFolder100k_Sqlite3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Beside it: only the columns the window's list statement reads (the window
// reads no bodies), so the lead can see both.
void BM_OpenFolder100k_Sqlite3ListColumns(benchmark::State &state)
{
    readFolderRows(state,
                   "select Mail_Info_ID, Mail_Config_ID, Mail_Info_Type, Mail_Info_Subject, Mail_Info_Date, "
                   "Mail_Info_Size, Mail_Info_Form, Mail_Info_To, Mail_Info_Readed, Mail_Info_Receipted, "
                   "Mail_Info_ReceiptAddress from Mail_Info where Mail_Config_ID = ? and Mail_Info_Type = ? "
                   "order by Mail_Info_Date desc");
}
BENCHMARK(BM_OpenFolder100k_Sqlite3ListColumns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.ratio("BM_OpenFolder100k_Ours", "BM_OpenFolder100k_Sqlite3"))
        std::printf("open a folder of 100,000 mails: ours / sqlite3 = %.2f (goal <= 2)\n", r);
    if (const double r = reporter.ratio("BM_OpenFolder100k_Ours", "BM_OpenFolder100k_Sqlite3ListColumns"))
        std::printf("the same against sqlite3 reading only the list's columns = %.2f\n", r);
    benchmark::Shutdown();
    g_setup.reset();
    return 0;
}
