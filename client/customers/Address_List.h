#pragma once

#include <QPointer>
#include <QString>

#include "client/customers/Address_ListDM.h"
#include "client/widgets/TMDIForm.h"

class KzGridCommands;
class QAction;
class QMenu;
class QSplitter;
class QTreeWidgetItem;
class TAddress_ListDMForm;
class TKzGrid;
class TKzTreeView;

// The address book window: the user's categories as a tree on the left (the
// root "通讯录" and one node per category, each node carrying its category's
// Lookup_ID), the entries of the selected category in a grid on the right,
// a pop-up menu on each. Opened by the main window's command 8.
class TAddress_ListForm : public TMDIForm, public IAddress_ListWindow
{
    Q_OBJECT
public:
    static constexpr const char *LogName = "InsertLog_Address_List";

    explicit TAddress_ListForm(QWidget *AOwner = nullptr);
    ~TAddress_ListForm() override;

    void InitUI() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FindData() override;
    void RefreshData() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // Rebuilds the tree from the category dataset, fully expanded; no node
    // is current afterwards.
    void CreateTree() override;
    // The selection handler: nothing when the node is already current.
    void TreeSelect(QTreeWidgetItem *node);
    // Selects the category's node (the root for an empty id) and passes it
    // to the selection handler.
    void SelectTypeNode(const QString &Lookup_ID) override;
    // Removes the category's node and selects the node just before it.
    void RemoveTypeNode(const QString &Lookup_ID) override;
    QVariantList SelectedMailCells() const override;
    // The category id a node carries; empty for the root.
    static QString NodeType_ID(const QTreeWidgetItem *node);
    QTreeWidgetItem *RootNode() const;

    // The enabling rules of the two pop-up menus, as they are opened.
    void UpdateTypeMenu();
    void UpdateDetailMenu();
    // A double click in the grid: edits when the grid menu lets it.
    void GridDoubleClick();

    TAddress_ListDMForm *DM = nullptr;
    QSplitter *Splitter = nullptr;
    TKzTreeView *TreeView1 = nullptr;
    TKzGrid *KzGrid1 = nullptr;
    QMenu *Menu_Type = nullptr;
    QMenu *Menu_Detail = nullptr;
    // The tree node last selected.
    QTreeWidgetItem *CurrentNode = nullptr;

    // Grid menu items of the window itself (its grid commands').
    QAction *PrintAction = nullptr;
    QAction *ExportAction = nullptr;
    QAction *ShowColumnAction = nullptr;
    QAction *FullExpandAction = nullptr;
    QAction *FullCollapseAction = nullptr;

private:
    void createGrid();
    void createMenus();
    QTreeWidgetItem *findTypeNode(const QString &Lookup_ID) const;
    KzGridCommands *m_gridCommands = nullptr;
};
