// The customer module's commands: one row each, in the order of their
// categories, which the menus follow. Each runs the data module's operation
// of its name; the operations live with the part of the module they belong to.
#include "client/customers/CustomerCommandNames.h"
#include "client/customers/CustomerManagerDM.h"

// Fills m_commands in one create call, pairing a category and a command name with a member of this
// class; the members are handed over together with this, so they run on this data module. Where an
// operation exists under two categories, the second has its own command and its own method with _1
// in the name: SendMail belongs to Customer and SendMail_1 to Contact, NewConsignment to Sale and
// NewConsignment_1 to Consignment. The last two rows carry no method, so running them depends on
// what is joined to them elsewhere. A new command needs its name constant, its method and a row
// here.
void TCustomerManagerDMForm::createCommands()
{
    using DM = TCustomerManagerDMForm;
    // clang-format off
    m_commands.create<DM>(this, {
        {"Customer", KzCustomerCommand::NewCustomer, &DM::NewCustomer},
        {"Customer", KzCustomerCommand::EditCustomer, &DM::EditCustomer},
        {"Customer", KzCustomerCommand::DeleteCustomer, &DM::DeleteCustomer},
        {"Customer", KzCustomerCommand::SendMail, &DM::SendMail},
        {"Customer", KzCustomerCommand::SearchMail, &DM::SearchMail},
        {"Customer", KzCustomerCommand::SendNote, &DM::SendNote},
        {"Contact", KzCustomerCommand::NewContact, &DM::NewContact},
        {"Contact", KzCustomerCommand::EditContact, &DM::EditContact},
        {"Contact", KzCustomerCommand::DeleteContact, &DM::DeleteContact},
        {"Contact", KzCustomerCommand::SendMail_1, &DM::SendMail_1},
        {"Contact", KzCustomerCommand::SearchMail_1, &DM::SearchMail_1},
        {"Contact", KzCustomerCommand::SendNote_1, &DM::SendNote_1},
        {"Contact", KzCustomerCommand::ToPhone, &DM::ToPhone},
        {"Cust_Active", KzCustomerCommand::NewCust_Active, &DM::NewCust_Active},
        {"Cust_Active", KzCustomerCommand::EditCust_Active, &DM::EditCust_Active},
        {"Cust_Active", KzCustomerCommand::DeleteCust_Active, &DM::DeleteCust_Active},
        {"Cust_Active", KzCustomerCommand::Active_Done, &DM::Active_Done},
        {"Cust_Active", KzCustomerCommand::RecordPlay, &DM::RecordPlay},
        {"Cust_Active", KzCustomerCommand::RecordStop, &DM::RecordStop},
        {"Cust_Active", KzCustomerCommand::RecordSave, &DM::RecordSave},
        {"Project", KzCustomerCommand::NewProject, &DM::NewProject},
        {"Project", KzCustomerCommand::EditProject, &DM::EditProject},
        {"Project", KzCustomerCommand::DeleteProject, &DM::DeleteProject},
        {"SalesForecast", KzCustomerCommand::NewSalesForecast, &DM::NewSalesForecast},
        {"SalesForecast", KzCustomerCommand::EditSalesForecast, &DM::EditSalesForecast},
        {"SalesForecast", KzCustomerCommand::DeleteSalesForecast, &DM::DeleteSalesForecast},
        {"Document", KzCustomerCommand::NewDocument, &DM::NewDocument},
        {"Document", KzCustomerCommand::ViewDocument, &DM::ViewDocument},
        {"Document", KzCustomerCommand::DeleteDocument, &DM::DeleteDocument},
        {"Sale", KzCustomerCommand::NewSale, &DM::NewSale},
        {"Sale", KzCustomerCommand::EditSale, &DM::EditSale},
        {"Sale", KzCustomerCommand::DeleteSale, &DM::DeleteSale},
        {"Sale", KzCustomerCommand::ToSale, &DM::ToSale},
        {"Sale", KzCustomerCommand::ConvertContract, &DM::ConvertContract},
        {"Sale", KzCustomerCommand::NewConsignment, &DM::NewConsignment},
        {"Contract", KzCustomerCommand::NewContract, &DM::NewContract},
        {"Contract", KzCustomerCommand::EditContract, &DM::EditContract},
        {"Contract", KzCustomerCommand::DeleteContract, &DM::DeleteContract},
        {"Contract", KzCustomerCommand::ToContract, &DM::ToContract},
        {"Expense", KzCustomerCommand::NewExpense, &DM::NewExpense},
        {"Expense", KzCustomerCommand::EditExpense, &DM::EditExpense},
        {"Expense", KzCustomerCommand::DeleteExpense, &DM::DeleteExpense},
        {"Quote", KzCustomerCommand::NewQuote, &DM::NewQuote},
        {"Quote", KzCustomerCommand::EditQuote, &DM::EditQuote},
        {"Quote", KzCustomerCommand::DeleteQuote, &DM::DeleteQuote},
        {"Quote", KzCustomerCommand::ToQuote, &DM::ToQuote},
        {"Quote", KzCustomerCommand::ConvertSale, &DM::ConvertSale},
        {"Consignment", KzCustomerCommand::NewConsignment_1, &DM::NewConsignment_1},
        {"Consignment", KzCustomerCommand::EditConsignment, &DM::EditConsignment},
        {"Consignment", KzCustomerCommand::DeleteConsignment, &DM::DeleteConsignment},
        {"Saleback", KzCustomerCommand::NewSaleback, &DM::NewSaleback},
        {"Saleback", KzCustomerCommand::EditSaleback, &DM::EditSaleback},
        {"Saleback", KzCustomerCommand::DeleteSaleback, &DM::DeleteSaleback},
        {"Saleback", KzCustomerCommand::ToSaleback, &DM::ToSaleback},
        // The window joins these two: it owns the dialogs' follow-up (the
        // detail reload, the tree rebuild).
        {"Other", KzCustomerCommand::ShareCustomer},
        {"", KzCustomerCommand::SetCustomerGroup},
    });
    // clang-format on
}
