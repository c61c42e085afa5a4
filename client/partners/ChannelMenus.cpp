// The popup menus of the channel window's detail tabs: one row per menu,
// its commands and the rules that enable them.
#include "client/partners/ChannelManagerDM.h"
#include "client/partners/PartyMenus.h"

namespace {

using DM = TChannelManagerDMForm;
using MenuRow = KzTabMenuRow<DM>;
namespace S = KzMenuState;

QList<MenuRow> buildRows()
{
    QList<MenuRow> rows;
    rows << kzPartyMenus::simple<DM>(
        "MenuContact", &DM::ContactDataSet,
        {kzTabCommand("NewContact", "ChannelManagerForm_NewContact"),
         kzTabCommand("EditContact", "ChannelManagerForm_EditContact"),
         kzTabCommand("DeleteContact", "ChannelManagerForm_DeleteContact"),
         kzAfterSeparator(kzTabCommand("ToPhone", "ChannelManagerForm_ToPhone")),
         kzAfterSeparator(kzTabCommand("Contact_QQ", "ChannelManagerForm_ContactQQ")),
         kzTabCommand("Contact_MSN", "ChannelManagerForm_ContactMSN"),
         kzAfterSeparator(kzTabCommand("SendNote_1", "ChannelManagerForm_SendNote")),
         kzTabCommand("SendMail_1", "ChannelManagerForm_SendMail"),
         kzAfterSeparator(kzTabCommand("SearchMail_1", "ChannelManagerForm_SearchMail")),
         kzAfterSeparator(kzTabCommand("AddSchedulerEvent_1", "ChannelManagerForm_AddSchedulerEvent")),
         kzTabCommand("AddSchedulerEvent_2", "ChannelManagerForm_AddSchedulerEvent_1")},
        "Contact",
        kzPartyMenus::names(
            {"EditContact", "DeleteContact", "ToPhone", "Contact_QQ", "Contact_MSN", "SendMail_1", "SearchMail_1"}),
        "EditContact");
    rows.last().narrowRules << kzPartyMenus::when(kzPartyMenus::names({"SendNote_1"}), S::Rows,
                                                  {kzPartyMenus::module("rcNoteSend")})
                            << kzPartyMenus::when(kzPartyMenus::names({"SendMail_1", "SearchMail_1"}), S::Rows,
                                                  {kzPartyMenus::module("rcMail")});
    rows << kzPartyMenus::simple<DM>(
        "MenuActive", &DM::ActiveDataSet,
        {kzTabCommand("NewActive", "ChannelManagerForm_NewActive"),
         kzTabCommand("EditActive", "ChannelManagerForm_EditActive"),
         kzTabCommand("DeleteActive", "ChannelManagerForm_DeleteActive"),
         kzTabCommand("DoneActive", "ChannelManagerForm_DoneActive"),
         kzAfterSeparator(kzTabCommand("RecordPlay", "IncomingForm_PlayRecord")),
         kzTabCommand("RecordStop", "IncomingForm_StopRecord"), kzTabCommand("RecordSave", "IncomingForm_SaveRecord")},
        "Active",
        kzPartyMenus::names({"EditActive", "DeleteActive", "DoneActive", "RecordPlay", "RecordStop", "RecordSave"}),
        "EditActive");
    rows << kzPartyMenus::simple<DM>(
        "MenuActived", &DM::ActivedDataSet,
        {kzTabCommand("EditActived", "ChannelManagerForm_EditActived"),
         kzTabCommand("DeleteActived", "ChannelManagerForm_DeleteActived"),
         kzAfterSeparator(kzTabCommand("RecordPlay_1", "IncomingForm_PlayRecord")),
         kzTabCommand("RecordStop_1", "IncomingForm_StopRecord"),
         kzTabCommand("RecordSave_1", "IncomingForm_SaveRecord")},
        "Actived",
        kzPartyMenus::names({"EditActived", "DeleteActived", "RecordPlay_1", "RecordStop_1", "RecordSave_1"}),
        "EditActived");
    rows << kzPartyMenus::simple<DM>(
        "MenuCustomer", &DM::CustomerDataSet,
        {kzTabCommand("SelectCustomer", "ChannelManagerForm_SelectCustomer"),
         kzTabCommand("NewCustomer", "ChannelManagerForm_NewCustomer"),
         kzTabCommand("EditCustomer", "ChannelManagerForm_EditCustomer"),
         kzTabCommand("DeleteCustomer", "ChannelManagerForm_DeleteCustomer"),
         kzAfterSeparator(kzTabCommand("ViewCustomer", "ChannelManagerForm_ViewCustomer"))},
        "Customer", kzPartyMenus::names({"EditCustomer", "DeleteCustomer", "ViewCustomer"}), "ViewCustomer");
    rows << kzPartyMenus::simple<DM>(
        "MenuMarketActive", &DM::MarketActiveDataSet,
        {kzTabCommand("NewMarketActive", "ChannelManagerForm_NewMarketActive"),
         kzTabCommand("EditMarketActive", "ChannelManagerForm_EditMarketActive"),
         kzTabCommand("DeleteMarketActive", "ChannelManagerForm_DeleteMarketActive"),
         kzAfterSeparator(kzTabCommand("AddSchedulerEvent_3", "ChannelManagerForm_AddSchedulerEvent"))},
        "MarketActive", kzPartyMenus::names({"EditMarketActive", "DeleteMarketActive"}), "EditMarketActive");
    rows << kzPartyMenus::simple<DM>("MenuDocument", &DM::DocumentDataSet,
                                     {kzTabCommand("NewDocument", "ChannelManagerForm_NewDocument"),
                                      kzTabCommand("ViewDocument", "ChannelManagerForm_ViewDocument"),
                                      kzTabCommand("DeleteDocument", "ChannelManagerForm_DeleteDocument")},
                                     "Document", kzPartyMenus::names({"ViewDocument", "DeleteDocument"}),
                                     "ViewDocument");

    MenuRow sale = kzPartyMenus::simple<DM>(
        "MenuSale", &DM::SaleDataSet,
        {kzTabCommand("NewSale", "ChannelManagerForm_NewSale"),
         kzViewCaption(kzTabCommand("EditSale", "ChannelManagerForm_EditSale"), "ChannelManagerForm_ViewSale"),
         kzTabCommand("DeleteSale", "ChannelManagerForm_DeleteSale"),
         kzAfterSeparator(kzTabCommand("ConvertContract", "ChannelManagerForm_ConvertContract")),
         kzTabCommand("NewConsignment_1", "ExpressageManagerForm_NewConsignment"),
         kzAfterSeparator(kzTabCommand("ToSale", "MainForm_NavigationSalesManager"))},
        "Sale", kzPartyMenus::names({"EditSale", "ConvertContract", "NewConsignment_1"}), "EditSale");
    sale.reviewField = QStringLiteral("Sale_Order_Review");
    sale.narrowRules << kzPartyMenus::when(kzPartyMenus::names({"DeleteSale"}), S::Rows | S::NotReviewed)
                     << kzPartyMenus::when(kzPartyMenus::names({"ToSale"}), S::Rows,
                                           {kzPartyMenus::module("rcSalesManager")});
    rows << sale;

    MenuRow saleback =
        kzPartyMenus::simple<DM>("MenuSaleback", &DM::SalebackDataSet,
                                 {kzTabCommand("NewSaleback", "ChannelManagerForm_NewSaleback"),
                                  kzTabCommand("EditSaleback", "ChannelManagerForm_EditSaleback"),
                                  kzTabCommand("DeleteSaleback", "ChannelManagerForm_DeleteSaleback"),
                                  kzAfterSeparator(kzTabCommand("ToSaleback", "MainForm_NavigationSaleback"))},
                                 "Saleback", kzPartyMenus::names({"EditSaleback", "ToSaleback"}), "EditSaleback");
    saleback.reviewField = QStringLiteral("Saleback_Order_Review");
    saleback.narrowRules << kzPartyMenus::when(kzPartyMenus::names({"DeleteSaleback"}), S::Rows | S::NotReviewed);
    rows << saleback;

    MenuRow quote =
        kzPartyMenus::simple<DM>("MenuQuote", &DM::QuoteDataSet,
                                 {kzTabCommand("NewQuote", "ChannelManagerForm_NewQuote"),
                                  kzTabCommand("EditQuote", "ChannelManagerForm_EditQuote"),
                                  kzTabCommand("DeleteQuote", "ChannelManagerForm_DeleteQuote"),
                                  kzAfterSeparator(kzTabCommand("ConvertSale", "ChannelManagerForm_QuoteConvertSale")),
                                  kzAfterSeparator(kzTabCommand("ToQuote", "MainForm_NavigationQuote"))},
                                 "Quote", kzPartyMenus::names({"EditQuote"}), "EditQuote");
    quote.reviewField = QStringLiteral("Quote_Review");
    quote.narrowRules << kzPartyMenus::when(kzPartyMenus::names({"DeleteQuote"}), S::Rows | S::NotReviewed)
                      << kzPartyMenus::when(kzPartyMenus::names({"ConvertSale"}), S::Rows | S::Reviewed)
                      << kzPartyMenus::when(kzPartyMenus::names({"ToQuote"}), S::Rows,
                                            {kzPartyMenus::module("rcQuote")});
    rows << quote;

    MenuRow contract =
        kzPartyMenus::simple<DM>("MenuContract", &DM::ContractDataSet,
                                 {kzTabCommand("NewContract", "ChannelManagerForm_NewContract"),
                                  kzTabCommand("EditContract", "ChannelManagerForm_EditContract"),
                                  kzTabCommand("DeleteContract", "ChannelManagerForm_DeleteContract"),
                                  kzAfterSeparator(kzTabCommand("ToContract", "MainForm_NavigationContractManager"))},
                                 "Contract", kzPartyMenus::names({"EditContract"}), "EditContract");
    contract.reviewField = QStringLiteral("Contract_Reviewed");
    contract.narrowRules << kzPartyMenus::when(kzPartyMenus::names({"DeleteContract"}), S::Rows | S::NotReviewed)
                         << kzPartyMenus::when(kzPartyMenus::names({"ToContract"}), S::Rows,
                                               {kzPartyMenus::edit("rcContract", roReadOnly)});
    rows << contract;

    rows << kzPartyMenus::simple<DM>("MenuConsignment", &DM::ConsignmentDataSet,
                                     {kzTabCommand("NewConsignment", "ExpressageManagerForm_NewConsignment"),
                                      kzTabCommand("EditConsignment", "ExpressageManagerForm_EditConsignment"),
                                      kzTabCommand("DeleteConsignment", "ExpressageManagerForm_DeleteConsignment")},
                                     "Consignment", kzPartyMenus::names({"EditConsignment", "DeleteConsignment"}),
                                     "EditConsignment");
    rows << kzPartyMenus::gridOnly<DM>("MenuShare", &DM::ShareDataSet, "Share");
    rows << kzPartyMenus::gridOnly<DM>("MenuMove", &DM::MoveDataSet, "Move");
    return rows;
}

} // namespace

const QList<KzTabMenuRow<TChannelManagerDMForm>> &TChannelManagerDMForm::menuRows()
{
    static const QList<MenuRow> rows = buildRows();
    return rows;
}
