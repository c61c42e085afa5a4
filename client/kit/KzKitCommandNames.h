#pragma once

// The names of the commands the kit itself makes: the document list's and
// editor's commands, the grid menu commands a tab or window gets, the party
// window's add commands. The kit's tables, the windows that find these
// commands and the tests spell them through these, so a misspelt name does
// not compile. The texts are what stored menus, rights and scripts know:
// they never change.
namespace KzKitCommand {
// The document list's review commands.
inline constexpr char MenuReview[] = "MenuReview";
inline constexpr char MenuUnReview[] = "MenuUnReview";
// The document list's grid menus: the list's and the lines'.
inline constexpr char MenuMainPrint[] = "MenuMainPrint";
inline constexpr char MenuMainExport[] = "MenuMainExport";
inline constexpr char SetGrid_Main[] = "SetGrid_Main";
inline constexpr char MenuDetailPrint[] = "MenuDetailPrint";
inline constexpr char MenuDetailExport[] = "MenuDetailExport";
inline constexpr char SetGrid_Detail[] = "SetGrid_Detail";
// The document editor's line commands.
inline constexpr char AddProduct[] = "AddProduct";
inline constexpr char EditProduct[] = "EditProduct";
inline constexpr char DeleteProduct[] = "DeleteProduct";
inline constexpr char SetGrid[] = "SetGrid";
// A party window's commands that add a contact and an activity.
inline constexpr char NewContact[] = "NewContact";
inline constexpr char NewActive[] = "NewActive";
// The stems a grid menu's commands begin with; the grid's own name (or the
// document's stem) follows.
inline constexpr char PrintStem[] = "Print";
inline constexpr char ExportStem[] = "Export";
inline constexpr char SetGridStem[] = "SetGrid";
inline constexpr char FullExpandStem[] = "FullExpand";
inline constexpr char FullCollapseStem[] = "FullCollapse";
} // namespace KzKitCommand
