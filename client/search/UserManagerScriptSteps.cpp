/*
 * Fills the open performance window with a script line's dates and optional currency, clicks its
 * search button and reports the result rows as text. The values go through the window's own
 * controls, so a scripted run takes the same path as a user's click. Each outcome ends in one
 * finishStep, except when the main window is not ready or the performance window is not open; the
 * latter asks for a retry. The first two arguments are read unchecked, which relies on the minimum
 * of two given at registration.
 */
#include "client/search/UserManagerScriptSteps.h"

#include <QPushButton>

#include "client/kit/KzScriptSteps.h"
#include "client/search/UserManager.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"

namespace {

const QString kVerb = QStringLiteral("perf-run");

// FROM TO [CURRENCY] into the open performance window, then its search; one
// line of the row count and one per row with the texts of its columns.
void perfRun(KzScriptRun &run, const QStringList &args)
{
    if (!run.waitForMainWindow())
        return;
    auto *w = qobject_cast<TUserManagerForm *>(run.findWindow(QStringLiteral("UserManagerForm")));
    if (!w) {
        run.retryLater(QStringLiteral("the performance window is not open"));
        return;
    }
    const QDate from = QDate::fromString(args.at(0), Qt::ISODate);
    const QDate to = QDate::fromString(args.at(1), Qt::ISODate);
    if (!from.isValid() || !to.isValid()) {
        // When both dates are bad only FROM is named, since TO is reported just when FROM is
        // valid.
        run.finishStep(KzScriptActions::outcome(
            kVerb, QStringLiteral("no date %1").arg(from.isValid() ? args.at(1) : args.at(0))));
        return;
    }
    w->KzDateEdit1->setDate(from);
    w->KzDateEdit2->setDate(to);
    if (args.size() > 2) {
        const int item = w->cxComboBox2->findText(args.at(2));
        // findText gives -1 for an unknown text. A hidden currency box refuses the argument even
        // if its list holds the text.
        if (item < 0 || w->cxComboBox2->isHidden()) {
            run.finishStep(KzScriptActions::outcome(kVerb, QStringLiteral("no currency %1").arg(args.at(2))));
            return;
        }
        w->cxComboBox2->setCurrentIndex(item);
    }
    // Emptied right before the click, so that a message found afterwards comes from this search;
    // one left by an earlier step would fail this one.
    run.messages().clear();
    w->Button_Search->click();
    if (!run.messages().isEmpty()) {
        run.finishStep(KzScriptActions::outcome(kVerb, run.messages().join(QStringLiteral(" / "))));
        return;
    }
    KzGridModel *model = w->KzGrid1->model();
    const int count = w->ClientDataSet1.RecordCount();
    QStringList lines{KzScriptActions::rows(kVerb, count)};
    for (int r = 0; r < count; ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->cellText(r, c);
        lines << QStringLiteral("script: perf-row ") + cells.join(QLatin1Char('|'));
    }
    run.finishStep(lines.join(QLatin1Char('\n')));
}

} // namespace

void kzAddUserManagerScriptSteps(KzScriptSteps &steps)
{
    steps.add({.verb = kVerb,
               .fewest = 2,
               .most = 3,
               .usage = QStringLiteral("perf-run FROM TO [CURRENCY]"),
               .module = QStringLiteral("search"),
               .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { perfRun(run, args); }});
}
