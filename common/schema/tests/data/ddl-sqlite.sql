CREATE TABLE SQLText (
  QueryName varchar(100) NOT NULL,
  SQLText text,
  AccessText text,
  PRIMARY KEY (QueryName)
);

CREATE TABLE Lookup (
  Lookup_ID varchar(36) NOT NULL,
  FieldName varchar(100),
  FieldValue varchar(250),
  Entry text,
  U_Entry text,
  PRIMARY KEY (Lookup_ID)
);

CREATE TABLE SystemLog (
  SystemLog_ID varchar(36) NOT NULL,
  SystemLog_Source varchar(100),
  SystemLog_User varchar(100),
  SystemLog_Time datetime,
  SystemLog_Module varchar(250),
  SystemLog_Operation varchar(50),
  PRIMARY KEY (SystemLog_ID)
);

CREATE TABLE Users (
  User_ID varchar(36) NOT NULL,
  User_Name varchar(50),
  Department varchar(36),
  User_Sex varchar(10),
  Duty varchar(100),
  User_Mgr smallint NOT NULL DEFAULT 0,
  User_Birthday datetime,
  User_InDate datetime,
  User_OutDate datetime,
  User_PhoneWork varchar(50),
  User_Mobile varchar(50),
  User_PhoneHome varchar(50),
  User_Mail varchar(200),
  User_IDCard varchar(50),
  User_Address varchar(200),
  User_Custom1 varchar(200),
  User_Custom2 varchar(200),
  User_Custom3 varchar(200),
  User_Select1 varchar(100),
  User_Select2 varchar(100),
  User_Select3 varchar(100),
  User_CustomDate1 datetime,
  User_CustomDate2 datetime,
  User_Memo text,
  User_IsSystem smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (User_ID)
);

CREATE TABLE Right_Module (
  Right_Module_ID varchar(36) NOT NULL,
  Right_Module_Name varchar(100),
  Right_Module_Memo text,
  Right_Module_IsSystem smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Right_Module_ID)
);

CREATE TABLE Right_Class (
  Right_Class_ID varchar(36) NOT NULL,
  Right_Class_Name varchar(100),
  Right_Class_DefaultCaption varchar(100),
  Right_Class_CurrentCaption varchar(100),
  PRIMARY KEY (Right_Class_ID)
);

CREATE TABLE Right_Group (
  Right_Group_ID varchar(36) NOT NULL,
  Right_Module_ID varchar(36),
  Right_Class_ID varchar(36),
  Right_Group_RightType integer,
  PRIMARY KEY (Right_Group_ID)
);

CREATE TABLE Right_QueryRight (
  Right_QueryRight_ID varchar(36) NOT NULL,
  User_ID varchar(36),
  Right_Module_ID varchar(36),
  PRIMARY KEY (Right_QueryRight_ID)
);

CREATE TABLE Right_UserRight (
  Right_UserRight_ID varchar(36) NOT NULL,
  User_ID varchar(36),
  Right_Module_ID varchar(36),
  Right_UserRight_PassWord varchar(200),
  Right_UserRight_IsForbid smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Right_UserRight_ID)
);

CREATE TABLE ReportType (
  ReportType_ID varchar(36) NOT NULL,
  ReportType_Name varchar(100),
  PRIMARY KEY (ReportType_ID)
);

CREATE TABLE Report (
  Report_ID varchar(36) NOT NULL,
  ReportType_ID varchar(36),
  ReportType varchar(50),
  Report_Name varchar(100),
  Report_RowCount integer,
  Report_Default BLOB,
  Report_Current BLOB,
  PRIMARY KEY (Report_ID)
);

CREATE TABLE SelfInfo (
  SelfInfo_ID varchar(36) NOT NULL,
  SelfInfo_Name varchar(200),
  SelfInfo_Address varchar(200),
  SelfInfo_HomePage varchar(200),
  SelfInfo_Agent varchar(100),
  SelfInfo_Corporation varchar(100),
  SelfInfo_Back_Open varchar(200),
  SelfInfo_Back varchar(200),
  SelfInfo_TaxNo varchar(50),
  SelfInfo_Phone varchar(50),
  SelfInfo_Fax varchar(50),
  SelfInfo_PostCode varchar(50),
  SelfInfo_Email varchar(200),
  PRIMARY KEY (SelfInfo_ID)
);

CREATE TABLE SerialLock (
  SerialLock_Name varchar(100) NOT NULL,
  SerialLock_Count bigint NOT NULL DEFAULT 0,
  PRIMARY KEY (SerialLock_Name)
);

CREATE TABLE Customers (
  Cust_ID varchar(36) NOT NULL,
  Cust_SerialNO varchar(50),
  Cust_Name varchar(200),
  User_ID varchar(36),
  Cust_Class integer,
  Cust_PostCode varchar(50),
  Cust_Address varchar(200),
  Cust_HomePage varchar(200),
  Cust_Country varchar(100),
  Cust_Province varchar(100),
  Cust_City varchar(100),
  Cust_RegTime datetime,
  Cust_NextTime datetime,
  Cust_LastTime datetime,
  Cust_Rate varchar(100),
  Cust_Habit varchar(100),
  Cust_Type varchar(100),
  Cust_Source varchar(100),
  Cust_Trade varchar(100),
  Cust_Region varchar(100),
  Cust_Credit varchar(100),
  Cust_Back varchar(200),
  Cust_Back_Open varchar(200),
  Cust_TaxName varchar(200),
  Cust_TaxNo varchar(50),
  Cust_TaxBack varchar(100),
  Cust_TaxOpen varchar(100),
  Cust_TaxPhone varchar(50),
  Cust_TaxAddress varchar(200),
  Cust_Cycle integer,
  Cust_Integral REAL,
  Cust_Memo text,
  Cust_MemoCustom1 text,
  Cust_MemoCustom2 text,
  Cust_TextCustom1 varchar(200),
  Cust_TextCustom2 varchar(200),
  Cust_TextCustom3 varchar(200),
  Cust_TextCustom4 varchar(200),
  Cust_TextCustom5 varchar(200),
  Cust_TextCustom6 varchar(200),
  Cust_Select1 varchar(100),
  Cust_Select2 varchar(100),
  Cust_Select3 varchar(100),
  Cust_Select4 varchar(100),
  Cust_Select5 varchar(100),
  Cust_Select6 varchar(100),
  Cust_DateCustom1 datetime,
  Cust_DateCustom2 datetime,
  Cust_DateCustom3 datetime,
  Cust_NumberCustom1 double,
  Cust_NumberCustom2 double,
  Cust_NumberCustom3 double,
  Cust_Demand1 smallint NOT NULL DEFAULT 0,
  Cust_Demand2 smallint NOT NULL DEFAULT 0,
  Cust_Demand3 smallint NOT NULL DEFAULT 0,
  Cust_Demand4 smallint NOT NULL DEFAULT 0,
  Cust_Demand5 smallint NOT NULL DEFAULT 0,
  Cust_Demand6 smallint NOT NULL DEFAULT 0,
  Cust_Demand7 smallint NOT NULL DEFAULT 0,
  Cust_Demand8 smallint NOT NULL DEFAULT 0,
  Cust_Demand9 smallint NOT NULL DEFAULT 0,
  Cust_Demand10 smallint NOT NULL DEFAULT 0,
  Cust_Demand11 smallint NOT NULL DEFAULT 0,
  Cust_Demand12 smallint NOT NULL DEFAULT 0,
  Cust_Demand13 smallint NOT NULL DEFAULT 0,
  Cust_Demand14 smallint NOT NULL DEFAULT 0,
  Cust_Demand15 smallint NOT NULL DEFAULT 0,
  Cust_Demand16 smallint NOT NULL DEFAULT 0,
  Cust_Demand17 smallint NOT NULL DEFAULT 0,
  Cust_Demand18 smallint NOT NULL DEFAULT 0,
  Cust_Demand19 smallint NOT NULL DEFAULT 0,
  Cust_Demand20 smallint NOT NULL DEFAULT 0,
  Cust_Demand21 smallint NOT NULL DEFAULT 0,
  Cust_Demand22 smallint NOT NULL DEFAULT 0,
  Cust_Demand23 smallint NOT NULL DEFAULT 0,
  Cust_Demand24 smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Cust_ID)
);

CREATE TABLE Contact (
  Contact_ID varchar(36) NOT NULL,
  Cust_ID varchar(36),
  Contact_Name varchar(200),
  Contact_Sex varchar(50),
  Contact_Birthday datetime,
  Contact_Department varchar(100),
  Contact_Func varchar(100),
  Contact_IsMain smallint NOT NULL DEFAULT 0,
  Contact_PhoneWork varchar(50),
  Contact_Mobile varchar(50),
  Contact_PhoneHome varchar(50),
  Contact_Mail varchar(200),
  Contact_Address varchar(200),
  Contact_QQ varchar(50),
  Contact_MSN varchar(250),
  Contact_Fax varchar(50),
  Contact_ICQ varchar(50),
  Contact_TextCustom1 varchar(200),
  Contact_TextCustom2 varchar(200),
  Contact_DateCustom1 datetime,
  Contact_DateCustom2 datetime,
  Contact_Select1 varchar(100),
  Contact_Select2 varchar(100),
  Contact_Memo text,
  PRIMARY KEY (Contact_ID)
);

CREATE TABLE Cust_Active (
  Cust_Active_ID varchar(36) NOT NULL,
  Cust_ID varchar(36),
  Project_ID varchar(36),
  Shorthand_Record_ID varchar(36),
  Cust_Active_Name varchar(200),
  Cust_Active_Start datetime,
  Cust_Active_End datetime,
  Cust_Active_Done smallint NOT NULL DEFAULT 0,
  Cust_Active_Edit smallint NOT NULL DEFAULT 0,
  IsScheduler smallint NOT NULL DEFAULT 0,
  User_ID varchar(36),
  User_Name varchar(50),
  Cust_Name varchar(200),
  Provide_Name varchar(200),
  Channel_Name varchar(200),
  Contact_Name varchar(100),
  Cust_Active_Type varchar(100),
  Cust_Active_Location varchar(200),
  Cust_Active_Option integer,
  Cust_Active_State integer,
  Cust_Active_Color integer,
  Cust_Active_Msg text,
  Cust_Active_Text1 varchar(200),
  Cust_Active_Text2 varchar(200),
  Cust_Active_Text3 varchar(200),
  Cust_Active_Text4 varchar(200),
  Cust_Active_Text5 varchar(200),
  Cust_Active_Text6 varchar(200),
  Cust_Active_Select1 varchar(100),
  Cust_Active_Select2 varchar(100),
  Cust_Active_Select3 varchar(100),
  Cust_Active_Select4 varchar(100),
  Cust_Active_Date1 datetime,
  Cust_Active_Date2 datetime,
  Cust_Active_ParentID varchar(36),
  RecurrenceIndex integer,
  RecurrenceInfo text,
  Duration datetime,
  ReminderMinutesBeforeStart integer,
  ReminderResourcesData text,
  ResourceID varchar(36),
  ActualStart datetime,
  ActualFinish datetime,
  TaskCompleteField integer,
  TaskIndexField integer,
  TaskLinksField text,
  TaskStatusField integer,
  UseNote smallint NOT NULL DEFAULT 0,
  NoteContent text,
  NoteNumber text,
  PRIMARY KEY (Cust_Active_ID)
);

CREATE TABLE Cust_Active_List (
  Cust_Active_List_ID varchar(36) NOT NULL,
  Cust_Active_ID varchar(36),
  Cust_ID varchar(36),
  Active_Sign varchar(36),
  Active_Type integer,
  PRIMARY KEY (Cust_Active_List_ID)
);

CREATE TABLE Cust_User_List (
  Cust_User_List_ID varchar(36) NOT NULL,
  Cust_ID varchar(36),
  User_ID varchar(36),
  PRIMARY KEY (Cust_User_List_ID)
);

CREATE TABLE Cust_Move (
  Cust_Move_ID integer NOT NULL,
  Cust_ID varchar(36),
  User_Name varchar(50),
  Old_User_Name varchar(50),
  Cust_Move_Date datetime,
  New_User_Name varchar(50),
  Cust_Move_Reason text,
  PRIMARY KEY (Cust_Move_ID)
);

CREATE TABLE Cust_Document_List (
  Cust_Document_List_ID varchar(36) NOT NULL,
  Cust_ID varchar(36),
  Document_ID varchar(36),
  PRIMARY KEY (Cust_Document_List_ID)
);

CREATE TABLE Address_List (
  Address_List_ID varchar(36) NOT NULL,
  User_ID varchar(36),
  Address_List_Type_ID varchar(36),
  Address_List_Name varchar(200),
  Address_List_Sex varchar(50),
  Address_List_Phone varchar(50),
  Address_List_Mobile varchar(50),
  Address_List_Mail varchar(200),
  Address_List_OICQ varchar(50),
  Address_List_ICQ varchar(50),
  Address_List_MSN varchar(200),
  Address_List_Address varchar(200),
  Address_List_Birthday datetime,
  Address_List_HomePage varchar(200),
  Address_List_Memo text,
  PRIMARY KEY (Address_List_ID)
);

CREATE TABLE Product_Type (
  Product_Type_ID varchar(36) NOT NULL,
  Product_Type_Name varchar(100),
  Product_Type_ParentID varchar(36),
  PRIMARY KEY (Product_Type_ID)
);

CREATE TABLE Product (
  Product_ID varchar(36) NOT NULL,
  Product_Type_ID varchar(36),
  Product_SerialNO varchar(50),
  Product_Name varchar(200),
  Product_Spec varchar(100),
  Product_Unit varchar(50),
  Product_Cost REAL,
  Product_Price REAL,
  Product_IsStorage smallint NOT NULL DEFAULT 0,
  Product_UseSerial smallint NOT NULL DEFAULT 0,
  Product_Upperlimit REAL,
  Product_Lowerlimit REAL,
  Product_Memo text,
  Product_TextCustom1 varchar(200),
  Product_TextCustom2 varchar(200),
  Product_TextCustom3 varchar(200),
  Product_TextCustom4 varchar(200),
  Product_TextCustom5 varchar(200),
  Product_TextCustom6 varchar(200),
  Product_Select1 varchar(100),
  Product_Select2 varchar(100),
  Product_Select3 varchar(100),
  Product_Image BLOB,
  PRIMARY KEY (Product_ID)
);

CREATE TABLE Product_Storage (
  Product_Storage_ID varchar(36) NOT NULL,
  Product_Storage_Name varchar(100),
  Product_Storage_Memo text,
  PRIMARY KEY (Product_Storage_ID)
);

CREATE TABLE Product_Storage_Right (
  Product_Storage_Right_ID varchar(36) NOT NULL,
  User_ID varchar(36),
  Product_Storage_ID varchar(36),
  PRIMARY KEY (Product_Storage_Right_ID)
);

CREATE TABLE Product_Num (
  Product_Num_ID varchar(36) NOT NULL,
  Product_ID varchar(36),
  Product_Storage_ID varchar(36),
  Product_Num_Amount REAL,
  PRIMARY KEY (Product_Num_ID)
);

CREATE TABLE Product_Serial (
  Product_Serial_ID varchar(36) NOT NULL,
  Product_Num_ID varchar(36),
  Product_Serial_Name varchar(100),
  Product_Serial_Num integer,
  Product_Serial_Used smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Product_Serial_ID)
);

CREATE TABLE Product_ChangeStorage (
  Product_ChangeStorage_ID varchar(36) NOT NULL,
  Product_ChangeStorage datetime,
  Product_ID varchar(36),
  Product_SerialNO varchar(50),
  Product_Type varchar(100),
  Product_Name varchar(200),
  Product_Spec varchar(100),
  Product_Unit varchar(50),
  Product_Cost REAL,
  Product_Price REAL,
  Product_Num REAL,
  Product_Memo text,
  Product_TextCustom1 varchar(200),
  Product_TextCustom2 varchar(200),
  Product_TextCustom3 varchar(200),
  Product_TextCustom4 varchar(200),
  Product_TextCustom5 varchar(200),
  Product_TextCustom6 varchar(200),
  Product_Select1 varchar(100),
  Product_Select2 varchar(100),
  Product_Select3 varchar(100),
  Product_Storage_ID varchar(36),
  Product_Storage_Name varchar(100),
  PRIMARY KEY (Product_ChangeStorage_ID)
);

CREATE TABLE Product_Redressal (
  Product_Redressal_ID varchar(36) NOT NULL,
  Product_Redressal_NO varchar(50),
  Product_Redressal_Date datetime,
  Product_Redressal_From varchar(100),
  Product_Redressal_To varchar(100),
  Product_Redressal_Maker varchar(50),
  Product_Redressal_MakerUserID varchar(36),
  Product_Redressal_User varchar(50),
  Product_Redressal_Memo text,
  Product_Redressal_Text1 varchar(200),
  Product_Redressal_Text2 varchar(200),
  Product_Redressal_Review smallint NOT NULL DEFAULT 0,
  Product_Redressal_ReviewUser varchar(50),
  Product_Redressal_ReviewDate datetime,
  PRIMARY KEY (Product_Redressal_ID)
);

CREATE TABLE Product_Redressal_Detail (
  Product_Redressal_Detail_ID varchar(36) NOT NULL,
  Product_Redressal_ID varchar(36),
  Product_ID varchar(36),
  Product_SerialNO varchar(50),
  Product_Name varchar(200),
  Product_Spec varchar(100),
  Product_Unit varchar(50),
  Product_TextCustom1 varchar(200),
  Product_TextCustom2 varchar(200),
  Product_TextCustom3 varchar(200),
  Product_TextCustom4 varchar(200),
  Product_TextCustom5 varchar(200),
  Product_TextCustom6 varchar(200),
  Product_Select1 varchar(100),
  Product_Select2 varchar(100),
  Product_Select3 varchar(100),
  Product_Memo text,
  Product_Price REAL,
  Product_Agio REAL,
  Product_Num REAL,
  Product_Total REAL,
  Product_Cost REAL,
  Product_CostTotal REAL,
  Product_Serial text,
  Product_UseSerial smallint NOT NULL DEFAULT 0,
  Product_StockSkipped smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Product_Redressal_Detail_ID)
);

CREATE TABLE Stock (
  Stock_ID varchar(36) NOT NULL,
  Stock_SerialNO varchar(50),
  Provide_ID varchar(36),
  Provide_Name varchar(200),
  Stock_Date datetime,
  Stock_SendDate datetime,
  Stock_Money REAL,
  Stock_PayMoney REAL,
  CurrencyFormat varchar(50),
  Product_Storage_ID varchar(36),
  Stock_UserName varchar(50),
  Stock_Maker varchar(50),
  Stock_User varchar(100),
  Stock_Phone varchar(50),
  Stock_Fax varchar(50),
  Stock_Address varchar(200),
  Stock_Memo text,
  Quote_Order_ID varchar(36),
  Stock_Review smallint NOT NULL DEFAULT 0,
  Stock_ReviewUserName varchar(50),
  Stock_ReviewDate datetime,
  PRIMARY KEY (Stock_ID)
);

CREATE TABLE Stock_Detail (
  Stock_Detail_ID varchar(36) NOT NULL,
  Stock_ID varchar(36),
  Product_ID varchar(36),
  Product_Name varchar(200),
  Product_Spec varchar(100),
  Product_Unit varchar(50),
  Product_TextCustom1 varchar(200),
  Product_TextCustom2 varchar(200),
  Product_TextCustom3 varchar(200),
  Product_TextCustom4 varchar(200),
  Product_TextCustom5 varchar(200),
  Product_TextCustom6 varchar(200),
  Product_Select1 varchar(100),
  Product_Select2 varchar(100),
  Product_Select3 varchar(100),
  Product_Memo text,
  Product_Price REAL,
  Product_Agio REAL,
  Product_Num REAL,
  Product_Total REAL,
  Product_Serial text,
  PRIMARY KEY (Stock_Detail_ID)
);

CREATE TABLE Stock_Arrearage (
  Stock_Arrearage_ID varchar(36) NOT NULL,
  Stock_ID varchar(36),
  Provide_ID varchar(36),
  Stock_Arrearage_Money REAL,
  Stock_Arrearage_Date datetime,
  PRIMARY KEY (Stock_Arrearage_ID)
);

CREATE TABLE Stock_Arrearage_Detail (
  Stock_Arrearage_Detail_ID varchar(36) NOT NULL,
  Stock_Arrearage_ID varchar(36),
  Stock_Arrearage_Detail_Money REAL,
  Stock_Arrearage_Detail_Date datetime,
  Stock_Arrearage_Detail_Memo text,
  PRIMARY KEY (Stock_Arrearage_Detail_ID)
);

CREATE TABLE Stockback (
  Stockback_ID varchar(36) NOT NULL,
  Stockback_SerialNO varchar(50),
  Provide_ID varchar(36),
  Provide_Name varchar(200),
  Product_Storage_ID varchar(36),
  Stockback_Date datetime,
  Stockback_Money REAL,
  Stockback_PayMoney REAL,
  CurrencyFormat varchar(50),
  Stockback_User varchar(100),
  Stockback_Phone varchar(50),
  Stockback_Fax varchar(50),
  Stockback_Address varchar(200),
  Stockback_UserName varchar(50),
  User_Name varchar(50),
  Stockback_Maker varchar(50),
  Stockback_Memo text,
  Stockback_SendDate datetime,
  Stockback_Review smallint NOT NULL DEFAULT 0,
  Stockback_ReviewUserName varchar(50),
  Stockback_ReviewDate datetime,
  PRIMARY KEY (Stockback_ID)
);

CREATE TABLE Stockback_Detail (
  Stockback_Detail_ID varchar(36) NOT NULL,
  Stockback_ID varchar(36),
  Product_ID varchar(36),
  Product_Name varchar(200),
  Product_Spec varchar(100),
  Product_Unit varchar(50),
  Product_TextCustom1 varchar(200),
  Product_TextCustom2 varchar(200),
  Product_TextCustom3 varchar(200),
  Product_TextCustom4 varchar(200),
  Product_TextCustom5 varchar(200),
  Product_TextCustom6 varchar(200),
  Product_Select1 varchar(100),
  Product_Select2 varchar(100),
  Product_Select3 varchar(100),
  Product_Memo text,
  Product_Price REAL,
  Product_Agio REAL,
  Product_Num REAL,
  Product_Total REAL,
  Product_Serial text,
  Product_StockSkipped smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Stockback_Detail_ID)
);

CREATE TABLE Project (
  Project_ID varchar(36) NOT NULL,
  Project_Type integer,
  Cust_ID varchar(36),
  Project_Name varchar(200),
  User_Name varchar(50),
  Project_State varchar(100),
  Project_Phase varchar(100),
  Project_Source varchar(100),
  Project_Money REAL,
  CurrencyFormat varchar(50),
  Project_odds varchar(50),
  Project_BeginDate datetime,
  Project_EndDate datetime,
  Project_FactEndDate datetime,
  Project_Memo text,
  Project_TextCustom1 varchar(200),
  Project_TextCustom2 varchar(200),
  Project_TextCustom3 varchar(200),
  Project_TextCustom4 varchar(200),
  Project_TextCustom5 varchar(200),
  Project_TextCustom6 varchar(200),
  Project_Select1 varchar(100),
  Project_Select2 varchar(100),
  Project_Select3 varchar(100),
  Project_Select4 varchar(100),
  Project_Select5 varchar(100),
  Project_Select6 varchar(100),
  Project_DateCustom1 datetime,
  Project_DateCustom2 datetime,
  Project_DateCustom3 datetime,
  Project_NumberCustom1 double,
  Project_NumberCustom2 double,
  Project_NumberCustom3 double,
  PRIMARY KEY (Project_ID)
);

CREATE TABLE Project_Contact (
  Project_Contact_ID varchar(36) NOT NULL,
  Project_ID varchar(36),
  Cust_Name varchar(200),
  Contact_Name varchar(100),
  Project_Contact_Duty varchar(100),
  Project_Contact_Role varchar(100),
  Project_Contact_State varchar(100),
  Project_Contact_Memo text,
  PRIMARY KEY (Project_Contact_ID)
);

CREATE TABLE Project_Member (
  Project_Member_ID varchar(36) NOT NULL,
  Project_ID varchar(36),
  Project_Member_Name varchar(50),
  Project_Member_Type varchar(100),
  Project_Member_Duty varchar(100),
  Project_Member_Role varchar(100),
  Project_Member_State varchar(100),
  Project_Member_Memo text,
  PRIMARY KEY (Project_Member_ID)
);

CREATE TABLE Project_Task (
  Project_Task_ID varchar(36) NOT NULL,
  Project_ID varchar(36),
  Project_Task_Name varchar(200),
  Project_Task_State varchar(100),
  Project_Task_Rate varchar(100),
  User_ID varchar(36),
  Project_Task_BeginDate datetime,
  Project_Task_EndDate datetime,
  Project_Task_Complete varchar(50),
  Project_Task_IsEnd smallint NOT NULL DEFAULT 0,
  Project_Task_Memo text,
  PRIMARY KEY (Project_Task_ID)
);

CREATE TABLE Project_Competitor (
  Project_Competitor_ID varchar(36) NOT NULL,
  Project_ID varchar(36),
  Project_Competitor_Name varchar(200),
  Project_Competitor_Man varchar(100),
  Project_Competitor_Rate varchar(100),
  Project_Competitor_State varchar(100),
  Project_Competitor_Product varchar(200),
  Project_Competitor_Inferior varchar(200),
  Project_Competitor_Pred varchar(200),
  Project_Competitor_Memo text,
  PRIMARY KEY (Project_Competitor_ID)
);

CREATE TABLE Project_Sales (
  Project_Sales_ID varchar(36) NOT NULL,
  Project_ID varchar(36),
  SalesForecast_ID varchar(36),
  PRIMARY KEY (Project_Sales_ID)
);

CREATE TABLE Project_Document_List (
  Project_Document_List_ID varchar(36) NOT NULL,
  Project_ID varchar(36),
  Document_ID varchar(36),
  PRIMARY KEY (Project_Document_List_ID)
);

CREATE TABLE SalesForecast (
  SalesForecast_ID varchar(36) NOT NULL,
  Cust_ID varchar(36),
  SalesForecast_Product varchar(200),
  SalesForecast_CreatedDate datetime,
  SalesForecast_Num double,
  SalesForecast_Price REAL,
  SalesForecast_Sum REAL,
  SalesForecast_FactSum REAL,
  CurrencyFormat varchar(50),
  SalesForecast_Feasibility varchar(50),
  SalesForecast_Completed smallint NOT NULL DEFAULT 0,
  SalesForecast_CompletedDate datetime,
  SalesForecast_User varchar(50),
  SalesForecast_Memo text,
  SalesForecast_TextCustom1 varchar(200),
  SalesForecast_TextCustom2 varchar(200),
  SalesForecast_TextCustom3 varchar(200),
  SalesForecast_TextCustom4 varchar(200),
  SalesForecast_Select1 varchar(100),
  SalesForecast_Select2 varchar(100),
  SalesForecast_Select3 varchar(100),
  SalesForecast_Select4 varchar(100),
  SalesForecast_DateCustom1 datetime,
  SalesForecast_DateCustom2 datetime,
  SalesForecast_NumberCustom1 double,
  SalesForecast_NumberCustom2 double,
  PRIMARY KEY (SalesForecast_ID)
);

CREATE TABLE Market_Active (
  Market_Active_ID varchar(36) NOT NULL,
  Market_Active_Name varchar(200),
  User_ID varchar(36),
  PRIMARY KEY (Market_Active_ID)
);

CREATE TABLE Market_Active_Contact (
  Market_Active_Contact_ID varchar(36) NOT NULL,
  Market_Active_ID varchar(36),
  Contact_ID varchar(36),
  PRIMARY KEY (Market_Active_Contact_ID)
);

CREATE TABLE Market_Active_List (
  Market_Active_List_ID varchar(36) NOT NULL,
  Market_Active_ID varchar(36),
  Cust_Active_ID varchar(36),
  PRIMARY KEY (Market_Active_List_ID)
);

CREATE TABLE Quote (
  Quote_ID varchar(36) NOT NULL,
  Quote_SerialNO varchar(50),
  Quote_Date datetime,
  Quote_Title varchar(200),
  Quote_Type integer,
  Quote_CustID varchar(36),
  Quote_Customer varchar(200),
  Quote_Contact varchar(100),
  Quote_Phone varchar(50),
  Quote_Fax varchar(50),
  Quote_State varchar(100),
  Quote_Phase varchar(100),
  Quote_Competitor varchar(200),
  Quote_Odds varchar(50),
  Quote_SendDate datetime,
  Quote_ValidDate datetime,
  Quote_Money REAL,
  Quote_Expense REAL,
  CurrencyFormat varchar(50),
  Quote_UserName varchar(50),
  Quote_Maker varchar(50),
  Quote_CreateDate datetime,
  Quote_Memo text,
  Quote_Review smallint NOT NULL DEFAULT 0,
  Quote_ReviewUserName varchar(50),
  Quote_ReviewDate datetime,
  Product_Storage_ID varchar(36),
  PRIMARY KEY (Quote_ID)
);

CREATE TABLE Quote_Detail (
  Quote_Detail_ID varchar(36) NOT NULL,
  Quote_ID varchar(36),
  Product_ID varchar(36),
  Product_Name varchar(200),
  Product_Spec varchar(100),
  Product_Unit varchar(50),
  Product_TextCustom1 varchar(200),
  Product_TextCustom2 varchar(200),
  Product_TextCustom3 varchar(200),
  Product_TextCustom4 varchar(200),
  Product_TextCustom5 varchar(200),
  Product_TextCustom6 varchar(200),
  Product_Select1 varchar(100),
  Product_Select2 varchar(100),
  Product_Select3 varchar(100),
  Product_Memo text,
  Product_Price REAL,
  Product_Agio REAL,
  Product_Num REAL,
  Product_Total REAL,
  Product_Serial text,
  PRIMARY KEY (Quote_Detail_ID)
);

CREATE TABLE Contract (
  Contract_ID varchar(36) NOT NULL,
  Contract_SerialNO varchar(50),
  Contract_Name varchar(200),
  Cust_ID varchar(36),
  Contract_Cust_Name varchar(200),
  Contract_Contact_Name varchar(100),
  Contract_SignDate datetime,
  Contract_InureDate datetime,
  Contract_EndDate datetime,
  Contract_Money REAL,
  CurrencyFormat varchar(50),
  Contract_Type varchar(100),
  User_Name varchar(50),
  Contract_Execute varchar(100),
  Contract_Describing text,
  Contract_Memo text,
  Contract_Reviewed smallint NOT NULL DEFAULT 0,
  Contract_ReviewUserName varchar(50),
  Contract_ReviewDate datetime,
  Contract_TextCustom1 varchar(200),
  Contract_TextCustom2 varchar(200),
  Contract_TextCustom3 varchar(200),
  Contract_Select1 varchar(100),
  Contract_Select2 varchar(100),
  Contract_Select3 varchar(100),
  Contract_DateCustom1 datetime,
  Contract_DateCustom2 datetime,
  Quote_Order_ID varchar(36),
  Contract_SType integer,
  PRIMARY KEY (Contract_ID)
);

CREATE TABLE Contract_ActiveList (
  Contract_ActiveList_ID varchar(36) NOT NULL,
  Contract_ID varchar(36),
  Cust_Active_ID varchar(36),
  PRIMARY KEY (Contract_ActiveList_ID)
);

CREATE TABLE Contract_DocumentList (
  Contract_DocumentList_ID varchar(36) NOT NULL,
  Contract_ID varchar(36),
  Document_ID varchar(36),
  PRIMARY KEY (Contract_DocumentList_ID)
);

CREATE TABLE Contract_SalesList (
  Contract_SalesList_ID varchar(36) NOT NULL,
  Contract_ID varchar(36),
  Sale_Order_ID varchar(36),
  PRIMARY KEY (Contract_SalesList_ID)
);

CREATE TABLE Contract_Signatory (
  Contract_Signatory_ID varchar(36) NOT NULL,
  Contract_ID varchar(36),
  Contract_Signatory_User varchar(50),
  Contract_Signatory_Type varchar(100),
  Contract_Signatory_Opinion text,
  Contract_Signatory_Date datetime,
  PRIMARY KEY (Contract_Signatory_ID)
);

CREATE TABLE Sale_Order (
  Sale_Order_ID varchar(36) NOT NULL,
  Sale_Order_SerialNO varchar(50),
  Cust_ID varchar(36),
  Sale_Order_Date datetime,
  Sale_Order_NO varchar(50),
  Sale_Order_Money REAL,
  Sale_Order_PayMoney REAL,
  User_Name varchar(50),
  Sale_Order_Review smallint NOT NULL DEFAULT 0,
  Sale_Order_ReviewUserName varchar(50),
  Sale_Order_ReviewDate datetime,
  Sale_Order_Memo text,
  Sale_Order_Integral REAL,
  CurrencyFormat varchar(50),
  Sale_Order_Type varchar(100),
  Sale_Order_Address varchar(200),
  Sale_Order_User varchar(100),
  Sale_Order_Phone varchar(50),
  Sale_Order_Fax varchar(50),
  Sale_Order_SignUser varchar(100),
  Sale_Order_SignDate datetime,
  Sale_Order_ConsignmentUser varchar(100),
  Sale_Order_ConsignmentDate datetime,
  Sale_Order_Maker varchar(50),
  Product_Storage_ID varchar(36),
  Quote_Order_ID varchar(36),
  PRIMARY KEY (Sale_Order_ID)
);

CREATE TABLE Sale_Order_Detail (
  Sale_Order_Detail_ID varchar(36) NOT NULL,
  Sale_Order_ID varchar(36),
  Product_ID varchar(36),
  Product_Name varchar(200),
  Product_Spec varchar(100),
  Product_Unit varchar(50),
  Product_TextCustom1 varchar(200),
  Product_TextCustom2 varchar(200),
  Product_TextCustom3 varchar(200),
  Product_TextCustom4 varchar(200),
  Product_TextCustom5 varchar(200),
  Product_TextCustom6 varchar(200),
  Product_Select1 varchar(100),
  Product_Select2 varchar(100),
  Product_Select3 varchar(100),
  Product_Memo text,
  Product_Price REAL,
  Product_Agio REAL,
  Product_Num REAL,
  Product_Total REAL,
  Product_Serial text,
  Product_Cost REAL,
  Product_CostTotal REAL,
  Product_StockSkipped smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Sale_Order_Detail_ID)
);

CREATE TABLE Saleback_Order (
  Saleback_Order_ID varchar(36) NOT NULL,
  Saleback_Order_SerialNO varchar(50),
  Cust_ID varchar(36),
  Saleback_Order_Date datetime,
  Saleback_Order_NO varchar(50),
  Saleback_Order_Money REAL,
  Saleback_Order_PayMoney REAL,
  User_Name varchar(50),
  Saleback_Order_Review smallint NOT NULL DEFAULT 0,
  Saleback_Order_ReviewUserName varchar(50),
  Saleback_Order_ReviewDate datetime,
  Saleback_Order_Memo text,
  Saleback_Order_Integral REAL,
  CurrencyFormat varchar(50),
  Saleback_User varchar(100),
  Saleback_Phone varchar(50),
  Saleback_Fax varchar(50),
  Saleback_Address varchar(200),
  Saleback_Maker varchar(50),
  Product_Storage_ID varchar(36),
  PRIMARY KEY (Saleback_Order_ID)
);

CREATE TABLE Saleback_Order_Detail (
  Saleback_Order_Detail_ID varchar(36) NOT NULL,
  Saleback_Order_ID varchar(36),
  Product_ID varchar(36),
  Product_Name varchar(200),
  Product_Spec varchar(100),
  Product_Unit varchar(50),
  Product_TextCustom1 varchar(200),
  Product_TextCustom2 varchar(200),
  Product_TextCustom3 varchar(200),
  Product_TextCustom4 varchar(200),
  Product_TextCustom5 varchar(200),
  Product_TextCustom6 varchar(200),
  Product_Select1 varchar(100),
  Product_Select2 varchar(100),
  Product_Select3 varchar(100),
  Product_Memo text,
  Product_Price REAL,
  Product_Agio REAL,
  Product_Num REAL,
  Product_Total REAL,
  Product_Serial text,
  Product_StockSkipped smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Saleback_Order_Detail_ID)
);

CREATE TABLE Sale_Arrearage (
  Sale_Arrearage_ID varchar(36) NOT NULL,
  Sale_Order_ID varchar(36),
  Cust_ID varchar(36),
  Sale_Arrearage_Money REAL,
  Sale_Arrearage_Date datetime,
  PRIMARY KEY (Sale_Arrearage_ID)
);

CREATE TABLE Sale_Arrearage_Detail (
  Sale_Arrearage_Detail_ID varchar(36) NOT NULL,
  Sale_Arrearage_ID varchar(36),
  Sale_Arrearage_Detail_Money REAL,
  Sale_Arrearage_Detail_Date datetime,
  Sale_Arrearage_Detail_Memo text,
  PRIMARY KEY (Sale_Arrearage_Detail_ID)
);

CREATE TABLE Sale_Prior_Gathering (
  Sale_Prior_Gathering_ID varchar(36) NOT NULL,
  Sale_Prior_Gathering_Company_ID varchar(36),
  Sale_Prior_Gathering_Company_Name varchar(200),
  Sale_Prior_Gathering_Money REAL,
  Sale_Prior_Gathering_Memo text,
  CurrencyFormat varchar(50),
  PRIMARY KEY (Sale_Prior_Gathering_ID)
);

CREATE TABLE Sale_Prior_Gathering_In (
  Sale_Prior_Gathering_In_ID varchar(36) NOT NULL,
  Sale_Prior_Gathering_ID varchar(36),
  Sale_Prior_Gathering_In_Money REAL,
  Sale_Prior_Gathering_In_OrderID varchar(50),
  Sale_Prior_Gathering_In_Date datetime,
  Sale_Prior_Gathering_In_User varchar(50),
  Sale_Prior_Gathering_In_Memo text,
  Sale_Prior_Gathering_In_Invoice varchar(50),
  Sale_Prior_Gathering_In_Custom1 varchar(200),
  Sale_Prior_Gathering_In_Custom2 varchar(200),
  Sale_Prior_Gathering_In_Custom3 varchar(200),
  Sale_Prior_Gathering_In_Custom4 varchar(200),
  Sale_Prior_Gathering_In_Custom5 varchar(200),
  Sale_Prior_Gathering_In_Custom6 varchar(200),
  PRIMARY KEY (Sale_Prior_Gathering_In_ID)
);

CREATE TABLE Sale_Prior_Gathering_Out (
  Sale_Prior_Gathering_Out_ID varchar(36) NOT NULL,
  Sale_Prior_Gathering_ID varchar(36),
  Sale_Prior_Gathering_Out_Money REAL,
  Sale_Prior_Gathering_Out_OrderID varchar(50),
  Sale_Prior_Gathering_Out_Date datetime,
  Sale_Prior_Gathering_Out_User varchar(50),
  Sale_Prior_Gathering_Out_Memo text,
  Sale_Prior_Gathering_Out_Invoice varchar(50),
  Sale_Prior_Gathering_Out_Custom1 varchar(200),
  Sale_Prior_Gathering_Out_Custom2 varchar(200),
  Sale_Prior_Gathering_Out_Custom3 varchar(200),
  Sale_Prior_Gathering_Out_Custom4 varchar(200),
  Sale_Prior_Gathering_Out_Custom5 varchar(200),
  Sale_Prior_Gathering_Out_Custom6 varchar(200),
  PRIMARY KEY (Sale_Prior_Gathering_Out_ID)
);

CREATE TABLE Expense (
  Expense_ID varchar(36) NOT NULL,
  Cust_ID varchar(36),
  Channel_ID varchar(36),
  Project_ID varchar(36),
  Order_ID varchar(50),
  Expense_Date datetime,
  User_ID varchar(36),
  Expense_Money REAL,
  CurrencyFormat varchar(50),
  Expense_Type varchar(100),
  Expense_Memo text,
  Expense_Reviewed smallint NOT NULL DEFAULT 0,
  Expense_ReviewDate datetime,
  Expense_ReviewUserName varchar(50),
  Expense_Estimate text,
  Expense_EstimateUser varchar(50),
  Expense_Custom1 varchar(200),
  Expense_Custom2 varchar(200),
  Expense_Custom3 varchar(200),
  Expense_Custom4 varchar(200),
  Expense_Custom5 varchar(200),
  Expense_Custom6 varchar(200),
  Expense_Select1 varchar(100),
  Expense_Select2 varchar(100),
  Expense_Select3 varchar(100),
  Expense_Select4 varchar(100),
  Expense_Number1 double,
  Expense_Number2 double,
  Expense_Number3 double,
  Expense_Number4 double,
  PRIMARY KEY (Expense_ID)
);

CREATE TABLE Expressage (
  Expressage_ID varchar(36) NOT NULL,
  Expressage_Name varchar(200),
  Expressage_Contact varchar(100),
  Expressage_Phone varchar(50),
  Expressage_Price text,
  Expressage_Memo text,
  User_ID varchar(36),
  PRIMARY KEY (Expressage_ID)
);

CREATE TABLE Consignment (
  Consignment_ID varchar(36) NOT NULL,
  Expressage_ID varchar(36),
  Consignment_Cust_ID varchar(36),
  Consignment_Cust_Name varchar(200),
  Consignment_Contact varchar(100),
  Consignment_Phone varchar(50),
  Consignment_SendDate datetime,
  User_Name varchar(50),
  Consignment_NO varchar(50),
  Consignment_BillNO varchar(50),
  Consignment_Expense REAL,
  Consignment_ReceiveDate datetime,
  Consignment_Memo text,
  PRIMARY KEY (Consignment_ID)
);

CREATE TABLE Channel (
  Channel_ID varchar(36) NOT NULL,
  Channel_SerialNO varchar(50),
  Channel_Name varchar(200),
  User_ID varchar(36),
  Channel_RegionID varchar(36),
  Channel_PostCode varchar(50),
  Channel_Address varchar(200),
  Channel_HomePage varchar(200),
  Channel_Country varchar(100),
  Channel_Province varchar(100),
  Channel_City varchar(100),
  Channel_RegTime datetime,
  Channel_NextTime datetime,
  Channel_LastTime datetime,
  Channel_Rate varchar(100),
  Channel_Habit varchar(100),
  Channel_Type varchar(100),
  Channel_Source varchar(100),
  Channel_Trade varchar(100),
  Channel_Credit varchar(100),
  Channel_Back varchar(200),
  Channel_Back_Open varchar(200),
  Channel_TaxName varchar(200),
  Channel_TaxNo varchar(50),
  Channel_TaxBack varchar(100),
  Channel_TaxOpen varchar(100),
  Channel_TaxPhone varchar(50),
  Channel_TaxAddress varchar(200),
  Channel_Cycle integer,
  Channel_Integral REAL,
  Channel_Memo text,
  Channel_TextChannel1 varchar(200),
  Channel_TextChannel2 varchar(200),
  Channel_TextChannel3 varchar(200),
  Channel_TextChannel4 varchar(200),
  Channel_TextChannel5 varchar(200),
  Channel_TextChannel6 varchar(200),
  Channel_Select1 varchar(100),
  Channel_Select2 varchar(100),
  Channel_Select3 varchar(100),
  Channel_Select4 varchar(100),
  Channel_Select5 varchar(100),
  Channel_Select6 varchar(100),
  Channel_DateChannel1 datetime,
  Channel_DateChannel2 datetime,
  Channel_DateChannel3 datetime,
  Channel_NumberChannel1 double,
  Channel_NumberChannel2 double,
  Channel_NumberChannel3 double,
  Channel_Demand1 smallint NOT NULL DEFAULT 0,
  Channel_Demand2 smallint NOT NULL DEFAULT 0,
  Channel_Demand3 smallint NOT NULL DEFAULT 0,
  Channel_Demand4 smallint NOT NULL DEFAULT 0,
  Channel_Demand5 smallint NOT NULL DEFAULT 0,
  Channel_Demand6 smallint NOT NULL DEFAULT 0,
  Channel_Demand7 smallint NOT NULL DEFAULT 0,
  Channel_Demand8 smallint NOT NULL DEFAULT 0,
  Channel_Demand9 smallint NOT NULL DEFAULT 0,
  Channel_Demand10 smallint NOT NULL DEFAULT 0,
  Channel_Demand11 smallint NOT NULL DEFAULT 0,
  Channel_Demand12 smallint NOT NULL DEFAULT 0,
  Channel_Demand13 smallint NOT NULL DEFAULT 0,
  Channel_Demand14 smallint NOT NULL DEFAULT 0,
  Channel_Demand15 smallint NOT NULL DEFAULT 0,
  Channel_Demand16 smallint NOT NULL DEFAULT 0,
  Channel_Demand17 smallint NOT NULL DEFAULT 0,
  Channel_Demand18 smallint NOT NULL DEFAULT 0,
  Channel_Demand19 smallint NOT NULL DEFAULT 0,
  Channel_Demand20 smallint NOT NULL DEFAULT 0,
  Channel_Demand21 smallint NOT NULL DEFAULT 0,
  Channel_Demand22 smallint NOT NULL DEFAULT 0,
  Channel_Demand23 smallint NOT NULL DEFAULT 0,
  Channel_Demand24 smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Channel_ID)
);

CREATE TABLE Channel_CustList (
  Channel_CustList_ID varchar(36) NOT NULL,
  Cust_ID varchar(36),
  Channel_ID varchar(36),
  PRIMARY KEY (Channel_CustList_ID)
);

CREATE TABLE Channel_DocumentList (
  Channel_DocumentList_ID varchar(36) NOT NULL,
  Channel_ID varchar(36),
  Document_ID varchar(36),
  PRIMARY KEY (Channel_DocumentList_ID)
);

CREATE TABLE Channel_MarketActive (
  Channel_MarketActive_ID varchar(36) NOT NULL,
  Channel_ID varchar(36),
  Channel_MarketActive_Title varchar(200),
  Channel_MarketActive_Region varchar(100),
  Channel_MarketActive_Principal varchar(100),
  Channel_MarketActive_StartDate datetime,
  Channel_MarketActive_EndDate datetime,
  Channel_MarketActive_Describing text,
  Channel_MarketActive_Effect text,
  Channel_MarketActive_Memo text,
  PRIMARY KEY (Channel_MarketActive_ID)
);

CREATE TABLE Channel_Move (
  Channel_Move_ID integer NOT NULL,
  Channel_ID varchar(36),
  User_Name varchar(50),
  Old_User_Name varchar(50),
  Channel_Move_Date datetime,
  New_User_Name varchar(50),
  Channel_Move_Reason text,
  PRIMARY KEY (Channel_Move_ID)
);

CREATE TABLE Channel_UserList (
  Channel_UserList_ID varchar(36) NOT NULL,
  Channel_ID varchar(36),
  User_ID varchar(36),
  PRIMARY KEY (Channel_UserList_ID)
);

CREATE TABLE Provide (
  Provide_ID varchar(36) NOT NULL,
  Provide_SerialNO varchar(50),
  Provide_Name varchar(200),
  User_ID varchar(36),
  Provide_PostCode varchar(50),
  Provide_Address varchar(200),
  Provide_HomePage varchar(200),
  Provide_Country varchar(100),
  Provide_Province varchar(100),
  Provide_City varchar(100),
  Provide_RegTime datetime,
  Provide_NextTime datetime,
  Provide_LastTime datetime,
  Provide_Rate varchar(100),
  Provide_Habit varchar(100),
  Provide_Type varchar(100),
  Provide_Source varchar(100),
  Provide_Trade varchar(100),
  Provide_Region varchar(100),
  Provide_Credit varchar(100),
  Provide_Back varchar(200),
  Provide_Back_Open varchar(200),
  Provide_TaxName varchar(200),
  Provide_TaxNo varchar(50),
  Provide_TaxBack varchar(100),
  Provide_TaxOpen varchar(100),
  Provide_TaxPhone varchar(50),
  Provide_TaxAddress varchar(200),
  Provide_Cycle integer,
  Provide_Integral REAL,
  Provide_Memo text,
  Provide_TextCustom1 varchar(200),
  Provide_TextCustom2 varchar(200),
  Provide_TextCustom3 varchar(200),
  Provide_TextCustom4 varchar(200),
  Provide_TextCustom5 varchar(200),
  Provide_TextCustom6 varchar(200),
  Provide_Select1 varchar(100),
  Provide_Select2 varchar(100),
  Provide_Select3 varchar(100),
  Provide_Select4 varchar(100),
  Provide_Select5 varchar(100),
  Provide_Select6 varchar(100),
  Provide_DateCustom1 datetime,
  Provide_DateCustom2 datetime,
  Provide_DateCustom3 datetime,
  Provide_NumberCustom1 double,
  Provide_NumberCustom2 double,
  Provide_NumberCustom3 double,
  PRIMARY KEY (Provide_ID)
);

CREATE TABLE Provide_UserList (
  Provide_UserList_ID varchar(36) NOT NULL,
  Provide_ID varchar(36),
  User_ID varchar(36),
  PRIMARY KEY (Provide_UserList_ID)
);

CREATE TABLE Provide_Move (
  Provide_Move_ID integer NOT NULL,
  Provide_ID varchar(36),
  User_Name varchar(50),
  Old_User_Name varchar(50),
  Provide_Move_Date datetime,
  New_User_Name varchar(50),
  Provide_Move_Reason text,
  PRIMARY KEY (Provide_Move_ID)
);

CREATE TABLE Service (
  Service_ID varchar(36) NOT NULL,
  Service_Name varchar(200),
  User_Name varchar(50),
  Service_Source integer,
  Service_CustID varchar(36),
  Service_CustName varchar(200),
  Service_Contact varchar(100),
  Service_Phone text,
  Service_Mobile text,
  Service_EMail text,
  Service_QQ text,
  Service_MSN text,
  Service_Type varchar(100),
  Service_PRI varchar(100),
  Service_State varchar(100),
  Service_Satisfaction varchar(100),
  Service_FeedbackDate datetime,
  Service_WiseSolveDate datetime,
  Service_Feedback text,
  Service_SolveDate datetime,
  Service_SolveUserName varchar(50),
  Service_Memo text,
  PRIMARY KEY (Service_ID)
);

CREATE TABLE Service_UserList (
  Service_UserList_ID varchar(36) NOT NULL,
  Service_ID varchar(36),
  User_ID varchar(36),
  PRIMARY KEY (Service_UserList_ID)
);

CREATE TABLE ServiceLog (
  ServiceLog_ID varchar(36) NOT NULL,
  Service_ID varchar(36),
  Service_UserName varchar(50),
  Service_Department varchar(100),
  Service_Date datetime,
  Service_Describing text,
  Service_Result text,
  Service_Estimate text,
  Service_EstimateUser varchar(50),
  Shorthand_Record_ID varchar(36),
  PRIMARY KEY (ServiceLog_ID)
);

CREATE TABLE Service_Document_List (
  Service_Document_List_ID varchar(36) NOT NULL,
  Service_ID varchar(36),
  Document_ID varchar(36),
  PRIMARY KEY (Service_Document_List_ID)
);

CREATE TABLE WorkPlan (
  WorkPlan_ID varchar(36) NOT NULL,
  WorkPlan_Title varchar(200),
  WorkPlan_Owner varchar(50),
  WorkPlan_Date datetime,
  WorkPlan_BeginDate datetime,
  WorkPlan_EndDate datetime,
  WorkPlan_Content text,
  WorkPlan_Memo text,
  WorkPlan_Review smallint NOT NULL DEFAULT 0,
  WorkPlan_ReviewUser varchar(50),
  PRIMARY KEY (WorkPlan_ID)
);

CREATE TABLE WorkPlan_UserList (
  WorkPlan_UserList_ID varchar(36) NOT NULL,
  WorkPlan_ID varchar(36),
  User_ID varchar(36),
  PRIMARY KEY (WorkPlan_UserList_ID)
);

CREATE TABLE WorkPlanProgress (
  WorkPlanProgress_ID varchar(36) NOT NULL,
  WorkPlan_ID varchar(36),
  WorkPlanProgress_User_Name varchar(50),
  WorkPlanProgress_Date datetime,
  WorkPlanProgress_Content text,
  WorkPlanProgress_Estimate text,
  WorkPlanProgress_EstimateUser varchar(50),
  WorkPlanProgress_Review smallint NOT NULL DEFAULT 0,
  WorkPlanProgress_ReviewUser varchar(50),
  PRIMARY KEY (WorkPlanProgress_ID)
);

CREATE TABLE Bulletin (
  Bulletin_ID varchar(36) NOT NULL,
  User_Name varchar(50),
  Bulletin_Title varchar(200),
  Bulletin_Text text,
  Bulletin_Time datetime,
  PRIMARY KEY (Bulletin_ID)
);

CREATE TABLE Bulletin_List (
  Bulletin_List_ID varchar(36) NOT NULL,
  Bulletin_ID varchar(36),
  User_ID varchar(36),
  Bulletin_List_Readed smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Bulletin_List_ID)
);

CREATE TABLE Document_Folder (
  Folder_ID varchar(36) NOT NULL,
  Folder_Parent_ID varchar(36),
  Folder_Name varchar(200),
  Folder_Type integer,
  Folder_Owner_User_ID varchar(36),
  Folder_Create_User_ID varchar(36),
  Folder_CreateTime datetime,
  PRIMARY KEY (Folder_ID)
);

CREATE TABLE Document_File (
  Document_File_ID varchar(36) NOT NULL,
  Folder_ID varchar(36),
  Document_File_Name varchar(255),
  Document_File_Create_ID varchar(36),
  Document_File_Owner_ID varchar(36),
  Document_File_Size integer,
  Document_File_Type varchar(50),
  Document_CreateTime datetime,
  Document_ModifyTime datetime,
  Document_File_Body BLOB,
  Document_File_Content text,
  PRIMARY KEY (Document_File_ID)
);

CREATE TABLE Document_ShareInfo (
  Document_ShareInfo_ID varchar(36) NOT NULL,
  Folder_ID varchar(36),
  User_ID varchar(36),
  ShareType integer,
  PRIMARY KEY (Document_ShareInfo_ID)
);

CREATE TABLE Document_Attachment (
  Document_Attachment_ID varchar(36) NOT NULL,
  Document_ID varchar(36),
  Document_Attachment_Name varchar(255),
  Document_Attachment_Body BLOB,
  Document_Attachment_Size integer,
  Document_Attachment_Type integer,
  PRIMARY KEY (Document_Attachment_ID)
);

CREATE TABLE Mail_Config (
  Mail_Config_ID varchar(36) NOT NULL,
  User_ID varchar(36),
  Mail_Config_Name varchar(200),
  Mail_Config_Address varchar(200),
  Mail_Config_SMTPServer varchar(200),
  Mail_Config_SMTPPort integer,
  Mail_Config_POPServer varchar(200),
  Mail_Config_POPPort integer,
  Mail_Config_POPAccount varchar(200),
  Mail_Config_POPPassword varchar(200),
  Mail_Config_SMTPValidate smallint NOT NULL DEFAULT 0,
  Mail_Config_POPDelete smallint NOT NULL DEFAULT 0,
  Mail_Config_SSL smallint NOT NULL DEFAULT 0,
  Mail_Config_Cycle integer,
  Mail_Config_Selected smallint NOT NULL DEFAULT 0,
  Mail_Config_Underwrite text,
  PRIMARY KEY (Mail_Config_ID)
);

CREATE TABLE Mail_ProxyConfig (
  Mail_ProxyConfig_ID varchar(36) NOT NULL,
  User_ID varchar(36),
  Mail_ProxyConfig_Version varchar(20),
  Mail_ProxyConfig_Host varchar(200),
  Mail_ProxyConfig_Port integer,
  Mail_ProxyConfig_User varchar(100),
  Mail_ProxyConfig_Password varchar(200),
  Mail_ProxyConfig_Authentication smallint NOT NULL DEFAULT 0,
  PRIMARY KEY (Mail_ProxyConfig_ID)
);

CREATE TABLE Mail_Folder (
  Mail_Folder_ID varchar(36) NOT NULL,
  Mail_Config_ID varchar(36),
  Mail_Folder_Name varchar(100),
  Mail_Folder_ParentID varchar(36),
  PRIMARY KEY (Mail_Folder_ID)
);

CREATE TABLE Mail_Info (
  Mail_Info_ID varchar(255) NOT NULL,
  Mail_Config_ID varchar(36),
  Mail_Info_Type varchar(50),
  Mail_Info_Subject varchar(255),
  Mail_Info_Date datetime,
  Mail_Info_SaveDate datetime,
  Mail_Info_Size integer,
  Mail_Info_Priority integer,
  Mail_Info_Form varchar(255),
  Mail_Info_To text,
  Mail_Info_CC text,
  Mail_Info_BCC text,
  Mail_Info_Reply text,
  Mail_Info_Content BLOB,
  Mail_Info_Format varchar(20),
  Mail_Info_CharSet varchar(50),
  Mail_Info_Readed smallint NOT NULL DEFAULT 0,
  Mail_Info_Receipted smallint NOT NULL DEFAULT 0,
  Mail_Info_ReceiptAddress varchar(255),
  Mail_Info_ReceiptUser varchar(100),
  Mail_Info_MailList text,
  PRIMARY KEY (Mail_Info_ID)
);

CREATE TABLE Mail_AttachmentInfo (
  Mail_AttachmentInfo_ID varchar(36) NOT NULL,
  Mail_Info_ID varchar(255),
  Mail_AttachmentInfo_Name varchar(255),
  Mail_AttachmentInfo_Content BLOB,
  Mail_AttachmentInfo_Size integer,
  Mail_AttachmentInfo_Type integer,
  PRIMARY KEY (Mail_AttachmentInfo_ID)
);

CREATE TABLE Mail_Index (
  Mail_Index_ID integer NOT NULL,
  Mail_Index_Text varchar(255),
  PRIMARY KEY (Mail_Index_ID)
);

CREATE TABLE Note_Config (
  Note_Config_ID varchar(36) NOT NULL,
  Note_Config_AccountName varchar(100),
  Note_Config_Password varchar(200),
  PRIMARY KEY (Note_Config_ID)
);

CREATE TABLE Note_Log (
  Note_Log_ID varchar(36) NOT NULL,
  Cust_Name varchar(200),
  Contact_Name varchar(100),
  Contact_Mobile varchar(50),
  Note_Content text,
  Note_Log_Date datetime,
  Note_Log_Datetime datetime,
  Note_Log_User varchar(50),
  PRIMARY KEY (Note_Log_ID)
);

CREATE TABLE Shorthand (
  Shorthand_ID varchar(36) NOT NULL,
  User_ID varchar(36),
  User_Name varchar(50),
  Shorthand_Date datetime,
  Shorthand_Phone varchar(50),
  Shorthand_CustName varchar(200),
  Shorthand_Contact varchar(100),
  Shorthand_Type varchar(100),
  Shorthand_Title varchar(200),
  Shorthand_Content text,
  Shorthand_IsNew smallint NOT NULL DEFAULT 0,
  Shorthand_Record_ID varchar(36),
  PRIMARY KEY (Shorthand_ID)
);

CREATE TABLE Shorthand_Record (
  Shorthand_Record_ID varchar(36) NOT NULL,
  Shorthand_ID varchar(36),
  Shorthand_Record_Body BLOB,
  Shorthand_Record_Path varchar(255),
  PRIMARY KEY (Shorthand_Record_ID)
);

CREATE TABLE IM (
  IM_ID varchar(36) NOT NULL,
  User_ID varchar(36),
  SendTime datetime,
  SendUserName varchar(50),
  ReceiveUserName varchar(50),
  IM_Msg varchar(200),
  PRIMARY KEY (IM_ID)
);

CREATE INDEX IX_Lookup_FieldName ON Lookup (FieldName, FieldValue);

CREATE INDEX IX_SystemLog_Time ON SystemLog (SystemLog_Time);

CREATE INDEX IX_Users_Department ON Users (Department);

CREATE INDEX IX_Right_Group_Module ON Right_Group (Right_Module_ID);

CREATE INDEX IX_Right_QueryRight_Module ON Right_QueryRight (Right_Module_ID);

CREATE INDEX IX_Right_UserRight_User ON Right_UserRight (User_ID);

CREATE INDEX IX_Report_Type ON Report (ReportType_ID);

CREATE INDEX IX_Customers_User ON Customers (User_ID);

CREATE INDEX IX_Customers_Name ON Customers (Cust_Name);

CREATE INDEX IX_Customers_SerialNO ON Customers (Cust_SerialNO);

CREATE UNIQUE INDEX UX_Customers_SerialNO ON Customers (Cust_SerialNO);

CREATE INDEX IX_Customers_SerialNO_Case ON Customers (lower(Cust_SerialNO));

CREATE INDEX IX_Contact_Cust ON Contact (Cust_ID);

CREATE INDEX IX_Cust_Active_User ON Cust_Active (User_ID);

CREATE INDEX IX_Cust_Active_Start ON Cust_Active (Cust_Active_Start);

CREATE INDEX IX_Cust_Active_List_Active ON Cust_Active_List (Cust_Active_ID);

CREATE INDEX IX_Cust_Active_List_Cust ON Cust_Active_List (Cust_ID);

CREATE INDEX IX_Cust_Active_List_Sign ON Cust_Active_List (Active_Sign);

CREATE INDEX IX_Cust_User_List_Cust ON Cust_User_List (Cust_ID);

CREATE INDEX IX_Cust_User_List_User ON Cust_User_List (User_ID);

CREATE UNIQUE INDEX UX_Cust_User_List_Pair ON Cust_User_List (Cust_ID, User_ID);

CREATE INDEX IX_Cust_Move_Cust ON Cust_Move (Cust_ID);

CREATE INDEX IX_Cust_Document_List_Cust ON Cust_Document_List (Cust_ID);

CREATE INDEX IX_Address_List_User ON Address_List (User_ID);

CREATE INDEX IX_Product_Type ON Product (Product_Type_ID);

CREATE INDEX IX_Product_Name ON Product (Product_Name);

CREATE INDEX IX_Product_SerialNO_Case ON Product (lower(Product_SerialNO));

CREATE INDEX IX_Product_Storage_Right_User ON Product_Storage_Right (User_ID);

CREATE UNIQUE INDEX IX_Product_Num_Product ON Product_Num (Product_ID, Product_Storage_ID);

CREATE INDEX IX_Product_Serial_Num ON Product_Serial (Product_Num_ID);

CREATE INDEX IX_Product_ChangeStorage_Product ON Product_ChangeStorage (Product_ID);

CREATE INDEX IX_Product_Redressal_SerialNO_Case ON Product_Redressal (lower(Product_Redressal_NO));

CREATE INDEX IX_Product_Redressal_Detail_Head ON Product_Redressal_Detail (Product_Redressal_ID);

CREATE INDEX IX_Stock_Provide ON Stock (Provide_ID);

CREATE INDEX IX_Stock_SerialNO_Case ON Stock (lower(Stock_SerialNO));

CREATE INDEX IX_Stock_Detail_Product ON Stock_Detail (Stock_ID, Product_ID);

CREATE INDEX IX_Stock_Arrearage_Head ON Stock_Arrearage (Stock_ID);

CREATE INDEX IX_Stockback_Provide ON Stockback (Provide_ID);

CREATE INDEX IX_Stockback_SerialNO_Case ON Stockback (lower(Stockback_SerialNO));

CREATE INDEX IX_Stockback_Detail_Head ON Stockback_Detail (Stockback_ID);

CREATE INDEX IX_Project_Cust ON Project (Cust_ID);

CREATE INDEX IX_Project_Contact_Project ON Project_Contact (Project_ID);

CREATE INDEX IX_Project_Member_Project ON Project_Member (Project_ID);

CREATE INDEX IX_Project_Task_Project ON Project_Task (Project_ID);

CREATE INDEX IX_Project_Competitor_Project ON Project_Competitor (Project_ID);

CREATE INDEX IX_Project_Sales_Project ON Project_Sales (Project_ID);

CREATE INDEX IX_Project_Document_List_Project ON Project_Document_List (Project_ID);

CREATE INDEX IX_SalesForecast_Cust ON SalesForecast (Cust_ID);

CREATE INDEX IX_Market_Active_Contact_Head ON Market_Active_Contact (Market_Active_ID);

CREATE INDEX IX_Market_Active_List_Head ON Market_Active_List (Market_Active_ID);

CREATE INDEX IX_Quote_Cust ON Quote (Quote_CustID);

CREATE INDEX IX_Quote_SerialNO_Case ON Quote (lower(Quote_SerialNO));

CREATE INDEX IX_Quote_Detail_Head ON Quote_Detail (Quote_ID);

CREATE INDEX IX_Contract_Cust ON Contract (Cust_ID);

CREATE INDEX IX_Contract_SerialNO_Case ON Contract (lower(Contract_SerialNO));

CREATE INDEX IX_Contract_ActiveList_Head ON Contract_ActiveList (Contract_ID);

CREATE INDEX IX_Contract_DocumentList_Head ON Contract_DocumentList (Contract_ID);

CREATE INDEX IX_Contract_SalesList_Head ON Contract_SalesList (Contract_ID);

CREATE INDEX IX_Contract_Signatory_Head ON Contract_Signatory (Contract_ID);

CREATE INDEX IX_Sale_Order_Cust ON Sale_Order (Cust_ID);

CREATE INDEX IX_Sale_Order_SerialNO ON Sale_Order (Sale_Order_SerialNO);

CREATE INDEX IX_Sale_Order_SerialNO_Case ON Sale_Order (lower(Sale_Order_SerialNO));

CREATE INDEX IX_Sale_Order_Detail_Product ON Sale_Order_Detail (Sale_Order_ID, Product_ID);

CREATE INDEX IX_Saleback_Order_Cust ON Saleback_Order (Cust_ID);

CREATE INDEX IX_Saleback_Order_SerialNO_Case ON Saleback_Order (lower(Saleback_Order_SerialNO));

CREATE INDEX IX_Saleback_Order_Detail_Head ON Saleback_Order_Detail (Saleback_Order_ID);

CREATE INDEX IX_Sale_Arrearage_Head ON Sale_Arrearage (Sale_Order_ID);

CREATE INDEX IX_Sale_Prior_Gathering_Company ON Sale_Prior_Gathering (Sale_Prior_Gathering_Company_ID);

CREATE INDEX IX_Sale_Prior_Gathering_Party ON Sale_Prior_Gathering (Sale_Prior_Gathering_ID, Sale_Prior_Gathering_Company_ID);

CREATE INDEX IX_Sale_Prior_Gathering_In_Account ON Sale_Prior_Gathering_In (Sale_Prior_Gathering_ID);

CREATE INDEX IX_Sale_Prior_Gathering_In_OrderPaid ON Sale_Prior_Gathering_In (Sale_Prior_Gathering_In_OrderID, Sale_Prior_Gathering_ID, Sale_Prior_Gathering_In_Money);

CREATE INDEX IX_Sale_Prior_Gathering_Out_Account ON Sale_Prior_Gathering_Out (Sale_Prior_Gathering_ID);

CREATE INDEX IX_Sale_Prior_Gathering_Out_OrderPaid ON Sale_Prior_Gathering_Out (Sale_Prior_Gathering_Out_OrderID, Sale_Prior_Gathering_ID, Sale_Prior_Gathering_Out_Money);

CREATE INDEX IX_Expense_Cust ON Expense (Cust_ID);

CREATE INDEX IX_Expense_Project ON Expense (Project_ID);

CREATE INDEX IX_Consignment_Cust ON Consignment (Consignment_Cust_ID);

CREATE INDEX IX_Consignment_Expressage ON Consignment (Expressage_ID);

CREATE INDEX IX_Channel_User ON Channel (User_ID);

CREATE INDEX IX_Channel_Name ON Channel (Channel_Name);

CREATE INDEX IX_Channel_SerialNO_Case ON Channel (lower(Channel_SerialNO));

CREATE INDEX IX_Channel_CustList_Channel ON Channel_CustList (Channel_ID);

CREATE INDEX IX_Channel_CustList_Cust ON Channel_CustList (Cust_ID);

CREATE INDEX IX_Channel_DocumentList_Channel ON Channel_DocumentList (Channel_ID);

CREATE INDEX IX_Channel_MarketActive_Channel ON Channel_MarketActive (Channel_ID);

CREATE INDEX IX_Channel_Move_Channel ON Channel_Move (Channel_ID);

CREATE INDEX IX_Channel_UserList_Channel ON Channel_UserList (Channel_ID);

CREATE INDEX IX_Channel_UserList_User ON Channel_UserList (User_ID);

CREATE UNIQUE INDEX UX_Channel_UserList_Pair ON Channel_UserList (Channel_ID, User_ID);

CREATE INDEX IX_Provide_User ON Provide (User_ID);

CREATE INDEX IX_Provide_Name ON Provide (Provide_Name);

CREATE INDEX IX_Provide_SerialNO_Case ON Provide (lower(Provide_SerialNO));

CREATE INDEX IX_Provide_UserList_Provide ON Provide_UserList (Provide_ID);

CREATE INDEX IX_Provide_UserList_User ON Provide_UserList (User_ID);

CREATE UNIQUE INDEX UX_Provide_UserList_Pair ON Provide_UserList (Provide_ID, User_ID);

CREATE INDEX IX_Provide_Move_Provide ON Provide_Move (Provide_ID);

CREATE INDEX IX_Service_Cust ON Service (Service_CustID);

CREATE INDEX IX_Service_UserList_Service ON Service_UserList (Service_ID);

CREATE INDEX IX_Service_UserList_User ON Service_UserList (User_ID);

CREATE INDEX IX_ServiceLog_Service ON ServiceLog (Service_ID);

CREATE INDEX IX_Service_Document_List_Service ON Service_Document_List (Service_ID);

CREATE INDEX IX_WorkPlan_UserList_Plan ON WorkPlan_UserList (WorkPlan_ID);

CREATE INDEX IX_WorkPlan_UserList_User ON WorkPlan_UserList (User_ID);

CREATE INDEX IX_WorkPlanProgress_Plan ON WorkPlanProgress (WorkPlan_ID);

CREATE INDEX IX_Bulletin_List_Bulletin ON Bulletin_List (Bulletin_ID);

CREATE INDEX IX_Bulletin_List_User ON Bulletin_List (User_ID);

CREATE INDEX IX_Document_Folder_Parent ON Document_Folder (Folder_Parent_ID);

CREATE INDEX IX_Document_File_Folder ON Document_File (Folder_ID);

CREATE INDEX IX_Document_ShareInfo_Folder ON Document_ShareInfo (Folder_ID);

CREATE INDEX IX_Document_Attachment_Document ON Document_Attachment (Document_ID);

CREATE INDEX IX_Mail_Config_User ON Mail_Config (User_ID);

CREATE INDEX IX_Mail_Folder_Config ON Mail_Folder (Mail_Config_ID);

CREATE INDEX IX_Mail_Info_Config ON Mail_Info (Mail_Config_ID, Mail_Info_Type);

CREATE INDEX IX_Mail_AttachmentInfo_Mail ON Mail_AttachmentInfo (Mail_Info_ID);

CREATE INDEX IX_Mail_Index_Text ON Mail_Index (Mail_Index_Text);

CREATE INDEX IX_Shorthand_User ON Shorthand (User_ID);

CREATE INDEX IX_IM_User ON IM (User_ID);
