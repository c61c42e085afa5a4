// Sending mail through a real aiosmtpd on loopback: 100 messages of about
// 30 KB (laid out as the mail threads lay them out: a GBK HTML part and an
// attachment) over one connection, by our SMTP client against Python's
// smtplib sending the same bytes to the same server (EHLO, MAIL FROM, RCPT,
// DATA per message; goal <= 1.5). Each side is timed from the connection to
// QUIT, Python's inside its own process (its start not counted). Prints the
// ratio and the load average; nothing is asserted.
//
// Run: build/bench/bench_mail_send (python3 with aiosmtpd)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/bench_ratio_reporter.h"
#include "client/communication/MailLayout.h"
#include "client/communication/MailManagerDM.h"
#include "client/communication/SmtpClient.h"
#include "client/communication/tests/SmtpServer.h"

namespace {

constexpr int kMessages = 100;

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_mail_send: %s\n", what.toUtf8().constData());
    std::exit(1);
}

struct Setup
{
    std::unique_ptr<KzSmtpServer> server;
    QList<QByteArray> messages;
    QTemporaryDir folder;
    QString messageFiles;

    Setup()
    {
        if (!KzSmtpServer::available())
            fail(QStringLiteral("python3 with aiosmtpd is not installed"));
        server = std::make_unique<KzSmtpServer>();
        if (!server->running())
            fail(QStringLiteral("aiosmtpd did not start: ") + server->log());
        QString body;
        for (int i = 0; i < 200; ++i)
            body += QStringLiteral("<p>您好，请查收本月的报价单，第%1行。</p>").arg(i);
        for (int n = 0; n < kMessages; ++n) {
            TMail_Info mail;
            mail.Mail_Info_Subject = QStringLiteral("报价单 %1").arg(n);
            mail.Mail_Info_Form = QStringLiteral("李雷 <li@example.com>");
            mail.Mail_Info_Content = QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>");
            TMail_AttachmentInfo file;
            file.AttachmentInfo_Name = QStringLiteral("报价单.xls");
            file.Mail_AttachmentInfo_Content = QByteArray(12000, 'q');
            mail.Mail_AttachmentInfoList = {file};
            messages << KzMailLayout::BuildMessage(mail, QStringLiteral("han@example.com"), false,
                                                   QDateTime::currentDateTime())
                            .bytes;
        }
        // The same bytes for Python, one file a message.
        messageFiles = folder.path();
        for (int n = 0; n < kMessages; ++n) {
            QFile f(QDir(messageFiles).filePath(QStringLiteral("%1.eml").arg(n)));
            f.open(QIODevice::WriteOnly);
            f.write(messages.at(n));
        }
    }
};

std::unique_ptr<Setup> g_setup;

Setup &setup()
{
    if (!g_setup)
        g_setup = std::make_unique<Setup>();
    return *g_setup;
}

void BM_Send100_Ours(benchmark::State &state)
{
    Setup &s = setup();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        try {
            KzSmtpClient client;
            KzSmtpSettings settings;
            settings.host = QStringLiteral("127.0.0.1");
            settings.port = s.server->plainPort;
            client.open(settings);
            for (const QByteArray &message : std::as_const(s.messages))
                client.send(QStringLiteral("li@example.com"), {QStringLiteral("han@example.com")}, message);
            client.quit();
        } catch (const KzSmtpError &e) {
            state.SkipWithError(e.text.toUtf8().constData());
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_Send100_Ours)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_Send100_Smtplib(benchmark::State &state)
{
    Setup &s = setup();
    const QString script = QStringLiteral(R"(import smtplib, time, sys
msgs = [open('%1/%2.eml' % (sys.argv[1], n), 'rb').read() for n in range(%3)]
start = time.perf_counter()
s = smtplib.SMTP('127.0.0.1', %4)
for m in msgs:
    s.sendmail('li@example.com', ['han@example.com'], m)
s.quit()
print(time.perf_counter() - start)
)")
                               .arg(QStringLiteral("%s"), QStringLiteral("%d"))
                               .arg(kMessages)
                               .arg(s.server->plainPort);
    for (auto _ : state) {
        QProcess python;
        python.start(KzSmtpServer::python(), {QStringLiteral("-c"), script, s.messageFiles});
        if (!python.waitForFinished(600000) || python.exitCode() != 0) {
            state.SkipWithError("python3 smtplib failed");
            break;
        }
        state.SetIterationTime(python.readAllStandardOutput().trimmed().toDouble());
    }
}
BENCHMARK(BM_Send100_Smtplib)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.ratio("BM_Send100_Ours", "BM_Send100_Smtplib"))
        std::printf("send 100 messages: ours / smtplib = %.2f (goal <= 1.5)\n", r);
    benchmark::Shutdown();
    g_setup.reset();
    return 0;
}
