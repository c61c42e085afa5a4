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

// Runs the registered verb once over the window, as a scripted run's line
// `VERB` would; what it printed, or "no verb VERB". `shown`: where the
// messages the program showed are recorded (none: a list of its own).
inline QStringList kzRunWindowStep(QWidget *window, const QString &verb, QStringList *shown = nullptr)
{
    QStringList none;
    KzWindowScriptRun run(window, shown ? *shown : none);
    const KzScriptStep *step = kzScriptSteps().find(verb);
    if (!step)
        return {QStringLiteral("no verb ") + verb};
    step->handler(run, {}, {});
    return run.lines;
}
