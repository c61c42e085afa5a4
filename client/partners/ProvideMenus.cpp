// The popup menus of the supplier window's detail tabs: one row per menu,
// its commands and the rules that enable them.
#include "client/partners/PartnersCommandNames.h"
#include "client/partners/PartyMenus.h"
#include "client/partners/ProvideManagerDM.h"

namespace {

using ProvideDM = TProvideManagerDMForm;
using ProvideMenuRow = KzTabMenuRow<ProvideDM>;
namespace ProvideS = KzMenuState;

// The texts and command names that provideBuildRows hands to the shared builders for contacts,
// activities, quotes, contracts and documents. Entries ending in Command take a KzPartnersCommand
// constant, those ending in Caption a text key. Designated initializers must follow the order in
// which Names declares its members, so a new entry goes in at its declared place, not at the end.
const kzPartyMenus::Names &provideMenuNames()
{
    // Built on the first call and kept for the life of the program, so the reference handed out
    // stays valid.
    static const kzPartyMenus::Names names{
        .newContact = "ProvideManagerForm_NewContact",
        .editContact = "ProvideManagerForm_EditContact",
        .deleteContact = "ProvideManagerForm_DeleteContact",
        .phoneCommand = KzPartnersCommand::Contact_ToPhone,
        .phoneCaption = "ProvideManagerForm_Contact_ToPhone",
        .qqCaption = "ProvideManagerForm_Contact_QQ",
        .msnCaption = "ProvideManagerForm_Contact_MSN",
        .noteCaption = "ProvideManagerForm_SendNote",
        .mailCaption = "ProvideManagerForm_SendMail",
        .searchMailCaption = "ProvideManagerForm_SearchMail",
        .eventCaption = "ProvideManagerForm_AddSchedulerEvent",
        .remindCaption = "ProvideManagerForm_AddRemind",
        .newActive = "ProvideManagerForm_NewActive",
        .editActive = "ProvideManagerForm_EditActive",
        .deleteActive = "ProvideManagerForm_DeleteActive",
        .doneCommand = KzPartnersCommand::ActiveDone,
        .doneCaption = "ProvideManagerForm_ActiveDone",
        .editActived = "ProvideManagerForm_EditActived",
        .deleteActived = "ProvideManagerForm_DeleteActived",
        .newDocument = "ProvideManagerForm_NewDocument",
        .viewDocumentCommand = KzPartnersCommand::EditDocument,
        .viewDocumentCaption = "ProvideManagerForm_ViewDocument",
        .deleteDocument = "ProvideManagerForm_DeleteDocument",
        .newQuote = "ProvideManagerForm_NewQuote",
        .editQuote = "ProvideManagerForm_EditQuote",
        .deleteQuote = "ProvideManagerForm_DeleteQuote",
        .convertQuoteCommand = KzPartnersCommand::ConvertToQuote,
        .convertQuoteCaption = "ProvideManagerForm_ConvertToQuote",
        .convertQuoteRights = {kzPartyMenus::edit("rcProvideStock", roInsert)},
        .newContract = "ProvideManagerForm_NewContract",
        .editContract = "ProvideManagerForm_EditContract",
        .deleteContract = "ProvideManagerForm_DeleteContract",
        .contractDeleteNeedsUnreviewed = false,
    };
    return names;
}

// Purchase orders and returns.
QList<ProvideMenuRow> provideStockRows()
{
    // The order menu starts from the common pattern of simple() and is then narrowed, while the
    // returns' menu below is put together field by field.
    ProvideMenuRow stock = kzPartyMenus::simple<ProvideDM>(
        "MenuStock", &ProvideDM::StockDataSet,
        {kzTabCommand(KzPartnersCommand::NewStock, "ProvideManagerForm_NewStock"),
         kzTabCommand(KzPartnersCommand::EditStock, "ProvideManagerForm_EditStock"),
         kzTabCommand(KzPartnersCommand::DeleteStock, "ProvideManagerForm_DeleteStock"),
         kzAfterSeparator(kzTabCommand(KzPartnersCommand::ToStock, "MainForm_NavigationStock"))},
        "Stock", kzPartyMenus::names({KzPartnersCommand::EditStock, KzPartnersCommand::DeleteStock}),
        KzPartnersCommand::EditStock);
    // The same field that NewStock sets to false and DeleteStock passes on; the three have to name
    // it alike.
    stock.reviewField = QStringLiteral("Stock_Review");
    // Appended with <<, so whatever rules simple() has set stay in place. ToStock needs a row and
    // the rcStock module, because it leaves this window for another one. DeleteStock needs an
    // unreviewed order. EditStock is not named here, so these rules do not tie opening an order to
    // its review.
    stock.narrowRules << kzPartyMenus::when(kzPartyMenus::names({KzPartnersCommand::ToStock}), ProvideS::Rows,
                                            {kzPartyMenus::module("rcStock")})
                      << kzPartyMenus::when(kzPartyMenus::names({KzPartnersCommand::DeleteStock}),
                                            ProvideS::NotReviewed);

    // The returns' menu follows its own rules, not the window's rights.
    ProvideMenuRow stockback;
    stockback.name = QStringLiteral("MenuStockback");
    // A pointer to a member, not to an object: the row can be built before a data module exists
    // and is resolved against whichever instance uses it.
    stockback.dataSet = &ProvideDM::StockbackDataSet;
    stockback.reviewField = QStringLiteral("Stockback_Review");
    stockback.commands = {
        kzTabCommand(KzPartnersCommand::NewStockback, "ProvideManagerForm_NewStockback"),
        kzTabCommand(KzPartnersCommand::EditStockback, "ProvideManagerForm_EditStockback"),
        kzTabCommand(KzPartnersCommand::DeleteStockback, "ProvideManagerForm_DeleteStockback"),
        kzAfterSeparator(kzTabCommand(KzPartnersCommand::ToStockback, "MainForm_NavigationStockback"))};
    // Added after the assignment above, which replaces the whole list; placed before it, the
    // grid's commands would be lost.
    stockback.commands << kzPartyMenus::grid("Stockback");
    // One rule for each of the four return commands. NewStockback asks only for an open list,
    // since it needs no current row: with an open but empty list and all rights, New is available
    // while Edit, Delete and the jump are not. DeleteStockback joins two states with |, so a row
    // must be there and be unreviewed. The first three check insert, edit and delete on
    // rcProvideStockback, the jump checks the rcStockback module instead.
    stockback.setRules = {
        kzPartyMenus::when(kzPartyMenus::names({KzPartnersCommand::NewStockback}), ProvideS::Open,
                           {kzPartyMenus::edit("rcProvideStockback", roInsert)}),
        kzPartyMenus::when(kzPartyMenus::names({KzPartnersCommand::EditStockback}), ProvideS::Rows,
                           {kzPartyMenus::edit("rcProvideStockback", roEdit)}),
        kzPartyMenus::when(kzPartyMenus::names({KzPartnersCommand::DeleteStockback}),
                           ProvideS::Rows | ProvideS::NotReviewed,
                           {kzPartyMenus::edit("rcProvideStockback", roDelete)}),
        kzPartyMenus::when(kzPartyMenus::names({KzPartnersCommand::ToStockback}), ProvideS::Rows,
                           {kzPartyMenus::module("rcStockback")}),
    };
    // Has to be the name of a command in this menu's list; a double click then falls under the
    // same command as the menu entry.
    stockback.doubleClick = QString::fromLatin1(KzPartnersCommand::EditStockback);
    return {stock, stockback};
}

ProvideMenuRow provideExpenseRow()
{
    // EditExpense carries a second caption, ViewExpense, besides its edit caption, so one command
    // serves both for changing and for looking at an expense.
    ProvideMenuRow expense = kzPartyMenus::simple<ProvideDM>(
        "MenuExpense", &ProvideDM::ExpenseDataSet,
        {kzTabCommand(KzPartnersCommand::NewExpense, "ProvideManagerForm_NewExpense"),
         kzViewCaption(kzTabCommand(KzPartnersCommand::EditExpense, "ProvideManagerForm_EditExpense"),
                       "ProvideManagerForm_ViewExpense"),
         kzTabCommand(KzPartnersCommand::DeleteExpense, "ProvideManagerForm_DeleteExpense")},
        "Expense", kzPartyMenus::names({KzPartnersCommand::EditExpense, KzPartnersCommand::DeleteExpense}),
        KzPartnersCommand::EditExpense);
    // This field ends in Reviewed, unlike Stock_Review and Stockback_Review; NewExpense and
    // DeleteExpense use the same spelling.
    expense.reviewField = QStringLiteral("Expense_Reviewed");
    return expense;
}

// The order here is not that of TProvideTabSheetType: purchase orders come right after the
// activities, while the enum has ptsStock behind contracts, documents, expenses and quotes. An
// index into this list is therefore no tab number; a row is told apart by its name and data set.
QList<ProvideMenuRow> provideBuildRows()
{
    const kzPartyMenus::Names &names = provideMenuNames();
    QList<ProvideMenuRow> rows = kzPartyMenus::contactAndActivities<ProvideDM>(names);
    // Adds two rows at once, the orders' and the returns'.
    rows << provideStockRows();
    rows << kzPartyMenus::quotes<ProvideDM>(names) << provideExpenseRow() << kzPartyMenus::contracts<ProvideDM>(names);
    rows << kzPartyMenus::documents<ProvideDM>(names);
    rows << kzPartyMenus::shareAndMove<ProvideDM>();
    return rows;
}

} // namespace

const QList<KzTabMenuRow<TProvideManagerDMForm>> &TProvideManagerDMForm::menuRows()
{
    // Filled once, on the first call. The rows hold no instance and no supplier, so one table can
    // serve every data module of this class.
    static const QList<ProvideMenuRow> rows = provideBuildRows();
    return rows;
}
