/*
 * Drives the program from a list of text steps and prints their results. runStep() looks the verb
 * up in the step registry, checks its arguments and calls the handler; the frame's handlers end in
 * finishStep(), which schedules the next line, in retryLater(), which runs the same line again, or
 * in fail(). Steps start from single-shot timers, so a step can also run inside the event loop of
 * a modal dialog that an earlier step opened. The hooks set by the constructor collect in members
 * what a step caused, and the destructor takes them out again.
 */
#include "client/frame/KzScriptRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

#include "client/core/KzClientMessages.h"
#include "client/frame/KzCommandTable.h"
#include "client/frame/KzFormOpener.h"
#include "client/frame/Login.h"
#include "client/frame/Main.h"
#include "client/kit/KzDocumentSteps.h"
#include "client/kit/KzPartySteps.h"
#include "client/widgets/KzAccelerators.h"
#include "client/widgets/KzWindowTabStrip.h"

namespace {
// The module column of the frame's own verbs.
constexpr const char *kFrameModule = "frame";
} // namespace

void KzScriptRunner::registerFrameSteps()
{
    // The frame's handlers capture this, so they must leave the registry before the runner is
    // gone; the destructor removes them by the module name given here.
    const QString frame = QString::fromLatin1(kFrameModule);
    KzScriptSteps &steps = kzScriptSteps();
    // clang-format off
    steps.add({.verb = QStringLiteral("login"), .fewest = 2, .most = 3,
               .usage = QStringLiteral("login DEPARTMENT USER [PASSWORD]"), .module = frame,
               .handler = [this](KzScriptRun &, const QStringList &args, const QString &) { stepLogin(args); }});
    steps.add({.verb = QStringLiteral("login-press"), .fewest = 0, .most = 1,
               .usage = QStringLiteral("login-press [PASSWORD]"), .module = frame,
               .handler = [this](KzScriptRun &, const QStringList &args, const QString &) { stepLoginPress(args); }});
    steps.add({.verb = QStringLiteral("command"), .fewest = 1, .most = 1,
               .usage = QStringLiteral("command TAG"), .module = frame,
               .handler = [this](KzScriptRun &, const QStringList &args, const QString &) { stepCommand(args); }});
    steps.add({.verb = QStringLiteral("grab"), .fewest = 1, .most = 1,
               .usage = QStringLiteral("grab FILE.png"), .module = frame,
               .handler = [this](KzScriptRun &, const QStringList &args, const QString &) { stepGrab(args); }});
    steps.add({.verb = QStringLiteral("quit"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("quit"), .module = frame,
               .handler = [this](KzScriptRun &, const QStringList &, const QString &) { stepQuit(); }});
    steps.add({.verb = QStringLiteral("idle"), .fewest = 1, .most = 1,
               .usage = QStringLiteral("idle MS"), .module = frame,
               .handler = [this](KzScriptRun &, const QStringList &args, const QString &) { stepIdle(args); }});
    steps.add({.verb = QStringLiteral("windows"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("windows"), .module = frame,
               .handler = [this](KzScriptRun &, const QStringList &, const QString &) { stepWindows(); }});
    steps.add({.verb = QStringLiteral("close"), .fewest = 0, .most = 0,
               .usage = QStringLiteral("close"), .module = frame,
               .handler = [this](KzScriptRun &, const QStringList &, const QString &) { stepClose(); }});
    steps.add({.verb = QStringLiteral("menu"), .fewest = 1, .most = -1,
               .usage = QStringLiteral("menu TITLE"), .module = frame,
               .handler = [this](KzScriptRun &, const QStringList &, const QString &rest) { stepMenu(rest); }});
    steps.add({.verb = QStringLiteral("dialog-keys"), .fewest = 1, .most = 1,
               .usage = QStringLiteral("dialog-keys TAG"), .module = frame,
               .handler = [this](KzScriptRun &, const QStringList &args, const QString &) { stepDialogKeys(args); }});
    // clang-format on
    // The document steps serve every document window: registered once, here.
    kzAddDocumentScriptSteps(steps);
    // So do the party steps every party window.
    kzAddPartyScriptSteps(steps);
}

KzScriptRunner::KzScriptRunner(QStringList lines, const QElapsedTimer &started, QObject *parent)
    : QObject(parent), m_lines(std::move(lines)), m_started(started)
{
    print = [](const QString &line) {
        std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
        std::fflush(stdout);
    };
    // Messages are recorded, never shown; questions are answered No unless a
    // step says otherwise.
    KzClientMessages::setErrorHook([this](const QString &text, const QString &) { m_messages.append(text); });
    answerNo();
    KzFormOpener::setListener([this](const QString &className, const KzFormOpener::Opened &opened, bool dialog) {
        // m_outcome is what stepCommand() prints after its arrow. When one command opens several
        // forms, the last report wins.
        if (opened.placeholder)
            m_outcome = QStringLiteral("placeholder ") + className;
        else
            m_outcome = (dialog ? QStringLiteral("dialog ") : QStringLiteral("window ")) + className;
        // Only a real window is remembered, so a command that opened a placeholder leaves
        // m_openedWindow empty and m_commandWindow at the window of an earlier command.
        if (!dialog && !opened.placeholder)
            m_openedWindow = opened.form;
        if (dialog && !m_inDialogStep) {
            // A dialog a step opened closes before the next step.
            const QPointer<QWidget> form = opened.form;
            // Fires in the dialog's own event loop, since the opener calls this listener before
            // exec(). Rejecting at once would come too early: exec() would still open the dialog
            // and hold the script. The QPointer covers a form freed before the timer fires.
            QTimer::singleShot(0, this, [form] {
                if (auto *d = qobject_cast<QDialog *>(form.data()))
                    d->reject();
            });
        }
    });
    registerFrameSteps();
    TLoginForm::setShownListener([this](TLoginForm *) {
        // A switch of users: the dialog stays open for the next step.
        if (m_step < m_lines.size() && !m_stepDone
            && m_lines.at(m_step).trimmed().startsWith(QLatin1String("command"))) {
            // While this dialog runs modally, ItemClick() does not return to stepCommand(), so the
            // step has to be ended here. finishStep() schedules the next line, which then runs in
            // the dialog's event loop and can log in.
            finishStep(QStringLiteral("script: %1 -> dialog TLoginForm").arg(m_lines.at(m_step).trimmed()));
        }
    });
}

KzScriptRunner::~KzScriptRunner()
{
    kzScriptSteps().removeModule(QString::fromLatin1(kFrameModule));
    kzScriptSteps().removeModule(kzDocumentStepsModule());
    // The hooks are global and hold lambdas that capture this; cleared here, none of them can be
    // called on a destroyed runner.
    KzClientMessages::setErrorHook({});
    KzClientMessages::setQuestionHook({});
    KzFormOpener::setListener({});
    TLoginForm::setShownListener({});
}

void KzScriptRunner::answerNo()
{
    KzClientMessages::setQuestionHook([this](const QString &text, const QString &) {
        m_questions.append(text);
        return KzClientMessages::No;
    });
}

bool KzScriptRunner::readFile(const QString &path, QStringList *lines, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    lines->clear();
    // Blank lines and lines starting with # are dropped, so m_step counts only what remains: "#
    // start", an empty line and "  login A B  " give the single step "login A B".
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
            lines->append(trimmed);
    }
    return true;
}

void KzScriptRunner::start()
{
    scheduleNext();
}

void KzScriptRunner::scheduleNext(int delayMs)
{
    // Even with a delay of 0 the step starts from an event loop and not from within finishStep().
    // The timer is bound to this, so a pending step is dropped when the runner is destroyed.
    QTimer::singleShot(delayMs, this, [this] { runStep(); });
}

void KzScriptRunner::mainWindowShown()
{
    if (m_reportedShown)
        return;
    m_reportedShown = true;
    print(QStringLiteral("script: main window shown %1 ms after start").arg(m_started.elapsed()));
}

namespace {
QtMessageHandler g_platformMessages = nullptr;

void dropPlatformWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    g_platformMessages(type, context, message);
}
} // namespace

void KzScriptRunner::quietPlatformWarnings()
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        return;
    // Installed only once: a second call would get dropPlatformWarnings itself back as the
    // previous handler, and it would then call itself without end.
    if (!g_platformMessages)
        g_platformMessages = qInstallMessageHandler(dropPlatformWarnings);
}

void KzScriptRunner::finishStep(const QString &line)
{
    // A step is reported only once. A second report would print another line and move m_step past
    // a step that never ran.
    if (m_stepDone)
        return;
    m_stepDone = true;
    print(line);
    ++m_step;
    m_retries = 0;
    scheduleNext();
}

void KzScriptRunner::fail(const QString &why)
{
    // Only the first failure counts: rejecting the dialogs below can let a blocked handler run on
    // and fail a second time.
    if (m_failed)
        return;
    m_failed = true;
    print(QStringLiteral("script: error ") + why);
    // With m_step past the end, a step still scheduled and the login listener both find no line
    // left to act on.
    m_step = int(m_lines.size());
    // Leave every dialog and loop: the program ends with the error code.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->isModal())
            d->reject();
    QCoreApplication::exit(kErrorExitCode);
}

void KzScriptRunner::runStep()
{
    if (m_failed || m_step >= m_lines.size())
        return;
    // Opens the step for one finishStep(). It must come before the handler, which may finish the
    // step before it returns.
    m_stepDone = false;
    const QString line = m_lines.at(m_step);
    const KzScriptLine parsed = kzParseScriptLine(line);
    const KzScriptStep *step = kzScriptSteps().find(parsed.verb);
    if (!step) {
        fail(QStringLiteral("unknown step: ") + line);
        return;
    }
    if (const QString problem = kzScriptArgsProblem(*step, parsed, line); !problem.isEmpty()) {
        fail(problem);
        return;
    }
    step->handler(*this, parsed.args, parsed.rest);
}

void KzScriptRunner::stepIdle(const QStringList &args)
{
    bool ok = false;
    const int ms = args.first().toInt(&ok);
    if (!ok || ms < 0) {
        fail(QStringLiteral("idle needs milliseconds: ") + args.first());
        return;
    }
    if (!waitForMainWindow())
        return;
    // What a user sitting in front of the idle program meets: the messages
    // and questions shown, and how long the window stopped answering (the
    // longest pause between ticks of a short timer).
    m_messages.clear();
    m_questions.clear();
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestPause = 0;
    QTimer ticks;
    ticks.setInterval(20);
    // A tick is due every 20 ms, so a window that answers gives pauses of about 20. A handler that
    // blocks for 500 ms holds the tick back, and restart() then returns about 500.
    connect(&ticks, &QTimer::timeout, this, [&] { longestPause = qMax(longestPause, sinceTick.restart()); });
    ticks.start();
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
    // Counts the stretch since the last tick too, in case the program was blocked right up to the
    // end of the wait.
    longestPause = qMax(longestPause, sinceTick.elapsed());
    const QStringList shown = m_messages + m_questions;
    finishStep(QStringLiteral("script: idle -> %1 messages, longest pause %2 ms%3")
                   .arg(shown.size())
                   .arg(longestPause)
                   .arg(shown.isEmpty() ? QString() : QStringLiteral(": ") + shown.join(QStringLiteral(" | "))));
    return;
}

TLoginForm *KzScriptRunner::openLoginForm() const
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *login = qobject_cast<TLoginForm *>(w); login && login->isVisible())
            return login;
    return nullptr;
}

bool KzScriptRunner::mainWindowReady() const
{
    TMainForm *main = mainForm ? mainForm() : nullptr;
    // An unset callback and a null form both count as not ready. Visibility alone is not enough,
    // because the window shows before its first windows are open.
    return main && main->isVisible() && main->firstWindowsOpened;
}

bool KzScriptRunner::waitForMainWindow()
{
    // On false the step has already been scheduled again or has failed, so the caller must return
    // at once and must not finish it.
    if (mainWindowReady())
        return true;
    retryLater(QStringLiteral("the main window is not shown"));
    return false;
}

void KzScriptRunner::retryLater(const QString &whyAtLast)
{
    // Up to kWaitRetries tries are made, kWaitStepMs apart, and finishStep() resets the count for
    // the next step. The step runs again from its beginning, so handlers call this before they
    // have changed anything.
    if (++m_retries > kWaitRetries)
        fail(whyAtLast);
    else
        scheduleNext(kWaitStepMs);
}

QWidget *KzScriptRunner::findWindow(const QString &componentName) const
{
    return KzFormOpener::findWindow(componentName);
}

void KzScriptRunner::answerQuestionsYes(bool yes)
{
    // The Yes hook does not record its questions, so stepIdle() would not count them; answerNo()
    // brings the recording hook back.
    if (yes)
        KzClientMessages::setQuestionHook([](const QString &, const QString &) { return KzClientMessages::Yes; });
    else
        answerNo();
}

void KzScriptRunner::stepLogin(const QStringList &args)
{
    if (args.size() < 2 || args.size() > 3) {
        fail(QStringLiteral("login needs DEPARTMENT USER [PASSWORD]"));
        return;
    }
    TLoginForm *login = openLoginForm();
    if (!login) {
        retryLater(QStringLiteral("no login dialog is open"));
        return;
    }
    const int department = login->Department->findText(args.at(0));
    login->Department->setCurrentIndex(department);
    // findText() gives -1 for an unknown department. If the box already stood at -1,
    // setCurrentIndex() sends no change signal, so DepartmentChange() is called directly.
    if (department < 0)
        login->DepartmentChange();
    login->UserName->setEditText(args.at(1));
    // Without a third argument value(2) is an empty string, which clears a password left in the
    // box by an earlier attempt.
    login->Password->setText(args.value(2));
    m_messages.clear();
    const QPointer<TLoginForm> guard(login);
    login->DoAction();
    // A dialog deleted during DoAction() counts as a successful login, and the guard keeps
    // result() from being read on the deleted form.
    const bool ok = !guard || guard->result() == QDialog::Accepted;
    if (ok)
        finishStep(QStringLiteral("script: login ok"));
    else
        finishStep(QStringLiteral("script: login failed: ") + m_messages.join(QLatin1Char(' ')));
    return;
}

void KzScriptRunner::stepLoginPress(const QStringList &args)
{
    TLoginForm *login = openLoginForm();
    if (!login) {
        retryLater(QStringLiteral("no login dialog is open"));
        return;
    }
    // Unlike login, this step keeps the department and user the dialog already shows; only a
    // password that was given is typed in.
    if (!args.isEmpty())
        login->Password->setText(args.first());
    m_messages.clear();
    // What the dialog shows while it waits after a failure: looked at once,
    // shortly after the wait began.
    QString whileWaiting;
    const QPointer<TLoginForm> guard(login);
    QTimer look;
    look.setSingleShot(true);
    // Can fire only while click() below is still waiting in an event loop. If the click returns
    // within 300 ms, the local timer is destroyed first and whileWaiting stays empty.
    connect(&look, &QTimer::timeout, this, [&whileWaiting, guard] {
        if (!guard || !guard->waiting())
            return;
        const bool disabled = !guard->Department->isEnabled() && !guard->UserName->isEnabled()
            && !guard->Password->isEnabled() && !guard->Button1->isEnabled();
        whileWaiting = QStringLiteral(" (while waiting: %1, %2)")
                           .arg(guard->LabelWait->isVisible() ? guard->LabelWait->text() : QStringLiteral("no text"),
                                disabled ? QStringLiteral("boxes disabled") : QStringLiteral("boxes enabled"));
    });
    look.start(300);
    // What the dialog stood at: an empty box as "-".
    const auto shown = [](const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    // Read before the click, as the dialog may be gone afterwards.
    const QString department = shown(login->Department->currentText());
    const QString user = shown(login->UserName->currentText());
    login->Button1->click();
    const bool ok = !guard || guard->result() == QDialog::Accepted;
    if (ok)
        finishStep(QStringLiteral("script: login-press %1 %2 ok").arg(department, user));
    else
        finishStep(QStringLiteral("script: login-press %1 %2 failed: %3%4")
                       .arg(department, user, m_messages.join(QLatin1Char(' ')), whileWaiting));
}

void KzScriptRunner::stepCommand(const QStringList &args)
{
    bool ok = false;
    const int tag = args.value(0).toInt(&ok);
    if (args.size() != 1 || !ok) {
        fail(QStringLiteral("command needs a tag number"));
        return;
    }
    if (!waitForMainWindow())
        return;
    TMainForm *main = mainForm();
    const QString head = QStringLiteral("script: command %1 -> ").arg(tag);
    // A hidden command is a result and not an error: the script goes on with its next line.
    if (!main->commandVisible(tag)) {
        finishStep(head + QStringLiteral("hidden"));
        return;
    }
    m_outcome.clear();
    m_messages.clear();
    m_openedWindow.clear();
    main->ItemClick(tag);
    if (m_openedWindow)
        m_commandWindow = m_openedWindow;
    if (m_stepDone)
        return; // a switch of users reported itself when its dialog showed
    // Commands that open through a short timer (the look-and-feel dialog).
    if (tag == 13 && main->UITimer->isActive()) {
        QEventLoop wait;
        // The nested loop gives UITimer the time to fire; a dialog opened through KzFormOpener
        // meanwhile fills m_outcome by way of the listener.
        QTimer::singleShot(100, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // A form that opened outranks messages: a command that caused both reports only the form.
    if (!m_outcome.isEmpty())
        finishStep(head + m_outcome);
    else if (!m_messages.isEmpty())
        finishStep(head + QStringLiteral("message ") + m_messages.join(QLatin1Char(' ')));
    else
        finishStep(head + QStringLiteral("done"));
    return;
}

void KzScriptRunner::stepGrab(const QStringList &args)
{
    if (args.size() != 1) {
        fail(QStringLiteral("grab needs a file name"));
        return;
    }
    // The picture is of what lies on top for the user: an active modal dialog first, then the
    // login form, then the main window.
    QWidget *top = QApplication::activeModalWidget();
    if (!top)
        top = openLoginForm();
    // Between the login and the first windows the main window is still being
    // laid out: a picture of it then shows nothing a user would see.
    if (!top && !waitForMainWindow())
        return;
    if (!top)
        top = mainForm();
    // Layouts waiting to run (a window just opened, its buttons just given
    // their keys) run before the screen is painted: the picture shows what
    // the user sees, not the frame in between.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QPixmap picture = top->grab();
    if (!picture.save(args.at(0), "PNG")) {
        fail(QStringLiteral("cannot write ") + args.at(0));
        return;
    }
    const QString artifacts = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
    // The extra copy keeps only the file name: with the variable set to /tmp/out, "grab
    // shots/a.png" also writes /tmp/out/a.png. A copy that cannot be written does not fail the
    // step.
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        picture.save(QDir(artifacts).filePath(QFileInfo(args.at(0)).fileName()), "PNG");
    finishStep(QStringLiteral("script: grab ") + args.at(0));
    return;
}

void KzScriptRunner::stepQuit()
{
    if (TLoginForm *login = openLoginForm()) {
        // Reported before the dialog closes, because rejecting it may end the program before
        // another line could be printed.
        finishStep(QStringLiteral("script: quit"));
        login->reject();
        return;
    }
    TMainForm *main = mainForm ? mainForm() : nullptr;
    if (!main || !mainWindowReady()) {
        retryLater(QStringLiteral("nothing to quit"));
        return;
    }
    // With the usual No, a close that asks first could be refused, so questions on the way out are
    // answered Yes.
    answerQuestionsYes(true);
    finishStep(QStringLiteral("script: quit"));
    main->ItemClick(19);
    return;
}

namespace {

QString windowState(const QWidget *window)
{
    // Minimized is tested first, because a window can carry the minimized and the maximized state
    // at the same time.
    if (window->isMinimized())
        return QStringLiteral("minimized");
    return window->isMaximized() ? QStringLiteral("maximized") : QStringLiteral("normal");
}

// The texts of a window's buttons as the user reads them, in creation order.
QStringList buttonTexts(const QWidget *window)
{
    QStringList texts;
    for (const QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty())
            continue;
        // Check boxes and radio buttons are abstract buttons too; they are left out, as only push
        // and tool buttons are wanted.
        if (!qobject_cast<const QPushButton *>(b) && !qobject_cast<const QToolButton *>(b))
            continue;
        texts << b->text();
    }
    return texts;
}

} // namespace

void KzScriptRunner::stepWindows()
{
    if (!waitForMainWindow())
        return;
    TMainForm *main = mainForm();
    KzWindowTabStrip *strip = main->TabStrip;
    QStringList captions;
    // The current tab gets a star: tabs A and B with the second one current are listed as "A, B*".
    for (int i = 0; i < strip->count(); ++i)
        captions << strip->tabText(i) + (i == strip->currentIndex() ? QStringLiteral("*") : QString());
    QString current = QStringLiteral("none");
    if (QMdiSubWindow *sub = main->MdiArea->activeSubWindow())
        current = windowState(sub);
    finishStep(QStringLiteral("script: windows -> %1; current %2").arg(captions.join(QStringLiteral(", ")), current));
}

void KzScriptRunner::stepClose()
{
    if (!waitForMainWindow())
        return;
    TMainForm *main = mainForm();
    const int before = main->TabStrip->count();
    main->TabStrip->closeButton()->click();
    // The closed window goes with the next turn of the event loop.
    QEventLoop settle;
    QTimer::singleShot(50, &settle, &QEventLoop::quit);
    settle.exec();
    // Judged by the number of tabs and not by the click: a window that refuses to close leaves the
    // count as it was. With no tab open at all, the step reports a failure as well.
    finishStep(main->TabStrip->count() < before ? QStringLiteral("script: close ok")
                                                : QStringLiteral("script: close failed: the window stayed open"));
}

void KzScriptRunner::stepMenu(const QString &title)
{
    if (!waitForMainWindow())
        return;
    TMainForm *main = mainForm();
    QMenu *menu = nullptr;
    // Titles are compared without their accelerator, so the script writes the plain text. The loop
    // does not stop at a match: of two visible menus with one title, the last is taken.
    for (QAction *a : main->Frame->menuBar()->actions())
        if (a->isVisible() && a->menu() && kzWithoutAccelerator(a->text()) == title)
            menu = a->menu();
    if (!menu) {
        finishStep(QStringLiteral("script: menu failed: no menu ") + title);
        return;
    }
    // Opened as a click on its title opens it, so that it shows as a user
    // sees it; closed again.
    menu->popup(main->Frame->menuBar()->mapToGlobal(QPoint(0, main->Frame->menuBar()->height())));
    // popup() returns without waiting for a choice, and aboutToShow has been sent by then, so
    // items filled in or hidden on opening are listed as the user sees them.
    QStringList items;
    for (const QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            items << a->text();
    menu->hide();
    finishStep(QStringLiteral("script: menu %1 -> %2").arg(title, items.join(QStringLiteral(", "))));
}

void KzScriptRunner::stepDialogKeys(const QStringList &args)
{
    bool ok = false;
    const int tag = args.value(0).toInt(&ok);
    if (!ok) {
        fail(QStringLiteral("dialog-keys needs a tag number"));
        return;
    }
    if (!waitForMainWindow())
        return;
    TMainForm *main = mainForm();
    if (!main->commandVisible(tag)) {
        finishStep(QStringLiteral("script: dialog-keys %1 -> hidden").arg(tag));
        return;
    }
    // The dialog runs modally inside the command: a timer reads it once it
    // has shown (and taken its keys) and closes it.
    QString seen;
    auto *poll = new QTimer(this);
    poll->setInterval(kWaitStepMs);
    int waited = 0;
    int shown = 0;
    connect(poll, &QTimer::timeout, this, [&seen, &waited, &shown, poll] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible()) {
            // After more than kWaitRetries ticks without a visible dialog the polling ends; `seen`
            // stays empty, and the step reports that no dialog opened once ItemClick() returns.
            if (++waited > kWaitRetries)
                poll->stop();
            return;
        }
        // One more turn: the keys are given right after the dialog shows.
        if (++shown < 2)
            return;
        poll->stop();
        seen = QString::fromLatin1(dialog->metaObject()->className()) + QStringLiteral(": ")
            + buttonTexts(dialog).join(QLatin1Char(' '));
        if (auto *d = qobject_cast<QDialog *>(dialog))
            d->reject();
    });
    poll->start();
    // This step closes the dialog itself. The zero timer of the opener's listener would otherwise
    // reject it before the poll has read its buttons.
    setActingInDialog(true);
    m_messages.clear();
    main->ItemClick(tag);
    setActingInDialog(false);
    // Stopped before this method returns, because the lambda refers to its local variables;
    // deleteLater() alone would leave room for one more tick.
    poll->stop();
    poll->deleteLater();
    if (seen.isEmpty())
        finishStep(
            QStringLiteral("script: dialog-keys %1 failed: no dialog opened%2")
                .arg(tag)
                .arg(m_messages.isEmpty() ? QString() : QStringLiteral(": ") + m_messages.join(QLatin1Char(' '))));
    else
        finishStep(QStringLiteral("script: dialog-keys %1 -> %2").arg(tag).arg(seen));
}
