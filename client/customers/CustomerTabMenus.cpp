/*
 * Describes the popup menus of the customer window's detail tabs as tables, and runs the few
 * commands that these menus carry out themselves. buildMenuRows fills one row per menu with its
 * commands, dataset and enabling rules; the rows are built once and shared by the lookup functions
 * and by the base class KzDetailTabMenus. A tab finds its menu by the menu name in its detail tab
 * row, so several tabs can share one menu, and prepareMenu and the caption kind adapt it to the
 * active tab. Rights that the tables do not express are applied in applyModuleRights. The own
 * commands read the current rows of the window's data module and pass them to the calendar,
 * messenger or project services.
 */
#include "client/customers/CustomerTabMenus.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>

#include "client/core/DM_Client.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerCommandNames.h"
#include "client/customers/CustomerDetailTabs.h"
#include "client/customers/CustomerManager.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/faces/KzPipelineServices.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridParts.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

using Run = KzTabCommandRun;
using DM = TCustomerManagerDMForm;
namespace S = KzMenuState;

// One rule: the commands it governs, the KzMenuState bits joined with |, and the rights asked for.
// Conditions of 0 and an empty rights list ask for nothing.
KzMenuStateEntry when(QStringList commands, unsigned conditions, QList<KzRightNeed> rights = {})
{
    return KzMenuStateEntry{std::move(commands), conditions, std::move(rights)};
}

// Named after the right type rtEdit, not after the operation: edit("rcContract", roReadOnly) asks
// for no more than reading.
KzRightNeed edit(const char *rightClass, TUserRightOper oper)
{
    return KzRightNeed{QString::fromLatin1(rightClass), rtEdit, oper};
}

// Used for commands that depend on access to another part of the program, such as ToSale and
// ToQuote. Such a right is always asked for with roReadOnly.
KzRightNeed systemRight(const char *rightClass)
{
    return KzRightNeed{QString::fromLatin1(rightClass), rtSystem, roReadOnly};
}

// Builds the rows in one pass. Each menu is filled in a local and then copied into the list, so a
// setting made after its "rows <<" line would be lost. A row's name must equal the menu name in
// the detail tab table exactly, or kzCustomerTabMenu will not find it.
QList<CustomerTabMenuRow> buildMenuRows()
{
    QList<CustomerTabMenuRow> rows;

    CustomerTabMenuRow contacts;
    contacts.name = QStringLiteral("ContactPopupMenu");
    contacts.dataSet = &DM::ContactDataSet;
    // A Twin entry has its own command name, here NewContact_1, and names the command it stands
    // for, here NewContact. The two are separate commands, so rules and rights have to list both
    // names.
    contacts.commands = {kzTabCommand(KzCustomerCommand::NewContact_1, "CustomerForm_NewContact", Run::Twin,
                                      KzCustomerCommand::NewContact),
                         kzTabCommand(KzCustomerCommand::EditContact_1, "CustomerForm_EditContact", Run::Twin,
                                      KzCustomerCommand::EditContact),
                         kzTabCommand(KzCustomerCommand::DeleteContact_1, "CustomerForm_DeleteContact", Run::Twin,
                                      KzCustomerCommand::DeleteContact),
                         kzAfterSeparator(kzTabCommand(KzCustomerCommand::ToPhone, "ContactForm_ToPhone")),
                         kzTabCommand(KzCustomerCommand::Contact_QQ, "CustomerForm_ContactQQ", Run::Window),
                         kzTabCommand(KzCustomerCommand::Contact_MSN, "CustomerForm_ContactMSN", Run::Window),
                         kzAfterSeparator(kzTabCommand(KzCustomerCommand::SendNote_1, "CustomerManagerForm_SendNote")),
                         kzTabCommand(KzCustomerCommand::SendMail_1, "CustomerForm_SendMail"),
                         kzTabCommand(KzCustomerCommand::SearchMail_1, "CustomerForm_SearchMail")};
    contacts.commands << kzGridMenuCommands(QStringLiteral("Contact"), "CustomerForm_PrintContact",
                                            "CustomerForm_ExportContact");
    // The calendar commands stand between export and the column chooser.
    contacts.commands.insert(contacts.commands.size() - 3,
                             kzAfterSeparator(kzTabCommand(KzCustomerCommand::AddSchedulerEvent_1,
                                                           "CustomerForm_AddSchedulerEvent", Run::Window)));
    // The position is worked out again after the first insert. With 14 commands the first entry
    // goes to index 11; the list then has 15, so this one goes to index 12, directly behind it,
    // and the same three commands stay last.
    contacts.commands.insert(
        contacts.commands.size() - 3,
        kzTabCommand(KzCustomerCommand::AddSchedulerEvent_2, "ContactForm_AddRemind", Run::Window));
    // Originals and twins together, so that a rule never leaves one of a pair enabled while the
    // other is off.
    const QStringList contactEditing =
        kzLatin1List({KzCustomerCommand::EditContact, KzCustomerCommand::DeleteContact,
                      KzCustomerCommand::EditContact_1, KzCustomerCommand::DeleteContact_1});
    // Condition 0 asks nothing of the data at this stage; the need for a contact row is added by
    // narrowRules below. NewContact appears in neither rule, and its limit comes from
    // applyModuleRights.
    contacts.setRules = {when(contactEditing, 0)};
    contacts.applyRight = true;
    contacts.narrowRules = {when(contactEditing, S::Rows)};
    contacts.doubleClick = QString::fromLatin1(KzCustomerCommand::EditContact);
    rows << contacts;

    CustomerTabMenuRow activities;
    activities.name = QStringLiteral("Cust_ActivePopupMenu");
    activities.dataSet = &DM::Cust_ActiveDataSet;
    activities.commands = {kzTabCommand(KzCustomerCommand::NewCust_Active, "CustomerForm_NewCust_Active"),
                           kzTabCommand(KzCustomerCommand::EditCust_Active, "CustomerForm_EditCust_Active"),
                           kzTabCommand(KzCustomerCommand::DeleteCust_Active, "CustomerForm_DeleteCust_Active"),
                           kzTabCommand(KzCustomerCommand::Active_Done, "CustomerForm_Active_Done"),
                           kzAfterSeparator(kzTabCommand(KzCustomerCommand::Button_Play, "IncomingForm_PlayRecord",
                                                         Run::Twin, KzCustomerCommand::RecordPlay)),
                           kzTabCommand(KzCustomerCommand::Button_Stop, "IncomingForm_StopRecord", Run::Twin,
                                        KzCustomerCommand::RecordStop),
                           kzTabCommand(KzCustomerCommand::Button_Save, "IncomingForm_SaveRecord", Run::Twin,
                                        KzCustomerCommand::RecordSave)};
    activities.commands << kzGridMenuCommands(QStringLiteral("Cust_Active"), "CustomerForm_PrintCust_Active",
                                              "CustomerForm_ExportCust_Active");
    // NewCust_Active needs only an open list, so the first activity can be added to an empty one,
    // while the others need a row. Deleting is also held back while a row is being inserted, and
    // the recording commands ask for a recorded call under both their button and their Record
    // names.
    activities.setRules = {
        when(kzLatin1List({KzCustomerCommand::NewCust_Active}), S::Open),
        when(kzLatin1List({KzCustomerCommand::EditCust_Active, KzCustomerCommand::Active_Done}), S::Rows),
        when(kzLatin1List({KzCustomerCommand::DeleteCust_Active}), S::Rows | S::NotInserting),
        when(kzLatin1List({KzCustomerCommand::Button_Play, KzCustomerCommand::Button_Stop,
                           KzCustomerCommand::Button_Save, KzCustomerCommand::RecordPlay, KzCustomerCommand::RecordStop,
                           KzCustomerCommand::RecordSave}),
             S::Rows | S::RecordedCall),
    };
    activities.applyRight = true;
    activities.doubleClick = QString::fromLatin1(KzCustomerCommand::EditCust_Active);
    rows << activities;

    // Project captions carry the kind of the active tab in %1.
    CustomerTabMenuRow projects;
    projects.name = QStringLiteral("ProjectPopupMenu");
    projects.dataSet = &DM::ProjectDataSet;
    // The %1 is replaced by projectKind of the tab: on the ctsAfterSale tab
    // "CustomerForm_NewProject_%1" becomes "CustomerForm_NewProject_SaleAfter", and
    // "CustomerForm_%1Manager" becomes "CustomerForm_SaleAfterManager". One set of commands thus
    // serves the project tabs of each kind.
    projects.commands = {
        kzTabCommand(KzCustomerCommand::NewProject, "CustomerForm_NewProject_%1"),
        kzTabCommand(KzCustomerCommand::EditProject, "CustomerForm_EditProject_%1"),
        kzTabCommand(KzCustomerCommand::DeleteProject, "CustomerForm_DeleteProject_%1"),
        kzAfterSeparator(kzTabCommand(KzCustomerCommand::ChanceManager, "CustomerForm_%1Manager", Run::Window))};
    // The only menu that passes a fourth argument, SetGrid_Project; the other menus leave it at
    // its default.
    projects.commands << kzGridMenuCommands(QStringLiteral("Project"), "CustomerForm_PrintProject_%1",
                                            "CustomerForm_ExportProject_%1",
                                            QString::fromLatin1(KzCustomerCommand::SetGrid_Project));
    projects.setRules = {when(kzLatin1List({KzCustomerCommand::NewProject}), S::Open),
                         when(kzLatin1List({KzCustomerCommand::ChanceManager, KzCustomerCommand::EditProject,
                                            KzCustomerCommand::DeleteProject}),
                              S::Rows)};
    projects.applyRight = true;
    projects.doubleClick = QString::fromLatin1(KzCustomerCommand::EditProject);
    rows << projects;

    CustomerTabMenuRow forecasts;
    forecasts.name = QStringLiteral("SalesForecastPopupMenu");
    forecasts.dataSet = &DM::SalesForecastDataSet;
    forecasts.commands = {kzTabCommand(KzCustomerCommand::NewSalesForecast, "CustomerForm_NewSalesForecast"),
                          kzTabCommand(KzCustomerCommand::EditSalesForecast, "CustomerForm_EditSalesForecast"),
                          kzTabCommand(KzCustomerCommand::DeleteSalesForecast, "CustomerForm_DeleteSalesForecast")};
    forecasts.commands << kzGridMenuCommands(QStringLiteral("SalesForecast"), "CustomerForm_PrintSalesForecast",
                                             "CustomerForm_ExportSalesForecast");
    // Same pattern as the projects: adding needs an open list, editing and deleting need a row.
    forecasts.setRules = {
        when(kzLatin1List({KzCustomerCommand::NewSalesForecast}), S::Open),
        when(kzLatin1List({KzCustomerCommand::EditSalesForecast, KzCustomerCommand::DeleteSalesForecast}), S::Rows)};
    forecasts.applyRight = true;
    forecasts.doubleClick = QString::fromLatin1(KzCustomerCommand::EditSalesForecast);
    rows << forecasts;

    CustomerTabMenuRow documents;
    documents.name = QStringLiteral("DocumentPopupMenu");
    documents.dataSet = &DM::DocumentDataSet;
    documents.commands = {kzTabCommand(KzCustomerCommand::NewDocument, "CustomerForm_NewDocument"),
                          kzTabCommand(KzCustomerCommand::ViewDocument, "CustomerForm_ViewDocument"),
                          kzTabCommand(KzCustomerCommand::DeleteDocument, "CustomerForm_DeleteDocument")};
    documents.commands << kzGridMenuCommands(QStringLiteral("Document"), "CustomerForm_PrintDocument",
                                             "CustomerForm_ExportDocument");
    // The rights come first here; the dataset then only narrows them.
    documents.applyRight = true;
    // This menu has no setRules. With an open but empty list the rule for NewDocument still holds,
    // while viewing and deleting are switched off for want of a row.
    documents.narrowRules = {
        when(kzLatin1List({KzCustomerCommand::NewDocument}), S::Open),
        when(kzLatin1List({KzCustomerCommand::ViewDocument, KzCustomerCommand::DeleteDocument}), S::Rows)};
    documents.doubleClick = QString::fromLatin1(KzCustomerCommand::ViewDocument);
    rows << documents;

    CustomerTabMenuRow sales;
    sales.name = QStringLiteral("SalePopupMenu");
    sales.dataSet = &DM::SaleDataSet;
    // The column that tells whether the current row was reviewed. The menus that set it are the
    // ones whose rules use Reviewed or NotReviewed; a new rule with either condition needs it set.
    sales.reviewField = QStringLiteral("Sale_Order_Review");
    // kzViewCaption gives the edit command a second caption key, here CustomerForm_ViewSale,
    // beside its normal one.
    sales.commands = {
        kzTabCommand(KzCustomerCommand::NewSale, "CustomerForm_NewSale"),
        kzViewCaption(kzTabCommand(KzCustomerCommand::EditSale, "CustomerForm_EditSale"), "CustomerForm_ViewSale"),
        kzTabCommand(KzCustomerCommand::DeleteSale, "CustomerForm_DeleteSale"),
        kzAfterSeparator(kzTabCommand(KzCustomerCommand::ConvertContract, "CustomerForm_ConvertContract")),
        kzTabCommand(KzCustomerCommand::NewConsignment, "ExpressageManagerForm_NewConsignment"),
        kzAfterSeparator(kzTabCommand(KzCustomerCommand::ToSale, "MainForm_NavigationSalesManager"))};
    sales.commands << kzGridMenuCommands(QStringLiteral("Sale"), "CustomerForm_PrintSale", "CustomerForm_ExportSale");
    // This menu leaves applyRight unset and names the rights in the rules instead. A command that
    // creates a record elsewhere asks for the right of what it creates: ConvertContract needs
    // roInsert on rcContract, not a right on sales.
    sales.setRules = {
        when(kzLatin1List({KzCustomerCommand::EditSale}), S::Rows, {edit("rcCustomerSales", roEdit)}),
        when(kzLatin1List({KzCustomerCommand::DeleteSale}), S::Rows | S::NotReviewed,
             {edit("rcCustomerSales", roDelete)}),
        when(kzLatin1List({KzCustomerCommand::ToSale}), S::Rows, {systemRight("rcSalesManager")}),
        when(kzLatin1List({KzCustomerCommand::NewConsignment}), S::Rows, {systemRight("rcExpressage")}),
        when(kzLatin1List({KzCustomerCommand::ConvertContract}), S::Rows, {edit("rcContract", roInsert)}),
    };
    sales.doubleClick = QString::fromLatin1(KzCustomerCommand::EditSale);
    rows << sales;

    CustomerTabMenuRow contracts;
    contracts.name = QStringLiteral("ContractPopupMenu");
    contracts.dataSet = &DM::ContractDataSet;
    contracts.reviewField = QStringLiteral("Contract_Reviewed");
    contracts.commands = {
        kzTabCommand(KzCustomerCommand::NewContract, "CustomerForm_NewContract"),
        kzViewCaption(kzTabCommand(KzCustomerCommand::EditContract, "CustomerForm_EditContract"),
                      "CustomerForm_ViewContract"),
        kzTabCommand(KzCustomerCommand::DeleteContract, "CustomerForm_DeleteContract"),
        kzAfterSeparator(kzTabCommand(KzCustomerCommand::ToContract, "MainForm_NavigationContractManager"))};
    contracts.commands << kzGridMenuCommands(QStringLiteral("Contract"), "CustomerForm_PrintContract",
                                             "CustomerForm_ExportContract");
    // A reviewed contract can still be opened with EditContract but not deleted. ToContract asks
    // for reading rights on the contract class, unlike ToSale and ToQuote, which ask for a system
    // right.
    contracts.setRules = {
        when(kzLatin1List({KzCustomerCommand::DeleteContract}), S::Rows | S::NotReviewed,
             {edit("rcContract", roDelete)}),
        when(kzLatin1List({KzCustomerCommand::EditContract}), S::Rows, {edit("rcContract", roEdit)}),
        when(kzLatin1List({KzCustomerCommand::ToContract}), S::Rows, {edit("rcContract", roReadOnly)}),
    };
    contracts.doubleClick = QString::fromLatin1(KzCustomerCommand::EditContract);
    // Contracts and consignments are the two menus that switch this off; the others keep the
    // default.
    contracts.doubleClickRunsStateRule = false;
    rows << contracts;

    CustomerTabMenuRow expenses;
    expenses.name = QStringLiteral("ExpensePopupMenu");
    expenses.dataSet = &DM::ExpenseDataSet;
    expenses.reviewField = QStringLiteral("Expense_Reviewed");
    expenses.commands = {kzTabCommand(KzCustomerCommand::NewExpense, "CustomerForm_NewExpsense"),
                         kzViewCaption(kzTabCommand(KzCustomerCommand::EditExpense, "CustomerForm_EditExpsense"),
                                       "CustomerForm_ViewExpsense"),
                         kzTabCommand(KzCustomerCommand::DeleteExpense, "CustomerForm_DeleteExpsense")};
    expenses.commands << kzGridMenuCommands(QStringLiteral("Expense"), "CustomerForm_PrintExpsense",
                                            "CustomerForm_ExportExpsense");
    // Every rule here also needs a row in the customer list. With a customer but no expenses,
    // NewExpense is possible and the other two are not.
    expenses.setRules = {
        when(kzLatin1List({KzCustomerCommand::NewExpense}), S::CustomerRows, {edit("rcExpense", roInsert)}),
        when(kzLatin1List({KzCustomerCommand::EditExpense}), S::CustomerRows | S::Rows, {edit("rcExpense", roEdit)}),
        when(kzLatin1List({KzCustomerCommand::DeleteExpense}), S::CustomerRows | S::Rows | S::NotReviewed,
             {edit("rcExpense", roDelete)}),
    };
    expenses.doubleClick = QString::fromLatin1(KzCustomerCommand::EditExpense);
    rows << expenses;

    CustomerTabMenuRow quotes;
    quotes.name = QStringLiteral("QuotePopupMenu");
    quotes.dataSet = &DM::QuoteDataSet;
    quotes.reviewField = QStringLiteral("Quote_Review");
    quotes.commands = {kzTabCommand(KzCustomerCommand::NewQuote, "CustomerForm_NewQuote"),
                       kzTabCommand(KzCustomerCommand::EditQuote, "CustomerForm_EditQuote"),
                       kzTabCommand(KzCustomerCommand::DeleteQuote, "CustomerForm_DeleteQuote"),
                       kzAfterSeparator(kzTabCommand(KzCustomerCommand::ConvertSale, "CustomerForm_QuoteConvertSale")),
                       kzAfterSeparator(kzTabCommand(KzCustomerCommand::ToQuote, "MainForm_NavigationQuote"))};
    quotes.commands << kzGridMenuCommands(QStringLiteral("Quote"), "CustomerForm_PrintQuote",
                                          "CustomerForm_ExportQuote");
    // ConvertSale wants a reviewed quote and DeleteQuote one that is not reviewed, so the same row
    // never allows both. Converting asks for the insert right on sales, because a sale is what it
    // creates.
    quotes.setRules = {
        when(kzLatin1List({KzCustomerCommand::ConvertSale}), S::Rows | S::Reviewed,
             {edit("rcCustomerSales", roInsert)}),
        when(kzLatin1List({KzCustomerCommand::NewQuote}), S::Open | S::CustomerRows,
             {edit("rcCustomerQuote", roInsert)}),
        when(kzLatin1List({KzCustomerCommand::EditQuote}), S::Rows, {edit("rcCustomerQuote", roEdit)}),
        when(kzLatin1List({KzCustomerCommand::DeleteQuote}), S::Rows | S::NotReviewed,
             {edit("rcCustomerQuote", roDelete)}),
        when(kzLatin1List({KzCustomerCommand::ToQuote}), S::Rows, {systemRight("rcQuote")}),
    };
    // Quotes and, further down, salebacks set no doubleClick command.
    rows << quotes;

    CustomerTabMenuRow consignments;
    consignments.name = QStringLiteral("ConsignmentPopupMenu");
    consignments.dataSet = &DM::ConsignmentDataSet;
    // NewConsignment_1 is a command apart from the NewConsignment of the sale menu although both
    // share a caption. That one needs a sale row and the rcExpressage right; this one needs only a
    // customer row.
    consignments.commands = {
        kzTabCommand(KzCustomerCommand::NewConsignment_1, "ExpressageManagerForm_NewConsignment"),
        kzTabCommand(KzCustomerCommand::EditConsignment, "ExpressageManagerForm_EditConsignment"),
        kzTabCommand(KzCustomerCommand::DeleteConsignment, "ExpressageManagerForm_DeleteConsignment")};
    consignments.commands << kzGridMenuCommands(QStringLiteral("Consignment"), "ExpressageManagerForm_Print",
                                                "ExpressageManagerForm_Export");
    consignments.setRules = {
        when(kzLatin1List({KzCustomerCommand::NewConsignment_1}), S::CustomerRows),
        when(kzLatin1List({KzCustomerCommand::EditConsignment, KzCustomerCommand::DeleteConsignment}), S::Rows)};
    consignments.doubleClick = QString::fromLatin1(KzCustomerCommand::EditConsignment);
    consignments.doubleClickRunsStateRule = false;
    rows << consignments;

    CustomerTabMenuRow salebacks;
    salebacks.name = QStringLiteral("SalebackPopupMenu");
    salebacks.dataSet = &DM::SalebackDataSet;
    salebacks.reviewField = QStringLiteral("Saleback_Order_Review");
    salebacks.commands = {kzTabCommand(KzCustomerCommand::NewSaleback, "CustomerForm_NewSaleback"),
                          kzTabCommand(KzCustomerCommand::EditSaleback, "CustomerForm_EditSaleback"),
                          kzTabCommand(KzCustomerCommand::DeleteSaleback, "CustomerForm_DeleteSaleback"),
                          kzAfterSeparator(kzTabCommand(KzCustomerCommand::ToSaleback, "MainForm_NavigationSaleback"))};
    salebacks.commands << kzGridMenuCommands(QStringLiteral("Saleback"), "MainForm_Print", "MainForm_Export");
    // The first saleback can be entered in an empty list. Once reviewed, a saleback can still be
    // opened for editing but no longer deleted.
    salebacks.setRules = {
        when(kzLatin1List({KzCustomerCommand::NewSaleback}), S::Open, {edit("rcCustomerSaleback", roInsert)}),
        when(kzLatin1List({KzCustomerCommand::EditSaleback}), S::Rows, {edit("rcCustomerSaleback", roEdit)}),
        when(kzLatin1List({KzCustomerCommand::DeleteSaleback}), S::Rows | S::NotReviewed,
             {edit("rcCustomerSaleback", roDelete)}),
        when(kzLatin1List({KzCustomerCommand::ToSaleback}), S::Rows, {systemRight("rcSaleback")}),
    };
    rows << salebacks;

    return rows;
}

// The kind of a project tab as its captions name it.
QString projectKind(TCustomerTabSheetType type)
{
    // The returned words become part of caption keys, so they must match the ends of the keys in
    // the text tables. Every tab other than ctsProject and ctsAfterSale, ctsChange among them,
    // counts as "Chance".
    switch (type) {
    case ctsProject: return QStringLiteral("Project");
    case ctsAfterSale: return QStringLiteral("SaleAfter");
    default: return QStringLiteral("Chance");
    }
}

// The commands of the activity menu that only the open activities offer.
const QStringList &activityTabOnlyCommands()
{
    // Read by prepareMenu, which hides these commands on the other tabs sharing the menu.
    static const QStringList commands = {QString::fromLatin1(KzCustomerCommand::NewCust_Active),
                                         QString::fromLatin1(KzCustomerCommand::Active_Done)};
    return commands;
}

// The project window of each kind: the class the project module registers it
// under and the main window's command that opens it.
struct ProjectWindow
{
    const char *className;
    TManagerType type;
};

// Class name and manager type belong together and are both passed to CreateByID; ctsAfterSale
// gives TProjectManagerForm_2 with mtSaleAfter. Any unlisted tab falls back to the chance window,
// so ChanceManager checks the tab first.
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

const QList<CustomerTabMenuRow> &kzCustomerTabMenuRows()
{
    // Built at the first call and never changed afterwards, so the row pointers handed out by
    // kzCustomerTabMenu stay valid.
    static const QList<CustomerTabMenuRow> rows = buildMenuRows();
    return rows;
}

// Goes from the tab type to its detail tab row and from there, by menu name, to the menu. Returns
// null when the type has no row, the row names no menu, or no menu has that name. The caller does
// not own the result.
const CustomerTabMenuRow *kzCustomerTabMenu(TCustomerTabSheetType type)
{
    const CustomerDetailTabRow *tab = kzDetailTabRowOf(kzCustomerDetailTabRows(), type);
    if (!tab || tab->menu.isEmpty())
        return nullptr;
    for (const CustomerTabMenuRow &menu : kzCustomerTabMenuRows())
        if (menu.name == tab->menu)
            return &menu;
    return nullptr;
}

QList<TCustomerTabSheetType> kzCustomerTabsOfMenu(const QString &menu)
{
    return kzTabsOfMenu(kzCustomerDetailTabRows(), menu);
}

// Gives the text key of a project command as the given tab shows it. The menu is looked up through
// ctsChange whatever the type, so that tab must always name the project menu.
QString kzProjectCommandCaptionKey(const QString &command, TCustomerTabSheetType type)
{
    const CustomerTabMenuRow *projects = kzCustomerTabMenu(ctsChange);
    // ChanceManager with ctsProject gives "CustomerForm_ProjectManager". A key without %1 is
    // returned as it stands, because QString::arg warns when there is no place marker to fill.
    for (const KzTabMenuCommand &c : projects->commands)
        if (c.name == command)
            return c.captionKey.contains(QLatin1String("%1")) ? c.captionKey.arg(projectKind(type)) : c.captionKey;
    // A command that is not in the project menu has no key here.
    return QString();
}

// ---------------------------------------------------------------- the menus

TCustomerTabMenus::TCustomerTabMenus(TCustomerManagerForm &window)
    : KzDetailTabMenus(
        &window, *window.DetailTabs, kzCustomerTabMenuRows(),
        {.module = [&window] { return window.DM(); },
         .list = &DM::CustomerDataSet,
         .operation = [this](const QString &name) { return kzTabMenuOperation(this, ownOperations(), name); },
         .applyRight = [&window] { window.ApplyRight(); },
         .captionKind = [](TCustomerTabSheetType type) { return projectKind(type); }}),
      m_window(window)
{
    // The name and InitUI come in the constructor's body, when the base is built and m_window is
    // set. The callbacks given to the base capture this object and the window, so the window has
    // to outlive the menus.
    setObjectName(QStringLiteral("CustomerTabMenus"));
    InitUI();
}

TCustomerTabMenus::~TCustomerTabMenus() = default;

// The commands the menus run themselves, by the name their menu row gives.
const QList<KzTabMenuOperation<TCustomerTabMenus>> &TCustomerTabMenus::ownOperations()
{
    using M = TCustomerTabMenus;
    // The five entries are the commands marked Run::Window in buildMenuRows. A further command of
    // that kind needs its method listed here, under the same name as in its row.
    static const QList<KzTabMenuOperation<M>> operations = {
        {KzCustomerCommand::AddSchedulerEvent_1, &M::AddSchedulerEvent_1},
        {KzCustomerCommand::AddSchedulerEvent_2, &M::AddSchedulerEvent_2},
        {KzCustomerCommand::Contact_QQ, &M::Contact_QQ},
        {KzCustomerCommand::Contact_MSN, &M::Contact_MSN},
        {KzCustomerCommand::ChanceManager, &M::ChanceManager},
    };
    return operations;
}

// Adapts a shared menu to the tab it opens on; it acts only on the menu that also serves
// ctsActived. The same actions are used on each of its tabs, so visibility is set both ways:
// hidden on ctsActived and shown again on ctsActive.
void TCustomerTabMenus::prepareMenu(const CustomerTabMenuRow &menu, TCustomerTabSheetType type)
{
    if (kzCustomerTabsOfMenu(menu.name).contains(ctsActived))
        for (const QString &name : activityTabOnlyCommands())
            if (QAction *action = Command(name))
                action->setVisible(type == ctsActive);
}

// ---------------------------------------------------------------- rights

void TCustomerTabMenus::applyModuleRights()
{
    // The contact commands and their twins: these rules only ever disable.
    const auto either = [this](TUserRightOper oper) {
        // Either class is enough: a user who may insert contact details but not the base data
        // keeps the insert commands.
        return right(KzRightNeed{QStringLiteral("rcContactBase"), rtEdit, oper})
            || right(KzRightNeed{QStringLiteral("rcContactDetail"), rtEdit, oper});
    };
    const bool contactInsert = either(roInsert);
    const bool contactEdit = either(roEdit);
    // Deleting is governed by a class of its own, rcContact, and not by the two classes above.
    const bool contactDelete = right(KzRightNeed{QStringLiteral("rcContact"), rtEdit, roDelete});
    const auto disableWithout = [this](bool allowed, std::initializer_list<const char *> commands) {
        // Returning here, instead of enabling, keeps a command off that the menu rules switched
        // off already, for example for want of a contact row.
        if (allowed)
            return;
        for (const char *name : commands)
            setEnabled(QString::fromLatin1(name), false);
    };
    disableWithout(contactInsert, {KzCustomerCommand::NewContact, KzCustomerCommand::NewContact_1});
    disableWithout(contactEdit, {KzCustomerCommand::EditContact, KzCustomerCommand::EditContact_1});
    disableWithout(contactDelete, {KzCustomerCommand::DeleteContact, KzCustomerCommand::DeleteContact_1});
    // A contact grid built later gets this from the window's next rights pass.
    if (TKzGrid *contacts = tabs().builtView(QStringLiteral("TabDetailContact")))
        contacts->navigator()->setButtonVisible(KzNavButton::Edit, contactEdit);

    // From here on only the current tab's grid is treated. Another tab gets its navigator settings
    // when this runs while that tab is current.
    const CustomerDetailTabRow *active = tabs().currentRow();
    TKzGrid *grid = active ? tabs().View(active->name) : nullptr;
    if (!grid)
        return;
    switch (active->type) {
    case ctsActive:
    case ctsChange:
    case ctsProject:
    case ctsAfterSale:
        // The navigator's edit button follows the edit right of the class.
        for (const KzTabRightLimit &limit : active->editLimits)
            if (limit.right.oper == roEdit) {
                // The first limit with roEdit decides and the search stops. A tab without such a
                // limit keeps its button as it was.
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
        // Shown only when the options allow editing in grids; missing options count as not
        // allowed. Its insert button stays hidden in either case.
        grid->setNavigatorVisible(options && options->CanGridEdit);
        break;
    }
    default: break;
    }
}

// ---------------------------------------------------------------- own commands

QString TCustomerTabMenus::currentCustomerName() const
{
    // Having no module and having no customer row both give an empty name, so callers need no
    // check of their own before asking.
    TCustomerManagerDMForm *module = this->module();
    if (!module || !kzHasRows(module->CustomerDataSet))
        return QString();
    return module->CustomerDataSet.FieldByName(QStringLiteral("Cust_Name")).AsString();
}

// Looks at the contact list alone; whether there is a customer at all is for the caller to check.
QString TCustomerTabMenus::currentContactName() const
{
    TCustomerManagerDMForm *module = this->module();
    if (!module || !kzHasRows(module->ContactDataSet))
        return QString();
    return module->ContactDataSet.FieldByName(QStringLiteral("Contact_Name")).AsString();
}

void TCustomerTabMenus::AddSchedulerEvent_1()
{
    // Without a customer the entry names nobody.
    TCustomerManagerDMForm *module = this->module();
    // One test decides both names, so a contact is never passed on without its customer. With a
    // customer but no contacts, the customer's name goes along with an empty contact.
    const bool customerRows = module && kzHasRows(module->CustomerDataSet);
    const QString customer = customerRows ? currentCustomerName() : QString();
    const QString contact = customerRows ? currentContactName() : QString();
    // A false result is reported to the user as a missing calendar, by way of the exception.
    if (!KzSchedulerServices::AddEvent(KzSchedulerServices::PartyKind::Customer, NewGUIDText(), QString(), QString(),
                                       customer, contact, QString()))
        throw KzError(kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}

// Adds a birthday reminder for the current contact. Without a customer row it becomes an ordinary
// calendar entry; with a customer but no usable birthday it stops with an error before the
// calendar is called.
void TCustomerTabMenus::AddSchedulerEvent_2()
{
    TCustomerManagerDMForm *module = this->module();
    if (!module || !kzHasRows(module->CustomerDataSet)) {
        AddSchedulerEvent_1();
        return;
    }
    KzDataSet &contacts = module->ContactDataSet;
    // FindField gives null for a missing column, so an empty contact list and a list without that
    // column both end in the same message as an empty birthday.
    const KzField *birthday = kzHasRows(contacts) ? contacts.FindField(QStringLiteral("Contact_Birthday")) : nullptr;
    // The order matters: the pointer is tested before the field is read, and a null value before
    // its date is judged.
    if (!birthday || birthday->IsNull() || !birthday->AsDateTime().isValid())
        throw KzError(kzUiText(QStringLiteral("ContactForm_AddRemindError")));
    // Only the date is handed over; any time of day stored with the birthday is dropped.
    if (!KzSchedulerServices::AddBirthdayEvent(KzSchedulerServices::PartyKind::Customer, NewGUIDText(), QString(),
                                               QString(), currentCustomerName(), currentContactName(),
                                               birthday->AsDateTime().date()))
        throw KzError(kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}

void TCustomerTabMenus::Contact_QQ()
{
    TCustomerManagerDMForm *module = this->module();
    // The list must be open before its field is asked for. The field itself is passed, not its
    // text.
    if (module && DM_ClientForm && module->ContactDataSet.Active())
        DM_ClientForm->OpenQQ(module->ContactDataSet.FieldByName(QStringLiteral("Contact_QQ")));
}

void TCustomerTabMenus::Contact_MSN()
{
    TCustomerManagerDMForm *module = this->module();
    // Same conditions as Contact_QQ, with the Contact_MSN field.
    if (module && DM_ClientForm && module->ContactDataSet.Active())
        DM_ClientForm->OpenMSN(module->ContactDataSet.FieldByName(QStringLiteral("Contact_MSN")));
}

// Opens the current project in the project window that fits the active tab. In spite of its name
// it serves all three kinds, and it does nothing without a project row or on any other tab.
void TCustomerTabMenus::ChanceManager()
{
    TCustomerManagerDMForm *module = this->module();
    if (!module || !kzHasRows(module->ProjectDataSet))
        return;
    const TCustomerTabSheetType active = m_window.GetTabSheetType();
    // Needed because projectWindow would answer an unrelated tab with the chance window.
    if (active != ctsChange && active != ctsProject && active != ctsAfterSale)
        return;
    const ProjectWindow window = projectWindow(active);
    const QString projectId = module->ProjectDataSet.FieldByName(QStringLiteral("Project_ID")).AsString();
    // On the ctsProject tab this passes "TProjectManagerForm_1", the row's Project_ID and
    // mtProject.
    KzPipelineFace::get().CreateByID(QString::fromLatin1(window.className), projectId, window.type);
}
