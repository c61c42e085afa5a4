/*
 * Edits the proxy row held in the mail manager's ProxyConfigDataSet. The constructor fills the
 * inputs from that row, the box passes each change of its tick to UsedProxyConfig at once, and
 * KzButton1Click writes the inputs back, has them checked and saves them. Accepting and rejecting
 * both end in done, which cancels the pending changes unless a save has set m_saved.
 */
#include "client/communication/Mail_ProxyConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "client/communication/MailManagerDM.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

} // namespace

TMail_ProxyConfigForm::TMail_ProxyConfigForm(TMailManagerDMForm &dm, QWidget *owner) : QDialog(owner), m_dm(dm)
{
    setObjectName(QStringLiteral("Mail_ProxyConfigForm"));
    setWindowTitle(kzUiText("Mail_ProxyConfig_Caption"));
    auto *layout = new QVBoxLayout(this);
    UsedProxy = new QCheckBox(kzUiText("Mail_ProxyConfig_UsedProxy"), this);
    ProxyType = new QComboBox(this);
    // These texts are themselves the stored values of Mail_ProxyConfig_Version and are matched as
    // text on loading, so respelling one would leave existing rows without their entry.
    ProxyType->addItems({QStringLiteral("Socket4"), QStringLiteral("Socket4A"), QStringLiteral("Socket5")});
    Server = new QLineEdit(this);
    Server->setMaxLength(200);
    Port = new QSpinBox(this);
    // 0 means no port; KzButton1Click stores it as null.
    Port->setRange(0, 65535);
    Account = new QLineEdit(this);
    Account->setMaxLength(100);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(kzUiText("Mail_ProxyConfig_ProxyType"), ProxyType);
    form->addRow(kzUiText("Mail_ProxyConfig_Server"), Server);
    form->addRow(kzUiText("Mail_ProxyConfig_Port"), Port);
    form->addRow(kzUiText("Mail_ProxyConfig_Account"), Account);
    form->addRow(kzUiText("Mail_ProxyConfig_Password"), Password);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(kzUiText("Mail_ProxyConfig_Button1"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(kzUiText("Mail_ProxyConfig_Button2"), QDialogButtonBox::RejectRole);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(UsedProxy);
    layout->addLayout(form);
    layout->addWidget(buttons);

    const KzDataSet &row = m_dm.ProxyConfigDataSet;
    UsedProxy->setChecked(!row.IsEmpty());
    if (!row.IsEmpty()) {
        ProxyType->setCurrentText(kzFieldText(row, QStringLiteral("Mail_ProxyConfig_Version")));
        Server->setText(kzFieldText(row, QStringLiteral("Mail_ProxyConfig_Host")));
        Port->setValue(row.FieldByName(QStringLiteral("Mail_ProxyConfig_Port")).Value().toInt());
        Account->setText(kzFieldText(row, QStringLiteral("Mail_ProxyConfig_User")));
        Password->setText(
            TMailManagerDMForm::UnsealPassword(kzFieldText(row, QStringLiteral("Mail_ProxyConfig_Password"))));
    }
    // Connected only after the row is loaded, so the setChecked above does not reach usedChanged
    // while the inputs are still empty. The direct call below then sets the enabled state once,
    // for a ticked and an unticked box alike.
    QObject::connect(UsedProxy, &QCheckBox::toggled, this, [this] { usedChanged(); });
    usedChanged();
}

void TMail_ProxyConfigForm::usedChanged()
{
    const bool used = UsedProxy->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{ProxyType, Server, Port, Account, Password})
        w->setEnabled(used);
    m_dm.UsedProxyConfig(used);
    // A row the box just added brings its type.
    if (used && !m_dm.ProxyConfigDataSet.IsEmpty())
        ProxyType->setCurrentText(kzFieldText(m_dm.ProxyConfigDataSet, QStringLiteral("Mail_ProxyConfig_Version")));
}

void TMail_ProxyConfigForm::KzButton1Click()
{
    KzDataSet &row = m_dm.ProxyConfigDataSet;
    // Without a row there is nothing to write, but the check and the save below still run, so
    // unticking the box can be saved too.
    if (!row.IsEmpty()) {
        row.First();
        row.Edit();
        row.FieldByName(QStringLiteral("Mail_ProxyConfig_Version")).setValue(ProxyType->currentText());
        row.FieldByName(QStringLiteral("Mail_ProxyConfig_Host")).setValue(Server->text().trimmed());
        // A port of 1080 is stored as 1080, a port of 0 as a null value.
        row.FieldByName(QStringLiteral("Mail_ProxyConfig_Port"))
            .setValue(Port->value() > 0 ? QVariant(Port->value()) : QVariant());
        row.FieldByName(QStringLiteral("Mail_ProxyConfig_User")).setValue(Account->text().trimmed());
        row.FieldByName(QStringLiteral("Mail_ProxyConfig_Password")).setValue(Password->text());
        row.Post();
    }
    // The row is already posted here but not saved. The dialog stays open with m_saved still
    // false, so a later Cancel drops these values as well.
    if (!m_dm.CheckProxyConfig())
        return;
    m_dm.ProxyConfig_Save();
    // Must be set before accept, which calls done: with the flag still false, done would call
    // ProxyConfig_Cancel right after the save.
    m_saved = true;
    accept();
}

void TMail_ProxyConfigForm::done(int result)
{
    if (!m_saved)
        m_dm.ProxyConfig_Cancel();
    QDialog::done(result);
}
