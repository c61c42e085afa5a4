/*
 * String constants that serve as the keys between a command and the code that looks it up, each
 * holding its own identifier as text. kzCreateSearchCommands pairs the names from ShareCustomer to
 * CancelShareDetailByUser, in this order, with a data module method of the same name. Being
 * inline, a constant is one object shared by all the source files that include the header, and no
 * .cpp file has to define it.
 */
#pragma once

// The names of the module's commands. Its command rows, the menus and windows
// that find them, its script verbs and its tests spell them through these, so
// a misspelt name does not compile. The texts are what stored menus, rights
// and scripts know: they never change.
namespace KzSearchCommand {
inline constexpr char ShareCustomer[] = "ShareCustomer";
inline constexpr char CancelShareCustomer[] = "CancelShareCustomer";
inline constexpr char CustomerAssign[] = "CustomerAssign";
inline constexpr char DeleteCustomer[] = "DeleteCustomer";
// The customer commands Distinct, MailSend, SendNote and ShowDetail carry no suffix; their channel
// and supplier counterparts do, so the bare name means the customer one.
inline constexpr char Distinct[] = "Distinct";
inline constexpr char MailSend[] = "MailSend";
inline constexpr char SendNote[] = "SendNote";
inline constexpr char EnvelopePrint[] = "EnvelopePrint";
inline constexpr char ShowDetail[] = "ShowDetail";
inline constexpr char ShareChannel[] = "ShareChannel";
inline constexpr char CancelShareChannel[] = "CancelShareChannel";
inline constexpr char ChannelAssign[] = "ChannelAssign";
inline constexpr char DeleteChannel[] = "DeleteChannel";
// The case of the suffix varies: "by" here, "By" in ShowDetailByChannel. It is part of the text,
// so making it uniform would change the key.
inline constexpr char DistinctbyChannel[] = "DistinctbyChannel";
inline constexpr char MailSendbyChannel[] = "MailSendbyChannel";
inline constexpr char SendNotebyChannel[] = "SendNotebyChannel";
inline constexpr char ShowDetailByChannel[] = "ShowDetailByChannel";
inline constexpr char ShareProvide[] = "ShareProvide";
inline constexpr char CancelShareProvide[] = "CancelShareProvide";
inline constexpr char ProvideAssign[] = "ProvideAssign";
inline constexpr char DeleteProvide[] = "DeleteProvide";
inline constexpr char DistinctbyProvide[] = "DistinctbyProvide";
inline constexpr char MailSendbyProvide[] = "MailSendbyProvide";
inline constexpr char SendNotebyProvide[] = "SendNotebyProvide";
inline constexpr char ShowDetailByProvide[] = "ShowDetailByProvide";
inline constexpr char DeleteActive[] = "DeleteActive";
inline constexpr char ShowDetailByActive[] = "ShowDetailByActive";
inline constexpr char ShowShareDetail[] = "ShowShareDetail";
// This text also begins CancelShareCustomer, CancelShareChannel, CancelShareProvide and the two
// names below, so a lookup has to compare whole names, not prefixes.
inline constexpr char CancelShare[] = "CancelShare";
inline constexpr char CancelShareByUser[] = "CancelShareByUser";
inline constexpr char CancelShareDetailByUser[] = "CancelShareDetailByUser";
inline constexpr char CustomerInfo_Delete[] = "CustomerInfo_Delete";
// The template script steps reach the actions of these three names as members of the search
// window, not through the texts.
inline constexpr char SaveTemplate[] = "SaveTemplate";
inline constexpr char LoadTemplate[] = "LoadTemplate";
inline constexpr char EditTemplate[] = "EditTemplate";
inline constexpr char MenuDeleteActive[] = "MenuDeleteActive";
inline constexpr char OutputRecFile[] = "OutputRecFile";
inline constexpr char DeleteRecFile[] = "DeleteRecFile";
inline constexpr char MenuDeleteChannel[] = "MenuDeleteChannel";
inline constexpr char MenuDeleteProvide[] = "MenuDeleteProvide";
inline constexpr char ExportToBMP[] = "ExportToBMP";
inline constexpr char Menu_AddReport[] = "Menu_AddReport";
inline constexpr char Menu_EditReport[] = "Menu_EditReport";
inline constexpr char Menu_DeleteReport[] = "Menu_DeleteReport";
inline constexpr char Menu_Design[] = "Menu_Design";
inline constexpr char Menu_Restore[] = "Menu_Restore";
inline constexpr char Menu_SaveAs[] = "Menu_SaveAs";
} // namespace KzSearchCommand
