#pragma once

#include <QString>
#include <QTreeWidgetItem>

#include <memory>

// The kinds of node of the customer tree; the ordinals are stored nowhere
// but other modules compare them, so they stay fixed.
enum TTreeNodeType {
    tntRoot = 0,
    tntMyGroup = 1,
    tntMyQuery = 2,
    tntCustomQuery = 3,
    tntTypePoint = 4,
    tntEndPoint = 5,
    tntSystemQuery = 6,
};

class TCustomerTreeNode;

// What a node of the customer tree stands for: a group field and its values,
// a date preset or a saved search template.
struct TCustomerTypeInfo
{
    QString CustomerType_TypeName;
    QString CustomerType_Name;
    bool CustomerType_Expanded = false;
    TCustomerTreeNode *TreeNode = nullptr;
    TTreeNodeType TreeNodeType = tntRoot;
};

// A tree node that owns its node data: removing the node frees it.
class TCustomerTreeNode : public QTreeWidgetItem
{
public:
    TCustomerTreeNode(const QString &caption, TTreeNodeType type, const QString &typeName = QString(),
                      const QString &name = QString(), bool expanded = false);

    TCustomerTypeInfo *Data() const { return m_data.get(); }

private:
    std::unique_ptr<TCustomerTypeInfo> m_data;
};

// The node data of any tree item; null for an item without.
TCustomerTypeInfo *kzCustomerNodeData(const QTreeWidgetItem *item);
