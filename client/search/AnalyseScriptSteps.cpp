/*
 * Drives the analysis window from script steps: goes to a page, fills a control, presses the
 * search button and prints the rows found, or switches and saves the chart. A handler first asks
 * for the window; on null it returns without finishing the step, which leaves the step to be
 * retried. Otherwise it finishes the step once, with a reason text that is empty on success. The
 * steps keep no state of their own: the tab, values and chart that one step leaves in the window
 * are what the next one works on, so page and values have to be set before a run.
 */
#include "client/search/AnalyseScriptSteps.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "client/kit/KzScriptSteps.h"
#include "client/search/AnalyseForm.h"
#include "client/search/KzDBChart.h"
#include "client/search/KzDBChartController.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "client/widgets/KzNavBar.h"
#include "common/dataset/KzDataSet.h"

using namespace KzScriptActions;

namespace {

const QString kModule = QStringLiteral("search");

// The open analysis window (the window of command 6); null retries later.
TAnalyseForm *analyseWindow(KzScriptRun &run)
{
    // Callers must return at once on null and leave finishStep alone, or a step that should be
    // retried would end here.
    if (!run.waitForMainWindow())
        return nullptr;
    return KzScriptActions::openWindowOrRetry<TAnalyseForm>(run, QStringLiteral("AnalyseForm"),
                                                            QStringLiteral("the analysis window is not open"));
}

// A navigation item, an inner tab of pages 4-6 or a profit tab by name.
QString showPage(TAnalyseForm &w, const QString &item)
{
    // Each bar is paired with the tab that holds it, because the tab has to be brought to the
    // front before an item in it can be clicked. The first bar that knows the name wins.
    const QList<QPair<KzNavBar *, QWidget *>> bars{{w.dxNavBar1, w.Tab_Customer},
                                                   {w.dxNavBar2, w.Tab_Channel},
                                                   {w.dxNavBar3, w.Tab_Provide},
                                                   {w.dxNavBar4, w.Tab_Stock}};
    for (const auto &[bar, tab] : bars) {
        QToolButton *button = bar->item(item);
        if (!button)
            continue;
        // Checked before switching, so an item on a hidden tab is refused with the current tab
        // left as it was.
        if (!w.KzPageControl1->isTabVisible(w.KzPageControl1->indexOf(tab)))
            return QStringLiteral("%1 is not shown").arg(item);
        w.KzPageControl1->setCurrentWidget(tab);
        // As a user opens the item's group before clicking in it.
        for (int g = 0; g < bar->groupCount(); ++g)
            if (bar->groupVisible(g) && bar->itemNames(g).contains(item))
                bar->expandGroup(g);
        // Asked only after the group was expanded, since a collapsed group could hide the button
        // too. isVisibleTo looks at the button relative to its bar, so it does not depend on the
        // window being on screen.
        if (!button->isVisibleTo(bar->parentWidget()))
            return QStringLiteral("%1 is not shown").arg(item);
        button->click();
        return QString();
    }
    // No bar has the name, so it is looked up as the object name of a page. A null page gives
    // index -1 in all four page controls and ends in "no item".
    QWidget *page = w.findChild<QWidget *>(item);
    for (TKzPageControl *pc : {w.PageControl_Analyse_Chance, w.PageControl_Analyse_Project,
                               w.PageControl_Analyse_SaleAfter, w.cxPageControl1}) {
        const int at = page ? pc->indexOf(page) : -1;
        if (at < 0)
            continue;
        QWidget *tab = pc == w.cxPageControl1 ? w.Tab_Profit : w.Tab_Customer;
        if (!w.KzPageControl1->isTabVisible(w.KzPageControl1->indexOf(tab)))
            return QStringLiteral("%1 is not shown").arg(item);
        w.KzPageControl1->setCurrentWidget(tab);
        // The three inner page controls are themselves pages of PageControl_Main, so the right one
        // must be raised there as well; cxPageControl1 sits on the profit tab and needs no such
        // step.
        if (pc != w.cxPageControl1)
            w.PageControl_Main->setCurrentWidget(pc);
        pc->setCurrentIndex(at);
        return QString();
    }
    return QStringLiteral("no item %1").arg(item);
}

// VALUE into the control of that name: an item text of a list or radio
// group, a date yyyy-MM-dd ("-" empties it) or a text.
QString setControl(TAnalyseForm &w, const QString &name, const QString &value)
{
    QWidget *control = w.findChild<QWidget *>(name);
    if (!control)
        return QStringLiteral("no control %1").arg(name);
    // The kinds of control are tried in turn and the first cast that fits decides how the value is
    // read.
    if (auto *radio = qobject_cast<TKzRadioGroup *>(control)) {
        const int at = radio->Items().indexOf(value);
        if (at < 0)
            return QStringLiteral("no item %1").arg(value);
        radio->setItemIndex(at);
        return QString();
    }
    if (auto *box = qobject_cast<QComboBox *>(control)) {
        const int at = box->findText(value);
        // Tested first because setting index -1 would silently clear the selection instead of
        // reporting the unknown text.
        if (at < 0)
            return QStringLiteral("no item %1").arg(value);
        box->setCurrentIndex(at);
        return QString();
    }
    if (auto *date = qobject_cast<TKzDateEdit *>(control)) {
        if (value == QLatin1String("-")) {
            date->clearDate();
            return QString();
        }
        // An impossible day such as 2023-02-30 gives an invalid date and is reported, leaving the
        // control unchanged. An empty value ends here too; only "-" empties the date.
        const QDate day = QDate::fromString(value, Qt::ISODate);
        if (!day.isValid())
            return QStringLiteral("no date %1").arg(value);
        date->setDate(day);
        return QString();
    }
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        edit->setText(value);
        return QString();
    }
    return QStringLiteral("%1 takes no value").arg(name);
}

void analysisPage(KzScriptRun &run, const QString &item)
{
    TAnalyseForm *w = analyseWindow(run);
    if (!w)
        return;
    const QString why = showPage(*w, item);
    // The title is read after showPage, so it is the one the window has with the new page in
    // front.
    run.finishStep(outcomeWith(QStringLiteral("analysis-page"), why, w->windowTitle()));
}

void analysisSet(KzScriptRun &run, const QString &rest)
{
    TAnalyseForm *w = analyseWindow(run);
    if (!w)
        return;
    const QString line = rest.trimmed();
    // Only the first blank separates: "Edit1 two words" gives the name Edit1 and the value "two
    // words". Without a blank the value is empty, which clears a line edit. The trim before it
    // keeps a leading blank from producing an empty name.
    const int blank = line.indexOf(QLatin1Char(' '));
    const QString name = blank < 0 ? line : line.left(blank);
    const QString value = blank < 0 ? QString() : line.mid(blank + 1).trimmed();
    run.finishStep(outcome(QStringLiteral("analysis-set"), setControl(*w, name, value)));
}

void analysisRun(KzScriptRun &run)
{
    TAnalyseForm *w = analyseWindow(run);
    if (!w)
        return;
    const QString step = QStringLiteral("analysis-run");
    QWidget *tab = w->KzPageControl1->currentWidget();
    // The button belongs to the tab in front; a tab other than the four named here falls to
    // bn_Search.
    QPushButton *start = tab == w->Tab_Customer ? w->KzButton1
        : tab == w->Tab_Channel                 ? w->KzButton2
        : tab == w->Tab_Provide                 ? w->KzButton3
        : tab == w->Tab_Stock                   ? w->KzButton4
                                                : w->bn_Search;
    // A message raised by the click ends the step with that text and no rows, so old rows in the
    // grid are not reported as a result.
    const QString why = KzScriptActions::messagesAfter(run, [start] { start->click(); });
    if (!why.isEmpty()) {
        run.finishStep(outcome(step, why));
        return;
    }
    TKzGrid *grid = w->gridInView();
    KzGridModel *model = grid->model();
    const int count = model->filteredRowCount();
    // The first line carries the count and one line per row follows, so 2 rows give 3 lines in a
    // single finishStep.
    QStringList lines{rows(step, count)};
    const QStringList order = grid->columnOrder();
    for (int p = 0; p < count; ++p) {
        // p counts the rows that pass the filter, while cellText wants the row in the data. If the
        // filter hides data row 0, position 0 stands for a later data row.
        const int dataRow = model->filteredDataRow(p);
        QStringList cells;
        // Cells follow the grid's column order and skip hidden columns: with the order A, B, C and
        // B hidden, a row ends in "a|c". A "|" inside a cell is not escaped.
        for (const QString &name : order) {
            if (!grid->columnVisible(name))
                continue;
            cells << model->cellText(dataRow, model->columnByName(name));
        }
        lines << QStringLiteral("script: analysis-row ") + cells.join(QLatin1Char('|'));
    }
    run.finishStep(lines.join(QLatin1Char('\n')));
}

void chartKind(KzScriptRun &run, const QString &kind)
{
    TAnalyseForm *w = analyseWindow(run);
    if (!w)
        return;
    const KzAnalysePage *page = w->pageInView();
    // A page without a chart and no page at all both end as a null controller, so one test covers
    // them.
    TKzDBChartController *controller = page ? w->controller(*page) : nullptr;
    QString why;
    if (!controller)
        why = QStringLiteral("no chart on this page");
    else if (controller->KzComboBox1->findText(kind) < 0)
        why = QStringLiteral("no kind %1").arg(kind);
    else
        controller->KzComboBox1->setCurrentIndex(controller->KzComboBox1->findText(kind));
    run.finishStep(outcome(QStringLiteral("chart-kind"), why));
}

void chartSave(KzScriptRun &run, const QString &file)
{
    TAnalyseForm *w = analyseWindow(run);
    if (!w)
        return;
    // Made absolute so that the result names the full place: "out/a" is resolved against the
    // working directory and reported with .bmp added. The script gives the name without the
    // extension.
    const QString path = QFileInfo(file).absoluteFilePath();
    QString why;
    if (!w->chartInView())
        why = QStringLiteral("no chart on this page");
    else if (!w->ExportToBMP(path))
        why = QStringLiteral("nothing was written to %1.bmp").arg(path);
    run.finishStep(outcomeWith(QStringLiteral("chart-save"), why, path + QStringLiteral(".bmp")));
}

// Takes the rest of the line instead of the split arguments, so a path with blanks stays in one
// piece.
void stepChartSave(KzScriptRun &run, const QStringList &, const QString &rest)
{
    chartSave(run, rest.trimmed());
}

} // namespace

void kzAddAnalyseScriptSteps(KzScriptSteps &steps)
{
    // Exactly one argument is required here, which is what makes args.at(0) valid in the handler;
    // the same holds for chart-kind.
    steps.add(
        {.verb = QStringLiteral("analysis-page"),
         .fewest = 1,
         .most = 1,
         .usage = QStringLiteral("analysis-page ITEM"),
         .module = kModule,
         .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { analysisPage(run, args.at(0)); }});
    // clang-format off
    steps.add({.verb = QStringLiteral("analysis-set"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("analysis-set CONTROL VALUE"), .module = kModule,
               .handler = [](KzScriptRun &run, const QStringList &, const QString &rest) { analysisSet(run, rest); }});
    steps.add({.verb = QStringLiteral("analysis-run"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("analysis-run"), .module = kModule,
               .handler = [](KzScriptRun &run, const QStringList &, const QString &) { analysisRun(run); }});
    // clang-format on
    steps.add(
        {.verb = QStringLiteral("chart-kind"),
         .fewest = 1,
         .most = 1,
         .usage = QStringLiteral("chart-kind KIND"),
         .module = kModule,
         .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { chartKind(run, args.at(0)); }});
    // The upper bound of -1 leaves the number of words open, as a file name with blanks counts as
    // several arguments.
    steps.add({.verb = QStringLiteral("chart-save"),
               .fewest = 1,
               .most = -1,
               .usage = QStringLiteral("chart-save FILE"),
               .module = kModule,
               .handler = stepChartSave});
}
