/*
 * Shows the regions as a tree and moves the current channel of the shared channel data module to
 * the one picked. The constructor builds the tree once from the module's region dataset; each
 * showing only sets the selection to the channel's present region. OK, or a double click on a
 * leaf, passes the selected node's key to the module and closes the dialog, while an error thrown
 * on the way leaves it open.
 */
#include "client/partners/SetChannelChangeRegion.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/core/KzUiText.h"
#include "client/partners/ChannelManagerDM.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

TSetChannelChangeRegionForm::TSetChannelChangeRegionForm(QWidget *AOwner)
    : TSetForm(AOwner), m_dm(TChannelManagerDMForm::Instance())
{
    setObjectName(QStringLiteral("SetChannelChangeRegionForm"));
    KzTreeView1 = new QTreeWidget(this);
    KzTreeView1->setObjectName(QStringLiteral("KzTreeView1"));
    KzTreeView1->setHeaderHidden(true);
    KzTreeView1->setMinimumSize(280, 320);
    Button_OK = new QPushButton(this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setDefault(true);
    Button_Cancel = new QPushButton(this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(KzTreeView1, 1);
    layout->addLayout(buttons);
    kzConnectCommand(Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(KzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node) {
        // Only a leaf acts as OK; on a node with children a double click keeps its usual meaning
        // of expanding or collapsing. The handler can throw, hence the command wrapper here too.
        if (node && node->childCount() == 0)
            kzRunCommand([this] { Button_OKClick(); });
    });
    // Sets texts on both buttons, so it has to run after they are created.
    InitUI();

    // The root first, then every region under its parent, depth first.
    auto *root = new QTreeWidgetItem(KzTreeView1, {kzUiText(QStringLiteral("ProductManagerForm_All"))});
    root->setData(0, RegionIDRole, QStringLiteral("1"));
    // The root's key counts as seen from the start, so a region row with key 1 is not added below
    // the root.
    QStringList seen{QStringLiteral("1")};
    addChildren(root, QStringLiteral("1"), seen);
    root->setExpanded(true);
}

void TSetChannelChangeRegionForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SetChannelChangeRegionForm_Caption")));
    Button_OK->setText(kzUiText(QStringLiteral("SetChannelChangeRegionForm_OK")));
    Button_Cancel->setText(kzUiText(QStringLiteral("SetChannelChangeRegionForm_Cancel")));
}

void TSetChannelChangeRegionForm::addChildren(QTreeWidgetItem *node, const QString &parentId, QStringList &seen)
{
    for (const auto &[id, name] : TChannelManagerDMForm::childRegions(m_dm->RegionDataSet, parentId)) {
        // A region listed as its own ancestor is shown once.
        if (seen.contains(id))
            continue;
        // Marked before descending, which is what ends a cycle. With 5 under 1, 7 under 5 and 5
        // again under 7, the call for 7 finds 5 already seen and stops. The list is shared by the
        // whole walk, so a key gets one node at most.
        seen << id;
        auto *child = new QTreeWidgetItem(node, {name});
        child->setData(0, RegionIDRole, id);
        addChildren(child, id, seen);
    }
}

QTreeWidgetItem *TSetChannelChangeRegionForm::NodeOfRegion(const QString &regionId) const
{
    // An empty key selects nothing, not even the root.
    if (regionId.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it)
        if ((*it)->data(0, RegionIDRole).toString() == regionId)
            return *it;
    return nullptr;
}

void TSetChannelChangeRegionForm::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    const QString current = kzHasRows(m_dm->ChannelDataSet)
        ? kzFieldText(m_dm->ChannelDataSet, QStringLiteral("Channel_RegionID"))
        : QString();
    // Drops the selection of an earlier showing, which would otherwise stay when this channel's
    // region has no node.
    KzTreeView1->setCurrentItem(nullptr);
    KzTreeView1->clearSelection();
    if (QTreeWidgetItem *node = NodeOfRegion(current)) {
        KzTreeView1->setCurrentItem(node);
        node->setExpanded(true);
        KzTreeView1->scrollToItem(node);
    }
}

void TSetChannelChangeRegionForm::Button_OKClick()
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    // A tree can have a current item that is not selected, for example after taking the focus, so
    // both are checked.
    if (!node || !node->isSelected())
        throw KzError(kzUiText(QStringLiteral("SetChannelChangeRegionForm_NoRegion")));
    // The root files the channel under no region.
    m_dm->MoveChannelToRegion(node->data(0, RegionIDRole).toString());
    accept();
}
