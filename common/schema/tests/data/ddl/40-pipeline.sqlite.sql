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

CREATE INDEX IX_Quote_Detail_Head ON Quote_Detail (Quote_ID);

CREATE INDEX IX_Contract_Cust ON Contract (Cust_ID);

CREATE INDEX IX_Contract_ActiveList_Head ON Contract_ActiveList (Contract_ID);

CREATE INDEX IX_Contract_DocumentList_Head ON Contract_DocumentList (Contract_ID);

CREATE INDEX IX_Contract_SalesList_Head ON Contract_SalesList (Contract_ID);

CREATE INDEX IX_Contract_Signatory_Head ON Contract_Signatory (Contract_ID);
