// The command table of the supplier window: one row per command; the window
// joins the rows without an operation (they need its tree).
#include "client/partners/ProvideManagerDM.h"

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
        {"Stock", "DeleteStock", &DM::DeleteStock},
        {"Stockback", "DeleteStockback", &DM::DeleteStockback},
        {"Provide", "SetGroup"},
        {"Provide", "BatchEdit"},
    });
    // clang-format on
}
