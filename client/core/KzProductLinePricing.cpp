/*
 * Keeps the money boxes of one order line in step. Each setter stores its box and hands the
 * matching rule to runRule, which works solely while m_canChange is open and reports through
 * boxesChanged. The quantity stays as typed text and is read afresh by each rule that needs it.
 * With a list price of 200, a discount of 80 gives a unit price of 160, and a quantity of 3 then
 * gives a total of 480.
 */
#include "client/core/KzProductLinePricing.h"

#include "client/core/KzLinePrices.h"

KzProductLinePricing::KzProductLinePricing(int currencyDecimals) : m_decimals(currencyDecimals)
{
}

void KzProductLinePricing::preset(const QString &quantityText, std::optional<KzMoney> total)
{
    m_quantityText = quantityText;
    m_total = total;
}

void KzProductLinePricing::start(const Start &values)
{
    m_canChange = true;
    m_listPrice = kzListPrice(values.kind, values.productPrice, values.productCost);
    // A discount of -1 marks a new line, which starts from the list price and ignores linePrice.
    const bool newLine = values.lineAgio == -one();
    setUnitPrice(newLine ? *m_listPrice : values.linePrice);
    if (!newLine) {
        // The stored discount on today's list price: a changed list price
        // changes the proposed unit price.
        setDiscount(values.lineAgio);
        return;
    }
    if (values.kind == SPTSale || values.kind == SPTStock)
        setDiscount(values.newestHistoryAgio.value_or(KzMoney::fromInteger(100)));
    // Comes last so that the total is worked out from the price the discount has just set.
    setQuantityText(QStringLiteral("1"));
}

void KzProductLinePricing::setUnitPrice(std::optional<KzMoney> price)
{
    m_unitPrice = price;
    runRule([this] { unitPriceOrQuantityRule(); });
}

void KzProductLinePricing::setQuantityText(const QString &text)
{
    m_quantityText = text;
    runRule([this] { unitPriceOrQuantityRule(); });
}

void KzProductLinePricing::setDiscount(std::optional<KzMoney> discount)
{
    m_discount = discount;
    runRule([this] { discountRule(); });
}

void KzProductLinePricing::setTotal(std::optional<KzMoney> total)
{
    m_total = total;
    runRule([this] { totalRule(); });
}

KzMoney KzProductLinePricing::roundedUnitPrice() const
{
    return kzRoundUnitPrice(m_unitPrice.value_or(KzMoney()), m_decimals);
}

template <class Rule>
void KzProductLinePricing::runRule(Rule rule)
{
    // The setter has already stored its value, so a shut guard skips the recalculation and the
    // signal but not the write.
    if (!m_canChange)
        return;
    KzShutRules shut(m_canChange);
    rule();
    if (boxesChanged)
        boxesChanged();
}

std::optional<KzMoney> KzProductLinePricing::quantity() const
{
    // An empty text and an unreadable one both give no quantity, and the rules then leave the
    // total alone.
    if (m_quantityText.isEmpty())
        return std::nullopt;
    return kzReadQuantity(m_quantityText);
}

void KzProductLinePricing::unitPriceOrQuantityRule()
{
    if (m_unitPrice) {
        if (const std::optional<KzMoney> q = quantity())
            m_total = (kzRoundUnitPrice(*m_unitPrice, m_decimals) * *q).rounded();
    }
    percentRule();
}

void KzProductLinePricing::percentRule()
{
    if (!m_unitPrice || !m_listPrice)
        return;
    // A list price of 0 has no percent: the discount stays as it was.
    if (const std::optional<KzMoney> d = kzDiscountOf(kzRoundUnitPrice(*m_unitPrice, m_decimals), *m_listPrice))
        m_discount = d;
}

void KzProductLinePricing::discountRule()
{
    if (!m_listPrice || !m_discount || *m_discount == KzMoney())
        return;
    // Not rounded to the currency: the total follows the exact discount.
    m_unitPrice = kzPriceAtDiscount(*m_listPrice, *m_discount);
    if (const std::optional<KzMoney> q = quantity())
        m_total = (*m_unitPrice * *q).rounded();
}

void KzProductLinePricing::totalRule()
{
    if (!m_total || *m_total == KzMoney())
        return;
    const std::optional<KzMoney> q = quantity();
    // A quantity of 0 gives no unit price: the boxes stay as they are.
    if (!q || *q == KzMoney())
        return;
    // A total of 480 for 3 pieces gives 160, and percentRule turns that into 80 on a list price of
    // 200.
    m_unitPrice = *m_total / *q;
    percentRule();
}
