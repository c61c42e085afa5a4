// The popup menus of the supplier window's detail tabs: one row per menu,
// its commands and the rules that enable them.
#include "client/partners/PartyMenus.h"
#include "client/partners/ProvideManagerDM.h"

namespace {

using ProvideMenusDM = TProvideManagerDMForm;
using ProvideMenusMenuRow = KzTabMenuRow<ProvideMenusDM>;
namespace ProvideMenusS = KzMenuState;

QList<ProvideMenusMenuRow> provideMenusBuildRows()
{
    QList<ProvideMenusMenuRow> rows;
    rows << kzPartyMenus::simple<ProvideMenusDM>(
        "MenuContact", &ProvideMenusDM::ContactDataSet,
        {kzTabCommand("NewContact", "ProvideManagerForm_NewContact"),
         kzTabCommand("EditContact", "ProvideManagerForm_EditContact"),
         kzTabCommand("DeleteContact", "ProvideManagerForm_DeleteContact"),
         kzAfterSeparator(kzTabCommand("Contact_ToPhone", "ProvideManagerForm_Contact_ToPhone")),
         kzAfterSeparator(kzTabCommand("Contact_QQ", "ProvideManagerForm_Contact_QQ")),
         kzTabCommand("Contact_MSN", "ProvideManagerForm_Contact_MSN"),
         kzAfterSeparator(kzTabCommand("SendNote_1", "ProvideManagerForm_SendNote")),
         kzTabCommand("SendMail_1", "ProvideManagerForm_SendMail"),
         kzAfterSeparator(kzTabCommand("SearchMail_1", "ProvideManagerForm_SearchMail")),
         kzAfterSeparator(kzTabCommand("AddSchedulerEvent_1", "ProvideManagerForm_AddSchedulerEvent")),
         kzTabCommand("AddSchedulerEvent_2", "ProvideManagerForm_AddRemind")},
        "Contact",
        kzPartyMenus::names({"EditContact", "DeleteContact", "Contact_ToPhone", "Contact_QQ", "Contact_MSN",
                             "SendMail_1", "SearchMail_1"}),
        "EditContact");
    rows.last().narrowRules << kzPartyMenus::when(kzPartyMenus::names({"SendNote_1"}), ProvideMenusS::Rows,
                                                  {kzPartyMenus::module("rcNoteSend")})
                            << kzPartyMenus::when(kzPartyMenus::names({"SendMail_1", "SearchMail_1"}),
                                                  ProvideMenusS::Rows, {kzPartyMenus::module("rcMail")});
    rows << kzPartyMenus::simple<ProvideMenusDM>(
        "MenuActive", &ProvideMenusDM::ActiveDataSet,
        {kzTabCommand("NewActive", "ProvideManagerForm_NewActive"),
         kzTabCommand("EditActive", "ProvideManagerForm_EditActive"),
         kzTabCommand("DeleteActive", "ProvideManagerForm_DeleteActive"),
         kzTabCommand("ActiveDone", "ProvideManagerForm_ActiveDone"),
         kzAfterSeparator(kzTabCommand("RecordPlay", "IncomingForm_PlayRecord")),
         kzTabCommand("RecordStop", "IncomingForm_StopRecord"), kzTabCommand("RecordSave", "IncomingForm_SaveRecord")},
        "Active",
        kzPartyMenus::names({"EditActive", "DeleteActive", "ActiveDone", "RecordPlay", "RecordStop", "RecordSave"}),
        "EditActive");
    rows << kzPartyMenus::simple<ProvideMenusDM>(
        "MenuActived", &ProvideMenusDM::ActivedDataSet,
        {kzTabCommand("EditActived", "ProvideManagerForm_EditActived"),
         kzTabCommand("DeleteActived", "ProvideManagerForm_DeleteActived"),
         kzAfterSeparator(kzTabCommand("RecordPlay_1", "IncomingForm_PlayRecord")),
         kzTabCommand("RecordStop_1", "IncomingForm_StopRecord"),
         kzTabCommand("RecordSave_1", "IncomingForm_SaveRecord")},
        "Actived",
        kzPartyMenus::names({"EditActived", "DeleteActived", "RecordPlay_1", "RecordStop_1", "RecordSave_1"}),
        "EditActived");

    ProvideMenusMenuRow stock =
        kzPartyMenus::simple<ProvideMenusDM>("MenuStock", &ProvideMenusDM::StockDataSet,
                                             {kzTabCommand("NewStock", "ProvideManagerForm_NewStock"),
                                              kzTabCommand("EditStock", "ProvideManagerForm_EditStock"),
                                              kzTabCommand("DeleteStock", "ProvideManagerForm_DeleteStock"),
                                              kzAfterSeparator(kzTabCommand("ToStock", "MainForm_NavigationStock"))},
                                             "Stock", kzPartyMenus::names({"EditStock", "DeleteStock"}), "EditStock");
    stock.reviewField = QStringLiteral("Stock_Review");
    stock.narrowRules << kzPartyMenus::when(kzPartyMenus::names({"ToStock"}), ProvideMenusS::Rows,
                                            {kzPartyMenus::module("rcStock")})
                      << kzPartyMenus::when(kzPartyMenus::names({"DeleteStock"}), ProvideMenusS::NotReviewed);
    rows << stock;

    // The returns' menu follows its own rules, not the window's rights.
    ProvideMenusMenuRow stockback;
    stockback.name = QStringLiteral("MenuStockback");
    stockback.dataSet = &ProvideMenusDM::StockbackDataSet;
    stockback.reviewField = QStringLiteral("Stockback_Review");
    stockback.commands = {kzTabCommand("NewStockback", "ProvideManagerForm_NewStockback"),
                          kzTabCommand("EditStockback", "ProvideManagerForm_EditStockback"),
                          kzTabCommand("DeleteStockback", "ProvideManagerForm_DeleteStockback"),
                          kzAfterSeparator(kzTabCommand("ToStockback", "MainForm_NavigationStockback"))};
    stockback.commands << kzPartyMenus::grid("Stockback");
    stockback.setRules = {
        kzPartyMenus::when(kzPartyMenus::names({"NewStockback"}), ProvideMenusS::Open,
                           {kzPartyMenus::edit("rcProvideStockback", roInsert)}),
        kzPartyMenus::when(kzPartyMenus::names({"EditStockback"}), ProvideMenusS::Rows,
                           {kzPartyMenus::edit("rcProvideStockback", roEdit)}),
        kzPartyMenus::when(kzPartyMenus::names({"DeleteStockback"}), ProvideMenusS::Rows | ProvideMenusS::NotReviewed,
                           {kzPartyMenus::edit("rcProvideStockback", roDelete)}),
        kzPartyMenus::when(kzPartyMenus::names({"ToStockback"}), ProvideMenusS::Rows,
                           {kzPartyMenus::module("rcStockback")}),
    };
    stockback.doubleClick = QStringLiteral("EditStockback");
    rows << stockback;

    ProvideMenusMenuRow quote = kzPartyMenus::simple<ProvideMenusDM>(
        "MenuQuote", &ProvideMenusDM::QuoteDataSet,
        {kzTabCommand("NewQuote", "ProvideManagerForm_NewQuote"),
         kzTabCommand("EditQuote", "ProvideManagerForm_EditQuote"),
         kzTabCommand("DeleteQuote", "ProvideManagerForm_DeleteQuote"),
         kzAfterSeparator(kzTabCommand("ConvertToQuote", "ProvideManagerForm_ConvertToQuote")),
         kzAfterSeparator(kzTabCommand("ToQuote", "MainForm_NavigationQuote"))},
        "Quote", kzPartyMenus::names({"EditQuote"}), "EditQuote");
    quote.reviewField = QStringLiteral("Quote_Review");
    quote.narrowRules
        << kzPartyMenus::when(kzPartyMenus::names({"DeleteQuote"}), ProvideMenusS::Rows | ProvideMenusS::NotReviewed)
        << kzPartyMenus::when(kzPartyMenus::names({"ConvertToQuote"}), ProvideMenusS::Rows | ProvideMenusS::Reviewed,
                              {kzPartyMenus::edit("rcProvideStock", roInsert)})
        << kzPartyMenus::when(kzPartyMenus::names({"ToQuote"}), ProvideMenusS::Rows, {kzPartyMenus::module("rcQuote")});
    rows << quote;

    ProvideMenusMenuRow expense = kzPartyMenus::simple<ProvideMenusDM>(
        "MenuExpense", &ProvideMenusDM::ExpenseDataSet,
        {kzTabCommand("NewExpense", "ProvideManagerForm_NewExpense"),
         kzViewCaption(kzTabCommand("EditExpense", "ProvideManagerForm_EditExpense"), "ProvideManagerForm_ViewExpense"),
         kzTabCommand("DeleteExpense", "ProvideManagerForm_DeleteExpense")},
        "Expense", kzPartyMenus::names({"EditExpense", "DeleteExpense"}), "EditExpense");
    expense.reviewField = QStringLiteral("Expense_Reviewed");
    rows << expense;

    ProvideMenusMenuRow contract = kzPartyMenus::simple<ProvideMenusDM>(
        "MenuContract", &ProvideMenusDM::ContractDataSet,
        {kzTabCommand("NewContract", "ProvideManagerForm_NewContract"),
         kzTabCommand("EditContract", "ProvideManagerForm_EditContract"),
         kzTabCommand("DeleteContract", "ProvideManagerForm_DeleteContract"),
         kzAfterSeparator(kzTabCommand("ToContract", "MainForm_NavigationContractManager"))},
        "Contract", kzPartyMenus::names({"EditContract", "DeleteContract"}), "EditContract");
    contract.narrowRules << kzPartyMenus::when(kzPartyMenus::names({"ToContract"}), ProvideMenusS::Rows,
                                               {kzPartyMenus::edit("rcContract", roReadOnly)});
    rows << contract;

    rows << kzPartyMenus::simple<ProvideMenusDM>("MenuDocument", &ProvideMenusDM::DocumentDataSet,
                                                 {kzTabCommand("NewDocument", "ProvideManagerForm_NewDocument"),
                                                  kzTabCommand("EditDocument", "ProvideManagerForm_ViewDocument"),
                                                  kzTabCommand("DeleteDocument", "ProvideManagerForm_DeleteDocument")},
                                                 "Document", kzPartyMenus::names({"EditDocument", "DeleteDocument"}),
                                                 "EditDocument");

    rows << kzPartyMenus::gridOnly<ProvideMenusDM>("MenuShare", &ProvideMenusDM::ShareDataSet, "Share");
    rows << kzPartyMenus::gridOnly<ProvideMenusDM>("MenuMove", &ProvideMenusDM::MoveDataSet, "Move");
    return rows;
}

} // namespace

const QList<KzTabMenuRow<TProvideManagerDMForm>> &TProvideManagerDMForm::menuRows()
{
    static const QList<ProvideMenusMenuRow> rows = provideMenusBuildRows();
    return rows;
}
