/*
 * Seeds a test database for a logged-in client and reads the payment tables back as plain text, so
 * that a test compares what was stored, not what a dataset still holds. SetUp() logs in first and
 * then inserts the rows; module() builds the data module on its first use, and TearDown() releases
 * it ahead of the client. The readers query the tables directly and return sorted lists, while the
 * add helpers write rows past the module.
 */
#pragma once

#include <QDateTime>
#include <QStringList>

#include <memory>
#include <ostream>

#include "ModuleClientTest.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/orders/OrdersDialogs.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "client/testsupport/QStringPrinter.h"
#include "common/schema/KzSchema.h"

// The payment accounts' tests: a client logged in as the built-in system
// user, the standard customers (C1, C2 of 张三 and C3 of 李四 in the user's
// data scope; C9 of 王五 outside it), channel CH1, suppliers P1 and P2, and
// the data module made fresh.
class PriorGatheringFixture : public KzModuleClientTest
{
protected:
    static QDate today() { return QDate(2026, 12, 14); }

    void SetUp() override
    {
        // The payment data module's editors, as the module's registration says.
        kzAddOrdersDialogs(kzModuleDialogs());
        // Without a login the rows are left out; the return ends SetUp() alone.
        if (!logInAsSystemUser(QDateTime(today(), QTime(10, 0))))
            return;
        KzStandardCustomers::insertInto(db());
        kzInsertCustomer(db(), QStringLiteral("C9"), KzStandardCustomers::userC);
        // One row for each owner in the system group's scope; userC gets none, which is why C9
        // stays out of sight.
        for (const QString &user : {KzStandardCustomers::userA, KzStandardCustomers::userB})
            kzInsertRow(db(), QStringLiteral("Right_QueryRight"),
                        {{QStringLiteral("Right_QueryRight_ID"), QStringLiteral("QR-") + user},
                         {QStringLiteral("User_ID"), user},
                         {QStringLiteral("Right_Module_ID"), QString(kzSystemGroupId)}});
        kzInsertRow(db(), QStringLiteral("Channel"),
                    {{QStringLiteral("Channel_ID"), QStringLiteral("CH1")},
                     {QStringLiteral("Channel_Name"), QStringLiteral("渠道CH1")},
                     {QStringLiteral("User_ID"), KzStandardCustomers::userA}});
        for (const QString &id : {QStringLiteral("P1"), QStringLiteral("P2")})
            kzInsertRow(db(), QStringLiteral("Provide"),
                        {{QStringLiteral("Provide_ID"), id},
                         {QStringLiteral("Provide_Name"), QStringLiteral("供应商") + id},
                         {QStringLiteral("User_ID"), KzStandardCustomers::userA}});
    }
    void TearDown() override
    {
        // The module was made last, on top of the client's login, so it has to go before the
        // client and the access.
        dm.reset();
        client.reset();
        access.reset();
    }

    // Made on the first call and kept until TearDown() or a reset of dm, after which the next call
    // makes a new one. A reference from before a reset must not be used again.
    TPriorGatheringManagerDMForm &module()
    {
        if (!dm)
            dm = std::make_unique<TPriorGatheringManagerDMForm>();
        return *dm;
    }

    // Every account: "company|currency as stored|balance|name", sorted.
    QStringList accounts()
    {
        const KzDataPacket rows =
            queryDb(db(),
                    QStringLiteral("select Sale_Prior_Gathering_Company_ID, CurrencyFormat, "
                                   "Sale_Prior_Gathering_Money, Sale_Prior_Gathering_Company_Name "
                                   "from Sale_Prior_Gathering"));
        QStringList out;
        for (int r = 0; r < rows.rows.size(); ++r)
            out << QStringList{rows.rows.value(r).value(0).toString(), rows.rows.value(r).value(1).toString(),
                               moneyAt(rows, r, 2).toString(), rows.rows.value(r).value(3).toString()}
                       .join(u'|');
        // The query has no order by, so the sort is what makes the list comparable with a literal.
        out.sort();
        return out;
    }

    // The invariant every posting keeps: balance = receipts - payments.
    void expectBalancesFollowLines()
    {
        // coalesce turns the missing sum of an account without lines on a side into 0, so receipts
        // of 10 and no payments give 10 - 0 = 10. A line on no account isn't seen here; lines()
        // shows it.
        const KzDataPacket rows = queryDb(
            db(),
            QStringLiteral("select a.Sale_Prior_Gathering_ID, a.Sale_Prior_Gathering_Money, "
                           "(select coalesce(sum(Sale_Prior_Gathering_In_Money), 0) from Sale_Prior_Gathering_In i "
                           " where i.Sale_Prior_Gathering_ID = a.Sale_Prior_Gathering_ID), "
                           "(select coalesce(sum(Sale_Prior_Gathering_Out_Money), 0) from Sale_Prior_Gathering_Out o "
                           " where o.Sale_Prior_Gathering_ID = a.Sale_Prior_Gathering_ID) "
                           "from Sale_Prior_Gathering a"));
        for (int r = 0; r < rows.rows.size(); ++r)
            EXPECT_EQ(moneyAt(rows, r, 1), moneyAt(rows, r, 2) - moneyAt(rows, r, 3))
                << "account " << rows.rows.value(r).value(0).toString().toStdString();
    }

    // The lines of a side: "order|amount|account company", sorted.
    QStringList lines(KzLineSide side)
    {
        const QString t = KzAccountPostings::LineTable(side);
        // The table name is also the prefix of its columns, so one argument fills both. The left
        // join keeps a line whose account is missing: it comes out with an empty company, such as
        // S-9|40|, instead of dropping out of the list.
        const KzDataPacket rows =
            queryDb(db(),
                    QStringLiteral("select l.%1_OrderID, l.%1_Money, a.Sale_Prior_Gathering_Company_ID from %1 l "
                                   "left join Sale_Prior_Gathering a "
                                   "on a.Sale_Prior_Gathering_ID = l.Sale_Prior_Gathering_ID")
                        .arg(t));
        QStringList out;
        for (int r = 0; r < rows.rows.size(); ++r)
            out << QStringList{rows.rows.value(r).value(0).toString(), moneyAt(rows, r, 1).toString(),
                               rows.rows.value(r).value(2).toString()}
                       .join(u'|');
        out.sort();
        return out;
    }

    // Writes balance 0 and no lines, which keeps the rule that expectBalancesFollowLines() checks.
    void addAccount(const QString &id, const QString &company, const QString &currency, const QString &name)
    {
        kzInsertRow(db(), QStringLiteral("Sale_Prior_Gathering"),
                    {{QStringLiteral("Sale_Prior_Gathering_ID"), id},
                     {QStringLiteral("Sale_Prior_Gathering_Company_ID"), company},
                     {QStringLiteral("Sale_Prior_Gathering_Company_Name"), name},
                     {QStringLiteral("Sale_Prior_Gathering_Money"), 0},
                     {QStringLiteral("CurrencyFormat"), currency}});
    }

    // A reviewed order in RMB: table Sale_Order, Saleback_Order, Stock or
    // Stockback, whose columns are named after the table.
    void addOrder(const QString &table, const QString &id, const QString &serial, const QString &party,
                  const char *amount)
    {
        // Stockback starts with Stock too, so both take a supplier in Provide_ID; Sale_Order and
        // Saleback_Order don't and take Cust_ID, where a test may also put a channel such as CH1.
        const bool purchase = table.startsWith(QStringLiteral("Stock"));
        kzInsertRow(db(), table,
                    {{table + QStringLiteral("_ID"), id},
                     {table + QStringLiteral("_SerialNO"), serial},
                     {purchase ? QStringLiteral("Provide_ID") : QStringLiteral("Cust_ID"), party},
                     {table + QStringLiteral("_Money"), money(amount).toDouble()},
                     {table + QStringLiteral("_Review"), 1},
                     {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")}});
    }

    std::unique_ptr<TPriorGatheringManagerDMForm> dm;
};
