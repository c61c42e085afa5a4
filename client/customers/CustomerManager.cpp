/*
 * Runs the customer window: a keyword box and a customer tree on the left, the customer list and
 * its detail tabs on the right. The data belongs to a shared data module; the window asks it for
 * lists, and the tree, grids and tabs show its datasets. The constructor builds the parts in an
 * order in which each finds what it needs, then FormCreate fills the tree and FormShow sets texts,
 * rights and the first tab. ApplyRight can be asked for again while it runs, so it notes such
 * requests and repeats its pass. Detail grids that are built late catch up on layout, columns and
 * rights through prepareLateDetailGrid.
 */
#include "client/customers/CustomerManager.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <utility>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzParkedDataSetEvents.h"
#include "client/core/KzRights.h"
#include "client/core/KzScopedFlag.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/CustomerTabMenus.h"
#include "client/customers/CustomerTree.h"
#include "client/customers/ShareCustomer.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/kit/KzCustomerListColumns.h"
#include "client/kit/KzGridCommands.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridParts.h"
#include "client/widgets/KzWindowTabStrip.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// The list menu in order; a name after "|" has a separator before it.
const QStringList &customerMenuItems()
{
    // A leading "|" is part of the entry, not of the command name, so readers of the list must cut
    // it off before they look up a command.
    const auto separated = [](const char *name) -> QString { return QString(QLatin1Char('|')) + QLatin1String(name); };
    static const QStringList items = {
        QLatin1String(KzCustomerCommand::NewCustomer),    QLatin1String(KzCustomerCommand::EditCustomer),
        QLatin1String(KzCustomerCommand::DeleteCustomer), separated(KzCustomerCommand::BatchEdit),
        separated(KzCustomerCommand::ShareCustomer),      separated(KzCustomerCommand::CustomerExport),
        QLatin1String(KzCustomerCommand::CustomerPrint),  separated(KzCustomerCommand::SendNote),
        QLatin1String(KzCustomerCommand::SendMail),       separated(KzCustomerCommand::SearchMail),
        separated(KzCustomerCommand::AddSchedulerEvent),  separated(KzCustomerCommand::SetGridCustomer),
        separated(KzCustomerCommand::FullExpandCustomer), QLatin1String(KzCustomerCommand::FullCollapseCustomer),
    };
    return items;
}

// Caption keys of the data module's commands in the list menu.
QString dmCommandCaptionKey(const QString &name)
{
    // This command takes its caption from a key with another prefix; for the other names the key
    // is "CustomerForm_" followed by the command name.
    if (name == QLatin1String(KzCustomerCommand::SendNote))
        return QStringLiteral("CustomerManagerForm_SendNote");
    return QStringLiteral("CustomerForm_") + name;
}

// Parks five events of the customer dataset and puts them back when it goes,
// whatever happened in between.
const QStringList kCustomerGroups = {
    QStringLiteral("rcCustomersBase"),   QStringLiteral("rcCustomersDetail"), QStringLiteral("rcCustomersFinance"),
    QStringLiteral("rcCustomersDemand"), QStringLiteral("rcCustomersCustom"),
};

} // namespace

// ---------------------------------------------------------------- creation

TCustomerManagerForm::TCustomerManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("CustomerManagerForm"));
    setWindowTitle(kzUiText(QStringLiteral("CustomerManagerForm_Caption")));
    // Comes before the build steps, because the detail tabs take the module by reference and the
    // grid takes its data source from it.
    m_dm = TCustomerManagerDMForm::Instance();
    // The order of the four build steps matters. The layout creates the grid, the tree view and
    // the tabs, and the commands must exist before the menu is filled, since the menu leaves out
    // names for which Command finds no action.
    buildLayout();
    buildCustomerGrid();
    buildCommands();
    buildCustomerMenu();
    m_tree = new TCustomerTree(*m_dm, CustomerTreeView, this);
    // The module keeps a plain pointer to the view; FormDestroy takes it back so that it does not
    // point to a destroyed widget.
    m_dm->CustomerTree = CustomerTreeView;
    m_dm->CustomerGridView = CustomerGrid;
    // A tab's grid is built when first shown or reached; it then gets what
    // the window gave the others.
    connect(DetailTabs, &KzDetailTabPages::gridReady, this,
            [this](int, TKzGrid *grid) { prepareLateDetailGrid(grid); });
    // ---- tab menus: the detail tabs' menus, right and double clicks
    TabMenus = new TCustomerTabMenus(*this);
    // The function stays with the data module, so it holds the tabs through a QPointer: once they
    // are destroyed it gives null instead of using a dead object.
    m_dm->DetailGridView = [tabs = QPointer<TCustomerDetailTabs>(DetailTabs)](const QString &name) {
        return tabs ? tabs->View(name) : nullptr;
    };
    // After a change of tab the tab's own commands follow the rights again.
    connect(DetailTabs, &TCustomerDetailTabs::TabSheetChanged, this, [this] { ApplyRight(); });
    // The second function asks for the tab type when it is called, so the details are reloaded for
    // the tab that is open then, not for the one open now.
    kzConnectCustomerShareCommands(
        *m_dm, this, [this] { m_tree->CreateTree(); }, [this] { m_dm->GetDetailData(GetTabSheetType()); });
    // Every command of the module has its operation once the window joined its own.
    m_dm->Commands().requireOperations();
    // The tab of a module window; the strip shows it at once.
    if (Tab) {
        Tab->addWindowTab(this, windowTitle());
        Tab->selectTab(Tab->indexOfWindow(this));
    }
}

TCustomerManagerForm::~TCustomerManagerForm() = default;

// Nests two splitters: the left pane beside the right side, and within the right side the list
// above the detail tabs. Later steps use the widgets made here, so nothing that needs the grid,
// tree view or tabs can run earlier.
void TCustomerManagerForm::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MainSplitter = new QSplitter(Qt::Horizontal, this);
    MainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    MainSplitter->setHandleWidth(LeftSplitterWidth);
    MainSplitter->setChildrenCollapsible(false);
    layout->addWidget(MainSplitter);

    LeftPanel = new QWidget(MainSplitter);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    auto *left = new QVBoxLayout(LeftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    auto *strip = new QWidget(LeftPanel);
    strip->setObjectName(QStringLiteral("KeywordStrip"));
    strip->setFixedHeight(KeywordStripHeight);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    KeywordEdit = new QLineEdit(strip);
    KeywordEdit->setObjectName(QStringLiteral("KeywordEdit"));
    KeywordEdit->setFixedWidth(KeywordEditWidth);
    // Sends the box's key events through eventFilter, which starts the search on Enter.
    KeywordEdit->installEventFilter(this);
    SearchButton = new QPushButton(strip);
    SearchButton->setObjectName(QStringLiteral("SearchButton"));
    row->addWidget(KeywordEdit);
    row->addWidget(SearchButton, 1);
    left->addWidget(strip);
    CustomerTreeView = new TKzTreeView(LeftPanel);
    CustomerTreeView->setObjectName(QStringLiteral("CustomerTreeView"));
    left->addWidget(CustomerTreeView, 1);
    MainSplitter->addWidget(LeftPanel);

    RightSplitter = new QSplitter(Qt::Vertical, MainSplitter);
    RightSplitter->setObjectName(QStringLiteral("RightSplitter"));
    RightSplitter->setHandleWidth(BottomSplitterWidth);
    RightSplitter->setChildrenCollapsible(false);
    MainSplitter->addWidget(RightSplitter);
    // With factors 0 and 1 a change of the window's width goes to the right side, and the left
    // pane keeps the width the user gave it.
    MainSplitter->setStretchFactor(0, 0);
    MainSplitter->setStretchFactor(1, 1);
    // The right side is asked for at least as much as the left pane. If the window is narrower
    // than two left panes, the difference would be small or negative, and both sides get
    // LeftPaneWidth instead.
    MainSplitter->setSizes({LeftPaneWidth, qMax(width() - LeftPaneWidth, LeftPaneWidth)});

    CustomerGrid = new TKzGrid(RightSplitter);
    CustomerGrid->setObjectName(QStringLiteral("CustomerGrid"));
    RightSplitter->addWidget(CustomerGrid);
    BottomPanel = new QWidget(RightSplitter);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto *bottom = new QVBoxLayout(BottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    DetailTabs = new TCustomerDetailTabs(*m_dm, BottomPanel);
    DetailTabs->setObjectName(QStringLiteral("DetailTabs"));
    bottom->addWidget(DetailTabs);
    RightSplitter->addWidget(BottomPanel);
    // Here the factors are the other way round: the list grows with the window and the detail pane
    // keeps its height.
    RightSplitter->setStretchFactor(0, 1);
    RightSplitter->setStretchFactor(1, 0);
    RightSplitter->setSizes({qMax(height() - BottomPaneHeight, BottomPaneHeight), BottomPaneHeight});

    // The button and the Enter key in the keyword box both end in SearchButtonClick.
    kzConnectCommand(SearchButton, &QPushButton::clicked, this, [this] { SearchButtonClick(); });
}

void TCustomerManagerForm::buildCustomerGrid()
{
    KzColumnHandlers handlers;
    // The grid itself is passed as the sender. EditLookup finds the dataset and the column through
    // it, so passing the window instead would make the lookup do nothing.
    handlers.lookup = [this](TKzGrid *grid, const QString &key) { m_dm->EditLookup(grid, key); };
    for (const KzColumnRow &columnRow : kzCustomerListColumns())
        kzAddColumnFromRow(CustomerGrid, columnRow, handlers);
    CustomerGrid->setFooterVisible(true);
    CustomerGrid->setFooterSummary(QStringLiteral("Column_Cust_Name"), KzSummaryKind::Count);
    CustomerGrid->setGroupSummary(QStringLiteral("Column_Cust_Name"), KzSummaryKind::Count);
    // Changes just the text on screen, not the stored value. A "0" or an empty text is passed on
    // as null and shows the customer caption; "1" shows the channel caption.
    CustomerGrid->OnGetDisplayText() = [this](int, const KzGridColumn &column, QString &text) {
        if (column.fieldName.compare(QLatin1String("Cust_Class"), Qt::CaseInsensitive) == 0)
            text = Cust_ClassText(text == QLatin1String("0") || text.isEmpty() ? QVariant() : QVariant(text));
    };
    CustomerGrid->setDataSource(m_dm->CustomerDataSource);

    // The menu is made after the grid (buildCustomerMenu).
    kzPopupMenuOnGrid(
        this, CustomerGrid, [this] { PrepareCustomerMenu(); }, [this] { return CustomerPopupMenu; });
    // Entering the new-item row switches the field groups to the insert rights, and leaving it
    // switches them back to the edit rights.
    connect(CustomerGrid, &TKzGrid::newItemRowFocused, this,
            [this](bool on) { kzRunCommand([this, on] { onNewItemRowFocused(on); }); });
    // Moving between ordinary rows does the same work as leaving the new-item row, so the edit
    // rights are set again for each record that gets the focus. The new-item row is skipped here,
    // or it would lose its insert rights at once.
    connect(CustomerGrid, &TKzGrid::focusedRecordChanged, this, [this](int) {
        if (!CustomerGrid->focusedOnNewItemRow())
            kzRunCommand([this] { onNewItemRowFocused(false); });
    });
    kzConnectCommand(CustomerGrid, &TKzGrid::doubleClicked, this, [this] { onListDoubleClicked(); });
}

void TCustomerManagerForm::buildCommands()
{
    // The window's own commands of the list menu (the list's grid commands
    // aside).
    using W = TCustomerManagerForm;
    // These two commands run methods of the window itself. The other entries of the list menu come
    // from the grid commands below or from the data module.
    m_commands.create<W>(
        this,
        {
            {.name = KzCustomerCommand::BatchEdit, .operation = &W::BatchEdit, .captionKey = "CustomerForm_BatchEdit"},
            {.name = KzCustomerCommand::AddSchedulerEvent,
             .operation = &W::AddSchedulerEvent,
             .captionKey = "CustomerForm_AddSchedulerEvent"},
        });
    // The grid is given as a function, so it is looked up when a command needs it.
    m_gridCommands = new KzGridCommands(this,
                                        {QString::fromLatin1(KzCustomerCommand::CustomerPrint),
                                         QString::fromLatin1(KzCustomerCommand::CustomerExport),
                                         QString::fromLatin1(KzCustomerCommand::SetGridCustomer),
                                         QString::fromLatin1(KzCustomerCommand::FullExpandCustomer),
                                         QString::fromLatin1(KzCustomerCommand::FullCollapseCustomer)},
                                        [this] { return CustomerGrid; });
    // Puts the grid actions into the window's own set, so that Command finds them by name like the
    // others.
    m_commands.adopt(m_gridCommands->actions());
}

void TCustomerManagerForm::buildCustomerMenu()
{
    CustomerPopupMenu = new QMenu(this);
    CustomerPopupMenu->setObjectName(QStringLiteral("CustomerPopupMenu"));
    // Each entry is copied, because the separator mark is cut from it and the shared list must
    // keep its marks.
    for (QString item : customerMenuItems()) {
        if (item.startsWith(QLatin1Char('|'))) {
            CustomerPopupMenu->addSeparator();
            item.remove(0, 1);
        }
        if (QAction *action = Command(item))
            CustomerPopupMenu->addAction(action);
    }
}

// Looks in the window's commands first, then in the tab menus and last in the data module; the
// first match wins, and a name known to none gives null. TabMenus is tested because the list menu
// is built before it exists.
QAction *TCustomerManagerForm::Command(const QString &name) const
{
    if (QAction *action = m_commands.find(name))
        return action;
    if (QAction *tabCommand = TabMenus ? TabMenus->OwnCommand(name) : nullptr) // ---- tab menus
        return tabCommand;
    return m_dm ? m_dm->Action(name) : nullptr;
}

TCustomerManagerDMForm *TCustomerManagerForm::DM() const
{
    return m_dm;
}

// Null as long as the tree has not been made.
TCustomerTreeNode *TCustomerManagerForm::FNode() const
{
    return m_tree ? m_tree->FNode() : nullptr;
}

void TCustomerManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    // Opened here and closed by Endupdate at the end of FormShow, so the two must stay a pair over
    // both methods.
    Beginupdate();
    m_tree->CreateTree();
    SetSystemLogByOpen(QString::fromLatin1(LogName));
}

// ---------------------------------------------------------------- showing

void TCustomerManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    // Texts come before rights. InitUI also removes the currency columns, so the rights pass works
    // on the columns that stay.
    InitUI();
    ApplyRight();
    {
        // Showing the activity tab builds its grid and switches the tab, and
        // each asks for the rights: one pass after it answers both.
        const KzScopedFlag holding(m_applyingRights);
        // While the flag is held, calls of ApplyRight from gridReady or TabSheetChanged only set
        // m_rightsAgain. The block must end before the test below, or the call there would be put
        // off as well.
        DetailTabs->showActivityTab();
    }
    // Reads the request and clears it in one step, so that it is answered once. If no grid was
    // built and no tab changed, no second pass runs.
    if (std::exchange(m_rightsAgain, false))
        ApplyRight();
    // Set after the first tab is shown and the rights are in place, so the module is told that
    // details may be loaded when the window is ready for them.
    m_dm->CanGetDetail = true;
    // HideCustomerList removes the whole left side, the keyword box as well as the tree. Without
    // the data access form the panel is shown.
    LeftPanel->setVisible(!(DM_DataAccessForm && DM_DataAccessForm->HideCustomerList()));
    Endupdate();
}

// Null, empty and "0" all mean a customer; any other stored value, such as "1", means a channel.
// The two captions are loaded by InitUI.
QString TCustomerManagerForm::Cust_ClassText(const QVariant &value) const
{
    const QString stored = value.isNull() ? QString() : value.toString();
    return stored.isEmpty() || stored == QLatin1String("0") ? Cust_ClassCustomer : Cust_ClassChannel;
}

void TCustomerManagerForm::dropMoneyTypeColumns(TKzGrid *grid)
{
    // Without money types no grid shows one.
    const TSystemOptions *options = DM_ClientForm ? DM_ClientForm->SystemOptions() : nullptr;
    // Missing options count as "no money types", so the columns are removed in that case too.
    if (options && options->UseMoneyType)
        return;
    // Goes from the last column to the first, because a removal shifts the columns behind it.
    // After column 3 of 5 is removed, the next one looked at is 2, which has not moved; counting
    // upwards would skip the column that slid into place 3.
    for (int i = grid->columnCount() - 1; i >= 0; --i) {
        const KzGridColumn &column = grid->columnAt(i);
        if (column.fieldName.compare(QLatin1String("CurrencyFormat"), Qt::CaseInsensitive) == 0)
            grid->removeColumn(column.name);
    }
}

// Gives a tab grid built after the others the steps it missed. Each flag says whether that step
// has already been done for the window; if it has not, the grid will be reached with the rest,
// because gridViews includes it from now on.
void TCustomerManagerForm::prepareLateDetailGrid(TKzGrid *grid)
{
    // A layout that cannot be loaded is reported here, and the grid still gets its columns and
    // rights. Without this the error would leave the method before the rights are applied.
    try {
        if (m_layoutsRestored && DM_ClientForm)
            DM_ClientForm->LoadGridUI({grid});
    } catch (const KzError &e) {
        KzClientMessages::showError(e.message());
    }
    if (m_uiInitialised)
        dropMoneyTypeColumns(grid);
    // Asks for the rights of the whole window, not just of this grid. If the grid was built during
    // a pass, the call is only noted and the running ApplyRight repeats its pass.
    if (m_rightsApplied)
        ApplyRight();
}

void TCustomerManagerForm::InitUI()
{
    // Set before the loop, so a tab grid that appears from here on has its currency columns
    // removed by prepareLateDetailGrid.
    m_uiInitialised = true;
    for (TKzGrid *grid : gridViews())
        dropMoneyTypeColumns(grid);

    setWindowTitle(kzUiText(QStringLiteral("CustomerManagerForm_Caption")));
    SearchButton->setText(kzUiText(QStringLiteral("CustomerManagerForm_Search")));
    kzSetColumnCaptions(CustomerGrid, kzCustomerListColumns());
    m_commands.setCaptions();
    m_gridCommands->setCaptions(QStringLiteral("CustomerForm_CustomerPrint"),
                                QStringLiteral("CustomerForm_CustomerExport"));
    // Sets the captions of those menu entries that are actions of the data module. Names the
    // module does not know are skipped; the window's own commands and the grid commands got their
    // texts above.
    for (const QString &item : customerMenuItems()) {
        const QString name = item.startsWith(QLatin1Char('|')) ? item.mid(1) : item;
        if (m_dm->Action(name))
            m_dm->Action(name)->setText(kzUiText(dmCommandCaptionKey(name)));
    }
    // Cust_ClassText returns these two texts, so they are loaded before the list is repainted at
    // the end.
    Cust_ClassCustomer = kzUiText(QStringLiteral("CustomerForm_Cust_Class1"));
    Cust_ClassChannel = kzUiText(QStringLiteral("CustomerForm_Cust_Class2"));
    DetailTabs->InitUI();
    if (TabMenus) // ---- tab menus
        TabMenus->InitUI();
    CustomerGrid->update();
}

// Keeps the tab strip in step when the window is activated in another way than by its tab. An
// index below 0 means that the window has no tab, and a tab that is already current is not
// selected again.
void TCustomerManagerForm::FormActivate(QObject *Sender)
{
    TMDIForm::FormActivate(Sender);
    if (Tab && Tab->isVisible()) {
        const int index = Tab->indexOfWindow(this);
        if (index >= 0 && index != Tab->currentIndex())
            Tab->selectTab(index);
    }
}

void TCustomerManagerForm::hideEvent(QHideEvent *event)
{
    TMDIForm::hideEvent(event);
    // A window hidden on purpose loses its tab; one minimised, or only
    // rearranged by the document area, keeps it.
    const QMdiSubWindow *sub = SubWindow();
    // A spontaneous event comes from the window system, not from a call in the program. isHidden
    // is true when this widget itself was hidden, not when just a parent went out of sight. The
    // last test leaves out the minimised window, so its tab stays.
    if (!event->spontaneous() && isHidden() && !(sub && sub->isMinimized()))
        RemoveTab(this);
}

bool TCustomerManagerForm::eventFilter(QObject *watched, QEvent *event)
{
    // Looks at the release of the key, on the main keyboard or the keypad. The event still goes on
    // to the base class, so the edit box handles it as usual.
    if (watched == KeywordEdit && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            kzRunCommand([this] { SearchButtonClick(); });
    }
    return TMDIForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------- lists

void TCustomerManagerForm::SearchButtonClick()
{
    // Blanks count as no keyword here, but the trimmed text serves the test alone: the search
    // below gets what the user typed, including blanks at the ends.
    if (KeywordEdit->text().trimmed().isEmpty()) {
        KzClientMessages::showInformation(kzUiText(QStringLiteral("CustomerManagerForm_SearchEmpty")));
        return;
    }
    m_dm->GetCustomerList(KzCustomerListKind::Keyword, {}, {KeywordEdit->text()});
    // The list now comes from a search and not from a tree node, so the tree drops the node it had
    // remembered. The other searches of this window do the same.
    m_tree->ForgetNode();
}

void TCustomerManagerForm::bringToTop()
{
    // As a document window, the frame around the form must be maximised and made active in its
    // area, and the form is then shown inside it. Without such a frame the form is a window of its
    // own and is raised directly.
    if (QMdiSubWindow *sub = SubWindow()) {
        sub->showMaximized();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        show();
        return;
    }
    showMaximized();
    raise();
    activateWindow();
}

void TCustomerManagerForm::ShowCustomerByCust_ID(const QString &Cust_ID)
{
    // Runs while the old list is still loaded; after the next line the details would no longer
    // stand beside the customer they belong to.
    m_dm->UpdateDetailData();
    m_dm->GetCustomerListByCust_IDs(Cust_ID);
    m_tree->ForgetNode();
    bringToTop();
}

void TCustomerManagerForm::ShowCustomerByCustName(const QString &CustName)
{
    m_dm->UpdateDetailData();
    // Searches by a condition on Cust_Name, unlike ShowCustomerByFieldName, which goes through the
    // keyword list.
    m_dm->GetCustomerList(KzCustomerListKind::SearchTemplate, {QStringLiteral("Cust_Name")}, {CustName});
    m_tree->ForgetNode();
    DetailTabs->showContactTab();
    KzMainWindowServices::ShowMainWindow();
    bringToTop();
}

void TCustomerManagerForm::ShowCustomerByFieldName(const QString &FieldName, const QString &Value)
{
    m_dm->UpdateDetailData();
    // For this kind the request takes its first value as the keyword, so Value is what is searched
    // for and FieldName only goes along with it.
    m_dm->GetCustomerList(KzCustomerListKind::Keyword, {FieldName}, {Value});
    m_tree->ForgetNode();
    DetailTabs->showContactTab();
    KzMainWindowServices::ShowMainWindow();
    bringToTop();
}

// Chooses the list from the date field, ignoring case, and from IsSystem: "Cust_NextTime" with
// IsSystem false ends in GetContactCustomer_My. A field other than the three leaves the current
// list as it is.
void TCustomerManagerForm::GetWorktableCustomers(const QString &DateField, bool IsSystem)
{
    if (DateField.compare(QLatin1String("Cust_RegTime"), Qt::CaseInsensitive) == 0)
        IsSystem ? GetNewCustomer_System() : GetNewCustomer_My();
    else if (DateField.compare(QLatin1String("Cust_NextTime"), Qt::CaseInsensitive) == 0)
        IsSystem ? GetContactCustomer_System() : GetContactCustomer_My();
    else if (DateField.compare(QLatin1String("Cust_LastTime"), Qt::CaseInsensitive) == 0)
        IsSystem ? GetContactedCustomer_System() : GetContactedCustomer_My();
}

void TCustomerManagerForm::GetNewCustomer_My()
{
    m_dm->GetNewCustomer_My();
}
void TCustomerManagerForm::GetNewCustomer_System()
{
    m_dm->GetNewCustomer_System();
}
void TCustomerManagerForm::GetContactCustomer_My()
{
    m_dm->GetContactCustomer_My();
}
void TCustomerManagerForm::GetContactCustomer_System()
{
    m_dm->GetContactCustomer_System();
}
void TCustomerManagerForm::GetContactedCustomer_My()
{
    m_dm->GetContactedCustomer_My();
}
void TCustomerManagerForm::GetContactedCustomer_System()
{
    m_dm->GetContactedCustomer_System();
}

TCustomerTabSheetType TCustomerManagerForm::GetTabSheetType() const
{
    return DetailTabs->GetTabSheetType();
}

// ---------------------------------------------------------------- list events

void TCustomerManagerForm::onNewItemRowFocused(bool onNewItemRow)
{
    // The pointer is cleared in FormDestroy, and the grid's signals may still arrive after that.
    if (!m_dm)
        return;
    // The flag is cleared before the edit rights are set, just as it is set before the insert
    // rights below, so the module's state matches the row while its rights change.
    if (!onNewItemRow) {
        m_dm->NewCustomerItemRecord = false;
        m_dm->SetEditCustomerRight();
        return;
    }
    m_dm->NewCustomerItemRecord = true;
    // Starts a new collection, so the message at the end shows errors of these five checks and
    // none from an earlier pass.
    m_rightErrors.clear();
    // The five calls pick their group by index: base, detail, finance, demand, custom. A change of
    // order in kCustomerGroups would give a field group the rights of another one.
    m_dm->SetCustomersBaseRight(roInsert, right(kCustomerGroups[0], rtEdit, roInsert));
    m_dm->SetCustomersDetailRight(roInsert, right(kCustomerGroups[1], rtEdit, roInsert));
    m_dm->SetCustomersFinanceRight(roInsert, right(kCustomerGroups[2], rtEdit, roInsert));
    m_dm->SetCustomersDemandRight(roInsert, right(kCustomerGroups[3], rtEdit, roInsert));
    m_dm->SetCustomersCustomRight(roInsert, right(kCustomerGroups[4], rtEdit, roInsert));
    if (!m_rightErrors.isEmpty())
        KzClientMessages::showError(m_rightErrors.join(QLatin1Char('\n')));
}

void TCustomerManagerForm::onListDoubleClicked()
{
    // Brings the state of the Edit command up to date for the row under the cursor. A double click
    // then does just what the menu entry would do, and nothing when that entry is disabled.
    ApplyRight();
    QAction *edit = Command(QLatin1String(KzCustomerCommand::EditCustomer));
    if (edit && edit->isEnabled())
        edit->trigger();
}

void TCustomerManagerForm::PrepareCustomerMenu()
{
    // Rights come first, so the entries match the current customer when the menu opens; the detail
    // data is then checked and updated before a command can work on it.
    ApplyRight();
    m_dm->CheckDetailData();
    m_dm->UpdateDetailData();
}

void TCustomerManagerForm::PopupCustomerMenu(const QPoint &globalPos)
{
    // If the preparation fails, the menu stays closed, so no command is offered on a state that
    // was only half prepared.
    if (!kzRunCommand([this] { PrepareCustomerMenu(); }))
        return;
    CustomerPopupMenu->popup(globalPos);
}

void TCustomerManagerForm::BatchEdit()
{
    // Lives until the method returns, so the dataset's events stay parked for the whole of
    // ShowBatchUpdate and come back on each way out, also after an error.
    const KzParkedDataSetEvents parked(m_dm->CustomerDataSet);
    KzPartnersServices::BatchUpdateRequest request;
    request.GridView = CustomerGrid;
    request.DeleteFieldList = {QStringLiteral("Department"), QStringLiteral("User_Name"), QStringLiteral("Cust_Class"),
                               QStringLiteral("Cust_Name"), QStringLiteral("Cust_SerialNO")};
    request.UpdateTableName = QStringLiteral("Customers");
    request.PrimaryKey = QStringLiteral("Cust_ID");
    // A lookup column's new value is picked from its list, as in the grid.
    request.Lookup = [](const QString &, KzField &target) { kzOpenLookupList(&target); };
    KzPartnersServices::ShowBatchUpdate(request);
}

void TCustomerManagerForm::AddSchedulerEvent()
{
    // An empty list has no current row to read, so the event then starts with an empty name. Each
    // call makes a new GUID for its event.
    const QString custName =
        customerListHasRows() ? m_dm->CustomerDataSet.FieldByName(QStringLiteral("Cust_Name")).AsString() : QString();
    KzSchedulerServices::AddEvent(KzSchedulerServices::PartyKind::Customer, NewGUIDText(), QString(), QString(),
                                  custName, QString(), QString());
}

// ---------------------------------------------------------------- rights

bool TCustomerManagerForm::right(const QString &name, int type, int oper)
{
    // Without the client form nobody can be asked, and the answer is no.
    if (!DM_ClientForm)
        return false;
    try {
        return DM_ClientForm->CheckRight(name, TRightSetType(type), TUserRightOper(oper));
    } catch (const KzError &e) {
        // A check that fails counts as a refused right, and the pass goes on. Its text is kept
        // once: ten checks that fail with the same message give one line. Callers empty
        // m_rightErrors before a pass and show what has gathered afterwards.
        if (!m_rightErrors.contains(e.message()))
            m_rightErrors << e.message();
        return false;
    }
}

// Guards the reading of a current row: the module must be there, its dataset open and not empty.
bool TCustomerManagerForm::customerListHasRows() const
{
    return m_dm && m_dm->CustomerDataSet.Active() && !m_dm->CustomerDataSet.IsEmpty();
}

// Compares the row's User_ID with the logged-in user. Without rows or without the client form the
// answer is no, so sharing and deleting stay disabled.
bool TCustomerManagerForm::currentCustomerIsOwn() const
{
    if (!customerListHasRows() || !DM_ClientForm)
        return false;
    KzDataSet &ds = m_dm->CustomerDataSet;
    if (ds.State() == KzDataSetState::Insert)
        return true; // the row being added is the user's
    return ds.FieldByName(QStringLiteral("User_ID")).AsString() == DM_ClientForm->User_ID();
}

// Runs passes until one ends without a new request. If the first pass builds a tab grid, gridReady
// leads back here, the inner call sets m_rightsAgain and returns, and a second pass covers the new
// grid; if that pass builds nothing, the loop ends after two.
void TCustomerManagerForm::ApplyRight()
{
    // A tab grid built during the pass (reached by a rights step) gets its
    // rights from one more pass, not from a pass inside this one.
    if (m_applyingRights) {
        m_rightsAgain = true;
        return;
    }
    // From now on prepareLateDetailGrid asks for the rights of each grid that is built later.
    m_rightsApplied = true;
    do {
        // Cleared before the pass, so that a true value afterwards comes from this pass and not
        // from an older request.
        m_rightsAgain = false;
        // Lives for one turn of the loop and is gone before the condition is tested, so the window
        // is not left marked as busy after the last pass.
        const KzScopedFlag applying(m_applyingRights);
        applyRightsPass();
    } while (m_rightsAgain);
}

// Sets the state of fields, commands, menus and panes from the user's rights. The steps ask
// through right, which collects errors instead of throwing KzError, so one failing check does not
// stop those after it, and the user gets a single message at the end.
void TCustomerManagerForm::applyRightsPass()
{
    TMDIForm::ApplyRight();
    if (!m_dm || !DM_ClientForm)
        return;
    m_rightErrors.clear();

    // 1. Field groups: what may not be read goes.
    m_dm->SetCustomersBaseRight(roReadOnly, right(QStringLiteral("rcCustomersBase"), rtEdit, roReadOnly));
    m_dm->SetCustomersDetailRight(roReadOnly, right(QStringLiteral("rcCustomersDetail"), rtEdit, roReadOnly));
    m_dm->SetCustomersFinanceRight(roReadOnly, right(QStringLiteral("rcCustomersFinance"), rtEdit, roReadOnly));
    m_dm->SetCustomersDemandRight(roReadOnly, right(QStringLiteral("rcCustomersDemand"), rtEdit, roReadOnly));
    m_dm->SetCustomersCustomRight(roReadOnly, right(QStringLiteral("rcCustomersCustom"), rtEdit, roReadOnly));
    m_dm->SetContactBaseRight(roReadOnly, right(QStringLiteral("rcContactBase"), rtEdit, roReadOnly));
    m_dm->SetContactDetailRight(roReadOnly, right(QStringLiteral("rcContactDetail"), rtEdit, roReadOnly));
    m_dm->SetContractBaseRight(roReadOnly, right(QStringLiteral("rcContractBase"), rtEdit, roReadOnly));
    m_dm->SetContractDetailRight(roReadOnly, right(QStringLiteral("rcContractDetail"), rtEdit, roReadOnly));
    m_dm->SetContractDescribingRight(roReadOnly, right(QStringLiteral("rcContractDescribing"), rtEdit, roReadOnly));
    m_dm->SetContractMemoRight(roReadOnly, right(QStringLiteral("rcContractMemo"), rtEdit, roReadOnly));

    // 2. The customer list.
    applyListRights();

    // 3, 5, 6: the tabs; none left takes the bottom pane with it.
    BottomPanel->setVisible(DetailTabs->ApplyRight());

    // 4. Short messages.
    const bool noteSend = right(QStringLiteral("rcNoteSend"), rtSystem, roReadOnly);
    for (const QString &name :
         {QString::fromLatin1(KzCustomerCommand::SendNote), QString::fromLatin1(KzCustomerCommand::SendNote_1)}) {
        // Acts when the right is missing, and then both disables and hides the command. With the
        // right granted, this step leaves the action as it is.
        if (QAction *action = Command(name); action && !noteSend) {
            action->setEnabled(false);
            action->setVisible(false);
        }
    }

    // 7. The tree's menu is the system group's.
    m_tree->SetPopupMenuAllowed(DM_ClientForm->IsSystemAccount());

    // 8. Sharing, mail and sale returns.
    const bool own = currentCustomerIsOwn();
    // Sharing needs two things: the right itself and a current customer that belongs to the user.
    // Someone with the right still cannot share a colleague's customer.
    Command(QLatin1String(KzCustomerCommand::ShareCustomer))
        ->setEnabled(right(QStringLiteral("rcShareCustomers"), rtSystem, roReadOnly) && own);
    const bool mail = right(QStringLiteral("rcMail"), rtSystem, roReadOnly);
    // The mail commands are disabled without the right but stay visible, unlike the short messages
    // above.
    for (const QString &name :
         {QString::fromLatin1(KzCustomerCommand::SendMail), QString::fromLatin1(KzCustomerCommand::SendMail_1),
          QString::fromLatin1(KzCustomerCommand::SearchMail), QString::fromLatin1(KzCustomerCommand::SearchMail_1)})
        if (QAction *action = Command(name))
            action->setEnabled(mail);
    if (QAction *toSaleback = Command(QLatin1String(KzCustomerCommand::ToSaleback)))
        toSaleback->setEnabled(right(QStringLiteral("rcSaleback"), rtEdit, roReadOnly));

    // 9. Print and export of every grid of the window.
    m_gridCommands->applyRights([this](const QString &rightClass) { return right(rightClass, rtSystem, roReadOnly); });
    // ---- tab menus: the contact commands (3), the active tab's class (6)
    // and the tabs' print and export (9)
    if (TabMenus)
        TabMenus->ApplyRight();

    // 10. The calendar commands.
    const bool calendar = right(QStringLiteral("rcCalendar"), rtSystem, roReadOnly);
    // Without the calendar right these commands disappear; their enabled state is not touched
    // here.
    for (const QString &name : {QString::fromLatin1(KzCustomerCommand::AddSchedulerEvent),
                                QString::fromLatin1(KzCustomerCommand::AddSchedulerEvent_1),
                                QString::fromLatin1(KzCustomerCommand::AddSchedulerEvent_2)})
        if (QAction *action = Command(name))
            action->setVisible(calendar);

    // Joins the errors gathered since the start of the pass, one to a line.
    if (!m_rightErrors.isEmpty())
        KzClientMessages::showError(m_rightErrors.join(QLatin1Char('\n')));
}

// Turns the rights of the five field groups into the state of the list commands, and the option
// CanGridEdit into what the grid itself offers.
void TCustomerManagerForm::applyListRights()
{
    bool insert = false;
    bool edit = false;
    for (const QString &group : kCustomerGroups) {
        // The right is asked before the result so far is looked at. The other way round, || would
        // stop asking after the first yes, and errors of the later groups would not be collected.
        // One granted group is enough: insert on finance alone enables New.
        insert = right(group, rtEdit, roInsert) || insert;
        edit = right(group, rtEdit, roEdit) || edit;
    }
    const bool rows = customerListHasRows();
    Command(QLatin1String(KzCustomerCommand::NewCustomer))->setEnabled(insert);
    Command(QLatin1String(KzCustomerCommand::EditCustomer))->setEnabled(edit && rows);
    // Deleting asks most of all: the delete right on customers as a whole, a current row, and that
    // this row belongs to the user.
    Command(QLatin1String(KzCustomerCommand::DeleteCustomer))
        ->setEnabled(right(QStringLiteral("rcCustomers"), rtEdit, roDelete) && rows && currentCustomerIsOwn());
    Command(QLatin1String(KzCustomerCommand::BatchEdit))->setEnabled(edit && rows);

    const TSystemOptions *options = DM_ClientForm->SystemOptions();
    const bool canGridEdit = options && options->CanGridEdit;
    // The new-item row needs both the option and the insert right. The navigator and cell
    // selection follow the option alone, and the navigator's buttons follow the rights below.
    CustomerGrid->setNewItemRowVisible(canGridEdit && insert);
    CustomerGrid->setNavigatorVisible(canGridEdit);
    CustomerGrid->setCellSelect(canGridEdit);
    CustomerGrid->navigator()->setButtonVisible(KzNavButton::Insert, insert);
    // Reads back the state that was given to the Edit command above, so button and command agree;
    // it must stay after that line.
    CustomerGrid->navigator()->setButtonVisible(KzNavButton::Edit,
                                                Command(QLatin1String(KzCustomerCommand::EditCustomer))->isEnabled());
}

// ---------------------------------------------------------------- layouts

QList<TKzGrid *> TCustomerManagerForm::gridViews() const
{
    QList<TKzGrid *> views{CustomerGrid};
    // Holds the grids of tabs that have been built so far. Work done over this list does not reach
    // a later grid, which is why prepareLateDetailGrid exists.
    views << DetailTabs->builtViews();
    return views;
}

void TCustomerManagerForm::SaveGridUI()
{
    if (!DM_ClientForm)
        return;
    // The grids are copied into a second list, because a list of TKzGrid pointers does not convert
    // to a list of interface pointers, though each pointer does.
    QList<IKzGridLayoutView *> views;
    for (TKzGrid *grid : gridViews())
        views << grid;
    DM_ClientForm->SaveGridUI(views);
}

void TCustomerManagerForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (!DM_ClientForm)
        return;
    // Set before loading, so a tab grid built from here on loads its own layout in
    // prepareLateDetailGrid.
    m_layoutsRestored = true;
    QList<IKzGridLayoutView *> views;
    for (TKzGrid *grid : gridViews())
        views << grid;
    DM_ClientForm->LoadGridUI(views);
}

// ---------------------------------------------------------------- other hooks

void TCustomerManagerForm::FindData()
{
    TMDIForm::FindData();
    KzMainWindowServices::ClickCommand(KzMainWindowServices::SearchCenterCommand);
}

void TCustomerManagerForm::RefreshData()
{
    TMDIForm::RefreshData();
    // The tree is rebuilt before the module loads its data again.
    m_tree->CreateTree();
    m_dm->InitData();
}

// ---------------------------------------------------------------- closing

void TCustomerManagerForm::postPendingEdits()
{
    // Posts a customer or activity row that is still being edited or added. A dataset in any other
    // state has nothing open and is left alone. The detail data is updated after this, so it
    // includes the activity row just posted.
    for (KzDataSet *ds : {&m_dm->CustomerDataSet, &m_dm->Cust_ActiveDataSet})
        if (ds->State() == KzDataSetState::Edit || ds->State() == KzDataSetState::Insert)
            ds->Post();
    m_dm->UpdateDetailData();
}

void TCustomerManagerForm::FormClose(QObject *Sender, TCloseAction &Action)
{
    TMDIForm::FormClose(Sender, Action);
    // Layouts are saved and open rows posted when the whole program is closing. An ordinary click
    // on the close button skips this, since the window and its data live on.
    if (KzMainWindowServices::Exited() && m_dm) {
        SaveGridUI();
        postPendingEdits();
    }
    // The window stays for the whole run; its close button minimises it.
    Action = caMinimize;
}

void TCustomerManagerForm::FormDestroy(QObject *Sender)
{
    // The entry is written before anything else can fail.
    kzRunCommand([this] { SetSystemLogByClose(QString::fromLatin1(LogName)); });
    TMDIForm::FormDestroy(Sender);
    // Both datasets must be open, because they are sent in one call, and nothing is written when
    // Restored is true or the data access form is gone.
    if (m_dm && m_dm->CustomerDataSet.Active() && m_dm->ContactDataSet.Active() && !KzMainWindowServices::Restored()
        && DM_DataAccessForm) {
        kzRunCommand([this] {
            // Tables, keys and datasets match by position: Customers with cust_id and the customer
            // dataset, Contact with contact_id and the contact dataset. Running it as a command
            // keeps an error here from skipping the release of the module below.
            DM_DataAccessForm->UpdateData(QStringLiteral("Customers,Contact"), QStringLiteral("cust_id,contact_id"),
                                          {&m_dm->CustomerDataSet, &m_dm->ContactDataSet}, QString());
        });
    }
    // The module is shared, so its pointer is cleared only if it still points to this window's
    // tree and not to one that was set since.
    if (m_dm && m_dm->CustomerTree == CustomerTreeView)
        m_dm->CustomerTree = nullptr;
    // Tells the rest of the window that the module may no longer be used; the list events, the
    // rights pass and Command test for it.
    m_dm = nullptr;
}
