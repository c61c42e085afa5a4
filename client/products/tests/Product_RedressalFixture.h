#pragma once

#include <QDateTime>
#include <QStringList>

#include <functional>

#include "DatabaseSnapshot.h"
#include "ModuleClientTest.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/products/Product_RedressalManagerDM.h"
#include "common/dataset/KzField.h"

// The storage transfers' tests: a client logged in as the built-in system
// user on either database; warehouses W1 "一号仓" and W2 "二号仓"; W1 holds
// 10 of PA (cost 10), 3 of the serial-tracked PB (cost 20; serials S1, S2,
// S3) and 5 of PC (cost 5); W2 holds 2 of PC and nothing else; PN is not
// kept in stock.
class Product_RedressalFixture : public KzModuleClientTest
{
protected:
    static QDate today() { return QDate(2026, 12, 14); }

    void SetUp() override
    {
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        addStorage(db(), QStringLiteral("W1"), QStringLiteral("一号仓"));
        addStorage(db(), QStringLiteral("W2"), QStringLiteral("二号仓"));
        addProduct(db(), QStringLiteral("PA"), QStringLiteral("PA"), money("10"));
        addProduct(db(), QStringLiteral("PB"), QStringLiteral("PB"), money("20"), true, true);
        addProduct(db(), QStringLiteral("PC"), QStringLiteral("PC"), money("5"));
        addProduct(db(), QStringLiteral("PN"), QStringLiteral("PN"), money("0"), false);
        addStock(db(), QStringLiteral("N-A"), QStringLiteral("PA"), QStringLiteral("W1"), money("10"));
        addStock(db(), QStringLiteral("N-B"), QStringLiteral("PB"), QStringLiteral("W1"), money("3"));
        addStock(db(), QStringLiteral("N-C"), QStringLiteral("PC"), QStringLiteral("W1"), money("5"));
        addStock(db(), QStringLiteral("N-C2"), QStringLiteral("PC"), QStringLiteral("W2"), money("2"));
        for (const char *serial : {"S1", "S2", "S3"})
            addSerial(db(), QStringLiteral("N-B"), QString::fromLatin1(serial), 1);
        // Every question but the stock question is answered Yes.
        messages.answer = KzClientMessages::Yes;
    }
    void TearDown() override
    {
        dm = nullptr;
        client.reset();
        access.reset();
    }

    void addTransfer(const QString &id, const QString &no, const QString &from = QStringLiteral("一号仓"),
                     const QString &to = QStringLiteral("二号仓"), const QString &maker = QString(),
                     const QString &memo = QString())
    {
        kzInsertRow(db(), QStringLiteral("Product_Redressal"),
                    {{QStringLiteral("Product_Redressal_ID"), id},
                     {QStringLiteral("Product_Redressal_NO"), no},
                     {QStringLiteral("Product_Redressal_Date"), QDateTime(today(), QTime())},
                     {QStringLiteral("Product_Redressal_From"), from},
                     {QStringLiteral("Product_Redressal_To"), to},
                     {QStringLiteral("Product_Redressal_Maker"), QStringLiteral("admin")},
                     {QStringLiteral("Product_Redressal_MakerUserID"), maker.isEmpty() ? client->User_ID() : maker},
                     {QStringLiteral("Product_Redressal_Memo"), memo},
                     {QStringLiteral("Product_Redressal_Review"), 0}});
    }
    void addLine(const QString &transfer, const QString &line, const QString &product, const char *num,
                 const QString &serial = QString())
    {
        kzInsertRow(db(), QStringLiteral("Product_Redressal_Detail"),
                    {{QStringLiteral("Product_Redressal_Detail_ID"), line},
                     {QStringLiteral("Product_Redressal_ID"), transfer},
                     {QStringLiteral("Product_ID"), product},
                     {QStringLiteral("Product_Name"), product},
                     {QStringLiteral("Product_Num"), QVariant::fromValue(money(num))},
                     {QStringLiteral("Product_Price"), QVariant::fromValue(money("7"))},
                     {QStringLiteral("Product_Serial"), serial}});
    }
    void exec(const QString &sql) { db().exec(sql); }

    // Every figure a review or unreview touches: stock rows (by product and
    // warehouse), serial rows (by name and the warehouse of their stock
    // row), costs, the transfers' flags and the journal.
    QStringList state()
    {
        return kzDatabaseSnapshot(
            db(),
            {
                {"stock", QStringLiteral("select Product_ID, Product_Storage_ID, Product_Num_Amount from Product_Num")},
                {"serials",
                 QStringLiteral("select Product_Serial.Product_Serial_Name, Product_Num.Product_Storage_ID, "
                                "Product_Serial.Product_Serial_Num from Product_Serial left join Product_Num "
                                "on Product_Num.Product_Num_ID = Product_Serial.Product_Num_ID")},
                {"costs", QStringLiteral("select Product_ID, Product_Cost from Product")},
                {"transfers",
                 QStringLiteral(
                     "select Product_Redressal_ID, Product_Redressal_ReviewUser, Product_Redressal_ReviewDate, "
                     "Product_Redressal_Review from Product_Redressal")},
                {"journal",
                 QStringLiteral("select Product_ID, Product_Storage_ID, Product_Num from Product_ChangeStorage")},
            });
    }
    KzMoney figure(const QString &sql)
    {
        const KzDataPacket rows = queryDb(db(), sql);
        return rows.rows.isEmpty() ? KzMoney() : moneyAt(rows, 0, 0);
    }
    KzMoney stockOf(const char *product, const char *storage)
    {
        return figure(QStringLiteral("select Product_Num_Amount from Product_Num where Product_ID = '%1' "
                                     "and Product_Storage_ID = '%2'")
                          .arg(QLatin1String(product), QLatin1String(storage)));
    }

    // The registry's module, its list of every state loaded and positioned
    // on the transfer.
    TProduct_RedressalManagerDMForm &module(const QString &current = QString())
    {
        if (!dm) {
            dm = TProduct_RedressalManagerDMForm::instance();
            dm->StockQuestion = [this](const QString &name) {
                asked << name;
                if (onAsk)
                    onAsk(name);
                return answer;
            };
        }
        KzDocumentFilter all;
        all.State = 2;
        dm->Search(all);
        if (!current.isEmpty())
            dm->MainDataSet.Locate(QStringLiteral("Product_Redressal_ID"), current);
        return *dm;
    }
    QString listed(const QString &transfer, const char *field)
    {
        KzDataSet &list = dm->MainDataSet;
        if (!list.Locate(QStringLiteral("Product_Redressal_ID"), transfer))
            return QStringLiteral("<not listed>");
        return list.FieldByName(QString::fromLatin1(field)).AsString();
    }

    TProduct_RedressalManagerDMForm *dm = nullptr;
    bool answer = true;
    QStringList asked;
    QStringList baseline;
    std::function<void(const QString &name)> onAsk;
};
