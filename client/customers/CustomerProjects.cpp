// Opportunities, projects and after-sale cases (one table, told apart by the
// window's tab) and sales forecasts of the current customer: defaults, row
// checks, saving each posted change at once, and the commands; the dialogs
// are the pipeline module's.
#include <QRegularExpression>

#include <exception>
#include <utility>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerDetailRows.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/faces/KzPipelineServices.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

using KzDetailRows::Snapshot;

namespace {

const QString kProject_ID = QStringLiteral("Project_ID");
const QString kSalesForecast_ID = QStringLiteral("SalesForecast_ID");

// Each tab other than the first two falls through to mtSaleAfter, so a caller that must not guess
// tests the tab itself, as ProjectDataSetAfterInsert does.
TManagerType managerTypeOf(TCustomerTabSheetType tab)
{
    return tab == ctsChange ? mtChance : tab == ctsProject ? mtProject : mtSaleAfter;
}

// begin must be neither null nor without a value; CheckProject returns earlier in those cases.
// Equal dates pass: with a begin of 10 May, an end on 10 May is accepted and one on 9 May is
// refused.
bool beforeBegin(const KzField *date, const KzField *begin)
{
    return date && !date->IsNull() && date->AsDateTime() < begin->AsDateTime();
}

} // namespace

// ---------------------------------------------------------------- projects

QString TCustomerManagerDMForm::projectLogName() const
{
    switch (GetTabSheetType()) {
    case ctsChange: return QStringLiteral("customers_chance");
    case ctsProject: return QStringLiteral("customers_project");
    default: return QStringLiteral("customers_saleafter");
    }
}

void TCustomerManagerDMForm::ProjectDataSetAfterInsert(KzDataSet &DataSet)
{
    // FProjectState remembers what the next call of ProjectDataSetAfterPost has to save. The
    // insert, edit and delete events set it, and that method resets it.
    FProjectState = csInsertProject;
    // The key is set through FieldByName because saving, synchronising and restoring all go by it;
    // the other defaults are filled only where the list has the column.
    DataSet.FieldByName(kProject_ID).setValue(NewGUIDText());
    if (kzHasRows(CustomerDataSet)) {
        kzSetIfPresent(DataSet, QStringLiteral("Cust_ID"), kzFieldText(CustomerDataSet, QStringLiteral("Cust_ID")));
        kzSetIfPresent(DataSet, QStringLiteral("Cust_Name"), kzFieldText(CustomerDataSet, QStringLiteral("Cust_Name")));
    }
    kzSetIfPresent(DataSet, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
    const TCustomerTabSheetType tab = GetTabSheetType();
    // On any other tab the type stays unset, since managerTypeOf would label the row an after-sale
    // case.
    if (tab == ctsChange || tab == ctsProject || tab == ctsAfterSale)
        kzSetIfPresent(DataSet, QStringLiteral("Project_Type"), int(managerTypeOf(tab)));
    kzSetIfPresent(DataSet, QStringLiteral("Project_BeginDate"), DM_ClientForm->GetDate());
}

void TCustomerManagerDMForm::ProjectDataSetAfterEdit(KzDataSet &)
{
    FProjectState = csEditProject;
}

void TCustomerManagerDMForm::ProjectDataSetAfterDelete(KzDataSet &)
{
    FProjectState = csDeleteProject;
}

void TCustomerManagerDMForm::CheckProject(KzDataSet &DataSet)
{
    // An empty dataset is skipped only in browse state: while a first row is being entered the
    // checks must still run.
    if (!DataSet.Active() || (DataSet.IsEmpty() && DataSet.State() == KzDataSetState::Browse))
        return;
    if (kzFieldText(DataSet, QStringLiteral("Project_Name")).isEmpty())
        throw KzError(kzUiText(QStringLiteral("ProjectEdit_EmptyProject_Name")));
    if (kzFieldText(DataSet, QStringLiteral("Cust_ID")).isEmpty())
        throw KzError(kzUiText(QStringLiteral("ProjectEdit_CustomerIsEmpty")));
    const KzField *begin = DataSet.FindField(QStringLiteral("Project_BeginDate"));
    // Without a begin date there is nothing to compare the end dates with, and beforeBegin relies
    // on having one.
    if (!begin || begin->IsNull())
        return;
    if (beforeBegin(DataSet.FindField(QStringLiteral("Project_EndDate")), begin))
        throw KzError(kzUiText(QStringLiteral("ProjectEdit_EndDateError")));
    if (beforeBegin(DataSet.FindField(QStringLiteral("Project_FactEndDate")), begin))
        throw KzError(kzUiText(QStringLiteral("ProjectEdit_FactEndDateError")));
}

void TCustomerManagerDMForm::ProjectDataSetBeforePost(KzDataSet &DataSet)
{
    // Rows posted while FSyncActive is set skip this check and also the save in
    // ProjectDataSetAfterPost, so such posts change the list only.
    if (!FSyncActive)
        CheckProject(DataSet);
}

// Saves what FProjectState announces, then passes the change on to the other lists. DeleteProject
// calls it directly after removing the row.
void TCustomerManagerDMForm::ProjectDataSetAfterPost(KzDataSet &DataSet)
{
    if (FSyncActive)
        return;
    SavingScope saving(*this);
    const QString logName = projectLogName();
    // A failure is held back until the state has been reset, then rethrown; otherwise the next
    // post would start from a stale state.
    std::exception_ptr failure;
    try {
        // For example, a first save fails and the user corrects the row: the state is now
        // csEditProject, but the row's status is still Inserted, so the other lists are told of an
        // insertion.
        if (FProjectState == csInsertProject || FProjectState == csEditProject) {
            // A new row whose first save failed is still new when posted again.
            const TUpdateStatus kind =
                FProjectState == csInsertProject || DataSet.UpdateStatus() == KzUpdateStatus::Inserted ? usInserted
                                                                                                       : usModified;
            const QString id = kzFieldText(DataSet, kProject_ID);
            DM_DataAccessForm->UpdateData(QStringLiteral("Project"), kProject_ID, {&DataSet}, logName);
            SyncProject(id, DataSet, kind);
        } else if (FProjectState == csDeleteProject && !FDeleteProject_ID.isEmpty()) {
            const QString id = FDeleteProject_ID;
            DM_DataAccessForm->ExecSQL(QStringLiteral("ProjectManagerDM_DeleteProject"), {}, {},
                                       QStringLiteral("&Project_ID"), {TDM_ClientForm::QuotedLiteral(id)}, logName);
            // Cleared only after the statement succeeded, and before SyncProject. A filled ID thus
            // tells DeleteProject's failure handler that nothing was deleted; if only the
            // synchronisation fails, the row is not brought back.
            FDeleteProject_ID.clear();
            SyncProject(id, DataSet, usDeleted);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    FProjectState = csProjectNull;
    if (failure)
        std::rethrow_exception(failure);
}

void TCustomerManagerDMForm::NewProject()
{
    if (!kzHasRows(CustomerDataSet) || !ProjectDataSet.Active())
        return;
    ProjectDataSet.Append();
    // The append has already filled the defaults through ProjectDataSetAfterInsert. The lookup
    // callback captures this module, which must therefore outlive the dialog's use of it.
    KzProjectDialogsFace::get().ShowProjectEdit(
        ProjectDataSet, managerTypeOf(GetTabSheetType()),
        [this](QObject *Sender, const QString &Key) { EditLookup(Sender, Key); });
}

void TCustomerManagerDMForm::EditProject()
{
    if (!kzHasRows(ProjectDataSet))
        return;
    KzProjectDialogsFace::get().ShowProjectEdit(
        ProjectDataSet, managerTypeOf(GetTabSheetType()),
        [this](QObject *Sender, const QString &Key) { EditLookup(Sender, Key); });
}

void TCustomerManagerDMForm::DeleteProject()
{
    if (!kzHasRows(ProjectDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("CustomerForm_DeletePrjoectQuery"))) != KzClientMessages::Yes)
        return;
    SavingScope saving(*this);
    // Cancelled before the key and the snapshot are taken, so neither holds unsaved values.
    if (kzEditing(ProjectDataSet))
        ProjectDataSet.Cancel();
    const QString id = kzFieldText(ProjectDataSet, kProject_ID);
    Snapshot projects(ProjectDataSet);
    FDeleteProject_ID = id;
    {
        const KzRestoreOnFailure onFailure([&] {
            // The batch runs in one transaction: when it fails nothing was
            // deleted, and the row comes back with nothing pending.
            if (!FDeleteProject_ID.isEmpty()) {
                FDeleteProject_ID.clear();
                projects.restore(kProject_ID, id);
            }
            // Needed for the case that Delete itself throws and ProjectDataSetAfterPost never gets
            // to reset the state.
            FProjectState = csProjectNull;
        });
        // The delete event sets csDeleteProject; together with the ID stored above, this leads the
        // following call into its deleting branch.
        ProjectDataSet.Delete();
        ProjectDataSetAfterPost(ProjectDataSet);
    }
    // The record was removed by a statement, not from the change log. Merging clears the logged
    // deletion, which a later UpdateData of this list would otherwise send again.
    ProjectDataSet.MergeChangeLog();
}

// ---------------------------------------------------------------- forecasts

void TCustomerManagerDMForm::SalesForecastDataSetAfterInsert(KzDataSet &DataSet)
{
    const TSystemOptions *options = DM_ClientForm->SystemOptions();
    const QString moneyTypes = options ? options->MoneyTypeList : QString();
    // The option holds one currency per line, ended by either style of line break: "USD\r\nEUR"
    // gives USD. Missing options or an empty list give an empty default.
    const QString firstMoneyType =
        moneyTypes.isEmpty() ? QString() : moneyTypes.split(QRegularExpression(QStringLiteral("\r?\n"))).first();
    FSalesForecastState = csInsertSalesForecast;
    DataSet.FieldByName(kSalesForecast_ID).setValue(NewGUIDText());
    if (kzHasRows(CustomerDataSet))
        kzSetIfPresent(DataSet, QStringLiteral("Cust_ID"), kzFieldText(CustomerDataSet, QStringLiteral("Cust_ID")));
    kzSetIfPresent(DataSet, QStringLiteral("SalesForecast_Completed"), false);
    kzSetIfPresent(DataSet, QStringLiteral("CurrencyFormat"), firstMoneyType);
    kzSetIfPresent(DataSet, QStringLiteral("SalesForecast_User"), DM_ClientForm->User_Name());
}

void TCustomerManagerDMForm::SalesForecastDataSetAfterEdit(KzDataSet &)
{
    FSalesForecastState = csEditSalesForecast;
}

void TCustomerManagerDMForm::SalesForecastDataSetAfterDelete(KzDataSet &)
{
    FSalesForecastState = csDeleteSalesForecast;
}

void TCustomerManagerDMForm::CheckSalesForecast(KzDataSet &DataSet)
{
    if (!DataSet.Active() || DataSet.IsEmpty())
        return;
    if (kzFieldText(DataSet, QStringLiteral("SalesForecast_Product")).isEmpty())
        throw KzError(kzUiText(QStringLiteral("SalesForecastEdit_EmptyProduct")));
}

// Follows the same course as for projects: the state picks the branch, is reset even after a
// failure, and the exception is then rethrown.
void TCustomerManagerDMForm::SalesForecastDataSetAfterPost(KzDataSet &DataSet)
{
    SavingScope saving(*this);
    const QString logName = QStringLiteral("customers_salesforecast");
    std::exception_ptr failure;
    try {
        if (FSalesForecastState == csInsertSalesForecast || FSalesForecastState == csEditSalesForecast) {
            const TUpdateStatus kind =
                FSalesForecastState == csInsertSalesForecast || DataSet.UpdateStatus() == KzUpdateStatus::Inserted
                ? usInserted
                : usModified;
            const QString id = kzFieldText(DataSet, kSalesForecast_ID);
            DM_DataAccessForm->UpdateData(QStringLiteral("SalesForecast"), kSalesForecast_ID, {&DataSet}, logName);
            SyncSalesForecast(id, DataSet, kind);
        } else if (FSalesForecastState == csDeleteSalesForecast && !FDeleteSalesForecast_ID.isEmpty()) {
            const QString id = FDeleteSalesForecast_ID;
            // Unlike a project, a forecast is deleted through the dataset's change log, so the
            // logged deletion must still be there when this runs.
            DM_DataAccessForm->UpdateData(QStringLiteral("SalesForecast"), kSalesForecast_ID, {&DataSet}, logName);
            FDeleteSalesForecast_ID.clear();
            SyncSalesForecast(id, DataSet, usDeleted);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    FSalesForecastState = csSalesForecastNull;
    if (failure)
        std::rethrow_exception(failure);
}

void TCustomerManagerDMForm::NewSalesForecast()
{
    if (!kzHasRows(CustomerDataSet) || !SalesForecastDataSet.Active())
        return;
    SalesForecastDataSet.Append();
    KzProjectDialogsFace::get().ShowSalesForecastEdit(
        SalesForecastDataSet, [this](QObject *Sender, const QString &Key) { EditLookup(Sender, Key); });
}

void TCustomerManagerDMForm::EditSalesForecast()
{
    if (!kzHasRows(SalesForecastDataSet))
        return;
    // The row is put into edit state before the dialog opens, which EditProject leaves to its
    // dialog.
    kzEditRow(SalesForecastDataSet);
    KzProjectDialogsFace::get().ShowSalesForecastEdit(
        SalesForecastDataSet, [this](QObject *Sender, const QString &Key) { EditLookup(Sender, Key); });
}

void TCustomerManagerDMForm::DeleteSalesForecast()
{
    if (!kzHasRows(SalesForecastDataSet))
        return;
    if (QueryMessage(kzUiText(QStringLiteral("CustomerForm_DeleteSalesForecastQuery"))) != KzClientMessages::Yes)
        return;
    SavingScope saving(*this);
    if (kzEditing(SalesForecastDataSet))
        SalesForecastDataSet.Cancel();
    const QString id = kzFieldText(SalesForecastDataSet, kSalesForecast_ID);
    Snapshot forecasts(SalesForecastDataSet);
    FDeleteSalesForecast_ID = id;
    {
        const KzRestoreOnFailure onFailure([&] {
            FDeleteSalesForecast_ID.clear();
            FSalesForecastState = csSalesForecastNull;
            // The pending changes decide here, not the ID: if any are left, the deletion counts as
            // unsaved and the row is restored from the snapshot; with none left the list stays as
            // it is.
            if (SalesForecastDataSet.ChangeCount() > 0)
                forecasts.restore(kSalesForecast_ID, id);
        });
        SalesForecastDataSet.Delete();
        SalesForecastDataSetAfterPost(SalesForecastDataSet);
    }
    // Reached only when the save succeeded, so no deletion stays pending in the list.
    SalesForecastDataSet.MergeChangeLog();
}
