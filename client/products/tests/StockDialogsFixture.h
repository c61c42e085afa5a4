#pragma once

// The stock and serial dialogs' tests run in a client logged in as the
// built-in system user on a local SQLite file or the throwaway PostgreSQL,
// with the product module's current product put into its product list.

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ClientTestSupport.h"
#include "ModalDialogs.h"
#include "ModuleClientTest.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/products/ProductManagerDM.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

inline const QString kStockLimitedGroup = QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000S1");

class StockDialogsTest : public KzModuleClientTest
{
protected:
    void SetUp() override
    {
        if (!logInAsSystemUser(QDateTime()))
            return;
    }
    void TearDown() override
    {
        client.reset();
        access.reset();
    }

    TProductManagerDMForm *dm() { return TProductManagerDMForm::Instance(); }

    // Makes the product the module's current product, as the window's list
    // shows it (with its type's name).
    void makeCurrent(const QString &productId, const QString &typeName = QStringLiteral("电脑"))
    {
        const KzDataPacket rows = queryDb(db(),
                                          QStringLiteral("select Product_Name, Product_Spec, Product_Unit, "
                                                         "Product_Cost, Product_Price, Product_IsStorage, "
                                                         "Product_UseSerial from Product where Product_ID=%1")
                                              .arg(db().p(1)),
                                          {productId});
        ASSERT_EQ(rows.rows.rowCount(), 1);
        KzDataSet &list = dm()->Product_DataSet;
        list.CreateDataSet({{QStringLiteral("Product_ID"), KzFieldType::String, 36},
                            {QStringLiteral("Product_Name"), KzFieldType::String, 100},
                            {QStringLiteral("Product_Type_Name"), KzFieldType::String, 100},
                            {QStringLiteral("Product_Spec"), KzFieldType::String, 100},
                            {QStringLiteral("Product_Unit"), KzFieldType::String, 100},
                            {QStringLiteral("Product_Cost"), KzFieldType::Currency},
                            {QStringLiteral("Product_Price"), KzFieldType::Currency},
                            {QStringLiteral("Product_IsStorage"), KzFieldType::Boolean},
                            {QStringLiteral("Product_UseSerial"), KzFieldType::Boolean}});
        KzDataSet stored;
        stored.setData(rows);
        list.Append();
        list.FieldByName(QStringLiteral("Product_ID")).setAsString(productId);
        list.FieldByName(QStringLiteral("Product_Type_Name")).setAsString(typeName);
        for (const char *field : {"Product_Name", "Product_Spec", "Product_Unit", "Product_Cost", "Product_Price",
                                  "Product_IsStorage", "Product_UseSerial"})
            list.FieldByName(QString::fromLatin1(field))
                .setValue(stored.FieldByName(QString::fromLatin1(field)).Value());
        list.Post();
        list.MergeChangeLog();
        currentProduct = productId;
    }

    // What the module does when the dialog chooses a warehouse: the stock
    // row of the current product there (made when missing), loaded with the
    // product's other rows and made current.
    QString positionOnStorage(const QString &storageId)
    {
        positioned.append(storageId);
        const QString id = DM_ClientForm->StockServices().GetProduct_Num_ID(currentProduct, storageId);
        KzDataSet &rows = dm()->Product_NumDataSet;
        rows.setData(access->GetData(QStringLiteral("ProductManagerDMForm_GetProduct_NumbyAll"),
                                     {QStringLiteral("Product_Num.Product_ID")}, {currentProduct}));
        rows.Locate(QStringLiteral("Product_Num_ID"), id);
        return id;
    }

    // A group outside the system group, with every right but those given
    // (class name -> right value); the client logs in under it again.
    void loginLimited(const QList<QPair<QString, int>> &bits = {})
    {
        kzLoginLimitedGroup(db(), *client, kStockLimitedGroup, bits);
    }
    void grantStorage(const QString &userId, const QString &storageId)
    {
        kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                    {{QStringLiteral("Product_Storage_Right_ID"), NewGUIDText()},
                     {QStringLiteral("User_ID"), userId},
                     {QStringLiteral("Product_Storage_ID"), storageId}});
    }

    // The serial rows of a list as "name;count" in list order.
    static QStringList serialRows(const KzDataSet &list)
    {
        QStringList rows;
        if (!list.Active())
            return rows;
        const int name = list.fieldIndex(QStringLiteral("Product_Serial_Name"));
        const int num = list.fieldIndex(QStringLiteral("Product_Serial_Num"));
        for (int row = 0; row < list.RecordCount(); ++row)
            rows.append(list.valueAt(row, name).toString() + u';' + QString::number(list.valueAt(row, num).toInt()));
        return rows;
    }

    QString currentProduct;
    QStringList positioned;
};
