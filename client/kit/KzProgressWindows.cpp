/*
 * Builds progress dialogs and hands them out as plain QDialog pointers that the caller owns, two
 * of the three factories popping the window up first.
 */
#include "client/kit/KzProgressWindows.h"

#include "client/widgets/DocumentProgress.h"
#include "client/widgets/KzProgressPopup.h"

std::unique_ptr<QDialog> kzMakeDocumentProgress(const QString &text, QWidget *owner)
{
    return std::make_unique<TDocumentProgressForm>(text, owner);
}

std::unique_ptr<QDialog> kzPopUpProgress(const QString &text)
{
    auto popup = std::make_unique<KzProgressPopup>(text);
    popup->popup();
    return popup;
}

std::unique_ptr<QDialog> kzPopUpDocumentProgress(const QString &text)
{
    auto progress = std::make_unique<TDocumentProgressForm>(text);
    progress->popup();
    return progress;
}

void kzSetProgressText(QDialog &progress, const QString &text)
{
    // Any dialog that is not a KzProgressPopup is left unchanged, without an error.
    if (auto *popup = qobject_cast<KzProgressPopup *>(&progress))
        popup->setText(text);
}
