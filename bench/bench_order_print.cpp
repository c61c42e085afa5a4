// A sale order of 1,000 lines printed as the sale-order editor prints it: the
// print module's copies and dictionary on the installed sale-order template,
// prepared and written to PDF, against QPdfWriter drawing the same texts and
// rules at the same places. The ratio is the cost of the print module and
// our report layer over Qt's own PDF output.
#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

#include "bench/bench_pdf_direct.h"
#include "bench/bench_ratio_reporter.h"
#include "client/report/KzDocumentPrint.h"
#include "common/engine/KzDefaultReport.h"
#include "common/types/KzMoney.h"

namespace {

constexpr int kLines = 1000;

QVariant money(qint64 units)
{
    return QVariant::fromValue(KzMoney::fromUnits(units));
}

// The sale order as the editor holds it: the list standing on the order,
// and its lines.
struct SaleOrder
{
    KzDataSet head;
    KzDataSet lines;
    SaleOrder()
    {
        KzDataPacket h;
        h.fields = {{"Sale_Order_ID", KzFieldType::String, 36},
                    {"Sale_Order_SerialNO", KzFieldType::String, 50},
                    {"Sale_Order_Date", KzFieldType::DateTime},
                    {"Cust_Name", KzFieldType::String, 100},
                    {"User_Name", KzFieldType::String, 50},
                    {"Sale_Order_Maker", KzFieldType::String, 50},
                    {"Sale_Order_ReviewUserName", KzFieldType::String, 50},
                    {"Sale_Order_Money", KzFieldType::Currency},
                    {"CurrencyFormat", KzFieldType::String, 20}};
        h.rows = {{"O1", "XS-0001", QDateTime(QDate(2026, 3, 1), QTime(0, 0)), "华东贸易公司", "张三", "李四", "王五",
                   money(98765400), "RMB"}};
        head.setData(h);
        KzDataPacket l;
        l.fields = {{"Sale_Order_Detail_ID", KzFieldType::String, 36}, {"Sale_Order_ID", KzFieldType::String, 36},
                    {"Product_SerialNO", KzFieldType::String, 50},     {"Product_Name", KzFieldType::String, 200},
                    {"Product_Spec", KzFieldType::String, 100},        {"Product_Unit", KzFieldType::String, 20},
                    {"Product_Price", KzFieldType::Currency},          {"Product_Num", KzFieldType::Currency},
                    {"Product_Total", KzFieldType::Currency}};
        for (int i = 1; i <= kLines; ++i)
            l.rows.append({QStringLiteral("D%1").arg(i), "O1", QStringLiteral("SP%1").arg(i, 5, 10, QChar(u'0')),
                           QStringLiteral("办公用品%1号").arg(i), QStringLiteral("规格%1").arg(i % 17), "箱",
                           money(125000), QVariant::fromValue(KzMoney::fromInteger(i % 50 + 1)),
                           money(125000 * (i % 50 + 1))});
        lines.setData(l);
    }
};

const KzDefaultReport &saleTemplate()
{
    return kzDefaultReports().first();
}

// The print as PrintDocument runs it once the template row is read: copies,
// order, dictionary, prepare, PDF.
void printOrder(const SaleOrder &order, const QString &file)
{
    TReport_SaleForm module;
    module.CloneDataSet(module.HeadDataSet, order.head, QStringLiteral("Sale_Order_ID"));
    module.CloneDataSet(module.LineDataSet, order.lines, QStringLiteral("Sale_Order_Detail_ID"));
    module.frReport1->LoadFromStream(kzDefaultReportTemplate(saleTemplate()));
    module.InitVarint();
    module.frReport1->PrepareReport();
    kzWriteReportPdf(module.frReport1->prepared(), file);
}

void BM_SaleOrderPrintToPdf(benchmark::State &state)
{
    const SaleOrder order;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("order.pdf"));
    for (auto _ : state)
        printOrder(order, file);
}

void BM_QPdfWriterDirect(benchmark::State &state)
{
    const SaleOrder order;
    TReport_SaleForm module;
    module.CloneDataSet(module.HeadDataSet, order.head, QStringLiteral("Sale_Order_ID"));
    module.CloneDataSet(module.LineDataSet, order.lines, QStringLiteral("Sale_Order_Detail_ID"));
    module.frReport1->LoadFromStream(kzDefaultReportTemplate(saleTemplate()));
    module.InitVarint();
    module.frReport1->PrepareReport();
    const KzDirectPdf direct(module.frReport1->prepared());
    state.counters["pages"] = module.frReport1->prepared().pageCount();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("direct.pdf"));
    for (auto _ : state)
        direct.write(file);
}

} // namespace

BENCHMARK(BM_SaleOrderPrintToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPdfWriterDirect)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    KzRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double r = reporter.ratio("BM_SaleOrderPrintToPdf", "BM_QPdfWriterDirect"))
        std::printf("sale order print to PDF / QPdfWriter drawing the same texts = %.2f\n", r);
    benchmark::Shutdown();
    return 0;
}
