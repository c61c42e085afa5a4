// The popup menus of the supplier window's detail tabs: one row per menu,
// its commands and the rules that enable them.
#include "client/partners/PartyMenus.h"
#include "client/partners/ProvideManagerDM.h"

namespace {

using namespace kzPartyMenus;
using DM = TProvideManagerDMForm;
using MenuRow = KzTabMenuRow<DM>;
namespace S = KzMenuState;

QList<MenuRow> buildRows()
{
    QList<MenuRow> rows;
    rows << simple<DM>(
        "MenuContact", &DM::ContactDataSet,
        {cmd("NewContact", "ProvideManagerForm_NewContact"), cmd("EditContact", "ProvideManagerForm_EditContact"),
         cmd("DeleteContact", "ProvideManagerForm_DeleteContact"),
         sep(cmd("Contact_ToPhone", "ProvideManagerForm_Contact_ToPhone")),
         sep(cmd("Contact_QQ", "ProvideManagerForm_Contact_QQ")), cmd("Contact_MSN", "ProvideManagerForm_Contact_MSN"),
         sep(cmd("SendNote_1", "ProvideManagerForm_SendNote")), cmd("SendMail_1", "ProvideManagerForm_SendMail"),
         sep(cmd("SearchMail_1", "ProvideManagerForm_SearchMail")),
         sep(cmd("AddSchedulerEvent_1", "ProvideManagerForm_AddSchedulerEvent")),
         cmd("AddSchedulerEvent_2", "ProvideManagerForm_AddRemind")},
        "Contact",
        names({"EditContact", "DeleteContact", "Contact_ToPhone", "Contact_QQ", "Contact_MSN", "SendMail_1",
               "SearchMail_1"}),
        "EditContact");
    rows.last().narrowRules << when(names({"SendNote_1"}), S::Rows, {module("rcNoteSend")})
                            << when(names({"SendMail_1", "SearchMail_1"}), S::Rows, {module("rcMail")});
    rows << simple<DM>(
        "MenuActive", &DM::ActiveDataSet,
        {cmd("NewActive", "ProvideManagerForm_NewActive"), cmd("EditActive", "ProvideManagerForm_EditActive"),
         cmd("DeleteActive", "ProvideManagerForm_DeleteActive"), cmd("ActiveDone", "ProvideManagerForm_ActiveDone"),
         sep(cmd("RecordPlay", "IncomingForm_PlayRecord")), cmd("RecordStop", "IncomingForm_StopRecord"),
         cmd("RecordSave", "IncomingForm_SaveRecord")},
        "Active", names({"EditActive", "DeleteActive", "ActiveDone", "RecordPlay", "RecordStop", "RecordSave"}),
        "EditActive");
    rows << simple<DM>(
        "MenuActived", &DM::ActivedDataSet,
        {cmd("EditActived", "ProvideManagerForm_EditActived"), cmd("DeleteActived", "ProvideManagerForm_DeleteActived"),
         sep(cmd("RecordPlay_1", "IncomingForm_PlayRecord")), cmd("RecordStop_1", "IncomingForm_StopRecord"),
         cmd("RecordSave_1", "IncomingForm_SaveRecord")},
        "Actived", names({"EditActived", "DeleteActived", "RecordPlay_1", "RecordStop_1", "RecordSave_1"}),
        "EditActived");

    MenuRow stock = simple<DM>(
        "MenuStock", &DM::StockDataSet,
        {cmd("NewStock", "ProvideManagerForm_NewStock"), cmd("EditStock", "ProvideManagerForm_EditStock"),
         cmd("DeleteStock", "ProvideManagerForm_DeleteStock"), sep(cmd("ToStock", "MainForm_NavigationStock"))},
        "Stock", names({"EditStock", "DeleteStock"}), "EditStock");
    stock.reviewField = QStringLiteral("Stock_Review");
    stock.narrowRules << when(names({"ToStock"}), S::Rows, {module("rcStock")})
                      << when(names({"DeleteStock"}), S::NotReviewed);
    rows << stock;

    // The returns' menu follows its own rules, not the window's rights.
    MenuRow stockback;
    stockback.name = QStringLiteral("MenuStockback");
    stockback.dataSet = &DM::StockbackDataSet;
    stockback.reviewField = QStringLiteral("Stockback_Review");
    stockback.commands = {cmd("NewStockback", "ProvideManagerForm_NewStockback"),
                          cmd("EditStockback", "ProvideManagerForm_EditStockback"),
                          cmd("DeleteStockback", "ProvideManagerForm_DeleteStockback"),
                          sep(cmd("ToStockback", "MainForm_NavigationStockback"))};
    stockback.commands << grid("Stockback");
    stockback.setRules = {
        when(names({"NewStockback"}), S::Open, {edit("rcProvideStockback", roInsert)}),
        when(names({"EditStockback"}), S::Rows, {edit("rcProvideStockback", roEdit)}),
        when(names({"DeleteStockback"}), S::Rows | S::NotReviewed, {edit("rcProvideStockback", roDelete)}),
        when(names({"ToStockback"}), S::Rows, {module("rcStockback")}),
    };
    stockback.doubleClick = QStringLiteral("EditStockback");
    rows << stockback;

    MenuRow quote =
        simple<DM>("MenuQuote", &DM::QuoteDataSet,
                   {cmd("NewQuote", "ProvideManagerForm_NewQuote"), cmd("EditQuote", "ProvideManagerForm_EditQuote"),
                    cmd("DeleteQuote", "ProvideManagerForm_DeleteQuote"),
                    sep(cmd("ConvertToQuote", "ProvideManagerForm_ConvertToQuote")),
                    sep(cmd("ToQuote", "MainForm_NavigationQuote"))},
                   "Quote", names({"EditQuote"}), "EditQuote");
    quote.reviewField = QStringLiteral("Quote_Review");
    quote.narrowRules << when(names({"DeleteQuote"}), S::Rows | S::NotReviewed)
                      << when(names({"ConvertToQuote"}), S::Rows | S::Reviewed, {edit("rcProvideStock", roInsert)})
                      << when(names({"ToQuote"}), S::Rows, {module("rcQuote")});
    rows << quote;

    MenuRow expense = simple<DM>(
        "MenuExpense", &DM::ExpenseDataSet,
        {cmd("NewExpense", "ProvideManagerForm_NewExpense"),
         kzViewCaption(cmd("EditExpense", "ProvideManagerForm_EditExpense"), "ProvideManagerForm_ViewExpense"),
         cmd("DeleteExpense", "ProvideManagerForm_DeleteExpense")},
        "Expense", names({"EditExpense", "DeleteExpense"}), "EditExpense");
    expense.reviewField = QStringLiteral("Expense_Reviewed");
    rows << expense;

    MenuRow contract = simple<DM>("MenuContract", &DM::ContractDataSet,
                                  {cmd("NewContract", "ProvideManagerForm_NewContract"),
                                   cmd("EditContract", "ProvideManagerForm_EditContract"),
                                   cmd("DeleteContract", "ProvideManagerForm_DeleteContract"),
                                   sep(cmd("ToContract", "MainForm_NavigationContractManager"))},
                                  "Contract", names({"EditContract", "DeleteContract"}), "EditContract");
    contract.narrowRules << when(names({"ToContract"}), S::Rows, {edit("rcContract", roReadOnly)});
    rows << contract;

    rows << simple<DM>("MenuDocument", &DM::DocumentDataSet,
                       {cmd("NewDocument", "ProvideManagerForm_NewDocument"),
                        cmd("EditDocument", "ProvideManagerForm_ViewDocument"),
                        cmd("DeleteDocument", "ProvideManagerForm_DeleteDocument")},
                       "Document", names({"EditDocument", "DeleteDocument"}), "EditDocument");

    rows << gridOnly<DM>("MenuShare", &DM::ShareDataSet, "Share");
    rows << gridOnly<DM>("MenuMove", &DM::MoveDataSet, "Move");
    return rows;
}

} // namespace

const QList<KzTabMenuRow<TProvideManagerDMForm>> &TProvideManagerDMForm::menuRows()
{
    static const QList<MenuRow> rows = buildRows();
    return rows;
}
