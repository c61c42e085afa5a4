#include <QRegularExpression>

#include <gtest/gtest.h>

#include "ClientTestSupport.h"
#include "PlaceProgramRun.h"
#include "ScriptedClientRun.h"
#include "StockTestSupport.h"

// A product's first days as a new user meets them in the built KzClient: the
// system user adds a type and a product, receives 10 at 5 and 10 at 8 and
// ships 4 at 9; the stock stands at 16 with an average cost of 6.5, the
// journal holds the three movements, and after a restart the product is
// found again with the same figures. On the embedded default and against an
// application server on PostgreSQL over TCP.
namespace {

class ProductScenarioRun : public PlaceProgramRun
{
protected:
    // The steps' lines, the new product's number replaced by "N".
    static QStringList linesOf(const ProgramRun &r)
    {
        QStringList lines = ScriptedClientRun::scriptLines(r);
        static const QRegularExpression added(QStringLiteral("^script: product-add ok \\S+$"));
        for (QString &line : lines)
            if (added.match(line).hasMatch())
                line = QStringLiteral("script: product-add ok N");
        return lines;
    }

    // The journal of the product, oldest first: quantity/cost/price.
    QStringList journal()
    {
        const KzDataPacket rows = queryDb(
            db(),
            QStringLiteral("select Product_ChangeStorage.Product_Num, Product_ChangeStorage.Product_Cost, "
                           "Product_ChangeStorage.Product_Price from Product_ChangeStorage inner join Product "
                           "on Product.Product_ID=Product_ChangeStorage.Product_ID where Product.Product_Name=%1")
                .arg(db().p(1)),
            {QStringLiteral("手机")});
        QStringList out;
        for (int r = 0; r < int(rows.rows.size()); ++r)
            out << QStringLiteral("%1/%2/%3")
                       .arg(moneyAt(rows, r, 0).toDouble())
                       .arg(moneyAt(rows, r, 1).toDouble())
                       .arg(moneyAt(rows, r, 2).toDouble());
        // Same day for all three: the order of the signed quantities tells.
        std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
            return a.section(QLatin1Char('/'), 1, 1).toDouble() < b.section(QLatin1Char('/'), 1, 1).toDouble();
        });
        return out;
    }
};

TEST_P(ProductScenarioRun, ReceiveTwiceShipOnceAndFindItAgain)
{
    const QStringList firstSteps{
        kAdminLogin,
        QStringLiteral("command 35"),
        QStringLiteral("product-type-add 通讯设备"),
        QStringLiteral("product-add 手机 5 8"),
        QStringLiteral("stock-in 10 5"),
        QStringLiteral("stock-in 10 8"),
        QStringLiteral("stock-out 4 9"),
        QStringLiteral("product-find 手机"),
        QStringLiteral("quit"),
    };
    ProgramRun r = client.run(place.path(), firstSteps);
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    const QStringList lines = linesOf(r);
    EXPECT_EQ(lines,
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 35 -> window TProductManagerForm"),
                  QStringLiteral("script: product-type-add ok"),
                  QStringLiteral("script: product-add ok N"),
                  QStringLiteral("script: stock-in ok 10"),
                  QStringLiteral("script: stock-in ok 20"),
                  QStringLiteral("script: stock-out ok 16"),
                  QStringLiteral("script: product-find -> 1 rows"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    const auto figures = [this] {
        const KzDataPacket rows =
            queryDb(db(),
                    QStringLiteral("select Product_Cost, (select sum(Product_Num_Amount) from Product_Num where "
                                   "Product_Num.Product_ID=Product.Product_ID) from Product where Product_Name=%1")
                        .arg(db().p(1)),
                    {QStringLiteral("手机")});
        return int(rows.rows.size()) == 1
            ? QStringLiteral("cost %1 stock %2").arg(moneyAt(rows, 0, 0).toDouble()).arg(moneyAt(rows, 0, 1).toDouble())
            : QStringLiteral("%1 products").arg(int(rows.rows.size()));
    };
    EXPECT_EQ(figures(), QStringLiteral("cost 6.5 stock 16"));
    EXPECT_EQ(journal(), (QStringList{QStringLiteral("10/5/8"), QStringLiteral("-4/6.5/9"), QStringLiteral("10/8/8")}));

    // After a restart the window finds it with the same stock.
    r = client.run(place.path(),
                   {kAdminLogin, QStringLiteral("command 35"), QStringLiteral("product-find 手机"),
                    QStringLiteral("stock-out 0.5 9"), QStringLiteral("quit")});
    ASSERT_EQ(r.exitCode, 0) << r.log.toStdString();
    EXPECT_EQ(linesOf(r),
              (QStringList{
                  QStringLiteral("script: login ok"),
                  QStringLiteral("script: command 35 -> window TProductManagerForm"),
                  QStringLiteral("script: product-find -> 1 rows"),
                  QStringLiteral("script: stock-out ok 15.5"),
                  QStringLiteral("script: quit"),
              }))
        << r.log.toStdString();
    EXPECT_EQ(figures(), QStringLiteral("cost 6.5 stock 15.5"));
}

INSTANTIATE_TEST_SUITE_P(Places, ProductScenarioRun,
                         ::testing::Values(ProgramPlace::EmbeddedDefault, ProgramPlace::ServerOverTcp),
                         programPlaceName);

} // namespace
