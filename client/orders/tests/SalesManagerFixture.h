#pragma once

#include <QDateTime>
#include <QStringList>

#include <memory>

#include "DatabaseSnapshot.h"
#include "ModuleClientTest.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/orders/SalesManagerDM.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

// The sale orders' tests: a client logged in as the built-in system user,
// the standard customers (C1, C2 of 张三 and C3 of 李四 in the user's data
// scope; C9 of 王五 outside it), channel CH1, warehouse W1 holding 5 of PA
// (cost 10), 3 of the serial-tracked PB (cost 20; serials S1, S2, S3) and 10
// of PC (cost 5), and the product PN that is not kept in stock.
class SalesManagerFixture : public KzModuleClientTest
{
protected:
    static QDate today() { return QDate(2026, 12, 14); }

    void SetUp() override
    {
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        KzStandardCustomers::insertInto(db());
        kzInsertCustomer(db(), QStringLiteral("C9"), KzStandardCustomers::userC);
        for (const QString &user : {KzStandardCustomers::userA, KzStandardCustomers::userB})
            kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                        {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-") + user},
                         {QStringLiteral("User_ID"), user},
                         {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
        kzInsertRow(db(), QStringLiteral("Channel"),
                    {{QStringLiteral("Channel_ID"), QStringLiteral("CH1")},
                     {QStringLiteral("Channel_Name"), QStringLiteral("渠道CH1")},
                     {QStringLiteral("User_ID"), KzStandardCustomers::userA}});
        addStorage(db(), QStringLiteral("W1"), QStringLiteral("一号仓"));
        addProduct(db(), QStringLiteral("PA"), QStringLiteral("甲"), money("10"));
        addProduct(db(), QStringLiteral("PB"), QStringLiteral("乙"), money("20"), true, true);
        addProduct(db(), QStringLiteral("PC"), QStringLiteral("丙"), money("5"));
        addProduct(db(), QStringLiteral("PN"), QStringLiteral("服务"), money("0"), false);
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
    }

    struct Order
    {
        QString id;
        QString serial;
        QString party = QStringLiteral("C1");
        const char *amount = "0";
        const char *paid = "0";
        QVariant integral = QVariant();
        QString currency = QStringLiteral("RMB");
        QString memo = QString();
    };
    void addOrder(const Order &o)
    {
        kzInsertRow(db(), QStringLiteral("Sale_Order"),
                    {{QStringLiteral("Sale_Order_ID"), o.id},
                     {QStringLiteral("Sale_Order_SerialNO"), o.serial},
                     {QStringLiteral("Cust_ID"), o.party},
                     {QStringLiteral("Sale_Order_Date"), QDateTime(today(), QTime())},
                     {QStringLiteral("Sale_Order_Money"), QVariant::fromValue(money(o.amount))},
                     {QStringLiteral("Sale_Order_PayMoney"), QVariant::fromValue(money(o.paid))},
                     {QStringLiteral("Sale_Order_Review"), 0},
                     {QStringLiteral("Sale_Order_Integral"), o.integral},
                     {QStringLiteral("CurrencyFormat"), o.currency},
                     {QStringLiteral("Sale_Order_Memo"), o.memo},
                     {QStringLiteral("User_Name"), QStringLiteral("admin")},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
    }
    void addLine(const QString &order, const QString &line, const QString &product, const char *num, const char *price,
                 const QString &serial = QString())
    {
        kzInsertRow(db(), QStringLiteral("Sale_Order_Detail"),
                    {{QStringLiteral("Sale_Order_Detail_ID"), line},
                     {QStringLiteral("Sale_Order_ID"), order},
                     {QStringLiteral("Product_ID"), product},
                     {QStringLiteral("Product_Name"), product},
                     {QStringLiteral("Product_Num"), QVariant::fromValue(money(num))},
                     {QStringLiteral("Product_Price"), QVariant::fromValue(money(price))},
                     {QStringLiteral("Product_Total"), QVariant::fromValue(money(price) * 1)},
                     {QStringLiteral("Product_Serial"), serial}});
    }
    void turnPointsOn()
    {
        kzInsertLookup(db(), QStringLiteral("OPT-INT"), QStringLiteral("SystemOptions"), QStringLiteral("UseIntegral"),
                       QStringLiteral("yes"));
        client->InitSystemOptions();
    }
    void exec(const QString &sql) { db().exec(sql); }

    // Every figure a review or unreview touches, keys aside where they are
    // made anew: stock rows, serial rows, costs, orders, line costs, points,
    // accounts and their lines, and the stock journal.
    QStringList state()
    {
        return kzDatabaseSnapshot(
            db(),
            QList<KzSnapshotPart>{
                {"stock", QStringLiteral("select Product_Num_ID, Product_Num_Amount from Product_Num")},
                {"serials", QStringLiteral("select Product_Serial_Name, Product_Serial_Num from Product_Serial")},
                {"costs", QStringLiteral("select Product_ID, Product_Cost from Product")},
                {"orders",
                 QStringLiteral(
                     "select Sale_Order_ID, Sale_Order_ReviewUserName, Sale_Order_ReviewDate, Sale_Order_Review "
                     "from Sale_Order")},
                {"lines", QStringLiteral("select Sale_Order_Detail_ID, Product_Cost from Sale_Order_Detail")},
                {"linetotals", QStringLiteral("select Sale_Order_Detail_ID, Product_CostTotal from Sale_Order_Detail")},
                {"points", QStringLiteral("select Cust_ID, Cust_Rate, Cust_Integral from Customers")},
            } + kzAccountSnapshotParts()
                + QList<KzSnapshotPart>{
                    {"journal", QStringLiteral("select Product_ID, Product_Num from Product_ChangeStorage")},
                });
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

    // The module made fresh (the registry's), its list of the source loaded
    // and positioned on the order.
    TSalesManagerDMForm &module(TSale_OrderType source = SOTCustomer, const QString &current = QString())
    {
        if (!dm) {
            dm = TSalesManagerDMForm::instance();
            dm->StockQuestion = [this](const QString &name) {
                asked << name;
                if (onAsk)
                    onAsk(name);
                return answer;
            };
        }
        if (dm->CurrentType != source || !loaded) {
            dm->GetData(source, KzSaleOrderFilter{});
            loaded = true;
        }
        if (!current.isEmpty())
            dm->Sale_OrderDataSet.Locate(QStringLiteral("Sale_Order_ID"), current);
        return *dm;
    }
    // The listed row's field.
    QString listed(const QString &order, const char *field)
    {
        KzDataSet &list = dm->Sale_OrderDataSet;
        if (!list.Locate(QStringLiteral("Sale_Order_ID"), order))
            return QStringLiteral("<not listed>");
        return list.FieldByName(QString::fromLatin1(field)).AsString();
    }

    TSalesManagerDMForm *dm = nullptr;
    bool loaded = false;
    bool answer = true;
    QStringList asked;
    // What the database should hold after a path that saves nothing.
    QStringList baseline;
    std::function<void(const QString &name)> onAsk;
};
