#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "StockTestSupport.h"
#include "TestRows.h"

// A product line picked in the built KzClient as a document editor picks it:
// through the products face, the picker and the line dialog. A sale of 2 at
// a typed 10.125 keeps the unit price at two decimals (ties to even) and the
// total of that price; a purchase without a typed price is priced at the
// product's cost. On the embedded default and against an application server
// on PostgreSQL over TCP.
namespace {

class LinePickRun : public PlaceProgramRun
{
protected:
    void seed() override
    {
        // Kept in the default warehouse "1", cost 6, price 10.125.
        kzInsertRow(place.db(), QStringLiteral("Product"),
                    {{QStringLiteral("Product_ID"), QStringLiteral("P-KB")},
                     {QStringLiteral("Product_Type_ID"), QStringLiteral("1")},
                     {QStringLiteral("Product_Name"), QStringLiteral("机械键盘")},
                     {QStringLiteral("Product_SerialNO"), QStringLiteral("KB-001")},
                     {QStringLiteral("Product_Cost"), QVariant::fromValue(money("6"))},
                     {QStringLiteral("Product_Price"), QVariant::fromValue(money("10.125"))},
                     {QStringLiteral("Product_IsStorage"), 1},
                     {QStringLiteral("Product_UseSerial"), 0}});
        addStock(place.db(), QStringLiteral("N-KB"), QStringLiteral("P-KB"), QStringLiteral("1"), money("10"));
    }
};

TEST_P(LinePickRun, ASaleRoundsTheTypedPriceAndAPurchaseTakesTheCost)
{
    const ProgramRun r = client.run(place.path(),
                                    {
                                        kAdminLogin,
                                        QStringLiteral("line-pick sale KB-001 2 10.125"),
                                        QStringLiteral("line-pick stock 机械键盘 3"),
                                        QStringLiteral("line-pick sale 没有这个商品 1"),
                                        QStringLiteral("quit"),
                                    });
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(ScriptedClientRun::scriptLines(r),
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: line-pick ok 10.12 20.24"),
                  QStringLiteral("script: line-pick ok 6 18"),
                  QStringLiteral("script: line-pick failed: no product 没有这个商品"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    // The picker saves nothing: the stock stands as it was.
    const KzDataPacket rows = queryDb(place.db(), QStringLiteral("select Product_Num_Amount from Product_Num"));
    ASSERT_EQ(int(rows.rows.size()), 1);
    EXPECT_EQ(moneyAt(rows, 0, 0), money("10"));
}

INSTANTIATE_TEST_SUITE_P(Places, LinePickRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
