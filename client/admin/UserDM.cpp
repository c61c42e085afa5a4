/*
 * Holds departments and users in datasets that the edit dialogs change in place, and saves them
 * through DM_DataAccessForm. A New or Edit command puts a row into append or edit state, runs the
 * dialog, then cancels whatever is left unsaved and reloads. The saving happens inside the
 * dialog's run, in UpdateDepartment or UpdateUser, where the name check and the write share one
 * unit of work. A department is deleted in its dataset and saved from there, a user by a statement
 * on the server. The window's callbacks are optional, and the commands also run without them.
 */
#include "client/admin/UserDM.h"
#include "client/core/KzWhereParams.h"

#include "client/admin/AdminQueries.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzRights.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzSerialClaim.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/faces/KzMessagingServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

namespace {

// Plays several parts: the fieldname value of department rows, the users' field that holds a
// department's lookup_id, the parameter of the user query and the lock name for department names.
const QLatin1String kDepartment("Department");

// The field's text with the blanks of both ends (full-width ones too) taken
// off, written back when they were there.
QString trimField(KzDataSet &ds, const QString &name)
{
    KzField &field = ds.FieldByName(name);
    const QString text = field.IsNull() ? QString() : field.AsString();
    const QString trimmed = text.trimmed();
    // " Sales " is written back as "Sales", while a null reads as empty text, equals its trimmed
    // form and stays null. Writing needs a dataset in edit state, which both callers test first.
    if (trimmed != text)
        field.setAsString(trimmed);
    return trimmed;
}

} // namespace

TUser_DM::TUser_DM(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QStringLiteral("User_DM"));
    DepartmentDataSet.setName(QStringLiteral("DepartmentDataSet"));
    UserDataSet.setName(QStringLiteral("UserDataSet"));
    SystemUserRight.setName(QStringLiteral("SystemUserRight"));
    DepartmentDataSource = new KzDataSource(&DepartmentDataSet, this);
    UserDataSource = new KzDataSource(&UserDataSet, this);
    kzAddUserCommands(this, m_commands);
}

// Throws instead of returning a result, so a caller simply stops. A missing client module counts
// as no right.
void TUser_DM::requireRight() const
{
    if (!DM_ClientForm || !DM_ClientForm->HasRight(QStringLiteral("rcUser"), rtSystem, roReadOnly))
        throw KzError(kzUiText(QStringLiteral("MainForm_NotRight")));
}

bool TUser_DM::departmentSelected() const
{
    // The window's answer goes first because the dataset can have a current row while the tree
    // stands on the root, and that must not count as a selected department.
    if (DepartmentSelected)
        return DepartmentSelected();
    return kzHasRows(DepartmentDataSet);
}

// ------------------------------------------------------------------ loading

void TUser_DM::GetDepartMent()
{
    requireRight();
    DepartmentDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("UserDM_GetDepartmentList"),
                                                         {QStringLiteral("FieldName")}, {QString(kDepartment)}));
}

void TUser_DM::GetUser(const QString &departmentId)
{
    requireRight();
    UserDataSet.setData(
        DM_DataAccessForm->GetData(QStringLiteral("UserDM_GetUserList"), {QString(kDepartment)}, {departmentId}));
}

QString TUser_DM::CurrentDepartmentId() const
{
    return kzHasRows(DepartmentDataSet) ? kzFieldText(DepartmentDataSet, QStringLiteral("lookup_id")) : QString();
}

void TUser_DM::ReloadUsers()
{
    // With the root selected this empties the list, unlike a click on the root, which keeps it.
    GetUser(departmentSelected() ? CurrentDepartmentId() : NewGUIDText());
}

// ------------------------------------------------------------------ departments

void TUser_DM::AppendDepartment()
{
    requireRight();
    if (!DepartmentDataSet.Active())
        GetDepartMent();
    DepartmentDataSet.Append();
    // The key is made here, before the save, so ValidateDepartment can already leave this row out
    // of its search for the same name.
    DepartmentDataSet.FieldByName(QStringLiteral("lookup_id")).setAsString(NewGUIDText());
    DepartmentDataSet.FieldByName(QStringLiteral("fieldname")).setAsString(QString(kDepartment));
}

void TUser_DM::NewDepartment()
{
    AppendDepartment();
    kzModuleDialogs().run(QString::fromLatin1(DepartmentDialog), this);
    // Runs however the dialog ended and undoes what is still being edited or still pending, so an
    // abandoned row does not stay in the list.
    CancelDepartment();
    if (RefreshTreeView)
        RefreshTreeView();
}

void TUser_DM::EditDepartment()
{
    requireRight();
    // Both tests are needed: the first may speak for the tree node alone, while Edit needs a row
    // in the dataset.
    if (!departmentSelected() || !kzHasRows(DepartmentDataSet))
        return;
    DepartmentDataSet.Edit();
    kzModuleDialogs().run(QString::fromLatin1(DepartmentDialog), this);
    CancelDepartment();
    if (RefreshTreeView)
        RefreshTreeView();
}

void TUser_DM::ValidateDepartment(const QString &name)
{
    if (name.isEmpty())
        throw KzError(kzUiText(QStringLiteral("UserForm_DepartmentEmpty")));
    // Under the name's lock row: another administrator saving the same name
    // waits until this unit ends, then finds it.
    kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), QString(kDepartment), name);
    // The "lookup_id<>" condition leaves out the record being saved. Without it, saving a
    // department under its unchanged name would find the record itself and be refused.
    if (kzAdminAnyRow(QStringLiteral("UserDM_DepartmentIsExist"),
                      {QStringLiteral("fieldname"), QStringLiteral("fieldvalue"), QStringLiteral("lookup_id<>")},
                      {QString(kDepartment), name, kzFieldText(DepartmentDataSet, QStringLiteral("lookup_id"))}))
        throw KzError(kzUiText(QStringLiteral("UserForm_DepartmentIsExist")));
}

void TUser_DM::saveDepartments()
{
    DM_DataAccessForm->UpdateData(QStringLiteral("lookup"), QStringLiteral("lookup_id"), {&DepartmentDataSet},
                                  QString(kDepartment));
}

bool TUser_DM::UpdateDepartment()
{
    requireRight();
    // Trims before the name is read, so the lock, the check and the stored value use the same
    // text.
    if (kzEditing(DepartmentDataSet))
        trimField(DepartmentDataSet, QStringLiteral("fieldvalue"));
    const QString name = kzFieldText(DepartmentDataSet, QStringLiteral("fieldvalue"));
    KzUnitOfWork work(*DM_DataAccessForm);
    // A failed check throws before Post and before commit, so nothing is stored and the row keeps
    // its edit state for another try.
    ValidateDepartment(name);
    // A row can already be posted, for example after a save that failed; then the pending change
    // is simply sent again.
    if (kzEditing(DepartmentDataSet))
        DepartmentDataSet.Post();
    saveDepartments();
    work.commit();
    return true;
}

void TUser_DM::CancelDepartment()
{
    // Undoes two stages: Cancel drops a row still in edit state, CancelUpdates takes back changes
    // already posted but not saved. With nothing open or pending it does nothing, so a second call
    // after the dialog's own does no harm.
    if (kzEditing(DepartmentDataSet))
        DepartmentDataSet.Cancel();
    if (DepartmentDataSet.ChangeCount() > 0)
        DepartmentDataSet.CancelUpdates();
}

void TUser_DM::DeleteDepartment()
{
    requireRight();
    if (!departmentSelected() || !kzHasRows(DepartmentDataSet))
        return;
    if (kzHasRows(UserDataSet))
        throw KzError(kzUiText(QStringLiteral("UserForm_DepartmentUsing")));
    if (QueryMessage(kzUiText(QStringLiteral("UserForm_DeleteDepartmentAsk"))) != KzClientMessages::Yes)
        return;
    DepartmentDataSet.Delete();
    {
        // The row is so far gone only from the dataset, and if the save throws, the guard brings
        // it back. The block ends before the tree refresh, so an error there does not undo a
        // finished deletion.
        const KzRestoreOnFailure onFailure([&] { CancelDepartment(); });
        saveDepartments();
    }
    if (RefreshTreeView)
        RefreshTreeView();
}

// ------------------------------------------------------------------ users

void TUser_DM::AppendUser(const QString &departmentId)
{
    requireRight();
    if (!UserDataSet.Active())
        GetUser(departmentId.isEmpty() ? NewGUIDText() : departmentId);
    // Loaded with the first new user and then kept open. UpdateUser tests Active() to decide
    // whether this dataset is saved along with the users.
    if (!SystemUserRight.Active())
        SystemUserRight.setData(DM_DataAccessForm->GetData(QStringLiteral("UserDM_SystemUserRight"), {}, {}));
    // Made ahead of both appends because the user row and its right rows must carry the same id.
    const QString userId = NewGUIDText();
    UserDataSet.Append();
    UserDataSet.FieldByName(QStringLiteral("User_ID")).setAsString(userId);
    if (!departmentId.isEmpty())
        UserDataSet.FieldByName(QString(kDepartment)).setAsString(departmentId);
    UserDataSet.FieldByName(QStringLiteral("User_Mgr")).setValue(0);
    UserDataSet.FieldByName(QStringLiteral("User_IsSystem")).setValue(0);
    // The new user joins the data scope of every system group, also of one
    // whose scope holds no row yet.
    const KzDataPacket groups = DM_DataAccessForm->GetData(QStringLiteral("UserDM_SystemGroups"), {}, {});
    // With three groups, three rows are posted, each with its own key, the new user's id and the
    // group's first column. They wait in the dataset until UpdateUser saves them or CancelUser
    // drops them.
    for (const KzRow &group : groups.rows) {
        SystemUserRight.Append();
        SystemUserRight.FieldByName(QStringLiteral("Right_QueryRight_ID")).setAsString(NewGUIDText());
        SystemUserRight.FieldByName(QStringLiteral("User_ID")).setAsString(userId);
        SystemUserRight.FieldByName(QStringLiteral("Right_Module_ID")).setValue(group.value(0));
        SystemUserRight.Post();
    }
}

void TUser_DM::NewUser()
{
    requireRight();
    if (!DepartmentDataSet.Active())
        GetDepartMent();
    if (!kzHasRows(DepartmentDataSet))
        return;
    // The new user starts in the department of the user current in the
    // list, else in the department selected in the tree.
    QString department = kzHasRows(UserDataSet) ? kzFieldText(UserDataSet, QString(kDepartment)) : QString();
    // The department can stay empty, with no users listed and the root selected;
    // ValidateUserRecord then refuses the save until one is chosen.
    if (department.isEmpty() && departmentSelected())
        department = CurrentDepartmentId();
    AppendUser(department);
    kzModuleDialogs().run(QString::fromLatin1(UserDialog), this);
    CancelUser();
    ReloadUsers();
}

void TUser_DM::EditUser()
{
    requireRight();
    if (!CurrentUserEditable())
        return;
    UserDataSet.Edit();
    kzModuleDialogs().run(QString::fromLatin1(UserDialog), this);
    CancelUser();
    ReloadUsers();
}

// The two checks that need no server come first, so an incomplete record takes no lock. Must run
// inside the caller's unit of work, since the lock lasts as long as that unit.
void TUser_DM::ValidateUserRecord(const QString &name)
{
    if (name.isEmpty())
        throw KzError(kzUiText(QStringLiteral("UserForm_EditEmpty")));
    if (kzFieldText(UserDataSet, QString(kDepartment)).isEmpty())
        throw KzError(kzUiText(QStringLiteral("UserForm_DepartmentEmpty")));
    kzLockValue(KzSerialCalls::of(*DM_DataAccessForm), QStringLiteral("User_Name"), name);
    // The query gets the name and the user's own id but no department, so the same name in another
    // department counts as taken too.
    if (kzAdminAnyRow(QStringLiteral("UserDM_UserIsExist"), {QStringLiteral("User_Name"), QStringLiteral("User_ID<>")},
                      {name, kzFieldText(UserDataSet, QStringLiteral("User_ID"))}))
        throw KzError(kzUiText(QStringLiteral("UserForm_UserIsExist")));
}

bool TUser_DM::UpdateUser()
{
    requireRight();
    if (kzEditing(UserDataSet))
        trimField(UserDataSet, QStringLiteral("User_Name"));
    const QString name = kzFieldText(UserDataSet, QStringLiteral("User_Name"));
    KzUnitOfWork work(*DM_DataAccessForm);
    ValidateUserRecord(name);
    if (kzEditing(UserDataSet))
        UserDataSet.Post();
    // Tables, keys and datasets are matched by position: users with user_id and UserDataSet,
    // Right_QueryRight with its id and SystemUserRight. A new user and his right rows thus go out
    // in one call.
    if (SystemUserRight.Active())
        DM_DataAccessForm->UpdateData(QStringLiteral("users,Right_QueryRight"),
                                      QStringLiteral("user_id,Right_QueryRight_ID"), {&UserDataSet, &SystemUserRight},
                                      QStringLiteral("users"));
    else
        DM_DataAccessForm->UpdateData(QStringLiteral("users"), QStringLiteral("user_id"), {&UserDataSet},
                                      QStringLiteral("users"));
    work.commit();
    // Comes after the commit, so the rights module reloads users that are already stored.
    RefreshRightUserData();
    return true;
}

void TUser_DM::CancelUser()
{
    if (kzEditing(UserDataSet))
        UserDataSet.Cancel();
    if (UserDataSet.Active() && UserDataSet.ChangeCount() > 0)
        UserDataSet.CancelUpdates();
    // This dataset stays closed until a first user is appended, hence the test before its changes
    // are counted.
    if (SystemUserRight.Active() && SystemUserRight.ChangeCount() > 0)
        SystemUserRight.CancelUpdates();
}

bool TUser_DM::CurrentUserEditable() const
{
    if (!kzHasRows(UserDataSet))
        return false;
    const QVariant system = kzFieldValue(UserDataSet, QStringLiteral("User_IsSystem"));
    // Null counts as not built in: null and 0 allow editing, 1 does not.
    return kzIsNull(system) || system.toInt() == 0;
}

void TUser_DM::DeleteUser()
{
    requireRight();
    if (!CurrentUserEditable())
        return;
    if (QueryMessage(kzUiText(QStringLiteral("UserForm_DeleteUserQuestion"))) != KzClientMessages::Yes)
        return;
    DeleteCurrentUser();
}

void TUser_DM::DeleteCurrentUser()
{
    // Right and row are tested again because this method can be called directly, without
    // DeleteUser and its question.
    requireRight();
    if (!CurrentUserEditable())
        return;
    const QString userId = kzFieldText(UserDataSet, QStringLiteral("User_ID"));
    {
        // The count and the removal in one unit: what the count saw is what
        // the removal leaves.
        KzUnitOfWork work(*DM_DataAccessForm);
        const KzDataPacket count = DM_DataAccessForm->GetData(QStringLiteral("UserDM_GetCustomerCountByUserID"),
                                                              {QStringLiteral("User_ID")}, {userId});
        // An empty answer counts as 0, and one owned record is enough to refuse. The throw leaves
        // the unit without a commit.
        const int owned = count.rows.isEmpty() ? 0 : count.rows.first().value(0).toInt();
        if (owned >= 1)
            throw KzError(kzUiText(QStringLiteral("UserForm_UserUsing")));
        DM_DataAccessForm->ExecSQL(QStringLiteral("UserDM_DeleteUser"), {}, {}, QStringLiteral("&user_id"),
                                   {kzQuotedLiteral(userId)}, QStringLiteral("users"));
        work.commit();
    }
    // Stands outside the block, so the unit has ended before the lists are read again.
    ReloadUsers();
    RefreshRightUserData();
}

void TUser_DM::SendMail()
{
    requireRight();
    if (!kzHasRows(UserDataSet))
        return;
    const QString mail = kzFieldText(UserDataSet, QStringLiteral("User_Mail")).trimmed();
    if (mail.isEmpty())
        throw KzError(kzUiText(QStringLiteral("UserForm_MailNotFound")));
    // The field may hold several entries, one to a line, and empty lines are dropped: "A", an
    // empty line and "B" give A and B.
    KzMessagingFace::get().CreateByMailAddress(mail.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

void TUser_DM::RefreshRightUserData()
{
    // The rights window's operators and data scopes follow the users.
    if (!DM_ClientForm)
        return;
    // The method is called by its name through Qt's meta-object, so the rights module must offer
    // GetUserData as a slot or invokable method. Renaming it there breaks this call without a
    // compile error.
    if (TDM_RootForm *rights = DM_ClientForm->GetDataModule(QString::fromLatin1(RightsModuleName)))
        QMetaObject::invokeMethod(rights, "GetUserData");
}
