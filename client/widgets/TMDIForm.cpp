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
        m_sub->hide();
        m_sub->deleteLater(); // after the form, posted first
    }
}
