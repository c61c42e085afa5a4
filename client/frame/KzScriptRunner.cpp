#include "client/frame/KzScriptRunner.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <cstdio>

#include "client/core/KzClientMessages.h"
#include "client/frame/KzCommandTable.h"
#include "client/frame/KzFormOpener.h"
#include "client/frame/Login.h"
#include "client/frame/Main.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"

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
        if (opened.placeholder)
            m_outcome = QStringLiteral("placeholder ") + className;
        else
            m_outcome = (dialog ? QStringLiteral("dialog ") : QStringLiteral("window ")) + className;
        if (dialog && !m_inDialogStep) {
            // A dialog a step opened closes before the next step.
            const QPointer<QWidget> form = opened.form;
            QTimer::singleShot(0, this, [form] {
                if (auto *d = qobject_cast<QDialog *>(form.data()))
                    d->reject();
            });
        }
    });
    TLoginForm::setShownListener([this](TLoginForm *) {
        // A switch of users: the dialog stays open for the next step.
        if (m_step < m_lines.size() && !m_stepDone
            && m_lines.at(m_step).trimmed().startsWith(QLatin1String("command"))) {
            finishStep(QStringLiteral("script: %1 -> dialog TLoginForm").arg(m_lines.at(m_step).trimmed()));
        }
    });
}

KzScriptRunner::~KzScriptRunner()
{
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
    if (!g_platformMessages)
        g_platformMessages = qInstallMessageHandler(dropPlatformWarnings);
}

void KzScriptRunner::finishStep(const QString &line)
{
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
    if (m_failed)
        return;
    m_failed = true;
    print(QStringLiteral("script: error ") + why);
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
    m_stepDone = false;
    const QString line = m_lines.at(m_step);
    const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QString verb = words.value(0);
    const QStringList args = words.mid(1);
    // Each step's words after its name: fewest, most (-1: the rest of the
    // line is one text) and how it is written.
    static const struct
    {
        const char *verb;
        int fewest;
        int most;
        const char *usage;
    } shapes[] = {
        {"login", 2, 3, "login DEPARTMENT USER [PASSWORD]"},
        {"command", 1, 1, "command TAG"},
        {"grab", 1, 1, "grab FILE.png"},
        {"keyword", 0, -1, "keyword TEXT"},
        {"tree", 1, -1, "tree CAPTION"},
        {"quit", 0, 0, "quit"},
        {"tab", 1, -1, "tab CAPTION"},
        {"customer-add", 1, -1, "customer-add NAME"},
        {"contact-add", 1, -1, "contact-add NAME"},
        {"activity-add", 1, -1, "activity-add SUBJECT"},
        {"customer-share", 1, -1, "customer-share USER"},
        {"customer-delete", 0, 0, "customer-delete"},
        {"idle", 1, 1, "idle MS"},
    };
    const auto *shape = std::find_if(std::begin(shapes), std::end(shapes),
                                     [&](const auto &s) { return verb == QLatin1String(s.verb); });
    if (shape == std::end(shapes)) {
        fail(QStringLiteral("unknown step: ") + line);
        return;
    }
    if (args.size() < shape->fewest) {
        fail(QStringLiteral("missing argument: %1 (%2)").arg(line, QLatin1String(shape->usage)));
        return;
    }
    if (shape->most >= 0 && args.size() > shape->most) {
        fail(QStringLiteral("too many arguments: %1 (%2)").arg(line, QLatin1String(shape->usage)));
        return;
    }
    const QString rest = line.mid(verb.size()).trimmed();
    if (verb == QLatin1String("login"))
        stepLogin(args);
    else if (verb == QLatin1String("command"))
        stepCommand(args);
    else if (verb == QLatin1String("grab"))
        stepGrab(args);
    else if (verb == QLatin1String("keyword"))
        stepKeyword(rest);
    else if (verb == QLatin1String("tree"))
        stepTree(rest);
    else if (verb == QLatin1String("quit"))
        stepQuit();
    else if (verb == QLatin1String("tab"))
        stepTab(rest);
    else if (verb == QLatin1String("customer-add"))
        stepCustomerAdd(rest);
    else if (verb == QLatin1String("contact-add"))
        stepContactAdd(rest);
    else if (verb == QLatin1String("activity-add"))
        stepActivityAdd(rest);
    else if (verb == QLatin1String("customer-share"))
        stepCustomerShare(rest);
    else if (verb == QLatin1String("customer-delete"))
        stepCustomerDelete();
    else if (verb == QLatin1String("idle"))
        stepIdle(args);
}

bool KzScriptRunner::stepIdle(const QStringList &args)
{
    bool ok = false;
    const int ms = args.first().toInt(&ok);
    if (!ok || ms < 0) {
        fail(QStringLiteral("idle needs milliseconds: ") + args.first());
        return false;
    }
    if (!waitForMainWindow())
        return false;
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
    connect(&ticks, &QTimer::timeout, this, [&] {
        longestPause = qMax(longestPause, sinceTick.restart());
    });
    ticks.start();
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
    longestPause = qMax(longestPause, sinceTick.elapsed());
    const QStringList shown = m_messages + m_questions;
    finishStep(QStringLiteral("script: idle -> %1 messages, longest pause %2 ms%3")
                   .arg(shown.size())
                   .arg(longestPause)
                   .arg(shown.isEmpty() ? QString() : QStringLiteral(": ") + shown.join(QStringLiteral(" | "))));
    return true;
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
    return main && main->isVisible() && main->firstWindowsOpened;
}

bool KzScriptRunner::waitForMainWindow()
{
    if (mainWindowReady())
        return true;
    if (++m_retries > kWaitRetries)
        fail(QStringLiteral("the main window is not shown"));
    else
        scheduleNext(kWaitStepMs);
    return false;
}

bool KzScriptRunner::stepLogin(const QStringList &args)
{
    if (args.size() < 2 || args.size() > 3) {
        fail(QStringLiteral("login needs DEPARTMENT USER [PASSWORD]"));
        return false;
    }
    TLoginForm *login = openLoginForm();
    if (!login) {
        if (++m_retries > kWaitRetries)
            fail(QStringLiteral("no login dialog is open"));
        else
            scheduleNext(kWaitStepMs);
        return false;
    }
    const int department = login->Department->findText(args.at(0));
    login->Department->setCurrentIndex(department);
    if (department < 0)
        login->DepartmentChange();
    login->UserName->setEditText(args.at(1));
    login->Password->setText(args.value(2));
    m_messages.clear();
    const QPointer<TLoginForm> guard(login);
    login->DoAction();
    const bool ok = !guard || guard->result() == QDialog::Accepted;
    if (ok)
        finishStep(QStringLiteral("script: login ok"));
    else
        finishStep(QStringLiteral("script: login failed: ") + m_messages.join(QLatin1Char(' ')));
    return true;
}

bool KzScriptRunner::stepCommand(const QStringList &args)
{
    bool ok = false;
    const int tag = args.value(0).toInt(&ok);
    if (args.size() != 1 || !ok) {
        fail(QStringLiteral("command needs a tag number"));
        return false;
    }
    if (!waitForMainWindow())
        return false;
    TMainForm *main = mainForm();
    const QString head = QStringLiteral("script: command %1 -> ").arg(tag);
    if (!main->commandVisible(tag)) {
        finishStep(head + QStringLiteral("hidden"));
        return true;
    }
    m_outcome.clear();
    m_messages.clear();
    main->ItemClick(tag);
    if (m_stepDone)
        return true; // a switch of users reported itself when its dialog showed
    // Commands that open through a short timer (the look-and-feel dialog).
    if (tag == 13 && main->UITimer->isActive()) {
        QEventLoop wait;
        QTimer::singleShot(100, &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (!m_outcome.isEmpty())
        finishStep(head + m_outcome);
    else if (!m_messages.isEmpty())
        finishStep(head + QStringLiteral("message ") + m_messages.join(QLatin1Char(' ')));
    else
        finishStep(head + QStringLiteral("done"));
    return true;
}

bool KzScriptRunner::stepGrab(const QStringList &args)
{
    if (args.size() != 1) {
        fail(QStringLiteral("grab needs a file name"));
        return false;
    }
    QWidget *top = QApplication::activeModalWidget();
    if (!top)
        top = openLoginForm();
    // Between the login and the first windows the main window is still being
    // laid out: a picture of it then shows nothing a user would see.
    if (!top && !waitForMainWindow())
        return false;
    if (!top)
        top = mainForm();
    const QPixmap picture = top->grab();
    if (!picture.save(args.at(0), "PNG")) {
        fail(QStringLiteral("cannot write ") + args.at(0));
        return false;
    }
    const QString artifacts = qEnvironmentVariable("KZ_TEST_ARTIFACTS");
    if (!artifacts.isEmpty() && QDir().mkpath(artifacts))
        picture.save(QDir(artifacts).filePath(QFileInfo(args.at(0)).fileName()), "PNG");
    finishStep(QStringLiteral("script: grab ") + args.at(0));
    return true;
}

bool KzScriptRunner::stepQuit()
{
    if (TLoginForm *login = openLoginForm()) {
        finishStep(QStringLiteral("script: quit"));
        login->reject();
        return true;
    }
    TMainForm *main = mainForm ? mainForm() : nullptr;
    if (!main || !mainWindowReady()) {
        if (++m_retries > kWaitRetries)
            fail(QStringLiteral("nothing to quit"));
        else
            scheduleNext(kWaitStepMs);
        return false;
    }
    KzClientMessages::setQuestionHook([](const QString &, const QString &) { return KzClientMessages::Yes; });
    finishStep(QStringLiteral("script: quit"));
    main->ItemClick(19);
    return true;
}

// The customer window is reached by its component names, as a user sees it:
// the keyword box "KeywordEdit", the button "SearchButton", the list
// "CustomerGrid" and the tree "CustomerTreeView".
bool KzScriptRunner::customerWindow(QWidget **window)
{
    *window = nullptr;
    if (!waitForMainWindow())
        return false;
    *window = KzFormOpener::findWindow(QStringLiteral("CustomerManagerForm"));
    if (!*window || !(*window)->findChild<TKzGrid *>(QStringLiteral("CustomerGrid"))) {
        fail(QStringLiteral("the customer window is not open"));
        return false;
    }
    return true;
}

int KzScriptRunner::customerRows(QWidget *window)
{
    const auto *grid = window->findChild<TKzGrid *>(QStringLiteral("CustomerGrid"));
    const KzDataSet *rows = grid ? grid->dataSet() : nullptr;
    return rows && rows->Active() ? rows->RecordCount() : 0;
}

bool KzScriptRunner::stepKeyword(const QString &text)
{
    QWidget *window = nullptr;
    if (!customerWindow(&window))
        return false;
    auto *edit = window->findChild<QLineEdit *>(QStringLiteral("KeywordEdit"));
    auto *button = window->findChild<QPushButton *>(QStringLiteral("SearchButton"));
    if (!edit || !button) {
        fail(QStringLiteral("the customer window has no keyword box"));
        return false;
    }
    m_messages.clear();
    edit->setText(text);
    button->click();
    if (!m_messages.isEmpty())
        finishStep(QStringLiteral("script: keyword -> message ") + m_messages.join(QLatin1Char(' ')));
    else
        finishStep(QStringLiteral("script: keyword -> %1 rows").arg(customerRows(window)));
    return true;
}

bool KzScriptRunner::stepTree(const QString &caption)
{
    QWidget *window = nullptr;
    if (!customerWindow(&window))
        return false;
    auto *tree = window->findChild<TKzTreeView *>(QStringLiteral("CustomerTreeView"));
    if (!tree) {
        fail(QStringLiteral("the customer window has no tree"));
        return false;
    }
    // Breadth first, expanding nodes as a user would to look into them;
    // branches opened on the way that do not lead to the node close again.
    m_messages.clear();
    QList<QTreeWidgetItem *> queue;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        queue << tree->topLevelItem(i);
    QList<QTreeWidgetItem *> opened;
    QTreeWidgetItem *found = nullptr;
    while (!queue.isEmpty() && !found) {
        QTreeWidgetItem *node = queue.takeFirst();
        if (node->text(0) == caption) {
            found = node;
            break;
        }
        if (node->childCount() > 0 || node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator) {
            if (!node->isExpanded()) {
                node->setExpanded(true);
                opened << node;
            }
            for (int i = 0; i < node->childCount(); ++i)
                queue << node->child(i);
        }
    }
    for (QTreeWidgetItem *node : opened) {
        bool ancestor = false;
        for (QTreeWidgetItem *p = found ? found->parent() : nullptr; p && !ancestor; p = p->parent())
            ancestor = p == node;
        if (!ancestor)
            node->setExpanded(false);
    }
    if (!found) {
        finishStep(QStringLiteral("script: tree failed: no node ") + caption);
        return true;
    }
    for (QTreeWidgetItem *p = found->parent(); p; p = p->parent())
        p->setExpanded(true);
    // As a left click on the node does.
    tree->setCurrentItem(found);
    tree->scrollToItem(found);
    Q_EMIT tree->SelectItem(found);
    Q_EMIT tree->Click();
    if (!m_messages.isEmpty())
        finishStep(QStringLiteral("script: tree failed: ") + m_messages.join(QLatin1Char(' ')));
    else
        finishStep(QStringLiteral("script: tree -> %1 rows").arg(customerRows(window)));
    return true;
}
