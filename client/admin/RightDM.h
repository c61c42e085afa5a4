#pragma once

#include <QAction>
#include <QHash>
#include <QString>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/kit/KzModuleCommands.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;

// The rights window's state: clicks change and store rights, clicks are
// ignored (the boxes are being filled), or the system group is shown (a
// click is undone).
enum TRightState { CanUpdateRight, ReadOnlyRight, MasterRight };

// The rights window's data and commands: the right groups with one rights
// row per class, the operators (which user logs in, in which group), the
// administrator's password change of an operator, and the data scopes. Every
// command checks the System right of "rcRight" itself, whoever calls it; the
// server's write guard refuses the same writes over TCP. Each save runs in
// a unit of work of its own; a name check and its save hold the name's lock
// row, so two administrators never store one group name, or two operator
// rows for one user.
class TRightDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "RightDMForm";
    explicit TRightDMForm(QObject *owner = nullptr);

    KzDataSet RightModuleDataSet;
    KzDataSet RightGroupDataSet;
    KzDataSet Right_ClassDataSet;
    KzDataSet UserDataSet;
    KzDataSet QueryGroupDataSet;
    KzDataSet DepartmentList;
    KzDataSet UserList;
    KzDataSource *RightModuleDataSource = nullptr;
    KzDataSource *RightGroupDataSource = nullptr;
    KzDataSource *Right_ClassDataSource = nullptr;
    KzDataSource *UserDataSource = nullptr;
    KzDataSource *QueryGroupDataSource = nullptr;
    KzDataSource *UserListDataSource = nullptr;

    // What the open rights window gives: its trees' rebuild after a group
    // was saved or deleted, and its state. Without a window: nothing to
    // rebuild, the state CanUpdateRight.
    std::function<void()> RefreshTreeView;
    std::function<TRightState()> RightState;

    QAction *Action(const QString &name) const { return m_commands.find(name); }

    // ---- loading
    void InitData() override;
    Q_INVOKABLE void GetUserData();
    void LoadLists(); // DepartmentList and UserList

    // The Right_Module_ID of the current group; empty without one.
    QString CurrentGroupId() const;
    bool CurrentGroupIsSystem() const;
    // The Right_Class_ID of a class name; empty when the database lacks it.
    QString ClassId(const QString &className) const { return m_classIds.value(className); }

    // ---- groups
    void NewRightGroup();
    void EditRightGroup();
    void DeleteRightGroup();
    // Appends a group (new key, not a system group) and its rows, one per
    // class with value 0; the dialog edits it.
    void AppendRightGroup();
    // Trims, checks and saves the group being edited; raises the check's
    // message (nothing saved).
    bool UpdateRightGroup();
    void CancelRightGroup();
    // The delete after the question; the checks run against the database.
    void DeleteCurrentGroup();
    // Saves the pending changes of the rights rows.
    void UpdateRight();

    // ---- operators
    void NewUser();
    void EditUser();
    void DeleteUser();
    void AppendRightUser();
    bool UpdateRightUser();
    void CancelRightUser();
    void DeleteCurrentRightUser();
    // Edit and delete are offered for an operator who is not the built-in
    // system user.
    bool CurrentOperatorEditable() const;
    void ChangePassword();

    // ---- data scopes
    void QueryGroupEdit();
    void UpdateQueryGroup();
    void CancelQueryGroup();

private:
    void requireRight() const;
    // Posts an open edit and saves the set's changes in one unit of work.
    void saveChanges(KzDataSet &dataSet, const QString &table, const QString &key);
    TRightState windowState() const;
    void ValidateRightGroup(const QString &name);
    void ValidateRightUser();

    KzModuleCommands m_commands;
    QHash<QString, QString> m_classIds;
    KzDataSet m_newPassword;
    bool m_groupSaved = false;
};

// The rights window's command table (AdminCommands.cpp).
void kzAddRightCommands(TRightDMForm *module, KzModuleCommands &commands);
