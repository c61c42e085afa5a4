#pragma once

#include <QString>
#include <QTreeWidgetItem>

#include <memory>

class KzDataSet;
class QTreeWidget;

// What a node of a product-type tree stands for. A copy of the tree (the
// type picker's) shares the attributes of the tree it copies.
class TProduct_TypeAttribute
{
public:
    TProduct_TypeAttribute() = default;
    TProduct_TypeAttribute(const QString &name, const QString &id, const QString &parentId);

    QString Product_TypeName() const { return FProduct_TypeName; }
    // Renames the node that carries the attribute too.
    void setProduct_TypeName(const QString &name);

    QString Product_Type_ID;       // "1" for the root
    QString Product_Type_ParentID; // the parent's id
    QTreeWidgetItem *TypeTreeNode = nullptr;

    std::shared_ptr<TProduct_TypeAttribute> Clone() const;

private:
    QString FProduct_TypeName;
};

// A tree node that carries a type attribute.
class TProductTypeNode : public QTreeWidgetItem
{
public:
    explicit TProductTypeNode(std::shared_ptr<TProduct_TypeAttribute> attribute);
    // A copy of `other` and its whole subtree, sharing their attributes.
    static TProductTypeNode *cloneTree(const TProductTypeNode &other);

    const std::shared_ptr<TProduct_TypeAttribute> &attribute() const { return m_attribute; }

private:
    std::shared_ptr<TProduct_TypeAttribute> m_attribute;
};

// The attribute of a node of a product-type tree; null for any other node.
TProduct_TypeAttribute *kzTypeAttribute(const QTreeWidgetItem *node);
// The type id of a node ("1" for the root); empty for none.
QString kzTypeId(const QTreeWidgetItem *node);

// Builds a type tree anew: the root "All" (type "1") and under it every type
// of the rows (Product_Type_ID, Product_Type_Name, Product_Type_ParentID)
// below its parent, each level sorted by name; the root expanded. Without
// rows only the root.
void kzBuildProductTypeTree(QTreeWidget &tree, const KzDataSet *types);
