// The forecast arithmetic the customer window and the project windows share.
#include <gtest/gtest.h>

#include "client/core/KzSalesForecast.h"
#include "client/core/tests/MoneyText.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzMoney.h"

namespace {

} // namespace

// The forecast's quantity, price and sum after one of them was typed.
TEST(KzSalesForecastEdited, QuantityPriceAndSumOnFourDecimalMoney)
{
    // The rounding rows carry the finest points. A price of 0.33335 is stored as 0.3334 and the
    // sum is 3 times that, 1.0002, so it comes from the rounded price. A sum of 100 over 3 gives
    // 33.3333 and stays 100, although 3 times 33.3333 is 99.9999.
    const struct
    {
        const char *what;
        // The field the user typed in; it decides which of the other two is worked out again.
        const char *field;
        // A default QVariant stands for an empty field, which is not the same as 0: a quantity of
        // 0 leaves an empty sum empty.
        QVariant num, price, sum; // before (null: empty)
        QVariant typed;
        QVariant num2, price2, sum2; // after (null: empty)
    } cases[] = {
        {"quantity times price", "SalesForecast_Num", 1.0, QVariant::fromValue(m("2.5")), QVariant(), 3.0, 3.0,
         QVariant::fromValue(m("2.5")), QVariant::fromValue(m("7.5"))},
        {"3 times 10.00", "SalesForecast_Num", QVariant(), QVariant::fromValue(m("10.00")), QVariant(), 3.0, 3.0,
         QVariant::fromValue(m("10")), QVariant::fromValue(m("30"))},
        {"an empty typed price changes nothing", "SalesForecast_Price", 3.0, QVariant(), QVariant(), QVariant(), 3.0,
         QVariant(), QVariant()},
        {"quantity without price", "SalesForecast_Num", 1.0, QVariant(), QVariant(), 3.0, 3.0, QVariant(), QVariant()},
        {"quantity 0 changes nothing", "SalesForecast_Num", 0.0, QVariant::fromValue(m("2")), QVariant(), 0.0, 0.0,
         QVariant::fromValue(m("2")), QVariant()},
        {"price rounded to four decimals", "SalesForecast_Price", 3.0, QVariant(), QVariant(),
         QVariant::fromValue(m("0.33335")), 3.0, QVariant::fromValue(m("0.3334")), QVariant::fromValue(m("1.0002"))},
        {"price without quantity", "SalesForecast_Price", QVariant(), QVariant::fromValue(m("5")), QVariant(),
         QVariant::fromValue(m("5")), QVariant(), QVariant::fromValue(m("5")), QVariant()},
        {"sum 300 over 4", "SalesForecast_Sum", 4.0, QVariant::fromValue(m("1")), QVariant::fromValue(m("300")),
         QVariant::fromValue(m("300")), 4.0, QVariant::fromValue(m("75")), QVariant::fromValue(m("300"))},
        {"sum over 3 rounds the price", "SalesForecast_Sum", 3.0, QVariant::fromValue(m("1")),
         QVariant::fromValue(m("100")), QVariant::fromValue(m("100")), 3.0, QVariant::fromValue(m("33.3333")),
         QVariant::fromValue(m("100"))},
        {"sum with quantity 0 clears the sum", "SalesForecast_Sum", 0.0, QVariant::fromValue(m("1")),
         QVariant::fromValue(m("300")), QVariant::fromValue(m("300")), 0.0, QVariant::fromValue(m("1")), QVariant()},
        {"sum without price clears the quantity", "SalesForecast_Sum", 4.0, QVariant(), QVariant::fromValue(m("300")),
         QVariant::fromValue(m("300")), QVariant(), QVariant(), QVariant::fromValue(m("300"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        KzDataSet ds;
        ds.CreateDataSet({{QStringLiteral("SalesForecast_Num"), KzFieldType::Float, 0},
                          {QStringLiteral("SalesForecast_Price"), KzFieldType::Currency, 0},
                          {QStringLiteral("SalesForecast_Sum"), KzFieldType::Currency, 0}});
        // The record is never posted, so the rule works on a row still being entered, as it would
        // in a grid.
        ds.Append();
        ds.FieldByName(QStringLiteral("SalesForecast_Num")).setValue(c.num);
        ds.FieldByName(QStringLiteral("SalesForecast_Price")).setValue(c.price);
        // The grid has written the typed value before the rule runs.
        ds.FieldByName(QStringLiteral("SalesForecast_Sum")).setValue(c.sum);
        // Has to come after the three earlier values, or the old value of the same field would
        // overwrite the typed one.
        ds.FieldByName(QString::fromLatin1(c.field)).setValue(c.typed);
        // Gets the typed value as an argument as well as in the record, so both must agree, as
        // they do here.
        kzSalesForecastEdited(ds, QString::fromLatin1(c.field), c.typed);
        const KzField &num = ds.FieldByName(QStringLiteral("SalesForecast_Num"));
        const KzField &price = ds.FieldByName(QStringLiteral("SalesForecast_Price"));
        const KzField &sum = ds.FieldByName(QStringLiteral("SalesForecast_Sum"));
        // Checks emptiness on its own first, since a cleared field and a field holding 0 could
        // read alike as numbers.
        EXPECT_EQ(num.IsNull(), !c.num2.isValid());
        if (c.num2.isValid()) {
            // The quantity is a floating-point field and is compared with a small tolerance; price
            // and sum are money and must match exactly.
            EXPECT_DOUBLE_EQ(num.AsFloat(), c.num2.toDouble());
        }
        EXPECT_EQ(price.IsNull(), !c.price2.isValid());
        if (c.price2.isValid()) {
            EXPECT_EQ(price.AsCurrency(), c.price2.value<KzMoney>());
        }
        EXPECT_EQ(sum.IsNull(), !c.sum2.isValid());
        if (c.sum2.isValid()) {
            // When a sum is typed over a quantity of 0 the sum itself is expected to be emptied,
            // while a missing price empties the quantity and keeps the sum.
            EXPECT_EQ(sum.AsCurrency(), c.sum2.value<KzMoney>());
        }
    }
}
