/*
 * Keeps the verbs of the script language, splits script lines into verb and words, and gives verb
 * handlers the means to work in windows as a user would. Reasons for failure travel as text, where
 * an empty string means success, and outcome turns them into the printed line. Modal dialogs are
 * handled by runInDialog, whose timer callback acts inside the dialog's event loop while the
 * command that opened it has not yet returned; pickProductLine nests such runs for dialogs opened
 * from dialogs.
 */
#include "client/kit/KzScriptSteps.h"

#include <QRegularExpression>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"

void KzScriptSteps::add(KzScriptStep step)
{
    // Tested before the append, so a refused verb leaves the list and the first registration as
    // they were.
    if (find(step.verb))
        throw std::logic_error("script step registered twice: " + step.verb.toStdString());
    m_steps.append(std::move(step));
}

// The pointer leads into m_steps, so it must not be kept across a later add or removeModule.
const KzScriptStep *KzScriptSteps::find(const QString &verb) const
{
    for (const KzScriptStep &step : m_steps)
        if (step.verb == verb)
            return &step;
    return nullptr;
}

void KzScriptSteps::removeModule(const QString &module)
{
    m_steps.removeIf([&](const KzScriptStep &step) { return step.module == module; });
}

KzScriptSteps &kzScriptSteps()
{
    static KzScriptSteps steps;
    return steps;
}

namespace {

// How often a step looks for the dialog its command opens.
constexpr int kDialogLookMs = 20;

// Searches depth first by object name, not by caption; an entry that opens a submenu is tested
// itself before the items inside it.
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

} // namespace

QString KzScriptActions::outcome(const QString &verb, const QString &why)
{
    const QString head = QStringLiteral("script: ") + verb + QLatin1Char(' ');
    return head + (why.isEmpty() ? QStringLiteral("ok") : QStringLiteral("failed: ") + why);
}

QString KzScriptActions::outcomeWith(const QString &verb, const QString &why, const QString &okDetail)
{
    return why.isEmpty() ? outcome(verb, why) + QLatin1Char(' ') + okDetail : outcome(verb, why);
}

QString KzScriptActions::rows(const QString &verb, int count)
{
    return QStringLiteral("script: %1 -> %2 rows").arg(verb).arg(count);
}

QString KzScriptActions::rowsOr(const QString &verb, const QString &why, int count)
{
    return why.isEmpty() ? rows(verb, count) : outcome(verb, why);
}

QString KzScriptActions::messagesOr(KzScriptRun &run, const QString &otherwise)
{
    return run.messages().isEmpty() ? otherwise : run.messages().join(QLatin1Char(' '));
}

void KzScriptActions::triggerAnsweringYes(KzScriptRun &run, QAction *command)
{
    run.messages().clear();
    // Slots connected directly run before trigger() returns, so the questions they ask fall
    // between the two switches; later ones get No again.
    run.answerQuestionsYes(true);
    command->trigger();
    run.answerQuestionsYes(false);
}

QString KzScriptActions::messagesAfter(KzScriptRun &run, const std::function<void()> &action)
{
    run.messages().clear();
    action();
    return run.messages().join(QStringLiteral(" / "));
}

int KzScriptActions::rowCount(const TKzGrid *grid)
{
    // A missing grid and a closed dataset count as 0 rows, which callers cannot tell from an empty
    // list.
    const KzDataSet *rows = grid ? grid->dataSet() : nullptr;
    return rows && rows->Active() ? rows->RecordCount() : 0;
}

QString KzScriptActions::typeInto(QDialog &dialog, const QString &boxName, const QString &text)
{
    auto *box = dialog.findChild<QLineEdit *>(boxName);
    if (!box)
        return QStringLiteral("the dialog has no box ") + boxName;
    if (!box->isEnabled() || box->isReadOnly())
        return QStringLiteral("the box %1 is read-only").arg(boxName);
    box->setFocus();
    // With everything selected, the typed text replaces the old content instead of landing at the
    // cursor.
    box->selectAll();
    // One event with key code 0 carries the whole text. QLineEdit takes it as typed input and
    // emits textEdited, which setText() would not do.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(box, &release);
    // Leaving the box for the button.
    Q_EMIT box->editingFinished();
    return QString();
}

QString KzScriptActions::press(QDialog &dialog, const QString &buttonName)
{
    auto *button = dialog.findChild<QPushButton *>(buttonName);
    if (!button)
        return QStringLiteral("the dialog has no button ") + buttonName;
    if (!button->isEnabled())
        return QStringLiteral("the button %1 is disabled").arg(buttonName);
    button->click();
    // Empty says only that the click was made; whether the dialog accepted its input is judged by
    // runInDialog.
    return QString();
}

std::function<QString(QDialog &)> KzScriptActions::typeAndConfirm(const QString &boxName, const QString &text)
{
    // Both texts are captured by value because the function runs later, from the timer of
    // runInDialog.
    return [boxName, text](QDialog &dialog) {
        const QString problem = typeInto(dialog, boxName, text);
        return problem.isEmpty() ? press(dialog, QStringLiteral("KzButton1")) : problem;
    };
}

int KzScriptActions::rowWith(const TKzGrid *grid, const QString &field, const QString &text)
{
    const KzDataSet *rows = grid ? grid->dataSet() : nullptr;
    // No grid, a closed dataset and a negative field index all end in -1, the same answer as no
    // matching row.
    const int column = rows && rows->Active() ? rows->fieldIndex(field) : -1;
    if (column < 0)
        return -1;
    // Compares the values as text, exactly and with case, and the first match wins.
    for (int r = 0; r < rows->RecordCount(); ++r)
        if (rows->valueAt(r, column).toString() == text)
            return r;
    return -1;
}

QAction *KzScriptActions::gridCommand(KzScriptRun &run, TKzGrid *grid, const QString &name,
                                      const QObject *fallbackOwner, QString *why)
{
    QAction *command = nullptr;
    QWidget *target = nullptr;
    // The menu is asked for through a signal, so the widget with the custom policy has to emit it;
    // the view goes before the grid around it.
    if (grid && grid->view()->contextMenuPolicy() == Qt::CustomContextMenu)
        target = grid->view();
    else if (grid && grid->contextMenuPolicy() == Qt::CustomContextMenu)
        target = grid;
    if (target) {
        QPoint at(4, 4);
        const QModelIndex current = grid->view()->currentIndex();
        // Without a current row, or when the grid itself emits, the point stays at (4, 4).
        if (current.isValid() && target == grid->view())
            at = grid->view()->visualRect(current).center();
        run.messages().clear();
        Q_EMIT target->customContextMenuRequested(at);
        // The emit runs connected slots directly, so a menu they opened with popup() is the active
        // popup by now.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu) {
            command = menuAction(menu, name);
            // Closed whether or not the name was found. The action is used after this, so it has
            // to outlive the hiding of its menu.
            menu->hide();
        } else if (!run.messages().isEmpty()) {
            *why = run.messages().join(QLatin1Char(' '));
            // A message in place of the menu is the reason itself, so the fallbacks are not tried.
            return nullptr;
        }
    }
    if (!command && fallbackOwner)
        command = fallbackOwner->findChild<QAction *>(name);
    if (!command && grid)
        if (QWidget *owner = grid->ownerForm())
            command = owner->findChild<QAction *>(name);
    if (!command) {
        *why = QStringLiteral("no command ") + name;
        return nullptr;
    }
    // Tested after the menu was opened, since the window may set the states of its items only
    // then.
    if (!command->isEnabled() || !command->isVisible()) {
        *why = QStringLiteral("the command %1 is disabled").arg(name);
        return nullptr;
    }
    return command;
}

QString KzScriptActions::runInDialog(KzScriptRun &run, QAction *command, const QString &dialogName,
                                     const std::function<QString(QDialog &)> &act)
{
    // The command runs the dialog modally: a timer armed before acts in it
    // once it shows, from inside the dialog's own event loop.
    bool seen = false;
    QString outcome;
    QTimer watch;
    watch.setInterval(kDialogLookMs);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Guarded because act may press a button that gets the dialog deleted; the test after act
        // then returns with outcome still empty.
        QPointer<QDialog> dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Another modal dialog on top is left alone, and the timer looks again 20 ms later.
        if (!dialog || dialog->objectName() != dialogName)
            return;
        // Stopped before act, which may run event loops of its own; a timer still firing there
        // would enter this callback again.
        watch.stop();
        seen = true;
        // Drops what was shown before the dialog came up, so that the reason given below stems
        // from act.
        run.messages().clear();
        const QString problem = act(*dialog);
        if (!dialog)
            return;
        if (dialog->isVisible()) {
            // Its check failed: the user reads the message and gives up.
            outcome = !problem.isEmpty()    ? problem
                : !run.messages().isEmpty() ? run.messages().join(QLatin1Char(' '))
                                            : QStringLiteral("the dialog %1 stayed open").arg(dialogName);
            // Ends the dialog's event loop; without this, trigger() below would not return and the
            // script would stand still.
            dialog->reject();
        } else if (dialog->result() != QDialog::Accepted) {
            outcome = !problem.isEmpty() ? problem : QStringLiteral("the dialog %1 was closed").arg(dialogName);
        }
    });
    run.messages().clear();
    // Has to come before trigger(), which does not return until a dialog run with exec() has
    // closed.
    run.setActingInDialog(true);
    watch.start();
    command->trigger();
    // Still running when no dialog of that name appeared.
    watch.stop();
    run.setActingInDialog(false);
    if (!seen)
        return run.messages().isEmpty() ? QStringLiteral("no dialog %1 opened").arg(dialogName)
                                        : run.messages().join(QLatin1Char(' '));
    // What the command told the user after the dialog (a save refused).
    if (outcome.isEmpty() && !run.messages().isEmpty())
        outcome = run.messages().join(QLatin1Char(' '));
    // Empty only when the dialog ended well and no message is left from the time since act began;
    // even a mere notice counts as a reason.
    return outcome;
}

namespace {

// In the serial dialog: each item "NAME[;COUNT]" added with its count (1
// when none), then OK.
QString enterSerials(QDialog &dialog, const QString &serials)
{
    using namespace KzScriptActions;
    // "A1;3,B2" adds A1 with count 3 and B2 with count 1; empty items between commas are skipped.
    for (const QString &item : serials.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = item.section(QLatin1Char(';'), 0, 0);
        const QString count =
            item.contains(QLatin1Char(';')) ? item.section(QLatin1Char(';'), 1, 1) : QStringLiteral("1");
        QString problem = typeInto(dialog, QStringLiteral("Edit_Name"), name);
        if (problem.isEmpty())
            problem = typeInto(dialog, QStringLiteral("Edit_Num"), count);
        if (problem.isEmpty())
            problem = press(dialog, QStringLiteral("Button_Add"));
        // Leaves the dialog open with the items added so far, and runInDialog then rejects it.
        if (!problem.isEmpty())
            return problem;
    }
    return press(dialog, QStringLiteral("KzButton1"));
}

// A button of a dialog as a command runInDialog can trigger.
class ButtonCommand
{
public:
    // The object must live until runInDialog returns, because the connection to the button goes
    // away with m_action.
    explicit ButtonCommand(QPushButton *button)
    {
        QObject::connect(&m_action, &QAction::triggered, button, &QPushButton::click);
    }
    QAction *action() { return &m_action; }

private:
    QAction m_action;
};

} // namespace

std::function<QString(QDialog &)> KzScriptActions::pickProductLine(KzScriptRun &run, const QString &product,
                                                                   const QString &qty, const QString &price,
                                                                   const QString &serials)
{
    // The texts are copied but run is held by reference, so it must outlive the returned function.
    return [&run, product, qty, price, serials](QDialog &picker) {
        QString problem = typeInto(picker, QStringLiteral("KzEdit1"), product);
        if (problem.isEmpty())
            problem = press(picker, QStringLiteral("KzButton1"));
        if (!problem.isEmpty())
            return problem;
        auto *list = picker.findChild<TKzGrid *>(QStringLiteral("KzGrid1"));
        // Also catches a missing grid, for which rowCount gives 0, so list is not null below.
        if (rowCount(list) == 0)
            return QStringLiteral("no product ") + product;
        list->focusDataRow(0);
        auto *add = picker.findChild<QPushButton *>(QStringLiteral("Button_Add"));
        if (!add)
            return QStringLiteral("the picker has no button Button_Add");
        ButtonCommand addLine(add);
        // Runs inside the picker's own callback, which waits here until the line dialog is done;
        // that is why the lambda may capture by reference.
        problem = runInDialog(run, addLine.action(), QStringLiteral("Product_AddForm"), [&](QDialog &line) {
            QString why = typeInto(line, QStringLiteral("KzEdit1"), qty);
            if (why.isEmpty() && !serials.isEmpty()) {
                auto *serialButton = line.findChild<QPushButton *>(QStringLiteral("KzButton3"));
                if (!serialButton)
                    return QStringLiteral("the dialog has no button KzButton3");
                ButtonCommand openSerials(serialButton);
                why = runInDialog(run, openSerials.action(), QStringLiteral("SetProduct_SerialForm"),
                                  [&serials](QDialog &dialog) { return enterSerials(dialog, serials); });
                // Still acting in the line dialog, which the serial dialog's run let go.
                run.setActingInDialog(true);
            }
            if (why.isEmpty() && !price.isEmpty())
                why = typeInto(line, QStringLiteral("cxCurrencyEdit5"), price);
            return why.isEmpty() ? press(line, QStringLiteral("KzButton1")) : why;
        });
        // Still acting in the picker, which the line dialog's run let go.
        run.setActingInDialog(true);
        // After a problem the picker's OK is not pressed. The picker stays open, and the
        // runInDialog that opened it reports the problem and rejects it.
        return problem.isEmpty() ? press(picker, QStringLiteral("KzButton2")) : problem;
    };
}

KzScriptLine kzParseScriptLine(const QString &line)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QString trimmed = line.trimmed();
    const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
    KzScriptLine parsed;
    // A blank line has no words, which gives an empty verb, no args and an empty rest.
    parsed.verb = words.value(0);
    parsed.args = words.mid(1);
    // Cut from the trimmed line, not joined from the words: "find  Big  Shop" has args Big and
    // Shop, while rest keeps both blanks in "Big  Shop".
    parsed.rest = trimmed.mid(parsed.verb.size()).trimmed();
    return parsed;
}

QString kzScriptArgsProblem(const KzScriptStep &step, const KzScriptLine &parsed, const QString &line)
{
    if (parsed.args.size() < step.fewest)
        return QStringLiteral("missing argument: %1 (%2)").arg(line, step.usage);
    // A negative most sets no upper limit. With fewest 1 and most 2, no word is too few and three
    // are too many.
    if (step.most >= 0 && parsed.args.size() > step.most)
        return QStringLiteral("too many arguments: %1 (%2)").arg(line, step.usage);
    return {};
}
