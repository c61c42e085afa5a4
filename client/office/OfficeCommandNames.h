/*
 * Holds nothing but the texts that join a command's row to whatever asks for it. The
 * createCommands methods of the data modules pair these constants with methods, and the grid menus
 * ask for a command by the same text. Those menus turn it into a QString with fromLatin1, so a
 * text has to stay within Latin-1. Being inline, each array is a single object however many source
 * files include the header.
 */
#pragma once

// The names of the module's commands. Its command rows, the menus and windows
// that find them, its script verbs and its tests spell them through these, so
// a misspelt name does not compile. The texts are what stored menus, rights
// and scripts know: they never change.
namespace KzOfficeCommand {
inline constexpr char NewFolder[] = "NewFolder";
inline constexpr char EditFolder[] = "EditFolder";
// A different text from DeleteFolder: the folder row of TDocumentManagerTemplateDMForm is tied to
// DeleteFolder, not to this one.
inline constexpr char Delete[] = "Delete";
inline constexpr char DeleteFolder[] = "DeleteFolder";
inline constexpr char ShareFolder[] = "ShareFolder";
inline constexpr char File_Load[] = "File_Load";
inline constexpr char File_Save[] = "File_Save";
inline constexpr char File_Open[] = "File_Open";
// The capital N is part of the text. Code that spelt out "File_Rename" by hand would hold another
// string.
inline constexpr char File_ReName[] = "File_ReName";
inline constexpr char File_Delete[] = "File_Delete";
inline constexpr char Bulletin_Add[] = "Bulletin_Add";
inline constexpr char Bulletin_Edit[] = "Bulletin_Edit";
inline constexpr char Bulletin_Delete[] = "Bulletin_Delete";
inline constexpr char Bulletin_Save[] = "Bulletin_Save";
inline constexpr char Bulletin_Cancel[] = "Bulletin_Cancel";
inline constexpr char Bulletin_AddScheduler[] = "Bulletin_AddScheduler";
inline constexpr char NewWorkPlan[] = "NewWorkPlan";
inline constexpr char EditWorkPlan[] = "EditWorkPlan";
inline constexpr char DeleteWorkPlan[] = "DeleteWorkPlan";
inline constexpr char ReviewWorkPlan[] = "ReviewWorkPlan";
// Both the work plan and the service module have rows for this name and for DeleteUserList, each
// with its own method, so the text alone does not tell which one runs.
inline constexpr char AddUserList[] = "AddUserList";
inline constexpr char DeleteUserList[] = "DeleteUserList";
inline constexpr char NewProgress[] = "NewProgress";
inline constexpr char EditProgress[] = "EditProgress";
inline constexpr char DeleteProgress[] = "DeleteProgress";
inline constexpr char ReviewProgress[] = "ReviewProgress";
inline constexpr char NewService[] = "NewService";
inline constexpr char EditService[] = "EditService";
inline constexpr char DeleteService[] = "DeleteService";
inline constexpr char ViewCustomer[] = "ViewCustomer";
inline constexpr char NewLog[] = "NewLog";
inline constexpr char EditLog[] = "EditLog";
inline constexpr char DeleteLog[] = "DeleteLog";
inline constexpr char RecordPlay[] = "RecordPlay";
inline constexpr char RecordStop[] = "RecordStop";
inline constexpr char RecordSave[] = "RecordSave";
inline constexpr char NewDocument[] = "NewDocument";
inline constexpr char ViewDocument[] = "ViewDocument";
inline constexpr char DeleteDocument[] = "DeleteDocument";
inline constexpr char OpenQQ[] = "OpenQQ";
inline constexpr char OpenMSN[] = "OpenMSN";
inline constexpr char ToPhone[] = "ToPhone";
inline constexpr char SendNote[] = "SendNote";
inline constexpr char SendMail[] = "SendMail";
// The names ending in _1 are commands of their own: TServiceManagerDMForm ties ToPhone and
// ToPhone_1 to two separate methods.
inline constexpr char ToPhone_1[] = "ToPhone_1";
inline constexpr char SendNote_1[] = "SendNote_1";
inline constexpr char SendMail_1[] = "SendMail_1";
inline constexpr char Print[] = "Print";
inline constexpr char AddFolder[] = "AddFolder";
inline constexpr char AddArticle[] = "AddArticle";
inline constexpr char File_Big[] = "File_Big";
inline constexpr char File_Small[] = "File_Small";
inline constexpr char File_List[] = "File_List";
inline constexpr char File_Detail[] = "File_Detail";
} // namespace KzOfficeCommand
