#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

#include "client/customers/CustomerTreeNode.h"
#include "client/kit/KzModuleCommands.h"

class QMenu;
class QTreeWidgetItem;
class TCustomerManagerDMForm;
class TKzTreeView;

// The customer window's tree of groups, queries and saved templates: which
// customers the list shows. Selecting a leaf loads the list through the data
// module; group and template branches load their children on first expansion.
class TCustomerTree : public QObject
{
    Q_OBJECT
public:
    // The view belongs to the window; the tree fills it and reacts to it.
    TCustomerTree(TCustomerManagerDMForm &dm, TKzTreeView *view, QObject *parent = nullptr);
    ~TCustomerTree() override;

    // The caption of the placeholder child that gives a branch not yet loaded
    // its expand button.
    static constexpr const char *PlaceholderCaption = "a";

    // Builds (or rebuilds) the four branches from the data module's group rows.
    void CreateTree();
    // Reloads the template nodes under the custom-queries branch.
    void InitSelectTemplate();

    // The node last acted on; null before the first selection, after a rebuild
    // and after ForgetNode.
    TCustomerTreeNode *FNode() const;
    // The list no longer shows a node's customers (a search filled it): no
    // node stays current or highlighted, so a click on any node loads it.
    void ForgetNode();

    // The tree's popup menu (set my groups); the window removes it outside the
    // system group. Until the window says so the tree has none.
    void SetPopupMenuAllowed(bool allowed);
    // The popup menu, also while it is removed.
    QMenu *PopupMenu() const;

    TKzTreeView *View() const;

    // What a click, a right click or an arrow key on `node` does: loads the
    // list the node stands for, unless it is the node last acted on. A failed
    // load raises its error; the grid is reattached first, and the tree and
    // the list filter point back at what the list still shows.
    void OnSelectItem(QTreeWidgetItem *node);
    // What expanding `node` does: loads a group field's values or the saved
    // templates the first time. A failed load raises its error and leaves the
    // node to load again on the next expansion.
    void OnExpanding(QTreeWidgetItem *node);

    // The first node whose record names `typeName` (a preset key or a group
    // field), in the tree's order; null when none does.
    TCustomerTreeNode *FindNodeByTypeName(const QString &typeName) const;

private:
    // A node with its record and images under `parent` (top level when null).
    TCustomerTreeNode *AddNode(QTreeWidgetItem *parent, const QString &caption, TTreeNodeType type,
                               const QString &typeName, const QString &name, bool expanded);
    void AddPlaceholder(QTreeWidgetItem *node);
    // One node per line "key=value" of the branch's group row.
    void AddBranchLines(QTreeWidgetItem *branch, const QString &branchValue, TTreeNodeType lineType, bool lineExpanded);
    void AddTemplateNodes(QTreeWidgetItem *customQuery);
    TCustomerTreeNode *FindNodeOfType(TTreeNodeType type) const;
    void LoadListFor(TCustomerTreeNode *node);
    void createPopupMenu();

    TCustomerManagerDMForm &m_dm;
    QPointer<TKzTreeView> m_view;
    // The node last acted on, forgotten when that node is removed.
    std::weak_ptr<TCustomerTypeInfo> m_node;
    QPointer<QMenu> m_popup;
    // The popup's command (the groups editor, forwarded to the data module).
    KzModuleCommands m_commands;
};
