#pragma once

// The product window's tests: a client logged in as the built-in system user
// on a local SQLite file or the throwaway PostgreSQL, a few types, products,
// warehouses and journal rows in the database, the data module's type and
// product lists read from them, and the window over the module.

#include <QCoreApplication>
#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

#include "ClientTestSupport.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/products/ProductManager.h"
#include "client/products/ProductManagerDM.h"
#include "client/widgets/TRootForm.h"
#include "common/dataset/KzDataSet.h"
#include "common/schema/KzSchema.h"

class ProductWindowTest : public ::testing::TestWithParam<TestRoad>
{
protected:
    static constexpr const char *LimitedGroup = "0A0A0A0A-0000-0000-0000-00000000A11D";

    void SetUp() override
    {
        if (roadNeedsPostgres(GetParam()) && !TestPgServer::available())
            GTEST_SKIP() << "no PostgreSQL test cluster (run through scripts/with-postgres.sh)";
        folder = std::make_unique<ClientFolder>();
        if (GetParam() == TestRoad::LocalSqlite)
            folder->makeJet();
        else
            folder->makePostgres();
        access = std::make_unique<TDM_DataAccessForm>(folder->path());
        ASSERT_TRUE(access->roadOpen()) << messages.errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)));
        client = std::make_unique<TDM_ClientForm>(access.get());
        client->setDateTimeSource([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
        client->setUser_Name(QStringLiteral("admin"));
        client->setRight_Module_ID(QString(kzSystemGroupId));
        client->setUser_ID(QString(kzSystemUserId));
    }

    void TearDown() override
    {
        closeWindow();
        client.reset();
        access.reset();
        folder.reset();
    }

    TestMainDb &db() { return *folder->db; }

    // The registry's data module.
    TProductManagerDMForm *dm() { return TProductManagerDMForm::Instance(); }

    // The data module's own operations (lists, commands) are there; tests of

    // A type row in the database.
    void addType(const QString &id, const QString &name, const QString &parent)
    {
        kzInsertRow(db(), QStringLiteral("Product_Type"),
                    {{QStringLiteral("Product_Type_ID"), id},
                     {QStringLiteral("Product_Type_Name"), name},
                     {QStringLiteral("Product_Type_ParentID"), parent}});
    }

    // The module's type list as the database holds it.
    void readTypes()
    {
        dm()->Product_TypeDataSet.setData(queryDb(
            db(),
            QStringLiteral("select Product_Type_ID, Product_Type_Name, Product_Type_ParentID from Product_Type")));
    }

    // The module's product list: the given products as the database holds them.
    void readProducts(const QString &where)
    {
        dm()->Product_DataSet.setData(
            queryDb(db(), QStringLiteral("select Product.*, '' as Product_Type_Name from Product ") + where));
    }

    // The user's group becomes a group outside the system group that holds
    // every right but those named, whose bits are given; the user may use
    // the warehouses listed.
    void loginLimited(const QList<QPair<QString, int>> &classBits, const QStringList &warehouses = {})
    {
        const QString group = QString::fromLatin1(LimitedGroup);
        kzInsertRow(db(), QStringLiteral("Right_Module"),
                    {{QStringLiteral("Right_Module_ID"), group},
                     {QStringLiteral("Right_Module_Name"), QStringLiteral("仓管员")},
                     {QStringLiteral("Right_Module_IsSystem"), 0}});
        db().exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                                 "Right_Group_RightType) select 'G-' || Right_Class_ID, %1, Right_Class_ID, 63 "
                                 "from Right_Class")
                      .arg(db().p(1)),
                  {group});
        for (const auto &[name, bits] : classBits)
            db().exec(QStringLiteral("update Right_Group set Right_Group_RightType=%1 where Right_Module_ID=%2 and "
                                     "Right_Class_ID=(select Right_Class_ID from Right_Class where "
                                     "Right_Class_Name=%3)")
                          .arg(db().p(1), db().p(2), db().p(3)),
                      {bits, group, name});
        int n = 0;
        for (const QString &storage : warehouses)
            kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                        {{QStringLiteral("Product_Storage_Right_ID"), QStringLiteral("R-%1").arg(++n)},
                         {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                         {QStringLiteral("Product_Storage_ID"), storage}});
        client->setRight_Module_ID(group);
    }

    TProductManagerForm *openWindow()
    {
        closeWindow();
        giveSources();
        window = CreateForm<TProductManagerForm>();
        window->resize(1280, 800);
        return window;
    }

    // The grids show the module's lists through its sources; a module built
    // before its sources gets them here, so that what the window shows can
    // be looked at all the same.
    void giveSources()
    {
        TProductManagerDMForm *m = dm();
        const QList<QPair<KzDataSource * TProductManagerDMForm::*, KzDataSet TProductManagerDMForm::*>> pairs = {
            {&TProductManagerDMForm::Product_Source, &TProductManagerDMForm::Product_DataSet},
            {&TProductManagerDMForm::ChangeStorage_Source, &TProductManagerDMForm::ChangeStorage_DataSet},
            {&TProductManagerDMForm::Product_NumSource, &TProductManagerDMForm::Product_NumDataSet},
            {&TProductManagerDMForm::Product_Serial_Source, &TProductManagerDMForm::Product_Serial_DataSet},
            {&TProductManagerDMForm::Multi_StorageSource, &TProductManagerDMForm::Multi_StorageDataSet},
            {&TProductManagerDMForm::Storage_RightSource, &TProductManagerDMForm::Storage_RightDataSet},
            {&TProductManagerDMForm::ProductStorageSource, &TProductManagerDMForm::ProductStorageDataSet},
        };
        for (const auto &[source, rows] : pairs)
            if (!(m->*source))
                m->*source = new KzDataSource(&(m->*rows), m);
    }

    void closeWindow()
    {
        if (!window)
            return;
        window->deleteLater();
        QCoreApplication::sendPostedEvents(window, QEvent::DeferredDelete);
        window = nullptr;
    }

    MessageRecorder messages;
    std::unique_ptr<ClientFolder> folder;
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> client;
    TProductManagerForm *window = nullptr;
};
