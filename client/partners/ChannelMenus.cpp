// The popup menus of the channel window's detail tabs: one row per menu,
// its commands and the rules that enable them.
#include "client/partners/ChannelManagerDM.h"
#include "client/partners/PartyMenus.h"

namespace {

using namespace kzPartyMenus;
using DM = TChannelManagerDMForm;
using MenuRow = KzTabMenuRow<DM>;
namespace S = KzMenuState;

QList<MenuRow> buildRows()
{
    QList<MenuRow> rows;
    rows << simple<DM>(
        "MenuContact", &DM::ContactDataSet,
        {cmd("NewContact", "ChannelManagerForm_NewContact"), cmd("EditContact", "ChannelManagerForm_EditContact"),
         cmd("DeleteContact", "ChannelManagerForm_DeleteContact"), sep(cmd("ToPhone", "ChannelManagerForm_ToPhone")),
         sep(cmd("Contact_QQ", "ChannelManagerForm_ContactQQ")), cmd("Contact_MSN", "ChannelManagerForm_ContactMSN"),
         sep(cmd("SendNote_1", "ChannelManagerForm_SendNote")), cmd("SendMail_1", "ChannelManagerForm_SendMail"),
         sep(cmd("SearchMail_1", "ChannelManagerForm_SearchMail")),
         sep(cmd("AddSchedulerEvent_1", "ChannelManagerForm_AddSchedulerEvent")),
         cmd("AddSchedulerEvent_2", "ChannelManagerForm_AddSchedulerEvent_1")},
        "Contact",
        names({"EditContact", "DeleteContact", "ToPhone", "Contact_QQ", "Contact_MSN", "SendMail_1", "SearchMail_1"}),
        "EditContact");
    rows.last().narrowRules << when(names({"SendNote_1"}), S::Rows, {module("rcNoteSend")})
                            << when(names({"SendMail_1", "SearchMail_1"}), S::Rows, {module("rcMail")});
    rows << simple<DM>(
        "MenuActive", &DM::ActiveDataSet,
        {cmd("NewActive", "ChannelManagerForm_NewActive"), cmd("EditActive", "ChannelManagerForm_EditActive"),
         cmd("DeleteActive", "ChannelManagerForm_DeleteActive"), cmd("DoneActive", "ChannelManagerForm_DoneActive"),
         sep(cmd("RecordPlay", "IncomingForm_PlayRecord")), cmd("RecordStop", "IncomingForm_StopRecord"),
         cmd("RecordSave", "IncomingForm_SaveRecord")},
        "Active", names({"EditActive", "DeleteActive", "DoneActive", "RecordPlay", "RecordStop", "RecordSave"}),
        "EditActive");
    rows << simple<DM>(
        "MenuActived", &DM::ActivedDataSet,
        {cmd("EditActived", "ChannelManagerForm_EditActived"), cmd("DeleteActived", "ChannelManagerForm_DeleteActived"),
         sep(cmd("RecordPlay_1", "IncomingForm_PlayRecord")), cmd("RecordStop_1", "IncomingForm_StopRecord"),
         cmd("RecordSave_1", "IncomingForm_SaveRecord")},
        "Actived", names({"EditActived", "DeleteActived", "RecordPlay_1", "RecordStop_1", "RecordSave_1"}),
        "EditActived");
    rows << simple<DM>("MenuCustomer", &DM::CustomerDataSet,
                       {cmd("SelectCustomer", "ChannelManagerForm_SelectCustomer"),
                        cmd("NewCustomer", "ChannelManagerForm_NewCustomer"),
                        cmd("EditCustomer", "ChannelManagerForm_EditCustomer"),
                        cmd("DeleteCustomer", "ChannelManagerForm_DeleteCustomer"),
                        sep(cmd("ViewCustomer", "ChannelManagerForm_ViewCustomer"))},
                       "Customer", names({"EditCustomer", "DeleteCustomer", "ViewCustomer"}), "ViewCustomer");
    rows << simple<DM>("MenuMarketActive", &DM::MarketActiveDataSet,
                       {cmd("NewMarketActive", "ChannelManagerForm_NewMarketActive"),
                        cmd("EditMarketActive", "ChannelManagerForm_EditMarketActive"),
                        cmd("DeleteMarketActive", "ChannelManagerForm_DeleteMarketActive"),
                        sep(cmd("AddSchedulerEvent_3", "ChannelManagerForm_AddSchedulerEvent"))},
                       "MarketActive", names({"EditMarketActive", "DeleteMarketActive"}), "EditMarketActive");
    rows << simple<DM>("MenuDocument", &DM::DocumentDataSet,
                       {cmd("NewDocument", "ChannelManagerForm_NewDocument"),
                        cmd("ViewDocument", "ChannelManagerForm_ViewDocument"),
                        cmd("DeleteDocument", "ChannelManagerForm_DeleteDocument")},
                       "Document", names({"ViewDocument", "DeleteDocument"}), "ViewDocument");

    MenuRow sale =
        simple<DM>("MenuSale", &DM::SaleDataSet,
                   {cmd("NewSale", "ChannelManagerForm_NewSale"),
                    kzViewCaption(cmd("EditSale", "ChannelManagerForm_EditSale"), "ChannelManagerForm_ViewSale"),
                    cmd("DeleteSale", "ChannelManagerForm_DeleteSale"),
                    sep(cmd("ConvertContract", "CustomerForm_ConvertContract")),
                    cmd("NewConsignment_1", "ExpressageManagerForm_NewConsignment"),
                    sep(cmd("ToSale", "MainForm_NavigationSalesManager"))},
                   "Sale", names({"EditSale", "ConvertContract", "NewConsignment_1"}), "EditSale");
    sale.reviewField = QStringLiteral("Sale_Order_Review");
    sale.narrowRules << when(names({"DeleteSale"}), S::Rows | S::NotReviewed)
                     << when(names({"ToSale"}), S::Rows, {module("rcSalesManager")});
    rows << sale;

    MenuRow saleback = simple<DM>("MenuSaleback", &DM::SalebackDataSet,
                                  {cmd("NewSaleback", "ChannelManagerForm_NewSaleback"),
                                   cmd("EditSaleback", "ChannelManagerForm_EditSaleback"),
                                   cmd("DeleteSaleback", "ChannelManagerForm_DeleteSaleback"),
                                   sep(cmd("ToSaleback", "MainForm_NavigationSaleback"))},
                                  "Saleback", names({"EditSaleback", "ToSaleback"}), "EditSaleback");
    saleback.reviewField = QStringLiteral("Saleback_Order_Review");
    saleback.narrowRules << when(names({"DeleteSaleback"}), S::Rows | S::NotReviewed);
    rows << saleback;

    MenuRow quote = simple<DM>(
        "MenuQuote", &DM::QuoteDataSet,
        {cmd("NewQuote", "ChannelManagerForm_NewQuote"), cmd("EditQuote", "ChannelManagerForm_EditQuote"),
         cmd("DeleteQuote", "ChannelManagerForm_DeleteQuote"), sep(cmd("ConvertSale", "CustomerForm_QuoteConvertSale")),
         sep(cmd("ToQuote", "MainForm_NavigationQuote"))},
        "Quote", names({"EditQuote"}), "EditQuote");
    quote.reviewField = QStringLiteral("Quote_Review");
    quote.narrowRules << when(names({"DeleteQuote"}), S::Rows | S::NotReviewed)
                      << when(names({"ConvertSale"}), S::Rows | S::Reviewed)
                      << when(names({"ToQuote"}), S::Rows, {module("rcQuote")});
    rows << quote;

    MenuRow contract = simple<DM>("MenuContract", &DM::ContractDataSet,
                                  {cmd("NewContract", "ChannelManagerForm_NewContract"),
                                   cmd("EditContract", "ChannelManagerForm_EditContract"),
                                   cmd("DeleteContract", "ChannelManagerForm_DeleteContract"),
                                   sep(cmd("ToContract", "MainForm_NavigationContractManager"))},
                                  "Contract", names({"EditContract"}), "EditContract");
    contract.reviewField = QStringLiteral("Contract_Reviewed");
    contract.narrowRules << when(names({"DeleteContract"}), S::Rows | S::NotReviewed)
                         << when(names({"ToContract"}), S::Rows, {edit("rcContract", roReadOnly)});
    rows << contract;

    rows << simple<DM>("MenuConsignment", &DM::ConsignmentDataSet,
                       {cmd("NewConsignment", "ExpressageManagerForm_NewConsignment"),
                        cmd("EditConsignment", "ExpressageManagerForm_EditConsignment"),
                        cmd("DeleteConsignment", "ExpressageManagerForm_DeleteConsignment")},
                       "Consignment", names({"EditConsignment", "DeleteConsignment"}), "EditConsignment");
    rows << gridOnly<DM>("MenuShare", &DM::ShareDataSet, "Share");
    rows << gridOnly<DM>("MenuMove", &DM::MoveDataSet, "Move");
    return rows;
}

} // namespace

const QList<KzTabMenuRow<TChannelManagerDMForm>> &TChannelManagerDMForm::menuRows()
{
    static const QList<MenuRow> rows = buildRows();
    return rows;
}
