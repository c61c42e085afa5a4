// Sending 1,700 numbers to the short-message service, in one run:
//   ours: the 20 batches of 85 numbers the window sends, each a SOAP call
//   of NoteServiceSoap (envelope, post, answer read and checked);
//   curl: one curl process posting the same 20 envelopes with the same
//   headers to the same service (goal: ours <= 1.5 x curl).
// The service is a small HTTP stand-in on a free loopback port, on a thread
// of its own, answering every request with the same "true".
#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/bench_ratio_reporter.h"
#include "client/communication/NoteService.h"

namespace {

// The stub's answer spells the same namespace as literal text, so a change here has to be made
// there too.
const QString kNamespace = QStringLiteral("http://kz.test/");
constexpr int kNumbers = 1700;
// 1700 / 85 gives exactly 20 batches; the text printed in main names that count literally.
constexpr int kBatch = 85;

// Reads requests (headers, then Content-Length bytes) off each connection and
// answers each with the SendSM result, keeping the connection open.
class StubServer : public QTcpServer
{
public:
    StubServer()
    {
        // The body is built first so that Content-Length comes from its real size; the text can be
        // edited without recounting.
        const QByteArray body =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><SendSMResponse "
            "xmlns=\"http://kz.test/\"><SendSMResult>true</SendSMResult></SendSMResponse></soap:Body></soap:Envelope>";
        m_answer = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    }

protected:
    // Makes the socket itself from the descriptor, on the server's thread. The server is the
    // socket's parent, so deleting the server also closes connections that are still open.
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        // Bytes are kept between readyRead signals, since a request may arrive in pieces. The
        // lambda shares ownership, so the buffer lives as long as the connection to the socket's
        // signal.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // One signal may bring several requests or only part of one: the loop answers what is
            // complete and leaves the rest in the buffer for the next signal.
            for (;;) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // Stays 0 when the header is absent, so such a request ends at its blank line.
                // "content-length:" is 15 characters, and trimmed() drops the space and the
                // carriage return that split('\n') leaves.
                qsizetype length = 0;
                for (const QByteArray &line : buffer->left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                // Four bytes for the blank line: headers ending at 200 with a body of 500 need 704
                // bytes in the buffer.
                if (buffer->size() < end + 4 + length)
                    return;
                // Removes exactly this request, so the next one starts at index 0.
                buffer->remove(0, end + 4 + length);
                socket->write(m_answer);
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    QByteArray m_answer;
};

// Runs the stub on a thread with its own event loop, so it can answer while the benchmark's thread
// is blocked in a call. The server is made, used and deleted on that thread; context lives there
// only to carry calls over to it.
struct Service
{
    QThread thread;
    QObject context;
    StubServer *server = nullptr;
    quint16 port = 0;
    Service()
    {
        // An object can be pushed only from the thread it lives in, so the move is made here, by
        // the thread that created it.
        context.moveToThread(&thread);
        thread.start();
        // Blocking until the lambda has run means port is set when the constructor returns. The
        // caller must be on another thread, or it would wait for itself.
        QMetaObject::invokeMethod(
            &context,
            [this] {
                server = new StubServer;
                // Port 0 lets the system pick a free port, which is read back on the next line.
                server->listen(QHostAddress::LocalHost, 0);
                port = server->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    // The order matters: the server is deleted on its own thread while the event loop still runs,
    // then the loop is ended and waited for, because a QThread must not be destroyed while
    // running.
    ~Service()
    {
        QMetaObject::invokeMethod(
            &context, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/NoteService.asmx").arg(port)); }
};

Service &service()
{
    // Started by the first benchmark that asks, after main has made the application object, and
    // shared by both.
    static Service s;
    return s;
}

// Cuts the run of consecutive numbers into lists: the first batch ends in 084, the second starts
// at 085. The bound on j would shorten the last batch if kNumbers were no multiple of kBatch.
QList<QStringList> batches()
{
    QList<QStringList> out;
    for (int i = 0; i < kNumbers; i += kBatch) {
        QStringList batch;
        for (int j = i; j < i + kBatch && j < kNumbers; ++j)
            batch << QString::number(13800000000LL + j);
        out << batch;
    }
    return out;
}

const QString kContent = QStringLiteral("尊敬的客户：本公司新品已经上市，欢迎来电垂询。");

void BM_Send1700_Ours(benchmark::State &state)
{
    const QList<QStringList> all = batches();
    for (auto _ : state) {
        // Made inside the timed loop, so its setup counts in each pass, as curl's process start
        // does on the other side.
        NoteServiceSoap soap(service().url(), kNamespace);
        int sent = 0;
        for (const QStringList &batch : all)
            if (soap.SendSM(QStringLiteral("kzacc"), QStringLiteral("kz-Pass1"), batch.join(u','), kContent)
                == QLatin1String("true"))
                sent += int(batch.size());
        // Only batches answered "true" were added up, so one refused batch leaves 1615 and the
        // pass is reported as an error.
        if (sent != kNumbers)
            state.SkipWithError("not every batch was taken");
    }
}
// Wall time is compared, because much of the work is done by another thread or process and would
// not show in this thread's CPU time.
BENCHMARK(BM_Send1700_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Send1700_Curl(benchmark::State &state)
{
    // The same envelopes, written once; one curl posts them all.
    QTemporaryDir dir;
    NoteServiceSoap soap(service().url(), kNamespace);
    QStringList args{QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null")};
    int n = 0;
    for (const QStringList &batch : batches()) {
        const QString file = dir.filePath(QStringLiteral("e%1.xml").arg(n));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the envelopes");
            return;
        }
        // The client's own envelope() builds the body, so both sides send the same XML format.
        out.write(soap.envelope(QStringLiteral("SendSM"),
                                {{QStringLiteral("UserName"), QStringLiteral("kzacc")},
                                 {QStringLiteral("PassWord"), QStringLiteral("kz-Pass1")},
                                 {QStringLiteral("pMobileList"), batch.join(u',')},
                                 {QStringLiteral("szContent"), kContent}}));
        // Flushes the file to disk before curl reads it.
        out.close();
        // --next starts a new set of options, so the output options are given again for each
        // request after the first. All 20 requests stay in one process.
        if (n++ > 0)
            args << QStringLiteral("--next") << QStringLiteral("-s") << QStringLiteral("-o")
                 << QStringLiteral("/dev/null");
        args << QStringLiteral("-H") << QStringLiteral("Content-Type: text/xml; charset=utf-8") << QStringLiteral("-H")
             << QStringLiteral("SOAPAction: \"%1SendSM\"").arg(kNamespace) << QStringLiteral("--data-binary")
             << QLatin1Char('@') + file << service().url().toString();
    }
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"), args);
        if (!curl.waitForFinished(60000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
}
BENCHMARK(BM_Send1700_Curl)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio of 0 prints nothing.
    if (const double r = reporter.ratio("BM_Send1700_Ours", "BM_Send1700_Curl"))
        std::printf("1,700 numbers in 20 batches: ours / curl = %.2f (goal <= 1.5)\n", r);
    benchmark::Shutdown();
    return 0;
}
