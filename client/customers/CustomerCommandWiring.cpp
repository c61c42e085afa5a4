// Each command of the module runs the operation of its name; the operations
// live with the part of the module they belong to.
#include "client/customers/CustomerManagerDM.h"
#include "client/widgets/KzCommand.h"

#include <QAction>

namespace {

using Operation = void (TCustomerManagerDMForm::*)();

// One row of the table. The member pointer names a method but holds no object; connectCommands
// supplies the module when the command fires.
struct CommandOperation
{
    // Points at a string literal, which lives as long as the program, so a row owns nothing and
    // copies cheaply.
    const char *name;
    // Takes no arguments and returns nothing; a method with parameters does not fit in a row.
    Operation operation;
};

const QList<CommandOperation> &commandOperations()
{
    using DM = TCustomerManagerDMForm;
    // Built on the first call and shared by all later ones, so the returned reference stays valid.
    // The compiler checks the method in a row but not the text, which has to equal the name of the
    // module's action.
    static const QList<CommandOperation> operations = {
        {"NewCustomer", &DM::NewCustomer},
        {"EditCustomer", &DM::EditCustomer},
        {"DeleteCustomer", &DM::DeleteCustomer},
        {"SendMail", &DM::SendMail},
        {"SearchMail", &DM::SearchMail},
        {"SendNote", &DM::SendNote},
        {"NewContact", &DM::NewContact},
        {"EditContact", &DM::EditContact},
        {"DeleteContact", &DM::DeleteContact},
        {"SendMail_1", &DM::SendMail_1},
        {"SearchMail_1", &DM::SearchMail_1},
        {"SendNote_1", &DM::SendNote_1},
        {"ToPhone", &DM::ToPhone},
        {"NewCust_Active", &DM::NewCust_Active},
        {"EditCust_Active", &DM::EditCust_Active},
        {"DeleteCust_Active", &DM::DeleteCust_Active},
        {"Active_Done", &DM::Active_Done},
        {"RecordPlay", &DM::RecordPlay},
        {"RecordStop", &DM::RecordStop},
        {"RecordSave", &DM::RecordSave},
        {"NewProject", &DM::NewProject},
        {"EditProject", &DM::EditProject},
        {"DeleteProject", &DM::DeleteProject},
        {"NewSalesForecast", &DM::NewSalesForecast},
        {"EditSalesForecast", &DM::EditSalesForecast},
        {"DeleteSalesForecast", &DM::DeleteSalesForecast},
        {"NewDocument", &DM::NewDocument},
        {"ViewDocument", &DM::ViewDocument},
        {"DeleteDocument", &DM::DeleteDocument},
        {"NewSale", &DM::NewSale},
        {"EditSale", &DM::EditSale},
        {"DeleteSale", &DM::DeleteSale},
        {"ToSale", &DM::ToSale},
        {"ConvertContract", &DM::ConvertContract},
        {"NewConsignment", &DM::NewConsignment},
        {"NewContract", &DM::NewContract},
        {"EditContract", &DM::EditContract},
        {"DeleteContract", &DM::DeleteContract},
        {"ToContract", &DM::ToContract},
        {"NewExpense", &DM::NewExpense},
        {"EditExpense", &DM::EditExpense},
        {"DeleteExpense", &DM::DeleteExpense},
        {"NewQuote", &DM::NewQuote},
        {"EditQuote", &DM::EditQuote},
        {"DeleteQuote", &DM::DeleteQuote},
        {"ToQuote", &DM::ToQuote},
        {"ConvertSale", &DM::ConvertSale},
        {"NewConsignment_1", &DM::NewConsignment_1},
        {"EditConsignment", &DM::EditConsignment},
        {"DeleteConsignment", &DM::DeleteConsignment},
        {"NewSaleback", &DM::NewSaleback},
        {"EditSaleback", &DM::EditSaleback},
        {"DeleteSaleback", &DM::DeleteSaleback},
        {"ToSaleback", &DM::ToSaleback},
        // ShareCustomer and SetCustomerGroup are joined by the window, which
        // owns the dialogs' follow-up (detail reload, tree rebuild).
    };
    return operations;
}

} // namespace

// Walks the table and joins each action to its method on this module. The actions must be there
// already, so call it after they are made.
void TCustomerManagerDMForm::connectCommands()
{
    for (const CommandOperation &c : commandOperations()) {
        QAction *action = Action(QString::fromLatin1(c.name));
        // Catches a row whose text matches no action, but only in builds where Q_ASSERT is active;
        // run a debug build after adding or renaming a row.
        Q_ASSERT(action);
        // The member pointer is copied into the lambda, which therefore does not depend on the
        // loop variable when the command fires later. For the row "NewSale" a trigger ends up
        // calling this->NewSale(). The lambda also holds this, so it must not run once the module
        // is gone.
        kzConnectCommand(action, &QAction::triggered, this, [this, operation = c.operation] { (this->*operation)(); });
    }
}
