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
