// The command tables of the administration module's windows.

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
