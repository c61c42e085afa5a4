// The command tables of the administration module's windows.

#include "client/admin/AdminCommandNames.h"
#include "client/admin/RightDM.h"
#include "client/admin/UserDM.h"
#include "client/kit/KzModuleCommands.h"

void kzAddUserCommands(TUser_DM *module, KzModuleCommands &commands)
{
    using DM = TUser_DM;
    // clang-format off
    commands.create<DM>(module, {
        // The department tree's menu.
        {"Department", KzAdminCommand::NewDepartment, &DM::NewDepartment},
        {"Department", KzAdminCommand::EditDepartment, &DM::EditDepartment},
        {"Department", KzAdminCommand::DeleteDepartment, &DM::DeleteDepartment},
        // The user list's menu.
        {"User", KzAdminCommand::NewUser, &DM::NewUser},
        {"User", KzAdminCommand::EditUser, &DM::EditUser},
        {"User", KzAdminCommand::DeleteUser, &DM::DeleteUser},
        {"User", KzAdminCommand::SendMail, &DM::SendMail},
    });
    // clang-format on
}

void kzAddRightCommands(TRightDMForm *module, KzModuleCommands &commands)
{
    using DM = TRightDMForm;
    // clang-format off
    commands.create<DM>(module, {
        // The operator grid's menu.
        {"Operator", KzAdminCommand::NewUser, &DM::NewUser},
        {"Operator", KzAdminCommand::EditUser, &DM::EditUser},
        {"Operator", KzAdminCommand::DeleteUser, &DM::DeleteUser},
        {"Operator", KzAdminCommand::ChangePassword, &DM::ChangePassword},
        // The group trees' menu.
        {"Group", KzAdminCommand::NewRightGroup, &DM::NewRightGroup},
        {"Group", KzAdminCommand::EditRightGroup, &DM::EditRightGroup},
        {"Group", KzAdminCommand::DeleteRightGroup, &DM::DeleteRightGroup},
        // The data-scope grid's menu.
        {"QueryRight", KzAdminCommand::QueryGroupEdit, &DM::QueryGroupEdit},
    });
    // clang-format on
}
