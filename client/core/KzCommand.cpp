#include "client/core/KzCommand.h"

#include <QtGlobal>

#include "client/core/KzClientMessages.h"
#include "client/core/KzDatabaseFailure.h"
#include "client/core/KzSilentAbort.h"
#include "client/core/KzUiText.h"
#include "common/types/KzError.h"

bool kzRunCommand(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (...) {
        kzShowFailure(std::current_exception());
        return false;
    }
}

QString kzFailureText(const std::exception_ptr &failure)
{
    QString text;
    bool systemFailure = false;
    try {
        std::rethrow_exception(failure);
    } catch (const KzSilentAbort &) {
        // The command said why itself.
        return QString();
    } catch (const KzError &e) {
        text = e.message();
        systemFailure = true;
    } catch (const std::exception &e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    if (systemFailure && kzIsDatabaseText(text)) {
        // Words of a database that came another way than a data call (the
        // settings file's engine): logged, never shown.
        qWarning("KzClient: database: %s", qUtf8Printable(text));
        text.clear();
        try {
            text = kzUiText(QStringLiteral("DM_DataAccessForm_DatabaseFailed"));
        } catch (...) {
        }
        if (text.isEmpty())
            text = kzDefaultUiText(QStringLiteral("DM_DataAccessForm_DatabaseFailed"));
    }
    if (text.isEmpty()) {
        // The failure's own text is gone; the UI text may be out of reach too
        // (the failure may be the lookup's), so the built-in one is used.
        text = kzDefaultUiText(QStringLiteral("KzCommand_Failed"));
    }
    return text;
}

void kzShowFailure(const std::exception_ptr &failure)
{
    const QString text = kzFailureText(failure);
    if (text.isEmpty())
        return;
    try {
        KzClientMessages::showError(text);
    } catch (...) {
        // Showing must never be the second failure.
    }
}
