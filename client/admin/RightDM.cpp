/*
 * Loads and edits the operators, the right groups with one rights row per class, and the groups'
 * data scopes. A command opens or appends a record in memory and runs a dialog; the matching
 * Update method stores the record, and the Cancel method afterwards drops what was not saved.
 * Saves run inside a KzUnitOfWork that must reach commit(), and checks that need a lock row are
 * made in that same unit. The entry points that load, edit, save or delete call requireRight()
 * first. The window is reached through callbacks that may be unset.
 */
#include "client/admin/RightDM.h"
#include "client/core/KzWhereParams.h"

#include <memory>

#include "client/admin/AdminQueries.h"
#include "client/admin/RightDialogs.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzDatabaseFailure.h"
#include "client/core/KzRights.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/kit/KzModuleDialogs.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

namespace {

const QLatin1String kModuleId("Right_Module_ID");
const QLatin1String kPassword("Right_UserRight_PassWord");
const QLatin1String kOperatorKey("Right_UserRight_ID");

// Two layers of unsaved work go in turn: the record still being edited, then the changes already
// posted in memory. ChangeCount() is asked only of a data set that is open.
void dropPending(KzDataSet &ds)
{
    if (kzEditing(ds))
        ds.Cancel();
    if (ds.Active() && ds.ChangeCount() > 0)
        ds.CancelUpdates();
}

} // namespace

TRightDMForm::TRightDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    RightModuleDataSet.setName(QStringLiteral("RightModuleDataSet"));
    RightGroupDataSet.setName(QStringLiteral("RightGroupDataSet"));
    Right_ClassDataSet.setName(QStringLiteral("Right_ClassDataSet"));
    UserDataSet.setName(QStringLiteral("UserDataSet"));
    QueryGroupDataSet.setName(QStringLiteral("QueryGroupDataSet"));
    DepartmentList.setName(QStringLiteral("DepartmentList"));
    UserList.setName(QStringLiteral("UserList"));
    RightModuleDataSource = new KzDataSource(&RightModuleDataSet, this);
    RightGroupDataSource = new KzDataSource(&RightGroupDataSet, this);
    Right_ClassDataSource = new KzDataSource(&Right_ClassDataSet, this);
    UserDataSource = new KzDataSource(&UserDataSet, this);
    QueryGroupDataSource = new KzDataSource(&QueryGroupDataSet, this);
    UserListDataSource = new KzDataSource(&UserList, this);
    kzAddRightCommands(this, m_commands);
}

// Throws instead of returning a result, so callers need no test of their own. With no client
// module to ask, the right counts as missing.
void TRightDMForm::requireRight() const
{
    if (!DM_ClientForm || !DM_ClientForm->HasRight(QStringLiteral("rcRight"), rtSystem, roReadOnly))
        throw KzError(kzUiText(QStringLiteral("MainForm_NotRight")));
}

TRightState TRightDMForm::windowState() const
{
    // With no callback set the state is CanUpdateRight, and QueryGroupEdit() then goes by the
    // group's own system flag.
    return RightState ? RightState() : CanUpdateRight;
}

// ------------------------------------------------------------------ loading

void TRightDMForm::InitData()
{
    requireRight();
    TDM_RootForm::InitData();
    GetUserData();
    RightGroupDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("RightDM_RightGroup"), {}, {}));
    RightModuleDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("RightDM_RightModule"), {}, {}));
    Right_ClassDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("RightDM_Right_Class"), {}, {}));
    // Ids of an earlier load must go first, or the contains() test below would keep them over the
    // new ones.
    m_classIds.clear();
    const int name = Right_ClassDataSet.fieldIndex(QStringLiteral("Right_Class_Name"));
    const int id = Right_ClassDataSet.fieldIndex(QStringLiteral("Right_Class_ID"));
    for (int r = 0; r < Right_ClassDataSet.RecordCount(); ++r) {
        const QString className = Right_ClassDataSet.valueAt(r, name).toString();
        // The first row of a name is the one the right test finds.
        if (!m_classIds.contains(className))
            m_classIds.insert(className, Right_ClassDataSet.valueAt(r, id).toString());
    }
}

void TRightDMForm::GetUserData()
{
    requireRight();
    UserDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("RightDM_RightUser"), {}, {}));
    // The window's filter on the current group outlives the reload.
    const QString filter = QueryGroupDataSet.Filter();
    // Read before setData() and put back only when the filter was on and had a text.
    const bool filtered = QueryGroupDataSet.Filtered();
    QueryGroupDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("RightDM_QueryGroup"), {}, {}));
    if (filtered && !filter.isEmpty()) {
        QueryGroupDataSet.setFilter(filter);
        QueryGroupDataSet.setFiltered(true);
    }
}

void TRightDMForm::LoadLists()
{
    requireRight();
    DepartmentList.setData(DM_DataAccessForm->GetData(QStringLiteral("RightDM_DepartmentList"), {}, {}));
    UserList.setData(DM_DataAccessForm->GetData(QStringLiteral("RightDM_UserList"), {}, {}));
}

QString TRightDMForm::CurrentGroupId() const
{
    // Empty text stands for no current group; QueryGroupEdit() and NewRightGroup() test for it.
    return kzHasRows(RightModuleDataSet) ? kzFieldText(RightModuleDataSet, QString(kModuleId)) : QString();
}

bool TRightDMForm::CurrentGroupIsSystem() const
{
    if (!kzHasRows(RightModuleDataSet))
        return false;
    const QVariant system = kzFieldValue(RightModuleDataSet, QStringLiteral("Right_Module_IsSystem"));
    return !kzIsNull(system) && system.toInt() != 0;
}

// ------------------------------------------------------------------ groups

void TRightDMForm::AppendRightGroup()
{
    requireRight();
    // The key is made here, not by the database, so that the rights rows can refer to the group
    // before either is saved.
    const QString groupId = NewGUIDText();
    // The group record stays open for the dialog, while the rights rows below are posted one by
    // one. With 40 classes that makes 40 pending rows beside one open record; CancelRightGroup()
    // drops them together.
    RightModuleDataSet.Append();
    RightModuleDataSet.FieldByName(QString(kModuleId)).setAsString(groupId);
    RightModuleDataSet.FieldByName(QStringLiteral("Right_Module_IsSystem")).setValue(0);
    // One rights row per class, value 0, saved with the group in one call.
    const int id = Right_ClassDataSet.fieldIndex(QStringLiteral("Right_Class_ID"));
    for (int r = 0; r < Right_ClassDataSet.RecordCount(); ++r) {
        RightGroupDataSet.Append();
        RightGroupDataSet.FieldByName(QStringLiteral("Right_Group_ID")).setAsString(NewGUIDText());
        RightGroupDataSet.FieldByName(QString(kModuleId)).setAsString(groupId);
        RightGroupDataSet.FieldByName(QStringLiteral("Right_Class_ID")).setValue(Right_ClassDataSet.valueAt(r, id));
        RightGroupDataSet.FieldByName(QStringLiteral("Right_Group_RightType")).setValue(0);
        RightGroupDataSet.Post();
    }
}

void TRightDMForm::NewRightGroup()
{
    requireRight();
    const QString before = CurrentGroupId();
    // UpdateRightGroup() sets it after its commit. Cleared here, so that a save from an earlier
    // dialog is not taken for this one.
    m_groupSaved = false;
    AppendRightGroup();
    kzModuleDialogs().run(QString::fromLatin1(kzRightGroupDialog), this);
    // Whatever the dialog left unsaved goes; without a save the group shown
    // stays current (a saved one is current and selected already).
    CancelRightGroup();
    if (!m_groupSaved && !before.isEmpty() && CurrentGroupId() != before)
        RightModuleDataSet.Locate(QString(kModuleId), before);
}

void TRightDMForm::EditRightGroup()
{
    requireRight();
    if (!kzHasRows(RightModuleDataSet) || CurrentGroupIsSystem())
        return;
    RightModuleDataSet.Edit();
    kzModuleDialogs().run(QString::fromLatin1(kzRightGroupDialog), this);
    CancelRightGroup();
}

// Must run inside the caller's unit of work, as the lock taken here lasts until that unit ends.
// The id condition leaves the group's own row out: an unchanged name passes, the name of another
// group is refused.
void TRightDMForm::ValidateRightGroup(const QString &name)
{
    if (name.isEmpty())
        throw KzError(kzUiText(QStringLiteral("RightFormRightGroupEmpty")));
    // Under the name's lock row: another administrator saving the same name
    // waits until this unit ends, then finds it.
    kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), QStringLiteral("Right_Module_Name"), name);
    if (kzAdminAnyRow(QStringLiteral("RightDM_RightModuleIsExist"),
                      {QStringLiteral("Right_Module_Name"), QStringLiteral("Right_Module_ID<>")},
                      {name, CurrentGroupId()}))
        throw KzError(kzUiText(QStringLiteral("RightFormRightGroupExisted")));
}

// Trims, checks, posts and saves the open group together with its rights rows. It returns true or
// throws; after a throw m_groupSaved is unchanged and the window is not refreshed.
bool TRightDMForm::UpdateRightGroup()
{
    requireRight();
    // Blanks at both ends (full-width ones too) are no part of the name.
    if (kzEditing(RightModuleDataSet)) {
        KzField &field = RightModuleDataSet.FieldByName(QStringLiteral("Right_Module_Name"));
        const QString text = field.IsNull() ? QString() : field.AsString();
        // Written only on a difference: " Sales " becomes "Sales". A name of blanks alone becomes
        // empty and is refused by ValidateRightGroup().
        if (text.trimmed() != text)
            field.setAsString(text.trimmed());
    }
    const QString name = kzFieldText(RightModuleDataSet, QStringLiteral("Right_Module_Name"));
    {
        // Opened before the check, so that the name's lock is held until the rows are stored. A
        // throw leaves the block without commit().
        KzUnitOfWork work(*DM_DataAccessForm);
        ValidateRightGroup(name);
        // Posted only after the check, so a refused name leaves the record open for correction.
        if (kzEditing(RightModuleDataSet))
            RightModuleDataSet.Post();
        kzSaveWithExistsText(
            [this] {
                // Tables, keys and data sets pair up by position, so a change of order must be
                // made in all three.
                DM_DataAccessForm->UpdateData(QStringLiteral("Right_Module,Right_Group"),
                                              QStringLiteral("Right_Module_ID,Right_Group_ID"),
                                              {&RightModuleDataSet, &RightGroupDataSet}, QString());
            },
            QStringLiteral("RightFormRightGroupExisted"));
        work.commit();
    }
    m_groupSaved = true;
    if (RefreshTreeView)
        RefreshTreeView();
    return true;
}

// Does nothing when nothing is pending, so callers run it after the dialog without asking how it
// ended.
void TRightDMForm::CancelRightGroup()
{
    dropPending(RightGroupDataSet);
    dropPending(RightModuleDataSet);
}

// The refusals come before the question, so nobody is asked to confirm a deletion that would be
// refused at once. DeleteCurrentGroup() repeats the checks, as the database may have changed while
// the question stood open.
void TRightDMForm::DeleteRightGroup()
{
    requireRight();
    if (!kzHasRows(RightModuleDataSet) || CurrentGroupIsSystem())
        return;
    const QString groupId = CurrentGroupId();
    if (DM_ClientForm && groupId == DM_ClientForm->Right_Module_ID())
        throw KzError(kzUiText(QStringLiteral("RightFormIsUsed")));
    // Asked of the database, not of the operators loaded at opening.
    if (kzAdminAnyRow(QStringLiteral("RightDM_RightModuleIsUsed"), {QString(kModuleId)}, {groupId}))
        throw KzError(kzUiText(QStringLiteral("RightFormDeleteRightGroup")));
    if (QueryMessage(kzUiText(QStringLiteral("RightForm_DeleteRightGroupQuestion"))) != KzClientMessages::Yes)
        return;
    DeleteCurrentGroup();
}

// Deletes without a question. The group, its rights rows and its data scope go in one unit, so
// they are removed together or not at all.
void TRightDMForm::DeleteCurrentGroup()
{
    requireRight();
    if (!kzHasRows(RightModuleDataSet) || CurrentGroupIsSystem())
        return;
    // Taken before the deletion: afterwards this group is no longer the current record, but the
    // filter, the scope statement and the failure handler still need its id.
    const QString groupId = CurrentGroupId();
    if (DM_ClientForm && groupId == DM_ClientForm->Right_Module_ID())
        throw KzError(kzUiText(QStringLiteral("RightFormIsUsed")));
    {
        // Declared before the unit of work and so destroyed after it: on failure the unit ends
        // first, then the data sets go back. The filter is lifted before the deletions are undone,
        // because the failure may come while it is on.
        const KzRestoreOnFailure onFailure([&] {
            if (RightGroupDataSet.Filtered()) {
                RightGroupDataSet.setFiltered(false);
                RightGroupDataSet.setFilter(QString());
            }
            CancelRightGroup();
            RightModuleDataSet.Locate(QString(kModuleId), groupId);
        });
        KzUnitOfWork work(*DM_DataAccessForm);
        // The group's lock row: an operator saved into it meanwhile has
        // committed, or waits and then finds no group.
        kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), QString(kModuleId), groupId);
        // The check in DeleteRightGroup() ran without the lock; this one still holds at the
        // commit.
        if (kzAdminAnyRow(QStringLiteral("RightDM_RightModuleIsUsed"), {QString(kModuleId)}, {groupId}))
            throw KzError(kzUiText(QStringLiteral("RightFormDeleteRightGroup")));
        RightModuleDataSet.Delete();
        RightGroupDataSet.setFilter(QStringLiteral("Right_Module_ID=") + kzQuotedLiteral(groupId));
        RightGroupDataSet.setFiltered(true);
        // Each deletion takes a row out of the filtered view, so the first row is deleted until
        // none is left: 40 rights rows take 40 rounds. They leave the database only with
        // UpdateData() below.
        while (!RightGroupDataSet.IsEmpty()) {
            RightGroupDataSet.First();
            RightGroupDataSet.Delete();
        }
        RightGroupDataSet.setFiltered(false);
        RightGroupDataSet.setFilter(QString());
        DM_DataAccessForm->UpdateData(QStringLiteral("Right_Module,Right_Group"),
                                      QStringLiteral("Right_Module_ID,Right_Group_ID"),
                                      {&RightModuleDataSet, &RightGroupDataSet}, QString());
        // Nothing reaches the group's data scope any more.
        DM_DataAccessForm->ExecSQL(QStringLiteral("RightDM_DeleteQueryRight"), {}, {},
                                   QStringLiteral("&Right_Module_ID"), {kzQuotedLiteral(groupId)}, QString());
        work.commit();
    }
    // The data-scope rows of the group are gone from the list too.
    GetUserData();
    if (RefreshTreeView)
        RefreshTreeView();
}

// Sends the rights rows only; a group record still being edited is not touched.
void TRightDMForm::UpdateRight()
{
    requireRight();
    saveChanges(RightGroupDataSet, QStringLiteral("Right_Group"), QStringLiteral("Right_Group_ID"));
}

void TRightDMForm::saveChanges(KzDataSet &dataSet, const QString &table, const QString &key)
{
    // Posting comes before the count, so that an edit still open is part of what is saved. Without
    // changes no unit of work is opened.
    if (kzEditing(dataSet))
        dataSet.Post();
    if (dataSet.ChangeCount() == 0)
        return;
    KzUnitOfWork work(*DM_DataAccessForm);
    DM_DataAccessForm->UpdateData(table, key, {&dataSet}, QString());
    work.commit();
}

// ------------------------------------------------------------------ operators

void TRightDMForm::AppendRightUser()
{
    requireRight();
    // The record stays open with its key and a flag of 0; user, department and group must be
    // filled in before UpdateRightUser() accepts it.
    UserDataSet.Append();
    UserDataSet.FieldByName(QString(kOperatorKey)).setAsString(NewGUIDText());
    UserDataSet.FieldByName(QStringLiteral("Right_UserRight_IsForbid")).setValue(0);
}

void TRightDMForm::NewUser()
{
    requireRight();
    LoadLists();
    AppendRightUser();
    KzRightUserEditing editing{*this};
    kzModuleDialogs().ask(editing);
    CancelRightUser();
}

void TRightDMForm::EditUser()
{
    requireRight();
    if (!CurrentOperatorEditable())
        return;
    LoadLists();
    UserDataSet.Edit();
    KzRightUserEditing editing{*this, true};
    kzModuleDialogs().ask(editing);
    CancelRightUser();
}

// Must run inside the caller's unit of work. The tests that need no database come first, then the
// locks, then the lookups, so that the answers still hold at the commit.
void TRightDMForm::ValidateRightUser()
{
    const QString userId = kzFieldText(UserDataSet, QStringLiteral("User_ID"));
    if (userId.isEmpty())
        throw KzError(kzUiText(QStringLiteral("RightForm_UserRightUserEmpty")));
    if (kzFieldText(UserDataSet, QStringLiteral("DepartmentName")).isEmpty())
        throw KzError(kzUiText(QStringLiteral("RightForm_UserRightDepartmentEmpty")));
    const QString groupId = kzFieldText(UserDataSet, QString(kModuleId));
    if (groupId.isEmpty())
        throw KzError(kzUiText(QStringLiteral("RightForm_UserRightRightModuleEmpty")));
    const KzSerialCalls calls = KzSerialCalls::of(*DM_DataAccessForm);
    // One operator row per user: the user's lock row holds off a second
    // administrator until this unit ends; the group's keeps the group from
    // being deleted under the new operator.
    kzLockValue(calls, QStringLiteral("Right_UserRight"), userId);
    kzLockValue(calls, QString(kModuleId), groupId);
    // The operator's own key is left out, so an edit that keeps the user passes while a second row
    // for that user is refused.
    if (kzAdminAnyRow(QStringLiteral("RightDM_RightUserIsExist"),
                      {QStringLiteral("User_ID"), kOperatorKey + QStringLiteral("<>")},
                      {userId, kzFieldText(UserDataSet, QString(kOperatorKey))}))
        throw KzError(kzUiText(QStringLiteral("RightForm_UserRightExist")));
    // The group may have been deleted since it was loaded; it is then reported like a group not
    // chosen.
    if (!kzAdminAnyRow(QStringLiteral("RightDM_RightModuleIsExist"), {QString(kModuleId)}, {groupId}))
        throw KzError(kzUiText(QStringLiteral("RightForm_UserRightRightModuleEmpty")));
}

bool TRightDMForm::UpdateRightUser()
{
    requireRight();
    // Read before Post(), which ends the Insert state that decides whether a first password is
    // stored.
    const bool inserting = UserDataSet.State() == KzDataSetState::Insert;
    const QString key = kzFieldText(UserDataSet, QString(kOperatorKey));
    {
        KzUnitOfWork work(*DM_DataAccessForm);
        ValidateRightUser();
        if (kzEditing(UserDataSet))
            UserDataSet.Post();
        kzSaveWithExistsText(
            [this] {
                DM_DataAccessForm->UpdateData(QStringLiteral("Right_UserRight"), QString(kOperatorKey), {&UserDataSet},
                                              QString());
            },
            QStringLiteral("RightForm_UserRightExist"));
        // Must follow the first UpdateData(), as it changes the row inserted there, and shares its
        // unit, so that the operator is not stored without this step.
        if (inserting) {
            // A new operator logs in with the empty password until it is
            // changed; it is stored hashed, as every password.
            KzDataPacket row;
            // One row with just key and password, loaded as if it existed and then edited, so it
            // goes out as a change to that key and not as another insert.
            row.fields = {KzFieldDef{QString(kOperatorKey), KzFieldType::String, 50, true, false},
                          KzFieldDef{QString(kPassword), KzFieldType::String, 200, false, false}};
            row.rows.append(KzRow{key, QVariant()});
            m_newPassword.setData(row);
            m_newPassword.Edit();
            m_newPassword.FieldByName(QString(kPassword)).setAsString(QString());
            m_newPassword.Post();
            DM_DataAccessForm->UpdateData(QStringLiteral("Right_UserRight"), QString(kOperatorKey), {&m_newPassword},
                                          QString());
        }
        work.commit();
    }
    return true;
}

void TRightDMForm::CancelRightUser()
{
    dropPending(UserDataSet);
}

// False for an empty list and for a system user; editing and deleting then end without a message.
bool TRightDMForm::CurrentOperatorEditable() const
{
    if (!kzHasRows(UserDataSet))
        return false;
    const QString userId = kzFieldText(UserDataSet, QStringLiteral("User_ID"));
    return !(DM_ClientForm && DM_ClientForm->IsSystemUser(userId));
}

void TRightDMForm::DeleteUser()
{
    requireRight();
    if (!CurrentOperatorEditable())
        return;
    if (QueryMessage(kzUiText(QStringLiteral("RightForm_DeleteRightUserQuestion"))) == KzClientMessages::No)
        return;
    DeleteCurrentRightUser();
}

void TRightDMForm::DeleteCurrentRightUser()
{
    requireRight();
    if (!CurrentOperatorEditable())
        return;
    // Declared before the unit, so it runs once the unit has ended. The row is first deleted in
    // memory only; if the save fails, CancelRightUser() brings it back into the list.
    const KzRestoreOnFailure onFailure([&] { CancelRightUser(); });
    KzUnitOfWork work(*DM_DataAccessForm);
    UserDataSet.Delete();
    DM_DataAccessForm->UpdateData(QStringLiteral("Right_UserRight"), QString(kOperatorKey), {&UserDataSet}, QString());
    work.commit();
}

void TRightDMForm::ChangePassword()
{
    requireRight();
    if (!kzHasRows(UserDataSet))
        return;
    // The operator's group is looked up without changing the current group.
    const QString groupId = kzFieldText(UserDataSet, QString(kModuleId));
    // valueAt() reads by row number, so the current record stays where it is. A negative index,
    // for a field not found, keeps the loop from running, and no dialog opens.
    const int field = RightModuleDataSet.fieldIndex(QString(kModuleId));
    bool found = false;
    for (int r = 0; field >= 0 && r < RightModuleDataSet.RecordCount() && !found; ++r)
        found = RightModuleDataSet.valueAt(r, field).toString() == groupId;
    if (!found)
        return;
    const QString userId = kzFieldText(UserDataSet, QStringLiteral("User_ID"));
    // Only the user id is handed over; no record is opened for editing here, so no Cancel call
    // follows.
    KzAdminPasswordChange change{userId};
    kzModuleDialogs().ask(change);
}

// ------------------------------------------------------------------ data scopes

void TRightDMForm::QueryGroupEdit()
{
    requireRight();
    const QString groupId = CurrentGroupId();
    if (groupId.isEmpty())
        return;
    LoadLists();
    // The system group's scope can only grow, shown or not.
    const bool isSystem = windowState() == MasterRight || CurrentGroupIsSystem();
    // Group and flag are settled before the dialog opens. CancelQueryGroup() then drops the scope
    // changes that UpdateQueryGroup() did not save.
    KzQueryGroupEditing editing{*this, groupId, isSystem};
    kzModuleDialogs().ask(editing);
    CancelQueryGroup();
}

void TRightDMForm::UpdateQueryGroup()
{
    requireRight();
    saveChanges(QueryGroupDataSet, QStringLiteral("Right_QueryRight"), QStringLiteral("Right_QueryRight_ID"));
}

// Undoes the changes but leaves the window's filter on the current group alone.
void TRightDMForm::CancelQueryGroup()
{
    dropPending(QueryGroupDataSet);
}
