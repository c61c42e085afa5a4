#pragma once

#include <QObject>
#include <QPointer>

class QMenu;
class TCustomerManagerDMForm;
class TCustomerTreeNode;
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

    // Builds (or rebuilds) the four branches from the data module's group rows.
    void CreateTree();
    // Reloads the template nodes under the custom-queries branch.
    void InitSelectTemplate();

    // The node last acted on; null before the first selection and after a rebuild.
    TCustomerTreeNode *FNode() const;

    // The tree's popup menu (set my groups); the window removes it outside the
    // system group.
    void SetPopupMenuAllowed(bool allowed);

    TKzTreeView *View() const;

private:
    TCustomerManagerDMForm &m_dm;
    QPointer<TKzTreeView> m_view;
    TCustomerTreeNode *m_node = nullptr;
};
