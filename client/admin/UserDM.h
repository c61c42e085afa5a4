#pragma once

#include <QAction>
#include <QString>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/kit/KzModuleCommands.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;

// The users window's data and commands: the departments (Lookup rows of
// FieldName "Department"), the users of one department, and the data-scope
// rows a new user gets in the system groups. Every command checks the
// System right of "rcUser" itself, whoever calls it. Each name check runs
// with its save in one unit of work, under the name's lock row: two
// administrators never store one name twice.
class TUser_DM : public TDM_RootForm
{
    Q_OBJECT
public:
    // The rights module whose user lists follow the users (declared at
    // registration, checked at the start).
    static constexpr const char *RightsModuleName = "RightDMForm";
    explicit TUser_DM(QObject *owner = nullptr);

    KzDataSet DepartmentDataSet;
    KzDataSet UserDataSet;
    KzDataSet SystemUserRight;
    KzDataSource *DepartmentDataSource = nullptr;
    KzDataSource *UserDataSource = nullptr;

    // The two edit dialogs, asked of the kit's dialogs by class name and
    // shown modally over the module's datasets.
    static constexpr const char *DepartmentDialog = "TDepartmentEditFom";
    static constexpr const char *UserDialog = "TUserEditForm";

    // What the window gives: its tree's rebuild, and whether a department
    // node is selected. Without a window: a department is selected when the
    // list has a current row.
    std::function<void()> RefreshTreeView;
    std::function<bool()> DepartmentSelected;

    QAction *Action(const QString &name) const { return m_commands.find(name); }

    // ---- loading
    void GetDepartMent();
    void GetUser(const QString &departmentId);
    // The current department's lookup_id; empty without one.
    QString CurrentDepartmentId() const;
    // Reloads the users of the current department.
    void ReloadUsers();

    // ---- commands
    void NewDepartment();
    void EditDepartment();
    void DeleteDepartment();
    void NewUser();
    void EditUser();
    void DeleteUser();
    void SendMail();

    // ---- the parts of the commands (the dialogs' OK and Cancel)
    // Appends a department row (new key, FieldName "Department").
    void AppendDepartment();
    // Appends a user row in the department, with a data-scope row in each
    // system group.
    void AppendUser(const QString &departmentId);
    // Checks and saves; raises the first check's message (nothing saved).
    bool UpdateDepartment();
    bool UpdateUser();
    void CancelDepartment();
    void CancelUser();
    // The delete of the current user after the question: refused while he
    // owns a customer, channel or supplier; else his rows go in one unit.
    void DeleteCurrentUser();
    // Edit and delete are offered for a current user who is not built in.
    bool CurrentUserEditable() const;

private:
    void requireRight() const;
    bool departmentSelected() const;
    void ValidateDepartment(const QString &name);
    void ValidateUserRecord(const QString &name);
    void RefreshRightUserData();
    void saveDepartments();

    KzModuleCommands m_commands;
};

// The users window's commands (AdminCommands.cpp): one table of rows.
void kzAddUserCommands(TUser_DM *module, KzModuleCommands &commands);
