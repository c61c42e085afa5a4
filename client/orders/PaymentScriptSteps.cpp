// The steps a script takes in the payment window, as a user would: on the
// account tab, the company searched by name, then the menu item of the
// account or line grid and the dialog it opens.
#include "client/orders/PaymentScriptSteps.h"

#include <QAction>
#include <QDialog>

#include "client/kit/KzScriptSteps.h"
#include "client/orders/PriorGatheringManager.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

const QString kPaymentScriptStepsModule = QStringLiteral("orders");
// Accounts are located by this field, both to make one current and to check that a deleted one is
// gone.
const QString kNameField = QStringLiteral("Sale_Prior_Gathering_Company_Name");

// Null means the step must stop at once: either the main window is still awaited and the step will
// be asked for again, or the run has already been failed here.
TPriorGatheringManagerForm *paymentWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return nullptr;
    auto *window =
        qobject_cast<TPriorGatheringManagerForm *>(run.findWindow(QStringLiteral("PriorGatheringManagerForm")));
    // The data module is tested here once, so the steps can use it without checking.
    if (!window || !window->DM()) {
        run.fail(QStringLiteral("the payment window is not open"));
        return nullptr;
    }
    return window;
}

// The account tab searched for the company and its account made current;
// empty, or why not.
QString findAccount(TPriorGatheringManagerForm &window, const QString &party)
{
    // The order matters: the tab is shown, the name entered, and only then the search clicked, so
    // that the list is filled for this company before Locate looks in it.
    window.cxPageControl1->setCurrentWidget(window.tab_customer);
    window.ed_CompanyName->setText(party);
    window.bn_Search->click();
    KzDataSet &accounts = window.DM()->MainDataSet;
    // Locate also moves the list to the account found, and the menu commands that follow act on
    // that current row.
    if (!accounts.Active() || !accounts.Locate(kNameField, party))
        return QStringLiteral("no account of ") + party;
    return QString();
}

// Adds a money line to a company's account; the arguments are side, company, amount and order
// number, in that order.
void stepMoneyLine(KzScriptRun &run, const QStringList &args)
{
    const QString verb = QStringLiteral("money-line");
    TPriorGatheringManagerForm *window = paymentWindow(run);
    if (!window)
        return;
    const QString side = args.value(0);
    // A wrong side ends the step before the window is touched.
    if (side != QStringLiteral("in") && side != QStringLiteral("out")) {
        run.finishStep(KzScriptActions::outcome(verb, QStringLiteral("the side is in or out, not ") + side));
        return;
    }
    const bool in = side == QStringLiteral("in");
    QString why = findAccount(*window, args.value(1));
    if (why.isEmpty()) {
        // The side decides tab, grid and menu item together: "in" takes Tab_In, KzGrid2 and
        // Detail_In_Add, "out" takes Tab_Out, KzGrid3 and Detail_Out_Add. Both open the same
        // dialog.
        window->KzPageControl1->setCurrentWidget(in ? window->Tab_In : window->Tab_Out);
        QAction *command = KzScriptActions::gridCommand(
            run, in ? window->KzGrid2 : window->KzGrid3,
            in ? QStringLiteral("Detail_In_Add") : QStringLiteral("Detail_Out_Add"), window, &why);
        if (command) {
            // Drops earlier messages, so that any found after the dialog belong to this line.
            run.messages().clear();
            why = KzScriptActions::runInDialog(
                run, command, QStringLiteral("SetPriorGathering_InForm"), [&](QDialog &dialog) {
                    // For "money-line in Acme 250 77" this types 250 into ed_Money and then 77
                    // into ed_OrderID. The first entry refused ends the handler before OK is
                    // pressed.
                    for (const auto &[box, text] : {qMakePair(QStringLiteral("ed_Money"), args.value(2)),
                                                    qMakePair(QStringLiteral("ed_OrderID"), args.value(3))}) {
                        const QString problem = KzScriptActions::typeInto(dialog, box, text);
                        if (!problem.isEmpty())
                            return problem;
                    }
                    return KzScriptActions::press(dialog, QStringLiteral("bn_OK"));
                });
            // Pressing OK may succeed and still bring up a message, which makes the step fail. A
            // problem met while typing is kept as the reason instead.
            if (why.isEmpty() && !run.messages().isEmpty())
                why = run.messages().join(QLatin1Char(' '));
        }
    }
    run.finishStep(KzScriptActions::outcome(verb, why));
}

void stepAccountDelete(KzScriptRun &run, const QStringList &args)
{
    const QString verb = QStringLiteral("account-delete");
    TPriorGatheringManagerForm *window = paymentWindow(run);
    if (!window)
        return;
    const QString party = args.value(0);
    QString why = findAccount(*window, party);
    // If the account was not found the menu is left alone; otherwise the delete would fall on
    // whatever row is current.
    QAction *command = why.isEmpty()
        ? KzScriptActions::gridCommand(run, window->KzGrid1, QStringLiteral("Main_Delete"), window, &why)
        : nullptr;
    if (command) {
        KzScriptActions::triggerAnsweringYes(run, command);
        // A message counts as a refusal and is reported as it stands. Without one the name is
        // located again, and the step succeeds only if no account of that name is left in the
        // list.
        if (!run.messages().isEmpty())
            why = run.messages().join(QLatin1Char(' '));
        else if (window->DM()->MainDataSet.Locate(kNameField, party))
            why = QStringLiteral("the account is still listed");
    }
    run.finishStep(KzScriptActions::outcome(verb, why));
}

} // namespace

void kzAddPaymentScriptSteps(KzScriptSteps &steps)
{
    // The fixed count of four guarantees that each argument stepMoneyLine reads by position is
    // there.
    steps.add(
        {.verb = QStringLiteral("money-line"),
         .fewest = 4,
         .most = 4,
         .usage = QStringLiteral("money-line in|out PARTY AMOUNT ORDERNO"),
         .module = kPaymentScriptStepsModule,
         .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepMoneyLine(run, args); }});
    steps.add(
        {.verb = QStringLiteral("account-delete"),
         .fewest = 1,
         .most = 1,
         .usage = QStringLiteral("account-delete PARTY"),
         .module = kPaymentScriptStepsModule,
         .handler = [](KzScriptRun &run, const QStringList &args, const QString &) { stepAccountDelete(run, args); }});
}
