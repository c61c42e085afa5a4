/*
 * Runs the channel window on top of the channel data module, which holds the data sets and the
 * command actions. The constructor wires the two both ways: the module gets the window's grids and
 * two callbacks, and the window joins its own handlers to the module's commands. ApplyRight() then
 * sets what is enabled or visible from the user's rights and the current channel. The region
 * branch of the tree is filled level by level from the module's region data set, and the region
 * commands store a change through the module first and touch the tree only afterwards. The
 * destructor takes the callbacks back, as the module is not the window's own.
 */
#include "client/partners/ChannelManager.h"

#include <QMenu>
#include <QSplitter>
#include <QTreeWidget>

#include "client/core/DM_Client.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzGroupTreeHost.h"
#include "client/kit/KzFieldGroupRights.h"
#include "client/kit/KzGridCommands.h"
#include "client/partners/PartnersCommandNames.h"
#include "client/partners/SetChannelChangeRegion.h"
#include "client/partners/SetChannelRegion.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// A QPointer turns null by itself when the window is destroyed, so Current() then gives null and
// not a stale pointer. Callers have to test for it.
QPointer<TChannelManagerForm> g_current;

// Marks the region branch. Both the branch's own node and the region nodes below it carry this
// value in TypeNameRole, so a test on it alone means "somewhere in the branch"; telling the two
// apart takes kindOf() as well.
const QString kRegionColumn = QStringLiteral("Channel_Region");

using ChannelDetailTabs = KzPartyDetailTabs<TChannelManagerDMForm, TChannelTabSheetType>;

// The list's columns by the class that governs them.
const KzFieldGroupRow<TChannelManagerDMForm> kListFieldGroups[] = {
    {&TChannelManagerDMForm::ListGridView,
     {QStringLiteral("rcChannelBase"),
      {QStringLiteral("Channel_SerialNO"), QStringLiteral("Channel_Name"), QStringLiteral("Department"),
       QStringLiteral("User_Name"), QStringLiteral("Channel_PostCode"), QStringLiteral("Channel_Country"),
       QStringLiteral("Channel_Province"), QStringLiteral("Channel_City"), QStringLiteral("Channel_RegTime"),
       QStringLiteral("Channel_NextTime"), QStringLiteral("Channel_LastTime"), QStringLiteral("Channel_Address"),
       QStringLiteral("Channel_HomePage")},
      {},
      KzFieldGroupRule::HideOnly}},
    // The region's column belongs to no class.
    {&TChannelManagerDMForm::ListGridView,
     {QStringLiteral("rcChannelDetail"),
      {QStringLiteral("Channel_Rate"), QStringLiteral("Channel_Habit"), QStringLiteral("Channel_Type"),
       QStringLiteral("Channel_Source"), QStringLiteral("Channel_Trade"), QStringLiteral("Channel_Credit"),
       QStringLiteral("Channel_Memo")},
      {},
      KzFieldGroupRule::HideOnly}},
    {&TChannelManagerDMForm::ListGridView,
     {QStringLiteral("rcChannelCustom"),
      kzNumberedFields(QStringLiteral("Channel_TextChannel"), 6) + kzNumberedFields(QStringLiteral("Channel_Select"), 6)
          + kzNumberedFields(QStringLiteral("Channel_DateChannel"), 3)
          + kzNumberedFields(QStringLiteral("Channel_NumberChannel"), 3),
      {},
      KzFieldGroupRule::HideOnly}},
    // The contract tab's columns, as the contract window governs them.
    {&TChannelManagerDMForm::ContractGridView,
     {QStringLiteral("rcContractBase"),
      {QStringLiteral("Contract_SerialNO"), QStringLiteral("Contract_Name"), QStringLiteral("Contract_Cust_Name"),
       QStringLiteral("Contract_SignDate"), QStringLiteral("Contract_InureDate"), QStringLiteral("Contract_EndDate"),
       QStringLiteral("Contract_Money"), QStringLiteral("Contract_Type"), QStringLiteral("User_Name"),
       QStringLiteral("Contract_Execute"), QStringLiteral("Contract_Reviewed")},
      {},
      KzFieldGroupRule::HideOnly}},
    {&TChannelManagerDMForm::ContractGridView,
     {QStringLiteral("rcContractDetail"),
      {QStringLiteral("Contract_TextCustom1"), QStringLiteral("Contract_TextCustom2"),
       QStringLiteral("Contract_TextCustom3"), QStringLiteral("Contract_Select1"), QStringLiteral("Contract_Select2"),
       QStringLiteral("Contract_Select3"), QStringLiteral("Contract_DateCustom1"),
       QStringLiteral("Contract_DateCustom2")},
      {},
      KzFieldGroupRule::HideOnly}},
    {&TChannelManagerDMForm::ContractGridView,
     {QStringLiteral("rcContractDescribing"), {QStringLiteral("Contract_Describing")}, {}, KzFieldGroupRule::HideOnly}},
    {&TChannelManagerDMForm::ContractGridView,
     {QStringLiteral("rcContractMemo"), {QStringLiteral("Contract_Memo")}, {}, KzFieldGroupRule::HideOnly}},
};

// Ties a command to the right that enables it. The command has to be one the module has an action
// for, because ApplyRight() uses the action it gets back without a test.
struct CommandRight
{
    const char *command;
    const char *rightClass;
    TUserRightOper oper;
};
// Deleting, sharing and assigning a channel are left out, since they also depend on who owns the
// current row; ApplyRight() sets them separately. One right may govern several commands: editing,
// moving to another region and batch editing a channel all go by the edit right on rcChannel.
const CommandRight kCommandRights[] = {
    {KzPartnersCommand::NewChannel, "rcChannel", roInsert},
    {KzPartnersCommand::EditChannel, "rcChannel", roEdit},
    {KzPartnersCommand::ChangeRegion, "rcChannel", roEdit},
    {KzPartnersCommand::BatchEdit, "rcChannel", roEdit},
    {KzPartnersCommand::NewContact, "rcChannelContact", roInsert},
    {KzPartnersCommand::EditContact, "rcChannelContact", roEdit},
    {KzPartnersCommand::DeleteContact, "rcChannelContact", roDelete},
    {KzPartnersCommand::NewActive, "rcChannelActive", roInsert},
    {KzPartnersCommand::EditActive, "rcChannelActive", roEdit},
    {KzPartnersCommand::DoneActive, "rcChannelActive", roEdit},
    {KzPartnersCommand::DeleteActive, "rcChannelActive", roDelete},
    {KzPartnersCommand::EditActived, "rcChannelActived", roEdit},
    {KzPartnersCommand::DeleteActived, "rcChannelActived", roDelete},
    {KzPartnersCommand::SelectCustomer, "rcChannelCustomer", roInsert},
    {KzPartnersCommand::NewCustomer, "rcChannelCustomer", roInsert},
    {KzPartnersCommand::EditCustomer, "rcChannelCustomer", roEdit},
    {KzPartnersCommand::DeleteCustomer, "rcChannelCustomer", roDelete},
    {KzPartnersCommand::NewMarketActive, "rcChannelMarket", roInsert},
    {KzPartnersCommand::EditMarketActive, "rcChannelMarket", roEdit},
    {KzPartnersCommand::DeleteMarketActive, "rcChannelMarket", roDelete},
    {KzPartnersCommand::NewDocument, "rcChannelDocument", roInsert},
    {KzPartnersCommand::ViewDocument, "rcChannelDocument", roEdit},
    {KzPartnersCommand::DeleteDocument, "rcChannelDocument", roDelete},
    {KzPartnersCommand::NewSale, "rcChannelSale", roInsert},
    {KzPartnersCommand::EditSale, "rcChannelSale", roEdit},
    {KzPartnersCommand::DeleteSale, "rcChannelSale", roDelete},
    {KzPartnersCommand::NewSaleback, "rcCustomerSaleback", roInsert},
    {KzPartnersCommand::EditSaleback, "rcCustomerSaleback", roEdit},
    {KzPartnersCommand::DeleteSaleback, "rcCustomerSaleback", roDelete},
    {KzPartnersCommand::NewQuote, "rcChannelQuote", roInsert},
    {KzPartnersCommand::EditQuote, "rcChannelQuote", roEdit},
    {KzPartnersCommand::DeleteQuote, "rcChannelQuote", roDelete},
    {KzPartnersCommand::NewContract, "rcContract", roInsert},
    {KzPartnersCommand::EditContract, "rcContract", roEdit},
    {KzPartnersCommand::DeleteContract, "rcContract", roDelete},
};

} // namespace

TChannelManagerForm *TChannelManagerForm::Current()
{
    return g_current.data();
}

TChannelManagerForm::TChannelManagerForm(QWidget *owner)
    : TPartyManagerForm(TChannelManagerDMForm::Instance(), TChannelManagerDMForm::listColumns(), owner),
      DM(TChannelManagerDMForm::Instance())
{
    setObjectName(QStringLiteral("ChannelManagerForm"));
    setWindowTitle(kzUiText(QStringLiteral("ChannelManagerForm_Caption")));
    g_current = this;

    // The caption key is built from the command's name, so a button added here also needs a text
    // under "ChannelManagerForm_" plus that name.
    for (const char *name :
         {KzPartnersCommand::NewChannel, KzPartnersCommand::EditChannel, KzPartnersCommand::DeleteChannel,
          KzPartnersCommand::ShareChannel, KzPartnersCommand::AssignChannel, KzPartnersCommand::ChangeRegion,
          KzPartnersCommand::BatchEdit})
        addCommandButton(QString::fromLatin1(name), QStringLiteral("ChannelManagerForm_") + QString::fromLatin1(name));
    buildListMenu(
        {QString::fromLatin1(KzPartnersCommand::NewChannel), QString::fromLatin1(KzPartnersCommand::EditChannel),
         QString::fromLatin1(KzPartnersCommand::DeleteChannel), QString::fromLatin1(KzPartnersCommand::BatchEdit),
         QString(), QString::fromLatin1(KzPartnersCommand::ShareChannel),
         QString::fromLatin1(KzPartnersCommand::AssignChannel), QString::fromLatin1(KzPartnersCommand::ChangeRegion),
         QString(), QString::fromLatin1(KzPartnersCommand::SendNote), QString::fromLatin1(KzPartnersCommand::SendMail),
         QString::fromLatin1(KzPartnersCommand::SearchMail), QString(),
         QString::fromLatin1(KzPartnersCommand::AddSchedulerEvent)});
    DM->ListGridView = KzGrid1;
    // NewChannel() in the module asks this before it appends a row and does nothing while no node
    // is current.
    DM->NodeSelected = [this] { return KzTreeView1->currentItem() != nullptr; };

    // The local pointer keeps the concrete type, which gridOf() and currentRow() below are called
    // on. Tabs holds the same object under its base type, and ApplyRight() casts it back.
    auto *tabs = new ChannelDetailTabs(*DM, detailSplitter());
    tabs->setObjectName(QStringLiteral("DetailTabs"));
    tabs->InitUI();
    Tabs = tabs;
    DM->ContractGridView = tabs->gridOf(ctsContract);
    // While no tab has a row, the contact type stands in, so the module gets a usable type in that
    // case too.
    DM->TabTypeSource = [tabs] {
        const auto *row = tabs->currentRow();
        return row ? row->type : ctsContact;
    };
    KzDetailTabMenus<TChannelManagerDMForm, TChannelTabSheetType>::Window window;
    window.module = [] { return TChannelManagerDMForm::Instance(); };
    window.list = &TChannelManagerDMForm::PartyDataSet;
    window.applyRight = [this] { ApplyRight(); };
    // The menus are built on the tabs, so the tabs have to be made and set up before this. Through
    // the window record they reach the module, the party list and this window's ApplyRight().
    Menus = new KzDetailTabMenus<TChannelManagerDMForm, TChannelTabSheetType>(
        this, *tabs, TChannelManagerDMForm::menuRows(), window);
    Menus->InitUI();

    DM->Commands().join(QString::fromLatin1(KzPartnersCommand::SetChannelGroup), this, [] {
        // When no host can be made for the channel groups, the command does nothing. The host is
        // owned here and lives until the dialog call returns.
        if (std::unique_ptr<IKzGroupTreeHost> host = KzGroupTreeHosts::make(GTChannel))
            KzCustomersFace::get().ShowGroupsDialog(GTChannel, *host);
    });
    DM->Commands().join(QString::fromLatin1(KzPartnersCommand::BatchEdit), this, [this] { BatchEdit(); });
    DM->Commands().join(QString::fromLatin1(KzPartnersCommand::NewRegion), this, [this] { NewRegion(); });
    DM->Commands().join(QString::fromLatin1(KzPartnersCommand::EditRegion), this, [this] { EditRegion(); });
    DM->Commands().join(QString::fromLatin1(KzPartnersCommand::DeleteRegion), this, [this] { DeleteRegion(); });
    DM->Commands().join(QString::fromLatin1(KzPartnersCommand::ChangeRegion), this, [this] { ChangeRegion(); });
    // Stands after the joins above; a new command of the window should be joined before this call.
    DM->Commands().requireOperations();

    // The region commands on the region branch; the groups dialog for the
    // system group only.
    MenuRegion = new QMenu(this);
    MenuRegion->setObjectName(QStringLiteral("MenuRegion"));
    for (const char *name :
         {KzPartnersCommand::NewRegion, KzPartnersCommand::EditRegion, KzPartnersCommand::DeleteRegion}) {
        // The action is the module's own and not a copy, so the text set here shows wherever else
        // the same action is used.
        QAction *command = DM->Action(QString::fromLatin1(name));
        command->setText(kzUiText(QStringLiteral("ChannelManagerForm_Menu_") + QString::fromLatin1(name)));
        MenuRegion->addAction(command);
    }
    auto *groupMenu = new QMenu(this);
    groupMenu->setObjectName(QStringLiteral("MenuChannelGroup"));
    QAction *setGroup = DM->Action(QString::fromLatin1(KzPartnersCommand::SetChannelGroup));
    setGroup->setText(kzUiText(QStringLiteral("ChannelManagerForm_ChannelGroup")));
    groupMenu->addAction(setGroup);
    KzTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The choice goes by the current node, not by the one under the mouse. Inside the region
    // branch the region menu opens for anyone; elsewhere, or with no current node, a system
    // account gets the groups menu and other users get nothing.
    connect(KzTreeView1, &QWidget::customContextMenuRequested, this, [this, groupMenu](const QPoint &pos) {
        QTreeWidgetItem *node = KzTreeView1->currentItem();
        // In a scrolling widget such as this tree the signal's position is relative to the
        // viewport, so it is mapped from there; mapping from the tree itself would shift the menu
        // by the frame and header.
        const QPoint at = KzTreeView1->viewport()->mapToGlobal(pos);
        if (node && node->data(0, TypeNameRole).toString() == kRegionColumn)
            MenuRegion->popup(at);
        else if (DM_ClientForm->IsSystemAccount())
            groupMenu->popup(at);
    });
    finishSetup();
    // The window opens on the activities, although contacts come first in the tab table.
    Tabs->showTab(QStringLiteral("TabDetailActive"));
}

// Both callbacks refer to this window or its tabs, while the module is fetched by Instance() and
// can live on. Left in place, they would make a later NewChannel() call into a destroyed window.
// An empty NodeSelected is allowed for there and simply lets the command go on.
TChannelManagerForm::~TChannelManagerForm()
{
    if (DM) {
        DM->TabTypeSource = nullptr;
        DM->NodeSelected = nullptr;
    }
}

// Works from the general to the particular. The table of rights sets its commands first, then the
// current row narrows some of them, then come the columns and the grid commands, and last the tabs
// and menus apply their own rights. The row tests read what the table pass has set, so they cannot
// move above it.
void TChannelManagerForm::ApplyRight()
{
    const auto has = [](const char *name, TUserRightOper oper) {
        return DM_ClientForm->HasRight(QString::fromLatin1(name), rtEdit, oper);
    };
    for (const CommandRight &row : kCommandRights)
        DM->Action(QString::fromLatin1(row.command))->setEnabled(has(row.rightClass, row.oper));
    // Deleting a channel is for its owner or the system group; sharing and
    // handing over too.
    const bool rows = kzHasRows(DM->ChannelDataSet);
    // The row test comes first, so no field is read from an empty list and nothing counts as owned
    // there. With a row, a User_ID equal to the logged-in user's is enough, and a system account
    // passes whoever the owner is.
    const bool own = rows
        && (kzFieldText(DM->ChannelDataSet, QStringLiteral("User_ID")) == DM_ClientForm->User_ID()
            || DM_ClientForm->IsSystemAccount());
    // Deleting needs the ownership and the delete right together; sharing and assigning go by
    // ownership alone.
    DM->Action(QString::fromLatin1(KzPartnersCommand::DeleteChannel))->setEnabled(own && has("rcChannel", roDelete));
    DM->Action(QString::fromLatin1(KzPartnersCommand::ShareChannel))->setEnabled(own);
    DM->Action(QString::fromLatin1(KzPartnersCommand::AssignChannel))->setEnabled(own);
    for (const char *name :
         {KzPartnersCommand::EditChannel, KzPartnersCommand::ChangeRegion, KzPartnersCommand::BatchEdit}) {
        QAction *command = DM->Action(QString::fromLatin1(name));
        // Keeps the answer of the rights table and only takes away from it: with the edit right
        // but an empty list, true && false turns the command off. Setting it to rows alone would
        // enable it for users without the right.
        command->setEnabled(command->isEnabled() && rows);
    }
    applyMessagingRights(rows);
    // Each call handles one class, so a class added to kListFieldGroups has no effect until its
    // name is in this list too. The contract classes act on ContractGridView, which the
    // constructor takes from the contract tab.
    for (const char *rightClass : {"rcChannelBase", "rcChannelDetail", "rcChannelCustom", "rcContractBase",
                                   "rcContractDetail", "rcContractDescribing", "rcContractMemo"})
        kzApplyFieldGroupRights(*DM, kListFieldGroups, QString::fromLatin1(rightClass), roReadOnly,
                                has(rightClass, roReadOnly));
    // Grid commands are looked up under rtSystem, unlike the other rights here, which use rtEdit.
    GridCommands->applyRights(
        [](const QString &rightClass) { return DM_ClientForm->HasRight(rightClass, rtSystem, roReadOnly); });
    // The cast holds because the constructor stores a ChannelDetailTabs in Tabs. The null tests
    // here and below let this method run before the tabs and menus are made.
    if (Tabs)
        static_cast<ChannelDetailTabs *>(Tabs)->ApplyRight();
    if (Menus)
        Menus->ApplyRight();
}

// ------------------------------------------------------------------ regions

QTreeWidgetItem *TChannelManagerForm::regionGroupNode() const
{
    // Region nodes carry the same column name, so the kind is tested too; otherwise a region could
    // be taken for the branch's head. Gives null when the tree has no region branch.
    for (QTreeWidgetItemIterator it(KzTreeView1); *it; ++it)
        if (kindOf(*it) == tntTypePoint && (*it)->data(0, TypeNameRole).toString() == kRegionColumn)
            return *it;
    return nullptr;
}

bool TChannelManagerForm::fillOwnGroup(QTreeWidgetItem *node)
{
    // False means the node belongs to another column and was left untouched. For the region branch
    // the children are those filed under "1", the root key of the regions.
    if (node->data(0, TypeNameRole).toString() != kRegionColumn)
        return false;
    addRegionChildren(node, QStringLiteral("1"));
    return true;
}

// Adds one level only, sorted by name. If the region data set is not open the node stays without
// children.
void TChannelManagerForm::addRegionChildren(QTreeWidgetItem *node, const QString &parentId)
{
    KzDataSet &regions = DM->RegionDataSet;
    if (!regions.Active())
        return;
    for (const auto &[id, name] : TChannelManagerDMForm::childRegions(regions, parentId)) {
        QTreeWidgetItem *child = addNode(node, name, tntRegion, kRegionColumn, id, false);
        // Each region lists its own sub-regions when opened.
        if (TChannelManagerDMForm::regionSubtree(regions, id).size() > 1)
            new QTreeWidgetItem(child, {QStringLiteral("a")});
    }
    node->sortChildren(0, Qt::AscendingOrder);
}

void TChannelManagerForm::expandOwnNode(QTreeWidgetItem *node)
{
    node->setData(0, ExpandedRole, true);
    qDeleteAll(node->takeChildren());
    // For a region node NameRole holds the region's key, not its name; the name is the node's
    // text.
    addRegionChildren(node, node->data(0, NameRole).toString());
}

void TChannelManagerForm::selectOwnNode(QTreeWidgetItem *node)
{
    DM->GetChannelListByRegion(node->data(0, NameRole).toString());
}

QString TChannelManagerForm::SelectedRegionID() const
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    if (!node || node->data(0, TypeNameRole).toString() != kRegionColumn)
        return QString();
    return kindOf(node) == tntRegion ? node->data(0, NameRole).toString() : QStringLiteral("1");
}

bool TChannelManagerForm::askRegionName(const QString &current, const std::function<void(const QString &name)> &save)
{
    std::unique_ptr<TSetChannelRegionForm> form(CreateForm<TSetChannelRegionForm>(this));
    form->RegionEdit->setText(current);
    // The dialog calls this function itself while exec() runs. The callers' lambdas write into
    // their local variables by reference, which works because exec() returns before those
    // variables go out of scope.
    form->Save = save;
    form->exec();
    return form->Successed;
}

void TChannelManagerForm::NewRegion()
{
    QString parentId = SelectedRegionID();
    QTreeWidgetItem *parent = KzTreeView1->currentItem();
    // With nothing selected in the region branch the new region goes to the top level, and the
    // branch's head becomes the node to update. That node may be null; the region is then stored
    // and the tree left as it is.
    if (parentId.isEmpty()) {
        parentId = QStringLiteral("1");
        parent = regionGroupNode();
    }
    QString id, stored;
    if (!askRegionName(QString(), [&](const QString &name) {
            id = DM->AddRegion(parentId, name);
            // The tree gets the trimmed name, so blanks typed around it do not show in the node.
            stored = name.trimmed();
        }))
        return;
    if (!parent)
        return;
    if (parent->data(0, ExpandedRole).toBool())
        addNode(parent, stored, tntRegion, kRegionColumn, id, false);
    else if (parent->childCount() == 0)
        new QTreeWidgetItem(parent, {QStringLiteral("a")}); // opened below, it lists the new region
    parent->setExpanded(true);
}

void TChannelManagerForm::EditRegion()
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    // The region branch's own node is no region: nothing to rename.
    if (!node || kindOf(node) != tntRegion)
        return;
    const QString id = node->data(0, NameRole).toString();
    QString stored;
    if (!askRegionName(node->text(0), [&](const QString &name) {
            DM->RenameRegion(id, name);
            stored = name.trimmed();
        }))
        return;
    // Reached only after the new name was stored. The node keeps its key, and channels are listed
    // by that key, so a rename does not take them out of the region.
    node->setText(0, stored);
}

void TChannelManagerForm::DeleteRegion()
{
    QTreeWidgetItem *node = KzTreeView1->currentItem();
    // The key is read before the deletion, while the node is still current. It is empty outside
    // the region branch, where the command does nothing.
    const QString id = SelectedRegionID();
    KzDataSet &regions = DM->RegionDataSet;
    if (!node || id.isEmpty() || !kzHasRows(regions))
        return;
    // On the region branch's own node ("1", the root of all regions) this
    // deletes every region, after the same check and question.
    DM->DeleteRegion(id);
    if (id == QLatin1String("1")) {
        // The branch stays, empty, for the next new region.
        if (!kzHasRows(regions))
            qDeleteAll(node->takeChildren());
        return;
    }
    // The node goes only when the deletion was stored (not after No).
    for (regions.First(); !regions.Eof(); regions.Next())
        if (kzFieldText(regions, QStringLiteral("Lookup_ID")) == id)
            return;
    // Deleting a tree item also takes it out of the tree, along with the nodes below it.
    delete node;
}

void TChannelManagerForm::ChangeRegion()
{
    // The move applies to the current channel, so an empty list leaves nothing to move and no
    // dialog opens.
    if (!kzHasRows(DM->ChannelDataSet))
        return;
    std::unique_ptr<TSetChannelChangeRegionForm> form(CreateForm<TSetChannelChangeRegionForm>(this));
    form->exec();
}
