// The product window's type tree: built from the data module's type rows,
// one node per type under the root "All", each carrying its attribute.
#include <QApplication>
#include <QHash>
#include <QSet>
#include <QSignalBlocker>
#include <QStyle>

#include <memory>

#include "client/core/KzUiText.h"
#include "client/products/ProductManager.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/Product_TypeAttribute.h"
#include "client/widgets/KzControls.h"
#include "common/dataset/KzDataSet.h"

namespace {

// NewType stores types without a selected parent under this same ID, so the two constants have to
// agree.
const QString kRootId = QStringLiteral("1");

QIcon imageOf(int index)
{
    QStyle *style = QApplication::style();
    switch (index) {
    case TProductManagerForm::RootImage: return style->standardIcon(QStyle::SP_DirHomeIcon);
    case TProductManagerForm::TypeSelectedImage: return style->standardIcon(QStyle::SP_DirOpenIcon);
    default: return style->standardIcon(QStyle::SP_DirClosedIcon);
    }
}

// Both image numbers are stored in neighbouring roles for NodeImage to read back. The icon gets a
// separate pixmap for the selected state only if the two differ, as they do for types but not for
// the root.
void setImages(QTreeWidgetItem *node, int image, int selected)
{
    node->setData(0, TProductManagerForm::ImageRole, image);
    node->setData(0, TProductManagerForm::ImageRole + 1, selected);
    QIcon icon = imageOf(image);
    if (selected != image)
        icon.addPixmap(imageOf(selected).pixmap(16, 16), QIcon::Selected);
    node->setIcon(0, icon);
}

// The type rows by their parent's id, in the order read.
using TypeList = QMultiHash<QString, std::shared_ptr<TProduct_TypeAttribute>>;

// A closed dataset or a missing field gives an empty list, so the tree then shows just its root.
TypeList readTypes(const KzDataSet &types)
{
    TypeList list;
    if (!types.Active())
        return list;
    const int id = types.fieldIndex(QStringLiteral("Product_Type_ID"));
    const int name = types.fieldIndex(QStringLiteral("Product_Type_Name"));
    const int parent = types.fieldIndex(QStringLiteral("Product_Type_ParentID"));
    if (id < 0 || name < 0 || parent < 0)
        return list;
    for (int r = 0; r < types.RecordCount(); ++r) {
        const QString parentId = types.valueAt(r, parent).toString();
        // Keyed by the parent's ID, so addChildren gets a node's children with one lookup instead
        // of scanning the rows again for each node.
        list.insert(parentId,
                    std::make_shared<TProduct_TypeAttribute>(types.valueAt(r, name).toString(),
                                                             types.valueAt(r, id).toString(), parentId));
    }
    return list;
}

// Hangs the types whose parent is the node's type under it, and theirs below
// them. A type met a second time (rows whose parents run in a circle) is
// left out instead of recursing for ever.
void addChildren(QTreeWidgetItem *node, const TypeList &list, QSet<QString> &placed)
{
    const QString id = kzTypeId(node);
    const auto children = list.values(id);
    for (const auto &entry : children) {
        if (placed.contains(entry->Product_Type_ID))
            continue;
        // Marked before the recursion, so a descendant that names this type as its child finds it
        // already placed. A type whose chain of parents does not lead to the root is not reached
        // and gets no node.
        placed.insert(entry->Product_Type_ID);
        // The node gets a clone, so the pointer back to the node is set there and not on the
        // list's entry.
        auto *child = new TProductTypeNode(entry->Clone());
        child->attribute()->TypeTreeNode = child;
        TProductManagerForm::SetNodeImage(child);
        node->addChild(child);
        addChildren(child, list, placed);
    }
    // Sorted by the text in column 0, so the order in which the hash returns the children does not
    // matter.
    node->sortChildren(0, Qt::AscendingOrder);
}

} // namespace

void TProductManagerForm::SetNodeImage(QTreeWidgetItem *ANode)
{
    if (ANode)
        setImages(ANode, TypeImage, TypeSelectedImage);
}

// Returns the number stored by setImages. Without a node it is -1, which can't be confused with
// the 0 that a node without stored data gives.
int TProductManagerForm::NodeImage(const QTreeWidgetItem *ANode, bool selected)
{
    return ANode ? ANode->data(0, ImageRole + (selected ? 1 : 0)).toInt() : -1;
}

// Clearing the tree deletes its old nodes, so pointers to them must not be used after this call.
// Null types leave a tree with only the root.
void kzBuildProductTypeTree(QTreeWidget &tree, const KzDataSet *types)
{
    tree.clear();
    auto *root = new TProductTypeNode(std::make_shared<TProduct_TypeAttribute>(
        kzUiText(QStringLiteral("ProductManagerForm_All")), kRootId, QString()));
    setImages(root, TProductManagerForm::RootImage, TProductManagerForm::RootImage);
    tree.addTopLevelItem(root);
    if (types) {
        const TypeList list = readTypes(*types);
        // Starts with the root's ID, so a stored type row with the ID "1" does not appear as a
        // second root.
        QSet<QString> placed{kRootId};
        addChildren(root, list, placed);
    }
    tree.sortItems(0, Qt::AscendingOrder);
    root->setExpanded(true);
}

void TProductManagerForm::CreateTree()
{
    // Blocks the tree's signals until the function returns, so handlers don't react to a current
    // node vanishing or to a half-built tree.
    const QSignalBlocker quiet(KzTreeView1);
    kzBuildProductTypeTree(*KzTreeView1, m_dm ? &m_dm->Product_TypeDataSet : nullptr);
}
