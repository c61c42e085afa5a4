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

class StockDialogsTest : public ::testing::TestWithParam<TestRoad>
{
protected:
    void SetUp() override
    {
        if (roadNeedsPostgres(GetParam()) && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        if (GetParam() == TestRoad::LocalSqlite)
            folder.makeJet();
        else
            folder.makePostgres();
        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        ASSERT_TRUE(access->roadOpen()) << messages.errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)));
        client = std::make_unique<TDM_ClientForm>(access.get());
        client->setUser_Name(QStringLiteral("admin"));
        client->setRight_Module_ID(QString(kzSystemGroupId));
        client->setUser_ID(QString(kzSystemUserId));
    }
    void TearDown() override
    {
        client.reset();
        access.reset();
    }

    TestMainDb &db() { return *folder.db; }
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
        db().exec(QStringLiteral("insert into Right_Module (Right_Module_ID, Right_Module_Name, "
                                 "Right_Module_IsSystem) values (%1, 'limited', 0)")
                      .arg(db().p(1)),
                  {kStockLimitedGroup});
        db().exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                                 "Right_Group_RightType) select Right_Class_ID || '-S', %1, Right_Class_ID, 63 "
                                 "from Right_Class")
                      .arg(db().p(1)),
                  {kStockLimitedGroup});
        for (const auto &[name, value] : bits)
            db().exec(QStringLiteral("update Right_Group set Right_Group_RightType=%1 where Right_Module_ID=%2 and "
                                     "Right_Class_ID=(select Right_Class_ID from Right_Class where "
                                     "Right_Class_Name=%3)")
                          .arg(db().p(1), db().p(2), db().p(3)),
                      {value, kStockLimitedGroup, name});
        client->setRight_Module_ID(kStockLimitedGroup);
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

    MessageRecorder messages;
    ClientFolder folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> client;
    QString currentProduct;
    QStringList positioned;
};

// Acts on the next modal dialog of class T as soon as it shows.
template <typename T>
void whenModalShows(std::function<void(T *)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}
