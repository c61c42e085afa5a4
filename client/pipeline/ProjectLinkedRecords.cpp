// What changes a project's kind, and the details that live in tables shared
// with other modules: forecasts with their link rows, activities with theirs,
// documents as link rows to the document store, and expenses.
#include "client/pipeline/ProjectManagerDM.h"

#include <QRegularExpression>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSetSnapshot.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzTextLengths.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzDocumentServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/kit/KzLinkedDocuments.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kProject_ID = QStringLiteral("Project_ID");
const QString kProjectLinkedRecordsCust_ID = QStringLiteral("Cust_ID");
const QString kSalesForecast_ID = QStringLiteral("SalesForecast_ID");
const QString kProjectLinkedRecordsCust_Active_ID = QStringLiteral("Cust_Active_ID");
const QString kProjectLinkedRecordsDocumentListID = QStringLiteral("Project_Document_List_ID");
const QString kExpense_ID = QStringLiteral("Expense_ID");

// Gives the currency that a new forecast starts with, which is the first non-empty line of the
// system options' MoneyTypeList. The pattern takes a run of line ends as one separator and empty
// parts are skipped, so a list of "\r\nUSD\r\nEUR" yields "USD". Without a client module, options
// or a filled list the result is an empty string.
QString firstMoneyType()
{
    const TSystemOptions *options = DM_ClientForm ? DM_ClientForm->SystemOptions() : nullptr;
    if (!options)
        return QString();
    const QStringList lines =
        options->MoneyTypeList.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.first();
}

} // namespace

// ---------------------------------------------------------------- conversions

void TProjectManagerDMForm::ConvertChance()
{
    // The three conversions differ only in the target kind; the editing, saving and clean-up are
    // shared in convertTo.
    convertTo(mtChance);
}

void TProjectManagerDMForm::ConvertProject()
{
    convertTo(mtProject);
}

void TProjectManagerDMForm::ConvertAfterSale()
{
    convertTo(mtSaleAfter);
}

void TProjectManagerDMForm::convertTo(TManagerType target)
{
    // An empty or closed list has no record to convert: nothing happens
    // (setting the type first would append a new row of the target kind).
    if (!kzHasRows(ProjectDataSet))
        return;
    // The row is put into edit state before the type is written, and the dialog then works on this
    // same unposted edit. That is why an abandoned dialog can still give the old type back.
    ProjectDataSet.Edit();
    ProjectDataSet.FieldByName(QStringLiteral("Project_Type")).setValue(int(target));
    // The editor shows the target kind's texts; OK checks, posts and saves
    // (the row then leaves this list by its filter), Cancel drops every
    // unsaved change of the list, the new type with it.
    KzProjectDialogsFace::get().ShowProjectEdit(ProjectDataSet, target, editLookupHandler());
    // A row still being edited at this point was not posted by the dialog, so the edit is
    // cancelled and the target kind goes with it.
    if (kzEditing(ProjectDataSet))
        ProjectDataSet.Cancel();
    // Whatever is still in the change log once the dialog is done is uploaded here, with an empty
    // log name. With nothing left in the log there is no call to the server.
    if (ProjectDataSet.ChangeCount() > 0)
        DM_DataAccessForm->UpdateData(QStringLiteral("Project"), kProject_ID, {&ProjectDataSet}, QString());
    // The state is cleared on every path past the dialog, so that a later post is not taken for
    // part of this conversion.
    FProjectState = psProjectNull;
    // Merging comes after the upload: it makes the current rows the new baseline, and doing it
    // earlier would empty the log that the upload reads.
    ProjectDataSet.MergeChangeLog();
}

// ---------------------------------------------------------------- forecasts

void TProjectManagerDMForm::connectSalesForecastEvents()
{
    // This runs before the new row exists, so the row about to be appended is not among the
    // changes that are dropped.
    SalesForecastDataSet.BeforeInsert = [this](KzDataSet &ds) { dropUnsavedChanges(ds); };
    // Prepares a forecast and its link to the current project as a pair. One generated id goes
    // into both rows, which is what lets the delete find the link again. Customer, project and
    // user are copied at this moment, so the project list must stand on the right row when the
    // append happens.
    SalesForecastDataSet.AfterInsert = [this](KzDataSet &ds) {
        FSalesForecastState = psInsertSalesForecast;
        const QString id = NewGUIDText();
        ds.FieldByName(kSalesForecast_ID).setValue(id);
        kzSetIfPresent(ds, kProject_ID, kzFieldValue(ProjectDataSet, kProject_ID));
        kzSetIfPresent(ds, kProjectLinkedRecordsCust_ID, kzFieldValue(ProjectDataSet, kProjectLinkedRecordsCust_ID));
        kzSetIfPresent(ds, QStringLiteral("Cust_Name"), kzFieldValue(ProjectDataSet, QStringLiteral("Cust_Name")));
        kzSetIfPresent(ds, QStringLiteral("SalesForecast_Completed"), false);
        kzSetIfPresent(ds, QStringLiteral("CurrencyFormat"), firstMoneyType());
        kzSetIfPresent(ds, QStringLiteral("SalesForecast_User"), DM_ClientForm->User_Name());
        // The link row is appended but not posted in this handler. It stays pending beside the
        // forecast until SalesForecastDataSetAfterPost passes both datasets to one update, or
        // until a cancel takes it away.
        Project_SalesDataSet.Append();
        Project_SalesDataSet.FieldByName(QStringLiteral("Project_Sales_ID")).setValue(NewGUIDText());
        Project_SalesDataSet.FieldByName(kProject_ID).setValue(kzFieldValue(ProjectDataSet, kProject_ID));
        Project_SalesDataSet.FieldByName(kSalesForecast_ID).setValue(id);
    };
    // A cancelled new forecast takes its pending link row with it.
    SalesForecastDataSet.AfterCancel = [this](KzDataSet &) {
        if (Project_SalesDataSet.Active())
            Project_SalesDataSet.CancelUpdates();
    };
    // The length check sits before the post because the upload hangs on AfterPost; a text rejected
    // here has not yet been sent.
    SalesForecastDataSet.BeforePost = [](KzDataSet &ds) { kzCheckTextLengths(ds); };
    SalesForecastDataSet.AfterEdit = [this](KzDataSet &) { FSalesForecastState = psEditSalesForecast; };
    // A delete only notes the state. The save waits for the handler call in DeleteSalesForecast,
    // by which time the link row has been removed as well.
    SalesForecastDataSet.AfterDelete = [this](KzDataSet &) { FSalesForecastState = psDeleteSalesForecast; };
    SalesForecastDataSet.AfterPost = [this](KzDataSet &ds) { SalesForecastDataSetAfterPost(ds); };
    Project_SalesDataSet.BeforeInsert = [this](KzDataSet &ds) { dropUnsavedChanges(ds); };
}

// Saves forecasts after an insert, an edit or a delete, told apart by FSalesForecastState. Each
// branch first uploads the forecast and its link row in one call and then tells the customer
// module, so an upload that throws leaves the customer module untouched. Any other state saves
// nothing.
void TProjectManagerDMForm::SalesForecastDataSetAfterPost(KzDataSet &DataSet)
{
    const auto save = [this] {
        DM_DataAccessForm->UpdateData(QStringLiteral("SalesForecast,Project_Sales"),
                                      QStringLiteral("SalesForecast_ID,Project_Sales_ID"),
                                      {&SalesForecastDataSet, &Project_SalesDataSet}, logName("salesforecast"));
    };
    if (FSalesForecastState == psInsertSalesForecast || FSalesForecastState == psEditSalesForecast) {
        // The state alone is not enough to name the change. If a new row is edited again while the
        // dataset still counts it as inserted, the state says edit but UpdateStatus says Inserted,
        // and the customer module must be told of an insert, since it has not heard of the row
        // before.
        const TUpdateStatus kind =
            FSalesForecastState == psInsertSalesForecast || DataSet.UpdateStatus() == KzUpdateStatus::Inserted
            ? usInserted
            : usModified;
        const QString id = kzFieldText(DataSet, kSalesForecast_ID);
        save();
        KzCustomersFace::get().SyncSalesForecast(id, DataSet, kind);
    } else if (FSalesForecastState == psDeleteSalesForecast && !DeleteSalesForecast_ID.isEmpty()) {
        save();
        // The id is copied and the member emptied before the customer module is called. The branch
        // requires a filled id, so coming here again in the delete state does nothing.
        const QString id = DeleteSalesForecast_ID;
        DeleteSalesForecast_ID.clear();
        KzCustomersFace::get().SyncSalesForecast(id, DataSet, usDeleted);
    }
    FSalesForecastState = psSalesForecastNull;
}

void TProjectManagerDMForm::NewSalesForecast()
{
    if (!SalesForecastDataSet.Active())
        return;
    // Append fires AfterInsert, so the row already has its id, defaults and link row when the
    // dialog opens on it.
    SalesForecastDataSet.Append();
    KzProjectDialogsFace::get().ShowSalesForecastEdit(SalesForecastDataSet, editLookupHandler());
}

void TProjectManagerDMForm::EditSalesForecast()
{
    if (!kzHasRows(SalesForecastDataSet))
        return;
    SalesForecastDataSet.Edit();
    KzProjectDialogsFace::get().ShowSalesForecastEdit(SalesForecastDataSet, editLookupHandler());
}

// Removes the current forecast with its link row. Both the search for the link and the save
// handler read DeleteSalesForecast_ID, so deleteRow has to fill it from the SalesForecast_ID field
// before it runs the deleting step.
void TProjectManagerDMForm::DeleteSalesForecast()
{
    deleteRow(
        {&SalesForecastDataSet, &Project_SalesDataSet}, "ProjectManagerForm_DeleteSalesForecastQuery",
        DeleteSalesForecast_ID, "SalesForecast_ID",
        [this] {
            SalesForecastDataSet.Delete();
            // The link goes before the handler is called, so that both deletions travel in the
            // same upload. A missing link row is no error.
            if (Project_SalesDataSet.Active() && Project_SalesDataSet.Locate(kSalesForecast_ID, DeleteSalesForecast_ID))
                Project_SalesDataSet.Delete();
            // Deleting raises no post, so the handler is called by hand. AfterDelete has by then
            // set the delete state that it looks for.
            SalesForecastDataSet.AfterPost(SalesForecastDataSet);
        },
        [this] { FSalesForecastState = psSalesForecastNull; });
}

// ---------------------------------------------------------------- activities

void TProjectManagerDMForm::connectActiveEvents()
{
    Project_ActiveDataSet.BeforeInsert = [this](KzDataSet &ds) { dropUnsavedChanges(ds); };
    Project_Active_ListDataSet.BeforeInsert = [this](KzDataSet &ds) { dropUnsavedChanges(ds); };
    // Starts an activity for the current project's customer and the signed-in user, not done and
    // not on the scheduler. The link row is not made here, unlike a forecast's; the AfterPost
    // handler adds it once the activity has been accepted.
    Project_ActiveDataSet.AfterInsert = [this](KzDataSet &ds) {
        FProject_ActiveState = psInsertProject_Active;
        // One reading of the clock serves both ends, so they cannot drift apart: a start at 09:00
        // gives an end at 09:30, 1800 seconds later.
        const QDateTime now = DM_ClientForm->GetDateTime();
        ds.FieldByName(kProjectLinkedRecordsCust_Active_ID).setValue(NewGUIDText());
        kzSetIfPresent(ds, QStringLiteral("Cust_Active_Edit"), true);
        kzSetIfPresent(ds, kProjectLinkedRecordsCust_ID, kzFieldValue(ProjectDataSet, kProjectLinkedRecordsCust_ID));
        kzSetIfPresent(ds, QStringLiteral("Cust_Name"), kzFieldValue(ProjectDataSet, QStringLiteral("Cust_Name")));
        kzSetIfPresent(ds, QStringLiteral("User_ID"), DM_ClientForm->User_ID());
        kzSetIfPresent(ds, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
        kzSetIfPresent(ds, kProject_ID, kzFieldValue(ProjectDataSet, kProject_ID));
        kzSetIfPresent(ds, QStringLiteral("Cust_Active_Start"), now);
        kzSetIfPresent(ds, QStringLiteral("Cust_Active_End"), now.addSecs(1800));
        kzSetIfPresent(ds, QStringLiteral("Cust_Active_Done"), false);
        kzSetIfPresent(ds, QStringLiteral("IsScheduler"), false);
    };
    Project_ActiveDataSet.BeforeEdit = [this](KzDataSet &ds) {
        EditProject_Active_ID = kzFieldText(ds, kProjectLinkedRecordsCust_Active_ID);
    };
    Project_ActiveDataSet.AfterEdit = [this](KzDataSet &ds) {
        FProject_ActiveState = psEditProject_Active;
        // An edit stamps the row with the current date while it is still in edit state, so the
        // stamp is part of the same post and upload.
        kzSetIfPresent(ds, QStringLiteral("Cust_LastTime"), DM_ClientForm->GetDate());
    };
    Project_ActiveDataSet.AfterDelete = [this](KzDataSet &) { FProject_ActiveState = psDeleteProject_Active; };
    // An activity without a name is refused by an exception. This stops the post, so AfterPost
    // does not run and neither a link row nor an upload follows.
    Project_ActiveDataSet.BeforePost = [](KzDataSet &ds) {
        if (kzFieldText(ds, QStringLiteral("Cust_Active_Name")).isEmpty())
            throw KzError(kzUiText(QStringLiteral("Cust_ActiveEdit_EmptyTitle")));
        kzCheckTextLengths(ds);
    };
    Project_ActiveDataSet.AfterPost = [this](KzDataSet &ds) { Project_ActiveDataSetAfterPost(ds); };
}

// Ties an activity to the current project by a row of its own and posts it at once, so that the
// upload which follows finds it complete. The append passes through the list's BeforeInsert, which
// drops unsaved link changes first; call this before making other changes to the links.
void TProjectManagerDMForm::appendActiveLink(const QString &Cust_Active_ID)
{
    Project_Active_ListDataSet.Append();
    Project_Active_ListDataSet.FieldByName(QStringLiteral("Cust_Active_List_ID")).setValue(NewGUIDText());
    Project_Active_ListDataSet.FieldByName(kProjectLinkedRecordsCust_Active_ID).setValue(Cust_Active_ID);
    Project_Active_ListDataSet.FieldByName(kProjectLinkedRecordsCust_ID)
        .setValue(kzFieldValue(ProjectDataSet, kProjectLinkedRecordsCust_ID));
    // Active_Sign takes the project's id, while the activity's own id is in Cust_Active_ID above.
    Project_Active_ListDataSet.FieldByName(QStringLiteral("Active_Sign"))
        .setValue(kzFieldValue(ProjectDataSet, kProject_ID));
    Project_Active_ListDataSet.FieldByName(QStringLiteral("Active_Type")).setValue(1);
    Project_Active_ListDataSet.Post();
}

// Saves an activity and its link rows in one upload and then informs the customer module, choosing
// the branch by FProject_ActiveState. The customer's last contact time is brought up to date after
// an insert or an edit, but not after a delete.
void TProjectManagerDMForm::Project_ActiveDataSetAfterPost(KzDataSet &DataSet)
{
    // While FSyncActive is set, a post ends here without an upload, a call to the customer module
    // or a change of state. This keeps changes made during a synchronisation from being sent round
    // again.
    if (FSyncActive)
        return;
    const auto save = [this] {
        DM_DataAccessForm->UpdateData(QStringLiteral("Cust_Active,Cust_Active_List"),
                                      QStringLiteral("Cust_Active_ID,Cust_Active_List_ID"),
                                      {&Project_ActiveDataSet, &Project_Active_ListDataSet}, logName("cust_active"));
    };
    const QString custID = kzFieldText(DataSet, kProjectLinkedRecordsCust_ID);
    if (FProject_ActiveState == psInsertProject_Active) {
        const QString id = kzFieldText(DataSet, kProjectLinkedRecordsCust_Active_ID);
        appendActiveLink(id);
        save();
        KzCustomersFace::get().SyncActive(id, DataSet, usInserted);
        KzCustomersFace::get().UpdateCust_LastTime(custID);
    } else if (FProject_ActiveState == psEditProject_Active) {
        EditProject_Active_ID = kzFieldText(DataSet, kProjectLinkedRecordsCust_Active_ID);
        // An activity can be in the list without a link row to match. One is added only if none
        // carries its id, so repeated edits do not pile up links.
        if (!Project_Active_ListDataSet.ContainsKey(kProjectLinkedRecordsCust_Active_ID, EditProject_Active_ID))
            appendActiveLink(EditProject_Active_ID);
        save();
        KzCustomersFace::get().UpdateCust_LastTime(custID);
        KzCustomersFace::get().SyncActive(EditProject_Active_ID, DataSet, usModified);
    } else if (FProject_ActiveState == psDeleteProject_Active && !DeleteProject_Active_ID.isEmpty()) {
        // Every link of the activity in this project goes with it, in the
        // same unit as the activity's own row.
        while (Project_Active_ListDataSet.Locate(kProjectLinkedRecordsCust_Active_ID, DeleteProject_Active_ID))
            Project_Active_ListDataSet.Delete();
        save();
        // As with forecasts, the id is taken over and cleared first, and the local copy names the
        // deleted row to the customer module.
        const QString id = DeleteProject_Active_ID;
        DeleteProject_Active_ID.clear();
        KzCustomersFace::get().SyncActive(id, DataSet, usDeleted);
    }
    FProject_ActiveState = psProject_ActiveNull;
}

void TProjectManagerDMForm::New_Project_Active()
{
    if (!Project_ActiveDataSet.Active())
        return;
    Project_ActiveDataSet.Append();
    KzCustomersFace::get().ShowActivityEditor(Project_ActiveDataSet,
                                              kzFieldText(ProjectDataSet, kProjectLinkedRecordsCust_ID), 0);
}

void TProjectManagerDMForm::Edit_Project_Active()
{
    if (!kzHasRows(Project_ActiveDataSet))
        return;
    // The row is handed over without a call to Edit, unlike forecasts and expenses, so opening the
    // editor does not by itself put the row into edit state here.
    KzCustomersFace::get().ShowActivityEditor(Project_ActiveDataSet,
                                              kzFieldText(ProjectDataSet, kProjectLinkedRecordsCust_ID), 0);
}

// Deletes the current activity. Only its own row is removed in the step below, because the
// AfterPost handler removes the link rows itself before it saves.
void TProjectManagerDMForm::Delete_Project_Active()
{
    deleteRow(
        {&Project_ActiveDataSet, &Project_Active_ListDataSet}, "ProjectManagerForm_DeleteProject_ActiveQuery",
        DeleteProject_Active_ID, "Cust_Active_ID",
        [this] {
            Project_ActiveDataSet.Delete();
            Project_ActiveDataSet.AfterPost(Project_ActiveDataSet);
        },
        [this] { FProject_ActiveState = psProject_ActiveNull; });
}

// Marks the current activity as done without opening an editor. The post runs the same events as
// an editor's would, so the name is checked, the row is saved and the customer module is told. The
// timer is restarted last, after the save.
void TProjectManagerDMForm::Project_Active_Done()
{
    if (!kzHasRows(Project_ActiveDataSet))
        return;
    Project_ActiveDataSet.Edit();
    Project_ActiveDataSet.FieldByName(QStringLiteral("Cust_Active_Done")).setValue(true);
    Project_ActiveDataSet.Post();
    restartTimer1();
}

// ---------------------------------------------------------------- documents

void TProjectManagerDMForm::connectDocumentEvents()
{
    // Only the insert is hooked. Documents have no AfterPost handler here, so NewDocument and
    // DeleteDocument call the upload themselves.
    ProjectDocumentDataSet.BeforeInsert = [this](KzDataSet &ds) { dropUnsavedChanges(ds); };
}

// Attaches a stored file to the current project by a link row. Nothing is added unless a project
// row exists, the document list is open, a file was chosen and the store still returns it.
void TProjectManagerDMForm::NewDocument()
{
    if (!kzHasRows(ProjectDataSet) || !ProjectDocumentDataSet.Active())
        return;
    const QString fileID = KzDocumentFace::get().SearchDocumentFile();
    if (fileID.isEmpty())
        return;
    KzDataSet file;
    kzLoadDocumentFile(file, fileID);
    // A file that left the store meanwhile is not attached.
    if (file.IsEmpty())
        return;
    // The list is recorded before the append. If the append, the post or the upload throws, the
    // guard puts the list back, so it does not show a link that was not saved.
    KzDataSetSnapshot documents(ProjectDocumentDataSet);
    const QString id = NewGUIDText();
    {
        const KzRestoreOnFailure onFailure([&] { documents.restore(); });
        ProjectDocumentDataSet.Append();
        ProjectDocumentDataSet.FieldByName(kProjectLinkedRecordsDocumentListID).setValue(id);
        kzSetIfPresent(ProjectDocumentDataSet, kProjectLinkedRecordsCust_ID,
                       kzFieldValue(ProjectDataSet, kProjectLinkedRecordsCust_ID));
        ProjectDocumentDataSet.FieldByName(kProject_ID).setValue(kzFieldValue(ProjectDataSet, kProject_ID));
        kzLinkDocumentFile(ProjectDocumentDataSet, file);
        ProjectDocumentDataSet.Post();
        DM_DataAccessForm->UpdateData(QStringLiteral("Project_Document_List"), kProjectLinkedRecordsDocumentListID,
                                      {&ProjectDocumentDataSet}, logName("document"));
    }
    // This stands outside the guarded block on purpose: the link is already stored by now, so a
    // failure here must not take it out of the list again.
    KzCustomersFace::get().SyncDocument(kProjectLinkedRecordsDocumentListID, id, ProjectDocumentDataSet, usInserted);
}

void TProjectManagerDMForm::ViewDocument()
{
    kzViewLinkedDocument(ProjectDocumentDataSet);
}

void TProjectManagerDMForm::DeleteDocument()
{
    // Only the link row goes; the stored file stays in the store.
    QString key;
    // The key is a local that deleteRow receives and the step below reads through a reference, so
    // the step has to run before this method returns.
    deleteRow(
        {&ProjectDocumentDataSet}, "ProjectManagerForm_DeleteDocumentQuestion", key, "Project_Document_List_ID",
        [this, &key] {
            ProjectDocumentDataSet.Delete();
            DM_DataAccessForm->UpdateData(QStringLiteral("Project_Document_List"), kProjectLinkedRecordsDocumentListID,
                                          {&ProjectDocumentDataSet}, logName("document"));
            KzCustomersFace::get().SyncDocument(kProjectLinkedRecordsDocumentListID, key, ProjectDocumentDataSet,
                                                usDeleted);
        },
        [] {});
}

// ---------------------------------------------------------------- expenses

void TProjectManagerDMForm::NewExpense()
{
    // A new expense takes its customer and project from the current project row, so a row is
    // required as well as an open expense list.
    if (!kzHasRows(ProjectDataSet) || !ExpenseDataSet.Active())
        return;
    // The defaults are written here and not in an AfterInsert handler: today's date, the signed-in
    // user, an amount of 0 and not reviewed. The row goes to the editor unposted.
    ExpenseDataSet.Append();
    ExpenseDataSet.FieldByName(kExpense_ID).setValue(NewGUIDText());
    kzSetIfPresent(ExpenseDataSet, QStringLiteral("Expense_Date"), DM_ClientForm->GetDate());
    kzSetIfPresent(ExpenseDataSet, QStringLiteral("User_ID"), DM_ClientForm->User_ID());
    kzSetIfPresent(ExpenseDataSet, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    kzSetIfPresent(ExpenseDataSet, QStringLiteral("Expense_Reviewed"), false);
    kzSetIfPresent(ExpenseDataSet, QStringLiteral("Expense_Money"), 0);
    kzSetIfPresent(ExpenseDataSet, kProjectLinkedRecordsCust_ID,
                   kzFieldValue(ProjectDataSet, kProjectLinkedRecordsCust_ID));
    kzSetIfPresent(ExpenseDataSet, QStringLiteral("Cust_Name"),
                   kzFieldValue(ProjectDataSet, QStringLiteral("Cust_Name")));
    kzSetIfPresent(ExpenseDataSet, kProject_ID, kzFieldValue(ProjectDataSet, kProject_ID));
    KzSalesFace::get().ShowExpenseEditor(ExpenseDataSet, etCustomer, logName("expense"));
}

void TProjectManagerDMForm::EditExpense()
{
    if (!kzHasRows(ExpenseDataSet))
        return;
    ExpenseDataSet.Edit();
    KzSalesFace::get().ShowExpenseEditor(ExpenseDataSet, etCustomer, logName("expense"));
}

// Asks the server for one expense and reads its review flag. TempDataSet is a shared scratch
// dataset, so its former content is lost. An expense that is no longer found counts as not
// reviewed.
bool TProjectManagerDMForm::storedExpenseReviewed(const QString &Expense_ID)
{
    TempDataSet.Close();
    TempDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ProjectManagerDM_GetProject_Expense"),
                                                   {QStringLiteral("Expense.Expense_ID")}, {Expense_ID}));
    return !TempDataSet.IsEmpty() && TempDataSet.FieldByName(QStringLiteral("Expense_Reviewed")).AsBoolean();
}

void TProjectManagerDMForm::DeleteExpense()
{
    if (!kzHasRows(ExpenseDataSet))
        return;
    // The review is read from the stored row: another user may have reviewed
    // the expense since the list was loaded. A reviewed one is kept silently.
    const QString id = kzFieldText(ExpenseDataSet, kExpense_ID);
    // This check comes before deleteRow and its question, so that the user is not asked to confirm
    // a deletion that will not take place.
    if (storedExpenseReviewed(id))
        return;
    QString key;
    deleteRow(
        {&ExpenseDataSet}, "ProjectManagerForm_DeleteQuestion", key, "Expense_ID",
        [this, &key] {
            ExpenseDataSet.Delete();
            // The upload is called directly after the delete, and the customer module is told only
            // once it has succeeded.
            DM_DataAccessForm->UpdateData(QStringLiteral("Expense"), kExpense_ID, {&ExpenseDataSet},
                                          logName("expense"));
            KzCustomersFace::get().SyncExpense(kExpense_ID, key, ExpenseDataSet, usDeleted);
        },
        [] {});
}
