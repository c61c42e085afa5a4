// The customer module's commands: one row each, in the order of their
// categories, which the menus follow. Each runs the data module's operation
// of its name; the operations live with the part of the module they belong to.
#include "client/customers/CustomerManagerDM.h"

void TCustomerManagerDMForm::createCommands()
{
    using DM = TCustomerManagerDMForm;
    // clang-format off
    m_commands.create<DM>(this, {
        {"Customer", "NewCustomer", &DM::NewCustomer},
        {"Customer", "EditCustomer", &DM::EditCustomer},
        {"Customer", "DeleteCustomer", &DM::DeleteCustomer},
        {"Customer", "SendMail", &DM::SendMail},
        {"Customer", "SearchMail", &DM::SearchMail},
        {"Customer", "SendNote", &DM::SendNote},
        {"Contact", "NewContact", &DM::NewContact},
        {"Contact", "EditContact", &DM::EditContact},
        {"Contact", "DeleteContact", &DM::DeleteContact},
        {"Contact", "SendMail_1", &DM::SendMail_1},
        {"Contact", "SearchMail_1", &DM::SearchMail_1},
        {"Contact", "SendNote_1", &DM::SendNote_1},
        {"Contact", "ToPhone", &DM::ToPhone},
        {"Cust_Active", "NewCust_Active", &DM::NewCust_Active},
        {"Cust_Active", "EditCust_Active", &DM::EditCust_Active},
        {"Cust_Active", "DeleteCust_Active", &DM::DeleteCust_Active},
        {"Cust_Active", "Active_Done", &DM::Active_Done},
        {"Cust_Active", "RecordPlay", &DM::RecordPlay},
        {"Cust_Active", "RecordStop", &DM::RecordStop},
        {"Cust_Active", "RecordSave", &DM::RecordSave},
        {"Project", "NewProject", &DM::NewProject},
        {"Project", "EditProject", &DM::EditProject},
        {"Project", "DeleteProject", &DM::DeleteProject},
        {"SalesForecast", "NewSalesForecast", &DM::NewSalesForecast},
        {"SalesForecast", "EditSalesForecast", &DM::EditSalesForecast},
        {"SalesForecast", "DeleteSalesForecast", &DM::DeleteSalesForecast},
        {"Document", "NewDocument", &DM::NewDocument},
        {"Document", "ViewDocument", &DM::ViewDocument},
        {"Document", "DeleteDocument", &DM::DeleteDocument},
        {"Sale", "NewSale", &DM::NewSale},
        {"Sale", "EditSale", &DM::EditSale},
        {"Sale", "DeleteSale", &DM::DeleteSale},
        {"Sale", "ToSale", &DM::ToSale},
        {"Sale", "ConvertContract", &DM::ConvertContract},
        {"Sale", "NewConsignment", &DM::NewConsignment},
        {"Contract", "NewContract", &DM::NewContract},
        {"Contract", "EditContract", &DM::EditContract},
        {"Contract", "DeleteContract", &DM::DeleteContract},
        {"Contract", "ToContract", &DM::ToContract},
        {"Expense", "NewExpense", &DM::NewExpense},
        {"Expense", "EditExpense", &DM::EditExpense},
        {"Expense", "DeleteExpense", &DM::DeleteExpense},
        {"Quote", "NewQuote", &DM::NewQuote},
        {"Quote", "EditQuote", &DM::EditQuote},
        {"Quote", "DeleteQuote", &DM::DeleteQuote},
        {"Quote", "ToQuote", &DM::ToQuote},
        {"Quote", "ConvertSale", &DM::ConvertSale},
        {"Consignment", "NewConsignment_1", &DM::NewConsignment_1},
        {"Consignment", "EditConsignment", &DM::EditConsignment},
        {"Consignment", "DeleteConsignment", &DM::DeleteConsignment},
        {"Saleback", "NewSaleback", &DM::NewSaleback},
        {"Saleback", "EditSaleback", &DM::EditSaleback},
        {"Saleback", "DeleteSaleback", &DM::DeleteSaleback},
        {"Saleback", "ToSaleback", &DM::ToSaleback},
        // The window joins these two: it owns the dialogs' follow-up (the
        // detail reload, the tree rebuild).
        {"Other", "ShareCustomer"},
        {"", "SetCustomerGroup"},
    });
    // clang-format on
}
