/*
 * Tests report printing from the copies of the caller's datasets to the preview dialog and its
 * spreadsheet export. Padding and cloning are checked directly on fixture data, while the
 * PrintSequence tests run the complete Preview with templates stored in a Jet or PostgreSQL
 * database. The Tprintview tests skip the database: ShownPreview prepares the default template in
 * memory and they operate the dialog it opens. Message boxes and modal dialogs are caught by
 * objects that replace the real ones, so these must be alive while the tested action runs.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientFiles.h"
#include "client/report/KzReportModal.h"
#include "client/report/PrintView.h"
#include "client/report/Report_Root.h"
#include "client/report/tests/ReportModalRunner.h"
#include "client/report/tests/ReportTestSupport.h"
#include "client/report/tests/ReportWorkstation.h"
#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/settings/KzSecretBox.h"
#include "common/settings/KzServerConfig.h"
#include "common/testsupport/TestDatabases.h"
#include "common/types/KzError.h"

namespace {

const QString kInstalledReport = QStringLiteral("3876D0F9-2CF0-4A36-8C06-E310D48C0115");

// Records the message boxes while alive.
struct Messages
{
    // Parallel to `captions`: each box adds one entry to both, so the same index belongs to the
    // same box.
    QStringList texts;
    QStringList captions;
    Messages()
    {
        // The lambda captures `this`, so the object must stay at its address while the presenter
        // is installed.
        KzClientMessages::Presenter p;
        p.show = [this](const QString &text, const QString &caption, KzClientMessages::Kind) {
            texts << text;
            captions << caption;
        };
        KzClientMessages::setPresenter(p);
    }
    // Installs an empty presenter, not the previous one, so two of these objects must not overlap:
    // the end of one would also disconnect the other.
    ~Messages() { KzClientMessages::setPresenter({}); }
};

// A print module of the transfer as its module will be: the two copies
// registered with the engine, aliases as the template was designed with.
class TransferPrint : public TReport_RootForm
{
public:
    // These copies are what the report reads and what Preview pads with blank rows, which is why
    // the caller's own datasets are never handed over.
    KzDataSet RedressalDataSet;
    KzDataSet Redressal_DetailDataSet;
    // Lets the test prove that Preview calls InitVarint exactly once.
    int initVarintCalls = 0;

    TransferPrint()
    {
        ReportFile = GetTempDir() + QStringLiteral("Redressal.frf");
        // The dataset is registered by address, and its first name is the prefix of the alias keys
        // in InitVarint, as in RedressalDataSet.Product_Redressal_NO. If the two spellings differ,
        // the aliases no longer belong to this dataset.
        frReport1->addDataSet(QStringLiteral("RedressalDataSet"), &RedressalDataSet,
                              QStringLiteral("fr_RedressalDataSet"));
        frReport1->addDataSet(QStringLiteral("Redressal_DetailDataSet"), &Redressal_DetailDataSet,
                              QStringLiteral("fr_Redressal_DetailDataSet"));
    }
    // Overrides the hook that Preview calls during a print; the constructor does not call it, so
    // the aliases do not exist before then.
    void InitVarint() override
    {
        ++initVarintCalls;
        KzReportDictionary &d = frReport1->FieldAliases;
        // The dictionary is rebuilt from nothing, so a second call cannot leave stale aliases
        // behind.
        d.clear();
        d.setAlias(QStringLiteral("RedressalDataSet"), QStringLiteral("调拨单主表"));
        d.setAlias(QStringLiteral("Redressal_DetailDataSet"), QStringLiteral("调拨单从表"));
        const QList<QPair<const char *, const char *>> head = {{"Product_Redressal_NO", "编号"},
                                                               {"Product_Redressal_Date", "日期"},
                                                               {"Product_Redressal_From", "调出仓"},
                                                               {"Product_Redressal_To", "调入仓"},
                                                               {"Product_Redressal_User", "业务员"},
                                                               {"Product_Redressal_Maker", "制单人"},
                                                               {"Product_Redressal_ReviewUser", "审核者"},
                                                               {"Product_Redressal_ReviewDate", "审核日期"},
                                                               {"Product_Redressal_ID", ""}};
        // The field names are plain ASCII and can pass through QLatin1String, but the aliases are
        // UTF-8 Chinese and would be garbled by it, hence fromUtf8. The key field is entered with
        // an empty alias.
        for (const auto &[field, alias] : head)
            d.setAlias(QStringLiteral("RedressalDataSet.") + QLatin1String(field), QString::fromUtf8(alias));
        const QList<QPair<const char *, const char *>> lines = {
            {"Product_SerialNO", "商品编号"}, {"Product_Name", "商品名称"}, {"Product_Spec", "规格型号"},
            {"Product_Unit", "单位"},         {"Product_Num", "数量"},      {"Product_Redressal_Detail_ID", ""}};
        for (const auto &[field, alias] : lines)
            d.setAlias(QStringLiteral("Redressal_DetailDataSet.") + QLatin1String(field), QString::fromUtf8(alias));
    }
    // Steps 1-2 of the print: the copies of the caller's datasets.
    void copy(TransferFixture &caller)
    {
        // Has to run before Preview, which prints from the copies. Each call names the key field
        // of its own dataset, and the copy ends up on the same row as the source.
        CloneDataSet(RedressalDataSet, caller.head, QStringLiteral("Product_Redressal_ID"));
        CloneDataSet(Redressal_DetailDataSet, caller.lines, QStringLiteral("Product_Redressal_Detail_ID"));
    }
};

class PrintSequence : public ::testing::TestWithParam<TKzDBType>
{
protected:
    void SetUp() override
    {
        if (GetParam() == TKzDBType::ADO && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster";
    }
};

// A preview of a prepared report, as the print shows it.
struct ShownPreview
{
    // The order of the members matters: they are destroyed in reverse, so the view goes before the
    // report it shows, and the report before the datasets attached to it.
    TransferFixture fixture;
    KzReport report;
    Tprintview view;
    explicit ShownPreview(int lines) : fixture(lines)
    {
        // The data must be attached before PrepareReport, which builds the pages from it, and the
        // pages must be ready before the view is given the report.
        fixture.attach(report);
        report.LoadFromStream(kzDefaultReportTemplate());
        report.PrepareReport();
        TReport_RootForm::InitPrintViewUI(&view);
        view.setReport(&report);
        view.resize(900, 700);
        view.show();
        // Handles the pending show and layout events, so the tests read the state of a settled
        // window.
        QApplication::processEvents();
    }
    // Listed so that the first two depend on there being an earlier page and the last two on a
    // later one; the first of several pages gives false, false, true, true.
    QList<bool> buttons() const
    {
        return {view.SpeedButton8->isEnabled(), view.SpeedButton9->isEnabled(), view.SpeedButton10->isEnabled(),
                view.SpeedButton11->isEnabled()};
    }
};

} // namespace

TEST(Report_RootForm, BlankRowsFillTheLastPage)
{
    struct Case
    {
        int rows;
        int rowCount;
        int expected;
    };
    // The row count is rounded up to a multiple of rowCount: 23 rows at 10 a page become 30, and 7
    // at 5 become 10. Full pages such as 10 or 20 rows gain nothing, a rowCount of zero or less
    // switches padding off, and an empty dataset stays empty.
    const QList<Case> cases = {{3, 10, 10}, {10, 10, 10}, {20, 10, 20}, {23, 10, 30}, {7, 5, 10},
                               {3, 0, 3},   {3, -2, 3},   {0, 10, 0},   {1, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 rows, %2 per page").arg(c.rows).arg(c.rowCount).toStdString());
        TransferFixture f(c.rows);
        TReport_RootForm::DowWithRowCount(f.lines, c.rowCount);
        EXPECT_EQ(f.lines.RecordCount(), c.expected);
        EXPECT_EQ(f.lines.ChangeCount(), 0) << "the blank rows are no pending changes";
        // Padding is appended at the end, so the last row is a blank one whenever any were added.
        f.lines.Last();
        if (c.expected > c.rows) {
            // A blank row holds 0 in its first field and null in all the others, so apart from
            // that field it has nothing to print.
            EXPECT_EQ(f.lines.Fields(0).AsString(), QStringLiteral("0"));
            for (int i = 1; i < f.lines.FieldCount(); ++i)
                EXPECT_TRUE(f.lines.Fields(i).IsNull()) << i;
        }
    }
}

TEST(Report_RootForm, CloneDataSetCopiesEveryRowAndStandsOnTheSourcesRow)
{
    struct Case
    {
        const char *name;
        int lines;
        int current; // 1-based row of the source
        bool pendingEdit;
    };
    // The empty source uses current 0, since there is no row to stand on, and RecNo is expected to
    // report 0 as well.
    const QList<Case> cases = {{"empty", 0, 0, false},
                               {"first row", 5, 1, false},
                               {"a middle row", 5, 3, false},
                               {"the last row", 5, 5, false},
                               {"with a saved-but-pending edit", 4, 2, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TransferFixture caller(c.lines);
        if (c.current > 0)
            caller.lines.setRecNo(c.current);
        // Post stores the new name in the row but leaves it as one pending change. The copy must
        // show the edited name while having a ChangeCount of 0, so the edit is part of its base
        // data.
        if (c.pendingEdit) {
            caller.lines.Edit();
            caller.lines.FieldByName(QStringLiteral("Product_Name")).setAsString(QStringLiteral("改过的名称"));
            caller.lines.Post();
        }
        KzDataSet target;
        TReport_RootForm::CloneDataSet(target, caller.lines, QStringLiteral("Product_Redressal_Detail_ID"));
        EXPECT_EQ(target.FieldDefs(), caller.lines.FieldDefs());
        EXPECT_EQ(target.RecordCount(), c.lines);
        EXPECT_EQ(target.ChangeCount(), 0);
        EXPECT_EQ(caller.lines.RecNo(), c.current) << "the source stays where it was";
        // An empty copy has no current row, so the checks that read fields would have nothing to
        // compare.
        if (c.lines == 0)
            continue;
        EXPECT_EQ(target.RecNo(), c.current);
        EXPECT_EQ(target.FieldByName(QStringLiteral("Product_Redressal_Detail_ID")).AsString(),
                  caller.lines.FieldByName(QStringLiteral("Product_Redressal_Detail_ID")).AsString());
        if (c.pendingEdit) {
            EXPECT_EQ(target.FieldByName(QStringLiteral("Product_Name")).AsString(), QStringLiteral("改过的名称"));
        }
        EXPECT_EQ(caller.lines.ChangeCount(), c.pendingEdit ? 1 : 0) << "the caller's changes stay pending";
    }
}

TEST_P(PrintSequence, TheInstalledTemplatePrintsTheDocumentFilledToItsRowCount)
{
    Workstation w(GetParam());
    // Sets the row count explicitly, so the expected 10 lines do not depend on the value the
    // template was installed with.
    w.exec(QStringLiteral("update Report set Report_RowCount=10 where Report_ID='%1'").arg(kInstalledReport));
    TransferFixture caller(3);
    // The copy takes over the source's position, so this decides which document is printed, the
    // one expected to show DB-0001.
    caller.head.setRecNo(1);
    TransferPrint module;
    module.copy(caller);
    int shown = 0;
    QStringList texts;
    // The preview is inspected inside the runner, while Preview is still waiting for it to return.
    // The findings are collected in locals and compared afterwards.
    ModalRunner runner([&](QDialog &dialog) {
        ++shown;
        auto *view = qobject_cast<Tprintview *>(&dialog);
        // A failed ASSERT inside the lambda leaves only the lambda; the test goes on after
        // Preview, and the text checks below then fail too.
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(view->SpeedButton5->isVisible()) << "no design from a print";
        EXPECT_EQ(view->pageCount(), 1);
        // value(0) gives an empty page when there are none, so a report without pages fails on the
        // missing texts instead of crashing here.
        for (const KzReportItem &item : view->report()->prepared().pages.value(0))
            texts << item.text.trimmed();
        view->resize(1000, 800);
        grabWindow(view, QStringLiteral("print-preview-transfer"));
    });
    module.Preview(kInstalledReport, module.Redressal_DetailDataSet);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(module.initVarintCalls, 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("DB-0001")));
    EXPECT_TRUE(texts.contains(QStringLiteral("商品3号")));
    // The three copied lines are padded to the row count of 10 in the module's own dataset.
    EXPECT_EQ(module.Redressal_DetailDataSet.RecordCount(), 10);
    EXPECT_EQ(caller.lines.RecordCount(), 3) << "the caller's lines are untouched";
}

TEST_P(PrintSequence, AMissingOrUnreadableTemplateShowsAMessageAndNothingElse)
{
    Workstation w(GetParam());
    // Report_Current is left out, so the row exists but has no template. This must give a
    // different message from a report that is not found.
    w.exec(QStringLiteral("insert into Report (Report_ID, ReportType_ID, ReportType, Report_Name, Report_RowCount) "
                          "values ('R-EMPTY', '7', '', '空', 10)"));
    // This template is well-formed XML, but its band is of kind Macro, so the refusal has to come
    // from checking the content and not from the XML parser.
    w.exec(QStringLiteral("insert into Report (Report_ID, ReportType_ID, ReportType, Report_Name, Report_RowCount, "
                          "Report_Current) values ('R-BAD', '7', '', '坏', 10, %1)")
               .arg(w.mark(1)),
           {QByteArray("<KzReport version=\"1\"><Band kind=\"Macro\"/></KzReport>")});
    struct Case
    {
        QString id;
        QString message;
    };
    // The id with quotes would turn the condition into one that is true for every row if it were
    // pasted into the SQL text. Being told that there is no such report shows that it is compared
    // as a plain value. An empty message means that only the start of the text is checked.
    const QList<Case> cases = {
        {QStringLiteral("NO-SUCH-REPORT"), kzDefaultUiText(QStringLiteral("Report_RootForm_NoReport"))},
        {QStringLiteral("x' or '1'='1"), kzDefaultUiText(QStringLiteral("Report_RootForm_NoReport"))},
        {QStringLiteral("R-EMPTY"), kzDefaultUiText(QStringLiteral("Report_RootForm_EmptyReport"))},
        {QStringLiteral("R-BAD"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        TransferFixture caller(3);
        TransferPrint module;
        // New copies for every case, so the count of 3 at the end can be traced to this one
        // refusal.
        module.copy(caller);
        int shown = 0;
        ModalRunner runner([&](QDialog &) { ++shown; });
        try {
            module.Preview(c.id, module.Redressal_DetailDataSet);
            ADD_FAILURE() << "printed";
        } catch (const KzError &e) {
            if (c.message.isEmpty())
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("报表格式已损坏"))) << e.message().toStdString();
            else
                EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(shown, 0);
        // Template problems must be found before the padding starts; otherwise the three lines
        // would already have become 10.
        EXPECT_EQ(module.Redressal_DetailDataSet.RecordCount(), 3) << "nothing padded";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrintSequence, ::testing::Values(TKzDBType::Jet, TKzDBType::ADO), kindName);

TEST(Tprintview, PageButtonsFollowThePage)
{
    {
        // With a single page there is nowhere to go, so all four buttons are off. The inner scope
        // closes this preview before the larger one opens.
        ShownPreview one(3);
        ASSERT_EQ(one.view.pageCount(), 1);
        EXPECT_EQ(one.buttons(), (QList<bool>{false, false, false, false}));
        EXPECT_EQ(one.view.Edit1->text(), QStringLiteral("1"));
    }
    ShownPreview many(120); // 31 + 38 + 38 + 13 lines: four pages
    ASSERT_EQ(many.view.pageCount(), 4);
    struct Step
    {
        const char *name;
        std::function<void(Tprintview &)> act;
        int page;
        QList<bool> enabled;
    };
    // The steps build on each other and cannot be reordered: the page goes 1, 2, 4, 3, 1, and the
    // last step shows that going back from page 1 stays there.
    const QList<Step> steps = {
        {"shown", [](Tprintview &) {}, 1, {false, false, true, true}},
        {"next", [](Tprintview &v) { v.NextPage(); }, 2, {true, true, true, true}},
        {"last", [](Tprintview &v) { v.LastPage(); }, 4, {true, true, false, false}},
        {"previous", [](Tprintview &v) { v.PriorPage(); }, 3, {true, true, true, true}},
        {"first", [](Tprintview &v) { v.FirstPage(); }, 1, {false, false, true, true}},
        {"previous on the first", [](Tprintview &v) { v.PriorPage(); }, 1, {false, false, true, true}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        s.act(many.view);
        EXPECT_EQ(many.view.currentPage(), s.page);
        EXPECT_EQ(many.buttons(), s.enabled);
        EXPECT_EQ(many.view.Edit1->text(), QString::number(s.page));
    }
    grabWindow(&many.view, QStringLiteral("print-preview-pages"));
}

TEST(Tprintview, ThePageBoxGoesToTheTypedPageOrSaysWhyNot)
{
    // The first page holds 31 lines, so 45 lines make 31 + 14, two pages.
    ShownPreview p(45);
    ASSERT_EQ(p.view.pageCount(), 2);
    struct Case
    {
        const char *typed;
        int page;
        QString message;
    };
    // The cases share one view, so `page` depends on those before: "2" moves to page 2, "0" and
    // "-3" leave it there without a message, and " 1 " goes to page 1 despite its spaces.
    // 99999999999 does not fit a 32-bit int and gets the same message as text. "3" is a number but
    // lies beyond the last page, which has a message of its own.
    const QList<Case> cases = {
        {"2", 2, QString()},
        {"0", 2, QString()},
        {"-3", 2, QString()},
        {" 1 ", 1, QString()},
        {"abc", 1, QStringLiteral("请输入正确的页码！")},
        {"", 1, QStringLiteral("请输入正确的页码！")},
        {"1.5", 1, QStringLiteral("请输入正确的页码！")},
        {"99999999999", 1, QStringLiteral("请输入正确的页码！")},
        {"3", 1, QStringLiteral("输入的页码过大，请重新输入！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // A new recorder for each case, so the lists hold only the boxes of this entry.
        Messages m;
        p.view.Edit1->setText(QString::fromUtf8(c.typed));
        p.view.Edit1Enter();
        EXPECT_EQ(p.view.currentPage(), c.page);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(m.texts.isEmpty());
        } else {
            EXPECT_EQ(m.texts, QStringList{c.message});
            EXPECT_EQ(m.captions, QStringList{QStringLiteral("提示信息")});
        }
    }
}

TEST(Tprintview, SavingAndClosingAskOnlyForAModifiedReportWithAHandler)
{
    struct Case
    {
        const char *name;
        bool modified;
        bool handler;
        QMessageBox::StandardButton answer;
        bool asked;
        bool saved;
        bool closed;
    };
    // The first two cases answer Yes on purpose: if the view asked there by mistake, the wrong
    // question would be counted. Only Cancel keeps the window open; No closes it without saving.
    const QList<Case> cases = {
        {"unmodified", false, true, QMessageBox::Yes, false, false, true},
        {"no handler", true, false, QMessageBox::Yes, false, false, true},
        {"yes", true, true, QMessageBox::Yes, true, true, true},
        {"no", true, true, QMessageBox::No, true, false, true},
        {"cancel", true, true, QMessageBox::Cancel, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShownPreview p(3);
        int saves = 0, asks = 0;
        QString question;
        // In the case without a handler FOnSaveReport stays unset. There is then nothing that
        // could save, so the view closes without asking even though the report is modified.
        if (c.handler)
            p.view.FOnSaveReport = [&](KzReport *r) {
                EXPECT_EQ(r, &p.report);
                ++saves;
            };
        // Stands in for the question box: it counts the call, keeps the wording and returns the
        // answer of the case, so nothing waits for a click.
        p.view.askSave = [&](const QString &text, const QString &caption) {
            ++asks;
            question = caption + u'|' + text;
            return c.answer;
        };
        p.report.Modified = c.modified;
        // Cancel is tried both ways, by reject() and by close(). The first leaves the window open,
        // so the second asks again, which makes two questions where the other cases have one.
        const bool esc = c.answer == QMessageBox::Cancel;
        if (esc)
            p.view.reject(); // Esc asks as well
        p.view.close();
        EXPECT_EQ(asks, c.asked ? (esc ? 2 : 1) : 0);
        if (c.asked) {
            EXPECT_EQ(question, QStringLiteral("询问|报表已被修改，是否保存？"));
        }
        EXPECT_EQ(saves > 0, c.saved);
        EXPECT_EQ(!p.view.isVisible(), c.closed);
    }
    // The save button saves a modified report once and clears the mark.
    ShownPreview p(3);
    int saves = 0;
    p.view.FOnSaveReport = [&](KzReport *) { ++saves; };
    // The report has not been modified yet, so this click must not reach the handler.
    p.view.SpeedButton3Click();
    EXPECT_EQ(saves, 0);
    p.report.Modified = true;
    // The first of these two clicks saves and clears Modified; the second finds it cleared, so the
    // total stays at 1.
    p.view.SpeedButton3Click();
    p.view.SpeedButton3Click();
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(p.report.Modified);
}

TEST(Tprintview, ExportWritesOneRowPerPrintedLine)
{
    ShownPreview p(3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("调拨单.xlsx"));
    p.view.exportTo(file);
    keepArtifact(file, QStringLiteral("print-export.xlsx"));
    QProcess unzip;
    // An xlsx file is a zip archive that keeps its cell texts in sharedStrings.xml. unzip -p
    // writes that entry to standard output, so the program has to be installed where the tests
    // run.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")});
    unzip.waitForFinished(30000);
    const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
    for (const char *text : {"调拨单", "单据编号：", "DB-0001", "商品名称", "商品1号", "商品3号"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text))) << text;
    // The same process object can be started again because the first run has finished and its
    // output has been read.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished(30000);
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // title, four head lines, captions, three lines
    EXPECT_EQ(sheet.count(QStringLiteral("<row ")), 9);
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).join(u',').contains(QStringLiteral(".XXXX")));
}

TEST(Tprintview, TheZoomMenuOffersTenScalesAndOpensAtOneHundredPercent)
{
    // Two pages are needed for the facing view at the end to have something on both sides.
    ShownPreview p(45);
    QStringList texts;
    for (QAction *item : p.view.ZoomItems)
        texts << item->text();
    // The order matters as well as the texts, because the checks below pick items by index: 2 is
    // 100% and 4 is 50%.
    EXPECT_EQ(texts, (QStringList{"200%", "150%", "100%", "75%", "50%", "25%", "10%", "页宽", "全页", "双页"}));
    EXPECT_TRUE(p.view.ZoomItems[2]->isChecked());
    EXPECT_DOUBLE_EQ(p.view.frPreview1->zoomFactor(), 1.0);
    // trigger() acts like a choice from the menu, so the scale and the check mark both have to
    // change.
    p.view.ZoomItems[4]->trigger();
    EXPECT_DOUBLE_EQ(p.view.frPreview1->zoomFactor(), 0.5);
    EXPECT_FALSE(p.view.ZoomItems[2]->isChecked()) << "one item checked at a time";
    p.view.N1->trigger();
    EXPECT_EQ(p.view.frPreview1->zoomMode(), QPrintPreviewWidget::FitToWidth);
    p.view.N2->trigger();
    EXPECT_EQ(p.view.frPreview1->zoomMode(), QPrintPreviewWidget::FitInView);
    EXPECT_EQ(p.view.frPreview1->viewMode(), QPrintPreviewWidget::SinglePageView);
    p.view.N3->trigger();
    EXPECT_EQ(p.view.frPreview1->viewMode(), QPrintPreviewWidget::FacingPagesView);
    grabWindow(&p.view, QStringLiteral("print-preview-two-pages"));
}
