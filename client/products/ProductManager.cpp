/*
 * Builds the product window and connects it to the shared data module, which owns the datasets and
 * does the work on them. The constructor makes four tab pages, then the commands, the context
 * menus that show them, and last lends the data module the tree, a grid and some callbacks.
 * FormCreate then sets the captions, fills the tree and applies the rights. Buttons and menus call
 * the data module directly or through Command(), which finds an action by name. The module pointer
 * is tested before use because it can be null and is reset in FormDestroy.
 */
#include "client/products/ProductManager.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzFieldGroupRights.h"
#include "client/kit/KzGridCommands.h"
#include "client/products/ProductCommandNames.h"
#include "client/products/ProductManagerColumns.h"
#include "client/products/ProductManagerDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzWindowTabStrip.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

// Sizes in pixels. The tree width and the stock panel height are starting sizes that the splitters
// let the user change, while the serial panel and the keyword edits are fixed at theirs.
constexpr int kTreeWidth = 200;
constexpr int kStockPanelHeight = 180;
constexpr int kSerialPanelWidth = 260;
constexpr int kKeywordWidth = 160;

// The menus in order; a name after "|" has a separator before it.
const QStringList kTypeMenu = {QLatin1String(KzProductCommand::NewType), QLatin1String(KzProductCommand::EditType),
                               QLatin1String(KzProductCommand::DeleteType)};
// The names without a constant must match those given in buildCommands() letter for letter, since
// makeMenu() leaves out a name it cannot find.
const QStringList kProductMenu = {
    QLatin1String(KzProductCommand::NewProduct),
    QLatin1String(KzProductCommand::EditProduct),
    QLatin1String(KzProductCommand::DeleteProduct),
    QStringLiteral("|Stock"),
    QStringLiteral("Shipment"),
    QStringLiteral("|PrintProduct"),
    QStringLiteral("ExportProduct"),
    QStringLiteral("|SetProductGrid"),
    QStringLiteral("|FullExpandProduct"),
    QStringLiteral("FullCollapseProduct"),
};
const QStringList kJournalMenu = {
    QStringLiteral("PrintStorage"),
    QStringLiteral("ExportStorage"),
    QStringLiteral("|SetStorageGrid"),
    QStringLiteral("|FullExpandStorageGrid"),
    QStringLiteral("FullCollapseStorageGrid"),
};
const QStringList kStorageMenu = {QLatin1String(KzProductCommand::AddMulti_Storage),
                                  QLatin1String(KzProductCommand::EditMulti_Storage),
                                  QLatin1String(KzProductCommand::DeleteMulti_Storage)};
const QStringList kRightMenu = {QLatin1String(KzProductCommand::StorageRight)};
// These names belong to the grid commands of the fourth page; a name added here needs a command of
// the same name to appear in the menu.
const QStringList kStorageInfoMenu = {
    QStringLiteral("PrintStorageInfo"),        QStringLiteral("ExportStorageInfo"),
    QStringLiteral("|SetStorageInfoGrid"),     QStringLiteral("|FullExpandStorageInfo"),
    QStringLiteral("FullCollapseStorageInfo"),
};

// The data module's commands the menus show, with their captions.
const QStringList kDataModuleCommands = {
    QLatin1String(KzProductCommand::NewType),
    QLatin1String(KzProductCommand::EditType),
    QLatin1String(KzProductCommand::DeleteType),
    QLatin1String(KzProductCommand::NewProduct),
    QLatin1String(KzProductCommand::EditProduct),
    QLatin1String(KzProductCommand::DeleteProduct),
    QLatin1String(KzProductCommand::AddMulti_Storage),
    QLatin1String(KzProductCommand::EditMulti_Storage),
    QLatin1String(KzProductCommand::DeleteMulti_Storage),
    QLatin1String(KzProductCommand::StorageRight),
};

// Columns only the holders of "rcGoodsCost" see.
const KzFieldGroupRow<TProductManagerForm> kCostGroups[] = {
    {&TProductManagerForm::KzGrid1,
     {QStringLiteral("rcGoodsCost"), {QStringLiteral("Product_Cost")}, {}, KzFieldGroupRule::HideOnly}},
    {&TProductManagerForm::KzGrid2,
     {QStringLiteral("rcGoodsCost"), {QStringLiteral("Product_Cost")}, {}, KzFieldGroupRule::HideOnly}},
    {&TProductManagerForm::KzGrid6,
     {QStringLiteral("rcGoodsCost"), {QStringLiteral("CostTotal")}, {}, KzFieldGroupRule::HideOnly}},
    {&TProductManagerForm::KzGrid7,
     {QStringLiteral("rcGoodsCost"),
      {QStringLiteral("Product_Cost"), QStringLiteral("CostTotal")},
      {},
      KzFieldGroupRule::HideOnly}},
};

// The caption key of a data-module command in the window's menus.
QString commandCaptionKey(const QString &name)
{
    // The key is the command's name behind the window's prefix: "NewType" gives
    // "ProductManagerForm_NewType". A command added to kDataModuleCommands therefore needs a text
    // under that key.
    return QStringLiteral("ProductManagerForm_") + name;
}

// Makes a read-only grid from column rows; changes go through the dialogs and commands instead. A
// null source leaves the grid unbound, which lets the pages be built without a data module.
// Captions are not final here: InitUI() sets them from the same column rows.
TKzGrid *makeGrid(QWidget *parent, const char *name, const QList<KzColumnRow> &columns, KzDataSource *source)
{
    auto *grid = new TKzGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    for (const KzColumnRow &row : columns)
        kzAddColumnFromRow(grid, row);
    // Footers come in a second pass, when the columns they refer to exist. A summary addresses its
    // column by the name "Column_" plus the field, so one on CostTotal goes to "Column_CostTotal".
    // The footer stays off when no row asks for a summary.
    for (const KzColumnRow &row : columns)
        if (row.footer != KzSummaryKind::None) {
            grid->setFooterVisible(true);
            grid->setFooterSummary(QStringLiteral("Column_") + row.field, row.footer);
        }
    grid->setAllReadOnly(true);
    if (source)
        grid->setDataSource(source);
    return grid;
}

// The button has no text yet; InitUI() supplies it, so a new button needs a line there as well.
QPushButton *makeButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QLineEdit *makeEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(kKeywordWidth);
    return edit;
}

// The layout has no parent until the caller adds it to a page's layout, which then owns it.
QHBoxLayout *stripLayout()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    return row;
}

} // namespace

// ---------------------------------------------------------------- creation

TProductManagerForm::TProductManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("ProductManagerForm"));
    setWindowTitle(kzUiText("ProductManagerForm_Caption"));
    // The data module is a shared instance, not a child of this window. It must be fetched before
    // the pages are built, because the grids take their data sources from it.
    m_dm = TProductManagerDMForm::Instance();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    // The order of these calls is also the order of the tabs, and index 0, selected below, is the
    // product page.
    buildProductPage();
    buildJournalPage();
    buildStoragePage();
    buildStorageInfoPage();
    PageControl1->setCurrentIndex(0);

    // The order matters: makeMenu() looks actions up by name, so the commands must exist first,
    // and the data module is lent the tree and grid that the pages have created.
    buildCommands();
    buildMenus();
    bindDataModule();

    // A window without a tab strip simply gets no tab. The index is asked for after adding, so the
    // new window's own tab is selected.
    if (Tab) {
        Tab->addWindowTab(this, windowTitle());
        Tab->selectTab(Tab->indexOfWindow(this));
    }
}

TProductManagerForm::~TProductManagerForm() = default;

// Lays out the type tree on the left and, on the right, a search strip above a vertical splitter
// with the product grid and the stock panel. The stock panel holds the stock rows and, in a
// narrower panel beside them, the serial numbers.
void TProductManagerForm::buildProductPage()
{
    TabSheet_Product = new QWidget(PageControl1);
    TabSheet_Product->setObjectName(QStringLiteral("TabSheet_Product"));
    PageControl1->addTab(TabSheet_Product, QString());
    auto *page = new QHBoxLayout(TabSheet_Product);
    page->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, TabSheet_Product);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setChildrenCollapsible(false);
    page->addWidget(splitter);

    KzTreeView1 = new TKzTreeView(splitter);
    KzTreeView1->setObjectName(QStringLiteral("KzTreeView1"));
    KzTreeView1->setHeaderHidden(true);
    KzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    splitter->addWidget(KzTreeView1);

    auto *right = new QWidget(splitter);
    right->setObjectName(QStringLiteral("Panel1"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    auto *strip = stripLayout();
    KzEdit2 = makeEdit(right, "KzEdit2");
    KzButton4 = makeButton(right, "KzButton4");
    KzButton5 = makeButton(right, "KzButton5");
    strip->addWidget(KzEdit2);
    strip->addWidget(KzButton4);
    strip->addStretch(1);
    strip->addWidget(KzButton5);
    rightLayout->addLayout(strip);

    Splitter2 = new QSplitter(Qt::Vertical, right);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    rightLayout->addWidget(Splitter2, 1);
    KzGrid1 = makeGrid(Splitter2, "KzGrid1", kzProductGridColumns(), m_dm ? m_dm->Product_Source : nullptr);
    Splitter2->addWidget(KzGrid1);

    Panel2 = new QWidget(Splitter2);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *stock = new QHBoxLayout(Panel2);
    stock->setContentsMargins(0, 0, 0, 0);
    stock->setSpacing(2);
    KzGrid6 = makeGrid(Panel2, "KzGrid6", kzStockRowColumns(), m_dm ? m_dm->Product_NumSource : nullptr);
    stock->addWidget(KzGrid6, 1);
    Panel3 = new QWidget(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedWidth(kSerialPanelWidth);
    auto *serials = new QVBoxLayout(Panel3);
    serials->setContentsMargins(0, 0, 0, 0);
    KzGrid3 = makeGrid(Panel3, "KzGrid3", kzSerialColumns(), m_dm ? m_dm->Product_Serial_Source : nullptr);
    serials->addWidget(KzGrid3);
    stock->addWidget(Panel3);
    Splitter2->addWidget(Panel2);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    // The qMax keeps the upper part from getting too small or negative while the window has little
    // height: at 300 pixels, 300 - 180 = 120 is raised to 180. The splitter then scales the two
    // sizes to the room it has.
    Splitter2->setSizes({qMax(height() - kStockPanelHeight, kStockPanelHeight), kStockPanelHeight});
    // Until a product that keeps stock is current.
    Panel2->setVisible(false);
    Panel3->setVisible(false);

    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // The same guard as for the stock panel, for the width: the right side asks for no less than
    // the tree's 200 pixels.
    splitter->setSizes({kTreeWidth, qMax(width() - kTreeWidth, kTreeWidth)});

    // Selecting a type filters the products. This is a plain connect, so the call is wrapped in
    // kzRunCommand() by hand, where the buttons use kzConnectCommand(). The node can be null, as
    // when the tree is cleared, and is passed on as it is.
    connect(KzTreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (m_dm)
            kzRunCommand([this, node] { m_dm->FilterProduct(node); });
    });
    kzConnectCommand(KzButton4, &QPushButton::clicked, this, [this] { SearchProductClick(); });
    // Return presses the button instead of calling the search itself, so both ways run the same
    // handler under the same command wrapper.
    connect(KzEdit2, &QLineEdit::returnPressed, KzButton4, &QPushButton::click);
    kzConnectCommand(KzButton5, &QPushButton::clicked, this, [this] {
        if (m_dm)
            m_dm->CheckProductState();
    });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { ProductGridDoubleClick(); });
}

// The movement journal: a strip with a date range and two buttons above the grid. One button loads
// the range, the other the whole journal.
void TProductManagerForm::buildJournalPage()
{
    TabSheet_Storage = new QWidget(PageControl1);
    TabSheet_Storage->setObjectName(QStringLiteral("TabSheet_Storage"));
    PageControl1->addTab(TabSheet_Storage, QString());
    auto *page = new QVBoxLayout(TabSheet_Storage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *strip = stripLayout();
    // The two labels are not kept as members. InitUI() finds them again by these object names, so
    // the names must change in both places together.
    auto *from = new QLabel(TabSheet_Storage);
    from->setObjectName(QStringLiteral("Label1"));
    auto *to = new QLabel(TabSheet_Storage);
    to->setObjectName(QStringLiteral("Label2"));
    KzDateEdit1 = new TKzDateEdit(TabSheet_Storage);
    KzDateEdit1->setObjectName(QStringLiteral("KzDateEdit1"));
    KzDateEdit2 = new TKzDateEdit(TabSheet_Storage);
    KzDateEdit2->setObjectName(QStringLiteral("KzDateEdit2"));
    KzButton1 = makeButton(TabSheet_Storage, "KzButton1");
    KzButton2 = makeButton(TabSheet_Storage, "KzButton2");
    strip->addWidget(from);
    strip->addWidget(KzDateEdit1);
    strip->addWidget(to);
    strip->addWidget(KzDateEdit2);
    strip->addWidget(KzButton1);
    strip->addWidget(KzButton2);
    strip->addStretch(1);
    page->addLayout(strip);
    KzGrid2 = makeGrid(TabSheet_Storage, "KzGrid2", kzJournalColumns(), m_dm ? m_dm->ChangeStorage_Source : nullptr);
    page->addWidget(KzGrid2, 1);

    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { SearchJournalClick(); });
    kzConnectCommand(KzButton2, &QPushButton::clicked, this, [this] { ShowWholeJournalClick(); });
}

// The warehouses on the left and the users of a warehouse on the right, sharing the width equally.
// The page is built for everybody; InitUI() hides its tab from accounts outside the system group.
void TProductManagerForm::buildStoragePage()
{
    TabSheet_Multi_Storage = new QWidget(PageControl1);
    TabSheet_Multi_Storage->setObjectName(QStringLiteral("TabSheet_Multi_Storage"));
    PageControl1->addTab(TabSheet_Multi_Storage, QString());
    auto *page = new QHBoxLayout(TabSheet_Multi_Storage);
    page->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, TabSheet_Multi_Storage);
    splitter->setObjectName(QStringLiteral("Splitter3"));
    splitter->setChildrenCollapsible(false);
    page->addWidget(splitter);
    KzGrid4 = makeGrid(splitter, "KzGrid4", kzStorageColumns(), m_dm ? m_dm->Multi_StorageSource : nullptr);
    KzGrid5 = makeGrid(splitter, "KzGrid5", kzStorageUserColumns(), m_dm ? m_dm->Storage_RightSource : nullptr);
    splitter->addWidget(KzGrid4);
    splitter->addWidget(KzGrid5);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
}

// The stock information page: a keyword search above a grid over all the room left. Unlike on the
// product page, only the button starts the search here.
void TProductManagerForm::buildStorageInfoPage()
{
    TabSheet_StorageInfo = new QWidget(PageControl1);
    TabSheet_StorageInfo->setObjectName(QStringLiteral("TabSheet_StorageInfo"));
    PageControl1->addTab(TabSheet_StorageInfo, QString());
    auto *page = new QVBoxLayout(TabSheet_StorageInfo);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto *strip = stripLayout();
    KzEdit3 = makeEdit(TabSheet_StorageInfo, "KzEdit3");
    KzButton6 = makeButton(TabSheet_StorageInfo, "KzButton6");
    strip->addWidget(KzEdit3);
    strip->addWidget(KzButton6);
    strip->addStretch(1);
    page->addLayout(strip);
    KzGrid7 =
        makeGrid(TabSheet_StorageInfo, "KzGrid7", kzStorageInfoColumns(), m_dm ? m_dm->ProductStorageSource : nullptr);
    page->addWidget(KzGrid7, 1);
    kzConnectCommand(KzButton6, &QPushButton::clicked, this, [this] { SearchStorageInfoClick(); });
}

void TProductManagerForm::buildCommands()
{
    // The product menu's stock entries run the data module's movements.
    m_ownCommands.create<TProductManagerForm>(this,
                                              {
                                                  {.name = "Stock",
                                                   .run =
                                                       [this] {
                                                           if (m_dm)
                                                               m_dm->ChangeStorage_Stock();
                                                       }},
                                                  {.name = "Shipment",
                                                   .run =
                                                       [this] {
                                                           if (m_dm)
                                                               m_dm->ChangeStorage_Shipment();
                                                       }},
                                              });
    // The five names stand in a fixed order: print, export, grid settings, expand, collapse. The
    // grid is handed over as a function, so it is looked up when a command needs it and not when
    // the commands are made.
    m_productGridCommands = new KzGridCommands(this,
                                               {QStringLiteral("PrintProduct"), QStringLiteral("ExportProduct"),
                                                QStringLiteral("SetProductGrid"), QStringLiteral("FullExpandProduct"),
                                                QStringLiteral("FullCollapseProduct")},
                                               [this] { return KzGrid1.data(); });
    m_journalGridCommands = new KzGridCommands(
        this,
        {QStringLiteral("PrintStorage"), QStringLiteral("ExportStorage"), QStringLiteral("SetStorageGrid"),
         QStringLiteral("FullExpandStorageGrid"), QStringLiteral("FullCollapseStorageGrid")},
        [this] { return KzGrid2.data(); });
    m_storageInfoGridCommands = new KzGridCommands(
        this,
        {QStringLiteral("PrintStorageInfo"), QStringLiteral("ExportStorageInfo"), QStringLiteral("SetStorageInfoGrid"),
         QStringLiteral("FullExpandStorageInfo"), QStringLiteral("FullCollapseStorageInfo")},
        [this] { return KzGrid7.data(); });
    // Adopting the grid actions puts them among the window's own commands, where Command() and so
    // makeMenu() find them by name.
    for (KzGridCommands *commands : {m_productGridCommands, m_journalGridCommands, m_storageInfoGridCommands})
        m_ownCommands.adopt(commands->actions());
}

// Builds a menu from names: "|Stock" adds a separator and then the action "Stock". The actions are
// shared and not copied, so enabling or renaming one shows in each menu that holds it. A name
// without an action is left out, though its separator stays.
QMenu *TProductManagerForm::makeMenu(const QString &name, const QStringList &items)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(name);
    for (QString item : items) {
        if (item.startsWith(QLatin1Char('|'))) {
            menu->addSeparator();
            item.remove(0, 1);
        }
        if (QAction *action = Command(item))
            menu->addAction(action);
    }
    return menu;
}

// Opens a context menu at the place clicked. The optional prepare step runs first, so that the
// entries are enabled for the current row before the menu is seen.
void TProductManagerForm::popupOn(QWidget *view, QMenu *menu, const QPoint &pos, void (TProductManagerForm::*prepare)())
{
    // ApplyRight() takes menus away by changing this policy, so it is asked again at the moment of
    // the click.
    if (view->contextMenuPolicy() != Qt::CustomContextMenu)
        return;
    // If the preparation fails, no menu opens; otherwise it would show the enabled states of an
    // earlier row.
    if (prepare && !kzRunCommand([this, prepare] { (this->*prepare)(); }))
        return;
    // Qt reports the position for a scroll area in the coordinates of its viewport, not of the
    // widget itself. Mapping from the widget would shift the menu by the header and frame.
    const QWidget *surface =
        qobject_cast<QAbstractScrollArea *>(view) ? static_cast<QAbstractScrollArea *>(view)->viewport() : view;
    menu->popup(surface->mapToGlobal(pos));
}

void TProductManagerForm::buildMenus()
{
    MenuType = makeMenu(QStringLiteral("MenuType"), kTypeMenu);
    MenuProduct = makeMenu(QStringLiteral("MenuProduct"), kProductMenu);
    MenuStorage = makeMenu(QStringLiteral("MenuStorage"), kJournalMenu);
    Menu_Multi_Storage = makeMenu(QStringLiteral("Menu_Multi_Storage"), kStorageMenu);
    Menu_Right = makeMenu(QStringLiteral("Menu_Right"), kRightMenu);
    Menu_StorageInfo = makeMenu(QStringLiteral("Menu_StorageInfo"), kStorageInfoMenu);

    // The policy must be CustomContextMenu for Qt to emit the signal at all. The lambda passed to
    // connect copies its captures, since it outlives this function.
    const auto attach = [this](QWidget *view, QMenu *menu, void (TProductManagerForm::*prepare)()) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view, menu, prepare](const QPoint &pos) { popupOn(view, menu, pos, prepare); });
    };
    attach(KzTreeView1, MenuType, nullptr);
    // The menus hang on the grid's inner view, not on the grid. ApplyRight() must therefore set
    // the policy on the view as well, and it uses the grid's own policy for something else.
    attach(KzGrid1->view(), MenuProduct, &TProductManagerForm::PrepareProductMenu);
    attach(KzGrid2->view(), MenuStorage, nullptr);
    attach(KzGrid4->view(), Menu_Multi_Storage, &TProductManagerForm::PrepareStorageMenu);
    attach(KzGrid5->view(), Menu_Right, nullptr);
    attach(KzGrid7->view(), Menu_StorageInfo, nullptr);
}

// Lends the data module the tree, the product grid and callbacks, so that it can drive the window
// without knowing its class. FormDestroy takes the callbacks back.
void TProductManagerForm::bindDataModule()
{
    if (!m_dm)
        return;
    m_dm->TypeTree = KzTreeView1;
    m_dm->ProductGrid = KzGrid1;
    // The callbacks capture guarded pointers instead of the window. QPointer turns null when its
    // widget is deleted, so a late call finds null and does nothing.
    QPointer<QSplitter> splitter = Splitter2;
    QPointer<QWidget> stockPanel = Panel2;
    QPointer<QWidget> serialPanel = Panel3;
    m_dm->ShowStockPanel = [splitter, stockPanel](bool on) {
        // isVisibleTo() asks whether the panel would show if the splitter did. isVisible() would
        // be false whenever another tab is in front or the window is not shown yet, and the
        // comparison with the wanted state would go wrong.
        if (!splitter || !stockPanel || stockPanel->isVisibleTo(splitter) == on)
            return;
        stockPanel->setVisible(on);
        // A panel hidden while the splitter was laid out comes back without
        // height; it gets its own again.
        const QList<int> sizes = splitter->sizes();
        // Half the standard height, 90 pixels, is the limit: a panel the user has dragged to 120
        // keeps its size, while one that comes back with 0 is resized.
        if (on && sizes.value(1) < kStockPanelHeight / 2) {
            // The height is taken from the grid above and the sum is kept: sizes of 500 and 0
            // become 320 and 180. When the total is under 360, both parts ask for 180 and the
            // splitter shares out what there is.
            const int total = sizes.value(0) + sizes.value(1);
            splitter->setSizes({qMax(total - kStockPanelHeight, kStockPanelHeight), kStockPanelHeight});
        }
    };
    m_dm->ShowSerialPanel = [serialPanel](bool on) {
        if (serialPanel)
            serialPanel->setVisible(on);
    };
    m_dm->SetNodeImage = &TProductManagerForm::SetNodeImage;
}

// The window's own commands come before those of the data module, so a name present in both gives
// the window's action. The result is null for an unknown name or when there is no data module;
// callers test for that unless the window itself creates the command.
QAction *TProductManagerForm::Command(const QString &name) const
{
    if (QAction *action = m_ownCommands.find(name))
        return action;
    return m_dm ? m_dm->Action(name) : nullptr;
}

TProductManagerDMForm *TProductManagerForm::DM() const
{
    return m_dm;
}

// ---------------------------------------------------------------- life

void TProductManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    // The matching Endupdate() is in FormShow, so the update block covers the filling of the
    // window up to its first showing. A return added between the two must not skip the closing
    // call.
    Beginupdate();
    InitUI();
    CreateTree();
    ApplyRight();
    SetSystemLogByOpen(QString::fromLatin1(LogName));
}

// Closes the update block opened in FormCreate, after the base class has done its part of the
// showing.
void TProductManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
}

void TProductManagerForm::FormDestroy(QObject *Sender)
{
    // The entry is written before anything else can fail.
    kzRunCommand([this] { SetSystemLogByClose(QString::fromLatin1(LogName)); });
    TMDIForm::FormDestroy(Sender);
    if (m_dm) {
        // What the window lent the data module goes with it.
        m_dm->ShowStockPanel = nullptr;
        m_dm->ShowSerialPanel = nullptr;
        m_dm->SetNodeImage = nullptr;
    }
    // The shared module may go on after this window. With the pointer null, handlers that still
    // run skip their calls to it.
    m_dm = nullptr;
}

// Has the data module load its data again; the grids follow through the data sources they are
// bound to.
void TProductManagerForm::RefreshData()
{
    TMDIForm::RefreshData();
    if (m_dm)
        m_dm->InitData();
}

// Sets the texts of the window and the visibility that depends on the account. The builders leave
// captions to this method, so calling it again renews them without rebuilding widgets.
void TProductManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText("ProductManagerForm_Caption"));
    // Pages are found by their widget and not by a fixed number, so reordering the tabs cannot mix
    // up the captions.
    PageControl1->setTabText(PageControl1->indexOf(TabSheet_Product), kzUiText("ProductManagerForm_TabProduct"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet_Storage), kzUiText("ProductManagerForm_TabStorage"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet_Multi_Storage),
                             kzUiText("ProductManagerForm_TabMulti_Storage"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet_StorageInfo),
                             kzUiText("ProductManagerForm_TabStorageInfo"));
    KzButton4->setText(kzUiText("ProductManagerForm_Search"));
    KzButton5->setText(kzUiText("ProductManagerForm_CheckProductState"));
    KzButton6->setText(kzUiText("ProductManagerForm_Search"));
    KzButton1->setText(kzUiText("ProductManagerForm_SearchJournal"));
    KzButton2->setText(kzUiText("ProductManagerForm_ShowAll"));
    if (auto *from = TabSheet_Storage->findChild<QLabel *>(QStringLiteral("Label1")))
        from->setText(kzUiText("ProductManagerForm_DateFrom"));
    if (auto *to = TabSheet_Storage->findChild<QLabel *>(QStringLiteral("Label2")))
        to->setText(kzUiText("ProductManagerForm_DateTo"));

    // Each grid must be paired with the same column list that makeGrid() received for it, because
    // the captions are matched to those columns.
    kzSetColumnCaptions(KzGrid1, kzProductGridColumns());
    kzSetColumnCaptions(KzGrid6, kzStockRowColumns());
    kzSetColumnCaptions(KzGrid3, kzSerialColumns());
    kzSetColumnCaptions(KzGrid2, kzJournalColumns());
    kzSetColumnCaptions(KzGrid4, kzStorageColumns());
    kzSetColumnCaptions(KzGrid5, kzStorageUserColumns());
    kzSetColumnCaptions(KzGrid7, kzStorageInfoColumns());

    // Without a data module Command() returns null for these names and the captions are skipped.
    for (const QString &name : kDataModuleCommands)
        if (QAction *action = Command(name))
            action->setText(kzUiText(commandCaptionKey(name)));
    // Stock and Shipment need no null test: buildCommands() creates them in the window itself,
    // whether or not there is a data module.
    Command(QStringLiteral("Stock"))->setText(kzUiText("ProductManagerForm_Stock"));
    Command(QStringLiteral("Shipment"))->setText(kzUiText("ProductManagerForm_Shipment"));
    m_productGridCommands->setCaptions(QStringLiteral("MainForm_Print"), QStringLiteral("MainForm_Export"));
    m_journalGridCommands->setCaptions(QStringLiteral("MainForm_Print"), QStringLiteral("MainForm_Export"));
    m_storageInfoGridCommands->setCaptions(QStringLiteral("MainForm_Print"), QStringLiteral("MainForm_Export"));

    // The warehouses are the system group's business; the stock-limit check
    // is for those who watch the limits.
    const bool system = DM_ClientForm && DM_ClientForm->IsSystemAccount();
    // Hiding a tab keeps its page and its index, so the grids on it stay valid for code that goes
    // on using them.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet_Multi_Storage), system);
    KzButton5->setVisible(systemRight(QStringLiteral("rcStorageWarning")));
}

// ---------------------------------------------------------------- rights

bool TProductManagerForm::systemRight(const QString &rightClass) const
{
    return DM_ClientForm && DM_ClientForm->HasRight(rightClass, rtSystem, roReadOnly);
}

void TProductManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    if (!DM_ClientForm)
        return;
    // One answer serves all rows of kCostGroups. The groups are HideOnly and name the cost columns
    // of four grids; a new grid with a cost column needs a row in that table.
    const bool cost = systemRight(QStringLiteral("rcGoodsCost"));
    for (const auto &row : kCostGroups)
        kzApplyFieldGroupRights(this->*row.grid, row.group, roReadOnly, cost);

    // Without "rcGoods" nothing of the types and products changes here: their
    // menus go, and a double click opens a product for viewing only.
    m_goodsRight = systemRight(QStringLiteral("rcGoods"));
    // NoContextMenu stops Qt from emitting the menu signal and also makes popupOn() return early.
    // The tree and the product grid's view get the policy; the other menus keep theirs.
    const Qt::ContextMenuPolicy policy = m_goodsRight ? Qt::CustomContextMenu : Qt::NoContextMenu;
    KzTreeView1->setContextMenuPolicy(policy);
    KzGrid1->view()->setContextMenuPolicy(policy);
    // The data module asks the grid itself whether products open read-only.
    KzGrid1->setContextMenuPolicy(m_goodsRight ? Qt::DefaultContextMenu : Qt::NoContextMenu);

    // Every grid of the window prints and exports only with the rights,
    // the stock search as well.
    const auto granted = [this](const QString &rightClass) { return systemRight(rightClass); };
    // The three command sets ask for the right classes they need through this function, so the
    // names of the print and export rights are not repeated here.
    m_productGridCommands->applyRights(granted);
    m_journalGridCommands->applyRights(granted);
    m_storageInfoGridCommands->applyRights(granted);
}

// ---------------------------------------------------------------- events

void TProductManagerForm::SearchProductClick()
{
    if (m_dm)
        m_dm->SearchProduct(KzEdit2->text());
}

void TProductManagerForm::SearchStorageInfoClick()
{
    // Uses the keyword of the stock information page, not the one on the product page; the two
    // searches are independent.
    if (m_dm)
        m_dm->SearchProductByStorageInfo(KzEdit3->text());
}

void TProductManagerForm::SearchJournalClick()
{
    // Both ends of the range are required. With either date empty the user gets a message and the
    // journal on screen stays as it was.
    if (KzDateEdit1->isNull() || KzDateEdit2->isNull()) {
        KzClientMessages::showInformation(kzUiText("Product_ChangeStorageForm_DateEmpty"));
        return;
    }
    if (m_dm)
        m_dm->LoadJournal(std::make_pair(KzDateEdit1->date(), KzDateEdit2->date()));
}

void TProductManagerForm::ShowWholeJournalClick()
{
    // No range means no date limit, so the date edits are ignored and keep what the user entered.
    if (m_dm)
        m_dm->LoadJournal(std::nullopt);
}

// Enables the product commands for the current row. Edit and delete need a row; the stock
// movements also need a product that keeps stock. It runs before the menu opens and before a
// double click is handled.
void TProductManagerForm::PrepareProductMenu()
{
    const bool rows = m_dm && kzHasRows(m_dm->Product_DataSet);
    // The test for rows comes first, so the field is not read from a dataset without a current
    // row. With no rows both flags are false and the four commands are disabled.
    const bool keepsStock = rows && m_dm->Product_DataSet.FieldByName(QStringLiteral("Product_IsStorage")).AsBoolean();
    for (const char *name : {KzProductCommand::EditProduct, KzProductCommand::DeleteProduct})
        if (QAction *action = Command(QString::fromLatin1(name)))
            action->setEnabled(rows);
    Command(QStringLiteral("Stock"))->setEnabled(keepsStock);
    Command(QStringLiteral("Shipment"))->setEnabled(keepsStock);
}

void TProductManagerForm::PrepareStorageMenu()
{
    // The id stays empty when there is no data module or no warehouse. The test below then
    // disables deletion, as it does for the default warehouse, which must not be deleted.
    const QString id = m_dm && kzHasRows(m_dm->Multi_StorageDataSet)
        ? kzFieldText(m_dm->Multi_StorageDataSet, QStringLiteral("Product_Storage_ID"))
        : QString();
    if (QAction *remove = Command(QLatin1String(KzProductCommand::DeleteMulti_Storage)))
        remove->setEnabled(!id.isEmpty() && id != QLatin1String(DefaultStorageId));
}

void TProductManagerForm::ProductGridDoubleClick()
{
    // The enabled state may date from a menu opened on another row, or from no menu at all, so it
    // is worked out again before it is read.
    PrepareProductMenu();
    QAction *edit = Command(QLatin1String(KzProductCommand::EditProduct));
    // Double-clicking an empty grid ends here, because the edit command is disabled without rows.
    if (edit && edit->isEnabled())
        edit->trigger();
}

// ---------------------------------------------------------------- layouts

QList<TKzGrid *> TProductManagerForm::layoutGrids() const
{
    // StoreUI() and RestoreUI() both take their grids from this list, so what is saved is also
    // what is loaded. The stock rows, serials, warehouses and users are not in it and start with
    // their built-in layout.
    return {KzGrid1, KzGrid2, KzGrid7};
}

void TProductManagerForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (!DM_ClientForm)
        return;
    // SaveGridUI() takes the layout interface instead of the grid class, so the grids are
    // collected into a list of that type first.
    QList<IKzGridLayoutView *> views;
    for (TKzGrid *grid : layoutGrids())
        views << grid;
    DM_ClientForm->SaveGridUI(views);
}

void TProductManagerForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    // Without the client module there is no stored layout to load, and the rights set earlier stay
    // in force.
    if (!DM_ClientForm)
        return;
    QList<IKzGridLayoutView *> views;
    for (TKzGrid *grid : layoutGrids())
        views << grid;
    DM_ClientForm->LoadGridUI(views);
    // A restored layout may show columns the rights hide.
    ApplyRight();
}
