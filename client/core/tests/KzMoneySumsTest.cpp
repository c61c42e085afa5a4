// Money summed in SQL arrives exact on both databases: the embedded file
// keeps money as floating point, where ten thousand lines of 0.1 add up to
// 1000.0000000001588. The purchase and sales summary and the stock total
// (screens), the sale order's head as its print reads it, and an account's
// stored balance all come out at four decimals.
#include <string>

#include <gtest/gtest.h>

#include "ModuleClientTest.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzMoney.h"

namespace {

struct SumCase
{
    const char *name;
    int lines;
    const char *each;
    const char *total;
};

const SumCase kSumCases[] = {
    {"ten thousand lines of 0.1", 10000, "0.1", "1000"},
    {"three lines of 0.3333", 3, "0.3333", "0.9999"},
    {"0.7 over seven lines of 0.1", 7, "0.1", "0.7"},
};

KzMoney amount(const char *text)
{
    KzMoney out;
    EXPECT_TRUE(KzMoney::fromString(QString::fromLatin1(text), &out)) << text;
    return out;
}

// The value as the client received it, when it is an amount of at most four
// decimals; otherwise every digit the floating point value carries.
QString exactText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<KzMoney>())
        return value.value<KzMoney>().toString();
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        return QStringLiteral("not a number: ") + value.toString();
    KzMoney m;
    if (!KzMoney::fromDouble(d, &m) || m.toDouble() != d)
        return QString::number(d, 'g', 17);
    return m.toString();
}

std::string fieldText(const KzDataPacket &packet, const QString &keyField, const QString &key, const char *field)
{
    KzDataSet rows;
    rows.setData(packet);
    const int keyAt = rows.fieldIndex(keyField);
    const int at = rows.fieldIndex(QString::fromLatin1(field));
    if (keyAt < 0 || at < 0)
        return std::string("no field ") + field;
    for (int r = 0; r < rows.RecordCount(); ++r)
        if (rows.valueAt(r, keyAt).toString() == key)
            return exactText(rows.valueAt(r, at)).toStdString();
    return "no row " + key.toStdString();
}

class KzMoneySumsTest : public KzModuleClientTest
{
protected:
    void SetUp() override { logInAsSystemUser(); }

    // `count` rows of `table` made in the database itself: ids prefix1..N.
    void insertMany(int count, const QString &table, const QString &columns, const QString &values)
    {
        db().exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                 "insert into %2 (%3) select %4 from n")
                      .arg(count)
                      .arg(table, columns, values));
    }

    // One reviewed sale order of product P1 with `c.lines` lines, each of
    // quantity and amount `c.each`, paid by as many receipts of `c.each` into
    // the customer's account; the product kept in as many warehouses, `c.each`
    // in each. The order's own amount is the expected total.
    void makeDocuments(const SumCase &c)
    {
        const QString each = QString::fromLatin1(c.each);
        addProduct(db(), QStringLiteral("P1"), QStringLiteral("打印纸"), KzMoney());
        kzInsertCustomer(db(), QStringLiteral("C1"), client->User_ID());
        kzInsertRow(db(), QStringLiteral("Sale_Order"),
                    {{QStringLiteral("Sale_Order_ID"), QStringLiteral("SO1")},
                     {QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("XS-1")},
                     {QStringLiteral("Cust_ID"), QStringLiteral("C1")},
                     {QStringLiteral("Sale_Order_Date"), QDateTime(QDate(2026, 12, 1), QTime(9, 0))},
                     {QStringLiteral("Sale_Order_Money"), QVariant::fromValue(amount(c.total))},
                     {QStringLiteral("Sale_Order_PayMoney"), QVariant::fromValue(KzMoney())},
                     {QStringLiteral("Sale_Order_Review"), 1},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("1")},
                     {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")}});
        insertMany(c.lines, QStringLiteral("Sale_Order_Detail"),
                   QStringLiteral("Sale_Order_Detail_ID, Sale_Order_ID, Product_ID, Product_Name, Product_Num, "
                                  "Product_Total"),
                   QStringLiteral("'D' || i, 'SO1', 'P1', '打印纸', %1, %1").arg(each));
        insertMany(c.lines, QStringLiteral("Product_Num"),
                   QStringLiteral("Product_Num_ID, Product_ID, Product_Storage_ID, Product_Num_Amount"),
                   QStringLiteral("'N' || i, 'P1', 'W' || i, %1").arg(each));
        kzInsertRow(db(), QStringLiteral("Sale_Prior_Gathering"),
                    {{QStringLiteral("Sale_Prior_Gathering_ID"), QStringLiteral("A1")},
                     {QStringLiteral("Sale_Prior_Gathering_Company_ID"), QStringLiteral("C1")},
                     {QStringLiteral("Sale_Prior_Gathering_Money"), QVariant::fromValue(KzMoney())},
                     {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")}});
        insertMany(c.lines, QStringLiteral("Sale_Prior_Gathering_In"),
                   QStringLiteral("Sale_Prior_Gathering_In_ID, Sale_Prior_Gathering_ID, Sale_Prior_Gathering_In_Money, "
                                  "Sale_Prior_Gathering_In_OrderID"),
                   QStringLiteral("'I' || i, 'A1', %1, 'XS-1'").arg(each));
    }
};

} // namespace

TEST_P(KzMoneySumsTest, SumsOfMoneyArriveAtFourDecimals)
{
    for (const SumCase &c : kSumCases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("delete from Sale_Prior_Gathering_In"));
        for (const char *table :
             {"Sale_Prior_Gathering", "Product_Num", "Sale_Order_Detail", "Sale_Order", "Customers", "Product"})
            db().exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
        makeDocuments(c);
        const std::string total = amount(c.total).toString().toStdString();

        // The purchase and sales summary over every date and warehouse.
        const KzDataPacket summary =
            access->GetData(QStringLiteral("CostManagerDMForm_GetDataAll"), {}, {},
                            QStringLiteral("&Stock_Date,&Sale_Order_Date,&Saleback_Order_Date,&Stockback_Date"),
                            {QVariant(), QVariant(), QVariant(), QVariant()});
        for (const char *field : {"Sale_Num", "Sale_Money", "Product_Storage"})
            EXPECT_EQ(fieldText(summary, QStringLiteral("Product_ID"), QStringLiteral("P1"), field), total) << field;

        // A product's stock over all warehouses, as the stock checks and the
        // product window read it.
        const KzDataPacket stock = access->GetData(QStringLiteral("ProductManagerDMForm_GetNum"),
                                                   {QStringLiteral("Product_ID")}, {QStringLiteral("P1")});
        EXPECT_EQ(fieldText(stock, QStringLiteral("Product_ID"), QStringLiteral("P1"), "Num"), total);

        // The sale order's head as the list shows it and the print copies it:
        // the receipts as the amount paid, nothing owed.
        const KzDataPacket head = access->GetData(
            QStringLiteral("SalesManager_Sale_Order"), {QStringLiteral("Sale_Order_ID")}, {QStringLiteral("SO1")},
            QStringLiteral("&User_ID,&Right_Module_ID,&str"),
            {kzQuotedLiteral(client->User_ID()), kzQuotedLiteral(client->Right_Module_ID()), QString()});
        EXPECT_EQ(fieldText(head, QStringLiteral("Sale_Order_ID"), QStringLiteral("SO1"), "Sale_Order_PayMoney"),
                  total);
        EXPECT_EQ(fieldText(head, QStringLiteral("Sale_Order_ID"), QStringLiteral("SO1"), "Sale_Order_ArrearageMoney"),
                  "0");

        // The account's balance set from its lines in the database, stored
        // exactly and listed beside its receipts.
        access->ExecSQL(QStringLiteral("PriorGatheringManagerDM_SetBalance"), {}, {},
                        QStringLiteral("&Company_ID,&CurrencyFormat"),
                        {kzQuotedLiteral(QStringLiteral("C1")), kzQuotedLiteral(QStringLiteral("RMB"))},
                        QStringLiteral("InsertLog_PriorGathering"));
        EXPECT_EQ(db().count(QStringLiteral("select count(*) from Sale_Prior_Gathering "
                                            "where Sale_Prior_Gathering_Money = %1")
                                 .arg(QString::fromStdString(total))),
                  1);
        const KzDataPacket accounts = access->GetData(QStringLiteral("PriorGatheringManagerDM_CheckMain"), {}, {});
        for (const char *field : {"Sale_Prior_Gathering_Money", "InMoney"})
            EXPECT_EQ(fieldText(accounts, QStringLiteral("Sale_Prior_Gathering_ID"), QStringLiteral("A1"), field),
                      total)
                << field;
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, KzMoneySumsTest, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);
