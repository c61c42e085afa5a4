#pragma once

#include "client/widgets/TRootForm.h"

// A modal edit dialog with a fixed border and only the close box. DoAction is
// its OK action; CancelAction runs whenever it closes (OK included), so it
// undoes only what is still unsaved. The caller shows it (exec) and frees it.
// A dialog without an owner opens centred over the window the user works in.
class TSetForm : public TRootForm
{
    Q_OBJECT
public:
    explicit TSetForm(QWidget *AOwner = nullptr);

    virtual void DoAction();
    virtual void CancelAction();

    void FormClose(QObject *Sender, TCloseAction &Action) override;
    void setVisible(bool visible) override;

protected:
    bool IsDialog() const override { return true; }
    void showEvent(QShowEvent *event) override;

private:
    // The window a dialog without owner opens over (its first showing).
    QPointer<QWidget> m_host;
};
