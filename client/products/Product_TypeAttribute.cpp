/*
 * Ties the nodes of a product-type tree to the types they stand for. Each TProductTypeNode holds
 * its attribute through a shared pointer, while the attribute points back at one node without
 * owning it. Helpers lead from a plain tree item to its attribute and id.
 */
#include "client/products/Product_TypeAttribute.h"

TProduct_TypeAttribute::TProduct_TypeAttribute(const QString &name, const QString &id, const QString &parentId)
    : Product_Type_ID(id), Product_Type_ParentID(parentId), FProduct_TypeName(name)
{
}

void TProduct_TypeAttribute::setProduct_TypeName(const QString &name)
{
    FProduct_TypeName = name;
    if (TypeTreeNode)
        TypeTreeNode->setText(0, name);
}

std::shared_ptr<TProduct_TypeAttribute> TProduct_TypeAttribute::Clone() const
{
    auto copy = std::make_shared<TProduct_TypeAttribute>(FProduct_TypeName, Product_Type_ID, Product_Type_ParentID);
    copy->TypeTreeNode = TypeTreeNode;
    return copy;
}

TProductTypeNode::TProductTypeNode(std::shared_ptr<TProduct_TypeAttribute> attribute)
    : m_attribute(std::move(attribute))
{
    if (m_attribute) {
        setText(0, m_attribute->Product_TypeName());
        // The first node to take an attribute stays its TypeTreeNode. A node made by cloneTree
        // finds the pointer set and leaves it, so a rename reaches the source tree's node and not
        // the copy's.
        if (!m_attribute->TypeTreeNode)
            m_attribute->TypeTreeNode = this;
    }
}

TProductTypeNode *TProductTypeNode::cloneTree(const TProductTypeNode &other)
{
    auto *copy = new TProductTypeNode(other.m_attribute);
    copy->setText(0, other.text(0));
    copy->setIcon(0, other.icon(0));
    for (int i = 0; i < other.childCount(); ++i)
        if (const auto *child = dynamic_cast<const TProductTypeNode *>(other.child(i)))
            copy->addChild(cloneTree(*child));
    return copy;
}

TProduct_TypeAttribute *kzTypeAttribute(const QTreeWidgetItem *node)
{
    // The cast gives null both for a null node and for an item of another class.
    const auto *typed = dynamic_cast<const TProductTypeNode *>(node);
    return typed ? typed->attribute().get() : nullptr;
}

QString kzTypeId(const QTreeWidgetItem *node)
{
    const TProduct_TypeAttribute *attribute = kzTypeAttribute(node);
    return attribute ? attribute->Product_Type_ID : QString();
}
