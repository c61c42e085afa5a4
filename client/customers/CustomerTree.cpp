#include "client/customers/CustomerTree.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidgetItemIterator>

#include <exception>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzSearchTemplate.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/CustomerPresets.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "common/types/KzError.h"

namespace {

const QString kOpeningPreset = QStringLiteral("CustomerManagerForm_DayContact");
// A template node's type name once selected: it names no field and no
// preset, so a new customer takes nothing from it.
const QString kTemplateSelected = QStringLiteral("Expanded");

// The UI text of a line's key. Keys come from stored rows: one without a
// text shows itself rather than leaving the whole tree unbuilt.
QString caption(const QString &key)
{
    QString text;
    try {
        text = kzUiText(key);
    } catch (const KzError &) {
    }
    return text.isEmpty() ? key : text;
}

// The text of `field` at the first row of `ds` whose `keyField` is `key`;
// false when no row has it. The dataset's cursor stays where it is.
bool findValue(const KzDataSet &ds, const QString &keyField, const QString &key, const QString &field, QString *value)
{
    if (!ds.Active())
        return false;
    const int keyIndex = ds.fieldIndex(keyField);
    const int valueIndex = ds.fieldIndex(field);
    if (keyIndex < 0 || valueIndex < 0)
        return false;
    for (int row = 0; row < ds.RecordCount(); ++row) {
        if (ds.valueAt(row, keyIndex).toString() == key) {
            *value = ds.valueAt(row, valueIndex).toString();
            return true;
        }
    }
    return false;
}

// The list grid is detached while a node loads its list and reattached
// however the load ends. A selection that loads nothing leaves the grid be.
class GridDetached
{
public:
    explicit GridDetached(TCustomerManagerDMForm &dm) : m_dm(dm) { m_dm.CustomerDataSource->setDataSet(nullptr); }
    ~GridDetached() { m_dm.CustomerDataSource->setDataSet(&m_dm.CustomerDataSet); }
    GridDetached(const GridDetached &) = delete;
    GridDetached &operator=(const GridDetached &) = delete;

private:
    TCustomerManagerDMForm &m_dm;
};

} // namespace

TCustomerTree::TCustomerTree(TCustomerManagerDMForm &dm, TKzTreeView *view, QObject *parent)
    : QObject(parent), m_dm(dm), m_view(view)
{
    // The data module refills group values in this tree after a lookup list
    // was edited.
    m_dm.CustomerTree = view;
    // Long captions in the narrow pane scroll sideways rather than being cut.
    view->header()->setStretchLastSection(false);
    view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    createPopupMenu();
    connect(view, &TKzTreeView::SelectItem, this,
            [this](QTreeWidgetItem *node) { kzRunCommand([&] { OnSelectItem(node); }); });
    connect(view, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *node) { kzRunCommand([&] { OnExpanding(node); }); });
    connect(view, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_view && m_popup)
            m_popup->popup(m_view->viewport()->mapToGlobal(pos));
    });
}

TCustomerTree::~TCustomerTree() = default;

TKzTreeView *TCustomerTree::View() const
{
    return m_view;
}

TCustomerTreeNode *TCustomerTree::FNode() const
{
    const std::shared_ptr<TCustomerTypeInfo> data = m_node.lock();
    return data ? data->TreeNode : nullptr;
}

void TCustomerTree::ForgetNode()
{
    m_node.reset();
    if (m_view) {
        m_view->clearSelection();
        m_view->setCurrentItem(nullptr);
    }
}

// ---------------------------------------------------------------- popup

void TCustomerTree::createPopupMenu()
{
    m_popup = new QMenu(m_view);
    m_popup->setObjectName(QStringLiteral("TreePopupMenu"));
    // The groups editor runs behind the data module's command.
    m_commands.create<TCustomerTree>(this,
                                     {{.name = KzCustomerCommand::CustomerGroup,
                                       .captionKey = "CustomerManagerForm_MenuMyGroup",
                                       .forward = KzCustomerCommand::SetCustomerGroup}});
    m_commands.setCaptions();
    m_commands.forwardTo(this, [this](const QString &name) { return m_dm.Action(name); });
    m_popup->addAction(m_commands.find(QLatin1String(KzCustomerCommand::CustomerGroup)));
}

QMenu *TCustomerTree::PopupMenu() const
{
    return m_popup;
}

void TCustomerTree::SetPopupMenuAllowed(bool allowed)
{
    if (!m_view)
        return;
    m_view->setContextMenuPolicy(allowed ? Qt::CustomContextMenu : Qt::NoContextMenu);
    if (!allowed && m_popup)
        m_popup->hide();
}

// ---------------------------------------------------------------- building

TCustomerTreeNode *TCustomerTree::AddNode(QTreeWidgetItem *parent, const QString &caption, TTreeNodeType type,
                                          const QString &typeName, const QString &name, bool expanded)
{
    auto *node = new TCustomerTreeNode(caption, type, typeName, name, expanded);
    if (parent)
        parent->addChild(node);
    else
        m_view->addTopLevelItem(node);
    return node;
}

void TCustomerTree::AddPlaceholder(QTreeWidgetItem *node)
{
    node->addChild(new QTreeWidgetItem(QStringList{QString::fromLatin1(PlaceholderCaption)}));
}

void TCustomerTree::AddBranchLines(QTreeWidgetItem *branch, const QString &branchValue, TTreeNodeType lineType,
                                   bool lineExpanded)
{
    // A branch whose row is missing shows no entries.
    QString entry;
    if (!findValue(m_dm.CustomerGroupDataSet, QStringLiteral("FieldValue"), branchValue, QStringLiteral("Entry"),
                   &entry))
        return;
    for (QString line : entry.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Every line is key=value; anything else names nothing and is skipped.
        const int equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        TCustomerTreeNode *node = AddNode(branch, caption(key), lineType, value, QString(), lineExpanded);
        if (!lineExpanded)
            AddPlaceholder(node);
    }
}

void TCustomerTree::CreateTree()
{
    if (!m_view)
        return;
    m_view->clear();
    // The list no longer answers to a group value of the old tree: selecting
    // that value in the new one loads it again.
    m_dm.FilterFieldName.clear();
    m_dm.FilterFieldValue.clear();

    TCustomerTreeNode *root =
        AddNode(nullptr, caption(QStringLiteral("CustomerManagerForm_CustListCaption")), tntRoot, {}, {}, true);
    TCustomerTreeNode *myGroup =
        AddNode(root, caption(QStringLiteral("CustomerManagerForm_MyGroup")), tntMyGroup, {}, {}, true);
    AddBranchLines(myGroup, QStringLiteral("MyGroup"), tntTypePoint, false);
    TCustomerTreeNode *myQuery =
        AddNode(root, caption(QStringLiteral("CustomerManagerForm_MyQuery")), tntMyQuery, {}, {}, true);
    AddBranchLines(myQuery, QStringLiteral("MyQuery"), tntEndPoint, true);
    TCustomerTreeNode *systemQuery =
        AddNode(root, caption(QStringLiteral("CustomerManagerForm_SystemQuery")), tntSystemQuery, {}, {}, true);
    AddBranchLines(systemQuery, QStringLiteral("SystemQuery"), tntEndPoint, true);
    TCustomerTreeNode *customQuery =
        AddNode(root, caption(QStringLiteral("CustomerManagerForm_CustomQuery")), tntCustomQuery, {}, {}, false);
    AddPlaceholder(customQuery);

    // The list the window opens with is the data module's first one, today's
    // contacts: the tree shows that preset as chosen, without loading it.
    if (DM_DataAccessForm->HideCustomerList())
        return;
    root->setExpanded(true);
    if (TCustomerTreeNode *opening = FindNodeByTypeName(kOpeningPreset)) {
        if (QTreeWidgetItem *parent = opening->parent())
            parent->setExpanded(true);
        m_view->setCurrentItem(opening);
    }
}

TCustomerTreeNode *TCustomerTree::FindNodeByTypeName(const QString &typeName) const
{
    if (!m_view)
        return nullptr;
    for (QTreeWidgetItemIterator it(m_view); *it; ++it) {
        TCustomerTypeInfo *data = kzCustomerNodeData(*it);
        if (data && data->CustomerType_TypeName == typeName)
            return data->TreeNode;
    }
    return nullptr;
}

TCustomerTreeNode *TCustomerTree::FindNodeOfType(TTreeNodeType type) const
{
    if (!m_view)
        return nullptr;
    for (QTreeWidgetItemIterator it(m_view); *it; ++it) {
        TCustomerTypeInfo *data = kzCustomerNodeData(*it);
        if (data && data->TreeNodeType == type)
            return data->TreeNode;
    }
    return nullptr;
}

// ---------------------------------------------------------------- loading children

void TCustomerTree::AddTemplateNodes(QTreeWidgetItem *customQuery)
{
    const KzDataSet &templates = m_dm.SearchTemplateDataSet;
    const int entry = templates.Active() ? templates.fieldIndex(QStringLiteral("Entry")) : -1;
    if (entry < 0)
        return;
    for (int row = 0; row < templates.RecordCount(); ++row) {
        const QString name = templates.valueAt(row, entry).toString();
        AddNode(customQuery, name, tntEndPoint, QString(), name, true);
    }
}

void TCustomerTree::OnExpanding(QTreeWidgetItem *item)
{
    TCustomerTypeInfo *data = kzCustomerNodeData(item);
    if (!data || data->TreeNodeType == tntRoot || data->CustomerType_Expanded)
        return;
    const bool updates = m_view ? m_view->updatesEnabled() : true;
    if (m_view)
        m_view->setUpdatesEnabled(false);
    {
        const KzRestoreOnFailure onFailure([&] {
            // Nothing was loaded: the node stays closed and loads on the next try.
            data->CustomerType_Expanded = false;
            qDeleteAll(item->takeChildren());
            AddPlaceholder(item);
            item->setExpanded(false);
            if (m_view)
                m_view->setUpdatesEnabled(updates);
        });
        qDeleteAll(item->takeChildren());
        const TCustomerTypeInfo *parentData = kzCustomerNodeData(item->parent());
        if (parentData && parentData->TreeNodeType == tntMyGroup) {
            data->CustomerType_Expanded = true;
            m_dm.FillTreeNodeByFieldName(data->CustomerType_TypeName);
        }
        if (data->TreeNodeType == tntCustomQuery)
            AddTemplateNodes(item);
        kzSortCustomerTreeChildren(item);
        data->CustomerType_Expanded = true;
    }
    if (m_view)
        m_view->setUpdatesEnabled(updates);
}

void TCustomerTree::InitSelectTemplate()
{
    TCustomerTreeNode *customQuery = FindNodeOfType(tntCustomQuery);
    // Not opened yet: its first expansion reads the templates anyway.
    if (!customQuery || !customQuery->Data()->CustomerType_Expanded)
        return;
    qDeleteAll(customQuery->takeChildren());
    AddTemplateNodes(customQuery);
    kzSortCustomerTreeChildren(customQuery);
}

// ---------------------------------------------------------------- selecting

void TCustomerTree::OnSelectItem(QTreeWidgetItem *item)
{
    auto *node = dynamic_cast<TCustomerTreeNode *>(item);
    if (!node || node == FNode())
        return;

    // On failure the list keeps its rows: the tree and the group filter go
    // back to naming them, so that choosing this node again tries again.
    const std::weak_ptr<TCustomerTypeInfo> previous = m_node;
    const QString filterFieldName = m_dm.FilterFieldName;
    const QString filterFieldValue = m_dm.FilterFieldValue;
    m_node = node->WeakData();
    const KzRestoreOnFailure onFailure([&] {
        m_node = previous;
        m_dm.FilterFieldName = filterFieldName;
        m_dm.FilterFieldValue = filterFieldValue;
    });
    LoadListFor(node);
}

void TCustomerTree::LoadListFor(TCustomerTreeNode *node)
{
    TCustomerTypeInfo *data = node->Data();
    const TCustomerTypeInfo *parentData = kzCustomerNodeData(node->parent());
    if (data->TreeNodeType != tntEndPoint || !parentData)
        return;

    switch (parentData->TreeNodeType) {
    case tntCustomQuery: {
        data->CustomerType_TypeName = kTemplateSelected;
        m_dm.FilterFieldName.clear();
        GridDetached detached(m_dm);
        // A template deleted since the tree was loaded: the whole list.
        KzWhereParams where;
        QString text;
        if (findValue(m_dm.SearchTemplateDataSet, QStringLiteral("Entry"), data->CustomerType_Name,
                      QStringLiteral("U_Entry"), &text))
            where = kzSearchTemplateWhereParams(text, DM_ClientForm->GetDate());
        m_dm.GetCustomerList(KzCustomerListKind::SearchTemplate, where.Params, where.ParamValues);
        break;
    }
    case tntTypePoint: {
        const QString &field = data->CustomerType_TypeName;
        const QString &value = data->CustomerType_Name;
        if (!field.isEmpty() && !value.isEmpty() && m_dm.FilterFieldName == field && m_dm.FilterFieldValue == value)
            return;
        m_dm.FilterFieldName = field;
        m_dm.FilterFieldValue = value;
        GridDetached detached(m_dm);
        m_dm.GetCustomerList(KzCustomerListKind::Standard, {field}, {value});
        break;
    }
    default: {
        m_dm.FilterFieldName.clear();
        KzCustomerPreset preset;
        if (kzCustomerPreset(data->CustomerType_TypeName, DM_ClientForm->GetDate(), &preset)) {
            GridDetached detached(m_dm);
            m_dm.GetCustomerList(preset.kind, preset.where.Params, preset.where.ParamValues);
        }
        break;
    }
    }
}
