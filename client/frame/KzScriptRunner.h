#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QDialog;
class TKzGrid;
class TLoginForm;
class TMainForm;

// Runs a script of steps once the program is up, one step per line, each
// printing a line "script: ..." on the standard output:
//   login DEPARTMENT USER [PASSWORD]   fills the login dialog and presses OK
//   command TAG                        uses the command as a click would
//   grab FILE.png                      saves a picture of the top window
//   keyword TEXT                       searches the customer window for TEXT
//   tree CAPTION                       selects the customer tree's node of that caption
//   tab CAPTION                        shows the customer's detail tab of that caption
//   customer-add NAME                  adds a customer through the customer dialog
//   contact-add NAME                   adds a contact to the current customer
//   activity-add SUBJECT               adds an activity to the current customer
//   customer-share USER                shares the current customer with the user
//   customer-delete                    deletes the current customer, answering Yes
//   idle MS                            leaves the program alone for MS milliseconds
//   quit                               exits answering Yes (at the login dialog: Cancel)
// A dialog a step opened is closed before the next step. A bad step prints
// "script: error ..." and ends the program with code 3.
class KzScriptRunner : public QObject
{
    Q_OBJECT

public:
    static constexpr int kErrorExitCode = 3;

    // `started` runs since the program started.
    KzScriptRunner(QStringList lines, const QElapsedTimer &started, QObject *parent = nullptr);
    ~KzScriptRunner() override;

    // Reads the file; false with the reason.
    static bool readFile(const QString &path, QStringList *lines, QString *error);
    // On a platform without a screen (offscreen, minimal) Qt warns at every
    // window of what the platform cannot do; a scripted run drops those
    // lines so that its own stay readable. Other messages pass.
    static void quietPlatformWarnings();

    void start();
    bool failed() const { return m_failed; }
    bool finished() const { return m_step >= m_lines.size(); }

    // The main window, once it exists.
    std::function<TMainForm *()> mainForm;
    // Told once, when the main window showed its first windows.
    void mainWindowShown();

    // Where printed lines go (standard output by default).
    std::function<void(const QString &line)> print;

private:
    // How long a step waits for what it needs (the login dialog, the main
    // window with its first windows, a dialog, a pending detail load).
    static constexpr int kWaitStepMs = 20;
    static constexpr int kWaitRetries = 30000 / kWaitStepMs;

    // Questions are answered No (and recorded) unless a step says otherwise.
    void answerNo();
    void scheduleNext(int delayMs = 0);
    void runStep();
    void finishStep(const QString &line);
    void fail(const QString &why);
    bool stepLogin(const QStringList &args);
    bool stepCommand(const QStringList &args);
    bool stepGrab(const QStringList &args);
    bool stepQuit();
    bool stepIdle(const QStringList &args);
    bool stepKeyword(const QString &text);
    bool stepTree(const QString &caption);
    // The open customer window, or null after failing the step (waits for
    // the main window first: false then, the step is tried again).
    bool customerWindow(QWidget **window);
    // The rows the customer window's list shows.
    static int customerRows(QWidget *window);
    // ---- steps in the customer window (KzScriptRunnerCustomer.cpp)
    bool stepTab(const QString &caption);
    bool stepCustomerAdd(const QString &name);
    bool stepContactAdd(const QString &name);
    bool stepActivityAdd(const QString &subject);
    bool stepCustomerShare(const QString &userName);
    bool stepCustomerDelete();
    // The customer window once its pending detail load ran (false: the step
    // is tried again a little later, or failed).
    bool settledCustomerWindow(QWidget **window);
    // The command NAME of the customer window as a user reaches it: from the
    // menu of `grid` (opening it sets the states of its items), else the data
    // module's command. Null with the reason.
    QAction *customerCommand(TKzGrid *grid, const QString &name, QString *why);
    // Triggers the command and, in the modal dialog DIALOG it opens, runs
    // `act` (which fills boxes and presses OK, or returns why it could not).
    // A dialog still open afterwards (its check failed) is closed as with
    // Cancel. Empty when the dialog was accepted; otherwise why not.
    QString runInDialog(QAction *command, const QString &dialog, const std::function<QString(QDialog &)> &act);
    // The detail grid of the tab the customer window shows.
    static TKzGrid *currentDetailGrid(QWidget *window);
    // Shows the detail tab of the page name ("TabDetailContact"); false when
    // the user cannot see it.
    bool showDetailTab(QWidget *window, const QString &pageName);

    TLoginForm *openLoginForm() const;
    bool mainWindowReady() const;
    // True when the main window has shown its first windows; otherwise the
    // step is tried again a little later (false), or fails after a while.
    bool waitForMainWindow();

    QStringList m_lines;
    QElapsedTimer m_started;
    int m_step = 0;
    int m_retries = 0;
    bool m_failed = false;
    bool m_reportedShown = false;
    bool m_stepDone = false;
    // A customer step works in a dialog: dialogs opened by name stay open.
    bool m_inDialogStep = false;
    // What the running command step opened.
    QString m_outcome;
    QStringList m_messages;
    // The questions the program asked (answered without showing them).
    QStringList m_questions;
};
