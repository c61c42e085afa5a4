/*
 * Shows the address book as a tree of categories and a grid of entries, with a pop-up menu on
 * each. The data module owns the datasets and the command actions; the window displays them. A
 * selected node goes through TreeSelect to the data module, which filters the entry dataset behind
 * the grid. After a category is saved or deleted, the data module calls back through ListForm to
 * rebuild the tree or take out one node. CurrentNode and the data module's own record of the
 * selection must change together, so CreateTree resets both and TreeSelect moves both on.
 */
#include "client/customers/Address_List.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidgetItem>

#include "client/core/DM_Client.h"
#include "client/customers/Address_ListDM.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/kit/KzGridCommands.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzField.h"

namespace {

// Item data role that holds a category's Lookup_ID. The root is never given this data, so reading
// it there yields an empty string, and an empty id stands for the root here and in the data
// module.
constexpr int TypeIDRole = Qt::UserRole + 1;

// The tree's pictures: the root, a category, a selected category.
QIcon rootIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_DirHomeIcon);
}

// Adds the open-folder pixmaps to the closed-folder icon under its Selected mode, one for each
// size the style offers, so the tree switches pictures without any code on selection. If the style
// lists no sizes, nothing is added and a selected node still shows a closed folder.
QIcon typeIcon()
{
    QIcon icon = QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon open = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
    for (const QSize &size : open.availableSizes())
        icon.addPixmap(open.pixmap(size), QIcon::Selected);
    return icon;
}

struct GridColumn
{
    const char *field;
    KzGridEditor editor;
};

// The grid's columns in the order they are added. Each field name serves three times: as the
// dataset field, as the key of the caption text, and, after the prefix Column_, as the name by
// which InitUI finds the column.
const GridColumn kColumns[] = {
    {"Address_List_Name", KzGridEditor::Text},     {"Address_List_Sex", KzGridEditor::Text},
    {"Address_List_Phone", KzGridEditor::Text},    {"Address_List_Mobile", KzGridEditor::Text},
    {"Address_List_Mail", KzGridEditor::Text},     {"Address_List_OICQ", KzGridEditor::Text},
    {"Address_List_ICQ", KzGridEditor::Text},      {"Address_List_MSN", KzGridEditor::Text},
    {"Address_List_Address", KzGridEditor::Text},  {"Address_List_Birthday", KzGridEditor::Date},
    {"Address_List_HomePage", KzGridEditor::Text}, {"Address_List_Memo", KzGridEditor::Text},
};

} // namespace

TAddress_ListForm::TAddress_ListForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("Address_ListForm"));
    Splitter = new QSplitter(Qt::Horizontal, this);
    TreeView1 = new TKzTreeView(Splitter);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    KzGrid1 = new TKzGrid(Splitter);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    Splitter->addWidget(TreeView1);
    Splitter->addWidget(KzGrid1);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({200, 800});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter);

    // Paired with the Endupdate in FormShow, so the update bracket stays open from construction
    // until the window is shown.
    Beginupdate();
    // Needed before the grid and the menus, which take its data source and its actions. Instance
    // also reloads the book when another user has logged in, so the tree built by InitUI holds the
    // present user's categories.
    DM = TAddress_ListDMForm::Instance();
    DM->ListForm = this;
    createGrid();
    createMenus();
    connect(TreeView1, &TKzTreeView::SelectItem, this,
            [this](QTreeWidgetItem *node) { kzRunCommand([&] { TreeSelect(node); }); });
    // Comes last, because it writes captions to the columns and commands created above and then
    // builds the tree from the data module's categories.
    InitUI();
}

// The data module's ListForm lets go of the window by itself (KzWindowLink);
// the data module may already be gone after a new login.
TAddress_ListForm::~TAddress_ListForm() = default;

void TAddress_ListForm::createGrid()
{
    // The captions are left empty here; InitUI fills them in.
    for (const GridColumn &column : kColumns)
        KzGrid1->addColumn(QString::fromLatin1(column.field), QString(), column.editor);
    KzGrid1->setDataSource(DM->Address_ListDataSource);
    // The grid shows; the dialogs edit.
    KzGrid1->setAllReadOnly(true);
    KzGrid1->setNewItemRowVisible(false);
    KzGrid1->setNavigatorVisible(false);
    KzGrid1->setCellSelect(false);
    // SendMail collects its recipients from the selected rows through SelectedMailCells. Edit,
    // Delete, SendNote, OpenQQ and OpenMSN work on the dataset's current row instead.
    KzGrid1->setMultiSelect(true);
    KzGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    KzGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(KzGrid1, &TKzGrid::doubleClicked, this, [this] { kzRunCommand([this] { GridDoubleClick(); }); });
}

void TAddress_ListForm::createMenus()
{
    // The menu shows the data module's own QAction objects, not copies, so a text or an enabled
    // state set on one holds wherever that action is used. The menu does not take ownership of
    // them.
    Menu_Type = new QMenu(this);
    Menu_Type->setObjectName(QStringLiteral("Menu_Type"));
    for (const char *name : {KzCustomerCommand::Type_Add, KzCustomerCommand::Type_Edit, KzCustomerCommand::Type_Delete})
        Menu_Type->addAction(DM->Action(QString::fromLatin1(name)));
    connect(Menu_Type, &QMenu::aboutToShow, this, [this] { kzRunCommand([this] { UpdateTypeMenu(); }); });
    // For a scroll area Qt reports this position in viewport coordinates, so it is mapped through
    // the viewport; mapping it through the tree widget itself would shift the menu by the frame
    // and header.
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Menu_Type->popup(TreeView1->viewport()->mapToGlobal(pos)); });

    Menu_Detail = new QMenu(this);
    Menu_Detail->setObjectName(QStringLiteral("Menu_Detail"));
    for (const char *name : {KzCustomerCommand::Address_List_Add, KzCustomerCommand::Address_List_Edit,
                             KzCustomerCommand::Address_List_Delete})
        Menu_Detail->addAction(DM->Action(QString::fromLatin1(name)));
    Menu_Detail->addSeparator();
    for (const char *name : {KzCustomerCommand::SendMail, KzCustomerCommand::SendNote, KzCustomerCommand::OpenQQ,
                             KzCustomerCommand::OpenMSN})
        Menu_Detail->addAction(DM->Action(QString::fromLatin1(name)));
    Menu_Detail->addSeparator();
    const KzGridCommands::Names names = {QStringLiteral("Print"), QStringLiteral("Export"),
                                         QStringLiteral("ShowColumn"), QStringLiteral("FullExpand"),
                                         QStringLiteral("FullCollapse")};
    m_gridCommands = new KzGridCommands(this, names, [this] { return KzGrid1; });
    PrintAction = m_gridCommands->action(KzGridCommands::Print);
    ExportAction = m_gridCommands->action(KzGridCommands::Export);
    ShowColumnAction = m_gridCommands->action(KzGridCommands::Columns);
    FullExpandAction = m_gridCommands->action(KzGridCommands::Expand);
    FullCollapseAction = m_gridCommands->action(KzGridCommands::Collapse);
    Menu_Detail->addActions({PrintAction, ExportAction});
    Menu_Detail->addSeparator();
    Menu_Detail->addAction(ShowColumnAction);
    Menu_Detail->addSeparator();
    Menu_Detail->addActions({FullExpandAction, FullCollapseAction});
    connect(Menu_Detail, &QMenu::aboutToShow, this, [this] { kzRunCommand([this] { UpdateDetailMenu(); }); });
    kzAttachGridMenu(KzGrid1, Menu_Detail);
}

// Each run ends in CreateTree and therefore drops the tree selection.
void TAddress_ListForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Address_List_Caption")));
    for (const GridColumn &column : kColumns) {
        const QString field = QString::fromLatin1(column.field);
        KzGrid1->setColumnCaption(QStringLiteral("Column_") + field, kzUiText(field));
    }
    // Command name and text key. The names must be among those the data module registers, because
    // Action() returns null for an unknown one.
    const std::pair<const char *, const char *> texts[] = {
        {KzCustomerCommand::Type_Add, "Address_List_TypeAdd"},
        {KzCustomerCommand::Type_Edit, "Address_List_TypeEdit"},
        {KzCustomerCommand::Type_Delete, "Address_List_TypeDelete"},
        {KzCustomerCommand::Address_List_Add, "Address_List_Add"},
        {KzCustomerCommand::Address_List_Edit, "Address_List_Edit"},
        {KzCustomerCommand::Address_List_Delete, "Address_List_Delete"},
        {KzCustomerCommand::SendMail, "Address_List_SendMail"},
        {KzCustomerCommand::SendNote, "Address_List_SendNote"},
        {KzCustomerCommand::OpenQQ, "Address_List_OpenQQ"},
        {KzCustomerCommand::OpenMSN, "Address_List_OpenMSN"},
    };
    for (const auto &[action, key] : texts)
        DM->Action(QString::fromLatin1(action))->setText(kzUiText(QString::fromLatin1(key)));
    m_gridCommands->setCaptions(QStringLiteral("Address_List_Print"), QStringLiteral("Address_List_Export"));
    CreateTree();
}

void TAddress_ListForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    SetSystemLogByOpen(QString::fromLatin1(LogName));
}

void TAddress_ListForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
}

// Mirrors FormCreate: there the base class runs before the log entry, here the log entry comes
// first.
void TAddress_ListForm::FormDestroy(QObject *Sender)
{
    SetSystemLogByClose(QString::fromLatin1(LogName));
    TMDIForm::FormDestroy(Sender);
}

void TAddress_ListForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    DM_ClientForm->LoadGridUI({KzGrid1});
}

void TAddress_ListForm::StoreUI()
{
    TMDIForm::StoreUI();
    DM_ClientForm->SaveGridUI({KzGrid1});
}

void TAddress_ListForm::FindData()
{
    KzGrid1->ShowFilterDialog();
}

void TAddress_ListForm::RefreshData()
{
    DM->InitData();
    TreeSelect(TreeView1->currentItem());
}

// ---------------------------------------------------------------- the tree

void TAddress_ListForm::CreateTree()
{
    // The nodes are deleted here, so CurrentNode must be dropped with them. A stale pointer could
    // equal the address of a new node, and TreeSelect would then ignore a real selection.
    // TypeNodesCleared makes the data module forget its selection as well.
    TreeView1->clear();
    CurrentNode = nullptr;
    DM->TypeNodesCleared();
    auto *root = new QTreeWidgetItem(TreeView1, {kzUiText(QStringLiteral("Address_List_Caption"))});
    root->setIcon(0, rootIcon());
    KzDataSet &types = DM->Address_List_Type;
    const QIcon icon = typeIcon();
    const KzField &id = types.FieldByName(QStringLiteral("Lookup_ID"));
    const KzField &entry = types.FieldByName(QStringLiteral("Entry"));
    // The scan moves the dataset's cursor to the end, and the controls are disabled so that they
    // do not follow it. Code that needs a certain category afterwards has to Locate it again.
    types.DisableControls();
    for (types.First(); !types.Eof(); types.Next()) {
        auto *node = new QTreeWidgetItem(root, {entry.AsString()});
        node->setData(0, TypeIDRole, id.AsString());
        node->setIcon(0, icon);
    }
    types.EnableControls();
    TreeView1->expandAll();
}

QVariantList TAddress_ListForm::SelectedMailCells() const
{
    return KzGrid1 ? KzGrid1->selectedValues(QStringLiteral("Address_List_Mail")) : QVariantList();
}

QTreeWidgetItem *TAddress_ListForm::RootNode() const
{
    return TreeView1->topLevelItem(0);
}

QString TAddress_ListForm::NodeType_ID(const QTreeWidgetItem *node)
{
    return node ? node->data(0, TypeIDRole).toString() : QString();
}

// An empty id finds the root, an unknown id gives null. Only the root's direct children are
// searched, because categories are not nested.
QTreeWidgetItem *TAddress_ListForm::findTypeNode(const QString &Lookup_ID) const
{
    QTreeWidgetItem *root = RootNode();
    if (!root || Lookup_ID.isEmpty())
        return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (NodeType_ID(root->child(i)) == Lookup_ID)
            return root->child(i);
    return nullptr;
}

// The check against CurrentNode lets SelectTypeNode and RemoveTypeNode call this right after
// setCurrentItem: if the tree's signal has already brought the node here, the second call does
// nothing.
void TAddress_ListForm::TreeSelect(QTreeWidgetItem *node)
{
    if (!node || node == CurrentNode)
        return;
    CurrentNode = node;
    DM->TypeNodeSelected(NodeType_ID(node));
}

void TAddress_ListForm::SelectTypeNode(const QString &Lookup_ID)
{
    QTreeWidgetItem *node = findTypeNode(Lookup_ID);
    if (!node)
        return;
    TreeView1->setCurrentItem(node);
    TreeSelect(node);
}

void TAddress_ListForm::RemoveTypeNode(const QString &Lookup_ID)
{
    QTreeWidgetItem *node = findTypeNode(Lookup_ID);
    if (!node || node == RootNode())
        return;
    // Looked up while the node still exists. With categories A, B and C, removing B selects A, and
    // removing A selects the root, which is the item above it. The root also steps in when there
    // is no item above.
    QTreeWidgetItem *before = TreeView1->itemAbove(node);
    if (CurrentNode == node)
        CurrentNode = nullptr;
    delete node;
    if (!before)
        before = RootNode();
    TreeView1->setCurrentItem(before);
    TreeSelect(before);
}

// ---------------------------------------------------------------- menus

void TAddress_ListForm::UpdateTypeMenu()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    // True from one category upwards. Edit and Delete are hidden on the root, which has no parent;
    // Type_Add is not touched here and stays available everywhere.
    const bool severalNodes = RootNode() && RootNode()->childCount() > 0;
    const bool onCategory = node && node->parent();
    for (const char *name : {KzCustomerCommand::Type_Edit, KzCustomerCommand::Type_Delete}) {
        QAction *action = DM->Action(QString::fromLatin1(name));
        action->setEnabled(severalNodes);
        action->setVisible(onCategory);
    }
}

void TAddress_ListForm::UpdateDetailMenu()
{
    // A new entry must be filed under a category, so Add depends on the category list, while Edit
    // and Delete depend on the entry list.
    DM->Action(QString::fromLatin1(KzCustomerCommand::Address_List_Add))->setEnabled(!DM->Address_List_Type.IsEmpty());
    const bool hasRow = !DM->Address_List.IsEmpty();
    DM->Action(QString::fromLatin1(KzCustomerCommand::Address_List_Edit))->setEnabled(hasRow);
    DM->Action(QString::fromLatin1(KzCustomerCommand::Address_List_Delete))->setEnabled(hasRow);
    m_gridCommands->applyRights(
        [](const QString &rightClass) { return DM_ClientForm->HasRight(rightClass, rtSystem, roInsert); });
}

void TAddress_ListForm::GridDoubleClick()
{
    // The enabled state may date from the last time the menu was opened, or the menu may never
    // have been opened, so it is worked out afresh before it decides about the edit.
    UpdateDetailMenu();
    if (DM->Action(QString::fromLatin1(KzCustomerCommand::Address_List_Edit))->isEnabled())
        DM->Address_List_Edit();
}
