/*
 * Looks up a dialog's maker by class name, builds the dialog, lets the caller prepare it, runs it
 * and reads its result before freeing it. A play stored for the same class name takes the place of
 * the modal loop. Makers, plays and request answers live in one process-wide object, so a
 * registration must come before the run that needs it.
 */
#include "client/kit/KzModuleDialogs.h"

#include <QDialog>

#include <memory>

#include "client/core/KzUiText.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/TSetForm.h"
#include "common/types/KzError.h"

int KzModuleDialogs::run(const QString &className, QObject *dataModule, QWidget *owner, const Step &prepare,
                         const Step &finish)
{
    const auto make = m_makers.constFind(className);
    if (make == m_makers.constEnd())
        unknown(className);
    const auto free = [](QDialog *form) { kzFreeForm(form); };
    // From here the form is released through kzFreeForm on every way out, including a throw from
    // prepare, the play or finish.
    const std::unique_ptr<QDialog, decltype(free)> dialog((*make)(dataModule, owner), free);
    if (prepare)
        prepare(*dialog);
    // A copy: the play may end its own scope (a scripted run's last step).
    const Play play = m_plays.value(className);
    if (play)
        play(*dialog);
    else
        dialog->exec();
    // Read before finish, so nothing finish does to the dialog changes the returned value.
    const int result = dialog->result();
    if (finish)
        finish(*dialog);
    return result;
}

void KzModuleDialogs::unknown(const QString &dialog)
{
    throw KzError(kzUiText(QStringLiteral("KzClient_UnknownDialog")).replace(QLatin1String("%s"), dialog));
}

void KzModuleDialogs::setRequestPlay(std::type_index request, ErasedAnswer play)
{
    // An empty play erases the entry, so ask() falls back to the registered answer.
    if (play)
        m_requestPlays[request] = std::move(play);
    else
        m_requestPlays.erase(request);
}

void KzModuleDialogs::undoUnsaved(QDialog &dialog)
{
    if (auto *edit = qobject_cast<TSetForm *>(&dialog))
        edit->CancelAction();
}

void KzModuleDialogs::setPlay(const QString &className, Play play)
{
    if (play)
        m_plays.insert(className, std::move(play));
    else
        m_plays.remove(className);
}

KzModuleDialogs &kzModuleDialogs()
{
    static KzModuleDialogs dialogs;
    return dialogs;
}
