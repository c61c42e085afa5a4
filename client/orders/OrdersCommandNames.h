#pragma once

// The names of the module's commands. Its command rows, the menus and windows
// that find them, its script verbs and its tests spell them through these, so
// a misspelt name does not compile. The texts are what stored menus, rights
// and scripts know: they never change.
namespace KzOrdersCommand {
inline constexpr char Menu_NewExpressage[] = "Menu_NewExpressage";
inline constexpr char Menu_EditExpressage[] = "Menu_EditExpressage";
inline constexpr char Menu_DeleteExpressage[] = "Menu_DeleteExpressage";
inline constexpr char Menu_NewConsignment[] = "Menu_NewConsignment";
inline constexpr char Menu_EditConsignment[] = "Menu_EditConsignment";
inline constexpr char Menu_DeleteConsignment[] = "Menu_DeleteConsignment";
inline constexpr char Menu_NewConsignment1[] = "Menu_NewConsignment1";
inline constexpr char Menu_EditConsignment1[] = "Menu_EditConsignment1";
inline constexpr char Menu_DeleteConsignment1[] = "Menu_DeleteConsignment1";
inline constexpr char NewExpressage[] = "NewExpressage";
inline constexpr char EditExpressage[] = "EditExpressage";
inline constexpr char DeleteExpressage[] = "DeleteExpressage";
inline constexpr char NewConsignment[] = "NewConsignment";
inline constexpr char EditConsignment[] = "EditConsignment";
inline constexpr char DeleteConsignment[] = "DeleteConsignment";
inline constexpr char NewConsignment1[] = "NewConsignment1";
inline constexpr char EditConsignment1[] = "EditConsignment1";
inline constexpr char DeleteConsignment1[] = "DeleteConsignment1";
inline constexpr char Menu_Add[] = "Menu_Add";
inline constexpr char Menu_Edit[] = "Menu_Edit";
inline constexpr char Menu_Delete[] = "Menu_Delete";
inline constexpr char Menu_Review[] = "Menu_Review";
} // namespace KzOrdersCommand
