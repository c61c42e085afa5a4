/*
 * Drives the report designer as a user would and checks what reaches the template, the caller's
 * stream and the printed page. Tests of the whole round trip call DesignReport on a TransferDesign
 * module; as that call is modal, a ModalRunner set up beforehand acts on the dialog while it runs.
 * The other tests build a KzReportDesigner straight on a report and call its methods or send mouse
 * events to its canvas. Results are read from workTemplate() while the designer lives, and from
 * the stream or file after it has closed.
 */
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "client/report/KzReportDesigner.h"
#include "client/report/KzReportModal.h"
#include "client/report/KzReportPainter.h"
#include "client/report/PrintView.h"
#include "client/report/Report_Root.h"
#include "client/report/tests/ReportModalRunner.h"
#include "client/report/tests/ReportTestSupport.h"
#include "common/types/KzError.h"

namespace {

// A transfer print module on empty datasets of the right fields, as the
// report manager's design call makes it.
class TransferDesign : public TReport_RootForm
{
public:
    // A fixture of no lines: the designer needs the fields, not the rows.
    TransferFixture data{0};
    explicit TransferDesign(const QString &folder)
    {
        // Points saves at the test's own folder; with an empty ReportFile, designerSaved would
        // write to the client's temporary folder.
        ReportFile = folder + QStringLiteral("/Redressal.frf");
        // The base constructor has already made frReport1 at this point.
        data.attach(*frReport1);
    }
    void InitVarint() override
    {
        // The aliases the installed template carries stay; a print module
        // would rebuild them from its UI texts here.
    }
};

// Throws instead of using an ASSERT macro, which can leave only a function returning void.
KzReportDesigner &designerOf(QDialog &dialog)
{
    auto *d = qobject_cast<KzReportDesigner *>(&dialog);
    if (!d)
        throw KzError(QStringLiteral("not a designer"));
    return *d;
}

// The band and index of the text that shows `content`.
QPair<int, int> findText(const KzReportTemplate &t, const QString &content)
{
    // Searches the bands in order and takes the first match, comparing without surrounding spaces.
    for (int b = 0; b < t.bands.size(); ++b)
        for (int i = 0; i < t.bands[b].objects.size(); ++i)
            if (t.bands[b].objects[i].text.trimmed() == content)
                return {b, i};
    // Not an index: check it before using the pair on bands or objects.
    return {-1, -1};
}

QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    // Searches nested entries too, since fields and functions sit below their dataset or category.
    // Without a match the result is null, which tests use to show that an entry is hidden.
    const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

} // namespace

// Runs a table of save and close sequences. Moves to the right count the explicit saves and a move
// down marks the last edit, so the final position tells which of them were kept.
TEST(KzReportDesigner, EachSaveReachesTheCallersStreamAndClosingUnsavedChangesNothing)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        int saves;
        bool editAfterLastSave;
        QMessageBox::StandardButton answer;
    };
    const QList<Case> cases = {
        {"closed without saving", 0, true, QMessageBox::No},
        {"closed without changes", 0, false, QMessageBox::No},
        {"one save", 1, false, QMessageBox::No},
        {"two saves", 2, false, QMessageBox::No},
        {"two saves and an edit dropped", 2, true, QMessageBox::No},
        {"an edit saved on the question", 1, true, QMessageBox::Yes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray stream = kzDefaultReportTemplate();
        // Kept apart because DesignReport writes into stream through the reference.
        const QByteArray given = stream;
        TransferDesign module(dir.path());
        QList<QByteArray> savedStreams;
        int questions = 0;
        ModalRunner runner([&](QDialog &dialog) {
            KzReportDesigner &d = designerOf(dialog);
            const auto [band, object] = findText(d.workTemplate(), QStringLiteral("[调拨单主表.\"编号\"]"));
            ASSERT_GE(band, 0);
            for (int s = 0; s < c.saves; ++s) {
                d.selectObject(band, object);
                // 1 mm per save makes the saved templates differ from one another, which the
                // comparison of two saves at the end relies on.
                d.moveSelected(QPointF(1, 0));
                ASSERT_TRUE(d.save());
                // Read while the designer is still open, so this shows that a save reaches the
                // caller at once and not on closing.
                savedStreams << stream;
            }
            if (c.editAfterLastSave) {
                d.selectObject(band, object);
                d.moveSelected(QPointF(0, 2));
            }
            // Takes the place of the question box, which would wait for a user. The counter shows
            // that it is asked once for unsaved changes and not at all without them.
            d.askSave = [&](const QString &, const QString &) {
                ++questions;
                return c.answer;
            };
            d.close();
            EXPECT_FALSE(d.isVisible());
        });
        module.DesignReport(stream);
        EXPECT_EQ(questions, c.editAfterLastSave ? 1 : 0);
        // The module must not keep a pointer to the caller's stream after the call.
        EXPECT_EQ(module.FReportData, nullptr);
        // Answering Yes on closing is one more save, on top of those made in the loop.
        const int expectedSaves = c.saves + (c.answer == QMessageBox::Yes ? 1 : 0);
        // Nothing was saved in these cases, so there may be no file to read below.
        if (expectedSaves == 0) {
            EXPECT_EQ(stream, given);
            continue;
        }
        // The stream holds the last save, which is the file's content.
        QFile file(module.ReportFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(stream, file.readAll());
        const KzReportTemplate t = KzReportTemplate::fromXml(stream);
        const auto [band, object] = findText(t, QStringLiteral("[调拨单主表.\"编号\"]"));
        // Moving an object does not change its place in the template, so the indexes found in the
        // saved one also fit the given one.
        const QRectF original = KzReportTemplate::fromXml(given).bands[band].objects[object].rect;
        const double dy = c.answer == QMessageBox::Yes ? 2 : 0;
        // Two saves and a dropped edit end at the original plus (2, 0); one save and an edit
        // answered Yes end at the original plus (1, 2).
        EXPECT_EQ(t.bands[band].objects[object].rect.topLeft(), original.topLeft() + QPointF(c.saves, dy));
        if (c.saves == 2) {
            EXPECT_NE(savedStreams[0], savedStreams[1]);
        }
    }
}

// The designer opens within the desktop, and on a 1280 × 800 one whole with
// its title bar: nothing in it asks for more room.
TEST(KzReportDesigner, ItFitsTheScreen)
{
    TransferFixture f(0);
    KzReport report;
    f.attach(report);
    report.LoadFromStream(kzDefaultReportTemplate());
    KzReportDesigner d(&report);
    const QSize room = d.screen()->availableGeometry().size();
    EXPECT_LE(d.width(), room.width());
    // height() leaves out the window frame, so 40 pixels are kept free for the title bar.
    EXPECT_LE(d.height(), room.height() - 40);
    // The smallest size the layout accepts does not come from the screen, so the check against
    // 1280 × 800 holds its meaning on a larger test display.
    const QSize least = d.minimumSizeHint();
    EXPECT_LE(least.width(), 1280);
    EXPECT_LE(least.height(), 800 - 48);
}

TEST(KzReportDesigner, TheDictionaryOffersVisibleFieldsVariablesAndFunctions)
{
    TransferFixture f(0);
    KzReport report;
    f.attach(report);
    KzReportTemplate t = KzReportTemplate::fromXml(kzDefaultReportTemplate());
    // Declared in the template and passed through XML, as a variable of a stored template would
    // be.
    t.variables = {QStringLiteral("CompanyName")};
    report.LoadFromStream(t.toXml());
    KzReportDesigner d(&report);
    EXPECT_NE(findItem(d.Dictionary, QStringLiteral("调拨单从表")), nullptr);
    EXPECT_NE(findItem(d.Dictionary, QStringLiteral("调拨单主表")), nullptr);
    ASSERT_NE(findItem(d.Dictionary, QStringLiteral("商品名称")), nullptr);
    // Looked up by field name: a hidden field must not turn up under that name either.
    EXPECT_EQ(findItem(d.Dictionary, QStringLiteral("Product_Redressal_Detail_ID")), nullptr) << "hidden";
    EXPECT_EQ(findItem(d.Dictionary, QStringLiteral("Product_Price")), nullptr) << "hidden";
    // The function's category in words, the function by the name templates
    // call it, with a hint.
    EXPECT_EQ(findItem(d.Dictionary, QStringLiteral("Money")), nullptr);
    QTreeWidgetItem *money = findItem(d.Dictionary, QStringLiteral("金额"));
    ASSERT_NE(money, nullptr);
    ASSERT_EQ(money->childCount(), 1);
    EXPECT_EQ(money->child(0)->text(0), QStringLiteral("SMALL2BIG"));
    EXPECT_TRUE(money->child(0)->toolTip(0).contains(QStringLiteral("中文大写")));
    EXPECT_EQ(KzReportDesigner::referenceOf(findItem(d.Dictionary, QStringLiteral("CompanyName"))),
              QStringLiteral("[CompanyName]"));

    // Inserting goes into the selected text, or a new one of the band.
    const auto [band, object] = findText(d.workTemplate(), QStringLiteral("商品名称"));
    d.selectObject(band, object);
    // Sends the tree's own signal, so the test covers the designer's connection to it and not just
    // insertReference.
    Q_EMIT d.Dictionary->itemDoubleClicked(findItem(d.Dictionary, QStringLiteral("规格型号")), 0);
    // With a text selected, the reference is added to the end of what it already shows.
    EXPECT_EQ(d.workTemplate().bands[band].objects[object].text, QStringLiteral("商品名称[调拨单从表.\"规格型号\"]"));
    // With only the band selected there is no text to extend, so the same insertion makes a new
    // object.
    d.selectBand(band);
    const int before = int(d.workTemplate().bands[band].objects.size());
    d.insertReference(KzReportDesigner::referenceOf(money->child(0)));
    EXPECT_EQ(d.workTemplate().bands[band].objects.size(), before + 1);
    EXPECT_EQ(d.workTemplate().bands[band].objects.last().text, QStringLiteral("[SMALL2BIG()]"));
    EXPECT_TRUE(d.isModified());

    d.addVariable(QStringLiteral("Remark"));
    // Names are compared without regard to case: this adds nothing and raises nothing, while the
    // name with a quote is refused by an exception. The list therefore ends with two names.
    d.addVariable(QStringLiteral("remark"));
    EXPECT_THROW(d.addVariable(QStringLiteral("a'b")), KzError);
    EXPECT_EQ(d.workTemplate().variables, (QStringList{QStringLiteral("CompanyName"), QStringLiteral("Remark")}));
    EXPECT_NE(findItem(d.Dictionary, QStringLiteral("Remark")), nullptr);
}

TEST(KzReportDesigner, ObjectsAndBandsAreAddedMovedResizedAndDeleted)
{
    KzReport report;
    // A template without bands, so the first addObject has nowhere to go and returns -1.
    report.LoadFromStream(QByteArray("<KzReport version=\"1\"/>"));
    KzReportDesigner d(&report);
    d.resize(1200, 800);
    d.show();
    // The mouse steps below need a window that is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.addObject(KzReportObjectKind::Text), -1) << "no band yet";
    const int title = d.addBand(KzBandKind::Title);
    const int summary = d.addBand(KzBandKind::Summary);
    // Takes index 1 between title and summary and pushes the summary to 2, so an index returned
    // earlier may no longer fit after a band is added.
    const int header = d.addBand(KzBandKind::PageHeader);
    EXPECT_EQ(title, 0);
    EXPECT_EQ(summary, 1);
    EXPECT_EQ(header, 1) << "bands take their place by kind";
    EXPECT_EQ(d.workTemplate().bands[2].kind, KzBandKind::Summary);
    d.selectBand(0);
    EXPECT_EQ(d.addObject(KzReportObjectKind::Text), 0);

    // Drag the text 10 mm right and 2 mm down with the mouse, then its corner.
    d.selectBand(2);
    QApplication::processEvents();
    const QRectF box = d.Canvas->objectBox(0, 0);
    // Turns millimetres into canvas pixels. int() cuts the distance to whole pixels, which is why
    // positions are compared within 0.5 mm.
    const double mm = KzReportCanvas::PixelsPerMm;
    const QPoint from = box.center().toPoint();
    QTest::mousePress(d.Canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(d.Canvas, from + QPoint(int(10 * mm), int(2 * mm)));
    QTest::mouseRelease(d.Canvas, Qt::LeftButton, {}, from + QPoint(int(10 * mm), int(2 * mm)));
    QRectF r = d.workTemplate().bands[0].objects[0].rect;
    EXPECT_NEAR(r.left(), 10, 0.5);
    EXPECT_NEAR(r.top(), 2, 0.5);
    // Read again because the drag has moved the box.
    const QPoint corner = d.Canvas->objectBox(0, 0).bottomRight().toPoint();
    QTest::mousePress(d.Canvas, Qt::LeftButton, {}, corner);
    QTest::mouseMove(d.Canvas, corner + QPoint(int(20 * mm), 0));
    QTest::mouseRelease(d.Canvas, Qt::LeftButton, {}, corner + QPoint(int(20 * mm), 0));
    r = d.workTemplate().bands[0].objects[0].rect;
    // The corner is dragged by 20 mm, so 50 means the text was 30 mm wide before.
    EXPECT_NEAR(r.width(), 50, 0.5);
    EXPECT_NEAR(r.left(), 10, 0.5) << "resizing keeps the corner";

    EXPECT_EQ(d.selectedObject(), 0);
    for (KzReportObjectKind kind : {KzReportObjectKind::Line, KzReportObjectKind::Frame})
        EXPECT_GE(d.addObject(kind), 0);
    EXPECT_EQ(d.workTemplate().bands[0].objects.size(), 3);
    d.selectObject(0, 0);
    // A rectangle starting at -5 is shifted to 0 and keeps its width of 40; it is not cut to 35.
    d.setSelectedRect(QRectF(-5, 3, 40, 6));
    EXPECT_EQ(d.workTemplate().bands[0].objects[0].rect, QRectF(0, 3, 40, 6)) << "nothing left of the band";
    d.selectObject(0, 1);
    // With an object selected the deletion takes that object; further down, with a band selected,
    // it takes the whole band.
    d.deleteSelected();
    EXPECT_EQ(d.workTemplate().bands[0].objects.size(), 2);
    d.selectBand(1);
    d.deleteSelected();
    EXPECT_EQ(d.workTemplate().bands.size(), 2);
}

TEST(KzReportDesigner, APictureBeyondTheTemplatesPixelBudgetIsRefused)
{
    // One bit a pixel: quick to decode, yet the largest a picture may be.
    QImage picture(KzReportLimits::MaxImagePixels, KzReportLimits::MaxImagePixels, QImage::Format_Mono);
    picture.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    KzReport report;
    report.LoadFromStream(QByteArray("<KzReport version=\"1\"/>"));
    KzReportDesigner d(&report);
    d.selectBand(d.addBand(KzBandKind::Title));
    // addObject returns the new object's index, so the four pictures must come back as 0 to 3.
    // Together they use up the template's budget exactly, as the last check shows, and the fifth
    // is the first one over it.
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(d.addObject(KzReportObjectKind::Image, bytes), i);
    // The refusal must come before the object is added, or the count checked next would be five.
    EXPECT_THROW(d.addObject(KzReportObjectKind::Image, bytes), KzError);
    EXPECT_EQ(d.workTemplate().bands[0].objects.size(), 4) << "the template stays as it was";
    // What the designer kept reads back.
    EXPECT_EQ(KzReportTemplate::fromXml(d.workTemplate().toXml()).imagePixels(), KzReportLimits::MaxTotalImagePixels);
}

TEST(KzReportDesigner, ATemplateThatWouldNotReadBackIsNotSaved)
{
    QTemporaryDir dir;
    QByteArray stream = kzDefaultReportTemplate();
    const QByteArray given = stream;
    TransferDesign module(dir.path());
    QString error;
    ModalRunner runner([&](QDialog &dialog) {
        KzReportDesigner &d = designerOf(dialog);
        d.selectBand(0);
        // The opening bracket is never closed, so the text is no valid expression.
        d.insertReference(QStringLiteral("[调拨单主表.\"编号\""));
        // Caught inside the callback, so the error is kept for the checks below and does not end
        // the modal run.
        try {
            d.save();
        } catch (const KzError &e) {
            error = e.message();
        }
        // The failed save leaves the change unsaved, so closing asks; No lets the window close
        // without a second attempt.
        d.askSave = [](const QString &, const QString &) { return QMessageBox::No; };
        d.close();
    });
    module.DesignReport(stream);
    EXPECT_FALSE(error.isEmpty());
    // The refused template did not reach the caller, whose stream keeps the installed one.
    EXPECT_EQ(stream, given);
}

// What a user does until the report manager lands: open the installed
// template, move a field, save, preview and print to PDF.
TEST(KzReportDesigner, AUserMovesAFieldOfTheInstalledTemplateAndPrintsIt)
{
    QTemporaryDir dir;
    QByteArray stream = kzDefaultReportTemplate();
    {
        // The block ends the module before printing, so the stream alone carries the change over
        // to the new report.
        TransferDesign module(dir.path());
        ModalRunner runner([&](QDialog &dialog) {
            KzReportDesigner &d = designerOf(dialog);
            const auto [band, object] = findText(d.workTemplate(), QStringLiteral("调拨单"));
            d.selectObject(band, object);
            grabWindow(&d, QStringLiteral("designer-installed-template"));
            d.moveSelected(QPointF(0, 3));
            d.save();
            grabWindow(&d, QStringLiteral("designer-title-moved"));
            // No answer is set up for the question, since nothing has changed after the save.
            d.close();
        });
        module.DesignReport(stream);
    }
    TransferFixture f(5);
    KzReport report;
    f.attach(report);
    report.LoadFromStream(stream);
    report.PrepareReport();
    const KzReportItem *title = nullptr;
    for (const KzReportItem &item : report.prepared().pages[0])
        if (item.text == QStringLiteral("调拨单"))
            title = &item;
    ASSERT_NE(title, nullptr);
    // 10 + 2 is the installed title's top on the page and 3 is the move made in the designer.
    EXPECT_DOUBLE_EQ(title->rect.top(), 10.0 + 2 + 3) << "3 mm lower than installed";
    // Used without the modal run: the window is set up by the same static helper as a real preview
    // and then printed from directly.
    Tprintview view;
    TReport_RootForm::InitPrintViewUI(&view);
    view.setReport(&report);
    view.resize(1000, 800);
    grabWindow(&view, QStringLiteral("designer-then-preview"));
    QPrinter printer(QPrinter::HighResolution);
    // Writing to a PDF file needs no printer on the machine.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("moved.pdf"));
    printer.setOutputFileName(pdf);
    view.printTo(printer);
    keepArtifact(pdf, QStringLiteral("designer-moved-title.pdf"));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("调拨单")));
    EXPECT_TRUE(text.contains(QStringLiteral("商品5号")));
}
