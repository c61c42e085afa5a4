// The envelope print module on the installed template: PDFs read back, the
// text for a missing contact, three labels a page, the sender's company as
// values, a template without Remark, and the refusals.
#include <QDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/report/KzReport.h"
#include "client/report/KzReportModal.h"
#include "client/report/PrintView.h"
#include "client/report/Report_Envelope.h"
#include "client/report/tests/ReportTestSupport.h"
#include "client/report/tests/ReportWorkstation.h"
#include "client/testsupport/PdfText.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/engine/KzDefaultReport.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// Report_ID of the installed envelope template. Tests that need another layout insert their own
// Report row and pass that id instead.
const QString kEnvelope = QStringLiteral("6A1D3E52-8F0B-4C47-9D2E-1B7C5A0F3E16");

// The customer search's columns with `count` rows; the second has no contact.
void customers(KzDataSet &rows, int count)
{
    // The query is run for its columns only: the user and module ids are fresh GUIDs, and the
    // record count of 4 checked after asking for 4 rows shows that it brings none of its own. Each
    // test builds its Workstation before calling this.
    rows.setData(DM_DataAccessForm->GetData(
        QStringLiteral("SearchCenterDM_SearchResult"), {}, {},
        QStringLiteral("&User_ID,&Right_Module_ID,&CustomerWhere,&ActiveWhere,&ForecastWhere,&OrderWhere,"
                       "&ContractWhere"),
        {kzQuotedLiteral(NewGUIDText()), kzQuotedLiteral(NewGUIDText()), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant()}));
    // Numbering starts at 1, so row 2 reads C2, 收件公司2, 300002 and has a null contact. Counts above
    // 9 would make the postcode longer than six digits.
    for (int i = 1; i <= count; ++i)
        rows.AppendUnlogged(
            {{QStringLiteral("Cust_ID"), QStringLiteral("C%1").arg(i)},
             {QStringLiteral("Cust_Name"), QStringLiteral("收件公司%1").arg(i)},
             {QStringLiteral("Cust_PostCode"), QStringLiteral("30000%1").arg(i)},
             {QStringLiteral("Cust_Address"), QStringLiteral("南京路%1号").arg(i)},
             {QStringLiteral("Contact_Name"), i == 2 ? QVariant() : QStringLiteral("联系人%1").arg(i)}});
    rows.First();
}

void selfInfo(KzDataSet &rows, const QString &name)
{
    rows.CreateDataSet({{QStringLiteral("SelfInfo_Name"), KzFieldType::String, 200},
                        {QStringLiteral("SelfInfo_Address"), KzFieldType::String, 200},
                        {QStringLiteral("SelfInfo_PostCode"), KzFieldType::String, 50}});
    // The square brackets in the address look like a template variable such as [Remark]. The first
    // test expects them on paper unchanged, which fails if values are expanded a second time.
    rows.AppendUnlogged({{QStringLiteral("SelfInfo_Name"), name},
                         {QStringLiteral("SelfInfo_Address"), QStringLiteral("天津市[南开区]")},
                         {QStringLiteral("SelfInfo_PostCode"), QStringLiteral("300071")}});
}

// Each TEST_P here runs once per database kind, Jet and ADO, as listed in the instantiation at the
// end.
class Report_Envelope : public ::testing::TestWithParam<TKzDBType>
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no Workstation is built when
        // the PostgreSQL server is absent.
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster";
    }
    // Prints to a temporary PDF, reads its text back and returns one string per page. `name` is
    // only the file name of the kept artifact and does not reach the page.
    QStringList print(const KzDataSet &rows, const KzDataSet &self, const QString &reportId, const QString &name)
    {
        // The directory is deleted when the method returns, so both keeping the artifact and
        // reading the text have to happen before that.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("envelopes.pdf"));
        TReport_EnvelopeForm::Print(rows, self, reportId, kzUiText(QStringLiteral("EnvelopePrintForm_Former")),
                                    QStringLiteral("张经理"), file);
        keepArtifact(file, name);
        // Pages are separated by form feeds. If one also follows the last page, two pages split
        // into three pieces, and the blank last piece is dropped so that size() is the page count.
        // A blank page in the middle still counts.
        QStringList pages = pdfText(file).split(u'\f');
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
};

} // namespace

TEST_P(Report_Envelope, FourRowsGiveTwoPagesWithTheFormerTextAndTheSenderAsValues)
{
    Workstation w(GetParam());
    KzDataSet rows, self;
    customers(rows, 4);
    // Both kinds of quote would end a string literal if the name were pasted into an expression,
    // so finding them in the PDF shows that it is passed as a value.
    selfInfo(self, QStringLiteral("O'Neil's \"科正\" 公司"));
    const QStringList pages = print(rows, self, kEnvelope, QStringLiteral("envelopes-4.pdf"));
    // Four rows at three labels a page make 3 + 1, hence two pages, with 收件公司4 alone on the
    // second.
    ASSERT_EQ(pages.size(), 2);
    const QString first = pages.first();
    for (const QString &text : {QStringLiteral("300001"), QStringLiteral("南京路1号"), QStringLiteral("收件公司1"),
                                QStringLiteral("联系人1"), QStringLiteral("收件公司3"), QStringLiteral("O'Neil's"),
                                QStringLiteral("\"科正\""), QStringLiteral("天津市[南开区]"), QStringLiteral("张经理")})
        EXPECT_TRUE(first.contains(text)) << text.toStdString() << "\n" << first.toStdString();
    // the row without contact prints the former text, followed by the remark
    EXPECT_TRUE(first.contains(QStringLiteral("负责人 收"))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("收件公司4")));
    EXPECT_TRUE(pages.at(1).contains(QStringLiteral("收件公司4")));
    // the caller's rows are untouched
    ASSERT_TRUE(rows.Locate(QStringLiteral("Cust_ID"), QStringLiteral("C2")));
    // C2 must still have no contact: the substitute text belongs on the paper and must not be
    // written into the caller's dataset.
    EXPECT_TRUE(rows.FieldByName(QStringLiteral("Contact_Name")).AsString().isEmpty());
    EXPECT_EQ(rows.RecordCount(), 4);
}

TEST_P(Report_Envelope, ATemplateWithoutRemarkPrintsAndForeignOrMissingOnesAreRefused)
{
    Workstation w(GetParam());
    QByteArray withoutRemark = kzDefaultReportTemplate(kzDefaultReports().at(5));
    // Guards the fixed index 5: if the list of default reports is reordered, the test stops here
    // instead of editing some other template.
    ASSERT_TRUE(withoutRemark.contains("EnvelopePrint"));
    // The declaration and the use go together, leaving a template that neither knows nor prints
    // the variable. replace() does nothing when its text is not found; the check for 负责人 without 收
    // below would then fail.
    withoutRemark.replace("  <Variable name=\"Remark\"/>\n", "").replace(" [Remark]", "");
    // w.mark() supplies the parameter marks for the database kind in use, so one statement serves
    // both kinds and the template bytes travel as a parameter.
    const QString insert = QStringLiteral("insert into Report (Report_ID, ReportType_ID, ReportType, Report_Name, "
                                          "Report_RowCount, Report_Current) values (%1, '6', '', %2, 0, %3)")
                               .arg(w.mark(1), w.mark(2), w.mark(3));
    w.exec(insert, {QStringLiteral("R-PLAIN"), QStringLiteral("无备注"), withoutRemark});
    // Fixed arithmetic instead of random bytes, so a failure can be repeated: the bytes start 11,
    // 84, 157, 230 and then wrap to 52.
    QByteArray noise(600, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 73 + 11) % 251);
    w.exec(insert, {QStringLiteral("R-NOISE"), QStringLiteral("乱码"), noise});
    KzDataSet rows, self;
    // Two rows fit on one page and include C2, the row that needs the substitute text.
    customers(rows, 2);
    selfInfo(self, QStringLiteral("科正"));
    const QStringList pages = print(rows, self, QStringLiteral("R-PLAIN"), QStringLiteral("envelopes-plain.pdf"));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages.first().contains(QStringLiteral("负责人")));
    EXPECT_FALSE(pages.first().contains(QStringLiteral("负责人 收")));

    struct Case
    {
        QString id, message;
        // True compares only the start of the message, leaving room for details after it; false
        // asks for the exact text.
        bool prefix;
    };
    for (const Case &c :
         {Case{QStringLiteral("NO-SUCH"), kzDefaultUiText(QStringLiteral("Report_RootForm_NoReport")), false},
          Case{QStringLiteral("R-NOISE"), QStringLiteral("报表格式已损坏"), true}}) {
        // A new directory for each case, so the check for a leftover file cannot be influenced by
        // the case before.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("none.pdf"));
        try {
            TReport_EnvelopeForm::Print(rows, self, c.id, QStringLiteral("负责人"), QString(), file);
            // Reached only when Print returns normally. ADD_FAILURE does not throw, so the
            // remaining checks and the next case still run.
            ADD_FAILURE() << "printed " << c.id.toStdString();
        } catch (const KzError &e) {
            if (c.prefix)
                EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
            else
                EXPECT_EQ(e.message(), c.message);
        }
        // A refusal must leave no file behind, not even a partly written one.
        EXPECT_FALSE(QFile::exists(file));
    }
    // rows without the customer key are refused by the field table
    KzDataSet bare;
    bare.CreateDataSet({{QStringLiteral("Cust_Name"), KzFieldType::String, 200}});
    bare.AppendUnlogged({{QStringLiteral("Cust_Name"), QStringLiteral("甲")}});
    QTemporaryDir dir;
    EXPECT_THROW(TReport_EnvelopeForm::Print(bare, self, kEnvelope, QString(), QString(),
                                             dir.filePath(QStringLiteral("bare.pdf"))),
                 KzError);
}

// A preview page of the installed template, as a user sees it.
TEST_P(Report_Envelope, PreviewPicture)
{
    // One picture is enough, so the ADO run returns at once and counts as passed, not as skipped.
    if (GetParam() != TKzDBType::Jet)
        return;
    Workstation w(GetParam());
    KzDataSet rows, self;
    customers(rows, 3);
    selfInfo(self, QStringLiteral("天津科正软件有限公司"));
    int shown = 0;
    // The runner receives the dialog in place of a modal loop that would wait for a user. It
    // sizes, shows and grabs the window, then returns, which lets Print finish.
    kzSetReportModalRunner([&shown](QDialog &dialog) {
        ++shown;
        dialog.resize(900, 1000);
        dialog.show();
        kzGrabWidget(&dialog, QStringLiteral("envelope-preview"));
    });
    // Without a file argument Print opens the preview instead of writing a PDF; `shown` confirms
    // that this happened exactly once.
    TReport_EnvelopeForm::Print(rows, self, kEnvelope, QStringLiteral("负责人"), QStringLiteral("张经理"));
    // The runner holds a reference to the local `shown`, so it must be removed before the test
    // ends.
    kzSetReportModalRunner({});
    EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Report_Envelope, ::testing::Values(TKzDBType::Jet, TKzDBType::ADO), kindName);
