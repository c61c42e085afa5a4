#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "client/kit/KzScriptSteps.h"

// A scripted run inside a module's test, over the one window the test opened:
// a step finds that window by its component name and prints into `lines`
// (a failure of the run as "error WHY", a wait as "later WHY"), and the
// messages the program showed are the list it is given (the test's
// MessageRecorder errors, so the step sees what its command showed).
// Questions keep their answer, no dialog is acted in. Header-only: the
// module's tests link the kit already.
class KzWindowScriptRun : public KzScriptRun
{
public:
    KzWindowScriptRun(QWidget *window, QStringList &shown) : m_window(window), m_shown(shown) {}

    void finishStep(const QString &line) override { lines << line; }
    void fail(const QString &why) override { lines << QStringLiteral("error ") + why; }
    void retryLater(const QString &whyAtLast) override { lines << QStringLiteral("later ") + whyAtLast; }
    bool waitForMainWindow() override { return true; }
    QWidget *findWindow(const QString &name) const override
    {
        return m_window && m_window->objectName() == name ? m_window : nullptr;
    }
    QStringList &messages() override { return m_shown; }
    void answerQuestionsYes(bool) override {}
    void setActingInDialog(bool) override {}

    QStringList lines;

private:
    QWidget *m_window;
    QStringList &m_shown;
};

// Runs one line of a scripted run once over the window, as the run would
// (`line`: the verb and its words, "customer-find 张三"); what it printed,
// "no verb VERB", or the run's complaint about the words. `shown`: where the
// messages the program showed are recorded (none: a list of its own).
inline QStringList kzRunWindowStep(QWidget *window, const QString &line, QStringList *shown = nullptr)
{
    QStringList none;
    KzWindowScriptRun run(window, shown ? *shown : none);
    const KzScriptLine parsed = kzParseScriptLine(line);
    const KzScriptStep *step = kzScriptSteps().find(parsed.verb);
    if (!step)
        return {QStringLiteral("no verb ") + parsed.verb};
    if (const QString problem = kzScriptArgsProblem(*step, parsed, line); !problem.isEmpty())
        return {QStringLiteral("error ") + problem};
    step->handler(run, parsed.args, parsed.rest);
    return run.lines;
}
