// The documents of the current customer: attaching a file of the document
// store, opening one, and detaching one from the customer, its project or its
// contract. Mail, short messages and the telephone are in
// CustomerMessagingCommands.cpp.
#include <QFileInfo>

#include <exception>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/faces/KzDocumentServices.h"
#include "client/kit/KzDocumentFiles.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// The tables a document row can be attached through, in the order its link
// keys are read; the first non-blank key tells which one holds it.
struct DocumentLink
{
    const char *key;
    const char *table;
    bool mirrored; // project and contract windows show the same link
};
constexpr DocumentLink kDocumentLinks[] = {
    {"Cust_Document_List_ID", "Cust_Document_List", false},
    {"Project_Document_List_ID", "Project_Document_List", true},
    {"Contract_DocumentList_ID", "Contract_DocumentList", true},
};

// The row of Cust_Document_List that attaches the file to the customer.
void saveCustomerLink(const QString &linkId, const QString &Cust_ID, const QString &Document_ID)
{
    KzDataSet link;
    link.CreateDataSet({{QStringLiteral("Cust_Document_List_ID"), KzFieldType::String, 36},
                        {QStringLiteral("Cust_ID"), KzFieldType::String, 36},
                        {QStringLiteral("Document_ID"), KzFieldType::String, 36}});
    link.Append();
    link.FieldByName(QStringLiteral("Cust_Document_List_ID")).setValue(linkId);
    link.FieldByName(QStringLiteral("Cust_ID")).setValue(Cust_ID);
    link.FieldByName(QStringLiteral("Document_ID")).setValue(Document_ID);
    link.Post();
    DM_DataAccessForm->UpdateData(QStringLiteral("Cust_Document_List"), QStringLiteral("Cust_Document_List_ID"),
                                  {&link}, QString());
}

} // namespace

void TCustomerManagerDMForm::NewDocument()
{
    if (!kzHasRows(CustomerDataSet))
        return;
    const QString Document_ID = KzDocumentFace::get().SearchDocumentFile();
    if (Document_ID.isEmpty())
        return;
    KzDataSet file;
    file.setData(DM_DataAccessForm->GetData(QStringLiteral("DocumentManagerTemplateDM_GetFileList"),
                                            {QStringLiteral("Document_File_ID")}, {Document_ID}));
    if (file.IsEmpty())
        return;

    SavingScope saving(*this);
    const QString linkId = NewGUIDText();
    // The link row is saved on its own (the list's rows come from a join and
    // carry no customer key); the list then shows it as saved.
    saveCustomerLink(linkId, kzFieldText(CustomerDataSet, "Cust_ID"), Document_ID);
    if (!DocumentDataSet.Active())
        return;
    // The own rows of the list carry empty project and contract keys.
    QVariantMap row{{QStringLiteral("Cust_Document_List_ID"), linkId},
                    {QStringLiteral("Project_Document_List_ID"), QString()},
                    {QStringLiteral("Contract_DocumentList_ID"), QString()},
                    {QStringLiteral("Document_ID"), Document_ID}};
    for (const char *name : {"Document_File_Name", "Document_File_Size", "Document_ModifyTime", "User_Name"})
        row.insert(QString::fromLatin1(name), file.FieldByName(QString::fromLatin1(name)).Value());
    DocumentDataSet.CheckBrowseMode();
    DocumentDataSet.AppendUnlogged(row);
}

void TCustomerManagerDMForm::ViewDocument()
{
    if (!kzHasRows(DocumentDataSet))
        return;
    KzDataSet file;
    file.setData(DM_DataAccessForm->GetData(QStringLiteral("DocumentManagerTemplateDM_GetFile"),
                                            {QStringLiteral("Document_File_ID")},
                                            {kzFieldText(DocumentDataSet, "Document_ID")}));
    if (file.IsEmpty())
        return;
    KzDocumentFiles::View(DM_ClientForm->GetTempDir(), kzFieldText(DocumentDataSet, "Document_File_Name"),
                          file.FieldByName(QStringLiteral("Document_File_Body")).Value().toByteArray());
}

void TCustomerManagerDMForm::DeleteDocument()
{
    if (QueryMessage(kzUiText(QStringLiteral("CustomerForm_DeleteDocumentQuestion"))) != KzClientMessages::Yes)
        return;
    if (!kzHasRows(DocumentDataSet))
        return;
    const DocumentLink *link = nullptr;
    QString linkId;
    for (const DocumentLink &l : kDocumentLinks) {
        linkId = kzFieldText(DocumentDataSet, l.key).trimmed();
        if (!linkId.isEmpty()) {
            link = &l;
            break;
        }
    }
    if (!link)
        return;

    SavingScope saving(*this);
    // The list holds no changes of its own between commands: a deletion the
    // database refused brings the row back and leaves nothing to be sent
    // with a later save.
    if (DocumentDataSet.ChangeCount() > 0)
        DocumentDataSet.CancelUpdates();
    DocumentDataSet.Delete();
    {
        const KzRestoreOnFailure onFailure([&] { DocumentDataSet.CancelUpdates(); });
        DM_DataAccessForm->UpdateData(QString::fromLatin1(link->table), QString::fromLatin1(link->key),
                                      {&DocumentDataSet}, QString());
    }
    if (link->mirrored)
        SyncDocument(QString::fromLatin1(link->key), linkId, DocumentDataSet, usDeleted);
}
