// The steps a script takes in the customer window: showing a detail tab,
// adding a customer, a contact or an activity, sharing and deleting the
// current customer. Each acts as a user would: through the menus of the
// window's grids and the dialogs the commands open, reached by the component
// names of their controls, so the frame does not link the customer module.
#include "client/frame/KzScriptRunner.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/KzClientMessages.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"

namespace {

// The customer module's data module, by its registry name.
QObject *customerModule()
{
    // Null until the client data module exists, and callers test for that before looking for
    // children in it.
    return DM_ClientForm ? DM_ClientForm->GetDataModule(QStringLiteral("CustomerManagerDMForm")) : nullptr;
}

// Walks the menu depth first, testing an action's own name before entering its submenu. The match
// is on the object name, so a changed or translated caption does not matter.
QAction *menuAction(const QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == name)
            return action;
        if (action->menu())
            if (QAction *inner = menuAction(action->menu(), name))
                return inner;
    }
    return nullptr;
}

// Reads the current row. No dataset, a closed one and an empty one give the same empty string as a
// blank field, so a caller that must tell them apart has to test the dataset itself.
QString fieldText(const KzDataSet *rows, const char *field)
{
    if (!rows || !rows->Active() || rows->IsEmpty())
        return QString();
    return rows->FieldByName(QString::fromLatin1(field)).AsString();
}

// Types the text into the box, replacing what it held, as keys would.
QString typeInto(QDialog &dialog, const QString &boxName, const QString &text)
{
    auto *box = dialog.findChild<QLineEdit *>(boxName);
    if (!box)
        return QStringLiteral("the dialog has no box ") + boxName;
    // Tested up front because Qt drops key input for such a box without an error, and the step
    // would go on to press the button with the old text still there.
    if (!box->isEnabled() || box->isReadOnly())
        return QStringLiteral("the box %1 is read-only").arg(boxName);
    box->setFocus();
    // With everything selected, the typed text replaces the old content instead of being inserted
    // into it.
    box->selectAll();
    // A single key press without a key code carries the whole text, which the line edit inserts in
    // one go. sendEvent delivers it at once, so the box holds the text before editingFinished is
    // emitted below.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(box, &release);
    // Leaving the box for the button.
    Q_EMIT box->editingFinished();
    return QString();
}

// An empty result says only that the button was clicked. Whether the click achieved anything is
// for the caller to check, by the dialog's state or the rows of a grid.
QString press(QDialog &dialog, const QString &buttonName)
{
    auto *button = dialog.findChild<QPushButton *>(buttonName);
    if (!button)
        return QStringLiteral("the dialog has no button ") + buttonName;
    if (!button->isEnabled())
        return QStringLiteral("the button %1 is disabled").arg(buttonName);
    // click() runs the connected slots before it returns, so the dialog may already be closed
    // here.
    button->click();
    return QString();
}

// The row of the grid whose field holds the text; -1 when none.
int rowWith(const TKzGrid *grid, const QString &field, const QString &text)
{
    const KzDataSet *rows = grid ? grid->dataSet() : nullptr;
    // A missing grid, a closed dataset and an unknown field all end as -1, the same answer as a
    // text that is not found.
    const int column = rows && rows->Active() ? rows->fieldIndex(field) : -1;
    if (column < 0)
        return -1;
    // The comparison is exact, case included, and the first matching row wins. The result is a row
    // number of the dataset, counted from 0.
    for (int r = 0; r < rows->RecordCount(); ++r)
        if (rows->valueAt(r, column).toString() == text)
            return r;
    return -1;
}

} // namespace

// The steps call this first and return false at once when it does, before they have changed
// anything, so a step can be started again from its top. The window may be used only after true.
bool KzScriptRunner::settledCustomerWindow(QWidget **window)
{
    if (!customerWindow(window))
        return false;
    // A move of the list loads its details a moment later; the step waits
    // for that load as a user waits to see the details.
    QObject *module = customerModule();
    const auto *timer = module ? module->findChild<QTimer *>(QStringLiteral("CustomerTimer")) : nullptr;
    if (timer && timer->isActive()) {
        // kWaitRetries is 30000 / 20 = 1500, so the step is put off up to 1500 times, 20 ms apart,
        // about 30 seconds in all. The next try after that fails the run.
        if (++m_retries > kWaitRetries)
            fail(QStringLiteral("the customer's details never load"));
        else
            scheduleNext(kWaitStepMs);
        return false;
    }
    return true;
}

// Looks for the command in the grid's context menu, then in the customer data module, then in the
// form that owns the grid. Returns null with the reason in why; on success why is left untouched,
// so callers pass it in empty.
QAction *KzScriptRunner::customerCommand(TKzGrid *grid, const QString &name, QString *why)
{
    QAction *command = nullptr;
    QWidget *target = nullptr;
    // The view inside the grid is preferred over the grid itself. Only a widget with the custom
    // policy announces a right click by the signal emitted below.
    if (grid && grid->view()->contextMenuPolicy() == Qt::CustomContextMenu)
        target = grid->view();
    else if (grid && grid->contextMenuPolicy() == Qt::CustomContextMenu)
        target = grid;
    if (target) {
        // A right click on the current row opens the grid's menu.
        QPoint at(4, 4);
        // The rectangle of the current cell is in the view's coordinates, so it is used only when
        // the view is the target. Otherwise the point stays at (4, 4).
        const QModelIndex current = grid->view()->currentIndex();
        if (current.isValid() && target == grid->view())
            at = grid->view()->visualRect(current).center();
        m_messages.clear();
        // The connected slots run inside this emit. The menu is found afterwards only if the
        // handler shows it and returns, as popup() does; a handler waiting in exec() would hold
        // the step here.
        Q_EMIT target->customContextMenuRequested(at);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu) {
            command = menuAction(menu, name);
            // The popup is put away before the command runs, so that it does not stay the active
            // popup over the dialog. The action is used after this, so it must outlive the hidden
            // menu.
            menu->hide();
        } else if (!m_messages.isEmpty()) {
            *why = m_messages.join(QLatin1Char(' '));
            return nullptr;
        }
    }
    // Reached when no menu opened and no message was given, or when the menu lacks the name.
    if (!command) {
        if (QObject *module = customerModule())
            command = module->findChild<QAction *>(name);
    }
    if (!command && grid)
        if (QWidget *owner = grid->ownerForm())
            command = owner->findChild<QAction *>(name);
    if (!command) {
        *why = QStringLiteral("no command ") + name;
        return nullptr;
    }
    // Triggering a disabled action does nothing, and a user could not pick a hidden one, so both
    // are refused here wherever the action was found.
    if (!command->isEnabled() || !command->isVisible()) {
        *why = QStringLiteral("the command %1 is disabled").arg(name);
        return nullptr;
    }
    return command;
}

// Returns an empty string on success, else the reason. Success needs the named dialog to have
// shown, not to have been rejected, and no message to have been recorded from the start of act
// until the command returned.
QString KzScriptRunner::runInDialog(QAction *command, const QString &dialogName,
                                    const std::function<QString(QDialog &)> &act)
{
    // The command runs the dialog modally: a timer armed before acts in it
    // once it shows, from inside the dialog's own event loop.
    bool seen = false;
    // The lambda captures these locals by reference. That holds because trigger() does not return
    // while the modal dialog runs, and the timer is stopped before the function leaves.
    QString outcome;
    QTimer watch;
    watch.setInterval(kWaitStepMs);
    connect(&watch, &QTimer::timeout, this, [&] {
        // Guarded because act may close the dialog, and a dialog deleted on closing must not be
        // touched afterwards.
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // While no modal dialog or one of another name is on top, the tick does nothing and the
        // timer tries again 20 ms later.
        if (!dialog || dialog->objectName() != dialogName)
            return;
        // Stopped before act runs: if act enters another event loop, a further tick would act in
        // the dialog a second time.
        watch.stop();
        seen = true;
        // Drops what was said while the dialog opened, so the messages read below come from act or
        // later.
        m_messages.clear();
        const QString problem = act(*dialog);
        if (!dialog)
            return;
        // Still visible means the button did not close it. The reason is the first of these that
        // exists: the problem act returned, the recorded messages, a general text.
        if (dialog->isVisible()) {
            // Its check failed: the user reads the message and gives up.
            outcome = !problem.isEmpty() ? problem
                : !m_messages.isEmpty()  ? m_messages.join(QLatin1Char(' '))
                                         : QStringLiteral("the dialog %1 stayed open").arg(dialogName);
            // Ends the dialog's modal loop; without it trigger() would never return and the script
            // would hang.
            dialog->reject();
        } else if (dialog->result() != QDialog::Accepted) {
            outcome = !problem.isEmpty() ? problem : QStringLiteral("the dialog %1 was closed").arg(dialogName);
        }
    });
    m_messages.clear();
    // Must be set before the command runs, since the dialog opens inside trigger(), and cleared
    // after it so that later steps are not taken for dialog steps.
    m_inDialogStep = true;
    watch.start();
    command->trigger();
    watch.stop();
    m_inDialogStep = false;
    // The command ended without the dialog, for instance because it refused with a message; that
    // message is then the reason.
    if (!seen)
        return m_messages.isEmpty() ? QStringLiteral("no dialog %1 opened").arg(dialogName)
                                    : m_messages.join(QLatin1Char(' '));
    // What the command told the user after the dialog (a save refused).
    if (outcome.isEmpty() && !m_messages.isEmpty())
        outcome = m_messages.join(QLatin1Char(' '));
    return outcome;
}

// Returns the first grid inside the page now in front, so a step must bring its tab forward before
// calling this. Null when there are no tabs or the page has no grid.
TKzGrid *KzScriptRunner::currentDetailGrid(QWidget *window)
{
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("DetailTabs"));
    QWidget *page = tabs ? tabs->currentWidget() : nullptr;
    return page ? page->findChild<TKzGrid *>() : nullptr;
}

// Finds the page by its object name, whereas stepTab goes by the caption the user sees.
bool KzScriptRunner::showDetailTab(QWidget *window, const QString &pageName)
{
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("DetailTabs"));
    QWidget *page = tabs ? tabs->findChild<QWidget *>(pageName) : nullptr;
    const int index = page ? tabs->indexOf(page) : -1;
    // indexOf gives -1 for a widget that is not itself a page. isVisibleTo asks whether the tabs
    // would show within the window, so it does not depend on the window itself being on screen.
    if (index < 0 || !tabs->isTabVisible(index) || !tabs->isVisibleTo(window))
        return false;
    tabs->setCurrentIndex(index);
    return true;
}

// As in the other steps here, false means the window was not ready and no result was printed; true
// means finishStep has reported the outcome, be it good or bad.
bool KzScriptRunner::stepTab(const QString &caption)
{
    QWidget *window = nullptr;
    if (!settledCustomerWindow(&window))
        return false;
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("DetailTabs"));
    int index = -1;
    // Stops at the first visible tab with exactly this caption. Without a tab widget the loop does
    // not run and index stays -1, which the test below relies on.
    for (int i = 0; tabs && i < tabs->count() && index < 0; ++i)
        if (tabs->isTabVisible(i) && tabs->tabText(i) == caption)
            index = i;
    if (index < 0 || !tabs->isVisibleTo(window)) {
        finishStep(QStringLiteral("script: tab failed: no tab ") + caption);
        return true;
    }
    // Emptied just before the switch, so a message found afterwards was caused by showing this tab
    // and makes the step fail.
    m_messages.clear();
    tabs->setCurrentIndex(index);
    if (!m_messages.isEmpty()) {
        finishStep(QStringLiteral("script: tab failed: ") + m_messages.join(QLatin1Char(' ')));
        return true;
    }
    // Read after the switch, because the grid is taken from the current page. A page without a
    // grid, or with a closed dataset, reports 0 rows.
    const TKzGrid *grid = currentDetailGrid(window);
    const KzDataSet *rows = grid ? grid->dataSet() : nullptr;
    finishStep(QStringLiteral("script: tab -> %1 rows").arg(rows && rows->Active() ? rows->RecordCount() : 0));
    return true;
}

bool KzScriptRunner::stepCustomerAdd(const QString &name)
{
    QWidget *window = nullptr;
    if (!settledCustomerWindow(&window))
        return false;
    auto *grid = window->findChild<TKzGrid *>(QStringLiteral("CustomerGrid"));
    const QString head = QStringLiteral("script: customer-add ");
    QString why;
    QAction *command = customerCommand(grid, QStringLiteral("NewCustomer"), &why);
    if (command)
        why = runInDialog(command, QStringLiteral("CustomerEditForm"), [&name](QDialog &dialog) {
            const QString problem = typeInto(dialog, QStringLiteral("DBEdit_Cust_Name"), name);
            return problem.isEmpty() ? press(dialog, QStringLiteral("KzButton1")) : problem;
        });
    const KzDataSet *rows = grid->dataSet();
    // Beyond the dialog being accepted, the list must be out of editing and stand on a row with
    // the new name. The serial number printed below is read from that same row.
    if (why.isEmpty() && (!rows || rows->State() != KzDataSetState::Browse || fieldText(rows, "Cust_Name") != name))
        why = QStringLiteral("the new customer is not the list's current row");
    if (!why.isEmpty())
        finishStep(head + QStringLiteral("failed: ") + why);
    else
        finishStep(head + QStringLiteral("ok ") + fieldText(rows, "Cust_SerialNO"));
    return true;
}

bool KzScriptRunner::stepContactAdd(const QString &name)
{
    QWidget *window = nullptr;
    if (!settledCustomerWindow(&window))
        return false;
    const QString head = QStringLiteral("script: contact-add ");
    // The tab comes first because both the menu and the rows checked later belong to the grid of
    // the current page.
    if (!showDetailTab(window, QStringLiteral("TabDetailContact"))) {
        finishStep(head + QStringLiteral("failed: the contact tab is not shown"));
        return true;
    }
    TKzGrid *grid = currentDetailGrid(window);
    QString why;
    QAction *command = customerCommand(grid, QStringLiteral("NewContact"), &why);
    if (command)
        why = runInDialog(command, QStringLiteral("ContactEditForm"), [&name](QDialog &dialog) {
            const QString problem = typeInto(dialog, QStringLiteral("DBEdit_Contact_Name"), name);
            return problem.isEmpty() ? press(dialog, QStringLiteral("KzButton1")) : problem;
        });
    const KzDataSet *rows = grid ? grid->dataSet() : nullptr;
    // Unlike customer-add, this searches the whole list, so the contact need not be the current
    // row.
    if (why.isEmpty()
        && (!rows || rows->State() != KzDataSetState::Browse
            || rowWith(grid, QStringLiteral("Contact_Name"), name) < 0))
        why = QStringLiteral("the contact is not listed");
    finishStep(head + (why.isEmpty() ? QStringLiteral("ok") : QStringLiteral("failed: ") + why));
    return true;
}

bool KzScriptRunner::stepActivityAdd(const QString &subject)
{
    QWidget *window = nullptr;
    if (!settledCustomerWindow(&window))
        return false;
    const QString head = QStringLiteral("script: activity-add ");
    if (!showDetailTab(window, QStringLiteral("TabDetailActive"))) {
        finishStep(head + QStringLiteral("failed: the activity tab is not shown"));
        return true;
    }
    TKzGrid *grid = currentDetailGrid(window);
    QString why;
    QAction *command = customerCommand(grid, QStringLiteral("NewCust_Active"), &why);
    if (command)
        why = runInDialog(command, QStringLiteral("Cust_ActiveEditForm"), [&subject](QDialog &dialog) {
            const QString problem = typeInto(dialog, QStringLiteral("BE_Cust_Active_Name"), subject);
            return problem.isEmpty() ? press(dialog, QStringLiteral("KzButton1")) : problem;
        });
    const KzDataSet *rows = grid ? grid->dataSet() : nullptr;
    // The subject is not looked up in the list: the result rests on the accepted dialog, the
    // absence of messages and the dataset being back in Browse.
    if (why.isEmpty() && (!rows || rows->State() != KzDataSetState::Browse))
        why = QStringLiteral("the activity is not saved");
    finishStep(head + (why.isEmpty() ? QStringLiteral("ok") : QStringLiteral("failed: ") + why));
    return true;
}

bool KzScriptRunner::stepCustomerShare(const QString &userName)
{
    QWidget *window = nullptr;
    if (!settledCustomerWindow(&window))
        return false;
    auto *grid = window->findChild<TKzGrid *>(QStringLiteral("CustomerGrid"));
    QString why;
    QAction *command = customerCommand(grid, QStringLiteral("ShareCustomer"), &why);
    if (command)
        why = runInDialog(command, QStringLiteral("ShareCustomerForm"), [&userName](QDialog &dialog) {
            auto *users = dialog.findChild<TKzGrid *>(QStringLiteral("SourceGrid"));
            auto *chosen = dialog.findChild<TKzGrid *>(QStringLiteral("TargetGrid"));
            if (!users || !chosen)
                return QStringLiteral("the dialog has no user lists");
            // A user already among the chosen is not added again; the step goes straight to the
            // closing button.
            if (rowWith(chosen, QStringLiteral("User_Name"), userName) < 0) {
                const int row = rowWith(users, QStringLiteral("User_Name"), userName);
                if (row < 0)
                    return QStringLiteral("no user ") + userName;
                // The user's row alone selected, then ">".
                users->view()->clearSelection();
                users->focusDataRow(row);
                const QString problem = press(dialog, QStringLiteral("AddButton"));
                if (!problem.isEmpty())
                    return problem;
                // press() reports only that the click was made, so the target list is read again
                // to see that the user arrived there.
                if (rowWith(chosen, QStringLiteral("User_Name"), userName) < 0)
                    return QStringLiteral("%1 was not added").arg(userName);
            }
            return press(dialog, QStringLiteral("Button1"));
        });
    finishStep(QStringLiteral("script: customer-share ")
               + (why.isEmpty() ? QStringLiteral("ok") : QStringLiteral("failed: ") + why));
    return true;
}

bool KzScriptRunner::stepCustomerDelete()
{
    QWidget *window = nullptr;
    if (!settledCustomerWindow(&window))
        return false;
    auto *grid = window->findChild<TKzGrid *>(QStringLiteral("CustomerGrid"));
    const QString head = QStringLiteral("script: customer-delete ");
    const KzDataSet *rows = grid->dataSet();
    // Taken before the deletion, because afterwards the current row is another one or none. The ID
    // also tells apart customers who share a name.
    const QString id = fieldText(rows, "Cust_ID");
    QString why;
    if (id.isEmpty())
        why = QStringLiteral("no current customer");
    // Without a current customer the command is not even looked up, which keeps the reason set
    // above.
    QAction *command = why.isEmpty() ? customerCommand(grid, QStringLiteral("DeleteCustomer"), &why) : nullptr;
    if (command) {
        // The question "delete?" is answered Yes; every other one No.
        KzClientMessages::setQuestionHook([](const QString &, const QString &) { return KzClientMessages::Yes; });
        m_messages.clear();
        // Returns when the command is done, its question having been answered by the hook, so the
        // hook has to be in place before this line.
        command->trigger();
        // Puts the usual No back straight away, before the result is judged, so that no later step
        // has its questions answered Yes.
        answerNo();
        // A message from the command takes precedence as the reason; only when it said nothing is
        // the list searched for the remembered ID.
        if (!m_messages.isEmpty())
            why = m_messages.join(QLatin1Char(' '));
        else if (rowWith(grid, QStringLiteral("Cust_ID"), id) >= 0)
            why = QStringLiteral("the customer is still listed");
    }
    finishStep(head + (why.isEmpty() ? QStringLiteral("ok") : QStringLiteral("failed: ") + why));
    return true;
}
