// The office module's verbs: they act in the open document window as a user
// would (a click on a folder, the menu's commands, the dialogs answered).
#include "client/office/OfficeScriptSteps.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>

#include "client/core/DM_Client.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzScriptSteps.h"
#include "client/office/Bulletin.h"
#include "client/office/BulletinDM.h"
#include "client/office/BulletinEdit.h"
#include "client/office/Bulletin_Read.h"
#include "client/office/DocumentManagerTemplate.h"
#include "client/office/InfoManager.h"
#include "client/office/InfoManagerDM.h"
#include "client/office/OfficeCommandNames.h"
#include "client/office/Scheduler.h"
#include "client/office/SchedulerDM.h"
#include "client/office/SchedulerEventEditor.h"
#include "client/office/SchedulerView.h"
#include "client/office/ServiceEdit.h"
#include "client/office/ServiceManager.h"
#include "client/office/ServiceManagerDM.h"
#include "client/office/WorkPlan.h"
#include "client/office/WorkPlanDM.h"
#include "client/office/WorkPlanEdit.h"
#include "client/office/Worktable.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// Goes with each verb registered below. It is built during static initialisation, so the
// registration must not be run from another source file's static initialiser, where this string
// might not exist yet.
const QString kModule = QStringLiteral("office");

// The open document window's tree and list; null (the step tried again
// later) until the main window and the document window are there.
TDocumentManagerTemplateForm *documentWindow(KzScriptRun &run)
{
    // A handler that gets null from this or the other window getters must return at once without
    // finishStep, since the step is still pending. The handler later runs again from its top, so
    // it must change nothing before it has its window.
    if (!run.waitForMainWindow())
        return nullptr;
    // The form is a child inside the window of this name, so it is looked up by type beneath it;
    // the other getters cast the found window itself.
    QWidget *window = run.findWindow(QStringLiteral("DocumentManagerForm"));
    auto *form = window ? window->findChild<TDocumentManagerTemplateForm *>() : nullptr;
    if (!form) {
        run.retryLater(QStringLiteral("the document window is not open"));
        return nullptr;
    }
    // Runs on each fetch, so the form's activation handler has been through before a folder or
    // file step reads the selection or the list.
    form->FormActivate();
    return form;
}

// The open knowledge window; null (the step tried again later) until it is.
TInfoManagerForm *infoWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return nullptr;
    // qobject_cast passes null through and also gives null for a window of another class under
    // this name, so both cases end in the same retry.
    auto *form = qobject_cast<TInfoManagerForm *>(run.findWindow(QStringLiteral("InfoManagerForm")));
    if (!form)
        run.retryLater(QStringLiteral("the knowledge window is not open"));
    return form;
}

// The last message shown since the step began, or the error's text.
QString failure(KzScriptRun &run, const QString &fallback)
{
    // Only the last message reaches the script's result; the fallback serves when the action
    // failed without showing one.
    return run.messages().isEmpty() ? fallback : run.messages().last();
}

// Runs the act and turns its result into text: empty for success, otherwise the reason. False from
// the act yields the last message shown or "refused", and a KzError yields its own text; other
// exception types pass through. Acts that have no result of their own return true, so for them
// only a KzError counts as failure here.
template <typename Act>
QString attempt(KzScriptRun &run, Act act)
{
    // Must come before the act, or a message left from earlier work would be reported as the
    // reason for this failure. Attempts nest when a dialog is saved inside a command, and the
    // inner one then clears the list again; the dialog's reason survives because its caller keeps
    // the returned string.
    run.messages().clear();
    try {
        if (act())
            return QString();
        return failure(run, QStringLiteral("refused"));
    } catch (const KzError &e) {
        return e.message();
    }
}

// The editor's save (its OK's action) as attempt runs it.
template <typename Editor>
QString saveIn(KzScriptRun &run, Editor &edit)
{
    // DoAction gives no result here, so Saved is asked afterwards. A save that the editor turned
    // down with a message therefore comes back as that message, and one turned down silently as
    // "refused".
    return attempt(run, [&] {
        edit.DoAction();
        return edit.Saved();
    });
}

// The open calendar window; null (the step tried again later) until it is.
TSchedulerForm *calendarWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return nullptr;
    auto *form = qobject_cast<TSchedulerForm *>(run.findWindow(QStringLiteral("SchedulerForm")));
    if (!form)
        run.retryLater(QStringLiteral("the calendar window is not open"));
    return form;
}

// Joins the two parts and reads them by one fixed format, so a date given alone means midnight at
// its start. Text that does not fit gives an invalid QDateTime instead of an error, and callers
// have to test isValid.
QDateTime scriptDateTime(const QString &date, const QString &time = QStringLiteral("00:00"))
{
    return QDateTime::fromString(date + QLatin1Char(' ') + time, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The pattern of an event-add step: KIND COUNT over the entry's start.
std::optional<KzRecurrence::Pattern> scriptPattern(const QString &kind, int count, const QDateTime &start)
{
    using KzRecurrence::Kind;
    // The words are matched exactly, in lower case. Everything but the count comes from the
    // default pattern for that kind and start, so "weekly 4" is the default weekly pattern at that
    // start with its count set to 4. An unknown word gives nullopt, which the caller reports.
    const std::pair<const char *, Kind> kinds[] = {
        {"daily", Kind::Daily}, {"weekly", Kind::Weekly}, {"monthly", Kind::Monthly}, {"yearly", Kind::Yearly}};
    for (const auto &[name, k] : kinds) {
        if (kind == QLatin1String(name)) {
            KzRecurrence::Pattern p = KzRecurrence::defaultPattern(k, start);
            p.count = count;
            return p;
        }
    }
    return std::nullopt;
}

// The open worktable; null (the step tried again later) until it is.
TWorktableForm *worktableWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return nullptr;
    auto *form = qobject_cast<TWorktableForm *>(run.findWindow(QStringLiteral("WorktableForm")));
    if (!form)
        run.retryLater(QStringLiteral("the worktable is not open"));
    return form;
}

// Refreshes the worktable first, so that the nodes listed come from current data. The result is
// one text of several lines, a count and then one line per node: two nodes give three lines, the
// first ending in "2 nodes".
void stepWorktable(KzScriptRun &run, const QStringList &, const QString &)
{
    using namespace KzScriptActions;
    TWorktableForm *form = worktableWindow(run);
    if (!form)
        return;
    form->RefreshData();
    const QList<QTreeWidgetItem *> nodes = form->countNodes();
    QStringList lines{QStringLiteral("script: worktable -> %1 nodes").arg(nodes.size())};
    for (QTreeWidgetItem *node : nodes)
        lines << QStringLiteral("script: worktable node ") + node->text(0);
    run.finishStep(lines.join(QLatin1Char('\n')));
}

// Opens a worktable node by the beginning of its text and reports how many rows the opened
// window's grid holds. Success takes two things: the double click raised no KzError, and the
// window belonging to the node's kind can be found afterwards.
void stepWorktableOpen(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TWorktableForm *form = worktableWindow(run);
    if (!form)
        return;
    QTreeWidgetItem *node = nullptr;
    // A prefix is enough, and the first match in countNodes order wins: once node is set, the test
    // on it keeps later matches from replacing it.
    for (QTreeWidgetItem *n : form->countNodes())
        if (!node && n->text(0).startsWith(rest.trimmed()))
            node = n;
    if (!node) {
        run.finishStep(outcome(QStringLiteral("worktable-open"), QStringLiteral("no such node")));
        return;
    }
    // The double-click handler is given no item, so the node has to be made current before it is
    // called.
    form->KzTreeView1->setCurrentItem(node);
    const QString why = attempt(run, [&] {
        form->KzTreeView1DblClick();
        return true;
    });
    // The remainder folds state indexes from SystemOffset upwards onto the plain kinds, so
    // SystemOffset + 3 and 3 lead to the same window. The name from windowOf carries one leading
    // character that findWindow's names do not have, and mid(1) drops it.
    const int kind = TWorktableForm::stateIndexOf(node) % TWorktableForm::SystemOffset;
    QWidget *opened = run.findWindow(TWorktableForm::windowOf(kind).mid(1));
    if (!why.isEmpty() || !opened) {
        run.finishStep(
            outcome(QStringLiteral("worktable-open"), why.isEmpty() ? QStringLiteral("no window opened") : why));
        return;
    }
    // A window without a grid still counts as opened and is reported with 0 rows.
    auto *grid = opened->findChild<TKzGrid *>();
    run.finishStep(QStringLiteral("script: worktable-open -> %1 rows in %2")
                       .arg(grid ? rowCount(grid) : 0)
                       .arg(opened->objectName()));
}

void addWorktableSteps(KzScriptSteps &steps)
{
    using namespace KzScriptActions;
    // clang-format off
    steps.add({.verb = QStringLiteral("worktable"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("worktable"), .module = kModule, .handler = stepWorktable});
    // The handlers index args without looking at its size, so fewest must cover the highest index
    // they read unconditionally. A most of -1 is used where the text may run over several words;
    // such handlers take it from rest or join the words again.
    steps.add({.verb = QStringLiteral("worktable-open"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("worktable-open TEXT"), .module = kModule, .handler = stepWorktableOpen});
    // clang-format on
}

// The open bulletin board; null (the step tried again later) until it is.
TBulletinForm *bulletinWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return nullptr;
    auto *form = qobject_cast<TBulletinForm *>(run.findWindow(QStringLiteral("BulletinForm")));
    if (!form)
        run.retryLater(QStringLiteral("the bulletin board is not open"));
    return form;
}

// Adds a bulletin by triggering the window's own add action and filling the dialog that this
// opens. The arguments are the title, the text and then one or more readers by user name. A reason
// found inside the dialog outranks one from the action, as it is the more exact of the two.
void stepBulletinAdd(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    TBulletinForm *form = bulletinWindow(run);
    if (!form)
        return;
    QString why;
    // The play object has to exist before the action is triggered and live until it returns,
    // because the callback runs inside that call. The callback cannot return a result, so it
    // leaves its reason in why, captured by reference.
    KzDialogPlay<TBulletinEditForm, TBulletinDMForm> edit([&](TBulletinEditForm &dialog) {
        why = typeInto(dialog, QStringLiteral("KzDBEdit1"), args[0]);
        if (!why.isEmpty())
            return;
        dialog.KzDBMemo1->setPlainText(args[1]);
        // The script gives names while AddReaders takes IDs, so each name is looked up row by row
        // in the dialog's user data; the first row with exactly that name supplies the ID.
        const int name = dialog.SourceDataSet.fieldIndex(QStringLiteral("User_Name"));
        const int id = dialog.SourceDataSet.fieldIndex(QStringLiteral("User_ID"));
        QStringList readers;
        for (const QString &user : args.mid(2)) {
            QString found;
            for (int row = 0; row < dialog.SourceDataSet.RecordCount() && found.isEmpty(); ++row)
                if (dialog.SourceDataSet.valueAt(row, name).toString() == user)
                    found = dialog.SourceDataSet.valueAt(row, id).toString();
            // An unknown name ends the callback before AddReaders and the save. With three names
            // of which the last is unknown, none of the three becomes a reader and nothing is
            // saved by this step.
            if (found.isEmpty()) {
                why = QStringLiteral("no such user ") + user;
                return;
            }
            readers << found;
        }
        dialog.AddReaders(readers);
        why = saveIn(run, dialog);
    });
    const QString failed = attempt(run, [&] {
        form->DM->Action(QLatin1String(KzOfficeCommand::Bulletin_Add))->trigger();
        return true;
    });
    run.finishStep(outcome(QStringLiteral("bulletin-add"), why.isEmpty() ? failed : why));
}

// Forces one tick of the client's poll and answers the bulletin popup if that brings one up. There
// are three results: the error, "none" when no popup came, or the title of the bulletin read.
void stepBulletinRead(KzScriptRun &run, const QStringList &, const QString &)
{
    using namespace KzScriptActions;
    if (!run.waitForMainWindow())
        return;
    QString title;
    // The runner stands in for showing the popup: it notes the title and presses the button. It
    // holds a reference to the local title, so it must not stay installed once this function has
    // returned.
    TBulletin_ReadForm::setRunner([&](TBulletin_ReadForm &popup) {
        title = popup.KzDBEdit1->text();
        popup.KzButton1Click();
    });
    // The poll's tick at once, when the system option has the poll on.
    const QString why = attempt(run, [&] {
        // With the poll switched off the timer is not active, so no tick is made and the step ends
        // with "none" rather than an error.
        if (DM_ClientForm && DM_ClientForm->AgentTimer->isActive())
            DM_ClientForm->AgentTimerTimer();
        return true;
    });
    // Placed after the attempt and before any result is reported, so the runner is removed on
    // success and after a KzError alike.
    TBulletin_ReadForm::setRunner({});
    if (!why.isEmpty())
        run.finishStep(outcome(QStringLiteral("bulletin-read"), why));
    else if (title.isNull())
        run.finishStep(QStringLiteral("script: bulletin-read -> none"));
    else
        run.finishStep(QStringLiteral("script: bulletin-read ok ") + title);
}

void addBulletinSteps(KzScriptSteps &steps)
{
    using namespace KzScriptActions;
    // clang-format off
    steps.add({.verb = QStringLiteral("bulletin-add"), .fewest = 3, .most = 100,
               .usage = QStringLiteral("bulletin-add TITLE TEXT USER..."), .module = kModule,
               .handler = stepBulletinAdd});
    steps.add({.verb = QStringLiteral("bulletin-read"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("bulletin-read"), .module = kModule, .handler = stepBulletinRead});
    // clang-format on
}

// The open work-plan window; null (the step tried again later) until it is.
TWorkPlanForm *workPlanWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return nullptr;
    auto *form = qobject_cast<TWorkPlanForm *>(run.findWindow(QStringLiteral("WorkPlanForm")));
    if (!form)
        run.retryLater(QStringLiteral("the work-plan window is not open"));
    return form;
}

// Runs the command of the menu as a user reaches it: the menu's rules
// first, then the command when they leave it enabled; the dialog it opens
// answered by `answer`. Empty, or why it failed.
QString planCommand(KzScriptRun &run, TWorkPlanForm &form, void (TWorkPlanForm::*popup)(), const char *command,
                    const std::function<QString(QDialog &)> &answer = {})
{
    (form.*popup)();
    // The popup handler has just applied the menu's rules to the actions, so their state is read
    // only now. Read earlier, it could still reflect a previous selection, and the command would
    // be wrongly run or refused.
    QAction *action = form.DM->Action(QString::fromLatin1(command));
    if (!action->isEnabled() || !action->isVisible())
        return QStringLiteral("the command %1 is disabled").arg(QLatin1String(command));
    QString why;
    // One callback serves both dialog classes and receives a plain QDialog, which the answer casts
    // to the class its command opens. The answer may be left out, as plan-review does; a dialog is
    // then given no input by this callback.
    KzDialogPlays<TWorkPlanDMForm, TWorkPlanEditForm, TWorkPlanProgressForm> dialogs([&](QDialog &dialog) {
        if (answer)
            why = answer(dialog);
    });
    const QString failed = attempt(run, [&] {
        // The command's method is called directly instead of triggering the action, so a KzError
        // from it reaches attempt without passing through Qt's signal delivery. A further command
        // needs its own branch here: a name that matches none runs nothing and still returns an
        // empty reason.
        const QString name = QString::fromLatin1(command);
        if (name == QLatin1String(KzOfficeCommand::NewWorkPlan))
            form.DM->NewWorkPlan();
        else if (name == QLatin1String(KzOfficeCommand::NewProgress))
            form.DM->NewProgress();
        else if (name == QLatin1String(KzOfficeCommand::ReviewWorkPlan))
            form.DM->ReviewWorkPlan();
        return true;
    });
    // The dialog's own reason comes first. The outer attempt returns empty when the dialog was
    // merely refused, because its act ends in true, so dropping why would turn a failed save into
    // a success.
    return why.isEmpty() ? failed : why;
}

void stepPlanAdd(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TWorkPlanForm *form = workPlanWindow(run);
    if (!form)
        return;
    // The whole rest of the line is the title, so it needs no quoting for spaces. If the title
    // cannot be typed in, the save is skipped and the typing problem becomes the result.
    const QString why =
        planCommand(run, *form, &TWorkPlanForm::Menu_MainPopup, KzOfficeCommand::NewWorkPlan, [&](QDialog &dialog) {
            QString failed = typeInto(dialog, QStringLiteral("Edit_Title"), rest.trimmed());
            if (failed.isEmpty())
                failed = saveIn(run, dynamic_cast<TWorkPlanEditForm &>(dialog));
            return failed;
        });
    run.finishStep(outcome(QStringLiteral("plan-add"), why));
}

void stepPlanProgressAdd(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TWorkPlanForm *form = workPlanWindow(run);
    if (!form)
        return;
    // This goes through the progress menu's popup handler, not the main menu's, since that is
    // where the rules for this command are applied. The step names no plan and leaves the choice
    // to the window's current state.
    const QString why =
        planCommand(run, *form, &TWorkPlanForm::Menu_ProgressPopup, KzOfficeCommand::NewProgress, [&](QDialog &dialog) {
            auto &edit = dynamic_cast<TWorkPlanProgressForm &>(dialog);
            edit.Edit_Content->setPlainText(rest.trimmed());
            return saveIn(run, edit);
        });
    run.finishStep(outcome(QStringLiteral("plan-progress-add"), why));
}

void stepPlanReview(KzScriptRun &run, const QStringList &, const QString &)
{
    using namespace KzScriptActions;
    TWorkPlanForm *form = workPlanWindow(run);
    if (!form)
        return;
    // No answer is passed, so the result rests on the main menu's rules and on whether the command
    // raises a KzError.
    run.finishStep(outcome(QStringLiteral("plan-review"),
                           planCommand(run, *form, &TWorkPlanForm::Menu_MainPopup, KzOfficeCommand::ReviewWorkPlan)));
}

void addWorkPlanSteps(KzScriptSteps &steps)
{
    using namespace KzScriptActions;
    // clang-format off
    steps.add({.verb = QStringLiteral("plan-add"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("plan-add TITLE"), .module = kModule, .handler = stepPlanAdd});
    steps.add({.verb = QStringLiteral("plan-progress-add"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("plan-progress-add TEXT"), .module = kModule, .handler = stepPlanProgressAdd});
    steps.add({.verb = QStringLiteral("plan-review"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("plan-review"), .module = kModule, .handler = stepPlanReview});
    // clang-format on
}

// The open service window; null (the step tried again later) until it is.
TServiceManagerForm *serviceWindow(KzScriptRun &run)
{
    if (!run.waitForMainWindow())
        return nullptr;
    auto *form = qobject_cast<TServiceManagerForm *>(run.findWindow(QStringLiteral("ServiceManagerForm")));
    if (!form)
        run.retryLater(QStringLiteral("the service window is not open"));
    return form;
}

// Runs a service command as a user reaches it through its menu; the dialog
// it opens answered by `answer`. Empty, or why it failed.
QString serviceCommand(KzScriptRun &run, TServiceManagerForm &form, void (TServiceManagerForm::*popup)(),
                       const char *command, const std::function<QString(QDialog &)> &answer)
{
    (form.*popup)();
    // As with the plan commands, the state is read after the popup handler has applied the menu's
    // rules; a hidden action counts as disabled too.
    QAction *action = form.DM->Action(QString::fromLatin1(command));
    if (!action->isEnabled() || !action->isVisible())
        return QStringLiteral("the command %1 is disabled").arg(QLatin1String(command));
    QString why;
    // Here the callback calls answer without testing it, so unlike in planCommand the caller must
    // always pass one; calling an empty std::function throws.
    KzDialogPlays<TServiceManagerDMForm, TServiceEditForm, TService_LogEditForm> dialogs(
        [&](QDialog &dialog) { why = answer(dialog); });
    const QString failed = attempt(run, [&] {
        // Only two commands are told apart: anything other than NewService runs NewLog, so a third
        // one needs its own test here.
        if (QLatin1String(command) == QLatin1String(KzOfficeCommand::NewService))
            form.DM->NewService();
        else
            form.DM->NewLog();
        return true;
    });
    return why.isEmpty() ? failed : why;
}

// The party box's button as a user presses it: in the customer picker the
// name searched, its row taken, OK; empty once the case names the party.
QString pickServiceParty(KzScriptRun &run, TServiceEditForm &edit, const QString &party)
{
    using namespace KzScriptActions;
    // runInDialog takes an action to start the dialog with, and the party box has only a click
    // method, so a local action is wired to it. The action lives on the stack and is used only
    // within this call.
    QAction button;
    QObject::connect(&button, &QAction::triggered, edit.Edit_Service_CustName, &TKzButtonEdit::ButtonClick);
    const QString why = runInDialog(run, &button, QStringLiteral("Select_CustomerForm"), [&party](QDialog &picker) {
        QString problem = typeInto(picker, QStringLiteral("Edit_Search"), party);
        if (problem.isEmpty())
            problem = press(picker, QStringLiteral("Button_Search"));
        if (!problem.isEmpty())
            return problem;
        // A missing grid and a name that is not among the rows both give -1 and end in the same
        // message. The row is focused before OK is pressed, so that OK finds the wanted customer
        // as the current one.
        auto *grid = picker.findChild<TKzGrid *>(QStringLiteral("KzGrid1"));
        const int row = grid ? rowWith(grid, QStringLiteral("Cust_Name"), party) : -1;
        if (row < 0)
            return QStringLiteral("no customer ") + party;
        grid->focusDataRow(row);
        return press(picker, QStringLiteral("KzButton1"));
    });
    if (!why.isEmpty())
        return why;
    // Pressing OK does not prove that the choice arrived, so the case's own field is compared with
    // the name asked for. The comparison is exact, including case and spaces.
    if (edit.DM->ServiceDataSet.FieldByName(QStringLiteral("Service_CustName")).AsString() != party)
        return QStringLiteral("the picker did not take ") + party;
    return QString();
}

void stepServiceAdd(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    TServiceManagerForm *form = serviceWindow(run);
    if (!form)
        return;
    // Set before the menu's rules run, so that they and the new case start from the same source
    // whatever was chosen in the window earlier.
    form->Edit_Source->setCurrentIndex(0);
    const QString why = serviceCommand(
        run, *form, &TServiceManagerForm::Menu_MainPopup, KzOfficeCommand::NewService, [&](QDialog &dialog) {
            auto &edit = dynamic_cast<TServiceEditForm &>(dialog);
            edit.Edit_Service_Name->setText(args.at(0));
            // The subject is written to the edit and to the dataset field, so the record already
            // holds it while the customer picker is running.
            form->DM->ServiceDataSet.FieldByName(QStringLiteral("Service_Name")).setAsString(args.at(0));
            // Everything after the subject is the party: the arguments Leak, North and Mill give
            // the subject "Leak" and the party "North Mill". A subject with spaces must therefore
            // arrive as a single argument.
            const QString party = args.mid(1).join(QLatin1Char(' '));
            const QString picked = pickServiceParty(run, edit, party);
            if (!picked.isEmpty())
                return picked;
            // The feedback date and text are filled in by the step itself, as the verb has no
            // arguments for them. The date comes from the client's GetDate, and the text for the
            // subject Leak is "script: Leak".
            edit.Edit_Service_FeedbackDate->setDate(DM_ClientForm->GetDate());
            edit.Edit_Service_Feedback->setPlainText(QStringLiteral("script: ") + args.at(0));
            return saveIn(run, edit);
        });
    run.finishStep(outcome(QStringLiteral("service-add"), why));
}

void stepServiceLogAdd(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TServiceManagerForm *form = serviceWindow(run);
    if (!form)
        return;
    // The entry is made through the log menu and its rules. The verb names no case, so the one the
    // window currently works on has to be the right one before this step runs.
    const QString why =
        serviceCommand(run, *form, &TServiceManagerForm::Menu_LogPopup, KzOfficeCommand::NewLog, [&](QDialog &dialog) {
            auto &edit = dynamic_cast<TService_LogEditForm &>(dialog);
            edit.Edit_Service_Describing->setPlainText(rest.trimmed());
            return saveIn(run, edit);
        });
    run.finishStep(outcome(QStringLiteral("service-log-add"), why));
}

void addServiceSteps(KzScriptSteps &steps)
{
    using namespace KzScriptActions;
    // clang-format off
    steps.add({.verb = QStringLiteral("service-add"), .fewest = 2, .most = -1,
               .usage = QStringLiteral("service-add SUBJECT PARTY"), .module = kModule, .handler = stepServiceAdd});
    steps.add({.verb = QStringLiteral("service-log-add"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("service-log-add TEXT"), .module = kModule, .handler = stepServiceLogAdd});
    // clang-format on
}

void stepFolderSelect(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TDocumentManagerTemplateForm *form = documentWindow(run);
    if (!form)
        return;
    // The caption is searched through the data module, and null means that no folder has it.
    // Selecting the node comes before the count, since the reported rows are those the list shows
    // for the new selection.
    TFolderNode *node = form->DM->findNode(rest.trimmed());
    if (!node) {
        run.finishStep(outcome(QStringLiteral("folder-select"), QStringLiteral("no such folder")));
        return;
    }
    form->selectNode(node);
    run.finishStep(rows(QStringLiteral("folder-select"), form->ListView1->topLevelItemCount()));
}

void stepFolderAdd(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TDocumentManagerTemplateForm *form = documentWindow(run);
    if (!form)
        return;
    // The new folder goes under the selected node, so an earlier folder-select decides its place.
    // With nothing selected, or only the root, it goes under the ftMy branch instead.
    TFolderNode *parent = form->DM->selectedNode();
    if (!parent || parent->attr.FolderType == TFolderType::ftRoot)
        parent = form->DM->branchNode(TFolderType::ftMy);
    const QString why = attempt(run, [&] { return form->DM->SaveNewFolder(parent, rest); });
    run.finishStep(outcome(QStringLiteral("folder-add"), why));
}

void stepFileImport(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TDocumentManagerTemplateForm *form = documentWindow(run);
    if (!form)
        return;
    TFolderNode *folder = form->DM->selectedNode();
    // Questions raised during the import are answered with yes, as nobody is there to do it. The
    // setting belongs to the run and not to this step, so it must be switched off again below or
    // later steps would agree to their questions as well.
    run.answerQuestionsYes(true);
    // The tests run from left to right, so ImportFile is reached only with a selected node that is
    // a folder. No selection, a node of another kind and an empty result from the import all count
    // as failure.
    const QString why = attempt(
        run, [&] { return folder && folder->isFolder() && !form->DM->ImportFile(folder, rest.trimmed()).isEmpty(); });
    run.answerQuestionsYes(false);
    run.finishStep(outcome(QStringLiteral("file-import"), why));
}

void stepFileOpen(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TDocumentManagerTemplateForm *form = documentWindow(run);
    if (!form)
        return;
    // Only the list now on display is searched, by the full name in the dlName column, so the
    // file's folder has to be selected first. Of several equal names the first is opened.
    const QList<QTreeWidgetItem *> items = form->ListView1->findItems(rest.trimmed(), Qt::MatchExactly, dlName);
    if (items.isEmpty()) {
        run.finishStep(outcome(QStringLiteral("file-open"), QStringLiteral("no such file")));
        return;
    }
    // The double-click handler takes no item and works from the list's current one.
    form->ListView1->setCurrentItem(items.first());
    const QString why = attempt(run, [&] {
        form->ListView1DblClick();
        return true;
    });
    run.finishStep(outcome(QStringLiteral("file-open"), why));
}

// folder-select, folder-add, file-import, file-open: the file cabinet's folders and files.
void addFileSteps(KzScriptSteps &steps)
{
    using namespace KzScriptActions;
    // clang-format off
    steps.add({.verb = QStringLiteral("folder-select"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("folder-select CAPTION"), .module = kModule, .handler = stepFolderSelect});
    steps.add({.verb = QStringLiteral("folder-add"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("folder-add NAME"), .module = kModule, .handler = stepFolderAdd});
    steps.add({.verb = QStringLiteral("file-import"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("file-import PATH"), .module = kModule, .handler = stepFileImport});
    steps.add({.verb = QStringLiteral("file-open"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("file-open NAME"), .module = kModule, .handler = stepFileOpen});
    // clang-format on
}

void stepInfoCategory(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TInfoManagerForm *form = infoWindow(run);
    if (!form)
        return;
    // A category is added like an article, only with the folder kind and a page of its own, here
    // the new-item page written to a scratch file. The temporary directory is deleted when this
    // lambda ends, so AddItem has to be called inside it.
    const QString why = attempt(run, [&] {
        QTemporaryDir scratch;
        const QString page = scratch.filePath(QStringLiteral("Info.htm"));
        QFile f(page);
        f.open(QIODevice::WriteOnly);
        f.write(TInfoManagerDMForm::NewItemPage().toUtf8());
        // Closing writes out what is still buffered; AddItem is given only the path and could
        // otherwise find an incomplete page.
        f.close();
        return !form->AddItem(TInfoManagerDMForm::kFolderKind, rest.trimmed(), page).isEmpty();
    });
    run.finishStep(outcome(QStringLiteral("info-category"), why));
}

void stepInfoArticle(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    TInfoManagerForm *form = infoWindow(run);
    if (!form)
        return;
    // The second argument is the path of the article's page and is passed on as it stands. The
    // verb takes exactly two arguments, so a title with spaces must arrive as one. An empty result
    // from AddItem counts as failure.
    const QString why = attempt(
        run, [&] { return !form->AddItem(TInfoManagerDMForm::kArticleKind, args.at(0), args.at(1)).isEmpty(); });
    run.finishStep(outcome(QStringLiteral("info-article"), why));
}

void stepInfoView(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TInfoManagerForm *form = infoWindow(run);
    if (!form)
        return;
    QTreeWidgetItem *node = form->findNode(rest.trimmed());
    if (!node) {
        run.finishStep(outcome(QStringLiteral("info-view"), QStringLiteral("no such item")));
        return;
    }
    int attachments = 0;
    const QString why = attempt(run, [&] {
        // Blocks the tree's signals while the current item changes, so slots connected to them do
        // not run as well. ViewInfo is called directly instead, because the step needs the number
        // of attachments it returns.
        const QSignalBlocker quiet(form->KzTreeView1);
        form->KzTreeView1->setCurrentItem(node);
        attachments = form->ViewInfo(node);
        return true;
    });
    run.finishStep(why.isEmpty() ? QStringLiteral("script: info-view -> %1 attachments").arg(attachments)
                                 : outcome(QStringLiteral("info-view"), why));
}

void stepInfoFind(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TInfoManagerForm *form = infoWindow(run);
    if (!form)
        return;
    // The text may be empty, as the verb accepts no arguments; the search then runs with an empty
    // box. The count is taken from FolderDataSet after the click.
    form->KzEdit3->setText(rest);
    const QString why = attempt(run, [&] {
        form->bn_SearchClick();
        return true;
    });
    run.finishStep(why.isEmpty() ? rows(QStringLiteral("info-find"), form->DM->FolderDataSet.RecordCount())
                                 : outcome(QStringLiteral("info-find"), why));
}

// info-category, info-article, info-view, info-find: the information library.
void addInfoSteps(KzScriptSteps &steps)
{
    using namespace KzScriptActions;
    // clang-format off
    steps.add({.verb = QStringLiteral("info-category"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("info-category NAME"), .module = kModule, .handler = stepInfoCategory});
    steps.add({.verb = QStringLiteral("info-article"), .fewest = 2, .most = 2,
               .usage = QStringLiteral("info-article TITLE FILE"), .module = kModule, .handler = stepInfoArticle});
    steps.add({.verb = QStringLiteral("info-view"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("info-view TITLE"), .module = kModule, .handler = stepInfoView});
    steps.add({.verb = QStringLiteral("info-find"), .fewest = 0, .most = -1,
               .usage = QStringLiteral("info-find TEXT"), .module = kModule, .handler = stepInfoFind});
    // clang-format on
}

void stepEventAdd(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    TSchedulerForm *form = calendarWindow(run);
    if (!form)
        return;
    const QDateTime start = scriptDateTime(args.at(1), args.at(2));
    const int minutes = args.at(3).toInt();
    QString party;
    std::optional<KzRecurrence::Pattern> pattern;
    // The number of arguments decides what the optional ones mean. Four give neither party nor
    // recurrence. Five have the party at index 4, and next moves to 5, which leaves too few for a
    // pattern. Six have no party, so the pattern is read from 4 and 5. Seven have the party at 4
    // and the pattern at 5 and 6.
    int next = 4;
    if (args.size() == 5 || args.size() == 7)
        party = args.at(next++);
    if (args.size() >= next + 2) {
        // Checked before the date, so a line with both an unknown kind and a bad date reports the
        // recurrence.
        pattern = scriptPattern(args.at(next), args.at(next + 1).toInt(), start);
        if (!pattern) {
            run.finishStep(outcome(QStringLiteral("event-add"), QStringLiteral("unknown recurrence")));
            return;
        }
    }
    // toInt gives 0 for text that is not a number, so the test for a positive length catches that
    // as well as a real zero or a negative value.
    if (!start.isValid() || minutes <= 0) {
        run.finishStep(outcome(QStringLiteral("event-add"), QStringLiteral("bad date, time or minutes")));
        return;
    }
    // Brings the calendar to the day view of the start date before the entry is drawn there,
    // whatever view an earlier step left behind.
    form->ViewDateClick();
    form->showDate(start.date());
    // Stands for the user's drawing of an entry, because runInDialog needs an action to trigger.
    // The end is the start plus the minutes in seconds: 09:30 with 45 minutes adds 2700 seconds
    // and ends at 10:15. The cast widens before multiplying, so a large number of minutes does not
    // overflow an int.
    QAction draw;
    QObject::connect(&draw, &QAction::triggered, form,
                     [form, start, minutes] { form->NewEntry(start, start.addSecs(qint64(minutes) * 60)); });
    // Each problem in the editor returns before OK is pressed, so a half-filled entry is not
    // confirmed. Party and recurrence are set only when the script gave them; otherwise the editor
    // keeps what it opened with.
    const QString why =
        runInDialog(run, &draw, QStringLiteral("cxSchedulerEventEditorForm"), [&](QDialog &dialog) -> QString {
            auto *editor = qobject_cast<TcxSchedulerEventEditorForm *>(&dialog);
            if (!editor)
                return QStringLiteral("no entry editor");
            if (QString w = typeInto(dialog, QStringLiteral("teSubject"), args.at(0)); !w.isEmpty())
                return w;
            if (!party.isEmpty())
                editor->Cust_NameEdit->setText(party);
            if (pattern)
                editor->SetRecurrence(pattern);
            return press(dialog, QStringLiteral("btnOk"));
        });
    run.finishStep(outcome(QStringLiteral("event-add"), why));
}

void stepEventDelete(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    TSchedulerForm *form = calendarWindow(run);
    if (!form)
        return;
    const QDate date = QDate::fromString(args.at(1), QStringLiteral("yyyy-MM-dd"));
    // The last argument has to be exactly "occurrence" or "series"; any other word is refused
    // here, before anything is looked up or deleted.
    const bool series = args.at(2) == QLatin1String("series");
    if (!date.isValid() || (!series && args.at(2) != QLatin1String("occurrence"))) {
        run.finishStep(outcome(QStringLiteral("event-delete"), QStringLiteral("bad date or part")));
        return;
    }
    const QString why = attempt(run, [&] {
        TSchedulerDMForm *dm = form->DM;
        KzDataSet &ds = *form->cxScheduler1->dataSet();
        const QList<KzScheduling::Entry> entries = KzScheduling::entriesOf(ds);
        // The span runs from midnight of the given day to the next midnight, and what falls in it
        // is computed from the entries as read just before.
        for (const KzScheduling::Occurrence &o : KzScheduling::occurrencesIn(entries, QDateTime(date, QTime(0, 0)),
                                                                             QDateTime(date.addDays(1), QTime(0, 0)))) {
            // The owner is the entry holding the recurrence pattern, or the entry itself when
            // patternEntry is negative. Either subject may match, so an occurrence that was given
            // its own subject is also found by the name of its series.
            const int owner = o.patternEntry >= 0 ? o.patternEntry : o.entry;
            if (entries[o.entry].subject != args.at(0) && entries[owner].subject != args.at(0))
                continue;
            // A generated occurrence has no entry of its own and is removed from its owner by
            // index. Otherwise a whole entry goes: with entry 5 and patternEntry 2, "series"
            // deletes entry 2 and "occurrence" deletes entry 5. For a single event the owner is
            // the entry, so both words delete the same one.
            if (!series && o.type == KzScheduling::EventType::Occurrence)
                dm->DeleteOccurrence(ds, entries[owner].id, o.index);
            else
                dm->DeleteEntry(ds, entries[series ? owner : o.entry].id);
            // The step ends at the first match, so one call makes one deletion even if several
            // events share the subject that day. Going on would use entries and occurrences read
            // before the deletion. Falling out of the loop without a match returns false and is
            // reported as a failure.
            form->cxScheduler1->refresh();
            return true;
        }
        return false;
    });
    run.finishStep(outcome(QStringLiteral("event-delete"), why));
}

// event-add, event-delete: the calendar's events.
void addEventSteps(KzScriptSteps &steps)
{
    using namespace KzScriptActions;
    steps.add(
        {.verb = QStringLiteral("event-add"),
         .fewest = 4,
         .most = 7,
         .usage = QStringLiteral("event-add SUBJECT DATE TIME MINUTES [PARTY] [daily|weekly|monthly|yearly COUNT]"),
         .module = kModule,
         .handler = stepEventAdd});
    steps.add({.verb = QStringLiteral("event-delete"),
               .fewest = 3,
               .most = 3,
               .usage = QStringLiteral("event-delete SUBJECT DATE occurrence|series"),
               .module = kModule,
               .handler = stepEventDelete});
}

void stepCalendarView(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    TSchedulerForm *form = calendarWindow(run);
    if (!form)
        return;
    const QDate date = QDate::fromString(args.at(1), QStringLiteral("yyyy-MM-dd"));
    const std::pair<const char *, void (TSchedulerForm::*)()> views[] = {
        {"day", &TSchedulerForm::ViewDateClick},  {"time", &TSchedulerForm::ViewTimeGridClick},
        {"week", &TSchedulerForm::ViewWeekClick}, {"month", &TSchedulerForm::ViewWeeksClick},
        {"year", &TSchedulerForm::ViewYearClick},
    };
    // Stays null when no word in the table matches, which is how an unknown view is recognised;
    // the date is tested together with it, so both share one message.
    void (TSchedulerForm::*click)() = nullptr;
    for (const auto &[name, op] : views) {
        if (args.at(0) == QLatin1String(name))
            click = op;
    }
    if (!date.isValid() || !click) {
        run.finishStep(outcome(QStringLiteral("calendar-view"), QStringLiteral("bad view or date")));
        return;
    }
    // Date and selection are set before the view's click, so the view is switched with the wanted
    // day already chosen. The selection start is put at 09:00 of that day. The count is then taken
    // from what the scheduler shows after the switch.
    form->showDate(date);
    form->cxScheduler1->setSelectionStart(QDateTime(date, QTime(9, 0)));
    (form->*click)();
    run.finishStep(rows(QStringLiteral("calendar-view"), int(form->cxScheduler1->shown().size())));
}

void stepCalendarCount(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    TSchedulerForm *form = calendarWindow(run);
    if (!form)
        return;
    // Both ends are given as dates alone and so mean midnight. From the 1st to the 8th spans seven
    // days and stops as the 8th begins; to take in the 8th as well, the script has to name the
    // 9th.
    const QDateTime from = scriptDateTime(args.at(0));
    const QDateTime to = scriptDateTime(args.at(1));
    if (!from.isValid() || !to.isValid()) {
        run.finishStep(outcome(QStringLiteral("calendar-count"), QStringLiteral("bad date")));
        return;
    }
    run.finishStep(rows(QStringLiteral("calendar-count"), form->CountOccurrences(from, to)));
}

// calendar-view, calendar-count: what the calendar shows.
void addCalendarViewSteps(KzScriptSteps &steps)
{
    using namespace KzScriptActions;
    // clang-format off
    steps.add({.verb = QStringLiteral("calendar-view"), .fewest = 2, .most = 2,
               .usage = QStringLiteral("calendar-view day|time|week|month|year DATE"), .module = kModule,
               .handler = stepCalendarView});
    steps.add({.verb = QStringLiteral("calendar-count"), .fewest = 2, .most = 2,
               .usage = QStringLiteral("calendar-count FROM TO"), .module = kModule, .handler = stepCalendarCount});
    // clang-format on
}

} // namespace

// Registers the module's verbs, group by group. The handlers keep no state in this file between
// steps: what one step leaves for the next lives in the windows, such as the folder picked by
// folder-select that folder-add, file-import and file-open then work in. Scripts must therefore
// put such steps in that order.
void kzAddOfficeScriptSteps(KzScriptSteps &steps)
{
    addWorktableSteps(steps);
    addBulletinSteps(steps);
    addWorkPlanSteps(steps);
    addServiceSteps(steps);
    addFileSteps(steps);
    addInfoSteps(steps);
    addEventSteps(steps);
    addCalendarViewSteps(steps);
}
