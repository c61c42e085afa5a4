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

CREATE INDEX IX_Channel_User ON Channel (User_ID);

CREATE INDEX IX_Channel_Name ON Channel (Channel_Name);

CREATE INDEX IX_Channel_CustList_Channel ON Channel_CustList (Channel_ID);

CREATE INDEX IX_Channel_CustList_Cust ON Channel_CustList (Cust_ID);

CREATE INDEX IX_Channel_DocumentList_Channel ON Channel_DocumentList (Channel_ID);

CREATE INDEX IX_Channel_MarketActive_Channel ON Channel_MarketActive (Channel_ID);

CREATE INDEX IX_Channel_Move_Channel ON Channel_Move (Channel_ID);

CREATE INDEX IX_Channel_UserList_Channel ON Channel_UserList (Channel_ID);

CREATE INDEX IX_Channel_UserList_User ON Channel_UserList (User_ID);

CREATE INDEX IX_Provide_User ON Provide (User_ID);

CREATE INDEX IX_Provide_Name ON Provide (Provide_Name);

CREATE INDEX IX_Provide_UserList_Provide ON Provide_UserList (Provide_ID);

CREATE INDEX IX_Provide_UserList_User ON Provide_UserList (User_ID);

CREATE INDEX IX_Provide_Move_Provide ON Provide_Move (Provide_ID);
