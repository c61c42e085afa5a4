/*
 * Builds the analysis window and steers it: five top tabs whose pages are grids, some with a
 * chart, described by the table kzAnalysePages(). InitData creates the widgets page by page and
 * stores each page's grid, chart and controller in m_parts at the page's own table index; InitUI
 * then sets captions and fills lists, and ApplyRight hides what the user may not see. Navigation
 * tags, table positions and page indexes are the same numbers, so their orders must agree.
 * Commands look up the page in view first and act on its grid, dataset or chart. The constructor's
 * Beginupdate is closed by Endupdate in FormShow.
 */
#include "client/search/AnalyseForm.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

#include "client/core/DM_Client.h"
#include "client/core/DM_ClientStock.h"
#include "client/core/KzSearchPeriods.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzGridCommands.h"
#include "client/kit/KzModuleCommands.h"
#include "client/search/AnalyseDM.h"
#include "client/search/KzDBChart.h"
#include "client/search/KzDBChartController.h"
#include "client/search/KzSearchPanel.h"
#include "client/search/SearchCommandNames.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridLayout.h"
#include "client/widgets/KzGridModel.h"
#include "client/widgets/KzLayouting.h"
#include "client/widgets/KzLookAndFeel.h"
#include "client/widgets/KzNavBar.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

// Used for both the opening and the closing log entry, so the two calls name the same log.
const char *const kLogName = "InsertLog_Analyse";

// Builds a text key: key("TabCustomer") gives AnalyseForm_TabCustomer. The result is a key, still
// to be passed to kzUiText, not a caption.
QString key(const char *item)
{
    return QStringLiteral("AnalyseForm_") + QString::fromLatin1(item);
}

// Answers false while there is no client module, so without it the groups and tabs guarded by this
// test are hidden rather than shown.
bool systemRight(const char *rightClass)
{
    return DM_ClientForm && DM_ClientForm->HasRight(QString::fromLatin1(rightClass), rtSystem, roReadOnly);
}

// The navigation items of each bar: component name, page index (tag).
struct NavItem
{
    const char *name;
    // Index into kCustomerGroups, and also the group number in dxNavBar1, whose groups are added
    // in that table's order.
    int group;
};
// The position in this table is the item's tag and the index of its page in PageControl_Main. For
// example NavBar1Item_SaleAnalyse_Class stands at position 9 and opens page 9. Inserting or moving
// a line shifts the pages of the items behind it, and the page numbers used in createCustomerTab
// with them.
const NavItem kCustomerItems[] = {
    {"NavBar1Item_CustomerAnalyse_Class", 0},     {"NavBar1Item_CustomerAnalyse_Trend", 0},
    {"NavBar1Item_CustomerAnalyse_Keep", 0},      {"NavBar1Item_CustomerAnalyse_Contribute", 0},
    {"NavBar1Item_CustomerAnalyse_Chance", 0},    {"NavBar1Item_CustomerAnalyse_Project", 0},
    {"NavBar1Item_CustomerAnalyse_SaleAfter", 0}, {"NavBar1Item_SaleAnalyse_List", 1},
    {"NavBar1Item_SaleAnalyse_Gather", 1},        {"NavBar1Item_SaleAnalyse_Class", 1},
    {"NavBar1Item_SaleAnalyse_Trend", 1},         {"NavBar1Item_SaleAnalyse_Sort", 1},
    {"NavBar1Item_SaleAnalyse_List_1", 2},        {"NavBar1Item_SaleAnalyse_Gather_1", 2},
    {"NavBar1Item_SaleAnalyse_Class_1", 2},       {"NavBar1Item_SaleAnalyse_Trend_1", 2},
    {"NavBar1Item_SaleAnalyse_Sort_1", 2},
};
// group component name, caption key, right class
struct NavGroup
{
    const char *name, *captionKey, *right;
};
// The order fixes the group numbers used by kCustomerItems. The right named in each line decides
// both whether the group is visible and whether its pages may be run.
const NavGroup kCustomerGroups[] = {
    {"CustomerAnalyse_Group", "AnalyseForm_CustomerAnalyse", "rcCustomerAnalyse"},
    {"CustomerSalesForecast_Group", "AnalyseForm_SaleAnalyse", "rcCustomerSalesForecast"},
    {"CustomerSale_Group", "AnalyseForm_SaleAnalyse_1", "rcCustomerSale"},
};
// The row is the tab's number less one (channel, provide, stock) and the column is the item's tag,
// which is also the page index inside that tab.
const char *const kPartyItems[3][4] = {
    {"NavBar2Item_ChannelType", "NavBar2Item_ChannelTrend", "NavBar2Item_ChannelKeep", "NavBar2Item_ChannelSale"},
    {"NavBarItem_ProvideType", "NavBarItem_ProvideTrend", "NavBarItem_ProvideKeep", "NavBarItem_ProvideSale"},
    {"NavBarItem_StockDetail", "NavBarItem_StockGather", "NavBarItem_StockType", "NavBarItem_StockTrend"},
};
// Indexed by page number. The first eleven characters, Tab_Profit_, are cut off in
// captionStripLabels to form the caption key, so a new name must start the same way.
const char *const kProfitTabs[] = {"Tab_Profit_Cust", "Tab_Profit_Product", "Tab_Profit_User", "Tab_Profit_Order",
                                   "Tab_Profit_Detail"};

// The caption key of a navigation item: its name without the bar's prefix.
QString itemKey(const QString &name)
{
    // NavBar1Item_SaleAnalyse_List becomes AnalyseForm_SaleAnalyse_List. A name with none of the
    // three prefixes is kept whole behind AnalyseForm_.
    QString rest = name;
    for (const char *prefix : {"NavBar1Item_", "NavBar2Item_", "NavBarItem_"})
        if (rest.startsWith(QLatin1String(prefix)))
            rest = rest.mid(int(qstrlen(prefix)));
    return QStringLiteral("AnalyseForm_") + rest;
}

// Twelve pictures of 32 x 32 for the customer bar's items.
QIcon itemIcon(QWidget *w, int index)
{
    static const QStyle::StandardPixmap pictures[] = {
        QStyle::SP_FileDialogDetailedView,
        QStyle::SP_ArrowUp,
        QStyle::SP_DialogYesButton,
        QStyle::SP_DialogApplyButton,
        QStyle::SP_FileDialogInfoView,
        QStyle::SP_DirIcon,
        QStyle::SP_DriveHDIcon,
        QStyle::SP_FileIcon,
        QStyle::SP_FileDialogListView,
        QStyle::SP_FileDialogContentsView,
        QStyle::SP_MediaSeekForward,
        QStyle::SP_ToolBarVerticalExtensionButton,
    };
    // The remainder keeps the index inside the table. The customer bar counts 0 to 11 and then
    // restarts at 7 for its third group, ending at 11 again, so it stays within the twelve
    // pictures.
    return w->style()->standardIcon(pictures[index % 12]);
}

// Caption keys of the customer classifications, 40 in all: 10 fixed, 6 Select and 24 Demand. Entry
// i must describe the same property as entry i of customerItemColumns, because InitData pairs them
// by position.
QStringList customerItemKeys()
{
    QStringList keys{"CustomerForm_Country",     "CustomerForm_Province",   "CustomerForm_City",
                     "CustomerForm_Cust_Rate",   "CustomerForm_Cust_Habit", "CustomerForm_Cust_Type",
                     "CustomerForm_Cust_Source", "CustomerForm_Cust_Trade", "CustomerForm_Cust_Region",
                     "CustomerForm_Cust_Credit"};
    for (int i = 1; i <= 6; ++i)
        keys << QStringLiteral("CustomerForm_Cust_Select%1").arg(i);
    for (int i = 1; i <= 24; ++i)
        keys << QStringLiteral("CustomerForm_Cust_Demand%1").arg(i);
    return keys;
}
// The database columns for the captions above, in the same order and number. Adding an entry to
// one of the two lists alone would pair the later captions with the wrong columns, or read past
// the shorter list.
QStringList customerItemColumns()
{
    QStringList columns{"Cust_Country", "Cust_Province", "Cust_City",  "Cust_Rate",   "Cust_Habit",
                        "Cust_Type",    "Cust_Source",   "Cust_Trade", "Cust_Region", "Cust_Credit"};
    for (int i = 1; i <= 6; ++i)
        columns << QStringLiteral("Cust_Select%1").arg(i);
    for (int i = 1; i <= 24; ++i)
        columns << QStringLiteral("Cust_Demand%1").arg(i);
    return columns;
}

} // namespace

// The order of the last calls matters: InitData creates the widgets and commands, InitUI writes
// texts into them, and ApplyRight hides or disables them. Being called from a constructor, they
// run this class's versions even if a subclass overrides them.
TAnalyseForm::TAnalyseForm(QWidget *AOwner) : TSearchTemplateForm(AOwner)
{
    setObjectName(QStringLiteral("AnalyseForm"));
    resize(1200, 760);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(KzPageControl1);
    // Opened before the pages are built and closed in FormShow.
    Beginupdate();
    InitData();
    InitUI();
    ApplyRight();
}

TAnalyseForm::~TAnalyseForm() = default;

void TAnalyseForm::InitData()
{
    TSearchTemplateForm::InitData();
    // Must come before the create calls below, because createPage reads the data sources through
    // m_dm.
    DM_ClientForm->GetDataModule(QString::fromLatin1(TAnalyseDM_Form::RegistryName), m_dm);
    AnalyseSelectList = new TAnalyseSelectList(this);
    // The captions are taken once, here.
    const QStringList keys = customerItemKeys();
    const QStringList columns = customerItemColumns();
    // Pairs caption and column by position: i = 0 gives Cust_Country, i = 10 gives Cust_Select1
    // and i = 16 gives Cust_Demand1. AnalyseSelectList keeps the items alive; m_customerItems just
    // refers to them.
    for (int i = 0; i < keys.size(); ++i)
        m_customerItems << AnalyseSelectList->AddItem(kzUiText(keys.at(i)), columns.at(i));
    // Adds nine choices for one kind: three fixed ones and six Select fields. The words swap
    // places between key and column: for Chance the caption key ends in State_Chance, while the
    // column is Chance_State.
    const auto projectItems = [this](const char *kind, QList<TAnalyseSelectItem *> &into) {
        const QString k = QString::fromLatin1(kind);
        const QStringList fixed{"State", "Phase", "Source"};
        for (const QString &f : fixed)
            into << AnalyseSelectList->AddItem(kzUiText(QStringLiteral("CustomerForm_Grid_Project_%1_%2").arg(f, k)),
                                               QStringLiteral("%1_%2").arg(k, f));
        for (int i = 1; i <= 6; ++i)
            into << AnalyseSelectList->AddItem(
                kzUiText(QStringLiteral("ProjectManagerForm_Project_Select%1_%2").arg(i).arg(k)),
                QStringLiteral("%1_Select%2").arg(k).arg(i));
    };
    projectItems("Chance", m_chanceItems);
    projectItems("Project", m_projectItems);
    projectItems("SaleAfter", m_saleAfterItems);

    const QList<KzAnalysePage> &pages = kzAnalysePages();
    // One slot per table entry, sized before the first page is built. createPage holds a reference
    // into this list while it fills a slot, so the list must not be resized during building.
    m_parts.resize(pages.size());
    // Tabs are appended in call order. createMenus comes last because it attaches the popup menu
    // to the grids that exist by then.
    createCustomerTab();
    createStripTab(KzAnalyseTab::Channel);
    createStripTab(KzAnalyseTab::Provide);
    createStripTab(KzAnalyseTab::Stock);
    createProfitTab();
    createMenus();
}

// ---- building

QWidget *TAnalyseForm::createPage(const KzAnalysePage &page, QWidget *top)
{
    // Builds the widget of one page: the optional row of controls on top, the grid, and below it
    // the chart if the page has one. The page has no parent yet; the caller adds it to a page
    // control, which takes it over.
    auto *w = new QWidget;
    auto *box = new QVBoxLayout(w);
    box->setContentsMargins(2, 2, 2, 2);
    if (top)
        box->addWidget(top);
    // The slot is found from the address of page, so page must be an element of kzAnalysePages()
    // itself and not a copy of one.
    PageParts &parts = m_parts[indexOf(page)];
    auto *grid = new TKzGrid(w);
    // Drops the first five characters of the view name and puts Grid_ in their place. The chart
    // further down gets its object name the same way, with DBChart_.
    grid->setObjectName(page.viewName.mid(5).prepend(QStringLiteral("Grid_")));
    grid->setViewName(page.viewName);
    // A column without a name of its own is made by the shared helper; a named one is added here
    // with an empty caption, which setColumnCaptions fills in later.
    for (const KzAnalyseColumn &c : page.columns) {
        KzGridColumn *column = nullptr;
        if (c.name.isEmpty()) {
            column = &kzAddColumnFromRow(grid, c.row);
        } else {
            column = &grid->addColumn(c.row.field, QString(), KzGridEditor::Text, c.name);
            column->readOnly = true;
            // The column was changed through its pointer, so the grid has to be told; the same
            // call follows the filterDropDown change below.
            grid->columnChanged(column->name);
        }
        if (c.row.footer != KzSummaryKind::None)
            grid->setGroupSummary(column->name, c.row.footer);
        if (!c.filterDropDown) {
            column->filterDropDown = false;
            grid->columnChanged(column->name);
        }
    }
    grid->setFilterDropDowns(page.filterDropDowns());
    // Comes after the column loop on purpose: it replaces the group summary that the loop may have
    // set for SaleCount with a count of rows. If the page has no such column, nothing happens.
    if (page.groupCountUnderSaleCount)
        if (KzGridColumn *sc = grid->columnByField(QStringLiteral("SaleCount")))
            grid->setGroupSummary(sc->name, KzSummaryKind::Count);
    grid->setAllReadOnly(true);
    grid->setFooterVisible(true);
    grid->setNewItemRowVisible(false);
    // Cell selection is off on the customer pages and on elsewhere. The customer pages are where
    // ShowDetailClick may collect the IDs of several selected rows.
    grid->setCellSelect(page.tab != KzAnalyseTab::Customer);
    // page.source is a pointer to a member of the data module, so the table can name a data source
    // without having the module. The pointer it yields was set in the module's constructor.
    grid->setDataSource(m_dm->*page.source);
    parts.grid = grid;
    showDisplayTexts(page);
    // Customer pages 0 to 11 open the detail on a double click. The popup handler is called first
    // because it sets ShowDetail's visibility for the page now in view; otherwise the test would
    // use the state left by the last menu, perhaps on another page.
    if (page.tab == KzAnalyseTab::Customer && page.page <= 11)
        kzConnectCommand(grid, &TKzGrid::doubleClicked, this, [this] {
            dxBarPopupMenu1Popup();
            if (ShowDetail->isEnabled() && ShowDetail->isVisible())
                ShowDetailClick();
        });
    // A page without a chart ends here, so its chart and controller slots are not filled.
    if (!page.chart) {
        box->addWidget(grid, 1);
        return w;
    }
    auto *split = new QSplitter(Qt::Vertical, w);
    split->addWidget(grid);
    auto *chartRow = new QWidget(split);
    auto *row = new QHBoxLayout(chartRow);
    row->setContentsMargins(0, 0, 0, 0);
    parts.chart = new KzDBChart(chartRow);
    parts.chart->setObjectName(page.viewName.mid(5).prepend(QStringLiteral("DBChart_")));
    // the design settings of every analysis chart
    parts.chart->setElevation(315);
    parts.chart->setRotation(360);
    parts.controller = new TKzDBChartController(chartRow);
    parts.controller->setDBChart(parts.chart);
    row->addWidget(parts.chart, 1);
    row->addWidget(parts.controller, 0, Qt::AlignTop);
    split->addWidget(chartRow);
    // Equal factors let grid and chart share extra height evenly.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    // Qt emits customContextMenuRequested only under this policy.
    parts.chart->setContextMenuPolicy(Qt::CustomContextMenu);
    // The chart pointer is captured by value because parts is a local reference. dxBarPopupMenu2
    // does not exist yet, but it is read when the user clicks, after createMenus has made it. The
    // position arrives in chart coordinates and has to be mapped to the screen.
    connect(parts.chart, &QWidget::customContextMenuRequested, this,
            [this, chart = parts.chart](const QPoint &pos) { dxBarPopupMenu2->popup(chart->mapToGlobal(pos)); });
    box->addWidget(split, 1);
    return w;
}

namespace {

// A row of labelled controls.
QWidget *chooserRow(QWidget *&label, QWidget *control, const QString &labelName)
{
    // Returns the row and hands the label back through the reference. The label has no text here;
    // its object name is what captionStripLabels later searches for.
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto *l = new QLabel(row);
    l->setObjectName(labelName);
    label = l;
    h->addWidget(l);
    control->setParent(row);
    control->setMinimumWidth(160);
    h->addWidget(control);
    h->addStretch();
    return row;
}

// Makes a combo box without a parent; the row or strip it is placed in takes it over.
QComboBox *makeList(const QString &name, bool editable = false)
{
    auto *cb = new TKzComboBox;
    cb->setObjectName(name);
    cb->setEditable(editable);
    cb->setMinimumWidth(90);
    return cb;
}

TKzRadioGroup *makeRadio(const QString &name, int items)
{
    auto *group = new TKzRadioGroup;
    group->setObjectName(name);
    // Creates the wanted number of blank entries, so an index can be chosen before the texts are
    // known: 3 gives three empty captions, which captionRadioGroups replaces.
    group->setItems(QStringList(items, QString()));
    // Lays the choices side by side when the group uses a box layout; with another layout the
    // direction stays as it was.
    if (auto *row = qobject_cast<QBoxLayout *>(group->layout()))
        row->setDirection(QBoxLayout::LeftToRight);
    return group;
}

QWidget *radioRow(TKzRadioGroup *group)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    group->setParent(row);
    h->addWidget(group);
    h->addStretch();
    return row;
}

// A strip's panel: two rows of captioned boxes, the second ending 10 pixels
// on in its search button. The button comes without an owner so that the
// keyboard reaches it after the boxes. Returns the captions made.
QList<QLabel *> layStrip(QWidget *panel, KzLayouting::Row first, KzLayouting::Row second, QPushButton *button)
{
    using namespace KzLayouting;
    // Both rows are passed by value, so the items added here do not reach the caller's rows. The
    // trailing stretch keeps the boxes to the left.
    first.addItem(Stretch{});
    second.addItem(Space{10});
    second.addItem(button);
    second.addItem(Stretch{});
    return Column{first, second}.margins(4).attachTo(panel);
}

} // namespace

// Groups and items get empty captions; captionTabsAndBars writes them later by name. The group
// number in kCustomerItems relies on the groups having been added first, in table order.
void TAnalyseForm::createCustomerNavBar()
{
    dxNavBar1 = new KzNavBar(Tab_Customer);
    dxNavBar1->setObjectName(QStringLiteral("dxNavBar1"));
    for (const NavGroup &g : kCustomerGroups)
        dxNavBar1->addGroup(QString::fromLatin1(g.name), QString());
    // Runs apart from the tag, because tags 12 to 16 take pictures 7 to 11 a second time.
    int picture = 0;
    for (int tag = 0; tag < int(std::size(kCustomerItems)); ++tag) {
        const NavItem &item = kCustomerItems[tag];
        // the third group reuses the pictures of the second
        if (tag == 12)
            picture = 7;
        QToolButton *b =
            dxNavBar1->addItem(item.group, QString::fromLatin1(item.name), QString(), tag, itemIcon(this, picture++));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    dxNavBar1->expandGroup(0);
    // Clicks go through kzRunCommand, and the item's tag is passed on unchanged as the page index.
    connect(dxNavBar1, &KzNavBar::itemClicked, this,
            [this](int tag) { kzRunCommand([this, tag] { navItemClicked(KzAnalyseTab::Customer, tag); }); });
}

void TAnalyseForm::createCustomerTab()
{
    auto *layout = new QVBoxLayout(Tab_Customer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    KzButton1 = new QPushButton(Panel1);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    // The button is placed by hand on Panel1 instead of in a layout, which is why FormShow can
    // move it for a narrow screen.
    KzButton1->setGeometry(817, 6, 70, 25);
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });

    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);
    createCustomerNavBar();
    body->addWidget(dxNavBar1);
    PageControl_Main = new TKzPageControl(Tab_Customer);
    PageControl_Main->setObjectName(QStringLiteral("PageControl_Main"));
    // The navigation bar takes the place of the tabs, so these are hidden. The pages need no tab
    // text for the same reason.
    PageControl_Main->tabBar()->hide();
    body->addWidget(PageControl_Main, 1);

    QWidget *label = nullptr;
    // Makes the combo box, stores it in the member given by reference, and returns the row that
    // holds it.
    const auto chooser = [&](QComboBox *&box, const char *name, const char *labelName) {
        box = makeList(QString::fromLatin1(name));
        return chooserRow(label, box, QString::fromLatin1(labelName));
    };
    // Addresses of the three members, so the loop can set the right one by number. The names and
    // kinds below follow the same order.
    TKzPageControl **inner[] = {&PageControl_Analyse_Chance, &PageControl_Analyse_Project,
                                &PageControl_Analyse_SaleAfter};
    const char *innerNames[] = {"PageControl_Analyse_Chance", "PageControl_Analyse_Project",
                                "PageControl_Analyse_SaleAfter"};
    const char *innerKinds[] = {"Chance", "Project", "SaleAfter"};
    // Pages are added as they come, so the table must list the customer pages in page order for a
    // navigation tag to open the right one. For pages 4 to 6, inner page 0 must come before inner
    // page 1.
    for (const KzAnalysePage &p : kzAnalysePages()) {
        if (p.tab != KzAnalyseTab::Customer)
            continue;
        QWidget *top = nullptr;
        // Picks the control above the grid by page number. On pages 4 to 6 just the second inner
        // page gets a chooser; pages not listed get no control.
        switch (p.page) {
        case 0: top = chooser(Combobox_Analyse_Class, "Combobox_Analyse_Class", "Label_Analyse_Class"); break;
        case 3:
            top = chooser(ComboBox_Analyse_Contribute, "ComboBox_Analyse_Contribute", "Label_Analyse_Contribute");
            break;
        case 4:
            if (p.inner == 1)
                top = chooser(ComboBox_Chance_Type, "ComboBox_Chance_Type", "Label_Analyse_Chance_Type");
            break;
        case 5:
            if (p.inner == 1)
                top = chooser(ComboBox_Project_Type, "ComboBox_Project_Type", "Label_Analyse_Project_Type");
            break;
        case 6:
            if (p.inner == 1)
                top = chooser(ComboBox_SaleAfter_Type, "ComboBox_SaleAfter_Type", "Label_Analyse_SaleAfter_Type");
            break;
        case 9:
            top = chooser(ComboBox_SaleAnalyse_Class, "ComboBox_SaleAnalyse_Class", "Label_SaleAnalyse_Class");
            break;
        case 14:
            top = chooser(ComboBox_SaleAnalyse_Class_1, "ComboBox_SaleAnalyse_Class_1", "Label_SaleAnalyse_Class_1");
            break;
        case 10: top = radioRow(KzRadioGroup1 = makeRadio(QStringLiteral("KzRadioGroup1"), 3)); break;
        case 11: top = radioRow(KzRadioGroup2 = makeRadio(QStringLiteral("KzRadioGroup2"), 4)); break;
        case 15: top = radioRow(KzRadioGroup3 = makeRadio(QStringLiteral("KzRadioGroup3"), 3)); break;
        case 16: top = radioRow(KzRadioGroup4 = makeRadio(QStringLiteral("KzRadioGroup4"), 4)); break;
        default: break;
        }
        QWidget *w = createPage(p, top);
        // A negative inner number marks a page without inner tabs, which goes straight into
        // PageControl_Main.
        if (p.inner < 0) {
            w->setObjectName(QStringLiteral("Page_%1").arg(p.page));
            PageControl_Main->addTab(w, QString());
            continue;
        }
        // Pages 4, 5 and 6 become 0, 1 and 2 in the three arrays above.
        const int k = p.page - 4;
        if (p.inner == 0) {
            *inner[k] = new TKzPageControl;
            (*inner[k])->setObjectName(QString::fromLatin1(innerNames[k]));
            (*inner[k])->setObjectName(QString::fromLatin1(innerNames[k]));
            // Added once, with the first inner page, so the two inner pages together take up one
            // index of PageControl_Main.
            PageControl_Main->addTab(*inner[k], QString());
        }
        w->setObjectName(QStringLiteral("%1_TabSheet_%2")
                             .arg(QString::fromLatin1(innerKinds[k]),
                                  p.inner == 0 ? QStringLiteral("Detail") : QStringLiteral("Main")));
        (*inner[k])->addTab(w, QString());
    }
    // Selects the first choice before any caption exists; captionRadioGroups keeps whatever index
    // it finds.
    for (TKzRadioGroup *g : {KzRadioGroup1, KzRadioGroup2, KzRadioGroup3, KzRadioGroup4})
        g->setItemIndex(0);
}

// Creates the strip's boxes and its search button and lays them out in two rows. p goes into the
// object names, so for Channel the department list becomes cb_ChannelDepartment. Captions are
// found again by these names, so the patterns here and in captionStripLabels must match.
void TAnalyseForm::createStripPanel(KzAnalyseTab tab, Strip &s, const QString &p)
{
    using KzLayouting::Field;
    const auto caption = [&p](const char *pattern) { return QString::fromLatin1(pattern).arg(p); };
    s.department = makeList(caption("cb_%1Department"));
    s.user = makeList(caption("cb_%1User"));
    s.period = makeList(caption("cb_%1Date"));
    s.from = new TKzDateEdit;
    s.from->setObjectName(caption("de_%1DateFrom"));
    s.to = new TKzDateEdit;
    s.to->setObjectName(caption("de_%1DateTo"));
    s.from->setFixedWidth(110);
    s.to->setFixedWidth(110);
    s.country = makeList(caption("cb_%1Country"));
    s.province = makeList(caption("cb_%1Province"));
    s.city = makeList(caption("cb_%1City"));
    KzLayouting::Row second{Field(caption("Label_%1Country"), s.country),
                            Field(caption("Label_%1Province"), s.province), Field(caption("Label_%1City"), s.city)};
    // On the stock tab the storage list belongs to the strip itself. For the other two tabs
    // createStripTab makes it on the sale page instead.
    if (tab == KzAnalyseTab::Stock) {
        s.storage = makeList(QStringLiteral("Edit_StorageName"));
        second.addItem(Field(QStringLiteral("Label_StorageName"), s.storage));
    }
    // Indexed by the tab's number. Position 0 is the customer tab, which has no strip, so its
    // entry is a blank filler.
    static const char *const buttons[] = {"", "KzButton2", "KzButton3", "KzButton4"};
    s.button = kzNewNamed<QPushButton>(buttons[int(tab)]);
    s.labels = layStrip(s.panel,
                        {Field(caption("Label_%1Department"), s.department), Field(caption("Label_%1User"), s.user),
                         Field(caption("Label_%1Date"), s.period), Field(caption("Label_%1DateFrom"), s.from),
                         Field(caption("Label_%1DateTo"), s.to)},
                        second, s.button);
}

// Builds one of the channel, provide and stock tabs from the same code. Its number t (1 to 3)
// selects the names: t + 1 gives dxNavBar2 and KzPageControl2 for the channel tab, and t - 1 gives
// the row in kPartyItems.
void TAnalyseForm::createStripTab(KzAnalyseTab tab)
{
    const int t = int(tab);
    Strip &s = strip(tab);
    static const char *const prefixes[] = {"", "Channel", "Provide", "Stock"};
    const QString p = QString::fromLatin1(prefixes[t]);
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("Tab_") + p);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    s.panel = new QWidget(w);
    static const char *const panelNames[] = {"", "Panel31", "Panel41", "Panel51"};
    s.panel->setObjectName(QString::fromLatin1(panelNames[t]));
    createStripPanel(tab, s, p);
    layout->addWidget(s.panel);
    // Choosing a period fills the two date boxes. The tab is captured instead of the strip, and
    // periodChanged looks the strip up again.
    connect(s.period, &QComboBox::currentIndexChanged, this,
            [this, tab] { kzRunCommand([this, tab] { periodChanged(tab); }); });
    // Binds to the member that belongs to this tab, so the assignment below makes the strip's
    // button reachable under its own name as well.
    QPushButton *&button = tab == KzAnalyseTab::Channel ? KzButton2
        : tab == KzAnalyseTab::Provide                  ? KzButton3
                                                        : KzButton4;
    button = s.button;
    kzConnectCommand(s.button, &QPushButton::clicked, this, [this, tab] {
        switch (tab) {
        case KzAnalyseTab::Channel: KzButton2Click(); break;
        case KzAnalyseTab::Provide: KzButton3Click(); break;
        default: KzButton4Click(); break;
        }
    });

    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);
    KzNavBar *bar = new KzNavBar(w);
    bar->setObjectName(QStringLiteral("dxNavBar%1").arg(t + 1));
    bar->addGroup(QStringLiteral("%1_Group").arg(p), QString());
    // The tag runs from 0 to 3 and must equal the page's index in the page control filled below.
    for (int tag = 0; tag < 4; ++tag)
        bar->addItem(0, QString::fromLatin1(kPartyItems[t - 1][tag]), QString(), tag);
    bar->expandGroup(0);
    connect(bar, &KzNavBar::itemClicked, this,
            [this, tab](int tag) { kzRunCommand([this, tab, tag] { navItemClicked(tab, tag); }); });
    body->addWidget(bar);
    auto *pages = new TKzPageControl(w);
    pages->setObjectName(QStringLiteral("KzPageControl%1").arg(t + 1));
    pages->tabBar()->hide();
    body->addWidget(pages, 1);
    (tab == KzAnalyseTab::Channel ? dxNavBar2 : tab == KzAnalyseTab::Provide ? dxNavBar3 : dxNavBar4) = bar;
    (tab == KzAnalyseTab::Channel       ? KzPageControl2
         : tab == KzAnalyseTab::Provide ? KzPageControl3
                                        : KzPageControl4) = pages;

    // As on the customer tab, the order in the table decides the page index, so it has to follow
    // the order of the navigation items.
    for (const KzAnalysePage &page : kzAnalysePages()) {
        if (page.tab != tab)
            continue;
        QWidget *top = nullptr;
        QWidget *label = nullptr;
        const bool party = tab != KzAnalyseTab::Stock;
        // The classification page is number 0 for channel and provide but number 2 for stock,
        // whose first two pages are the detail and the gathered list.
        if ((party && page.page == 0) || (!party && page.page == 2)) {
            s.type = makeList(QStringLiteral("cb_%1Type").arg(p));
            top = chooserRow(label, s.type, QStringLiteral("Label_%1TypeItem").arg(p));
            // The label comes back as a plain QWidget, so it is cast before joining the strip's
            // captions.
            s.labels << qobject_cast<QLabel *>(label);
        } else if (!party && page.page == 3) {
            KzRadioGroup5 = makeRadio(QStringLiteral("KzRadioGroup5"), 3);
            top = radioRow(KzRadioGroup5);
        } else if (party && page.page == 3) {
            top = new QWidget;
            auto *h = new QHBoxLayout(top);
            h->setContentsMargins(0, 0, 0, 0);
            const bool channel = tab == KzAnalyseTab::Channel;
            // Both tabs keep their storage list in the same strip field, but under different
            // object names.
            s.storage = makeList(channel ? QStringLiteral("Edit_StorageName_1") : QStringLiteral("Edit_StorageName_2"));
            s.name = new TKzEdit(top);
            s.name->setObjectName(channel ? QStringLiteral("ed_ChannelName") : QStringLiteral("ed_ProvideName"));
            s.name->setMinimumWidth(160);
            // Pairs each control with its label name, so storage and name are built by the same
            // steps: the label first, then its control.
            for (auto [control, labelName] :
                 {std::pair<QWidget *, QString>{s.storage, QStringLiteral("Label_%1StorageName").arg(p)},
                  std::pair<QWidget *, QString>{s.name, QStringLiteral("Label_%1Name").arg(p)}}) {
                auto *l = new QLabel(top);
                l->setObjectName(labelName);
                s.labels << l;
                h->addWidget(l);
                control->setParent(top);
                h->addWidget(control);
            }
            h->addStretch();
        }
        QWidget *pw = createPage(page, top);
        pw->setObjectName(QStringLiteral("Page_%1_%2").arg(p).arg(page.page));
        pages->addTab(pw, QString());
    }
    // The order in which the tabs are added does not matter to later code that finds them through
    // indexOf; only the customer tab is addressed by the fixed index 0.
    KzPageControl1->addTab(w, QString());
    (tab == KzAnalyseTab::Channel ? Tab_Channel : tab == KzAnalyseTab::Provide ? Tab_Provide : Tab_Stock) = w;
}

// Builds the profit tab: a strip of conditions with its own search button above a page control
// whose tabs stay visible, since there is no navigation bar here.
void TAnalyseForm::createProfitTab()
{
    Tab_Profit = new QWidget;
    Tab_Profit->setObjectName(QStringLiteral("Tab_Profit"));
    auto *layout = new QVBoxLayout(Tab_Profit);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QWidget(Tab_Profit);
    panel->setObjectName(QStringLiteral("Panel37"));
    // Makes a text box without a parent; layStrip places it in the strip.
    const auto edit = [](const char *name) {
        auto *e = new TKzEdit;
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(110);
        return e;
    };
    ed_Profit_From = new TKzDateEdit;
    ed_Profit_From->setObjectName(QStringLiteral("ed_Profit_From"));
    ed_Profit_To = new TKzDateEdit;
    ed_Profit_To->setObjectName(QStringLiteral("ed_Profit_To"));
    ed_Profit_From->setFixedWidth(110);
    ed_Profit_To->setFixedWidth(110);
    ed_Storage = makeList(QStringLiteral("ed_Storage"));
    ed_User = makeList(QStringLiteral("ed_User"));
    ed_ProductNO = edit("ed_ProductNO");
    ed_ProductName = edit("ed_ProductName");
    ed_CustNO = edit("ed_CustNO");
    ed_CustName = edit("ed_CustName");
    bn_Search = kzNewNamed<QPushButton>("bn_Search");
    using KzLayouting::Field;
    layStrip(panel,
             {Field("Label_Profit_DateFrom", ed_Profit_From), Field("Label_Profit_DateTo", ed_Profit_To),
              Field("Label_Profit_Storage", ed_Storage), Field("Label_Profit_User", ed_User)},
             {Field("Label_Profit_ProductNO", ed_ProductNO), Field("Label_Profit_ProductName", ed_ProductName),
              Field("Label_Profit_CustNO", ed_CustNO), Field("Label_Profit_CustName", ed_CustName)},
             bn_Search);
    kzConnectCommand(bn_Search, &QPushButton::clicked, this, [this] { bn_SearchClick(); });
    layout->addWidget(panel);
    cxPageControl1 = new TKzPageControl(Tab_Profit);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    layout->addWidget(cxPageControl1, 1);
    for (const KzAnalysePage &page : kzAnalysePages()) {
        if (page.tab != KzAnalyseTab::Profit)
            continue;
        QWidget *pw = createPage(page, nullptr);
        // The page number indexes kProfitTabs, so profit pages must be numbered 0 to 4.
        pw->setObjectName(QString::fromLatin1(kProfitTabs[page.page]));
        cxPageControl1->addTab(pw, QString());
    }
    KzPageControl1->addTab(Tab_Profit, QString());
}

void TAnalyseForm::createMenus()
{
    // The commands are given a function instead of a grid, so they ask for the grid in view each
    // time rather than staying bound to one page.
    GridCommands = new KzGridCommands(this,
                                      {QStringLiteral("Print"), QStringLiteral("Export"), QStringLiteral("SetGrid"),
                                       QStringLiteral("FullExpand"), QStringLiteral("FullCollapse")},
                                      [this] { return gridInView(); });
    m_commands.create<TAnalyseForm>(this,
                                    {
                                        {.name = KzSearchCommand::ShowDetail,
                                         .operation = &TAnalyseForm::ShowDetailClick,
                                         .captionKey = "AnalyseForm_ShowDetail"},
                                        {.name = KzSearchCommand::ExportToBMP,
                                         .operation = &TAnalyseForm::ExportToBMPClick,
                                         .captionKey = "AnalyseForm_SaveToBMP"},
                                    });
    m_commands.adopt(GridCommands->actions());
    // The actions are fetched by the names they were created with, because the menus, the double
    // click and ApplyRight use them directly.
    ShowDetail = m_commands.find(QLatin1String(KzSearchCommand::ShowDetail));
    ExportToBMPAction = m_commands.find(QLatin1String(KzSearchCommand::ExportToBMP));
    dxBarPopupMenu1 = new QMenu(this);
    dxBarPopupMenu1->setObjectName(QStringLiteral("dxBarPopupMenu1"));
    dxBarPopupMenu1->addAction(ShowDetail);
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addActions(
        {GridCommands->action(KzGridCommands::Print), GridCommands->action(KzGridCommands::Export)});
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addAction(GridCommands->action(KzGridCommands::Columns));
    dxBarPopupMenu1->addSeparator();
    dxBarPopupMenu1->addActions(
        {GridCommands->action(KzGridCommands::Expand), GridCommands->action(KzGridCommands::Collapse)});
    dxBarPopupMenu2 = new QMenu(this);
    dxBarPopupMenu2->setObjectName(QStringLiteral("dxBarPopupMenu2"));
    dxBarPopupMenu2->addAction(ExportToBMPAction);
    // The grids share one menu. The callback lets ShowDetail be shown or hidden for the current
    // page when the menu opens.
    for (const PageParts &parts : m_parts)
        if (parts.grid)
            kzAttachGridMenu(parts.grid, dxBarPopupMenu1, [this] { dxBarPopupMenu1Popup(); });
}

QAction *TAnalyseForm::Command(const QString &name) const
{
    return m_commands.find(name);
}

// ---- texts, rights, showing

void TAnalyseForm::InitUI()
{
    // Writes texts and fills lists on widgets that InitData has made. Radio groups and most strip
    // lists keep their choice when refilled, while the class choosers, the periods, the type lists
    // and the pages go back to the first entry.
    TSearchTemplateForm::InitUI();
    captionTabsAndBars();
    captionStripLabels();
    // inner tabs of pages 4-6
    const QPair<TKzPageControl *, const char *> inner[] = {{PageControl_Analyse_Chance, "Chance"},
                                                           {PageControl_Analyse_Project, "Project"},
                                                           {PageControl_Analyse_SaleAfter, "SaleAfter"}};
    for (const auto &[pc, kind] : inner) {
        // Inner tab 0 is the detail list and inner tab 1 the classification, the order in which
        // createCustomerTab added them.
        pc->setTabText(0, kzUiText(QStringLiteral("AnalyseForm_%1_TabSheet_Detail").arg(QString::fromLatin1(kind))));
        pc->setTabText(1, kzUiText(QStringLiteral("AnalyseForm_%1_TabSheet_Main").arg(QString::fromLatin1(kind))));
    }
    captionRadioGroups();

    // columns of every page; the currency columns go without several currencies
    for (const KzAnalysePage &page : kzAnalysePages())
        setColumnCaptions(page);
    fillClassChoosers();
    SaleAnalyse_Gather_AverageDate = kzUiText(key("SaleAnalyse_Gather_AverageDate"));
    fillStripLists();
    PageControl_Main->setCurrentIndex(0);
    for (TKzPageControl *pc : {PageControl_Analyse_Chance, PageControl_Analyse_Project, PageControl_Analyse_SaleAfter})
        pc->setCurrentIndex(0);
}

// The tabs, the navigation bars' groups and items, the analyse buttons and
// the grid commands.
void TAnalyseForm::captionTabsAndBars()
{
    for (KzNavBar *bar : {dxNavBar1, dxNavBar2, dxNavBar3, dxNavBar4})
        bar->setFont(font());
    // Returns these page controls to their first page; the items' texts are set further down.
    for (TKzPageControl *pc : {PageControl_Main, KzPageControl2, KzPageControl3, KzPageControl4, cxPageControl1})
        pc->setCurrentIndex(0);
    KzPageControl1->setTabText(0, kzUiText(key("TabCustomer")));
    KzPageControl1->setTabText(KzPageControl1->indexOf(Tab_Channel), kzUiText(key("TabChannel")));
    KzPageControl1->setTabText(KzPageControl1->indexOf(Tab_Provide), kzUiText(key("TabProvide")));
    KzPageControl1->setTabText(KzPageControl1->indexOf(Tab_Stock), kzUiText(key("TabStock")));
    KzPageControl1->setTabText(KzPageControl1->indexOf(Tab_Profit), kzUiText(key("Tab_Profit")));
    m_commands.setCaptions();
    setWindowTitle(kzUiText(key("Caption")));
    for (QPushButton *b : {KzButton1, KzButton2, KzButton3, KzButton4})
        b->setText(kzUiText(key("BeginAnalyse")));
    for (int g = 0; g < 3; ++g)
        dxNavBar1->setGroupCaption(g, kzUiText(QString::fromLatin1(kCustomerGroups[g].captionKey)));
    // The item is used without a null test, so each name in the table must have been added to the
    // bar by createCustomerNavBar.
    for (const NavItem &item : kCustomerItems)
        dxNavBar1->item(QString::fromLatin1(item.name))->setText(kzUiText(itemKey(QString::fromLatin1(item.name))));
    KzNavBar *partyBars[] = {dxNavBar2, dxNavBar3, dxNavBar4};
    static const char *const partyGroupKeys[] = {"TabChannel", "TabProvide", "TabStock"};
    // Row b of kPartyItems belongs to bar b here, so the two arrays above must stay in the order
    // channel, provide, stock.
    for (int b = 0; b < 3; ++b) {
        partyBars[b]->setGroupCaption(0, kzUiText(key(partyGroupKeys[b])));
        for (const char *name : kPartyItems[b])
            partyBars[b]->item(QString::fromLatin1(name))->setText(kzUiText(itemKey(QString::fromLatin1(name))));
    }
    GridCommands->setCaptions(key("Print"), key("Export"));
    GridCommands->action(KzGridCommands::Columns)->setText(kzUiText(QStringLiteral("MainForm_ShowColumn")));
    GridCommands->action(KzGridCommands::Expand)->setText(kzUiText(QStringLiteral("MainForm_FullExpand")));
    GridCommands->action(KzGridCommands::Collapse)->setText(kzUiText(QStringLiteral("MainForm_FullCollapse")));
}

// The strips' labels, found by their component names.
void TAnalyseForm::captionStripLabels()
{
    // A name that finds no label is skipped silently. The loop below relies on this: it also asks
    // for Label_StockStorageName, though the stock strip's label is called Label_StorageName and
    // is captioned after the loop.
    const auto label = [this](const QString &name, const QString &k) {
        if (auto *l = findChild<QLabel *>(name))
            l->setText(kzUiText(k));
    };
    static const char *const prefixes[] = {"Channel", "Provide", "Stock"};
    for (const char *px : prefixes) {
        const QString p = QString::fromLatin1(px);
        label(QStringLiteral("Label_%1Department").arg(p), key("Department"));
        label(QStringLiteral("Label_%1User").arg(p), key("User"));
        // The stock strip's period refers to the order date, so its caption comes from another key
        // than the registration date of the other two.
        label(QStringLiteral("Label_%1Date").arg(p),
              p == QLatin1String("Stock") ? QStringLiteral("Stock_Order_Date") : key("RegDate"));
        label(QStringLiteral("Label_%1DateFrom").arg(p), key("DateFrom"));
        label(QStringLiteral("Label_%1DateTo").arg(p), key("DateTo"));
        label(QStringLiteral("Label_%1Country").arg(p), key("Country"));
        label(QStringLiteral("Label_%1Province").arg(p), key("Province"));
        label(QStringLiteral("Label_%1City").arg(p), key("City"));
        label(QStringLiteral("Label_%1TypeItem").arg(p), QStringLiteral("AnalyseForm_%1TypeItem").arg(p));
        label(QStringLiteral("Label_%1StorageName").arg(p), QStringLiteral("ProductManagerForm_Product_Storage_Name"));
    }
    label(QStringLiteral("Label_StorageName"), QStringLiteral("ProductManagerForm_Product_Storage_Name"));
    label(QStringLiteral("Label_ChannelName"), QStringLiteral("ChannelManagerForm_Channel_Name"));
    label(QStringLiteral("Label_ProvideName"), QStringLiteral("ProvideManagerForm_Provide_Name"));
    // customer choosers' labels
    label(QStringLiteral("Label_Analyse_Class"), key("Label_Analyse_Class"));
    label(QStringLiteral("Label_Analyse_Contribute"), key("Label_Analyse_Contribute"));
    label(QStringLiteral("Label_Analyse_Chance_Type"), key("Label_Analyse_Chance_Type"));
    label(QStringLiteral("Label_Analyse_Project_Type"), key("Label_Analyse_Project_Type"));
    label(QStringLiteral("Label_Analyse_SaleAfter_Type"), key("Label_Analyse_SaleAfter_Type"));
    label(QStringLiteral("Label_SaleAnalyse_Class"), key("Label_SaleAnalyse_Class"));
    label(QStringLiteral("Label_SaleAnalyse_Class_1"), key("Label_SaleAnalyse_Class_1"));
    // profit strip
    label(QStringLiteral("Label_Profit_DateFrom"), key("Profit_DateFrom"));
    label(QStringLiteral("Label_Profit_DateTo"), key("Profit_DateTo"));
    label(QStringLiteral("Label_Profit_Storage"), QStringLiteral("ProductManagerForm_Product_Storage_Name"));
    label(QStringLiteral("Label_Profit_User"), key("Profit_User"));
    label(QStringLiteral("Label_Profit_ProductNO"), QStringLiteral("ProductManagerForm_Product_SerialNO"));
    label(QStringLiteral("Label_Profit_ProductName"), QStringLiteral("ProductManagerForm_Product_Name"));
    label(QStringLiteral("Label_Profit_CustNO"), QStringLiteral("CustomerForm_Cust_SerialNO"));
    label(QStringLiteral("Label_Profit_CustName"), QStringLiteral("CustomerForm_Cust_Name"));
    bn_Search->setText(kzUiText(key("Profit_Search")));
    // Skips the eleven characters of Tab_Profit_: Tab_Profit_Cust leads to the key
    // AnalyseForm_Profit_Tab_Cust.
    for (int i = 0; i < 5; ++i)
        cxPageControl1->setTabText(
            i, kzUiText(QStringLiteral("AnalyseForm_Profit_Tab_") + QString::fromLatin1(kProfitTabs[i] + 11)));
}

// The trend and sort choices, keeping the choice made.
void TAnalyseForm::captionRadioGroups()
{
    const auto radio = [](TKzRadioGroup *g, const QString &captionKey, const QStringList &itemKeys) {
        // Read before setItems and put back after it, so that replacing the texts does not depend
        // on what setItems does to the selection.
        const int chosen = g->ItemIndex();
        g->setTitle(kzUiText(captionKey));
        QStringList texts;
        for (const QString &k : itemKeys)
            texts << kzUiText(k);
        g->setItems(texts);
        g->setItemIndex(chosen);
    };
    const QStringList trend{"Month", "Quarter", "Year"};
    const QStringList sort{"Customer", "Product", "Department", "Individual"};
    // Joins prefix, name and suffix: for the second family, Month becomes
    // AnalyseForm_SaleAnalyse_Trend_Month_1. The order of the names is the order of the radio
    // indexes.
    const auto keys = [](const QString &prefix, const QStringList &names, const QString &suffix) {
        QStringList out;
        for (const QString &n : names)
            out << prefix + n + suffix;
        return out;
    };
    radio(KzRadioGroup1, key("SaleAnalyse_Trend_Caption"), keys(key("SaleAnalyse_Trend_"), trend, QString()));
    radio(KzRadioGroup2, key("SaleAnalyse_Sort_Caption"), keys(key("SaleAnalyse_Sort_"), sort, QString()));
    radio(KzRadioGroup3, key("SaleAnalyse_Trend_Caption_1"),
          keys(key("SaleAnalyse_Trend_"), trend, QStringLiteral("_1")));
    radio(KzRadioGroup4, key("SaleAnalyse_Sort_Caption_1"), keys(key("SaleAnalyse_Sort_"), sort, QStringLiteral("_1")));
    radio(KzRadioGroup5, key("StockTrendItem"), keys(key("StockTrendItem_"), trend, QString()));
}

// Captions the columns of one page from its table entries. The currency column is handled apart,
// since it may also have to disappear.
void TAnalyseForm::setColumnCaptions(const KzAnalysePage &page)
{
    TKzGrid *g = grid(page);
    const bool several = kzUseMoneyType();
    const PageParts &parts = m_parts[indexOf(page)];
    for (const KzAnalyseColumn &c : page.columns) {
        if (c.row.field == QLatin1String(kzMoneyTypeField)) {
            // The last argument hides the column when the system does not work with several
            // currencies.
            kzSetColumnCaptions(g, {c.row}, !several);
            continue;
        }
        // A column made without a name is found under Column_ plus its field, so a field Cust_Name
        // is looked up as Column_Cust_Name.
        const QString name = c.name.isEmpty() ? QStringLiteral("Column_") + c.row.field : c.name;
        // A column the grid does not have, or one without a caption key, is left as it is.
        if (!g->column(name) || c.row.captionKey.isEmpty())
            continue;
        // A caption stored for this page takes precedence over the one from the table, so
        // captioning again does not undo it.
        const QString set = parts.captions.value(name);
        g->setColumnCaption(name, set.isEmpty() ? kzUiText(c.row.captionKey) : set);
    }
}

// Gives each chooser its choices, with the TAnalyseSelectItem behind a caption stored as the
// entry's data. Four of the choosers share the customer items.
void TAnalyseForm::fillClassChoosers()
{
    const auto fill = [](QComboBox *box, const QList<TAnalyseSelectItem *> &items) {
        // Without the blocker, clearing and refilling would send index changes as if the user had
        // chosen something.
        const QSignalBlocker block(box);
        box->clear();
        for (TAnalyseSelectItem *item : items)
            box->addItem(item->SelectName, QVariant::fromValue(static_cast<QObject *>(item)));
        box->setCurrentIndex(0);
    };
    fill(Combobox_Analyse_Class, m_customerItems);
    fill(ComboBox_Analyse_Contribute, m_customerItems);
    fill(ComboBox_Chance_Type, m_chanceItems);
    fill(ComboBox_Project_Type, m_projectItems);
    fill(ComboBox_SaleAfter_Type, m_saleAfterItems);
    fill(ComboBox_SaleAnalyse_Class, m_customerItems);
    fill(ComboBox_SaleAnalyse_Class_1, m_customerItems);
}

// Counterpart of the data stored by fillClassChoosers: the pointer is read back as QObject and
// cast. With nothing selected the data is empty and the result is nullptr.
TAnalyseSelectItem *TAnalyseForm::chosenItem(QComboBox *chooser) const
{
    return qobject_cast<TAnalyseSelectItem *>(chooser->currentData().value<QObject *>());
}

void TAnalyseForm::fillStripLists()
{
    if (!DM_ClientForm)
        return;
    // Each list is emptied and filled, keeping what the user chose where the
    // new list still offers it.
    const auto fill = [](QComboBox *box, QStringList items, bool blankFirst) {
        // A strip may lack a box, so a null pointer is accepted and skipped.
        if (!box)
            return;
        const QSignalBlocker block(box);
        // Taken before clear(), which would lose it. If the old text is still offered it is chosen
        // again; if not, findText gives -1 and the first entry is chosen, which is the blank one
        // where blankFirst is set.
        const QString was = box->currentText();
        box->clear();
        if (blankFirst)
            items.prepend(QString());
        box->addItems(items);
        const int again = box->findText(was);
        box->setCurrentIndex(again >= 0 ? again : 0);
    };
    // Reads one lookup list. The client module has a single LookupDataSet for this, so the values
    // are copied out before the next call loads another field. If FieldValue is missing, the list
    // comes back empty.
    const auto lookup = [](const char *fieldName) {
        DM_ClientForm->GetLookupdata(QString::fromLatin1(fieldName));
        QStringList out;
        const KzDataSet &ds = DM_ClientForm->LookupDataSet;
        const int f = ds.fieldIndex(QStringLiteral("FieldValue"));
        for (int r = 0; f >= 0 && r < ds.RecordCount(); ++r)
            out << ds.valueAt(r, f).toString();
        return out;
    };
    const QStringList departments = lookup("Department");
    const QStringList countries = lookup("Cust_Country");
    const QStringList provinces = lookup("Cust_Province");
    const QStringList cities = lookup("Cust_City");
    const QStringList users = DM_ClientForm->UserNames();
    QStringList storages;
    DM_ClientForm->StockServices().FillMuti_Storage(storages);
    QStringList periods;
    // With the blank entry put in front below, the index in the box equals the period's number,
    // which periodChanged passes on directly.
    for (int i = 1; i <= 10; ++i)
        periods << kzUiText(QStringLiteral("KzSearchPanel_Period%1").arg(i));
    // Sixteen choices per list: the user name, nine fixed properties and six Select fields. Both
    // lists are built in step, so the same index means the same kind of property.
    QStringList channelTypes{"ChannelManagerForm_User_Name"}, provideTypes{"ProvideManagerForm_User_Name"};
    for (const char *f : {"Country", "Province", "City", "Rate", "Habit", "Type", "Source", "Trade", "Credit"}) {
        channelTypes << QStringLiteral("ChannelManagerForm_Channel_%1").arg(QString::fromLatin1(f));
        provideTypes << QStringLiteral("ProvideManagerForm_Provide_%1").arg(QString::fromLatin1(f));
    }
    for (int i = 1; i <= 6; ++i) {
        channelTypes << QStringLiteral("ChannelManagerForm_Channel_Select%1").arg(i);
        provideTypes << QStringLiteral("ProvideManagerForm_Provide_Select%1").arg(i);
    }
    const auto texts = [](const QStringList &keys) {
        QStringList out;
        for (const QString &k : keys)
            out << kzUiText(k);
        return out;
    };
    for (Strip &s : strips) {
        fill(s.department, departments, true);
        fill(s.user, users, true);
        fill(s.country, countries, true);
        fill(s.province, provinces, true);
        fill(s.city, cities, true);
        // No blank entry here, so a storage is preselected whenever there is one; ed_Storage on
        // the profit tab does start with a blank.
        fill(s.storage, storages, false);
        {
            // The period goes back to blank while signals are blocked, so periodChanged does not
            // run and the two date boxes keep their dates.
            const QSignalBlocker block(s.period);
            s.period->clear();
            s.period->addItem(QString());
            s.period->addItems(periods);
            s.period->setCurrentIndex(0);
        }
        // Lives until the end of this pass of the loop, so it covers the clearing, the filling and
        // the selection of the first type.
        const QSignalBlocker block(s.type);
        s.type->clear();
        // the stock list shows the supplier's captions
        s.type->addItems(texts(&s == &strips[0] ? channelTypes : provideTypes));
        s.type->setCurrentIndex(0);
    }
    fill(ed_Storage, storages, true);
    fill(ed_User, users, true);
}

// Hides groups and tabs the user has no right to and makes sure that the customer tab does not
// stand on a page of a hidden group. It needs the widgets, the grid commands and ShowDetail, so it
// can run only after InitData.
void TAnalyseForm::ApplyRight()
{
    TSearchTemplateForm::ApplyRight();
    int firstGroup = -1;
    for (int g = 0; g < 3; ++g) {
        const bool held = systemRight(kCustomerGroups[g].right);
        dxNavBar1->setGroupVisible(g, held);
        // Remembers the first group the user holds; -1 means none, and then the whole customer tab
        // is hidden below.
        if (held && firstGroup < 0)
            firstGroup = g;
    }
    KzPageControl1->setTabVisible(KzPageControl1->indexOf(Tab_Channel), systemRight("rcChannelAnalyse"));
    KzPageControl1->setTabVisible(KzPageControl1->indexOf(Tab_Provide), systemRight("rcProvideAnalyse"));
    KzPageControl1->setTabVisible(KzPageControl1->indexOf(Tab_Stock), systemRight("rcStockAnalyse"));
    KzPageControl1->setTabVisible(KzPageControl1->indexOf(Tab_Profit), systemRight("rcProfitAnalyse"));
    GridCommands->applyRights([](const QString &rightClass) { return systemRight(rightClass.toLatin1().constData()); });
    // Opening a customer from here needs the edit right on customers, apart from the right to see
    // the analysis. This sets enabled, while the popup handler sets visible; the double click
    // tests both.
    ShowDetail->setEnabled(DM_ClientForm && DM_ClientForm->HasRight(QStringLiteral("rcCustomers"), rtEdit, roReadOnly));
    if (firstGroup >= 0)
        dxNavBar1->expandGroup(firstGroup);
    KzPageControl1->setTabVisible(0, firstGroup >= 0);
    // The customer tab opens on the first page the user may see, never on
    // one of a group the rights hide (the classification is page 0).
    if (firstGroup >= 0 && !MayRunCustomerPage(PageControl_Main->currentIndex()))
        for (int item = 0; item < int(std::size(kCustomerItems)); ++item)
            if (kCustomerItems[item].group == firstGroup) {
                // With just the third group held, the search passes items 0 to 11 and stops at 12,
                // the first item of group 2. A page the user may see is left in place.
                PageControl_Main->setCurrentIndex(item);
                break;
            }
}

// Goes from page to group to right: page 9 is in group 1 and needs rcCustomerSalesForecast. An
// index outside the table, such as the -1 of an empty page control, is refused before it is used.
bool TAnalyseForm::MayRunCustomerPage(int index) const
{
    if (index < 0 || index >= int(std::size(kCustomerItems)))
        return false;
    return systemRight(kCustomerGroups[kCustomerItems[index].group].right);
}

void TAnalyseForm::InitDefaultCondition()
{
    TSearchTemplateForm::InitDefaultCondition();
    SetDefaultCondition(panel(3), QStringLiteral("Sale_Order_Date"), OtAmount);
}

// The style is applied here for the first time, to bars that the constructor has already created.
// The log entry goes through kzRunCommand, as does its counterpart in FormDestroy.
void TAnalyseForm::FormCreate(QObject *Sender)
{
    TSearchTemplateForm::FormCreate(Sender);
    SetUIStyle(kzLookAndFeelOf(this));
    kzRunCommand([this] { SetSystemLogByOpen(QString::fromLatin1(kLogName)); });
}

void TAnalyseForm::FormShow(QObject *Sender)
{
    TSearchTemplateForm::FormShow(Sender);
    // The button stands at a fixed x of 817, so on a narrow screen it is moved to 550; its height
    // on the panel is kept.
    if (narrowScreen())
        KzButton1->move(550, KzButton1->y());
    // Opens the first visible tab in this order. If none of the four is visible, the current tab
    // stays.
    for (QWidget *tab : {Tab_Customer, Tab_Channel, Tab_Provide, Tab_Stock}) {
        const int at = KzPageControl1->indexOf(tab);
        if (KzPageControl1->isTabVisible(at)) {
            KzPageControl1->setCurrentIndex(at);
            break;
        }
    }
    // Closes the Beginupdate of the constructor; the two must stay paired.
    Endupdate();
}

void TAnalyseForm::FormDestroy(QObject *Sender)
{
    // The closing entry is written before the base class does its own clean-up.
    kzRunCommand([this] { SetSystemLogByClose(QString::fromLatin1(kLogName)); });
    TSearchTemplateForm::FormDestroy(Sender);
}

// The navigation bars follow the look chosen for the window, so they are restyled after the base
// class has done its part.
void TAnalyseForm::SetUIStyle(int AKind)
{
    TSearchTemplateForm::SetUIStyle(AKind);
    ApplyNavBarStyle(AKind);
}

// Two widths for four looks: 100 for flat and standard, 142 for ultra-flat and Office 11. For
// another kind the method returns before touching a bar, so the old look and width remain.
void TAnalyseForm::ApplyNavBarStyle(int kind)
{
    int width = 0;
    switch (kind) {
    case lfFlat:
    case lfStandard: width = 100; break;
    case lfUltraFlat:
    case lfOffice11: width = 142; break;
    default: return;
    }
    for (KzNavBar *bar : {dxNavBar1, dxNavBar2, dxNavBar3, dxNavBar4}) {
        if (!bar)
            continue;
        bar->setLookAndFeel(kind);
        bar->setFixedWidth(width);
    }
}

// A list of TKzGrid pointers does not convert to a list of interface pointers, so each one is
// converted on its own.
static QList<IKzGridLayoutView *> analyseLayoutViews(const QList<TKzGrid *> &grids)
{
    QList<IKzGridLayoutView *> views;
    for (TKzGrid *g : grids)
        views << g;
    return views;
}

// Hands over the grids of all pages in table order, including pages the user has not opened.
// RestoreUI builds its list the same way.
void TAnalyseForm::StoreUI()
{
    TSearchTemplateForm::StoreUI();
    QList<TKzGrid *> grids;
    for (const PageParts &p : m_parts)
        grids << p.grid;
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI(analyseLayoutViews(grids));
}

void TAnalyseForm::RestoreUI()
{
    TSearchTemplateForm::RestoreUI();
    QList<TKzGrid *> grids;
    for (const PageParts &p : m_parts)
        grids << p.grid;
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI(analyseLayoutViews(grids));
}

void TAnalyseForm::FindData()
{
    // Customer pages 0 to 11 have the filter dialog; on the later ones, or when no page is found,
    // the command does nothing.
    const KzAnalysePage *page = customerPage();
    if (page && page->page <= 11)
        grid(*page)->ShowFilterDialog();
}

void TAnalyseForm::RefreshData()
{
    // Goes through the button itself, so it does what a click does, and nothing while the button
    // is disabled.
    KzButton1->click();
}

// ---- pages

int TAnalyseForm::indexOf(const KzAnalysePage &page) const
{
    // Subtracts the address of the table's first element, which is valid just for references into
    // kzAnalysePages(). For a copy of a page the result would be meaningless.
    return int(&page - kzAnalysePages().constData());
}

// An inner number of -1 stands for a page without inner tabs, so asking for page 5 with -1 finds
// nothing if that page exists only as inner pages 0 and 1. Callers must expect nullptr.
const KzAnalysePage *TAnalyseForm::find(KzAnalyseTab tab, int page, int inner) const
{
    for (const KzAnalysePage &p : kzAnalysePages())
        if (p.tab == tab && p.page == page && p.inner == inner)
            return &p;
    return nullptr;
}

TKzPageControl *TAnalyseForm::pageControl(KzAnalyseTab tab) const
{
    switch (tab) {
    case KzAnalyseTab::Customer: return PageControl_Main;
    case KzAnalyseTab::Channel: return KzPageControl2;
    case KzAnalyseTab::Provide: return KzPageControl3;
    case KzAnalyseTab::Stock: return KzPageControl4;
    default: return cxPageControl1;
    }
}

// Only pages 4 to 6 have inner tabs; nullptr tells customerPage to search with inner number -1.
TKzPageControl *TAnalyseForm::innerControl(int page) const
{
    switch (page) {
    case 4: return PageControl_Analyse_Chance;
    case 5: return PageControl_Analyse_Project;
    case 6: return PageControl_Analyse_SaleAfter;
    default: return nullptr;
    }
}

// Combines both levels: page 5 with its second inner tab open looks for customer page 5, inner 1.
const KzAnalysePage *TAnalyseForm::customerPage() const
{
    const int index = PageControl_Main->currentIndex();
    TKzPageControl *inner = innerControl(index);
    return find(KzAnalyseTab::Customer, index, inner ? inner->currentIndex() : -1);
}

const KzAnalysePage *TAnalyseForm::pageInView() const
{
    const QWidget *tab = KzPageControl1->currentWidget();
    if (tab == Tab_Customer)
        return customerPage();
    // A current widget that is none of the first four tabs counts as the profit tab.
    const KzAnalyseTab t = tab == Tab_Channel ? KzAnalyseTab::Channel
        : tab == Tab_Provide                  ? KzAnalyseTab::Provide
        : tab == Tab_Stock                    ? KzAnalyseTab::Stock
                                              : KzAnalyseTab::Profit;
    return find(t, pageControl(t)->currentIndex());
}

// value() gives an empty slot for an index outside m_parts instead of failing. chart and
// controller read their pointers the same way.
TKzGrid *TAnalyseForm::grid(const KzAnalysePage &page) const
{
    return m_parts.value(indexOf(page)).grid;
}

KzDBChart *TAnalyseForm::chart(const KzAnalysePage &page) const
{
    return m_parts.value(indexOf(page)).chart;
}

TKzDBChartController *TAnalyseForm::controller(const KzAnalysePage &page) const
{
    return m_parts.value(indexOf(page)).controller;
}

TKzGrid *TAnalyseForm::gridInView() const
{
    const KzAnalysePage *page = pageInView();
    return page ? grid(*page) : nullptr;
}

// The result is null both when no page is found and when the page has no chart, so callers need a
// single test.
KzDBChart *TAnalyseForm::chartInView() const
{
    const KzAnalysePage *page = pageInView();
    return page ? chart(*page) : nullptr;
}

// Shows the page for a clicked item. The tag indexes the name tables directly, so it must be one
// that the bar was built with.
void TAnalyseForm::navItemClicked(KzAnalyseTab tab, int tag)
{
    KzNavBar *bar = tab == KzAnalyseTab::Customer ? dxNavBar1
        : tab == KzAnalyseTab::Channel            ? dxNavBar2
        : tab == KzAnalyseTab::Provide            ? dxNavBar3
                                                  : dxNavBar4;
    const QString name = tab == KzAnalyseTab::Customer ? QString::fromLatin1(kCustomerItems[tag].name)
                                                       : QString::fromLatin1(kPartyItems[int(tab) - 1][tag]);
    QToolButton *item = bar->item(name);
    // A missing item leaves the caption empty; the page is still switched.
    const QString caption = item ? item->text() : QString();
    // the item's group is the open one (a scripted click may come from a closed one)
    for (int g = 0; g < bar->groupCount(); ++g)
        if (bar->itemNames(g).contains(name) && !bar->groupExpanded(g))
            bar->expandGroup(g);
    // The title is the window's caption, a hyphen and the item's text, rebuilt from the caption
    // key so that repeated clicks do not lengthen it.
    setWindowTitle(kzUiText(key("Caption")) + QLatin1Char('-') + caption);
    pageControl(tab)->setCurrentIndex(tag);
}

// Turns the chosen period into the two dates. Index 0 is the blank entry and the others are the
// period numbers, counted from the date that the client module gives. With the blank, no client
// module or no range for the index, both dates are cleared instead of keeping those of the
// previous period.
void TAnalyseForm::periodChanged(KzAnalyseTab tab)
{
    Strip &s = strip(tab);
    const int index = s.period->currentIndex();
    KzDayRange range;
    if (index <= 0 || !DM_ClientForm || !kzSearchPeriodRange(index, DM_ClientForm->GetDate(), &range)) {
        s.from->clearDate();
        s.to->clearDate();
        return;
    }
    s.from->setDate(range.first);
    s.to->setDate(range.last);
}

// ---- commands

void TAnalyseForm::dxBarPopupMenu1Popup()
{
    const KzAnalysePage *page = pageInView();
    // ShowDetail appears just on pages whose table entry names a kind of detail.
    bool visible = page && page->detail != KzAnalyseDetail::None;
    ShowDetail->setVisible(visible);
}

// Opens the record behind the row in view; the page's table entry says which kind. One kind uses
// the selected rows, the others read a name from the dataset's current row.
void TAnalyseForm::ShowDetailClick()
{
    const KzAnalysePage *page = pageInView();
    if (!page)
        return;
    // Like the data source, the dataset is a member pointer in the table, applied to the data
    // module here.
    KzDataSet &ds = m_dm->*page->dataSet;
    switch (page->detail) {
    case KzAnalyseDetail::CustomerIds: {
        QStringList quoted;
        // Empty IDs are skipped and the rest are quoted and joined with commas into one list. If
        // nothing is left, no window is opened, so an empty list is not passed on.
        for (const QVariant &id : grid(*page)->selectedValues(QStringLiteral("Cust_ID")))
            if (!id.toString().isEmpty())
                quoted << kzQuotedLiteral(id.toString());
        if (!quoted.isEmpty())
            KzCustomersFace::get().ShowCustomerByCust_ID(quoted.join(QLatin1Char(',')));
        break;
    }
    case KzAnalyseDetail::CustomerName:
        // An empty dataset has no current row to take the name from; the two cases below test for
        // the same reason.
        if (kzHasRows(ds))
            KzCustomersFace::get().ShowCustomerByCustName(kzFieldText(ds, QStringLiteral("Cust_Name")));
        break;
    case KzAnalyseDetail::Channel:
        if (kzHasRows(ds))
            KzPartnersFace::get().ShowChannelByChannel_Name(kzFieldText(ds, QStringLiteral("Channel_Name")));
        break;
    case KzAnalyseDetail::Provide:
        if (kzHasRows(ds))
            KzPartnersFace::get().ShowProvideByProvide_Name(kzFieldText(ds, QStringLiteral("Provide_Name")));
        break;
    default: break;
    }
}

// Returns false when there is no chart, when the chart is hidden, or when saving fails; the caller
// cannot tell these apart. fileName comes without the extension: sales is written as sales.bmp.
bool TAnalyseForm::ExportToBMP(const QString &fileName)
{
    KzDBChart *c = chartInView();
    // the pages 4-6 show their chart only on the classification tab
    return c && c->isVisibleTo(this) && c->SaveAsBitmap(fileName + QStringLiteral(".bmp"));
}

void TAnalyseForm::ExportToBMPClick()
{
    if (!chartInView())
        return;
    // no filter and no default extension: ".bmp" is appended to any name
    const QString name = QFileDialog::getSaveFileName(this);
    // An empty name means the user cancelled the dialog, which is not an error.
    if (name.isEmpty())
        return;
    // The failure is thrown, with the full file name in its text, so that it reaches the user
    // through the command's error handling instead of passing unnoticed.
    if (!ExportToBMP(name))
        throw KzError(
            kzFormatS(kzUiText(QStringLiteral("AnalyseForm_SaveToBMPFailed")), {name + QStringLiteral(".bmp")}));
}
