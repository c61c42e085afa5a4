#include "client/core/KzClientMessages.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <mutex>

namespace KzClientMessages {
namespace {

std::mutex g_mutex;
ErrorHook g_errorHook;
QuestionHook g_questionHook;

bool canShowDialogs()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr
        && QGuiApplication::platformName() != QLatin1String("offscreen");
}

QString captionOr(const QString &caption)
{
    return caption.isEmpty() ? QGuiApplication::applicationDisplayName() : caption;
}

// Errors and notices share the error hook; without one they go to the log
// and, where someone can see it, to a message box with the icon.
void showNotice(const QString &text, const QString &caption, QMessageBox::Icon icon)
{
    ErrorHook hook;
    {
        std::lock_guard lock(g_mutex);
        hook = g_errorHook;
    }
    if (hook) {
        hook(text, caption);
        return;
    }
    if (icon == QMessageBox::Critical)
        qWarning("%s: %s", qUtf8Printable(captionOr(caption)), qUtf8Printable(text));
    else
        qInfo("%s: %s", qUtf8Printable(captionOr(caption)), qUtf8Printable(text));
    if (canShowDialogs()) {
        QMessageBox box(icon, captionOr(caption), text, QMessageBox::Ok);
        box.exec();
    }
}

} // namespace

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

void showError(const QString &text, const QString &caption)
{
    showNotice(text, caption, QMessageBox::Critical);
}

Answer ask(const QString &text, const QString &caption)
{
    QuestionHook hook;
    {
        std::lock_guard lock(g_mutex);
        hook = g_questionHook;
    }
    if (hook)
        return hook(text, caption);
    if (!canShowDialogs()) {
        qWarning("%s: %s (answered No: no screen)", qUtf8Printable(caption), qUtf8Printable(text));
        return No;
    }
    const auto pressed = QMessageBox::question(nullptr, caption, text, QMessageBox::Yes | QMessageBox::No,
                                               QMessageBox::No);
    return pressed == QMessageBox::Yes ? Yes : No;
}

void showInformation(const QString &text, const QString &caption)
{
    showNotice(text, caption, QMessageBox::Information);
}

} // namespace KzClientMessages
