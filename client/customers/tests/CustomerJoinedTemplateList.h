/*
 * Supplies one catalogue entry with the SQL that finds customers through a single wide join, for
 * callers that build and run the statement themselves. The statement works in layers: a derived
 * table gathers the customers the viewer may see with their child rows, the caller's conditions
 * filter those rows, and the outer select fetches the customers found. The text is parsed on the
 * first call and kept, so later calls share the same entry. A caller has to supply two values, the
 * viewer and the right module, and may add conditions on columns of the derived table.
 */
#pragma once

// The customers' search-template list as it was before each table group got
// an exists of its own: every visible customer joined with all its contacts,
// forecasts, sale orders and lines, contracts and activities at once, the
// conditions applied to the joined rows. Its rows are what the list must
// still give; its cost grows with the product of a customer's child rows.
// Kept for the tests that compare the lists and for the benchmark.
#include <QString>

#include "common/sql/KzCatalogue.h"

// The static local of an inline function is one object for the whole program, however many sources
// include this header, and C++ initialises it once even if threads race for the first call.
// Callers borrow the entry and must not free it. Both parameters are declared literal, so their
// values have to arrive as finished SQL literals, quotes included. A customer is visible if the
// viewer owns it, if Cust_User_List shares it with him, or if its owner has a Right_QueryRight row
// for the given module; &User_ID therefore occurs twice and means the same viewer both times.
inline const KzCatalogueEntry &kzJoinedTemplateListEntry()
{
    // Left joins keep a customer without contacts, orders or contracts as a row with nulls, so a
    // condition on a missing child can still find him. Child rows multiply: 2 contacts, 2 order
    // lines and 2 activities make 2 x 2 x 2 = 8 rows, and the outer "in" brings them back to one
    // customer. Column names in SearchRows must stay unique, because conditions name them without
    // a table; so Cust_ID is taken from Customers alone and Product_Name from Sale_Order_Detail
    // alone. Visibility is settled inside the derived table, before @where filters its rows.
    static const KzCatalogue catalogue = KzCatalogue::parse(QStringLiteral(R"KZ(:query CustomerTemplateListJoined
:right any
:param &User_ID literal
:param &Right_Module_ID literal
:sql
select Customers.*, Users.User_Name, Lookup.FieldValue as Department
from Customers
left join Users on Users.User_ID = Customers.User_ID
left join Lookup on Lookup.Lookup_ID = Users.Department
where Customers.Cust_ID in (
  select Cust_ID from (
    select Customers.Cust_ID, Customers.Cust_SerialNO, Customers.Cust_Name, Customers.User_ID,
      Customers.Cust_Class, Customers.Cust_PostCode, Customers.Cust_Address, Customers.Cust_HomePage,
      Customers.Cust_Country, Customers.Cust_Province, Customers.Cust_City, Customers.Cust_RegTime,
      Customers.Cust_NextTime, Customers.Cust_LastTime, Customers.Cust_Rate, Customers.Cust_Habit,
      Customers.Cust_Type, Customers.Cust_Source, Customers.Cust_Trade, Customers.Cust_Region,
      Customers.Cust_Credit, Customers.Cust_Back, Customers.Cust_Back_Open, Customers.Cust_TaxName,
      Customers.Cust_TaxNo, Customers.Cust_TaxBack, Customers.Cust_TaxOpen, Customers.Cust_TaxPhone,
      Customers.Cust_TaxAddress, Customers.Cust_Cycle, Customers.Cust_Integral, Customers.Cust_Memo,
      Customers.Cust_MemoCustom1, Customers.Cust_MemoCustom2, Customers.Cust_TextCustom1,
      Customers.Cust_TextCustom2, Customers.Cust_TextCustom3, Customers.Cust_TextCustom4,
      Customers.Cust_TextCustom5, Customers.Cust_TextCustom6, Customers.Cust_Select1, Customers.Cust_Select2,
      Customers.Cust_Select3, Customers.Cust_Select4, Customers.Cust_Select5, Customers.Cust_Select6,
      Customers.Cust_DateCustom1, Customers.Cust_DateCustom2, Customers.Cust_DateCustom3,
      Customers.Cust_NumberCustom1, Customers.Cust_NumberCustom2, Customers.Cust_NumberCustom3,
      Customers.Cust_Demand1, Customers.Cust_Demand2, Customers.Cust_Demand3, Customers.Cust_Demand4,
      Customers.Cust_Demand5, Customers.Cust_Demand6, Customers.Cust_Demand7, Customers.Cust_Demand8,
      Customers.Cust_Demand9, Customers.Cust_Demand10, Customers.Cust_Demand11, Customers.Cust_Demand12,
      Customers.Cust_Demand13, Customers.Cust_Demand14, Customers.Cust_Demand15, Customers.Cust_Demand16,
      Customers.Cust_Demand17, Customers.Cust_Demand18, Customers.Cust_Demand19, Customers.Cust_Demand20,
      Customers.Cust_Demand21, Customers.Cust_Demand22, Customers.Cust_Demand23, Customers.Cust_Demand24,
      Users.User_Name, Lookup.FieldValue as Department, Contact.Contact_ID, Contact.Contact_Name,
      Contact.Contact_Sex, Contact.Contact_Birthday, Contact.Contact_Department, Contact.Contact_Func,
      Contact.Contact_IsMain, Contact.Contact_PhoneWork, Contact.Contact_Mobile, Contact.Contact_PhoneHome,
      Contact.Contact_Mail, Contact.Contact_Address, Contact.Contact_QQ, Contact.Contact_MSN,
      Contact.Contact_Fax, Contact.Contact_ICQ, Contact.Contact_TextCustom1, Contact.Contact_TextCustom2,
      Contact.Contact_DateCustom1, Contact.Contact_DateCustom2, Contact.Contact_Select1,
      Contact.Contact_Select2, Contact.Contact_Memo, SalesForecast.SalesForecast_ID,
      SalesForecast.SalesForecast_Product, SalesForecast.SalesForecast_CreatedDate,
      SalesForecast.SalesForecast_Num, SalesForecast.SalesForecast_Price, SalesForecast.SalesForecast_Sum,
      SalesForecast.SalesForecast_FactSum, SalesForecast.CurrencyFormat,
      SalesForecast.SalesForecast_Feasibility, SalesForecast.SalesForecast_Completed,
      SalesForecast.SalesForecast_CompletedDate, SalesForecast.SalesForecast_User,
      SalesForecast.SalesForecast_Memo, SalesForecast.SalesForecast_TextCustom1,
      SalesForecast.SalesForecast_TextCustom2, SalesForecast.SalesForecast_TextCustom3,
      SalesForecast.SalesForecast_TextCustom4, SalesForecast.SalesForecast_Select1,
      SalesForecast.SalesForecast_Select2, SalesForecast.SalesForecast_Select3,
      SalesForecast.SalesForecast_Select4, SalesForecast.SalesForecast_DateCustom1,
      SalesForecast.SalesForecast_DateCustom2, SalesForecast.SalesForecast_NumberCustom1,
      SalesForecast.SalesForecast_NumberCustom2, Sale_Order.Sale_Order_ID, Sale_Order.Sale_Order_SerialNO,
      Sale_Order.Sale_Order_Date, Sale_Order.Sale_Order_NO, Sale_Order.Sale_Order_Money,
      Sale_Order.Sale_Order_PayMoney, Sale_Order.Sale_Order_Review, Sale_Order.Sale_Order_ReviewUserName,
      Sale_Order.Sale_Order_ReviewDate, Sale_Order.Sale_Order_Memo, Sale_Order.Sale_Order_Integral,
      Sale_Order.Sale_Order_Type, Sale_Order.Sale_Order_Address, Sale_Order.Sale_Order_User,
      Sale_Order.Sale_Order_Phone, Sale_Order.Sale_Order_Fax, Sale_Order.Sale_Order_SignUser,
      Sale_Order.Sale_Order_SignDate, Sale_Order.Sale_Order_ConsignmentUser,
      Sale_Order.Sale_Order_ConsignmentDate, Sale_Order.Sale_Order_Maker, Sale_Order.Product_Storage_ID,
      Sale_Order.Quote_Order_ID, Sale_Order_Detail.Sale_Order_Detail_ID, Sale_Order_Detail.Product_ID,
      Sale_Order_Detail.Product_Name, Sale_Order_Detail.Product_Spec, Sale_Order_Detail.Product_Unit,
      Sale_Order_Detail.Product_TextCustom1, Sale_Order_Detail.Product_TextCustom2,
      Sale_Order_Detail.Product_TextCustom3, Sale_Order_Detail.Product_TextCustom4,
      Sale_Order_Detail.Product_TextCustom5, Sale_Order_Detail.Product_TextCustom6,
      Sale_Order_Detail.Product_Select1, Sale_Order_Detail.Product_Select2,
      Sale_Order_Detail.Product_Select3, Sale_Order_Detail.Product_Memo, Sale_Order_Detail.Product_Price,
      Sale_Order_Detail.Product_Agio, Sale_Order_Detail.Product_Num, Sale_Order_Detail.Product_Total,
      Sale_Order_Detail.Product_Serial, Sale_Order_Detail.Product_Cost, Sale_Order_Detail.Product_CostTotal,
      Product.Product_Type_ID, Product.Product_SerialNO, Product.Product_IsStorage,
      Product.Product_UseSerial, Product.Product_Upperlimit, Product.Product_Lowerlimit,
      Product_Storage.Product_Storage_Name, Product_Storage.Product_Storage_Memo, Contract.Contract_ID,
      Contract.Contract_SerialNO, Contract.Contract_Name, Contract.Contract_Cust_Name,
      Contract.Contract_Contact_Name, Contract.Contract_SignDate, Contract.Contract_InureDate,
      Contract.Contract_EndDate, Contract.Contract_Money, Contract.Contract_Type, Contract.Contract_Execute,
      Contract.Contract_Describing, Contract.Contract_Memo, Contract.Contract_Reviewed,
      Contract.Contract_ReviewUserName, Contract.Contract_ReviewDate, Contract.Contract_TextCustom1,
      Contract.Contract_TextCustom2, Contract.Contract_TextCustom3, Contract.Contract_Select1,
      Contract.Contract_Select2, Contract.Contract_Select3, Contract.Contract_DateCustom1,
      Contract.Contract_DateCustom2, Contract.Contract_SType, Cust_Active_List.Cust_Active_List_ID,
      Cust_Active_List.Cust_Active_ID, Cust_Active_List.Active_Sign, Cust_Active_List.Active_Type,
      Cust_Active.Project_ID, Cust_Active.Shorthand_Record_ID, Cust_Active.Cust_Active_Name,
      Cust_Active.Cust_Active_Start, Cust_Active.Cust_Active_End, Cust_Active.Cust_Active_Done,
      Cust_Active.Cust_Active_Edit, Cust_Active.IsScheduler, Cust_Active.Provide_Name,
      Cust_Active.Channel_Name, Cust_Active.Cust_Active_Type, Cust_Active.Cust_Active_Location,
      Cust_Active.Cust_Active_Option, Cust_Active.Cust_Active_State, Cust_Active.Cust_Active_Color,
      Cust_Active.Cust_Active_Msg, Cust_Active.Cust_Active_Text1, Cust_Active.Cust_Active_Text2,
      Cust_Active.Cust_Active_Text3, Cust_Active.Cust_Active_Text4, Cust_Active.Cust_Active_Text5,
      Cust_Active.Cust_Active_Text6, Cust_Active.Cust_Active_Select1, Cust_Active.Cust_Active_Select2,
      Cust_Active.Cust_Active_Select3, Cust_Active.Cust_Active_Select4, Cust_Active.Cust_Active_Date1,
      Cust_Active.Cust_Active_Date2, Cust_Active.Cust_Active_ParentID, Cust_Active.RecurrenceIndex,
      Cust_Active.RecurrenceInfo, Cust_Active.Duration, Cust_Active.ReminderMinutesBeforeStart,
      Cust_Active.ReminderResourcesData, Cust_Active.ResourceID, Cust_Active.ActualStart,
      Cust_Active.ActualFinish, Cust_Active.TaskCompleteField, Cust_Active.TaskIndexField,
      Cust_Active.TaskLinksField, Cust_Active.TaskStatusField, Cust_Active.UseNote, Cust_Active.NoteContent,
      Cust_Active.NoteNumber
    from Customers
    left join Users on Users.User_ID = Customers.User_ID
    left join Lookup on Lookup.Lookup_ID = Users.Department
    left join Contact on Contact.Cust_ID = Customers.Cust_ID
    left join SalesForecast on SalesForecast.Cust_ID = Customers.Cust_ID
    left join Sale_Order on Sale_Order.Cust_ID = Customers.Cust_ID
    left join Sale_Order_Detail on Sale_Order_Detail.Sale_Order_ID = Sale_Order.Sale_Order_ID
    left join Product on Product.Product_ID = Sale_Order_Detail.Product_ID
    left join Product_Storage on Product_Storage.Product_Storage_ID = Sale_Order.Product_Storage_ID
    left join Contract on Contract.Cust_ID = Customers.Cust_ID
    left join Cust_Active_List on Cust_Active_List.Cust_ID = Customers.Cust_ID
    left join Cust_Active on Cust_Active.Cust_Active_ID = Cust_Active_List.Cust_Active_ID
    where Customers.User_ID = &User_ID
         or Customers.Cust_ID in (select Cust_ID from Cust_User_List where User_ID = &User_ID)
         or Customers.User_ID in (select User_ID from Right_QueryRight where Right_Module_ID = &Right_Module_ID)
  ) SearchRows @where)
)KZ"),
                                                            QStringLiteral("CustomerJoinedTemplateList.h"));
    // The name looked up must equal the one after ":query" in the text above. The result is
    // dereferenced without a test, so the two have to be renamed together.
    return *catalogue.find(QStringLiteral("CustomerTemplateListJoined"));
}
