/*
 * Builds and runs the window that lists the projects of one kind above tabbed pages of their
 * details. Tables describe the commands and pages, and the constructor turns them into grids,
 * actions, menus and picker buttons. FormCreate then attaches the kind's data module, and
 * setManagerType sets the texts, loads the data and applies the rights. Most commands end in a
 * method of that module, which can ask the window for the current page. Command states are first
 * set from the data and then narrowed by ApplyRight; that order has to be kept.
 */
#include "client/pipeline/ProjectManager.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzParkedDataSetEvents.h"
#include "client/core/KzSalesForecast.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzFormRegistry.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/kit/KzDetailTabs.h"
#include "client/kit/KzGridCommands.h"
#include "client/pipeline/ProjectManagerColumns.h"
#include "client/widgets/KzActivityColumns.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/Select_User.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

using ProjectManagerDM = TProjectManagerDMForm;

// The open window of each kind.
QPointer<TProjectManagerForm_Root> g_windows[3];

// The data module's actions the window's commands run, by command name.
struct ModuleAction
{
    // The name is also the action's object name, from which InitUI composes the caption key.
    const char *command;
    void (ProjectManagerDM::*action)();
};

// Pairs command names with module methods that take no arguments. Menus, page rows and rights find
// commands by the same text, so a name, "ConvertPrjoect" included, can only be changed in all of
// these places together.
const QList<ModuleAction> &moduleActions()
{
    static const QList<ModuleAction> rows = {
        {"ViewDetail", &ProjectManagerDM::ViewDetail},
        {"NewProject", &ProjectManagerDM::NewProject},
        {"EditProject", &ProjectManagerDM::EditProject},
        {"DeleteProject", &ProjectManagerDM::DeleteProject},
        {"ConvertChance", &ProjectManagerDM::ConvertChance},
        {"ConvertPrjoect", &ProjectManagerDM::ConvertProject},
        {"ConvertAfterSale", &ProjectManagerDM::ConvertAfterSale},
        {"NewProject_Contact", &ProjectManagerDM::NewProject_Contact},
        {"EditProject_Contact", &ProjectManagerDM::EditProject_Contact},
        {"DeleteProject_Contact", &ProjectManagerDM::DeleteProject_Contact},
        {"NewProject_Member", &ProjectManagerDM::NewProject_Member},
        {"EditProject_Member", &ProjectManagerDM::EditProject_Member},
        {"DeleteProject_Member", &ProjectManagerDM::DeleteProject_Member},
        {"New_Project_Active", &ProjectManagerDM::New_Project_Active},
        {"Edit_Project_Active", &ProjectManagerDM::Edit_Project_Active},
        {"Delete_Project_Active", &ProjectManagerDM::Delete_Project_Active},
        {"Project_Active_Done", &ProjectManagerDM::Project_Active_Done},
        {"NewProject_Task", &ProjectManagerDM::NewProject_Task},
        {"EditProject_Task", &ProjectManagerDM::EditProject_Task},
        {"DeleteProject_Task", &ProjectManagerDM::DeleteProject_Task},
        {"NewSalesForecast", &ProjectManagerDM::NewSalesForecast},
        {"EditSalesForecast", &ProjectManagerDM::EditSalesForecast},
        {"DeleteSalesForecast", &ProjectManagerDM::DeleteSalesForecast},
        {"NewProject_Competitor", &ProjectManagerDM::NewProject_Competitor},
        {"EditProject_Competitor", &ProjectManagerDM::EditProject_Competitor},
        {"DeleteProject_Competitor", &ProjectManagerDM::DeleteProject_Competitor},
        {"NewDocument", &ProjectManagerDM::NewDocument},
        {"ViewDocument", &ProjectManagerDM::ViewDocument},
        {"DeleteDocument", &ProjectManagerDM::DeleteDocument},
        {"NewExpense", &ProjectManagerDM::NewExpense},
        {"EditExpense", &ProjectManagerDM::EditExpense},
        {"DeleteExpense", &ProjectManagerDM::DeleteExpense},
    };
    return rows;
}

// Commands whose caption key carries no kind suffix.
bool plainCaption(const QString &name)
{
    static const QStringList plain = kzLatin1List(
        {"BatchEdit", "ConvertChance", "ConvertPrjoect", "ConvertAfterSale", "ViewDocument", "Project_Active_Done"});
    return plain.contains(name);
}

// Composes the text key of a command. With the suffix "_Project", "NewProject" becomes
// "ProjectManagerForm_NewProject_Project", while "BatchEdit" stays "ProjectManagerForm_BatchEdit".
// The two commands that borrow customer texts are tested first; "Project_Active_Done" is in the
// plain list too and would otherwise get a different key.
QString captionKey(const QString &name, const QString &suffix)
{
    if (name == QLatin1String("AddSchedulerEvent"))
        return QStringLiteral("CustomerForm_AddSchedulerEvent");
    if (name == QLatin1String("Project_Active_Done"))
        return QStringLiteral("CustomerForm_Active_Done");
    if (plainCaption(name))
        return QStringLiteral("ProjectManagerForm_") + name;
    return QStringLiteral("ProjectManagerForm_") + name + suffix;
}

// Describes the detail pages. Their order is the order of the tabs and the common index of
// m_pages, m_pageGrids and m_pageColumns. GetTabSheetType also relies on the finished activities
// being last, at index 8.
QList<KzProjectPage> pageRows()
{
    const auto row = [](const char *name, TProjectTabSheetType type, const char *grid, const char *view,
                        const char *menu, KzDataSource *ProjectManagerDM::*source, KzDataSet ProjectManagerDM::*dataSet,
                        const char *area, const char *caption, const char *gridWord, const char *expandWord,
                        const char *n, const char *e, const char *d, bool editable = true) {
        // Fields are filled by position, so the arguments must keep the order of KzProjectPage.
        // Rows that leave out the last argument are editable in the grid; expenses and documents
        // pass false and get neither a new row nor a navigator.
        return KzProjectPage{QLatin1String(name),
                             type,
                             QLatin1String(grid),
                             QLatin1String(view),
                             QLatin1String(menu),
                             source,
                             dataSet,
                             QLatin1String(area),
                             QLatin1String(caption),
                             QLatin1String(gridWord),
                             QLatin1String(expandWord),
                             QLatin1String(n),
                             QLatin1String(e),
                             QLatin1String(d),
                             editable};
    };
    return {
        row("Tab_Project_Contact", ptsContact, "KzGrid1", "KzGrid1DBTableView1", "MenuContact",
            &ProjectManagerDM::Project_ContactDataSource, &ProjectManagerDM::Project_ContactDataSet, "Contact",
            "ProjectManagerForm_Project_Contact", "Contact", "Chance", "NewProject_Contact", "EditProject_Contact",
            "DeleteProject_Contact"),
        row("Tab_Project_Member", ptsMember, "KzGrid2", "KzGrid2DBTableView1", "MenuMember",
            &ProjectManagerDM::Project_MemberDataSource, &ProjectManagerDM::Project_MemberDataSet, "Group",
            "ProjectManagerForm_Project_Member", "Member", "Member", "NewProject_Member", "EditProject_Member",
            "DeleteProject_Member"),
        row("Tab_Project_Active", ptsActive, "KzGrid3", "cxGridDBTableView1", "MenuActive",
            &ProjectManagerDM::Project_ActiveDataSource, &ProjectManagerDM::Project_ActiveDataSet, "Active",
            "ProjectManagerForm_Project_Active", "Active", "Active", "New_Project_Active", "Edit_Project_Active",
            "Delete_Project_Active"),
        row("Tab_Project_Task", ptsTask, "KzGrid6", "cxGridDBTableView3", "MenuTask",
            &ProjectManagerDM::Project_TaskDataSource, &ProjectManagerDM::Project_TaskDataSet, "Task",
            "ProjectManagerForm_Project_Task", "Task", "Task", "NewProject_Task", "EditProject_Task",
            "DeleteProject_Task"),
        row("Tab_Project_Sales", ptsProduct, "KzGrid7", "cxGridDBTableView4", "MenuSalesForecast",
            &ProjectManagerDM::SalesForecastDataSource, &ProjectManagerDM::SalesForecastDataSet, "Product",
            "ProjectManagerForm_Project_Sales", "SalesForecast", "SalesForecast", "NewSalesForecast",
            "EditSalesForecast", "DeleteSalesForecast"),
        row("Tab_Project_Expense", ptsExpense, "KzGrid14", "KzGrid14DBTableView1", "MenuExpense",
            &ProjectManagerDM::ExpenseDataSource, &ProjectManagerDM::ExpenseDataSet, "Expense",
            "ProjectManagerForm_Project_Expense", "Expense", "Expense", "NewExpense", "EditExpense", "DeleteExpense",
            false),
        row("Tab_Project_Competitor", ptsCompetitor, "KzGrid8", "cxGridDBTableView5", "MenuCompetitor",
            &ProjectManagerDM::Project_CompetitorDataSource, &ProjectManagerDM::Project_CompetitorDataSet, "Competitor",
            "ProjectManagerForm_Project_Competitor", "Competitor", "Competitor", "NewProject_Competitor",
            "EditProject_Competitor", "DeleteProject_Competitor"),
        row("Tab_Project_Document_List", ptsDocument, "KzGrid10", "KzGrid10DBTableView1", "MenuDocument",
            &ProjectManagerDM::ProjectDocumentDataSource, &ProjectManagerDM::ProjectDocumentDataSet, "Document",
            "ProjectManagerForm_Project_Document_List", "Document", "Document", "NewDocument", "ViewDocument",
            "DeleteDocument", false),
        row("Tab_Project_Actived", ptsActived, "KzGrid5", "cxGridDBTableView2", "MenuActive",
            &ProjectManagerDM::Project_ActiveDataSource, &ProjectManagerDM::Project_ActiveDataSet, "Actived",
            "ProjectManagerForm_Project_Actived", "Active", "Active", "", "Edit_Project_Active",
            "Delete_Project_Active"),
    };
}

// Gives the column rows of a page. Only contacts, members and tasks vary with the project kind,
// and both activity pages share one set.
QList<KzColumnRow> pageColumns(TProjectTabSheetType type, TManagerType kind)
{
    switch (type) {
    case ptsContact: return kzProjectContactColumns(kind);
    case ptsMember: return kzProjectMemberColumns(kind);
    case ptsActive:
    case ptsActived: return kzProjectActiveColumns();
    case ptsTask: return kzProjectTaskColumns(kind);
    case ptsProduct: return kzProjectForecastColumns();
    case ptsExpense: return kzProjectExpenseColumns();
    case ptsCompetitor: return kzProjectCompetitorColumns();
    case ptsDocument: return kzProjectDocumentColumns();
    }
    return {};
}

// Tells whether amounts carry a currency. Without a client module or its options the answer is no.
bool useMoneyType()
{
    return DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->UseMoneyType;
}

} // namespace

// ---------------------------------------------------------------- per kind

QString TProjectManagerForm_Root::GetDMName(TManagerType ManagerType)
{
    return TProjectManagerDMForm::RegistryName(ManagerType);
}

// Gives the window a class name for each kind, used for its object name. An opportunity falls to
// the default.
QString TProjectManagerForm_Root::WindowClass(TManagerType ManagerType)
{
    switch (ManagerType) {
    case mtProject: return QStringLiteral("TProjectManagerForm_1");
    case mtSaleAfter: return QStringLiteral("TProjectManagerForm_2");
    default: return QStringLiteral("TProjectManagerForm");
    }
}

// The word from which right names are made. Opportunities use "Change" here, not the "Chance" of
// the texts, and ApplyRight asks for "rcChange" accordingly.
QString TProjectManagerForm_Root::RightWord(TManagerType ManagerType)
{
    switch (ManagerType) {
    case mtProject: return QStringLiteral("Project");
    case mtSaleAfter: return QStringLiteral("AfterSale");
    default: return QStringLiteral("Change");
    }
}

// Returns the open window of a kind or null. The kind's number is the array index, so the
// enumeration has to stay within 0 to 2.
TProjectManagerForm_Root *TProjectManagerForm_Root::OpenWindow(TManagerType ManagerType)
{
    return g_windows[int(ManagerType)];
}

QString TProjectManagerForm_Root::logName() const
{
    // "InsertLog_Chance", "InsertLog_Project", "InsertLog_SaleAfter".
    return QStringLiteral("InsertLog") + TProjectManagerDMForm::TextSuffix(FManagerType);
}

// Names the right for a page of this kind: "Contact" in a project window gives "rcProjectContact".
// An empty area gives "rcProject", the right for the list itself.
QString TProjectManagerForm_Root::RightClass(const QString &area) const
{
    return QStringLiteral("rc") + RightWord(FManagerType) + area;
}

// ---------------------------------------------------------------- creation

TProjectManagerForm_Root::TProjectManagerForm_Root(QWidget *AOwner, TManagerType kind)
    : TMDIForm(AOwner), FManagerType(kind)
{
    setObjectName(kzComponentName(WindowClass(kind)));
    g_windows[int(kind)] = this;
    // The page table must be filled first, because the later steps walk it. Menus take their
    // actions from buildCommands and attach to grids from buildPages, and the pickers need those
    // grids as well, so the order of these calls is fixed.
    m_pages = pageRows();
    buildList();
    buildPages();
    buildCommands();
    buildMenus();
    wirePickers();
}

// The module may outlive the window, so its pointer back is cleared. The comparison keeps a module
// that already serves another window attached to that one.
TProjectManagerForm_Root::~TProjectManagerForm_Root()
{
    if (FDM && FDM->PM() == this)
        FDM->setPM(nullptr);
}

void TProjectManagerForm_Root::buildList()
{
    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("cxSplitter1"));
    layout->addWidget(splitter);
    KzGrid4 = new TKzGrid(splitter);
    KzGrid4->setObjectName(QStringLiteral("KzGrid4"));
    KzGrid4->setViewName(QStringLiteral("KzGrid4DBTableView1"));
    m_listColumns = kzProjectListColumns(FManagerType);
    KzColumnHandlers handlers;
    // The module is attached only after construction, so the handler looks for it at the moment of
    // the click. Until then a lookup button does nothing.
    handlers.lookup = [this](TKzGrid *grid, const QString &key) {
        if (FDM)
            FDM->EditLookup(grid, key);
    };
    for (const KzColumnRow &row : std::as_const(m_listColumns))
        kzAddColumnFromRow(KzGrid4, row, handlers);
    kzSetGroupSums(KzGrid4, m_listColumns);
    KzGrid4->setFooterVisible(true);
    KzGrid4->setNewItemRowVisible(true);
    KzGrid4->setNavigatorVisible(true);
    KzPageControl1 = new QTabWidget(splitter);
    KzPageControl1->setObjectName(QStringLiteral("KzPageControl1"));
    splitter->addWidget(KzGrid4);
    splitter->addWidget(KzPageControl1);
    // Only the list has a stretch factor, so it takes up a change in the window's height; the
    // sizes below give the starting split.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({400, 268});

    // The row for new entries and the existing rows fall under different rights, so read-only has
    // to be set again when the focus moves between them.
    connect(KzGrid4, &TKzGrid::newItemRowFocused, this,
            [this](bool on) { kzRunCommand([this, on] { onListFocusChanged(on); }); });
    // When the focus is on the new row this signal is ignored, since applying the edit right here
    // would undo the insert right set by the other handler.
    connect(KzGrid4, &TKzGrid::focusedRecordChanged, this, [this](int) {
        if (!KzGrid4->focusedOnNewItemRow())
            kzRunCommand([this] { onListFocusChanged(false); });
    });
    kzConnectCommand(KzGrid4, &TKzGrid::doubleClicked, this, [this] { ListDblClick(); });
}

void TProjectManagerForm_Root::buildPages()
{
    KzColumnHandlers handlers;
    handlers.lookup = [this](TKzGrid *grid, const QString &key) {
        if (FDM)
            FDM->EditLookup(grid, key);
    };
    // The list of contact names is fetched when the column asks for it, so it follows the customer
    // of the project that is current at that time.
    handlers.modulePickList = [this](KzGridColumn &column) {
        if (!FDM)
            return;
        FillStringsFromField(FDM->ContactList(), column.pickList, QStringLiteral("Contact_Name"));
    };
    for (const KzProjectPage &p : std::as_const(m_pages)) {
        auto *grid = new TKzGrid;
        grid->setObjectName(p.grid);
        grid->setViewName(p.view);
        const QList<KzColumnRow> columns = pageColumns(p.type, FManagerType);
        for (const KzColumnRow &row : columns)
            kzAddColumnFromRow(grid, row, handlers);
        kzShowRowDisplayTexts(grid, columns);
        grid->setFooterVisible(true);
        // The finished activities are editable but offer no row for new entries, because new
        // activities are entered on the other activity page.
        grid->setNewItemRowVisible(p.editable && p.type != ptsActived);
        grid->setNavigatorVisible(p.editable);
        if (p.type == ptsExpense)
            grid->setCellSelect(false);
        auto *pageWidget = new QWidget;
        pageWidget->setObjectName(p.name);
        auto *pageLayout = new QVBoxLayout(pageWidget);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->addWidget(grid);
        KzPageControl1->addTab(pageWidget, QString());
        // Columns and grids are added in step with the tabs, which keeps one index valid for all
        // of them. Later code reads them by pageIndex without checking that they match.
        m_pageColumns << columns;
        m_pageGrids << grid;

        // A copy of the type is captured below, so the handlers do not depend on the loop's
        // reference to the page.
        const TProjectTabSheetType type = p.type;
        grid->OnEditValueChanged() = [this, grid, type](const KzGridColumn &column, const QVariant &value) {
            kzRunCommand([&] { gridValueChanged(grid, type, column, value); });
        };
        connect(grid, &TKzGrid::newItemRowFocused, this,
                [this, type](bool on) { kzRunCommand([this, type, on] { onPageFocusChanged(type, on); }); });
        // As in the list, a move onto the new row is left to the handler above, so that the insert
        // right stays in force there.
        connect(grid, &TKzGrid::focusedRecordChanged, this, [this, grid, type](int) {
            if (!grid->focusedOnNewItemRow())
                kzRunCommand([this, type] { onPageFocusChanged(type, false); });
        });
        kzConnectCommand(grid, &TKzGrid::doubleClicked, this, [this, type] { PageDblClick(type); });
    }
    // The module saves the page's pending edits before the page changes and
    // loads the new page after it.
    connect(KzPageControl1, &QTabWidget::currentChanged, this, [this](int) {
        if (!FDM)
            return;
        kzRunCommand([this] { FDM->UpdateDetailData(); });
        // Starting a running QTimer begins its interval again, so going quickly through several
        // tabs puts off the loading until the last change.
        if (FDM->Timer1)
            FDM->Timer1->start();
    });
}

void TProjectManagerForm_Root::buildCommands()
{
    // The module's commands run on the data module the window is given
    // (setDM); before it they do nothing.
    for (const ModuleAction &row : moduleActions())
        m_commands.make(this, QLatin1String(row.command), [this, fn = row.action] {
            if (FDM)
                (FDM.data()->*fn)();
        });
    m_commands.make(this, QStringLiteral("AddSchedulerEvent"), [this] { AddSchedulerEvent(); });
    m_commands.make(this, QStringLiteral("BatchEdit"), [this] { BatchEdit(); });

    // Print, export, column chooser, expand and collapse of the list and of
    // each page; the activity commands act on whichever activity page is
    // current.
    const auto gridCommands = [this](const QString &word, const QString &expandWord,
                                     const std::function<TKzGrid *()> &grid) {
        // The object names are composed from the words: "Contact" and "Chance" give
        // "Print_Contact", "ExportContact", "SetGridContact", "FullExpandChance" and
        // "FullCollapseChance". The grid is passed as a function, so that one set of commands can
        // serve different grids.
        auto *commands = new KzGridCommands(
            this,
            {QStringLiteral("Print_") + word, QStringLiteral("Export") + word, QStringLiteral("SetGrid") + word,
             QStringLiteral("FullExpand") + expandWord, QStringLiteral("FullCollapse") + expandWord},
            grid);
        m_gridCommands << commands;
    };
    gridCommands(QStringLiteral("Project"), QStringLiteral("Project"), [this] { return KzGrid4.data(); });
    for (const KzProjectPage &p : std::as_const(m_pages)) {
        // The finished activities use the same words as the open ones, so a second set would only
        // repeat the names; the set made for ptsActive covers both.
        if (p.type == ptsActived)
            continue;
        if (p.type == ptsActive) {
            gridCommands(p.gridWord, p.expandWord, [this]() -> TKzGrid * {
                // With neither activity page in front there is no grid for these commands, and
                // null is returned.
                const TProjectTabSheetType t = GetTabSheetType();
                return t == ptsActive || t == ptsActived ? PageGrid(t) : nullptr;
            });
            continue;
        }
        gridCommands(p.gridWord, p.expandWord, [this, type = p.type] { return PageGrid(type); });
    }
}

void TProjectManagerForm_Root::buildMenus()
{
    // Builds one menu from command names, with an empty name standing for a separator, and ends it
    // with the print and export commands of its grid.
    const auto menu = [this](const QString &name, const QStringList &commands, const QString &gridWord) {
        auto *m = new QMenu(this);
        m->setObjectName(name);
        for (const QString &c : commands) {
            if (c.isEmpty())
                m->addSeparator();
            else
                m->addAction(Command(c));
        }
        m->addSeparator();
        // The matching set is recognised by the name of its print action, so buildCommands must
        // have run and the word must equal the page's gridWord.
        for (KzGridCommands *g : std::as_const(m_gridCommands))
            if (g->action(KzGridCommands::Print)->objectName() == QStringLiteral("Print_") + gridWord)
                m->addActions(g->actions());
        m_menus << m;
    };
    menu(QStringLiteral("MemuProject"),
         kzLatin1List({"ViewDetail", "", "NewProject", "EditProject", "DeleteProject", "BatchEdit", "", "ConvertChance",
                       "ConvertPrjoect", "ConvertAfterSale", "", "AddSchedulerEvent"}),
         QStringLiteral("Project"));
    for (const KzProjectPage &p : std::as_const(m_pages)) {
        // Both activity pages name "MenuActive", so it is built once; the grid of the finished
        // ones is still connected to it below.
        if (p.type == ptsActived)
            continue;
        QStringList commands = {p.newCommand, p.editCommand, p.deleteCommand};
        if (p.type == ptsActive)
            commands << QStringLiteral("Project_Active_Done");
        menu(p.menu, commands, p.gridWord);
    }
    // The menu is looked up by name when it is wanted, and the opening step is there to set the
    // command states for the current row.
    const auto popup = [this](TKzGrid *grid, const QString &menuName, std::function<void()> opening) {
        kzPopupMenuOnGrid(this, grid, std::move(opening), [this, menuName] { return Menu(menuName); });
    };
    popup(KzGrid4, QStringLiteral("MemuProject"), [this] { MemuProjectPopup(); });
    for (const KzProjectPage &p : std::as_const(m_pages)) {
        // Most pages need only their dataset's state. The activity menu also depends on which of
        // two pages is current, and the expense menu on the review flag, so these have steps of
        // their own.
        std::function<void()> opening = [this, menuName = p.menu] { DetailMenuPopup(menuName); };
        if (p.type == ptsActive || p.type == ptsActived)
            opening = [this] { MenuActivePopup(); };
        else if (p.type == ptsExpense)
            opening = [this] { MenuExpensePopup(); };
        popup(PageGrid(p.type), p.menu, opening);
    }
}

void TProjectManagerForm_Root::wirePickers()
{
    // Puts a click handler on a column's button. A column that this kind does not have is passed
    // over.
    const auto button = [](TKzGrid *grid, const char *field, std::function<void()> click) {
        if (KzGridColumn *c = grid->columnByField(QLatin1String(field)))
            c->onButtonClick = [click](KzGridColumn &) { kzRunCommand(click); };
    };
    // The list's customer: both key and name, unless the row may not be edited.
    button(KzGrid4, "Cust_Name", [this] {
        // The Project_Name column's read-only state stands for the whole row here: it follows the
        // rights and the kind of row in focus.
        KzGridColumn *name = KzGrid4->columnByField(QStringLiteral("Project_Name"));
        if (name && name->readOnly)
            return;
        pickCustomer(KzGrid4, QStringLiteral("Cust_ID"), QStringLiteral("Cust_Name"));
    });
    TKzGrid *contacts = PageGrid(ptsContact);
    button(contacts, "Cust_Name", [this, contacts] {
        KzGridColumn *c = contacts->columnByField(QStringLiteral("Cust_Name"));
        if (c && c->readOnly)
            return;
        // A project contact row takes only the customer's name; the empty id field name becomes a
        // null field in pickCustomer.
        pickCustomer(contacts, QString(), QStringLiteral("Cust_Name"));
    });
    button(contacts, "Contact_Name",
           [this, contacts] { pickContact(contacts, QStringLiteral("Cust_Name"), QStringLiteral("Contact_Name")); });
    TKzGrid *competitors = PageGrid(ptsCompetitor);
    button(competitors, "Project_Competitor_Name",
           [this, competitors] { pickCustomer(competitors, QString(), QStringLiteral("Project_Competitor_Name")); });
    // The competitor's contact is chosen by the competitor name in the same row, not by the
    // project's customer.
    button(competitors, "Project_Competitor_Man", [this, competitors] {
        pickContact(competitors, QStringLiteral("Project_Competitor_Name"), QStringLiteral("Project_Competitor_Man"));
    });
    TKzGrid *members = PageGrid(ptsMember);
    button(members, "Project_Member_Name",
           [this, members] { pickUser(members, QStringLiteral("Project_Member_Name"), QString(), false); });
    TKzGrid *tasks = PageGrid(ptsTask);
    // Tasks store both the user's name and id and find the current user by id. Members, above,
    // have only a name to go by.
    button(tasks, "User_Name",
           [this, tasks] { pickUser(tasks, QStringLiteral("User_Name"), QStringLiteral("User_ID"), true); });
}

// ---------------------------------------------------------------- pickers

void TProjectManagerForm_Root::pickCustomer(TKzGrid *grid, const QString &idField, const QString &nameField)
{
    KzDataSet *ds = grid->dataSet();
    if (!ds || !ds->Active())
        return;
    KzCustomersFace::get().SelectCustomer(idField.isEmpty() ? nullptr : ds->FindField(idField),
                                          ds->FindField(nameField));
}

// Offers contacts with the customer name in custField as context and writes the choice to
// contactField. Unlike pickCustomer it checks the column's read-only state itself.
void TProjectManagerForm_Root::pickContact(TKzGrid *grid, const QString &custField, const QString &contactField)
{
    KzDataSet *ds = grid->dataSet();
    if (!ds || !ds->Active())
        return;
    if (KzGridColumn *c = grid->columnByField(contactField); c && c->readOnly)
        return;
    KzCustomersFace::get().SelectContact(nullptr, ds->FindField(custField), nullptr, ds->FindField(contactField));
}

void TProjectManagerForm_Root::pickUser(TKzGrid *grid, const QString &nameField, const QString &idField, bool byId)
{
    KzDataSet *ds = grid->dataSet();
    if (!ds || !ds->Active())
        return;
    if (KzGridColumn *c = grid->columnByField(nameField); c && c->readOnly)
        return;
    // The smart pointer deletes the dialog on every way out; deleting a child before its parent is
    // fine in Qt.
    std::unique_ptr<TSelect_UserForm> picker(CreateForm<TSelect_UserForm>(this));
    picker->setUser_Name(ds->FindField(nameField));
    if (!idField.isEmpty())
        picker->setUser_ID(ds->FindField(idField));
    if (byId) {
        // The user of a task is looked up in the picker only if the task has a name already. A
        // task still without one opens the picker with no user located.
        if (!kzFieldText(*ds, QStringLiteral("Project_Task_Name")).isEmpty())
            picker->LocateByUserID(kzFieldText(*ds, idField));
    } else if (const QString current = kzFieldText(*ds, nameField); !current.isEmpty()) {
        picker->LocateByUserName(current);
    }
    picker->exec();
}

// Carries a cell edit on to the dataset where that takes more than the plain value. Image combos
// are tested first, so such a column on the forecast page does not reach the forecast calculation.
// All other edits need nothing here.
void TProjectManagerForm_Root::gridValueChanged(TKzGrid *grid, TProjectTabSheetType type, const KzGridColumn &column,
                                                const QVariant &value)
{
    KzDataSet *ds = grid->dataSet();
    if (!ds)
        return;
    if (column.editor == KzGridEditor::ImageCombo)
        SetValueByImageCombobox(*ds, column.fieldName, value);
    else if (type == ptsProduct)
        kzSalesForecastEdited(*ds, column.fieldName, value);
}

// ---------------------------------------------------------------- properties

void TProjectManagerForm_Root::setDM(TProjectManagerDMForm *value)
{
    FDM = value;
    if (!value)
        return;
    KzGrid4->setDataSource(value->ProjectDataSource);
    for (int i = 0; i < m_pages.size(); ++i) {
        // The activity pages are bound by the module, one at a time.
        if (m_pages[i].type == ptsActive || m_pages[i].type == ptsActived)
            continue;
        // The source is a pointer to a member, so the static page table can be applied to the
        // module that was passed in.
        m_pageGrids[i]->setDataSource(value->*(m_pages[i].source));
    }
}

// Switches the window to a kind. Texts and the first tab are set before the data is loaded, and
// the module learns of the window before InitDataEx, so that it can call back during the load.
// Rights come after both, as they have to narrow what the texts and the data have set.
void TProjectManagerForm_Root::setManagerType(TManagerType value)
{
    FManagerType = value;
    // The suffix loses its leading underscore here: "_Project" gives
    // "ProjectManagerForm_ProjectCaption".
    setWindowTitle(
        kzUiText(QStringLiteral("ProjectManagerForm_%1Caption").arg(TProjectManagerDMForm::TextSuffix(value).mid(1))));
    LogPrefix = TProjectManagerDMForm::LogPrefix(value);
    InitUI();
    if (FDM) {
        FDM->setPM(this);
        FDM->InitDataEx(value);
    }
    ApplyRight();
    RepaintCaption();
}

// ---------------------------------------------------------------- texts

void TProjectManagerForm_Root::InitUI()
{
    TMDIForm::InitUI();
    const QString sfx = TProjectManagerDMForm::TextSuffix(FManagerType);
    KzPageControl1->setCurrentIndex(0);
    // All three conversions are hidden first, so that nothing remains from a kind set earlier. A
    // project can become an opportunity or an after-sale case; each of these can only become a
    // project.
    for (const char *c : {"ConvertChance", "ConvertPrjoect", "ConvertAfterSale"})
        setVisible(QLatin1String(c), false);
    if (FManagerType == mtProject) {
        setVisible(QStringLiteral("ConvertChance"), true);
        setVisible(QStringLiteral("ConvertAfterSale"), true);
    } else {
        setVisible(QStringLiteral("ConvertPrjoect"), true);
    }
    for (QAction *action : m_commands.actions())
        action->setText(kzUiText(captionKey(action->objectName(), sfx)));
    for (KzGridCommands *g : std::as_const(m_gridCommands)) {
        // "Print_" has six characters, so "Print_Contact" gives the word "Contact", and with the
        // suffix "_Project" the key is "ProjectManagerForm_Print_Contact_Project".
        const QString word = g->action(KzGridCommands::Print)->objectName().mid(6);
        g->setCaptions(QStringLiteral("ProjectManagerForm_Print_") + word + sfx,
                       QStringLiteral("ProjectManagerForm_Export") + word + sfx);
    }
    const bool money = useMoneyType();
    kzSetColumnCaptions(KzGrid4, m_listColumns, !money);
    for (int i = 0; i < m_pages.size(); ++i) {
        // The competitors' page is an opportunity's only, and so its caption.
        KzPageControl1->setTabText(
            i,
            kzUiText(m_pages[i].captionKey
                     + (m_pages[i].type == ptsCompetitor ? TProjectManagerDMForm::TextSuffix(mtChance) : sfx)));
        kzSetColumnCaptions(m_pageGrids[i], m_pageColumns[i], !money);
    }
    // Competitors are an opportunity's only.
    KzPageControl1->setTabVisible(pageIndex(ptsCompetitor), FManagerType == mtChance);
}

// ---------------------------------------------------------------- rights

bool TProjectManagerForm_Root::has(const QString &rightClass, TUserRightOper oper) const
{
    // Without a client module there is nobody to ask and every right counts as granted.
    return !DM_ClientForm || DM_ClientForm->HasRight(rightClass, rtEdit, oper);
}

bool TProjectManagerForm_Root::hasSystem(const char *rightClass) const
{
    // System rights are asked for with roReadOnly only, so they are either held or not and have no
    // separate insert, edit or delete.
    return !DM_ClientForm || DM_ClientForm->HasRight(QLatin1String(rightClass), rtSystem, roReadOnly);
}

void TProjectManagerForm_Root::setEnabled(const QString &command, bool on)
{
    // A name without a command is ignored, which allows the empty newCommand of the finished
    // activities to be passed.
    if (QAction *a = Command(command))
        a->setEnabled(on);
}

void TProjectManagerForm_Root::setVisible(const QString &command, bool on)
{
    if (QAction *a = Command(command))
        a->setVisible(on);
}

bool TProjectManagerForm_Root::enabled(const QString &command) const
{
    QAction *a = Command(command);
    // A hidden command counts as not enabled, so a double click cannot start something that the
    // menu does not show.
    return a && a->isEnabled() && a->isVisible();
}

const KzProjectPage *TProjectManagerForm_Root::page(TProjectTabSheetType type) const
{
    // The pointer leads into m_pages and is valid as long as that list is not changed.
    for (const KzProjectPage &p : m_pages)
        if (p.type == type)
            return &p;
    return nullptr;
}

// Applies the user's rights to one page. Commands are only ever disabled here, so their states
// must have been set from the data beforehand; calling this alone does not bring a disabled
// command back.
void TProjectManagerForm_Root::applyPageRights(const KzProjectPage &p)
{
    const QString rc = RightClass(p.area);
    const int index = pageIndex(p.type);
    TKzGrid *grid = m_pageGrids[index];
    // InitUI has hidden this tab for the other kinds. Going on would set its visibility from the
    // rights and could show it again.
    if (p.type == ptsCompetitor && FManagerType != mtChance)
        return;
    if (p.type == ptsDocument) {
        const bool read = has(rc, roReadOnly);
        KzPageControl1->setTabVisible(index, read);
        // Opening a document takes the edit right as well as the read right.
        if (!read || !has(rc, roEdit))
            setEnabled(QStringLiteral("ViewDocument"), false);
        if (!has(rc, roInsert))
            setEnabled(QStringLiteral("NewDocument"), false);
        if (!has(rc, roDelete))
            setEnabled(QStringLiteral("DeleteDocument"), false);
        return;
    }
    if (p.type == ptsExpense) {
        // Only the tab is handled here. The expense commands get their rights in MenuExpensePopup,
        // which also needs the review flag.
        KzPageControl1->setTabVisible(index, has(rc, roReadOnly));
        return;
    }
    if (p.type == ptsActived) {
        KzPageControl1->setTabVisible(index, has(rc, roReadOnly));
        if (!has(rc, roEdit)) {
            setEnabled(p.editCommand, false);
            DisEnabledTableView(grid, roEdit, false);
        }
        if (!has(rc, roDelete))
            setEnabled(p.deleteCommand, false);
        // Insertion is refused whatever the rights are, since this page takes no new activities.
        DisEnabledTableView(grid, roInsert, false);
        // The user column is locked after the view's rights were applied, so that an edit right
        // does not open it.
        if (KzGridColumn *c = grid->columnByField(QStringLiteral("User_Name")))
            grid->setColumnReadOnly(c->name, true);
        return;
    }
    const bool insert = has(rc, roInsert), edit = has(rc, roEdit), del = has(rc, roDelete);
    if (!insert)
        setEnabled(p.newCommand, false);
    if (!edit) {
        setEnabled(p.editCommand, false);
        // Marking an activity as done changes the row, so it falls under the edit right.
        if (p.type == ptsActive)
            setEnabled(QStringLiteral("Project_Active_Done"), false);
    }
    if (!del)
        setEnabled(p.deleteCommand, false);
    DisEnabledTableView(grid, roInsert, insert);
    DisEnabledTableView(grid, roEdit, edit);
    if (p.type == ptsActive) {
        KzPageControl1->setTabVisible(index, has(rc, roReadOnly));
        if (KzGridColumn *c = grid->columnByField(QStringLiteral("User_Name")))
            grid->setColumnReadOnly(c->name, true);
    } else {
        KzPageControl1->setTabVisible(index, has(rc, roReadOnly));
    }
    // This has to come last: the calls above open or lock the view as a whole, and columns that
    // are fixed as read-only by their definition must be locked again.
    kzKeepColumnsReadOnly(grid, m_pageColumns[index]);
}

// Narrows all commands, grids and tabs to the user's rights. For most commands it only takes away,
// so callers first enable what the data allows and then call this. ViewDetail is an exception: it
// is set both ways, from the read right on customers alone.
void TProjectManagerForm_Root::ApplyRight()
{
    TMDIForm::ApplyRight();
    setEnabled(QStringLiteral("ViewDetail"), has(QStringLiteral("rcCustomers"), roReadOnly));
    setVisible(QStringLiteral("AddSchedulerEvent"), hasSystem("rcCalendar"));
    const QString list = RightClass(QString());
    if (!has(list, roInsert))
        setEnabled(QStringLiteral("NewProject"), false);
    if (!has(list, roEdit))
        setEnabled(QStringLiteral("EditProject"), false);
    if (!has(list, roDelete))
        setEnabled(QStringLiteral("DeleteProject"), false);
    // The grid follows the same insert and edit rights as the commands, so that typing in a cell
    // gives no more than the menu does.
    DisEnabledTableView(KzGrid4, roInsert, has(list, roInsert));
    DisEnabledTableView(KzGrid4, roEdit, has(list, roEdit));
    kzKeepColumnsReadOnly(KzGrid4, m_listColumns);
    for (const KzProjectPage &p : std::as_const(m_pages))
        applyPageRights(p);
    // Conversions need the edit right of the target's list.
    if (FManagerType == mtProject) {
        if (!has(QStringLiteral("rcChange"), roEdit))
            setEnabled(QStringLiteral("ConvertChance"), false);
        if (!has(QStringLiteral("rcAfterSale"), roEdit))
            setEnabled(QStringLiteral("ConvertAfterSale"), false);
    } else if (!has(QStringLiteral("rcProject"), roEdit)) {
        setEnabled(QStringLiteral("ConvertPrjoect"), false);
    }
    // Adapts the signature: the grid commands pass a QString and hasSystem wants characters. The
    // temporary byte array lives until the call returns, so the pointer remains valid throughout.
    const auto granted = [this](const QString &rightClass) { return hasSystem(rightClass.toLatin1().constData()); };
    for (KzGridCommands *g : std::as_const(m_gridCommands))
        g->applyRights(granted);
}

// Locks or opens the list for the row in focus. A user with the insert but not the edit right can
// fill in a new row, yet finds every existing row read-only.
void TProjectManagerForm_Root::onListFocusChanged(bool onNewItemRow)
{
    const QString list = RightClass(QString());
    KzGrid4->setAllReadOnly(!has(list, onNewItemRow ? roInsert : roEdit));
    kzKeepColumnsReadOnly(KzGrid4, m_listColumns);
}

void TProjectManagerForm_Root::onPageFocusChanged(TProjectTabSheetType type, bool onNewItemRow)
{
    const KzProjectPage *p = page(type);
    // Expenses and documents are left out, as they are not edited in the grid and keep the state
    // they have.
    if (!p || !p->editable)
        return;
    const int index = pageIndex(p->type);
    TKzGrid *grid = m_pageGrids[index];
    grid->setAllReadOnly(!has(RightClass(p->area), onNewItemRow ? roInsert : roEdit));
    kzKeepColumnsReadOnly(grid, m_pageColumns[index]);
    // Opening the grid as a whole also opens the user column, so it is locked again on both
    // activity pages.
    if (type == ptsActive || type == ptsActived)
        if (KzGridColumn *c = grid->columnByField(QStringLiteral("User_Name")))
            grid->setColumnReadOnly(c->name, true);
}

// ---------------------------------------------------------------- menus

void TProjectManagerForm_Root::MemuProjectPopup()
{
    // An open list is enough for a new project, while editing, deleting and converting need a row.
    // These states are set before ApplyRight, which can then only reduce them.
    const bool open = FDM && FDM->ProjectDataSet.Active();
    const bool rows = FDM && kzHasRows(FDM->ProjectDataSet);
    setEnabled(QStringLiteral("NewProject"), open);
    setEnabled(QStringLiteral("EditProject"), rows);
    setEnabled(QStringLiteral("DeleteProject"), rows);
    for (const char *c : {"ConvertChance", "ConvertPrjoect", "ConvertAfterSale"})
        setEnabled(QLatin1String(c), rows);
    ApplyRight();
    // Read after ApplyRight, so batch editing follows both the data and the edit right of the
    // single edit.
    setEnabled(QStringLiteral("BatchEdit"), Command(QStringLiteral("EditProject"))->isEnabled());
}

// Sets the commands of the page that owns the menu from its dataset, then applies the rights. The
// other pages' commands keep their data state.
void TProjectManagerForm_Root::DetailMenuPopup(const QString &menu)
{
    for (const KzProjectPage &p : std::as_const(m_pages)) {
        if (p.menu != menu || !FDM)
            continue;
        const KzDataSet &ds = FDM.data()->*(p.dataSet);
        setEnabled(p.newCommand, ds.Active());
        setEnabled(p.editCommand, kzHasRows(ds));
        setEnabled(p.deleteCommand, kzHasRows(ds));
    }
    ApplyRight();
}

// One menu serves both activity pages. On the finished ones, New and Done are hidden rather than
// disabled, because they have no meaning there; Edit and Delete act on whichever page is bound to
// the shared dataset.
void TProjectManagerForm_Root::MenuActivePopup()
{
    const TProjectTabSheetType t = GetTabSheetType();
    const bool open = t == ptsActive;
    setVisible(QStringLiteral("New_Project_Active"), open);
    setVisible(QStringLiteral("Project_Active_Done"), open);
    const bool active = FDM && FDM->Project_ActiveDataSet.Active();
    const bool rows = FDM && kzHasRows(FDM->Project_ActiveDataSet);
    setEnabled(QStringLiteral("New_Project_Active"), active);
    for (const char *c : {"Edit_Project_Active", "Delete_Project_Active", "Project_Active_Done"})
        setEnabled(QLatin1String(c), rows);
    ApplyRight();
}

// Sets the expense commands completely, in both directions, from data and rights together. It
// therefore does not need ApplyRight, which leaves these commands alone.
void TProjectManagerForm_Root::MenuExpensePopup()
{
    const QString rc = RightClass(QStringLiteral("Expense"));
    const QString sfx = TProjectManagerDMForm::TextSuffix(FManagerType);
    const bool projects = FDM && kzHasRows(FDM->ProjectDataSet);
    const bool expenses = FDM && kzHasRows(FDM->ExpenseDataSet);
    // The row test comes first in the condition, so the flag is not read from an empty or closed
    // list.
    const bool reviewed = expenses && FDM->ExpenseDataSet.FieldByName(QStringLiteral("Expense_Reviewed")).AsBoolean();
    setEnabled(QStringLiteral("NewExpense"), projects && has(rc, roInsert));
    setEnabled(QStringLiteral("EditExpense"), projects && expenses && has(rc, roEdit));
    // A reviewed expense cannot be deleted but can still be opened; the edit command is then
    // captioned as viewing.
    setEnabled(QStringLiteral("DeleteExpense"), projects && expenses && !reviewed && has(rc, roDelete));
    // The caption's key is completed by the kind's suffix.
    const QString expenseCaption =
        reviewed ? QStringLiteral("ProjectManagerForm_ViewExpense") : QStringLiteral("ProjectManagerForm_EditExpense");
    Command(QStringLiteral("EditExpense"))->setText(kzUiText(expenseCaption + sfx));
}

void TProjectManagerForm_Root::ListDblClick()
{
    // The menu may not have been opened for this row yet, so its states are worked out first. The
    // double click then obeys the same conditions as the menu entry.
    MemuProjectPopup();
    if (enabled(QStringLiteral("EditProject")))
        Command(QStringLiteral("EditProject"))->trigger();
}

// Runs the page's edit command for a double click, under the same conditions as its menu. On the
// documents page that command is ViewDocument, so the file is opened. Expenses do not react.
void TProjectManagerForm_Root::PageDblClick(TProjectTabSheetType type)
{
    const KzProjectPage *p = page(type);
    if (!p || type == ptsExpense)
        return;
    if (type == ptsActive || type == ptsActived)
        MenuActivePopup();
    else
        DetailMenuPopup(p->menu);
    if (enabled(p->editCommand))
        Command(p->editCommand)->trigger();
}

void TProjectManagerForm_Root::BatchEdit()
{
    if (!FDM)
        return;
    // The dialog's changes are neither checked nor mirrored by the module.
    const KzParkedDataSetEvents parked(FDM->ProjectDataSet);
    KzPartnersServices::BatchUpdateRequest request;
    request.GridView = KzGrid4;
    request.DeleteFieldList = kzLatin1List({"Cust_Name", "Project_odds", "Project_Money"});
    request.UpdateTableName = QStringLiteral("Project");
    request.PrimaryKey = QStringLiteral("Project_ID");
    // A lookup column's new value is picked from its list, as in the grid.
    request.Lookup = [dm = FDM](const QString &, KzField &target) {
        if (dm)
            dm->OpenLookupList(&target);
    };
    KzPartnersServices::ShowBatchUpdate(request);
}

void TProjectManagerForm_Root::AddSchedulerEvent()
{
    if (FDM)
        FDM->AddScheduler();
}

// Finds a command by name, first among the window's own and then in the print and export sets. The
// result is null for an unknown name, so callers using a variable name have to test it.
QAction *TProjectManagerForm_Root::Command(const QString &name) const
{
    if (QAction *a = m_commands.find(name))
        return a;
    for (KzGridCommands *g : m_gridCommands)
        for (QAction *a : g->actions())
            if (a->objectName() == name)
                return a;
    return nullptr;
}

QMenu *TProjectManagerForm_Root::Menu(const QString &name) const
{
    for (QMenu *m : m_menus)
        if (m->objectName() == name)
            return m;
    return nullptr;
}

TKzGrid *TProjectManagerForm_Root::Grid(const QString &name) const
{
    // The list's grid is not part of m_pageGrids and is therefore compared separately.
    if (name == QLatin1String("KzGrid4"))
        return KzGrid4;
    for (TKzGrid *g : m_pageGrids)
        if (g->objectName() == name)
            return g;
    return nullptr;
}

// The result is valid for the tabs and for m_pages, m_pageGrids and m_pageColumns alike. A type
// without a page gives -1, which PageGrid turns into null.
int TProjectManagerForm_Root::pageIndex(TProjectTabSheetType type) const
{
    for (int i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].type == type)
            return i;
    return -1;
}

TKzGrid *TProjectManagerForm_Root::PageGrid(TProjectTabSheetType type) const
{
    const int i = pageIndex(type);
    return i < 0 ? nullptr : m_pageGrids[i];
}

// ---------------------------------------------------------------- module's questions

TProjectTabSheetType TProjectManagerForm_Root::GetTabSheetType() const
{
    const int index = KzPageControl1->currentIndex();
    // Indexes 0 to 7 give the type from the table, for example 2 for ptsActive. Index 8 and the -1
    // of a tab control without a current page both give ptsActived. A page added to the table
    // means looking at this bound again.
    if (index < 0 || index > 7)
        return ptsActived;
    return m_pages[index].type;
}

// Both activity grids show the same dataset, so at most one is connected at a time and the other
// is released. Any other page type releases both.
void TProjectManagerForm_Root::BindActiveViews(TProjectTabSheetType TabSheetType)
{
    if (!FDM)
        return;
    PageGrid(ptsActive)->setDataSource(TabSheetType == ptsActive ? FDM->Project_ActiveDataSource : nullptr);
    PageGrid(ptsActived)->setDataSource(TabSheetType == ptsActived ? FDM->Project_ActiveDataSource : nullptr);
}

// Brings the commands up to date after a page's data has arrived. The project's edit command is
// set from the list and then narrowed by the rights.
void TProjectManagerForm_Root::DetailDataLoaded(TProjectTabSheetType TabSheetType)
{
    if (!FDM)
        return;
    setEnabled(QStringLiteral("EditProject"), kzHasRows(FDM->ProjectDataSet));
    ApplyRight();
    if (const KzProjectPage *p = page(TabSheetType); p && !p->editCommand.isEmpty()) {
        const bool rows = kzHasRows(FDM.data()->*(p->dataSet));
        // The page's edit command is only switched off here, when there is no row. It is not
        // switched on, because that could override the rights just applied; the menus do so before
        // they apply them.
        if (!rows)
            setEnabled(p->editCommand, false);
    }
}

// ---------------------------------------------------------------- hooks

void TProjectManagerForm_Root::StoreUI()
{
    TMDIForm::StoreUI();
    if (!DM_ClientForm)
        return;
    // The list's grid comes first and the page grids follow in tab order, the same collection that
    // RestoreUI passes for loading.
    QList<IKzGridLayoutView *> views{KzGrid4.data()};
    for (TKzGrid *g : std::as_const(m_pageGrids))
        views << g;
    DM_ClientForm->SaveGridUI(views);
}

void TProjectManagerForm_Root::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (!DM_ClientForm)
        return;
    QList<IKzGridLayoutView *> views{KzGrid4.data()};
    for (TKzGrid *g : std::as_const(m_pageGrids))
        views << g;
    // The base class restores its part first; the grid layouts are loaded only if there is a
    // client module to load them.
    DM_ClientForm->LoadGridUI(views);
}

void TProjectManagerForm_Root::FindData()
{
    TMDIForm::FindData();
    KzGrid4->ShowFilterDialog();
}

void TProjectManagerForm_Root::RefreshData()
{
    TMDIForm::RefreshData();
    if (!FDM)
        return;
    // The list is loaded before the details, since these belong to the project that is current
    // afterwards.
    FDM->InitDataEx(FManagerType);
    FDM->GetDetailData();
}

// Attaches the module and fills the window. The grids get their data sources before setManagerType
// loads the data, and setCanGetDetail is switched on only after that. Beginupdate is matched by
// Endupdate in FormShow, so the one must not be used without the other.
void TProjectManagerForm_Root::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    Beginupdate();
    setDM(TProjectManagerDMForm::Instance(FManagerType));
    setManagerType(FManagerType);
    if (FDM)
        FDM->setCanGetDetail(true);
}

void TProjectManagerForm_Root::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
    SetSystemLogByOpen(logName());
}

// Saves what is still being edited before the window closes. The project row is posted first and
// the details are saved after it, and both steps run as one command, after which the base class
// goes on with the close.
void TProjectManagerForm_Root::FormClose(QObject *Sender, TCloseAction &Action)
{
    if (FDM) {
        kzRunCommand([this] {
            if (FDM->ProjectDataSet.Active() && FDM->ProjectDataSet.State() != KzDataSetState::Browse)
                FDM->ProjectDataSet.Post();
            FDM->UpdateDetailData();
        });
    }
    TMDIForm::FormClose(Sender, Action);
}

void TProjectManagerForm_Root::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(logName()); });
    if (FDM) {
        // Detail loading is switched off and the module released before the base class takes the
        // window down, so that the module does not call into a window that is going away.
        FDM->setCanGetDetail(false);
        if (FDM->PM() == this)
            FDM->setPM(nullptr);
    }
    // The entry is cleared only if it is still this window's; a window of the same kind opened
    // since then has put itself there.
    if (g_windows[int(FManagerType)] == this)
        g_windows[int(FManagerType)] = nullptr;
    TMDIForm::FormDestroy(Sender);
}
