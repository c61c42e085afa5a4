#pragma once

#include "client/widgets/KzControls.h"
#include "client/widgets/TSetForm.h"

// Changes the login password of one operator. Own mode (the main window's
// command, for the logged-in user) proves the old password through the road,
// as the login does; administrator mode (IsAdmin, from the rights window)
// neither asks nor proves it. The client never sees a stored password: the
// row is found by its key and only the new password is sent, which every
// road stores hashed.
class TChangePasswordForm : public TSetForm
{
    Q_OBJECT
    Q_PROPERTY(QString UserID READ UserID WRITE setUserID)
    Q_PROPERTY(bool IsAdmin READ IsAdmin WRITE setIsAdmin)
public:
    explicit TChangePasswordForm(QWidget *AOwner = nullptr);

    QString UserID() const { return FUserID; }
    void setUserID(const QString &value);
    bool IsAdmin() const { return FIsAdmin; }
    void setIsAdmin(bool value);

    void InitUI() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    // Checks the passwords and saves the new one; raises the message of the
    // first check that fails (nothing saved).
    void DoAction() override;

    // ---- commands
    void KzButton1Click();
    void KzButton2Click();

    // ---- controls
    TKzLabel *Label_Old = nullptr;
    TKzLabel *Label_New = nullptr;
    TKzLabel *Label_Validate = nullptr;
    TKzEdit *Edit_OldPassword = nullptr;
    TKzEdit *Edit_NewPassword = nullptr;
    TKzEdit *Edit_Validate = nullptr;
    TKzButton *KzButton1 = nullptr;
    TKzButton *KzButton2 = nullptr;

private:
    void applyMode();

    bool FIsAdmin = false;
    QString FUserID;
};
