#include "client/admin/UiTextAreas.h"

#include <QHash>

namespace {

struct AreaRow
{
    const char *name;
    const char *parent;
    const char *caption;
    const char *list;
};

// The tree in order. Where an area's texts are a family of keys, its list
// names the keys of the family that the area's part of the window shows,
// chosen from the default texts.
// clang-format off
const AreaRow kAreas[] = {
    {"Root", "", "自定义模块",
     ""},
    {"Main", "Root", "主界面",
     ""},
    {"MainMenu", "Main", "菜单栏",
     "MainForm_MenuFileConst,MainForm_MenuCustomer,MainForm_MenuProduct,MainForm_MenuBusiness"
     ",MainForm_MenuMyOfficeConst,MainForm_MenuCommunicationConst,MainForm_MenuSysConfigConst"
     ",MainForm_MenuBaseConst,MainForm_MenuWindow,MainForm_MenuHelpSubConst"
     ",MainForm_MenuSearchConst,MainForm_MenuCalendarConst,MainForm_MenuMailConst"
     ",MainForm_MenuMarketConst,MainForm_MenuAfficheConst,MainForm_MenuAnalyseConst"
     ",MainForm_MenuFileCenterConst,MainForm_MenuAddressListConst,MainForm_MenuRepositoryConst"
     ",MainForm_MenuUserConst,MainForm_MenuRightConst,MainForm_MenuCustomConst"
     ",MainForm_MenuUIConst,MainForm_MenuDataInConst,MainForm_MenuReLoginConst"
     ",MainForm_MenuEditPasswordConst,MainForm_MenuBackupConst,MainForm_MenuExitConst"
     ",MainForm_MenuHelpVisitConst,MainForm_MenuFeedBackConst,MainForm_MenuHelpConst"
     ",MainForm_MenuAboutConst,MainForm_MenuSendMailConst,MainForm_MenuReceiveMailConst"
     ",MainForm_MenuCustomerManager,MainForm_MenuChance,MainForm_MenuProject"
     ",MainForm_MenuSaleAfter,MainForm_MenuGoodsConst,MainForm_MenuSalesManager"
     ",MainForm_MenuContractManager,MainForm_MenuUserManager,MainForm_MenuSystemOptions"
     ",MainForm_MenuNoteConst,MainForm_MenuExpense,MainForm_MenuQuote,MainForm_MenuProvide"
     ",MainForm_MenuStock,MainForm_MenuChannel,MainForm_MenuCost,MainForm_MenuIncoming"
     ",MainForm_MenuSaleback,MainForm_MenuStockback,MainForm_MenuWorkPlan"
     ",MainForm_MenuConsignment,MainForm_MenuService,MainForm_MenuReportDesigner"
     ",MainForm_MenuIndividuation,MainForm_MenuSystemLog,MainForm_MenuIM,MainForm_MenuRedressal"
     ",MainForm_MenuMoney,SetProduct_Redressal_Reviewed,SetProduct_Redressal_DeleteQuery"
     ",SetProduct_Redressal_ReviewQuery,SetProduct_Redressal_UnReviewQuery"
     ",SetProduct_Redressal_StorageNotExisted,SetProduct_Redressal_Caption"
     ",SetProduct_Redressal_TabBase,SetProduct_Redressal_Edit_NO,SetProduct_Redressal_Edit_Date"
     ",SetProduct_Redressal_Edit_Maker,SetProduct_Redressal_Edit_From"
     ",SetProduct_Redressal_Edit_To,SetProduct_Redressal_Edit_User"
     ",SetProduct_Redressal_Edit_Memo,SetProduct_Redressal_Product_Num"
     ",SetProduct_Redressal_Product_Serial,SetProduct_Redressal_NewProduct"
     ",SetProduct_Redressal_EditProduct,SetProduct_Redressal_DeleteProduct"
     ",SetProduct_Redressal_SetGrid,SetProduct_Redressal_Button_OK"
     ",SetProduct_Redressal_Button_Cancel,SetProduct_Redressal_Button_Print"
     ",SetProduct_Redressal_StorageNameIsEmpty,SetProduct_Redressal_StorageNameIsSame"
     ",SetProduct_Redressal_ProductEmpty"},
    {"MainToolbar", "Main", "工具栏",
     "MainForm_ToolBarExitConst,MainForm_ToolBarHelpConst,MainForm_MainToolBarConst"
     ",MainForm_ToolBarFindConst,MainForm_ToolBarRefreshConst,MainForm_ToolBarNavigationConst"
     ",MainForm_ToolBarReLoginConst,MainForm_ToolBarWindowConst,MainForm_ToolBarWorktableConst"},
    {"MainNavigation", "Main", "导航栏",
     "MainForm_NavigationCustomer,MainForm_NavigationProduct,MainForm_NavigationBusiness"
     ",MainForm_NavigationMyOffice,MainForm_NavigationCommunication,MainForm_NavigationSysConfig"
     ",MainForm_NavigationRepository,MainForm_NavigationUser,MainForm_NavigationRight"
     ",MainForm_NavigationCustom,MainForm_NavigationUI,MainForm_NavigationSelf"
     ",MainForm_NavigationDataIn,MainForm_NavigationMailSend,MainForm_NavigationMailReceive"
     ",MainForm_NavigationCustomerManager,MainForm_NavigationChance,MainForm_NavigationProject"
     ",MainForm_NavigationSaleAfter,MainForm_NavigationGoodsConst"
     ",MainForm_NavigationSalesManager,MainForm_NavigationContractManager"
     ",MainForm_NavigationUserManager,MainForm_NavigationSystemOptions"
     ",MainForm_NavigationExpense,MainForm_NavigationSearch,MainForm_NavigationQuote"
     ",MainForm_NavigationProvide,MainForm_NavigationStock,MainForm_NavigationChannel"
     ",MainForm_NavigationCost,MainForm_NavigationIncoming,MainForm_NavigationSaleback"
     ",MainForm_NavigationStockback,MainForm_NavigationWorkPlan,MainForm_NavigationConsignment"
     ",MainForm_NavigationService,MainForm_NavigationReportDesigner"
     ",MainForm_NavigationIndividuation,MainForm_NavigationSystemLog,MainForm_NavigationIM"
     ",MainForm_NavigationMoney"},
    {"MainStatusbar", "Main", "状态栏",
     "MainForm_CurrentUser,MainForm_CurrentTime"},
    {"Customer", "Root", "客户管理",
     ""},
    {"Customer_List", "Customer", "列表栏",
     "CustomerManagerForm_Caption,CustomerManagerForm_Customer"
     ",CustomerManagerForm_TabDetailContact,CustomerManagerForm_TabDetailActive"
     ",CustomerManagerForm_TabDetailChange,CustomerManagerForm_TabDetailProject"
     ",CustomerManagerForm_TabDetailAfterSale,CustomerManagerForm_TabDetailProduct"
     ",CustomerManagerForm_TabDetailShare,CustomerManagerForm_TabDetailMove"
     ",CustomerManagerForm_TabDetailDocument,CustomerManagerForm_TabDetailSale"
     ",CustomerManagerForm_TabDetailConsignment,CustomerManagerForm_TabContract"
     ",CustomerManagerForm_TabDetailExpense,CustomerManagerForm_TabDetailQuote"
     ",CustomerManagerForm_TabMainContact,CustomerManagerForm_TabMainBase"
     ",CustomerManagerForm_TabMainDetail,CustomerManagerForm_TabMainFinance"
     ",CustomerManagerForm_TabMainDemand,CustomerManagerForm_TabMainCustom"
     ",CustomerManagerForm_TabMainMemoCustom,CustomerManagerForm_TabDetailActived"
     ",CustomerManagerForm_TabSaleback,CustomerManagerForm_CustListCaption"
     ",CustomerManagerForm_MyGroup,CustomerManagerForm_MyQuery,CustomerManagerForm_SystemQuery"
     ",CustomerManagerForm_CustomQuery,CustomerManagerForm_MenuMyGroup"
     ",CustomerManagerForm_Search,CustomerManagerForm_SearchEmpty,CustomerManagerForm_SendNote"
     ",CustomerManagerForm_MyQueryAll,CustomerManagerForm_DayContacted"
     ",CustomerManagerForm_WeekContacted,CustomerManagerForm_MonthContacted"
     ",CustomerManagerForm_DayContact,CustomerManagerForm_WeekContact"
     ",CustomerManagerForm_MonthContact,CustomerManagerForm_DayReg,CustomerManagerForm_WeekReg"
     ",CustomerManagerForm_MonthReg,CustomerManagerForm_WeekWithoutContact"
     ",CustomerManagerForm_MonthWithoutContact,CustomerManagerForm_YearWithoutContact"
     ",CustomerManagerForm_SystemQueryAll,CustomerManagerForm_SystemDayContacted"
     ",CustomerManagerForm_SystemWeekContacted,CustomerManagerForm_SystemMonthContacted"
     ",CustomerManagerForm_SystemDayContact,CustomerManagerForm_SystemWeekContact"
     ",CustomerManagerForm_SystemMonthContact,CustomerManagerForm_SystemDayReg"
     ",CustomerManagerForm_SystemWeekReg,CustomerManagerForm_SystemMonthReg"
     ",CustomerManagerForm_SystemWeekWithoutContact"
     ",CustomerManagerForm_SystemMonthWithoutContact"
     ",CustomerManagerForm_SystemYearWithoutContact,CustomerForm_Cust_Name"
     ",CustomerForm_Cust_Active_Name,CustomerForm_Cust_Active_User_Name"
     ",CustomerForm_Cust_Active_ReminderMinutesBeforeStart,CustomerForm_Cust_Active_Start"
     ",CustomerForm_Cust_Active_End,CustomerForm_Cust_Active_Color"
     ",CustomerForm_Cust_Active_Location,CustomerForm_Cust_Active_Msg"
     ",CustomerForm_Cust_Active_State,CustomerForm_Cust_Active_Text1"
     ",CustomerForm_Cust_Active_Text2,CustomerForm_Cust_Active_Text3"
     ",CustomerForm_Cust_Active_Text4,CustomerForm_Cust_Active_Text5"
     ",CustomerForm_Cust_Active_Text6,CustomerForm_Cust_Active_Select1"
     ",CustomerForm_Cust_Active_Select2,CustomerForm_Cust_Active_Select3"
     ",CustomerForm_Cust_Active_Select4,CustomerForm_Cust_Active_Date1"
     ",CustomerForm_Cust_Active_Date2,CustomerForm_CustomerIsExisted"
     ",CustomerForm_Cust_SerialNOIsExisted,CustomerForm_Cust_Class1,CustomerForm_Cust_Class2"
     ",CustomerForm_CustomerExport,CustomerForm_CustomerPrint,CustomerForm_Cust_ID"
     ",CustomerForm_Cust_SerialNO,CustomerForm_Cust_PostCode,CustomerForm_Cust_RegTime"
     ",CustomerForm_Cust_NextTime,CustomerForm_Cust_LastTime,CustomerForm_Cust_Address"
     ",CustomerForm_Cust_HomePage,CustomerForm_Cust_Integral,CustomerForm_Cust_Rate"
     ",CustomerForm_Cust_Habit,CustomerForm_Cust_Type,CustomerForm_Cust_Source"
     ",CustomerForm_Cust_Trade,CustomerForm_Cust_Region,CustomerForm_Cust_Credit"
     ",CustomerForm_Cust_Back,CustomerForm_Cust_Back_Open,CustomerForm_Cust_TaxName"
     ",CustomerForm_Cust_TaxNo,CustomerForm_Cust_TaxBack,CustomerForm_Cust_TaxOpen"
     ",CustomerForm_Cust_TaxAddress,CustomerForm_Cust_TaxPhone,CustomerForm_Cust_Demand1"
     ",CustomerForm_Cust_Demand2,CustomerForm_Cust_Demand3,CustomerForm_Cust_Demand4"
     ",CustomerForm_Cust_Demand5,CustomerForm_Cust_Demand6,CustomerForm_Cust_Demand7"
     ",CustomerForm_Cust_Demand8,CustomerForm_Cust_Demand9,CustomerForm_Cust_Demand10"
     ",CustomerForm_Cust_Demand11,CustomerForm_Cust_Demand12,CustomerForm_Cust_Demand13"
     ",CustomerForm_Cust_Demand14,CustomerForm_Cust_Demand15,CustomerForm_Cust_Demand16"
     ",CustomerForm_Cust_Demand17,CustomerForm_Cust_Demand18,CustomerForm_Cust_Demand19"
     ",CustomerForm_Cust_Demand20,CustomerForm_Cust_Demand21,CustomerForm_Cust_Demand22"
     ",CustomerForm_Cust_Demand23,CustomerForm_Cust_Demand24,CustomerForm_Cust_TextCustom1"
     ",CustomerForm_Cust_TextCustom2,CustomerForm_Cust_TextCustom3,CustomerForm_Cust_TextCustom4"
     ",CustomerForm_Cust_TextCustom5,CustomerForm_Cust_TextCustom6,CustomerForm_Cust_Select1"
     ",CustomerForm_Cust_Select2,CustomerForm_Cust_Select3,CustomerForm_Cust_Select4"
     ",CustomerForm_Cust_Select5,CustomerForm_Cust_Select6,CustomerForm_Cust_DateCustom1"
     ",CustomerForm_Cust_DateCustom2,CustomerForm_Cust_DateCustom3"
     ",CustomerForm_Cust_NumberCustom1,CustomerForm_Cust_NumberCustom2"
     ",CustomerForm_Cust_NumberCustom3,CustomerForm_Cust_Memo,CustomerForm_Cust_MemoCustom1"
     ",CustomerForm_Cust_MemoCustom2,CustomerForm_Cust_Class"},
    {"Customer_Contact", "Customer", "联系人信息",
     "ContactForm_Base,ContactForm_Detail,ContactForm_Button1,ContactForm_Button2"
     ",ContactForm_AddRemind,ContactForm_AddRemindError,ContactForm_Contact_Name"
     ",ContactForm_Contact_Sex,ContactForm_Contact_Birthday,ContactForm_Contact_Department"
     ",ContactForm_Contact_Func,ContactForm_Contact_PhoneWork,ContactForm_Contact_Mobile"
     ",ContactForm_Contact_PhoneHome,ContactForm_Contact_Mail,ContactForm_Contact_QQ"
     ",ContactForm_Contact_Fax,ContactForm_Contact_ICQ,ContactForm_Contact_MSN"
     ",ContactForm_Contact_Address,ContactForm_Contact_IsMain,ContactForm_Contact_TextCustom1"
     ",ContactForm_Contact_TextCustom2,ContactForm_Contact_DateCustom1"
     ",ContactForm_Contact_DateCustom2,ContactForm_Contact_Select1,ContactForm_Contact_Select2"
     ",ContactForm_Contact_Memo,ContactForm_TextTooLong,ContactForm_NoCalendar"
     ",ContactForm_ToPhone,CustomerForm_ContactQQ,CustomerForm_ContactMSN"
     ",CustomerForm_ContactIsExisted"},
    {"Customer_Customer", "Customer", "客户信息",
     "CustomerForm_Cust_Name,CustomerForm_DeleteCust_ActiveQuery,CustomerForm_DeletePrjoectQuery"
     ",CustomerForm_DeleteSalesForecastQuery,CustomerForm_Cust_Active_Name"
     ",CustomerForm_Cust_Active_User_Name,CustomerForm_Cust_Active_ReminderMinutesBeforeStart"
     ",CustomerForm_Cust_Active_Start,CustomerForm_Cust_Active_End"
     ",CustomerForm_Cust_Active_Color,CustomerForm_Cust_Active_Location"
     ",CustomerForm_Cust_Active_Msg,CustomerForm_Cust_Active_State"
     ",CustomerForm_Cust_Active_Text1,CustomerForm_Cust_Active_Text2"
     ",CustomerForm_Cust_Active_Text3,CustomerForm_Cust_Active_Text4"
     ",CustomerForm_Cust_Active_Text5,CustomerForm_Cust_Active_Text6"
     ",CustomerForm_Cust_Active_Select1,CustomerForm_Cust_Active_Select2"
     ",CustomerForm_Cust_Active_Select3,CustomerForm_Cust_Active_Select4"
     ",CustomerForm_Cust_Active_Date1,CustomerForm_Cust_Active_Date2"
     ",CustomerForm_DeleteDocumentQuestion,CustomerForm_DocumentNotSafe"
     ",CustomerForm_DocumentWriteError,CustomerForm_DocumentOpenError,CustomerForm_MailNotFound"
     ",CustomerForm_NewContact,CustomerForm_EditContact,CustomerForm_DeleteContact"
     ",CustomerForm_ContactQQ,CustomerForm_ContactMSN,CustomerForm_PrintContact"
     ",CustomerForm_ExportContact,CustomerForm_NewCust_Active,CustomerForm_EditCust_Active"
     ",CustomerForm_DeleteCust_Active,CustomerForm_Active_Done,CustomerForm_PrintCust_Active"
     ",CustomerForm_ExportCust_Active,CustomerForm_ChanceManager,CustomerForm_ProjectManager"
     ",CustomerForm_SaleAfterManager,CustomerForm_NewProject_Chance"
     ",CustomerForm_NewProject_Project,CustomerForm_NewProject_SaleAfter"
     ",CustomerForm_EditProject_Chance,CustomerForm_EditProject_Project"
     ",CustomerForm_EditProject_SaleAfter,CustomerForm_DeleteProject_Chance"
     ",CustomerForm_DeleteProject_Project,CustomerForm_DeleteProject_SaleAfter"
     ",CustomerForm_PrintProject_Chance,CustomerForm_PrintProject_Project"
     ",CustomerForm_PrintProject_SaleAfter,CustomerForm_ExportProject_Chance"
     ",CustomerForm_ExportProject_Project,CustomerForm_ExportProject_SaleAfter"
     ",CustomerForm_NewSalesForecast,CustomerForm_EditSalesForecast"
     ",CustomerForm_DeleteSalesForecast,CustomerForm_PrintSalesForecast"
     ",CustomerForm_ExportSalesForecast,CustomerForm_NewDocument,CustomerForm_ViewDocument"
     ",CustomerForm_DeleteDocument,CustomerForm_PrintDocument,CustomerForm_ExportDocument"
     ",CustomerForm_NewSale,CustomerForm_EditSale,CustomerForm_ViewSale,CustomerForm_DeleteSale"
     ",CustomerForm_ConvertContract,CustomerForm_PrintSale,CustomerForm_ExportSale"
     ",CustomerForm_NewContract,CustomerForm_EditContract,CustomerForm_ViewContract"
     ",CustomerForm_DeleteContract,CustomerForm_PrintContract,CustomerForm_ExportContract"
     ",CustomerForm_NewExpsense,CustomerForm_EditExpsense,CustomerForm_ViewExpsense"
     ",CustomerForm_DeleteExpsense,CustomerForm_PrintExpsense,CustomerForm_ExportExpsense"
     ",CustomerForm_NewQuote,CustomerForm_EditQuote,CustomerForm_DeleteQuote"
     ",CustomerForm_QuoteConvertSale,CustomerForm_PrintQuote,CustomerForm_ExportQuote"
     ",CustomerForm_NewSaleback,CustomerForm_EditSaleback,CustomerForm_DeleteSaleback"
     ",CustomerForm_DeleteQuestion,CustomerForm_CustomerIsExisted"
     ",CustomerForm_Cust_SerialNOIsExisted,CustomerForm_ContactIsExisted"
     ",CustomerForm_DeleteCustomerQuery,CustomerForm_DeleteContactQuery"
     ",CustomerForm_Grid_Project_Name_Chance,CustomerForm_Grid_Project_User_Name_Chance"
     ",CustomerForm_Grid_Project_State_Chance,CustomerForm_Grid_Project_Phase_Chance"
     ",CustomerForm_Grid_Project_Source_Chance,CustomerForm_Grid_Project_Money_Chance"
     ",CustomerForm_Grid_Project_odds_Chance,CustomerForm_Grid_Project_BeginDate_Chance"
     ",CustomerForm_Grid_Project_EndDate_Chance,CustomerForm_Grid_Project_FactEndDate_Chance"
     ",CustomerForm_Grid_Project_Memo_Chance,CustomerForm_Grid_Project_Name_Project"
     ",CustomerForm_Grid_Project_User_Name_Project,CustomerForm_Grid_Project_State_Project"
     ",CustomerForm_Grid_Project_Phase_Project,CustomerForm_Grid_Project_Source_Project"
     ",CustomerForm_Grid_Project_Money_Project,CustomerForm_Grid_Project_odds_Project"
     ",CustomerForm_Grid_Project_BeginDate_Project,CustomerForm_Grid_Project_EndDate_Project"
     ",CustomerForm_Grid_Project_FactEndDate_Project,CustomerForm_Grid_Project_Memo_Project"
     ",CustomerForm_Grid_Project_Name_SaleAfter,CustomerForm_Grid_Project_User_Name_SaleAfter"
     ",CustomerForm_Grid_Project_State_SaleAfter,CustomerForm_Grid_Project_Phase_SaleAfter"
     ",CustomerForm_Grid_Project_Source_SaleAfter,CustomerForm_Grid_Project_Money_SaleAfter"
     ",CustomerForm_Grid_Project_odds_SaleAfter,CustomerForm_Grid_Project_BeginDate_SaleAfter"
     ",CustomerForm_Grid_Project_EndDate_SaleAfter"
     ",CustomerForm_Grid_Project_FactEndDate_SaleAfter,CustomerForm_Grid_Project_Memo_SaleAfter"
     ",CustomerForm_Grid_SalesForecast_Product,CustomerForm_Grid_SalesForecast_CreatedDate"
     ",CustomerForm_Grid_SalesForecast_Num,CustomerForm_Grid_SalesForecast_Price"
     ",CustomerForm_Grid_SalesForecast_Sum,CustomerForm_Grid_SalesForecast_Feasibility"
     ",CustomerForm_Grid_SalesForecast_Completed,CustomerForm_Grid_SalesForecast_CompletedDate"
     ",CustomerForm_Grid_SalesForecast_Memo,CustomerForm_Grid_SalesForecast_User"
     ",CustomerForm_Grid_SalesForecast_TextCustom1,CustomerForm_Grid_SalesForecast_Select1"
     ",CustomerForm_Grid_SalesForecast_TextCustom2,CustomerForm_Grid_SalesForecast_Select2"
     ",CustomerForm_Grid_SalesForecast_TextCustom3,CustomerForm_Grid_SalesForecast_Select3"
     ",CustomerForm_Grid_SalesForecast_TextCustom4,CustomerForm_Grid_SalesForecast_Select4"
     ",CustomerForm_Grid_SalesForecast_DateCustom1,CustomerForm_Grid_SalesForecast_NumberCustom1"
     ",CustomerForm_Grid_SalesForecast_DateCustom2,CustomerForm_Grid_SalesForecast_NumberCustom2"
     ",CustomerForm_Grid_Document_Name,CustomerForm_Grid_Document_Size"
     ",CustomerForm_Grid_Document_Date,CustomerForm_Grid_Document_User"
     ",CustomerForm_ShareUser_Name,CustomerForm_MoveUser_Name,CustomerForm_MoveOld_User_Name"
     ",CustomerForm_MoveDate,CustomerForm_MoveNew_User_Name,CustomerForm_MoveReason"
     ",CustomerForm_Cust_Class1,CustomerForm_Cust_Class2,CustomerForm_NewCustomer"
     ",CustomerForm_EditCustomer,CustomerForm_DeleteCustomer,CustomerForm_BatchEdit"
     ",CustomerForm_ShareCustomer,CustomerForm_CustomerExport,CustomerForm_CustomerPrint"
     ",CustomerForm_SendMail,CustomerForm_SearchMail,CustomerForm_AddSchedulerEvent"
     ",CustomerForm_Cust_ID,CustomerForm_Cust_SerialNO,CustomerForm_Department"
     ",CustomerForm_User_Name,CustomerForm_Cust_PostCode,CustomerForm_Country"
     ",CustomerForm_Province,CustomerForm_City,CustomerForm_Cust_RegTime"
     ",CustomerForm_Cust_NextTime,CustomerForm_Cust_LastTime,CustomerForm_Cust_Address"
     ",CustomerForm_Cust_HomePage,CustomerForm_Cust_Integral,CustomerForm_Cust_Rate"
     ",CustomerForm_Cust_Habit,CustomerForm_Cust_Type,CustomerForm_Cust_Source"
     ",CustomerForm_Cust_Trade,CustomerForm_Cust_Region,CustomerForm_Cust_Credit"
     ",CustomerForm_Cust_Back,CustomerForm_Cust_Back_Open,CustomerForm_Cust_TaxName"
     ",CustomerForm_Cust_TaxNo,CustomerForm_Cust_TaxBack,CustomerForm_Cust_TaxOpen"
     ",CustomerForm_Cust_TaxAddress,CustomerForm_Cust_TaxPhone,CustomerForm_Cust_Demand1"
     ",CustomerForm_Cust_Demand2,CustomerForm_Cust_Demand3,CustomerForm_Cust_Demand4"
     ",CustomerForm_Cust_Demand5,CustomerForm_Cust_Demand6,CustomerForm_Cust_Demand7"
     ",CustomerForm_Cust_Demand8,CustomerForm_Cust_Demand9,CustomerForm_Cust_Demand10"
     ",CustomerForm_Cust_Demand11,CustomerForm_Cust_Demand12,CustomerForm_Cust_Demand13"
     ",CustomerForm_Cust_Demand14,CustomerForm_Cust_Demand15,CustomerForm_Cust_Demand16"
     ",CustomerForm_Cust_Demand17,CustomerForm_Cust_Demand18,CustomerForm_Cust_Demand19"
     ",CustomerForm_Cust_Demand20,CustomerForm_Cust_Demand21,CustomerForm_Cust_Demand22"
     ",CustomerForm_Cust_Demand23,CustomerForm_Cust_Demand24,CustomerForm_Cust_TextCustom1"
     ",CustomerForm_Cust_TextCustom2,CustomerForm_Cust_TextCustom3,CustomerForm_Cust_TextCustom4"
     ",CustomerForm_Cust_TextCustom5,CustomerForm_Cust_TextCustom6,CustomerForm_Cust_Select1"
     ",CustomerForm_Cust_Select2,CustomerForm_Cust_Select3,CustomerForm_Cust_Select4"
     ",CustomerForm_Cust_Select5,CustomerForm_Cust_Select6,CustomerForm_Cust_DateCustom1"
     ",CustomerForm_Cust_DateCustom2,CustomerForm_Cust_DateCustom3"
     ",CustomerForm_Cust_NumberCustom1,CustomerForm_Cust_NumberCustom2"
     ",CustomerForm_Cust_NumberCustom3,CustomerForm_Cust_Memo,CustomerForm_Cust_MemoCustom1"
     ",CustomerForm_Cust_MemoCustom2,CustomerForm_Cust_Class"
     ",CustomerForm_Grid_Project_CustName_Chance,CustomerForm_Grid_Project_CustName_Project"
     ",CustomerForm_Grid_Project_CustName_SaleAfter,CustomerForm_CancelShareCustomer"
     ",CustomerForm_CancelShareCustomerQuery,CustomerEdit_Caption,CustomerEdit_Button1"
     ",CustomerEdit_Button2,CustomerEdit_LikeCustomer,CustomerEdit_FindLikeCustomer"
     ",CustomerEdit_FindLikeCustomerProgress,CustomerEdit_ToAdmin,CustomerEdit_HomePageNotWeb"
     ",CustomerEdit_EmptyCustName,CustomerEdit_EmptyContactName"},
    {"Customer_Tab", "Customer", "标签信息",
     "CustomerManagerForm_TabDetailContact,CustomerManagerForm_TabDetailActive"
     ",CustomerManagerForm_TabDetailChange,CustomerManagerForm_TabDetailProject"
     ",CustomerManagerForm_TabDetailAfterSale,CustomerManagerForm_TabDetailProduct"
     ",CustomerManagerForm_TabDetailShare,CustomerManagerForm_TabDetailMove"
     ",CustomerManagerForm_TabDetailDocument,CustomerManagerForm_TabDetailSale"
     ",CustomerManagerForm_TabDetailConsignment,CustomerManagerForm_TabContract"
     ",CustomerManagerForm_TabDetailExpense,CustomerManagerForm_TabDetailQuote"
     ",CustomerManagerForm_TabMainContact,CustomerManagerForm_TabMainBase"
     ",CustomerManagerForm_TabMainDetail,CustomerManagerForm_TabMainFinance"
     ",CustomerManagerForm_TabMainDemand,CustomerManagerForm_TabMainCustom"
     ",CustomerManagerForm_TabMainMemoCustom,CustomerManagerForm_TabDetailActived"
     ",CustomerManagerForm_TabSaleback"},
    {"Customer_Active", "Customer", "活动信息",
     "CustomerForm_Active_Done,Cust_ActiveEdit_DateTimeError,Cust_ActiveEdit_Caption"
     ",Cust_ActiveEdit_BaseCaption,Cust_ActiveEdit_CustomCaption,Cust_ActiveEdit_Button1"
     ",Cust_ActiveEdit_Button2,Cust_ActiveEdit_EmptyTitle,Cust_ActiveEdit_EndBeforeStart"
     ",Cust_ActiveEdit_CustIsEmpty,Cust_ActiveEdit_State0,Cust_ActiveEdit_State1"
     ",Cust_ActiveEdit_State2,Cust_ActiveEdit_State3,Cust_ActiveEdit_Label0"
     ",Cust_ActiveEdit_Label1,Cust_ActiveEdit_Label2,Cust_ActiveEdit_Label3"
     ",Cust_ActiveEdit_Label4,Cust_ActiveEdit_Label5,Cust_ActiveEdit_Label6"
     ",Cust_ActiveEdit_Label7,Cust_ActiveEdit_Label8,Cust_ActiveEdit_Label9"
     ",Cust_ActiveEdit_Label10,Cust_ActiveEdit_ContactIsExisted"},
    {"Customer_Sale", "Customer", "销售记录",
     "CustomerForm_SaleAfterManager"},
    {"Customer_Contract", "Customer", "相关合同",
     "CustomerForm_ConvertContract,CustomerForm_NewContract,CustomerForm_EditContract"
     ",CustomerForm_ViewContract,CustomerForm_DeleteContract,CustomerForm_PrintContract"
     ",CustomerForm_ExportContract"},
    {"Customer_Quote", "Customer", "机会报价",
     "CustomerForm_QuoteConvertSale"},
    {"Customer_Chance", "Customer", "机会",
     "CustomerForm_ChanceManager"},
    {"Customer_Project", "Customer", "项目",
     "CustomerForm_ProjectManager"},
    {"Customer_SaleAfter", "Customer", "后期维护",
     "CustomerForm_SaleAfterManager"},
    {"Customer_Product", "Customer", "产品/服务",
     "SalesForecastEdit_EmptyProduct,SalesForecastEdit_Caption,SalesForecastEdit_Tab_Base"
     ",SalesForecastEdit_Tab_Custom,SalesForecastEdit_Button1,SalesForecastEdit_Button2"},
    {"Customer_Document", "Customer", "相关文档",
     "CustomerForm_DocumentNotSafe,CustomerForm_DocumentWriteError"
     ",CustomerForm_DocumentOpenError"},
    {"Customer_Share", "Customer", "共享列表",
     "CustomerForm_ShareUser_Name,CustomerForm_ShareCustomer"},
    {"Customer_History", "Customer", "变更记录",
     "CustomerForm_MoveUser_Name,CustomerForm_MoveOld_User_Name,CustomerForm_MoveDate"
     ",CustomerForm_MoveNew_User_Name,CustomerForm_MoveReason"},
    {"Customer_Msg", "Customer", "对话框",
     "CustomerForm_DeleteDocumentQuestion,CustomerForm_DeleteQuestion"
     ",CustomerForm_DeleteCust_ActiveQuery,CustomerForm_DeletePrjoectQuery"
     ",CustomerForm_DeleteSalesForecastQuery,CustomerForm_DeleteCustomerQuery"
     ",CustomerForm_DeleteContactQuery,CustomerForm_CancelShareCustomerQuery"
     ",CustomerForm_DocumentWriteError,CustomerForm_DocumentOpenError"
     ",CustomerForm_CustomerIsExisted,CustomerForm_Cust_SerialNOIsExisted"
     ",CustomerForm_ContactIsExisted,CustomerEdit_Caption,CustomerEdit_Button1"
     ",CustomerEdit_Button2,CustomerEdit_LikeCustomer,CustomerEdit_FindLikeCustomer"
     ",CustomerEdit_FindLikeCustomerProgress,CustomerEdit_ToAdmin,CustomerEdit_HomePageNotWeb"
     ",CustomerEdit_EmptyCustName,CustomerEdit_EmptyContactName"},
    {"Chance", "Root", "机会管理器",
     ""},
    {"Chance_Main", "Chance", "机会信息",
     "ProjectManagerForm_Project_TextCustom1_Chance,ProjectManagerForm_Project_Select1_Chance"
     ",ProjectManagerForm_Project_TextCustom2_Chance,ProjectManagerForm_Project_Select2_Chance"
     ",ProjectManagerForm_Project_TextCustom3_Chance,ProjectManagerForm_Project_Select3_Chance"
     ",ProjectManagerForm_Project_TextCustom4_Chance,ProjectManagerForm_Project_Select4_Chance"
     ",ProjectManagerForm_Project_TextCustom5_Chance,ProjectManagerForm_Project_Select5_Chance"
     ",ProjectManagerForm_Project_TextCustom6_Chance,ProjectManagerForm_Project_Select6_Chance"
     ",ProjectManagerForm_Project_DateCustom1_Chance"
     ",ProjectManagerForm_Project_NumberCustom1_Chance"
     ",ProjectManagerForm_Project_DateCustom2_Chance"
     ",ProjectManagerForm_Project_NumberCustom2_Chance"
     ",ProjectManagerForm_Project_DateCustom3_Chance"
     ",ProjectManagerForm_Project_NumberCustom3_Chance"
     ",ProjectManagerForm_DeleteProjectQuery_Chance"
     ",ProjectManagerForm_DeleteProject_ContactQuery_Chance"
     ",ProjectManagerForm_DeleteProject_MemberQuery_Chance"
     ",ProjectManagerForm_DeleteProject_TaskQuery_Chance"
     ",ProjectManagerForm_DeleteProject_CompetitorQuery_Chance"
     ",ProjectManagerForm_DeleteSalesForecastQuery_Chance"
     ",ProjectManagerForm_DeleteProject_ActiveQuery_Chance"
     ",ProjectManagerForm_DeleteDocumentQuestion_Chance,ProjectManagerForm_DeleteQuestion_Chance"
     ",ProjectManagerForm_Cust_Name_Chance,ProjectManagerForm_Contact_Name_Chance"
     ",ProjectManagerForm_Contact_Duty_Chance,ProjectManagerForm_Contact_Role_Chance"
     ",ProjectManagerForm_Contact_State_Chance,ProjectManagerForm_Contact_Memo_Chance"
     ",ProjectManagerForm_Project_Member_Name_Chance"
     ",ProjectManagerForm_Project_Member_Duty_Chance"
     ",ProjectManagerForm_Project_Member_Role_Chance"
     ",ProjectManagerForm_Project_Member_State_Chance"
     ",ProjectManagerForm_Project_Member_Memo_Chance,ProjectManagerForm_Project_Task_Name_Chance"
     ",ProjectManagerForm_Project_Task_State_Chance,ProjectManagerForm_Project_Task_Rate_Chance"
     ",ProjectManagerForm_Project_Task_User_Name_Chance"
     ",ProjectManagerForm_Project_Task_BeginDate_Chance"
     ",ProjectManagerForm_Project_Task_EndDate_Chance"
     ",ProjectManagerForm_Project_Task_Complete_Chance"
     ",ProjectManagerForm_Project_Task_IsEnd_Chance,ProjectManagerForm_Project_Task_Memo_Chance"
     ",ProjectManagerForm_Project_Competitor_Name_Chance"
     ",ProjectManagerForm_Project_Competitor_Man_Chance"
     ",ProjectManagerForm_Project_Competitor_Rate_Chance"
     ",ProjectManagerForm_Project_Competitor_State_Chance"
     ",ProjectManagerForm_Project_Competitor_Product_Chance"
     ",ProjectManagerForm_Project_Competitor_Inferior_Chance"
     ",ProjectManagerForm_Project_Competitor_Pred_Chance"
     ",ProjectManagerForm_Project_Competitor_Memo_Chance,ProjectManagerForm_ViewDetail_Chance"
     ",ProjectManagerForm_NewProject_Chance,ProjectManagerForm_EditProject_Chance"
     ",ProjectManagerForm_DeleteProject_Chance,ProjectManagerForm_NewProject_Contact_Chance"
     ",ProjectManagerForm_EditProject_Contact_Chance"
     ",ProjectManagerForm_DeleteProject_Contact_Chance"
     ",ProjectManagerForm_NewProject_Member_Chance,ProjectManagerForm_EditProject_Member_Chance"
     ",ProjectManagerForm_DeleteProject_Member_Chance"
     ",ProjectManagerForm_New_Project_Active_Chance"
     ",ProjectManagerForm_Edit_Project_Active_Chance"
     ",ProjectManagerForm_Delete_Project_Active_Chance,ProjectManagerForm_NewProject_Task_Chance"
     ",ProjectManagerForm_EditProject_Task_Chance,ProjectManagerForm_DeleteProject_Task_Chance"
     ",ProjectManagerForm_NewSalesForecast_Chance,ProjectManagerForm_EditSalesForecast_Chance"
     ",ProjectManagerForm_DeleteSalesForecast_Chance"
     ",ProjectManagerForm_NewProject_Competitor_Chance"
     ",ProjectManagerForm_EditProject_Competitor_Chance"
     ",ProjectManagerForm_DeleteProject_Competitor_Chance,ProjectManagerForm_NewDocument_Chance"
     ",ProjectManagerForm_DeleteDocument_Chance,ProjectManagerForm_NewExpense_Chance"
     ",ProjectManagerForm_EditExpense_Chance,ProjectManagerForm_ViewExpense_Chance"
     ",ProjectManagerForm_DeleteExpense_Chance,ProjectManagerForm_Print_Project_Chance"
     ",ProjectManagerForm_ExportProject_Chance,ProjectManagerForm_Print_Contact_Chance"
     ",ProjectManagerForm_ExportContact_Chance,ProjectManagerForm_Print_Member_Chance"
     ",ProjectManagerForm_ExportMember_Chance,ProjectManagerForm_Print_Active_Chance"
     ",ProjectManagerForm_ExportActive_Chance,ProjectManagerForm_Print_Task_Chance"
     ",ProjectManagerForm_ExportTask_Chance,ProjectManagerForm_Print_SalesForecast_Chance"
     ",ProjectManagerForm_ExportSalesForecast_Chance,ProjectManagerForm_Print_Competitor_Chance"
     ",ProjectManagerForm_ExportCompetitor_Chance,ProjectManagerForm_Print_Document_Chance"
     ",ProjectManagerForm_ExportDocument_Chance,ProjectManagerForm_Print_Expense_Chance"
     ",ProjectManagerForm_ExportExpense_Chance,ProjectManagerForm_Project_Expense_Chance"
     ",ProjectManagerForm_ChanceCaption,ProjectEdit_EmptyProject_Name"
     ",ProjectEdit_CustomerIsEmpty,ProjectEdit_EndDateError,ProjectEdit_FactEndDateError"
     ",ProjectEdit_ChanceCaption,ProjectEdit_ProjectCaption,ProjectEdit_SaleAfterCaption"
     ",ProjectEdit_Base_Chance,ProjectEdit_Base_Project,ProjectEdit_Base_SaleAfter"
     ",ProjectEdit_Custom_Chance,ProjectEdit_Custom_Project,ProjectEdit_Custom_SaleAfter"
     ",ProjectEdit_Button1,ProjectEdit_Button2"},
    {"Chance_Contact", "Chance", "影响者",
     "ProjectManagerForm_Contact_Name_Chance,ProjectManagerForm_Contact_Name_Project"
     ",ProjectManagerForm_Contact_Name_SaleAfter,ProjectManagerForm_Contact_Duty_Chance"
     ",ProjectManagerForm_Contact_Duty_Project,ProjectManagerForm_Contact_Duty_SaleAfter"
     ",ProjectManagerForm_Contact_Role_Chance,ProjectManagerForm_Contact_Role_Project"
     ",ProjectManagerForm_Contact_Role_SaleAfter,ProjectManagerForm_Contact_State_Chance"
     ",ProjectManagerForm_Contact_State_Project,ProjectManagerForm_Contact_State_SaleAfter"
     ",ProjectManagerForm_Contact_Memo_Chance,ProjectManagerForm_Contact_Memo_Project"
     ",ProjectManagerForm_Contact_Memo_SaleAfter,Project_ContactEdit_EmptyContact_Name"
     ",Project_ContactEdit_Existed,Project_ContactEdit_ChanceCaption"
     ",Project_ContactEdit_ProjectCaption,Project_ContactEdit_SaleAfterCaption"
     ",Project_ContactEdit_Button1,Project_ContactEdit_Button2"},
    {"Chance_Member", "Chance", "团队",
     "Project_MemberEdit_EmptyMember_Name,Project_MemberEdit_Existed"
     ",Project_MemberEdit_ChanceCaption,Project_MemberEdit_ProjectCaption"
     ",Project_MemberEdit_SaleAfterCaption,Project_MemberEdit_Button1,Project_MemberEdit_Button2"},
    {"Chance_Active", "Chance", "活动",
     "CustomerForm_Active_Done"},
    {"Chance_Task", "Chance", "任务",
     "Project_TaskEdit_EmptyProject_Task_Name,Project_TaskEdit_ChanceCaption"
     ",Project_TaskEdit_ProjectCaption,Project_TaskEdit_SaleAfterCaption"
     ",Project_TaskEdit_Button1,Project_TaskEdit_Button2"},
    {"Chance_SalesForecast", "Chance", "产品/服务",
     "ProjectManagerForm_DeleteSalesForecastQuery_Chance"
     ",ProjectManagerForm_NewSalesForecast_Chance,ProjectManagerForm_EditSalesForecast_Chance"
     ",ProjectManagerForm_DeleteSalesForecast_Chance"
     ",ProjectManagerForm_Print_SalesForecast_Chance"
     ",ProjectManagerForm_ExportSalesForecast_Chance"
     ",ProjectManagerForm_Project_Competitor_Product_Chance"},
    {"Chance_Competitor", "Chance", "竞争对手",
     "ProjectManagerForm_CompetitorExisted,Project_CompetitorEdit_EmptyCompetitor_Name"
     ",Project_CompetitorEdit_Caption,Project_CompetitorEdit_Button1"
     ",Project_CompetitorEdit_Button2"},
    {"Chance_Document", "Chance", "相关文档",
     "ProjectManagerForm_Project_Document_List_Project"
     ",ProjectManagerForm_Project_Document_List_SaleAfter"
     ",ProjectManagerForm_DeleteDocumentQuestion_Chance"
     ",ProjectManagerForm_DeleteDocumentQuestion_Project"
     ",ProjectManagerForm_DeleteDocumentQuestion_SaleAfter,ProjectManagerForm_NewDocument_Chance"
     ",ProjectManagerForm_DeleteDocument_Chance,ProjectManagerForm_Print_Document_Chance"
     ",ProjectManagerForm_ExportDocument_Chance,ProjectManagerForm_NewDocument_Project"
     ",ProjectManagerForm_DeleteDocument_Project,ProjectManagerForm_Print_Document_Project"
     ",ProjectManagerForm_ExportDocument_Project,ProjectManagerForm_NewDocument_SaleAfter"
     ",ProjectManagerForm_DeleteDocument_SaleAfter,ProjectManagerForm_Print_Document_SaleAfter"
     ",ProjectManagerForm_ExportDocument_SaleAfter,ProjectManagerForm_ViewDocument"
     ",ProjectManagerForm_Grid_Document_Name,ProjectManagerForm_Grid_Document_Size"
     ",ProjectManagerForm_Grid_Document_Date,ProjectManagerForm_Grid_Document_User"},
    {"Chance_Msg", "Chance", "对话框",
     "ProjectManagerForm_DeleteDocumentQuestion_Chance"
     ",ProjectManagerForm_DeleteDocumentQuestion_Project"
     ",ProjectManagerForm_DeleteDocumentQuestion_SaleAfter"
     ",ProjectManagerForm_DeleteQuestion_Chance,ProjectManagerForm_DeleteQuestion_Project"
     ",ProjectManagerForm_DeleteQuestion_SaleAfter,ProjectManagerForm_DeleteProjectQuery_Chance"
     ",ProjectManagerForm_DeleteProjectQuery_Project"
     ",ProjectManagerForm_DeleteProjectQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_ContactQuery_Chance"
     ",ProjectManagerForm_DeleteProject_ContactQuery_Project"
     ",ProjectManagerForm_DeleteProject_ContactQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_MemberQuery_Chance"
     ",ProjectManagerForm_DeleteProject_MemberQuery_Project"
     ",ProjectManagerForm_DeleteProject_MemberQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_TaskQuery_Chance"
     ",ProjectManagerForm_DeleteProject_TaskQuery_Project"
     ",ProjectManagerForm_DeleteProject_TaskQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_CompetitorQuery_Chance"
     ",ProjectManagerForm_DeleteProject_CompetitorQuery_Project"
     ",ProjectManagerForm_DeleteProject_CompetitorQuery_SaleAfter"
     ",ProjectManagerForm_DeleteSalesForecastQuery_Chance"
     ",ProjectManagerForm_DeleteSalesForecastQuery_Project"
     ",ProjectManagerForm_DeleteSalesForecastQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_ActiveQuery_Chance"
     ",ProjectManagerForm_DeleteProject_ActiveQuery_Project"
     ",ProjectManagerForm_DeleteProject_ActiveQuery_SaleAfter"
     ",ProjectManagerForm_Project_Task_DatetimeError"},
    {"ChanceTab", "Chance", "标签信息",
     "ProjectManagerForm_Project_Active_Chance,ProjectManagerForm_Project_Actived_Chance"
     ",ProjectManagerForm_Project_Competitor_Chance,ProjectManagerForm_Project_Contact_Chance"
     ",ProjectManagerForm_Project_Document_List_Chance,ProjectManagerForm_Project_Member_Chance"
     ",ProjectManagerForm_Project_Sales_Chance,ProjectManagerForm_Project_Task_Chance"
     ",ProjectManagerForm_Expense_Chance"},
    {"Project", "Root", "项目管理器",
     ""},
    {"Project_Main", "Project", "项目信息",
     "ProjectManagerForm_Project_TextCustom1_Project,ProjectManagerForm_Project_Select1_Project"
     ",ProjectManagerForm_Project_TextCustom2_Project,ProjectManagerForm_Project_Select2_Project"
     ",ProjectManagerForm_Project_TextCustom3_Project,ProjectManagerForm_Project_Select3_Project"
     ",ProjectManagerForm_Project_TextCustom4_Project,ProjectManagerForm_Project_Select4_Project"
     ",ProjectManagerForm_Project_TextCustom5_Project,ProjectManagerForm_Project_Select5_Project"
     ",ProjectManagerForm_Project_TextCustom6_Project,ProjectManagerForm_Project_Select6_Project"
     ",ProjectManagerForm_Project_DateCustom1_Project"
     ",ProjectManagerForm_Project_NumberCustom1_Project"
     ",ProjectManagerForm_Project_DateCustom2_Project"
     ",ProjectManagerForm_Project_NumberCustom2_Project"
     ",ProjectManagerForm_Project_DateCustom3_Project"
     ",ProjectManagerForm_Project_NumberCustom3_Project"
     ",ProjectManagerForm_DeleteProjectQuery_Project"
     ",ProjectManagerForm_DeleteProject_ContactQuery_Project"
     ",ProjectManagerForm_DeleteProject_MemberQuery_Project"
     ",ProjectManagerForm_DeleteProject_TaskQuery_Project"
     ",ProjectManagerForm_DeleteProject_CompetitorQuery_Project"
     ",ProjectManagerForm_DeleteSalesForecastQuery_Project"
     ",ProjectManagerForm_DeleteProject_ActiveQuery_Project"
     ",ProjectManagerForm_DeleteDocumentQuestion_Project"
     ",ProjectManagerForm_DeleteQuestion_Project,ProjectManagerForm_Cust_Name_Project"
     ",ProjectManagerForm_Contact_Name_Project,ProjectManagerForm_Contact_Duty_Project"
     ",ProjectManagerForm_Contact_Role_Project,ProjectManagerForm_Contact_State_Project"
     ",ProjectManagerForm_Contact_Memo_Project,ProjectManagerForm_Project_Member_Name_Project"
     ",ProjectManagerForm_Project_Member_Duty_Project"
     ",ProjectManagerForm_Project_Member_Role_Project"
     ",ProjectManagerForm_Project_Member_State_Project"
     ",ProjectManagerForm_Project_Member_Memo_Project"
     ",ProjectManagerForm_Project_Task_Name_Project"
     ",ProjectManagerForm_Project_Task_State_Project"
     ",ProjectManagerForm_Project_Task_Rate_Project"
     ",ProjectManagerForm_Project_Task_User_Name_Project"
     ",ProjectManagerForm_Project_Task_BeginDate_Project"
     ",ProjectManagerForm_Project_Task_EndDate_Project"
     ",ProjectManagerForm_Project_Task_Complete_Project"
     ",ProjectManagerForm_Project_Task_IsEnd_Project"
     ",ProjectManagerForm_Project_Task_Memo_Project,ProjectManagerForm_ViewDetail_Project"
     ",ProjectManagerForm_NewProject_Project,ProjectManagerForm_EditProject_Project"
     ",ProjectManagerForm_DeleteProject_Project,ProjectManagerForm_NewProject_Contact_Project"
     ",ProjectManagerForm_EditProject_Contact_Project"
     ",ProjectManagerForm_DeleteProject_Contact_Project"
     ",ProjectManagerForm_NewProject_Member_Project"
     ",ProjectManagerForm_EditProject_Member_Project"
     ",ProjectManagerForm_DeleteProject_Member_Project"
     ",ProjectManagerForm_New_Project_Active_Project"
     ",ProjectManagerForm_Edit_Project_Active_Project"
     ",ProjectManagerForm_Delete_Project_Active_Project"
     ",ProjectManagerForm_NewProject_Task_Project,ProjectManagerForm_EditProject_Task_Project"
     ",ProjectManagerForm_DeleteProject_Task_Project,ProjectManagerForm_NewSalesForecast_Project"
     ",ProjectManagerForm_EditSalesForecast_Project"
     ",ProjectManagerForm_DeleteSalesForecast_Project"
     ",ProjectManagerForm_NewProject_Competitor_Project"
     ",ProjectManagerForm_EditProject_Competitor_Project"
     ",ProjectManagerForm_DeleteProject_Competitor_Project"
     ",ProjectManagerForm_NewDocument_Project,ProjectManagerForm_DeleteDocument_Project"
     ",ProjectManagerForm_NewExpense_Project,ProjectManagerForm_EditExpense_Project"
     ",ProjectManagerForm_ViewExpense_Project,ProjectManagerForm_DeleteExpense_Project"
     ",ProjectManagerForm_Print_Project_Project,ProjectManagerForm_ExportProject_Project"
     ",ProjectManagerForm_Print_Contact_Project,ProjectManagerForm_ExportContact_Project"
     ",ProjectManagerForm_Print_Member_Project,ProjectManagerForm_ExportMember_Project"
     ",ProjectManagerForm_Print_Active_Project,ProjectManagerForm_ExportActive_Project"
     ",ProjectManagerForm_Print_Task_Project,ProjectManagerForm_ExportTask_Project"
     ",ProjectManagerForm_Print_SalesForecast_Project"
     ",ProjectManagerForm_ExportSalesForecast_Project"
     ",ProjectManagerForm_Print_Competitor_Project,ProjectManagerForm_ExportCompetitor_Project"
     ",ProjectManagerForm_Print_Document_Project,ProjectManagerForm_ExportDocument_Project"
     ",ProjectManagerForm_Print_Expense_Project,ProjectManagerForm_ExportExpense_Project"
     ",ProjectManagerForm_Project_Expense_Project,ProjectManagerForm_ProjectCaption"
     ",ProjectEdit_EmptyProject_Name,ProjectEdit_CustomerIsEmpty,ProjectEdit_EndDateError"
     ",ProjectEdit_FactEndDateError,ProjectEdit_ChanceCaption,ProjectEdit_ProjectCaption"
     ",ProjectEdit_SaleAfterCaption,ProjectEdit_Base_Chance,ProjectEdit_Base_Project"
     ",ProjectEdit_Base_SaleAfter,ProjectEdit_Custom_Chance,ProjectEdit_Custom_Project"
     ",ProjectEdit_Custom_SaleAfter,ProjectEdit_Button1,ProjectEdit_Button2"},
    {"Project_Contact", "Project", "联系人",
     "ProjectManagerForm_Contact_Name_Chance,ProjectManagerForm_Contact_Name_Project"
     ",ProjectManagerForm_Contact_Name_SaleAfter,ProjectManagerForm_Contact_Duty_Chance"
     ",ProjectManagerForm_Contact_Duty_Project,ProjectManagerForm_Contact_Duty_SaleAfter"
     ",ProjectManagerForm_Contact_Role_Chance,ProjectManagerForm_Contact_Role_Project"
     ",ProjectManagerForm_Contact_Role_SaleAfter,ProjectManagerForm_Contact_State_Chance"
     ",ProjectManagerForm_Contact_State_Project,ProjectManagerForm_Contact_State_SaleAfter"
     ",ProjectManagerForm_Contact_Memo_Chance,ProjectManagerForm_Contact_Memo_Project"
     ",ProjectManagerForm_Contact_Memo_SaleAfter,Project_ContactEdit_EmptyContact_Name"
     ",Project_ContactEdit_Existed,Project_ContactEdit_ChanceCaption"
     ",Project_ContactEdit_ProjectCaption,Project_ContactEdit_SaleAfterCaption"
     ",Project_ContactEdit_Button1,Project_ContactEdit_Button2"},
    {"Project_Member", "Project", "团队",
     "Project_MemberEdit_EmptyMember_Name,Project_MemberEdit_Existed"
     ",Project_MemberEdit_ChanceCaption,Project_MemberEdit_ProjectCaption"
     ",Project_MemberEdit_SaleAfterCaption,Project_MemberEdit_Button1,Project_MemberEdit_Button2"},
    {"Project_Active", "Project", "活动",
     "CustomerForm_Active_Done"},
    {"Project_Task", "Project", "任务",
     "Project_TaskEdit_EmptyProject_Task_Name,Project_TaskEdit_ChanceCaption"
     ",Project_TaskEdit_ProjectCaption,Project_TaskEdit_SaleAfterCaption"
     ",Project_TaskEdit_Button1,Project_TaskEdit_Button2"},
    {"Project_SalesForecast", "Project", "产品/服务",
     "ProjectManagerForm_DeleteSalesForecastQuery_Project"
     ",ProjectManagerForm_NewSalesForecast_Project,ProjectManagerForm_EditSalesForecast_Project"
     ",ProjectManagerForm_DeleteSalesForecast_Project"
     ",ProjectManagerForm_Print_SalesForecast_Project"
     ",ProjectManagerForm_ExportSalesForecast_Project"},
    {"Project_Document", "Project", "相关文档",
     "ProjectManagerForm_Project_Document_List_Chance"
     ",ProjectManagerForm_Project_Document_List_SaleAfter"
     ",ProjectManagerForm_DeleteDocumentQuestion_Chance"
     ",ProjectManagerForm_DeleteDocumentQuestion_Project"
     ",ProjectManagerForm_DeleteDocumentQuestion_SaleAfter,ProjectManagerForm_NewDocument_Chance"
     ",ProjectManagerForm_DeleteDocument_Chance,ProjectManagerForm_Print_Document_Chance"
     ",ProjectManagerForm_ExportDocument_Chance,ProjectManagerForm_NewDocument_Project"
     ",ProjectManagerForm_DeleteDocument_Project,ProjectManagerForm_Print_Document_Project"
     ",ProjectManagerForm_ExportDocument_Project,ProjectManagerForm_NewDocument_SaleAfter"
     ",ProjectManagerForm_DeleteDocument_SaleAfter,ProjectManagerForm_Print_Document_SaleAfter"
     ",ProjectManagerForm_ExportDocument_SaleAfter,ProjectManagerForm_ViewDocument"
     ",ProjectManagerForm_Grid_Document_Name,ProjectManagerForm_Grid_Document_Size"
     ",ProjectManagerForm_Grid_Document_Date,ProjectManagerForm_Grid_Document_User"},
    {"Project_Msg", "Project", "对话框",
     "ProjectManagerForm_DeleteDocumentQuestion_Chance"
     ",ProjectManagerForm_DeleteDocumentQuestion_Project"
     ",ProjectManagerForm_DeleteDocumentQuestion_SaleAfter"
     ",ProjectManagerForm_DeleteQuestion_Chance,ProjectManagerForm_DeleteQuestion_Project"
     ",ProjectManagerForm_DeleteQuestion_SaleAfter,ProjectManagerForm_DeleteProjectQuery_Chance"
     ",ProjectManagerForm_DeleteProjectQuery_Project"
     ",ProjectManagerForm_DeleteProjectQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_ContactQuery_Chance"
     ",ProjectManagerForm_DeleteProject_ContactQuery_Project"
     ",ProjectManagerForm_DeleteProject_ContactQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_MemberQuery_Chance"
     ",ProjectManagerForm_DeleteProject_MemberQuery_Project"
     ",ProjectManagerForm_DeleteProject_MemberQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_TaskQuery_Chance"
     ",ProjectManagerForm_DeleteProject_TaskQuery_Project"
     ",ProjectManagerForm_DeleteProject_TaskQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_CompetitorQuery_Chance"
     ",ProjectManagerForm_DeleteProject_CompetitorQuery_Project"
     ",ProjectManagerForm_DeleteProject_CompetitorQuery_SaleAfter"
     ",ProjectManagerForm_DeleteSalesForecastQuery_Chance"
     ",ProjectManagerForm_DeleteSalesForecastQuery_Project"
     ",ProjectManagerForm_DeleteSalesForecastQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_ActiveQuery_Chance"
     ",ProjectManagerForm_DeleteProject_ActiveQuery_Project"
     ",ProjectManagerForm_DeleteProject_ActiveQuery_SaleAfter"
     ",ProjectManagerForm_Project_Task_DatetimeError"},
    {"ProjectTab", "Project", "标签信息",
     "ProjectManagerForm_Project_Active_Project,ProjectManagerForm_Project_Actived_Project"
     ",ProjectManagerForm_Project_Contact_Project"
     ",ProjectManagerForm_Project_Document_List_Project"
     ",ProjectManagerForm_Project_Member_Project,ProjectManagerForm_Project_Sales_Project"
     ",ProjectManagerForm_Project_Task_Project,ProjectManagerForm_Expense_Project"},
    {"SaleAfter", "Root", "后期维护管理器",
     ""},
    {"SaleAfter_Main", "SaleAfter", "后期维护信息",
     "ProjectManagerForm_Project_TextCustom1_SaleAfter"
     ",ProjectManagerForm_Project_Select1_SaleAfter"
     ",ProjectManagerForm_Project_TextCustom2_SaleAfter"
     ",ProjectManagerForm_Project_Select2_SaleAfter"
     ",ProjectManagerForm_Project_TextCustom3_SaleAfter"
     ",ProjectManagerForm_Project_Select3_SaleAfter"
     ",ProjectManagerForm_Project_TextCustom4_SaleAfter"
     ",ProjectManagerForm_Project_Select4_SaleAfter"
     ",ProjectManagerForm_Project_TextCustom5_SaleAfter"
     ",ProjectManagerForm_Project_Select5_SaleAfter"
     ",ProjectManagerForm_Project_TextCustom6_SaleAfter"
     ",ProjectManagerForm_Project_Select6_SaleAfter"
     ",ProjectManagerForm_Project_DateCustom1_SaleAfter"
     ",ProjectManagerForm_Project_NumberCustom1_SaleAfter"
     ",ProjectManagerForm_Project_DateCustom2_SaleAfter"
     ",ProjectManagerForm_Project_NumberCustom2_SaleAfter"
     ",ProjectManagerForm_Project_DateCustom3_SaleAfter"
     ",ProjectManagerForm_Project_NumberCustom3_SaleAfter"
     ",ProjectManagerForm_DeleteProjectQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_ContactQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_MemberQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_TaskQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_CompetitorQuery_SaleAfter"
     ",ProjectManagerForm_DeleteSalesForecastQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_ActiveQuery_SaleAfter"
     ",ProjectManagerForm_DeleteDocumentQuestion_SaleAfter"
     ",ProjectManagerForm_DeleteQuestion_SaleAfter,ProjectManagerForm_Cust_Name_SaleAfter"
     ",ProjectManagerForm_Contact_Name_SaleAfter,ProjectManagerForm_Contact_Duty_SaleAfter"
     ",ProjectManagerForm_Contact_Role_SaleAfter,ProjectManagerForm_Contact_State_SaleAfter"
     ",ProjectManagerForm_Contact_Memo_SaleAfter"
     ",ProjectManagerForm_Project_Member_Name_SaleAfter"
     ",ProjectManagerForm_Project_Member_Duty_SaleAfter"
     ",ProjectManagerForm_Project_Member_Role_SaleAfter"
     ",ProjectManagerForm_Project_Member_State_SaleAfter"
     ",ProjectManagerForm_Project_Member_Memo_SaleAfter"
     ",ProjectManagerForm_Project_Task_Name_SaleAfter"
     ",ProjectManagerForm_Project_Task_State_SaleAfter"
     ",ProjectManagerForm_Project_Task_Rate_SaleAfter"
     ",ProjectManagerForm_Project_Task_User_Name_SaleAfter"
     ",ProjectManagerForm_Project_Task_BeginDate_SaleAfter"
     ",ProjectManagerForm_Project_Task_EndDate_SaleAfter"
     ",ProjectManagerForm_Project_Task_Complete_SaleAfter"
     ",ProjectManagerForm_Project_Task_IsEnd_SaleAfter"
     ",ProjectManagerForm_Project_Task_Memo_SaleAfter,ProjectManagerForm_ViewDetail_SaleAfter"
     ",ProjectManagerForm_NewProject_SaleAfter,ProjectManagerForm_EditProject_SaleAfter"
     ",ProjectManagerForm_DeleteProject_SaleAfter"
     ",ProjectManagerForm_NewProject_Contact_SaleAfter"
     ",ProjectManagerForm_EditProject_Contact_SaleAfter"
     ",ProjectManagerForm_DeleteProject_Contact_SaleAfter"
     ",ProjectManagerForm_NewProject_Member_SaleAfter"
     ",ProjectManagerForm_EditProject_Member_SaleAfter"
     ",ProjectManagerForm_DeleteProject_Member_SaleAfter"
     ",ProjectManagerForm_New_Project_Active_SaleAfter"
     ",ProjectManagerForm_Edit_Project_Active_SaleAfter"
     ",ProjectManagerForm_Delete_Project_Active_SaleAfter"
     ",ProjectManagerForm_NewProject_Task_SaleAfter"
     ",ProjectManagerForm_EditProject_Task_SaleAfter"
     ",ProjectManagerForm_DeleteProject_Task_SaleAfter"
     ",ProjectManagerForm_NewSalesForecast_SaleAfter"
     ",ProjectManagerForm_EditSalesForecast_SaleAfter"
     ",ProjectManagerForm_DeleteSalesForecast_SaleAfter"
     ",ProjectManagerForm_NewProject_Competitor_SaleAfter"
     ",ProjectManagerForm_EditProject_Competitor_SaleAfter"
     ",ProjectManagerForm_DeleteProject_Competitor_SaleAfter"
     ",ProjectManagerForm_NewDocument_SaleAfter,ProjectManagerForm_DeleteDocument_SaleAfter"
     ",ProjectManagerForm_NewExpense_SaleAfter,ProjectManagerForm_EditExpense_SaleAfter"
     ",ProjectManagerForm_ViewExpense_SaleAfter,ProjectManagerForm_DeleteExpense_SaleAfter"
     ",ProjectManagerForm_Print_Project_SaleAfter,ProjectManagerForm_ExportProject_SaleAfter"
     ",ProjectManagerForm_Print_Contact_SaleAfter,ProjectManagerForm_ExportContact_SaleAfter"
     ",ProjectManagerForm_Print_Member_SaleAfter,ProjectManagerForm_ExportMember_SaleAfter"
     ",ProjectManagerForm_Print_Active_SaleAfter,ProjectManagerForm_ExportActive_SaleAfter"
     ",ProjectManagerForm_Print_Task_SaleAfter,ProjectManagerForm_ExportTask_SaleAfter"
     ",ProjectManagerForm_Print_SalesForecast_SaleAfter"
     ",ProjectManagerForm_ExportSalesForecast_SaleAfter"
     ",ProjectManagerForm_Print_Competitor_SaleAfter"
     ",ProjectManagerForm_ExportCompetitor_SaleAfter,ProjectManagerForm_Print_Document_SaleAfter"
     ",ProjectManagerForm_ExportDocument_SaleAfter,ProjectManagerForm_Print_Expense_SaleAfter"
     ",ProjectManagerForm_ExportExpense_SaleAfter,ProjectManagerForm_Project_Expense_SaleAfter"
     ",ProjectManagerForm_SaleAfterCaption,ProjectEdit_EmptyProject_Name"
     ",ProjectEdit_CustomerIsEmpty,ProjectEdit_EndDateError,ProjectEdit_FactEndDateError"
     ",ProjectEdit_ChanceCaption,ProjectEdit_ProjectCaption,ProjectEdit_SaleAfterCaption"
     ",ProjectEdit_Base_Chance,ProjectEdit_Base_Project,ProjectEdit_Base_SaleAfter"
     ",ProjectEdit_Custom_Chance,ProjectEdit_Custom_Project,ProjectEdit_Custom_SaleAfter"
     ",ProjectEdit_Button1,ProjectEdit_Button2"},
    {"SaleAfter_Contact", "SaleAfter", "联系人",
     "ProjectManagerForm_Contact_Name_Chance,ProjectManagerForm_Contact_Name_Project"
     ",ProjectManagerForm_Contact_Name_SaleAfter,ProjectManagerForm_Contact_Duty_Chance"
     ",ProjectManagerForm_Contact_Duty_Project,ProjectManagerForm_Contact_Duty_SaleAfter"
     ",ProjectManagerForm_Contact_Role_Chance,ProjectManagerForm_Contact_Role_Project"
     ",ProjectManagerForm_Contact_Role_SaleAfter,ProjectManagerForm_Contact_State_Chance"
     ",ProjectManagerForm_Contact_State_Project,ProjectManagerForm_Contact_State_SaleAfter"
     ",ProjectManagerForm_Contact_Memo_Chance,ProjectManagerForm_Contact_Memo_Project"
     ",ProjectManagerForm_Contact_Memo_SaleAfter,Project_ContactEdit_EmptyContact_Name"
     ",Project_ContactEdit_Existed,Project_ContactEdit_ChanceCaption"
     ",Project_ContactEdit_ProjectCaption,Project_ContactEdit_SaleAfterCaption"
     ",Project_ContactEdit_Button1,Project_ContactEdit_Button2"},
    {"SaleAfter_Member", "SaleAfter", "团队",
     "Project_MemberEdit_EmptyMember_Name,Project_MemberEdit_Existed"
     ",Project_MemberEdit_ChanceCaption,Project_MemberEdit_ProjectCaption"
     ",Project_MemberEdit_SaleAfterCaption,Project_MemberEdit_Button1,Project_MemberEdit_Button2"},
    {"SaleAfter_Active", "SaleAfter", "活动",
     "CustomerForm_Active_Done"},
    {"SaleAfter_Task", "SaleAfter", "任务",
     "Project_TaskEdit_EmptyProject_Task_Name,Project_TaskEdit_ChanceCaption"
     ",Project_TaskEdit_ProjectCaption,Project_TaskEdit_SaleAfterCaption"
     ",Project_TaskEdit_Button1,Project_TaskEdit_Button2"},
    {"SaleAfter_SalesForecast", "SaleAfter", "产品/服务",
     "ProjectManagerForm_DeleteSalesForecastQuery_SaleAfter"
     ",ProjectManagerForm_NewSalesForecast_SaleAfter"
     ",ProjectManagerForm_EditSalesForecast_SaleAfter"
     ",ProjectManagerForm_DeleteSalesForecast_SaleAfter"
     ",ProjectManagerForm_Print_SalesForecast_SaleAfter"
     ",ProjectManagerForm_ExportSalesForecast_SaleAfter"},
    {"SaleAfter_Document", "SaleAfter", "文档",
     "ProjectManagerForm_Project_Document_List_Chance"
     ",ProjectManagerForm_Project_Document_List_Project"
     ",ProjectManagerForm_DeleteDocumentQuestion_Chance"
     ",ProjectManagerForm_DeleteDocumentQuestion_Project"
     ",ProjectManagerForm_DeleteDocumentQuestion_SaleAfter,ProjectManagerForm_NewDocument_Chance"
     ",ProjectManagerForm_DeleteDocument_Chance,ProjectManagerForm_Print_Document_Chance"
     ",ProjectManagerForm_ExportDocument_Chance,ProjectManagerForm_NewDocument_Project"
     ",ProjectManagerForm_DeleteDocument_Project,ProjectManagerForm_Print_Document_Project"
     ",ProjectManagerForm_ExportDocument_Project,ProjectManagerForm_NewDocument_SaleAfter"
     ",ProjectManagerForm_DeleteDocument_SaleAfter,ProjectManagerForm_Print_Document_SaleAfter"
     ",ProjectManagerForm_ExportDocument_SaleAfter,ProjectManagerForm_ViewDocument"
     ",ProjectManagerForm_Grid_Document_Name,ProjectManagerForm_Grid_Document_Size"
     ",ProjectManagerForm_Grid_Document_Date,ProjectManagerForm_Grid_Document_User"},
    {"SaleAfter_Msg", "SaleAfter", "对话框",
     "ProjectManagerForm_DeleteDocumentQuestion_Chance"
     ",ProjectManagerForm_DeleteDocumentQuestion_Project"
     ",ProjectManagerForm_DeleteDocumentQuestion_SaleAfter"
     ",ProjectManagerForm_DeleteQuestion_Chance,ProjectManagerForm_DeleteQuestion_Project"
     ",ProjectManagerForm_DeleteQuestion_SaleAfter,ProjectManagerForm_DeleteProjectQuery_Chance"
     ",ProjectManagerForm_DeleteProjectQuery_Project"
     ",ProjectManagerForm_DeleteProjectQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_ContactQuery_Chance"
     ",ProjectManagerForm_DeleteProject_ContactQuery_Project"
     ",ProjectManagerForm_DeleteProject_ContactQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_MemberQuery_Chance"
     ",ProjectManagerForm_DeleteProject_MemberQuery_Project"
     ",ProjectManagerForm_DeleteProject_MemberQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_TaskQuery_Chance"
     ",ProjectManagerForm_DeleteProject_TaskQuery_Project"
     ",ProjectManagerForm_DeleteProject_TaskQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_CompetitorQuery_Chance"
     ",ProjectManagerForm_DeleteProject_CompetitorQuery_Project"
     ",ProjectManagerForm_DeleteProject_CompetitorQuery_SaleAfter"
     ",ProjectManagerForm_DeleteSalesForecastQuery_Chance"
     ",ProjectManagerForm_DeleteSalesForecastQuery_Project"
     ",ProjectManagerForm_DeleteSalesForecastQuery_SaleAfter"
     ",ProjectManagerForm_DeleteProject_ActiveQuery_Chance"
     ",ProjectManagerForm_DeleteProject_ActiveQuery_Project"
     ",ProjectManagerForm_DeleteProject_ActiveQuery_SaleAfter"
     ",ProjectManagerForm_Project_Task_DatetimeError"},
    {"SaleAfterTab", "SaleAfter", "标签信息",
     "ProjectManagerForm_Project_Active_SaleAfter,ProjectManagerForm_Project_Actived_SaleAfter"
     ",ProjectManagerForm_Project_Contact_SaleAfter"
     ",ProjectManagerForm_Project_Document_List_SaleAfter"
     ",ProjectManagerForm_Project_Member_SaleAfter,ProjectManagerForm_Project_Sales_SaleAfter"
     ",ProjectManagerForm_Project_Task_SaleAfter,ProjectManagerForm_Expense_SaleAfter"},
    {"SearchCenter", "Root", "检索中心",
     "SearchCenter_CustomerAssign,SearchCenter_SendNote,SearchCenter_MailSend"
     ",SearchCenterForm_Caption,SearchCenterForm_Hint,SearchCenterForm_TabCustomer"
     ",SearchCenterForm_TabActive,SearchCenterForm_TabChannel,SearchCenterForm_TabProvide"
     ",SearchCenterForm_TabShare,SearchCenterForm_Button1,SearchCenterForm_Button2"
     ",SearchCenterForm_SaveTemplate,SearchCenterForm_LoadTemplate,SearchCenterForm_EditTemplate"
     ",SearchCenterForm_ShowDetail,SearchCenterForm_Delete,SearchCenterForm_Distinct"
     ",SearchCenterForm_EnvelopePrint,SearchCenterForm_Print,SearchCenterForm_Export"
     ",SearchCenterForm_SelectedIsEmpty,SearchCenterForm_DeleteQuery"
     ",SearchCenterForm_DeleteProcess,SearchCenterForm_DeleteClearInfo"
     ",SearchCenterForm_EMailNoFound"},
    {"Scheduler", "Root", "日程安排",
     "SchedulerForm*"},
    {"MarketManager", "Root", "市场活动",
     "MarketManager_Caption,MarketManager_Name,MarketManager_Contact,MarketManager_Process"
     ",MarketManager_Completed,MarketManager_Remark,MarketManager_DeleteMarketQuestion"
     ",MarketManager_DeleteActiveQuestion,MarketManager_DeleteContactQuestion"
     ",MarketManager_NewMarket,MarketManager_EditMarket,MarketManager_DeleteMarket"
     ",MarketManager_NewActive,MarketManager_EditActive,MarketManager_DeleteActive"
     ",MarketManager_DoneActive,MarketManager_NewContact,MarketManager_DeleteContact"
     ",MarketManager_PrintActive,MarketManager_ExportActive,MarketManager_PrintContact"
     ",MarketManager_ExportContact"},
    {"Analyse", "Root", "统计分析",
     ""},
    {"CustomerAnalyse", "Analyse", "客户分析",
     ""},
    {"SalesForecastAnalyse", "Analyse", "销售预测分析",
     ""},
    {"SaleAnalyse", "Analyse", "销售分析",
     ""},
    {"ProfitAnalyse", "Analyse", "销售利润分析",
     ""},
    {"OtherAnalyse", "Analyse", "其它",
     ""},
    {"Address_List", "Root", "通讯录",
     ""},
    {"Address_List_Base", "Address_List", "基本信息",
     "Address_List_Caption,Address_List_TypeAdd,Address_List_TypeEdit,Address_List_TypeDelete"
     ",Address_List_Add,Address_List_Edit,Address_List_Delete,Address_List_Print"
     ",Address_List_Export"},
    {"Address_List_Detail", "Address_List", "通讯信息",
     "Address_List_Name,Address_List_Birthday,Address_List_Sex,Address_List_Phone"
     ",Address_List_Mobile,Address_List_Mail,Address_List_OICQ,Address_List_ICQ,Address_List_MSN"
     ",Address_List_Address,Address_List_Memo,Address_List_HomePage"},
    {"Address_List_Msg", "Address_List", "对话框",
     "Address_List_DeleteQuestion,Address_List_TypeDeleteQuestion,Address_List_Empty"
     ",Address_List_Existed,Address_List_TypeEdit_Empty,Address_List_TypeEdit_Existed"
     ",Address_List__MobileNoFound,Address_List__EMailNoFound"},
    {"Right", "Root", "权限管理",
     ""},
    {"Right_Title", "Right", "标题",
     "RightForm_ChangePasswordCaption,RightForm_UserEditCaption,RightForm_QueryGroupEditCaption"
     ",RightForm_CustomerData,RightForm_ContactData,RightForm_CustomerRelate,RightForm_Contract"
     ",RightForm_ContractRelate,RightForm_ChanceManagment,RightForm_ProjectManagment"
     ",RightForm_SaleAfterManagment,RightForm_Market,RightForm_MyOffice,RightForm_SearchCenter"
     ",RightForm_CommunicateCenter,RightForm_System,RightForm_Business,RightForm_DataIn"
     ",RightForm_Product,RightForm_Review,RightForm_Other"},
    {"Right_DataEdit", "Right", "资料编辑",
     "RightForm_rcActive,RightForm_rcActived,RightForm_rcAffiche,RightForm_rcAfterSale"
     ",RightForm_rcAfterSaleActive,RightForm_rcAfterSaleActived,RightForm_rcAfterSaleContact"
     ",RightForm_rcAfterSaleDocument,RightForm_rcAfterSaleExpense,RightForm_rcAfterSaleGroup"
     ",RightForm_rcAfterSaleProduct,RightForm_rcAfterSaleQuestion,RightForm_rcAfterSaleTask"
     ",RightForm_rcBackup,RightForm_rcChange,RightForm_rcChangeActive,RightForm_rcChangeActived"
     ",RightForm_rcChangeCompetitor,RightForm_rcChangeContact,RightForm_rcChangeDocument"
     ",RightForm_rcChangeExpense,RightForm_rcChangeGroup,RightForm_rcChangeProduct"
     ",RightForm_rcChangeQuestion,RightForm_rcChangeTask,RightForm_rcChannel"
     ",RightForm_rcChannelActive,RightForm_rcChannelActived,RightForm_rcChannelAnalyse"
     ",RightForm_rcChannelBase,RightForm_rcChannelContact,RightForm_rcChannelCustom"
     ",RightForm_rcChannelCustomer,RightForm_rcChannelDetail,RightForm_rcChannelDocument"
     ",RightForm_rcChannelMarket,RightForm_rcChannelMoveList,RightForm_rcChannelQuote"
     ",RightForm_rcChannelSale,RightForm_rcChannelSaleback,RightForm_rcChannelShareList"
     ",RightForm_rcContact,RightForm_rcContactBase,RightForm_rcContactDetail"
     ",RightForm_rcContract,RightForm_rcContractActive,RightForm_rcContractActived"
     ",RightForm_rcContractBase,RightForm_rcContractDescribing,RightForm_rcContractDetail"
     ",RightForm_rcContractDocument,RightForm_rcContractMemo,RightForm_rcContractSales"
     ",RightForm_rcContractSignatory,RightForm_rcCostManager,RightForm_rcCustomerDocument"
     ",RightForm_rcCustomerMoveList,RightForm_rcCustomerQuote,RightForm_rcCustomerSaleback"
     ",RightForm_rcCustomerSales,RightForm_rcCustomerShareList,RightForm_rcCustomers"
     ",RightForm_rcCustomersBase,RightForm_rcCustomersCustom,RightForm_rcCustomersDemand"
     ",RightForm_rcCustomersDetail,RightForm_rcCustomersFinance,RightForm_rcDataInActive"
     ",RightForm_rcDataInAddressList,RightForm_rcExpense,RightForm_rcExpressage"
     ",RightForm_rcIncoming,RightForm_rcIndividuation,RightForm_rcMarket,RightForm_rcMarketBase"
     ",RightForm_rcMarketContact,RightForm_rcPrintModule,RightForm_rcProduct"
     ",RightForm_rcProfitAnalyse,RightForm_rcProject,RightForm_rcProjectActive"
     ",RightForm_rcProjectActived,RightForm_rcProjectContact,RightForm_rcProjectDocument"
     ",RightForm_rcProjectExpense,RightForm_rcProjectGroup,RightForm_rcProjectProduct"
     ",RightForm_rcProjectQuestion,RightForm_rcProjectTask,RightForm_rcProviceActive"
     ",RightForm_rcProviceActived,RightForm_rcProvide,RightForm_rcProvideAnalyse"
     ",RightForm_rcProvideBase,RightForm_rcProvideContact,RightForm_rcProvideContract"
     ",RightForm_rcProvideCustom,RightForm_rcProvideDetail,RightForm_rcProvideDocument"
     ",RightForm_rcProvideExpense,RightForm_rcProvideQuote,RightForm_rcProvideStock"
     ",RightForm_rcProvideStockback,RightForm_rcQuote,RightForm_rcQuoteReview"
     ",RightForm_rcRedressalManager,RightForm_rcRedressalReview,RightForm_rcRepository"
     ",RightForm_rcSalePriorGathering,RightForm_rcSaleback,RightForm_rcSalebackReview"
     ",RightForm_rcService,RightForm_rcServiceAnalyse,RightForm_rcServiceDocument"
     ",RightForm_rcServiceLog,RightForm_rcServiceUser,RightForm_rcShareCustomers"
     ",RightForm_rcStock,RightForm_rcStockAnalyse,RightForm_rcStockReview,RightForm_rcStockback"
     ",RightForm_rcStockbackReview,RightForm_rcSystemLog,RightForm_rcWorkPlan"
     ",RightForm_rcContractMain,RightForm_rcCustomersSales,RightForm_rcRedressal"},
    {"Right_System", "Right", "系统维护及其它",
     "RightForm_*"},
    {"ContractManager", "Root", "合同管理",
     ""},
    {"ContractInfo", "ContractManager", "合同信息",
     "ContractManagerForm_Contract,ContractManagerForm_ContractReviewed"
     ",ContractEditForm_Contract_SerialNO,ContractEditForm_Contract_Name"
     ",ContractEditForm_Cust_Name,ContractEditForm_Contract_Contact_Name"
     ",ContractEditForm_Contract_SignDate,ContractEditForm_Contract_InureDate"
     ",ContractEditForm_Contract_EndDate,ContractEditForm_Contract_Money"
     ",ContractEditForm_Contract_Type,ContractEditForm_User_Name"
     ",ContractEditForm_Contract_Execute,ContractEditForm_TabDescribing,ContractEditForm_Memo"
     ",ContractEditForm_Contract_Reviewed,ContractEditForm_ReviewUserName"
     ",ContractEditForm_ReviewDate,ContractEditForm_Contract_TextCustom1"
     ",ContractEditForm_Contract_Select1,ContractEditForm_Contract_TextCustom2"
     ",ContractEditForm_Contract_Select2,ContractEditForm_Contract_TextCustom3"
     ",ContractEditForm_Contract_Select3,ContractEditForm_Contract_DateCustom1"
     ",ContractEditForm_Contract_DateCustom2,ContractEditForm_TypeError"
     ",ContractEditForm_EmptyCust_ID,ContractEditForm_EmptyContract_Name"
     ",ContractEditForm_DateError,ContractEditForm_ContractIsExisted,ContractEditForm_Caption_1"
     ",ContractEditForm_Caption,ContractEditForm_OK,ContractEditForm_Cancel"
     ",ContractEditForm_TabMain,ContractEditForm_TabCustom,ContractEditForm_Quote_Order_ID"
     ",ContractEditForm_Calendar"},
    {"ContractSignatory", "ContractManager", "会签信息",
     "Contract_SignatoryEditForm_Caption,Contract_SignatoryEditForm_User"
     ",Contract_SignatoryEditForm_Type,Contract_SignatoryEditForm_Opinion"
     ",ContractManagerForm_Signatory_Date"},
    {"ContractTab", "ContractManager", "标签信息",
     "ContractManagerForm_TabSignatory,ContractManagerForm_TabActive"
     ",ContractManagerForm_TabDocument,ContractManagerForm_TabSales"
     ",ContractManagerForm_TabActived"},
    {"ContractMenu", "ContractManager", "菜单信息",
     "ContractManagerForm_NewContract,ContractManagerForm_New,ContractManagerForm_EditContract"
     ",ContractManagerForm_Edit,ContractManagerForm_EditSale,ContractManagerForm_ViewContract"
     ",ContractManagerForm_ViewCustomer,ContractManagerForm_ViewQuote,ContractManagerForm_View"
     ",ContractManagerForm_DeleteContractQuestion,ContractManagerForm_DeleteSignatoryQuestion"
     ",ContractManagerForm_DeleteActiveQuestion,ContractManagerForm_DeleteDocumentQuestion"
     ",ContractManagerForm_DeleteContract,ContractManagerForm_Delete"
     ",ContractManagerForm_ReViewQuestion,ContractManagerForm_ReViewSuccessed"
     ",ContractManagerForm_ReViewContract,ContractManagerForm_UnReViewQuestion"
     ",ContractManagerForm_UnReViewSuccessed,ContractManagerForm_UnReViewContract"
     ",ContractManagerForm_DoneActive"},
    {"ContractMsg", "ContractManager", "对话框",
     "ContractManagerForm_DeleteContractQuestion,ContractManagerForm_DeleteSignatoryQuestion"
     ",ContractManagerForm_DeleteActiveQuestion,ContractManagerForm_DeleteDocumentQuestion"
     ",ContractManagerForm_ReViewQuestion,ContractManagerForm_UnReViewQuestion"
     ",ContractManagerForm_ReViewSuccessed,ContractManagerForm_UnReViewSuccessed"
     ",ContractEditForm_TypeError,ContractEditForm_DateError,ContractEditForm_EmptyCust_ID"
     ",ContractEditForm_EmptyContract_Name"},
    {"Sale_OrderManager", "Root", "销售管理",
     ""},
    {"Sale_OrderInfo", "Sale_OrderManager", "销售记录",
     "SetSale_OrderForm_DeleteQuery,SetSale_OrderForm_Sale_Order_Type"
     ",SetSale_OrderForm_Sale_Order_Address,SetSale_OrderForm_Sale_Order_User"
     ",SetSale_OrderForm_Sale_Order_Phone,SetSale_OrderForm_Sale_Order_SignUser"
     ",SetSale_OrderForm_Sale_Order_SignDate,SetSale_OrderForm_Sale_Order_ConsignmentUser"
     ",SetSale_OrderForm_Sale_Order_ConsignmentDate,SetSale_OrderForm_Sale_Order_Maker"
     ",SetSale_OrderForm_Product_Price,SetSale_OrderForm_Product_Num"
     ",SetSale_OrderForm_Product_Total,SetSale_OrderForm_Product_Agio,SetSale_OrderForm_Caption"
     ",SetSale_OrderForm_ViewSale,SetSale_OrderForm_TabBase,SetSale_OrderForm_Cust_Name"
     ",SetSale_OrderForm_Channel_Name,SetSale_OrderForm_Sale_Order_Fax"
     ",SetSale_OrderForm_Quote_Order_ID,SetSale_OrderForm_CurrencyFormat"
     ",SetSale_OrderForm_StorageName,SetSale_OrderForm_Label_Integral_1"
     ",SetSale_OrderForm_Label_Integral_2,SetSale_OrderForm_Product_Serial"
     ",SetSale_OrderForm_AddProduct,SetSale_OrderForm_EditProduct"
     ",SetSale_OrderForm_DeleteProduct,SetSale_OrderForm_SetGrid,SetSale_OrderForm_KzButton1"
     ",SetSale_OrderForm_KzButton2,SetSale_OrderForm_KzButton3,SetSale_OrderForm_KzButton4"
     ",SetSale_OrderForm_StorageNameIsEmpty,SetSale_OrderForm_CustomerIsEmpty"
     ",SetSale_OrderForm_SaleDateIsEmpty,SetSale_OrderForm_Sale_Order_MoneyIsEmpty"
     ",SetSale_OrderForm_Sale_Order_PayMoneyIsEmpty,SetSale_OrderForm_MoneyError"
     ",Sale_Order_SerialNO,Sale_Order_Date,Sale_Order_NO,Sale_Order_Money,Sale_Order_PayMoney"
     ",Sale_Order_Review,Sale_Order_ReviewUserName,Sale_Order_ReviewDate,Sale_Order_Memo"
     ",Sale_Order_ArrearageMoney,Sale_Order_User_Name"},
    {"SaleManager", "Sale_OrderManager", "销售管理",
     "SalesManagerForm_Caption,SalesManagerForm_Lastyear,SalesManagerForm_Thisyear"
     ",SalesManagerForm_Lastmonth,SalesManagerForm_Thismonth,SalesManagerForm_Lastweek"
     ",SalesManagerForm_Thisweek,SalesManagerForm_Yesterday,SalesManagerForm_Today"
     ",SalesManagerForm_OrderIsNotExisted,SalesManagerForm_OrderIsReviewed"
     ",SalesManagerForm_OrderIsNotReviewed,SalesManagerForm_StorageWarning"
     ",SalesManagerForm_Label_Source,SalesManagerForm_Source_1,SalesManagerForm_Source_2"
     ",SalesManagerForm_Label_State,SalesManagerForm_State1,SalesManagerForm_State2"
     ",SalesManagerForm_State3,SalesManagerForm_Label_From,SalesManagerForm_Label_To"
     ",SalesManagerForm_Label_Keyword,SalesManagerForm_KzButton1,SalesManagerForm_Cust_Name"
     ",SalesManagerForm_Sale_Order_Fax,SalesManagerForm_Quote_Order_ID"
     ",SalesManagerForm_MenuNewSale,SalesManagerForm_MenuReNewSale,SalesManagerForm_EditSale"
     ",SalesManagerForm_MenuDeleteSale,SalesManagerForm_ViewCustomer,SalesManagerForm_ViewQuote"
     ",SalesManagerForm_MenuReview,SalesManagerForm_MenuUnReview,SalesManagerForm_MenuAddExpense"
     ",SalesManagerForm_MenuViewExpense,SalesManagerForm_AddSchedulerEvent"
     ",SalesManagerForm_MenuMainPrint,SalesManagerForm_MenuMainExport"
     ",SalesManagerForm_MenuDetailPrint,SalesManagerForm_MenuDetailExport"
     ",SalesManagerForm_ReviewQuestion,SalesManagerForm_UnReviewQuestion,SalesManagerForm_hint"},
    {"Sale_OrderSelectGoods", "Sale_OrderManager", "选择商品窗口",
     "Select_ProductForm_Caption,Select_ProductForm_Label1,Select_ProductForm_KzButton1"
     ",Select_ProductForm_KzButton2,Select_ProductForm_KzButton3,Select_ProductForm_Button_Add"
     ",Select_ProductForm_Button_Delete,Select_ProductForm_Add,Select_ProductForm_Delete"
     ",Select_ProductForm_Edit,Select_ProductForm_Product_Total"},
    {"Sale_OrderAddGoods", "Sale_OrderManager", "添加商品窗口",
     "Product_AddForm_NumIsError,Product_AddForm_NumError,Product_AddForm_SerialIsNotExisted"
     ",Product_AddForm_SerialCountNotInteger,Product_AddForm_BatchEdit"
     ",Product_AddForm_AgioIsError,Product_AddForm_Agio,Product_AddForm_IsStorage"
     ",Product_AddForm_Product_Serial,Product_AddForm_Caption"
     ",Product_AddForm_Label_Product_SerialNO,Product_AddForm_Label_Product_Name"
     ",Product_AddForm_Label_Product_Type_Name,Product_AddForm_Label_Product_Spec"
     ",Product_AddForm_Label_Product_Unit,Product_AddForm_Label_Product_Memo"
     ",Product_AddForm_Label_StorageNum,Product_AddForm_KzDBCheckBox1"
     ",Product_AddForm_Label_Price,Product_AddForm_Label_Agio,Product_AddForm_KzButton3"
     ",Product_AddForm_KzButton1,Product_AddForm_KzButton2,Product_AddForm_SourcePrice"
     ",Product_AddForm_Num,Product_AddForm_Total,Product_AddForm_History"
     ",Product_AddForm_SourcePrice_1,Product_AddForm_Num_1,Product_AddForm_Total_1"
     ",Product_AddForm_History1,Product_AddForm_PriceIsEmpty,Product_AddForm_NumIsEmpty"
     ",Product_AddForm_StorageIsEmpty,Product_AddForm_NumErrorQuery,SetProduct_SerialForm_Label"
     ",SetProduct_SerialForm_Caption,SetProduct_SerialForm_Label_Name"
     ",SetProduct_SerialForm_Label_Num,SetProduct_SerialForm_Button_Add"
     ",SetProduct_SerialForm_Button_Batch,SetProduct_SerialForm_OK,SetProduct_SerialForm_Cancel"
     ",SetProduct_SerialForm_Product_Serial_Num,SetProduct_SerialForm_NumError"
     ",SetProduct_SerialForm_Charactererror,SetProduct_SerialForm_NofFound"
     ",SetProduct_SerialForm_NumTooBig,SetProduct_SerialBatchForm_Caption"
     ",SetProduct_SerialBatchForm_Product_Serial_Used"
     ",SetProduct_SerialBatchForm_Product_Serial_Num,SetProduct_SerialBatchForm_UsedNum"
     ",SetProduct_SerialBatchForm_SelectAll,SetProduct_SerialBatchForm_UnSelectAll"
     ",SetProduct_SerialBatchForm_OK,SetProduct_SerialBatchForm_Cancel"},
    {"UserManager", "Root", "绩效考核",
     "UserManagerForm_Caption"},
    {"PriorGathering", "Root", "资金往来管理",
     "PriorGatheringManagerForm*"},
    {"Goods", "Root", "商品资料",
     ""},
    {"ProductManager", "Goods", "商品管理",
     "ProductManagerForm_Product_Serial_Name,ProductManagerForm_Product_Type_Name"
     ",ProductManagerForm_Product_Storage_Name,ProductManagerForm_ProductEmpty"
     ",ProductManagerForm_Product_Storage,ProductManagerForm_Product_Serial_NameIsEmpty"
     ",ProductManagerForm_Product_SerialNO,ProductManagerForm_Product_Name"
     ",ProductManagerForm_Product_Spec,ProductManagerForm_Product_Unit"
     ",ProductManagerForm_Product_Cost,ProductManagerForm_Product_Price"
     ",ProductManagerForm_Product_IsStorage,ProductManagerForm_Product_Memo"
     ",ProductManagerForm_Product_TextCustom1,ProductManagerForm_Product_TextCustom2"
     ",ProductManagerForm_Product_TextCustom3,ProductManagerForm_Product_TextCustom4"
     ",ProductManagerForm_Product_TextCustom5,ProductManagerForm_Product_TextCustom6"
     ",ProductManagerForm_Product_Select1,ProductManagerForm_Product_Select2"
     ",ProductManagerForm_Product_Select3,ProductManagerForm_Product_UseSerial"
     ",ProductManagerForm_Product_Upperlimit,ProductManagerForm_Product_Lowerlimit"
     ",ProductManagerForm_Product_Num_Amount,ProductManagerForm_Product_Serial_Num"
     ",ProductManagerForm_Product_ChangeStorage,ProductManagerForm_Product_Type"
     ",ProductManagerForm_Product_Num,ProductManagerForm_Product_Storage_Memo"
     ",ProductManagerForm_ProductStorageNotExisted,SetProductForm_Caption"
     ",SetProductForm_TabSheet_Base,SetProductForm_TabSheet_Custom,SetProductForm_TabSheet_Image"
     ",SetProductForm_Product_SerialNO,SetProductForm_Product_Name"
     ",SetProductForm_Product_Type_Name,SetProductForm_Product_Spec,SetProductForm_Product_Unit"
     ",SetProductForm_Product_Cost,SetProductForm_Product_Price,SetProductForm_Product_IsStorage"
     ",SetProductForm_Product_UseSerial,SetProductForm_Product_Upperlimit"
     ",SetProductForm_Product_Lowerlimit,SetProductForm_Product_Memo"
     ",SetProductForm_Product_TextCustom1,SetProductForm_Product_TextCustom2"
     ",SetProductForm_Product_TextCustom3,SetProductForm_Product_TextCustom4"
     ",SetProductForm_Product_TextCustom5,SetProductForm_Product_TextCustom6"
     ",SetProductForm_Product_Select1,SetProductForm_Product_Select2"
     ",SetProductForm_Product_Select3,SetProductForm_LoadImage,SetProductForm_ClearImage"
     ",SetProductForm_ImageFilter,SetProductForm_ImageError,SetProductForm_NumberTaken"
     ",SetProductForm_KzButton1,SetProductForm_KzButton2,Select_ProductTypeForm_Caption"
     ",Select_ProductTypeForm_KzButton1,Select_ProductTypeForm_KzButton2,CheckProductStorage*"},
    {"Product_ChangeStorage", "Goods", "库存调整",
     "Product_ChangeStorageForm_ProductInfo,Product_ChangeStorageForm_Caption"
     ",Product_ChangeStorageForm_Product_Name,Product_ChangeStorageForm_Product_Type_Name"
     ",Product_ChangeStorageForm_Product_Spec,Product_ChangeStorageForm_Product_Unit"
     ",Product_ChangeStorageForm_Product_Cost,Product_ChangeStorageForm_Product_Price"
     ",Product_ChangeStorageForm_Product_Num_Amount,Product_ChangeStorageForm_Change"
     ",Product_ChangeStorageForm_Storage,Product_ChangeStorageForm_ChangeStorageType"
     ",Product_ChangeStorageForm_Price,Product_ChangeStorageForm_Num"
     ",Product_ChangeStorageForm_Total,Product_ChangeStorageForm_Memo"
     ",Product_ChangeStorageForm_Serial,Product_ChangeStorageForm_OK"
     ",Product_ChangeStorageForm_Cancel,Product_ChangeStorageForm_PriceEmpty"
     ",Product_ChangeStorageForm_PriceError,Product_ChangeStorageForm_NumEmpty"
     ",Product_ChangeStorageForm_NumError,Product_ChangeStorageForm_StorageIsEmpty"
     ",Product_ChangeStorageForm_SerialError,Product_ChangeStorageForm_DateEmpty"},
    {"ProductMenu", "Goods", "菜单信息",
     "ProductManagerForm_NewType,ProductManagerForm_NewProduct,ProductManagerForm_EditType"
     ",ProductManagerForm_EditProduct,ProductManagerForm_EditMulti_Storage"
     ",ProductManagerForm_DeleteType,ProductManagerForm_DeleteProduct"
     ",ProductManagerForm_DeleteMulti_Storage,ProductManagerForm_DeleteTypeQuery"
     ",ProductManagerForm_DeleteProductQuestion,ProductManagerForm_Stock"
     ",ProductManagerForm_Shipment,ProductManagerForm_StorageRight"
     ",ProductManagerForm_CheckProductState,ProductManagerForm_SearchJournal"
     ",ProductManagerForm_ShowAll"},
    {"ProductMsg", "Goods", "对话框",
     "ProductManagerForm_DeleteProductQuestion,ProductManagerForm_DeleteTypeQuery"
     ",ProductManagerForm_PriceError,ProductManagerForm_UpperlimitError"
     ",ProductManagerForm_CheckProductStateError,ProductManagerForm_PriceEmpty"
     ",ProductManagerForm_ProductEmpty,ProductManagerForm_Product_Serial_NameIsEmpty"
     ",ProductManagerForm_ProductStorageNotExisted,Multi_StorageEditForm_Caption"
     ",Multi_StorageEditForm_Label1,Multi_StorageEditForm_Label2,Multi_StorageEditForm_KzButton1"
     ",Multi_StorageEditForm_KzButton2,Multi_StorageEditForm_IsEmpty"
     ",Multi_StorageEditForm_Existed,Multi_StorageEditForm_Question"
     ",Multi_StorageEditForm_DeleteError,StorageRightEditForm_Caption"
     ",StorageRightEditForm_Label1,StorageRightEditForm_Label2"
     ",StorageRightEditForm_DepartmentName,StorageRightEditForm_User_Name"
     ",StorageRightEditForm_KzButton1,StorageRightEditForm_KzButton2"},
    {"ProductType", "Goods", "商品类别",
     "SetProductTypeForm_Caption,SetProductTypeForm_Label1,SetProductTypeForm_KzButton1"
     ",SetProductTypeForm_KzButton2,SetProductTypeForm_TypeExisted"},
    {"SystemOptions", "Root", "系统选项",
     "SystemOptionsForm*"},
    {"ExpenseManager", "Root", "费用管理",
     "ExpenseManagerForm_Caption,ExpenseManagerForm_Expense_Date"
     ",ExpenseManagerForm_Expense_UserName,ExpenseManagerForm_Expense_Money"
     ",ExpenseManagerForm_Expense_Type,ExpenseManagerForm_Expense_Memo"
     ",ExpenseManagerForm_Expense_Reviewed,ExpenseManagerForm_Expense_ReviewDate"
     ",ExpenseManagerForm_Expense_ReviewUserName,ExpenseManagerForm_Expense_Estimate"
     ",ExpenseManagerForm_Expense_EstimateUser,ExpenseManagerForm_Custom1"
     ",ExpenseManagerForm_Custom2,ExpenseManagerForm_Custom3,ExpenseManagerForm_Custom4"
     ",ExpenseManagerForm_Custom5,ExpenseManagerForm_Custom6,ExpenseManagerForm_Select1"
     ",ExpenseManagerForm_Number1,ExpenseManagerForm_Select2,ExpenseManagerForm_Number2"
     ",ExpenseManagerForm_Select3,ExpenseManagerForm_Number3,ExpenseManagerForm_Select4"
     ",ExpenseManagerForm_Number4,ExpenseManagerForm_Label_State,ExpenseManagerForm_State1"
     ",ExpenseManagerForm_State2,ExpenseManagerForm_State3,ExpenseManagerForm_Label_From"
     ",ExpenseManagerForm_Label_To,ExpenseManagerForm_Label_Search,ExpenseManagerForm_bn_Search"
     ",ExpenseManagerForm_Cust_Name,ExpenseManagerForm_Cust_ID,ExpenseManagerForm_Order_ID"
     ",ExpenseManagerForm_CurrencyFormat,ExpenseManagerForm_Menu_Add"
     ",ExpenseManagerForm_Menu_Edit,ExpenseManagerForm_Menu_Delete"
     ",ExpenseManagerForm_ViewCustomer,ExpenseManagerForm_Menu_Review"
     ",ExpenseManagerForm_Menu_UnReview,ExpenseManagerForm_Menu_Print"
     ",ExpenseManagerForm_Menu_Export,ExpenseManagerForm_DeleteQuestion"
     ",ExpenseManagerForm_ReviewQuestion,ExpenseManagerForm_UnReviewQuestion"
     ",ExpenseEditForm_Caption,ExpenseEditForm_TabBase,ExpenseEditForm_TabCustom"
     ",ExpenseEditForm_KzButton1,ExpenseEditForm_KzButton2,ExpenseEditForm_NotSelectCustomer"
     ",ExpenseEditForm_NotSelectProvide,ExpenseEditForm_NotSelectChannel,ExpenseEditForm_IsEmpty"},
    {"Channel", "Root", "渠道管理",
     ""},
    {"ChannelManager", "Channel", "渠道信息",
     "ChannelManagerForm_Channel_Name,ChannelManagerForm_ChannelListCaption"
     ",ChannelManagerForm_Channel_Rate,ChannelManagerForm_Channel_Habit"
     ",ChannelManagerForm_Channel_Type,ChannelManagerForm_Channel_Source"
     ",ChannelManagerForm_Channel_Trade,ChannelManagerForm_Channel_Region"
     ",ChannelManagerForm_Channel_Credit,ChannelManagerForm_Channel_Country"
     ",ChannelManagerForm_Channel_Province,ChannelManagerForm_Channel_City"
     ",ChannelManagerForm_Channel_Select1,ChannelManagerForm_Channel_Select2"
     ",ChannelManagerForm_Channel_Select3,ChannelManagerForm_Channel_Select4"
     ",ChannelManagerForm_Channel_Select5,ChannelManagerForm_Channel_Select6"
     ",ChannelManagerForm_Channel_SerialNO,ChannelManagerForm_Channel_PostCode"
     ",ChannelManagerForm_Channel_RegTime,ChannelManagerForm_Channel_NextTime"
     ",ChannelManagerForm_Channel_LastTime,ChannelManagerForm_Channel_Address"
     ",ChannelManagerForm_Channel_HomePage,ChannelManagerForm_Channel_Memo"
     ",ChannelManagerForm_Channel_TextChannel1,ChannelManagerForm_Channel_TextChannel2"
     ",ChannelManagerForm_Channel_TextChannel3,ChannelManagerForm_Channel_TextChannel4"
     ",ChannelManagerForm_Channel_TextChannel5,ChannelManagerForm_Channel_TextChannel6"
     ",ChannelManagerForm_Channel_DateChannel1,ChannelManagerForm_Channel_NumberChannel1"
     ",ChannelManagerForm_Channel_DateChannel2,ChannelManagerForm_Channel_NumberChannel2"
     ",ChannelManagerForm_Channel_DateChannel3,ChannelManagerForm_Channel_NumberChannel3"
     ",ChannelEditForm_Caption,ChannelEditForm_TabMain,ChannelEditForm_TabDetail"
     ",ChannelEditForm_TabCustom,ChannelEditForm_EmptyChannelName,SetChannelRegionForm_Caption"
     ",SetChannelRegionForm_Label,SetChannelRegionForm_RegionExisted"
     ",SetChannelRegionForm_EmptyName,SetChannelChangeRegionForm_Caption"},
    {"Channel_Tab", "Channel", "标签信息",
     "ChannelManagerForm_TabDetail_MarketActive,ChannelManagerForm_TabDetail_Customer"
     ",ChannelManagerForm_TabDetail_Document,ChannelManagerForm_TabDetail_Share"
     ",ChannelManagerForm_TabDetail_Contact,ChannelManagerForm_TabDetail_Active"
     ",ChannelManagerForm_TabDetail_Quote,ChannelManagerForm_TabDetail_Sale"
     ",ChannelManagerForm_TabDetail_Contract,ChannelManagerForm_TabDetail_Consignment"
     ",ChannelManagerForm_TabDetail_Actived,ChannelManagerForm_TabDetail_Move"
     ",ChannelManagerForm_TabDetail_Saleback"},
    {"Channel_Contact", "Channel", "联系人",
     "ChannelManagerForm_TabDetail_Contact,ChannelManagerForm_DayContact"
     ",ChannelManagerForm_WeekContact,ChannelManagerForm_MonthContact"
     ",ChannelManagerForm_WeekWithoutContact,ChannelManagerForm_MonthWithoutContact"
     ",ChannelManagerForm_YearWithoutContact,ChannelManagerForm_SystemDayContact"
     ",ChannelManagerForm_SystemWeekContact,ChannelManagerForm_SystemMonthContact"
     ",ChannelManagerForm_SystemWeekWithoutContact,ChannelManagerForm_SystemMonthWithoutContact"
     ",ChannelManagerForm_SystemYearWithoutContact,ChannelManagerForm_NewContact"
     ",ChannelManagerForm_EditContact,ChannelManagerForm_DeleteContact"},
    {"Channel_Active", "Channel", "活动信息",
     "ChannelManagerForm_TabDetail_MarketActive,ChannelManagerForm_TabDetail_Active"
     ",ChannelManagerForm_NewActive,ChannelManagerForm_EditActive"
     ",ChannelManagerForm_DeleteActive,ChannelManagerForm_DoneActive"
     ",ChannelManagerForm_NewMarketActive,ChannelManagerForm_EditMarketActive"
     ",ChannelManagerForm_DeleteMarketActive"},
    {"Channel_Customer", "Channel", "客户信息",
     "ChannelManagerForm_TabDetail_Customer,ChannelManagerForm_SelectCustomer"
     ",ChannelManagerForm_DeleteCustomer,ChannelManagerForm_ViewCustomer"},
    {"Channel_Market", "Channel", "市场活动",
     "SetChannel_MarketActiveForm_Caption,SetChannel_MarketActiveForm_ButtonOK"
     ",SetChannel_MarketActiveForm_ButtonCanel,Channel_MarketActive_Title"
     ",Channel_MarketActive_Region,Channel_MarketActive_Principal,Channel_MarketActive_Effect"
     ",Channel_MarketActive_StartDate,Channel_MarketActive_EndDate"
     ",Channel_MarketActive_Describing,Channel_MarketActive_Memo"
     ",Channel_MarketActive_TitleIsEmpty"},
    {"Channel_Document", "Channel", "相关文档",
     "ChannelManagerForm_TabDetail_Document,ChannelManagerForm_NewDocument"
     ",ChannelManagerForm_ViewDocument,ChannelManagerForm_DeleteDocument"
     ",ChannelManagerForm_DeleteDocumentQuestion"},
    {"Channel_Sale", "Channel", "相关销售",
     "ChannelManagerForm_TabDetail_Sale,ChannelManagerForm_NewSale,ChannelManagerForm_EditSale"
     ",ChannelManagerForm_ViewSale,ChannelManagerForm_DeleteSale"},
    {"Channel_Quote", "Channel", "相关报价",
     "ChannelManagerForm_TabDetail_Quote,ChannelManagerForm_NewQuote"
     ",ChannelManagerForm_EditQuote,ChannelManagerForm_DeleteQuote"},
    {"Channel_Contract", "Channel", "相关合同",
     "ChannelManagerForm_TabDetail_Contract,ChannelManagerForm_NewContract"
     ",ChannelManagerForm_EditContract,ChannelManagerForm_DeleteContract"},
    {"Channel_Msg", "Channel", "对话框",
     "ChannelEdit_ChannelIsExisted,ChannelEdit_SerialNOIsExisted"
     ",ChannelManagerForm_DeleteDocumentQuestion,ChannelManagerForm_DeleteQuestion"
     ",ChannelManagerForm_DeleteMarketActiveQuestion,ChannelManagerForm_MyQuery"
     ",ChannelManagerForm_SystemQuery,ChannelManagerForm_MyQueryAll"
     ",ChannelManagerForm_SystemQueryAll,ChannelManagerForm_DeleteProvideQuery"
     ",ChannelManagerForm_DeleteContactQuery,ChannelManagerForm_DeleteChannelQuery"
     ",ChannelManagerForm_DeleteRegionQuery"},
    {"Incoming", "Root", "来电管理",
     "IncomingManager_Caption,IncomingManager_Shorthand,IncomingManager_AddCustomer"
     ",IncomingManager_AddActive,IncomingManager_AddContact,IncomingManager_NotFind"
     ",IncomingForm_Customer,IncomingForm_PlayRecord,IncomingForm_StopRecord"
     ",IncomingForm_SaveRecord"},
    {"Service", "Root", "服务管理",
     ""},
    {"ServiceManager", "Service", "服务信息",
     "ServiceManagerForm_Service"},
    {"ServiceUser", "Service", "服务人员列表",
     "ServiceManagerForm_AddUser,ServiceManagerForm_DeleteUser"},
    {"ServiceActive", "Service", "服务记录",
     ""},
    {"ServiceMsg", "Service", "对话框",
     ""},
    {"Provide", "Root", "供应商管理",
     ""},
    {"ProvideManager", "Provide", "供应商信息",
     "ProvideEditForm_Caption,ProvideEditForm_TabMain,ProvideEditForm_TabDetail"
     ",ProvideEditForm_TabCustom,ProvideManagerForm_Provide_Name"
     ",ProvideManagerForm_ProvideListCaption,ProvideManagerForm_Provide_Rate"
     ",ProvideManagerForm_Provide_Habit,ProvideManagerForm_Provide_Type"
     ",ProvideManagerForm_Provide_Source,ProvideManagerForm_Provide_Trade"
     ",ProvideManagerForm_Provide_Region,ProvideManagerForm_Provide_Credit"
     ",ProvideManagerForm_Provide_Country,ProvideManagerForm_Provide_Province"
     ",ProvideManagerForm_Provide_City,ProvideManagerForm_Provide_Select1"
     ",ProvideManagerForm_Provide_Select2,ProvideManagerForm_Provide_Select3"
     ",ProvideManagerForm_Provide_Select4,ProvideManagerForm_Provide_Select5"
     ",ProvideManagerForm_Provide_Select6,ProvideManagerForm_Provide_SerialNO"
     ",ProvideManagerForm_Provide_PostCode,ProvideManagerForm_Provide_RegTime"
     ",ProvideManagerForm_Provide_NextTime,ProvideManagerForm_Provide_LastTime"
     ",ProvideManagerForm_Provide_Address,ProvideManagerForm_Provide_HomePage"
     ",ProvideManagerForm_Provide_Memo,ProvideManagerForm_Provide_TextCustom1"
     ",ProvideManagerForm_Provide_TextCustom2,ProvideManagerForm_Provide_TextCustom3"
     ",ProvideManagerForm_Provide_TextCustom4,ProvideManagerForm_Provide_TextCustom5"
     ",ProvideManagerForm_Provide_TextCustom6,ProvideManagerForm_Provide_NumberCustom1"
     ",ProvideManagerForm_Provide_NumberCustom2,ProvideManagerForm_Provide_NumberCustom3"
     ",ProvideManagerForm_Provide_DateCustom1,ProvideManagerForm_Provide_DateCustom2"
     ",ProvideManagerForm_Provide_DateCustom3"},
    {"Provide_Tab", "Provide", "标签信息",
     "ProvideManagerForm_TabDetail_Contact,ProvideManagerForm_TabDetail_Active"
     ",ProvideManagerForm_TabDetail_Contract,ProvideManagerForm_TabDetail_Document"
     ",ProvideManagerForm_TabDetail_Expense,ProvideManagerForm_TabDetail_Actived"
     ",ProvideManagerForm_TabDetail_Quote,ProvideManagerForm_TabDetail_Stock"
     ",ProvideManagerForm_TabDetail_Share,ProvideManagerForm_TabDetail_Move"
     ",ProvideManagerForm_TabDetail_Stockback"},
    {"Provide_Contact", "Provide", "联系人",
     "ProvideManagerForm_TabDetail_Contact,ProvideManagerForm_DayContacted"
     ",ProvideManagerForm_WeekContacted,ProvideManagerForm_MonthContacted"
     ",ProvideManagerForm_DayContact,ProvideManagerForm_WeekContact"
     ",ProvideManagerForm_MonthContact,ProvideManagerForm_WeekWithoutContact"
     ",ProvideManagerForm_MonthWithoutContact,ProvideManagerForm_YearWithoutContact"
     ",ProvideManagerForm_SystemDayContacted,ProvideManagerForm_SystemWeekContacted"
     ",ProvideManagerForm_SystemMonthContacted,ProvideManagerForm_SystemDayContact"
     ",ProvideManagerForm_SystemWeekContact,ProvideManagerForm_SystemMonthContact"
     ",ProvideManagerForm_SystemWeekWithoutContact,ProvideManagerForm_SystemMonthWithoutContact"
     ",ProvideManagerForm_SystemYearWithoutContact,ProvideManagerForm_EmptyContactName"
     ",ProvideManagerForm_ContactIsExisted,ProvideManagerForm_DeleteContactQuery"
     ",ProvideManagerForm_NewContact,ProvideManagerForm_EditContact"
     ",ProvideManagerForm_DeleteContact"},
    {"Provide_Active", "Provide", "活动信息",
     "ProvideManagerForm_TabDetail_Active,ProvideManagerForm_TabDetail_Actived"
     ",ProvideManagerForm_NewActive,ProvideManagerForm_EditActive"
     ",ProvideManagerForm_DeleteActive,ProvideManagerForm_ActiveDone"
     ",ProvideManagerForm_EditActived,ProvideManagerForm_DeleteActived"},
    {"Provide_Stock", "Provide", "相关采购",
     "ProvideManagerForm_TabDetail_Stock,ProvideManagerForm_TabDetail_Stockback"
     ",ProvideManagerForm_NewStock,ProvideManagerForm_EditStock,ProvideManagerForm_DeleteStock"
     ",ProvideManagerForm_NewStockback,ProvideManagerForm_EditStockback"
     ",ProvideManagerForm_DeleteStockback"},
    {"Provide_Contract", "Provide", "相关合同",
     "ProvideManagerForm_TabDetail_Contract,ProvideManagerForm_NewContract"
     ",ProvideManagerForm_EditContract,ProvideManagerForm_DeleteContract"},
    {"Provide_Document", "Provide", "相关文档",
     "ProvideManagerForm_TabDetail_Document,ProvideManagerForm_NewDocument"
     ",ProvideManagerForm_ViewDocument,ProvideManagerForm_DeleteDocument"
     ",ProvideManagerForm_DeleteDocumentQuestion"},
    {"Provide_Expense", "Provide", "相关费用",
     "ProvideManagerForm_TabDetail_Expense,ProvideManagerForm_NewExpense"
     ",ProvideManagerForm_EditExpense,ProvideManagerForm_ViewExpense"
     ",ProvideManagerForm_DeleteExpense"},
    {"Provide_Quote", "Provide", "相关报价",
     "ProvideManagerForm_TabDetail_Quote,ProvideManagerForm_NewQuote"
     ",ProvideManagerForm_EditQuote,ProvideManagerForm_DeleteQuote"
     ",ProvideManagerForm_ConvertToQuote"},
    {"Provide_Msg", "Provide", "对话框",
     "ProvideManagerForm_DeleteDocumentQuestion,ProvideManagerForm_DeleteQuestion"
     ",ProvideManagerForm_MyQuery,ProvideManagerForm_SystemQuery,ProvideManagerForm_MyQueryAll"
     ",ProvideManagerForm_SystemQueryAll,ProvideManagerForm_DeleteProvideQuery"
     ",ProvideManagerForm_DeleteContactQuery,ProvideEdit_EmptyProvideName"
     ",ProvideEdit_ProvideIsExisted,ProvideEdit_SerialNOIsExisted"},
    {"Quote", "Root", "报价管理",
     "SetQuoteForm_Caption,SetQuoteForm_Title,SetQuoteForm_OK,SetQuoteForm_Cancel"
     ",SetQuoteForm_Print,SetQuoteForm_Scheduler,SetQuoteForm_AddProduct"
     ",SetQuoteForm_EditProduct,SetQuoteForm_DeleteProduct,SetQuoteForm_StorageName"
     ",SetQuoteForm_CustomerIsEmpty,SetQuoteForm_QuoteDateIsEmpty,SetQuoteForm_QuoteMoneyIsEmpty"
     ",SetQuoteForm_QuoteTitleIsEmpty,SetQuoteForm_QuoteValidDateIsEmpty"
     ",QuoteManagerForm_Caption,QuoteManagerForm_Quote_Type,QuoteManagerForm_Quote_Fax"
     ",QuoteManagerForm_Quote_ReviewUserName,QuoteManagerForm_Quote_ReviewDate"
     ",QuoteManagerForm_Product_Price,QuoteManagerForm_Product_Agio,QuoteManagerForm_Product_Num"
     ",QuoteManagerForm_Product_Total,QuoteManagerForm_Reviewed,QuoteManagerForm_DeleteQuery"
     ",QuoteManagerForm_Quote_SerialNO,QuoteManagerForm_Quote_Date,QuoteManagerForm_Quote_Title"
     ",QuoteManagerForm_Quote_State,QuoteManagerForm_Quote_Phase,QuoteManagerForm_Quote_Contact"
     ",QuoteManagerForm_Quote_Competitor,QuoteManagerForm_Quote_Money"
     ",QuoteManagerForm_Quote_Odds,QuoteManagerForm_Quote_SendDate"
     ",QuoteManagerForm_Quote_ValidDate,QuoteManagerForm_Quote_Expense"
     ",QuoteManagerForm_Quote_UserName,QuoteManagerForm_Quote_CreateDate"
     ",QuoteManagerForm_Quote_Memo,QuoteManagerForm_Quote_Maker,QuoteManagerForm_Quote_Phone"
     ",QuoteManagerForm_Quote_Review,QuoteManagerForm_Quote_Channel,QuoteManagerForm_Quote_Type1"
     ",QuoteManagerForm_Quote_Type2,QuoteManagerForm_Quote_Type3,QuoteManagerForm_Label_Type"
     ",QuoteManagerForm_Label_From,QuoteManagerForm_Label_To,QuoteManagerForm_Label_Keyword"
     ",QuoteManagerForm_KzButton1,QuoteManagerForm_MenuNewQuote,QuoteManagerForm_MenuReNewQuote"
     ",QuoteManagerForm_MenuEditQuote,QuoteManagerForm_MenuViewQuote"
     ",QuoteManagerForm_MenuDeleteQuote,QuoteManagerForm_MenuReView"
     ",QuoteManagerForm_MenuUnReView,QuoteManagerForm_ConvertSale,QuoteManagerForm_ConvertStock"
     ",QuoteManagerForm_MenuConvertContract,QuoteManagerForm_ViewCustomer"
     ",QuoteManagerForm_ViewProvide,QuoteManagerForm_ViewChannel,QuoteManagerForm_MenuAddExpense"
     ",QuoteManagerForm_MenuViewExpense,QuoteManagerForm_Quote_ReviewQuery"
     ",QuoteManagerForm_Quote_UnReviewQuery,QuoteManagerForm_Quote_Customer"
     ",QuoteManagerForm_Quote_Provide"},
    {"Saleback_OrderManager", "Root", "销售退货",
     ""},
    {"Saleback_OrderInfo", "Saleback_OrderManager", "退货记录",
     "Saleback_Order_SerialNO,Saleback_Order_Date,Saleback_Order_Money,Saleback_Order_PayMoney"
     ",Saleback_Order_Review,Saleback_Order_ReviewUserName,Saleback_Order_ReviewDate"
     ",Saleback_Order_Memo,Saleback_Order_ArrearageMoney,Saleback_Order_User_Name"
     ",SetSaleback_OrderForm_Caption,SetSaleback_OrderForm_Viewback"
     ",SetSaleback_OrderForm_TabBase,SetSaleback_OrderForm_Saleback_Order_SerialNO"
     ",SetSaleback_OrderForm_Saleback_Order_Date,SetSaleback_OrderForm_Saleback_User"
     ",SetSaleback_OrderForm_Saleback_Phone,SetSaleback_OrderForm_Saleback_Fax"
     ",SetSaleback_OrderForm_Saleback_Address,SetSaleback_OrderForm_StorageName"
     ",SetSaleback_OrderForm_CurrencyFormat,SetSaleback_OrderForm_Saleback_Maker"
     ",SetSaleback_OrderForm_Saleback_Order_Money,SetSaleback_OrderForm_Saleback_Order_PayMoney"
     ",SetSaleback_OrderForm_User_Name,SetSaleback_OrderForm_Saleback_Order_Memo"
     ",SetSaleback_OrderForm_Saleback_Order_Review,SetSaleback_OrderForm_Product_Price"
     ",SetSaleback_OrderForm_Product_Agio,SetSaleback_OrderForm_Product_Num"
     ",SetSaleback_OrderForm_Product_Total,SetSaleback_OrderForm_Product_Serial"
     ",SetSaleback_OrderForm_AddProduct,SetSaleback_OrderForm_EditProduct"
     ",SetSaleback_OrderForm_DeleteProduct,SetSaleback_OrderForm_SetGrid"
     ",SetSaleback_OrderForm_KzButton1,SetSaleback_OrderForm_KzButton2"
     ",SetSaleback_OrderForm_KzButton3,SetSaleback_OrderForm_KzButton4"
     ",SetSaleback_OrderForm_SalebackDateIsEmpty"
     ",SetSaleback_OrderForm_Saleback_Order_MoneyIsEmpty"
     ",SetSaleback_OrderForm_Saleback_Order_PayMoneyIsEmpty,SetSaleback_OrderForm_MoneyError"},
    {"SalebackManager", "Saleback_OrderManager", "退货管理",
     "SalebackManagerForm_Caption,SalebackManagerForm_DeleteQuery"
     ",SalebackManagerForm_OrderIsNotExisted,SalebackManagerForm_OrderIsReviewed"
     ",SalebackManagerForm_User,SalebackManagerForm_Phone,SalebackManagerForm_Fax"
     ",SalebackManagerForm_Address,SalebackManagerForm_Maker,SalebackManagerForm_Label_Source"
     ",SalebackManagerForm_Source_1,SalebackManagerForm_Source_2,SalebackManagerForm_Label_State"
     ",SalebackManagerForm_State1,SalebackManagerForm_State2,SalebackManagerForm_State3"
     ",SalebackManagerForm_Label_From,SalebackManagerForm_Label_To"
     ",SalebackManagerForm_Label_Keyword,SalebackManagerForm_KzButton1"
     ",SalebackManagerForm_NewSaleback,SalebackManagerForm_EditSaleback"
     ",SalebackManagerForm_DeleteSaleback,SalebackManagerForm_ViewCustomer"
     ",SalebackManagerForm_MenuReview,SalebackManagerForm_MenuUnReview"
     ",SalebackManagerForm_MenuMainPrint,SalebackManagerForm_MenuMainExport"
     ",SalebackManagerForm_MenuDetailPrint,SalebackManagerForm_MenuDetailExport"
     ",SalebackManagerForm_ReviewQuestion,SalebackManagerForm_UnReviewQuestion"
     ",SalebackManagerForm_hint,SalebackManagerForm_OrderIsNotReviewed"},
    {"Saleback_Msg", "Saleback_OrderManager", "对话框",
     "SetSaleback_OrderForm_MoneyError,SalebackManagerForm_ReviewQuestion"
     ",SalebackManagerForm_UnReviewQuestion"},
    {"Stock", "Root", "采购管理",
     ""},
    {"StockInfo", "Stock", "采购记录",
     "StockManagerForm_Stock_SerialNO,StockManagerForm_Stock_Date"
     ",StockManagerForm_Stock_UserName,StockManagerForm_Stock_Money"
     ",StockManagerForm_Stock_Review,StockManagerForm_Stock_ReviewUserName"
     ",StockManagerForm_Stock_ReviewDate,StockManagerForm_Stock_Memo,StockManagerForm_Stock_User"
     ",StockManagerForm_Stock_Phone,StockManagerForm_Stock_Fax,StockManagerForm_Stock_Address"
     ",StockManagerForm_Stock_Maker,StockManagerForm_Stock_PayMoney"
     ",StockManagerForm_Stock_Order_ArrearageMoney,SetStock_OrderForm_Product_Price"
     ",SetStock_OrderForm_Product_Num,SetStock_OrderForm_Product_Total"
     ",SetStock_OrderForm_Product_Agio,SetStock_OrderForm_Caption,SetStock_OrderForm_ViewStock"
     ",SetStock_OrderForm_TabBase,SetStock_OrderForm_Provide_Name"
     ",SetStock_OrderForm_Stock_SerialNO,SetStock_OrderForm_Stock_Date"
     ",SetStock_OrderForm_Stock_User,SetStock_OrderForm_Stock_Phone,SetStock_OrderForm_Stock_Fax"
     ",SetStock_OrderForm_Stock_Address,SetStock_OrderForm_StorageName"
     ",SetStock_OrderForm_CurrencyFormat,SetStock_OrderForm_Stock_Maker"
     ",SetStock_OrderForm_Stock_Money,SetStock_OrderForm_Stock_PayMoney"
     ",SetStock_OrderForm_Stock_UserName,SetStock_OrderForm_Quote_Order_ID"
     ",SetStock_OrderForm_Stock_Memo,SetStock_OrderForm_Stock_Review"
     ",SetStock_OrderForm_Product_Serial,SetStock_OrderForm_AddProduct"
     ",SetStock_OrderForm_EditProduct,SetStock_OrderForm_DeleteProduct"
     ",SetStock_OrderForm_SetGrid,SetStock_OrderForm_KzButton1,SetStock_OrderForm_KzButton2"
     ",SetStock_OrderForm_KzButton3,SetStock_OrderForm_KzButton4"
     ",SetStock_OrderForm_ProvideIsEmpty,SetStock_OrderForm_StockDateIsEmpty"
     ",SetStock_OrderForm_Stock_MoneyIsEmpty,SetStock_OrderForm_Stock_PayMoneyIsEmpty"
     ",SetStock_OrderForm_MoneyError,SetStock_OrderForm_DeleteQuery"},
    {"StockManager", "Stock", "采购管理",
     "StockManagerForm_Caption,StockManagerForm_Address,StockManagerForm_User"
     ",StockManagerForm_Phone,StockManagerForm_Maker,StockManagerForm_Fax"
     ",StockManagerForm_Label_State,StockManagerForm_State1,StockManagerForm_State2"
     ",StockManagerForm_State3,StockManagerForm_Label_From,StockManagerForm_Label_To"
     ",StockManagerForm_Label_Keyword,StockManagerForm_KzButton1,StockManagerForm_Stock_SerialNO"
     ",StockManagerForm_Stock_Date,StockManagerForm_Stock_UserName,StockManagerForm_Stock_Money"
     ",StockManagerForm_Stock_Review,StockManagerForm_Stock_ReviewUserName"
     ",StockManagerForm_Stock_ReviewDate,StockManagerForm_Stock_Memo,StockManagerForm_Stock_User"
     ",StockManagerForm_Stock_Phone,StockManagerForm_Stock_Fax,StockManagerForm_Stock_Address"
     ",StockManagerForm_Stock_Maker,StockManagerForm_Quote_Order_ID"
     ",StockManagerForm_Stock_PayMoney,StockManagerForm_Stock_Order_ArrearageMoney"
     ",StockManagerForm_MenuNewStock,StockManagerForm_MenuReNewStock,StockManagerForm_EditStock"
     ",StockManagerForm_ViewStock,StockManagerForm_MenuDeleteStock,StockManagerForm_ViewQuote"
     ",StockManagerForm_ViewProvide,StockManagerForm_MenuReview,StockManagerForm_MenuUnReview"
     ",StockManagerForm_MenuMainPrint,StockManagerForm_MenuMainExport"
     ",StockManagerForm_MenuDetailPrint,StockManagerForm_MenuDetailExport"
     ",StockManagerForm_ReviewQuestion,StockManagerForm_UnReviewQuestion,StockManagerForm_Hint"
     ",StockManagerForm_OrderIsNotExisted,StockManagerForm_OrderIsReviewed"
     ",StockManagerForm_OrderIsNotReviewed,Stock_Order_Money,Stock_Order_PayMoney"
     ",Stock_Order_User_Name,Stock_Order_Memo,Stock_Order_ReviewUserName,Stock_Order_ReviewDate"
     ",Stock_Order_SerialNO,Stock_Order_Date"},
    {"Stock_Msg", "Stock", "对话框",
     "SetStock_OrderForm_MoneyError,StockManagerForm_ReviewQuestion"
     ",StockManagerForm_UnReviewQuestion"},
    {"Stockback", "Root", "采购退货",
     ""},
    {"StockbackInfo", "Stockback", "退货记录",
     "StockbackManagerForm_Stockback_SerialNO,StockbackManagerForm_Stockback_Date"
     ",StockbackManagerForm_Stockback_Money,StockbackManagerForm_Stockback_Review"
     ",StockbackManagerForm_Stockback_ReviewUserName,StockbackManagerForm_Stockback_ReviewDate"
     ",StockbackManagerForm_Stockback_Memo,StockbackManagerForm_Stockback_User"
     ",StockbackManagerForm_Stockback_Address,StockbackManagerForm_Stockback_Phone"
     ",StockbackManagerForm_Stockback_Fax,StockbackManagerForm_Stockback_Maker"
     ",StockbackManagerForm_Stockback_PayMoney"
     ",StockbackManagerForm_Stockback_Order_ArrearageMoney,SetStockback_OrderForm_Caption"
     ",SetStockback_OrderForm_TabBase,SetStockback_OrderForm_Provide_Name"
     ",SetStockback_OrderForm_Stockback_SerialNO,SetStockback_OrderForm_Stockback_Date"
     ",SetStockback_OrderForm_Stockback_User,SetStockback_OrderForm_Stockback_Phone"
     ",SetStockback_OrderForm_Stockback_Fax,SetStockback_OrderForm_Stockback_Address"
     ",SetStockback_OrderForm_StorageName,SetStockback_OrderForm_CurrencyFormat"
     ",SetStockback_OrderForm_Stockback_Maker,SetStockback_OrderForm_Stockback_Money"
     ",SetStockback_OrderForm_Stockback_PayMoney,SetStockback_OrderForm_User_Name"
     ",SetStockback_OrderForm_Stockback_Memo,SetStockback_OrderForm_Stockback_Review"
     ",SetStockback_OrderForm_Product_Price,SetStockback_OrderForm_Product_Agio"
     ",SetStockback_OrderForm_Product_Num,SetStockback_OrderForm_Product_Total"
     ",SetStockback_OrderForm_Product_Serial,SetStockback_OrderForm_AddProduct"
     ",SetStockback_OrderForm_EditProduct,SetStockback_OrderForm_DeleteProduct"
     ",SetStockback_OrderForm_SetGrid,SetStockback_OrderForm_KzButton1"
     ",SetStockback_OrderForm_KzButton2,SetStockback_OrderForm_KzButton3"
     ",SetStockback_OrderForm_KzButton4,SetStockback_OrderForm_ProvideIsEmpty"
     ",SetStockback_OrderForm_StockbackDateIsEmpty"
     ",SetStockback_OrderForm_Stockback_Order_MoneyIsEmpty"
     ",SetStockback_OrderForm_Stockback_Order_PayMoneyIsEmpty"
     ",SetStockback_OrderForm_Stockback_Order_NumError"},
    {"StockbackManager", "Stockback", "退货管理",
     "StockbackManagerForm_Caption,StockbackManagerForm_Address,StockbackManagerForm_User"
     ",StockbackManagerForm_Phone,StockbackManagerForm_Fax,StockbackManagerForm_Maker"
     ",StockbackManagerForm_ViewStockback,StockbackManagerForm_Label_State"
     ",StockbackManagerForm_State1,StockbackManagerForm_State2,StockbackManagerForm_State3"
     ",StockbackManagerForm_Label_From,StockbackManagerForm_Label_To"
     ",StockbackManagerForm_Label_Keyword,StockbackManagerForm_KzButton1"
     ",StockbackManagerForm_Stockback_SerialNO,StockbackManagerForm_Stockback_Date"
     ",StockbackManagerForm_User_Name,StockbackManagerForm_Stockback_Money"
     ",StockbackManagerForm_Stockback_Review,StockbackManagerForm_Stockback_ReviewUserName"
     ",StockbackManagerForm_Stockback_ReviewDate,StockbackManagerForm_Stockback_Memo"
     ",StockbackManagerForm_Stockback_User,StockbackManagerForm_Stockback_Address"
     ",StockbackManagerForm_Stockback_Phone,StockbackManagerForm_Stockback_Fax"
     ",StockbackManagerForm_Stockback_Maker,StockbackManagerForm_Stockback_PayMoney"
     ",StockbackManagerForm_Stockback_Order_ArrearageMoney,StockbackManagerForm_NewStockback"
     ",StockbackManagerForm_EditStockback,StockbackManagerForm_DeleteStockback"
     ",StockbackManagerForm_ViewProvide,StockbackManagerForm_MenuReview"
     ",StockbackManagerForm_MenuUnReview,StockbackManagerForm_MenuMainPrint"
     ",StockbackManagerForm_MenuMainExport,StockbackManagerForm_MenuDetailPrint"
     ",StockbackManagerForm_MenuDetailExport,StockbackManagerForm_ReviewQuestion"
     ",StockbackManagerForm_UnReviewQuestion,StockbackManagerForm_hint"
     ",StockbackManagerForm_OrderIsNotExisted,StockbackManagerForm_OrderIsReviewed"
     ",StockbackManagerForm_OrderIsNotReviewed,StockbackManagerForm_DeleteQuestion"
     ",Stockback_Order_Money,Stockback_Order_PayMoney,Stockback_Order_Date,Stockback_Order_Memo"
     ",Stockback_Order_ReviewUserName,Stockback_Order_ReviewDate,Stockback_Order_User_Name"
     ",Stockback_Order_SerialNO"},
    {"Stockback_Msg", "Stockback", "对话框",
     "SetStockback_OrderForm_Stockback_Order_NumError,StockbackManagerForm_ReviewQuestion"
     ",StockbackManagerForm_UnReviewQuestion,StockbackManagerForm_DeleteQuestion"},
    {"Expressage", "Root", "发货管理",
     "ExpressageManagerForm_Caption,ExpressageManagerForm_Consignment"
     ",ExpressageManagerForm_Expressage,ExpressageManagerForm_NewConsignment"
     ",ExpressageManagerForm_EditConsignment,ExpressageManagerForm_DeleteConsignment"
     ",ExpressageManagerForm_Print,ExpressageManagerForm_Export"
     ",ExpressageManagerForm_DeleteConsignmentQuestion"
     ",ExpressageManagerForm_Consignment_Cust_Name,ExpressageManagerForm_Consignment_Contact"
     ",ExpressageManagerForm_Consignment_Phone,ExpressageManagerForm_Consignment_SendDate"
     ",ExpressageManagerForm_User_Name,ExpressageManagerForm_Consignment_NO"
     ",ExpressageManagerForm_Consignment_BillNO,ExpressageManagerForm_Consignment_Expense"
     ",ExpressageManagerForm_Consignment_ReceiveDate,ExpressageManagerForm_Consignment_Memo"
     ",ExpressageManagerForm_Expressage_Name,ExpressageManagerForm_Tab1"
     ",ExpressageManagerForm_Tab2,ExpressageManagerForm_Tab_Consignment"
     ",ExpressageManagerForm_Label_From,ExpressageManagerForm_Label_To"
     ",ExpressageManagerForm_Label_Search,ExpressageManagerForm_bn_search"
     ",ExpressageManagerForm_bn_search1,ExpressageManagerForm_Expressage_Contact"
     ",ExpressageManagerForm_Expressage_Phone,ExpressageManagerForm_Expressage_Price"
     ",ExpressageManagerForm_Expressage_Memo,ExpressageManagerForm_NewExpressage"
     ",ExpressageManagerForm_EditExpressage,ExpressageManagerForm_DeleteExpressage"
     ",ExpressageManagerForm_Print_Main,ExpressageManagerForm_Export_Main"
     ",ExpressageManagerForm_Print_Consignment,ExpressageManagerForm_Export_Consignment"
     ",ExpressageManagerForm_Print_Consignment1,ExpressageManagerForm_Export_Consignment1"
     ",ExpressageManagerForm_DeleteExpressageQuestion,ExpressageEditForm_Caption"
     ",ExpressageEditForm_KzButton1,ExpressageEditForm_KzButton2,ExpressageEditForm_IsEmpty"
     ",ExpressageEditForm_IsExisted,ConsignmentEditForm_Caption,ConsignmentEditForm_KzButton1"
     ",ConsignmentEditForm_KzButton2,ConsignmentEditForm_IsEmpty"},
    {"CostManager", "Root", "成本分析",
     "CostManagerForm_Caption,CostManagerForm_All,CostManagerForm_Today,CostManagerForm_Week"
     ",CostManagerForm_Month,CostManagerForm_Quarter,CostManagerForm_Year"
     ",CostManagerForm_PriorWeek,CostManagerForm_PriorMonth,CostManagerForm_PriorQuarter"
     ",CostManagerForm_PriorYear,CostManagerForm_Label_Period,CostManagerForm_Label_From"
     ",CostManagerForm_Label_To,CostManagerForm_Label_Product,CostManagerForm_Label_Storage"
     ",CostManagerForm_Label_Currency,CostManagerForm_Button_Search,CostManagerForm_Stock_Num"
     ",CostManagerForm_Stock_AvgPrice,CostManagerForm_Stock_Money,CostManagerForm_Sale_Num"
     ",CostManagerForm_Sale_AvgPrice,CostManagerForm_Sale_Money,CostManagerForm_Stockback_Num"
     ",CostManagerForm_Stockback_AvgPrice,CostManagerForm_Stockback_Money"
     ",CostManagerForm_Saleback_Num,CostManagerForm_Saleback_AvgPrice"
     ",CostManagerForm_Saleback_Money,CostManagerForm_Period_Balance"
     ",CostManagerForm_Product_Storage,CostManagerForm_Gross_Profit"},
    {"WorkPlan", "Root", "工作计划",
     "WorkPlanForm_Caption,WorkPlanForm_WorkPlan,WorkPlanForm_TabUserList"},
    {"ReportManager", "Root", "报表管理",
     "ReportManagerForm_Caption"},
    {"Individuation", "Root", "个性化设置",
     "IndividuationForm_Caption,IndividuationForm_SysFontSize,IndividuationForm_HideCustomerList"
     ",IndividuationForm_TrayIcon,IndividuationForm_InComing,IndividuationForm_Worktable"
     ",IndividuationForm_Showbbs,IndividuationForm_OK,IndividuationForm_Cancel"
     ",IndividuationForm_Success"},
    {"User", "Root", "用户管理",
     "UserForm_Caption,UserForm_UserEditCapion,UserForm_Department,UserForm_NewDepartment"
     ",UserForm_EditDepartment,UserForm_DeleteDepartment,UserForm_NewUser,UserForm_EditUser"
     ",UserForm_DeleteUser,UserForm_SendMail,UserForm_User_Name,UserForm_User_Sex,UserForm_Duty"
     ",UserForm_User_Mgr,UserForm_User_Birthday,UserForm_User_InDate,UserForm_User_PhoneWork"
     ",UserForm_User_Mobile,UserForm_User_PhoneHome,UserForm_User_Mail,UserForm_User_IDCard"
     ",UserForm_User_Address,UserForm_User_OutDate,UserForm_User_Custom1,UserForm_User_Custom2"
     ",UserForm_User_Custom3,UserForm_User_Select1,UserForm_User_Select2,UserForm_User_Select3"
     ",UserForm_User_CustomDate1,UserForm_User_CustomDate2,UserForm_User_Memo,UserForm_TabBase"
     ",UserForm_TabCustom,UserForm_TabMemo,UserForm_UserEditButton1Caption"
     ",UserForm_UserEditButton2Caption,UserForm_DepartmentCaption"
     ",UserForm_DepartmentButton1Caption,UserForm_DepartmentButton2Caption"
     ",UserForm_DepartmentEmpty,UserForm_DepartmentIsExist,UserForm_DepartmentUsing"
     ",UserForm_DeleteDepartmentAsk,UserForm_EditEmpty,UserForm_UserIsExist"
     ",UserForm_DeleteUserQuestion,UserForm_UserUsing,UserForm_MailNotFound"},
    {"SelfInfo", "Root", "本单位信息",
     "SelfInfo*"},
    {"Redressal", "Root", "仓库调拨",
     "Product_RedressalManagerForm_Date,Product_RedressalManagerForm_NO"
     ",Product_RedressalManagerForm_From,Product_RedressalManagerForm_To"
     ",Product_RedressalManagerForm_Maker,Product_RedressalManagerForm_User"
     ",Product_RedressalManagerForm_Memo,Product_RedressalManagerForm_Review"
     ",Product_RedressalManagerForm_ReviewUser,Product_RedressalManagerForm_ReviewDate"
     ",Product_RedressalManagerForm_IsNotExisted,Product_RedressalManagerForm_IsReviewed"
     ",Product_RedressalManagerForm_IsNOTReviewed,Product_RedressalManagerForm_Caption"
     ",Product_RedressalManagerForm_Label_State,Product_RedressalManagerForm_State1"
     ",Product_RedressalManagerForm_State2,Product_RedressalManagerForm_State3"
     ",Product_RedressalManagerForm_Label_From,Product_RedressalManagerForm_Label_To"
     ",Product_RedressalManagerForm_Label_Keyword,Product_RedressalManagerForm_KzButton1"
     ",Product_RedressalManagerForm_Product_Redressal_NO"
     ",Product_RedressalManagerForm_Product_Redressal_Date"
     ",Product_RedressalManagerForm_Product_Redressal_From"
     ",Product_RedressalManagerForm_Product_Redressal_To"
     ",Product_RedressalManagerForm_Product_Redressal_Review"
     ",Product_RedressalManagerForm_Product_Redressal_ReviewUser"
     ",Product_RedressalManagerForm_Product_Redressal_ReviewDate"
     ",Product_RedressalManagerForm_Product_Redressal_Maker"
     ",Product_RedressalManagerForm_Product_Redressal_User"
     ",Product_RedressalManagerForm_Product_Redressal_Memo"
     ",Product_RedressalManagerForm_MenuNewRedressal"
     ",Product_RedressalManagerForm_MenuEditRedressal"
     ",Product_RedressalManagerForm_MenuDeleteRedressal,Product_RedressalManagerForm_MenuReview"
     ",Product_RedressalManagerForm_NewUnReview,Product_RedressalManagerForm_MenuPrint_Main"
     ",Product_RedressalManagerForm_MenuExport_Main"
     ",Product_RedressalManagerForm_MenuPrint_Detail"
     ",Product_RedressalManagerForm_MenuExport_Detail,SetProduct_Redressal_Reviewed"
     ",SetProduct_Redressal_DeleteQuery,SetProduct_Redressal_ReviewQuery"
     ",SetProduct_Redressal_UnReviewQuery,SetProduct_Redressal_StorageNotExisted"
     ",SetProduct_Redressal_Caption,SetProduct_Redressal_TabBase,SetProduct_Redressal_Edit_NO"
     ",SetProduct_Redressal_Edit_Date,SetProduct_Redressal_Edit_Maker"
     ",SetProduct_Redressal_Edit_From,SetProduct_Redressal_Edit_To"
     ",SetProduct_Redressal_Edit_User,SetProduct_Redressal_Edit_Memo"
     ",SetProduct_Redressal_Product_Num,SetProduct_Redressal_Product_Serial"
     ",SetProduct_Redressal_NewProduct,SetProduct_Redressal_EditProduct"
     ",SetProduct_Redressal_DeleteProduct,SetProduct_Redressal_SetGrid"
     ",SetProduct_Redressal_Button_OK,SetProduct_Redressal_Button_Cancel"
     ",SetProduct_Redressal_Button_Print,SetProduct_Redressal_StorageNameIsEmpty"
     ",SetProduct_Redressal_StorageNameIsSame,SetProduct_Redressal_ProductEmpty"
     ",SetProduct_Redressal_View"},
    {"Worktable", "Root", "工作台",
     "WorktableForm*"},
};
// clang-format on

// The system right classes' captions, which the rights area shows beside
// its title and data lists.
const char *const kSystemRightCaptions =
    "RightForm_rcSearch,RightForm_rcCalendar,RightForm_rcDocument,RightForm_rcAddressList,RightForm_rcMail,"
    "RightForm_rcCustomerSalesForecast,RightForm_rcBaseData,RightForm_rcCustom,RightForm_rcUser,RightForm_rcRight,"
    "RightForm_rcUI,RightForm_rcSelf,RightForm_rcCustomerAnalyse,RightForm_rcCustomerSale,RightForm_rcDataIn,"
    "RightForm_rcDataOut,RightForm_rcPrint,RightForm_rcCustomerAssign,RightForm_Backup,RightForm_rcShareCustomer,"
    "RightForm_rcUserManager,RightForm_rcSalesReview,RightForm_rcContractReview,RightForm_rcSalesManager,"
    "RightForm_rcSystemOptions,RightForm_rcGoods,RightForm_rcExpenseManager,RightForm_rcExpenseReview,"
    "RightForm_rcNoteSend,RightForm_rcNote,RightForm_rcWorkPlanReview,RightForm_rcStorageWarning,"
    "RightForm_rcDataInProduct,RightForm_rcDataInProvide,RightForm_rcDataInChannel,RightForm_rcCalendarOther,"
    "RightForm_rcMailOther,RightForm_rcIM,RightForm_rcSearchActive,RightForm_rcSearchChannel,"
    "RightForm_rcSearchProvide,RightForm_rcGoodsCost,RightForm_rcGoodsView";

const char *const kAnalyseOwn =
    "AnalyseForm_Print,AnalyseForm_Export,AnalyseForm_ShowDetail,AnalyseForm_TabCustomer,"
    "AnalyseForm_TabChannel,AnalyseForm_TabProvide,AnalyseForm_TabStock,AnalyseForm_Tab_Profit";

// The warehouse texts of the products window: its list's columns, its
// commands, the warehouse dialog and the warehouse rights dialog's columns.
const char *const kGoodsWarehouse =
    "ProductManagerForm_Product_Storage_Name,ProductManagerForm_Product_Storage_Memo,"
    "ProductManagerForm_AddMulti_Storage,ProductManagerForm_EditMulti_Storage,"
    "ProductManagerForm_DeleteMulti_Storage,StorageRightEditForm_DepartmentName,"
    "StorageRightEditForm_User_Name,ProductManagerForm_StorageRight,"
    "Multi_StorageEditForm_Caption,Multi_StorageEditForm_KzButton1,Multi_StorageEditForm_KzButton2";

QStringList childrenOf(const QString &parent)
{
    QStringList names;
    for (const KzUiTextArea &area : kzUiTextAreas())
        if (area.parent == parent)
            names << area.name;
    return names;
}

QString joined(const QStringList &areas)
{
    QString list;
    for (const QString &area : areas)
        kzAppendKeyList(list, kzUiTextAreaKeyList(area));
    return list;
}

QString computeList(const KzUiTextArea &area)
{
    const QString &name = area.name;
    if (area.parent.isEmpty())
        return QString();
    const QStringList children = childrenOf(name);
    if (children.isEmpty())
        return area.ownList;
    if (name == QLatin1String("Main"))
        return joined({QStringLiteral("MainMenu"), QStringLiteral("MainNavigation"), QStringLiteral("MainToolbar"),
                       QStringLiteral("MainStatusbar")});
    // The whole of both families, not the children's choices.
    if (name == QLatin1String("Customer"))
        return QStringLiteral("CustomerManagerForm_*,CustomerForm_*");
    // The managers' tab captions stay with their tab areas.
    if (name == QLatin1String("Chance") || name == QLatin1String("Project") || name == QLatin1String("SaleAfter")) {
        QStringList without = children;
        without.removeAll(name + QStringLiteral("Tab"));
        return joined(without);
    }
    if (name == QLatin1String("Analyse")) {
        QString list = QLatin1String(kAnalyseOwn);
        kzAppendKeyList(
            list,
            joined({QStringLiteral("OtherAnalyse"), QStringLiteral("CustomerAnalyse"), QStringLiteral("SaleAnalyse"),
                    QStringLiteral("SalesForecastAnalyse"), QStringLiteral("ProfitAnalyse")}));
        return list;
    }
    if (name == QLatin1String("Right")) {
        QString list = joined({QStringLiteral("Right_Title"), QStringLiteral("Right_DataEdit")});
        kzAppendKeyList(list, QLatin1String(kSystemRightCaptions));
        return list;
    }
    QString list = joined(children);
    if (name == QLatin1String("Goods"))
        kzAppendKeyList(list, QLatin1String(kGoodsWarehouse));
    return list;
}

} // namespace

const QList<KzUiTextArea> &kzUiTextAreas()
{
    static const QList<KzUiTextArea> areas = [] {
        QList<KzUiTextArea> list;
        for (const AreaRow &row : kAreas)
            list << KzUiTextArea{QString::fromUtf8(row.name), QString::fromUtf8(row.parent),
                                 QString::fromUtf8(row.caption), QString::fromUtf8(row.list)};
        return list;
    }();
    return areas;
}

QString kzUiTextAreaCaptionKey(const QString &area)
{
    return QStringLiteral("CustomFieldManagerForm_") + area;
}

QString kzUiTextAreaKeyList(const QString &area)
{
    static QHash<QString, QString> lists;
    if (auto it = lists.constFind(area); it != lists.constEnd())
        return *it;
    for (const KzUiTextArea &row : kzUiTextAreas())
        if (row.name == area) {
            const QString list = computeList(row);
            lists.insert(area, list);
            return list;
        }
    return QString();
}

void kzAppendKeyList(QString &list, const QString &more)
{
    if (more.isEmpty())
        return;
    if (list.isEmpty())
        list = more;
    else
        list += QLatin1Char(',') + more;
}

bool kzKeyListMatches(const QString &list, const QString &key)
{
    if (list.isEmpty())
        return true;
    for (const QStringView item : QStringView(list).split(QLatin1Char(','))) {
        if (item.endsWith(QLatin1Char('*')) ? key.startsWith(item.chopped(1)) : key == item)
            return true;
    }
    return false;
}
