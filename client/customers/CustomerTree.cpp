#include "client/customers/CustomerTree.h"

#include "client/customers/CustomerTreeNode.h"
#include "client/widgets/KzControls.h"

TCustomerTree::TCustomerTree(TCustomerManagerDMForm &dm, TKzTreeView *view, QObject *parent)
    : QObject(parent), m_dm(dm), m_view(view)
{
}

TCustomerTree::~TCustomerTree() = default;

void TCustomerTree::CreateTree()
{
    // Filled in with the tree's branches.
}

void TCustomerTree::InitSelectTemplate() {}

TCustomerTreeNode *TCustomerTree::FNode() const
{
    return m_node;
}

void TCustomerTree::SetPopupMenuAllowed(bool) {}

TKzTreeView *TCustomerTree::View() const
{
    return m_view;
}
