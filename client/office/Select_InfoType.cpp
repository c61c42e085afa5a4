/*
 * Copies the categories of a source tree into the dialog's own tree and reports the key of the
 * node chosen there. The constructor makes the root by hand and addCategories fills in the rest,
 * storing each node's key under TypeKeyRole. The OK handler and nodeOf read the keys back through
 * keyOf. run either hands the dialog to the stored runner or opens it modally, and returns
 * nothing, so callers read chosenKey() afterwards.
 */
#include "client/office/Select_InfoType.h"

#include <QPushButton>
#include <QQueue>
#include <QTreeWidget>

#include "client/core/KzUiText.h"
#include "client/office/InfoManager.h"
#include "client/office/InfoManagerDM.h"
#include "client/widgets/KzLayouting.h"

namespace {

// The role of the picker's own nodes; nodes of the source tree are read through
// TInfoManagerForm::keyOf instead.
constexpr int TypeKeyRole = Qt::UserRole;

// One runner is shared by the pickers of the whole process. It stays in force until setRunner
// replaces it, and an empty function brings the modal loop back.
TSelect_InfoTypeForm::Runner &pickerRunner()
{
    static TSelect_InfoTypeForm::Runner r;
    return r;
}

bool isCategory(const QTreeWidgetItem *node)
{
    return TInfoManagerForm::kindOf(node) == TInfoManagerDMForm::kFolderKind;
}

// Whether a category lies anywhere below the node.
bool holdsCategory(const QTreeWidgetItem *node)
{
    // The node itself does not count, so callers test it with isCategory first. The search stops
    // at the first hit.
    for (int i = 0; i < node->childCount(); ++i)
        if (isCategory(node->child(i)) || holdsCategory(node->child(i)))
            return true;
    return false;
}

} // namespace

TSelect_InfoTypeForm::TSelect_InfoTypeForm(const QTreeWidgetItem *knowledgeRoot, const QString &currentNode,
                                           QWidget *AOwner)
    : TSetForm(AOwner), CurrentNode(currentNode)
{
    setObjectName(QStringLiteral("Select_InfoTypeForm"));
    KzTreeView1 = new QTreeWidget(this);
    KzTreeView1->setObjectName(QStringLiteral("KzTreeView1"));
    KzTreeView1->setHeaderHidden(true);
    KzTreeView1->setMinimumSize(360, 380);
    bn_OK = new QPushButton(this);
    bn_OK->setObjectName(QStringLiteral("bn_OK"));
    bn_OK->setDefault(true);
    bn_Cancel = new QPushButton(this);
    bn_Cancel->setObjectName(QStringLiteral("bn_Cancel"));
    using namespace KzLayouting;
    Column{stretch(KzTreeView1, 1), Row{Stretch{1}, bn_OK, bn_Cancel}}.attachTo(this);
    connect(bn_OK, &QPushButton::clicked, this, &TSelect_InfoTypeForm::bn_OKClick);
    connect(bn_Cancel, &QPushButton::clicked, this, &TSelect_InfoTypeForm::bn_CancelClick);
    // A greyed article is not selectable, so double-clicking it must not close the dialog.
    connect(KzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node) {
        if (node->flags() & Qt::ItemIsSelectable)
            bn_OKClick();
    });

    // Without a source root the tree still has one node, with no caption but with the root key,
    // and it can be chosen.
    auto *root = new QTreeWidgetItem({knowledgeRoot ? knowledgeRoot->text(0) : QString()});
    root->setData(0, TypeKeyRole, TInfoManagerDMForm::kRootKey);
    if (knowledgeRoot)
        root->setIcon(0, knowledgeRoot->icon(0));
    KzTreeView1->addTopLevelItem(root);
    if (knowledgeRoot)
        addCategories(knowledgeRoot, root);
    KzTreeView1->expandAll();
    InitUI();
    adjustSize();
}

void TSelect_InfoTypeForm::addCategories(const QTreeWidgetItem *from, QTreeWidgetItem *to)
{
    for (int i = 0; i < from->childCount(); ++i) {
        const QTreeWidgetItem *child = from->child(i);
        const bool category = isCategory(child);
        // An article holding only articles is dropped with its whole branch. With article A above
        // category C, A is copied greyed and C is copied under it.
        if (!category && !holdsCategory(child))
            continue;
        auto *copy = new QTreeWidgetItem(to, {child->text(0)});
        copy->setData(0, TypeKeyRole, TInfoManagerForm::keyOf(child));
        copy->setIcon(0, child->icon(0));
        // An article is only the way to the categories below it.
        if (!category) {
            copy->setFlags(copy->flags() & ~Qt::ItemIsSelectable);
            copy->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
        }
        // The copy becomes the next parent, which keeps equal names under their own branches.
        addCategories(child, copy);
    }
}

void TSelect_InfoTypeForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText("InfoManager_Type"));
    bn_OK->setText(kzUiText("InfoManager_OK"));
    bn_Cancel->setText(kzUiText("InfoManager_Cancel"));
}

QString TSelect_InfoTypeForm::keyOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, TypeKeyRole).toString() : QString();
}

QTreeWidgetItem *TSelect_InfoTypeForm::nodeOf(const QString &key) const
{
    QQueue<QTreeWidgetItem *> pending;
    for (int i = 0; i < KzTreeView1->topLevelItemCount(); ++i)
        pending.enqueue(KzTreeView1->topLevelItem(i));
    // The search goes level by level, so if a key occurred twice the node nearer the root would be
    // returned.
    while (!pending.isEmpty()) {
        QTreeWidgetItem *n = pending.dequeue();
        if (keyOf(n) == key)
            return n;
        for (int i = 0; i < n->childCount(); ++i)
            pending.enqueue(n->child(i));
    }
    return nullptr;
}

void TSelect_InfoTypeForm::bn_OKClick()
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    // A greyed or missing current node gives an empty key, yet the dialog is still accepted;
    // callers must test the key.
    m_chosen = node && (node->flags() & Qt::ItemIsSelectable) ? keyOf(node) : QString();
    accept();
}

void TSelect_InfoTypeForm::bn_CancelClick()
{
    // Drops a key left by an earlier OK on the same picker.
    m_chosen.clear();
    reject();
}

void TSelect_InfoTypeForm::setRunner(Runner runner)
{
    pickerRunner() = std::move(runner);
}

void TSelect_InfoTypeForm::run()
{
    if (pickerRunner())
        pickerRunner()(*this);
    else
        exec();
}
