/*
 * Shared QString constants for the field names and query keys that the product, warehouse and type
 * commands and the manual movement use. Being inline, each name is one object across the
 * translation units that include the header.
 */
#pragma once

#include <QString>

// Field and query names the product data module's files share.
namespace KzProductNames {

// Field names serve both for lookups in a dataset and as column names handed to GetData and
// UpdateData, so a changed value has to match the queries and tables too.
inline const QString kProductID = QStringLiteral("Product_ID");
inline const QString kTypeID = QStringLiteral("Product_Type_ID");
inline const QString kTypeName = QStringLiteral("Product_Type_Name");
inline const QString kTypeParentID = QStringLiteral("Product_Type_ParentID");
inline const QString kIsStorage = QStringLiteral("Product_IsStorage");
inline const QString kUseSerial = QStringLiteral("Product_UseSerial");
inline const QString kNumID = QStringLiteral("Product_Num_ID");
inline const QString kNumAmount = QStringLiteral("Product_Num_Amount");
inline const QString kStorageID = QStringLiteral("Product_Storage_ID");
inline const QString kStorageName = QStringLiteral("Product_Storage_Name");
inline const QString kSerialID = QStringLiteral("Product_Serial_ID");
inline const QString kSerialName = QStringLiteral("Product_Serial_Name");
inline const QString kSerialNum = QStringLiteral("Product_Serial_Num");
inline const QString kJournalID = QStringLiteral("Product_ChangeStorage_ID");

inline const QString kGetMultiStorage = QStringLiteral("ProductManagerDMForm_GetMulti_Storage");
inline const QString kGetJournal = QStringLiteral("Product_GetStorage");
inline const QString kGetStockRowsByAll = QStringLiteral("ProductManagerDMForm_GetProduct_NumbyAll");
inline const QString kGetSerials = QStringLiteral("ProductManagerDMForm_GetProduct_Serial");
// DeleteProduct and DeleteType both run this query, and one returned row is enough to refuse the
// delete.
inline const QString kCheckProductState = QStringLiteral("ProductManagerDMForm_CheckPorductState");

} // namespace KzProductNames
