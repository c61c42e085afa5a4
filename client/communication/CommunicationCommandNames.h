/*
 * Spells command names once, as inline constexpr character arrays, so the files that include it
 * share one array per name and need no source file beside it. Identifier and text are spelt alike
 * throughout, so a search for either finds both. The arrays are plain Latin text, which lets a
 * command table take them as they are.
 */
#pragma once

// The names of the module's commands. Its command rows, the menus and windows
// that find them, its script verbs and its tests spell them through these, so
// a misspelt name does not compile. The texts are what stored menus, rights
// and scripts know: they never change.
namespace KzCommunicationCommand {
// These five are bound in TMailManagerDMForm::createCommands, under the group "MailConfig", to
// methods of the same names.
inline constexpr char MailConfig_New[] = "MailConfig_New";
inline constexpr char MailConfig_Edit[] = "MailConfig_Edit";
inline constexpr char MailConfig_Save[] = "MailConfig_Save";
inline constexpr char MailConfig_Delete[] = "MailConfig_Delete";
inline constexpr char MailConfig_Cancel[] = "MailConfig_Cancel";
// This one and the two after it are bound in the same table, under the group "Proxy".
inline constexpr char SetProxyConfig[] = "SetProxyConfig";
inline constexpr char ProxyConfig_Save[] = "ProxyConfig_Save";
inline constexpr char ProxyConfig_Cancel[] = "ProxyConfig_Cancel";
inline constexpr char MenuSend[] = "MenuSend";
inline constexpr char MenuWrite[] = "MenuWrite";
inline constexpr char Menu_EditTemplate[] = "Menu_EditTemplate";
inline constexpr char MenuReply[] = "MenuReply";
inline constexpr char MenuTransmit[] = "MenuTransmit";
inline constexpr char MenuDelete[] = "MenuDelete";
// Differs from MailConfig_New by its prefix alone: the MenuConfig_ names are separate commands,
// and swapping the two compiles without complaint.
inline constexpr char MenuConfig_New[] = "MenuConfig_New";
inline constexpr char MenuConfig_Edit[] = "MenuConfig_Edit";
inline constexpr char MenuConfig_Delete[] = "MenuConfig_Delete";
inline constexpr char MenuConfig_Proxy[] = "MenuConfig_Proxy";
inline constexpr char MailTimerMenu[] = "MailTimerMenu";
inline constexpr char PopupMenuViewContact[] = "PopupMenuViewContact";
inline constexpr char PopupMenuReply[] = "PopupMenuReply";
// The spelling with "Popun" is the stored text itself. Changing the string would cut off whatever
// was saved under it, and the identifier follows the text.
inline constexpr char PopunMenuTransmit[] = "PopunMenuTransmit";
inline constexpr char PopupMenuSendAgain[] = "PopupMenuSendAgain";
inline constexpr char PopupMenuTransfer[] = "PopupMenuTransfer";
// Here too the odd wording is part of the name that stored data knows.
inline constexpr char PopupMenuReaded[] = "PopupMenuReaded";
inline constexpr char PopupMenuNotReaded[] = "PopupMenuNotReaded";
inline constexpr char PopupMenuNewAccount[] = "PopupMenuNewAccount";
inline constexpr char PopupMenuReceive[] = "PopupMenuReceive";
inline constexpr char PopupMenuSend[] = "PopupMenuSend";
inline constexpr char PopupMenuNewFolder[] = "PopupMenuNewFolder";
inline constexpr char PopupMenuEditFolder[] = "PopupMenuEditFolder";
inline constexpr char PopupMenuDeleteFolder[] = "PopupMenuDeleteFolder";
inline constexpr char PopupMenuConfig[] = "PopupMenuConfig";
inline constexpr char PopupMenuClear[] = "PopupMenuClear";
inline constexpr char PopupMenuOpen[] = "PopupMenuOpen";
inline constexpr char PopupMenuSaveAs[] = "PopupMenuSaveAs";
inline constexpr char PopupMenuDelete[] = "PopupMenuDelete";
inline constexpr char AddCustomer[] = "AddCustomer";
inline constexpr char AddActive[] = "AddActive";
inline constexpr char RecOutput[] = "RecOutput";
inline constexpr char RecDelete[] = "RecDelete";
inline constexpr char Button_Play[] = "Button_Play";
inline constexpr char Button_Stop[] = "Button_Stop";
inline constexpr char SendMenu[] = "SendMenu";
inline constexpr char SaveMenu[] = "SaveMenu";
inline constexpr char AttachmentMenu[] = "AttachmentMenu";
inline constexpr char CheckMailMenu[] = "CheckMailMenu";
inline constexpr char AttachmentDeleteMenu[] = "AttachmentDeleteMenu";
inline constexpr char Menu_SendBySelected[] = "Menu_SendBySelected";
} // namespace KzCommunicationCommand
