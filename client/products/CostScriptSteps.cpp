// The step a script takes in the purchase and sales summary: a search over
// every date, for one warehouse or for all of them, through the window's own
// boxes and button as a user would.
#include "client/products/CostScriptSteps.h"

#include "client/kit/KzScriptSteps.h"
#include "client/products/CostManager.h"
#include "client/products/CostManagerDM.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"

namespace {

void stepSummaryFind(KzScriptRun &run, const QString &warehouse)
{
    const QString verb = QStringLiteral("summary-find");
    if (!run.waitForMainWindow())
        return;
    auto *window = qobject_cast<TCostManagerForm *>(run.findWindow(QStringLiteral("CostManagerForm")));
    if (!window || !window->DM()) {
        run.fail(QStringLiteral("the summary window is not open"));
        return;
    }
    window->Combo_Period->setCurrentIndex(TCostManagerForm::All);
    window->Combo_PeriodChange();
    // The empty first entry stands for every warehouse.
    const int storage = warehouse.isEmpty() ? 0 : window->Combo_Storage->findText(warehouse);
    if (storage < 0) {
        run.finishStep(KzScriptActions::outcome(verb, QStringLiteral("no warehouse ") + warehouse));
        return;
    }
    window->Combo_Storage->setCurrentIndex(storage);
    run.messages().clear();
    window->Button_Search->click();
    if (!run.messages().isEmpty())
        run.finishStep(KzScriptActions::outcome(verb, run.messages().join(QLatin1Char(' '))));
    else
        run.finishStep(KzScriptActions::rows(verb, KzScriptActions::rowCount(window->KzGrid1)));
}

} // namespace

void kzAddCostScriptSteps(KzScriptSteps &steps)
{
    steps.add(
        {.verb = QStringLiteral("summary-find"),
         .fewest = 0,
         .most = -1,
         .usage = QStringLiteral("summary-find [WAREHOUSE]"),
         .module = QStringLiteral("products"),
         .handler = [](KzScriptRun &run, const QStringList &, const QString &rest) { stepSummaryFind(run, rest); }});
}
