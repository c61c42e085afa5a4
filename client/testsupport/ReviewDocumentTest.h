#pragma once

// What the review tests of every document kind share: the system user
// logged in with the server's date fixed, one set of stock rows, and the
// reads and rows those tests write about documents, stock and accounts.
// Each kind's fixture adds only its documents, its module and its snapshot.
// Header only: the module tests link the modules, the test support does
// not.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>

#include "ModuleClientTest.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/schema/KzSchema.h"

// The stock the review tests stand on: warehouse W1 "一号仓" (and W2
// "二号仓" when asked); PA "甲" (cost 10) with 5 in W1 (stock row N-A); the
// serial-tracked PB "乙" (cost 20) with 3 in W1 (N-B: serials S1, S2, S3,
// each in stock); PC "丙" (cost 5) with 10 in W1 (N-C); PN "服务", which
// keeps no stock; PD "丁" (cost 4) without a stock row. A kind that needs
// other figures states them after the set with the setters below.
struct KzReviewStock
{
    static void insertInto(const TestMainDb &db, bool secondWarehouse = false)
    {
        addStorage(db, QStringLiteral("W1"), QStringLiteral("一号仓"));
        if (secondWarehouse)
            addStorage(db, QStringLiteral("W2"), QStringLiteral("二号仓"));
        addProduct(db, QStringLiteral("PA"), QStringLiteral("甲"), money("10"));
        addProduct(db, QStringLiteral("PB"), QStringLiteral("乙"), money("20"), true, true);
        addProduct(db, QStringLiteral("PC"), QStringLiteral("丙"), money("5"));
        addProduct(db, QStringLiteral("PN"), QStringLiteral("服务"), money("0"), false);
        addProduct(db, QStringLiteral("PD"), QStringLiteral("丁"), money("4"));
        addStock(db, QStringLiteral("N-A"), QStringLiteral("PA"), QStringLiteral("W1"), money("5"));
        addStock(db, QStringLiteral("N-B"), QStringLiteral("PB"), QStringLiteral("W1"), money("3"));
        addStock(db, QStringLiteral("N-C"), QStringLiteral("PC"), QStringLiteral("W1"), money("10"));
        for (const char *serial : {"S1", "S2", "S3"})
            addSerial(db, QStringLiteral("N-B"), QString::fromLatin1(serial), 1);
    }

    // The amount of stock row `row`.
    static void setStock(const TestMainDb &db, const char *row, const char *amount)
    {
        db.exec(QStringLiteral("update Product_Num set Product_Num_Amount = %1 where Product_Num_ID = '%2'")
                    .arg(QLatin1String(amount), QLatin1String(row)));
    }
    static void setCost(const TestMainDb &db, const char *product, const char *cost)
    {
        db.exec(QStringLiteral("update Product set Product_Cost = %1 where Product_ID = '%2'")
                    .arg(QLatin1String(cost), QLatin1String(product)));
    }
    // Stock row `row` gone, with its serials.
    static void dropStockRow(const TestMainDb &db, const char *row)
    {
        db.exec(QStringLiteral("delete from Product_Serial where Product_Num_ID = '%1'").arg(QLatin1String(row)));
        db.exec(QStringLiteral("delete from Product_Num where Product_Num_ID = '%1'").arg(QLatin1String(row)));
    }
    // Serial `name`'s count (0: sold).
    static void setSerial(const TestMainDb &db, const char *name, int num)
    {
        db.exec(QStringLiteral("update Product_Serial set Product_Serial_Num = %1 where Product_Serial_Name = '%2'")
                    .arg(num)
                    .arg(QLatin1String(name)));
    }
};

class KzReviewDocumentTest : public KzModuleClientTest
{
protected:
    static QDate today() { return QDate(2026, 12, 14); }

    // Logs in as the system user at 10:00 today; false when the test cannot
    // go on (SetUp then returns at once).
    bool startReviewTest() { return logInAsSystemUser(QDateTime(today(), QTime(10, 0))); }
    void stopReviewTest()
    {
        client.reset();
        access.reset();
    }

    // The system group's data scope holds these users' parties.
    void letIntoSystemScope(std::initializer_list<QString> users)
    {
        for (const QString &user : users)
            kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                        {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-") + user},
                         {QStringLiteral("User_ID"), user},
                         {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
    }

    // Supplier `id` named 供应商<id>, owned by `owner`, with its payment
    // cycle when given.
    void addSupplier(const QString &id, const QString &owner, const QVariant &cycle = QVariant())
    {
        KzTestRow row = {{QStringLiteral("Provide_ID"), id},
                         {QStringLiteral("Provide_Name"), QStringLiteral("供应商") + id},
                         {QStringLiteral("User_ID"), owner}};
        if (cycle.isValid())
            row << qMakePair(QStringLiteral("Provide_Cycle"), cycle);
        kzInsertRow(db(), QStringLiteral("Provide"), row);
    }

    // Line `line` of document `doc` in `<table>_Detail`: `num` of `product`
    // (named as its key) at `price`, the total rounded.
    void addDocumentLine(const QString &table, const QString &doc, const QString &line, const QString &product,
                         const char *num, const char *price, const QString &serial = QString())
    {
        kzInsertRow(db(), table + QStringLiteral("_Detail"),
                    {{table + QStringLiteral("_Detail_ID"), line},
                     {table + QStringLiteral("_ID"), doc},
                     {QStringLiteral("Product_ID"), product},
                     {QStringLiteral("Product_Name"), product},
                     {QStringLiteral("Product_Num"), QVariant::fromValue(money(num))},
                     {QStringLiteral("Product_Price"), QVariant::fromValue(money(price))},
                     {QStringLiteral("Product_Total"), QVariant::fromValue((money(num) * money(price)).rounded())},
                     {QStringLiteral("Product_Serial"), serial}});
    }

    void exec(const QString &sql) { db().exec(sql); }
    // The first column of the first row of `sql` as an amount; 0 when no row.
    KzMoney figure(const QString &sql)
    {
        const KzDataPacket rows = queryDb(db(), sql);
        return rows.rows.isEmpty() ? KzMoney() : moneyAt(rows, 0, 0);
    }
    // The amount of stock row `row`.
    KzMoney stockOf(const char *row)
    {
        return figure(QStringLiteral("select Product_Num_Amount from Product_Num where Product_Num_ID = '%1'")
                          .arg(QLatin1String(row)));
    }
    // The product's stock in the warehouse; 0 without a row.
    KzMoney stockAt(const char *product, const char *storage)
    {
        return figure(QStringLiteral("select Product_Num_Amount from Product_Num where Product_ID = '%1' "
                                     "and Product_Storage_ID = '%2'")
                          .arg(QLatin1String(product), QLatin1String(storage)));
    }
    // The balance of the party's payment account in `currency`.
    KzMoney balanceOf(const QString &company, const QString &currency = QStringLiteral("RMB"))
    {
        return figure(QStringLiteral("select Sale_Prior_Gathering_Money from Sale_Prior_Gathering "
                                     "where Sale_Prior_Gathering_Company_ID = '%1' and CurrencyFormat = '%2'")
                          .arg(company, currency));
    }

    // The listed row's field, or "<not listed>".
    static QString listedIn(KzDataSet &list, const char *idField, const QString &id, const char *field)
    {
        if (!list.Locate(QString::fromLatin1(idField), id))
            return QStringLiteral("<not listed>");
        return list.FieldByName(QString::fromLatin1(field)).AsString();
    }
    // The keys of every listed row, sorted.
    static QStringList listedIdsIn(KzDataSet &list, const char *idField)
    {
        QStringList ids;
        for (list.First(); !list.Eof(); list.Next())
            ids << list.FieldByName(QString::fromLatin1(idField)).AsString();
        ids.sort();
        return ids;
    }
};
