#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

#include "client/kit/KzScriptSteps.h"

class TLoginForm;
class TMainForm;

// Runs a script of steps once the program is up, one step per line, each
// printing a line "script: ..." on the standard output. The frame brings
//   login DEPARTMENT USER [PASSWORD]   fills the login dialog and presses OK
//   login-press [PASSWORD]             presses OK on the login dialog as it stands
//   command TAG                        uses the command as a click would
//   grab FILE.png                      saves a picture of the top window
//   idle MS                            leaves the program alone for MS milliseconds
//   windows                            lists the open windows and the current one's state
//   close                              closes the current window as the strip's close button
//   menu TITLE                         opens a main menu and lists its items as shown
//   dialog-keys TAG                    opens the command's dialog and lists its buttons
//   quit                               exits answering Yes (at the login dialog: Cancel)
// and each module adds its own verbs to kzScriptSteps() when it registers.
// A dialog a step opened is closed before the next step. A bad step prints
// "script: error ..." and ends the program with code 3.
class KzScriptRunner : public QObject, public KzScriptRun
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

    // The frame's verbs, taken back when the run ends.
    void registerFrameSteps();
    // Questions are answered No (and recorded) unless a step says otherwise.
    void answerNo();
    void scheduleNext(int delayMs = 0);
    void runStep();
    void stepLogin(const QStringList &args);
    void stepLoginPress(const QStringList &args);
    void stepCommand(const QStringList &args);
    void stepGrab(const QStringList &args);
    void stepQuit();
    void stepIdle(const QStringList &args);
    void stepWindows();
    void stepClose();
    void stepMenu(const QString &title);
    void stepDialogKeys(const QStringList &args);

    // KzScriptRun
    void finishStep(const QString &line) override;
    void fail(const QString &why) override;
    void retryLater(const QString &whyAtLast) override;
    bool waitForMainWindow() override;
    QWidget *findWindow(const QString &componentName) const override;
    QStringList &messages() override { return m_messages; }
    void answerQuestionsYes(bool yes) override;
    void setActingInDialog(bool acting) override { m_inDialogStep = acting; }
    QWidget *lastOpenedWindow() const override { return m_commandWindow; }

    TLoginForm *openLoginForm() const;
    bool mainWindowReady() const;

    QStringList m_lines;
    QElapsedTimer m_started;
    int m_step = 0;
    int m_retries = 0;
    bool m_failed = false;
    bool m_reportedShown = false;
    bool m_stepDone = false;
    // A step acting in a dialog: dialogs opened by name stay open.
    bool m_inDialogStep = false;
    // What the running command step opened.
    QString m_outcome;
    // The module window a form opening showed last, and the one the last
    // command step opened or brought forward.
    QPointer<QWidget> m_openedWindow;
    QPointer<QWidget> m_commandWindow;
    QStringList m_messages;
    // The questions the program asked (answered without showing them).
    QStringList m_questions;
};
