// The command table of the channel window: one row per command; the window
// joins the rows without an operation (they need its tree).
#include "client/partners/ChannelManagerDM.h"

// Each row gives a group, a command name and, where this class does the work, the member function
// to run on this object. The compiler checks the functions but not the names, which are plain text
// and may differ: "DoneActive" runs ActiveDone. A conversion stands in the group of the record it
// starts from, so ConvertSale is under "Quote" and ConvertContract under "Sale". For the same
// reason NewConsignment_1, which needs a current sale order, is under "Sale", while NewConsignment
// needs only a channel. NewCustomer and EditCustomer are not reached through this table.
void TChannelManagerDMForm::createCommands()
{
    using DM = TChannelManagerDMForm;
    // clang-format off
    m_commands.create<DM>(this, {
        {"Channel", "NewChannel", &DM::NewChannel},
        {"Channel", "EditChannel", &DM::EditChannel},
        {"Channel", "DeleteChannel", &DM::DeleteChannel},
        {"Channel", "ShareChannel", &DM::ShareChannel},
        {"Channel", "AssignChannel", &DM::AssignChannel},
        {"Channel", "ChangeRegion"},
        {"Channel", "BatchEdit"},
        {"", "SetChannelGroup"},
        {"Contact", "NewContact", &DM::NewContact},
        {"Contact", "EditContact", &DM::EditContact},
        {"Contact", "DeleteContact", &DM::DeleteContact},
        {"Active", "NewActive", &DM::NewActive},
        {"Active", "EditActive", &DM::EditActive},
        {"Active", "DeleteActive", &DM::DeleteActive},
        {"Active", "DoneActive", &DM::ActiveDone},
        {"Actived", "EditActived", &DM::EditActived},
        {"Actived", "DeleteActived", &DM::DeleteActived},
        {"Region", "NewRegion"},
        {"Region", "EditRegion"},
        {"Region", "DeleteRegion"},
        {"MarketActive", "NewMarketActive", &DM::NewMarketActive},
        {"MarketActive", "EditMarketActive", &DM::EditMarketActive},
        {"MarketActive", "DeleteMarketActive", &DM::DeleteMarketActive},
        {"Customer", "SelectCustomer", &DM::SelectCustomer},
        {"Customer", "DeleteCustomer", &DM::DeleteCustomer},
        {"Customer", "ViewCustomer", &DM::ViewCustomer},
        {"Document", "NewDocument", &DM::NewDocument},
        {"Document", "ViewDocument", &DM::ViewDocument},
        {"Document", "DeleteDocument", &DM::DeleteDocument},
        {"Sale", "NewSale", &DM::NewSale},
        {"Sale", "EditSale", &DM::EditSale},
        {"Sale", "DeleteSale", &DM::DeleteSale},
        {"Sale", "ToSale", &DM::ToSale},
        {"Sale", "ConvertContract", &DM::ConvertContract},
        {"Sale", "NewConsignment_1", &DM::NewConsignment_1},
        {"Saleback", "NewSaleback", &DM::NewSaleback},
        {"Saleback", "EditSaleback", &DM::EditSaleback},
        {"Saleback", "DeleteSaleback", &DM::DeleteSaleback},
        {"Saleback", "ToSaleback", &DM::ToSaleback},
        {"Quote", "NewQuote", &DM::NewQuote},
        {"Quote", "EditQuote", &DM::EditQuote},
        {"Quote", "DeleteQuote", &DM::DeleteQuote},
        {"Quote", "ConvertSale", &DM::ConvertSale},
        {"Quote", "ToQuote", &DM::ToQuote},
        {"Contract", "NewContract", &DM::NewContract},
        {"Contract", "EditContract", &DM::EditContract},
        {"Contract", "DeleteContract", &DM::DeleteContract},
        {"Contract", "ToContract", &DM::ToContract},
        {"Consignment", "NewConsignment", &DM::NewConsignment},
        {"Consignment", "EditConsignment", &DM::EditConsignment},
        {"Consignment", "DeleteConsignment", &DM::DeleteConsignment},
    });
    // clang-format on
}
