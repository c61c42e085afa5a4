/*
 * Drives the administration dialogs and windows from a scripted run by using the same commands and
 * controls as a user. A handler first gets the main, users or rights window and leaves without a
 * result if it is not there; then it triggers a command, fills in the dialog through a callback
 * and reports with finishStep. An empty reason text means success, and the first reason found
 * stops the actions after it. The run's message list is shared state: some steps clear it, edit it
 * or read their failure from it. The handlers become verbs through kzAddAdminScriptSteps.
 */
#include "client/admin/AdminScriptSteps.h"

#include <QDir>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTreeWidgetItemIterator>

#include "client/admin/AdminCommandNames.h"
#include "client/admin/Backup.h"
#include "client/admin/DataIn.h"
#include "client/admin/Right.h"
#include "client/admin/RightDM.h"
#include "client/admin/RightQueryGroup.h"
#include "client/admin/RightUserEdit.h"
#include "client/admin/User.h"
#include "client/admin/UserDM.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/kit/KzScriptSteps.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

const QLatin1String kModule("admin");

// The main window's command of the tag, as a click on its item.
class MainCommand
{
public:
    explicit MainCommand(int tag)
    {
        // The connection has no context object and ends with m_action; tag is copied into it, so
        // it needs nothing else to stay alive.
        QObject::connect(&m_action, &QAction::triggered, [tag] { KzMainWindowServices::ClickCommand(tag); });
    }
    // The action belongs to this object, so the steps keep the command as a local until
    // runInDialog has returned.
    QAction *action() { return &m_action; }

private:
    QAction m_action;
};

// The main window's command of the tag whose dialog opens a moment later
// (from a timer of the main window): the click, then the events until the
// dialog was acted in (`seen`), at most two seconds.
class DeferredCommand
{
public:
    // Keeps a reference to seen, not a copy, since the dialog's callback sets it while the wait
    // below is running. The caller's flag must be declared before this object and outlive it.
    DeferredCommand(int tag, const bool &seen)
    {
        // The timer that opens the dialog can fire only while events are processed, hence the loop
        // inside the trigger. The two seconds are tested between rounds, so a dialog that runs its
        // own event loop within a round is not cut short by the limit.
        QObject::connect(&m_action, &QAction::triggered, [tag, &seen] {
            KzMainWindowServices::ClickCommand(tag);
            QElapsedTimer waited;
            waited.start();
            while (!seen && waited.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        });
    }
    QAction *action() { return &m_action; }

private:
    QAction m_action;
};

// backup FOLDER: command 18, FOLDER into KzEdit1, OK; the file written.
void backupStep(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    if (!run.waitForMainWindow())
        return;
    MainCommand command(KzMainWindowServices::BackupCommand);
    QString file;
    const QString success = kzUiText(QStringLiteral("BackupForm_BackupSuccess"));
    // No page is switched here: the backup page is the first one added and so the current one, and
    // TBackupForm::DoAction goes by the current page.
    const QString why = runInDialog(run, command.action(), QStringLiteral("BackupForm"), [&](QDialog &dialog) {
        QString problem = typeInto(dialog, QStringLiteral("KzEdit1"), rest.trimmed());
        if (problem.isEmpty())
            problem = press(dialog, QStringLiteral("KzButton1"));
        // The file name is asked for after the press, when the backup has run, and while the
        // dialog object still exists. The notice is compared by its start, because
        // TBackupForm::backup puts a line break and the written path after the success text. If a
        // second message stands beside it, both stay in the list.
        if (auto *form = qobject_cast<TBackupForm *>(&dialog))
            file = form->BackupFile();
        // The success notice (it names the file) is the outcome, not a complaint.
        if (run.messages().size() == 1 && run.messages().first().startsWith(success))
            run.messages().clear();
        return problem;
    });
    run.finishStep(outcomeWith(QStringLiteral("backup"), why, QDir::toNativeSeparators(file)));
}

// self-info NAME ADDRESS POSTCODE: command 14, the three texts, OK.
void selfInfoStep(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    if (!run.waitForMainWindow())
        return;
    MainCommand command(KzMainWindowServices::SelfInfoCommand);
    run.messages().clear();
    QString why = runInDialog(run, command.action(), QStringLiteral("SelfInfoForm"), [&](QDialog &dialog) {
        QString problem;
        // Once one text could not be typed, problem is set and the remaining pairs are skipped, so
        // the first reason is the one reported. Unlike value(), args.at needs the index to exist,
        // which rests on the verb being registered with exactly three arguments.
        for (const auto &[field, text] :
             {std::pair{"SelfInfo_Name", args.at(0)}, std::pair{"SelfInfo_Address", args.at(1)},
              std::pair{"SelfInfo_PostCode", args.at(2)}})
            if (problem.isEmpty())
                problem = typeInto(dialog, QString::fromLatin1(field), text);
        return problem.isEmpty() ? press(dialog, QStringLiteral("KzButton1")) : problem;
    });
    // A dialog that closed without a reason may still have shown a message, and here that counts
    // as a failure. The list was emptied above, so the message is from this step.
    if (why.isEmpty() && !run.messages().isEmpty())
        why = run.messages().join(QLatin1Char(' '));
    run.finishStep(outcome(QStringLiteral("self-info"), why));
}

// restore FILE: command 18, the restore page, FILE into KzEdit2, OK, Yes to
// the question about other sessions.
void restoreStep(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    if (!run.waitForMainWindow())
        return;
    MainCommand command(KzMainWindowServices::BackupCommand);
    const QString success = kzUiText(QStringLiteral("BackupForm_RestoreSuccess"));
    // Switched on before the dialog opens, because restore() asks its question during the press of
    // OK, and off again below so that later steps do not inherit it.
    run.answerQuestionsYes(true);
    const QString why = runInDialog(run, command.action(), QStringLiteral("BackupForm"), [&](QDialog &dialog) {
        auto *form = qobject_cast<TBackupForm *>(&dialog);
        if (!form)
            return QStringLiteral("no backup dialog");
        // TBackupForm::DoAction restores only when cxTabSheet2 is the current page; without this
        // line the press would start a backup.
        form->PageControl->setCurrentWidget(form->cxTabSheet2);
        QString problem = typeInto(dialog, QStringLiteral("KzEdit2"), rest.trimmed());
        if (problem.isEmpty())
            problem = press(dialog, QStringLiteral("KzButton1"));
        QStringList &told = run.messages();
        // The question contains the file's path and time, so it is built again by the same
        // function from the same trimmed path to match what the dialog asked.
        told.removeAll(TBackupForm::RestoreQuestion(rest.trimmed()));
        told.removeAll(kzUiText(QStringLiteral("BackupForm_AcitveConnection")));
        // When the question and the success text were shown, the removals above leave only the
        // success text, and emptying the list marks the step as good. An empty list without a
        // problem covers the case in which RestoreDB answers false and restore() returns silently.
        // Other texts stay in the run's list.
        if (told == QStringList{success})
            told.clear();
        else if (problem.isEmpty() && told.isEmpty())
            problem = QStringLiteral("nothing was restored");
        return problem;
    });
    run.answerQuestionsYes(false);
    run.finishStep(outcome(QStringLiteral("restore"), why));
}

// import KIND SOURCE LOCATION TABLE [CHOICE ...]: command 15; the kind and
// the source kind, LOCATION into the source page's file or data-source box,
// TABLE and the CHOICEs into the mapping page's lists, Next until the result.
void importStep(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    if (!run.waitForMainWindow())
        return;
    // The position in this list is the kind's tag, looked up in the wizard's KindTags below, so
    // the order must not change.
    static const QStringList kinds = {QStringLiteral("customer"), QStringLiteral("product"),
                                      QStringLiteral("supplier"), QStringLiteral("channel"),
                                      QStringLiteral("activity"), QStringLiteral("addresslist")};
    // The position here is both the item of KzRadioGroup1 and the case of the switch below.
    static const QStringList sources = {QStringLiteral("sqlserver"), QStringLiteral("access"), QStringLiteral("excel"),
                                        QStringLiteral("other")};
    // A kind or source that is not in its list gives -1. With the arguments Product and foo, tag
    // is 1 and source is -1, and the step ends with "no kind or source Product foo".
    const int tag = kinds.indexOf(args.value(0).toLower());
    const int source = sources.indexOf(args.value(1).toLower());
    if (tag < 0 || source < 0)
        return run.finishStep(
            outcome(QStringLiteral("import"), QStringLiteral("no kind or source ") + args.mid(0, 2).join(u' ')));
    MainCommand command(KzMainWindowServices::DataInCommand);
    QStringList result;
    const QString why = runInDialog(run, command.action(), QStringLiteral("DataInForm"), [&](QDialog &dialog) {
        auto *form = qobject_cast<TDataInForm *>(&dialog);
        if (!form)
            return QStringLiteral("no import wizard");
        // Presses Next and reports a page that did not change, with the messages shown if there
        // are any. The argument expected names a page on which staying put is accepted; the calls
        // with -1 ask for a real change of page.
        auto next = [&](int expected) -> QString {
            const int before = form->CurrentPage();
            QString problem = press(dialog, QStringLiteral("KzButton2"));
            if (problem.isEmpty() && form->CurrentPage() == before && before != expected)
                problem = run.messages().isEmpty() ? QStringLiteral("the wizard stayed on page %1").arg(before)
                                                   : run.messages().join(QLatin1Char(' '));
            return problem;
        };
        // The radio item is the position in KindTags, not the tag itself. If KindTags held 0, 2
        // and 5, the supplier's tag 2 would be item 1, while the product's tag 1 would not be
        // found and would be reported as a missing right.
        const int item = form->KindTags().indexOf(tag);
        if (item < 0)
            return kzUiText(QStringLiteral("MainForm_NotRight"));
        form->KzRadioGroup2->setItemIndex(item);
        QString problem = next(-1);
        if (!problem.isEmpty())
            return problem;
        form->KzRadioGroup1->setItemIndex(source);
        if (!(problem = next(-1)).isEmpty())
            return problem;
        const QString location = args.value(2);
        // Each source kind has its own control on the source page. The default case is source 3,
        // since negative values were turned away above.
        switch (source) {
        case 0: form->KzComboBox1->setEditText(location); break;
        case 1: form->KzEdit4->setText(location); break;
        case 2: form->KzEdit6->setText(location); break;
        default: form->KzEdit7->setText(location); break;
        }
        if (!(problem = next(-1)).isEmpty())
            return problem;
        // The mapping page's lists in page order: the table, then the choices.
        QList<TKzComboBox *> lists;
        // Chosen by the page the wizard really reached, not by the tag. The default case has three
        // lists, which is why the verb takes up to six arguments: three before the table, the
        // table and two choices.
        switch (form->CurrentPage()) {
        case TDataInForm::Tab_Customer: lists = {form->KzComboBox3, form->KzComboBox4}; break;
        case TDataInForm::Tab_Product: lists = {form->KzComboBox5, form->KzComboBox10}; break;
        case TDataInForm::Tab_Provide: lists = {form->KzComboBox6, form->KzComboBox7}; break;
        case TDataInForm::Tab_Channel: lists = {form->KzComboBox8, form->KzComboBox9}; break;
        case TDataInForm::Tab_Active: lists = {form->KzComboBox11, form->KzComboBox12}; break;
        default: lists = {form->KzComboBox13, form->KzComboBox14, form->KzComboBox15}; break;
        }
        // The loop below ends with the shorter of the two lists: lists without a value keep the
        // wizard's own selection.
        const QStringList values = args.mid(3);
        for (int i = 0; i < lists.size() && i < values.size(); ++i) {
            TKzComboBox *box = lists.at(i);
            const int at = box->findText(values.at(i));
            if (at < 0)
                return QStringLiteral("no item %1 in %2").arg(values.at(i), box->objectName());
            box->setCurrentIndex(at);
            // Setting the index from code does not emit activated, which Qt keeps for a user's
            // choice, so it is sent by hand. It goes out before the next list is searched, so a
            // handler that fills a later list from the chosen table has run by then.
            Q_EMIT box->activated(at);
        }
        if (!(problem = next(TDataInForm::Tab_Result)).isEmpty())
            return problem;
        if (form->CurrentPage() != TDataInForm::Tab_Result)
            return KzScriptActions::messagesOr(run, QStringLiteral("the import did not end"));
        // Copied out before accept, as the dialog need not exist once runInDialog has returned.
        result = form->KzMemo1->toPlainText().split(u'\n');
        dialog.accept();
        return QString();
    });
    // With memo lines a and b the step reports "script: import result a", "script: import result
    // b" and then the outcome. If the wizard stopped earlier, result is empty and only the outcome
    // is left.
    QStringList lines;
    for (const QString &line : std::as_const(result))
        lines << QStringLiteral("script: import result ") + line;
    lines << outcome(QStringLiteral("import"), why);
    run.finishStep(lines.join(u'\n'));
}

// look-and-feel KIND: command 13, the kind's item, OK.
void lookAndFeel(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    if (!run.waitForMainWindow())
        return;
    bool ok = false;
    // A missing or non-numeric argument leaves ok false and kind 0, so the range test alone would
    // not catch it.
    const int kind = args.value(0).toInt(&ok);
    if (!ok || kind < 0 || kind > 3)
        return run.finishStep(outcome(QStringLiteral("look-and-feel"), QStringLiteral("no kind ") + args.value(0)));
    bool seen = false;
    DeferredCommand command(KzMainWindowServices::LookAndFeelCommand, seen);
    const QString why = runInDialog(run, command.action(), QStringLiteral("UISettingForm"), [&](QDialog &dialog) {
        // Set before anything can fail, so that the wait in DeferredCommand ends even when this
        // callback returns a problem.
        seen = true;
        auto *kinds = dialog.findChild<TKzRadioGroup *>(QStringLiteral("KzRadioGroup1"));
        if (!kinds)
            return QStringLiteral("the dialog has no KzRadioGroup1");
        // This dialog is confirmed with KzButton2, a name that belongs to Cancel in the backup
        // dialog.
        kinds->setItemIndex(kind);
        return press(dialog, QStringLiteral("KzButton2"));
    });
    run.finishStep(outcome(QStringLiteral("look-and-feel"), why));
}

// The open users window, or null after asking the run to wait for it.
TUserForm *usersWindow(KzScriptRun &run)
{
    return KzScriptActions::openWindowOrRetry<TUserForm>(run, QStringLiteral("UserForm"),
                                                         QStringLiteral("no users window"));
}

// department-add NAME: the tree's NewDepartment, NAME into the dialog.
void departmentAdd(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TUserForm *window = usersWindow(run);
    if (!window)
        return;
    // Taken from rest and not from args, so that a name with spaces stays whole.
    const QString name = rest.trimmed();
    QString why = runInDialog(run, window->DM->Action(QLatin1String(KzAdminCommand::NewDepartment)),
                              QStringLiteral("DepartmentEditFom"), typeAndConfirm(QStringLiteral("KzDBEdit1"), name));
    run.finishStep(outcome(QStringLiteral("department-add"), why));
}

// The grid's command NAME as gridCommand finds it, once nothing went wrong
// before (`why` empty); null otherwise.
QAction *commandUnlessFailed(KzScriptRun &run, TKzGrid *grid, const char *name, QObject *owner, QString *why)
{
    // A reason already in why is left untouched, and the null result makes the caller skip its
    // dialog. So a selection, the search for the command and the dialog can follow one another,
    // and the first failure is what finishStep reports.
    return why->isEmpty() ? KzScriptActions::gridCommand(run, grid, QString::fromLatin1(name), owner, why) : nullptr;
}

// user-add NAME DEPARTMENT: the department's node, NewUser, NAME into the dialog.
void userAdd(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    TUserForm *window = usersWindow(run);
    if (!window)
        return;
    const QString department = args.value(1);
    // The dialog callback below types only the user's name, so the department has to be selected
    // in the tree before NewUser is triggered.
    QString why = window->selectDepartment(department) ? QString() : QStringLiteral("no department ") + department;
    if (QAction *command = commandUnlessFailed(run, window->KzGrid1, KzAdminCommand::NewUser, window->DM, &why))
        why = runInDialog(run, command, QStringLiteral("UserEditForm"),
                          typeAndConfirm(QStringLiteral("DBEdit_User_Name"), args.value(0)));
    run.finishStep(outcome(QStringLiteral("user-add"), why));
}

// user-delete NAME: the user of that name in the list, DeleteUser, Yes.
void userDelete(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    TUserForm *window = usersWindow(run);
    if (!window)
        return;
    const QString name = args.value(0);
    KzDataSet &users = window->DM->UserDataSet;
    // Active is tested first, so a closed data set is not searched and counts as having no such
    // user. Locate also moves the data set to the row it finds, which matters because the command
    // triggered below is given no name.
    QString why = users.Active() && users.Locate(QStringLiteral("User_Name"), name) ? QString()
                                                                                    : QStringLiteral("no user ") + name;
    if (QAction *command = commandUnlessFailed(run, window->KzGrid1, KzAdminCommand::DeleteUser, window->DM, &why)) {
        triggerAnsweringYes(run, command);
        // The grid decides, not the absence of messages: if the name is still in a row, the
        // messages shown, or else the fallback text, become the reason.
        if (rowWith(window->KzGrid1, QStringLiteral("User_Name"), name) >= 0)
            why = messagesOr(run, QStringLiteral("the user is still listed"));
    }
    run.finishStep(outcome(QStringLiteral("user-delete"), why));
}

// user-find DEPARTMENT: the department's node; the users it lists.
void userFind(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TUserForm *window = usersWindow(run);
    if (!window)
        return;
    if (!window->selectDepartment(rest.trimmed()))
        return run.finishStep(outcome(QStringLiteral("user-find"), QStringLiteral("no department ") + rest.trimmed()));
    // A department without users is no failure; the step then reports a count of 0.
    run.finishStep(rows(QStringLiteral("user-find"), rowCount(window->KzGrid1)));
}

// The open rights window, or null after asking the run to wait for it.
TRightForm *rightsWindow(KzScriptRun &run)
{
    return KzScriptActions::openWindowOrRetry<TRightForm>(run, QStringLiteral("RightForm"),
                                                          QStringLiteral("no rights window"));
}

// Selects the group's node in the tree as a click does; why not, or empty.
QString selectGroup(KzScriptRun &run, TRightForm &window, TKzTreeView *tree, const QString &group)
{
    // Cleared for the callers too: rightSet reads the messages after its click and must see only
    // those since the selection.
    run.messages().clear();
    QString why;
    // Selecting a node can throw a KzError, which is turned into a reason here so that the step
    // still reaches finishStep.
    try {
        if (!window.SelectTreeNodeByText(tree, group))
            why = QStringLiteral("no group ") + group;
    } catch (const KzError &error) {
        why = error.message();
    }
    return why;
}

// group-add NAME: the trees' NewRightGroup, NAME into the group dialog.
void groupAdd(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TRightForm *window = rightsWindow(run);
    if (!window)
        return;
    const QString name = rest.trimmed();
    const QString why =
        runInDialog(run, window->DM->Action(QLatin1String(KzAdminCommand::NewRightGroup)),
                    QStringLiteral("RightGroupEditForm"), typeAndConfirm(QStringLiteral("KzDBEdit1"), name));
    run.finishStep(outcome(QStringLiteral("group-add"), why));
}

// right-set GROUP BOX on|off: the group's node, the box's page, a click when
// the box differs; the class's stored value read back.
void rightSet(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    TRightForm *window = rightsWindow(run);
    if (!window)
        return;
    const QString verb = QStringLiteral("right-set");
    const QString state = args.value(2).toLower();
    if (state != QLatin1String("on") && state != QLatin1String("off"))
        return run.finishStep(outcome(verb, QStringLiteral("on or off, not ") + args.value(2)));
    QString why = selectGroup(run, *window, window->KzTreeView1, args.value(0));
    // Box may answer null. That becomes a reason at once, so box is used only in the block below,
    // where an empty why proves that it exists.
    QCheckBox *box = window->Box(args.value(1));
    if (why.isEmpty() && !box)
        why = QStringLiteral("no box ") + args.value(1);
    QString value;
    if (why.isEmpty()) {
        window->ShowPageOf(args.value(1));
        // A click and not setChecked, because setChecked does not emit clicked as a user's action
        // does. A box already in the wanted state is left alone, since a click would turn it over.
        if (box->isChecked() != (state == QLatin1String("on")))
            box->click();
        if (!run.messages().isEmpty())
            why = run.messages().join(QLatin1Char(' '));
        TRightDMForm *dm = window->DM;
        // The class is the part of the box name before the first underscore: rcUser_1 gives
        // rcUser, and a name without an underscore is taken whole.
        const QString className = args.value(1).section(QLatin1Char('_'), 0, 0);
        // The row is found by group and class together. If there is none, value stays empty and
        // the step still ends without a reason.
        if (why.isEmpty()
            && dm->RightGroupDataSet.Locate(QStringLiteral("Right_Module_ID;Right_Class_ID"),
                                            QVariantList{dm->CurrentGroupId(), dm->ClassId(className)}))
            value = kzFieldText(dm->RightGroupDataSet, QStringLiteral("Right_Group_RightType"));
    }
    run.finishStep(outcomeWith(verb, why, value));
}

// operator-add USER GROUP: NewUser; the user's department, USER and GROUP in
// the operator dialog's lists, OK.
void operatorAdd(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    TRightForm *window = rightsWindow(run);
    if (!window)
        return;
    const QString user = args.value(0);
    const QString group = args.value(1);
    window->PageControl1->setCurrentIndex(0);
    QString why;
    // Nothing can have failed before this, so gridCommand is called directly; the test of command
    // below keeps its reason in why.
    QAction *command = gridCommand(run, window->KzGrid1, QLatin1String(KzAdminCommand::NewUser), window->DM, &why);
    if (command)
        why = runInDialog(run, command, QStringLiteral("RightUserEditForm"), [&](QDialog &dialog) {
            auto *form = qobject_cast<TRightUserEditForm *>(&dialog);
            if (!form)
                return QStringLiteral("no operator dialog");
            KzDataSet &users = window->DM->UserList;
            // Besides checking the user, Locate moves UserList to the row from which the
            // department name is read below.
            if (!users.Locate(QStringLiteral("User_Name"), user))
                return QStringLiteral("no user ") + user;
            const auto choose = [](QComboBox *box, const QString &text) {
                const int at = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
                box->setCurrentIndex(at);
                return at >= 0;
            };
            // The department goes first: a change of index is signalled at once, so a user list
            // that depends on the department is filled before it is searched.
            if (!choose(form->KzComboBox1, kzFieldText(users, QStringLiteral("DepartmentName"))))
                return QStringLiteral("no department of ") + user;
            // A user found in UserList can still be missing from the dialog's own list, so the
            // name is checked a second time.
            if (!choose(form->KzComboBox2, user))
                return QStringLiteral("no user ") + user;
            if (!choose(form->KzComboBox3, group))
                return QStringLiteral("no group ") + group;
            return press(dialog, QStringLiteral("KzButton1"));
        });
    run.finishStep(outcome(QStringLiteral("operator-add"), why));
}

// scope-add GROUP USER: the third tab, the group's node, QueryGroupEdit; the
// user's row, ">", OK.
void scopeAdd(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    TRightForm *window = rightsWindow(run);
    if (!window)
        return;
    // Tabs count from 0, so 2 is the third. Its steps use KzTreeView2 and the data-scope rows,
    // while right-set and group-delete select in KzTreeView1.
    window->PageControl1->setCurrentIndex(2);
    QString why = selectGroup(run, *window, window->KzTreeView2, args.value(0));
    if (QAction *command = commandUnlessFailed(run, window->KzGrid2, KzAdminCommand::QueryGroupEdit, window->DM, &why))
        why = runInDialog(run, command, QStringLiteral("RightQueryGroupForm"), [&](QDialog &dialog) {
            auto *form = qobject_cast<TRightQueryGroupForm *>(&dialog);
            if (!form)
                return QStringLiteral("no data-scope dialog");
            const int row = rowWith(form->KzGrid1, QStringLiteral("User_Name"), args.value(1));
            if (row < 0)
                return QStringLiteral("no user ") + args.value(1);
            // The row is selected before the press, since SpeedButton1 is given nothing else to go
            // by. KzButton1 follows only if that press met no problem.
            form->KzGrid1->view()->selectRow(row);
            QString problem = press(dialog, QStringLiteral("SpeedButton1"));
            return problem.isEmpty() ? press(dialog, QStringLiteral("KzButton1")) : problem;
        });
    run.finishStep(outcome(QStringLiteral("scope-add"), why));
}

// scope-find GROUP: the group's data-scope rows.
void scopeFind(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TRightForm *window = rightsWindow(run);
    if (!window)
        return;
    window->PageControl1->setCurrentIndex(2);
    const QString why = selectGroup(run, *window, window->KzTreeView2, rest.trimmed());
    if (!why.isEmpty())
        return run.finishStep(outcome(QStringLiteral("scope-find"), why));
    // Counted in the data set and not in a grid; the group must be selected first, as the rows are
    // those of the current selection.
    run.finishStep(rows(QStringLiteral("scope-find"), window->DM->QueryGroupDataSet.RecordCount()));
}

// group-delete GROUP: the group's node, DeleteRightGroup, Yes.
void groupDelete(KzScriptRun &run, const QStringList &, const QString &rest)
{
    using namespace KzScriptActions;
    TRightForm *window = rightsWindow(run);
    if (!window)
        return;
    const QString group = rest.trimmed();
    QString why = selectGroup(run, *window, window->KzTreeView1, group);
    if (why.isEmpty()) {
        // Called by hand because no menu is opened here, and before isEnabled is read, so that the
        // command's state fits the group just selected.
        window->PopupMenuRightGroupPopup();
        QAction *command = window->DM->Action(QLatin1String(KzAdminCommand::DeleteRightGroup));
        // A disabled QAction ignores a trigger, so this case gets its own reason instead of ending
        // as a group that is still listed.
        if (!command->isEnabled()) {
            why = QStringLiteral("DeleteRightGroup is disabled");
        } else {
            KzScriptActions::triggerAnsweringYes(run, command);
            bool listed = false;
            // Walks the nodes at all depths and compares column 0 exactly. It starts afresh after
            // the trigger, so no node from before the deletion is used.
            for (QTreeWidgetItemIterator it(window->KzTreeView1); *it; ++it)
                listed = listed || (*it)->text(0) == group;
            if (listed)
                why = KzScriptActions::messagesOr(run, QStringLiteral("the group is still listed"));
        }
    }
    run.finishStep(outcome(QStringLiteral("group-delete"), why));
}

// The new password comes first among the arguments because the old one may be left out; value(1)
// is then an empty text, and that is what goes into the old field. The new one is typed twice, the
// second time into Edit_Validate. A problem in one field stops the later ones and the press.
void stepPasswordChange(KzScriptRun &run, const QStringList &args, const QString &)
{
    using namespace KzScriptActions;
    if (!run.waitForMainWindow())
        return;
    const QString fresh = args.value(0);
    const QString old = args.value(1);
    MainCommand command(KzMainWindowServices::ChangePasswordCommand);
    const QString why = runInDialog(run, command.action(), QStringLiteral("ChangePasswordForm"), [&](QDialog &dialog) {
        QString problem = typeInto(dialog, QStringLiteral("Edit_OldPassword"), old);
        if (problem.isEmpty())
            problem = typeInto(dialog, QStringLiteral("Edit_NewPassword"), fresh);
        if (problem.isEmpty())
            problem = typeInto(dialog, QStringLiteral("Edit_Validate"), fresh);
        if (problem.isEmpty())
            problem = press(dialog, QStringLiteral("KzButton1"));
        return problem;
    });
    run.finishStep(outcome(QStringLiteral("password-change"), why));
}

// password-change, self-info: the user's own password and the company's own details.
void addOwnSettingSteps(KzScriptSteps &steps)
{
    using namespace KzScriptActions;
    // password-change NEW [OLD]: the user's own password, through the main
    // window's command.
    // clang-format off
    steps.add({.verb = QStringLiteral("password-change"), .fewest = 1, .most = 2,
               .usage = QStringLiteral("password-change NEW [OLD]"), .module = kModule, .handler = stepPasswordChange});
    steps.add({.verb = QStringLiteral("self-info"), .fewest = 3, .most = 3,
               .usage = QStringLiteral("self-info NAME ADDRESS POSTCODE"), .module = kModule, .handler = selfInfoStep});
    // clang-format on
}

// department-add .. group-delete: the users window and the rights window.
void addUserAndRightSteps(KzScriptSteps &steps)
{
    // clang-format off
    steps.add({.verb = QStringLiteral("department-add"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("department-add NAME"), .module = kModule, .handler = departmentAdd});
    // The verbs registered with most = -1 have handlers that read rest; those with a fixed upper
    // count, like this one, read args.
    steps.add({.verb = QStringLiteral("user-add"), .fewest = 2, .most = 2,
               .usage = QStringLiteral("user-add NAME DEPARTMENT"), .module = kModule, .handler = userAdd});
    steps.add({.verb = QStringLiteral("user-delete"), .fewest = 1, .most = 1,
               .usage = QStringLiteral("user-delete NAME"), .module = kModule, .handler = userDelete});
    steps.add({.verb = QStringLiteral("user-find"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("user-find DEPARTMENT"), .module = kModule, .handler = userFind});
    steps.add({.verb = QStringLiteral("group-add"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("group-add NAME"), .module = kModule, .handler = groupAdd});
    steps.add({.verb = QStringLiteral("right-set"), .fewest = 3, .most = 3,
               .usage = QStringLiteral("right-set GROUP BOX on|off"), .module = kModule, .handler = rightSet});
    steps.add({.verb = QStringLiteral("operator-add"), .fewest = 2, .most = 2,
               .usage = QStringLiteral("operator-add USER GROUP"), .module = kModule, .handler = operatorAdd});
    steps.add({.verb = QStringLiteral("scope-add"), .fewest = 2, .most = 2,
               .usage = QStringLiteral("scope-add GROUP USER"), .module = kModule, .handler = scopeAdd});
    steps.add({.verb = QStringLiteral("scope-find"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("scope-find GROUP"), .module = kModule, .handler = scopeFind});
    steps.add({.verb = QStringLiteral("group-delete"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("group-delete GROUP"), .module = kModule, .handler = groupDelete});
    // clang-format on
}

// look-and-feel, backup, restore, import: the main window's commands with a dialog of their own.
void addMainCommandSteps(KzScriptSteps &steps)
{
    // clang-format off
    steps.add({.verb = QStringLiteral("look-and-feel"), .fewest = 1, .most = 1,
               .usage = QStringLiteral("look-and-feel KIND"), .module = kModule, .handler = lookAndFeel});
    steps.add({.verb = QStringLiteral("backup"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("backup FOLDER"), .module = kModule, .handler = backupStep});
    steps.add({.verb = QStringLiteral("restore"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("restore FILE"), .module = kModule, .handler = restoreStep});
    steps.add({.verb = QStringLiteral("import"), .fewest = 4, .most = 6,
               .usage = QStringLiteral("import KIND SOURCE LOCATION TABLE [CHOICE …]"), .module = kModule,
               .handler = importStep});
    // clang-format on
}

} // namespace

// Only adds the verbs; the handlers look for their windows when they run. The three groups do not
// use each other, so their order affects only the order in which the verbs are added.
void kzAddAdminScriptSteps(KzScriptSteps &steps)
{
    addOwnSettingSteps(steps);
    addUserAndRightSteps(steps);
    addMainCommandSteps(steps);
}
