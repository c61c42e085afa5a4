#pragma once

#include <QDateTime>
#include <QStringList>

#include <memory>

#include "DatabaseSnapshot.h"
#include "DocumentListTest.h"
#include "client/orders/SalesManagerDM.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

// The sale orders' tests: a client logged in as the built-in system user,
// the standard customers (C1, C2 of 张三 and C3 of 李四 in the user's data
// scope; C9 of 王五 outside it), channel CH1 and the review tests' stock
// (KzReviewStock: W1 holding 5 of PA, 3 of the serial-tracked PB with
// serials S1, S2, S3 and 10 of PC; PN not kept in stock).
class SalesManagerFixture : public KzDocumentListTest
{
protected:
    void SetUp() override
    {
        if (!startReviewTest())
            return;
        KzStandardCustomers::insertInto(db());
        kzInsertCustomer(db(), QStringLiteral("C9"), KzStandardCustomers::userC);
        letIntoSystemScope({KzStandardCustomers::userA, KzStandardCustomers::userB});
        kzInsertRow(db(), QStringLiteral("Channel"),
                    {{QStringLiteral("Channel_ID"), QStringLiteral("CH1")},
                     {QStringLiteral("Channel_Name"), QStringLiteral("渠道CH1")},
                     {QStringLiteral("User_ID"), KzStandardCustomers::userA}});
        KzReviewStock::insertInto(db());
    }
    void TearDown() override
    {
        dm = nullptr;
        stopReviewTest();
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
        addDocumentLine(QStringLiteral("Sale_Order"), order, line, product, num, price, serial);
    }
    void turnPointsOn()
    {
        kzInsertLookup(db(), QStringLiteral("OPT-INT"), QStringLiteral("SystemOptions"), QStringLiteral("UseIntegral"),
                       QStringLiteral("yes"));
        client->InitSystemOptions();
    }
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
        return listedIn(dm->Sale_OrderDataSet, "Sale_Order_ID", order, field);
    }

    TSalesManagerDMForm *dm = nullptr;
    bool loaded = false;
    bool answer = true;
    QStringList asked;
    // What the database should hold after a path that saves nothing.
    QStringList baseline;
    std::function<void(const QString &name)> onAsk;
};
