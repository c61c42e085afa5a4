/*
 * Provides the dialogs for a short message's text and for the service account's name, password and
 * signature. Each lays out its inputs and takes its button row from one shared helper, whose OK
 * runs the dialog's OKClick; that method accepts only once its checks and its work have succeeded.
 * The account and password dialogs write to a Note_Config dataset they hold by reference, so it
 * must outlive them. The two functions at the end run the text and account dialogs modally and
 * report whether the user confirmed.
 */
#include "client/communication/NoteDialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/communication/NoteManager.h"
#include "client/communication/NoteService.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

// Builds the OK and Cancel row. Only the buttons' own clicks are connected, not the box's accepted
// signal, so OK does not close the dialog by itself: the given function must call accept, and by
// returning early it keeps the dialog open.
QDialogButtonBox *buttons(QDialog *owner, const char *okKey, const char *cancelKey, std::function<void()> ok)
{
    auto *box = new QDialogButtonBox(owner);
    QPushButton *okButton = box->addButton(kzUiText(okKey), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("Button_OK"));
    QPushButton *cancel = box->addButton(kzUiText(cancelKey), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Button_Cancel"));
    kzConnectCommand(okButton, &QPushButton::clicked, owner, std::move(ok));
    QObject::connect(cancel, &QPushButton::clicked, owner, &QDialog::reject);
    return box;
}

} // namespace

TSetNoteContentForm::TSetNoteContentForm(int noteLen, QWidget *owner) : TSetForm(owner), NoteLen(noteLen)
{
    setObjectName(QStringLiteral("SetNoteContentForm"));
    setWindowTitle(kzUiText("SetNoteContent_Caption"));
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setMinimumSize(360, 160);
    Counter = new QLabel(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    layout->addWidget(Counter);
    layout->addWidget(buttons(this, "SetNoteContent_OK", "SetNoteContent_Cancel", [this] { OKClick(); }));
    // The signal fires only on later changes, so the call below is needed to show the count for
    // the empty memo.
    QObject::connect(Memo, &QPlainTextEdit::textChanged, this, [this] { Counter->setText(CounterText()); });
    Counter->setText(CounterText());
}

QString TSetNoteContentForm::CounterText() const
{
    QString pattern = kzUiText("SetNoteContent_CurrentLength");
    pattern.replace(QStringLiteral("54"), QString::number(NoteLen));
    pattern.replace(QStringLiteral("58"), QString::number(NoteLen));
    // The length is in QString units, the same measure OKClick tests, so counter and check agree.
    // A character outside the basic Unicode plane, such as an emoji, counts as two.
    return kzFormatS(pattern, {QString::number(Memo->toPlainText().size())});
}

void TSetNoteContentForm::OKClick()
{
    // A text of exactly NoteLen passes: with a limit of 70, 70 is accepted and 71 refused. The
    // dialog then stays open with the text untouched, so the user can shorten it.
    if (Memo->toPlainText().size() > NoteLen) {
        KzClientMessages::showError(kzUiText("SetNoteContent_TooLength"));
        return;
    }
    // kzRunNoteContentForm reads this flag, not the dialog's result, so it must be set on every
    // path that accepts.
    IsOK = true;
    accept();
}

TSetNoteAccountForm::TSetNoteAccountForm(KzDataSet &config, QWidget *owner) : TSetForm(owner), m_config(config)
{
    setObjectName(QStringLiteral("SetNoteAccountForm"));
    setWindowTitle(kzUiText("SetNoteAccountForm_Caption"));
    Note_Config_AccountName = new QLineEdit(this);
    Note_Config_AccountName->setObjectName(QStringLiteral("Note_Config_AccountName"));
    Note_Config_AccountName->setMaxLength(100);
    Note_Config_Password = new QLineEdit(this);
    Note_Config_Password->setObjectName(QStringLiteral("Note_Config_Password"));
    Note_Config_Password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(kzUiText("SetNoteAccountForm_AccountName"), Note_Config_AccountName);
    form->addRow(kzUiText("SetNoteAccountForm_AccountPassword"), Note_Config_Password);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons(this, "SetNoteAccountForm_OK", "SetNoteAccountForm_Cancel", [this] { OKClick(); }));
    // Without an open dataset holding a row, both fields stay empty.
    if (m_config.Active() && !m_config.IsEmpty()) {
        m_config.First();
        Note_Config_AccountName->setText(kzFieldText(m_config, QStringLiteral("Note_Config_AccountName")));
        // The field gets the unsealed password, so pressing OK without a change seals the same
        // password again instead of sealing an already sealed one.
        Note_Config_Password->setText(
            TNoteManagerForm::UnsealPassword(kzFieldText(m_config, QStringLiteral("Note_Config_Password"))));
    }
}

void TSetNoteAccountForm::OKClick()
{
    // Blanks around the name are cut, but the password is taken exactly as typed, since blanks may
    // belong to it.
    const QString name = Note_Config_AccountName->text().trimmed();
    const QString password = Note_Config_Password->text();
    // Also stops when the dataset has no row: this dialog edits an existing account row and never
    // adds one.
    if (name.isEmpty() || password.isEmpty() || m_config.IsEmpty())
        return;
    m_config.First();
    m_config.Edit();
    m_config.FieldByName(QStringLiteral("Note_Config_AccountName")).setValue(name);
    // Stored sealed under this workstation's key, never as typed.
    m_config.FieldByName(QStringLiteral("Note_Config_Password")).setValue(TNoteManagerForm::SealPassword(password));
    m_config.Post();
    // Post has only changed the dataset so far. If this call throws, m_saved is still false, and
    // closing the dialog cancels the edit.
    DM_DataAccessForm->UpdateData(QStringLiteral("Note_Config"), QStringLiteral("Note_Config_ID"), {&m_config},
                                  QString());
    // Set before accept, because accept runs done, which would otherwise cancel the updates.
    m_saved = true;
    accept();
}

void TSetNoteAccountForm::done(int result)
{
    // Whatever was not saved is dropped.
    if (!m_saved && m_config.Active())
        m_config.CancelUpdates();
    TSetForm::done(result);
}

TSetNotePasswordForm::TSetNotePasswordForm(KzDataSet &config, const QString &account, QWidget *owner)
    : TSetForm(owner), m_config(config), m_account(account)
{
    setObjectName(QStringLiteral("SetNotePasswordForm"));
    setWindowTitle(kzUiText("SetNotePasswordForm_Caption"));
    // Gives the three inputs the same hidden echo, so none of the passwords shows while it is
    // typed.
    auto edit = [this] {
        auto *e = new QLineEdit(this);
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    OldPassword = edit();
    NewPassword = edit();
    ConfirmPassword = edit();
    auto *form = new QFormLayout;
    form->addRow(kzUiText("SetNotePasswordForm_OldPassword"), OldPassword);
    form->addRow(kzUiText("SetNotePasswordForm_NewPassword"), NewPassword);
    form->addRow(kzUiText("SetNotePasswordForm_ConfirmPassword"), ConfirmPassword);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons(this, "SetNotePasswordForm_OK", "SetNotePasswordForm_Cancel", [this] { OKClick(); }));
}

void TSetNotePasswordForm::OKClick()
{
    // A mistyped confirmation never reaches the service.
    if (NewPassword->text() != ConfirmPassword->text()) {
        KzClientMessages::showError(kzUiText("SetNotePasswordForm_NewError"));
        return;
    }
    // The service is asked before the local row is touched: a refusal throws here and leaves the
    // stored password matching the one the service still uses.
    if (!NoteServiceSoap::fromSettings().ChangePassword(m_account, OldPassword->text(), NewPassword->text()))
        throw KzError(kzUiText("SetNotePasswordForm_ChangeFailed"));
    // The service holds the new password now: so does the account row, or
    // every later send would fail.
    if (m_config.Active() && !m_config.IsEmpty()) {
        // Skipped when no account row is loaded; the change at the service stands and is still
        // reported as a success.
        m_config.First();
        m_config.Edit();
        m_config.FieldByName(QStringLiteral("Note_Config_Password"))
            .setValue(TNoteManagerForm::SealPassword(NewPassword->text()));
        m_config.Post();
        DM_DataAccessForm->UpdateData(QStringLiteral("Note_Config"), QStringLiteral("Note_Config_ID"), {&m_config},
                                      QString());
    }
    KzClientMessages::showInformation(kzUiText("SetNotePasswordForm_ChangeSuccess"));
    accept();
}

TSetNoteUnderwriteForm::TSetNoteUnderwriteForm(const QString &account, const QString &password, QWidget *owner)
    : TSetForm(owner), m_account(account), m_password(password)
{
    setObjectName(QStringLiteral("SetNoteUnderwriteForm"));
    setWindowTitle(kzUiText("SetNoteUnderwriteForm_Caption"));
    Underwrite = new QLineEdit(this);
    auto *form = new QFormLayout;
    form->addRow(kzUiText("SetNoteUnderwriteForm_Underwrite"), Underwrite);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons(this, "SetNoteUnderwriteForm_OK", "SetNoteUnderwriteForm_Cancel", [this] { OKClick(); }));
    try {
        // Asked during construction, so the dialog can only appear after the call has ended. Only
        // a Failure is caught; any other exception leaves the constructor and no dialog is
        // created.
        Underwrite->setText(NoteServiceSoap::fromSettings().GetUnderwrite(m_account, m_password));
    } catch (const NoteServiceSoap::Failure &f) {
        // Opens empty; the user hears why.
        KzClientMessages::showError(f.message());
    }
}

void TSetNoteUnderwriteForm::OKClick()
{
    // Four units pass and five are refused with the dialog left open. An empty signature also
    // passes and is sent on.
    if (Underwrite->text().size() > 4) {
        KzClientMessages::showError(kzUiText("SetNoteUnderwriteForm_TooLength"));
        return;
    }
    // An exception from this call skips both the success message and accept, so the dialog does
    // not close as if the signature had changed.
    NoteServiceSoap::fromSettings().ChangeUnderwrite(m_account, m_password, Underwrite->text());
    KzClientMessages::showInformation(kzUiText("SetNoteUnderwriteForm_ChangeSuccess"));
    accept();
}

bool kzRunNoteContentForm(QWidget *owner, const QString &content, QString *edited)
{
    TNoteManagerForm *window = TNoteManagerForm::instance();
    // The limit is fetched first because the form takes it in its constructor. When no note window
    // is open, the service is asked with an empty account and password.
    const int len = NoteServiceSoap::fromSettings().GetNoteLen(window ? window->AccountName() : QString(),
                                                               window ? window->AccountPassword() : QString());
    TSetNoteContentForm form(len, owner);
    form.AfterConstruction();
    // Setting the text fires textChanged, which brings the counter up to date. Content already
    // over the limit is shown whole and refused only on OK.
    form.Memo->setPlainText(content);
    form.exec();
    // After Cancel the caller's string is left as it was; after OK edited is written through, so
    // it must not be null.
    if (form.IsOK)
        *edited = form.Memo->toPlainText();
    return form.IsOK;
}

bool kzRunNoteAccountForm(QWidget *owner, KzDataSet &config)
{
    TSetNoteAccountForm form(config, owner);
    form.AfterConstruction();
    // Accepted is reached only at the end of OKClick, so true means the row was handed to
    // UpdateData without an exception.
    return form.exec() == QDialog::Accepted;
}
