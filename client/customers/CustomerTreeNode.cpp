#include "client/customers/CustomerTreeNode.h"

TCustomerTreeNode::TCustomerTreeNode(const QString &caption, TTreeNodeType type, const QString &typeName,
                                     const QString &name, bool expanded)
    : m_data(std::make_unique<TCustomerTypeInfo>())
{
    setText(0, caption);
    m_data->CustomerType_TypeName = typeName;
    m_data->CustomerType_Name = name;
    m_data->CustomerType_Expanded = expanded;
    m_data->TreeNode = this;
    m_data->TreeNodeType = type;
}

TCustomerTypeInfo *kzCustomerNodeData(const QTreeWidgetItem *item)
{
    const auto *node = dynamic_cast<const TCustomerTreeNode *>(item);
    return node ? node->Data() : nullptr;
}
