#pragma once

#include <QDateTime>
#include <QStringList>

#include "DatabaseSnapshot.h"
#include "ModuleClientTest.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "client/products/StockbackManagerDM.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

// The purchase returns' tests: a client logged in as the built-in system
// user; suppliers P1 of 张三 and P2 of 李四 in the user's data scope, P9 of
// 王五 outside it and P8 of 王五 shared with the user; warehouse W1 holding 5
// of PA (cost 10), 3 of the serial-tracked PB (cost 20; serials S1, S2, S3)
// and 10 of PC (cost 5); the product PN that is not kept in stock; PD (cost
// 4) without a stock row in W1. The payment module is the orders module's,
// reached through the registry as the program reaches it.
class StockbackManagerFixture : public KzModuleClientTest
{
protected:
    static QDate today() { return QDate(2026, 12, 14); }

    void SetUp() override
    {
        KzPriorGatheringServices::setMakeDataModule([] { return new TPriorGatheringManagerDMForm(nullptr); });
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        KzStandardCustomers::insertInto(db());
        for (const QString &user : {KzStandardCustomers::userA, KzStandardCustomers::userB})
            kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                        {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-") + user},
                         {QStringLiteral("User_ID"), user},
                         {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
        addSupplier(QStringLiteral("P1"), KzStandardCustomers::userA);
        addSupplier(QStringLiteral("P2"), KzStandardCustomers::userB);
        addSupplier(QStringLiteral("P8"), KzStandardCustomers::userC);
        addSupplier(QStringLiteral("P9"), KzStandardCustomers::userC);
        kzInsertRow(db(), QStringLiteral("Provide_UserList"),
                    {{QStringLiteral("Provide_UserList_ID"), QStringLiteral("UL-P8")},
                     {QStringLiteral("Provide_ID"), QStringLiteral("P8")},
                     {QStringLiteral("User_ID"), QString(kzSystemUserId)}});
        addStorage(db(), QStringLiteral("W1"), QStringLiteral("一号仓"));
        addProduct(db(), QStringLiteral("PA"), QStringLiteral("甲"), money("10"));
        addProduct(db(), QStringLiteral("PB"), QStringLiteral("乙"), money("20"), true, true);
        addProduct(db(), QStringLiteral("PC"), QStringLiteral("丙"), money("5"));
        addProduct(db(), QStringLiteral("PN"), QStringLiteral("服务"), money("0"), false);
        addProduct(db(), QStringLiteral("PD"), QStringLiteral("丁"), money("4"));
        addStock(db(), QStringLiteral("N-A"), QStringLiteral("PA"), QStringLiteral("W1"), money("5"));
        addStock(db(), QStringLiteral("N-B"), QStringLiteral("PB"), QStringLiteral("W1"), money("3"));
        addStock(db(), QStringLiteral("N-C"), QStringLiteral("PC"), QStringLiteral("W1"), money("10"));
        for (const char *serial : {"S1", "S2", "S3"})
            addSerial(db(), QStringLiteral("N-B"), QString::fromLatin1(serial), 1);
    }
    void TearDown() override
    {
        dm = nullptr;
        client.reset();
        access.reset();
        KzPriorGatheringServices::setMakeDataModule({});
    }

    // Supplier `id` named 供应商<id>, owned by `owner`.
    void addSupplier(const QString &id, const QString &owner)
    {
        kzInsertRow(db(), QStringLiteral("Provide"),
                    {{QStringLiteral("Provide_ID"), id},
                     {QStringLiteral("Provide_Name"), QStringLiteral("供应商") + id},
                     {QStringLiteral("User_ID"), owner},
                     {QStringLiteral("Provide_Cycle"), 30}});
    }

    struct Return
    {
        QString id;
        QString serial;
        QString supplier = QStringLiteral("P1");
        const char *amount = "0";
        const char *refunded = "0";
        QString currency = QStringLiteral("RMB");
        QString memo = QString();
        QDate date = today();
    };
    void addReturn(const Return &r)
    {
        kzInsertRow(db(), QStringLiteral("Stockback"),
                    {{QStringLiteral("Stockback_ID"), r.id},
                     {QStringLiteral("Stockback_SerialNO"), r.serial},
                     {QStringLiteral("Provide_ID"), r.supplier},
                     {QStringLiteral("Provide_Name"), QStringLiteral("供应商") + r.supplier},
                     {QStringLiteral("Stockback_Date"), QDateTime(r.date, QTime())},
                     {QStringLiteral("Stockback_Money"), QVariant::fromValue(money(r.amount))},
                     {QStringLiteral("Stockback_PayMoney"), QVariant::fromValue(money(r.refunded))},
                     {QStringLiteral("Stockback_Review"), 0},
                     {QStringLiteral("CurrencyFormat"), r.currency},
                     {QStringLiteral("Stockback_Memo"), r.memo},
                     {QStringLiteral("User_Name"), QStringLiteral("admin")},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
    }
    void addLine(const QString &ret, const QString &line, const QString &product, const char *num, const char *price,
                 const QString &serial = QString())
    {
        kzInsertRow(db(), QStringLiteral("Stockback_Detail"),
                    {{QStringLiteral("Stockback_Detail_ID"), line},
                     {QStringLiteral("Stockback_ID"), ret},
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
    // returns, accounts and their lines, the journal.
    QStringList state()
    {
        return kzDatabaseSnapshot(
            db(),
            kzStockSnapshotParts() + QList<KzSnapshotPart>{
                {"returns",
                 QStringLiteral("select Stockback_ID, Stockback_ReviewUserName, Stockback_ReviewDate, Stockback_Review "
                                "from Stockback")},
                {"lines", QStringLiteral("select Stockback_Detail_ID, Product_Num from Stockback_Detail")},
            } + kzAccountSnapshotParts()
                + QList<KzSnapshotPart>{
                    {"journal",
                     QStringLiteral("select Product_ID, Product_Storage_ID, Product_Num from Product_ChangeStorage")},
                });
    }
    KzMoney balanceOf(const QString &supplier, const QString &currency = QStringLiteral("RMB"))
    {
        return figure(QStringLiteral("select Sale_Prior_Gathering_Money from Sale_Prior_Gathering "
                                     "where Sale_Prior_Gathering_Company_ID = '%1' and CurrencyFormat = '%2'")
                          .arg(supplier, currency));
    }
    KzMoney figure(const QString &sql)
    {
        const KzDataPacket rows = queryDb(db(), sql);
        return rows.rows.isEmpty() ? KzMoney() : moneyAt(rows, 0, 0);
    }
    KzMoney stockOf(const char *row)
    {
        return figure(QStringLiteral("select Product_Num_Amount from Product_Num where Product_Num_ID = '%1'")
                          .arg(QLatin1String(row)));
    }

    // The module (the registry's), its list loaded by `filter` and
    // positioned on `current`.
    TStockbackManagerDMForm &module(const QString &current = QString(), const KzDocumentFilter &filter = {})
    {
        if (!dm)
            dm = TStockbackManagerDMForm::instance();
        dm->Search(filter);
        if (!current.isEmpty())
            dm->Stockback_OrderDataSet.Locate(QStringLiteral("Stockback_ID"), current);
        return *dm;
    }
    QStringList listedIds()
    {
        QStringList ids;
        KzDataSet &list = dm->Stockback_OrderDataSet;
        for (list.First(); !list.Eof(); list.Next())
            ids << list.FieldByName(QStringLiteral("Stockback_ID")).AsString();
        ids.sort();
        return ids;
    }
    // The listed row's field.
    QString listed(const QString &ret, const char *field)
    {
        KzDataSet &list = dm->Stockback_OrderDataSet;
        if (!list.Locate(QStringLiteral("Stockback_ID"), ret))
            return QStringLiteral("<not listed>");
        return list.FieldByName(QString::fromLatin1(field)).AsString();
    }

    TStockbackManagerDMForm *dm = nullptr;
};
