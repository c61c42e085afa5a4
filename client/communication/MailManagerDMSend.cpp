// The store's side of sending: starting a send thread on a copy of the mail,
// the activity of each line sent, the failed lines after a pass, and the
// completion that files the mail and shows the notice.
#include <QLabel>
#include <QLoggingCategory>

#include "client/communication/MailManagerDM.h"
#include "client/communication/MailProgress.h"
#include "client/communication/MailSendThread.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzModuleDialogs.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

Q_LOGGING_CATEGORY(lcMailStoreSend, "kz.mail.store.send")

void TMailManagerDMForm::SendMail(const QString &AMail_Config_ID)
{
    if (AMail_Config_ID.isEmpty())
        return;
    TProxyConfig proxy;
    const TMailConfig config = GetReceiveConfig(AMail_Config_ID, &proxy);
    // The thread gets its own copy now, on the main thread: a later send
    // cannot change what this one sends.
    auto *thread = new TMailSendThread(this, AMail_Config_ID, config, proxy, FMail_Info);
    FSendList.removeAll(nullptr);
    FSendList << thread;
    auto *progress = new TMailProgressForm;
    progress->setThread(thread);
    progress->Label1->setText(config.Account);
    progress->show();
    Q_EMIT sendStarted(thread);
    thread->start();
}

int TMailManagerDMForm::SendingCount() const
{
    int n = 0;
    for (const QPointer<TMailSendThread> &t : FSendList)
        if (t && !t->isFinished())
            ++n;
    return n;
}

void TMailManagerDMForm::CancelSending()
{
    const QList<QPointer<TMailSendThread>> threads = FSendList;
    for (const QPointer<TMailSendThread> &t : threads)
        if (t)
            t->Abandon();
    for (const QPointer<TMailSendThread> &t : threads)
        if (t)
            t->wait();
    FSendList.clear();
}

void TMailManagerDMForm::MailSent(const TMail_Info &mail)
{
    // The line went out; a failed activity does not make it fail (it would
    // be sent twice).
    try {
        MailToActivity(mail);
    } catch (const KzError &e) {
        qCWarning(lcMailStoreSend) << "activity of a sent mail not written:" << e.message();
    }
}

QStringList TMailManagerDMForm::MailSendFailed(const QStringList &lines, const QStringList &reasons)
{
    if (lines.isEmpty())
        return {};
    KzMailFailedLinesAsking asking{lines, reasons, {}};
    kzModuleDialogs().ask(asking);
    QStringList kept;
    for (const QString &line : asking.again)
        if (!line.trimmed().isEmpty())
            kept << line.trimmed();
    return kept;
}

void TMailManagerDMForm::SendComplete(const QString &Mail_Info_ID, const QString &AMail_Config_ID, int sent, int failed,
                                      bool everyLine, const QStringList &errors)
{
    // The mail's own row, by its key, whatever folder the window shows: it
    // moves to the sent folder only when every line went out; otherwise it
    // stays in the outbox.
    bool moved = false;
    if (everyLine) {
        try {
            KzDataSet row;
            row.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"),
                                                   {QStringLiteral("Mail_Info_ID")}, {Mail_Info_ID}));
            row.First();
            if (!row.Eof()) {
                row.Edit();
                row.FieldByName(QStringLiteral("Mail_Info_Type")).setValue(QStringLiteral("3"));
                row.FieldByName(QStringLiteral("Mail_Info_Receipted")).setValue(false);
                row.Post();
                DM_DataAccessForm->UpdateData(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID"), {&row},
                                              QString());
                moved = true;
            }
        } catch (const KzError &e) {
            qCWarning(lcMailStoreSend) << "sent mail not filed:" << e.message();
            KzClientMessages::showError(kzUiText(QStringLiteral("MailSend_FileFailed")));
        }
    }
    const QVariantMap account = MailConfigDataSet.ValuesByKey(QStringLiteral("Mail_Config_ID"), AMail_Config_ID);
    ShowMailNotice(account.value(QStringLiteral("Mail_Config_Name")).toString(), sent, false, false, failed);
    Q_EMIT sendFinished(Mail_Info_ID, sent, failed, moved);
    if (!errors.isEmpty())
        KzClientMessages::showError(errors.join(QLatin1Char('\n')));
}
