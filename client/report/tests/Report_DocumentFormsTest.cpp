// The print modules of the order documents on their installed templates:
// PDFs read back, the field dictionaries, the refusals, the designer's empty
// datasets and the editors' print menus.
#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

#include "client/core/KzUiText.h"
#include "client/report/KzDocumentPrint.h"
#include "client/report/KzReportDesigner.h"
#include "client/report/KzReportModal.h"
#include "client/report/KzReportTemplate.h"
#include "client/report/PrintView.h"
#include "client/report/ReportModule.h"
#include "client/report/tests/ReportModalRunner.h"
#include "client/report/tests/ReportTestSupport.h"
#include "client/report/tests/ReportWorkstation.h"
#include "client/widgets/KzPrintMenu.h"
#include "common/engine/KzDefaultReport.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// One document kind with its installed template and what that prints.
struct DocumentCase
{
    // Selects the module and, through kzPrintDocumentKind, the field lists from which the fixture
    // is built.
    KzPrintDocument document;
    const char *suite; // the module's class name, for the trace
    // The Report_ID of the installed template; PrintDocument takes it to choose what to print.
    const char *reportId;
    const char *title;
    const char *numberField;
    const char *dateField;
    const char *partyField;
    // Null for the transfer, which has no amount. Check it before building a string from it or
    // looking up the field.
    const char *amountField;
    // The column headings expected on each page. Their number is also the number of cells in a
    // line, which the blank row check multiplies by.
    QStringList captions;
};

// The list is built once and shared by the tests. Several of them take first() as the sale order,
// so that entry has to stay in front.
const QList<DocumentCase> &documentCases()
{
    static const QList<DocumentCase> cases = {
        {KzPrintDocument::Sale,
         "TReport_SaleForm",
         "6A1D3E52-8F0B-4C47-9D2E-1B7C5A0F3E11",
         "销售单",
         "Sale_Order_SerialNO",
         "Sale_Order_Date",
         "Cust_Name",
         "Sale_Order_Money",
         {"商品编号", "商品名称", "规格型号", "单位", "单价", "数量", "金额"}},
        {KzPrintDocument::Saleback,
         "TReport_SalebackForm",
         "6A1D3E52-8F0B-4C47-9D2E-1B7C5A0F3E12",
         "销售退货单",
         "Saleback_Order_SerialNO",
         "Saleback_Order_Date",
         "Cust_Name",
         "Saleback_Order_Money",
         {"商品编号", "商品名称", "规格型号", "单位", "单价", "数量", "金额"}},
        {KzPrintDocument::Stock,
         "TReport_StockForm",
         "6A1D3E52-8F0B-4C47-9D2E-1B7C5A0F3E13",
         "采购单",
         "Stock_SerialNO",
         "Stock_Date",
         "Provide_Name",
         "Stock_Money",
         {"商品编号", "商品名称", "规格型号", "单位", "单价", "数量", "金额"}},
        {KzPrintDocument::Stockback,
         "TReport_StockbackForm",
         "6A1D3E52-8F0B-4C47-9D2E-1B7C5A0F3E14",
         "采购退货单",
         "Stockback_SerialNO",
         "Stockback_Date",
         "Provide_Name",
         "Stockback_Money",
         {"商品编号", "商品名称", "规格型号", "单位", "单价", "数量", "金额"}},
        {KzPrintDocument::Quote,
         "TReport_QuoteForm",
         "6A1D3E52-8F0B-4C47-9D2E-1B7C5A0F3E15",
         "报价单",
         "Quote_SerialNO",
         "Quote_Date",
         "Quote_Customer",
         "Quote_Money",
         {"商品编号", "商品名称", "规格型号", "单位", "供货价格", "数量", "总额"}},
        {KzPrintDocument::Redressal,
         "TReport_RedressalForm",
         "3876D0F9-2CF0-4A36-8C06-E310D48C0115",
         "调拨单",
         "Product_Redressal_NO",
         "Product_Redressal_Date",
         "Product_Redressal_From",
         nullptr,
         {"商品编号", "商品名称", "规格型号", "单位", "数量"}},
    };
    return cases;
}

// Derives a field's type from its name, so the fixture needs no type table. Sale_Order_PayMoney
// becomes Currency, Quote_SendDate DateTime and Sale_Order_Review Boolean, while
// Sale_Order_ReviewUserName matches no suffix and stays String. A new numeric field with another
// ending needs a condition here, or it is filled as text.
KzFieldType typeOf(const QString &field)
{
    if (field.endsWith(QLatin1String("Date")))
        return KzFieldType::DateTime;
    if (field.endsWith(QLatin1String("Money")) || field == QLatin1String("Product_Price")
        || field == QLatin1String("Product_Num") || field == QLatin1String("Product_Total"))
        return KzFieldType::Currency;
    if (field.endsWith(QLatin1String("Review")))
        return KzFieldType::Boolean;
    return KzFieldType::String;
}

// Takes the amount in units of one ten-thousandth: 600000 is 60.00 and 1000000 is 100.00.
QVariant money(qint64 units)
{
    return QVariant::fromValue(KzMoney::fromUnits(units));
}

// A document as its editor holds it: a head list of two documents standing
// on the first, and `lineCount` lines in the order SP0001.. .
struct DocumentFixture
{
    KzDataSet head;
    KzDataSet lines;
    static constexpr qint64 kAmount = 123456700; // 12,345.67

    DocumentFixture(const DocumentCase &c, int lineCount)
    {
        const KzPrintDocumentKind &kind = kzPrintDocumentKind(c.document);
        KzDataPacket h;
        // The key and the currency are put in by hand, and the loop below skips names already
        // present. A field that the kind lists too therefore gets one column, not two.
        QStringList headFields = {QLatin1String(kind.headKey), QStringLiteral("CurrencyFormat")};
        for (const KzPrintField &f : kind.headFields)
            if (!headFields.contains(QLatin1String(f.field)))
                headFields << QLatin1String(f.field);
        // Only strings have a length, 100 here; the other types pass 0.
        for (const QString &f : headFields)
            h.fields.append({f, typeOf(f), typeOf(f) == KzFieldType::String ? 100 : 0});
        // Writes H1 with NO-0001 dated 2026-03-01 and H2 with NO-0002 dated 2026-03-02. The second
        // document is there to show up if a print takes the wrong row.
        for (int doc = 1; doc <= 2; ++doc) {
            KzRow row;
            for (const QString &f : headFields) {
                const KzFieldType t = typeOf(f);
                // The named fields are tested before the types. Key, number, party and currency
                // are all strings by typeOf, so with the type tests first they would end up with
                // the general filler text and the tests could not tell them apart.
                if (f == QLatin1String(kind.headKey))
                    row << QStringLiteral("H%1").arg(doc);
                else if (f == QLatin1String(c.numberField))
                    row << QStringLiteral("NO-%1").arg(doc, 4, 10, QChar(u'0'));
                else if (f == QLatin1String(c.partyField))
                    row << QStringLiteral("华东贸易公司");
                else if (f == QLatin1String("CurrencyFormat"))
                    row << QStringLiteral("USD");
                else if (t == KzFieldType::DateTime)
                    row << QDateTime(QDate(2026, 3, doc), QTime(0, 0));
                else if (t == KzFieldType::Currency)
                    row << money(kAmount);
                else if (t == KzFieldType::Boolean)
                    row << true;
                else
                    row << QStringLiteral("张三");
            }
            h.rows.append(row);
        }
        head.setData(h);
        KzDataPacket l;
        // Each line carries the head's key besides its own, as a detail table does. Both are
        // placed first and skipped in the loop if the kind names them again.
        QStringList lineFields = {QLatin1String(kind.lineKey), QLatin1String(kind.headKey)};
        for (const KzPrintField &f : kind.lineFields)
            if (!lineFields.contains(QLatin1String(f.field)))
                lineFields << QLatin1String(f.field);
        for (const QString &f : lineFields)
            l.fields.append({f, typeOf(f), typeOf(f) == KzFieldType::String ? 100 : 0});
        for (int i = 1; i <= lineCount; ++i) {
            KzRow row;
            for (const QString &f : lineFields) {
                if (f == QLatin1String(kind.lineKey))
                    row << QStringLiteral("D%1").arg(i);
                else if (f == QLatin1String(kind.headKey))
                    row << QStringLiteral("H1");
                else if (f == QLatin1String("Product_SerialNO"))
                    row << QStringLiteral("SP%1").arg(i, 4, 10, QChar(u'0'));
                else if (f == QLatin1String("Product_Name"))
                    row << QStringLiteral("商品%1号").arg(i);
                else if (f == QLatin1String("Product_Spec"))
                    row << QStringLiteral("规格%1").arg(i);
                else if (f == QLatin1String("Product_Unit"))
                    row << QStringLiteral("台");
                else if (f == QLatin1String("Product_Num"))
                    row << qty(i);
                else if (typeOf(f) == KzFieldType::Currency)
                    row << money(1000000);
                else if (typeOf(f) == KzFieldType::Boolean)
                    row << false;
                else
                    row << QVariant();
            }
            l.rows.append(row);
        }
        lines.setData(l);
    }
};

// What the tests look at after a print: the text read back from the PDF, and counts taken from the
// module while it still exists.
struct PrintedDocument
{
    QStringList pages;
    int printedLines = 0;   // the line copy's rows, blank ones included
    int emptyCells = 0;     // texts printed empty (blank rows' cells)
    bool blanksLast = true; // no printed line below an empty cell
};

// Prints the fixture through the module of the case into a PDF and reads it
// back page by page; the lines in descending serial order as a grid sorted
// by that column shows them.
PrintedDocument printToPdf(const DocumentCase &c, DocumentFixture &f, const QString &artifact)
{
    // The module is local to this function, so whatever a test needs from it is copied into the
    // result before returning.
    KzDocumentPrintForm module(c.document);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("document.pdf"));
    // Passing a file name makes this a print to PDF without a preview. The true beside the column
    // asks for descending order, so SP0003 comes before SP0001.
    module.PrintDocument(f.head, f.lines, QLatin1String(c.reportId), {{QStringLiteral("Product_SerialNO"), true}},
                         file);
    // The copy has to be made here, because the temporary directory and the PDF in it are deleted
    // when the function returns.
    keepArtifact(file, artifact);
    PrintedDocument printed;
    // The extracted text has a form feed after each page, so one page splits into its text and an
    // empty rest. That rest is dropped below, otherwise a page count of 1 would read as 2.
    printed.pages = pdfText(file).split(u'\f');
    if (!printed.pages.isEmpty() && printed.pages.last().trimmed().isEmpty())
        printed.pages.removeLast();
    // Counts the module's own copy of the lines after the print, when the padding has been added:
    // three lines with a row count of 10 give 10.
    printed.printedLines = module.LineDataSet.RecordCount();
    // Blank cells leave no trace in the extracted PDF text, so they are counted in the prepared
    // pages, where each item still has its kind, text and position.
    for (const auto &page : module.frReport1->prepared().pages) {
        // Negative means that no empty text has been met on this page. It starts again on each
        // page, since positions are only comparable within one.
        double firstEmpty = -1;
        for (const KzReportItem &item : page) {
            if (item.kind != KzReportObjectKind::Text)
                continue;
            if (item.text.trimmed().isEmpty()) {
                ++printed.emptyCells;
                if (firstEmpty < 0)
                    firstEmpty = item.rect.top();
            } else if (firstEmpty >= 0 && item.rect.top() > firstEmpty) {
                // Reached only by text strictly lower than the first empty one, so a filled cell
                // in the same row does not count. The test covers each text item on the page, not
                // just the line cells.
                printed.blanksLast = false;
            }
        }
    }
    return printed;
}

class Report_DocumentForms : public ::testing::TestWithParam<TKzDBType>
{
protected:
    // Skipping in SetUp keeps the test body from running, so no workstation is created without a
    // cluster. The SQLite kind is not affected.
    void SetUp() override
    {
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster";
    }
};

} // namespace

// Three lines on a template of 10 rows a page: one page, the head and the
// lines, the amount in capital figures, the blank rows as ruled empty cells.
TEST_P(Report_DocumentForms, EachModulePrintsThreeLinesPaddedToItsRowCount)
{
    Workstation w(GetParam());
    // There is no where clause, so all installed templates get the same row count and one expected
    // number serves each document kind.
    w.exec(QStringLiteral("update Report set Report_RowCount=10"));
    for (const DocumentCase &c : documentCases()) {
        SCOPED_TRACE(c.suite);
        DocumentFixture f(c, 3);
        const PrintedDocument p = printToPdf(c, f, QStringLiteral("%1-3-lines.pdf").arg(QLatin1String(c.suite)));
        // An assertion that ends the test, because the next statement takes the first page.
        ASSERT_EQ(p.pages.size(), 1);
        const QString &page = p.pages.first();
        // The party's label is not compared: pdftotext reads 户 of 客户 as the
        // radical ⼾, which no normalisation maps back; its value is.
        for (const QString &text :
             {QString::fromUtf8(c.title), QStringLiteral("单据编号："), QStringLiteral("单据日期："),
              QStringLiteral("华东贸易公司"), QStringLiteral("NO-0001"), QStringLiteral("2026-03-01")})
            EXPECT_TRUE(page.contains(text)) << text.toStdString();
        // The head dataset holds two documents. Printing both, or the second one, would bring this
        // number onto the page.
        EXPECT_FALSE(page.contains(QStringLiteral("NO-0002"))) << "the document the list stands on";
        for (const QString &caption : c.captions)
            EXPECT_TRUE(page.contains(caption)) << caption.toStdString();
        // Compares positions in the page text: descending order puts the highest serial first.
        EXPECT_LT(page.indexOf(QStringLiteral("SP0003")), page.indexOf(QStringLiteral("SP0001")))
            << "the lines as the grid sorts them";
        if (c.amountField) {
            EXPECT_TRUE(page.contains(QStringLiteral("12,345.67")));
            // The expected wording comes from the same conversion function as the application
            // uses, given the amount without the thousands separator.
            EXPECT_TRUE(page.contains(AmountToCapital(QStringLiteral("12345.67")))) << page.toStdString();
        }
        EXPECT_EQ(p.printedLines, 10);
        // Ten rows less three lines leave seven. With seven columns that is at least 49 empty
        // cells, and for the transfer with five columns 35. It is a lower bound, as other texts on
        // the page may be empty too.
        EXPECT_GE(p.emptyCells, 7 * int(c.captions.size())) << "seven blank rows, each cell ruled and empty";
        EXPECT_TRUE(p.blanksLast) << "the blank rows follow the sorted lines";
        // The module sorts and pads a copy. Blank rows in the fixture's own dataset would mean
        // that printing changed what the editor holds.
        EXPECT_EQ(f.lines.RecordCount(), 3) << "the caller's lines are untouched";
    }
}

// The print from an editor shows the modal preview on the document; each
// installed template is grabbed as a user sees it.
TEST_P(Report_DocumentForms, ThePreviewShowsTheDocumentOnEachInstalledTemplate)
{
    Workstation w(GetParam());
    for (const DocumentCase &c : documentCases()) {
        SCOPED_TRACE(c.suite);
        DocumentFixture f(c, 3);
        // Counts the dialogs, so that a print which opens no preview fails at the end instead of
        // passing with its checks never run.
        int shown = 0;
        ModalRunner runner([&](QDialog &dialog) {
            ++shown;
            auto *view = qobject_cast<Tprintview *>(&dialog);
            // A failed assertion leaves only this callback, not the test. It has to come before
            // the first use of the pointer.
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->pageCount(), 1);
            QStringList texts;
            // Reads the texts from the prepared report behind the preview. value(0) yields an
            // empty page when there is none, so the checks below fail without an access out of
            // range.
            for (const KzReportItem &item : view->report()->prepared().pages.value(0))
                texts << item.text.trimmed();
            EXPECT_TRUE(texts.contains(QString::fromUtf8(c.title)));
            EXPECT_TRUE(texts.contains(QStringLiteral("NO-0001")));
            // A fixed size makes the pictures of the different templates comparable.
            view->resize(1000, 800);
            grabWindow(view, QStringLiteral("preview-%1").arg(QLatin1String(c.suite)));
        });
        KzDocumentPrintForm module(c.document);
        // Without a file name the same call opens the preview. The runner is declared before it
        // because the dialog is modal and the call does not return until it is closed. The empty
        // sort list leaves the lines in fixture order.
        module.PrintDocument(f.head, f.lines, QLatin1String(c.reportId), {});
        EXPECT_EQ(shown, 1);
    }
}

// Forty-five lines without blank rows run over two pages; the column
// captions head every page and every line prints once.
TEST_P(Report_DocumentForms, FortyFiveLinesRunOverPagesWithTheCaptionsOnEach)
{
    Workstation w(GetParam());
    for (const DocumentCase &c : documentCases()) {
        SCOPED_TRACE(c.suite);
        DocumentFixture f(c, 45);
        const PrintedDocument p = printToPdf(c, f, QStringLiteral("%1-45-lines.pdf").arg(QLatin1String(c.suite)));
        ASSERT_GE(p.pages.size(), 2);
        // Here the templates keep their installed row counts. A total of exactly 45 shows that no
        // blank rows were added and no line was lost.
        EXPECT_EQ(p.printedLines, 45);
        for (const QString &page : p.pages)
            for (const QString &caption : c.captions)
                EXPECT_TRUE(page.contains(caption)) << caption.toStdString();
        // The pages are joined with a form feed, so text at the end of one page cannot run
        // together with the start of the next and form a false match.
        const QString all = p.pages.join(u'\f');
        // Counting works because the serials have a fixed width. An unpadded SP1 would also be
        // found inside SP10 to SP19.
        for (int i = 1; i <= 45; ++i)
            EXPECT_EQ(all.count(QStringLiteral("SP%1").arg(i, 4, 10, QChar(u'0'))), 1) << i;
        // The lines are sorted descending, so the highest serial belongs on the first page and the
        // lowest on the last.
        EXPECT_TRUE(p.pages.first().contains(QStringLiteral("SP0045")));
        EXPECT_TRUE(p.pages.last().contains(QStringLiteral("SP0001")));
        EXPECT_TRUE(p.pages.first().contains(QString::fromUtf8(c.title)));
    }
}

// A Report_ID naming no row, an empty template and a template that cannot
// be read print nothing and say why.
TEST_P(Report_DocumentForms, AMissingOrEmptyTemplateIsRefusedAndNothingIsWritten)
{
    Workstation w(GetParam());
    // The insert names no Report_Current, the column that holds the template. The row can thus be
    // found, but there is nothing in it to print.
    w.exec(QStringLiteral("insert into Report (Report_ID, ReportType_ID, ReportType, Report_Name, Report_RowCount) "
                          "values ('R-EMPTY', '1', '', '空', 10)"));
    struct Case
    {
        QString id;
        QString message;
    };
    // An ID that names no row and a null ID lead to the same message; an existing row without a
    // template has its own.
    const QList<Case> cases = {
        {QStringLiteral("NO-SUCH-REPORT"), kzDefaultUiText(QStringLiteral("Report_RootForm_NoReport"))},
        {QString(), kzDefaultUiText(QStringLiteral("Report_RootForm_NoReport"))},
        {QStringLiteral("R-EMPTY"), kzDefaultUiText(QStringLiteral("Report_RootForm_EmptyReport"))},
    };
    const DocumentCase &sale = documentCases().first();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        DocumentFixture f(sale, 3);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("none.pdf"));
        KzDocumentPrintForm module(KzPrintDocument::Sale);
        int shown = 0;
        ModalRunner runner([&](QDialog &) { ++shown; });
        // The refusal is an exception, so reaching the statement after the call is the failure.
        // The same module is then used for the preview, which must refuse with the same message
        // after a failed print.
        try {
            module.PrintDocument(f.head, f.lines, c.id, {}, file);
            ADD_FAILURE() << "printed";
        } catch (const KzError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        try {
            module.PrintDocument(f.head, f.lines, c.id, {});
            ADD_FAILURE() << "previewed";
        } catch (const KzError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // Neither attempt may leave a trace: no dialog from the second and no file from the first.
        EXPECT_EQ(shown, 0);
        EXPECT_FALSE(QFile::exists(file));
    }
}

// The currency is a field of the dictionary only with UseMoneyType: a
// template that prints it finds it then, and stops on an unknown name
// otherwise. The transfer has no currency at all.
TEST_P(Report_DocumentForms, TheCurrencyIsOfferedOnlyWithMoneyTypes)
{
    Workstation w(GetParam());
    // The template has one text, a literal label followed by a reference made of the dataset's
    // alias and the field's alias. Found, it prints the fixture's USD after the label.
    const QByteArray currencyTemplate =
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KzReport version=\"1\" type=\"x\">\n"
                          " <Band kind=\"Title\" height=\"10\">\n"
                          "  <Text left=\"0\" top=\"0\" width=\"100\" height=\"8\">币种=[销售主表.\"币种\"]</Text>\n"
                          " </Band>\n</KzReport>\n");
    // The template goes in as a bound value, so its quotes and line breaks need no escaping; only
    // the placeholder differs between the databases.
    w.exec(QStringLiteral("insert into Report (Report_ID, ReportType_ID, ReportType, Report_Name, Report_RowCount, "
                          "Report_Current) values ('R-CUR', '1', '', '币种', 0, %1)")
               .arg(w.mark(1)),
           {currencyTemplate});
    const DocumentCase &sale = documentCases().first();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "with money types" : "without");
        DocumentFixture f(sale, 3);
        // This module is used to inspect the dictionary. A second one further down does the
        // printing, so that PrintDocument is tested from a fresh state.
        KzDocumentPrintForm module(KzPrintDocument::Sale);
        module.UseMoneyType = on;
        module.CloneDataSet(module.HeadDataSet, f.head, QStringLiteral("Sale_Order_ID"));
        module.CloneDataSet(module.LineDataSet, f.lines, QStringLiteral("Sale_Order_Detail_ID"));
        module.InitVarint();
        // Starts as false so that only the lookup can make it true.
        bool found = false;
        const QString alias =
            module.frReport1->FieldAliases.alias(QStringLiteral("Sale_OrderDataSet.CurrencyFormat"), &found);
        EXPECT_TRUE(found);
        // The field is known in both cases. Without money types its alias is empty, which marks it
        // as hidden; found would be false only for a name the dictionary does not have.
        EXPECT_EQ(alias, on ? QStringLiteral("币种") : QString());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("currency.pdf"));
        // Both ways out are checked against the setting: a finished print is right only with money
        // types on, an exception only with them off. The message has to contain the missing
        // field's name, so that a user can find it in the template.
        try {
            KzDocumentPrintForm printing(KzPrintDocument::Sale);
            printing.UseMoneyType = on;
            printing.PrintDocument(f.head, f.lines, QStringLiteral("R-CUR"), {}, file);
            EXPECT_TRUE(on) << "printed a field that is not offered";
            EXPECT_TRUE(pdfText(file).contains(QStringLiteral("币种=USD")));
        } catch (const KzError &e) {
            EXPECT_FALSE(on) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("币种"))) << e.message().toStdString();
        }
    }
    // The setting is switched on here as well, to show that it adds nothing for a transfer.
    // InitVarint runs without any datasets having been copied in.
    KzDocumentPrintForm transfer(KzPrintDocument::Redressal);
    transfer.UseMoneyType = true;
    transfer.InitVarint();
    // Starts as true, the opposite of the check above, so the lookup itself has to report the name
    // as absent.
    bool found = true;
    transfer.frReport1->FieldAliases.alias(QStringLiteral("RedressalDataSet.CurrencyFormat"), &found);
    EXPECT_FALSE(found);
}

// The dictionary names the datasets and the report links by the module's
// texts and hides the keys.
TEST(Report_SaleForm, TheDictionaryNamesDatasetsLinksAndFieldsByTheirTexts)
{
    // No workstation is created: the dictionary comes from the module's texts and the fixture, so
    // this test does not run once per database kind.
    const DocumentCase &sale = documentCases().first();
    DocumentFixture f(sale, 1);
    TReport_SaleForm module;
    module.CloneDataSet(module.HeadDataSet, f.head, QStringLiteral("Sale_Order_ID"));
    module.CloneDataSet(module.LineDataSet, f.lines, QStringLiteral("Sale_Order_Detail_ID"));
    module.InitVarint();
    const KzReportDictionary &d = module.frReport1->FieldAliases;
    struct Case
    {
        const char *name;
        QString alias;
    };
    // The datasets and their report links, whose names begin with fr_, share a text. The last
    // three entries expect an empty alias: keys and the cost are in the dictionary but hidden from
    // the template's author.
    const QList<Case> cases = {
        {"Sale_OrderDataSet", kzUiText(QStringLiteral("ReportForm_SaleMain"))},
        {"Detail_DataSet", kzUiText(QStringLiteral("ReportForm_SaleDetail"))},
        {"fr_Sale_OrderDataSet", kzUiText(QStringLiteral("ReportForm_SaleMain"))},
        {"fr_Detail_DataSet", kzUiText(QStringLiteral("ReportForm_SaleDetail"))},
        {"Sale_OrderDataSet.Sale_Order_SerialNO", kzUiText(QStringLiteral("Sale_Order_SerialNO"))},
        {"Sale_OrderDataSet.Cust_Name", kzUiText(QStringLiteral("CustomerForm_Cust_Name"))},
        {"Detail_DataSet.Product_Price", kzUiText(QStringLiteral("SetSale_OrderForm_Product_Price"))},
        {"Sale_OrderDataSet.Sale_Order_ID", QString()},
        {"Detail_DataSet.Product_Cost", QString()},
        {"Detail_DataSet.Sale_Order_Detail_ID", QString()},
    };
    for (const Case &c : cases) {
        bool found = false;
        EXPECT_EQ(d.alias(QLatin1String(c.name), &found), c.alias) << c.name;
        EXPECT_TRUE(found) << c.name;
    }
    // The comparisons above use the text lookup on both sides and would agree on a wrong text as
    // well. This one fixes a literal.
    EXPECT_EQ(kzUiText(QStringLiteral("ReportForm_SaleMain")), QStringLiteral("销售主表"));
}

// The designer gets the datasets with their fields and no rows, from the
// document modules' own queries.
TEST_P(Report_DocumentForms, TheDesignerGetsTheFieldsAndNoRows)
{
    // Nothing hands the workstation to the print modules. It has to stay alive until the end of
    // the test, so that its data access is up while they run their queries.
    Workstation w(GetParam());
    for (const KzPrintDocument document :
         {KzPrintDocument::Sale, KzPrintDocument::Saleback, KzPrintDocument::Quote, KzPrintDocument::Stock,
          KzPrintDocument::Stockback, KzPrintDocument::Redressal}) {
        const KzPrintDocumentKind &kind = kzPrintDocumentKind(document);
        SCOPED_TRACE(kind.reportType);
        KzDocumentPrintForm module(document);
        int designed = 0;
        // The callback only checks that the dialog is the designer. It saves nothing, which is
        // what the comparison of the template at the end relies on.
        ModalRunner runner([&](QDialog &dialog) {
            ++designed;
            EXPECT_NE(qobject_cast<KzReportDesigner *>(&dialog), nullptr);
        });
        QByteArray body = kzDefaultReportTemplate();
        module.DesignDocument(body);
        EXPECT_EQ(designed, 1);
        EXPECT_TRUE(module.HeadDataSet.Active());
        EXPECT_EQ(module.HeadDataSet.RecordCount(), 0);
        // With no rows to look at, the presence of the key column shows that the query delivered
        // its structure. A negative index would mean that the field is missing.
        EXPECT_GE(module.HeadDataSet.fieldIndex(QLatin1String(kind.headKey)), 0);
        EXPECT_EQ(module.LineDataSet.RecordCount(), 0);
        EXPECT_GE(module.LineDataSet.fieldIndex(QLatin1String(kind.lineKey)), 0);
        // Compared with a freshly made default template, so a change to the passed variable cannot
        // hide in a shared copy.
        EXPECT_EQ(body, kzDefaultReportTemplate()) << "nothing saved, nothing changed";
    }
}

// An editor's print menu lists its type's templates; choosing one prints the
// editor's document through the print face: the stand-in until the report
// module is installed, then a PDF when a scripted run asks for one.
TEST_P(Report_DocumentForms, ThePrintMenuListsTheTemplatesAndPrintsThroughTheFace)
{
    Workstation w(GetParam());
    // A template of another report type. If the menu did not filter by type, it would have two
    // entries.
    w.exec(QStringLiteral("insert into Report (Report_ID, ReportType_ID, ReportType, Report_Name, Report_RowCount, "
                          "Report_Current) values ('R-OTHER', '3', '', '其他', 0, %1)")
               .arg(w.mark(1)),
           {QByteArray("<KzReport version=\"1\"/>")});
    const DocumentCase &sale = documentCases().first();
    DocumentFixture f(sale, 3);
    QMenu menu;
    // The menu gets a function instead of the datasets. It returns pointers into the fixture,
    // which therefore has to outlive the menu.
    kzFillPrintMenu(menu, KzPrintDocument::Sale, [&] { return KzPrintSource{&f.head, &f.lines, nullptr}; });
    ASSERT_EQ(menu.actions().size(), 1) << "only the sale order's templates";
    QAction *item = menu.actions().first();
    EXPECT_EQ(item->text(), QStringLiteral("默认格式"));
    // The action carries the Report_ID; the visible text is only the template's name.
    EXPECT_EQ(item->data().toString(), QLatin1String(sale.reportId));

    KzReportFace::install(nullptr);
    KzReportFace::standIn().calls.clear();
    item->trigger();
    EXPECT_EQ(KzReportFace::standIn().calls,
              QStringList{QStringLiteral("Print %1 %2").arg(int(KzPrintDocument::Sale)).arg(sale.reportId)});

    // From here the same action reaches the real module, without the menu being filled again: the
    // face is looked up when the action is triggered.
    kzRegisterReportModule();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("menu.pdf"));
    // Directs the print to a file; otherwise the trigger would open the modal preview and wait for
    // a user.
    KzReportFace::get().PrintToFile(file);
    item->trigger();
    KzReportFace::get().PrintToFile(QString());
    KzReportFace::install(nullptr);
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("销售单")));
    EXPECT_TRUE(text.contains(QStringLiteral("NO-0001")));
}

// The print module of a case with its dictionary built over the fixture.
struct DictionaryOf
{
    KzDocumentPrintForm module;
    DocumentFixture fixture;

    // One line is enough, because only the names of the fields matter here and not their values.
    // Both datasets are copied under the keys of their kind before the dictionary is built.
    explicit DictionaryOf(const DocumentCase &c) : module(c.document), fixture(c, 1)
    {
        const KzPrintDocumentKind &kind = kzPrintDocumentKind(c.document);
        // Offers the currency too, so a template that prints it is not reported as wrong.
        module.UseMoneyType = true;
        module.CloneDataSet(module.HeadDataSet, fixture.head, QLatin1String(kind.headKey));
        module.CloneDataSet(module.LineDataSet, fixture.lines, QLatin1String(kind.lineKey));
        module.InitVarint();
    }
    const KzReportDictionary &dictionary() const { return module.frReport1->FieldAliases; }
};

// Every installed template reads its fields under the texts the print
// modules' dictionaries give them: each alias it was designed with is the
// dictionary's own, and each field it prints, as dataset alias and field
// alias, is a field the dictionary offers.
TEST(Report_DocumentFormsTemplates, EachInstalledTemplateFindsEveryFieldItPrints)
{
    // Finds references of the form dataset."field". The first group stops at blanks, brackets,
    // operators and quotes, so it holds just the dataset alias even inside a larger expression;
    // the second runs to the closing quote. [销售主表."币种"] gives 销售主表 and 币种.
    static const QRegularExpression reference(QStringLiteral(R"re(([^\s\[\]().,"+*/-]+)\."([^"]+)")re"));
    for (const DocumentCase &c : documentCases()) {
        SCOPED_TRACE(c.suite);
        QByteArray bytes;
        // Looks for the shipped template by Report_ID. With no match the array stays empty, and
        // the assertion below stops the test before it is parsed.
        for (const KzDefaultReport &r : kzDefaultReports())
            if (QLatin1String(r.reportId) == QLatin1String(c.reportId))
                bytes = kzDefaultReportTemplate(r);
        ASSERT_FALSE(bytes.isEmpty());
        const KzReportTemplate shipped = KzReportTemplate::fromXml(bytes);
        DictionaryOf printing(c);
        const KzReportDictionary &d = printing.dictionary();
        // The aliases stored in the template must equal the dictionary's. A text renamed in only
        // one of the two places shows up here under the field's internal name.
        for (const auto &[name, alias] : shipped.aliases) {
            bool found = false;
            EXPECT_EQ(d.alias(name, &found), alias) << name.toStdString();
            EXPECT_TRUE(found) << name.toStdString();
        }
        // Collects what a template may refer to, in the spelling the template uses. Entries
        // without a dot are the datasets themselves, and those with an empty alias are hidden
        // fields; both are left out. Sale_OrderDataSet.CurrencyFormat is stored as 销售主表.币种.
        QSet<QString> offered;
        for (const auto &[name, alias] : d.entries()) {
            const qsizetype dot = name.indexOf(u'.');
            if (dot > 0 && !alias.isEmpty())
                offered.insert(d.alias(name.left(dot)) + QLatin1Char('.') + alias);
        }
        // Guards the loop below, which would pass without checking anything if the expression
        // matched no text at all.
        int printed = 0;
        for (const KzReportBand &band : shipped.bands)
            for (const KzReportObject &object : band.objects)
                for (const QRegularExpressionMatch &m : reference.globalMatch(object.text)) {
                    ++printed;
                    EXPECT_TRUE(offered.contains(m.captured(1) + QLatin1Char('.') + m.captured(2)))
                        << m.captured(0).toStdString();
                }
        EXPECT_GE(printed, 10) << "the head fields and the line fields";
    }
}

// A template written with the texts the dictionaries give the order
// documents' fields (the customer's own order number is 原始票据号, not a
// contract number) finds each of them and prints its value.
TEST_P(Report_DocumentForms, ATemplateInTheDictionaryTextsPrintsEachField)
{
    Workstation w(GetParam());
    struct Field
    {
        // The field's internal name, which is also printed in front of the value to identify it.
        const char *field;
        const char *text;
        const char *value; // null: whatever the fixture holds
    };
    struct Case
    {
        KzPrintDocument document;
        // The aliases of the two datasets, in the form a template refers to them.
        const char *head;
        const char *lines;
        // The expected values are those of a plain reference, without the formatting of the
        // installed templates: 123456700 units appear as 12345.67 with no thousands separator,
        // 1000000 as 100, a date as 2026-03-01 and a true flag as True.
        QList<Field> headFields;
        QList<Field> lineFields;
    };
    // clang-format off
    const QList<Case> cases = {
        {KzPrintDocument::Sale, "销售主表", "销售从表",
         {{"Sale_Order_SerialNO", "单据编号", "NO-0001"}, {"Sale_Order_NO", "原始票据号", "张三"},
          {"Sale_Order_Money", "应收金额", "12345.67"}, {"Sale_Order_PayMoney", "实收金额", "12345.67"},
          {"Sale_Order_ReviewUserName", "审核人员", "张三"}, {"Sale_Order_Review", "审核状态", "True"},
          {"Sale_Order_Phone", "收货人电话", "张三"}, {"Sale_Order_Type", "单据类别", "张三"}},
         {{"Product_Price", "供货价格", "100"}, {"Product_Total", "总额", "100"},
          {"Product_IsStorage", "是否使用库存", nullptr}}},
        {KzPrintDocument::Saleback, "销售退货主表", "销售退货从表",
         {{"Saleback_Order_SerialNO", "单据编号", "NO-0001"}, {"Saleback_Order_PayMoney", "已退金额", "12345.67"},
          {"Saleback_Order_ReviewUserName", "审核人员", "张三"}, {"Saleback_Phone", "联系电话", "张三"}},
         {{"Product_Price", "退货价格", "100"}, {"Product_Num", "退货数量", nullptr},
          {"Product_Total", "退货总额", "100"}}},
        {KzPrintDocument::Stock, "采购主表", "采购从表",
         {{"Stock_SerialNO", "单据编号", "NO-0001"}},
         {{"Product_Price", "采购价格", "100"}, {"Product_Total", "总额", "100"}}},
        {KzPrintDocument::Stockback, "采购退货主表", "采购退货从表",
         {{"Stockback_SerialNO", "单据编号", "NO-0001"}},
         {{"Product_Price", "退货价格", "100"}, {"Product_Num", "退货数量", nullptr},
          {"Product_Total", "退货总额", "100"}}},
        {KzPrintDocument::Quote, "报价主表", "报价从表",
         {{"Quote_SerialNO", "编号", "NO-0001"}, {"Quote_Title", "主题", "张三"},
          {"Quote_Customer", "客户名称", "华东贸易公司"}, {"Quote_Phone", "联系电话", "张三"},
          {"Quote_Money", "金额", "12345.67"}, {"Quote_Odds", "成功几率", "张三"},
          {"Quote_SendDate", "预计发货日期", "2026-03-01"}, {"Quote_Expense", "预计费用", "张三"},
          {"Quote_UserName", "业务员", "张三"}},
         {{"Product_Price", "供货价格", "100"}, {"Product_Total", "总额", "100"}}},
    };
    // clang-format on
    int n = 0;
    for (const Case &c : cases) {
        // Finds the matching entry of the shared list, which supplies the number and party fields
        // the fixture needs. The pointer stays valid because that list is static.
        const DocumentCase *document = nullptr;
        for (const DocumentCase &d : documentCases())
            if (d.document == c.document)
                document = &d;
        ASSERT_NE(document, nullptr);
        SCOPED_TRACE(document->suite);
        // Writes one text object per field, each 6 high and placed 6 below the one before. The
        // text has the form Stock_SerialNO=[采购主表."单据编号"], so the printed item begins with the
        // internal name and can be found again whatever its value.
        const auto texts = [](const char *dataSet, const QList<Field> &fields) {
            QByteArray xml;
            double top = 0;
            for (const Field &f : fields) {
                xml +=
                    QStringLiteral("  <Text left=\"0\" top=\"%1\" width=\"180\" height=\"6\">%2=[%3.\"%4\"]</Text>\n")
                        .arg(top)
                        .arg(QLatin1String(f.field), QString::fromUtf8(dataSet), QString::fromUtf8(f.text))
                        .toUtf8();
                top += 6;
            }
            return xml;
        };
        // Each band is made as high as its texts: the sale's eight head fields need 48 and its
        // three line fields 18. The line band names its dataset by alias and not by internal name,
        // so that lookup is tested too.
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KzReport version=\"1\" type=\"x\">\n"
                               " <Band kind=\"Title\" height=\""
            + QByteArray::number(6 * c.headFields.size()) + "\">\n" + texts(c.head, c.headFields)
            + " </Band>\n <Band kind=\"MasterData\" height=\"" + QByteArray::number(6 * c.lineFields.size())
            + "\" dataSet=\"" + QByteArray(c.lines) + "\">\n" + texts(c.lines, c.lineFields)
            + " </Band>\n</KzReport>\n";
        // The templates of all five kinds go into the same database, so the counter keeps their
        // IDs apart: R-TEXTS-1 to R-TEXTS-5.
        const QString id = QStringLiteral("R-TEXTS-%1").arg(++n);
        // The report type is 1 for each of them, also for those that are not sales. The print
        // below picks its template by Report_ID.
        w.exec(QStringLiteral("insert into Report (Report_ID, ReportType_ID, ReportType, Report_Name, Report_RowCount, "
                              "Report_Current) values ('%1', '1', '', '字段', 0, %2)")
                   .arg(id, w.mark(1)),
               {xml});
        DocumentFixture f(*document, 1);
        KzDocumentPrintForm module(c.document);
        QTemporaryDir dir;
        // A field alias the dictionary does not know stops the print with an exception. It is
        // recorded and the loop goes on, so that one wrong text does not keep the other document
        // kinds from being checked.
        try {
            module.PrintDocument(f.head, f.lines, id, {}, dir.filePath(QStringLiteral("texts.pdf")));
        } catch (const KzError &e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        // Takes the texts from the prepared pages, one string per object. They can then be
        // compared whole: a value of 1000 would not pass for 100, as it would in a search through
        // page text.
        QStringList printed;
        for (const auto &page : module.frReport1->prepared().pages)
            for (const KzReportItem &item : page)
                printed << item.text.trimmed();
        for (const QList<Field> *fields : {&c.headFields, &c.lineFields})
            for (const Field &field : *fields) {
                const QString prefix = QLatin1String(field.field) + QLatin1Char('=');
                // Without an expected value it is enough that a text with this prefix was printed.
                // This is used for the quantity and for the storage flag, which the fixture leaves
                // null.
                if (field.value)
                    EXPECT_TRUE(printed.contains(prefix + QString::fromUtf8(field.value))) << field.field;
                else
                    EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [&](const QString &t) {
                        return t.startsWith(prefix);
                    })) << field.field;
            }
    }
}

// Printed from the editor before OK, a document prints the head the editor
// shows: a new document still being inserted, an existing one with an edit
// not yet posted. The list's other documents do not take its place.
TEST_P(Report_DocumentForms, AnUnsavedHeadPrintsAsTheEditorShowsIt)
{
    Workstation w(GetParam());
    enum class Unsaved { NewDocument, EditedDocument };
    for (const DocumentCase &c : documentCases()) {
        for (const Unsaved unsaved : {Unsaved::NewDocument, Unsaved::EditedDocument}) {
            SCOPED_TRACE(std::string(c.suite) + (unsaved == Unsaved::NewDocument ? " new" : " edited"));
            DocumentFixture f(c, 1);
            const KzPrintDocumentKind &kind = kzPrintDocumentKind(c.document);
            if (unsaved == Unsaved::NewDocument) {
                // Adds a row that is still being inserted, next to the two posted ones. The print
                // has to take this row, although it is not yet part of the stored list.
                f.head.Append();
                // A key that no other row has, so H1 or H2 cannot be taken for this document.
                f.head.FieldByName(QLatin1String(kind.headKey)).setAsString(QStringLiteral("H9"));
                f.head.FieldByName(QLatin1String(c.dateField)).setValue(QDateTime(QDate(2026, 4, 5), QTime(0, 0)));
            } else {
                // Opens H1 for editing. Its date is left alone, which is why the new date is
                // expected only for the new document.
                f.head.First();
                f.head.Edit();
            }
            // Written in both cases and never posted. The values differ from all the fixture's, so
            // each text on the page tells which row it came from.
            f.head.FieldByName(QLatin1String(c.numberField)).setAsString(QStringLiteral("NEW-0009"));
            f.head.FieldByName(QLatin1String(c.partyField)).setAsString(QStringLiteral("西北新公司"));
            if (c.amountField)
                f.head.FieldByName(QLatin1String(c.amountField)).setValue(money(600000)); // 60.00
            // Prints while the head is still in its insert or edit state.
            const PrintedDocument p = printToPdf(
                c, f,
                QStringLiteral("%1-%2.pdf")
                    .arg(QLatin1String(c.suite),
                         unsaved == Unsaved::NewDocument ? QStringLiteral("new") : QStringLiteral("edited")));
            ASSERT_EQ(p.pages.size(), 1);
            const QString &page = p.pages.first();
            QStringList shown = {QStringLiteral("NEW-0009"), QStringLiteral("西北新公司")};
            if (unsaved == Unsaved::NewDocument)
                shown << QStringLiteral("2026-04-05");
            // The amount in capital figures has to follow the unsaved amount as well, not just the
            // figure itself.
            if (c.amountField)
                shown << QStringLiteral("60.00") << AmountToCapital(QStringLiteral("60.00"));
            for (const QString &text : shown)
                EXPECT_TRUE(page.contains(text)) << text.toStdString() << "\n" << page.toStdString();
            // For an edit the first number, the party and the amount are the stored values of the
            // very row being changed; for a new document they belong to the other rows. Neither
            // may appear in either case.
            for (const QString &text : {QStringLiteral("NO-0001"), QStringLiteral("NO-0002"),
                                        QStringLiteral("华东贸易公司"), QStringLiteral("12,345.67")})
                EXPECT_FALSE(page.contains(text)) << text.toStdString();
            // Printing must not post or cancel on the user's behalf; either would bring the
            // dataset back to Browse.
            EXPECT_NE(f.head.State(), KzDataSetState::Browse) << "the editor's row stays unposted";
        }
    }
}

// Runs each TEST_P above once per database kind, with kindName supplying the last part of the
// name, as in Kinds/Report_DocumentForms.ThePreviewShowsTheDocumentOnEachInstalledTemplate/SQLite.
INSTANTIATE_TEST_SUITE_P(Kinds, Report_DocumentForms, ::testing::Values(TKzDBType::Jet, TKzDBType::ADO), kindName);
