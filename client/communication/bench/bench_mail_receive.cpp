// Receiving mail from a real Dovecot on loopback, on the embedded database:
//   a) 1,000 mails of about 6 KB (a Chinese subject, an HTML body, a small
//      attachment) received by an account's pass (POP3 on its thread, each
//      mail parsed, decoded and stored with its index row and attachment)
//      against Python's poplib fetching the same mails from the same server
//      (USER/PASS, UIDL, RETR of each, QUIT; nothing parsed or stored; goal
//      <= 3);
//   b) one mail of 40 MB received: the growth of the process's resident peak
//      over its size (goal <= 2); beside it the peak of its parse alone
//      (parse_peak_MB), to tell the parse from the store.
// Each side is timed from the connection to QUIT (Python's inside its own
// process, its start not counted). Prints the ratios and the load average;
// nothing is asserted.
//
// Run: build/bench/bench_mail_receive (dovecot and python3 on the PATH)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "ClientTestSupport.h"
#include "TestRows.h"
#include "bench/bench_ratio_reporter.h"
#include "client/communication/MailManagerDM.h"
#include "client/communication/MailMime.h"
#include "client/communication/tests/Dovecot.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

namespace {

// The mails of the first figure; KZ_BENCH_MAILS sets another number (a
// loaded machine takes long over 1,000).
const int kMails = qEnvironmentVariableIsSet("KZ_BENCH_MAILS") ? qEnvironmentVariableIntValue("KZ_BENCH_MAILS") : 1000;
constexpr qint64 kBigMail = 40LL * 1024 * 1024;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_mail_receive: %s\n", what.toUtf8().constData());
    std::exit(1);
}

QByteArray wrapped(const QByteArray &base64)
{
    QByteArray out;
    out.reserve(base64.size() + base64.size() / 38);
    for (qsizetype at = 0; at < base64.size(); at += 76)
        out += base64.mid(at, 76) + "\r\n";
    return out;
}

QByteArray mail(int n, qint64 attachmentBytes)
{
    QByteArray body;
    for (int i = 0; i < 40; ++i)
        body += "<p>\xe6\x82\xa8\xe5\xa5\xbd\xef\xbc\x8c\xe8\xaf\xb7\xe6\x8a\xa5\xe4\xbb\xb7 line "
            + QByteArray::number(i) + "</p>\r\n";
    QByteArray attachment(attachmentBytes, 'x');
    for (qint64 i = 0; i < attachmentBytes; i += 61)
        attachment[i] = char('a' + (i / 61 + n) % 26);
    return "From: =?utf-8?B?5p2O6Zu3?= <li@example.com>\r\nTo: me@example.com\r\n"
           "Subject: =?gb2312?B?sai827Wl?= "
        + QByteArray::number(n) + "\r\nDate: Tue, 3 Mar 2026 10:20:30 +0800\r\nMessage-ID: <" + QByteArray::number(n)
        + "@bench>\r\nMIME-Version: 1.0\r\n"
          "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
          "--b\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
        + body
        + "--b\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        + wrapped(attachment.toBase64()) + "--b--\r\n";
}

QList<QByteArray> mails()
{
    QList<QByteArray> out;
    for (int i = 0; i < kMails; ++i)
        out << mail(i, 4000);
    return out;
}

// A logged-in embedded client with the mail store, and a Dovecot with a user
// for our side ("ours", mails fetched and deleted) and one for Python's
// ("plain", mails kept).
struct Setup
{
    MessageRecorder messages;
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> services;
    std::unique_ptr<TMailManagerDMForm> dm;
    std::unique_ptr<KzDovecot> dovecot;
    QString account, bigAccount;

    Setup()
    {
        if (!KzDovecot::available())
            fail(QStringLiteral("dovecot is not installed"));
        folder.makeJet();
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        if (!access->roadOpen()
            || !access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
            fail(QStringLiteral("no road: ") + messages.errors.join(u'\n'));
        services = std::make_unique<TDM_ClientForm>(access.get());
        services->setUser_Name(QStringLiteral("admin"));
        services->setRight_Module_ID(QString(kzSystemGroupId));
        services->setUser_ID(QString(kzSystemUserId));
        dovecot = std::make_unique<KzDovecot>(
            QStringList{QStringLiteral("ours"), QStringLiteral("plain"), QStringLiteral("big")});
        if (!dovecot->running())
            fail(QStringLiteral("dovecot did not start: ") + dovecot->log());
        account = insert(QStringLiteral("ours"));
        bigAccount = insert(QStringLiteral("big"));
        dm = std::make_unique<TMailManagerDMForm>();
        dm->InitData();
        TMailManagerDMForm::setMailSizeLimit(50LL * 1024 * 1024);
        dovecot->deliverAll(QStringLiteral("plain"), mails());
    }
    QString insert(const QString &user)
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        kzInsertRow(
            *folder.db, QStringLiteral("Mail_Config"),
            {{QStringLiteral("Mail_Config_ID"), id},
             {QStringLiteral("User_ID"), QString(kzSystemUserId)},
             {QStringLiteral("Mail_Config_Name"), user},
             {QStringLiteral("Mail_Config_Address"), user + QStringLiteral("@example.com")},
             {QStringLiteral("Mail_Config_SMTPServer"), QStringLiteral("127.0.0.1")},
             {QStringLiteral("Mail_Config_SMTPPort"), 25},
             {QStringLiteral("Mail_Config_POPServer"), QStringLiteral("127.0.0.1")},
             {QStringLiteral("Mail_Config_POPPort"), int(dovecot->plainPort)},
             {QStringLiteral("Mail_Config_POPAccount"), user},
             {QStringLiteral("Mail_Config_POPPassword"), TMailManagerDMForm::SealPassword(KzDovecot::password(user))},
             {QStringLiteral("Mail_Config_SMTPValidate"), true},
             // false: the mails are deleted from the server once stored
             {QStringLiteral("Mail_Config_POPDelete"), false},
             {QStringLiteral("Mail_Config_SSL"), false},
             {QStringLiteral("Mail_Config_Cycle"), 0},
             {QStringLiteral("Mail_Config_Selected"), false}});
        return id;
    }
    // One pass of the account, to its end; the mails stored.
    int receive(const QString &id)
    {
        int stored = -2;
        // Waiting in an event loop, not polling: the receive thread gets the
        // processor whenever the main thread has nothing to do.
        QEventLoop wait;
        QObject::connect(dm.get(), &TMailManagerDMForm::receiveFinished, &wait,
                         [&](const QString &, int count, bool, const QStringList &) {
                             stored = count;
                             wait.quit();
                         });
        dm->ReceiveMail(id, false);
        if (dm->ReceivingCount() > 0)
            wait.exec();
        while (dm->ReceivingCount() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return stored;
    }
};

std::unique_ptr<Setup> g_setup;

Setup &setup()
{
    if (!g_setup)
        g_setup = std::make_unique<Setup>();
    return *g_setup;
}

void BM_Receive1000_Ours(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.dovecot->deliverAll(QStringLiteral("ours"), mails());
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const int stored = s.receive(s.account);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (stored != kMails)
            state.SkipWithError(QStringLiteral("stored %1 of %2").arg(stored).arg(kMails).toUtf8().constData());
    }
}
BENCHMARK(BM_Receive1000_Ours)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_Receive1000_Poplib(benchmark::State &state)
{
    Setup &s = setup();
    const QString script = QStringLiteral(R"(import poplib, sys, time
start = time.perf_counter()
p = poplib.POP3('127.0.0.1', %1)
p.user('plain'); p.pass_('%2')
ids = p.uidl()[1]
n = 0
for line in ids:
    num = line.split()[0].decode()
    n += len(b'\r\n'.join(p.retr(num)[1]))
p.quit()
print(len(ids), n, time.perf_counter() - start)
)")
                               .arg(s.dovecot->plainPort)
                               .arg(KzDovecot::password(QStringLiteral("plain")));
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script});
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            state.SkipWithError("python3 poplib failed");
            break;
        }
        const QList<QByteArray> out = python.readAllStandardOutput().trimmed().split(' ');
        if (out.value(0).toInt() != kMails) {
            state.SkipWithError("poplib saw another number of mails");
            break;
        }
        state.SetIterationTime(out.value(2).toDouble());
    }
}
BENCHMARK(BM_Receive1000_Poplib)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

double g_peakRatio = 0;

void BM_Receive40MB_PeakMemory(benchmark::State &state)
{
    Setup &s = setup();
    // The raw mail is 40 MB: its attachment, base64 with line ends, makes up
    // nearly all of it.
    const QByteArray big = mail(0, qint64(double(kBigMail) * 57 / 78));
    // Where the peak comes from: the parse alone (the decoded attachment
    // and the parser), from the same bytes in a file.
    double parseGrowth = 0;
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.eml"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(big);
        file.close();
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        const qint64 before = statusKb("VmRSS:");
        {
            const KzParsedMail parsed = KzMailMime::parseFile(path);
            benchmark::DoNotOptimize(parsed.attachments.size());
        }
        parseGrowth = double(statusKb("VmHWM:") - before) * 1024;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.dovecot->deliver(QStringLiteral("big"), big);
        // The resident peak starts again from what the process holds now.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        const qint64 before = statusKb("VmRSS:");
        state.ResumeTiming();
        const int stored = s.receive(s.bigAccount);
        state.PauseTiming();
        const qint64 peak = statusKb("VmHWM:");
        if (stored != 1)
            state.SkipWithError("the 40 MB mail was not stored");
        const double growth = double(peak - before) * 1024;
        g_peakRatio = growth / double(big.size());
        state.counters["mail_MB"] = double(big.size()) / 1048576;
        state.counters["peak_growth_MB"] = growth / 1048576;
        state.counters["parse_peak_MB"] = parseGrowth / 1048576;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Receive40MB_PeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.ratio("BM_Receive1000_Ours", "BM_Receive1000_Poplib"))
        std::printf("receive 1,000 mails: ours (fetch, parse, store) / poplib (fetch) = %.2f (goal <= 3)\n", r);
    if (g_peakRatio > 0)
        std::printf("receive a 40 MB mail: resident peak growth / mail size = %.2f (goal <= 2)\n", g_peakRatio);
    benchmark::Shutdown();
    g_setup.reset();
    return 0;
}
