/*
 * Exports and prints the fixture's grid, then reads the results back with outside tools and
 * compares them with the grid's model. For .xlsx files, unzip extracts the XML parts and readSheet
 * turns the sheet into a map from cell reference to cell, which the tests query through ref(row,
 * col). For printing, pdftotext turns the PDF into text that is split into pages. The unzip and
 * pdftotext programs must therefore be installed where these tests run. Other tests cover the file
 * name rule, the suggested save path, failed writes and a screen grab.
 */
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "client/widgets/KzGridExport.h"
#include "client/widgets/KzGridPrint.h"
#include "client/widgets/tests/GridTestSupport.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"

namespace {

// One cell as stored in the sheet, with the type attribute, the value after shared strings are
// resolved, and the style index, where 0 is the default style.
struct Cell
{
    QString type; // "n" number, "s"/"inlineStr"/"str" text, "b" Boolean
    QString value;
    int style = 0;
};

// Prints one archive entry to standard output and returns it. An entry that does not exist gives
// empty bytes, so a workbook without shared strings simply yields an empty list in readSheet.
QByteArray unzipEntry(const QString &file, const QString &entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput();
}

// The first sheet of an .xlsx file as cell reference -> cell, shared and
// inline strings resolved.
QHash<QString, Cell> readSheet(const QString &file)
{
    // Cells refer to shared strings by position, so the list must keep file order. This relies on
    // one text element per string; several runs in one string would shift the later indexes.
    QStringList shared;
    QXmlStreamReader ss(unzipEntry(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!ss.atEnd())
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == QLatin1String("t"))
            shared << ss.readElementText();
    QHash<QString, Cell> cells;
    QXmlStreamReader x(unzipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    Cell cell;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            cell = Cell{x.attributes().value(QLatin1String("t")).toString(), QString(),
                        x.attributes().value(QLatin1String("s")).toInt()};
            // In the sheet format a cell without a type attribute is a number.
            if (cell.type.isEmpty())
                cell.type = QStringLiteral("n");
        } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
            // Numbers and shared string indexes are in "v", inline strings in "t".
            cell.value = x.readElementText();
            if (cell.type == QLatin1String("s"))
                cell.value = shared.value(cell.value.toInt());
            // Inserted only once a value was read, so a cell that is empty or merely styled is
            // missing from the map. The contains() checks in the tests depend on this.
            cells.insert(ref, cell);
        }
    }
    return cells;
}

// Both arguments count from zero: ref(0, 0) is "A1" and ref(7, 2) is "C8". Only single-letter
// columns work, so col must stay below 26.
QString ref(int row, int col)
{
    return QString(QChar(u'A' + col)) + QString::number(row + 1);
}

// Spreadsheets store a date as a day number. Counting from 1899-12-30 agrees with Excel from March
// 1900 on, since Excel also counts a 29 February 1900 that never existed; 2011-01-02 becomes
// 40545.
double excelSerial(const QDate &d)
{
    return double(QDate(1899, 12, 30).daysTo(d));
}

} // namespace

// The extension is added unless the name already ends in it, in upper or lower case; ".xls" does
// not count and gets a second extension.
TEST(KzGridExport, FileNameRule)
{
    EXPECT_EQ(kzExportFileName("/tmp/客户"), QStringLiteral("/tmp/客户.xlsx"));
    EXPECT_EQ(kzExportFileName("/tmp/a.XLSX"), QStringLiteral("/tmp/a.XLSX"));
    EXPECT_EQ(kzExportFileName("/tmp/a.xls"), QStringLiteral("/tmp/a.xls.xlsx"));
}

// The file holds what the grid shows, in its order with every group
// expanded: captions, group rows, data cells typed as numbers, dates and
// texts, group footers and the footer.
TEST(KzGridExport, ReadBackCellByCellAgainstTheView)
{
    QTemporaryDir dir;
    GridFixture f;
    f.grid->setGroupColumns({"Column_Cust_Type"});
    f.grid->setSorting({{"Column_Cust_Money", true}});
    f.grid->setGroupSummary("Column_Cust_Money", KzSummaryKind::Sum);
    f.grid->setFooterSummary("Column_Cust_Name", KzSummaryKind::Count);
    f.grid->setFooterSummary("Column_Cust_Money", KzSummaryKind::Sum);
    f.grid->setColumnVisible("Column_Cust_Rate", false);
    // Naming only the money column puts it first and leaves the others behind it, so columns[0]
    // and sheet column A are money in the checks below.
    f.grid->setColumnOrder({"Column_Cust_Money"});
    f.grid->FullCollapse(); // the export expands every group all the same
    const QString file = artifactPath(dir.path(), "grid-export.xlsx");
    QFile::remove(file);
    kzExportGridToXlsx(*f.grid, file);
    const QHash<QString, Cell> cells = readSheet(file);

    KzGridModel &m = *f.grid->model();
    // Model indexes of the visible columns in view order; position k in this list is also the
    // sheet column.
    QList<int> columns;
    for (const QString &name : f.grid->columnOrder())
        if (f.grid->columnVisible(name))
            columns << m.columnByName(name);
    ASSERT_EQ(columns.size(), 7);
    for (int k = 0; k < columns.size(); ++k)
        EXPECT_EQ(cells.value(ref(0, k)).value, m.column(columns[k]).caption);

    const std::vector<KzGridRow> rows = m.expandedRows();
    // Three group rows, six data rows and three group footers.
    ASSERT_EQ(rows.size(), size_t(3 + 6 + 3));
    const KzDataSet &ds = *m.dataSet();
    int checked = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Sheet row 0 holds the captions, so grid row i is found one lower.
        const int row = int(i) + 1;
        SCOPED_TRACE(row);
        if (rows[i].kind == KzGridRowKind::Group) {
            EXPECT_EQ(cells.value(ref(row, 0)).value.trimmed(), m.groupText(rows[i].index));
            EXPECT_FALSE(cells.contains(ref(row, 1)));
            continue;
        }
        if (rows[i].kind == KzGridRowKind::GroupFooter) {
            // The index of a group or group footer row counts groups, while that of a data row is
            // a row of the data set.
            const KzGridGroup &g = m.groups()[size_t(rows[i].index)];
            const QVariant sum = m.summaryValue(columns[0], KzSummaryKind::Sum, g.first, g.last);
            EXPECT_DOUBLE_EQ(cells.value(ref(row, 0)).value.toDouble(), sum.value<KzMoney>().toDouble());
            continue;
        }
        for (int k = 0; k < columns.size(); ++k) {
            const KzGridColumn &c = m.column(columns[k]);
            const QVariant v = ds.valueAt(rows[i].index, m.fieldOf(columns[k]));
            const Cell cell = cells.value(ref(row, k));
            ++checked;
            if (kzIsNull(v)) {
                // A null leaves no cell at all, rather than an empty text or a zero.
                EXPECT_FALSE(cells.contains(ref(row, k))) << c.name.toStdString();
            } else if (c.editor == KzGridEditor::Money || c.fieldName == QLatin1String("Cust_Count")) {
                EXPECT_EQ(cell.type, "n");
                EXPECT_DOUBLE_EQ(cell.value.toDouble(),
                                 v.canConvert<KzMoney>() && v.metaType() == QMetaType::fromType<KzMoney>()
                                     ? v.value<KzMoney>().toDouble()
                                     : v.toDouble());
            } else if (c.editor == KzGridEditor::Date) {
                EXPECT_EQ(cell.type, "n");
                EXPECT_DOUBLE_EQ(cell.value.toDouble(), excelSerial(v.toDateTime().date()));
                // Without a style of its own the date would appear as a bare day number.
                EXPECT_GT(cell.style, 0);
            } else if (c.editor == KzGridEditor::Check) {
                // The user's words, never TRUE/FALSE.
                EXPECT_NE(cell.type, "b");
                EXPECT_EQ(cell.value, v.toBool() ? QStringLiteral("是") : QStringLiteral("否"));
            } else {
                EXPECT_EQ(cell.value, m.cellText(rows[i].index, columns[k]));
            }
        }
    }
    // Proves that the loop really compared all 42 data cells and did not pass by skipping them.
    EXPECT_EQ(checked, 6 * 7);
    // With 12 grid rows this is 13, the row right below the last group footer.
    const int footer = int(rows.size()) + 1;
    EXPECT_DOUBLE_EQ(cells.value(ref(footer, 0)).value.toDouble(), 320.6267);
    EXPECT_EQ(cells.value(ref(footer, 1)).value, "5");
    // Money shows in the display format.
    const QString styles = QString::fromUtf8(unzipEntry(file, "xl/styles.xml"));
    // The raw XML is searched, hence the escaped quotes around the currency sign. The part after
    // the semicolon formats negative amounts, so -1234.5 shows as ￥-1,234.50.
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"&quot;￥&quot;#,##0.00;&quot;￥&quot;-#,##0.00\"")))
        << styles.toStdString();
}

// A display hook of one column (a code shown as its name) must not turn the
// other columns into texts: per column, the cell type a spreadsheet sorts and
// sums by. A text that looks like a formula stays a text.
TEST(KzGridExport, CellTypesPerColumnWithADisplayHook)
{
    QTemporaryDir dir;
    GridFixture f(false);
    KzDataPacket p = customerPacket();
    // A copy of the first customer with only code and name replaced, so the other expected values
    // below are those of that customer.
    KzRow formula = p.rows.first();
    formula[0] = QStringLiteral("C7");
    formula[1] = QStringLiteral("=SUM(A1:A9)");
    p.rows.append(formula);
    f.dataSet.setData(p);
    f.grid->OnGetDisplayText() = [](int, const KzGridColumn &column, QString &text) {
        if (column.fieldName == QLatin1String("Cust_Type") && !text.isEmpty())
            text = QStringLiteral("类型") + text;
    };
    const QString file = artifactPath(dir.path(), "grid-export-hook.xlsx");
    QFile::remove(file);
    // The return value is the number of data rows: the fixture's six plus the one appended.
    EXPECT_EQ(kzExportGridToXlsx(*f.grid, file), 7);
    const QHash<QString, Cell> cells = readSheet(file);
    const QString sheet = QString::fromUtf8(unzipEntry(file, "xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<f>"))) << "a text became a formula";

    // What the appended row must hold in one sheet column: whether it is a text, its raw stored
    // value, and whether it has a style other than the default.
    struct Expect
    {
        int col;
        bool text;
        const char *value; // the row of the formula-like name
        bool styled;
    };
    const Expect table[] = {
        {0, true, "=SUM(A1:A9)", false}, // 客户名称
        {1, true, "类型A批发", false},   // 客户类型, rewritten by the hook
        {2, false, "100.5", true},       // 金额, money in its format
        {3, false, "3", false},          // 数量
        {4, false, "40415", true},       // 登记日期, a date
        {6, false, "15", true},          // 积分, money with ",0"
    };
    // The format has several ways to store a text; the test accepts each of these.
    const QStringList textTypes = {QStringLiteral("s"), QStringLiteral("inlineStr"), QStringLiteral("str")};
    for (const Expect &e : table) {
        SCOPED_TRACE(e.col);
        // Captions are row 0 and the six customers rows 1 to 6, so the appended row is row 7.
        const Cell c = cells.value(ref(7, e.col));
        EXPECT_EQ(textTypes.contains(c.type), e.text) << c.type.toStdString();
        EXPECT_EQ(c.value, QString::fromUtf8(e.value));
        EXPECT_EQ(c.style > 0, e.styled);
    }
    // Every data row of a typed column is a number.
    for (int row = 1; row <= 7; ++row)
        for (int col : {2, 3, 4}) {
            // Null values have no cell and are passed over.
            if (cells.contains(ref(row, col))) {
                EXPECT_EQ(cells.value(ref(row, col)).type, "n") << row << "," << col;
            }
        }
}

// The suggested name is the window title with characters such as "/" and ":" replaced by "_"; a
// slash left in would be taken as a folder. The suggested folder must already exist.
TEST(KzGridExport, SaveDialogStartsWithTheWindowCaption)
{
    GridFixture f;
    EXPECT_EQ(QFileInfo(kzExportStartPath(*f.grid)).fileName(), QStringLiteral("客户管理.xlsx"));
    f.window->setWindowTitle(QStringLiteral("客户/联系人: 列表"));
    EXPECT_EQ(QFileInfo(kzExportStartPath(*f.grid)).fileName(), QStringLiteral("客户_联系人_ 列表.xlsx"));
    EXPECT_TRUE(QFileInfo(QFileInfo(kzExportStartPath(*f.grid)).path()).isDir());
}

// A write that fails leaves no file, half or whole, and says why.
TEST(KzGridExport, FailedWriteLeavesNoFile)
{
    QTemporaryDir dir;
    GridFixture f;
    const QString missingFolder = dir.path() + "/无此目录/客户.xlsx";
    EXPECT_THROW(kzExportGridToXlsx(*f.grid, missingFolder), KzError);
    const QString target = dir.path() + "/a.xlsx";
    QDir().mkpath(target); // a folder in the way of the file
    try {
        kzExportGridToXlsx(*f.grid, target);
        ADD_FAILURE() << "written";
    } catch (const KzError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("导出文件 ") + target)) << e.message().toStdString();
    }
    // Hidden files are counted so that a leftover temporary file is noticed too. The folder a.xlsx
    // is not counted, as the filter takes files only.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// Printing puts every row on pages with the captions on each page.
TEST(KzGridPrint, PrintsToPdfWithCaptionsOnEachPage)
{
    QTemporaryDir dir;
    GridFixture f(false);
    KzDataPacket p = customerPacket();
    const KzRow first = p.rows.first();
    for (int i = 0; i < 120; ++i) {
        KzRow r = first;
        r[0] = QStringLiteral("K%1").arg(i);
        r[1] = QStringLiteral("客户%1号").arg(i);
        // Splits the 120 added rows evenly, 60 to each type.
        r[2] = i % 2 ? QStringLiteral("A批发") : QStringLiteral("B零售");
        p.rows.append(r);
    }
    f.dataSet.setData(p);
    f.grid->setGroupColumns({"Column_Cust_Type"});
    f.grid->setFooterSummary("Column_Cust_Name", KzSummaryKind::Count);
    const QString pdf = artifactPath(dir.path(), "grid-print.pdf");
    QPrinter printer(QPrinter::HighResolution);
    kzSetupGridPrinter(printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const int pages = kzRenderGrid(*f.grid, printer, QStringLiteral("客户管理"));
    // Only a lower bound, because the exact count depends on font metrics; the returned number is
    // compared with the PDF further down.
    EXPECT_GE(pages, 3);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_NEAR(printer.pageLayout().margins(QPageLayout::Millimeter).left(), 12.7, 0.01);

    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    // pdftotext reads the font's shared glyph of 页 as the radical ⻚.
    const QString all = QString::fromUtf8(text.readAllStandardOutput()).replace(QChar(0x2EDA), QChar(0x9875));
    // pdftotext ends each page with a form feed, so the empty piece after the last one is dropped.
    const QStringList pageTexts = all.split(u'\f', Qt::SkipEmptyParts);
    // Has to be fatal, since the loop below indexes pageTexts by page number.
    ASSERT_EQ(pageTexts.size(), pages);
    for (int i = 0; i < pages; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(pageTexts[i].contains(QStringLiteral("客户名称")));
        EXPECT_TRUE(pageTexts[i].contains(QStringLiteral("客户管理")));
        EXPECT_TRUE(pageTexts[i].contains(QStringLiteral("第 %1 页，共 %2 页").arg(i + 1).arg(pages)));
    }
    // Every row, groups expanded though collapsed on screen, the footer at the end.
    for (int i = 0; i < 120; ++i)
        EXPECT_TRUE(all.contains(QStringLiteral("客户%1号").arg(i))) << i;
    // 60 added rows plus the three that customerPacket already has of this type.
    EXPECT_TRUE(all.contains(QStringLiteral("客户类型 : A批发 (63)")));
    // The footer count is 120 added names plus the 5 counted for the plain fixture; the word
    // boundaries keep it from matching inside a longer number.
    EXPECT_TRUE(pageTexts.last().contains(QRegularExpression(QStringLiteral("\\b125\\b"))));
}

// A look at the grid as a user sees it: groups, footer, filter bar, Chinese text.
TEST(KzGrid, GrabToPng)
{
    QTemporaryDir dir;
    GridFixture f;
    f.grid->setGroupColumns({"Column_Cust_Type"});
    f.grid->setFooterSummary("Column_Cust_Name", KzSummaryKind::Count);
    f.grid->setFooterSummary("Column_Cust_Money", KzSummaryKind::Sum);
    f.grid->setGroupSummary("Column_Cust_Money", KzSummaryKind::Sum);
    f.grid->setNewItemRowVisible(true);
    f.grid->setNavigatorVisible(true);
    // A condition is set so that the filter bar has something to show.
    f.grid->setFilterCondition("Column_Cust_Money", KzGridColumnFilter::GreaterEqual, "0");
    f.grid->FullExpand();
    f.window->show();
    const QString png = artifactPath(dir.path(), "grid.png");
    ASSERT_TRUE(f.window->grab().save(png));
    // A rough check that an image was written; its content is not compared.
    EXPECT_GT(QFileInfo(png).size(), 1000);
}
