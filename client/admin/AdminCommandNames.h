#pragma once

// The names of the module's commands. Its command rows, the menus and windows
// that find them, its script verbs and its tests spell them through these, so
// a misspelt name does not compile. The texts are what stored menus, rights
// and scripts know: they never change.
namespace KzAdminCommand {
inline constexpr char NewDepartment[] = "NewDepartment";
inline constexpr char EditDepartment[] = "EditDepartment";
inline constexpr char DeleteDepartment[] = "DeleteDepartment";
inline constexpr char NewUser[] = "NewUser";
inline constexpr char EditUser[] = "EditUser";
inline constexpr char DeleteUser[] = "DeleteUser";
inline constexpr char SendMail[] = "SendMail";
inline constexpr char ChangePassword[] = "ChangePassword";
inline constexpr char NewRightGroup[] = "NewRightGroup";
inline constexpr char EditRightGroup[] = "EditRightGroup";
inline constexpr char DeleteRightGroup[] = "DeleteRightGroup";
inline constexpr char QueryGroupEdit[] = "QueryGroupEdit";
inline constexpr char FullExpand[] = "FullExpand";
inline constexpr char FullCollapse[] = "FullCollapse";
} // namespace KzAdminCommand
