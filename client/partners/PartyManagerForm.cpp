/*
 * Builds a window with a tree and keyword box beside a party list, and turns what the user picks
 * or types into list loads on the data module. The constructor only creates and connects widgets;
 * finishSetup then loads the data, builds the tree and applies the rights. Expanding a node fills
 * it on demand, and selecting one goes through selectNode to a GetPartyList call. Signals of the
 * list's data source come back through a zero-interval timer to ApplyRight. Tree nodes carry their
 * state in item data roles, which the fill and select steps read to decide what to do.
 */
#include "client/partners/PartyManagerForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzGridCommands.h"
#include "client/partners/PartnersCommandNames.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"

QTreeWidgetItem *TPartyManagerForm::addNode(QTreeWidgetItem *parent, const QString &caption, int kind,
                                            const QString &typeName, const QString &name, bool expanded)
{
    // Constructing the item with a parent appends it there, and the parent owns it from then on.
    auto *node = new QTreeWidgetItem(parent, {caption});
    node->setData(0, KindRole, kind);
    node->setData(0, TypeNameRole, typeName);
    node->setData(0, NameRole, name);
    // ExpandedRole says that the children need no loading; it is not whether the node is open on
    // screen. Only nodes added with false are filled by fillGroupNode.
    node->setData(0, ExpandedRole, expanded);
    return node;
}

int TPartyManagerForm::kindOf(const QTreeWidgetItem *node)
{
    // A null node counts as the root kind, so callers can pass parent() of a top-level item
    // unchecked. An item without the role, such as the placeholder child, also reads as 0, which
    // is tntRoot.
    return node ? node->data(0, KindRole).toInt() : int(tntRoot);
}

// The derived constructor has not run yet, so action() cannot be called from here. Buttons, menu
// and tabs are added by the derived window, which then calls finishSetup.
TPartyManagerForm::TPartyManagerForm(TPartyManagerDMForm *dm, const QList<KzColumnRow> &listColumns, QWidget *owner)
    : TMDIForm(owner), m_partyDM(dm)
{
    const QString &caption = dm->Names().CaptionPrefix;
    auto *layout = new QVBoxLayout(this);
    m_bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(m_bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    // The keyword box and its button stand above the tree.
    auto *left = new QWidget(split);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout;
    SearchEdit = new QLineEdit(left);
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setPlaceholderText(kzUiText(caption + QStringLiteral("SearchHint")));
    searchRow->addWidget(SearchEdit, 1);
    auto *searchButton = new QPushButton(kzUiText(caption + QStringLiteral("Search")), left);
    searchButton->setObjectName(QStringLiteral("SearchButton"));
    searchRow->addWidget(searchButton);
    leftLayout->addLayout(searchRow);
    kzConnectCommand(SearchEdit, &QLineEdit::returnPressed, this, [this] { Search(SearchEdit->text()); });
    kzConnectCommand(searchButton, &QPushButton::clicked, this, [this] { Search(SearchEdit->text()); });
    KzTreeView1 = new QTreeWidget(left);
    KzTreeView1->setObjectName(QStringLiteral("KzTreeView1"));
    KzTreeView1->setHeaderHidden(true);
    KzTreeView1->setMinimumWidth(220);
    leftLayout->addWidget(KzTreeView1, 1);

    m_right = new QSplitter(Qt::Vertical, split);
    KzGrid1 = new TKzGrid(m_right);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzColumnHandlers handlers;
    // The handler keeps the bare dm pointer, so the data module has to outlive the grid's use of
    // it.
    handlers.lookup = [dm](TKzGrid *grid, const QString &key) { dm->EditLookup(grid, key); };
    for (const KzColumnRow &column : listColumns)
        kzAddColumnFromRow(KzGrid1, column, handlers);
    kzSetColumnCaptions(KzGrid1, listColumns);
    KzGrid1->setDataSource(dm->PartyDataSource);
    KzGrid1->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    const QString stem = dm->Names().Table;
    GridCommands = new KzGridCommands(this,
                                      {QStringLiteral("Print") + stem, QStringLiteral("Export") + stem,
                                       QStringLiteral("SetGrid") + stem, QStringLiteral("FullExpand") + stem,
                                       QStringLiteral("FullCollapse") + stem},
                                      [this] { return KzGrid1; });
    GridCommands->setCaptions(QStringLiteral("MainForm_Print"), QStringLiteral("MainForm_Export"));

    m_commandStates = new QTimer(this);
    m_commandStates->setObjectName(QStringLiteral("CommandStates"));
    m_commandStates->setSingleShot(true);
    m_commandStates->setInterval(0);
    connect(m_commandStates, &QTimer::timeout, this, [this] { kzRunCommand([this] { ApplyRight(); }); });
    // Starting a timer that is already pending restarts it, so ten signals in one turn of the
    // event loop still end in one ApplyRight.
    const auto follow = [this] { m_commandStates->start(); };
    KzDataSource *list = dm->PartyDataSource;
    connect(list, &KzDataSource::dataSetReplaced, this, follow);
    connect(list, &KzDataSource::dataSetChanged, this, follow);
    connect(list, &KzDataSource::rowInserted, this, follow);
    connect(list, &KzDataSource::rowRemoved, this, follow);
    connect(list, &KzDataSource::recordChanged, this, follow);
    connect(list, &KzDataSource::currentChanged, this, follow);

    // This signal also fires for setExpanded calls in code, so fillGroupNode has to ignore nodes
    // that have nothing to load.
    connect(KzTreeView1, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *node) { kzRunCommand([this, node] { fillGroupNode(node); }); });
    // The connection exists before finishSetup builds the tree, which lets CreateTree load the
    // opening list merely by setting the current item.
    connect(KzTreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { kzRunCommand([this, node] { selectNode(node); }); });
    resize(1100, 700);
}

// Call this at the end of the derived constructor: CreateTree reaches the virtual extendTree,
// whose override is not in effect while the base constructor runs.
void TPartyManagerForm::finishSetup()
{
    m_right->setStretchFactor(0, 3);
    // The second pane exists only if the window has put its tabs into the splitter.
    if (m_right->count() > 1)
        m_right->setStretchFactor(1, 2);
    m_partyDM->InitData();
    CreateTree();
    ApplyRight();
}

QToolButton *TPartyManagerForm::addCommandButton(const QString &name, const QString &captionKey)
{
    // The result is used at once, so the name must be one that action() knows.
    QAction *command = action(name);
    command->setText(kzUiText(captionKey));
    auto *button = new QToolButton(m_bar);
    button->setObjectName(QStringLiteral("Button_") + name);
    // The default action gives the button its text and enabled state, so enabling the action later
    // is enough for both button and menu.
    button->setDefaultAction(command);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Buttons appear in call order. Add them before buildListMenu, whose stretch closes the row on
    // the right.
    m_bar->layout()->addWidget(button);
    return button;
}

void TPartyManagerForm::applyMessagingRights(bool rows)
{
    const auto module = [](const char *rightClass) {
        return DM_ClientForm->HasRight(QString::fromLatin1(rightClass), rtSystem, roReadOnly);
    };
    // Without a row the test stops at rows and the right is not looked up.
    action(QString::fromLatin1(KzPartnersCommand::SendNote))->setEnabled(rows && module("rcNoteSend"));
    for (const char *name : {KzPartnersCommand::SendMail, KzPartnersCommand::SearchMail})
        action(QString::fromLatin1(name))->setEnabled(rows && module("rcMail"));
}

// Call it once for a window: a second call would add another stretch and another popup handler.
void TPartyManagerForm::buildListMenu(const QStringList &commands)
{
    static_cast<QHBoxLayout *>(m_bar->layout())->addStretch();
    const QString &caption = m_partyDM->Names().CaptionPrefix;
    ListMenu = new QMenu(this);
    ListMenu->setObjectName(QStringLiteral("Menu") + m_partyDM->Names().Table);
    for (const QString &name : commands) {
        if (name.isEmpty()) {
            ListMenu->addSeparator();
            continue;
        }
        QAction *command = action(name);
        // A caption already set by addCommandButton is kept; otherwise the key is the caption
        // prefix followed by the command name.
        if (command->text().isEmpty())
            command->setText(kzUiText(caption + name));
        ListMenu->addAction(command);
    }
    ListMenu->addSeparator();
    ListMenu->addAction(GridCommands->action(KzGridCommands::Print));
    ListMenu->addAction(GridCommands->action(KzGridCommands::Export));
    ListMenu->addSeparator();
    for (KzGridCommands::Command c : {KzGridCommands::Columns, KzGridCommands::Expand, KzGridCommands::Collapse})
        ListMenu->addAction(GridCommands->action(c));
    KzGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(KzGrid1->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The rights are applied here directly, since a timer run may still be pending when the
        // menu opens. The menu stays closed if kzRunCommand returns false.
        if (kzRunCommand([this] { ApplyRight(); }))
            ListMenu->popup(KzGrid1->view()->viewport()->mapToGlobal(pos));
    });
}

void TPartyManagerForm::CreateTree()
{
    // clear() deletes the items, and a new node could get the address of the old one; selectNode
    // would then take it for the node already shown.
    m_lastNode = nullptr;
    KzTreeView1->clear();
    const KzPartyNames &names = m_partyDM->Names();
    const QString &caption = names.CaptionPrefix;
    auto *root = new QTreeWidgetItem(KzTreeView1, {kzUiText(caption + names.Table + QStringLiteral("ListCaption"))});
    root->setData(0, KindRole, int(tntRoot));
    root->setData(0, ExpandedRole, true);
    // With true the lines become groups filled on opening; with false, as below, they become end
    // points that load a list when selected.
    buildTreeBranch(addNode(root, kzUiText(caption + QStringLiteral("MyGroup")), tntMyGroup), names.MyGroupValue, true);
    buildTreeBranch(addNode(root, kzUiText(caption + QStringLiteral("MyQuery")), tntMyQuery), names.MyQueryValue,
                    false);
    buildTreeBranch(addNode(root, kzUiText(caption + QStringLiteral("SystemQuery")), tntSystemQuery),
                    names.SystemQueryValue, false);
    extendTree(root);
    root->setExpanded(true);
    // Leaving here selects nothing, so no list is loaded by the tree.
    if (DM_DataAccessForm->HideCustomerList())
        return;
    const QString opening = caption + QStringLiteral("DayContact");
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it) {
        // The iterator also visits collapsed branches, and the first match wins. Without a match
        // nothing is selected.
        if ((*it)->data(0, TypeNameRole).toString() == opening && kindOf(*it) == tntEndPoint) {
            (*it)->parent()->setExpanded(true);
            // This triggers selectNode, which loads the preset's list.
            KzTreeView1->setCurrentItem(*it);
            return;
        }
    }
}

void TPartyManagerForm::buildTreeBranch(QTreeWidgetItem *branch, const QString &fieldValue, bool groups)
{
    for (const QString &line : m_partyDM->GroupInfoLines(fieldValue)) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips lines without an equals sign (-1) and lines starting with one (0). Only the first
        // sign splits: "Region = Area=1" gives the key "Region" and the value "Area=1".
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (groups) {
            QTreeWidgetItem *node = addNode(branch, kzUiText(key), tntTypePoint, value, QString(), false);
            // The placeholder gives the node its expand button until opened.
            new QTreeWidgetItem(node, {QStringLiteral("a")});
        } else {
            addNode(branch, kzUiText(key), tntEndPoint, value);
        }
    }
}

void TPartyManagerForm::fillGroupNode(QTreeWidgetItem *node)
{
    // Own nodes added with addNode's default of expanded = true stop here too and do not reach
    // expandOwnNode.
    if (!node || kindOf(node) == tntRoot || node->data(0, ExpandedRole).toBool())
        return;
    if (kindOf(node) >= PartyNodeOwn) {
        // The role is not set for own nodes, so the window is asked at each expansion until it
        // sets the role itself.
        expandOwnNode(node);
        return;
    }
    if (kindOf(node->parent()) != tntMyGroup)
        return;
    // From here on the node is not filled again until CreateTree rebuilds the tree.
    node->setData(0, ExpandedRole, true);
    // takeChildren hands over ownership, so the placeholder must be deleted here. fillOwnGroup
    // then starts with an empty node.
    qDeleteAll(node->takeChildren());
    if (fillOwnGroup(node))
        return;
    const QString column = node->data(0, TypeNameRole).toString();
    const QString &prefix = m_partyDM->Names().FieldPrefix;
    const bool linked = DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->Country_City_Touch;
    // The place columns share the customers' lists.
    QString list = column;
    // With linked on, prefix + "City" reads Cust_City_1, otherwise Cust_City. A column that is
    // none of the three uses the list of its own name.
    if (column == prefix + QStringLiteral("Country"))
        list = QStringLiteral("Cust_Country");
    else if (column == prefix + QStringLiteral("Province"))
        list = linked ? QStringLiteral("Cust_Province_1") : QStringLiteral("Cust_Province");
    else if (column == prefix + QStringLiteral("City"))
        list = linked ? QStringLiteral("Cust_City_1") : QStringLiteral("Cust_City");
    DM_ClientForm->GetLookupdata(list);
    KzDataSet &values = DM_ClientForm->LookupDataSet;
    for (values.First(); !values.Eof(); values.Next()) {
        const QString value = kzFieldText(values, QStringLiteral("FieldValue"));
        // The raw value is both the caption and the NameRole, from which selectNode takes it as
        // the filter value.
        addNode(node, value, tntEndPoint, column, value);
    }
    node->sortChildren(0, Qt::AscendingOrder);
}

void TPartyManagerForm::selectNode(QTreeWidgetItem *node)
{
    if (!node || node == m_lastNode)
        return;
    // Headings are remembered too, so going from a node to its heading and back loads the list
    // again.
    m_lastNode = node;
    if (kindOf(node) >= PartyNodeOwn) {
        selectOwnNode(node);
        return;
    }
    // Selecting a heading leaves the current list as it is.
    if (kindOf(node) != tntEndPoint || !node->parent())
        return;
    const QString typeName = node->data(0, TypeNameRole).toString();
    // The parent tells the two end points apart: below a group the type name is a column to
    // compare with the node's value, elsewhere it is a preset key evaluated with the date from
    // GetDate.
    if (kindOf(node->parent()) == tntTypePoint) {
        m_partyDM->GetPartyList(KzPartyListKind::GroupValue, {typeName}, {node->data(0, NameRole)});
        return;
    }
    m_partyDM->GetPartyListByPreset(typeName, DM_ClientForm->GetDate());
}

void TPartyManagerForm::BatchEdit()
{
    if (!kzHasRows(m_partyDM->PartyDataSet))
        return;
    // The details do not follow the rows the dialog walks through.
    KzDataSet &list = m_partyDM->PartyDataSet;
    auto parked = std::exchange(list.AfterScroll, {});
    // The guard puts the handler back on every way out, exceptions included. It refers to parked,
    // which must therefore be declared before it.
    const auto restore = qScopeGuard([&list, &parked] { list.AfterScroll = std::move(parked); });
    const KzPartyNames &names = m_partyDM->Names();
    TPartyManagerDMForm *dm = m_partyDM;
    KzPartnersServices::ShowBatchUpdate(
        {KzGrid1,
         {names.FieldPrefix + QStringLiteral("SerialNO"), names.NameField, QStringLiteral("Department"),
          QStringLiteral("User_Name")},
         names.Table,
         names.KeyField,
         [dm](const QString &fieldName, KzField &target) { dm->LookupValue(target, fieldName); }});
}

void TPartyManagerForm::ShowByName(const QString &name)
{
    m_partyDM->GetPartyList(KzPartyListKind::SystemQuery, {m_partyDM->Names().NameField}, {name});
}

void TPartyManagerForm::Search(const QString &keyword)
{
    // Trimming serves only this test: " ab " is passed on with its spaces.
    if (keyword.trimmed().isEmpty())
        return;
    m_partyDM->GetPartyList(KzPartyListKind::Keyword, {}, {keyword});
}

QList<TKzGrid *> TPartyManagerForm::layoutViews() const
{
    QList<TKzGrid *> views{KzGrid1};
    // A window without detail tabs leaves Tabs null and has just the list grid.
    if (Tabs)
        views << Tabs->Views();
    return views;
}

void TPartyManagerForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (!DM_ClientForm)
        return;
    QList<IKzGridLayoutView *> views;
    // Saving and loading both take their grids from layoutViews, so a grid added there takes part
    // in both.
    for (TKzGrid *grid : layoutViews())
        views << grid;
    DM_ClientForm->SaveGridUI(views);
}

void TPartyManagerForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (!DM_ClientForm)
        return;
    QList<IKzGridLayoutView *> views;
    for (TKzGrid *grid : layoutViews())
        views << grid;
    DM_ClientForm->LoadGridUI(views);
    ApplyRight();
}
