#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

#include "client/kit/KzScriptSteps.h"

namespace {

// A run that only records: what a step printed, why it failed.
class RecordingRun : public KzScriptRun
{
public:
    void finishStep(const QString &line) override { lines << line; }
    void fail(const QString &why) override { failures << why; }
    void retryLater(const QString &whyAtLast) override { failures << whyAtLast; }
    bool waitForMainWindow() override { return true; }
    QWidget *findWindow(const QString &) const override { return nullptr; }
    QStringList &messages() override { return shown; }
    void answerQuestionsYes(bool yes) override { answering = yes; }
    void setActingInDialog(bool acting) override { actingChanges << acting; }

    QStringList lines;
    QStringList failures;
    QStringList shown;
    QList<bool> actingChanges;
    bool answering = false;
};

// The small dialog a command opens: a name box and OK; OK closes it only
// when `check` accepts the name (else it says why, as a check's message).
class NameDialog : public QDialog
{
public:
    NameDialog(RecordingRun &run, std::function<bool(const QString &)> check)
    {
        setObjectName(QStringLiteral("NameEditForm"));
        auto *layout = new QVBoxLayout(this);
        box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("NameEdit"));
        layout->addWidget(box);
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("OkButton"));
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this, &run, check] {
            if (check(box->text()))
                accept();
            else
                run.shown << QStringLiteral("name refused");
        });
    }
    QLineEdit *box = nullptr;
};

using Handler = std::function<void(KzScriptRun &, const QStringList &, const QString &)>;

KzScriptStep step(const QString &verb, const QString &module)
{
    return {.verb = verb,
            .fewest = 0,
            .most = 0,
            .usage = verb,
            .module = module,
            .handler = [](KzScriptRun &, const QStringList &, const QString &) {}};
}

// A row of values in order (the form in which `fewest` and `most`, or
// `usage` and `module`, swap unseen) must not compile; named fields must.
template <typename Row>
concept FilledInOrder = requires
{
    Row{QString(), 0, 0, QString(), QString(), Handler()};
};
template <typename Row>
concept FilledInOrderAfterAnEmptyFirst = requires
{
    Row{{}, QString(), 0, 0, QString(), QString(), Handler()};
};
template <typename Row>
concept FilledByName = requires
{
    Row{.verb = QString(), .fewest = 0, .most = 0, .usage = QString(), .module = QString(), .handler = Handler()};
};
static_assert(!FilledInOrder<KzScriptStep>, "a step row must be written with named fields");
static_assert(!FilledInOrderAfterAnEmptyFirst<KzScriptStep>, "a step row must be written with named fields");
static_assert(FilledByName<KzScriptStep>, "a step row is written with named fields");

TEST(ScriptSteps, AVerbIsFoundByNameAndASecondRegistrationFailsNamingIt)
{
    KzScriptSteps steps;
    steps.add(step(QStringLiteral("keyword"), QStringLiteral("customers")));
    steps.add(step(QStringLiteral("login"), QStringLiteral("frame")));
    ASSERT_NE(steps.find(QStringLiteral("keyword")), nullptr);
    EXPECT_EQ(steps.find(QStringLiteral("keyword"))->module, QStringLiteral("customers"));
    EXPECT_EQ(steps.find(QStringLiteral("nothing")), nullptr);
    try {
        steps.add(step(QStringLiteral("keyword"), QStringLiteral("products")));
        FAIL() << "a verb registered twice must fail";
    } catch (const std::logic_error &e) {
        EXPECT_NE(std::string(e.what()).find("keyword"), std::string::npos);
    }
    steps.removeModule(QStringLiteral("customers"));
    EXPECT_EQ(steps.find(QStringLiteral("keyword")), nullptr);
    EXPECT_NE(steps.find(QStringLiteral("login")), nullptr);
}

TEST(ScriptSteps, OutcomeLinesSayOkOrFailedWithTheReason)
{
    using namespace KzScriptActions;
    EXPECT_EQ(outcome(QStringLiteral("contact-add"), QString()), QStringLiteral("script: contact-add ok"));
    EXPECT_EQ(outcome(QStringLiteral("contact-add"), QStringLiteral("no command NewContact")),
              QStringLiteral("script: contact-add failed: no command NewContact"));
    // The blank after "ok" stays when the step made nothing to name.
    EXPECT_EQ(outcomeWith(QStringLiteral("customer-add"), QString(), QString()),
              QStringLiteral("script: customer-add ok "));
    EXPECT_EQ(outcomeWith(QStringLiteral("customer-add"), QString(), QStringLiteral("C0007")),
              QStringLiteral("script: customer-add ok C0007"));
    EXPECT_EQ(outcomeWith(QStringLiteral("customer-add"), QStringLiteral("x"), QStringLiteral("C0007")),
              QStringLiteral("script: customer-add failed: x"));
    EXPECT_EQ(rows(QStringLiteral("tab"), 3), QStringLiteral("script: tab -> 3 rows"));
}

// A delete's question is answered Yes only while its command runs; what the
// program showed before is not blamed on it, what it showed is kept.
TEST(ScriptSteps, ACommandTriggeredAnsweringYesKeepsOnlyItsOwnMessages)
{
    using namespace KzScriptActions;
    RecordingRun run;
    run.shown << QStringLiteral("earlier");
    QAction command;
    bool answeredWhileRunning = false;
    QObject::connect(&command, &QAction::triggered, [&] {
        answeredWhileRunning = run.answering;
        run.shown << QStringLiteral("still listed") << QStringLiteral("refused");
    });
    triggerAnsweringYes(run, &command);
    EXPECT_TRUE(answeredWhileRunning);
    EXPECT_FALSE(run.answering);
    EXPECT_EQ(messagesOr(run, QStringLiteral("gone")), QStringLiteral("still listed refused"));
    run.shown.clear();
    EXPECT_EQ(messagesOr(run, QStringLiteral("gone")), QStringLiteral("gone"));
    EXPECT_EQ(messagesAfter(run, [&] { run.shown << QStringLiteral("a") << QStringLiteral("b"); }),
              QStringLiteral("a / b"));
    EXPECT_EQ(rowsOr(QStringLiteral("search"), QString(), 4), QStringLiteral("script: search -> 4 rows"));
    EXPECT_EQ(rowsOr(QStringLiteral("search"), QStringLiteral("no panel 3"), 4),
              QStringLiteral("script: search failed: no panel 3"));
}

// A window that is not open yet sends the step round again with the reason.
TEST(ScriptSteps, AWindowNotOpenYetIsTriedAgainLater)
{
    RecordingRun run;
    EXPECT_EQ(KzScriptActions::openWindowOrRetry<QDialog>(run, QStringLiteral("NameEditForm"),
                                                          QStringLiteral("no name window")),
              nullptr);
    EXPECT_EQ(run.failures, QStringList{QStringLiteral("no name window")});
}

// The command opens the dialog modally; the step types into it and presses
// OK from inside the dialog's loop, as a user would.
TEST(ScriptSteps, ActingInsideAModalDialogTypesAndConfirms)
{
    RecordingRun run;
    QString accepted;
    QAction command;
    QObject::connect(&command, &QAction::triggered, [&] {
        NameDialog dialog(run, [](const QString &) { return true; });
        if (dialog.exec() == QDialog::Accepted)
            accepted = dialog.box->text();
    });
    const QString why = KzScriptActions::runInDialog(run, &command, QStringLiteral("NameEditForm"), [](QDialog &d) {
        const QString problem = KzScriptActions::typeInto(d, QStringLiteral("NameEdit"), QStringLiteral("张三"));
        return problem.isEmpty() ? KzScriptActions::press(d, QStringLiteral("OkButton")) : problem;
    });
    EXPECT_EQ(why, QString());
    EXPECT_EQ(accepted, QStringLiteral("张三"));
    // Dialogs stay open while the step acts in them, and close again after.
    EXPECT_EQ(run.actingChanges, (QList<bool>{true, false}));
}

TEST(ScriptSteps, ADialogThatRefusesOkIsClosedAndItsMessageReported)
{
    RecordingRun run;
    bool closed = false;
    QAction command;
    QObject::connect(&command, &QAction::triggered, [&] {
        NameDialog dialog(run, [](const QString &) { return false; });
        closed = dialog.exec() == QDialog::Rejected;
    });
    const QString why = KzScriptActions::runInDialog(run, &command, QStringLiteral("NameEditForm"), [](QDialog &d) {
        return KzScriptActions::press(d, QStringLiteral("OkButton"));
    });
    EXPECT_EQ(why, QStringLiteral("name refused"));
    EXPECT_TRUE(closed);
}

TEST(ScriptSteps, MissingControlsAndDialogsAreNamedInTheReason)
{
    RecordingRun run;
    QAction nothing;
    EXPECT_EQ(KzScriptActions::runInDialog(run, &nothing, QStringLiteral("NameEditForm"),
                                           [](QDialog &) { return QString(); }),
              QStringLiteral("no dialog NameEditForm opened"));

    NameDialog dialog(run, [](const QString &) { return true; });
    EXPECT_EQ(KzScriptActions::typeInto(dialog, QStringLiteral("Other"), QStringLiteral("x")),
              QStringLiteral("the dialog has no box Other"));
    dialog.box->setReadOnly(true);
    EXPECT_EQ(KzScriptActions::typeInto(dialog, QStringLiteral("NameEdit"), QStringLiteral("x")),
              QStringLiteral("the box NameEdit is read-only"));
    dialog.findChild<QPushButton *>(QStringLiteral("OkButton"))->setEnabled(false);
    EXPECT_EQ(KzScriptActions::press(dialog, QStringLiteral("OkButton")),
              QStringLiteral("the button OkButton is disabled"));
    EXPECT_EQ(KzScriptActions::press(dialog, QStringLiteral("Cancel")),
              QStringLiteral("the dialog has no button Cancel"));
}

} // namespace

namespace {

// A run over at most one window, which the command may open.
class OneWindowRun : public RecordingRun
{
public:
    QWidget *findWindow(const QString &name) const override
    {
        return window && window->objectName() == name ? window : nullptr;
    }
    QWidget *window = nullptr;
};

} // namespace

// A verb's window: the open one, or the one its command opens; a command
// that opens none ends the step at once with what it showed (no right, a
// failed read), and only a command that showed nothing is waited for.
TEST(ScriptSteps, ACommandWindowIsFoundOpenedOrTheStepEndsWithWhatTheCommandShowed)
{
    struct Case
    {
        const char *name;
        bool openBefore;
        bool commandOpens;
        const char *commandShows;
        int expectedClicks;
        const char *expectedLine;    // finishStep
        const char *expectedWaiting; // retryLater
        bool expectWindow;
    };
    const Case cases[] = {
        {"already open: not clicked again", true, false, "", 0, "", "", true},
        {"opened by the command", false, true, "", 1, "", "", true},
        {"refused with a message", false, false, "没有权限", 1, "script: log-find failed: 没有权限", "", false},
        {"nothing shown: waited for", false, false, "", 1, "", "no window SystemLogForm", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OneWindowRun run;
        run.shown << QStringLiteral("an earlier message");
        QWidget form;
        form.setObjectName(QStringLiteral("SystemLogForm"));
        if (c.openBefore)
            run.window = &form;
        int clicks = 0;
        QWidget *found = KzScriptActions::commandWindowOrReason<QWidget>(
            run, QStringLiteral("log-find"), QStringLiteral("SystemLogForm"), [&] {
                ++clicks;
                if (c.commandOpens)
                    run.window = &form;
                if (*c.commandShows)
                    run.shown << QString::fromUtf8(c.commandShows);
            });
        EXPECT_EQ(found != nullptr, c.expectWindow);
        EXPECT_EQ(clicks, c.expectedClicks);
        EXPECT_EQ(run.lines.join(u'|'), QString::fromUtf8(c.expectedLine));
        EXPECT_EQ(run.failures.join(u'|'), QString::fromUtf8(c.expectedWaiting));
    }
}

// A line is split as the run splits it, and a step refuses too few or too
// many words with its usage, so a module's test can run its verb with words.
TEST(ScriptSteps, ALineGivesItsVerbWordsAndRestAndTheStepJudgesTheirCount)
{
    struct Case
    {
        const char *line;
        const char *verb, *args, *rest, *problem;
    };
    KzScriptStep find = step(QStringLiteral("memo-find"), QStringLiteral("memos"));
    find.fewest = 1;
    find.most = 2;
    find.usage = QStringLiteral("memo-find TEXT [USER]");
    const Case cases[] = {
        {"memo-find 会议 纪要", "memo-find", "会议|纪要", "会议 纪要", ""},
        {"  memo-find   会议  ", "memo-find", "会议", "会议", ""},
        {"memo-find", "memo-find", "", "", "missing argument: memo-find (memo-find TEXT [USER])"},
        {"memo-find a b c", "memo-find", "a|b|c", "a b c",
         "too many arguments: memo-find a b c (memo-find TEXT [USER])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        const KzScriptLine parsed = kzParseScriptLine(line);
        EXPECT_EQ(parsed.verb, QString::fromUtf8(c.verb));
        EXPECT_EQ(parsed.args.join(u'|'), QString::fromUtf8(c.args));
        EXPECT_EQ(parsed.rest, QString::fromUtf8(c.rest));
        EXPECT_EQ(kzScriptArgsProblem(find, parsed, line), QString::fromUtf8(c.problem));
    }
}
