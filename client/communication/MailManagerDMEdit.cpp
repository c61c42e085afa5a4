// The store's side of composing: opening the composer for a new mail, an
// edited one, a reply, a forward or the account's template, and taking the
// composer's mail back to save it and send it.
#include "client/communication/MailEdit.h"
#include "client/communication/MailManagerDM.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzCommand.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/util/KzUtils.h"

bool TMailManagerDMForm::LoadMailInfo(KzDataSet &set, const QString &Mail_ID, TMail_Info &mail)
{
    if (!set.Active() || !set.Locate(QStringLiteral("Mail_Info_ID"), Mail_ID))
        return false;
    if (!set.FindField(QStringLiteral("Mail_Info_Content"))) {
        // A folder's list holds no bodies: the whole row is read.
        KzDataSet whole;
        whole.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"),
                                                 {QStringLiteral("Mail_Info_ID")}, {Mail_ID}));
        return LoadMailInfo(whole, Mail_ID, mail);
    }
    auto text = [&](const char *field) { return kzFieldText(set, QString::fromLatin1(field)); };
    mail.Mail_Config_ID = text("Mail_Config_ID");
    mail.Mail_Info_ID = text("Mail_Info_ID");
    mail.Mail_Info_Subject = text("Mail_Info_Subject");
    mail.Mail_Info_Date = set.FieldByName(QStringLiteral("Mail_Info_Date")).Value().toDateTime();
    mail.Mail_Info_SaveDate = set.FieldByName(QStringLiteral("Mail_Info_SaveDate")).Value().toDateTime();
    mail.Mail_Info_Priority = set.FieldByName(QStringLiteral("Mail_Info_Priority")).Value().toInt();
    mail.Mail_Info_Form = text("Mail_Info_Form");
    mail.Mail_Info_To = text("Mail_Info_To");
    mail.Mail_Info_Receipt = set.FieldByName(QStringLiteral("Mail_Info_Receipted")).Value().toBool();
    mail.Mail_Info_Content =
        QString::fromUtf8(set.FieldByName(QStringLiteral("Mail_Info_Content")).Value().toByteArray());
    mail.Mail_Info_Format = text("Mail_Info_Format");
    mail.Mail_Info_Type = text("Mail_Info_Type");
    mail.Mail_Info_Reply = text("Mail_Info_Reply");
    mail.Mail_Info_CC = text("Mail_Info_CC");
    mail.Mail_Info_BCC = text("Mail_Info_BCC");
    // A group mail's lines; a mail sent to its recipients text alone keeps
    // that as its only line, which is no group.
    mail.Mail_Info_MailList.clear();
    if (set.FindField(QStringLiteral("Mail_Info_MailList")))
        for (const QString &line : text("Mail_Info_MailList").split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                mail.Mail_Info_MailList << line.trimmed();
    if (mail.Mail_Info_MailList == QStringList{mail.Mail_Info_To.trimmed()})
        mail.Mail_Info_MailList.clear();
    // Its images and files; the message as received stays with the stored
    // mail.
    KzDataSet attachments;
    attachments.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailParts"), {}, {},
                                                   QStringLiteral("&Mail_Info_ID"),
                                                   {TDM_ClientForm::QuotedLiteral(Mail_ID)}));
    mail.Mail_AttachmentInfoList.clear();
    for (attachments.First(); !attachments.Eof(); attachments.Next()) {
        TMail_AttachmentInfo a;
        a.AttachmentInfo_Name = kzFieldText(attachments, QStringLiteral("Mail_AttachmentInfo_Name"));
        a.AttachmentInfo_Type = attachments.FieldByName(QStringLiteral("Mail_AttachmentInfo_Type")).Value().toInt();
        a.Mail_AttachmentInfo_Content =
            attachments.FieldByName(QStringLiteral("Mail_AttachmentInfo_Content")).Value().toByteArray();
        mail.Mail_AttachmentInfoList << a;
    }
    return true;
}

void TMailManagerDMForm::ForgetSendersRecipients(TMail_Info &mail)
{
    mail.Mail_Info_CC.clear();
    mail.Mail_Info_BCC.clear();
    mail.Mail_Info_Reply.clear();
    mail.Mail_Info_MailList.clear();
}

void TMailManagerDMForm::EditMail(const QString &AConfig_ID, const QString &Mail_ID, const QString &MailList,
                                  int EditType)
{
    if (!Mail_InfoDataSet.Active())
        return;
    QString account = AConfig_ID;
    if (!Mail_ID.isEmpty()) {
        const QVariantMap listed = Mail_InfoDataSet.ValuesByKey(QStringLiteral("Mail_Info_ID"), Mail_ID);
        if (!listed.isEmpty())
            account = listed.value(QStringLiteral("Mail_Config_ID")).toString();
    }
    if (account.isEmpty())
        return;
    const QVariantMap config = MailConfigDataSet.ValuesByKey(QStringLiteral("Mail_Config_ID"), account);
    const QString address = config.value(QStringLiteral("Mail_Config_Address")).toString();
    auto underwrite = [&] {
        QString name, sign;
        TMailEditForm::GetConfigNameAndUnderwriteByAddress(MailConfigDataSet, address, name, sign);
        return sign;
    };
    auto templateSet = [&](KzDataSet &found) {
        found.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"),
                                                 {QStringLiteral("Mail_Config_ID"), QStringLiteral("Mail_Info_Type")},
                                                 {account, QStringLiteral("5")}));
        found.First();
    };

    TMail_Info mail;
    mail.Mail_Info_Priority = 3;
    const TEditType type = TEditType(EditType);
    switch (type) {
    case etNew: {
        KzDataSet found;
        templateSet(found);
        if (!found.Eof()) {
            LoadMailInfo(found, kzFieldText(found, QStringLiteral("Mail_Info_ID")), mail);
            mail.Mail_Info_ID = NewGUIDText();
        } else {
            // The signature and the sender of the account asked for.
            mail.Mail_Info_Content = TMailEditForm::NewHtmlText(underwrite(), address);
        }
        mail.Mail_Config_ID = account;
        QStringList lines;
        for (const QString &line : MailList.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        if (lines.size() < 2) {
            mail.Mail_Info_To = lines.join(QString());
            mail.Mail_Info_MailList.clear();
        } else {
            mail.Mail_Info_MailList = lines;
        }
        break;
    }
    case etEdit: LoadMailInfo(Mail_InfoDataSet, Mail_ID, mail); break;
    case etReply:
        if (!LoadMailInfo(Mail_InfoDataSet, Mail_ID, mail))
            return;
        // To the address the sender asked answers to go to, else to the
        // sender. The received mail's copies, blind copies and reply-to were
        // chosen by its sender: none of them goes with the answer.
        mail.Mail_Info_To = mail.Mail_Info_Reply.trimmed().isEmpty() ? mail.Mail_Info_Form : mail.Mail_Info_Reply;
        ForgetSendersRecipients(mail);
        mail.Mail_Info_Subject = QStringLiteral("Re:") + mail.Mail_Info_Subject;
        break;
    case etTransmit:
        if (!LoadMailInfo(Mail_InfoDataSet, Mail_ID, mail))
            return;
        mail.Mail_Info_To.clear();
        ForgetSendersRecipients(mail);
        mail.Mail_Info_Subject = QStringLiteral("Fw:") + mail.Mail_Info_Subject;
        break;
    case etTemplate: {
        KzDataSet found;
        templateSet(found);
        if (found.Eof()) {
            // The template is made at once, also when the user then cancels.
            TMail_Info made;
            made.Mail_Info_Form = address;
            made.Mail_Info_Type = QStringLiteral("5");
            made.Mail_Config_ID = account;
            made.Mail_Info_Content = TMailEditForm::NewHtmlText(underwrite(), address);
            SaveMailInfo(made);
            templateSet(found);
        }
        LoadMailInfo(found, kzFieldText(found, QStringLiteral("Mail_Info_ID")), mail);
        break;
    }
    }
    mail.Mail_Info_Form = address;
    if (!mail.Mail_Info_Form.isEmpty())
        TMailEditForm::CreateByMailInfo(mail, type);
}

void TMailManagerDMForm::DropOutboxMail(const QString &Mail_Info_ID)
{
    KzDataSet row;
    row.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"), {QStringLiteral("Mail_Info_ID")},
                                           {Mail_Info_ID}));
    row.First();
    if (row.Eof() || kzFieldText(row, QStringLiteral("Mail_Info_Type")) != QStringLiteral("2"))
        return;
    row.Delete();
    // One delta for both tables by the mail's key: its attachments go along.
    DM_DataAccessForm->UpdateData(QStringLiteral("Mail_Info,Mail_AttachmentInfo"),
                                  QStringLiteral("Mail_Info_ID,Mail_Info_ID"), {&row, &row}, QString());
}

bool TMailManagerDMForm::SaveEditMail(QString *AConfig_ID)
{
    TMailEditForm *composer = TMailEditForm::instance();
    if (!composer)
        return false;
    // A refused save leaves its message (the check's, or the failure's
    // through the catch point) and false.
    bool saved = false;
    kzRunCommand([&] {
        FMail_Info = composer->Mail_Info();
        if (composer->EditType() == etTemplate) {
            SaveMailInfo(FMail_Info);
            saved = true;
            return;
        }
        // An edited mail is saved as a new one. The outbox row the composer
        // shows (opened from the outbox, or saved before) is replaced by it:
        // one mail leaves the outbox once it went out. Any other mail it came
        // from (a received one, a sent one sent again) stays.
        const QString shown = composer->ShownMail_ID();
        FMail_Info.Mail_Info_ID = NewGUIDText();
        if (FMail_Info.Mail_Info_Form.trimmed().isEmpty()) {
            KzClientMessages::showError(kzUiText(QStringLiteral("MailManagerDM_SenderNameNotFound")));
            return;
        }
        const bool group = !composer->RecipientsEdit->isEnabled();
        if ((group && FMail_Info.Mail_Info_MailList.isEmpty())
            || (!group && FMail_Info.Mail_Info_To.trimmed().isEmpty())) {
            KzClientMessages::showError(kzUiText(QStringLiteral("MailManagerDM_ReceiveNameNotFound")));
            return;
        }
        FMail_Info.Mail_Info_Type = QStringLiteral("2");
        FMail_Info.Mail_Info_SaveDate = DM_ClientForm->GetDateTime();
        KzUnitOfWork work(*DM_DataAccessForm);
        SaveMailInfo(FMail_Info);
        DropOutboxMail(shown);
        work.commit();
        saved = true;
    });
    if (!saved)
        return false;
    composer->MailSaved(FMail_Info.Mail_Info_ID);
    if (AConfig_ID)
        *AConfig_ID = FMail_Info.Mail_Config_ID;
    Q_EMIT mailSaved(FMail_Info.Mail_Info_ID);
    return true;
}

void TMailManagerDMForm::Save()
{
    SaveEditMail();
}

void TMailManagerDMForm::SendEdit()
{
    QString account;
    if (!SaveEditMail(&account))
        return;
    SendMail(account);
    if (TMailEditForm *composer = TMailEditForm::instance())
        composer->close();
}
