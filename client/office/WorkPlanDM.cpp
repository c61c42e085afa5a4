/*
 * Keeps plans, executors and progress in three datasets and runs the commands on them. Search or
 * GetWorktableDataByEstimate fills the plan list, LoadDetail then fills the list chosen by
 * DetailTab, and SearchAgain repeats whichever query came last. New and edit commands prepare a
 * row and open a dialog; SavePlan and SaveProgress store such a row. Saves of existing rows,
 * deletes of plans and progress, and review toggles first check the stored review mark inside a
 * unit of work; on failure the lists are reloaded and the exception goes on to the caller.
 */
#include "client/office/WorkPlanDM.h"

#include <QAction>
#include <QDialog>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzUserPicker.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// The table names also serve as field prefixes: storedReview and toggleReview build names such as
// WorkPlan_ID and WorkPlan_Review from them, so a key constant must equal its table name plus _ID.
const QString kPlan = QStringLiteral("WorkPlan");
const QString kPlanKey = QStringLiteral("WorkPlan_ID");
const QString kProgress = QStringLiteral("WorkPlanProgress");
const QString kProgressKey = QStringLiteral("WorkPlanProgress_ID");

} // namespace

TWorkPlanDMForm::TWorkPlanDMForm(QObject *owner) : TOfficeListDMForm(owner)
{
    WorkPlanDataSet.setName(QStringLiteral("WorkPlanDataSet"));
    UserListDataSet.setName(QStringLiteral("UserListDataSet"));
    ProgressDataSet.setName(QStringLiteral("ProgressDataSet"));
    WorkPlanDataSource = new KzDataSource(&WorkPlanDataSet, this);
    UserListDataSource = new KzDataSource(&UserListDataSet, this);
    ProgressDataSource = new KzDataSource(&ProgressDataSet, this);
    followList(WorkPlanDataSet);
    createCommands();
}

QString TWorkPlanDMForm::CurrentWorkPlan_ID() const
{
    if (!WorkPlanDataSet.Active() || WorkPlanDataSet.IsEmpty())
        return QString();
    return kzFieldText(WorkPlanDataSet, "WorkPlan_ID");
}

// ---- lists

void TWorkPlanDMForm::Search(const QString &owner, const QDate &from, const QDate &to)
{
    m_estimate = false;
    m_owner = owner;
    m_from = from;
    m_to = to;
    QVariantList names, values;
    if (!owner.isEmpty()) {
        names << QStringLiteral("WorkPlan_Owner");
        values << owner;
    }
    // Dates only when both are given; a plan of the last day counts whatever its time.
    if (from.isValid() && to.isValid()) {
        // The comparison is part of the name, and names and values pair by position. An owner and
        // both dates give three pairs; no owner and a single date give none, so the list is not
        // narrowed.
        names << QStringLiteral("date(WorkPlan_Date)>=") << QStringLiteral("date(WorkPlan_Date)<=");
        values << from << to;
    }
    // The &-names are matched by position with the list of values, so both must change together.
    // They describe the signed-in user, whoever was chosen as owner.
    WorkPlanDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("WorkPlanDMForm_GetWorkPlanList"), names, values,
                                                       QStringLiteral("&WorkPlan_Owner,&User_ID,&Right_Module_ID"),
                                                       {kzQuotedLiteral(DM_ClientForm->User_Name()),
                                                        kzQuotedLiteral(DM_ClientForm->User_ID()),
                                                        kzQuotedLiteral(DM_ClientForm->Right_Module_ID())}));
    LoadDetail();
}

void TWorkPlanDMForm::SearchAgain()
{
    if (m_estimate)
        GetWorktableDataByEstimate(m_estimateUser);
    else
        Search(m_owner, m_from, m_to);
}

QStringList TWorkPlanDMForm::FillUserList()
{
    KzDataSet users;
    users.setData(DM_DataAccessForm->GetData(QStringLiteral("WorkPlanDMForm_GetUserList"), {}, {}));
    QStringList names;
    for (users.First(); !users.Eof(); users.Next())
        names << kzFieldText(users, "User_Name");
    return names;
}

// AUserName picks the query by being empty or not; the name put into the statement is that of the
// signed-in user. It is kept so that SearchAgain picks the same query.
void TWorkPlanDMForm::GetWorktableDataByEstimate(const QString &AUserName)
{
    m_estimate = true;
    m_estimateUser = AUserName;
    const QVariant group = kzQuotedLiteral(DM_ClientForm->Right_Module_ID());
    const QVariant me = kzQuotedLiteral(DM_ClientForm->User_ID());
    const QVariant myName = kzQuotedLiteral(DM_ClientForm->User_Name());
    if (!AUserName.isEmpty())
        WorkPlanDataSet.setData(DM_DataAccessForm->GetData(
            QStringLiteral("WorkPlanDMForm_GetWorkPlanListByEstimate"), {}, {},
            QStringLiteral("&Right_Module_ID,&WorkPlanProgress_User_Name"), {group, myName}));
    else
        WorkPlanDataSet.setData(DM_DataAccessForm->GetData(
            QStringLiteral("WorkPlanDMForm_GetWorkPlanListByEstimateAll"), {}, {},
            QStringLiteral("&Right_Module_ID,&User_ID,&WorkPlan_Owner"), {group, me, myName}));
    LoadDetail();
}

// Loads just the tab in DetailTab, so the other list may still hold rows of an earlier plan until
// its own tab is loaded.
void TWorkPlanDMForm::LoadDetail()
{
    Timer1->stop();
    const QString plan = CurrentWorkPlan_ID();
    // Without a plan a key nobody has: the list comes back empty.
    if (DetailTab == 0)
        UserListDataSet.setData(DM_DataAccessForm->GetData(
            QStringLiteral("WorkPlanDMForm_GetWorkPlanUserList"),
            {plan.isEmpty() ? QStringLiteral("WorkPlan_UserList_ID") : QStringLiteral("WorkPlan_ID")},
            {plan.isEmpty() ? NewGUIDText() : plan}));
    else
        ProgressDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("WorkPlanDMForm_GetProgressList"),
                                                           {plan.isEmpty() ? kProgressKey : kPlanKey},
                                                           {plan.isEmpty() ? NewGUIDText() : plan}));
}

// Call this from inside a catch block: elsewhere current_exception is null, which
// rethrow_exception must not be given. It ends by throwing, so statements after a caller's try
// block run only on success.
void TWorkPlanDMForm::reloadAndRethrow()
{
    const std::exception_ptr failure = std::current_exception();
    try {
        SearchAgain();
    } catch (...) {
        // the first failure is the one to tell
    }
    std::rethrow_exception(failure);
}

// Must run inside the caller's KzUnitOfWork: the lock statement comes first and the mark is read
// after it, so that the answer still holds when the caller writes. The result is the stored mark;
// exists tells whether the row is still there.
bool TWorkPlanDMForm::storedReview(const QString &table, const QString &key, bool *exists)
{
    const QString keyName = table + QStringLiteral("_ID");
    DM_DataAccessForm->GetData(QStringLiteral("DM_Client_LockOrder"), {}, {},
                               QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
                               {table, keyName, kzQuotedLiteral(key)});
    KzDataSet stored;
    stored.setData(DM_DataAccessForm->GetData(table == kPlan ? QStringLiteral("WorkPlanDMForm_GetWorkPlanState")
                                                             : QStringLiteral("WorkPlanDMForm_GetProgressList"),
                                              {keyName}, {key}));
    *exists = !stored.IsEmpty();
    // A missing row also returns false, which looks like not reviewed; callers that need the
    // difference test exists.
    if (!*exists)
        return false;
    return stored.FieldByName(table + QStringLiteral("_Review")).AsBoolean();
}

// ---- plans

void TWorkPlanDMForm::NewWorkPlan()
{
    WorkPlanDataSet.Append();
    WorkPlanDataSet.FieldByName(kPlanKey).setAsString(NewGUIDText());
    WorkPlanDataSet.FieldByName(QStringLiteral("WorkPlan_Owner")).setAsString(DM_ClientForm->User_Name());
    WorkPlanDataSet.FieldByName(QStringLiteral("WorkPlan_Date")).setValue(DM_ClientForm->GetDate());
    WorkPlanDataSet.FieldByName(QStringLiteral("WorkPlan_Review")).setValue(false);
    WorkPlanDataSet.FieldByName(QStringLiteral("WorkPlan_ReviewUser")).setAsString(QString());
    runDialog(EditDialog);
}

void TWorkPlanDMForm::EditWorkPlan()
{
    if (CurrentWorkPlan_ID().isEmpty())
        return;
    WorkPlanDataSet.Edit();
    runDialog(EditDialog);
}

void TWorkPlanDMForm::SavePlan()
{
    saveUnreviewed(WorkPlanDataSet, kPlan, kPlanKey);
}

void TWorkPlanDMForm::saveUnreviewed(KzDataSet &rows, const QString &table, const QString &keyField)
{
    // The pending edit is finished first, so that the update status and the key are read from the
    // completed row.
    rows.CheckBrowseMode();
    // A new row has no stored counterpart, so the check below would find nothing and refuse it; it
    // applies to existing rows.
    const bool isNew = rows.UpdateStatus() == KzUpdateStatus::Inserted;
    const QString key = rows.FieldByName(keyField).AsString();
    try {
        KzUnitOfWork work(*DM_DataAccessForm);
        if (!isNew) {
            bool exists = false;
            // storedReview stands on the left because it sets exists, and || evaluates left to
            // right. A row reviewed or deleted by someone else since the list was loaded ends in
            // the error instead of an update.
            if (storedReview(table, key, &exists) || !exists)
                throw KzError(kzUiText("DM_ClientForm_CheckOrderStateError"));
        }
        DM_DataAccessForm->UpdateData(table, keyField, {&rows}, QString());
        work.commit();
    } catch (...) {
        // The unsaved change is dropped before the reload, so the list returns to stored data and
        // what was typed is gone.
        rows.CancelUpdates();
        reloadAndRethrow();
    }
}

void TWorkPlanDMForm::DeleteWorkPlan()
{
    const QString key = CurrentWorkPlan_ID();
    if (key.isEmpty())
        return;
    // The question comes before the unit of work, so no row is held while the user decides.
    if (QueryMessage(kzUiText("WorkPlanForm_DeleteWorkPlanQuestion")) == KzClientMessages::No)
        return;
    try {
        KzUnitOfWork work(*DM_DataAccessForm);
        bool exists = false;
        if (storedReview(kPlan, key, &exists))
            throw KzError(kzUiText("DM_ClientForm_CheckOrderStateError"));
        // The row is deleted in the dataset, which is then passed three times: tables, keys and
        // datasets pair by position, so this one deletion is applied by WorkPlan_ID to each of the
        // tables.
        WorkPlanDataSet.Delete();
        // The plan, its executors and its progress: one transaction.
        DM_DataAccessForm->UpdateData(QStringLiteral("WorkPlan,WorkPlan_UserList,WorkPlanProgress"),
                                      QStringLiteral("WorkPlan_ID,WorkPlan_ID,WorkPlan_ID"),
                                      {&WorkPlanDataSet, &WorkPlanDataSet, &WorkPlanDataSet}, QString());
        work.commit();
    } catch (...) {
        WorkPlanDataSet.CancelUpdates();
        reloadAndRethrow();
    }
    LoadDetail();
}

// ---- review toggles: the row held, the mark changed only from what the
// list showed, one statement in its own unit; the message after it.

void TWorkPlanDMForm::toggleReview(bool plan)
{
    KzDataSet &rows = plan ? WorkPlanDataSet : ProgressDataSet;
    if (!rows.Active() || rows.IsEmpty())
        return;
    const QString table = plan ? kPlan : kProgress;
    const QString keyName = plan ? kPlanKey : kProgressKey;
    const QString reviewField = table + QStringLiteral("_Review");
    const QString userField = table + QStringLiteral("_ReviewUser");
    const QString key = rows.FieldByName(keyName).AsString();
    // The mark the user saw decides the direction. If it is false, the statement gets 1, the
    // user's name and an old value of 0; if true, it gets 0, an empty name and an old value of 1.
    const bool shown = rows.FieldByName(reviewField).AsBoolean();
    const QString reviewer = shown ? QString() : DM_ClientForm->User_Name();
    try {
        KzUnitOfWork work(*DM_DataAccessForm);
        bool exists = false;
        // Both tests are needed: a deleted row reads as false, which would match a shown false, so
        // exists alone tells it from an unreviewed row.
        if (storedReview(table, key, &exists) != shown || !exists)
            throw KzError(kzUiText("WorkPlanForm_ChangedMeanwhile"));
        DM_DataAccessForm->ExecSQL(plan ? QStringLiteral("WorkPlanDMForm_SetWorkPlanReview")
                                        : QStringLiteral("WorkPlanDMForm_SetProgressReview"),
                                   {}, {}, QStringLiteral("&Review,&ReviewUser,&Key,&Old"),
                                   {int(!shown), kzQuotedLiteral(reviewer), kzQuotedLiteral(key), int(shown)}, table);
        work.commit();
    } catch (...) {
        reloadAndRethrow();
    }
    // After the commit the row in memory is brought in line without logging a change; a logged one
    // would count as pending and go out with a later save.
    rows.ModifyUnloggedByKey(keyName, key, {{reviewField, !shown}, {userField, reviewer}});
    KzClientMessages::showInformation(shown ? kzUiText("WorkPlanForm_UnReview_Progress")
                                            : kzUiText("WorkPlanForm_ReviewSuccess"));
}

void TWorkPlanDMForm::ReviewWorkPlan()
{
    toggleReview(true);
}

void TWorkPlanDMForm::ReviewProgress()
{
    toggleReview(false);
}

// ---- executors

void TWorkPlanDMForm::AddUserList()
{
    const QString plan = CurrentWorkPlan_ID();
    if (plan.isEmpty())
        return;
    const KzPickedUser picked = kzPickUser();
    const QString &userId = picked.id;
    const QString &userName = picked.name;
    if (userId.isEmpty())
        return; // the picker was cancelled
    KzDataSet listed;
    // The database is asked rather than UserListDataSet, which may be unloaded or belong to an
    // earlier plan.
    listed.setData(DM_DataAccessForm->GetData(QStringLiteral("WorkPlanDMForm_GetWorkPlanUserList"),
                                              {kPlanKey, QStringLiteral("WorkPlan_UserList.User_ID")}, {plan, userId}));
    if (!listed.IsEmpty())
        throw KzError(kzUiText("WorkPlanForm_UserIsExisted"));
    // The new row is appended to the executor list, so that list has to be the loaded one first.
    if (DetailTab != 0 || !UserListDataSet.Active()) {
        DetailTab = 0;
        LoadDetail();
    }
    UserListDataSet.Append();
    UserListDataSet.FieldByName(QStringLiteral("WorkPlan_UserList_ID")).setAsString(NewGUIDText());
    UserListDataSet.FieldByName(kPlanKey).setAsString(plan);
    UserListDataSet.FieldByName(QStringLiteral("User_ID")).setAsString(userId);
    UserListDataSet.FieldByName(QStringLiteral("User_Name")).setAsString(userName);
    UserListDataSet.Post();
    storeOrUndo(UserListDataSet, QStringLiteral("WorkPlan_UserList"), QStringLiteral("WorkPlan_UserList_ID"));
    // Only the key, plan and user fields were filled in; the timed reload fetches the department,
    // phone and mail columns the grid also shows.
    Timer1->start();
}

void TWorkPlanDMForm::DeleteUserList()
{
    if (!UserListDataSet.Active() || UserListDataSet.IsEmpty())
        return;
    if (QueryMessage(kzUiText("WorkPlanForm_DeleteUserListQuestion")) == KzClientMessages::No)
        return;
    UserListDataSet.Delete();
    storeOrUndo(UserListDataSet, QStringLiteral("WorkPlan_UserList"), QStringLiteral("WorkPlan_UserList_ID"));
}

// ---- progress

void TWorkPlanDMForm::NewProgress()
{
    const QString plan = CurrentWorkPlan_ID();
    if (plan.isEmpty())
        return;
    // Appending needs an active progress list of the current plan; if executors were the chosen
    // tab, progress is loaded first.
    if (DetailTab != 1 || !ProgressDataSet.Active()) {
        DetailTab = 1;
        LoadDetail();
    }
    ProgressDataSet.Append();
    ProgressDataSet.FieldByName(kProgressKey).setAsString(NewGUIDText());
    ProgressDataSet.FieldByName(kPlanKey).setAsString(plan);
    ProgressDataSet.FieldByName(QStringLiteral("WorkPlanProgress_User_Name")).setAsString(DM_ClientForm->User_Name());
    ProgressDataSet.FieldByName(QStringLiteral("WorkPlanProgress_Date")).setValue(DM_ClientForm->GetDate());
    ProgressDataSet.FieldByName(QStringLiteral("WorkPlanProgress_Review")).setValue(false);
    ProgressDataSet.FieldByName(QStringLiteral("WorkPlanProgress_ReviewUser")).setAsString(QString());
    runDialog(ProgressDialog);
}

void TWorkPlanDMForm::EditProgress()
{
    if (!ProgressDataSet.Active() || ProgressDataSet.IsEmpty())
        return;
    ProgressDataSet.Edit();
    runDialog(ProgressDialog);
}

void TWorkPlanDMForm::SaveProgress()
{
    // Has to come before saveUnreviewed, which ends the edit state the field change needs. An
    // estimate of blanks trims to empty and so clears the evaluator.
    if (kzEditing(ProgressDataSet)) {
        // Whoever writes an evaluation is its evaluator; none, no evaluator.
        const bool evaluated = !kzFieldText(ProgressDataSet, "WorkPlanProgress_Estimate").trimmed().isEmpty();
        ProgressDataSet.FieldByName(QStringLiteral("WorkPlanProgress_EstimateUser"))
            .setAsString(evaluated ? DM_ClientForm->User_Name() : QString());
    }
    saveUnreviewed(ProgressDataSet, kProgress, kProgressKey);
}

void TWorkPlanDMForm::DeleteProgress()
{
    if (!ProgressDataSet.Active() || ProgressDataSet.IsEmpty())
        return;
    if (QueryMessage(kzUiText("WorkPlanForm_DeleteWorkPlanProgressQuestion")) == KzClientMessages::No)
        return;
    // Read before Delete, after which the dataset no longer stands on this row.
    const QString key = kzFieldText(ProgressDataSet, "WorkPlanProgress_ID");
    try {
        KzUnitOfWork work(*DM_DataAccessForm);
        bool exists = false;
        if (storedReview(kProgress, key, &exists))
            throw KzError(kzUiText("DM_ClientForm_CheckOrderStateError"));
        ProgressDataSet.Delete();
        DM_DataAccessForm->UpdateData(kProgress, kProgressKey, {&ProgressDataSet}, QString());
        work.commit();
    } catch (...) {
        // Undoes the local deletion, so no unsent change stays in the dataset even if the reload
        // fails too.
        ProgressDataSet.CancelUpdates();
        reloadAndRethrow();
    }
}
