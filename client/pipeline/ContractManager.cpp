/*
 * Shows the contract window: a filter bar, a grid of contracts and a row of detail tabs, with
 * columns, menus and rights taken from the tables at the top. The data and the operations on it
 * lie in the shared data module FDM, which the window registers with and which may be absent.
 * Creation builds the widgets, fills the texts, applies the rights and runs the first search;
 * showing the window starts the module's timer. Before a menu opens or a double click acts, the
 * commands are first set by the user's rights and then narrowed by the current rows. Review runs
 * as a batch over the selected contracts.
 */
#include "client/pipeline/ContractManager.h"
#include "client/widgets/KzFormUtils.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzRights.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzGridCommands.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

// Serves as the object name of the window and as the prefix of its text keys.
const QString kForm = QStringLiteral("ContractManagerForm");

// Joins the parts with an underscore, so formKey("To") gives ContractManagerForm_To.
QString formKey(const char *part)
{
    return kForm + QLatin1Char('_') + QLatin1String(part);
}

// The columns made here are read-only: the grids display rows, and changes go through the commands
// of the menus.
KzColumnRow column(const char *field, const QString &captionKey, KzGridEditor editor = KzGridEditor::Text)
{
    KzColumnRow row;
    row.field = QString::fromLatin1(field);
    row.captionKey = captionKey;
    row.editor = editor;
    row.readOnly = true;
    return row;
}

// Takes the caption from the texts of the contract dialog, so a field has the same words in the
// grid and in its dialog. Field and key are separate because some differ, as Contract_Memo with
// the key Memo.
KzColumnRow editColumn(const char *field, const char *key, KzGridEditor editor = KzGridEditor::Text)
{
    return column(field, QStringLiteral("ContractEditForm_") + QLatin1String(key), editor);
}

// The contract grid's columns, with the field group of each (0 base,
// 1 custom, 2 description, 3 memo) whose right shows it.
struct ContractColumn
{
    KzColumnRow row;
    // Used as an index into kGroupRights without a check, so it must stay within 0 to 3.
    int group;
};

// The order here is the order in which the columns are added to the grid. The list is built anew
// for each call, and buildGrids, InitUI and ApplyRight all read it, so a column added here gets
// its caption and its right without further code.
QList<ContractColumn> contractColumns()
{
    return {
        {editColumn("Contract_SerialNO", "Contract_SerialNO"), 0},
        {editColumn("Contract_Name", "Contract_Name"), 0},
        {editColumn("Contract_Cust_Name", "Cust_Name"), 0},
        {editColumn("Contract_Contact_Name", "Contract_Contact_Name"), 0},
        {editColumn("Contract_SignDate", "Contract_SignDate", KzGridEditor::Date), 0},
        {editColumn("Contract_InureDate", "Contract_InureDate", KzGridEditor::Date), 0},
        {editColumn("Contract_EndDate", "Contract_EndDate", KzGridEditor::Date), 0},
        {editColumn("Contract_Money", "Contract_Money", KzGridEditor::Money), 0},
        {column("CurrencyFormat", QStringLiteral("MainForm_CurrencyFormat")), 0},
        {editColumn("Contract_Type", "Contract_Type"), 0},
        {editColumn("User_Name", "User_Name"), 0},
        {editColumn("Contract_Execute", "Contract_Execute"), 0},
        {editColumn("Contract_Describing", "TabDescribing"), 2},
        {editColumn("Contract_Memo", "Memo"), 3},
        {editColumn("Contract_Reviewed", "Contract_Reviewed", KzGridEditor::Check), 0},
        {editColumn("Contract_ReviewUserName", "ReviewUserName"), 0},
        {editColumn("Contract_ReviewDate", "ReviewDate", KzGridEditor::Date), 0},
        {editColumn("Contract_TextCustom1", "Contract_TextCustom1"), 1},
        {editColumn("Contract_TextCustom2", "Contract_TextCustom2"), 1},
        {editColumn("Contract_TextCustom3", "Contract_TextCustom3"), 1},
        {editColumn("Contract_Select1", "Contract_Select1"), 1},
        {editColumn("Contract_Select2", "Contract_Select2"), 1},
        {editColumn("Contract_Select3", "Contract_Select3"), 1},
        {editColumn("Contract_DateCustom1", "Contract_DateCustom1", KzGridEditor::Date), 1},
        {editColumn("Contract_DateCustom2", "Contract_DateCustom2", KzGridEditor::Date), 1},
        {editColumn("Quote_Order_ID", "Quote_Order_ID"), 0},
    };
}

// Indexed by ContractColumn::group. These are the classes that also rule the four tabs of a
// customer's contract in the dialog, so a user without the memo right misses the memo in both
// places.
const char *const kGroupRights[] = {"rcContractBase", "rcContractDetail", "rcContractDescribing", "rcContractMemo"};

// One detail tab: its page, component name, caption, right class, the data
// module's list and source, its columns and its menu's operations.
struct TabRow
{
    // Tells the module which list is wanted and lets the handlers find their row again; the tab's
    // position in the window comes from the order of the rows.
    TCMTabType type;
    const char *name;
    const char *rightClass;
    // A pointer to a member, since the table is built without a module at hand; buildGrids joins
    // it with FDM.
    KzDataSource *TContractManagerDMForm::*source;
    QList<KzColumnRow> columns;
    // Command name, caption key, action, right operation, needs a detail row.
    struct Item
    {
        // Command finds an action by this name alone, across all menus, so a name must not occur
        // twice. That is why the last tab has EditActived next to EditActive.
        const char *name;
        const char *key;
        void (TContractManagerDMForm::*action)();
        TUserRightOper oper;
        // False for the commands that add a detail: they need a contract but no row in the detail
        // list, or the first detail could never be added.
        bool needsRow;
    };
    QList<Item> items;
};

// Two tabs share these columns, and they also share one data source, Contract_ActiveDataSource.
QList<KzColumnRow> activeColumns()
{
    const auto a = [](const char *field, const char *key) {
        return column(field, QStringLiteral("ContractManagerForm_") + QLatin1String(key));
    };
    return {a("Cust_Active_Name", "Active_Name"), a("Cust_Active_Start", "Active_Start"),
            a("Cust_Active_End", "Active_End"),   a("Cust_Active_Location", "Active_Location"),
            a("Cust_Active_Msg", "Active_Msg"),   a("Contact_Name", "Active_Contact"),
            a("User_Name", "Active_User")};
}

const QList<TabRow> &tabRows()
{
    using DM = TContractManagerDMForm;
    const auto k = [](const char *key) { return QStringLiteral("ContractManagerForm_") + QLatin1String(key); };
    // Built at the first call and then kept. The position of a row is also the index of its page,
    // its grid in TabGrids and its menu in TabMenus, so these are filled in this same order and a
    // new tab needs just a new row.
    static const QList<TabRow> rows = {
        {CMSignatory,
         "TabSignatory",
         "rcContractSignatory",
         &DM::Contract_SignatoryDataSource,
         {column("Contract_Signatory_User", QStringLiteral("Contract_SignatoryEditForm_User")),
          column("Contract_Signatory_Type", QStringLiteral("Contract_SignatoryEditForm_Type")),
          column("Contract_Signatory_Opinion", QStringLiteral("Contract_SignatoryEditForm_Opinion")),
          column("Contract_Signatory_Date", k("Signatory_Date"), KzGridEditor::Date)},
         {{"New_Contract_Signatory", "New", &DM::New_Contract_Signatory, roInsert, false},
          {"Edit_Contract_Signatory", "Edit", &DM::Edit_Contract_Signatory, roEdit, true},
          {"Delete_Contract_Signatory", "Delete", &DM::Delete_Contract_Signatory, roDelete, true}}},
        {CMActive,
         "TabActive",
         "rcContractActive",
         &DM::Contract_ActiveDataSource,
         activeColumns(),
         {{"NewActive", "New", &DM::NewActive, roInsert, false},
          {"EditActive", "Edit", &DM::EditActive, roEdit, true},
          {"Menu_DoneActive", "DoneActive", &DM::DoneActive, roEdit, true},
          {"DeleteActive", "Delete", &DM::DeleteActive, roDelete, true}}},
        {CMSales,
         "TabSales",
         "rcContractSales",
         &DM::ContractSaleDataSource,
         {column("Sale_Order_SerialNO", k("Sale_SerialNO")), column("Sale_Order_Date", k("Sale_Date")),
          column("Sale_Order_Money", k("Sale_Money"), KzGridEditor::Money),
          column("Sale_Order_Review", k("Sale_Review"), KzGridEditor::Check), column("User_Name", k("Active_User"))},
         {{"NewSale", "New", &DM::NewSale, roInsert, false},
          {"EditSale", "EditSale", &DM::EditSale, roEdit, true},
          {"DeleteSale", "Delete", &DM::DeleteSale, roDelete, true}}},
        {CMDocument,
         "TabDocument",
         "rcContractDocument",
         &DM::ContractDocumentDataSource,
         {column("Document_File_Name", k("Document_Name")), column("Document_File_Size", k("Document_Size")),
          column("Document_ModifyTime", k("Document_Date"), KzGridEditor::Date), column("User_Name", k("Active_User"))},
         {{"NewDocument", "New", &DM::NewDocument, roInsert, false},
          {"ViewDocument", "View", &DM::ViewDocument, roEdit, true},
          {"DeleteDocument", "Delete", &DM::DeleteDocument, roDelete, true}}},
        {CMActived,
         "TabActived",
         "rcContractActived",
         &DM::Contract_ActiveDataSource,
         activeColumns(),
         {{"EditActived", "Edit", &DM::EditActived, roEdit, true},
          {"DeleteActived", "Delete", &DM::DeleteActived, roDelete, true}}},
    };
    return rows;
}

} // namespace

TContractManagerForm::TContractManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(kForm);
    // May be null; the methods test it before they use it, and the window then works without data.
    FDM = TContractManagerDMForm::Instance();
    // The order matters: buildFilterBar creates the layout that buildGrids adds its splitter to,
    // and buildMenus attaches its menus to the grids.
    buildFilterBar();
    buildGrids();
    buildMenus();
    // Comes last, so that the module sees the window only when the boxes it asks for through
    // ContractFilter and GetTabType exist.
    if (FDM)
        FDM->setCM(this);
}

TContractManagerForm::~TContractManagerForm()
{
    // Another window may have registered itself since, and its entry must stay; only the window's
    // own entry is cleared.
    if (FDM && FDM->CM() == this)
        FDM->setCM(nullptr);
}

void TContractManagerForm::buildFilterBar()
{
    auto *layout = new QVBoxLayout(this);
    // Each member is assigned while its entry in the list is made, so all boxes are set when build
    // returns. The order of the entries is their order in the bar.
    layout->addLayout(
        m_filter.build(this,
                       {
                           {KzFilterPart::Other, cb_Date = kzNewNamed<TKzComboBox>(this, "cb_Date")},
                           {KzFilterPart::From, Date_From = kzNewNamed<TKzDateEdit>(this, "Date_From")},
                           {KzFilterPart::To, Date_To = kzNewNamed<TKzDateEdit>(this, "Date_To"), "Label_To"},
                           {KzFilterPart::Period, cb_Period = kzNewNamed<TKzComboBox>(this, "cb_Period")},
                           {KzFilterPart::State, cb_State = kzNewNamed<TKzComboBox>(this, "cb_State")},
                           {KzFilterPart::Keyword, ed_Search = kzNewNamed<TKzEdit>(this, "ed_Search"), {}, 1},
                           {KzFilterPart::Search, bn_Search = kzNewNamed<TKzButton>(this, "bn_Search")},
                       }));
    // The bar reports a search and a change of period through these two hooks, so the boxes need
    // no connections of their own here.
    m_filter.onSearch(this, [this] { bn_SearchClick(); });
    m_filter.onPeriod(this, [this] { PeriodChange(); });
}

void TContractManagerForm::buildGrids()
{
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("cxSplitter1"));
    layout()->addWidget(splitter);
    KzGrid1 = new TKzGrid(splitter);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setViewName(QStringLiteral("KzGrid1DBTableView1"));
    for (const ContractColumn &c : contractColumns())
        kzAddColumnFromRow(KzGrid1, c.row);
    // Several contracts can be marked at once, which runBatch uses.
    KzGrid1->setMultiSelect(true);
    KzGrid1->setNavigatorVisible(true);
    PageControl = new QTabWidget(splitter);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    for (const TabRow &tab : tabRows()) {
        auto *grid = new TKzGrid;
        grid->setObjectName(QStringLiteral("KzGrid_") + QLatin1String(tab.name));
        grid->setViewName(grid->objectName() + QStringLiteral("View"));
        for (const KzColumnRow &row : tab.columns)
            kzAddColumnFromRow(grid, row);
        auto *page = new QWidget;
        page->setObjectName(QLatin1String(tab.name));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->addWidget(grid);
        // The caption stays empty until InitUI sets it from the text key.
        PageControl->addTab(page, QString());
        TabGrids << grid;
        const TCMTabType type = tab.type;
        // The type is captured by value, so each grid's double click leads to the commands of its
        // own tab.
        kzConnectCommand(grid, &TKzGrid::doubleClicked, this, [this, type] { DetailDblClick(type); });
    }
    // When the window grows, the contract grid takes the extra height; the sizes below only set
    // the first division, 420 to 260.
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({420, 260});
    if (FDM) {
        KzGrid1->setDataSource(FDM->ContractDataSetDataSource);
        // The pointer to a member from the table picks the source out of this module object. The
        // signatory row, for one, yields FDM->Contract_SignatoryDataSource.
        for (int i = 0; i < tabRows().size(); ++i)
            TabGrids[i]->setDataSource(FDM.data()->*(tabRows()[i].source));
    }
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { ContractDblClick(); });
    // Connected only after the pages are in, because QTabWidget already reports a change when the
    // first page is added. Starting the timer in place of an immediate load lets quick steps
    // through the tabs restart it, so the work waits for the last one.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) {
        if (FDM)
            FDM->Timer1->start();
    });
}

// The action goes into m_commands under its name, where Command finds it and InitUI sets its
// caption, and into the menu, where the user sees it.
QAction *TContractManagerForm::addCommand(QMenu *menu, const QString &name, const QString &captionKey,
                                          std::function<void()> run)
{
    QAction *action = m_commands.make(this, name, std::move(run), captionKey);
    menu->addAction(action);
    return action;
}

// The word keeps the names apart: with Contract the first one is Print_Contract, with Signatory it
// is Print_Signatory.
void TContractManagerForm::addGridCommands(QMenu *menu, const QString &word, TKzGrid *grid)
{
    // The grid is held through a QPointer, so the commands get null and not a dangling pointer
    // once the grid is gone.
    auto *commands = new KzGridCommands(this,
                                        {QStringLiteral("Print_") + word, QStringLiteral("Export_") + word,
                                         QStringLiteral("SetGrid_") + word, QStringLiteral("FullExpand_") + word,
                                         QStringLiteral("FullCollapse_") + word},
                                        [grid = QPointer<TKzGrid>(grid)] { return grid.data(); });
    menu->addSeparator();
    menu->addActions({commands->action(KzGridCommands::Print), commands->action(KzGridCommands::Export)});
    menu->addSeparator();
    menu->addAction(commands->action(KzGridCommands::Columns));
    menu->addSeparator();
    menu->addActions({commands->action(KzGridCommands::Expand), commands->action(KzGridCommands::Collapse)});
    // Kept in a list of their own as well, since their captions and rights are set by calls other
    // than those for the plain commands.
    m_gridCommands << commands;
    m_commands.adopt(commands->actions());
}

void TContractManagerForm::buildMenus()
{
    // Wraps a method of the module as a command. The module is looked up when the command runs and
    // not when the menu is built, so a command does nothing once the module is gone.
    const auto act = [this](void (TContractManagerDMForm::*fn)()) {
        return [this, fn] {
            if (FDM)
                (FDM.data()->*fn)();
        };
    };
    using DM = TContractManagerDMForm;
    MenuContract = new QMenu(this);
    MenuContract->setObjectName(QStringLiteral("MenuContract"));
    addCommand(MenuContract, QStringLiteral("Menu_NewContract"), formKey("NewContract"), act(&DM::NewContract));
    addCommand(MenuContract, QStringLiteral("Menu_EditContract"), formKey("EditContract"), act(&DM::EditContract));
    addCommand(MenuContract, QStringLiteral("Menu_DeleteContract"), formKey("DeleteContract"),
               act(&DM::DeleteContract));
    MenuContract->addSeparator();
    addCommand(MenuContract, QStringLiteral("ViewCustomer"), formKey("ViewCustomer"), [this] { ViewCustomerClick(); });
    addCommand(MenuContract, QStringLiteral("ViewQuote"), formKey("ViewQuote"), act(&DM::ViewQuote));
    MenuContract->addSeparator();
    addCommand(MenuContract, QStringLiteral("Menu_ReViewContract"), formKey("ReViewContract"),
               [this] { Menu_ReViewContractClick(); });
    addCommand(MenuContract, QStringLiteral("Menu_UnReViewContract"), formKey("UnReViewContract"),
               [this] { Menu_UnReViewContractClick(); });
    addGridCommands(MenuContract, QStringLiteral("Contract"), KzGrid1);
    // The hook sets the commands to fit the current contract when the menu is asked for.
    kzAttachGridMenu(KzGrid1, MenuContract, [this] { ContractPopup(); });
    for (int i = 0; i < tabRows().size(); ++i) {
        const TabRow &tab = tabRows()[i];
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("Menu_") + QLatin1String(tab.name));
        for (const TabRow::Item &item : tab.items)
            addCommand(menu, QLatin1String(item.name), formKey(item.key), act(item.action));
        // Relies on buildGrids having added the grids in the order of the table.
        TKzGrid *grid = TabGrids[i];
        // The tab's name without its "Tab".
        addGridCommands(menu, QLatin1String(tab.name).mid(3), grid);
        TabMenus << menu;
        const TCMTabType type = tab.type;
        kzAttachGridMenu(grid, menu, [this, type] { DetailPopup(type); });
    }
}

// The callers use the result without a check, so a name asked for must match one given in
// buildMenus or in the tab table to the letter.
QAction *TContractManagerForm::Command(const QString &name) const
{
    return m_commands.find(name);
}

// ---------------------------------------------------------------- hooks

void TContractManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText(formKey("Caption")));
    cb_Date->clear();
    // The empty entry has index 0 and stands for no date field; Search selects it.
    cb_Date->addItem(QString());
    const QString from = kzUiText(formKey("From"));
    // The order is a contract with the module, which gets only the index: 1 is the inure date, 2
    // the end date, 3 the sign date, 4 the review date, and 5 and 6 are the custom dates.
    for (const char *key : {"Contract_InureDate", "Contract_EndDate", "Contract_SignDate", "ReviewDate",
                            "Contract_DateCustom1", "Contract_DateCustom2"})
        cb_Date->addItem(kzUiText(QStringLiteral("ContractEditForm_") + QLatin1String(key)) + from);
    // Starts with the sign date.
    cb_Date->setCurrentIndex(3);
    cb_State->clear();
    for (const char *key : {"State1", "State2", "State3"})
        cb_State->addItem(kzUiText(formKey(key)));
    cb_State->setCurrentIndex(0);
    // The label is made by the filter bar under the name given in buildFilterBar. The result is
    // used unchecked, so both names must agree.
    findChild<QLabel *>(QStringLiteral("Label_To"))->setText(kzUiText(formKey("To")));
    bn_Search->setText(kzUiText(formKey("bn_Search")));
    for (int i = 0; i < tabRows().size(); ++i)
        PageControl->setTabText(i, kzUiText(formKey(tabRows()[i].name)));
    // Captions of the single commands come from the keys they were made with; the print and export
    // captions are shared texts of the main form.
    m_commands.setCaptions();
    for (KzGridCommands *commands : std::as_const(m_gridCommands))
        commands->setCaptions(QStringLiteral("MainForm_Print"), QStringLiteral("MainForm_Export"));
    QList<KzColumnRow> rows;
    for (const ContractColumn &c : contractColumns())
        rows << c.row;
    const bool currencies =
        DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->UseMoneyType;
    kzSetColumnCaptions(KzGrid1, rows, !currencies);
    // Captions are set by the index of the tab, as TabGrids follows the order of the table.
    for (int i = 0; i < tabRows().size(); ++i)
        kzSetColumnCaptions(TabGrids[i], tabRows()[i].columns);
    if (DM_ClientForm)
        FillStatwheel(*DM_ClientForm, cb_Period);
}

// Answers no when there is no client module, so a caller does not have to test for it.
bool TContractManagerForm::right(const char *rightClass, int type, int oper) const
{
    return DM_ClientForm
        && DM_ClientForm->HasRight(QString::fromLatin1(rightClass), TRightSetType(type), TUserRightOper(oper));
}

// Sets the commands by rights alone, without looking at rows apart from the sales tab. The popups
// call it first to undo what an earlier popup switched off, and then narrow the result.
void TContractManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    if (!DM_ClientForm)
        return;
    Command(QStringLiteral("Menu_NewContract"))->setEnabled(right("rcContract", rtEdit, roInsert));
    Command(QStringLiteral("Menu_EditContract"))->setEnabled(right("rcContract", rtEdit, roEdit));
    Command(QStringLiteral("Menu_DeleteContract"))->setEnabled(right("rcContract", rtEdit, roDelete));
    // A column is shown if the user may read its field group; a field without a column in the grid
    // is passed over.
    for (const ContractColumn &c : contractColumns())
        if (KzGridColumn *col = KzGrid1->columnByField(c.row.field))
            KzGrid1->setColumnVisible(col->name, right(kGroupRights[c.group], rtEdit, roReadOnly));
    // Without the review right both commands disappear, where the commands above are only greyed.
    // ContractPopup sets only their enabled state, so it cannot bring them back.
    const bool review = right("rcContractReview", rtSystem, roReadOnly);
    Command(QStringLiteral("Menu_ReViewContract"))->setVisible(review);
    Command(QStringLiteral("Menu_UnReViewContract"))->setVisible(review);
    Command(QStringLiteral("ViewQuote"))->setVisible(right("rcQuote", rtSystem, roReadOnly));
    // Turns the shared grid commands' question about a right class into a call of right with the
    // system set.
    const auto granted = [this](const QString &rightClass) {
        return right(rightClass.toLatin1().constData(), rtSystem, roInsert);
    };
    for (KzGridCommands *commands : std::as_const(m_gridCommands))
        commands->applyRights(granted);
    bool anyTab = false;
    for (int i = 0; i < tabRows().size(); ++i) {
        const TabRow &tab = tabRows()[i];
        // The commands of a tab all ask for the tab's right class and differ in the operation, so
        // a user may be able to add details but not delete them.
        for (const TabRow::Item &item : tab.items)
            Command(QLatin1String(item.name))->setEnabled(right(tab.rightClass, rtEdit, item.oper));
        bool visible = right(tab.rightClass, rtEdit, roReadOnly);
        // A supplier's contract has no sale orders.
        if (tab.type == CMSales && FDM && kzHasRows(FDM->ContractDataSet) && FDM->GetContractType() == crtProvide)
            visible = false;
        PageControl->setTabVisible(i, visible);
        anyTab = anyTab || visible;
    }
    // With no tab left the whole tab area is hidden, not just its pages.
    PageControl->setVisible(anyTab);
}

void TContractManagerForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (DM_ClientForm) {
        // The contract grid comes first, then the tab grids; RestoreUI builds the same list.
        QList<IKzGridLayoutView *> views{KzGrid1};
        for (TKzGrid *grid : std::as_const(TabGrids))
            views << grid;
        DM_ClientForm->SaveGridUI(views);
    }
}

void TContractManagerForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    if (DM_ClientForm) {
        QList<IKzGridLayoutView *> views{KzGrid1};
        for (TKzGrid *grid : std::as_const(TabGrids))
            views << grid;
        DM_ClientForm->LoadGridUI(views);
    }
    // A loaded layout may show columns that the user has no right to see, so the rights are
    // applied again after it.
    ApplyRight();
}

void TContractManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    // Closed by Endupdate in FormShow, so the updates of both steps are held together.
    Beginupdate();
    // The period list must be filled before PeriodChange reads it, and PeriodChange must come
    // before the search, so that the first search uses the dates of the chosen period.
    InitUI();
    ApplyRight();
    PeriodChange();
    kzRunCommand([this] { bn_SearchClick(); });
    PageControl->setCurrentIndex(0);
    SetSystemLogByOpen(QStringLiteral("InsertLog_Contract"));
}

void TContractManagerForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    // Uses the same timer as a switch of tabs, so the first details arrive in the same way.
    if (FDM)
        FDM->Timer1->start();
    Endupdate();
}

void TContractManagerForm::FormDestroy(QObject *Sender)
{
    // Comes before the base class tears the window down.
    kzRunCommand([this] { SetSystemLogByClose(QStringLiteral("InsertLog_Contract")); });
    TMDIForm::FormDestroy(Sender);
}

// ---------------------------------------------------------------- the window as the module sees it

KzContractFilter TContractManagerForm::ContractFilter() const
{
    KzContractFilter filter;
    // An empty box has the index -1, which becomes 0 here, the first entry.
    filter.dateIndex = std::max(0, cb_Date->currentIndex());
    // The range counts only when both ends are set. With a start of 1 March and no end, the filter
    // carries neither date.
    if (!Date_From->isNull() && !Date_To->isNull()) {
        filter.dateFrom = Date_From->date();
        filter.dateTo = Date_To->date();
    }
    filter.stateIndex = std::max(0, cb_State->currentIndex());
    filter.keyword = ed_Search->text();
    return filter;
}

// The page's index leads to its type through the table. With no current page the index is -1 and
// the answer is CMActived.
TCMTabType TContractManagerForm::GetTabType() const
{
    const int page = PageControl->currentIndex();
    if (page < 0 || page >= tabRows().size())
        return CMActived;
    return tabRows()[page].type;
}

void TContractManagerForm::ContractTypeChanged(TContractType ContractType)
{
    // The kind is not needed here, because ApplyRight asks the module for it. The call matters for
    // the sales tab, which goes away when the current contract is a supplier's.
    Q_UNUSED(ContractType);
    ApplyRight();
}

// Tells whether the tab is offered at all, not whether it is the open one.
bool TContractManagerForm::SalesTabVisible() const
{
    for (int i = 0; i < tabRows().size(); ++i)
        if (tabRows()[i].type == CMSales)
            return PageControl->isTabVisible(i);
    return false;
}

void TContractManagerForm::Search(const QString &Text)
{
    // The date field and the state go back to their first entries, so a filter set earlier does
    // not narrow a search by text.
    cb_Date->setCurrentIndex(0);
    cb_State->setCurrentIndex(0);
    ed_Search->setText(Text);
    bn_SearchClick();
    // A filter set in the grid itself would still hide rows that the search has found.
    KzGrid1->clearFilter();
}

void TContractManagerForm::GetWorktableData(bool IsSystem, bool IsReview)
{
    // Selects the sign date, as index 3 of the list filled in InitUI.
    cb_Date->setCurrentIndex(3);
    if (IsReview) {
        // Contracts waiting for review may be of any age, so the dates are cleared and
        // ContractFilter leaves the range out. Otherwise the range is the one day that GetDate
        // returns.
        Date_From->clearDate();
        Date_To->clearDate();
    } else if (DM_ClientForm) {
        Date_From->setDate(DM_ClientForm->GetDate());
        Date_To->setDate(DM_ClientForm->GetDate());
    }
    cb_State->setCurrentIndex(0);
    ed_Search->clear();
    bn_SearchClick();
    // The old grid filter is cleared before new ones are set, so what an earlier call left behind
    // does not mix with them.
    KzGrid1->clearFilter();
    // The two filters can apply together: with IsSystem false and IsReview true, the grid shows
    // the user's own contracts that are not yet reviewed.
    if (!IsSystem && DM_ClientForm)
        KzGrid1->setFilterValues(KzGrid1->columnByField(QStringLiteral("User_Name"))->name,
                                 {DM_ClientForm->User_Name()});
    if (IsReview)
        KzGrid1->setFilterValues(KzGrid1->columnByField(QStringLiteral("Contract_Reviewed"))->name,
                                 {QStringLiteral("false")});
}

// ---------------------------------------------------------------- commands

void TContractManagerForm::bn_SearchClick()
{
    if (FDM)
        FDM->Search();
}

void TContractManagerForm::PeriodChange()
{
    m_filter.periodChange();
}

void TContractManagerForm::ContractPopup()
{
    // Restores the state given by rights; the lines below then take the row into account.
    ApplyRight();
    // False without a module, and the tests below check it first, so the dataset is not touched in
    // that case.
    const bool rows = FDM && kzHasRows(FDM->ContractDataSet);
    const bool reviewed = rows && kzFieldValue(FDM->ContractDataSet, QStringLiteral("Contract_Reviewed")).toBool();
    QAction *edit = Command(QStringLiteral("Menu_EditContract"));
    // A reviewed contract keeps the same command under the caption for viewing; the dialog itself
    // takes care that nothing can be changed.
    edit->setText(kzUiText(reviewed ? formKey("ViewContract") : formKey("EditContract")));
    edit->setEnabled(rows && right("rcContract", rtEdit, roEdit));
    Command(QStringLiteral("Menu_DeleteContract"))
        ->setEnabled(rows && !reviewed && right("rcContract", rtEdit, roDelete));
    // One of the two is on for a given row, never both. They follow the current row, while
    // runBatch works on the whole selection.
    Command(QStringLiteral("Menu_ReViewContract"))->setEnabled(rows && !reviewed);
    Command(QStringLiteral("Menu_UnReViewContract"))->setEnabled(rows && reviewed);
    Command(QStringLiteral("ViewCustomer"))->setEnabled(rows);
    Command(QStringLiteral("ViewQuote"))
        ->setEnabled(rows && !kzFieldText(FDM->ContractDataSet, QStringLiteral("Quote_Order_ID")).isEmpty());
}

// Both tabs of activities lead to the same dataset. The result is null without a module, and
// DetailPopup then counts the list as empty.
KzDataSet *TContractManagerForm::tabDataSet(TCMTabType type) const
{
    if (!FDM)
        return nullptr;
    switch (type) {
    case CMSignatory: return &FDM->Contract_SignatoryDataSet;
    case CMActive:
    case CMActived: return &FDM->Contract_ActiveDataSet;
    case CMSales: return &FDM->ContractSaleDataSet;
    case CMDocument: return &FDM->ContractDocumentDataSet;
    }
    return nullptr;
}

void TContractManagerForm::DetailPopup(TCMTabType type)
{
    ApplyRight();
    const bool contract = FDM && kzHasRows(FDM->ContractDataSet);
    KzDataSet *list = tabDataSet(type);
    // Rows of a detail list count only while there is a contract they can belong to.
    const bool rows = contract && list && kzHasRows(*list);
    for (const TabRow &tab : tabRows()) {
        if (tab.type != type)
            continue;
        for (const TabRow::Item &item : tab.items) {
            QAction *action = Command(QLatin1String(item.name));
            // isEnabled holds the answer ApplyRight has just given, so this can only switch a
            // command off. With one contract and no sale orders, NewSale keeps its right while
            // EditSale and DeleteSale go grey.
            action->setEnabled(action->isEnabled() && (item.needsRow ? rows : contract));
        }
    }
    if (type == CMSales) {
        // A reviewed sale order cannot be deleted, and its edit command is offered under the
        // caption for viewing. The caption is set both ways, because the menu is reused for the
        // next row.
        const bool reviewed = rows && kzFieldValue(*list, QStringLiteral("Sale_Order_Review")).toBool();
        if (reviewed)
            Command(QStringLiteral("DeleteSale"))->setEnabled(false);
        Command(QStringLiteral("EditSale"))
            ->setText(kzUiText(reviewed ? QStringLiteral("CustomerForm_ViewSale") : formKey("EditSale")));
    }
}

// Collects the chosen contracts, then lets KzBatchReview go through them with the two callbacks
// below. The same code serves both directions; only the texts and the module's method differ.
void TContractManagerForm::runBatch(bool review)
{
    if (!FDM)
        return;
    KzBatchReview::Request request;
    const KzDataSet &list = FDM->ContractDataSet;
    QList<int> rows = KzGrid1->selectedDataRows();
    // The focused row counts as selected when nothing else is.
    if (rows.isEmpty() && KzGrid1->focusedDataRow() >= 0)
        rows << KzGrid1->focusedDataRow();
    // The columns are looked up once for all rows; if one of the three is missing, nothing is run.
    const int id = list.fieldIndex(QStringLiteral("Contract_ID"));
    const int number = list.fieldIndex(QStringLiteral("Contract_SerialNO"));
    const int reviewed = list.fieldIndex(QStringLiteral("Contract_Reviewed"));
    if (id < 0 || number < 0 || reviewed < 0)
        return;
    // The values are copied before the run starts, because a review may change the list, and row
    // numbers would then no longer point to the same contracts.
    for (int row : std::as_const(rows))
        request.Selected << KzBatchReview::Document{list.valueAt(row, id).toString(),
                                                    list.valueAt(row, number).toString(),
                                                    list.valueAt(row, reviewed).toBool()};
    request.Review = review;
    request.QuestionKey = review ? formKey("ReViewQuestion") : formKey("UnReViewQuestion");
    request.HintKey = formKey("hint");
    request.Parent = this;
    // Makes the contract with this id the current one, since the module's review methods take no
    // id and work on the current row.
    request.Locate = [this](const QString &id) {
        return FDM && FDM->ContractDataSet.Locate(QStringLiteral("Contract_ID"), id);
    };
    // Returns true whenever the module's method returns, so a failure has to leave it as an
    // exception.
    request.RunCurrent = [this, review] {
        if (review)
            FDM->ReViewContract();
        else
            FDM->UnReviewContract();
        return true;
    };
    // Kept in a member, so the outcome of the last run stays at hand after the method ends.
    m_lastBatch = KzBatchReview::run(request);
    // Success is announced only when at least one contract was done and no failure was reported. A
    // run that changed nothing ends without this message.
    const bool anyDone = std::any_of(m_lastBatch.Outcomes.cbegin(), m_lastBatch.Outcomes.cend(),
                                     [](const auto &o) { return o.second == KzBatchReview::Outcome::Done; });
    if (anyDone && m_lastBatch.FailureMessage.isEmpty())
        KzClientMessages::showInformation(kzUiText(review ? formKey("ReViewSuccessed") : formKey("UnReViewSuccessed")));
}

void TContractManagerForm::Menu_ReViewContractClick()
{
    runBatch(true);
}

void TContractManagerForm::Menu_UnReViewContractClick()
{
    runBatch(false);
}

void TContractManagerForm::ViewCustomerClick()
{
    if (!FDM || !kzHasRows(FDM->ContractDataSet))
        return;
    const QString id = kzFieldText(FDM->ContractDataSet, QStringLiteral("Cust_ID"));
    // The kind of party is worked out from its id, and each kind opens its own window.
    switch (TContractManagerDMForm::ContractTypeOf(id)) {
    // This call gets the id in single quotes, so an id of C1 is passed as 'C1'.
    case crtCustomer: KzCustomersFace::get().ShowCustomerByCust_ID(QLatin1Char('\'') + id + QLatin1Char('\'')); break;
    // Partners are opened by name. The channel's name is looked up from the id, while the
    // supplier's is taken from the contract row.
    case crtChannel: KzPartnersFace::get().ShowChannelByChannel_Name(DM_ClientForm->GetChannel_NameByID(id)); break;
    case crtProvide:
        KzPartnersFace::get().ShowProvideByProvide_Name(
            kzFieldText(FDM->ContractDataSet, QStringLiteral("Contract_Cust_Name")));
        break;
    }
}

// Brings the commands up to date as the menu would, then runs the edit command if it is allowed. A
// double click can therefore do no more than the menu, and a reviewed contract opens for viewing.
void TContractManagerForm::ContractDblClick()
{
    ContractPopup();
    QAction *edit = Command(QStringLiteral("Menu_EditContract"));
    if (edit->isEnabled() && edit->isVisible())
        edit->trigger();
}

// Goes through the same checks as the tab's menu before it runs anything.
void TContractManagerForm::DetailDblClick(TCMTabType type)
{
    DetailPopup(type);
    for (const TabRow &tab : tabRows()) {
        if (tab.type != type)
            continue;
        for (const TabRow::Item &item : tab.items) {
            const QString name = QLatin1String(item.name);
            // The first command whose name starts with Edit or View is the one for a double click:
            // Edit_Contract_Signatory on the signatory tab, ViewDocument on the document tab. The
            // order of the items in the table therefore matters.
            if (name.startsWith(QLatin1String("Edit")) || name.startsWith(QLatin1String("View"))) {
                QAction *action = Command(name);
                if (action->isEnabled() && action->isVisible())
                    action->trigger();
                // Stops at the first match even when it is disabled, so that no later command runs
                // in its place.
                return;
            }
        }
    }
}
