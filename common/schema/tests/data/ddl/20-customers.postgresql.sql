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
  Cust_RegTime timestamp,
  Cust_NextTime timestamp,
  Cust_LastTime timestamp,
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
  Cust_Integral numeric(19,4),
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
  Cust_DateCustom1 timestamp,
  Cust_DateCustom2 timestamp,
  Cust_DateCustom3 timestamp,
  Cust_NumberCustom1 double precision,
  Cust_NumberCustom2 double precision,
  Cust_NumberCustom3 double precision,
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
  Contact_Birthday timestamp,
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
  Contact_DateCustom1 timestamp,
  Contact_DateCustom2 timestamp,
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
  Cust_Active_Start timestamp,
  Cust_Active_End timestamp,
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
  Cust_Active_Date1 timestamp,
  Cust_Active_Date2 timestamp,
  Cust_Active_ParentID varchar(36),
  RecurrenceIndex integer,
  RecurrenceInfo text,
  Duration timestamp,
  ReminderMinutesBeforeStart integer,
  ReminderResourcesData text,
  ResourceID varchar(36),
  ActualStart timestamp,
  ActualFinish timestamp,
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
  Cust_Move_ID integer NOT NULL GENERATED BY DEFAULT AS IDENTITY,
  Cust_ID varchar(36),
  User_Name varchar(50),
  Old_User_Name varchar(50),
  Cust_Move_Date timestamp,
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
  Address_List_Birthday timestamp,
  Address_List_HomePage varchar(200),
  Address_List_Memo text,
  PRIMARY KEY (Address_List_ID)
);

CREATE INDEX IX_Customers_User ON Customers (User_ID);

CREATE INDEX IX_Customers_Name ON Customers (Cust_Name);

CREATE INDEX IX_Customers_SerialNO ON Customers (Cust_SerialNO);

CREATE INDEX IX_Contact_Cust ON Contact (Cust_ID);

CREATE INDEX IX_Cust_Active_User ON Cust_Active (User_ID);

CREATE INDEX IX_Cust_Active_Start ON Cust_Active (Cust_Active_Start);

CREATE INDEX IX_Cust_Active_List_Active ON Cust_Active_List (Cust_Active_ID);

CREATE INDEX IX_Cust_Active_List_Cust ON Cust_Active_List (Cust_ID);

CREATE INDEX IX_Cust_Active_List_Sign ON Cust_Active_List (Active_Sign);

CREATE INDEX IX_Cust_User_List_Cust ON Cust_User_List (Cust_ID);

CREATE INDEX IX_Cust_User_List_User ON Cust_User_List (User_ID);

CREATE INDEX IX_Cust_Move_Cust ON Cust_Move (Cust_ID);

CREATE INDEX IX_Cust_Document_List_Cust ON Cust_Document_List (Cust_ID);

CREATE INDEX IX_Address_List_User ON Address_List (User_ID);
