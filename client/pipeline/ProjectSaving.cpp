// The project row and its contact, member, task and competitor rows: the
// defaults of a new row, the checks before a post, the save of each posted
// change at once, and the actions that open the dialogs or delete a row.
#include "client/pipeline/ProjectManagerDM.h"

#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSetSnapshot.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzTextLengths.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kProjectSavingProject_ID = QStringLiteral("Project_ID");

// The current customer of the open customer window, when there is one.
KzDataSet *customerList()
{
    if (!DM_ClientForm)
        return nullptr;
    auto *customers = dynamic_cast<ICustomerManagerDM *>(
        DM_ClientForm->GetDataModule(QString::fromLatin1(ICustomerManagerDM::RegistryName)));
    return customers ? &customers->customerDataSet() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- shared steps

void TProjectManagerDMForm::dropUnsavedChanges(KzDataSet &DataSet)
{
    if (DataSet.ChangeCount() > 0)
        DataSet.CancelUpdates();
}

bool TProjectManagerDMForm::hasDuplicate(const char *query, const QString &nameField, const QString &keyField,
                                         KzDataSet &DataSet)
{
    TempDataSet.Close();
    TempDataSet.setData(DM_DataAccessForm->GetData(
        QString::fromLatin1(query), {kProjectSavingProject_ID, nameField, keyField + QStringLiteral("<>")},
        {kzFieldText(DataSet, kProjectSavingProject_ID), kzFieldText(DataSet, nameField),
         kzFieldText(DataSet, keyField)}));
    return !TempDataSet.IsEmpty();
}

template <class State>
void TProjectManagerDMForm::saveRow(KzDataSet &DataSet, State &state, QString &deleteKey, const char *table,
                                    const char *key, const char *logWord)
{
    // The states of every kind share their ordinals: 0 delete, 1 insert,
    // 2 edit, 3 nothing pending.
    if (int(state) == 1 || int(state) == 2) {
        DM_DataAccessForm->UpdateData(QString::fromLatin1(table), QString::fromLatin1(key), {&DataSet},
                                      logName(logWord));
    } else if (int(state) == 0 && !deleteKey.isEmpty()) {
        DM_DataAccessForm->UpdateData(QString::fromLatin1(table), QString::fromLatin1(key), {&DataSet},
                                      logName(logWord));
        deleteKey.clear();
    }
    state = State(3);
}

void TProjectManagerDMForm::deleteRow(const QList<KzDataSet *> &DataSets, const char *questionKey, QString &deleteKey,
                                      const char *keyField, const std::function<void()> &removeAndSave,
                                      const std::function<void()> &nothingPending)
{
    KzDataSet &dataSet = *DataSets.first();
    if (!kzHasRows(dataSet) || !askYes(questionKey))
        return;
    for (KzDataSet *ds : DataSets)
        if (kzEditing(*ds))
            ds->Cancel();
    const QString key = kzFieldText(dataSet, QString::fromLatin1(keyField));
    // A delete whose save fails is undone whole: the row stays listed and
    // nothing is left pending that a later save would send on its own.
    QList<std::shared_ptr<KzDataSetSnapshot>> snapshots;
    for (KzDataSet *ds : DataSets)
        snapshots << std::make_shared<KzDataSetSnapshot>(*ds);
    deleteKey = key;
    {
        const KzRestoreOnFailure onFailure([&] {
            deleteKey.clear();
            nothingPending();
            for (const auto &snapshot : std::as_const(snapshots))
                snapshot->restore();
            dataSet.Locate(QString::fromLatin1(keyField), key);
        });
        removeAndSave();
    }
    for (KzDataSet *ds : DataSets)
        ds->MergeChangeLog();
    restartTimer1();
}

// ---------------------------------------------------------------- projects

void TProjectManagerDMForm::connectProjectEvents()
{
    ProjectDataSet.BeforeInsert = [this](KzDataSet &ds) { dropUnsavedChanges(ds); };
    ProjectDataSet.AfterInsert = [this](KzDataSet &ds) {
        FProjectState = psInsertProject;
        ds.FieldByName(kProjectSavingProject_ID).setValue(NewGUIDText());
        KzDataSet *customers = customerList();
        if (kzFieldText(ds, QStringLiteral("Cust_ID")).isEmpty() && customers && kzHasRows(*customers)) {
            kzSetIfPresent(ds, QStringLiteral("Cust_ID"), kzFieldValue(*customers, QStringLiteral("Cust_ID")));
            kzSetIfPresent(ds, QStringLiteral("Cust_Name"), kzFieldValue(*customers, QStringLiteral("Cust_Name")));
        }
        kzSetIfPresent(ds, QStringLiteral("User_Name"), DM_ClientForm->User_Name());
        kzSetIfPresent(ds, QStringLiteral("Project_Type"), int(FManagerType));
        kzSetIfPresent(ds, QStringLiteral("Project_BeginDate"), DM_ClientForm->GetDate());
    };
    ProjectDataSet.AfterEdit = [this](KzDataSet &) { FProjectState = psEditProject; };
    ProjectDataSet.AfterDelete = [this](KzDataSet &) { FProjectState = psDeleteProject; };
    ProjectDataSet.BeforePost = [this](KzDataSet &ds) {
        if (FSyncActive)
            return;
        KzCustomersFace::get().CheckProject(ds);
        kzCheckTextLengths(ds);
    };
    ProjectDataSet.AfterPost = [this](KzDataSet &ds) { ProjectDataSetAfterPost(ds); };
    ProjectDataSet.BeforeScroll = [this](KzDataSet &) {
        if (!FSyncActive)
            UpdateDetailData();
    };
    ProjectDataSet.AfterScroll = [this](KzDataSet &) {
        if (!FSyncActive)
            restartTimer1();
    };
}

void TProjectManagerDMForm::ProjectDataSetAfterPost(KzDataSet &DataSet)
{
    if (FSyncActive)
        return;
    if (FProjectState == psInsertProject || FProjectState == psEditProject) {
        // A new row whose first save failed is still new when posted again.
        const TUpdateStatus kind =
            FProjectState == psInsertProject || DataSet.UpdateStatus() == KzUpdateStatus::Inserted ? usInserted
                                                                                                   : usModified;
        const QString id = kzFieldText(DataSet, kProjectSavingProject_ID);
        DM_DataAccessForm->UpdateData(QStringLiteral("Project"), kProjectSavingProject_ID, {&DataSet},
                                      logName("project"));
        KzCustomersFace::get().SyncProject(id, DataSet, kind);
    }
    FProjectState = psProjectNull;
    if (DataSet.RecordCount() == 1)
        InitDataEx(FManagerType);
}

void TProjectManagerDMForm::NewProject()
{
    if (!ProjectDataSet.Active())
        return;
    ProjectDataSet.Append();
    KzProjectDialogsFace::get().ShowProjectEdit(ProjectDataSet, FManagerType, editLookupHandler());
}

void TProjectManagerDMForm::EditProject()
{
    if (!kzHasRows(ProjectDataSet))
        return;
    KzProjectDialogsFace::get().ShowProjectEdit(ProjectDataSet, FManagerType, editLookupHandler());
}

void TProjectManagerDMForm::DeleteProject()
{
    if (!kzHasRows(ProjectDataSet) || !askYes("ProjectManagerForm_DeleteProjectQuery"))
        return;
    if (kzEditing(ProjectDataSet))
        ProjectDataSet.Cancel();
    const QString id = kzFieldText(ProjectDataSet, kProjectSavingProject_ID);
    // The project and everything that hangs on it go in one unit; the row
    // leaves the list only once the unit committed, so a failure leaves it
    // listed with nothing pending.
    DeleteProject_ID = id;
    FProjectState = psDeleteProject;
    {
        const KzRestoreOnExit onExit([&] {
            DeleteProject_ID.clear();
            FProjectState = psProjectNull;
        });
        KzUnitOfWork work(*DM_DataAccessForm);
        DM_DataAccessForm->ExecSQL(QStringLiteral("ProjectManagerDM_DeleteProject"), {}, {},
                                   QStringLiteral("&Project_ID"), {TDM_ClientForm::QuotedLiteral(id)},
                                   logName("project"));
        work.commit();
    }
    if (ProjectDataSet.Locate(kProjectSavingProject_ID, id)) {
        ProjectDataSet.DeleteUnlogged();
        restartTimer1();
    }
    KzCustomersFace::get().SyncProject(id, ProjectDataSet, usDeleted);
    if (ProjectDataSet.RecordCount() == 1)
        InitDataEx(FManagerType);
}

void TProjectManagerDMForm::ViewDetail()
{
    if (!kzHasRows(ProjectDataSet))
        return;
    KzCustomersFace::get().ShowCustomerByCust_ID(
        TDM_ClientForm::QuotedLiteral(kzFieldText(ProjectDataSet, QStringLiteral("Cust_ID"))));
}

void TProjectManagerDMForm::AddScheduler()
{
    const QString party =
        kzHasRows(ProjectDataSet) ? kzFieldText(ProjectDataSet, QStringLiteral("Cust_Name")) : QString();
    KzSchedulerServices::AddEvent(KzSchedulerServices::PartyKind::Customer, NewGUIDText(), QString(), QString(), party,
                                  QString(), QString());
}

// ---------------------------------------------------------------- contacts

void TProjectManagerDMForm::connectContactEvents()
{
    // Unlike the other lists, a new contact keeps what is unsaved.
    Project_ContactDataSet.AfterInsert = [this](KzDataSet &ds) {
        FProject_ContactState = psInsertProject_Contact;
        ds.FieldByName(QStringLiteral("Project_Contact_ID")).setValue(NewGUIDText());
        ds.FieldByName(kProjectSavingProject_ID).setValue(kzFieldValue(ProjectDataSet, kProjectSavingProject_ID));
        kzSetIfPresent(ds, QStringLiteral("Cust_Name"), kzFieldValue(ProjectDataSet, QStringLiteral("Cust_Name")));
    };
    Project_ContactDataSet.AfterEdit = [this](KzDataSet &) { FProject_ContactState = psEditProject_Contact; };
    Project_ContactDataSet.AfterDelete = [this](KzDataSet &) { FProject_ContactState = psDeleteProject_Contact; };
    Project_ContactDataSet.BeforePost = [this](KzDataSet &ds) {
        kzCheckTextLengths(ds);
        if (kzFieldText(ds, QStringLiteral("Contact_Name")).isEmpty())
            throw KzError(kzUiText(QStringLiteral("Project_ContactEdit_EmptyContact_Name")));
        if (hasDuplicate("ProjectManagerDM_GetProject_Contact", QStringLiteral("Contact_Name"),
                         QStringLiteral("Project_Contact_ID"), ds))
            throw KzError(kzUiText(QStringLiteral("Project_ContactEdit_Existed")));
    };
    Project_ContactDataSet.AfterPost = [this](KzDataSet &ds) {
        saveRow(ds, (FProject_ContactState), DeleteProject_Contact_ID, "Project_Contact", "Project_Contact_ID",
                "contact");
    };
}

void TProjectManagerDMForm::NewProject_Contact()
{
    if (!Project_ContactDataSet.Active())
        return;
    Project_ContactDataSet.Append();
    KzProjectDetailDialogsFace::get().ShowProject_ContactEdit(Project_ContactDataSet, FManagerType,
                                                              editLookupHandler());
}

void TProjectManagerDMForm::EditProject_Contact()
{
    if (!kzHasRows(Project_ContactDataSet))
        return;
    KzProjectDetailDialogsFace::get().ShowProject_ContactEdit(Project_ContactDataSet, FManagerType,
                                                              editLookupHandler());
}

void TProjectManagerDMForm::DeleteProject_Contact()
{
    deleteRow(
        {&Project_ContactDataSet}, "ProjectManagerForm_DeleteProject_ContactQuery", DeleteProject_Contact_ID,
        "Project_Contact_ID",
        [this] {
            Project_ContactDataSet.Delete();
            Project_ContactDataSet.AfterPost(Project_ContactDataSet);
        },
        [this] { FProject_ContactState = psProject_ContactNull; });
}

void TProjectManagerDMForm::ViewProject_Contact()
{
    if (!kzHasRows(Project_ContactDataSet))
        return;
    const QString custName = kzFieldText(Project_ContactDataSet, QStringLiteral("Cust_Name"));
    TempDataSet.Close();
    TempDataSet.setData(DM_DataAccessForm->GetData(
        QStringLiteral("CustomerManagerDM_GetContact"), {QStringLiteral("Cust_Name"), QStringLiteral("Contact_Name")},
        {custName, kzFieldText(Project_ContactDataSet, QStringLiteral("Contact_Name"))}));
    if (TempDataSet.IsEmpty())
        return;
    // Shown for reading: the scratch list refuses every change meanwhile.
    TempDataSet.setReadOnly(true);
    const auto writable = qScopeGuard([this] { TempDataSet.setReadOnly(false); });
    KzCustomersFace::get().ShowContactEditor(TempDataSet, KzPartyKind::Customer, custName, false);
}

// ---------------------------------------------------------------- members

void TProjectManagerDMForm::connectMemberEvents()
{
    Project_MemberDataSet.BeforeInsert = [this](KzDataSet &ds) { dropUnsavedChanges(ds); };
    Project_MemberDataSet.AfterInsert = [this](KzDataSet &ds) {
        FProject_MemberState = psInsertProject_Member;
        ds.FieldByName(QStringLiteral("Project_Member_ID")).setValue(NewGUIDText());
        ds.FieldByName(kProjectSavingProject_ID).setValue(kzFieldValue(ProjectDataSet, kProjectSavingProject_ID));
    };
    Project_MemberDataSet.AfterEdit = [this](KzDataSet &) { FProject_MemberState = psEditProject_Member; };
    Project_MemberDataSet.AfterDelete = [this](KzDataSet &) { FProject_MemberState = psDeleteProject_Member; };
    Project_MemberDataSet.BeforePost = [this](KzDataSet &ds) {
        kzCheckTextLengths(ds);
        if (kzFieldText(ds, QStringLiteral("Project_Member_Name")).isEmpty())
            throw KzError(kzUiText(QStringLiteral("Project_MemberEdit_EmptyMember_Name")));
        if (hasDuplicate("ProjectManagerDM_GetProject_Member", QStringLiteral("Project_Member_Name"),
                         QStringLiteral("Project_Member_ID"), ds))
            throw KzError(kzUiText(QStringLiteral("Project_MemberEdit_Existed")));
    };
    Project_MemberDataSet.AfterPost = [this](KzDataSet &ds) {
        saveRow(ds, (FProject_MemberState), DeleteProject_Member_ID, "Project_Member", "Project_Member_ID", "member");
    };
}

void TProjectManagerDMForm::NewProject_Member()
{
    if (!Project_MemberDataSet.Active())
        return;
    Project_MemberDataSet.Append();
    KzProjectDetailDialogsFace::get().ShowProject_MemberEdit(Project_MemberDataSet, FManagerType, editLookupHandler());
}

void TProjectManagerDMForm::EditProject_Member()
{
    if (!kzHasRows(Project_MemberDataSet))
        return;
    KzProjectDetailDialogsFace::get().ShowProject_MemberEdit(Project_MemberDataSet, FManagerType, editLookupHandler());
}

void TProjectManagerDMForm::DeleteProject_Member()
{
    deleteRow(
        {&Project_MemberDataSet}, "ProjectManagerForm_DeleteProject_MemberQuery", DeleteProject_Member_ID,
        "Project_Member_ID",
        [this] {
            Project_MemberDataSet.Delete();
            Project_MemberDataSet.AfterPost(Project_MemberDataSet);
        },
        [this] { FProject_MemberState = psProject_MemberNull; });
}

// ---------------------------------------------------------------- tasks

void TProjectManagerDMForm::CheckTask(KzDataSet &DataSet)
{
    if (kzFieldText(DataSet, QStringLiteral("Project_Task_Name")).isEmpty())
        throw KzError(kzUiText(QStringLiteral("Project_TaskEdit_EmptyProject_Task_Name")));
    const KzField *begin = DataSet.FindField(QStringLiteral("Project_Task_BeginDate"));
    const KzField *end = DataSet.FindField(QStringLiteral("Project_Task_EndDate"));
    if (begin && end && !begin->IsNull() && !end->IsNull() && end->AsDateTime() < begin->AsDateTime())
        throw KzError(kzUiText(QStringLiteral("ProjectManagerForm_Project_Task_DatetimeError")));
}

void TProjectManagerDMForm::connectTaskEvents()
{
    Project_TaskDataSet.BeforeInsert = [this](KzDataSet &ds) { dropUnsavedChanges(ds); };
    Project_TaskDataSet.AfterInsert = [this](KzDataSet &ds) {
        FProject_TaskState = psInsertProject_Task;
        ds.FieldByName(QStringLiteral("Project_Task_ID")).setValue(NewGUIDText());
        ds.FieldByName(kProjectSavingProject_ID).setValue(kzFieldValue(ProjectDataSet, kProjectSavingProject_ID));
        kzSetIfPresent(ds, QStringLiteral("Project_Task_IsEnd"), false);
    };
    Project_TaskDataSet.AfterEdit = [this](KzDataSet &) { FProject_TaskState = psEditProject_Task; };
    Project_TaskDataSet.AfterDelete = [this](KzDataSet &) { FProject_TaskState = psDeleteProject_Task; };
    Project_TaskDataSet.BeforePost = [this](KzDataSet &ds) {
        CheckTask(ds);
        kzCheckTextLengths(ds);
    };
    Project_TaskDataSet.AfterPost = [this](KzDataSet &ds) {
        saveRow(ds, (FProject_TaskState), DeleteProject_Task_ID, "Project_Task", "Project_Task_ID", "task");
    };
}

void TProjectManagerDMForm::NewProject_Task()
{
    if (!Project_TaskDataSet.Active())
        return;
    Project_TaskDataSet.Append();
    KzProjectDetailDialogsFace::get().ShowProject_TaskEdit(Project_TaskDataSet, FManagerType, editLookupHandler(),
                                                           [this](KzDataSet &ds) { CheckTask(ds); });
}

void TProjectManagerDMForm::EditProject_Task()
{
    if (!kzHasRows(Project_TaskDataSet))
        return;
    KzProjectDetailDialogsFace::get().ShowProject_TaskEdit(Project_TaskDataSet, FManagerType, editLookupHandler(),
                                                           [this](KzDataSet &ds) { CheckTask(ds); });
}

void TProjectManagerDMForm::DeleteProject_Task()
{
    deleteRow(
        {&Project_TaskDataSet}, "ProjectManagerForm_DeleteProject_TaskQuery", DeleteProject_Task_ID, "Project_Task_ID",
        [this] {
            Project_TaskDataSet.Delete();
            Project_TaskDataSet.AfterPost(Project_TaskDataSet);
        },
        [this] { FProject_TaskState = psProject_TaskNull; });
}

// ---------------------------------------------------------------- competitors

void TProjectManagerDMForm::connectCompetitorEvents()
{
    Project_CompetitorDataSet.BeforeInsert = [this](KzDataSet &ds) { dropUnsavedChanges(ds); };
    Project_CompetitorDataSet.AfterInsert = [this](KzDataSet &ds) {
        FProject_CompetitorState = psInsertProject_Competitor;
        ds.FieldByName(QStringLiteral("Project_Competitor_ID")).setValue(NewGUIDText());
        ds.FieldByName(kProjectSavingProject_ID).setValue(kzFieldValue(ProjectDataSet, kProjectSavingProject_ID));
    };
    Project_CompetitorDataSet.AfterEdit = [this](KzDataSet &) { FProject_CompetitorState = psEditProject_Competitor; };
    Project_CompetitorDataSet.AfterDelete = [this](KzDataSet &) {
        FProject_CompetitorState = psDeleteProject_Competitor;
    };
    // The duplicate is tested before the empty name here.
    Project_CompetitorDataSet.BeforePost = [this](KzDataSet &ds) {
        kzCheckTextLengths(ds);
        if (hasDuplicate("ProjectManagerDM_GetProject_Competitor", QStringLiteral("Project_Competitor_Name"),
                         QStringLiteral("Project_Competitor_ID"), ds))
            throw KzError(kzUiText(QStringLiteral("ProjectManagerForm_CompetitorExisted")));
        if (kzFieldText(ds, QStringLiteral("Project_Competitor_Name")).isEmpty())
            throw KzError(kzUiText(QStringLiteral("Project_CompetitorEdit_EmptyCompetitor_Name")));
    };
    Project_CompetitorDataSet.AfterPost = [this](KzDataSet &ds) {
        saveRow(ds, (FProject_CompetitorState), DeleteProject_Competitor_ID, "Project_Competitor",
                "Project_Competitor_ID", "competitor");
    };
}

void TProjectManagerDMForm::NewProject_Competitor()
{
    if (!Project_CompetitorDataSet.Active())
        return;
    Project_CompetitorDataSet.Append();
    KzProjectDetailDialogsFace::get().ShowProject_CompetitorEdit(Project_CompetitorDataSet, editLookupHandler());
}

void TProjectManagerDMForm::EditProject_Competitor()
{
    if (!kzHasRows(Project_CompetitorDataSet))
        return;
    Project_CompetitorDataSet.Edit();
    KzProjectDetailDialogsFace::get().ShowProject_CompetitorEdit(Project_CompetitorDataSet, editLookupHandler());
}

void TProjectManagerDMForm::DeleteProject_Competitor()
{
    deleteRow(
        {&Project_CompetitorDataSet}, "ProjectManagerForm_DeleteProject_CompetitorQuery", DeleteProject_Competitor_ID,
        "Project_Competitor_ID",
        [this] {
            Project_CompetitorDataSet.Delete();
            Project_CompetitorDataSet.AfterPost(Project_CompetitorDataSet);
        },
        [this] { FProject_CompetitorState = psProject_CompetitorNull; });
}
