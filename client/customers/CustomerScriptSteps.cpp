// The steps a script takes in the customer window: adding a customer, a
// contact or an activity, sharing and deleting the current customer (the
// keyword, tree and tab steps serve every party window: KzPartySteps). Each acts as a user would:
// through the window's controls and the menus of its grids, reached by their
// component names, and through the dialogs the commands open.
#include "client/customers/CustomerScriptSteps.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/faces/KzCustomersServices.h"
#include "client/kit/KzPartySteps.h"
#include "client/kit/KzScriptSteps.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

// The customer module's data module, by its registry name.
QObject *customerModule()
{
    return DM_ClientForm ? DM_ClientForm->GetDataModule(QString::fromLatin1(ICustomerManagerDM::RegistryName))
                         : nullptr;
}

QString fieldText(const KzDataSet *rows, const char *field)
{
    return rows ? kzFieldText(*rows, QString::fromLatin1(field)) : QString();
}

// The open customer window (its list "CustomerGrid" in it), or null after
// failing the run or asking for the step again (waiting for the main window).
QWidget *customerWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return nullptr;
    QWidget *window = run.findWindow(QStringLiteral("CustomerManagerForm"));
    if (!window || !window->findChild<TKzGrid *>(QStringLiteral("CustomerGrid"))) {
        run.fail(QStringLiteral("the customer window is not open"));
        return nullptr;
    }
    return window;
}

// The customer window once its pending detail load ran: a move of the list
// loads its details a moment later, and the step waits for that load as a
// user waits to see the details. Null: the step is tried again, or failed.
QWidget *settledCustomerWindow(KzScriptRun &run)
{
    QWidget *window = customerWindow(run);
    if (!window)
        return nullptr;
    QObject *module = customerModule();
    const auto *timer = module ? module->findChild<QTimer *>(QStringLiteral("CustomerTimer")) : nullptr;
    if (timer && timer->isActive()) {
        run.retryLater(QStringLiteral("the customer's details never load"));
        return nullptr;
    }
    return window;
}

void stepCustomerAdd(KzScriptRun &run, const QString &name)
{
    QWidget *window = settledCustomerWindow(run);
    if (!window)
        return;
    auto *grid = window->findChild<TKzGrid *>(QStringLiteral("CustomerGrid"));
    QString why;
    QAction *command =
        KzScriptActions::gridCommand(run, grid, QLatin1String(KzCustomerCommand::NewCustomer), customerModule(), &why);
    if (command)
        why = KzScriptActions::runInDialog(run, command, QStringLiteral("CustomerEditForm"),
                                           KzScriptActions::typeAndConfirm(QStringLiteral("DBEdit_Cust_Name"), name));
    const KzDataSet *rows = grid->dataSet();
    if (why.isEmpty() && (!rows || rows->State() != KzDataSetState::Browse || fieldText(rows, "Cust_Name") != name))
        why = QStringLiteral("the new customer is not the list's current row");
    // The new customer's number follows "ok " (empty without numbering).
    run.finishStep(KzScriptActions::outcomeWith(QStringLiteral("customer-add"), why, fieldText(rows, "Cust_SerialNO")));
}

// In the share dialog: the user's row alone selected in the left list, ">"
// unless the user is on the right already, then OK.
QString shareWith(QDialog &dialog, const QString &userName)
{
    auto *users = dialog.findChild<TKzGrid *>(QStringLiteral("SourceGrid"));
    auto *chosen = dialog.findChild<TKzGrid *>(QStringLiteral("TargetGrid"));
    if (!users || !chosen)
        return QStringLiteral("the dialog has no user lists");
    if (KzScriptActions::rowWith(chosen, QStringLiteral("User_Name"), userName) < 0) {
        const int row = KzScriptActions::rowWith(users, QStringLiteral("User_Name"), userName);
        if (row < 0)
            return QStringLiteral("no user ") + userName;
        users->view()->clearSelection();
        users->focusDataRow(row);
        const QString problem = KzScriptActions::press(dialog, QStringLiteral("AddButton"));
        if (!problem.isEmpty())
            return problem;
        if (KzScriptActions::rowWith(chosen, QStringLiteral("User_Name"), userName) < 0)
            return QStringLiteral("%1 was not added").arg(userName);
    }
    return KzScriptActions::press(dialog, QStringLiteral("Button1"));
}

void stepCustomerShare(KzScriptRun &run, const QString &userName)
{
    QWidget *window = settledCustomerWindow(run);
    if (!window)
        return;
    auto *grid = window->findChild<TKzGrid *>(QStringLiteral("CustomerGrid"));
    QString why;
    QAction *command = KzScriptActions::gridCommand(run, grid, QLatin1String(KzCustomerCommand::ShareCustomer),
                                                    customerModule(), &why);
    if (command)
        why = KzScriptActions::runInDialog(run, command, QStringLiteral("ShareCustomerForm"),
                                           [&userName](QDialog &dialog) { return shareWith(dialog, userName); });
    run.finishStep(KzScriptActions::outcome(QStringLiteral("customer-share"), why));
}

void stepCustomerDelete(KzScriptRun &run)
{
    QWidget *window = settledCustomerWindow(run);
    if (!window)
        return;
    auto *grid = window->findChild<TKzGrid *>(QStringLiteral("CustomerGrid"));
    const QString id = fieldText(grid->dataSet(), "Cust_ID");
    QString why;
    if (id.isEmpty())
        why = QStringLiteral("no current customer");
    QAction *command = why.isEmpty() ? KzScriptActions::gridCommand(
                           run, grid, QLatin1String(KzCustomerCommand::DeleteCustomer), customerModule(), &why)
                                     : nullptr;
    if (command) {
        // The question "delete?" is answered Yes; every other one No.
        KzScriptActions::triggerAnsweringYes(run, command);
        if (!run.messages().isEmpty())
            why = run.messages().join(QLatin1Char(' '));
        else if (KzScriptActions::rowWith(grid, QStringLiteral("Cust_ID"), id) >= 0)
            why = QStringLiteral("the customer is still listed");
    }
    run.finishStep(KzScriptActions::outcome(QStringLiteral("customer-delete"), why));
}

} // namespace

void kzAddCustomerScriptSteps(KzScriptSteps &steps)
{
    const QString module = QStringLiteral("customers");
    kzPartyWindows().add({.Window = QStringLiteral("CustomerManagerForm"),
                          .ListGrid = QStringLiteral("CustomerGrid"),
                          .KeywordBox = QStringLiteral("KeywordEdit"),
                          .SearchButton = QStringLiteral("SearchButton"),
                          .Tree = QStringLiteral("CustomerTreeView"),
                          .Tabs = QStringLiteral("DetailTabs"),
                          .DataModule = QString::fromLatin1(ICustomerManagerDM::RegistryName),
                          .DetailTimer = QStringLiteral("CustomerTimer"),
                          .NewActive = QString::fromLatin1(KzCustomerCommand::NewCust_Active)});
    // A verb taking a text gets the rest of its line.
    const auto text = [](void (*step)(KzScriptRun &, const QString &)) {
        return [step](KzScriptRun &run, const QStringList &, const QString &rest) { step(run, rest); };
    };
    // clang-format off
    steps.add({.verb = QStringLiteral("customer-add"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("customer-add NAME"), .module = module, .handler = text(stepCustomerAdd)});
    steps.add({.verb = QStringLiteral("customer-share"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("customer-share USER"), .module = module, .handler = text(stepCustomerShare)});
    steps.add({.verb = QStringLiteral("customer-delete"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("customer-delete"), .module = module,
               .handler = [](KzScriptRun &run, const QStringList &, const QString &) { stepCustomerDelete(run); }});
    // clang-format on
}
