// The detail lists every party window has: contacts, activities, documents,
// and the documents of its tabs that a review may lock.
#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzTextLengths.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzDocumentServices.h"
#include "client/kit/KzLinkedDocuments.h"
#include "client/partners/PartyManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

// Fetches only when the list is still closed. An open list keeps its rows and pending changes
// whatever key it was loaded with, so the query arguments count on the first load alone.
void TPartyManagerDMForm::ensureLoaded(KzDataSet &rows, const QString &query, const QVariantList &names,
                                       const QVariantList &values)
{
    if (!rows.Active())
        rows.setData(DM_DataAccessForm->GetData(query, names, values));
}

void TPartyManagerDMForm::ShareParty()
{
    if (!kzHasRows(PartyDataSet))
        return;
    KzCustomersFace::get().ShowShareDialog(m_names.Kind, {CurrentPartyID()});
    StartDetailTimer();
}

void TPartyManagerDMForm::AssignParty()
{
    if (!kzHasRows(PartyDataSet))
        return;
    KzCustomersFace::get().ShowAssignDialog(m_names.Kind, CurrentPartyID());
}

// ---------------------------------------------------------------- contacts

void TPartyManagerDMForm::NewContact()
{
    if (!kzHasRows(PartyDataSet))
        return;
    const QString partyId = CurrentPartyID();
    // The contacts may not have been loaded yet for this party, and a row can only be appended to
    // an open list.
    ensureLoaded(ContactDataSet, m_names.ContactQuery, {QStringLiteral("Cust_ID")}, {partyId});
    if (kzEditing(ContactDataSet))
        ContactDataSet.Cancel();
    ContactDataSet.Append();
    // Both keys are set before the editor opens, because ContactDataSetBeforePost reads them for
    // its duplicate check and a new row has no other source for them.
    ContactDataSet.FieldByName(QStringLiteral("Contact_ID")).setValue(NewGUIDText());
    ContactDataSet.FieldByName(QStringLiteral("Cust_ID")).setValue(partyId);
    KzCustomersFace::get().ShowContactEditor(ContactDataSet, m_names.Kind, kzFieldText(PartyDataSet, m_names.NameField),
                                             true);
    // A row the editor left unposted is dropped here, so closing the editor without saving leaves
    // no half-filled contact in the list.
    if (kzEditing(ContactDataSet))
        ContactDataSet.Cancel();
}

void TPartyManagerDMForm::EditContact()
{
    if (!kzHasRows(ContactDataSet))
        return;
    ContactDataSet.Edit();
    KzCustomersFace::get().ShowContactEditor(ContactDataSet, m_names.Kind, kzFieldText(PartyDataSet, m_names.NameField),
                                             false);
    if (kzEditing(ContactDataSet))
        ContactDataSet.Cancel();
}

void TPartyManagerDMForm::DeleteContact()
{
    if (!kzHasRows(ContactDataSet))
        return;
    if (QueryMessage(kzUiText(m_names.DeleteContactQuestionKey)) != KzClientMessages::Yes)
        return;
    ContactDataSet.Delete();
    // The handler is called directly because it is what sends the list's logged changes to the
    // Contact table. If the database refuses the deletion, its CancelUpdates brings the contact
    // back into the list.
    ContactDataSetAfterPost(ContactDataSet);
}

// Refuses a contact by throwing before the row is posted, so nothing reaches
// ContactDataSetAfterPost. The trimmed name is written back first, which makes the emptiness,
// length and duplicate checks all judge the text that will be stored: " Ann " is checked and saved
// as "Ann".
void TPartyManagerDMForm::ContactDataSetBeforePost(KzDataSet &DataSet)
{
    KzField &nameField = DataSet.FieldByName(QStringLiteral("Contact_Name"));
    const QString name = nameField.AsString().trimmed();
    if (name != nameField.AsString())
        nameField.setValue(name);
    if (name.isEmpty())
        throw KzError(kzUiText(m_names.EmptyContactNameKey));
    kzCheckTextLengths(DataSet);
    // The row's own Contact_ID goes along as the one to exclude, so saving a contact under its
    // unchanged name does not collide with itself. The comparison stays within one Cust_ID, so two
    // parties may each have a contact of the same name.
    const KzDataPacket others = DM_DataAccessForm->GetData(
        QStringLiteral("CustomerManagerDM_ContactExisted"),
        {QStringLiteral("Contact_Name"), QStringLiteral("Cust_ID"), QStringLiteral("Contact_ID<>")},
        {name, kzFieldText(DataSet, QStringLiteral("Cust_ID")), kzFieldText(DataSet, QStringLiteral("Contact_ID"))});
    if (!others.rows.isEmpty())
        throw KzError(kzUiText(m_names.ContactExistedKey));
}

void TPartyManagerDMForm::ContactDataSetAfterPost(KzDataSet &DataSet)
{
    // The guard has to stand before the write, since it acts only when an exception leaves this
    // scope. By now the row is already posted locally, so without it a failed write would leave
    // the change in the list.
    const KzRestoreOnFailure onFailure([&] {
        // What the database refused does not stay in the list as if stored.
        DataSet.CancelUpdates();
    });
    DM_DataAccessForm->UpdateData(QStringLiteral("Contact"), QStringLiteral("Contact_ID"), {&DataSet},
                                  m_names.ContactLog);
}

// -------------------------------------------------------------- activities

void TPartyManagerDMForm::loadActivities(bool done, const QStringList &queries, const QVariant &key)
{
    // The flag picks both the target list and the filter value, so pending and past activities
    // cannot end up in each other's list. The link rows in Active_ListDataSet are shared by both
    // and are replaced on either load; queries must therefore hold two entries, activities first
    // and links second.
    KzDataSet &rows = done ? ActivedDataSet : ActiveDataSet;
    rows.setData(DM_DataAccessForm->GetData(
        queries.at(0), {QStringLiteral("Cust_ID"), QStringLiteral("Cust_Active_Done")}, {key, done}));
    Active_ListDataSet.setData(DM_DataAccessForm->GetData(queries.at(1), {QStringLiteral("Cust_ID")}, {key}));
}

void TPartyManagerDMForm::NewActive()
{
    if (!kzHasRows(PartyDataSet))
        return;
    const QString partyId = CurrentPartyID();
    if (!ActiveDataSet.Active())
        loadActivities(false, {m_names.ActiveQuery, m_names.ActiveListQuery}, partyId);
    if (kzEditing(ActiveDataSet))
        ActiveDataSet.Cancel();
    // Only the empty row is made here. ActiveAfterInsert supplies its key, party, user and times
    // and adds the matching link row.
    ActiveDataSet.Append();
    KzCustomersFace::get().ShowActivityEditor(ActiveDataSet, partyId, 0);
    if (kzEditing(ActiveDataSet))
        ActiveDataSet.Cancel();
}

// Serves the pending and the past list alike. A party row is required as well as an activity,
// because the editor is given the current party's ID.
void TPartyManagerDMForm::editActivity(KzDataSet &list)
{
    if (!kzHasRows(list) || !kzHasRows(PartyDataSet))
        return;
    list.Edit();
    KzCustomersFace::get().ShowActivityEditor(list, CurrentPartyID(), 0);
    if (kzEditing(list))
        list.Cancel();
}

void TPartyManagerDMForm::ActiveAfterInsert(KzDataSet &DataSet)
{
    const QString partyId = CurrentPartyID();
    // One reading of the clock serves both ends of the activity: a row made at 10:00 runs until
    // 10:30, 1800 seconds later.
    const QDateTime now = DM_ClientForm->GetDateTime();
    // Generated once and used twice, in the activity and in its link row below; two separate keys
    // would leave the link pointing at nothing.
    const QString activeId = NewGUIDText();
    // Columns the list does not have are skipped, so a query that returns fewer fields does not
    // make the insert fail.
    const auto set = [&DataSet](const QString &field, const QVariant &value) {
        if (KzField *f = DataSet.FindField(field))
            f->setValue(value);
    };
    set(QStringLiteral("Cust_ID"), partyId);
    set(m_names.NameField, kzFieldText(PartyDataSet, m_names.NameField));
    set(QStringLiteral("Cust_Active_ID"), activeId);
    set(QStringLiteral("Cust_Active_Edit"), true);
    set(QStringLiteral("User_ID"), DM_ClientForm->User_ID());
    set(QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    set(QStringLiteral("Cust_Active_Start"), now);
    set(QStringLiteral("Cust_Active_End"), now.addSecs(1800));
    set(QStringLiteral("Cust_Active_Done"), false);
    set(QStringLiteral("IsScheduler"), false);
    // The link list may still be closed when the pending list came from elsewhere, and the link
    // row below needs it open.
    ensureLoaded(Active_ListDataSet, m_names.ActiveListQuery, {QStringLiteral("Cust_ID")}, {partyId});
    Active_ListDataSet.Append();
    Active_ListDataSet.FieldByName(QStringLiteral("Cust_Active_List_ID")).setValue(NewGUIDText());
    Active_ListDataSet.FieldByName(QStringLiteral("Cust_Active_ID")).setValue(activeId);
    Active_ListDataSet.FieldByName(QStringLiteral("Cust_ID")).setValue(partyId);
    Active_ListDataSet.FieldByName(QStringLiteral("Active_Type")).setValue(0);
    // This posts the link row locally only. ActiveAfterPost writes it together with the activity,
    // and ActiveAfterCancel throws it away.
    Active_ListDataSet.Post();
    // Marks that the pending activity is new and whose it is. ActiveAfterPost moves the party's
    // last contact only when this is set, so later edits of an activity leave that date alone.
    m_newActivityOf = partyId;
}

void TPartyManagerDMForm::ActiveBeforePost(KzDataSet &DataSet)
{
    if (kzFieldText(DataSet, QStringLiteral("Cust_Active_Name")).trimmed().isEmpty())
        throw KzError(kzUiText(QStringLiteral("Cust_ActiveEdit_EmptyTitle")));
    const QVariant start = DataSet.FieldByName(QStringLiteral("Cust_Active_Start")).Value();
    const QVariant end = DataSet.FieldByName(QStringLiteral("Cust_Active_End")).Value();
    // The order is checked only when both times are filled in. Equal times pass: 10:00 to 10:00 is
    // accepted, 10:30 to 10:00 is refused.
    if (!start.isNull() && !end.isNull() && start.toDateTime() > end.toDateTime())
        throw KzError(kzUiText(QStringLiteral("Cust_ActiveEdit_DateTimeError")));
    kzCheckTextLengths(DataSet);
}

void TPartyManagerDMForm::ActiveAfterPost(KzDataSet &DataSet)
{
    // The marker is taken and cleared before anything can throw. Otherwise a failed save would
    // leave it set, and the next plain edit of an activity would count as a new contact.
    const QString partyId = std::exchange(m_newActivityOf, QString());
    {
        // Both lists are reverted, as the link row was posted locally before the activity. The
        // guard is declared ahead of the unit of work and so is destroyed after it: the unit ends
        // first, then the lists go back.
        const KzRestoreOnFailure onFailure([&] {
            DataSet.CancelUpdates();
            if (Active_ListDataSet.Active())
                Active_ListDataSet.CancelUpdates();
        });
        // The activity, its link and the party's last contact are stored
        // together or not at all.
        KzUnitOfWork work(*DM_DataAccessForm);
        // Tables, keys and datasets are matched by position, so the three lists must keep the same
        // order.
        DM_DataAccessForm->UpdateData(QStringLiteral("Cust_Active,Cust_Active_List"),
                                      QStringLiteral("Cust_Active_ID,Cust_Active_List_ID"),
                                      {&DataSet, &Active_ListDataSet}, m_names.ActiveLog);
        if (!partyId.isEmpty())
            UpdatePartyLastTime(partyId);
        work.commit();
    }
    // Runs after the commit, so the party list shows the new date only once it is stored. The row
    // is addressed by key, not by the list's current position.
    if (!partyId.isEmpty())
        PartyDataSet.RewriteByKey(m_names.KeyField, partyId,
                                  {{m_names.FieldPrefix + QStringLiteral("LastTime"), DM_ClientForm->GetDate()}});
}

void TPartyManagerDMForm::ActiveAfterCancel(KzDataSet &)
{
    // A cancelled new activity leaves no link row behind.
    m_newActivityOf.clear();
    // The link list may be closed or unchanged, for instance when an edit of an existing activity
    // is cancelled; then there is nothing to undo.
    if (Active_ListDataSet.Active() && Active_ListDataSet.ChangeCount() > 0)
        Active_ListDataSet.CancelUpdates();
}

void TPartyManagerDMForm::ActiveDone()
{
    if (!kzHasRows(ActiveDataSet))
        return;
    ActiveDataSet.Edit();
    ActiveDataSet.FieldByName(QStringLiteral("Cust_Active_Done")).setValue(true);
    // An error while checking or saving leaves the method here, so the row is removed from the
    // pending list only after the change has been stored.
    ActiveDataSet.Post();
    // Done: it leaves the pending list at once (the past list shows it when
    // its tab is loaded again).
    ActiveDataSet.DeleteUnlogged();
}

void TPartyManagerDMForm::deleteActivity(KzDataSet &list)
{
    if (!kzHasRows(list))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("CustomerForm_DeleteCust_ActiveQuery"))) != KzClientMessages::Yes)
        return;
    DM_DataAccessForm->ExecSQL(m_names.DeleteActiveQuery, {}, {},
                               QStringLiteral("&Cust_Active_ID,&Shorthand_Record_ID"),
                               {kzQuotedLiteral(kzFieldText(list, QStringLiteral("Cust_Active_ID"))),
                                kzQuotedLiteral(kzFieldText(list, QStringLiteral("Shorthand_Record_ID")))},
                               m_names.ActiveLog);
    // The script has already deleted the activity, so the row goes without a log entry; a logged
    // deletion would be sent to the database again with the next update.
    list.DeleteUnlogged();
}

// --------------------------------------------------------------- documents

void TPartyManagerDMForm::loadDocuments(const QStringList &queries, const QVariant &key)
{
    const QString param = QStringLiteral("&") + m_names.KeyField;
    const QVariantList value{kzQuotedLiteral(key.toString())};
    DocumentDataSet.setData(DM_DataAccessForm->GetData(queries.at(0), {}, {}, param, value));
    // An own attachment keeps its own link key only: the contract link key
    // stays empty, so the tab's commands tell the two kinds apart.
    for (DocumentDataSet.First(); !DocumentDataSet.Eof(); DocumentDataSet.Next()) {
        DocumentDataSet.Edit();
        DocumentDataSet.FieldByName(QStringLiteral("Contract_DocumentList_ID")).setValue(QString());
        DocumentDataSet.Post();
    }
    // With a blank key the contract query is not run, and the list holds only what the first query
    // returned.
    if (!key.toString().trimmed().isEmpty()) {
        KzDataSet contracts;
        contracts.setData(DM_DataAccessForm->GetData(queries.at(1), {}, {}, param, value));
        for (contracts.First(); !contracts.Eof(); contracts.Next()) {
            DocumentDataSet.Append();
            // Values are copied by position, not by name, so both queries must return their
            // columns in the same order. With 8 columns here and 6 in the contract rows, the first
            // 6 are filled and the rest stay unset.
            for (int i = 0; i < contracts.FieldCount() && i < DocumentDataSet.FieldCount(); ++i)
                DocumentDataSet.Fields(i).setValue(contracts.Fields(i).Value());
            DocumentDataSet.Post();
        }
    }
    // The edits and appends above only assemble the list. Merging the log makes the result the
    // baseline, so none of it counts as an unsaved change.
    DocumentDataSet.MergeChangeLog();
    DocumentDataSet.First();
}

void TPartyManagerDMForm::NewDocument()
{
    if (!kzHasRows(PartyDataSet) || !DocumentDataSet.Active())
        return;
    const QString Document_ID = KzDocumentFace::get().SearchDocumentFile();
    if (Document_ID.isEmpty())
        return;
    KzDataSet file;
    file.setData(DM_DataAccessForm->GetData(QStringLiteral("DocumentManagerTemplateDM_GetFileList"),
                                            {QStringLiteral("Document_File_ID")}, {Document_ID}));
    if (file.IsEmpty())
        return;
    // The link row is saved on its own (the list's rows come from a join);
    // the list then shows it as saved.
    const QString linkId = NewGUIDText();
    const QString partyId = CurrentPartyID();
    KzDataSet link;
    link.CreateDataSet({{m_names.DocumentKey, KzFieldType::String, 36},
                        {m_names.DocumentPartyField, KzFieldType::String, 36},
                        {QStringLiteral("Document_ID"), KzFieldType::String, 36}});
    link.Append();
    link.FieldByName(m_names.DocumentKey).setValue(linkId);
    link.FieldByName(m_names.DocumentPartyField).setValue(partyId);
    link.FieldByName(QStringLiteral("Document_ID")).setValue(Document_ID);
    link.Post();
    // Written before the visible list is touched: if this throws, the list does not show an
    // attachment that was never stored.
    DM_DataAccessForm->UpdateData(m_names.DocumentTable, m_names.DocumentKey, {&link}, m_names.DocumentLog);
    // The contract link key is left empty as in loadDocuments, so DeleteDocument treats this row
    // as the party's own attachment.
    QVariantMap row{{m_names.DocumentKey, linkId},
                    {m_names.DocumentPartyField, partyId},
                    {QStringLiteral("Contract_DocumentList_ID"), QString()},
                    {QStringLiteral("Document_ID"), Document_ID}};
    for (const char *name : {"Document_File_Name", "Document_File_Size", "Document_ModifyTime", "User_Name"})
        row.insert(QString::fromLatin1(name), file.FieldByName(QString::fromLatin1(name)).Value());
    DocumentDataSet.CheckBrowseMode();
    DocumentDataSet.AppendUnlogged(row);
}

void TPartyManagerDMForm::ViewDocument()
{
    kzViewLinkedDocument(DocumentDataSet);
}

void TPartyManagerDMForm::DeleteDocument()
{
    if (!kzHasRows(DocumentDataSet))
        return;
    if (QueryMessage(kzUiText(m_names.DeleteDocumentQuestionKey)) != KzClientMessages::Yes)
        return;
    // An own attachment leaves the party, one of a contract leaves the
    // contract; the stored file stays in the document store.
    QString table, key, log;
    // The party's own link key is tested first, and the contract key only when that one is blank.
    // A row with neither has no link to delete and is left alone.
    if (!kzFieldText(DocumentDataSet, m_names.DocumentKey).trimmed().isEmpty()) {
        table = m_names.DocumentTable;
        key = m_names.DocumentKey;
        log = m_names.DocumentLog;
    } else if (!kzFieldText(DocumentDataSet, QStringLiteral("Contract_DocumentList_ID")).trimmed().isEmpty()) {
        table = QStringLiteral("Contract_DocumentList");
        key = QStringLiteral("Contract_DocumentList_ID");
        log = QStringLiteral("contract_document");
    } else {
        return;
    }
    const QString id = kzFieldText(DocumentDataSet, key);
    KzDataSet link;
    link.CreateDataSet({{key, KzFieldType::String, 36}});
    // The row is added without a log entry so that it counts as already stored. The Delete that
    // follows is then the only logged change, and the update sends one deletion for this key.
    link.AppendUnlogged({{key, id}});
    link.Delete();
    DM_DataAccessForm->UpdateData(table, key, {&link}, log);
    // The row leaves the list once the deletion is stored.
    if (DocumentDataSet.Locate(key, id))
        DocumentDataSet.DeleteUnlogged();
}

// ----------------------------------------------- documents a review locks

void TPartyManagerDMForm::deleteReviewableDocument(KzDataSet &list, const QString &table, const QString &reviewField,
                                                   const QString &questionKey, const QString &script,
                                                   const QString &log)
{
    // A document the list shows reviewed is kept without a word.
    if (!kzHasRows(list) || list.FieldByName(reviewField).AsBoolean())
        return;
    if (QueryMessage(kzUiText(questionKey)) != KzClientMessages::Yes)
        return;
    // The key name follows from the table: "Contract" gives "Contract_ID", used as the list's
    // field and, with "&" in front, as the script's placeholder.
    const QString key = table + QStringLiteral("_ID");
    const QString id = kzFieldText(list, key);
    {
        // After the question: the stored flag, read under the document's
        // lock, decides; a review by another user meanwhile refuses.
        KzUnitOfWork work(*DM_DataAccessForm);
        // Checked in the same unit as the deletion, so no review can slip in between. A refusal
        // throws past the commit and past the removal below, and the document stays in the list.
        DM_ClientForm->StockServices().CheckOrderReviewState(reviewField, table, key, id);
        DM_DataAccessForm->ExecSQL(script, {}, {}, QStringLiteral("&") + key, {kzQuotedLiteral(id)}, log);
        work.commit();
    }
    // The row is found again by its key instead of relying on the position from before the
    // question.
    if (list.Locate(key, id))
        list.DeleteUnlogged();
}
