/*
 * Shows a prepared report in a print preview widget, with paging, zoom, saving, printing and
 * export around it. setReport stores the report and ShowPreparedReport makes the preview ask for
 * its pages, which paintPages draws; the preview's change signal then has updatePageButtons set
 * the buttons and the page box. Printing and export read the prepared report itself, not the
 * preview. The report's Modified flag links the save button with the question asked on closing.
 */
#include "client/report/PrintView.h"

#include <QAbstractScrollArea>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QIntValidator>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/report/KzReport.h"
#include "client/report/KzReportPainter.h"
#include "client/report/KzReportXlsx.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGridExport.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

QString builtIn(const char *key)
{
    return kzDefaultUiText(QLatin1String(key));
}

} // namespace

Tprintview::Tprintview(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(builtIn("Tprintview_Caption"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setWindowState(Qt::WindowMaximized);
    printview_pagenumbertoobig = builtIn("Tprintview_pagenumbertoobig");
    printview_pagenumbererror = builtIn("Tprintview_pagenumbererror");
    printview_hintinfo = builtIn("Tprintview_hintinfo");
    printview_SaveQuestion = builtIn("Tprintview_SaveQuestion");
    printview_question = builtIn("Tprintview_question");
    printview_Caption = builtIn("Tprintview_Caption");

    kzInstallReportFontFallbacks();
    m_previewPrinter = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    // With the full page on, painting starts at the paper's corner rather than at the printable
    // area's, so the coordinates cover the whole sheet.
    m_previewPrinter->setFullPage(true);
    frPreview1 = new QPrintPreviewWidget(m_previewPrinter.get(), this);
    frPreview1->setObjectName(QStringLiteral("frPreview1"));
    connect(frPreview1, &QPrintPreviewWidget::paintRequested, this, &Tprintview::paintPages);
    connect(frPreview1, &QPrintPreviewWidget::previewChanged, this, &Tprintview::updatePageButtons);

    ProcMenu = new QMenu(this);
    m_zoomGroup = new QActionGroup(this);
    // The order is fixed: zoomTo uses an entry's place in ZoomItems as the index into its factor
    // table, so an entry added or moved here must be matched there.
    for (const char *text : {"200%", "150%", "100%", "75%", "50%", "25%", "10%"})
        ZoomItems.append(ProcMenu->addAction(QLatin1String(text)));
    N1 = ProcMenu->addAction(builtIn("Tprintview_N1Caption"));
    N2 = ProcMenu->addAction(builtIn("Tprintview_N2Caption"));
    N3 = ProcMenu->addAction(builtIn("Tprintview_N3Caption"));
    ZoomItems << N1 << N2 << N3;
    for (QAction *item : ZoomItems) {
        item->setCheckable(true);
        m_zoomGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { zoomTo(item); });
    }
    // setChecked does not emit triggered, so this only ticks 100%; the scale itself is set at the
    // first show.
    ZoomItems[2]->setChecked(true);
    frPreview1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(frPreview1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { ProcMenu->popup(frPreview1->mapToGlobal(at)); });

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton1 = new QToolButton(ToolBar1);
    SpeedButton1->setText(builtIn("Tprintview_SpeedButton1Caption"));
    SpeedButton1->setToolTip(builtIn("Tprintview_SpeedButton1Hint"));
    SpeedButton1->setMenu(ProcMenu);
    SpeedButton1->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addWidget(SpeedButton1);

    // The commands show their hint as their text too: the standard icons
    // alone do not say "print" or "export".
    // Their texts are the built-in ones (a preview opens before the
    // catalogue may be read), so the table gives no caption keys.
    auto action = [this](const char *name, QStyle::StandardPixmap icon, const char *hintKey, std::function<void()> slot,
                         bool withText = false) {
        QAction *a = m_commands.make(this, QString::fromLatin1(name), std::move(slot));
        a->setIcon(style()->standardIcon(icon));
        if (withText)
            a->setText(builtIn(hintKey));
        a->setToolTip(builtIn(hintKey));
        ToolBar1->addAction(a);
        return a;
    };
    SpeedButton2 = action("SpeedButton2", QStyle::SP_DialogOpenButton, "Tprintview_SpeedButton2Hint", [] {});
    SpeedButton2->setVisible(false);
    SpeedButton3 = action(
        "SpeedButton3", QStyle::SP_DialogSaveButton, "Tprintview_SpeedButton3Hint", [this] { SpeedButton3Click(); },
        true);
    SpeedButton4 = action(
        "SpeedButton4", QStyle::SP_FileIcon, "Tprintview_SpeedButton4Hint", [this] { SpeedButton4Click(); }, true);
    ToolBar1->addSeparator();
    SpeedButton8 =
        action("SpeedButton8", QStyle::SP_MediaSkipBackward, "Tprintview_SpeedButton8Hint", [this] { FirstPage(); });
    SpeedButton9 =
        action("SpeedButton9", QStyle::SP_MediaSeekBackward, "Tprintview_SpeedButton9Hint", [this] { PriorPage(); });
    Edit1 = new QLineEdit(ToolBar1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(60);
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setToolTip(builtIn("Tprintview_Edit1Hint"));
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { kzRunCommand([this] { Edit1Enter(); }); });
    ToolBar1->addWidget(Edit1);
    SpeedButton10 =
        action("SpeedButton10", QStyle::SP_MediaSeekForward, "Tprintview_SpeedButton10Hint", [this] { NextPage(); });
    SpeedButton11 =
        action("SpeedButton11", QStyle::SP_MediaSkipForward, "Tprintview_SpeedButton11Hint", [this] { LastPage(); });
    ToolBar1->addSeparator();
    SpeedButton5 = action("SpeedButton5", QStyle::SP_FileDialogDetailedView, "Tprintview_SpeedButton5Hint", [] {});
    SpeedButton6 = action(
        "SpeedButton6", QStyle::SP_DriveFDIcon, "Tprintview_SpeedButton6Hint", [this] { SpeedButton6Click(); }, true);
    SpeedButton7 = action(
        "SpeedButton7", QStyle::SP_DialogCloseButton, "Tprintview_SpeedButton7Hint", [this] { close(); }, true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(frPreview1, 1);
    updatePageButtons();
}

Tprintview::~Tprintview() = default;

void Tprintview::setReport(KzReport *report)
{
    // The report is borrowed, not owned: it must stay alive while the window may still page, save
    // or close.
    m_report = report;
    ShowPreparedReport();
}

bool Tprintview::hasReport() const
{
    return m_report && m_report->isPrepared();
}

void Tprintview::ShowPreparedReport()
{
    // The layout has to be in place before updatePreview, which has the pages painted again on
    // that printer. Without a prepared report the preview is still updated, so that pages shown
    // earlier go away.
    if (hasReport())
        m_previewPrinter->setPageLayout(kzReportPageLayout(m_report->prepared()));
    frPreview1->updatePreview();
    updatePageButtons();
}

void Tprintview::paintPages(QPrinter *printer)
{
    if (!hasReport())
        return;
    QPainter painter(printer);
    kzPaintReportPages(painter, *printer, m_report->prepared());
}

// Pages count from 1; 0 stands for nothing to show.
int Tprintview::currentPage() const
{
    return pageCount() > 0 ? frPreview1->currentPage() : 0;
}

int Tprintview::pageCount() const
{
    // The preview's own count is taken only for a prepared report, so callers can read 0 as
    // nothing to page through.
    return hasReport() ? frPreview1->pageCount() : 0;
}

// Entries 0 to 6 are fixed scales, for example "75%" at index 3 gives 0.75; N1, N2 and N3 follow
// at 7 to 9. The branches set the view mode as well, because N3 leaves the preview on facing pages
// and the others have to bring back the single page.
void Tprintview::zoomTo(QAction *item)
{
    item->setChecked(true);
    const int index = int(ZoomItems.indexOf(item));
    static const double factors[] = {2.0, 1.5, 1.0, 0.75, 0.5, 0.25, 0.1};
    if (index < 7) {
        frPreview1->setViewMode(QPrintPreviewWidget::SinglePageView);
        frPreview1->setZoomMode(QPrintPreviewWidget::CustomZoom);
        frPreview1->setZoomFactor(factors[index]);
    } else if (item == N1) {
        frPreview1->setViewMode(QPrintPreviewWidget::SinglePageView);
        frPreview1->fitToWidth();
    } else if (item == N2) {
        frPreview1->setViewMode(QPrintPreviewWidget::SinglePageView);
        frPreview1->fitInView();
    } else {
        frPreview1->setViewMode(QPrintPreviewWidget::FacingPagesView);
        frPreview1->fitInView();
    }
    scrollToPageTop();
}

void Tprintview::scrollToPageTop()
{
    // A new scale or size keeps the view's centre; the user expects the
    // current page from its top. The preview scrolls only when its page
    // changes, so the first page is reached through its scroll bar.
    const int page = currentPage();
    // Stepping away and back counts as a page change: from page 3 it goes to 2 and then to 3,
    // which scrolls to the top of 3. Page 1 has no page before it, so its scroll bars are set
    // directly.
    if (page > 1) {
        frPreview1->setCurrentPage(page - 1);
        frPreview1->setCurrentPage(page);
    } else if (auto *view = frPreview1->findChild<QAbstractScrollArea *>()) {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
    }
}

// On page 1 of 5 the first two buttons are off and the other two on; with one page or none all
// four are off. The box is rewritten each time, so text typed but not entered is lost.
void Tprintview::updatePageButtons()
{
    const int count = pageCount();
    const int page = currentPage();
    const bool several = count > 1;
    SpeedButton8->setEnabled(several && page > 1);
    SpeedButton9->setEnabled(several && page > 1);
    SpeedButton10->setEnabled(several && page < count);
    SpeedButton11->setEnabled(several && page < count);
    Edit1->setText(page > 0 ? QString::number(page) : QString());
}

void Tprintview::FirstPage()
{
    if (pageCount() > 0)
        frPreview1->setCurrentPage(1);
    updatePageButtons();
}

void Tprintview::PriorPage()
{
    // On page 1, or at 0 without a report, nothing moves, but the refresh still puts the real page
    // number back in the box.
    if (currentPage() > 1)
        frPreview1->setCurrentPage(currentPage() - 1);
    updatePageButtons();
}

void Tprintview::NextPage()
{
    if (currentPage() < pageCount())
        frPreview1->setCurrentPage(currentPage() + 1);
    updatePageButtons();
}

void Tprintview::LastPage()
{
    if (pageCount() > 0)
        frPreview1->setCurrentPage(pageCount());
    updatePageButtons();
}

// With 5 pages, typing 9 brings the message and leaves the 9 in the box, while 0 brings no message
// and the box returns to the current page. Without a report the count is 0, so a positive number
// is too big.
void Tprintview::Edit1Enter()
{
    const QString text = Edit1->text();
    if (!IsInteger(text)) {
        KzClientMessages::showInformation(printview_pagenumbererror, printview_hintinfo);
        return;
    }
    const int page = text.trimmed().toInt();
    if (page > pageCount()) {
        KzClientMessages::showInformation(printview_pagenumbertoobig, printview_hintinfo);
        return;
    }
    if (page < 1) {
        updatePageButtons(); // the box shows the page again
        return;
    }
    frPreview1->setCurrentPage(page);
    updatePageButtons();
}

// Does nothing when the report is unmodified or the caller set no save handler. The flag is
// cleared after the handler returns, so a handler that throws leaves the report modified and the
// question on closing still comes.
void Tprintview::SpeedButton3Click()
{
    if (!hasReport())
        return;
    if (m_report->Modified && FOnSaveReport) {
        FOnSaveReport(m_report);
        m_report->Modified = false;
    }
}

void Tprintview::printTo(QPrinter &printer)
{
    if (!hasReport())
        return;
    kzPrintReport(m_report->prepared(), printer);
}

void Tprintview::SpeedButton4Click()
{
    if (!hasReport())
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so that it starts from the report's page layout; what the user
    // changes there is in the same printer that printTo gets.
    printer.setPageLayout(kzReportPageLayout(m_report->prepared()));
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    printTo(printer);
}

void Tprintview::exportTo(const QString &fileName)
{
    if (!hasReport())
        return;
    kzExportReportToXlsx(m_report->prepared(), fileName);
}

void Tprintview::SpeedButton6Click()
{
    if (!hasReport())
        return;
    const QString chosen =
        QFileDialog::getSaveFileName(this, QString(), QString(), kzUiText(QStringLiteral("Tprintview_ExportFilter")));
    if (chosen.isEmpty())
        return;
    exportTo(kzExportFileName(chosen));
}

void Tprintview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show sets the scale; a window hidden and shown again keeps the user's zoom.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Unlike the tick in the constructor, trigger() emits triggered and so runs zoomTo.
        ZoomItems[2]->trigger(); // 100%
        // Once the window has its size: the first page from its top.
        QTimer::singleShot(0, this, [this] { scrollToPageTop(); });
    }
}

// Yes saves and closes, No closes with the changes unsaved, and Cancel ignores the event so the
// window stays. An unmodified report, or one without a save handler, closes without a question.
void Tprintview::closeEvent(QCloseEvent *event)
{
    if (hasReport() && m_report->Modified && FOnSaveReport) {
        // askSave takes the text first and the caption second, the reverse of
        // QMessageBox::question.
        const QMessageBox::StandardButton answer = askSave
            ? askSave(printview_SaveQuestion, printview_question)
            : QMessageBox::question(this, printview_question, printview_SaveQuestion,
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) {
            FOnSaveReport(m_report);
            m_report->Modified = false;
        }
    }
    event->accept();
    // The base version has to be named: this class's reject() calls close(), which would lead back
    // here. It hides the dialog and ends exec() with Rejected.
    QDialog::reject();
}

// The dialog can still be open afterwards, when the question is answered with Cancel.
void Tprintview::reject()
{
    // Esc closes as the close button does, with the save question.
    close();
}
