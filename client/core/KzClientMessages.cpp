/*
 * Routes the core's messages, questions and busy notices to a hook or the installed presenter. The
 * callbacks and the busy depth are shared state behind one mutex. Callers copy the callback they
 * need under the lock and run the copy after releasing it, so a callback may itself show a message
 * or set a hook without deadlocking.
 */
#include "client/core/KzClientMessages.h"

#include <QCoreApplication>

#include <mutex>

namespace KzClientMessages {
namespace {

std::mutex g_mutex;
Presenter g_presenter;
ErrorHook g_errorHook;
QuestionHook g_questionHook;
BusyHook g_busyHook;
// The number of BusyNotice objects alive; the presenter hears of the steps 0 to 1 and 1 to 0.
int g_busyDepth = 0;

QString captionOr(const QString &caption)
{
    return caption.isEmpty() ? QCoreApplication::applicationName() : caption;
}

// Errors and notices share the error hook; without one they go to the log and
// to the presenter.
void showNotice(const QString &text, const QString &caption, Kind kind)
{
    ErrorHook hook;
    std::function<void(const QString &, const QString &, Kind)> show;
    {
        std::lock_guard lock(g_mutex);
        hook = g_errorHook;
        show = g_presenter.show;
    }
    if (hook) {
        hook(text, caption);
        return;
    }
    if (kind == Kind::Error)
        qWarning("%s: %s", qUtf8Printable(captionOr(caption)), qUtf8Printable(text));
    else
        qInfo("%s: %s", qUtf8Printable(captionOr(caption)), qUtf8Printable(text));
    if (show)
        show(text, caption, kind);
}

} // namespace

void setPresenter(Presenter presenter)
{
    std::lock_guard lock(g_mutex);
    g_presenter = std::move(presenter);
}

void setErrorHook(ErrorHook hook)
{
    std::lock_guard lock(g_mutex);
    g_errorHook = std::move(hook);
}

void setQuestionHook(QuestionHook hook)
{
    std::lock_guard lock(g_mutex);
    g_questionHook = std::move(hook);
}

void setBusyHook(BusyHook hook)
{
    std::lock_guard lock(g_mutex);
    g_busyHook = std::move(hook);
}

void showError(const QString &text, const QString &caption)
{
    showNotice(text, caption, Kind::Error);
}

void showInformation(const QString &text, const QString &caption)
{
    showNotice(text, caption, Kind::Information);
}

Answer ask(const QString &text, const QString &caption)
{
    QuestionHook hook;
    {
        std::lock_guard lock(g_mutex);
        hook = g_questionHook ? g_questionHook : g_presenter.ask;
    }
    if (hook)
        return hook(text, caption);
    qWarning("%s: %s (answered No: nobody to ask)", qUtf8Printable(caption), qUtf8Printable(text));
    return No;
}

BusyNotice::BusyNotice(const QString &text)
{
    BusyHook hook;
    std::function<void(const QString &)> begin;
    {
        std::lock_guard lock(g_mutex);
        hook = g_busyHook;
        // The depth before the increment decides: of two nested notices, the first sees 0 and
        // fetches beginBusy, the second sees 1 and does not.
        if (g_busyDepth++ == 0)
            begin = g_presenter.beginBusy;
    }
    // Unlike the error and question hooks, this one does not replace the presenter: both are told.
    if (hook)
        hook(text);
    if (begin)
        begin(text);
}

BusyNotice::~BusyNotice()
{
    std::function<void()> end;
    {
        std::lock_guard lock(g_mutex);
        // The notice ends with the last object alive, whichever began it: 2 to 1 stays silent, 1
        // to 0 calls endBusy.
        if (--g_busyDepth == 0)
            end = g_presenter.endBusy;
    }
    if (end)
        end();
}

} // namespace KzClientMessages
