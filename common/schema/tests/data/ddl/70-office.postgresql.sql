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
  Service_FeedbackDate timestamp,
  Service_WiseSolveDate timestamp,
  Service_Feedback text,
  Service_SolveDate timestamp,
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
  Service_Date timestamp,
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
  WorkPlan_Date timestamp,
  WorkPlan_BeginDate timestamp,
  WorkPlan_EndDate timestamp,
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
  WorkPlanProgress_Date timestamp,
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
  Bulletin_Time timestamp,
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
  Folder_CreateTime timestamp,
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
  Document_CreateTime timestamp,
  Document_ModifyTime timestamp,
  Document_File_Body bytea,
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
  Document_Attachment_Body bytea,
  Document_Attachment_Size integer,
  Document_Attachment_Type integer,
  PRIMARY KEY (Document_Attachment_ID)
);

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
