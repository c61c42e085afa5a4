// The popup menus of the channel window's detail tabs: one row per menu,
// its commands and the rules that enable them.
#include "client/partners/ChannelManagerDM.h"
#include "client/partners/PartnersCommandNames.h"
#include "client/partners/PartyMenus.h"

namespace {

using ChannelDM = TChannelManagerDMForm;
using ChannelMenuRow = KzTabMenuRow<ChannelDM>;
namespace ChannelS = KzMenuState;

// Hands the shared party menu builders what this window needs for its contact, activity, document,
// quote and contract menus. channelBuildRows passes the same object to contactAndActivities,
// documents, quotes and contracts, so a change to one entry here reaches whichever of them reads
// it.
const kzPartyMenus::Names &channelMenuNames()
{
    // Designated initialisers have to follow the order in which kzPartyMenus::Names declares its
    // members, so a new entry goes in at its declared place and not at the end. A member left out
    // silently takes its default. The object is built on the first call and then kept, which is
    // what makes returning a reference to it valid.
    static const kzPartyMenus::Names names{
        .newContact = "ChannelManagerForm_NewContact",
        .editContact = "ChannelManagerForm_EditContact",
        .deleteContact = "ChannelManagerForm_DeleteContact",
        .phoneCommand = KzPartnersCommand::ToPhone,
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
        .doneCommand = KzPartnersCommand::DoneActive,
        .doneCaption = "ChannelManagerForm_DoneActive",
        .editActived = "ChannelManagerForm_EditActived",
        .deleteActived = "ChannelManagerForm_DeleteActived",
        .newDocument = "ChannelManagerForm_NewDocument",
        .viewDocumentCommand = KzPartnersCommand::ViewDocument,
        .viewDocumentCaption = "ChannelManagerForm_ViewDocument",
        .deleteDocument = "ChannelManagerForm_DeleteDocument",
        .newQuote = "ChannelManagerForm_NewQuote",
        .editQuote = "ChannelManagerForm_EditQuote",
        .deleteQuote = "ChannelManagerForm_DeleteQuote",
        .convertQuoteCommand = KzPartnersCommand::ConvertSale,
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
    // These two tabs stand next to each other in TChannelTabSheetType, between the activities and
    // the documents, which is why they form a group of their own.
    QList<ChannelMenuRow> rows;
    // The data set is passed as a pointer to member, so the row is bound to no particular data
    // module. The second list holds the commands that work on a customer already linked;
    // SelectCustomer and NewCustomer bring one in and stay out of it.
    rows << kzPartyMenus::simple<ChannelDM>(
        "MenuCustomer", &ChannelDM::CustomerDataSet,
        {kzTabCommand(KzPartnersCommand::SelectCustomer, "ChannelManagerForm_SelectCustomer"),
         kzTabCommand(KzPartnersCommand::NewCustomer, "ChannelManagerForm_NewCustomer"),
         kzTabCommand(KzPartnersCommand::EditCustomer, "ChannelManagerForm_EditCustomer"),
         kzTabCommand(KzPartnersCommand::DeleteCustomer, "ChannelManagerForm_DeleteCustomer"),
         kzAfterSeparator(kzTabCommand(KzPartnersCommand::ViewCustomer, "ChannelManagerForm_ViewCustomer"))},
        "Customer",
        kzPartyMenus::names(
            {KzPartnersCommand::EditCustomer, KzPartnersCommand::DeleteCustomer, KzPartnersCommand::ViewCustomer}),
        KzPartnersCommand::ViewCustomer);
    // The scheduler entry has a command of its own, AddSchedulerEvent_3, but shows the same
    // caption key as eventCaption in channelMenuNames. Changing that text therefore changes it in
    // both places.
    rows << kzPartyMenus::simple<ChannelDM>(
        "MenuMarketActive", &ChannelDM::MarketActiveDataSet,
        {kzTabCommand(KzPartnersCommand::NewMarketActive, "ChannelManagerForm_NewMarketActive"),
         kzTabCommand(KzPartnersCommand::EditMarketActive, "ChannelManagerForm_EditMarketActive"),
         kzTabCommand(KzPartnersCommand::DeleteMarketActive, "ChannelManagerForm_DeleteMarketActive"),
         kzAfterSeparator(
             kzTabCommand(KzPartnersCommand::AddSchedulerEvent_3, "ChannelManagerForm_AddSchedulerEvent"))},
        "MarketActive",
        kzPartyMenus::names({KzPartnersCommand::EditMarketActive, KzPartnersCommand::DeleteMarketActive}),
        KzPartnersCommand::EditMarketActive);
    return rows;
}

// Builds the sale order and return menus in two steps: simple() makes the plain row, then the
// review column and the stricter rules are added to it. The rows are local and not const for that
// reason.
QList<ChannelMenuRow> channelSaleRows()
{
    // DeleteSale and ToSale are in the menu but not in the second list, because each gets a
    // narrower rule below. EditSale carries a second caption, for viewing. NewConsignment_1 is a
    // separate command from the consignment tab's NewConsignment, though both use one caption key.
    ChannelMenuRow sale = kzPartyMenus::simple<ChannelDM>(
        "MenuSale", &ChannelDM::SaleDataSet,
        {kzTabCommand(KzPartnersCommand::NewSale, "ChannelManagerForm_NewSale"),
         kzViewCaption(kzTabCommand(KzPartnersCommand::EditSale, "ChannelManagerForm_EditSale"),
                       "ChannelManagerForm_ViewSale"),
         kzTabCommand(KzPartnersCommand::DeleteSale, "ChannelManagerForm_DeleteSale"),
         kzAfterSeparator(kzTabCommand(KzPartnersCommand::ConvertContract, "ChannelManagerForm_ConvertContract")),
         kzTabCommand(KzPartnersCommand::NewConsignment_1, "ExpressageManagerForm_NewConsignment"),
         kzAfterSeparator(kzTabCommand(KzPartnersCommand::ToSale, "MainForm_NavigationSalesManager"))},
        "Sale",
        kzPartyMenus::names(
            {KzPartnersCommand::EditSale, KzPartnersCommand::ConvertContract, KzPartnersCommand::NewConsignment_1}),
        KzPartnersCommand::EditSale);
    // The column of the sale rows that tells whether an order is reviewed; the NotReviewed
    // condition of the delete rule depends on it.
    sale.reviewField = QStringLiteral("Sale_Order_Review");
    // The flags are combined, so DeleteSale asks for a row and for that row not to be reviewed: an
    // empty tab or a reviewed order rules it out. ToSale asks for a row and for the rcSalesManager
    // module, whatever the review state.
    sale.narrowRules << kzPartyMenus::when(kzPartyMenus::names({KzPartnersCommand::DeleteSale}),
                                           ChannelS::Rows | ChannelS::NotReviewed)
                     << kzPartyMenus::when(kzPartyMenus::names({KzPartnersCommand::ToSale}), ChannelS::Rows,
                                           {kzPartyMenus::module("rcSalesManager")});

    // Only DeleteSaleback is held out of the second list here, as it is the one command of this
    // menu that depends on the review.
    ChannelMenuRow saleback = kzPartyMenus::simple<ChannelDM>(
        "MenuSaleback", &ChannelDM::SalebackDataSet,
        {kzTabCommand(KzPartnersCommand::NewSaleback, "ChannelManagerForm_NewSaleback"),
         kzTabCommand(KzPartnersCommand::EditSaleback, "ChannelManagerForm_EditSaleback"),
         kzTabCommand(KzPartnersCommand::DeleteSaleback, "ChannelManagerForm_DeleteSaleback"),
         kzAfterSeparator(kzTabCommand(KzPartnersCommand::ToSaleback, "MainForm_NavigationSaleback"))},
        "Saleback", kzPartyMenus::names({KzPartnersCommand::EditSaleback, KzPartnersCommand::ToSaleback}),
        KzPartnersCommand::EditSaleback);
    // Returns keep their review state in a column of their own, so the sale order's field name
    // cannot be reused.
    saleback.reviewField = QStringLiteral("Saleback_Order_Review");
    // The same condition as for deleting a sale order: a row that is not reviewed.
    saleback.narrowRules << kzPartyMenus::when(kzPartyMenus::names({KzPartnersCommand::DeleteSaleback}),
                                               ChannelS::Rows | ChannelS::NotReviewed);
    return {sale, saleback};
}

// Returned as a single row, apart from the sale group, because quotes and contracts come between
// them in the tab order. It sets no review field and adds no narrower rules, so edit and delete
// rest on the plain list alone.
ChannelMenuRow channelConsignmentRow()
{
    return kzPartyMenus::simple<ChannelDM>(
        "MenuConsignment", &ChannelDM::ConsignmentDataSet,
        {kzTabCommand(KzPartnersCommand::NewConsignment, "ExpressageManagerForm_NewConsignment"),
         kzTabCommand(KzPartnersCommand::EditConsignment, "ExpressageManagerForm_EditConsignment"),
         kzTabCommand(KzPartnersCommand::DeleteConsignment, "ExpressageManagerForm_DeleteConsignment")},
        "Consignment", kzPartyMenus::names({KzPartnersCommand::EditConsignment, KzPartnersCommand::DeleteConsignment}),
        KzPartnersCommand::EditConsignment);
}

// Joins the shared and the channel's own rows in the order of TChannelTabSheetType: contact and
// activities, customer and market activity, document, sale and return, quote, contract,
// consignment, then share and move. A menu for a new tab belongs at the place its enum value has.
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

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. As its rows refer to data sets by member pointer, one table serves every instance of
// the data module.
const QList<KzTabMenuRow<TChannelManagerDMForm>> &TChannelManagerDMForm::menuRows()
{
    static const QList<ChannelMenuRow> rows = channelBuildRows();
    return rows;
}
