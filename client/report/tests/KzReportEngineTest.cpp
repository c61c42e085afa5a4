/*
 * Runs the report engine from templates and data sets built in memory to the prepared pages, and
 * compares the texts placed there. A test sets data sets, aliases, variables and bands on a
 * KzReport, calls PrepareReport and then reads prepared(), so the setup has to come before the
 * prepare. The one-band helpers serve the expression tests, while the paging tests load the
 * installed template and change a copy of it. The last test carries the prepared pages on into two
 * PDF files and reads their text back. Expected values depend on the fixture's rows, the aliases
 * and the page measures of the installed template.
 */
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "client/report/KzReport.h"
#include "client/report/KzReportExpression.h"
#include "client/report/KzReportPainter.h"
#include "client/report/Report_Root.h"
#include "client/report/tests/ReportTestSupport.h"
#include "common/testsupport/LogCapture.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// The rectangle starts at the band's origin, so an item's top on the page is the top of its band;
// the footer test relies on that.
KzReportObject textObject(const QString &content, const QString &format = QString())
{
    KzReportObject o;
    o.rect = QRectF(0, 0, 150, 8);
    o.text = content;
    o.format = format;
    return o;
}

// A report on the transfer fixture with the installed template's dictionary
// and one band of the given texts.
struct OneBand
{
    // Declared before the report so that it is destroyed after it: the report is attached to the
    // fixture and has to go first.
    TransferFixture fixture{3};
    KzReport report;

    OneBand(const QList<KzReportObject> &objects, KzBandKind kind = KzBandKind::Title,
            const QStringList &variables = {})
    {
        fixture.attach(report);
        // Loaded for its dictionary alone. setReportTemplate then puts the single band in place of
        // the loaded ones, and names such as 调拨单主表."编号" go on resolving although the new template
        // has no aliases of its own.
        report.LoadFromStream(kzDefaultReportTemplate());
        KzReportTemplate t;
        t.variables = variables;
        KzReportBand band;
        band.kind = kind;
        // Set whatever the kind. A title band prints once, so with the default kind a field of
        // 调拨单从表 shows the first of the fixture's three rows.
        band.dataSet = QStringLiteral("调拨单从表");
        band.objects = objects;
        t.bands = {band};
        report.setReportTemplate(t);
    }
    QStringList texts()
    {
        // Prepares anew on each call, so variables must be set before it.
        report.PrepareReport();
        QStringList out;
        for (const auto &page : report.prepared().pages)
            for (const KzReportItem &item : page)
                out << item.text;
        return out;
    }
};

// A null QString compares equal to an empty one, which is why cases that print nothing can expect
// QString().
QString evaluate(const QString &content, const QString &format = QString())
{
    OneBand b({textObject(content, format)});
    return b.texts().value(0);
}

} // namespace

TEST(KzReportEngine, ExpressionsPrintTheirValues)
{
    struct Case
    {
        const char *text;
        const char *format;
        QString expected;
    };
    // Only bracketed parts are evaluated; the text around them is copied, and a closing bracket
    // without an opening one is plain text. Without a format, 2 * 3.5 - 1 prints as 6, while the
    // first line's quantity 1 times 12345 under ,0.00 prints as 12,345.00. Inside a literal two
    // single quotes make one, and function names match in either case. An empty 备注 stays empty
    // through SMALL2BIG instead of becoming an amount of zero.
    const QList<Case> cases = {
        {"单据编号：[调拨单主表.\"编号\"]", "", QStringLiteral("单据编号：DB-0001")},
        {"[调拨单主表.\"调出仓\"]→[调拨单主表.\"调入仓\"]", "", QStringLiteral("总仓→北仓")},
        {"[调拨单主表.调出仓]", "", QStringLiteral("总仓")},
        {"[ 调拨单从表.\"商品名称\" ]", "", QStringLiteral("商品1号")},
        // a dataset outside the data band prints its current row
        {"[调拨单主表.\"日期\"]", "", QStringLiteral("2026-03-01")},
        {"[调拨单主表.\"审核日期\"]", "", QStringLiteral("2026-03-02 09:30:00")},
        {"[调拨单主表.\"日期\"]", "yyyy年M月d日", QStringLiteral("2026年3月1日")},
        {"[调拨单主表.\"备注\"]", "", QString()},
        {"[调拨单主表.\"审核\"]", "", QStringLiteral("True")},
        {"[调拨单从表.\"数量\"]", "", QStringLiteral("1")},
        {"[调拨单从表.\"数量\" * 12345]", ",0.00", QStringLiteral("12,345.00")},
        {"[2 * 3.5 - 1]", "", QStringLiteral("6")},
        {"[7 / 2]", "", QStringLiteral("3.5")},
        {"[-(1 + 2)]", "", QStringLiteral("-3")},
        {"['甲' + '乙''丙']", "", QStringLiteral("甲乙'丙")},
        {"[调拨单主表.\"编号\" + '号']", "", QStringLiteral("DB-0001号")},
        {"[SMALL2BIG(1234.5)]", "", AmountToCapital(QStringLiteral("1234.5"))},
        {"[small2big(1000 + 234.5)]", "", AmountToCapital(QStringLiteral("1234.5"))},
        {"[SMALL2BIG(调拨单主表.\"备注\")]", "", QString()},
        {"共[TOTALPAGES#]页第[PAGE#]页", "", QStringLiteral("共1页第1页")},
        {"a ] b", "", QStringLiteral("a ] b")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(evaluate(QString::fromUtf8(c.text), QString::fromUtf8(c.format)), c.expected);
    }
}

// A name that cannot be resolved makes the whole prepare throw and leaves nothing prepared. A
// value that cannot be computed is treated differently: it blanks its own text and the print goes
// on, as the test on nulls shows.
TEST(KzReportEngine, NamesOutsideTheDictionaryStopThePrepare)
{
    // CompanyName is refused because this template declares no variables; the same name prints
    // once it is listed there, as in the test on variables.
    for (const char *text : {"[调拨单主表.\"Product_Redressal_ID\"]", // a hidden field
                             "[调拨单主表.\"没有的字段\"]", "[没有的表.\"编号\"]", "[CompanyName]", "[NOFUNC(1)]"}) {
        SCOPED_TRACE(text);
        OneBand b({textObject(QString::fromUtf8(text))});
        EXPECT_THROW(b.report.PrepareReport(), KzError);
        EXPECT_FALSE(b.report.isPrepared());
    }
}

// A template stored in a database keeps the aliases it was designed with;
// once a caption is reworded, its fields are still found under the old text,
// while a field the dictionary now hides stays hidden.
TEST(KzReportEngine, AStoredTemplateFindsAFieldWhoseCaptionWasRewordedSince)
{
    KzDataPacket packet;
    packet.fields = {{"Value_Price", KzFieldType::String, 20}, {"Value_Cost", KzFieldType::String, 20}};
    packet.rows = {{"12.5", "8"}};
    KzDataSet values;
    values.setData(packet);

    struct Case
    {
        const char *text;
        bool prints;
        const char *printed;
    };
    const Case cases[] = {
        {"[值表.\"供货价格\"]", true, "12.5"}, // today's caption
        {"[值表.\"单价\"]", true, "12.5"},     // the caption it was designed with
        {"[值表.\"成本\"]", false, ""},        // hidden now, whatever it was called then
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Made anew for each case, and gone before values, whose address it is given.
        KzReport report;
        report.addDataSet(QStringLiteral("ValueDataSet"), &values);
        KzReportTemplate t;
        // The old captions travel inside the template, while FieldAliases below holds today's.
        // Between them both 单价 and 供货价格 lead to Value_Price and print 12.5.
        t.aliases = {
            {"ValueDataSet", "值表"}, {"ValueDataSet.Value_Price", "单价"}, {"ValueDataSet.Value_Cost", "成本"}};
        KzReportBand band;
        band.kind = KzBandKind::MasterData;
        band.dataSet = QStringLiteral("值表");
        band.height = 8;
        band.objects = {textObject(QString::fromUtf8(c.text))};
        t.bands = {band};
        report.setReportTemplate(t);
        // An empty caption hides its field. 成本 is still an alias in the template, yet the lookup
        // must refuse it here instead of falling back on the old name.
        report.FieldAliases.setEntries(
            {{"ValueDataSet", "值表"}, {"ValueDataSet.Value_Price", "供货价格"}, {"ValueDataSet.Value_Cost", ""}});
        if (!c.prints) {
            EXPECT_THROW(report.PrepareReport(), KzError);
            continue;
        }
        ASSERT_NO_THROW(report.PrepareReport());
        QStringList texts;
        for (const auto &page : report.prepared().pages)
            for (const KzReportItem &item : page)
                texts << item.text;
        EXPECT_EQ(texts, QStringList{QString::fromUtf8(c.printed)});
    }
}

// Rows of amounts printed in a data band: a real row, a padding row as a
// page's filling makes it (only the first field set) and a row with a zero
// divisor and a floating value beyond money's range.
TEST(KzReportEngine, NullsPrintEmptyThroughArithmeticAndAFailingTextPrintsEmpty)
{
    KzDataPacket packet;
    packet.fields = {{"Value_ID", KzFieldType::String, 36},
                     {"Value_Name", KzFieldType::String, 50},
                     {"Value_Num", KzFieldType::Currency},
                     {"Value_Total", KzFieldType::Currency},
                     {"Value_Ratio", KzFieldType::Float}};
    packet.rows = {{"V1", "甲", qty(2), qty(10), 0.5}, {"V2", "乙", qty(0), qty(5), 9.5e14}};
    KzDataSet values;
    values.setData(packet);
    // Pads two rows to three, so the padding row comes last and its quantity is null. Null is not
    // zero: 数量 * 3 gives 6, then 0, then nothing.
    TReport_RootForm::DowWithRowCount(values, 3);
    ASSERT_EQ(values.RecordCount(), 3);

    const QString v = QStringLiteral("值表.");
    struct Case
    {
        QString text;
        QStringList rows; // real row, zero-divisor row, padding row
        // True when some row fails to compute. A null operand is no failure: it empties the result
        // and logs nothing.
        bool logged;
    };
    // 合计 / 数量 gives 10 / 2 = 5, then 5 / 0 fails, then the nulls give an empty text without a
    // failure. 比率 * 1 needs the double as an amount, which 9.5e14 does not fit, although the same
    // field prints when no arithmetic touches it. 名称 * 2 has no number in either filled row. A
    // null empties only its own brackets, so 共[...]件 still prints 共件.
    const QList<Case> cases = {
        {QStringLiteral("[值表.\"数量\" * 3]"), {"6", "0", ""}, false},
        {QStringLiteral("[值表.\"数量\" + 1]"), {"3", "1", ""}, false},
        {QStringLiteral("[1 - 值表.\"数量\"]"), {"-1", "1", ""}, false},
        {QStringLiteral("[-值表.\"数量\"]"), {"-2", "0", ""}, false},
        {QStringLiteral("[(值表.\"数量\" + 1) * 2]"), {"6", "2", ""}, false},
        {QStringLiteral("共[值表.\"数量\"]件"), {"共2件", "共0件", "共件"}, false},
        {QStringLiteral("[值表.\"名称\" + 值表.\"数量\"]"), {"甲2", "乙0", ""}, false},
        {QStringLiteral("[SMALL2BIG(值表.\"数量\" * 3)]"), {AmountToCapital("6"), AmountToCapital("0"), ""}, false},
        // A floating field is no amount: printed as the double it is.
        {QStringLiteral("[值表.\"比率\"]"), {"0.5", "950000000000000", ""}, false},
        // Failures: that text prints empty on its row, the others print.
        {QStringLiteral("[值表.\"合计\" / 值表.\"数量\"]"), {"5", "", ""}, true},
        {QStringLiteral("[值表.\"比率\" * 1]"), {"0.5", "", ""}, true},
        {QStringLiteral("[值表.\"名称\" * 2]"), {"", "", ""}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        KzReport report;
        report.addDataSet(QStringLiteral("ValueDataSet"), &values);
        report.FieldAliases.setEntries({{"ValueDataSet", "值表"},
                                        {"ValueDataSet.Value_Name", "名称"},
                                        {"ValueDataSet.Value_Num", "数量"},
                                        {"ValueDataSet.Value_Total", "合计"},
                                        {"ValueDataSet.Value_Ratio", "比率"}});
        KzReportTemplate t;
        KzReportBand band;
        band.kind = KzBandKind::MasterData;
        band.dataSet = QStringLiteral("值表");
        band.height = 8;
        // The line number beside the tested text shows that a failure leaves its neighbour and the
        // following rows alone.
        band.objects = {textObject(c.text), textObject(QStringLiteral("[LINE#]"))};
        t.bands = {band};
        report.setReportTemplate(t);
        // Has to be in place before the prepare, which is when failures are logged.
        LogCapture log;
        ASSERT_NO_THROW(report.PrepareReport());
        QStringList texts, lines;
        // Items come in pairs, the tested text and then its line number. A blank text must still
        // yield an item, or the pairs would shift and both lists would be wrong.
        for (const auto &page : report.prepared().pages)
            for (int i = 0; i + 1 < page.size(); i += 2) {
                texts << page[i].text;
                lines << page[i + 1].text;
            }
        EXPECT_EQ(texts, c.rows);
        EXPECT_EQ(lines, (QStringList{"1", "2", "3"})) << "the print goes on";
        // A failing text is logged once per prepare, not once per row: 名称 * 2 fails on two rows
        // and still one line is expected.
        const QStringList failures = log.lines().filter(QStringLiteral("cannot be computed"));
        EXPECT_EQ(failures.size(), c.logged ? 1 : 0) << log.lines().join(u'\n').toStdString();
    }
}

// Values of variables are printed as they are: a company name with quotes
// and brackets cannot change what a template evaluates.
TEST(KzReportEngine, VariablesAreValuesNeverExpressionText)
{
    OneBand b({textObject(QStringLiteral("[CompanyName]|[Remark]|[PostCode]"))}, KzBandKind::Title,
              {QStringLiteral("CompanyName"), QStringLiteral("Remark"), QStringLiteral("PostCode")});
    // Holds both kinds of quotes, a field in brackets and a function call, so any second
    // evaluation of the value would change the output.
    const QString name = QStringLiteral("O'Neil \"贸易\" [调拨单主表.\"编号\"]' + SMALL2BIG(1) + '");
    b.report.setVariable(QStringLiteral("CompanyName"), name);
    b.report.setVariable(QStringLiteral("Remark"), QStringLiteral("收"));
    // PostCode is declared but never given a value, and prints as empty after the last bar.
    EXPECT_EQ(b.texts().value(0), name + QStringLiteral("|收|"));
    // Variable names match without regard to case.
    EXPECT_TRUE(b.report.hasVariable(QStringLiteral("remark")));
    EXPECT_FALSE(b.report.hasVariable(QStringLiteral("ContactName")));
}

TEST(KzReportEngine, BandsFillPagesAndRepeatTheirHeaders)
{
    struct Case
    {
        const char *name;
        int lines;
        // Zero leaves the number of rows to the page height. With 10, the 45 lines need five
        // pages, the last holding five rows, where the height alone would give two.
        int rowsPerPage;
        int pages;
    };
    // A4 with 10 mm margins: 277 mm; the title takes 46 and the captions 8, so
    // 31 lines of 7 mm fit on the first page and 38 on the others.
    const QList<Case> cases = {
        {"no lines", 0, 0, 1},  {"one page", 31, 0, 1},       {"one line over", 32, 0, 2},
        {"45 lines", 45, 0, 2}, {"two full pages", 69, 0, 2}, {"ten per page", 45, 10, 5},
    };
    // The line counts sit on the page limits: 31 fill the first page, 32 push one row onto a
    // second, and 69 = 31 + 38 fill two. With no lines there is still one page with its title and
    // captions.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransferFixture f(c.lines);
        KzReport report;
        f.attach(report);
        report.LoadFromStream(kzDefaultReportTemplate());
        KzReportTemplate t = report.reportTemplate();
        // Counts on the third band of the installed template being the one that prints the lines.
        t.bands[2].rowsPerPage = c.rowsPerPage;
        report.setReportTemplate(t);
        report.PrepareReport();
        const KzReportDocument &doc = report.prepared();
        ASSERT_EQ(doc.pageCount(), c.pages);
        QStringList order;
        for (int p = 0; p < doc.pageCount(); ++p) {
            int captions = 0, titles = 0;
            for (const KzReportItem &item : doc.pages[p]) {
                captions += item.text == QStringLiteral("商品名称");
                titles += item.text == QStringLiteral("调拨单");
                // The captions 商品名称 and 商品编号 begin like the product names, so they are left out to
                // keep only the rows.
                if (item.text.trimmed().startsWith(QStringLiteral("商品"))
                    && item.text.trimmed() != QStringLiteral("商品名称")
                    && item.text.trimmed() != QStringLiteral("商品编号"))
                    order << item.text.trimmed();
                // 287 is the paper's 297 mm less the 10 mm margin; the small allowance is for
                // rounding in the summed heights.
                EXPECT_LE(item.rect.bottom(), 287.0 + 1e-6) << "inside the bottom margin";
            }
            EXPECT_EQ(captions, 1) << "page " << p;
            EXPECT_EQ(titles, p == 0 ? 1 : 0) << "page " << p;
        }
        ASSERT_EQ(order.size(), c.lines);
        // With the count checked above, matching numbers show that no row is lost, repeated or
        // moved at a page break.
        for (int i = 0; i < c.lines; ++i)
            EXPECT_EQ(order[i], QStringLiteral("商品%1号").arg(i + 1));
    }
}

TEST(KzReportEngine, TheSummaryAndFootersKeepTheirPlaces)
{
    // 31 lines fill one page exactly when there is no footer, so the room the footer takes forces
    // a second page.
    TransferFixture f(31);
    KzReport report;
    f.attach(report);
    report.LoadFromStream(kzDefaultReportTemplate());
    KzReportTemplate t = report.reportTemplate();
    KzReportBand footer;
    footer.kind = KzBandKind::PageFooter;
    footer.height = 10;
    // The first page must already show the total of 2, which is known only once the layout has
    // reached the last page.
    footer.objects = {textObject(QStringLiteral("第[PAGE#]页，共[TOTALPAGES#]页"))};
    KzReportBand summary;
    summary.kind = KzBandKind::Summary;
    summary.height = 12;
    // In a summary LINE# stands at the last row printed, so it gives the row count, 31.
    summary.objects = {textObject(QStringLiteral("合计行数：[LINE#]"))};
    t.bands << footer << summary;
    report.setReportTemplate(t);
    report.PrepareReport();
    const KzReportDocument &doc = report.prepared();
    // The footer takes 10 mm: 29 lines on the first page, two on the second.
    ASSERT_EQ(doc.pageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        // The footer is the last item of its page, after the summary, although the summary may end
        // well above it.
        const KzReportItem &last = doc.pages[p].last();
        if (p == 0) {
            EXPECT_EQ(last.text, QStringLiteral("第1页，共2页"));
        } else {
            EXPECT_EQ(last.text, QStringLiteral("第2页，共2页"));
            EXPECT_EQ(doc.pages[p][doc.pages[p].size() - 2].text, QStringLiteral("合计行数：31"));
        }
        // 287 mm less the footer's height of 10: the footer stays at the bottom margin even on the
        // nearly empty second page.
        EXPECT_DOUBLE_EQ(last.rect.top(), 277.0);
    }
}

// A printed PDF carries the characters the reader sees, also those whose
// glyph the CJK fonts share with a radical (户 ⼾, 人 ⼈, 日 ⽇, 金 ⾦, 大 ⼤,
// 角 ⻆): a search for 客户 finds the customer line. Written as a file and
// printed to a PDF printer alike.
TEST(KzReportEngine, APrintedPdfCarriesTheCharactersShown)
{
    const QString line = QStringLiteral("客户名称 人民币 日期 金额 大写 角");
    OneBand b({textObject(line)});
    b.report.PrepareReport();
    QTemporaryDir dir;
    const QString written = dir.filePath(QStringLiteral("written.pdf"));
    kzWriteReportPdf(b.report.prepared(), written, QStringLiteral("客户"));
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // Printing to PDF needs no printer device, so the test runs on a machine without one.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    kzPrintReport(b.report.prepared(), printer);
    keepArtifact(written, QStringLiteral("report-text-written.pdf"));
    keepArtifact(printed, QStringLiteral("report-text-printed.pdf"));
    for (const QString &file : {written, printed}) {
        const QString text = pdfText(file);
        EXPECT_TRUE(text.contains(QStringLiteral("客户"))) << text.toStdString();
        // Compares characters, not shapes: a radical that looks like 户 would fail here.
        EXPECT_TRUE(text.contains(line)) << text.toStdString();
    }
}
