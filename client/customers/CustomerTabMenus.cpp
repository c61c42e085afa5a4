#include "client/customers/CustomerTabMenus.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>

#include "client/core/DM_Client.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerDetailTabs.h"
#include "client/customers/CustomerManager.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridParts.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

using Run = KzTabCommandRun;
using DM = TCustomerManagerDMForm;
namespace S = KzMenuState;

KzTabMenuCommand cmd(const char *name, const char *key, Run run = Run::DataModule, const char *target = nullptr)
{
    return kzTabCommand(name, key, run, target);
}

KzTabMenuCommand sep(KzTabMenuCommand c)
{
    return kzAfterSeparator(std::move(c));
}

KzTabMenuCommand viewed(KzTabMenuCommand c, const char *viewKey)
{
    return kzViewCaption(std::move(c), viewKey);
}

QList<KzTabMenuCommand> gridCommands(const QString &suffix, const char *printKey, const char *exportKey,
                                     const QString &columnsName = QString())
{
    return kzGridMenuCommands(suffix, printKey, exportKey, columnsName);
}

KzMenuStateEntry when(QStringList commands, unsigned conditions, QList<KzRightNeed> rights = {})
{
    return KzMenuStateEntry{std::move(commands), conditions, std::move(rights)};
}

KzRightNeed edit(const char *rightClass, TUserRightOper oper)
{
    return KzRightNeed{QString::fromLatin1(rightClass), rtEdit, oper};
}

KzRightNeed systemRight(const char *rightClass)
{
    return KzRightNeed{QString::fromLatin1(rightClass), rtSystem, roReadOnly};
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromLatin1(n);
    return out;
}

QList<KzTabMenuSpec> buildMenuSpecs()
{
    QList<KzTabMenuSpec> specs;

    KzTabMenuSpec contacts;
    contacts.name = QStringLiteral("ContactPopupMenu");
    contacts.tabs = {ctsContact};
    contacts.dataSet = &DM::ContactDataSet;
    contacts.commands = {cmd("NewContact_1", "CustomerForm_NewContact", Run::Twin, "NewContact"),
                         cmd("EditContact_1", "CustomerForm_EditContact", Run::Twin, "EditContact"),
                         cmd("DeleteContact_1", "CustomerForm_DeleteContact", Run::Twin, "DeleteContact"),
                         sep(cmd("ToPhone", "ContactForm_ToPhone")),
                         cmd("Contact_QQ", "CustomerForm_ContactQQ", Run::Window),
                         cmd("Contact_MSN", "CustomerForm_ContactMSN", Run::Window),
                         sep(cmd("SendNote_1", "CustomerManagerForm_SendNote")),
                         cmd("SendMail_1", "CustomerForm_SendMail"),
                         cmd("SearchMail_1", "CustomerForm_SearchMail")};
    contacts.commands << gridCommands(QStringLiteral("Contact"), "CustomerForm_PrintContact",
                                      "CustomerForm_ExportContact");
    // The calendar commands stand between export and the column chooser.
    contacts.commands.insert(contacts.commands.size() - 3,
                             sep(cmd("AddSchedulerEvent_1", "CustomerForm_AddSchedulerEvent", Run::Window)));
    contacts.commands.insert(contacts.commands.size() - 3, cmd("AddSchedulerEvent_2", "ContactForm_AddRemind", Run::Window));
    const QStringList contactEditing = names({"EditContact", "DeleteContact", "EditContact_1", "DeleteContact_1"});
    contacts.setRules = {when(contactEditing, 0)};
    contacts.applyRight = true;
    contacts.narrowRules = {when(contactEditing, S::Rows)};
    contacts.doubleClick = QStringLiteral("EditContact");
    specs << contacts;

    KzTabMenuSpec activities;
    activities.name = QStringLiteral("Cust_ActivePopupMenu");
    activities.tabs = {ctsActive, ctsActived};
    activities.dataSet = &DM::Cust_ActiveDataSet;
    activities.commands = {cmd("NewCust_Active", "CustomerForm_NewCust_Active"),
                           cmd("EditCust_Active", "CustomerForm_EditCust_Active"),
                           cmd("DeleteCust_Active", "CustomerForm_DeleteCust_Active"),
                           cmd("Active_Done", "CustomerForm_Active_Done"),
                           sep(cmd("Button_Play", "IncomingForm_PlayRecord", Run::Twin, "RecordPlay")),
                           cmd("Button_Stop", "IncomingForm_StopRecord", Run::Twin, "RecordStop"),
                           cmd("Button_Save", "IncomingForm_SaveRecord", Run::Twin, "RecordSave")};
    activities.commands << gridCommands(QStringLiteral("Cust_Active"), "CustomerForm_PrintCust_Active",
                                        "CustomerForm_ExportCust_Active");
    activities.setRules = {
        when(names({"NewCust_Active"}), S::Open),
        when(names({"EditCust_Active", "Active_Done"}), S::Rows),
        when(names({"DeleteCust_Active"}), S::Rows | S::NotInserting),
        when(names({"Button_Play", "Button_Stop", "Button_Save", "RecordPlay", "RecordStop", "RecordSave"}),
             S::Rows | S::RecordedCall),
    };
    activities.applyRight = true;
    activities.doubleClick = QStringLiteral("EditCust_Active");
    specs << activities;

    // Project captions carry the kind of the active tab in %1.
    KzTabMenuSpec projects;
    projects.name = QStringLiteral("ProjectPopupMenu");
    projects.tabs = {ctsChange, ctsProject, ctsAfterSale};
    projects.dataSet = &DM::ProjectDataSet;
    projects.commands = {cmd("NewProject", "CustomerForm_NewProject_%1"),
                         cmd("EditProject", "CustomerForm_EditProject_%1"),
                         cmd("DeleteProject", "CustomerForm_DeleteProject_%1"),
                         sep(cmd("ChanceManager", "CustomerForm_%1Manager", Run::Window))};
    projects.commands << gridCommands(QStringLiteral("Project"), "CustomerForm_PrintProject_%1",
                                      "CustomerForm_ExportProject_%1", QStringLiteral("SetGrid_Project"));
    projects.setRules = {when(names({"NewProject"}), S::Open),
                         when(names({"ChanceManager", "EditProject", "DeleteProject"}), S::Rows)};
    projects.applyRight = true;
    projects.doubleClick = QStringLiteral("EditProject");
    specs << projects;

    KzTabMenuSpec forecasts;
    forecasts.name = QStringLiteral("SalesForecastPopupMenu");
    forecasts.tabs = {ctsProduct};
    forecasts.dataSet = &DM::SalesForecastDataSet;
    forecasts.commands = {cmd("NewSalesForecast", "CustomerForm_NewSalesForecast"),
                          cmd("EditSalesForecast", "CustomerForm_EditSalesForecast"),
                          cmd("DeleteSalesForecast", "CustomerForm_DeleteSalesForecast")};
    forecasts.commands << gridCommands(QStringLiteral("SalesForecast"), "CustomerForm_PrintSalesForecast",
                                       "CustomerForm_ExportSalesForecast");
    forecasts.setRules = {when(names({"NewSalesForecast"}), S::Open),
                          when(names({"EditSalesForecast", "DeleteSalesForecast"}), S::Rows)};
    forecasts.applyRight = true;
    forecasts.doubleClick = QStringLiteral("EditSalesForecast");
    specs << forecasts;

    KzTabMenuSpec documents;
    documents.name = QStringLiteral("DocumentPopupMenu");
    documents.tabs = {ctsDocument};
    documents.dataSet = &DM::DocumentDataSet;
    documents.commands = {cmd("NewDocument", "CustomerForm_NewDocument"),
                          cmd("ViewDocument", "CustomerForm_ViewDocument"),
                          cmd("DeleteDocument", "CustomerForm_DeleteDocument")};
    documents.commands << gridCommands(QStringLiteral("Document"), "CustomerForm_PrintDocument",
                                       "CustomerForm_ExportDocument");
    // The rights come first here; the dataset then only narrows them.
    documents.applyRight = true;
    documents.narrowRules = {when(names({"NewDocument"}), S::Open),
                             when(names({"ViewDocument", "DeleteDocument"}), S::Rows)};
    documents.doubleClick = QStringLiteral("ViewDocument");
    specs << documents;

    KzTabMenuSpec sales;
    sales.name = QStringLiteral("SalePopupMenu");
    sales.tabs = {ctsSale};
    sales.dataSet = &DM::SaleDataSet;
    sales.reviewField = QStringLiteral("Sale_Order_Review");
    sales.commands = {cmd("NewSale", "CustomerForm_NewSale"),
                      viewed(cmd("EditSale", "CustomerForm_EditSale"), "CustomerForm_ViewSale"),
                      cmd("DeleteSale", "CustomerForm_DeleteSale"),
                      sep(cmd("ConvertContract", "CustomerForm_ConvertContract")),
                      cmd("NewConsignment", "ExpressageManagerForm_NewConsignment"),
                      sep(cmd("ToSale", "MainForm_NavigationSalesManager"))};
    sales.commands << gridCommands(QStringLiteral("Sale"), "CustomerForm_PrintSale", "CustomerForm_ExportSale");
    sales.setRules = {
        when(names({"EditSale"}), S::Rows, {edit("rcCustomerSales", roEdit)}),
        when(names({"DeleteSale"}), S::Rows | S::NotReviewed, {edit("rcCustomerSales", roDelete)}),
        when(names({"ToSale"}), S::Rows, {systemRight("rcSalesManager")}),
        when(names({"NewConsignment"}), S::Rows, {systemRight("rcExpressage")}),
        when(names({"ConvertContract"}), S::Rows, {edit("rcContract", roInsert)}),
    };
    sales.doubleClick = QStringLiteral("EditSale");
    specs << sales;

    KzTabMenuSpec contracts;
    contracts.name = QStringLiteral("ContractPopupMenu");
    contracts.tabs = {ctsContract};
    contracts.dataSet = &DM::ContractDataSet;
    contracts.reviewField = QStringLiteral("Contract_Reviewed");
    contracts.commands = {cmd("NewContract", "CustomerForm_NewContract"),
                          viewed(cmd("EditContract", "CustomerForm_EditContract"), "CustomerForm_ViewContract"),
                          cmd("DeleteContract", "CustomerForm_DeleteContract"),
                          sep(cmd("ToContract", "MainForm_NavigationContractManager"))};
    contracts.commands << gridCommands(QStringLiteral("Contract"), "CustomerForm_PrintContract",
                                       "CustomerForm_ExportContract");
    contracts.setRules = {
        when(names({"DeleteContract"}), S::Rows | S::NotReviewed, {edit("rcContract", roDelete)}),
        when(names({"EditContract"}), S::Rows, {edit("rcContract", roEdit)}),
        when(names({"ToContract"}), S::Rows, {edit("rcContract", roReadOnly)}),
    };
    contracts.doubleClick = QStringLiteral("EditContract");
    contracts.doubleClickRunsStateRule = false;
    specs << contracts;

    KzTabMenuSpec expenses;
    expenses.name = QStringLiteral("ExpensePopupMenu");
    expenses.tabs = {ctsExpense};
    expenses.dataSet = &DM::ExpenseDataSet;
    expenses.reviewField = QStringLiteral("Expense_Reviewed");
    expenses.commands = {cmd("NewExpense", "CustomerForm_NewExpsense"),
                         viewed(cmd("EditExpense", "CustomerForm_EditExpsense"), "CustomerForm_ViewExpsense"),
                         cmd("DeleteExpense", "CustomerForm_DeleteExpsense")};
    expenses.commands << gridCommands(QStringLiteral("Expense"), "CustomerForm_PrintExpsense",
                                      "CustomerForm_ExportExpsense");
    expenses.setRules = {
        when(names({"NewExpense"}), S::CustomerRows, {edit("rcExpense", roInsert)}),
        when(names({"EditExpense"}), S::CustomerRows | S::Rows, {edit("rcExpense", roEdit)}),
        when(names({"DeleteExpense"}), S::CustomerRows | S::Rows | S::NotReviewed, {edit("rcExpense", roDelete)}),
    };
    expenses.doubleClick = QStringLiteral("EditExpense");
    specs << expenses;

    KzTabMenuSpec quotes;
    quotes.name = QStringLiteral("QuotePopupMenu");
    quotes.tabs = {ctsQuote};
    quotes.dataSet = &DM::QuoteDataSet;
    quotes.reviewField = QStringLiteral("Quote_Review");
    quotes.commands = {cmd("NewQuote", "CustomerForm_NewQuote"), cmd("EditQuote", "CustomerForm_EditQuote"),
                       cmd("DeleteQuote", "CustomerForm_DeleteQuote"),
                       sep(cmd("ConvertSale", "CustomerForm_QuoteConvertSale")),
                       sep(cmd("ToQuote", "MainForm_NavigationQuote"))};
    quotes.commands << gridCommands(QStringLiteral("Quote"), "CustomerForm_PrintQuote", "CustomerForm_ExportQuote");
    quotes.setRules = {
        when(names({"ConvertSale"}), S::Rows | S::Reviewed, {edit("rcCustomerSales", roInsert)}),
        when(names({"NewQuote"}), S::Open | S::CustomerRows, {edit("rcCustomerQuote", roInsert)}),
        when(names({"EditQuote"}), S::Rows, {edit("rcCustomerQuote", roEdit)}),
        when(names({"DeleteQuote"}), S::Rows | S::NotReviewed, {edit("rcCustomerQuote", roDelete)}),
        when(names({"ToQuote"}), S::Rows, {systemRight("rcQuote")}),
    };
    specs << quotes;

    KzTabMenuSpec consignments;
    consignments.name = QStringLiteral("ConsignmentPopupMenu");
    consignments.tabs = {ctsConsignment};
    consignments.dataSet = &DM::ConsignmentDataSet;
    consignments.commands = {cmd("NewConsignment_1", "ExpressageManagerForm_NewConsignment"),
                             cmd("EditConsignment", "ExpressageManagerForm_EditConsignment"),
                             cmd("DeleteConsignment", "ExpressageManagerForm_DeleteConsignment")};
    consignments.commands << gridCommands(QStringLiteral("Consignment"), "ExpressageManagerForm_Print",
                                          "ExpressageManagerForm_Export");
    consignments.setRules = {when(names({"NewConsignment_1"}), S::CustomerRows),
                             when(names({"EditConsignment", "DeleteConsignment"}), S::Rows)};
    consignments.doubleClick = QStringLiteral("EditConsignment");
    consignments.doubleClickRunsStateRule = false;
    specs << consignments;

    KzTabMenuSpec salebacks;
    salebacks.name = QStringLiteral("SalebackPopupMenu");
    salebacks.tabs = {ctsSaleback};
    salebacks.dataSet = &DM::SalebackDataSet;
    salebacks.reviewField = QStringLiteral("Saleback_Order_Review");
    salebacks.commands = {cmd("NewSaleback", "CustomerForm_NewSaleback"),
                          cmd("EditSaleback", "CustomerForm_EditSaleback"),
                          cmd("DeleteSaleback", "CustomerForm_DeleteSaleback"),
                          sep(cmd("ToSaleback", "MainForm_NavigationSaleback"))};
    salebacks.commands << gridCommands(QStringLiteral("Saleback"), "MainForm_Print", "MainForm_Export");
    salebacks.setRules = {
        when(names({"NewSaleback"}), S::Open, {edit("rcCustomerSaleback", roInsert)}),
        when(names({"EditSaleback"}), S::Rows, {edit("rcCustomerSaleback", roEdit)}),
        when(names({"DeleteSaleback"}), S::Rows | S::NotReviewed, {edit("rcCustomerSaleback", roDelete)}),
        when(names({"ToSaleback"}), S::Rows, {systemRight("rcSaleback")}),
    };
    specs << salebacks;

    return specs;
}

// The kind of a project tab as its captions name it.
QString projectKind(TCustomerTabSheetType type)
{
    switch (type) {
    case ctsProject: return QStringLiteral("Project");
    case ctsAfterSale: return QStringLiteral("SaleAfter");
    default: return QStringLiteral("Chance");
    }
}

// The commands of the activity menu that only the open activities offer.
const QStringList &activityTabOnlyCommands()
{
    static const QStringList commands = {QStringLiteral("NewCust_Active"), QStringLiteral("Active_Done")};
    return commands;
}

bool rowsIn(const KzDataSet &ds)
{
    return ds.Active() && !ds.IsEmpty();
}

// The project window of each kind: the class the project module registers it
// under and the main window's command that opens it.
struct ProjectWindow
{
    const char *className;
    TManagerType type;
};

ProjectWindow projectWindow(TCustomerTabSheetType type)
{
    switch (type) {
    case ctsProject: return {"TProjectManagerForm_1", mtProject};
    case ctsAfterSale: return {"TProjectManagerForm_2", mtSaleAfter};
    default: return {"TProjectManagerForm", mtChance};
    }
}

} // namespace

// ---------------------------------------------------------------- the tables

const QList<KzTabMenuSpec> &kzCustomerTabMenuSpecs()
{
    static const QList<KzTabMenuSpec> specs = buildMenuSpecs();
    return specs;
}

const KzTabMenuSpec *kzCustomerTabMenuSpec(TCustomerTabSheetType type)
{
    for (const KzTabMenuSpec &spec : kzCustomerTabMenuSpecs())
        if (spec.tabs.contains(type))
            return &spec;
    return nullptr;
}

QList<KzTabRightLimit> kzCustomerTabRightLimits(TCustomerTabSheetType type)
{
    const auto limit = [](const char *command, const QString &rightClass, TUserRightOper oper, bool sets = false) {
        return KzTabRightLimit{QString::fromLatin1(command), KzRightNeed{rightClass, rtEdit, oper}, sets};
    };
    switch (type) {
    case ctsActive: {
        const QString rc = QStringLiteral("rcActive");
        return {limit("NewCust_Active", rc, roInsert), limit("EditCust_Active", rc, roEdit),
                limit("Active_Done", rc, roEdit), limit("DeleteCust_Active", rc, roDelete)};
    }
    case ctsActived: {
        const QString rc = QStringLiteral("rcActived");
        return {limit("EditCust_Active", rc, roEdit), limit("DeleteCust_Active", rc, roDelete)};
    }
    case ctsChange:
    case ctsProject:
    case ctsAfterSale: {
        const QString rc = type == ctsChange    ? QStringLiteral("rcChange")
                           : type == ctsProject ? QStringLiteral("rcProject")
                                                : QStringLiteral("rcAfterSale");
        return {limit("NewProject", rc, roInsert), limit("EditProject", rc, roEdit), limit("DeleteProject", rc, roDelete)};
    }
    case ctsProduct: {
        const QString rc = QStringLiteral("rcProduct");
        return {limit("NewSalesForecast", rc, roInsert), limit("EditSalesForecast", rc, roEdit),
                limit("DeleteSalesForecast", rc, roDelete)};
    }
    case ctsDocument: {
        const QString rc = QStringLiteral("rcCustomerDocument");
        return {limit("NewDocument", rc, roInsert, true), limit("ViewDocument", rc, roEdit, true),
                limit("DeleteDocument", rc, roDelete, true)};
    }
    case ctsSale: {
        const QString rc = QStringLiteral("rcCustomerSales");
        return {limit("NewSale", rc, roInsert, true), limit("EditSale", rc, roEdit, true),
                limit("DeleteSale", rc, roDelete, true),
                KzTabRightLimit{QStringLiteral("NewConsignment"),
                                KzRightNeed{QStringLiteral("rcExpressage"), rtSystem, roReadOnly}, true}};
    }
    case ctsContract: {
        const QString rc = QStringLiteral("rcContract");
        return {limit("NewContract", rc, roInsert, true), limit("EditContract", rc, roEdit, true),
                limit("DeleteContract", rc, roDelete, true)};
    }
    default: return {};
    }
}

QString kzProjectCommandCaptionKey(const QString &command, TCustomerTabSheetType type)
{
    const KzTabMenuSpec *projects = kzCustomerTabMenuSpec(ctsChange);
    for (const KzTabMenuCommand &c : projects->commands)
        if (c.name == command)
            return c.captionKey.contains(QLatin1String("%1")) ? c.captionKey.arg(projectKind(type)) : c.captionKey;
    return QString();
}

// ---------------------------------------------------------------- the menus

TCustomerTabMenus::TCustomerTabMenus(TCustomerManagerForm &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("CustomerTabMenus"));
    buildCommands();
    buildMenus();
    InitUI();
    connect(m_window.DetailTabs, &TCustomerDetailTabs::GridContextMenuRequested, this,
            [this](TCustomerTabSheetType type, const QPoint &globalPos) { Popup(type, globalPos); });
    connect(m_window.DetailTabs, &TCustomerDetailTabs::GridDoubleClicked, this,
            [this](TCustomerTabSheetType type) { kzRunCommand([this, type] { DoubleClick(type); }); });
}

TCustomerTabMenus::~TCustomerTabMenus() = default;

TCustomerManagerDMForm *TCustomerTabMenus::dm() const
{
    return m_window.DM();
}

void TCustomerTabMenus::buildCommands()
{
    for (const KzTabMenuSpec &menu : kzCustomerTabMenuSpecs()) {
        buildGridCommands(menu);
        for (const KzTabMenuCommand &c : menu.commands) {
            if (c.run != Run::Twin && c.run != Run::Window)
                continue;
            auto *action = new QAction(this);
            action->setObjectName(c.name);
            m_commands << action;
            std::function<void()> operation;
            switch (c.run) {
            case Run::Twin:
                // The data module's command runs as if chosen itself; the
                // twin's own state, set by the menu's rules, decided.
                operation = [this, target = c.target] {
                    if (QAction *a = dm() ? dm()->Action(target) : nullptr)
                        Q_EMIT a->triggered(a->isChecked());
                };
                break;
            case Run::Window:
                if (c.name == QLatin1String("AddSchedulerEvent_1"))
                    operation = [this] { AddSchedulerEvent_1(); };
                else if (c.name == QLatin1String("AddSchedulerEvent_2"))
                    operation = [this] { AddSchedulerEvent_2(); };
                else if (c.name == QLatin1String("Contact_QQ"))
                    operation = [this] { Contact_QQ(); };
                else if (c.name == QLatin1String("Contact_MSN"))
                    operation = [this] { Contact_MSN(); };
                else if (c.name == QLatin1String("ChanceManager"))
                    operation = [this] { ChanceManager(); };
                Q_ASSERT(operation);
                break;
            default: break;
            }
            kzConnectCommand(action, &QAction::triggered, this, std::move(operation));
        }
    }
}

void TCustomerTabMenus::buildGridCommands(const KzTabMenuSpec &menu)
{
    const KzGridCommands::Names names = kzGridCommandNames(menu.commands);
    // Another tab active: the menu's grid commands do nothing.
    auto *commands = new KzGridCommands(this, names, [this, spec = &menu] { return activeGridOf(*spec); });
    m_gridCommands << commands;
    m_commands << commands->actions();
}

void TCustomerTabMenus::buildMenus()
{
    for (const KzTabMenuSpec &spec : kzCustomerTabMenuSpecs())
        m_menus << kzBuildTabMenu(&m_window, spec.name, spec.commands,
                                  [this](const QString &name) { return Command(name); });
}

QAction *TCustomerTabMenus::OwnCommand(const QString &name) const
{
    for (QAction *action : m_commands)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

QAction *TCustomerTabMenus::Command(const QString &name) const
{
    if (QAction *own = OwnCommand(name))
        return own;
    return dm() ? dm()->Action(name) : nullptr;
}

QMenu *TCustomerTabMenus::Menu(TCustomerTabSheetType type) const
{
    const QList<KzTabMenuSpec> &specs = kzCustomerTabMenuSpecs();
    for (int i = 0; i < specs.size(); ++i)
        if (specs[i].tabs.contains(type))
            return m_menus[i];
    return nullptr;
}

void TCustomerTabMenus::InitUI()
{
    const TCustomerTabSheetType active = m_window.GetTabSheetType();
    for (const KzTabMenuSpec &spec : kzCustomerTabMenuSpecs())
        setCaptions(spec, spec.tabs.contains(active) ? active : spec.tabs.first());
}

void TCustomerTabMenus::setCaptions(const KzTabMenuSpec &menu, TCustomerTabSheetType type)
{
    const bool reviewed = !menu.reviewField.isEmpty() && holds(menu, KzMenuState::Rows | KzMenuState::Reviewed);
    kzSetTabMenuCaptions(menu.commands, [this](const QString &name) { return Command(name); }, reviewed,
                         projectKind(type));
}

// ---------------------------------------------------------------- state rules

bool TCustomerTabMenus::holds(const KzTabMenuSpec &menu, unsigned conditions) const
{
    TCustomerManagerDMForm *module = dm();
    return module && kzMenuStateHolds(module->*menu.dataSet, module->CustomerDataSet, menu.reviewField, conditions);
}

bool TCustomerTabMenus::right(const KzRightNeed &need)
{
    if (!DM_ClientForm)
        return false;
    try {
        return DM_ClientForm->CheckRight(need.rightClass, need.kind, need.oper);
    } catch (const KzError &e) {
        // A class the rights lack grants nothing; its message shows once.
        if (!m_rightErrors.contains(e.message()))
            m_rightErrors << e.message();
        return false;
    }
}

void TCustomerTabMenus::setEnabled(const QString &name, bool enabled)
{
    if (QAction *action = Command(name))
        action->setEnabled(enabled);
}

void TCustomerTabMenus::showRightErrors()
{
    if (m_depth > 0 || m_rightErrors.isEmpty())
        return;
    const QString text = m_rightErrors.join(QLatin1Char('\n'));
    m_rightErrors.clear();
    KzClientMessages::showError(text);
}

void TCustomerTabMenus::PrepareMenu(TCustomerTabSheetType type)
{
    const KzTabMenuSpec *menu = kzCustomerTabMenuSpec(type);
    if (!menu || !dm())
        return;
    ++m_depth;
    const auto done = qScopeGuard([this] {
        --m_depth;
        showRightErrors();
    });
    setCaptions(*menu, type);
    if (menu->tabs.contains(ctsActived))
        for (const QString &name : activityTabOnlyCommands())
            if (QAction *action = Command(name))
                action->setVisible(type == ctsActive);
    KzMenuStateHooks hooks;
    hooks.holds = [this, menu](unsigned conditions) { return holds(*menu, conditions); };
    hooks.right = [this](const KzRightNeed &need) { return right(need); };
    hooks.setEnabled = [this](const QString &name, bool enabled) { setEnabled(name, enabled); };
    kzApplyMenuStateRules(menu->setRules, hooks, false);
    if (menu->applyRight)
        m_window.ApplyRight();
    kzApplyMenuStateRules(menu->narrowRules, hooks, true);
}

void TCustomerTabMenus::Popup(TCustomerTabSheetType type, const QPoint &globalPos)
{
    QMenu *menu = Menu(type);
    if (!menu)
        return;
    if (!kzRunCommand([this, type] { PrepareMenu(type); }))
        return;
    menu->popup(globalPos);
}

void TCustomerTabMenus::DoubleClick(TCustomerTabSheetType type)
{
    const KzTabMenuSpec *menu = kzCustomerTabMenuSpec(type);
    if (!menu || menu->doubleClick.isEmpty())
        return;
    if (menu->doubleClickRunsStateRule)
        PrepareMenu(type);
    QAction *action = Command(menu->doubleClick);
    if (action && action->isEnabled())
        action->trigger();
}

// ---------------------------------------------------------------- rights

void TCustomerTabMenus::ApplyRight()
{
    TCustomerManagerDMForm *module = dm();
    if (!module || !DM_ClientForm)
        return;
    ++m_depth;
    const auto done = qScopeGuard([this] {
        --m_depth;
        showRightErrors();
    });

    // The contact commands and their twins: these rules only ever disable.
    const auto either = [this](TUserRightOper oper) {
        return right(KzRightNeed{QStringLiteral("rcContactBase"), rtEdit, oper}) ||
               right(KzRightNeed{QStringLiteral("rcContactDetail"), rtEdit, oper});
    };
    const bool contactInsert = either(roInsert);
    const bool contactEdit = either(roEdit);
    const bool contactDelete = right(KzRightNeed{QStringLiteral("rcContact"), rtEdit, roDelete});
    const auto disableWithout = [this](bool allowed, std::initializer_list<const char *> commands) {
        if (allowed)
            return;
        for (const char *name : commands)
            setEnabled(QString::fromLatin1(name), false);
    };
    disableWithout(contactInsert, {"NewContact", "NewContact_1"});
    disableWithout(contactEdit, {"EditContact", "EditContact_1"});
    disableWithout(contactDelete, {"DeleteContact", "DeleteContact_1"});
    if (TKzGrid *contacts = m_window.DetailTabs->View(QStringLiteral("TabDetailContact")))
        contacts->navigator()->setButtonVisible(KzNavButton::Edit, contactEdit);

    // The commands of the active tab follow the rights of its class.
    const TCustomerTabSheetType active = m_window.GetTabSheetType();
    QString activeTab;
    for (const KzDetailTabSpec &tab : kzCustomerDetailTabSpecs())
        if (tab.type == active)
            activeTab = tab.name;
    TKzGrid *grid = activeTab.isEmpty() ? nullptr : m_window.DetailTabs->View(activeTab);
    for (const KzTabRightLimit &limit : kzCustomerTabRightLimits(active)) {
        const bool allowed = right(limit.right);
        if (limit.sets || !allowed)
            setEnabled(limit.command, allowed);
    }
    if (grid) {
        switch (active) {
        case ctsActive:
        case ctsChange:
        case ctsProject:
        case ctsAfterSale:
            for (const KzTabRightLimit &limit : kzCustomerTabRightLimits(active))
                if (limit.right.oper == roEdit) {
                    grid->navigator()->setButtonVisible(KzNavButton::Edit, right(limit.right));
                    break;
                }
            break;
        case ctsActived: {
            // The history is never added to; its navigator is the option's.
            const TSystemOptions *options = DM_ClientForm->SystemOptions();
            grid->setNewItemRowVisible(false);
            grid->navigator()->setButtonVisible(KzNavButton::Insert, false);
            grid->setCellSelect(true);
            grid->setNavigatorVisible(options && options->CanGridEdit);
            break;
        }
        default: break;
        }
    }

    // Print and export of every tab grid.
    for (KzGridCommands *commands : m_gridCommands)
        commands->applyRights(
            [this](const QString &rightClass) { return right(KzRightNeed{rightClass, rtSystem, roReadOnly}); });
}

// ---------------------------------------------------------------- own commands

TKzGrid *TCustomerTabMenus::activeGridOf(const KzTabMenuSpec &menu) const
{
    const TCustomerTabSheetType active = m_window.GetTabSheetType();
    if (!menu.tabs.contains(active))
        return nullptr;
    for (const KzDetailTabSpec &tab : kzCustomerDetailTabSpecs())
        if (tab.type == active)
            return m_window.DetailTabs->View(tab.name);
    return nullptr;
}

QString TCustomerTabMenus::currentCustomerName() const
{
    TCustomerManagerDMForm *module = dm();
    if (!module || !rowsIn(module->CustomerDataSet))
        return QString();
    return module->CustomerDataSet.FieldByName(QStringLiteral("Cust_Name")).AsString();
}

QString TCustomerTabMenus::currentContactName() const
{
    TCustomerManagerDMForm *module = dm();
    if (!module || !rowsIn(module->ContactDataSet))
        return QString();
    return module->ContactDataSet.FieldByName(QStringLiteral("Contact_Name")).AsString();
}

void TCustomerTabMenus::AddSchedulerEvent_1()
{
    // Without a customer the entry names nobody.
    TCustomerManagerDMForm *module = dm();
    const bool customerRows = module && rowsIn(module->CustomerDataSet);
    const QString customer = customerRows ? currentCustomerName() : QString();
    const QString contact = customerRows ? currentContactName() : QString();
    if (!KzSchedulerServices::AddEvent(KzSchedulerServices::PartyKind::Customer, NewGUIDText(), QString(), QString(),
                                       customer, contact, QString()))
        throw KzError(kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}

void TCustomerTabMenus::AddSchedulerEvent_2()
{
    TCustomerManagerDMForm *module = dm();
    if (!module || !rowsIn(module->CustomerDataSet)) {
        AddSchedulerEvent_1();
        return;
    }
    KzDataSet &contacts = module->ContactDataSet;
    const KzField *birthday = rowsIn(contacts) ? contacts.FindField(QStringLiteral("Contact_Birthday")) : nullptr;
    if (!birthday || birthday->IsNull() || !birthday->AsDateTime().isValid())
        throw KzError(kzUiText(QStringLiteral("ContactForm_AddRemindError")));
    if (!KzSchedulerServices::AddBirthdayEvent(KzSchedulerServices::PartyKind::Customer, NewGUIDText(), QString(),
                                               QString(), currentCustomerName(), currentContactName(),
                                               birthday->AsDateTime().date()))
        throw KzError(kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}

void TCustomerTabMenus::Contact_QQ()
{
    TCustomerManagerDMForm *module = dm();
    if (module && DM_ClientForm && module->ContactDataSet.Active())
        DM_ClientForm->OpenQQ(module->ContactDataSet.FieldByName(QStringLiteral("Contact_QQ")));
}

void TCustomerTabMenus::Contact_MSN()
{
    TCustomerManagerDMForm *module = dm();
    if (module && DM_ClientForm && module->ContactDataSet.Active())
        DM_ClientForm->OpenMSN(module->ContactDataSet.FieldByName(QStringLiteral("Contact_MSN")));
}

void TCustomerTabMenus::ChanceManager()
{
    TCustomerManagerDMForm *module = dm();
    if (!module || !rowsIn(module->ProjectDataSet))
        return;
    const TCustomerTabSheetType active = m_window.GetTabSheetType();
    if (active != ctsChange && active != ctsProject && active != ctsAfterSale)
        return;
    const ProjectWindow window = projectWindow(active);
    const QString projectId = module->ProjectDataSet.FieldByName(QStringLiteral("Project_ID")).AsString();
    const bool installed = KzPipelineFace::installed();
    KzPipelineFace::get().CreateByID(QString::fromLatin1(window.className), projectId, window.type);
    // Until the project module lands, its placeholder window of the kind shows.
    if (!installed)
        KzMainWindowServices::ClickCommand(KzMainWindowServices::ProjectWindowCommand + int(window.type));
}
