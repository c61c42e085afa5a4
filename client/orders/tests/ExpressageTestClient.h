#pragma once

#include <QDateTime>

#include <memory>

#include "ExpenseTestClient.h"
#include "client/orders/ExpressageManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"

// The courier module's tests: the parties of the expense tests (customers
// C1, C2 of 张三 and C3 of 李四, CS, supplier PS and channel HS of the user,
// supplier PA and channel HA of 张三), two couriers (EA "A顺丰", listed first, and EB "B圆通") and
// consignments stored straight into the database.
class ExpressageTestClient : public ExpenseTestClient
{
protected:
    void prepareSuite() override
    {
        courier(QStringLiteral("EA"), QStringLiteral("A顺丰"));
        courier(QStringLiteral("EB"), QStringLiteral("B圆通"));
    }
    void TearDown() override { ExpenseTestClient::TearDown(); }

    void courier(const QString &id, const QString &name)
    {
        kzInsertRow(db(), QStringLiteral("Expressage"),
                    {{QStringLiteral("Expressage_ID"), id}, {QStringLiteral("Expressage_Name"), name}});
    }
    struct StoredConsignment
    {
        QString id;
        QString courier;
        QString custId; // empty: null
        QString custName = {};
        QString memo = {};
        QDate sent = today();
    };
    void consign(const StoredConsignment &c)
    {
        const auto orNull = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        kzInsertRow(db(), QStringLiteral("Consignment"),
                    {{QStringLiteral("Consignment_ID"), c.id},
                     {QStringLiteral("Expressage_ID"), c.courier},
                     {QStringLiteral("Consignment_Cust_ID"), orNull(c.custId)},
                     {QStringLiteral("Consignment_Cust_Name"), orNull(c.custName)},
                     {QStringLiteral("Consignment_Memo"), orNull(c.memo)},
                     {QStringLiteral("User_Name"), QStringLiteral("admin")},
                     {QStringLiteral("Consignment_SendDate"), QDateTime(c.sent, QTime(0, 0))}});
    }
    qint64 stored(const QString &table, const QString &keyColumn, const QString &id)
    {
        return db().count(QStringLiteral("select count(*) from %1 where %2=%3").arg(table, keyColumn, db().p(1)), {id});
    }
    qint64 storedConsignment(const QString &id)
    {
        return stored(QStringLiteral("Consignment"), QStringLiteral("Consignment_ID"), id);
    }
    QVariant storedColumn(const QString &id, const QString &column)
    {
        const KzDataPacket rows = queryDb(
            db(), QStringLiteral("select %1 from Consignment where Consignment_ID=%2").arg(column, db().p(1)), {id});
        return rows.rows.isEmpty() ? QVariant() : rows.rows[0][0];
    }

    // The registered module, as the sales face reaches it.
    TExpressageManagerDMForm &couriersModule() { return *TExpressageManagerDMForm::instance(); }
    static QStringList ids(KzDataSet &list, const QString &keyField)
    {
        QStringList result;
        for (list.First(); !list.Eof(); list.Next())
            result << list.FieldByName(keyField).AsString();
        result.sort();
        return result;
    }
};
