/*
 * Builds the nodes of the customer tree, draws their pictures and sorts them. A node's kind picks
 * a pair of image indexes, each index is painted as a small pixmap, and the pair becomes one icon
 * with a normal and a selected state. Each node owns a record that points back at it, and code
 * holding a plain tree item reaches that record through a checked cast. Sorting detaches a node's
 * children, orders them by caption key and attaches them again.
 */
#include "client/customers/CustomerTreeNode.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

#include "common/dataset/KzTextCollation.h"

namespace {

constexpr int kImageSize = 16;

QPixmap blankImage()
{
    QPixmap pixmap(kImageSize, kImageSize);
    // A new pixmap has undefined contents, so it must be filled before anything is painted over
    // it.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Two people side by side: the list of all customers.
QPixmap rootImage()
{
    QPixmap pixmap = blankImage();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The right figure is painted second and overlaps the left: the bodies span x 1.5 to 9.5 and
    // 6.5 to 14.5.
    const struct
    {
        QColor colour;
        qreal x;
    } people[] = {{QColor(0x6a, 0x8f, 0xc8), 5.5}, {QColor(0x2f, 0x5f, 0xa8), 10.5}};
    for (const auto &person : people) {
        p.setBrush(person.colour);
        p.drawEllipse(QPointF(person.x, 4.5), 2.6, 2.6);
        p.drawRoundedRect(QRectF(person.x - 4, 8, 8, 7), 2.5, 2.5);
    }
    return pixmap;
}

// A folder, open when selected.
QPixmap folderImage(bool open)
{
    QPixmap pixmap = blankImage();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xa0, 0x78, 0x10), 1));
    p.setBrush(QColor(0xe8, 0xb8, 0x3a));
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(0xf8, 0xd8, 0x70));
    if (open) {
        QPainterPath front;
        front.moveTo(3.5, 7.5);
        front.lineTo(15.5, 7.5);
        front.lineTo(13.5, 13.5);
        front.lineTo(1.5, 13.5);
        front.closeSubpath();
        p.drawPath(front);
    } else {
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    }
    return pixmap;
}

// A sheet with lines; the selected one carries a green tick.
QPixmap leafImage(bool selected)
{
    QPixmap pixmap = blankImage();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x70, 0x80, 0x90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
    p.setPen(QPen(QColor(0x90, 0xa8, 0xc8), 1));
    // The four lines sit at y 4.5, 7, 9.5 and 12, inside the sheet that ends at 14.5.
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(5.5, 4.5 + i * 2.5), QPointF(10.5, 4.5 + i * 2.5));
    if (selected) {
        p.setPen(QPen(QColor(0x20, 0x90, 0x30), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{QPointF(7.5, 11), QPointF(10, 13.5), QPointF(14.5, 8)});
    }
    return pixmap;
}

// Item views paint a selected item with the icon's Selected pixmap, so selecting a node changes
// its picture without any code here.
QIcon nodeIcon(TTreeNodeType type)
{
    const KzCustomerTreeImages images = kzCustomerTreeImages(type);
    QIcon icon;
    icon.addPixmap(kzCustomerTreeImage(images.ImageIndex), QIcon::Normal);
    icon.addPixmap(kzCustomerTreeImage(images.SelectedIndex), QIcon::Selected);
    return icon;
}

} // namespace

// The root shows the same picture in both states; every kind other than root and end point falls
// to the folder pair.
KzCustomerTreeImages kzCustomerTreeImages(TTreeNodeType type)
{
    switch (type) {
    case tntRoot: return {0, 0};
    case tntEndPoint: return {3, 4};
    default: return {1, 2};
    }
}

QPixmap kzCustomerTreeImage(int index)
{
    switch (index) {
    case 0: return rootImage();
    case 1: return folderImage(false);
    case 2: return folderImage(true);
    case 3: return leafImage(false);
    case 4: return leafImage(true);
    default: return QPixmap();
    }
}

TCustomerTreeNode::TCustomerTreeNode(const QString &caption, TTreeNodeType type, const QString &typeName,
                                     const QString &name, bool expanded)
    : m_data(std::make_shared<TCustomerTypeInfo>())
{
    setText(0, caption);
    m_data->CustomerType_TypeName = typeName;
    m_data->CustomerType_Name = name;
    m_data->CustomerType_Expanded = expanded;
    // A plain back pointer, valid only as long as the node. Holding the record through a locked
    // weak pointer does not keep the node alive.
    m_data->TreeNode = this;
    m_data->TreeNodeType = type;
    setIcon(0, nodeIcon(type));
}

// The cast gives null both for a null item and for a plain tree item, so callers must test the
// result.
TCustomerTypeInfo *kzCustomerNodeData(const QTreeWidgetItem *item)
{
    const auto *node = dynamic_cast<const TCustomerTreeNode *>(item);
    return node ? node->Data() : nullptr;
}

// Sorts one level only, and `node` must not be null. The children are detached, not deleted, so
// each one has to be added back.
void kzSortCustomerTreeChildren(QTreeWidgetItem *node)
{
    QList<QTreeWidgetItem *> children = node->takeChildren();
    struct Keyed
    {
        QCollatorSortKey key;
        QTreeWidgetItem *item;
    };
    // Each caption's collation key is computed once here instead of at every comparison.
    std::vector<Keyed> keyed;
    keyed.reserve(children.size());
    for (QTreeWidgetItem *child : children)
        keyed.push_back({KzTextCollation::sortKey(child->text(0)), child});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed &a, const Keyed &b) { return a.key.compare(b.key) < 0; });
    children.clear();
    for (const Keyed &k : keyed)
        children << k.item;
    node->addChildren(children);
}
