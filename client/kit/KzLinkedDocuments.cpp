/*
 * Connects a record's document list with the stored files through DM_DataAccessForm. The list's
 * Document_ID holds the store's Document_File_ID, and both viewing and linking rest on that
 * pairing. For a new link, the file's row is loaded first and then copied into the list's current
 * row.
 */
#include "client/kit/KzLinkedDocuments.h"

#include <QString>
#include <QStringList>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/kit/KzDocumentFiles.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

void kzViewLinkedDocument(const KzDataSet &links)
{
    if (!kzHasRows(links))
        return;
    KzDataSet file;
    file.setData(DM_DataAccessForm->GetData(QStringLiteral("DocumentManagerTemplateDM_GetFile"),
                                            {QStringLiteral("Document_File_ID")},
                                            {kzFieldText(links, QStringLiteral("Document_ID"))}));
    if (file.IsEmpty())
        return;
    // The name comes from the list row and only the body from the store, so the file opens under
    // the name the list shows.
    KzDocumentFiles::View(DM_ClientForm->GetTempDir(), kzFieldText(links, QStringLiteral("Document_File_Name")),
                          file.FieldByName(QStringLiteral("Document_File_Body")).Value().toByteArray());
}

void kzLoadDocumentFile(KzDataSet &file, const QString &fileID)
{
    file.setData(DM_DataAccessForm->GetData(QStringLiteral("DocumentManagerTemplateDM_GetFileList"),
                                            {QStringLiteral("Document_File_ID")}, {fileID}));
}

void kzLinkDocumentFile(KzDataSet &links, const KzDataSet &file)
{
    // The key is written unconditionally, while the descriptive fields below are filled only where
    // the list has them.
    links.FieldByName(QStringLiteral("Document_ID")).setValue(kzFieldValue(file, QStringLiteral("Document_File_ID")));
    for (const char *name : {"Document_File_Name", "Document_File_Size", "Document_ModifyTime", "User_Name"})
        kzSetIfPresent(links, QString::fromLatin1(name), kzFieldValue(file, QString::fromLatin1(name)));
}
