#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QDialog;
class QObject;
class QWidget;
class TKzGrid;

// What a step of a scripted run (KzClient --script) gets from the run that
// carries it out: printing its outcome, failing the run, waiting for what it
// needs, and the messages the program showed meanwhile (recorded, never
// shown). The frame's runner implements it.
class KzScriptRun
{
public:
    virtual ~KzScriptRun() = default;
    // Ends the step with its printed line; the next step follows.
    virtual void finishStep(const QString &line) = 0;
    // Ends the run: "script: error WHY" and the error exit code.
    virtual void fail(const QString &why) = 0;
    // Tries the step again a little later; once it waited too long the run
    // fails with `whyAtLast`.
    virtual void retryLater(const QString &whyAtLast) = 0;
    // True when the main window showed its first windows; otherwise the step
    // is tried again later (false), or the run fails after a while.
    virtual bool waitForMainWindow() = 0;
    // The open window of that component name, null when none.
    virtual QWidget *findWindow(const QString &componentName) const = 0;
    // The messages the program showed since they were last cleared.
    virtual QStringList &messages() = 0;
    // Questions are answered No unless a step answers them Yes for a while.
    virtual void answerQuestionsYes(bool yes) = 0;
    // While a step acts in a dialog, the dialogs opened by name stay open
    // (otherwise a dialog a step opened closes before the next step).
    virtual void setActingInDialog(bool acting) = 0;
    // The module window the last `command` step opened or brought forward;
    // null when none did or it has closed.
    virtual QWidget *lastOpenedWindow() const { return nullptr; }
};

// Stands first in a row that may only be filled by named fields: a list
// without names would have to fill it first, and nothing converts to it.
struct KzNamedFieldsOnly
{
    explicit KzNamedFieldsOnly() = default;
};

// One verb of the script language. `rest` is the line after the verb (blanks
// inside kept) for steps that take a text. Written with named fields
// ({.verb = ..., .fewest = ..., .most = ..., .usage = ..., .module = ...,
// .handler = ...}); a list of values in order does not compile, so two
// swapped numbers or texts cannot slip in unseen.
struct KzScriptStep
{
    KzNamedFieldsOnly namedFieldsOnly{};
    QString verb;
    // Fewest and most words after the verb (-1: the rest is one text).
    int fewest = 0;
    int most = 0;
    QString usage;
    // The module that brings the verb (the documentation's column).
    QString module;
    std::function<void(KzScriptRun &run, const QStringList &args, const QString &rest)> handler;
};

// The verbs a scripted run knows: the frame's own and those each module adds
// when it registers.
class KzScriptSteps
{
public:
    // Adds a verb; a verb already known is a programming error (throws
    // std::logic_error naming it).
    void add(KzScriptStep step);
    // Null for an unknown verb.
    const KzScriptStep *find(const QString &verb) const;
    const QList<KzScriptStep> &all() const { return m_steps; }
    // Forgets the module's verbs (tests register again).
    void removeModule(const QString &module);

private:
    QList<KzScriptStep> m_steps;
};

// The process's verbs.
KzScriptSteps &kzScriptSteps();

// One line of a scripted run: its verb, the words after it, and the text
// after the verb as one (for verbs whose last word may hold blanks).
struct KzScriptLine
{
    QString verb;
    QStringList args;
    QString rest;
};
KzScriptLine kzParseScriptLine(const QString &line);
// Why the step cannot take the line's words: "missing argument: LINE
// (USAGE)" or "too many arguments: LINE (USAGE)"; empty when it can.
QString kzScriptArgsProblem(const KzScriptStep &step, const KzScriptLine &parsed, const QString &line);

// What steps do in windows, as a user would.
namespace KzScriptActions {

// The printed outcome of a step: "script: STEP ok" when `why` is empty, else
// "script: STEP failed: WHY".
QString outcome(const QString &verb, const QString &why);
// As outcome, the success line followed by what the step made:
// "script: STEP ok DETAIL" (the blank kept when DETAIL is empty).
QString outcomeWith(const QString &verb, const QString &why, const QString &okDetail);
// "script: STEP -> N rows".
QString rows(const QString &verb, int count);
// rows when `why` is empty, else the failed outcome.
QString rowsOr(const QString &verb, const QString &why, int count);
// The messages the program showed, joined by blanks; `otherwise` when none.
QString messagesOr(KzScriptRun &run, const QString &otherwise);
// Triggers the command as a user who answers its questions Yes (a delete's
// "are you sure?"); the messages shown before are cleared, those it shows
// stay for messagesOr.
void triggerAnsweringYes(KzScriptRun &run, QAction *command);
// Runs the action and returns the messages it showed, joined by " / "
// (those shown before are cleared first).
QString messagesAfter(KzScriptRun &run, const std::function<void()> &action);
// The open window of that component name, or null after asking the run to
// try the step again later (failing with `whyAtLast` once it waited too
// long).
template <typename Window>
Window *openWindowOrRetry(KzScriptRun &run, const QString &componentName, const QString &whyAtLast)
{
    auto *window = qobject_cast<Window *>(run.findWindow(componentName));
    if (!window)
        run.retryLater(whyAtLast);
    return window;
}
// The open window of that component name; when none is open, `open` runs
// (the command clicked) and the window it opened. When it opened none and
// showed a message (no right, a failed read), the step ends at once with
// that message as the user saw it: waiting would change nothing. Otherwise
// the run is asked to try the step again later (the window may come with
// the next turn of the event loop), failing with "no window NAME" at last.
template <typename Window>
Window *commandWindowOrReason(KzScriptRun &run, const QString &verb, const QString &componentName,
                              const std::function<void()> &open)
{
    if (!run.waitForMainWindow())
        return nullptr;
    if (auto *window = qobject_cast<Window *>(run.findWindow(componentName)))
        return window;
    const QString shown = messagesAfter(run, open);
    auto *window = qobject_cast<Window *>(run.findWindow(componentName));
    if (window)
        return window;
    if (!shown.isEmpty())
        run.finishStep(outcome(verb, shown));
    else
        run.retryLater(QStringLiteral("no window ") + componentName);
    return nullptr;
}
// The rows the grid's dataset holds (0 when closed).
int rowCount(const TKzGrid *grid);
// Types the text into the box of the dialog, replacing what it held, with key
// events; empty, or why it could not.
QString typeInto(QDialog &dialog, const QString &boxName, const QString &text);
// Presses the button of the dialog; empty, or why it could not.
QString press(QDialog &dialog, const QString &buttonName);
// For runInDialog: the dialog's box filled with the text, then OK
// ("KzButton1").
std::function<QString(QDialog &)> typeAndConfirm(const QString &boxName, const QString &text);
// The row of the grid whose field holds the text; -1 when none.
int rowWith(const TKzGrid *grid, const QString &field, const QString &text);
// The command NAME as a user reaches it: from the menu of `grid`, opened as a
// right click on its current row opens it (so the window sets the states of
// its items) and closed again; else the action of that name under
// `fallbackOwner`, else under the grid's window. Null with the reason (a
// message the menu showed, no such command, or disabled).
QAction *gridCommand(KzScriptRun &run, TKzGrid *grid, const QString &name, const QObject *fallbackOwner, QString *why);
// Triggers the command and, in the modal dialog of that component name it
// opens, runs `act` (fill boxes, press OK; returns why it could not). A dialog
// still open afterwards (its check failed) is closed as with Cancel. Empty
// when the dialog was accepted; otherwise why not.
QString runInDialog(KzScriptRun &run, QAction *command, const QString &dialogName,
                    const std::function<QString(QDialog &)> &act);
// What a user does in the product picker (`Select_ProductForm`) an editor
// opened: searches PRODUCT (`KzEdit1`, `KzButton1`), takes the first row of
// `KzGrid1` and adds it (`Button_Add`); in the line dialog (`Product_AddForm`)
// types the quantity into `KzEdit1`, enters the serial numbers when given
// (`KzButton3`: in `SetProduct_SerialForm` each item "NAME[;COUNT]" of the
// comma-separated text into `Edit_Name` and `Edit_Num`, `Button_Add`, then
// OK `KzButton1`), types the price into `cxCurrencyEdit5` when given and
// presses OK (`KzButton1`); then OK (`KzButton2`) in the picker. For
// runInDialog on the command that opens the picker.
std::function<QString(QDialog &)> pickProductLine(KzScriptRun &run, const QString &product, const QString &qty,
                                                  const QString &price, const QString &serials = QString());

} // namespace KzScriptActions
