/*
 * Prices the rows of a dialog that holds several products, working on rows the caller owns. The
 * typed rules recompute what depends on the edited cell and end in changed, while the static batch
 * commands write straight to the row and call nothing back. The one state kept between calls is
 * the currency's places and the guard m_canChange, which stops a discount written by a rule from
 * being priced again.
 */
#include "client/core/KzProductRowsPricing.h"

#include "client/core/KzLinePrices.h"
#include "client/core/KzUiText.h"
#include "common/types/KzError.h"

namespace {

// An empty price or quantity counts as 0, so the total becomes 0 and not empty.
KzMoney totalOf(std::optional<KzMoney> price, std::optional<KzMoney> quantity)
{
    return (price.value_or(KzMoney()) * quantity.value_or(KzMoney())).rounded();
}

} // namespace

KzProductRowsPricing::KzProductRowsPricing(int currencyDecimals) : m_decimals(currencyDecimals)
{
}

KzPricedRow KzProductRowsPricing::added(KzMoney productPrice)
{
    return {productPrice, productPrice, KzMoney::fromInteger(100), KzMoney(), KzMoney()};
}

void KzProductRowsPricing::priceTyped(KzPricedRow &row, std::optional<KzMoney> price)
{
    row.Product_Price = price;
    if (!price) {
        changed(row);
        return;
    }
    // With two places, 12.345 becomes 12.34 (ties to even), and a quantity of 3 gives a total of
    // 37.02.
    const KzMoney a = kzRoundUnitPrice(*price, m_decimals);
    if (row.Product_Num) {
        row.Product_Total = (a * *row.Product_Num).rounded();
        row.Product_Price = a;
    }
    followDiscount(row, a);
    changed(row);
}

void KzProductRowsPricing::discountTyped(KzPricedRow &row, std::optional<KzMoney> discount)
{
    row.Product_Agio = discount;
    // With the guard shut the discount has been written back by a rule or by rowChanged, so it is
    // stored and nothing is recomputed.
    if (!m_canChange)
        return;
    if (!discount || *discount == KzMoney()) {
        changed(row);
        return;
    }
    KzShutRules shut(m_canChange);
    // Rounded from the exact product, never from a value already rounded to
    // four places.
    row.Product_Price = kzRoundUnitPrice(row.listPrice * *discount, KzMoney::fromInteger(100), m_decimals);
    row.Product_Total = totalOf(row.Product_Price, row.Product_Num);
    changed(row);
}

void KzProductRowsPricing::quantityTyped(KzPricedRow &row, const QString &text)
{
    std::optional<KzMoney> quantity;
    if (!text.trimmed().isEmpty()) {
        // A text that cannot be read throws before the row is touched, while a blank one clears
        // the quantity and leaves the total as it was.
        quantity = kzReadQuantity(text);
        if (!quantity)
            throw KzError(kzUiText(QStringLiteral("Product_AddForm_NumIsError")));
    }
    row.Product_Num = quantity;
    const KzMoney c = kzRoundUnitPrice(row.Product_Price.value_or(KzMoney()), m_decimals);
    if (row.Product_Price && quantity)
        row.Product_Total = (c * *quantity).rounded();
    followDiscount(row, c);
    changed(row);
}

void KzProductRowsPricing::followDiscount(KzPricedRow &row, KzMoney price)
{
    // An empty or zero price says nothing about a discount, so the old one is kept.
    if (!row.Product_Price || *row.Product_Price == KzMoney() || !m_canChange)
        return;
    KzShutRules shut(m_canChange);
    // A list price of 0 has no percent: the discount stays as it was.
    if (const std::optional<KzMoney> d = kzDiscountOf(price, row.listPrice))
        row.Product_Agio = d;
}

void KzProductRowsPricing::changed(const KzPricedRow &row)
{
    if (!rowChanged)
        return;
    KzShutRules shut(m_canChange);
    rowChanged(row);
}

void KzProductRowsPricing::applyDiscount(KzPricedRow &row, KzMoney discount)
{
    row.Product_Price = kzPriceAtDiscount(row.listPrice, discount);
    row.Product_Agio = discount;
    if (row.Product_Num)
        row.Product_Total = (*row.Product_Price * *row.Product_Num).rounded();
}

// Price and discount stay as they are, and a row without a price keeps its total.
void KzProductRowsPricing::applyQuantity(KzPricedRow &row, KzMoney quantity)
{
    row.Product_Num = quantity;
    if (row.Product_Price)
        row.Product_Total = (*row.Product_Price * quantity).rounded();
}

void KzProductRowsPricing::applyBatch(KzPricedRow &row, KzMoney quantity, KzMoney discount)
{
    row.Product_Price = kzPriceAtDiscount(row.listPrice, discount);
    row.Product_Num = quantity;
    row.Product_Agio = discount;
    row.Product_Total = (*row.Product_Price * quantity).rounded();
}
