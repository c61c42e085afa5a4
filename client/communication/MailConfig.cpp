/*
 * Dialog for the settings of one mail account. The constructor builds the widgets and fills them
 * through load() from the current row of the data module's MailConfigDataSet. Typing changes only
 * the widgets; the first button copies them into the row through store() and has the data module
 * save it, and the dialog is accepted only when that succeeds. done() then cancels the row's
 * changes unless m_saved was set.
 */
#include "client/communication/MailConfig.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/communication/MailManagerDM.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

} // namespace

TMailConfigForm::TMailConfigForm(TMailManagerDMForm &dm, QWidget *owner) : QDialog(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("MailConfigForm"));
    setWindowTitle(kzUiText("MailConfigForm_Caption"));
    auto *layout = new QVBoxLayout(this);
    // The length limit also cuts text set by code: a stored value of more than 200 characters is
    // shown cut, and store() writes the cut text back.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(200);
        return e;
    };
    // The range holds for setValue() too: a row whose port reads as 0 shows 1, and saving stores
    // that 1.
    auto port = [this](const char *name) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(1, 65535);
        return s;
    };
    auto *personal = new QGroupBox(kzUiText("MailConfigForm_PersonalInfo"), this);
    auto *personalForm = new QFormLayout(personal);
    personalForm->addRow(kzUiText("MailConfigForm_AccountName"), AccountName = edit("AccountName"));
    personalForm->addRow(kzUiText("MailConfigForm_MailAddress"), MailAddress = edit("MailAddress"));
    auto *server = new QGroupBox(kzUiText("MailConfigForm_MailServer"), this);
    auto *serverForm = new QFormLayout(server);
    serverForm->addRow(kzUiText("MailConfigForm_SMTPServer"), SMTPServer = edit("SMTPServer"));
    serverForm->addRow(kzUiText("MailConfigForm_SMTPPort"), SMTPPort = port("SMTPPort"));
    serverForm->addRow(kzUiText("MailConfigForm_POPServer"), POPServer = edit("POPServer"));
    serverForm->addRow(kzUiText("MailConfigForm_POPPort"), POPPort = port("POPPort"));
    serverForm->addRow(kzUiText("MailConfigForm_POPAccount"), POPAccount = edit("POPAccount"));
    serverForm->addRow(kzUiText("MailConfigForm_POPPassword"), POPPassword = edit("POPPassword"));
    POPPassword->setEchoMode(QLineEdit::Password);
    auto *other = new QGroupBox(kzUiText("MailConfigForm_OtherInfo"), this);
    auto *otherLayout = new QVBoxLayout(other);
    otherLayout->addWidget(SMTPValidate = new QCheckBox(kzUiText("MailConfigForm_SMTPValidate"), other));
    otherLayout->addWidget(POPDelete = new QCheckBox(kzUiText("MailConfigForm_POPDelete"), other));
    otherLayout->addWidget(UseSSL = new QCheckBox(kzUiText("MailConfigForm_UseSSL"), other));
    SMTPValidate->setObjectName(QStringLiteral("SMTPValidate"));
    POPDelete->setObjectName(QStringLiteral("POPDelete"));
    UseSSL->setObjectName(QStringLiteral("UseSSL"));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(kzUiText("MailConfigForm_Button1"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("KzButton1"));
    QPushButton *cancel = buttons->addButton(kzUiText("MailConfigForm_Button2"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("KzButton2"));
    // The click goes to KzButton1Click rather than straight to accept(), because the dialog has to
    // stay open when saving fails.
    QObject::connect(ok, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(personal);
    layout->addWidget(server);
    layout->addWidget(other);
    layout->addWidget(buttons);
    // Last, because it writes into the widgets created above. It can also show an error message,
    // which then appears while the constructor is still running.
    load();
}

void TMailConfigForm::load()
{
    const KzDataSet &row = m_dm.MailConfigDataSet;
    AccountName->setText(kzFieldText(row, QStringLiteral("Mail_Config_Name")));
    MailAddress->setText(kzFieldText(row, QStringLiteral("Mail_Config_Address")));
    SMTPServer->setText(kzFieldText(row, QStringLiteral("Mail_Config_SMTPServer")));
    POPServer->setText(kzFieldText(row, QStringLiteral("Mail_Config_POPServer")));
    POPAccount->setText(kzFieldText(row, QStringLiteral("Mail_Config_POPAccount")));
    SMTPPort->setValue(row.FieldByName(QStringLiteral("Mail_Config_SMTPPort")).Value().toInt());
    POPPort->setValue(row.FieldByName(QStringLiteral("Mail_Config_POPPort")).Value().toInt());
    SMTPValidate->setChecked(row.FieldByName(QStringLiteral("Mail_Config_SMTPValidate")).Value().toBool());
    POPDelete->setChecked(row.FieldByName(QStringLiteral("Mail_Config_POPDelete")).Value().toBool());
    UseSSL->setChecked(row.FieldByName(QStringLiteral("Mail_Config_SSL")).Value().toBool());
    // The row holds the password sealed, the box shows it unsealed. A sealed text that unseals to
    // nothing counts as lost. The box is then empty, and as store() writes whatever it holds, the
    // password has to be typed again before saving.
    const QString stored = kzFieldText(row, QStringLiteral("Mail_Config_POPPassword"));
    const QString plain = TMailManagerDMForm::UnsealPassword(stored);
    POPPassword->setText(plain);
    // A password sealed under another workstation's key cannot be read here.
    if (!stored.isEmpty() && plain.isEmpty())
        KzClientMessages::showError(kzFormatS(kzUiText("MailConfigForm_PasswordLost"), {AccountName->text()}));
}

// Copies the widgets into the current row without saving it; the counterpart of load(), so a new
// setting needs a line in both.
void TMailConfigForm::store()
{
    KzDataSet &row = m_dm.MailConfigDataSet;
    // Only a row at rest is switched to editing. One already being inserted or edited, for example
    // after a failed save, takes the values as it is.
    if (row.State() == KzDataSetState::Browse)
        row.Edit();
    // The text settings are trimmed, so a blank pasted along with an address or a server name does
    // not reach the row.
    row.FieldByName(QStringLiteral("Mail_Config_Name")).setValue(AccountName->text().trimmed());
    row.FieldByName(QStringLiteral("Mail_Config_Address")).setValue(MailAddress->text().trimmed());
    row.FieldByName(QStringLiteral("Mail_Config_SMTPServer")).setValue(SMTPServer->text().trimmed());
    row.FieldByName(QStringLiteral("Mail_Config_POPServer")).setValue(POPServer->text().trimmed());
    row.FieldByName(QStringLiteral("Mail_Config_POPAccount")).setValue(POPAccount->text().trimmed());
    row.FieldByName(QStringLiteral("Mail_Config_SMTPPort")).setValue(SMTPPort->value());
    row.FieldByName(QStringLiteral("Mail_Config_POPPort")).setValue(POPPort->value());
    row.FieldByName(QStringLiteral("Mail_Config_SMTPValidate")).setValue(SMTPValidate->isChecked());
    row.FieldByName(QStringLiteral("Mail_Config_POPDelete")).setValue(POPDelete->isChecked());
    row.FieldByName(QStringLiteral("Mail_Config_SSL")).setValue(UseSSL->isChecked());
    // Not trimmed, unlike the other texts: blanks at either end can be part of a password.
    row.FieldByName(QStringLiteral("Mail_Config_POPPassword")).setValue(POPPassword->text());
}

void TMailConfigForm::KzButton1Click()
{
    store();
    // m_saved must be set before accept(), since accept() runs done(), which would otherwise
    // cancel the row. When saving fails the dialog stays open with the input in place, and a later
    // close still cancels.
    if (m_dm.SaveMailConfig()) {
        m_saved = true;
        accept();
    }
}

// QDialog sends accept(), reject() and closing the window through here, which makes it the one
// place to undo the row's changes.
void TMailConfigForm::done(int result)
{
    // Closing in any way drops what was not saved.
    if (!m_saved)
        m_dm.MailConfig_Cancel();
    // The base class hides the dialog and emits its finished signals, so it comes after the
    // cancel: whoever reacts to them finds the row already dealt with.
    QDialog::done(result);
}
