#pragma once

#include <QIcon>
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

// The tree's image list: 0 the root, 1 and 2 a branch (closed, selected),
// 3 and 4 a leaf (normal, selected). Which pair a kind shows.
struct KzCustomerTreeImages
{
    int ImageIndex;
    int SelectedIndex;
};
KzCustomerTreeImages kzCustomerTreeImages(TTreeNodeType type);
// The picture of image `index` (0..4); a null pixmap outside that range.
QPixmap kzCustomerTreeImage(int index);

// A tree node that owns its node data: removing the node frees it. The node
// shows the images of its kind.
class TCustomerTreeNode : public QTreeWidgetItem
{
public:
    TCustomerTreeNode(const QString &caption, TTreeNodeType type, const QString &typeName = QString(),
                      const QString &name = QString(), bool expanded = false);

    TCustomerTypeInfo *Data() const { return m_data.get(); }
    // Expires when the node is removed: a reference that never dangles.
    std::weak_ptr<TCustomerTypeInfo> WeakData() const { return m_data; }
    int ImageIndex() const { return kzCustomerTreeImages(m_data->TreeNodeType).ImageIndex; }
    int SelectedIndex() const { return kzCustomerTreeImages(m_data->TreeNodeType).SelectedIndex; }

private:
    std::shared_ptr<TCustomerTypeInfo> m_data;
};

// The node data of any tree item; null for an item without.
TCustomerTypeInfo *kzCustomerNodeData(const QTreeWidgetItem *item);

// Orders the children of `node` by caption as the users' collation sorts
// (Chinese by pinyin); equal captions keep their order.
void kzSortCustomerTreeChildren(QTreeWidgetItem *node);
