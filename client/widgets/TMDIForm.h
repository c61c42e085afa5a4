#pragma once

#include "client/widgets/TRootForm.h"

class QMdiSubWindow;

// A module list window: a maximised child of the main window's document area,
// with its tab in the strip of open windows, freed when it is closed. Without
// a document area (no main window yet) it is a top-level window.
class TMDIForm : public TRootForm
{
    Q_OBJECT
public:
    explicit TMDIForm(QWidget *AOwner = nullptr);

    void FormClose(QObject *Sender, TCloseAction &Action) override;

    // The sub-window that holds the form; null without a document area.
    QMdiSubWindow *SubWindow() const { return m_sub; }

protected:
    void ShowOnCreation() override;
    void FinishClose(TCloseAction Action) override;

private:
    // Before the window goes: the one used before it comes forward, in the
    // state this one had.
    void handOverActivation();

    QMdiSubWindow *m_sub = nullptr;
};
