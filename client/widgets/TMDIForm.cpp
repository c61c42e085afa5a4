#include "client/widgets/TMDIForm.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "client/widgets/KzFormHost.h"

TMDIForm::TMDIForm(QWidget *AOwner) : TRootForm(AOwner, fsMDIChild)
{
    setWindowTitle(QStringLiteral("MDIForm"));
    QMdiArea *area = kzFormHost().mdiArea;
    if (!area)
        return;
    m_sub = area->addSubWindow(this);
    // The form frees itself (and then its sub-window) so that FormDestroy
    // runs on the whole object.
    m_sub->setAttribute(Qt::WA_DeleteOnClose, false);
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        if (sub && sub == m_sub)
            FormActivate(this);
    });
}

void TMDIForm::ShowOnCreation()
{
    if (m_sub)
        m_sub->showMaximized();
    else
        showMaximized();
}

void TMDIForm::FormClose(QObject *Sender, TCloseAction &Action)
{
    TRootForm::FormClose(Sender, Action);
    Action = caFree;
}

void TMDIForm::FinishClose(TCloseAction Action)
{
    TRootForm::FinishClose(Action);
    if (Action == caFree && m_sub) {
        handOverActivation();
        m_sub->hide();
        m_sub->deleteLater(); // after the form, posted first
    }
}

void TMDIForm::handOverActivation()
{
    QMdiArea *area = m_sub->mdiArea();
    if (!area || area->activeSubWindow() != m_sub)
        return;
    // The window used before this one comes forward while this one is still
    // shown: the document area then passes its state on (a maximised window
    // leaves the next one maximised). Hidden first, the closing window would
    // leave the next one in the small frame of its normal state.
    const bool maximized = m_sub->isMaximized();
    const QList<QMdiSubWindow *> used = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = used.crbegin(); it != used.crend(); ++it) {
        QMdiSubWindow *next = *it;
        if (next == m_sub || next->isHidden())
            continue;
        area->setActiveSubWindow(next);
        if (maximized && !next->isMaximized() && !next->isMinimized())
            next->showMaximized();
        return;
    }
}
