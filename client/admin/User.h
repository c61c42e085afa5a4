#pragma once

#include <QPointer>

#include "client/kit/KzModuleCommands.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/TMDIForm.h"

class QMenu;
class TUser_DM;

// The users window: the department tree on the left (root "部门", a node per
// department) and the users of the selected department on the right. The
// data and commands are the users data module's ("User_DM", kept until the
// next login); the window gives it the dialogs and the tree.
class TUserForm : public TMDIForm
{
    Q_OBJECT
public:
    explicit TUserForm(QWidget *AOwner = nullptr);
    ~TUserForm() override;

    void FormCreate(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    void InitUI() override;
    void RefreshData() override;
    // The grid's filter dialog.
    void FindData() override;
    // The grid's layout, per user.
    void StoreUI() override;
    void RestoreUI() override;

    // Rebuilds the tree from a fresh department list; the root selected.
    void GetDepartMent();
    // The users of the department whose node is selected; the root keeps the
    // list, no node empties it.
    void KzTreeView1SelectItem(QTreeWidgetItem *node);
    // After a department dialog or a deletion: the tree again, the node of
    // the department the list ends on selected.
    void RefreshTreeView();
    // Edit and delete only for a current user who is not built in.
    void dxBarPopupMenu2Popup();
    void KzGrid1DblClick();
    // Selects the node of the department of that name; false when none.
    bool selectDepartment(const QString &name);

    TUser_DM *DM = nullptr;
    TKzTreeView *KzTreeView1 = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    QMenu *dxBarPopupMenu1 = nullptr; // the tree's
    QMenu *dxBarPopupMenu2 = nullptr; // the grid's

private:
    KzModuleCommands m_commands; // the grid menu's own items
    bool departmentSelected() const;

    QTreeWidgetItem *m_root = nullptr;
};
