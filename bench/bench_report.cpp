// Report benchmarks: a storage transfer of 1,000 lines (about 40 pages) on
// the installed template, prepared and written to PDF, against QPdfWriter
// drawing the same texts and rules at the same places directly. The ratio of
// the two is the cost of our layer (template, expressions, layout) over
// Qt's own PDF output.
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "bench/bench_pdf_direct.h"
#include "client/report/KzReport.h"
#include "client/report/KzReportPainter.h"
#include "common/dataset/KzDataSet.h"
#include "common/engine/KzDefaultReport.h"
#include "common/types/KzMoney.h"

namespace {

// Builds the transfer in memory: one fixed head row and n lines computed from their number, so
// each benchmark gets equal data. Rows are positional: a value's place must match its field's
// place in fields.
struct Transfer
{
    KzDataSet head;
    KzDataSet lines;
    explicit Transfer(int n)
    {
        KzDataPacket h;
        h.fields = {{"Product_Redressal_NO", KzFieldType::String, 50},
                    {"Product_Redressal_Date", KzFieldType::DateTime},
                    {"Product_Redressal_From", KzFieldType::String, 100},
                    {"Product_Redressal_To", KzFieldType::String, 100},
                    {"Product_Redressal_User", KzFieldType::String, 50},
                    {"Product_Redressal_Maker", KzFieldType::String, 50},
                    {"Product_Redressal_ReviewUser", KzFieldType::String, 50},
                    {"Product_Redressal_ReviewDate", KzFieldType::DateTime}};
        h.rows = {{"DB-0001", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), "总仓", "北仓", "张三", "李四", "王五",
                   QDateTime(QDate(2026, 3, 2), QTime(9, 30))}};
        head.setData(h);
        KzDataPacket l;
        l.fields = {{"Product_Redressal_Detail_ID", KzFieldType::String, 36},
                    {"Product_SerialNO", KzFieldType::String, 50},
                    {"Product_Name", KzFieldType::String, 200},
                    {"Product_Spec", KzFieldType::String, 100},
                    {"Product_Unit", KzFieldType::String, 20},
                    {"Product_Num", KzFieldType::Currency}};
        for (int i = 1; i <= n; ++i)
            l.rows.append({QStringLiteral("D%1").arg(i), QStringLiteral("SP%1").arg(i, 5, 10, QChar(u'0')),
                           QStringLiteral("办公用品%1号").arg(i), QStringLiteral("规格%1").arg(i % 17), "箱",
                           QVariant::fromValue(KzMoney::fromInteger(i % 50 + 1))});
        lines.setData(l);
    }
    // Passes the addresses of head and lines, not copies, so a Transfer is declared before its
    // report and outlives it.
    void attach(KzReport &r)
    {
        r.addDataSet(QStringLiteral("RedressalDataSet"), &head, QStringLiteral("fr_RedressalDataSet"));
        r.addDataSet(QStringLiteral("Redressal_DetailDataSet"), &lines, QStringLiteral("fr_Redressal_DetailDataSet"));
    }
};

constexpr int kLines = 1000;

// Times preparation alone: the template is loaded once, and the same report is prepared again on
// each pass.
void BM_ReportPrepare(benchmark::State &state)
{
    Transfer t(kLines);
    KzReport report;
    t.attach(report);
    report.LoadFromStream(kzDefaultReportTemplate());
    for (auto _ : state) {
        report.PrepareReport();
        benchmark::DoNotOptimize(report.prepared().pageCount());
    }
    state.counters["pages"] = report.prepared().pageCount();
}

// Times the whole way to the file: a new report, attaching, template loading, preparing and
// writing are inside the loop, building the data is not. Each pass writes to the same path in a
// temporary directory.
void BM_ReportToPdf(benchmark::State &state)
{
    Transfer t(kLines);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("transfer.pdf"));
    for (auto _ : state) {
        KzReport report;
        t.attach(report);
        report.LoadFromStream(kzDefaultReportTemplate());
        report.PrepareReport();
        kzWriteReportPdf(report.prepared(), file);
    }
}

// The same texts and rules at the same places, drawn straight on a
// QPdfWriter: what the PDF costs without our layer.
void BM_QPdfWriterDirect(benchmark::State &state)
{
    // Preparing stays before the loop, since the direct drawing needs only the finished places;
    // inside, it would add our layer's cost to the baseline.
    Transfer t(kLines);
    KzReport report;
    t.attach(report);
    report.LoadFromStream(kzDefaultReportTemplate());
    report.PrepareReport();
    const KzDirectPdf direct(report.prepared());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("direct.pdf"));
    for (auto _ : state)
        direct.write(file);
}

} // namespace

BENCHMARK(BM_ReportPrepare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPdfWriterDirect)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The platform plugin is chosen when QApplication is constructed, so the variable must be set
    // before that. A value the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Qt has by now taken its own options out of argv; what is left goes to the benchmark library.
    benchmark::Initialize(&argc, argv);
    // Runs with the library's default output, so the ratio of BM_ReportToPdf to
    // BM_QPdfWriterDirect is left to be worked out from the printed times.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
