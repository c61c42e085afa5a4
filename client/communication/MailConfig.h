#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class TMailManagerDMForm;

// The account dialog: edits the current row of the store's account set. OK
// runs the store's save (checks, sealing, saving) and closes only when it
// succeeded; closing in any other way drops the unsaved changes. Names and
// servers are trimmed; the password is shown as "*" and one that does not
// unseal is asked for again.
class TMailConfigForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMailConfigForm(TMailManagerDMForm &dm, QWidget *owner = nullptr);

    QLineEdit *AccountName = nullptr, *MailAddress = nullptr, *SMTPServer = nullptr, *POPServer = nullptr,
              *POPAccount = nullptr, *POPPassword = nullptr;
    QSpinBox *SMTPPort = nullptr, *POPPort = nullptr;
    QCheckBox *SMTPValidate = nullptr, *POPDelete = nullptr, *UseSSL = nullptr;

    void KzButton1Click();
    void done(int result) override;

private:
    void load();
    void store();
    TMailManagerDMForm &m_dm;
    bool m_saved = false;
};
