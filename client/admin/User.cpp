/*
 * Shows departments as a tree and the users of the selected one in a grid, while the data and most
 * commands stay in the data module. A selected node leads through KzTreeView1SelectItem to the
 * module's GetUser, which refills the dataset the grid displays. Nodes carry just the department
 * name, so a node finds its record by locating that name in DepartmentDataSet, whose current row
 * the module's commands then work on. The window lends the module two callbacks in its constructor
 * and takes them back in its destructor.
 */
#include "client/admin/User.h"
#include "client/kit/KzGridCommands.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include "client/admin/AdminCommandNames.h"
#include "client/admin/UserDM.h"
#include "client/core/DM_Client.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/SetGridForm.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/util/KzUtils.h"

namespace {

const QLatin1String kUserLogName("InsertLog_User");

// The field name is used three ways: as the dataset field, to find the column again in InitUI, and
// as the tail of the caption key. A new row therefore needs a UI text too, as "Duty" has
// "UserForm_Duty".
struct UserColumn
{
    const char *field;
    KzGridEditor editor = KzGridEditor::Text;
};

// The grid's columns in their order; captions "UserForm_" + the field.
const UserColumn kUserColumns[] = {
    {"User_Name"},
    {"User_Sex"},
    {"Duty"},
    {"User_Mgr", KzGridEditor::Check},
    {"User_Birthday"},
    {"User_InDate"},
    {"User_PhoneWork"},
    {"User_Mobile"},
    {"User_PhoneHome"},
    {"User_Mail"},
    {"User_IDCard"},
    {"User_Address"},
    {"User_OutDate"},
    {"User_Custom1"},
    {"User_Custom2"},
    {"User_Custom3"},
    {"User_Select1"},
    {"User_Select2"},
    {"User_Select3"},
    {"User_CustomDate1"},
    {"User_CustomDate2"},
    {"User_Memo", KzGridEditor::Memo},
};

} // namespace

TUserForm::TUserForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("UserForm"));
    // Has to come first: the menus below take their actions from DM, and the callbacks are set on
    // it.
    DM_ClientForm->GetDataModule(QStringLiteral("User_DM"), DM);

    KzTreeView1 = new TKzTreeView;
    KzTreeView1->setObjectName(QStringLiteral("KzTreeView1"));
    KzTreeView1->setHeaderHidden(true);
    KzTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    KzGrid1 = new TKzGrid;
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    for (const UserColumn &c : kUserColumns)
        KzGrid1->addColumn(QString::fromLatin1(c.field), QString(), c.editor);
    KzGrid1->setAllReadOnly(true);
    KzGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(KzTreeView1);
    splitter->addWidget(KzGrid1);
    // The grid (index 1) has the stretch factor, so extra width goes to it when the window grows.
    // The sizes act as weights, one fifth for the tree and four fifths for the grid.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 800});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // The menus show the data module's commands.
    dxBarPopupMenu1 = new QMenu(this);
    dxBarPopupMenu1->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    // The module keeps these actions; a QMenu does not own an action added this way, so they
    // outlive the window's menus.
    for (const char *name :
         {KzAdminCommand::NewDepartment, KzAdminCommand::EditDepartment, KzAdminCommand::DeleteDepartment})
        dxBarPopupMenu1->addAction(DM->Action(QString::fromLatin1(name)));
    dxBarPopupMenu2 = new QMenu(this);
    dxBarPopupMenu2->setObjectName(QStringLiteral("dxBarPopupMenu2"));
    for (const char *name : {KzAdminCommand::NewUser, KzAdminCommand::EditUser, KzAdminCommand::DeleteUser})
        dxBarPopupMenu2->addAction(DM->Action(QString::fromLatin1(name)));
    dxBarPopupMenu2->addSeparator();
    dxBarPopupMenu2->addAction(DM->Action(QLatin1String(KzAdminCommand::SendMail)));
    dxBarPopupMenu2->addSeparator();
    m_commands.create<TUserForm>(this,
                                 {
                                     {.name = "Menu_SetGrid", .run = [this] { SetGridUI(KzGrid1); }},
                                     {.name = KzAdminCommand::FullExpand, .run = [this] { KzGrid1->FullExpand(); }},
                                     {.name = KzAdminCommand::FullCollapse, .run = [this] { KzGrid1->FullCollapse(); }},
                                 });
    dxBarPopupMenu2->addActions(m_commands.actions());

    // For a scroll area the position comes in viewport coordinates, so the viewport has to map it,
    // not the tree widget.
    connect(KzTreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { dxBarPopupMenu1->popup(KzTreeView1->viewport()->mapToGlobal(pos)); });
    kzAttachGridMenu(KzGrid1, dxBarPopupMenu2, [this] { dxBarPopupMenu2Popup(); });
    connect(KzTreeView1, &TKzTreeView::SelectItem, this,
            [this](QTreeWidgetItem *node) { kzRunCommand([this, node] { KzTreeView1SelectItem(node); }); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { KzGrid1DblClick(); });

    // What the data module asks of the window while it is open.
    DM->RefreshTreeView = [this] { RefreshTreeView(); };
    DM->DepartmentSelected = [this] { return departmentSelected(); };
}

// The callbacks capture this window. Once they are cleared, the module skips the tree refresh and
// judges a selected department by its dataset alone.
TUserForm::~TUserForm()
{
    if (DM) {
        DM->RefreshTreeView = nullptr;
        DM->DepartmentSelected = nullptr;
    }
}

void TUserForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    Beginupdate();
    // m_root is still null here, so InitUI passes over the root's text; GetDepartMent then creates
    // the root with its caption.
    InitUI();
    GetDepartMent();
    // No node: the list starts empty.
    KzTreeView1SelectItem(nullptr);
    KzGrid1->setDataSource(DM->UserDataSource);
    Endupdate();
    SetSystemLogByOpen(kUserLogName);
}

void TUserForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(kUserLogName); });
    TMDIForm::FormDestroy(Sender);
}

void TUserForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("UserForm_Caption")));
    for (const UserColumn &c : kUserColumns)
        if (KzGridColumn *column = KzGrid1->columnByField(QString::fromLatin1(c.field)))
            KzGrid1->setColumnCaption(column->name,
                                      kzUiText(QStringLiteral("UserForm_") + QString::fromLatin1(c.field)));
    // Separators have no object name and are skipped. The name decides the key: one starting with
    // "Full" goes behind "MainForm_", the rest behind "UserForm_", with Menu_SetGrid as the
    // exception.
    for (QAction *action : dxBarPopupMenu1->actions() + dxBarPopupMenu2->actions()) {
        const QString name = action->objectName();
        if (name.isEmpty())
            continue;
        if (name == QLatin1String("Menu_SetGrid"))
            action->setText(kzUiText(QStringLiteral("MainForm_ShowColumn")));
        else if (name.startsWith(QLatin1String("Full")))
            action->setText(kzUiText(QStringLiteral("MainForm_") + name));
        else
            action->setText(kzUiText(QStringLiteral("UserForm_") + name));
    }
    if (m_root)
        m_root->setText(0, kzUiText(QStringLiteral("UserFormRoot")));
}

void TUserForm::GetDepartMent()
{
    // Loads before the tree is cleared, so a missing right or a failed load throws while the old
    // tree still stands.
    DM->GetDepartMent();
    // Deletes the old root item as well, so m_root must be replaced at once.
    KzTreeView1->clear();
    m_root = new QTreeWidgetItem(KzTreeView1, {kzUiText(QStringLiteral("UserFormRoot"))});
    KzDataSet &departments = DM->DepartmentDataSet;
    departments.First();
    while (!departments.Eof()) {
        new QTreeWidgetItem(m_root, {kzFieldText(departments, QStringLiteral("fieldvalue"))});
        departments.Next();
    }
    KzTreeView1->expandAll();
    KzTreeView1->setCurrentItem(m_root);
    KzTreeView1SelectItem(m_root);
}

bool TUserForm::departmentSelected() const
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    return node && node != m_root;
}

void TUserForm::KzTreeView1SelectItem(QTreeWidgetItem *node)
{
    if (!node) {
        // A fresh GUID belongs to no department, so this load brings no users.
        DM->GetUser(NewGUIDText());
        return;
    }
    if (node == m_root)
        return;
    // Locate moves the dataset to the named row, and CurrentDepartmentId reads the id from that
    // row, so the order matters. A name without a row leaves the user list as it is.
    if (DM->DepartmentDataSet.Locate(QStringLiteral("fieldvalue"), node->text(0)))
        DM->GetUser(DM->CurrentDepartmentId());
}

void TUserForm::RefreshTreeView()
{
    GetDepartMent();
    KzDataSet &departments = DM->DepartmentDataSet;
    if (!kzHasRows(departments))
        return;
    // With A, B and C loaded in that order, C ends up selected, even when A was the one edited.
    departments.Last();
    selectDepartment(kzFieldText(departments, QStringLiteral("fieldvalue")));
}

bool TUserForm::selectDepartment(const QString &name)
{
    for (int i = 0; m_root && i < m_root->childCount(); ++i) {
        QTreeWidgetItem *node = m_root->child(i);
        if (node->text(0) == name) {
            KzTreeView1->setCurrentItem(node);
            KzTreeView1SelectItem(node);
            return true;
        }
    }
    return false;
}

void TUserForm::RefreshData()
{
    TMDIForm::RefreshData();
    // Works by the current node, so a department reloads its users while the root leaves the list
    // alone.
    KzTreeView1SelectItem(KzTreeView1->currentItem());
}

void TUserForm::FindData()
{
    TMDIForm::FindData();
    KzGrid1->ShowFilterDialog();
}

void TUserForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid1});
}

void TUserForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid1});
}

void TUserForm::dxBarPopupMenu2Popup()
{
    const bool editable = DM->CurrentUserEditable();
    DM->Action(QLatin1String(KzAdminCommand::EditUser))->setEnabled(editable);
    DM->Action(QLatin1String(KzAdminCommand::DeleteUser))->setEnabled(editable);
}

void TUserForm::KzGrid1DblClick()
{
    // The actions keep the state of the last call, perhaps made for another row, so it is set anew
    // before it is read.
    dxBarPopupMenu2Popup();
    if (DM->Action(QLatin1String(KzAdminCommand::EditUser))->isEnabled())
        DM->Action(QLatin1String(KzAdminCommand::EditUser))->trigger();
}
