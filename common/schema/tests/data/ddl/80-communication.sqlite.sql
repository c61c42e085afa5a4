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

CREATE INDEX IX_Mail_Config_User ON Mail_Config (User_ID);

CREATE INDEX IX_Mail_Folder_Config ON Mail_Folder (Mail_Config_ID);

CREATE INDEX IX_Mail_Info_Config ON Mail_Info (Mail_Config_ID, Mail_Info_Type);

CREATE INDEX IX_Mail_AttachmentInfo_Mail ON Mail_AttachmentInfo (Mail_Info_ID);

CREATE INDEX IX_Mail_Index_Text ON Mail_Index (Mail_Index_Text);

CREATE INDEX IX_Shorthand_User ON Shorthand (User_ID);

CREATE INDEX IX_IM_User ON IM (User_ID);
