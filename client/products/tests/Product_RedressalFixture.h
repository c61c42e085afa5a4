#pragma once

#include <QDateTime>
#include <QStringList>

#include <functional>

#include "DatabaseSnapshot.h"
#include "ReviewDocumentTest.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/products/Product_RedressalManagerDM.h"
#include "client/products/ProductsDialogs.h"
#include "common/dataset/KzField.h"

// The storage transfers' tests: a client logged in as the built-in system
// user on either database; the review tests' stock (KzReviewStock) with
// warehouses W1 "一号仓" and W2 "二号仓", here with W1 holding 10 of PA
// (cost 10), 3 of the serial-tracked PB (cost 20; serials S1, S2, S3) and 5
// of PC (cost 5) and W2 holding 2 of PC and nothing else; PN is not kept in
// stock.
class Product_RedressalFixture : public KzReviewDocumentTest
{
protected:
    void SetUp() override
    {
        if (!startReviewTest())
            return;
        kzAddProductsDialogs(kzModuleDialogs());
        KzReviewStock::insertInto(db(), true);
        KzReviewStock::setStock(db(), "N-A", "10");
        KzReviewStock::setStock(db(), "N-C", "5");
        addStock(db(), QStringLiteral("N-C2"), QStringLiteral("PC"), QStringLiteral("W2"), money("2"));
        // Every question but the stock question is answered Yes.
        messages.answer = KzClientMessages::Yes;
    }
    void TearDown() override
    {
        dm = nullptr;
        stopReviewTest();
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
    KzMoney stockOf(const char *product, const char *storage) { return stockAt(product, storage); }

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
        return listedIn(dm->MainDataSet, "Product_Redressal_ID", transfer, field);
    }

    TProduct_RedressalManagerDMForm *dm = nullptr;
    bool answer = true;
    QStringList asked;
    QStringList baseline;
    std::function<void(const QString &name)> onAsk;
};
