#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "StockTestSupport.h"

// The stock-limit check in the built KzClient: a product over its upper limit
// in one warehouse and short in two others; the product window's check
// lists the three rows and closes again. On the embedded default and against
// an application server on PostgreSQL over TCP.
namespace {

class CheckProductStorageRun : public PlaceProgramRun
{
};

TEST_P(CheckProductStorageRun, TheCheckListsBothPagesAndCloses)
{
    const QStringList steps{kAdminLogin, QStringLiteral("command 35"), QStringLiteral("stock-limit"),
                            QStringLiteral("quit")};
    // Nothing outside its limits yet: no window, no rows.
    ProgramRun r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(ScriptedClientRun::scriptLines(r),
              (QStringList{QStringLiteral("script: login ok"),
                           QStringLiteral("script: command 35 -> window TProductManagerForm"),
                           QStringLiteral("script: stock-limit -> 0 rows"), QStringLiteral("script: quit")}))
        << r.log.toStdString();

    addStorage(db(), QStringLiteral("W-A"), QStringLiteral("甲仓库"));
    addStorage(db(), QStringLiteral("W-B"), QStringLiteral("乙仓库"));
    addStorage(db(), QStringLiteral("W-C"), QStringLiteral("丙仓库"));
    addProduct(db(), QStringLiteral("P-LIMIT"), QStringLiteral("显示器"), money("800"));
    db().exec(QStringLiteral("update Product set Product_Upperlimit=%1, Product_Lowerlimit=%2 where Product_ID=%3")
                  .arg(db().p(1), db().p(2), db().p(3)),
              {QVariant::fromValue(money(20)), QVariant::fromValue(money(5)), QStringLiteral("P-LIMIT")});
    addStock(db(), QStringLiteral("N-A"), QStringLiteral("P-LIMIT"), QStringLiteral("W-A"), money(30));
    addStock(db(), QStringLiteral("N-B"), QStringLiteral("P-LIMIT"), QStringLiteral("W-B"), money(2));
    addStock(db(), QStringLiteral("N-C"), QStringLiteral("P-LIMIT"), QStringLiteral("W-C"), money(-1));

    r = client.run(place.path(), steps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(ScriptedClientRun::scriptLines(r),
              (QStringList{QStringLiteral("script: login ok"),
                           QStringLiteral("script: command 35 -> window TProductManagerForm"),
                           QStringLiteral("script: stock-limit -> 3 rows"), QStringLiteral("script: quit")}))
        << r.log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Places, CheckProductStorageRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
