#pragma once

#include <QString>

#include <functional>

#include "client/widgets/TSetForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TLoginDMForm;

// Who logged in, as the login dialog hands it to the client services module.
struct KzLoginUser
{
    QString groupId; // Right_Module_ID
    QString userId;
    QString userName;
    QString userSex;
    QString department; // the department text
};

// What the login dialog does with a proven user: the client services module
// and the main window. main.cpp installs the real one; tests their own.
class IKzLoginTarget
{
public:
    virtual ~IKzLoginTarget() = default;
    // Whether the client services module exists (a switch of users).
    virtual bool hasSession() const = 0;
    virtual QString sessionUserId() const = 0;
    // A switch to another user: the main window drops the previous user's
    // windows and the services module starts again (InitData).
    virtual void reLogin() = 0;
    // Creates the services module when there is none, then sets the user
    // name, the right group, the sex, the user ID and the department.
    virtual void logIn(const KzLoginUser &user) = 0;
};

// The login dialog. OK proves the typed password for the rows of the chosen
// department and user name, in order, and takes the first the proof accepts;
// a failure is told, and the dialog then refuses input for a growing wait.
class TLoginForm : public TSetForm
{
    Q_OBJECT

public:
    explicit TLoginForm(QWidget *AOwner = nullptr);
    ~TLoginForm() override;

    void InitUI() override;
    void InitData() override;
    void DoAction() override;
    void FormDestroy(QObject *Sender) override;

    // The wait after the given number of failures: 3000 ms below four, then
    // the count times 5000 ms.
    static int waitAfter(int failures);

    // ---- hooks (process-wide; tests replace them)
    static void setTarget(IKzLoginTarget *target);
    static IKzLoginTarget *target();
    // The password proof; by default the data-access module's.
    using Verifier = std::function<bool(const QString &userId, const QString &password)>;
    static void setVerifier(Verifier verifier);
    // The wait after a failure; by default the boxes are disabled for that
    // long and show the seconds left.
    using Waiter = std::function<void(TLoginForm *form, int ms)>;
    static void setWaiter(Waiter waiter);
    // Told when a login dialog shows (the scripted runs fill it).
    static void setShownListener(std::function<void(TLoginForm *)> listener);

    // The department change handler.
    void DepartmentChange();

    int FailCount = 0;
    TLoginDMForm *DM = nullptr;
    bool ShowUser = true;

    QLabel *LabelWelcome = nullptr;
    QLabel *LabelLogin = nullptr;
    QLabel *LabelDepartment = nullptr;
    QLabel *LabelUserName = nullptr;
    QLabel *LabelPassword = nullptr;
    QComboBox *Department = nullptr;
    QComboBox *UserName = nullptr;
    QLineEdit *Password = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    // During the wait after a failure: the seconds left.
    QLabel *LabelWait = nullptr;

    // Whether the dialog waits after a failure (its boxes disabled).
    bool waiting() const { return m_waiting; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void failed(const char *messageKey);
    void succeeded(const KzLoginUser &user);
    void storeUserConfig(const QString &department, const QString &userName);
    void waitRefusingInput(int ms);
    void setWaiting(bool waiting);
    void showWaitLeft(int ms);
    void preselectOnlyChoice(QString *department, QString *userName) const;

    bool m_openLogged = false;
    bool m_waiting = false;
};
