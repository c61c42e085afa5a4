#pragma once

#include <QString>

#include "client/widgets/TSetForm.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class KzDataSet;

// Editing a short message against the service's length limit.
class TSetNoteContentForm : public TSetForm
{
    Q_OBJECT
public:
    TSetNoteContentForm(int noteLen, QWidget *owner = nullptr);
    // The counter text for the current memo.
    QString CounterText() const;
    // OK: refused (message) when longer than the limit.
    void OKClick();

    int NoteLen = 0;
    bool IsOK = false;
    QPlainTextEdit *Memo = nullptr;
    QLabel *Counter = nullptr;
};

// The account of the short-message service: name and password.
class TSetNoteAccountForm : public TSetForm
{
    Q_OBJECT
public:
    TSetNoteAccountForm(KzDataSet &config, QWidget *owner = nullptr);
    // OK: nothing while a field is empty; else stored (the password sealed).
    void OKClick();
    QLineEdit *Note_Config_AccountName = nullptr;
    QLineEdit *Note_Config_Password = nullptr;

protected:
    void done(int result) override;

private:
    KzDataSet &m_config;
    bool m_saved = false;
};

// Changing the account's password at the service; the new one is then
// stored (sealed) in the account row too.
class TSetNotePasswordForm : public TSetForm
{
    Q_OBJECT
public:
    TSetNotePasswordForm(KzDataSet &config, const QString &account, QWidget *owner = nullptr);
    void OKClick();
    QLineEdit *OldPassword = nullptr;
    QLineEdit *NewPassword = nullptr;
    QLineEdit *ConfirmPassword = nullptr;

private:
    KzDataSet &m_config;
    QString m_account;
};

// The account's signature at the service: at most 4 characters.
class TSetNoteUnderwriteForm : public TSetForm
{
    Q_OBJECT
public:
    TSetNoteUnderwriteForm(const QString &account, const QString &password, QWidget *owner = nullptr);
    void OKClick();
    QLineEdit *Underwrite = nullptr;

private:
    QString m_account;
    QString m_password;
};

// The content dialog with the window's text; false when cancelled. The limit
// is asked of the service first; its failure stops the dialog.
bool kzRunNoteContentForm(QWidget *owner, const QString &content, QString *edited);
bool kzRunNoteAccountForm(QWidget *owner, KzDataSet &config);
