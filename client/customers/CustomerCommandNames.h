/*
 * Gives the customer module's command names as compile-time character arrays, each constant
 * spelled exactly like its text. Being inline, a constant is one object however many source files
 * include it. A constant by itself runs nothing: the command also has to be joined to an
 * operation, either by a row in commandOperations or by the window that owns it.
 */
#pragma once

// The names of the customer module's commands. Its command rows, the detail
// tabs' menus, the list window that finds them, its script verbs and its
// tests spell them through these, so a misspelt name does not compile. The
// texts are what stored menus, rights and scripts know: they never change.
namespace KzCustomerCommand {
// From here to ToSaleback each name has a row in commandOperations, in the same order, that runs
// the TCustomerManagerDMForm method of that name. The order has no effect, but keeping it makes a
// forgotten row easy to spot.
inline constexpr char NewCustomer[] = "NewCustomer";
inline constexpr char EditCustomer[] = "EditCustomer";
inline constexpr char DeleteCustomer[] = "DeleteCustomer";
inline constexpr char SendMail[] = "SendMail";
inline constexpr char SearchMail[] = "SearchMail";
inline constexpr char SendNote[] = "SendNote";
inline constexpr char NewContact[] = "NewContact";
inline constexpr char EditContact[] = "EditContact";
inline constexpr char DeleteContact[] = "DeleteContact";
// The _1 suffix marks a command of its own, not an alias: SendMail_1 runs the method SendMail_1,
// and SendMail runs SendMail.
inline constexpr char SendMail_1[] = "SendMail_1";
inline constexpr char SearchMail_1[] = "SearchMail_1";
inline constexpr char SendNote_1[] = "SendNote_1";
inline constexpr char ToPhone[] = "ToPhone";
inline constexpr char NewCust_Active[] = "NewCust_Active";
inline constexpr char EditCust_Active[] = "EditCust_Active";
inline constexpr char DeleteCust_Active[] = "DeleteCust_Active";
inline constexpr char Active_Done[] = "Active_Done";
inline constexpr char RecordPlay[] = "RecordPlay";
inline constexpr char RecordStop[] = "RecordStop";
inline constexpr char RecordSave[] = "RecordSave";
inline constexpr char NewProject[] = "NewProject";
inline constexpr char EditProject[] = "EditProject";
inline constexpr char DeleteProject[] = "DeleteProject";
inline constexpr char NewSalesForecast[] = "NewSalesForecast";
inline constexpr char EditSalesForecast[] = "EditSalesForecast";
inline constexpr char DeleteSalesForecast[] = "DeleteSalesForecast";
inline constexpr char NewDocument[] = "NewDocument";
// Documents have a View command where the neighbouring groups have Edit, so a name put together as
// "Edit" plus the record kind finds nothing here.
inline constexpr char ViewDocument[] = "ViewDocument";
inline constexpr char DeleteDocument[] = "DeleteDocument";
inline constexpr char NewSale[] = "NewSale";
inline constexpr char EditSale[] = "EditSale";
inline constexpr char DeleteSale[] = "DeleteSale";
inline constexpr char ToSale[] = "ToSale";
inline constexpr char ConvertContract[] = "ConvertContract";
inline constexpr char NewConsignment[] = "NewConsignment";
inline constexpr char NewContract[] = "NewContract";
inline constexpr char EditContract[] = "EditContract";
inline constexpr char DeleteContract[] = "DeleteContract";
inline constexpr char ToContract[] = "ToContract";
inline constexpr char NewExpense[] = "NewExpense";
inline constexpr char EditExpense[] = "EditExpense";
inline constexpr char DeleteExpense[] = "DeleteExpense";
inline constexpr char NewQuote[] = "NewQuote";
inline constexpr char EditQuote[] = "EditQuote";
inline constexpr char DeleteQuote[] = "DeleteQuote";
inline constexpr char ToQuote[] = "ToQuote";
inline constexpr char ConvertSale[] = "ConvertSale";
// Only the New command comes in two forms, the plain one standing among the sale commands above.
// EditConsignment and DeleteConsignment have no _1 partner.
inline constexpr char NewConsignment_1[] = "NewConsignment_1";
inline constexpr char EditConsignment[] = "EditConsignment";
inline constexpr char DeleteConsignment[] = "DeleteConsignment";
inline constexpr char NewSaleback[] = "NewSaleback";
inline constexpr char EditSaleback[] = "EditSaleback";
inline constexpr char DeleteSaleback[] = "DeleteSaleback";
inline constexpr char ToSaleback[] = "ToSaleback";
// This and SetCustomerGroup are joined by the window, because a detail reload or tree rebuild
// follows their dialogs. A row in commandOperations as well would join them a second time.
inline constexpr char ShareCustomer[] = "ShareCustomer";
inline constexpr char SetCustomerGroup[] = "SetCustomerGroup";
// The names from here on have no row in commandOperations, so connectCommands leaves them alone.
inline constexpr char NewContact_1[] = "NewContact_1";
inline constexpr char EditContact_1[] = "EditContact_1";
inline constexpr char DeleteContact_1[] = "DeleteContact_1";
inline constexpr char Contact_QQ[] = "Contact_QQ";
inline constexpr char Contact_MSN[] = "Contact_MSN";
// The scheduler command exists in three forms: this one, _2 and the one without a suffix further
// down. Compare the whole text, since a prefix test would take them for one.
inline constexpr char AddSchedulerEvent_1[] = "AddSchedulerEvent_1";
inline constexpr char AddSchedulerEvent_2[] = "AddSchedulerEvent_2";
// The Button_ names are separate from RecordPlay, RecordStop and RecordSave; of the two sets, only
// the Record one is joined through commandOperations.
inline constexpr char Button_Play[] = "Button_Play";
inline constexpr char Button_Stop[] = "Button_Stop";
inline constexpr char Button_Save[] = "Button_Save";
inline constexpr char ChanceManager[] = "ChanceManager";
inline constexpr char BatchEdit[] = "BatchEdit";
inline constexpr char AddSchedulerEvent[] = "AddSchedulerEvent";
inline constexpr char CustomerPrint[] = "CustomerPrint";
inline constexpr char CustomerExport[] = "CustomerExport";
// Spelled without the underscore that SetGrid_Project has. Commands are known by their text, so
// the two spellings cannot be evened out.
inline constexpr char SetGridCustomer[] = "SetGridCustomer";
inline constexpr char FullExpandCustomer[] = "FullExpandCustomer";
inline constexpr char FullCollapseCustomer[] = "FullCollapseCustomer";
inline constexpr char ToAdmin[] = "ToAdmin";
// Not the same command as SetCustomerGroup above.
inline constexpr char CustomerGroup[] = "CustomerGroup";
inline constexpr char SetGrid_Project[] = "SetGrid_Project";
// The address book window.
inline constexpr char Type_Add[] = "Type_Add";
// The Type_ and Address_List_ sets mirror each other: add, edit, delete, save and cancel. The
// prefix is what keeps the two apart in this one namespace.
inline constexpr char Type_Edit[] = "Type_Edit";
inline constexpr char Type_Delete[] = "Type_Delete";
inline constexpr char Type_Save[] = "Type_Save";
inline constexpr char Type_Cancel[] = "Type_Cancel";
inline constexpr char Address_List_Add[] = "Address_List_Add";
inline constexpr char Address_List_Edit[] = "Address_List_Edit";
inline constexpr char Address_List_Delete[] = "Address_List_Delete";
inline constexpr char Address_List_Save[] = "Address_List_Save";
inline constexpr char Address_List_Cancel[] = "Address_List_Cancel";
inline constexpr char OpenQQ[] = "OpenQQ";
inline constexpr char OpenMSN[] = "OpenMSN";
} // namespace KzCustomerCommand
