#pragma once

#include <QDateTime>
#include <QStringList>
#include <QUuid>

#include "DatabaseSnapshot.h"
#include "DocumentListTest.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "client/orders/SalebackManagerDM.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

// The sales returns' tests: a client logged in as the built-in system user;
// the standard customers (C1, C2 of 张三 and C3 of 李四 in the user's data
// scope), C9 of 王五 outside it and C8 of 王五 shared with the user; channel
// CH1 of 张三; the review tests' stock (KzReviewStock: W1 holding 5 of PA
// (cost 10), 3 of the serial-tracked PB (cost 20) and 10 of PC (cost 5); PN
// not kept in stock; PD (cost 4) without a stock row in W1), here with
// serial S1 sold (count 0). The payment module is the orders module's,
// reached through the registry as the program reaches it.
class SalebackManagerFixture : public KzDocumentListTest
{
protected:
    void SetUp() override
    {
        KzPriorGatheringServices::setMakeDataModule([] { return new TPriorGatheringManagerDMForm(nullptr); });
        if (!startReviewTest())
            return;
        KzStandardCustomers::insertInto(db());
        kzInsertCustomer(db(), QStringLiteral("C8"), KzStandardCustomers::userC);
        kzInsertCustomer(db(), QStringLiteral("C9"), KzStandardCustomers::userC);
        kzInsertRow(db(), QStringLiteral("Cust_User_List"),
                    {{QStringLiteral("Cust_User_List_ID"), QStringLiteral("UL-C8")},
                     {QStringLiteral("Cust_ID"), QStringLiteral("C8")},
                     {QStringLiteral("User_ID"), QString(kzSystemUserId)}});
        letIntoSystemScope({KzStandardCustomers::userA, KzStandardCustomers::userB});
        kzInsertRow(db(), QStringLiteral("Channel"),
                    {{QStringLiteral("Channel_ID"), QStringLiteral("CH1")},
                     {QStringLiteral("Channel_Name"), QStringLiteral("渠道CH1")},
                     {QStringLiteral("Channel_Cycle"), 45},
                     {QStringLiteral("User_ID"), KzStandardCustomers::userA}});
        KzReviewStock::insertInto(db());
        KzReviewStock::setSerial(db(), "S1", 0);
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
        QString party = QStringLiteral("C1");
        const char *amount = "0";
        const char *refunded = "0";
        QString currency = QStringLiteral("RMB");
        QString memo = QString();
        QDate date = today();
    };
    void addReturn(const Return &r)
    {
        kzInsertRow(db(), QStringLiteral("Saleback_Order"),
                    {{QStringLiteral("Saleback_Order_ID"), r.id},
                     {QStringLiteral("Saleback_Order_SerialNO"), r.serial},
                     {QStringLiteral("Cust_ID"), r.party},
                     {QStringLiteral("Saleback_Order_Date"), QDateTime(r.date, QTime())},
                     {QStringLiteral("Saleback_Order_Money"), QVariant::fromValue(money(r.amount))},
                     {QStringLiteral("Saleback_Order_PayMoney"), QVariant::fromValue(money(r.refunded))},
                     {QStringLiteral("Saleback_Order_Review"), 0},
                     {QStringLiteral("CurrencyFormat"), r.currency},
                     {QStringLiteral("Saleback_Order_Memo"), r.memo},
                     {QStringLiteral("User_Name"), QStringLiteral("admin")},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("W1")}});
    }
    void addLine(const QString &ret, const QString &line, const QString &product, const char *num, const char *price,
                 const QString &serial = QString())
    {
        addDocumentLine(QStringLiteral("Saleback_Order"), ret, line, product, num, price, serial);
    }
    // An account of `company` holding one line of `amount` under `serial` on
    // `side` ("In" or "Out"); the balance follows the line.
    void addAccountLine(const QString &account, const QString &company, const char *side, const QString &serial,
                        const char *amount, const QString &currency = QStringLiteral("RMB"))
    {
        const bool in = QLatin1String(side) == QLatin1String("In");
        kzInsertRow(db(), QStringLiteral("Sale_Prior_Gathering"),
                    {{QStringLiteral("Sale_Prior_Gathering_ID"), account},
                     {QStringLiteral("Sale_Prior_Gathering_Company_ID"), company},
                     {QStringLiteral("Sale_Prior_Gathering_Money"),
                      QVariant::fromValue(in ? money(amount) : KzMoney() - money(amount))},
                     {QStringLiteral("CurrencyFormat"), currency}});
        addLineOn(account, side, serial, amount);
    }
    void addLineOn(const QString &account, const char *side, const QString &serial, const char *amount)
    {
        const QString s = QLatin1String(side);
        kzInsertRow(
            db(), QStringLiteral("Sale_Prior_Gathering_") + s,
            {{QStringLiteral("Sale_Prior_Gathering_%1_ID").arg(s), QUuid::createUuid().toString(QUuid::WithoutBraces)},
             {QStringLiteral("Sale_Prior_Gathering_ID"), account},
             {QStringLiteral("Sale_Prior_Gathering_%1_Money").arg(s), QVariant::fromValue(money(amount))},
             {QStringLiteral("Sale_Prior_Gathering_%1_OrderID").arg(s), serial}});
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
                 QStringLiteral("select Saleback_Order_ID, Saleback_Order_ReviewUserName, Saleback_Order_ReviewDate, "
                                "Saleback_Order_Review from Saleback_Order")},
                {"lines", QStringLiteral("select Saleback_Order_Detail_ID, Product_Num from Saleback_Order_Detail")},
            } + kzAccountSnapshotParts()
                + QList<KzSnapshotPart>{
                    {"journal",
                     QStringLiteral("select Product_ID, Product_Storage_ID, Product_Num from Product_ChangeStorage")},
                });
    }
    KzMoney serialCount(const char *name)
    {
        return figure(QStringLiteral("select Product_Serial_Num from Product_Serial where Product_Serial_Name = '%1'")
                          .arg(QLatin1String(name)));
    }

    // The module (the registry's), its list of `source` loaded by `filter`
    // and positioned on `current`.
    TSalebackManagerDMForm &module(const QString &current = QString(), TSaleback_OrderType source = SOTCustomer,
                                   const KzDocumentFilter &filter = {})
    {
        if (!dm)
            dm = TSalebackManagerDMForm::instance();
        dm->Search(source, filter);
        if (!current.isEmpty())
            dm->Saleback_OrderDataSet.Locate(QStringLiteral("Saleback_Order_ID"), current);
        return *dm;
    }
    QStringList listedIds() { return listedIdsIn(dm->Saleback_OrderDataSet, "Saleback_Order_ID"); }
    // The listed row's field.
    QString listed(const QString &ret, const char *field)
    {
        return listedIn(dm->Saleback_OrderDataSet, "Saleback_Order_ID", ret, field);
    }

    TSalebackManagerDMForm *dm = nullptr;
};
