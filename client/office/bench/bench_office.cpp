// The office module's heavy paths, against the plain work they stand on:
//   a) a 10 MB file imported into a folder of the document store and opened
//      again (read back and written for viewing) on the embedded database,
//      against `cp` of the same file (QFile::copy); the peak memory the
//      imports and opens add to the process, and the process's whole peak,
//      against the file's size;
//   b) the HTML editor's GetHtml of a 1 MB page with pictures beside it,
//      against QTextDocument::toHtml of the same document.
// Prints the ratios ours / plain at the end. Nothing is asserted.
//
// Run: build/bench/bench_office
//      (add --pairs=N for N interleaved pairs of a), ours then cp, instead)

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "ClientTestSupport.h"
#include "bench/bench_ratio_reporter.h"
#include "bench_document_store.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/kit/KzDocumentFiles.h"
#include "client/office/DocumentManagerTemplateDM.h"
#include "client/widgets/KzDHTMLEdit.h"
#include "common/schema/KzSchema.h"

namespace {

constexpr qint64 kFileBytes = kDocumentBenchBytes;

[[noreturn]] void fail(const QString &what)
{
    documentBenchFail(what);
}

// A size of the process in bytes from /proc/self/status: "VmHWM" the peak
// resident size, "VmRSS" the resident size now.
qint64 statusBytes(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

qint64 peakBytes()
{
    return statusBytes("VmHWM");
}

// What the imports and opens themselves hold at their peak: the process's
// peak while they ran over its resident size before them (Qt, the client
// and the database connection already loaded). 0 until measured.
qint64 g_importPeakOverBase = 0;

// Starts a new peak at the resident size now (Linux: "5" to clear_refs).
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A logged-in client on the embedded database with one folder.
struct StoreClient
{
    ClientFolder folder;
    std::unique_ptr<DocumentBenchStore> store;
    StoreClient()
    {
        folder.makeJet();
        store = std::make_unique<DocumentBenchStore>(folder.path(), *folder.db, QByteArray(kFileBytes, 'x'));
    }
};

StoreClient &store()
{
    static StoreClient client;
    return client;
}

void BM_ImportOpen10MB_Ours(benchmark::State &state)
{
    StoreClient &c = store();
    const bool peakReset = resetPeak();
    const qint64 before = statusBytes("VmRSS");
    c.store->importAndOpen(state);
    if (peakReset)
        g_importPeakOverBase = qMax(g_importPeakOverBase, peakBytes() - before);
}
BENCHMARK(BM_ImportOpen10MB_Ours)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ImportOpen10MB_Plain(benchmark::State &state)
{
    StoreClient &c = store();
    const QString copy = c.store->scratch.filePath(QStringLiteral("copy.dat"));
    for (auto _ : state) {
        QFile::remove(copy);
        if (!QFile::copy(c.store->file, copy))
            fail(QStringLiteral("copy"));
    }
}
BENCHMARK(BM_ImportOpen10MB_Plain)->Unit(benchmark::kMillisecond)->Iterations(5);

// A page of about 1 MB: paragraphs of text with a picture every 50.
struct Page
{
    QTemporaryDir dir;
    QString file;
    Page()
    {
        QFile pic(dir.filePath(QStringLiteral("pic.png")));
        pic.open(QIODevice::WriteOnly);
        pic.write(QByteArray::fromBase64(
            "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="));
        QByteArray html = "<html><head><meta charset=\"utf-8\"></head><body>";
        for (int i = 0; html.size() < 1000 * 1000; ++i) {
            html += "<p>第" + QByteArray::number(i) + "段 客户回访记录，<b>重要</b>内容。</p>";
            if (i % 50 == 0)
                html += "<img src=\"pic.png\">";
        }
        html += "</body></html>";
        file = dir.filePath(QStringLiteral("page.html"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(html);
    }
};

Page &page()
{
    static Page p;
    return p;
}

void BM_GetHtml1MB_Ours(benchmark::State &state)
{
    TKzDHTMLEdit editor;
    editor.setHtmlFile(page().file);
    for (auto _ : state) {
        QStringList files;
        benchmark::DoNotOptimize(editor.GetHtml(files));
    }
}
BENCHMARK(BM_GetHtml1MB_Ours)->Unit(benchmark::kMillisecond);

void BM_GetHtml1MB_Plain(benchmark::State &state)
{
    TKzDHTMLEdit editor;
    editor.setHtmlFile(page().file);
    QTextDocument *doc = editor.Editor()->document();
    for (auto _ : state)
        benchmark::DoNotOptimize(doc->toHtml());
}
BENCHMARK(BM_GetHtml1MB_Plain)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int pairs = documentBenchPairs(argc, argv); pairs > 0) {
        StoreClient &c = store();
        const QString copy = c.store->scratch.filePath(QStringLiteral("copy.dat"));
        const bool peakReset = resetPeak();
        const qint64 before = statusBytes("VmRSS");
        runDocumentBenchPairs(
            "10 MB import and open, embedded, ours / cp", 4, pairs,
            [&] {
                QElapsedTimer t;
                t.start();
                const QString id = c.store->importAndOpenOnce();
                const double ms = double(t.nsecsElapsed()) / 1e6;
                c.store->removeImported(id);
                return ms;
            },
            [&] {
                QFile::remove(copy);
                QElapsedTimer t;
                t.start();
                if (!QFile::copy(c.store->file, copy))
                    fail(QStringLiteral("copy"));
                return double(t.nsecsElapsed()) / 1e6;
            });
        if (peakReset)
            std::printf("peak memory of the imports and opens / file size = %.2f (goal <= 3)\n",
                        double(peakBytes() - before) / double(kFileBytes));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.ratio("BM_ImportOpen10MB_Ours", "BM_ImportOpen10MB_Plain"))
        std::printf("10 MB import and open, embedded: ours / cp = %.2f (goal <= 4)\n", r);
    if (g_importPeakOverBase > 0)
        std::printf("peak memory of the imports and opens / file size = %.2f (goal <= 3; the peak while they ran "
                    "over the resident size before them)\n",
                    double(g_importPeakOverBase) / double(kFileBytes));
    std::printf("whole process peak / file size = %.2f (Qt, the client, the page of the editor benchmarks "
                "included)\n",
                double(peakBytes()) / double(kFileBytes));
    if (const double r = reporter.ratio("BM_GetHtml1MB_Ours", "BM_GetHtml1MB_Plain"))
        std::printf("GetHtml of a 1 MB page: ours / toHtml = %.2f (goal <= 2)\n", r);
    benchmark::Shutdown();
    return 0;
}
