/*
 * Prints the installed transfer template and a small hand-made one to real PDF files and checks
 * what can be read back from them. printTransfer carries the common path: pad the fixture's lines,
 * attach its datasets, load, prepare, write, extract the text and split it into pages. The tests
 * then look for labels, values and captions page by page. The font test asks the external program
 * pdffonts instead of reading text, so it depends on that tool and on the fonts installed.
 */
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "client/report/KzReport.h"
#include "client/report/KzReportPainter.h"
#include "client/report/Report_Root.h"
#include "client/report/tests/ReportTestSupport.h"
#include "common/util/KzUtils.h"

namespace {

// Prints the installed transfer template for the fixture into a PDF and
// reads it back, page by page.
QStringList printTransfer(TransferFixture &f, int rowCount, const QString &artifact)
{
    // Padding comes before PrepareReport, which lays out the rows as they are then. It changes the
    // caller's fixture, which is why a test can check the record count afterwards.
    TReport_RootForm::DowWithRowCount(f.lines, rowCount);
    KzReport report;
    f.attach(report);
    report.LoadFromStream(kzDefaultReportTemplate());
    report.PrepareReport();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("transfer.pdf"));
    kzWriteReportPdf(report.prepared(), file, QStringLiteral("调拨单"));
    keepArtifact(file, artifact);
    // Pages are parted by form feeds. A feed after the last page leaves an empty tail, which would
    // be counted as a page if it were not removed.
    QStringList pages = pdfText(file).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

const QStringList kLabels = {QStringLiteral("单据编号："), QStringLiteral("单据日期："), QStringLiteral("调出仓："),
                             QStringLiteral("调入仓："),   QStringLiteral("业务员："),   QStringLiteral("制单人："),
                             QStringLiteral("审核者："),   QStringLiteral("审核日期：")};
const QStringList kCaptions = {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("规格型号"),
                               QStringLiteral("单位"), QStringLiteral("数量")};

} // namespace

TEST(DefaultTemplatePdf, AThreeLineTransferPrintsItsHeadAndLinesOnOnePage)
{
    TransferFixture f(3);
    const QStringList pages = printTransfer(f, 10, QStringLiteral("default-transfer-3-lines.pdf"));
    ASSERT_EQ(pages.size(), 1);
    const QString &text = pages[0];
    EXPECT_TRUE(text.contains(QStringLiteral("调拨单")));
    for (const QString &label : kLabels)
        EXPECT_TRUE(text.contains(label)) << label.toStdString();
    for (const QString &value : {QStringLiteral("DB-0001"), QStringLiteral("2026-03-01"), QStringLiteral("总仓"),
                                 QStringLiteral("北仓"), QStringLiteral("张三"), QStringLiteral("李四"),
                                 QStringLiteral("王五"), QStringLiteral("2026-03-02 09:30:00")})
        EXPECT_TRUE(text.contains(value)) << value.toStdString();
    for (const QString &caption : kCaptions)
        EXPECT_TRUE(text.contains(caption)) << caption.toStdString();
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(text.contains(QStringLiteral("商品%1号").arg(i)));
        EXPECT_TRUE(text.contains(QStringLiteral("SP%1").arg(i, 4, 10, QChar(u'0'))));
    }
    // Seven blank rows fill the page up to ten; they print nothing.
    EXPECT_EQ(f.lines.RecordCount(), 10);
    EXPECT_FALSE(text.contains(QStringLiteral("商品4号")));
    EXPECT_FALSE(text.contains(QStringLiteral("DB-0002"))) << "the head prints the current document only";
}

TEST(DefaultTemplatePdf, FortyFiveLinesRepeatTheColumnCaptionsOnEveryPage)
{
    TransferFixture f(45);
    // A row count of 0 adds no blanks, so the two pages come from the 45 lines alone.
    const QStringList pages = printTransfer(f, 0, QStringLiteral("default-transfer-45-lines.pdf"));
    ASSERT_EQ(pages.size(), 2);
    for (int p = 0; p < pages.size(); ++p)
        for (const QString &caption : kCaptions)
            EXPECT_TRUE(pages[p].contains(caption)) << "page " << p << ' ' << caption.toStdString();
    const QString all = pages.join(u'\n');
    for (int i = 1; i <= 45; ++i)
        EXPECT_TRUE(all.contains(QStringLiteral("商品%1号").arg(i))) << i;
    // Shows that the list itself runs over the page break, not just some trailing band.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("商品45号")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("调拨单"))) << "the title is on the first page only";
}

TEST(DefaultTemplatePdf, SongTiFallsBackToAChineseSerifFont)
{
    TransferFixture f(1);
    KzReport report;
    f.attach(report);
    report.LoadFromStream(kzDefaultReportTemplate());
    report.PrepareReport();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fonts.pdf"));
    kzWriteReportPdf(report.prepared(), file);
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {file});
    // If pdffonts is missing or does not finish in 30 seconds, the output lacks the font name and
    // the check below fails instead of hanging.
    fonts.waitForFinished(30000);
    const QString list = QString::fromUtf8(fonts.readAllStandardOutput());
    EXPECT_TRUE(list.contains(QStringLiteral("NotoSerifCJK"))) << list.toStdString();
}

TEST(DefaultTemplatePdf, MoneyInCapitalsPrintsAsAmountToCapitalWritesIt)
{
    // One title band with a constant expression needs no dataset, so nothing is attached to this
    // report.
    KzReportTemplate t;
    KzReportBand band;
    band.kind = KzBandKind::Title;
    band.height = 20;
    KzReportObject text;
    text.rect = QRectF(0, 0, 190, 10);
    text.text = QStringLiteral("大写：[SMALL2BIG(1234.5)]");
    band.objects = {text};
    t.bands = {band};
    KzReport report;
    // Goes through XML, so the template is read the same way as a stored one.
    report.LoadFromStream(t.toXml());
    report.PrepareReport();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("capital.pdf"));
    kzWriteReportPdf(report.prepared(), file);
    keepArtifact(file, QStringLiteral("small2big.pdf"));
    // The expected words come from AmountToCapital itself, which ties the template function to it
    // without fixing the wording here.
    const QString expected = AmountToCapital(QStringLiteral("1234.5"));
    // An empty result would let the check below pass on the label alone.
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("大写：") + expected)) << pdfText(file).toStdString();
}
