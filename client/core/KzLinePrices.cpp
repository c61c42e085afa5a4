/*
 * Computes the prices, discounts and quantities of product lines in whole ten-thousandths. The
 * kzRoundUnitPrice overloads bring their input to one exact fraction and share roundUnits, so each
 * price is rounded a single time.
 */
#include "client/core/KzLinePrices.h"

#include <algorithm>
#include <limits>

#include "common/types/KzError.h"

namespace {

constexpr int kMoneyDecimals = 4;

__int128 powerOfTen(int exponent)
{
    __int128 p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

// numerator / denominator to the nearest whole number, halves to the even one.
__int128 roundHalfToEven(__int128 numerator, __int128 denominator)
{
    if (denominator == 0)
        throw KzError(QStringLiteral("除数为零"));
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // C++ division truncates toward zero: -7 / 2 gives -3 with remainder -1, which the step below
    // turns into -4 with remainder 1.
    __int128 quotient = numerator / denominator;
    __int128 remainder = numerator % denominator;
    if (remainder < 0) {
        // Floor division, so the remainder counts up from the lower whole number.
        --quotient;
        remainder += denominator;
    }
    const __int128 twice = remainder * 2;
    // The tie test compares with 0 because an odd negative quotient leaves -1, not 1.
    if (twice > denominator || (twice == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

int clampedDecimals(int decimals)
{
    return std::clamp(decimals, 0, kMoneyDecimals);
}

// An exact value numerator / denominator, counted in ten-thousandths, rounded
// to `decimals` places with ties to even.
KzMoney roundUnits(__int128 numerator, __int128 denominator, int decimals)
{
    // At two decimals the step is 100: 10.125 is 101250 units, 1012.5 steps, and the tie goes to
    // 1012, so 101200 units.
    const __int128 step = powerOfTen(kMoneyDecimals - clampedDecimals(decimals));
    const __int128 units = roundHalfToEven(numerator, denominator * step) * step;
    // Checked while still 128 bits wide; the cast below would otherwise cut an oversized amount to
    // a wrong one.
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        throw KzError(QStringLiteral("金额超出范围"));
    return KzMoney::fromUnits(qint64(units));
}

} // namespace

KzMoney kzRoundUnitPrice(KzMoney price, int decimals)
{
    return roundUnits(price.units(), 1, decimals);
}

KzMoney kzRoundUnitPrice(KzMoneyProduct price, int decimals)
{
    // Rounding to four decimals first would round twice: 1.01499999 would become 1.0150 and then
    // 1.02, where the direct way gives 1.01.
    return roundUnits(price.raw(), KzMoney::Scale, decimals);
}

KzMoney kzRoundUnitPrice(KzMoneyProduct numerator, KzMoney denominator, int decimals)
{
    // raw / 10^8 divided by units / 10^4, in ten-thousandths: raw / units.
    return roundUnits(numerator.raw(), denominator.units(), decimals);
}

KzMoney kzListPrice(TSelect_ProductType kind, KzMoney productPrice, KzMoney productCost)
{
    switch (kind) {
    case SPTStock:
    case SPTStockback:
    case SPTProvideQuote: return productCost;
    case SPTSale:
    case SPTCustomerQuote:
    case SPTSaleback: break;
    }
    return productPrice;
}

std::optional<KzMoney> kzDiscountOf(KzMoney unitPrice, KzMoney listPrice)
{
    if (listPrice == KzMoney())
        return std::nullopt;
    // Multiplies before dividing: 45 on a list price of 60 is 45 * 100 / 60 = 75. The percent
    // keeps four decimals, so kzPriceAtDiscount need not give the same price back: 10000 of 30000
    // is 33.3333, which returns 9999.99.
    return KzMoney::mulDiv(unitPrice, KzMoney::fromInteger(100), listPrice);
}

KzMoney kzPriceAtDiscount(KzMoney listPrice, KzMoney discount)
{
    return KzMoney::mulDiv(listPrice, discount, KzMoney::fromInteger(100));
}

std::optional<KzMoney> kzReadQuantity(const QString &text)
{
    KzMoney quantity;
    if (!KzMoney::fromString(text, &quantity))
        return std::nullopt;
    return quantity;
}
