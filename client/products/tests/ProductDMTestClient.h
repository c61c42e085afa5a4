#pragma once

#include <QDateTime>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include <sqlite3.h>

#include "ClientTestSupport.h"
#include "ModuleClientTest.h"
#include "ProductDialogPlays.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/products/ProductManagerDM.h"
#include "client/products/Product_TypeAttribute.h"
#include "client/products/ProductsDialogs.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"

// The product data module's tests: a client logged in as the built-in system
// user on the road the test is instantiated for, the server's date fixed, and
// the module made fresh.
class ProductDMTestClient : public KzModuleClientTest
{
protected:
    static QDate today() { return QDate(2026, 12, 14); }

    void SetUp() override
    {
        kzAddProductsDialogs(kzModuleDialogs());
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
    }
    void TearDown() override
    {
        dialogs.set({});
        dm.reset();
        client.reset();
        access.reset();
    }

    // Acts in the module's dialogs in place of a user.
    ProductDialogPlays dialogs;

    QString p(int n) { return db().p(n); }
    void exec(const QString &sql, const QVariantList &binds = {}) { db().exec(sql, binds); }
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return db().count(sql, binds); }

    TProductManagerDMForm &module()
    {
        if (!dm)
            dm = std::make_unique<TProductManagerDMForm>();
        return *dm;
    }

    // A right group that is not the system group; the client logs in under
    // it, so that its rights are read anew.
    void logInLimited()
    {
        kzLoginLimitedGroup(db(), *client, QStringLiteral("0A0A0A0A-0000-0000-0000-0000000000PD"));
        ASSERT_FALSE(client->IsSystemAccount());
    }
    void grant(const QString &storage)
    {
        kzInsertRow(db(), QStringLiteral("Product_Storage_Right"),
                    {{QStringLiteral("Product_Storage_Right_ID"), QStringLiteral("R-") + storage},
                     {QStringLiteral("User_ID"), QString(kzSystemUserId)},
                     {QStringLiteral("Product_Storage_ID"), storage}});
    }
    void addType(const QString &id, const QString &name, const QString &parent)
    {
        kzInsertRow(db(), QStringLiteral("Product_Type"),
                    {{QStringLiteral("Product_Type_ID"), id},
                     {QStringLiteral("Product_Type_Name"), name},
                     {QStringLiteral("Product_Type_ParentID"), parent}});
    }
    void setProductField(const QString &product, const QString &field, const QVariant &value)
    {
        exec(QStringLiteral("update Product set %1=%2 where Product_ID=%3").arg(field, p(1), p(2)), {value, product});
    }
    KzMoney amountOf(const QString &stockRow)
    {
        return moneyAt(
            queryDb(db(),
                    QStringLiteral("select Product_Num_Amount from Product_Num where Product_Num_ID=%1").arg(p(1)),
                    {stockRow}),
            0, 0);
    }
    // The product of the name as the only row of the product list.
    void listProduct(const QString &name)
    {
        module().SearchProduct(name);
        ASSERT_EQ(module().Product_DataSet.RecordCount(), 1) << name.toStdString();
    }

    // Makes every `operation` on `table` fail in the database itself.
    void failOn(const QString &table, const QString &operation)
    {
        const QString trigger = QStringLiteral("kz_fail_%1_%2").arg(table, operation).toLower();
        if (db().type() == TKzDBType::ADO) {
            exec(QStringLiteral("create or replace function kz_fail() returns trigger language plpgsql as "
                                "'begin raise exception ''forced failure''; end'"));
            exec(QStringLiteral("create trigger %1 before %2 on %3 for each row execute function kz_fail()")
                     .arg(trigger, operation, table));
            return;
        }
        sqlite3 *file = nullptr;
        ASSERT_EQ(sqlite3_open(db().name().toUtf8().constData(), &file), SQLITE_OK);
        const QByteArray sql =
            QStringLiteral("create trigger %1 before %2 on %3 begin select raise(abort, 'forced failure'); end")
                .arg(trigger, operation, table)
                .toUtf8();
        EXPECT_EQ(sqlite3_exec(file, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(file);
    }
    static QString errorOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const KzError &e) {
            return e.message();
        }
        return QString();
    }

    std::unique_ptr<TProductManagerDMForm> dm;
};

// A type tree as the window builds it: the root "1" and nodes by id.
struct ProductTypeTestTree
{
    QTreeWidget tree;
    QHash<QString, QTreeWidgetItem *> nodes;

    ProductTypeTestTree()
    {
        auto *root = new TProductTypeNode(
            std::make_shared<TProduct_TypeAttribute>(QStringLiteral("All"), QStringLiteral("1"), QString()));
        tree.addTopLevelItem(root);
        nodes.insert(QStringLiteral("1"), root);
    }
    QTreeWidgetItem *add(const QString &id, const QString &name, const QString &parent)
    {
        auto *node = new TProductTypeNode(std::make_shared<TProduct_TypeAttribute>(name, id, parent));
        nodes.value(parent)->addChild(node);
        nodes.insert(id, node);
        return node;
    }
};
