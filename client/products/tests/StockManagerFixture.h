#pragma once

#include <QDateTime>
#include <QStringList>

#include "DatabaseSnapshot.h"
#include "ReviewDocumentTest.h"
#include "client/faces/KzSalesServices.h"
#include "client/products/StockManagerDM.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

// The purchase orders' tests: a client logged in as the built-in system user;
// suppliers P1 and P2 of 张三 (in the user's data scope) and P9 of 王五
// (outside it); the review tests' stock (KzReviewStock) with W2, here with
// PA (cost 5) holding 10 in W1, the serial-tracked PB (cost 20) holding 1 in
// W1 (serial S1), PC (cost 0) without a stock row, and the service PN that
// keeps no stock. The payment-account module is the orders module's,
// reached through the registry as the program reaches it.
class StockManagerFixture : public KzReviewDocumentTest
{
protected:
    void SetUp() override
    {
        KzPriorGatheringServices::setMakeDataModule(&KzPriorGatheringServices::makeOrdersDataModule);
        if (!startReviewTest())
            return;
        KzStandardCustomers::insertInto(db());
        letIntoSystemScope({KzStandardCustomers::userA});
        addSupplier(QStringLiteral("P1"), KzStandardCustomers::userA);
        addSupplier(QStringLiteral("P2"), KzStandardCustomers::userA);
        addSupplier(QStringLiteral("P9"), KzStandardCustomers::userC);
        KzReviewStock::insertInto(db(), true);
        KzReviewStock::setCost(db(), "PA", "5");
        KzReviewStock::setStock(db(), "N-A", "10");
        KzReviewStock::setStock(db(), "N-B", "1");
        exec(QStringLiteral("delete from Product_Serial where Product_Serial_Name <> 'S1'"));
        KzReviewStock::setCost(db(), "PC", "0");
        KzReviewStock::dropStockRow(db(), "N-C");
    }
    void TearDown() override
    {
        dm = nullptr;
        stopReviewTest();
        KzPriorGatheringServices::setMakeDataModule({});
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
        addDocumentLine(QStringLiteral("Stock"), order, line, product, num, price, serial);
    }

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
    // The product's stock in the warehouse (W1 unless named).
    KzMoney stockOf(const char *product, const char *storage = "W1") { return stockAt(product, storage); }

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
        return listedIn(dm->Stock_OrderDataSet, "Stock_ID", order, field);
    }

    TStockManagerDMForm *dm = nullptr;
    bool loaded = false;
};
