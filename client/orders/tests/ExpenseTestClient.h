#pragma once

#include <QDateTime>

#include <memory>

#include "ClientTestSupport.h"
#include "ModuleClientTest.h"
#include "OrdersSettingsFixture.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/faces/KzCustomersServices.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/orders/ExpenseManagerDM.h"
#include "client/orders/OrdersDialogs.h"
#include "client/orders/OrdersServices.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

// The expense module's tests: a client logged in as the built-in system user
// on the road the test is instantiated for, the server's date fixed, the
// orders module's sales face installed (so that the expense dialog opens
// for real), and parties of every kind:
//   customers C1, C2 of 张三 (U-A) and C3 of 李四 (U-B), and CS of the user;
//   supplier PS of the user, supplier PA of 张三;
//   channel HS of the user, channel HA of 张三.
class ExpenseTestClient : public KzModuleClientTest
{
protected:
    static QDate today() { return QDate(2026, 12, 14); }
    static QString me() { return QString(kzSystemUserId); }

    void SetUp() override
    {
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        KzStandardCustomers::insertInto(db());
        party(QStringLiteral("Customers"), QStringLiteral("Cust"), QStringLiteral("CS"), QStringLiteral("客户CS"),
              me());
        party(QStringLiteral("Provide"), QStringLiteral("Provide"), QStringLiteral("PS"), QStringLiteral("供应商PS"),
              me());
        party(QStringLiteral("Provide"), QStringLiteral("Provide"), QStringLiteral("PA"), QStringLiteral("供应商PA"),
              KzStandardCustomers::userA);
        party(QStringLiteral("Channel"), QStringLiteral("Channel"), QStringLiteral("HS"), QStringLiteral("渠道HS"),
              me());
        party(QStringLiteral("Channel"), QStringLiteral("Channel"), QStringLiteral("HA"), QStringLiteral("渠道HA"),
              KzStandardCustomers::userA);
        KzSalesFace::install(&services);
        kzAddOrdersDialogs(kzModuleDialogs());
        KzCustomersFace::standIn().calls.clear();
        if (!HasFatalFailure())
            prepareSuite();
    }
    void TearDown() override
    {
        KzSalesFace::install(nullptr);
        dm.reset();
        client.reset();
        access.reset();
    }

    void party(const QString &table, const QString &prefix, const QString &id, const QString &name,
               const QString &owner)
    {
        const QString key =
            prefix == QLatin1String("Cust") ? QStringLiteral("Cust_ID") : prefix + QStringLiteral("_ID");
        kzInsertRow(db(), table,
                    {{key, id}, {prefix + QStringLiteral("_Name"), name}, {QStringLiteral("User_ID"), owner}});
    }

    // An expense stored straight into the database.
    struct StoredExpense
    {
        QString id;
        QString owner;
        QString custId;       // empty: null
        QString channelId;    // empty: null
        QString memo = {};    // empty: null
        QString orderId = {}; // empty: null
        bool reviewed = false;
        QDate date = today();
    };
    void store(const StoredExpense &e)
    {
        const auto orNull = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        kzInsertRow(db(), QStringLiteral("Expense"),
                    {{QStringLiteral("Expense_ID"), e.id},
                     {QStringLiteral("User_ID"), e.owner},
                     {QStringLiteral("Cust_ID"), orNull(e.custId)},
                     {QStringLiteral("Channel_ID"), orNull(e.channelId)},
                     {QStringLiteral("Expense_Memo"), orNull(e.memo)},
                     {QStringLiteral("Order_ID"), orNull(e.orderId)},
                     {QStringLiteral("Expense_Reviewed"), e.reviewed ? 1 : 0},
                     {QStringLiteral("Expense_Date"), QDateTime(e.date, QTime(0, 0))},
                     {QStringLiteral("Expense_Money"), 10}});
    }
    void share(const QString &table, const QString &keyColumn, const QString &partyId)
    {
        kzInsertRow(db(), table,
                    {{table + QStringLiteral("_ID"), QStringLiteral("S-") + partyId},
                     {keyColumn, partyId},
                     {QStringLiteral("User_ID"), me()}});
    }

    TExpenseManagerDMForm &module()
    {
        if (!dm)
            dm = std::make_unique<TExpenseManagerDMForm>();
        return *dm;
    }
    // The listed expenses' ids, sorted.
    QStringList listedIds()
    {
        QStringList ids;
        KzDataSet &list = module().ExpenseDataSet;
        for (list.First(); !list.Eof(); list.Next())
            ids << list.FieldByName(QStringLiteral("Expense_ID")).AsString();
        ids.sort();
        return ids;
    }
    QStringList search(const KzExpenseFilter &filter = {})
    {
        module().Search(filter);
        return listedIds();
    }
    bool locate(const QString &id) { return module().ExpenseDataSet.Locate(QStringLiteral("Expense_ID"), id); }
    // A stored column of the expense (null when none).
    QVariant storedValue(const QString &id, const QString &column)
    {
        const KzDataPacket rows =
            queryDb(db(), QStringLiteral("select %1 from Expense where Expense_ID=%2").arg(column, db().p(1)), {id});
        return rows.rows.isEmpty() ? QVariant() : rows.rows[0][0];
    }
    qint64 storedCount(const QString &id)
    {
        return db().count(QStringLiteral("select count(*) from Expense where Expense_ID=%1").arg(db().p(1)), {id});
    }
    bool storedReviewed(const QString &id)
    {
        return db().count(QStringLiteral("select count(*) from Expense where Expense_ID=%1 and Expense_Reviewed<>0")
                              .arg(db().p(1)),
                          {id})
            == 1;
    }

    KzOrdersSalesServices services;
    std::unique_ptr<TExpenseManagerDMForm> dm;
};

#define EXPENSE_ROADS ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres), testRoadName
