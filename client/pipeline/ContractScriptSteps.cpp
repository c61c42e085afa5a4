// The steps a script takes in the contract window: adding a contract,
// finding one, reviewing and deleting it, deleting a sale order of it. Each
// acts as a user would, through the window's menus and the dialogs they
// open, reached by component names.
#include "client/pipeline/ContractScriptSteps.h"

#include <QAction>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/kit/KzScriptSteps.h"
#include "client/pipeline/ContractManager.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// The contract window the last `command` step opened, once its pending
// detail load ran.
TContractManagerForm *contractWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return nullptr;
    // The cast also gives null for a window of another kind, so a step cannot act on whatever else
    // was opened last.
    auto *window = qobject_cast<TContractManagerForm *>(run.lastOpenedWindow());
    if (!window || !window->DM()) {
        run.fail(QStringLiteral("no contract window is open (command 38)"));
        return nullptr;
    }
    // Timer1 still running means the detail list may belong to the previous contract. The caller
    // just returns on null and leaves the step unfinished, so that it can be tried again.
    if (window->DM()->Timer1->isActive()) {
        run.retryLater(QStringLiteral("the contract's details never load"));
        return nullptr;
    }
    return window;
}

QString currentContract(TContractManagerForm *window, const char *field)
{
    return kzFieldText(window->DM()->ContractDataSet, QString::fromLatin1(field));
}

// Runs a command of the contract grid answering Yes to its question; the
// messages it showed, joined, or empty.
QString runAnsweringYes(KzScriptRun &run, QAction *command)
{
    KzScriptActions::triggerAnsweringYes(run, command);
    return run.messages().join(QLatin1Char(' '));
}

void stepContractAdd(KzScriptRun &run, const QString &rest)
{
    const QString verb = QStringLiteral("contract-add");
    TContractManagerForm *window = contractWindow(run);
    if (!window)
        return;
    // The first space ends the party, so a party with a space in it cannot be given: "Acme Yearly
    // supply" gives party "Acme" and name "Yearly supply".
    const QString party = rest.section(QLatin1Char(' '), 0, 0);
    const QString name = rest.section(QLatin1Char(' '), 1).trimmed();
    const QString today = DM_ClientForm->GetDate().toString(QStringLiteral("yyyy-MM-dd"));
    QString why;
    // Without a command the dialog is skipped, and what gridCommand left in why becomes the step's
    // outcome.
    QAction *command =
        KzScriptActions::gridCommand(run, window->KzGrid1, QStringLiteral("Menu_NewContract"), window, &why);
    if (command)
        why = KzScriptActions::runInDialog(run, command, QStringLiteral("ContractEditForm"), [&](QDialog &editor) {
            // An empty text means success. The first problem stops the later typing and the button
            // press, so a half-filled dialog is never confirmed by the step.
            QString problem = KzScriptActions::typeInto(editor, QStringLiteral("Edit_Cust"), party);
            if (problem.isEmpty())
                problem = KzScriptActions::typeInto(editor, QStringLiteral("Edit_Contract_Name"), name);
            // A signing date is enough for the date check in kzSaveContract, which refuses a
            // contract only when both of its dates are null.
            if (problem.isEmpty())
                problem = KzScriptActions::typeInto(editor, QStringLiteral("Edit_Contract_SignDate"), today);
            return problem.isEmpty() ? KzScriptActions::press(editor, QStringLiteral("KzButton1")) : problem;
        });
    // A dialog that ran without a problem is not proof of a saved contract, so the list's current
    // row must carry the given name as well.
    if (why.isEmpty() && currentContract(window, "Contract_Name") != name)
        why = QStringLiteral("the new contract is not the list's current row");
    run.finishStep(KzScriptActions::outcomeWith(verb, why, currentContract(window, "Contract_SerialNO")));
}

void stepContractFind(KzScriptRun &run, const QString &text)
{
    TContractManagerForm *window = contractWindow(run);
    if (!window)
        return;
    // Over every date and state, as other modules show a contract by number.
    window->Search(text);
    run.finishStep(KzScriptActions::rows(QStringLiteral("contract-find"), KzScriptActions::rowCount(window->KzGrid1)));
}

// Review or delete on the current contract, Yes to the question.
void stepContractCommand(KzScriptRun &run, const QString &verb, const QString &commandName)
{
    TContractManagerForm *window = contractWindow(run);
    if (!window)
        return;
    KzDataSet &rows = window->DM()->ContractDataSet;
    // Taken before the command runs, because a delete or a reload can make another contract
    // current.
    const QString id = currentContract(window, "Contract_ID");
    QString why;
    QAction *command = KzScriptActions::gridCommand(run, window->KzGrid1, commandName, window, &why);
    if (command) {
        const QString shown = runAnsweringYes(run, command);
        // Looks for the same contract again by key and makes it current if found, so the review
        // flag below is read from that row and not from a neighbour.
        const bool listed = rows.Active() && rows.Locate(QStringLiteral("Contract_ID"), id);
        if (commandName == QLatin1String("Menu_DeleteContract") && listed)
            why = shown.isEmpty() ? QStringLiteral("the contract is still listed") : shown;
        // The list decides, not the messages: a review passes only when the contract is listed
        // with its flag set. On failure a message the program showed is the reason given, and the
        // fixed text serves when it showed none.
        if (commandName == QLatin1String("Menu_ReViewContract")
            && !(listed && kzFieldValue(rows, QStringLiteral("Contract_Reviewed")).toBool()))
            why = shown.isEmpty() ? QStringLiteral("the contract is not reviewed") : shown;
    }
    run.finishStep(KzScriptActions::outcome(verb, why));
}

void stepContractSaleDelete(KzScriptRun &run, const QString &serial)
{
    const QString verb = QStringLiteral("contract-sale-delete");
    TContractManagerForm *window = contractWindow(run);
    if (!window)
        return;
    QTabWidget *pages = window->PageControl;
    // Pages are told apart by object name, and a hidden one does not count: a supplier's contract,
    // which has no sale-order tab, ends with "no page TabSales".
    if (!pages->currentWidget() || pages->currentWidget()->objectName() != QLatin1String("TabSales")) {
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->objectName() == QLatin1String("TabSales") && pages->isTabVisible(i)) {
                // Switching the page takes a pass of its own. On the next try this page is already
                // current, and contractWindow holds the step back while Timer1 is still running.
                pages->setCurrentIndex(i);
                run.retryLater(QStringLiteral("the sale orders never load"));
                return;
            }
        run.finishStep(KzScriptActions::outcome(verb, QStringLiteral("no page TabSales")));
        return;
    }
    TKzGrid *grid = window->TabGrids.value(pages->currentIndex());
    const int row = KzScriptActions::rowWith(grid, QStringLiteral("Sale_Order_SerialNO"), serial);
    // Ends before any command is looked up, so a wrong serial cannot delete the order that happens
    // to be current.
    if (row < 0) {
        run.finishStep(KzScriptActions::outcome(verb, QStringLiteral("no sale order ") + serial));
        return;
    }
    // Grid focus and the dataset's current row are both moved to the order, so neither still
    // points at the one selected before.
    grid->focusDataRow(row);
    window->DM()->ContractSaleDataSet.Locate(QStringLiteral("Sale_Order_SerialNO"), serial);
    QString why;
    QAction *command = KzScriptActions::gridCommand(run, grid, QStringLiteral("DeleteSale"), window, &why);
    if (command) {
        const QString shown = runAnsweringYes(run, command);
        // Success means the serial is gone from the grid; a refused delete leaves it there and
        // reports the message shown.
        if (KzScriptActions::rowWith(grid, QStringLiteral("Sale_Order_SerialNO"), serial) >= 0)
            why = shown.isEmpty() ? QStringLiteral("the sale order is still listed") : shown;
    }
    run.finishStep(KzScriptActions::outcome(verb, why));
}

void stepContractReview(KzScriptRun &run, const QStringList &, const QString &)
{
    stepContractCommand(run, QStringLiteral("contract-review"), QStringLiteral("Menu_ReViewContract"));
}

void stepContractDelete(KzScriptRun &run, const QStringList &, const QString &)
{
    stepContractCommand(run, QStringLiteral("contract-delete"), QStringLiteral("Menu_DeleteContract"));
}

} // namespace

void kzAddContractScriptSteps(KzScriptSteps &steps)
{
    const QString module = QStringLiteral("pipeline");
    // Fits a step that wants only the rest of the line to the three-argument handler form,
    // dropping the split words. The function pointer is captured by value, so the handler stays
    // valid after this function returns.
    const auto text = [](void (*step)(KzScriptRun &, const QString &)) {
        return [step](KzScriptRun &run, const QStringList &, const QString &rest) { step(run, rest); };
    };
    // clang-format off
    steps.add({.verb = QStringLiteral("contract-add"), .fewest = 2, .most = -1,
               .usage = QStringLiteral("contract-add PARTY NAME"), .module = module, .handler = text(stepContractAdd)});
    steps.add({.verb = QStringLiteral("contract-find"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("contract-find TEXT"), .module = module, .handler = text(stepContractFind)});
    // The review and delete steps already have the handler's form and act on the current contract,
    // so a script has to make the right one current first, for instance with contract-find.
    steps.add({.verb = QStringLiteral("contract-review"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("contract-review"), .module = module, .handler = stepContractReview});
    steps.add({.verb = QStringLiteral("contract-delete"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("contract-delete"), .module = module, .handler = stepContractDelete});
    steps.add({.verb = QStringLiteral("contract-sale-delete"), .fewest = 1, .most = 1,
               .usage = QStringLiteral("contract-sale-delete SERIAL"), .module = module,
               .handler = text(stepContractSaleDelete)});
    // clang-format on
}
