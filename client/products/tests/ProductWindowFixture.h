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
#include "ModuleClientTest.h"
#include "ProductDialogPlays.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/products/ProductManager.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/ProductsDialogs.h"
#include "client/widgets/TRootForm.h"
#include "common/dataset/KzDataSet.h"
#include "common/schema/KzSchema.h"

class ProductWindowTest : public KzModuleClientTest
{
protected:
    static constexpr const char *LimitedGroup = "0A0A0A0A-0000-0000-0000-00000000A11D";

    // Acts in the data module's dialogs in place of a user.
    ProductDialogPlays dialogs;

    void SetUp() override
    {
        kzAddProductsDialogs(kzModuleDialogs());
        if (!logInAsSystemUser(QDateTime(QDate(2026, 12, 14), QTime(10, 0))))
            return;
    }

    void TearDown() override
    {
        dialogs.set({});
        closeWindow();
        client.reset();
        access.reset();
    }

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
        int n = 0;
        for (const QString &storage : warehouses)
            kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                        {{QStringLiteral("Product_Storage_Right_ID"), QStringLiteral("R-%1").arg(++n)},
                         {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                         {QStringLiteral("Product_Storage_ID"), storage}});
        // The warehouses first: the client reads its rights anew at the login.
        kzLoginLimitedGroup(db(), *client, QString::fromLatin1(LimitedGroup), classBits);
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

    TProductManagerForm *window = nullptr;
};
