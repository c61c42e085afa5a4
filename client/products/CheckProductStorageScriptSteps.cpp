/*
 * Drives the stock-limit check through the product window's own button, as a user would. The
 * handler finds the window, presses the button, counts the rows of the dialog that opens and
 * closes it again. A missing product window fails the run, while a button that is not offered ends
 * the step with an ordinary outcome.
 */
#include "client/products/CheckProductStorageScriptSteps.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>

#include "client/core/KzUiText.h"
#include "client/kit/KzScriptSteps.h"
#include "client/products/CheckProductStorage.h"
#include "client/products/ProductManager.h"
#include "client/widgets/KzGrid.h"

namespace {

const QString kVerb = QStringLiteral("stock-limit");

void stepStockLimit(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return;
    auto *window = qobject_cast<TProductManagerForm *>(run.findWindow(QStringLiteral("ProductManagerForm")));
    if (!window) {
        run.fail(QStringLiteral("the product window is not open"));
        return;
    }
    QPushButton *check = window->KzButton5;
    // isVisibleTo looks only at hiding between the button and its window, so it does not matter
    // whether the window itself is on screen.
    if (!check || !check->isVisibleTo(window) || !check->isEnabled()) {
        run.finishStep(KzScriptActions::outcome(kVerb, QStringLiteral("the button KzButton5 is not offered")));
        return;
    }
    // runInDialog takes an action, so this local one passes its trigger on to the button's click.
    QAction click;
    QObject::connect(&click, &QAction::triggered, check, &QPushButton::click);
    int count = 0;
    QString why =
        KzScriptActions::runInDialog(run, &click, QStringLiteral("CheckProductStorageForm"), [&count](QDialog &dialog) {
            auto *form = qobject_cast<TCheckProductStorageForm *>(&dialog);
            if (!form)
                return QStringLiteral("the dialog is not the stock-limit window");
            // Counted before the press, while the dialog is still open. If no dialog opens, count
            // stays 0.
            count = KzScriptActions::rowCount(form->KzGrid1) + KzScriptActions::rowCount(form->KzGrid2);
            return KzScriptActions::press(dialog, QStringLiteral("KzButton1"));
        });
    // With every stock row within its limits the check only says so.
    if (why == kzUiText(QStringLiteral("CheckProductStorage_CheckStoragenatural")))
        why.clear();
    run.finishStep(KzScriptActions::rowsOr(kVerb, why, count));
}

} // namespace

void kzAddCheckProductStorageScriptSteps(KzScriptSteps &steps)
{
    steps.add({.verb = kVerb,
               .fewest = 0,
               .most = 0,
               .usage = QStringLiteral("stock-limit"),
               .module = QStringLiteral("products"),
               .handler = [](KzScriptRun &run, const QStringList &, const QString &) { stepStockLimit(run); }});
}
