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
  SystemLog_Time timestamp,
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
  User_Birthday timestamp,
  User_InDate timestamp,
  User_OutDate timestamp,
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
  User_CustomDate1 timestamp,
  User_CustomDate2 timestamp,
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
  Report_Default bytea,
  Report_Current bytea,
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

CREATE INDEX IX_Lookup_FieldName ON Lookup (FieldName, FieldValue);

CREATE INDEX IX_SystemLog_Time ON SystemLog (SystemLog_Time);

CREATE INDEX IX_Users_Department ON Users (Department);

CREATE INDEX IX_Right_Group_Module ON Right_Group (Right_Module_ID);

CREATE INDEX IX_Right_QueryRight_Module ON Right_QueryRight (Right_Module_ID);

CREATE INDEX IX_Right_UserRight_User ON Right_UserRight (User_ID);

CREATE INDEX IX_Report_Type ON Report (ReportType_ID);
