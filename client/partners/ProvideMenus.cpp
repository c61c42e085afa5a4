// The popup menus of the supplier window's detail tabs: one row per menu,
// its commands and the rules that enable them.
#include "client/partners/PartyMenus.h"
#include "client/partners/ProvideManagerDM.h"

namespace {

using namespace kzPartyMenus;
using ProvideMenusDM = TProvideManagerDMForm;
using ProvideMenusMenuRow = KzTabMenuRow<ProvideMenusDM>;
namespace ProvideMenusS = KzMenuState;

QList<ProvideMenusMenuRow> provideMenusBuildRows()
{
    QList<ProvideMenusMenuRow> rows;
    rows << simple<ProvideMenusDM>(
        "MenuContact", &ProvideMenusDM::ContactDataSet,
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
    rows.last().narrowRules << when(names({"SendNote_1"}), ProvideMenusS::Rows, {module("rcNoteSend")})
                            << when(names({"SendMail_1", "SearchMail_1"}), ProvideMenusS::Rows, {module("rcMail")});
    rows << simple<ProvideMenusDM>(
        "MenuActive", &ProvideMenusDM::ActiveDataSet,
        {cmd("NewActive", "ProvideManagerForm_NewActive"), cmd("EditActive", "ProvideManagerForm_EditActive"),
         cmd("DeleteActive", "ProvideManagerForm_DeleteActive"), cmd("ActiveDone", "ProvideManagerForm_ActiveDone"),
         sep(cmd("RecordPlay", "IncomingForm_PlayRecord")), cmd("RecordStop", "IncomingForm_StopRecord"),
         cmd("RecordSave", "IncomingForm_SaveRecord")},
        "Active", names({"EditActive", "DeleteActive", "ActiveDone", "RecordPlay", "RecordStop", "RecordSave"}),
        "EditActive");
    rows << simple<ProvideMenusDM>(
        "MenuActived", &ProvideMenusDM::ActivedDataSet,
        {cmd("EditActived", "ProvideManagerForm_EditActived"), cmd("DeleteActived", "ProvideManagerForm_DeleteActived"),
         sep(cmd("RecordPlay_1", "IncomingForm_PlayRecord")), cmd("RecordStop_1", "IncomingForm_StopRecord"),
         cmd("RecordSave_1", "IncomingForm_SaveRecord")},
        "Actived", names({"EditActived", "DeleteActived", "RecordPlay_1", "RecordStop_1", "RecordSave_1"}),
        "EditActived");

    ProvideMenusMenuRow stock = simple<ProvideMenusDM>(
        "MenuStock", &ProvideMenusDM::StockDataSet,
        {cmd("NewStock", "ProvideManagerForm_NewStock"), cmd("EditStock", "ProvideManagerForm_EditStock"),
         cmd("DeleteStock", "ProvideManagerForm_DeleteStock"), sep(cmd("ToStock", "MainForm_NavigationStock"))},
        "Stock", names({"EditStock", "DeleteStock"}), "EditStock");
    stock.reviewField = QStringLiteral("Stock_Review");
    stock.narrowRules << when(names({"ToStock"}), ProvideMenusS::Rows, {module("rcStock")})
                      << when(names({"DeleteStock"}), ProvideMenusS::NotReviewed);
    rows << stock;

    // The returns' menu follows its own rules, not the window's rights.
    ProvideMenusMenuRow stockback;
    stockback.name = QStringLiteral("MenuStockback");
    stockback.dataSet = &ProvideMenusDM::StockbackDataSet;
    stockback.reviewField = QStringLiteral("Stockback_Review");
    stockback.commands = {cmd("NewStockback", "ProvideManagerForm_NewStockback"),
                          cmd("EditStockback", "ProvideManagerForm_EditStockback"),
                          cmd("DeleteStockback", "ProvideManagerForm_DeleteStockback"),
                          sep(cmd("ToStockback", "MainForm_NavigationStockback"))};
    stockback.commands << grid("Stockback");
    stockback.setRules = {
        when(names({"NewStockback"}), ProvideMenusS::Open, {edit("rcProvideStockback", roInsert)}),
        when(names({"EditStockback"}), ProvideMenusS::Rows, {edit("rcProvideStockback", roEdit)}),
        when(names({"DeleteStockback"}), ProvideMenusS::Rows | ProvideMenusS::NotReviewed,
             {edit("rcProvideStockback", roDelete)}),
        when(names({"ToStockback"}), ProvideMenusS::Rows, {module("rcStockback")}),
    };
    stockback.doubleClick = QStringLiteral("EditStockback");
    rows << stockback;

    ProvideMenusMenuRow quote = simple<ProvideMenusDM>("MenuQuote", &ProvideMenusDM::QuoteDataSet,
                                                       {cmd("NewQuote", "ProvideManagerForm_NewQuote"),
                                                        cmd("EditQuote", "ProvideManagerForm_EditQuote"),
                                                        cmd("DeleteQuote", "ProvideManagerForm_DeleteQuote"),
                                                        sep(cmd("ConvertToQuote", "ProvideManagerForm_ConvertToQuote")),
                                                        sep(cmd("ToQuote", "MainForm_NavigationQuote"))},
                                                       "Quote", names({"EditQuote"}), "EditQuote");
    quote.reviewField = QStringLiteral("Quote_Review");
    quote.narrowRules << when(names({"DeleteQuote"}), ProvideMenusS::Rows | ProvideMenusS::NotReviewed)
                      << when(names({"ConvertToQuote"}), ProvideMenusS::Rows | ProvideMenusS::Reviewed,
                              {edit("rcProvideStock", roInsert)})
                      << when(names({"ToQuote"}), ProvideMenusS::Rows, {module("rcQuote")});
    rows << quote;

    ProvideMenusMenuRow expense = simple<ProvideMenusDM>(
        "MenuExpense", &ProvideMenusDM::ExpenseDataSet,
        {cmd("NewExpense", "ProvideManagerForm_NewExpense"),
         kzViewCaption(cmd("EditExpense", "ProvideManagerForm_EditExpense"), "ProvideManagerForm_ViewExpense"),
         cmd("DeleteExpense", "ProvideManagerForm_DeleteExpense")},
        "Expense", names({"EditExpense", "DeleteExpense"}), "EditExpense");
    expense.reviewField = QStringLiteral("Expense_Reviewed");
    rows << expense;

    ProvideMenusMenuRow contract = simple<ProvideMenusDM>(
        "MenuContract", &ProvideMenusDM::ContractDataSet,
        {cmd("NewContract", "ProvideManagerForm_NewContract"), cmd("EditContract", "ProvideManagerForm_EditContract"),
         cmd("DeleteContract", "ProvideManagerForm_DeleteContract"),
         sep(cmd("ToContract", "MainForm_NavigationContractManager"))},
        "Contract", names({"EditContract", "DeleteContract"}), "EditContract");
    contract.narrowRules << when(names({"ToContract"}), ProvideMenusS::Rows, {edit("rcContract", roReadOnly)});
    rows << contract;

    rows << simple<ProvideMenusDM>("MenuDocument", &ProvideMenusDM::DocumentDataSet,
                                   {cmd("NewDocument", "ProvideManagerForm_NewDocument"),
                                    cmd("EditDocument", "ProvideManagerForm_ViewDocument"),
                                    cmd("DeleteDocument", "ProvideManagerForm_DeleteDocument")},
                                   "Document", names({"EditDocument", "DeleteDocument"}), "EditDocument");

    rows << gridOnly<ProvideMenusDM>("MenuShare", &ProvideMenusDM::ShareDataSet, "Share");
    rows << gridOnly<ProvideMenusDM>("MenuMove", &ProvideMenusDM::MoveDataSet, "Move");
    return rows;
}

} // namespace

const QList<KzTabMenuRow<TProvideManagerDMForm>> &TProvideManagerDMForm::menuRows()
{
    static const QList<ProvideMenusMenuRow> rows = provideMenusBuildRows();
    return rows;
}
