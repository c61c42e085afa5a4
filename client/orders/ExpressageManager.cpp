/*
 * Builds the two-page courier window and keeps it wired to its data module. The constructor
 * creates grids, filter bars, commands and menus without captions or data; FormCreate then runs
 * InitUI for the texts, InitData for the data and ApplyRight for the grid commands. Searches,
 * double-clicks and the new, edit and delete items end in the data module, which reads the filter
 * values back through ConsignmentFilter, so its Window pointer must be set before it is asked for
 * page 1's list. FormDestroy clears that pointer again.
 */
#include "client/orders/ExpressageManager.h"
#include "client/core/KzDataModule.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzHeldRights.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzGridCommands.h"
#include "client/orders/OrdersCommandNames.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"

namespace {

QString expressageManagerFormKey(const QString &item)
{
    return QStringLiteral("ExpressageManagerForm_") + item;
}

// The caption key is derived from the field name, so Expressage_Phone looks for its text under
// ExpressageManagerForm_Expressage_Phone. Columns are read-only because rows are changed through
// the data module's dialogs, not in the grid.
KzColumnRow courierColumn(const char *field)
{
    const QString name = QString::fromLatin1(field);
    return KzColumnRow{.field = name, .captionKey = expressageManagerFormKey(name), .readOnly = true};
}

// The menu items (the window's command table) run the data module's command
// of the same name after "Menu_".
const QStringList kCourierItems = {KzOrdersCommand::Menu_NewExpressage, KzOrdersCommand::Menu_EditExpressage,
                                   KzOrdersCommand::Menu_DeleteExpressage};
// The order here is the order in the menu, and each name must also be in the table made by
// buildCommands, since makeMenu looks it up there.
const QStringList kConsignmentItems = {KzOrdersCommand::Menu_NewConsignment, KzOrdersCommand::Menu_EditConsignment,
                                       KzOrdersCommand::Menu_DeleteConsignment};
const QStringList kAllConsignmentItems = {KzOrdersCommand::Menu_NewConsignment1, KzOrdersCommand::Menu_EditConsignment1,
                                          KzOrdersCommand::Menu_DeleteConsignment1};

} // namespace

// Built once, on the first call, and returned by reference from then on. makeGrid creates the
// columns from this list and InitUI sets their captions from the same one, so a column added here
// reaches both.
const QList<KzColumnRow> &TExpressageManagerForm::expressageColumns()
{
    static const QList<KzColumnRow> rows = [] {
        KzColumnRow name = courierColumn("Expressage_Name");
        name.footer = KzSummaryKind::Count;
        return QList<KzColumnRow>{name, courierColumn("Expressage_Contact"), courierColumn("Expressage_Phone"),
                                  courierColumn("Expressage_Price"), courierColumn("Expressage_Memo")};
    }();
    return rows;
}

// Both variants are built on the first call, whichever is asked for; the longer one is the shorter
// with Expressage_Name put in front, so a change to own shows on both pages.
const QList<KzColumnRow> &TExpressageManagerForm::consignmentColumns(bool withCourier)
{
    static const QList<KzColumnRow> own = [] {
        KzColumnRow receiver = courierColumn("Consignment_Cust_Name");
        receiver.footer = KzSummaryKind::Count;
        KzColumnRow sent = courierColumn("Consignment_SendDate");
        sent.editor = KzGridEditor::Date;
        KzColumnRow fee = courierColumn("Consignment_Expense");
        fee.editor = KzGridEditor::Money;
        fee.footer = KzSummaryKind::Sum;
        KzColumnRow arrived = courierColumn("Consignment_ReceiveDate");
        arrived.editor = KzGridEditor::Date;
        return QList<KzColumnRow>{receiver,
                                  courierColumn("Consignment_Contact"),
                                  courierColumn("Consignment_Phone"),
                                  sent,
                                  courierColumn("User_Name"),
                                  courierColumn("Consignment_NO"),
                                  courierColumn("Consignment_BillNO"),
                                  fee,
                                  arrived,
                                  courierColumn("Consignment_Memo")};
    }();
    static const QList<KzColumnRow> all = QList<KzColumnRow>{courierColumn("Expressage_Name")} + own;
    return withCourier ? all : own;
}

// Order matters here: the grids must exist before buildCommands attaches menus to them, and the
// filter bars must be built before onSearch and onPeriod are set.
TExpressageManagerForm::TExpressageManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("ExpressageManagerForm"));
    auto *layout = new QVBoxLayout(this);
    KzPageControl1 = new TKzPageControl(this);
    KzPageControl1->setObjectName(QStringLiteral("KzPageControl1"));
    layout->addWidget(KzPageControl1);

    // Page 1: the couriers over the current courier's consignments.
    cxTabSheet1 = new QWidget;
    cxTabSheet1->setObjectName(QStringLiteral("cxTabSheet1"));
    KzPageControl1->addTab(cxTabSheet1, QString());
    auto *split = new QSplitter(Qt::Vertical, cxTabSheet1);
    (new QVBoxLayout(cxTabSheet1))->addWidget(split);
    // Grid and page control are created with the splitter as parent, which makes them its panes in
    // this order: index 0 the couriers, index 1 the consignments. The stretch factors below rely
    // on it.
    KzGrid1 = makeGrid(split, "KzGrid1", "KzGrid1DBTableView1", expressageColumns());
    KzPageControl2 = new TKzPageControl(split);
    KzPageControl2->setObjectName(QStringLiteral("KzPageControl2"));
    Tab_Consignment = new QWidget;
    Tab_Consignment->setObjectName(QStringLiteral("Tab_Consignment"));
    KzPageControl2->addTab(Tab_Consignment, QString());
    auto *lower = new QVBoxLayout(Tab_Consignment);
    // A local carrier: makeFilterBar fills in the pointers and the members below take them over.
    // The widgets themselves belong to their Qt parent, not to this struct.
    FilterBar bar1{};
    lower->addWidget(makeFilterBar(Tab_Consignment, QString(), bar1, m_filter));
    cd_from = bar1.from;
    cd_To = bar1.to;
    KzComboBox3 = bar1.period;
    KzComboBox3->setObjectName(QStringLiteral("KzComboBox3"));
    ed_Search = bar1.search;
    bn_search = bar1.button;
    KzGrid2 = makeGrid(Tab_Consignment, "KzGrid2", "cxGridDBTableView1", consignmentColumns(false));
    lower->addWidget(KzGrid2, 1);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    // Page 2: every courier's consignments.
    cxTabSheet2 = new QWidget;
    cxTabSheet2->setObjectName(QStringLiteral("cxTabSheet2"));
    KzPageControl1->addTab(cxTabSheet2, QString());
    auto *page2 = new QVBoxLayout(cxTabSheet2);
    FilterBar bar2{};
    // The suffix 1 turns the names into cd_from1, cd_To1, ed_Search1 and bn_search1, which keeps
    // them distinct from page 1's widgets.
    page2->addWidget(makeFilterBar(cxTabSheet2, QStringLiteral("1"), bar2, m_filter1));
    cd_from1 = bar2.from;
    cd_To1 = bar2.to;
    KzComboBox1 = bar2.period;
    KzComboBox1->setObjectName(QStringLiteral("KzComboBox1"));
    ed_Search1 = bar2.search;
    bn_search1 = bar2.button;
    KzGrid3 = makeGrid(cxTabSheet2, "KzGrid3", "cxGridDBTableView2", consignmentColumns(true));
    page2->addWidget(KzGrid3, 1);

    buildCommands();
    m_filter.onSearch(this, [this] { bn_searchClick(); });
    m_filter1.onSearch(this, [this] { bn_search1Click(); });
    m_filter.onPeriod(this, [this] { KzComboBox3Change(); });
    m_filter1.onPeriod(this, [this] { KzComboBox1Change(); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { KzGrid1DblClick(); });
    kzConnectCommand(KzGrid2, &TKzGrid::doubleClicked, this, [this] { KzGrid2DblClick(); });
    kzConnectCommand(KzGrid3, &TKzGrid::doubleClicked, this, [this] { KzGrid3DblClick(); });
}

void TExpressageManagerForm::buildCommands()
{
    // Always enabled: the data module's command does nothing where it has
    // nothing to act on. Page 2's items share the captions of page 1's.
    using F = TExpressageManagerForm;
    // The table has to be filled before the makeMenu calls below, which find their items in it by
    // name. Each entry carries the name of the data module's command in forward; InitData joins
    // the two sides with forwardTo once the data module is known.
    m_commands.create<F>(this,
                         {
                             {.name = KzOrdersCommand::Menu_NewExpressage,
                              .captionKey = "ExpressageManagerForm_NewExpressage",
                              .forward = KzOrdersCommand::NewExpressage},
                             {.name = KzOrdersCommand::Menu_EditExpressage,
                              .captionKey = "ExpressageManagerForm_EditExpressage",
                              .forward = KzOrdersCommand::EditExpressage},
                             {.name = KzOrdersCommand::Menu_DeleteExpressage,
                              .captionKey = "ExpressageManagerForm_DeleteExpressage",
                              .forward = KzOrdersCommand::DeleteExpressage},
                             {.name = KzOrdersCommand::Menu_NewConsignment,
                              .captionKey = "ExpressageManagerForm_NewConsignment",
                              .forward = KzOrdersCommand::NewConsignment},
                             {.name = KzOrdersCommand::Menu_EditConsignment,
                              .captionKey = "ExpressageManagerForm_EditConsignment",
                              .forward = KzOrdersCommand::EditConsignment},
                             {.name = KzOrdersCommand::Menu_DeleteConsignment,
                              .captionKey = "ExpressageManagerForm_DeleteConsignment",
                              .forward = KzOrdersCommand::DeleteConsignment},
                             {.name = KzOrdersCommand::Menu_NewConsignment1,
                              .captionKey = "ExpressageManagerForm_NewConsignment",
                              .forward = KzOrdersCommand::NewConsignment1},
                             {.name = KzOrdersCommand::Menu_EditConsignment1,
                              .captionKey = "ExpressageManagerForm_EditConsignment",
                              .forward = KzOrdersCommand::EditConsignment1},
                             {.name = KzOrdersCommand::Menu_DeleteConsignment1,
                              .captionKey = "ExpressageManagerForm_DeleteConsignment",
                              .forward = KzOrdersCommand::DeleteConsignment1},
                         });
    KzGridCommands *commands = nullptr;
    Menu_Main =
        makeMenu(KzGrid1, "Menu_Main", kCourierItems,
                 {"Print_Main", "Export_Main", "SetGrid_Main", "FullExpand_Main", "FullCollapse_Main"}, commands);
    Menu_Detail = makeMenu(KzGrid2, "Menu_Detail", kConsignmentItems,
                           {"Print_Consignment", "Export_Consignment", "SetGrid_Consignment", "FullExpand_Consignment",
                            "FullCollapse_Consignment"},
                           commands);
    dxBarPopupMenu1 = makeMenu(KzGrid3, "dxBarPopupMenu1", kAllConsignmentItems,
                               {"Print_Consignment1", "Export_Consignment1", "SetGrid_Consignment1",
                                "FullExpand_Consignment1", "FullCollapse_Consignment1"},
                               commands);
}

// Builds one page's filter row. Each widget is created inside the list passed to build and stored
// in bar by the same expression, so the caller gets the very widgets that the KzFilterBar works
// with.
QWidget *TExpressageManagerForm::makeFilterBar(QWidget *parent, const QString &suffix, FilterBar &bar,
                                               KzFilterBar &filter)
{
    auto *box = new QWidget(parent);
    const auto named = [&suffix](const char *name) { return QString::fromLatin1(name) + suffix; };
    QHBoxLayout *row = filter.build(
        box,
        {
            {KzFilterPart::From, bar.from = kzNewNamed<TKzDateEdit>(box, named("cd_from")), "Label_From"},
            {KzFilterPart::To, bar.to = kzNewNamed<TKzDateEdit>(box, named("cd_To")), "Label_To"},
            {KzFilterPart::Period, bar.period = new TKzComboBox(box)},
            {KzFilterPart::Keyword, bar.search = kzNewNamed<TKzEdit>(box, named("ed_Search")), "Label_Search", 1},
            {KzFilterPart::Search, bar.button = kzNewNamed<TKzButton>(box, named("bn_search"))},
        });
    row->setContentsMargins(0, 0, 0, 0);
    box->setLayout(row);
    return box;
}

TKzGrid *TExpressageManagerForm::makeGrid(QWidget *parent, const char *name, const char *viewName,
                                          const QList<KzColumnRow> &columns)
{
    auto *grid = new TKzGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setViewName(QString::fromLatin1(viewName));
    // New rows come from the menu's New items, which open a dialog, so the grid offers no row for
    // typing one in.
    grid->setNewItemRowVisible(false);
    for (const KzColumnRow &row : columns)
        kzAddColumnFromRow(grid, row);
    return grid;
}

// Puts the new, edit and delete items first and the grid's own commands after them. gridItems is
// indexed from 0 to 4, so it must hold at least five names, in the order print, export, grid
// settings, full expand, full collapse.
QMenu *TExpressageManagerForm::makeMenu(TKzGrid *grid, const char *menuName, const QStringList &items,
                                        const QStringList &gridItems, KzGridCommands *&commands)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(menuName));
    for (const QString &name : items)
        menu->addAction(Command(name));
    // The commands get their grid through a function holding a QPointer, so once the grid has been
    // destroyed they receive null rather than a dangling pointer.
    commands = new KzGridCommands(this, {gridItems[0], gridItems[1], gridItems[2], gridItems[3], gridItems[4]},
                                  [grid = QPointer<TKzGrid>(grid)] { return grid.data(); });
    m_gridCommands << commands;
    m_commands.adopt(commands->actions());
    commands->addTo(menu);
    kzAttachGridMenu(grid, menu);
    return menu;
}

QAction *TExpressageManagerForm::Command(const QString &name) const
{
    return m_commands.find(name);
}

// ---------------------------------------------------------------- hooks

void TExpressageManagerForm::InitData()
{
    // m_dm stays null when no data module is to be had; the search buttons then do nothing, as
    // their handlers test it.
    m_dm = kzDataModule<TExpressageManagerDMForm>();
    if (!m_dm)
        return;
    // Has to come before the list is loaded below: the data module reads the filter through
    // Window, and with it unset it would query without dates or keyword.
    m_dm->Window = this;
    m_commands.forwardTo(this, m_dm->Commands());
    KzGrid1->setDataSource(m_dm->ExpressageDataSource);
    KzGrid2->setDataSource(m_dm->ConsignmentDataSource);
    KzGrid3->setDataSource(m_dm->ConsignmentDataSource1);
    // This month on both pages; the current courier's list follows it.
    KzComboBox3Change();
    KzComboBox1Change();
    // Last, because ConsignmentFilter takes the dates that KzComboBox3Change has just put into
    // page 1's boxes.
    m_dm->GetConsignment();
}

// Sets the texts the constructor left out and calls FillStatwheel on the period boxes. FormCreate
// runs this before InitData, whose period changes depend on those boxes.
void TExpressageManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("ExpressageManagerForm_Caption")));
    KzPageControl1->setTabText(0, kzUiText(QStringLiteral("ExpressageManagerForm_Tab1")));
    KzPageControl1->setTabText(1, kzUiText(QStringLiteral("ExpressageManagerForm_Tab2")));
    KzPageControl2->setTabText(0, kzUiText(QStringLiteral("ExpressageManagerForm_Tab_Consignment")));
    m_filter.setCaptions(expressageManagerFormKey(QString()));
    m_filter1.setCaptions(expressageManagerFormKey(QString()));
    bn_search->setText(kzUiText(QStringLiteral("ExpressageManagerForm_bn_search")));
    bn_search1->setText(kzUiText(QStringLiteral("ExpressageManagerForm_bn_search1")));
    m_commands.setCaptions();
    // The key is made from each action's object name, so an action named Print_Main takes its text
    // from ExpressageManagerForm_Print_Main.
    for (KzGridCommands *commands : std::as_const(m_gridCommands))
        commands->setCaptions(expressageManagerFormKey(commands->action(KzGridCommands::Print)->objectName()),
                              expressageManagerFormKey(commands->action(KzGridCommands::Export)->objectName()));
    kzSetColumnCaptions(KzGrid1, expressageColumns());
    kzSetColumnCaptions(KzGrid2, consignmentColumns(false));
    kzSetColumnCaptions(KzGrid3, consignmentColumns(true));
    if (DM_ClientForm) {
        FillStatwheel(*DM_ClientForm, KzComboBox3);
        FillStatwheel(*DM_ClientForm, KzComboBox1);
    }
}

// The loop covers the print, export and layout commands of the three grids; the new, edit and
// delete items are not touched by it.
void TExpressageManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    for (KzGridCommands *commands : std::as_const(m_gridCommands))
        commands->applyRights(kzHoldsSystemRight);
}

// Runs InitData again, so the date boxes go back to the chosen period and page 1's consignments
// are queried anew.
void TExpressageManagerForm::RefreshData()
{
    InitData();
}

// Texts and period boxes come first, then the data, then the rights. Beginupdate stays open when
// this returns; FormShow closes it, so the two methods have to run as a pair.
void TExpressageManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    Beginupdate();
    InitUI();
    kzRunCommand([this] { InitData(); });
    ApplyRight();
    SetSystemLogByOpen(QString::fromLatin1(LogName));
}

void TExpressageManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
    KzPageControl1->setCurrentIndex(0);
}

void TExpressageManagerForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(QString::fromLatin1(LogName)); });
    // Window is cleared only while it still points here: if another window has since registered
    // with the data module, its pointer must stay. Without the reset, pageFilter would call into a
    // destroyed window.
    if (m_dm && m_dm->Window == this)
        m_dm->Window = nullptr;
    TMDIForm::FormDestroy(Sender);
}

// ---------------------------------------------------------------- commands

KzConsignmentFilter TExpressageManagerForm::ConsignmentFilter(int page) const
{
    const bool first = page == 1;
    const TKzDateEdit *from = first ? cd_from : cd_from1;
    const TKzDateEdit *to = first ? cd_To : cd_To1;
    KzConsignmentFilter filter;
    filter.Keyword = (first ? ed_Search : ed_Search1)->text().trimmed();
    // The dates count only as a pair. With just one box filled both stay unset, and
    // loadConsignments then adds no date condition at all.
    if (!from->isNull() && !to->isNull()) {
        filter.From = from->date();
        filter.To = to->date();
    }
    return filter;
}

void TExpressageManagerForm::bn_searchClick()
{
    if (m_dm)
        m_dm->GetConsignment();
}

void TExpressageManagerForm::bn_search1Click()
{
    if (m_dm)
        m_dm->GetConsignment_1();
}

// KzComboBox3 belongs to page 1 and KzComboBox1 to page 2. Neither handler asks the data module
// for rows; InitData and the search buttons do that.
void TExpressageManagerForm::KzComboBox3Change()
{
    m_filter.periodChange();
}

void TExpressageManagerForm::KzComboBox1Change()
{
    m_filter1.periodChange();
}

// A double-click goes through the menu's action instead of calling the data module, so an edit
// item that is disabled or hidden cannot be started this way either. An unknown name gives null
// and does nothing.
void TExpressageManagerForm::doubleClick(const char *itemName)
{
    QAction *item = Command(QString::fromLatin1(itemName));
    if (item && item->isEnabled() && item->isVisible())
        item->trigger();
}

void TExpressageManagerForm::KzGrid1DblClick()
{
    doubleClick(KzOrdersCommand::Menu_EditExpressage);
}

void TExpressageManagerForm::KzGrid2DblClick()
{
    doubleClick(KzOrdersCommand::Menu_EditConsignment);
}

void TExpressageManagerForm::KzGrid3DblClick()
{
    doubleClick(KzOrdersCommand::Menu_EditConsignment1);
}
