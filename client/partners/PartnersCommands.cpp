// The command table of the supplier window: one row per command; the window
// joins the rows without an operation (they need its tree).
#include "client/partners/ProvideManagerDM.h"

// Each full row gives a group, the command's name and the member function that runs it on this
// object. The names are plain strings that the compiler can't check, whereas a handler removed
// from the class stops the build. Name and method agree in every full row but one: EditDocument
// runs ViewDocument, so look there when changing what that command does. The history commands
// EditActived and DeleteActived stand in the Active group, not in one of their own. SetGroup and
// BatchEdit have no handler here, so this table alone gives them nothing to run.
void TProvideManagerDMForm::createCommands()
{
    using DM = TProvideManagerDMForm;
    // clang-format off
    m_commands.create<DM>(this, {
        {"Provide", "NewProvide", &DM::NewProvide},
        {"Provide", "EditProvide", &DM::EditProvide},
        {"Provide", "DeleteProvide", &DM::DeleteProvide},
        {"Provide", "ShareProvide", &DM::ShareProvide},
        {"Provide", "AssignProvide", &DM::AssignProvide},
        {"Contact", "NewContact", &DM::NewContact},
        {"Contact", "EditContact", &DM::EditContact},
        {"Contact", "DeleteContact", &DM::DeleteContact},
        {"Active", "NewActive", &DM::NewActive},
        {"Active", "EditActive", &DM::EditActive},
        {"Active", "EditActived", &DM::EditActived},
        {"Active", "ActiveDone", &DM::ActiveDone},
        {"Active", "DeleteActive", &DM::DeleteActive},
        {"Active", "DeleteActived", &DM::DeleteActived},
        {"Stock", "NewStock", &DM::NewStock},
        {"Stock", "EditStock", &DM::EditStock},
        {"Stock", "DeleteStock", &DM::DeleteStock},
        {"Stock", "ToStock", &DM::ToStock},
        {"Stockback", "NewStockback", &DM::NewStockback},
        {"Stockback", "EditStockback", &DM::EditStockback},
        {"Stockback", "DeleteStockback", &DM::DeleteStockback},
        {"Stockback", "ToStockback", &DM::ToStockback},
        {"Quote", "NewQuote", &DM::NewQuote},
        {"Quote", "EditQuote", &DM::EditQuote},
        {"Quote", "DeleteQuote", &DM::DeleteQuote},
        {"Quote", "ToQuote", &DM::ToQuote},
        {"Quote", "ConvertToQuote", &DM::ConvertToQuote},
        {"Expense", "NewExpense", &DM::NewExpense},
        {"Expense", "EditExpense", &DM::EditExpense},
        {"Expense", "DeleteExpense", &DM::DeleteExpense},
        {"Contract", "NewContract", &DM::NewContract},
        {"Contract", "EditContract", &DM::EditContract},
        {"Contract", "DeleteContract", &DM::DeleteContract},
        {"Contract", "ToContract", &DM::ToContract},
        {"Document", "NewDocument", &DM::NewDocument},
        {"Document", "EditDocument", &DM::ViewDocument},
        {"Document", "DeleteDocument", &DM::DeleteDocument},
        {"Provide", "SetGroup"},
        {"Provide", "BatchEdit"},
    });
    // clang-format on
}
