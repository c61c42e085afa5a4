// The popup menus of the channel window's detail tabs: one row per menu,
// its commands and the rules that enable them.
#include "client/partners/ChannelManagerDM.h"
#include "client/partners/PartyMenus.h"

namespace {

using ChannelDM = TChannelManagerDMForm;
using ChannelMenuRow = KzTabMenuRow<ChannelDM>;
namespace ChannelS = KzMenuState;

const kzPartyMenus::Names &channelMenuNames()
{
    static const kzPartyMenus::Names names{
        .newContact = "ChannelManagerForm_NewContact",
        .editContact = "ChannelManagerForm_EditContact",
        .deleteContact = "ChannelManagerForm_DeleteContact",
        .phoneCommand = "ToPhone",
        .phoneCaption = "ChannelManagerForm_ToPhone",
        .qqCaption = "ChannelManagerForm_ContactQQ",
        .msnCaption = "ChannelManagerForm_ContactMSN",
        .noteCaption = "ChannelManagerForm_SendNote",
        .mailCaption = "ChannelManagerForm_SendMail",
        .searchMailCaption = "ChannelManagerForm_SearchMail",
        .eventCaption = "ChannelManagerForm_AddSchedulerEvent",
        .remindCaption = "ChannelManagerForm_AddSchedulerEvent_1",
        .newActive = "ChannelManagerForm_NewActive",
        .editActive = "ChannelManagerForm_EditActive",
        .deleteActive = "ChannelManagerForm_DeleteActive",
        .doneCommand = "DoneActive",
        .doneCaption = "ChannelManagerForm_DoneActive",
        .editActived = "ChannelManagerForm_EditActived",
        .deleteActived = "ChannelManagerForm_DeleteActived",
        .newDocument = "ChannelManagerForm_NewDocument",
        .viewDocumentCommand = "ViewDocument",
        .viewDocumentCaption = "ChannelManagerForm_ViewDocument",
        .deleteDocument = "ChannelManagerForm_DeleteDocument",
        .newQuote = "ChannelManagerForm_NewQuote",
        .editQuote = "ChannelManagerForm_EditQuote",
        .deleteQuote = "ChannelManagerForm_DeleteQuote",
        .convertQuoteCommand = "ConvertSale",
        .convertQuoteCaption = "ChannelManagerForm_QuoteConvertSale",
        .convertQuoteRights = {},
        .newContract = "ChannelManagerForm_NewContract",
        .editContract = "ChannelManagerForm_EditContract",
        .deleteContract = "ChannelManagerForm_DeleteContract",
        .contractDeleteNeedsUnreviewed = true,
    };
    return names;
}

// The channel's own tabs: its customers, market activities, sale orders,
// returns and consignments.
QList<ChannelMenuRow> channelRows()
{
    QList<ChannelMenuRow> rows;
    rows << kzPartyMenus::simple<ChannelDM>(
        "MenuCustomer", &ChannelDM::CustomerDataSet,
        {kzTabCommand("SelectCustomer", "ChannelManagerForm_SelectCustomer"),
         kzTabCommand("NewCustomer", "ChannelManagerForm_NewCustomer"),
         kzTabCommand("EditCustomer", "ChannelManagerForm_EditCustomer"),
         kzTabCommand("DeleteCustomer", "ChannelManagerForm_DeleteCustomer"),
         kzAfterSeparator(kzTabCommand("ViewCustomer", "ChannelManagerForm_ViewCustomer"))},
        "Customer", kzPartyMenus::names({"EditCustomer", "DeleteCustomer", "ViewCustomer"}), "ViewCustomer");
    rows << kzPartyMenus::simple<ChannelDM>(
        "MenuMarketActive", &ChannelDM::MarketActiveDataSet,
        {kzTabCommand("NewMarketActive", "ChannelManagerForm_NewMarketActive"),
         kzTabCommand("EditMarketActive", "ChannelManagerForm_EditMarketActive"),
         kzTabCommand("DeleteMarketActive", "ChannelManagerForm_DeleteMarketActive"),
         kzAfterSeparator(kzTabCommand("AddSchedulerEvent_3", "ChannelManagerForm_AddSchedulerEvent"))},
        "MarketActive", kzPartyMenus::names({"EditMarketActive", "DeleteMarketActive"}), "EditMarketActive");
    return rows;
}

QList<ChannelMenuRow> channelSaleRows()
{
    ChannelMenuRow sale = kzPartyMenus::simple<ChannelDM>(
        "MenuSale", &ChannelDM::SaleDataSet,
        {kzTabCommand("NewSale", "ChannelManagerForm_NewSale"),
         kzViewCaption(kzTabCommand("EditSale", "ChannelManagerForm_EditSale"), "ChannelManagerForm_ViewSale"),
         kzTabCommand("DeleteSale", "ChannelManagerForm_DeleteSale"),
         kzAfterSeparator(kzTabCommand("ConvertContract", "ChannelManagerForm_ConvertContract")),
         kzTabCommand("NewConsignment_1", "ExpressageManagerForm_NewConsignment"),
         kzAfterSeparator(kzTabCommand("ToSale", "MainForm_NavigationSalesManager"))},
        "Sale", kzPartyMenus::names({"EditSale", "ConvertContract", "NewConsignment_1"}), "EditSale");
    sale.reviewField = QStringLiteral("Sale_Order_Review");
    sale.narrowRules << kzPartyMenus::when(kzPartyMenus::names({"DeleteSale"}), ChannelS::Rows | ChannelS::NotReviewed)
                     << kzPartyMenus::when(kzPartyMenus::names({"ToSale"}), ChannelS::Rows,
                                           {kzPartyMenus::module("rcSalesManager")});

    ChannelMenuRow saleback = kzPartyMenus::simple<ChannelDM>(
        "MenuSaleback", &ChannelDM::SalebackDataSet,
        {kzTabCommand("NewSaleback", "ChannelManagerForm_NewSaleback"),
         kzTabCommand("EditSaleback", "ChannelManagerForm_EditSaleback"),
         kzTabCommand("DeleteSaleback", "ChannelManagerForm_DeleteSaleback"),
         kzAfterSeparator(kzTabCommand("ToSaleback", "MainForm_NavigationSaleback"))},
        "Saleback", kzPartyMenus::names({"EditSaleback", "ToSaleback"}), "EditSaleback");
    saleback.reviewField = QStringLiteral("Saleback_Order_Review");
    saleback.narrowRules << kzPartyMenus::when(kzPartyMenus::names({"DeleteSaleback"}),
                                               ChannelS::Rows | ChannelS::NotReviewed);
    return {sale, saleback};
}

ChannelMenuRow channelConsignmentRow()
{
    return kzPartyMenus::simple<ChannelDM>(
        "MenuConsignment", &ChannelDM::ConsignmentDataSet,
        {kzTabCommand("NewConsignment", "ExpressageManagerForm_NewConsignment"),
         kzTabCommand("EditConsignment", "ExpressageManagerForm_EditConsignment"),
         kzTabCommand("DeleteConsignment", "ExpressageManagerForm_DeleteConsignment")},
        "Consignment", kzPartyMenus::names({"EditConsignment", "DeleteConsignment"}), "EditConsignment");
}

QList<ChannelMenuRow> channelBuildRows()
{
    const kzPartyMenus::Names &names = channelMenuNames();
    QList<ChannelMenuRow> rows = kzPartyMenus::contactAndActivities<ChannelDM>(names);
    rows << channelRows();
    rows << kzPartyMenus::documents<ChannelDM>(names);
    rows << channelSaleRows();
    rows << kzPartyMenus::quotes<ChannelDM>(names) << kzPartyMenus::contracts<ChannelDM>(names)
         << channelConsignmentRow();
    rows << kzPartyMenus::shareAndMove<ChannelDM>();
    return rows;
}

} // namespace

const QList<KzTabMenuRow<TChannelManagerDMForm>> &TChannelManagerDMForm::menuRows()
{
    static const QList<ChannelMenuRow> rows = channelBuildRows();
    return rows;
}
