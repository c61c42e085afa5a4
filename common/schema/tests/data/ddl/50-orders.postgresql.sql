CREATE TABLE Sale_Order (
  Sale_Order_ID varchar(36) NOT NULL,
  Sale_Order_SerialNO varchar(50),
  Cust_ID varchar(36),
  Sale_Order_Date timestamp,
  Sale_Order_NO varchar(50),
  Sale_Order_Money numeric(19,4),
  Sale_Order_PayMoney numeric(19,4),
  User_Name varchar(50),
  Sale_Order_Review smallint NOT NULL DEFAULT 0,
  Sale_Order_ReviewUserName varchar(50),
  Sale_Order_ReviewDate timestamp,
  Sale_Order_Memo text,
  Sale_Order_Integral numeric(19,4),
  CurrencyFormat varchar(50),
  Sale_Order_Type varchar(100),
  Sale_Order_Address varchar(200),
  Sale_Order_User varchar(100),
  Sale_Order_Phone varchar(50),
  Sale_Order_Fax varchar(50),
  Sale_Order_SignUser varchar(100),
  Sale_Order_SignDate timestamp,
  Sale_Order_ConsignmentUser varchar(100),
  Sale_Order_ConsignmentDate timestamp,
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
  Product_Price numeric(19,4),
  Product_Agio numeric(19,4),
  Product_Num numeric(19,4),
  Product_Total numeric(19,4),
  Product_Serial text,
  Product_Cost numeric(19,4),
  Product_CostTotal numeric(19,4),
  PRIMARY KEY (Sale_Order_Detail_ID)
);

CREATE TABLE Saleback_Order (
  Saleback_Order_ID varchar(36) NOT NULL,
  Saleback_Order_SerialNO varchar(50),
  Cust_ID varchar(36),
  Saleback_Order_Date timestamp,
  Saleback_Order_NO varchar(50),
  Saleback_Order_Money numeric(19,4),
  Saleback_Order_PayMoney numeric(19,4),
  User_Name varchar(50),
  Saleback_Order_Review smallint NOT NULL DEFAULT 0,
  Saleback_Order_ReviewUserName varchar(50),
  Saleback_Order_ReviewDate timestamp,
  Saleback_Order_Memo text,
  Saleback_Order_Integral numeric(19,4),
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
  Product_Price numeric(19,4),
  Product_Agio numeric(19,4),
  Product_Num numeric(19,4),
  Product_Total numeric(19,4),
  Product_Serial text,
  PRIMARY KEY (Saleback_Order_Detail_ID)
);

CREATE TABLE Sale_Arrearage (
  Sale_Arrearage_ID varchar(36) NOT NULL,
  Sale_Order_ID varchar(36),
  Cust_ID varchar(36),
  Sale_Arrearage_Money numeric(19,4),
  Sale_Arrearage_Date timestamp,
  PRIMARY KEY (Sale_Arrearage_ID)
);

CREATE TABLE Sale_Arrearage_Detail (
  Sale_Arrearage_Detail_ID varchar(36) NOT NULL,
  Sale_Arrearage_ID varchar(36),
  Sale_Arrearage_Detail_Money numeric(19,4),
  Sale_Arrearage_Detail_Date timestamp,
  Sale_Arrearage_Detail_Memo text,
  PRIMARY KEY (Sale_Arrearage_Detail_ID)
);

CREATE TABLE Sale_Prior_Gathering (
  Sale_Prior_Gathering_ID varchar(36) NOT NULL,
  Sale_Prior_Gathering_Company_ID varchar(36),
  Sale_Prior_Gathering_Company_Name varchar(200),
  Sale_Prior_Gathering_Money numeric(19,4),
  Sale_Prior_Gathering_Memo text,
  CurrencyFormat varchar(50),
  PRIMARY KEY (Sale_Prior_Gathering_ID)
);

CREATE TABLE Sale_Prior_Gathering_In (
  Sale_Prior_Gathering_In_ID varchar(36) NOT NULL,
  Sale_Prior_Gathering_ID varchar(36),
  Sale_Prior_Gathering_In_Money numeric(19,4),
  Sale_Prior_Gathering_In_OrderID varchar(50),
  Sale_Prior_Gathering_In_Date timestamp,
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
  Sale_Prior_Gathering_Out_Money numeric(19,4),
  Sale_Prior_Gathering_Out_OrderID varchar(50),
  Sale_Prior_Gathering_Out_Date timestamp,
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
  Expense_Date timestamp,
  User_ID varchar(36),
  Expense_Money numeric(19,4),
  CurrencyFormat varchar(50),
  Expense_Type varchar(100),
  Expense_Memo text,
  Expense_Reviewed smallint NOT NULL DEFAULT 0,
  Expense_ReviewDate timestamp,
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
  Expense_Number1 double precision,
  Expense_Number2 double precision,
  Expense_Number3 double precision,
  Expense_Number4 double precision,
  PRIMARY KEY (Expense_ID)
);

CREATE TABLE Expressage (
  Expressage_ID varchar(36) NOT NULL,
  Expressage_Name varchar(200),
  Expressage_Contact varchar(100),
  Expressage_Phone varchar(50),
  Expressage_Price text,
  Expressage_Memo text,
  PRIMARY KEY (Expressage_ID)
);

CREATE TABLE Consignment (
  Consignment_ID varchar(36) NOT NULL,
  Expressage_ID varchar(36),
  Consignment_Cust_ID varchar(36),
  Consignment_Cust_Name varchar(200),
  Consignment_Contact varchar(100),
  Consignment_Phone varchar(50),
  Consignment_SendDate timestamp,
  User_Name varchar(50),
  Consignment_NO varchar(50),
  Consignment_BillNO varchar(50),
  Consignment_Expense numeric(19,4),
  Consignment_ReceiveDate timestamp,
  Consignment_Memo text,
  PRIMARY KEY (Consignment_ID)
);

CREATE INDEX IX_Sale_Order_Cust ON Sale_Order (Cust_ID);

CREATE INDEX IX_Sale_Order_SerialNO ON Sale_Order (Sale_Order_SerialNO);

CREATE INDEX IX_Sale_Order_Detail_Product ON Sale_Order_Detail (Sale_Order_ID, Product_ID);

CREATE INDEX IX_Saleback_Order_Cust ON Saleback_Order (Cust_ID);

CREATE INDEX IX_Saleback_Order_Detail_Head ON Saleback_Order_Detail (Saleback_Order_ID);

CREATE INDEX IX_Sale_Arrearage_Head ON Sale_Arrearage (Sale_Order_ID);

CREATE INDEX IX_Sale_Prior_Gathering_Company ON Sale_Prior_Gathering (Sale_Prior_Gathering_Company_ID);

CREATE INDEX IX_Sale_Prior_Gathering_Party ON Sale_Prior_Gathering (Sale_Prior_Gathering_ID, Sale_Prior_Gathering_Company_ID);

CREATE INDEX IX_Sale_Prior_Gathering_In_Account ON Sale_Prior_Gathering_In (Sale_Prior_Gathering_ID);

CREATE INDEX IX_Sale_Prior_Gathering_Out_Account ON Sale_Prior_Gathering_Out (Sale_Prior_Gathering_ID);

CREATE INDEX IX_Expense_Cust ON Expense (Cust_ID);

CREATE INDEX IX_Expense_Project ON Expense (Project_ID);

CREATE INDEX IX_Consignment_Cust ON Consignment (Consignment_Cust_ID);
