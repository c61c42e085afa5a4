#include "client/widgets/TSetForm.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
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

void TSetForm::setVisible(bool visible)
{
    // Without an owner and a place of its own the dialog would open in the
    // middle of the screen: it opens over the window the user works in.
    if (visible && !isVisible() && !parentWidget() && !testAttribute(Qt::WA_Moved)) {
        QWidget *host = QApplication::activeWindow();
        m_host = host && host != this && host->isVisible() ? host : nullptr;
    }
    TRootForm::setVisible(visible);
}

void TSetForm::showEvent(QShowEvent *event)
{
    // A single fixed border: the dialog keeps the size it opens with.
    if (!event->spontaneous()) {
        if (layout()) {
            layout()->setSizeConstraint(QLayout::SetFixedSize);
            layout()->activate();
        } else {
            setFixedSize(size());
        }
        if (m_host) {
            QRect placed(QPoint(), frameGeometry().size());
            placed.moveCenter(m_host->frameGeometry().center());
            if (const QScreen *screen = m_host->screen()) {
                const QRect room = screen->availableGeometry();
                placed.moveRight(qMin(placed.right(), room.right()));
                placed.moveBottom(qMin(placed.bottom(), room.bottom()));
                placed.moveLeft(qMax(placed.left(), room.left()));
                placed.moveTop(qMax(placed.top(), room.top()));
            }
            move(placed.topLeft());
            m_host = nullptr;
        }
    }
    TRootForm::showEvent(event);
}
