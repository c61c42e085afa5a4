#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class TLoginForm;
class TMainForm;

// Runs a script of steps once the program is up, one step per line, each
// printing a line "script: ..." on the standard output:
//   login DEPARTMENT USER [PASSWORD]   fills the login dialog and presses OK
//   command TAG                        uses the command as a click would
//   grab FILE.png                      saves a picture of the top window
//   keyword TEXT                       searches the customer window for TEXT
//   tree CAPTION                       selects the customer tree's node of that caption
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
    void scheduleNext(int delayMs = 0);
    void runStep();
    void finishStep(const QString &line);
    void fail(const QString &why);
    bool stepLogin(const QStringList &args);
    bool stepCommand(const QStringList &args);
    bool stepGrab(const QStringList &args);
    bool stepQuit();
    bool stepKeyword(const QString &text);
    bool stepTree(const QString &caption);
    // The open customer window, or null after failing the step (waits for
    // the main window first: false then, the step is tried again).
    bool customerWindow(QWidget **window);
    // The rows the customer window's list shows.
    static int customerRows(QWidget *window);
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
    // What the running command step opened.
    QString m_outcome;
    QStringList m_messages;
};
