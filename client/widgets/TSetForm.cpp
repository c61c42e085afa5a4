#include "client/widgets/TSetForm.h"

#include <QLayout>
#include <QShowEvent>

TSetForm::TSetForm(QWidget *AOwner) : TRootForm(AOwner, fsNormal)
{
    setWindowTitle(QStringLiteral("SetForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
}

void TSetForm::DoAction()
{
}
void TSetForm::CancelAction()
{
}

void TSetForm::FormClose(QObject *Sender, TCloseAction &Action)
{
    TRootForm::FormClose(Sender, Action);
    CancelAction();
}

void TSetForm::showEvent(QShowEvent *event)
{
    // A single fixed border: the dialog keeps the size it opens with.
    if (!event->spontaneous()) {
        if (layout())
            layout()->setSizeConstraint(QLayout::SetFixedSize);
        else
            setFixedSize(size());
    }
    TRootForm::showEvent(event);
}
