#pragma once

// The names of the module's commands. Its command rows, the menus and windows
// that find them, its script verbs and its tests spell them through these, so
// a misspelt name does not compile. The texts are what stored menus, rights
// and scripts know: they never change.
namespace KzPipelineCommand {
inline constexpr char Market_Add[] = "Market_Add";
inline constexpr char Market_Edit[] = "Market_Edit";
inline constexpr char Market_Delete[] = "Market_Delete";
inline constexpr char Active_Add[] = "Active_Add";
inline constexpr char Active_Edit[] = "Active_Edit";
inline constexpr char Active_Delete[] = "Active_Delete";
inline constexpr char Active_Done[] = "Active_Done";
inline constexpr char Contact_Add[] = "Contact_Add";
inline constexpr char Contact_Delete[] = "Contact_Delete";
inline constexpr char Menu_Market_New[] = "Menu_Market_New";
inline constexpr char Menu_Market_Edit[] = "Menu_Market_Edit";
inline constexpr char Menu_Market_Delete[] = "Menu_Market_Delete";
inline constexpr char Menu_Active_Add[] = "Menu_Active_Add";
inline constexpr char Menu_Active_Edit[] = "Menu_Active_Edit";
inline constexpr char Menu_Active_Delete[] = "Menu_Active_Delete";
inline constexpr char Menu_Active_Done[] = "Menu_Active_Done";
inline constexpr char Menu_Contact_Add[] = "Menu_Contact_Add";
inline constexpr char Menu_Contact_Delete[] = "Menu_Contact_Delete";
} // namespace KzPipelineCommand
