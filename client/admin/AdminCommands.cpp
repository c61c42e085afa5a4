// The command tables of the administration module's windows.

#include "client/admin/RightDM.h"
#include "client/admin/UserDM.h"
#include "client/kit/KzModuleCommands.h"

void kzAddUserCommands(TUser_DM *module, KzModuleCommands &commands)
{
    using DM = TUser_DM;
    // clang-format off
    commands.create<DM>(module, {
        // The department tree's menu.
        {"Department", "NewDepartment", &DM::NewDepartment},
        {"Department", "EditDepartment", &DM::EditDepartment},
        {"Department", "DeleteDepartment", &DM::DeleteDepartment},
        // The user list's menu.
        {"User", "NewUser", &DM::NewUser},
        {"User", "EditUser", &DM::EditUser},
        {"User", "DeleteUser", &DM::DeleteUser},
        {"User", "SendMail", &DM::SendMail},
    });
    // clang-format on
}

void kzAddRightCommands(TRightDMForm *module, KzModuleCommands &commands)
{
    using DM = TRightDMForm;
    // clang-format off
    commands.create<DM>(module, {
        // The operator grid's menu.
        {"Operator", "NewUser", &DM::NewUser},
        {"Operator", "EditUser", &DM::EditUser},
        {"Operator", "DeleteUser", &DM::DeleteUser},
        {"Operator", "ChangePassword", &DM::ChangePassword},
        // The group trees' menu.
        {"Group", "NewRightGroup", &DM::NewRightGroup},
        {"Group", "EditRightGroup", &DM::EditRightGroup},
        {"Group", "DeleteRightGroup", &DM::DeleteRightGroup},
        // The data-scope grid's menu.
        {"QueryRight", "QueryGroupEdit", &DM::QueryGroupEdit},
    });
    // clang-format on
}
