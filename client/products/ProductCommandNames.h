#pragma once

// The names of the module's commands. Its command rows, the menus and windows
// that find them, its script verbs and its tests spell them through these, so
// a misspelt name does not compile. The texts are what stored menus, rights
// and scripts know: they never change.
namespace KzProductCommand {
inline constexpr char NewType[] = "NewType";
inline constexpr char EditType[] = "EditType";
inline constexpr char DeleteType[] = "DeleteType";
inline constexpr char NewProduct[] = "NewProduct";
inline constexpr char EditProduct[] = "EditProduct";
inline constexpr char DeleteProduct[] = "DeleteProduct";
inline constexpr char ChangeStorage_Stock[] = "ChangeStorage_Stock";
inline constexpr char ChangeStorage_Shipment[] = "ChangeStorage_Shipment";
inline constexpr char CheckProductState[] = "CheckProductState";
inline constexpr char AddMulti_Storage[] = "AddMulti_Storage";
inline constexpr char EditMulti_Storage[] = "EditMulti_Storage";
inline constexpr char DeleteMulti_Storage[] = "DeleteMulti_Storage";
inline constexpr char StorageRight[] = "StorageRight";
inline constexpr char ToQuote[] = "ToQuote";
inline constexpr char N_Add[] = "N_Add";
inline constexpr char N_SetGrid[] = "N_SetGrid";
inline constexpr char N_Edit[] = "N_Edit";
inline constexpr char N_Delete[] = "N_Delete";
inline constexpr char Menu_SelectAll[] = "Menu_SelectAll";
inline constexpr char Menu_UnSelectAll[] = "Menu_UnSelectAll";
} // namespace KzProductCommand
