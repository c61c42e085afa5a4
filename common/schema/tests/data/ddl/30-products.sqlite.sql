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
  PRIMARY KEY (Stockback_Detail_ID)
);

CREATE INDEX IX_Product_Type ON Product (Product_Type_ID);

CREATE INDEX IX_Product_Name ON Product (Product_Name);

CREATE INDEX IX_Product_Storage_Right_User ON Product_Storage_Right (User_ID);

CREATE UNIQUE INDEX IX_Product_Num_Product ON Product_Num (Product_ID, Product_Storage_ID);

CREATE INDEX IX_Product_Serial_Num ON Product_Serial (Product_Num_ID);

CREATE INDEX IX_Product_ChangeStorage_Product ON Product_ChangeStorage (Product_ID);

CREATE INDEX IX_Product_Redressal_Detail_Head ON Product_Redressal_Detail (Product_Redressal_ID);

CREATE INDEX IX_Stock_Provide ON Stock (Provide_ID);

CREATE INDEX IX_Stock_Detail_Product ON Stock_Detail (Stock_ID, Product_ID);

CREATE INDEX IX_Stock_Arrearage_Head ON Stock_Arrearage (Stock_ID);

CREATE INDEX IX_Stockback_Provide ON Stockback (Provide_ID);

CREATE INDEX IX_Stockback_Detail_Head ON Stockback_Detail (Stockback_ID);
