// The store's side of the preview: the page and inline images of a listed
// mail written into the preview's own folder, the read-receipt question, and
// the attachments of the previewed mail.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "client/communication/MailManagerDM.h"
#include "client/communication/MailMime.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzDocumentFiles.h"
#include "client/widgets/KzWebBrowser.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// Returns true only when the file opened, took every byte and then had its permissions narrowed to
// reading and writing by the owner. An existing file at the path is truncated first, so a shorter
// page leaves no tail of a longer one.
bool writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

// The folder is made on first use and then reused while it stays valid, so successive mails share
// one path. The QTemporaryDir held in m_viewFolder removes it from disk when it is destroyed. When
// it can't be created the result is empty, and the next call tries again.
QString TMailManagerDMForm::ViewFolder()
{
    if (!m_viewFolder || !m_viewFolder->isValid())
        m_viewFolder =
            std::make_shared<QTemporaryDir>(QDir(DM_ClientForm->GetTempDir()).filePath(QStringLiteral("view-XXXXXX")));
    return m_viewFolder->isValid() ? m_viewFolder->path() : QString();
}

// False is returned before anything is written or asked, so the earlier preview stays as it was.
// Without a Browser the files and the attachment list are still prepared, and only the display is
// skipped.
bool TMailManagerDMForm::Browse(const QString &Mail_ID, TKzWebBrowser *Browser)
{
    if (!Mail_InfoDataSet.Active() || !Mail_InfoDataSet.Locate(QStringLiteral("Mail_Info_ID"), Mail_ID))
        return false;
    // This is a copy of the row's values, taken before answerReceipt clears the receipt flag in
    // the set; the steps below read the copy and don't depend on which row is current.
    const QVariantMap row = Mail_InfoDataSet.ValuesByKey(QStringLiteral("Mail_Info_ID"), Mail_ID);
    if (row.value(QStringLiteral("Mail_Info_Receipted")).toBool()
        && row.value(QStringLiteral("Mail_Info_Type")).toString() == QStringLiteral("1"))
        answerReceipt(row, Mail_ID);

    // The page and its images side by side in the preview's own folder; the
    // previous mail's files go first.
    const QString folder = ViewFolder();
    // A missing folder raises instead of returning false, because false tells the caller that the
    // mail is not listed.
    if (folder.isEmpty())
        throw KzError(kzUiText(QStringLiteral("MailReceive_FolderFailed")));
    // Emptying comes before writing, so an image of the previous mail can't turn up in this page
    // under the same name. Only plain files are removed, not subfolders.
    for (const QString &old : QDir(folder).entryList(QDir::Files))
        QFile::remove(QDir(folder).filePath(old));
    const QString page = QDir(folder).filePath(QStringLiteral("Receive.htm"));
    // previewContent only ever sets this to true, so it has to start as false.
    bool decodedAgain = false;
    writeOwnerOnly(page, previewContent(row, Mail_ID, &decodedAgain));
    writePreviewImages(folder, Mail_ID);
    // Replaces the list of the mail shown before. AttachmentDelete looks its id up in this set, so
    // it reaches only attachments of the mail browsed last.
    AttachmentInfoDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_AttachmentInfo"), {}, {},
                                                             QStringLiteral("&Mail_Info_ID"),
                                                             {TDM_ClientForm::QuotedLiteral(Mail_ID)}));
    if (Browser) {
        // The store keeps every body as UTF-8, whatever its page declares;
        // the charset the user chose for the preview overrides it for a mail
        // that has no message of its own to decode again.
        Browser->setCurrentCharset(CharSet.isEmpty() || decodedAgain ? QStringLiteral("UTF-8") : CharSet);
        Browser->navigate(page);
    }
    return true;
}

// Whatever the user answers, the flag is cleared and stored at the end, which is why Browse
// doesn't ask again for this mail.
void TMailManagerDMForm::answerReceipt(const QVariantMap &row, const QString &Mail_ID)
{
    // The read receipt, asked once: it goes from the receiving account's own
    // address to the address the sender asked it for.
    const QString account = row.value(QStringLiteral("Mail_Config_ID")).toString();
    if (QueryMessage(kzUiText(QStringLiteral("MailManagerForm_Receipt"))) == KzClientMessages::Yes) {
        const QVariantMap config = MailConfigDataSet.ValuesByKey(QStringLiteral("Mail_Config_ID"), account);
        const QString own = config.value(QStringLiteral("Mail_Config_Address")).toString();
        const QString to = row.value(QStringLiteral("Mail_Info_ReceiptAddress")).toString();
        // With no own address or a blank receipt address nothing is sent, yet the flag below is
        // still cleared.
        if (!own.isEmpty() && !to.trimmed().isEmpty()) {
            TMail_Info receipt;
            receipt.Mail_Config_ID = account;
            receipt.Mail_Info_To = to;
            receipt.Mail_Info_MailList = {to};
            const QString subject = row.value(QStringLiteral("Mail_Info_Subject")).toString();
            receipt.Mail_Info_Subject = kzFormatS(kzUiText(QStringLiteral("MailManagerForm_ReceiptHeader")), {subject});
            receipt.Mail_Info_Form = own;
            receipt.Mail_Info_Reply = own;
            receipt.Mail_Info_Date = QDateTime::currentDateTime();
            receipt.Mail_Info_Content =
                kzFormatS(kzUiText(QStringLiteral("MailManagerForm_ReceiptContent")),
                          {own, subject, DM_ClientForm->GetDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
            // SendMail takes its mail from FMail_Info, which also holds the mail the composer
            // saved last. The receipt is swapped in for the call and the kept mail put back after
            // it.
            const TMail_Info kept = FMail_Info;
            FMail_Info = receipt;
            SendMail(account);
            FMail_Info = kept;
        }
    }
    // Edit works on the set's current row, so the mail is located anew after the question and the
    // send.
    Mail_InfoDataSet.Locate(QStringLiteral("Mail_Info_ID"), Mail_ID);
    Mail_InfoDataSet.Edit();
    Mail_InfoDataSet.FieldByName(QStringLiteral("Mail_Info_Receipted")).setValue(false);
    Mail_InfoDataSet.Post();
    // Writes the cleared flag through to the database; changed in the set alone, it would be back
    // after the next load and the question with it.
    DM_DataAccessForm->UpdateData(QStringLiteral("Mail_Info"), QStringLiteral("Mail_Info_ID"), {&Mail_InfoDataSet},
                                  QString());
}

// Starts from the stored body and replaces it only when a charset is chosen and the original
// message is there. The flag tells Browse which of the two it got.
QByteArray TMailManagerDMForm::previewContent(const QVariantMap &row, const QString &Mail_ID, bool *decodedAgain)
{
    QByteArray content = row.value(QStringLiteral("Mail_Info_Content")).toByteArray();
    // Tests for the column, not for empty content: a mail whose body is really empty is not read a
    // second time.
    if (!Mail_InfoDataSet.FindField(QStringLiteral("Mail_Info_Content"))) {
        // A folder's list holds no bodies: the shown one is read now.
        KzDataSet whole;
        whole.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailInfo"),
                                                 {QStringLiteral("Mail_Info_ID")}, {Mail_ID}));
        whole.First();
        if (!whole.Eof())
            content = whole.FieldByName(QStringLiteral("Mail_Info_Content")).Value().toByteArray();
    }
    // A charset the user chose: a received mail is decoded again from the
    // message as it came, not from the text made of it.
    if (!CharSet.isEmpty()) {
        KzDataSet source;
        source.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailSource"), {}, {},
                                                  QStringLiteral("&Mail_Info_ID"),
                                                  {TDM_ClientForm::QuotedLiteral(Mail_ID)}));
        source.First();
        // Without a kept message the stored body stands and decodedAgain stays false, leaving the
        // chosen charset to the browser.
        if (!source.Eof()) {
            // The parser decodes with the chosen charset into text, and toUtf8 brings it to the
            // encoding stored bodies have.
            content =
                KzMailMime::parse(
                    source.FieldByName(QStringLiteral("Mail_AttachmentInfo_Content")).Value().toByteArray(), CharSet)
                    .body.toUtf8();
            *decodedAgain = true;
        }
    }
    return content;
}

// Runs after the page is written and before the browser loads it, so the images are in place by
// then. Of two with the same name, the later one replaces the earlier.
void TMailManagerDMForm::writePreviewImages(const QString &folder, const QString &Mail_ID)
{
    KzDataSet images;
    images.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_MailFile"), {}, {},
                                              QStringLiteral("&Mail_Info_ID"),
                                              {TDM_ClientForm::QuotedLiteral(Mail_ID)}));
    for (images.First(); !images.Eof(); images.Next()) {
        // The name comes with the mail, so it goes through safeBaseName before it becomes part of
        // a path.
        const QString name =
            KzDocumentFiles::safeBaseName(kzFieldText(images, QStringLiteral("Mail_AttachmentInfo_Name")));
        // An image with the page's own name would overwrite the page just written.
        if (name == QStringLiteral("Receive.htm"))
            continue;
        writeOwnerOnly(QDir(folder).filePath(name),
                       images.FieldByName(QStringLiteral("Mail_AttachmentInfo_Content")).Value().toByteArray());
    }
}

// The content is fetched here by id, since the attachment list carries none. With no such row the
// target file is not touched; false also means it could not be opened or not every byte was
// written.
bool TMailManagerDMForm::SaveAttachmentAs(const QString &Mail_AttachmentInfo_ID, const QString &path)
{
    KzDataSet one;
    one.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetAttachmentContent"),
                                           {QStringLiteral("Mail_AttachmentInfo_ID")}, {Mail_AttachmentInfo_ID}));
    one.First();
    if (one.Eof())
        return false;
    QFile file(path);
    const QByteArray bytes = one.FieldByName(QStringLiteral("Mail_AttachmentInfo_Content")).Value().toByteArray();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An id with no row does nothing and shows no message. The file is handed the general temp folder,
// not the preview's own, which Browse empties for each mail.
void TMailManagerDMForm::AttachmentOpen(const QString &Mail_AttachmentInfo_ID)
{
    KzDataSet one;
    one.setData(DM_DataAccessForm->GetData(QStringLiteral("MailManagerDM_GetAttachmentContent"),
                                           {QStringLiteral("Mail_AttachmentInfo_ID")}, {Mail_AttachmentInfo_ID}));
    one.First();
    if (one.Eof())
        return;
    // Refused for programs and scripts ("CustomerForm_DocumentNotSafe").
    KzDocumentFiles::View(DM_ClientForm->GetTempDir(), kzFieldText(one, QStringLiteral("Mail_AttachmentInfo_Name")),
                          one.FieldByName(QStringLiteral("Mail_AttachmentInfo_Content")).Value().toByteArray());
}

bool TMailManagerDMForm::AttachmentDelete(const QString &Mail_AttachmentInfo_ID)
{
    // Locate also makes the attachment the current row, the one Delete removes below.
    if (!AttachmentInfoDataSet.Active()
        || !AttachmentInfoDataSet.Locate(QStringLiteral("Mail_AttachmentInfo_ID"), Mail_AttachmentInfo_ID))
        return false;
    if (QueryMessage(kzUiText(QStringLiteral("MailManagerForm_DeleteAttachment"))) != KzClientMessages::Yes)
        return false;
    AttachmentInfoDataSet.Delete();
    // Delete takes the row out of the set; this call passes the change on to the stored
    // attachments, matched by their id.
    DM_DataAccessForm->UpdateData(QStringLiteral("Mail_AttachmentInfo"), QStringLiteral("Mail_AttachmentInfo_ID"),
                                  {&AttachmentInfoDataSet}, QString());
    return true;
}
