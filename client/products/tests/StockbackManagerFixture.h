#pragma once

#include <QDateTime>
#include <QStringList>

#include "DatabaseSnapshot.h"
#include "DocumentListTest.h"
#include "client/faces/KzSalesServices.h"
#include "client/products/StockbackManagerDM.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

// The purchase returns' tests: a client logged in as the built-in system
// user; suppliers P1 of 张三 and P2 of 李四 in the user's data scope, P9 of
// 王五 outside it and P8 of 王五 shared with the user; the review tests'
// stock (KzReviewStock: W1 holding 5 of PA (cost 10), 3 of the
// serial-tracked PB (cost 20; serials S1, S2, S3) and 10 of PC (cost 5); PN
// not kept in stock; PD (cost 4) without a stock row in W1). The payment
// module is the orders module's, reached through the registry as the
// program reaches it.
class StockbackManagerFixture : public KzDocumentListTest
{
protected:
    void SetUp() override
    {
        KzPriorGatheringServices::setMakeDataModule(&KzPriorGatheringServices::makeOrdersDataModule);
        if (!startReviewTest())
            return;
        KzStandardCustomers::insertInto(db());
        letIntoSystemScope({KzStandardCustomers::userA, KzStandardCustomers::userB});
        addSupplier(QStringLiteral("P1"), KzStandardCustomers::userA, 30);
        addSupplier(QStringLiteral("P2"), KzStandardCustomers::userB, 30);
        addSupplier(QStringLiteral("P8"), KzStandardCustomers::userC, 30);
        addSupplier(QStringLiteral("P9"), KzStandardCustomers::userC, 30);
        kzInsertRow(db(), QStringLiteral("Provide_UserList"),
                    {{QStringLiteral("Provide_UserList_ID"), QStringLiteral("UL-P8")},
                     {QStringLiteral("Provide_ID"), QStringLiteral("P8")},
                     {QStringLiteral("User_ID"), QString(kzSystemUserId)}});
        KzReviewStock::insertInto(db());
    }
    void TearDown() override
    {
        dm = nullptr;
        stopReviewTest();
        KzPriorGatheringServices::setMakeDataModule({});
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
        addDocumentLine(QStringLiteral("Stockback"), ret, line, product, num, price, serial);
    }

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
    QStringList listedIds() { return listedIdsIn(dm->Stockback_OrderDataSet, "Stockback_ID"); }
    // The listed row's field.
    QString listed(const QString &ret, const char *field)
    {
        return listedIn(dm->Stockback_OrderDataSet, "Stockback_ID", ret, field);
    }

    TStockbackManagerDMForm *dm = nullptr;
};
