/*
 * Shows the market campaigns as a tree beside a stack of three pages: activities, contacts and a
 * remark text. Selecting a node runs TreeChange, which has the data module load the rows of that
 * campaign and then shows the matching page, rights permitting. The campaign, activity and contact
 * items of the menus are forwarded to the module's commands; after storing, the module calls back
 * to add, rename or remove a tree node. The window registers itself with the module for those
 * calls and unregisters on closing. kindOf derives a node's kind from its parent, child count and
 * title.
 */
#include "client/pipeline/MarketManager.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzGridCommands.h"
#include "client/pipeline/PipelineCommandNames.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

const char *const kLogName = "InsertLog_Market";

// Columns made here are read-only, because the grids only display; changes go through the menu
// commands.
KzColumnRow col(const char *field, const QString &key, KzGridEditor editor = KzGridEditor::Text)
{
    return KzColumnRow{.field = QString::fromLatin1(field), .captionKey = key, .editor = editor, .readOnly = true};
}

KzColumnRow kind(KzColumnRow row, KzColumnKind k)
{
    row.kind = k;
    return row;
}

} // namespace

QList<KzColumnRow> TMarketManagerForm::activeColumns()
{
    // Builds the caption key from the field name, so Cust_Active_Start is captioned by
    // CustomerForm_Cust_Active_Start. The customer, contact and user name columns fall outside
    // this pattern and spell their keys out.
    const auto key = [](const char *f) { return QStringLiteral("CustomerForm_") + QLatin1String(f); };
    QList<KzColumnRow> cols;
    cols << col("Cust_Name", QStringLiteral("CustomerForm_Cust_Name"))
         << col("Cust_Active_Name", key("Cust_Active_Name")) << col("Cust_Active_Start", key("Cust_Active_Start"))
         << col("Cust_Active_End", key("Cust_Active_End"))
         << kind(col("Cust_Active_Color", key("Cust_Active_Color")), KzColumnKind::ActivityColor)
         << col("Cust_Active_Location", key("Cust_Active_Location"))
         << col("Cust_Active_Msg", key("Cust_Active_Msg"), KzGridEditor::Memo)
         << kind(col("Cust_Active_State", key("Cust_Active_State")), KzColumnKind::ActivityState)
         << col("Contact_Name", QStringLiteral("ContactForm_Contact_Name"));
    // The numbered custom fields follow one pattern for field and caption alike: i = 3 gives
    // Cust_Active_Text3 with the key CustomerForm_Cust_Active_Text3. The loop bounds fix how many
    // of each sort are listed: six texts, four selections and two dates.
    for (int i = 1; i <= 6; ++i)
        cols << KzColumnRow{.field = QStringLiteral("Cust_Active_Text%1").arg(i),
                            .captionKey = QStringLiteral("CustomerForm_Cust_Active_Text%1").arg(i),
                            .readOnly = true};
    for (int i = 1; i <= 4; ++i)
        cols << KzColumnRow{.field = QStringLiteral("Cust_Active_Select%1").arg(i),
                            .captionKey = QStringLiteral("CustomerForm_Cust_Active_Select%1").arg(i),
                            .readOnly = true};
    for (int i = 1; i <= 2; ++i)
        cols << KzColumnRow{.field = QStringLiteral("Cust_Active_Date%1").arg(i),
                            .captionKey = QStringLiteral("CustomerForm_Cust_Active_Date%1").arg(i),
                            .editor = KzGridEditor::Date,
                            .readOnly = true};
    cols << col("User_Name", QStringLiteral("CustomerForm_Cust_Active_User_Name"));
    return cols;
}

QList<KzColumnRow> TMarketManagerForm::contactColumns()
{
    QList<KzColumnRow> cols;
    for (const char *f :
         {"Contact_Name",        "Contact_Sex",         "Contact_Birthday",    "Contact_Department",  "Contact_Func",
          "Contact_PhoneWork",   "Contact_Mobile",      "Contact_PhoneHome",   "Contact_Fax",         "Contact_Mail",
          "Contact_QQ",          "Contact_MSN",         "Contact_ICQ",         "Contact_IsMain",      "Contact_Address",
          "Contact_TextCustom1", "Contact_TextCustom2", "Contact_DateCustom1", "Contact_DateCustom2", "Contact_Select1",
          "Contact_Select2",     "Contact_Memo"}) {
        const QString field = QString::fromLatin1(f);
        KzGridEditor editor = KzGridEditor::Text;
        // The editor follows from the field name. Contact_DateCustom1 contains "Date" and becomes
        // a date column, while Contact_Birthday does not contain it and has to be named. A field
        // that matches none of the tests stays plain text.
        if (field.contains(QLatin1String("Date")) || field == QLatin1String("Contact_Birthday"))
            editor = KzGridEditor::Date;
        else if (field == QLatin1String("Contact_IsMain"))
            editor = KzGridEditor::Check;
        else if (field == QLatin1String("Contact_Memo"))
            editor = KzGridEditor::Memo;
        cols << col(f, QStringLiteral("ContactForm_") + field, editor);
    }
    return cols;
}

TMarketManagerForm::TMarketManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("MarketManagerForm"));
    // Opens the update block that FormShow closes with Endupdate, so the two calls have to stay
    // paired.
    Beginupdate();
    FDM = TMarketManagerDMForm::Instance();
    // The order matters. The grids have to exist before the menus are attached to them, and
    // buildMenus looks up actions that buildCommands has created.
    buildTree();
    buildPages();
    buildCommands();
    buildMenus();

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(MarketTree);
    splitter->addWidget(PageControl1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 1000});
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // Registers the window for the module's calls about added, renamed and removed campaigns.
    // There is one such pointer in the module, so a window created later takes the place of an
    // earlier one.
    if (FDM)
        FDM->FMarketManagerForm = this;
    // Runs after the build steps, because it sets texts on the finished actions, grids and tree
    // and then fills the tree. ApplyRight comes next, as it switches off actions and hides columns
    // that must already be there.
    InitUI();
    ApplyRight();
}

TMarketManagerForm::~TMarketManagerForm()
{
    // Clears the registration only when it still names this window, so that the entry of another
    // window is left alone. FDM is null here when the module has been destroyed first.
    if (FDM && FDM->FMarketManagerForm == this)
        FDM->FMarketManagerForm = nullptr;
}

void TMarketManagerForm::buildTree()
{
    MarketTree = new QTreeWidget(this);
    MarketTree->setObjectName(QStringLiteral("MarketTree"));
    MarketTree->setHeaderHidden(true);
    MarketTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MarketTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Only the new current item is taken from the signal. It can be null when nothing is current,
    // which TreeChange ignores.
    connect(MarketTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { kzRunCommand([this, node] { TreeChange(node); }); });
    connect(MarketTree, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The items are set up for the current node first, and the menu opens only if that step
        // reports success. Otherwise it could show the states left from an earlier node.
        if (kzRunCommand([this] { MenuMarketPopup(); }))
            Menu_Market->popup(MarketTree->viewport()->mapToGlobal(pos));
    });
}

void TMarketManagerForm::buildPages()
{
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const auto page = [this](const char *name, QWidget *content) {
        auto *p = new QWidget(PageControl1);
        p->setObjectName(QString::fromLatin1(name));
        auto *l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
        PageControl1->addWidget(p);
        return p;
    };
    // Makes a display grid from the column rows. With no module the source is null, and the grid
    // is still built, so the code that uses ActiveGrid and ContactGrid needs no check of its own.
    const auto grid = [this](const char *name, KzDataSource *source, const QList<KzColumnRow> &columns) {
        auto *g = new TKzGrid(this);
        g->setObjectName(QString::fromLatin1(name));
        for (const KzColumnRow &row : columns)
            kzAddColumnFromRow(g, row);
        kzShowRowDisplayTexts(g, columns);
        g->setAllReadOnly(true);
        g->setDataSource(source);
        g->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        return g;
    };
    ActiveGrid = grid("ActiveGrid", FDM ? FDM->MarketActiveListDataSource : nullptr, activeColumns());
    ContactGrid = grid("ContactGrid", FDM ? FDM->MarketContactListDataSource : nullptr, contactColumns());
    Memo_Remark = new QPlainTextEdit(this);
    Memo_Remark->setObjectName(QStringLiteral("Memo_Remark"));
    Memo_Remark->setReadOnly(true);
    Active = page("Active", ActiveGrid);
    Contact = page("Contact", ContactGrid);
    Remark = page("Remark", Memo_Remark);
    // Starts on the remark page, which is also the page TreeChange gives the root node that
    // CreateMarketTree selects.
    PageControl1->setCurrentWidget(Remark);
}

void TMarketManagerForm::buildCommands()
{
    // The window's items run the module's commands of the same jobs.
    m_commands.create<TMarketManagerForm>(
        this,
        {
            {.name = KzPipelineCommand::Menu_Market_New, .forward = KzPipelineCommand::Market_Add},
            {.name = KzPipelineCommand::Menu_Market_Edit, .forward = KzPipelineCommand::Market_Edit},
            {.name = KzPipelineCommand::Menu_Market_Delete, .forward = KzPipelineCommand::Market_Delete},
            {.name = KzPipelineCommand::Menu_Active_Add, .forward = KzPipelineCommand::Active_Add},
            {.name = KzPipelineCommand::Menu_Active_Edit, .forward = KzPipelineCommand::Active_Edit},
            {.name = KzPipelineCommand::Menu_Active_Delete, .forward = KzPipelineCommand::Active_Delete},
            {.name = KzPipelineCommand::Menu_Active_Done, .forward = KzPipelineCommand::Active_Done},
            {.name = KzPipelineCommand::Menu_Contact_Add, .forward = KzPipelineCommand::Contact_Add},
            {.name = KzPipelineCommand::Menu_Contact_Delete, .forward = KzPipelineCommand::Contact_Delete},
        });
    // Without a module the actions still exist but have no target. They have to exist in either
    // case, because InitUI and ApplyRight look them up without a null check.
    if (FDM)
        m_commands.forwardTo(this, FDM->Commands());
    // The grid is handed over as a function, so the commands ask for it when they need it rather
    // than holding a pointer taken here.
    m_activeGridCommands = new KzGridCommands(this,
                                              {QStringLiteral("Print_Active"), QStringLiteral("Export_Active"),
                                               QStringLiteral("SetGrid_Active"), QStringLiteral("FullExpand_Active"),
                                               QStringLiteral("FullCollapse_Active")},
                                              [this] { return ActiveGrid; });
    m_commands.adopt(m_activeGridCommands->actions());
    m_contactGridCommands = new KzGridCommands(this,
                                               {QStringLiteral("Print_Contact"), QStringLiteral("Export_Contact"),
                                                QStringLiteral("SetGrid_Contact"), QStringLiteral("FullExpand_Contact"),
                                                QStringLiteral("FullCollapse_Contact")},
                                               [this] { return ContactGrid; });
    m_commands.adopt(m_contactGridCommands->actions());
}

void TMarketManagerForm::buildMenus()
{
    const auto menu = [this](const char *name, const QStringList &items, KzGridCommands *gridCommands) {
        auto *m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        for (const QString &item : items)
            m->addAction(Command(item));
        // The campaign menu belongs to the tree and passes null here, so it gets neither a
        // separator nor the print, export and layout items.
        if (gridCommands) {
            m->addSeparator();
            m->addActions(gridCommands->actions());
        }
        return m;
    };
    Menu_Market =
        menu("Menu_Market",
             {QLatin1String(KzPipelineCommand::Menu_Market_New), QLatin1String(KzPipelineCommand::Menu_Market_Edit),
              QLatin1String(KzPipelineCommand::Menu_Market_Delete)},
             nullptr);
    Menu_Active =
        menu("Menu_Active",
             {QLatin1String(KzPipelineCommand::Menu_Active_Add), QLatin1String(KzPipelineCommand::Menu_Active_Edit),
              QLatin1String(KzPipelineCommand::Menu_Active_Delete), QLatin1String(KzPipelineCommand::Menu_Active_Done)},
             m_activeGridCommands);
    Menu_Contact = menu(
        "Menu_Contact",
        {QLatin1String(KzPipelineCommand::Menu_Contact_Add), QLatin1String(KzPipelineCommand::Menu_Contact_Delete)},
        m_contactGridCommands);
    kzAttachGridMenu(ActiveGrid, Menu_Active, [this] { MenuActivePopup(); });
    kzAttachGridMenu(ContactGrid, Menu_Contact, [this] { MenuContactPopup(); });
    // A double click edits, when the popup would let it.
    kzConnectCommand(ActiveGrid, &TKzGrid::doubleClicked, this, [this] {
        // The state of the edit action may date from the last popup, so it is worked out again for
        // the present rows and rights before it is tested.
        MenuActivePopup();
        QAction *edit = Command(QLatin1String(KzPipelineCommand::Menu_Active_Edit));
        if (edit->isEnabled() && edit->isVisible())
            edit->trigger();
    });
}

// Callers use the result without testing it, so a name passed here has to be one that
// buildCommands has registered.
QAction *TMarketManagerForm::Command(const QString &name) const
{
    return m_commands.find(name);
}

// ---------------------------------------------------------------- the tree

QTreeWidgetItem *TMarketManagerForm::rootNode() const
{
    return MarketTree->topLevelItemCount() > 0 ? MarketTree->topLevelItem(0) : nullptr;
}

// Adds the campaign at the end of the root's children, always with its three sub-nodes. kindOf and
// marketNameOf recognise a campaign by its having children, so a campaign node without them would
// be taken for a sub-node. Returns null when the tree has no root yet.
QTreeWidgetItem *TMarketManagerForm::AddMarketNode(const QString &NodeName)
{
    QTreeWidgetItem *root = rootNode();
    if (!root)
        return nullptr;
    QStyle *s = style();
    auto *node = new QTreeWidgetItem(root, {NodeName});
    node->setIcon(0, s->standardIcon(QStyle::SP_DirIcon));
    // These titles are more than captions: kindOf compares a sub-node's text with the same
    // members. They have to be loaded by InitUI before a node is made.
    const std::pair<QString, QStyle::StandardPixmap> subs[] = {
        {FMarketManager_Process, QStyle::SP_FileDialogContentsView},
        {FMarketManager_Completed, QStyle::SP_DialogApplyButton},
        {FMarketManager_Contact, QStyle::SP_FileDialogDetailedView},
    };
    for (const auto &[title, icon] : subs)
        (new QTreeWidgetItem(node, {title}))->setIcon(0, s->standardIcon(icon));
    return node;
}

void TMarketManagerForm::CreateMarketTree()
{
    MarketTree->clear();
    // clear() has deleted the nodes, so the remembered one must be forgotten too. Otherwise
    // TreeChange could compare a new node with a dangling pointer, and skip it if it had the same
    // address.
    FCurrentNode = nullptr;
    auto *root = new QTreeWidgetItem(MarketTree, {kzUiText(QStringLiteral("MarketManager_Name"))});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirHomeIcon));
    if (FDM && FDM->MarketList.Active()) {
        KzDataSet &list = FDM->MarketList;
        for (list.First(); !list.Eof(); list.Next())
            AddMarketNode(kzFieldText(list, QStringLiteral("Market_Active_Name")));
        // The loop leaves the list behind its last row. Going back to the first gives the module a
        // current campaign again, although the root node that is selected next stands for none.
        list.First();
    }
    root->setExpanded(true);
    // The root takes the path of any other selection, which puts the remark page in front and
    // loads no rows.
    selectNode(root);
}

TMarketManagerForm::NodeKind TMarketManagerForm::kindOf(const QTreeWidgetItem *node) const
{
    // A missing node counts as the root, so the popup handlers may pass currentItem() unchecked
    // and get the answer for "no campaign chosen".
    if (!node || !node->parent())
        return RootNode;
    // Children are tested before titles, so a campaign that happens to be named like one of the
    // sub-nodes is still recognised as a campaign. What is neither of the two titles below is
    // taken for the contact node.
    if (node->childCount() > 0)
        return MarketNode;
    const QString title = node->text(0);
    if (title == FMarketManager_Process)
        return ProcessNode;
    if (title == FMarketManager_Completed)
        return CompletedNode;
    return ContactNode;
}

// For a campaign named Spring, the campaign node and its three sub-nodes all give "Spring". The
// root and a null node give an empty text.
QString TMarketManagerForm::marketNameOf(const QTreeWidgetItem *node)
{
    if (!node || !node->parent())
        return QString();
    return node->childCount() > 0 ? node->text(0) : node->parent()->text(0);
}

// Searches the direct children of the root, so sub-node titles are not considered. The comparison
// is exact, the first match wins, and null means that the name is not in the tree.
QTreeWidgetItem *TMarketManagerForm::marketNode(const QString &MarketName) const
{
    QTreeWidgetItem *root = rootNode();
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == MarketName)
            return root->child(i);
    return nullptr;
}

void TMarketManagerForm::selectNode(QTreeWidgetItem *node)
{
    if (MarketTree->currentItem() != node) {
        // The signal is held back because TreeChange is called directly below. The direct call
        // also covers a node that is already current, for which the tree would send no signal, and
        // it lets an error reach the caller instead of ending in the signal handler's
        // kzRunCommand.
        const QSignalBlocker block(MarketTree);
        MarketTree->setCurrentItem(node);
    }
    TreeChange(node);
}

void TMarketManagerForm::showPage(QWidget *page, const char *rightClass)
{
    if (PageControl1->currentWidget() == page)
        return;
    // Without read access the remark page takes the place of the requested one. With no client
    // module there are no rights to ask, and the page is shown.
    const bool readable = !DM_ClientForm || DM_ClientForm->HasRight(QLatin1String(rightClass), rtEdit, roReadOnly);
    PageControl1->setCurrentWidget(readable ? page : Remark);
}

void TMarketManagerForm::TreeChange(QTreeWidgetItem *node)
{
    // Skipping the node handled last avoids loading the same rows again. Code that wants a reload
    // has to clear FCurrentNode first, as RefreshData does.
    if (!node || node == FCurrentNode || !FDM)
        return;
    FCurrentNode = node;
    switch (kindOf(node)) {
    case RootNode: PageControl1->setCurrentWidget(Remark); break;
    case MarketNode:
    case ProcessNode:
    case CompletedNode:
        // The campaign node and its process node both list the open activities; only the completed
        // node passes true. The call also makes this campaign the module's current row, on which
        // the edit and delete commands then work.
        FDM->ActiveFilter(marketNameOf(node), kindOf(node) == CompletedNode);
        showPage(Active, "rcMarketBase");
        break;
    case ContactNode:
        FDM->ContactFilter(marketNameOf(node));
        showPage(Contact, "rcMarketContact");
        break;
    }
}

void TMarketManagerForm::AddMarketActive(const QString &MarketName)
{
    QTreeWidgetItem *node = AddMarketNode(MarketName);
    if (!node)
        return;
    node->setExpanded(true);
    // Selecting the new node loads its activities, and the module looks the campaign up by this
    // name. The row must therefore already carry the name in the campaign list when this method is
    // called.
    selectNode(node);
}

void TMarketManagerForm::RenameMarketNode(const QString &MarketName)
{
    QTreeWidgetItem *node = MarketTree->currentItem();
    if (!node || !node->parent())
        return;
    // The command may have been given on a sub-node, and the name belongs to the campaign above
    // it. Changing the text keeps the selection, so no rows are loaded again.
    if (node->childCount() == 0)
        node = node->parent();
    node->setText(0, MarketName);
}

void TMarketManagerForm::RemoveMarketNode()
{
    QTreeWidgetItem *node = MarketTree->currentItem();
    if (!node || !node->parent())
        return;
    if (node->childCount() == 0)
        node = node->parent();
    // Deleting the campaign node deletes its sub-nodes with it, so the remembered node has to be
    // dropped when it is the campaign or one of its children.
    if (FCurrentNode == node || (FCurrentNode && FCurrentNode->parent() == node))
        FCurrentNode = nullptr;
    {
        // Deleting the current node makes the tree choose another and report it. With the signal
        // blocked, the choice is handled once, by the selectNode call below, after the node is
        // gone.
        const QSignalBlocker block(MarketTree);
        delete node;
    }
    // The tree has usually moved to a neighbour by now; the root is the fallback when nothing is
    // current. The neighbour's campaign is then looked up in the module's list, from which the
    // deleted row has already been taken.
    selectNode(MarketTree->currentItem() ? MarketTree->currentItem() : rootNode());
}

// ---------------------------------------------------------------- hooks

void TMarketManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("MarketManager_Caption")));
    // The three titles have to be set before CreateMarketTree at the end of this method. New nodes
    // copy them and kindOf compares with them, so nodes built with earlier titles would no longer
    // be recognised.
    FMarketManager_Process = kzUiText(QStringLiteral("MarketManager_Process"));
    FMarketManager_Completed = kzUiText(QStringLiteral("MarketManager_Completed"));
    FMarketManager_Contact = kzUiText(QStringLiteral("MarketManager_Contact"));
    const std::pair<const char *, const char *> captions[] = {
        {KzPipelineCommand::Menu_Market_New, "MarketManager_NewMarket"},
        {KzPipelineCommand::Menu_Market_Edit, "MarketManager_EditMarket"},
        {KzPipelineCommand::Menu_Market_Delete, "MarketManager_DeleteMarket"},
        {KzPipelineCommand::Menu_Active_Add, "MarketManager_NewActive"},
        {KzPipelineCommand::Menu_Active_Edit, "MarketManager_EditActive"},
        {KzPipelineCommand::Menu_Active_Delete, "MarketManager_DeleteActive"},
        {KzPipelineCommand::Menu_Active_Done, "MarketManager_DoneActive"},
        {KzPipelineCommand::Menu_Contact_Add, "MarketManager_NewContact"},
        {KzPipelineCommand::Menu_Contact_Delete, "MarketManager_DeleteContact"},
    };
    for (const auto &[name, key] : captions)
        Command(QString::fromLatin1(name))->setText(kzUiText(QString::fromLatin1(key)));
    m_activeGridCommands->setCaptions(QStringLiteral("MarketManager_PrintActive"),
                                      QStringLiteral("MarketManager_ExportActive"));
    m_contactGridCommands->setCaptions(QStringLiteral("MarketManager_PrintContact"),
                                       QStringLiteral("MarketManager_ExportContact"));
    kzSetColumnCaptions(ActiveGrid, activeColumns());
    kzSetColumnCaptions(ContactGrid, contactColumns());
    Memo_Remark->setPlainText(kzUiText(QStringLiteral("MarketManager_Remark")));
    CreateMarketTree();
}

// Answers for the edit right type; with no client module everything is granted. The operation
// comes as a number and is turned back into the enum for the query.
bool TMarketManagerForm::granted(const char *rightClass, int oper) const
{
    return !DM_ClientForm || DM_ClientForm->HasRight(QLatin1String(rightClass), rtEdit, TUserRightOper(oper));
}

void TMarketManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    // Only takes away: the popups set what their node or list allows first.
    const auto takeAway = [this](const char *command, bool allowed) {
        if (!allowed)
            Command(QString::fromLatin1(command))->setEnabled(false);
    };
    takeAway(KzPipelineCommand::Menu_Market_New, granted("rcMarket", roInsert));
    takeAway(KzPipelineCommand::Menu_Market_Edit, granted("rcMarket", roEdit));
    takeAway(KzPipelineCommand::Menu_Market_Delete, granted("rcMarket", roDelete));
    takeAway(KzPipelineCommand::Menu_Active_Add, granted("rcMarketBase", roInsert));
    takeAway(KzPipelineCommand::Menu_Active_Edit, granted("rcMarketBase", roEdit));
    takeAway(KzPipelineCommand::Menu_Active_Done, granted("rcMarketBase", roEdit));
    takeAway(KzPipelineCommand::Menu_Active_Delete, granted("rcMarketBase", roDelete));
    takeAway(KzPipelineCommand::Menu_Contact_Add, granted("rcMarketContact", roInsert));
    takeAway(KzPipelineCommand::Menu_Contact_Delete, granted("rcMarketContact", roDelete));
    const auto system = [](const QString &rightClass) {
        return !DM_ClientForm || DM_ClientForm->HasRight(rightClass, rtSystem, roInsert);
    };
    // Printing, exporting and the other grid commands depend on system rights, which are asked
    // with another right type than the campaign data.
    for (KzGridCommands *commands : {m_activeGridCommands, m_contactGridCommands})
        commands->applyRights(system);
    if (!granted("rcContact", roReadOnly))
        ContactGrid->setVisible(false);
    // The 22 contact columns are split between two rights: 16 base fields here and 6 detail fields
    // below. A column added to contactColumns also has to be added to one of the two lists, or it
    // stays visible to users who lack the right. Columns are only hidden here, never shown again.
    if (!granted("rcContactBase", roReadOnly))
        for (const char *f :
             {"Contact_Name", "Contact_Sex", "Contact_Birthday", "Contact_Department", "Contact_Func",
              "Contact_PhoneWork", "Contact_Mobile", "Contact_PhoneHome", "Contact_Mail", "Contact_QQ", "Contact_MSN",
              "Contact_Fax", "Contact_ICQ", "Contact_Address", "Contact_IsMain", "Contact_Memo"})
            if (KzGridColumn *c = ContactGrid->columnByField(QString::fromLatin1(f)))
                ContactGrid->setColumnVisible(c->name, false);
    if (!granted("rcContactDetail", roReadOnly))
        for (const char *f : {"Contact_TextCustom1", "Contact_TextCustom2", "Contact_DateCustom1",
                              "Contact_DateCustom2", "Contact_Select1", "Contact_Select2"})
            if (KzGridColumn *c = ContactGrid->columnByField(QString::fromLatin1(f)))
                ContactGrid->setColumnVisible(c->name, false);
}

void TMarketManagerForm::MenuMarketPopup()
{
    // Edit and delete need a campaign, which any node below the root supplies, sub-nodes included.
    // On the root, or in an empty tree, they are hidden and only the new item remains.
    const bool onMarket = FDM && kzHasRows(FDM->MarketList) && kindOf(MarketTree->currentItem()) != RootNode;
    for (const char *name : {KzPipelineCommand::Menu_Market_Edit, KzPipelineCommand::Menu_Market_Delete}) {
        QAction *a = Command(QString::fromLatin1(name));
        a->setVisible(onMarket);
        // Enabling first undoes what ApplyRight took away on an earlier call. ApplyRight at the
        // end then removes again what the user may not do, so it has to stay last.
        a->setEnabled(true);
    }
    Command(QLatin1String(KzPipelineCommand::Menu_Market_New))->setEnabled(true);
    ApplyRight();
}

void TMarketManagerForm::MenuActivePopup()
{
    const bool completed = kindOf(MarketTree->currentItem()) == CompletedNode;
    const bool rows = FDM && kzHasRows(FDM->MarketActiveList);
    // A list of completed activities offers neither adding nor marking as done. Editing and
    // deleting stay visible there and depend on whether there are rows.
    Command(QLatin1String(KzPipelineCommand::Menu_Active_Add))->setVisible(!completed);
    Command(QLatin1String(KzPipelineCommand::Menu_Active_Done))->setVisible(!completed);
    // Adding does not depend on rows, since an empty list still has to accept its first activity.
    Command(QLatin1String(KzPipelineCommand::Menu_Active_Add))->setEnabled(true);
    for (const char *name : {KzPipelineCommand::Menu_Active_Edit, KzPipelineCommand::Menu_Active_Delete,
                             KzPipelineCommand::Menu_Active_Done})
        Command(QString::fromLatin1(name))->setEnabled(rows);
    ApplyRight();
}

void TMarketManagerForm::MenuContactPopup()
{
    Command(QLatin1String(KzPipelineCommand::Menu_Contact_Add))->setEnabled(true);
    // Deleting needs an opened list with at least one row, so it is off until a contact node has
    // loaded the contacts.
    Command(QLatin1String(KzPipelineCommand::Menu_Contact_Delete))
        ->setEnabled(FDM && FDM->MarketContactList.Active() && kzHasRows(FDM->MarketContactList));
    ApplyRight();
}

void TMarketManagerForm::FindData()
{
    TMDIForm::FindData();
    // The filter dialog belongs to the grid on the visible page. On the remark page there is
    // nothing to search and nothing opens.
    if (PageControl1->currentWidget() == Active)
        ActiveGrid->ShowFilterDialog();
    else if (PageControl1->currentWidget() == Contact)
        ContactGrid->ShowFilterDialog();
}

void TMarketManagerForm::RefreshData()
{
    TMDIForm::RefreshData();
    // Forgetting the handled node makes TreeChange accept the current one again and fetch its rows
    // anew.
    FCurrentNode = nullptr;
    TreeChange(MarketTree->currentItem());
}

void TMarketManagerForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({ActiveGrid, ContactGrid});
}

void TMarketManagerForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({ActiveGrid, ContactGrid});
}

void TMarketManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    // Closes the update block opened in the constructor, once the inherited show handling is done.
    Endupdate();
    SetSystemLogByOpen(QString::fromLatin1(kLogName));
}

void TMarketManagerForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(QString::fromLatin1(kLogName)); });
    // Unregisters here already, so the module no longer calls a window that is closing. The same
    // test in the destructor covers a window destroyed without passing through here.
    if (FDM && FDM->FMarketManagerForm == this)
        FDM->FMarketManagerForm = nullptr;
    TMDIForm::FormDestroy(Sender);
}
