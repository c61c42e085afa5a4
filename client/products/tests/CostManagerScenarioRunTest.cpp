#include <QRegularExpression>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "StockTestSupport.h"
#include "TestRows.h"
#include "client/testsupport/StockTestSupport.h"

// The purchase and sales summary as a user meets it in the built KzClient:
// a phone in stock in two warehouses, one sale of it reviewed earlier from
// the second warehouse, and one entered and reviewed now from the main
// warehouse. The summary over every date lists the phone once without a
// warehouse (its sales of both warehouses together) and once for the main
// warehouse. On the embedded default and against an application server on
// PostgreSQL over TCP.
namespace {

class CostManagerScenarioRun : public PlaceProgramRun
{
protected:
    void seed() override
    {
        kzInsertRow(db(), QStringLiteral("Customers"),
                    {{QStringLiteral("Cust_ID"), QStringLiteral("C-SCRIPT")},
                     {QStringLiteral("Cust_Name"), QStringLiteral("华星公司")},
                     {QStringLiteral("User_ID"), kAdminID}});
        addStorage(db(), QStringLiteral("W2"), QStringLiteral("二号仓"));
        addProduct(db(), QStringLiteral("P-PHONE"), QStringLiteral("手机"), money("5"));
        addStock(db(), QStringLiteral("N-PHONE-1"), QStringLiteral("P-PHONE"), QStringLiteral("1"), money("10"));
        addStock(db(), QStringLiteral("N-PHONE-2"), QStringLiteral("P-PHONE"), QStringLiteral("W2"), money("7"));
        // Sold 3 from the second warehouse and reviewed before this run.
        kzInsertRow(db(), QStringLiteral("Sale_Order"),
                    {{QStringLiteral("Sale_Order_ID"), QStringLiteral("O-EARLIER")},
                     {QStringLiteral("Sale_Order_SerialNO"), QStringLiteral("XS-EARLIER")},
                     {QStringLiteral("Cust_ID"), QStringLiteral("C-SCRIPT")},
                     {QStringLiteral("Sale_Order_Date"), QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC)},
                     {QStringLiteral("Sale_Order_Review"), 1},
                     {QStringLiteral("Product_Storage_ID"), QStringLiteral("W2")},
                     {QStringLiteral("CurrencyFormat"), QStringLiteral("RMB")}});
        kzInsertRow(db(), QStringLiteral("Sale_Order_Detail"),
                    {{QStringLiteral("Sale_Order_Detail_ID"), QStringLiteral("O-EARLIER-1")},
                     {QStringLiteral("Sale_Order_ID"), QStringLiteral("O-EARLIER")},
                     {QStringLiteral("Product_ID"), QStringLiteral("P-PHONE")},
                     {QStringLiteral("Product_Name"), QStringLiteral("手机")},
                     {QStringLiteral("Product_Num"), QVariant::fromValue(money("3"))},
                     {QStringLiteral("Product_Total"), QVariant::fromValue(money("36"))}});
    }
};

TEST_P(CostManagerScenarioRun, TheSummaryListsAProductOfTwoWarehousesOnce)
{
    const QString picture = place.path() + QStringLiteral("/CostManagerForm-run.png");
    const ProgramRun r = client.run(place.path(),
                                    {
                                        kAdminLogin,
                                        QStringLiteral("command 36"),
                                        QStringLiteral("doc-new 华星公司 总仓"),
                                        QStringLiteral("doc-line 手机 2 12"),
                                        QStringLiteral("doc-save"),
                                        QStringLiteral("doc-review"),
                                        QStringLiteral("command 55"),
                                        QStringLiteral("summary-find"),
                                        QStringLiteral("summary-find 总仓"),
                                        QStringLiteral("summary-find 二号仓"),
                                        QStringLiteral("grab ") + picture,
                                        QStringLiteral("quit"),
                                    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    QStringList lines = ScriptedClientRun::scriptLines(r);
    static const QRegularExpression saved(QStringLiteral("^script: doc-save ok \\S+$"));
    for (QString &line : lines)
        if (saved.match(line).hasMatch())
            line = QStringLiteral("script: doc-save ok N");
    EXPECT_EQ(lines,
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 36 -> window TSalesManagerForm"),
                  QStringLiteral("script: doc-new ok"),
                  QStringLiteral("script: doc-line ok 24"),
                  QStringLiteral("script: doc-save ok N"),
                  QStringLiteral("script: doc-review ok"),
                  QStringLiteral("script: command 55 -> window TCostManagerForm"),
                  QStringLiteral("script: summary-find -> 1 rows"),
                  QStringLiteral("script: summary-find -> 1 rows"),
                  QStringLiteral("script: summary-find -> 1 rows"),
                  QStringLiteral("script: grab ") + picture,
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // The review took the two phones out of the main warehouse.
    const KzDataPacket stock =
        queryDb(db(), QStringLiteral("select Product_Num_Amount from Product_Num where Product_Num_ID='N-PHONE-1'"));
    ASSERT_EQ(stock.rows.size(), 1);
    EXPECT_EQ(moneyAt(stock, 0, 0), money("8"));
}

INSTANTIATE_TEST_SUITE_P(Places, CostManagerScenarioRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
