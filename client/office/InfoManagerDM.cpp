/*
 * Keeps each knowledge item as a folder row for its place and title, a page row for its HTML, and
 * attachment rows, all found by the item's key. InitData and InitDataEx fill the shared
 * FolderDataSet; the methods that write work on rows of their own, so that set has to be loaded
 * again to show a save, move or delete. Those methods write inside a KzUnitOfWork and commit as
 * the last database step, so an error thrown earlier leaves without a commit. WritePage goes the
 * other way and puts a stored item on disk for viewing.
 */
#include "client/office/InfoManagerDM.h"
#include "client/core/KzWhereParams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/kit/KzDocumentFiles.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// Fills rows from a query with a single named parameter. Callers that read a record call First
// themselves and then test Eof to learn whether one was found.
void load(KzDataSet &rows, const char *query, const char *param, const QString &value)
{
    rows.setData(DM_DataAccessForm->GetData(QString::fromLatin1(query), {QString::fromLatin1(param)}, {value}));
}

// On Unix a folder needs the execute bit before anything inside it can be opened; a plain file
// does without it.
const QFileDevice::Permissions kOwnerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
const QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates the file and fails if the path already exists, so nothing already on disk is
// overwritten.
bool writeOwnerFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // The rights are set while the file is still empty, and the content goes in only if that
    // worked. A short write counts as a failure too.
    return f.setPermissions(kOwnerFile) && f.write(bytes) == bytes.size();
}

// The page as UTF-8, saying so: the charset a stored page names is dropped,
// since the text is no longer in it.
QByteArray utf8Page(const QString &content)
{
    // Matches both forms, such as <meta charset="gb2312"> and <meta http-equiv="Content-Type"
    // content="text/html; charset=gb2312">. The [^>]* parts keep a match inside one tag.
    static const QRegularExpression meta(QStringLiteral("<meta[^>]*charset[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString page = content;
    page.remove(meta);
    // The declaration goes in front because browsers look for it only near the start of a page.
    // toUtf8 makes the bytes agree with it.
    return QByteArrayLiteral("<meta charset=\"utf-8\">\n") + page.toUtf8();
}

} // namespace

TInfoManagerDMForm::TInfoManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
}

void TInfoManagerDMForm::InitData()
{
    FolderDataSet.setData(AllItems());
}

KzDataPacket TInfoManagerDMForm::AllItems()
{
    // SaveItem gives each new row the same Folder_Type 2, which is what brings new items into this
    // list.
    return DM_DataAccessForm->GetData(QStringLiteral("InfoManagerDM_GetInfoFolder"), {QStringLiteral("Folder_Type")},
                                      {2});
}

void TInfoManagerDMForm::InitDataEx(const QString &kw)
{
    // A keyword of blanks only, such as "  ", becomes empty here and brings back the full list
    // instead of running a search.
    const QString keyword = kw.trimmed();
    if (keyword.isEmpty()) {
        InitData();
        return;
    }
    FolderDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("InfoManagerDM_GetInfoFolderEx"), {}, {},
                                                     QStringLiteral("&str"), {keyword}));
}

// The non-breaking space gives the div a line of its own; an empty div would have no height.
QString TInfoManagerDMForm::NewItemPage()
{
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><div>&nbsp;</div></body></html>");
}

QString TInfoManagerDMForm::Title(const QString &key)
{
    KzDataSet row;
    load(row, "InfoManagerDM_GetFolderRow", "Folder_ID", key);
    row.First();
    return row.Eof() ? QString() : kzFieldText(row, "Folder_Name");
}

// Counts the rows WritePage would go through, including one named Info.htm, which WritePage leaves
// out.
int TInfoManagerDMForm::AttachmentCount(const QString &key)
{
    KzDataSet rows;
    load(rows, "InfoManagerDM_GetAttachment", "Document_ID", key);
    return rows.RecordCount();
}

QString TInfoManagerDMForm::WritePage(const QString &key)
{
    KzDataSet page;
    load(page, "InfoManagerDM_GetArticle", "Folder_ID", key);
    page.First();
    if (page.Eof())
        return QString();
    // A folder of its own per view: the page's relative references find its
    // attachments and nothing else.
    const QString temp = DM_ClientForm->GetTempDir();
    // A new GUID per call, as in <temp>/Info/<guid>, keeps two views of the same item apart and
    // means the exclusive file creation below starts in an empty folder.
    const QString folder = QDir(temp).filePath(QStringLiteral("Info/") + NewGUIDText());
    // mkpath creates the shared Info folder as well when it is absent, so both levels are narrowed
    // to the owner. This comes before the first file is written, and a failure at any step stops
    // the view.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(QDir(temp).filePath(QStringLiteral("Info")), kOwnerFolder)
        || !QFile::setPermissions(folder, kOwnerFolder))
        throw KzError(kzUiText(QStringLiteral("CustomerForm_DocumentWriteError")).arg(QStringLiteral("Info.htm")));
    KzDataSet attachments;
    load(attachments, "InfoManagerDM_GetAttachment", "Document_ID", key);
    for (attachments.First(); !attachments.Eof(); attachments.Next()) {
        const QString name = KzDocumentFiles::safeBaseName(kzFieldText(attachments, "Document_Attachment_Name"));
        // The page itself takes this name last and can only be created new, so an attachment
        // holding it would make the page fail. Case is ignored because some file systems treat
        // INFO.HTM as the same file.
        if (name.compare(QStringLiteral("Info.htm"), Qt::CaseInsensitive) == 0)
            continue;
        // The result is not checked: an attachment that cannot be written, or whose name is
        // already taken in this folder, is left out and the page is still shown.
        writeOwnerFile(QDir(folder).filePath(name),
                       attachments.FieldByName(QStringLiteral("Document_Attachment_Body")).Value().toByteArray());
    }
    const QString path = QDir(folder).filePath(QStringLiteral("Info.htm"));
    if (!writeOwnerFile(path, utf8Page(kzFieldText(page, "Document_File_Content"))))
        throw KzError(kzUiText(QStringLiteral("CustomerForm_DocumentWriteError")).arg(QStringLiteral("Info.htm")));
    return path;
}

// Edits three in-memory datasets first and sends them to the database together at the end. An
// empty key means a new item: it gets a fresh GUID, under which the three loads find no rows.
QString TInfoManagerDMForm::SaveItem(const QString &key, const QString &parent, const QString &kind,
                                     const QString &title, const QString &html, const QStringList &files)
{
    const QString id = key.isEmpty() ? NewGUIDText() : key;
    const QDateTime now = DM_ClientForm->GetDateTime();
    const QString user = DM_ClientForm->User_ID();
    KzDataSet folder, page, attachments;
    load(folder, "InfoManagerDM_GetFolderRow", "Folder_ID", id);
    load(page, "InfoManagerDM_GetArticle", "Folder_ID", id);
    load(attachments, "InfoManagerDM_GetAttachment", "Document_ID", id);
    folder.First();
    if (folder.Eof()) {
        // The caller named an existing item whose row is no longer there. Throwing keeps the save
        // from bringing a deleted item back under its old key.
        if (!key.isEmpty())
            throw KzError(kzUiText(QStringLiteral("DocumentManager_FolderGone")));
        folder.Append();
        folder.FieldByName(QStringLiteral("Folder_ID")).setValue(id);
        folder.FieldByName(QStringLiteral("Folder_Parent_ID")).setValue(parent.isEmpty() ? kRootKey : parent);
        folder.FieldByName(QStringLiteral("Folder_Type")).setValue(2);
        folder.FieldByName(QStringLiteral("Folder_Create_User_ID")).setValue(user);
        folder.FieldByName(QStringLiteral("Folder_Owner_User_ID")).setValue(user);
        folder.FieldByName(QStringLiteral("Folder_CreateTime")).setValue(now);
    } else {
        folder.Edit();
    }
    folder.FieldByName(QStringLiteral("Folder_Name")).setValue(title.trimmed());
    folder.Post();

    page.First();
    // The kind, creator and owner are written only when the page row is created; a later save
    // leaves them as they are and replaces the content.
    if (page.Eof()) {
        page.Append();
        page.FieldByName(QStringLiteral("Document_File_ID")).setValue(NewGUIDText());
        page.FieldByName(QStringLiteral("Folder_ID")).setValue(id);
        page.FieldByName(QStringLiteral("Document_File_Type")).setValue(kind);
        page.FieldByName(QStringLiteral("Document_File_Create_ID")).setValue(user);
        page.FieldByName(QStringLiteral("Document_File_Owner_ID")).setValue(user);
        page.FieldByName(QStringLiteral("Document_File_Size")).setValue(int(html.size()));
        page.FieldByName(QStringLiteral("Document_CreateTime")).setValue(now);
        page.FieldByName(QStringLiteral("Document_ModifyTime")).setValue(now);
    } else {
        page.Edit();
    }
    page.FieldByName(QStringLiteral("Document_File_Content")).setValue(html);
    page.Post();

    // The files listed replace whatever the item had.
    attachments.First();
    // Runs until no row is left, so an attachment to be kept must be in files again, as a path
    // that can still be read.
    while (!attachments.IsEmpty())
        attachments.Delete();
    for (const QString &path : files) {
        QFile f(path);
        // Thrown before the unit of work opens, so one unreadable file leaves the stored item as
        // it was.
        if (!f.open(QIODevice::ReadOnly))
            throw KzError(kzUiText(QStringLiteral("KzDHTMLEdit_FileMissing")).arg(QFileInfo(path).fileName()));
        const QByteArray body = f.readAll();
        attachments.Append();
        attachments.FieldByName(QStringLiteral("Document_Attachment_ID")).setValue(NewGUIDText());
        attachments.FieldByName(QStringLiteral("Document_ID")).setValue(id);
        // Only the last part of the path is stored, "a.png" for "/tmp/x/a.png", and WritePage puts
        // it beside the page under a name taken from it.
        attachments.FieldByName(QStringLiteral("Document_Attachment_Name")).setValue(QFileInfo(path).fileName());
        attachments.FieldByName(QStringLiteral("Document_Attachment_Body")).setValue(body);
        attachments.FieldByName(QStringLiteral("Document_Attachment_Size")).setValue(qint64(body.size()));
        attachments.FieldByName(QStringLiteral("Document_Attachment_Type")).setValue(0);
        attachments.Post();
    }
    KzUnitOfWork work(*DM_DataAccessForm);
    // Tables, key columns and datasets are matched by position, so the three lists must keep the
    // same order.
    DM_DataAccessForm->UpdateData(QStringLiteral("Document_Folder,Document_File,Document_Attachment"),
                                  QStringLiteral("Folder_ID,Document_File_ID,Document_Attachment_ID"),
                                  {&folder, &page, &attachments}, QString());
    work.commit();
    return id;
}

void TInfoManagerDMForm::DeleteItem(const QString &key)
{
    // The root holds the whole tree, so a request to delete it, or one without a key, is ignored.
    if (key.isEmpty() || key == kRootKey)
        return;
    KzUnitOfWork work(*DM_DataAccessForm);
    // The key replaces a placeholder in the query text instead of being bound as in load, hence
    // the quoting.
    DM_DataAccessForm->ExecSQL(QStringLiteral("InfoManagerDM_Delete"), {}, {}, QStringLiteral("&Folder_ID"),
                               {kzQuotedLiteral(key)}, QStringLiteral("Document_Folder"));
    work.commit();
}

bool TInfoManagerDMForm::MoveItem(const QString &key, const QString &parent)
{
    const QString target = parent.isEmpty() ? kRootKey : parent;
    // Opened before the check, so the check and the update belong to the same unit.
    KzUnitOfWork work(*DM_DataAccessForm);
    // Under itself or one of its own: the item would leave the tree.
    KzDataSet below;
    below.setData(DM_DataAccessForm->GetData(QStringLiteral("InfoManagerDM_IsBelow"), {}, {},
                                             QStringLiteral("&Folder_ID,&Target"),
                                             {kzQuotedLiteral(key), kzQuotedLiteral(target)}));
    below.First();
    // If B lies under A, moving A under B gives a count above 0 and is refused.
    if (!below.Eof() && below.Fields(0).Value().toInt() > 0) {
        KzClientMessages::showError(kzUiText(QStringLiteral("InfoManager_MoveUnderItself")));
        return false;
    }
    KzDataSet folder;
    load(folder, "InfoManagerDM_GetFolderRow", "Folder_ID", key);
    folder.First();
    // The item is gone; this returns false without a message, unlike the refusal above.
    if (folder.Eof())
        return false;
    folder.Edit();
    folder.FieldByName(QStringLiteral("Folder_Parent_ID")).setValue(target);
    folder.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Document_Folder"), QStringLiteral("Folder_ID"), {&folder}, QString());
    work.commit();
    return true;
}
