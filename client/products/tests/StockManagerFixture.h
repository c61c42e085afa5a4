#pragma once

#include <QDateTime>
#include <QStringList>

#include "DatabaseSnapshot.h"
#include "ModuleClientTest.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/faces/KzSalesServices.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "client/products/StockManagerDM.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

// The purchase orders' tests: a client logged in as the built-in system user;
// suppliers P1 and P2 of 张三 (in the user's data scope) and P9 of 王五
// (outside it); warehouses W1 and W2; PA (cost 5) with 10 in W1, the
// serial-tracked PB (cost 20) with 1 in W1 (serial S1), PC (cost 0) without a
// stock row, and the service PN that keeps no stock. The payment-account
// module is the orders module's, reached through the registry as the program
// reaches it.
class StockManagerFixture : public KzModuleClientTest
{
protected:
    static QDate today() { return QDate(2026, 12, 14); }

    void SetUp() override
    {
        KzPriorGatheringServices::setMakeDataModule([] { return new TPriorGatheringManagerDMForm(nullptr); });
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        KzStandardCustomers::insertInto(db());
        kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                    {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-A")},
                     {QStringLiteral("User_ID"), KzStandardCustomers::userA},
                     {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
        addSupplier(QStringLiteral("P1"), KzStandardCustomers::userA);
        addSupplier(QStringLiteral("P2"), KzStandardCustomers::userA);
        addSupplier(QStringLiteral("P9"), KzStandardCustomers::userC);
        addStorage(db(), QStringLiteral("W1"), QStringLiteral("一号仓"));
        addStorage(db(), QStringLiteral("W2"), QStringLiteral("二号仓"));
        addProduct(db(), QStringLiteral("PA"), QStringLiteral("甲"), money("5"));
        addProduct(db(), QStringLiteral("PB"), QStringLiteral("乙"), money("20"), true, true);
        addProduct(db(), QStringLiteral("PC"), QStringLiteral("丙"), money("0"));
        addProduct(db(), QStringLiteral("PN"), QStringLiteral("服务"), money("0"), false);
        addStock(db(), QStringLiteral("N-A"), QStringLiteral("PA"), QStringLiteral("W1"), money("10"));
        addStock(db(), QStringLiteral("N-B"), QStringLiteral("PB"), QStringLiteral("W1"), money("1"));
        addSerial(db(), QStringLiteral("N-B"), QStringLiteral("S1"), 1);
    }
    void TearDown() override
    {
        dm = nullptr;
        client.reset();
        access.reset();
        KzPriorGatheringServices::setMakeDataModule({});
    }

    void addSupplier(const QString &id, const QString &owner)
    {
        kzInsertRow(db(), QStringLiteral("Provide"),
                    {{QStringLiteral("Provide_ID"), id},
                     {QStringLiteral("Provide_Name"), QStringLiteral("供应商") + id},
                     {QStringLiteral("User_ID"), owner}});
    }

    struct Order
    {
        QString id;
        QString serial;
        QString supplier = QStringLiteral("P1");
        const char *amount = "0";
        const char *paid = "0";
        QString memo = QString();
        QString storage = QStringLiteral("W1");
        QString currency = QStringLiteral("RMB");
    };
    void addOrder(const Order &o)
    {
        kzInsertRow(db(), QStringLiteral("Stock"),
                    {{QStringLiteral("Stock_ID"), o.id},
                     {QStringLiteral("Stock_SerialNO"), o.serial},
                     {QStringLiteral("Provide_ID"), o.supplier},
                     {QStringLiteral("Provide_Name"), QStringLiteral("供应商") + o.supplier},
                     {QStringLiteral("Stock_Date"), QDateTime(today(), QTime())},
                     {QStringLiteral("Stock_Money"), QVariant::fromValue(money(o.amount))},
                     {QStringLiteral("Stock_PayMoney"), QVariant::fromValue(money(o.paid))},
                     {QStringLiteral("Stock_Review"), 0},
                     {QStringLiteral("CurrencyFormat"), o.currency},
                     {QStringLiteral("Stock_Memo"), o.memo},
                     {QStringLiteral("Stock_UserName"), QStringLiteral("admin")},
                     {QStringLiteral("Product_Storage_ID"), o.storage}});
    }
    void addLine(const QString &order, const QString &line, const QString &product, const char *num, const char *price,
                 const QString &serial = QString())
    {
        kzInsertRow(db(), QStringLiteral("Stock_Detail"),
                    {{QStringLiteral("Stock_Detail_ID"), line},
                     {QStringLiteral("Stock_ID"), order},
                     {QStringLiteral("Product_ID"), product},
                     {QStringLiteral("Product_Name"), product},
                     {QStringLiteral("Product_Num"), QVariant::fromValue(money(num))},
                     {QStringLiteral("Product_Price"), QVariant::fromValue(money(price))},
                     {QStringLiteral("Product_Total"), QVariant::fromValue((money(num) * money(price)).rounded())},
                     {QStringLiteral("Product_Serial"), serial}});
    }
    void exec(const QString &sql) { db().exec(sql); }

    // Every figure a review or unreview touches, keys aside where they are
    // made anew: stock rows by product and warehouse, serial rows, costs,
    // orders, accounts and their lines, the journal and the older arrears.
    QStringList state()
    {
        return kzDatabaseSnapshot(
            db(),
            kzStockSnapshotParts() + QList<KzSnapshotPart>{
                {"orders",
                 QStringLiteral("select Stock_ID, Stock_ReviewUserName, Stock_ReviewDate, Stock_Review from Stock")},
            } + kzAccountSnapshotParts()
                + QList<KzSnapshotPart>{
                    {"journal", QStringLiteral("select Product_ID, Product_Num from Product_ChangeStorage")},
                    {"arrears",
                     QStringLiteral("select Stock_Arrearage_ID, Stock_Arrearage_Money from Stock_Arrearage")},
                });
    }
    KzMoney figure(const QString &sql)
    {
        const KzDataPacket rows = queryDb(db(), sql);
        return rows.rows.isEmpty() ? KzMoney() : moneyAt(rows, 0, 0);
    }
    KzMoney stockOf(const char *product, const char *storage = "W1")
    {
        return figure(QStringLiteral("select Product_Num_Amount from Product_Num where Product_ID = '%1' "
                                     "and Product_Storage_ID = '%2'")
                          .arg(QLatin1String(product), QLatin1String(storage)));
    }
    KzMoney balanceOf(const QString &supplier)
    {
        return figure(QStringLiteral("select Sale_Prior_Gathering_Money from Sale_Prior_Gathering "
                                     "where Sale_Prior_Gathering_Company_ID = '%1'")
                          .arg(supplier));
    }

    // The module (the registry's), its list loaded and standing on the order.
    TStockManagerDMForm &module(const QString &current = QString())
    {
        if (!dm)
            dm = TStockManagerDMForm::instance();
        if (!loaded) {
            dm->GetData(KzDocumentFilter{});
            loaded = true;
        }
        if (!current.isEmpty())
            dm->Stock_OrderDataSet.Locate(QStringLiteral("Stock_ID"), current);
        return *dm;
    }
    // The listed row's field.
    QString listed(const QString &order, const char *field)
    {
        KzDataSet &list = dm->Stock_OrderDataSet;
        if (!list.Locate(QStringLiteral("Stock_ID"), order))
            return QStringLiteral("<not listed>");
        return list.FieldByName(QString::fromLatin1(field)).AsString();
    }

    TStockManagerDMForm *dm = nullptr;
    bool loaded = false;
};
