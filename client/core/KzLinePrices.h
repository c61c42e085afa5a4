#pragma once

#include <QString>

#include <optional>

#include "client/faces/KzProductLineKinds.h"
#include "common/types/KzMoney.h"

// The arithmetic every product line shares. Amounts, products and averages
// follow KzMoney (half away from zero at the fourth decimal); the one
// exception is the unit price a line stores, which is rounded to the
// currency's decimal places with ties to even (10.125 -> 10.12, 1.015 ->
// 1.02). That rounding works on integer units, never on a double: a double
// holds 1.015 as 1.01499999... and would give 1.01.

// The unit price rounded to `decimals` places (0..4; outside, the nearest
// end), halves to the even last digit.
KzMoney kzRoundUnitPrice(KzMoney price, int decimals);
// The same for an exact product (eight decimals), before any rounding to four.
KzMoney kzRoundUnitPrice(KzMoneyProduct price, int decimals);
// The same for the exact quotient numerator / denominator. KzError for a zero
// denominator.
KzMoney kzRoundUnitPrice(KzMoneyProduct numerator, KzMoney denominator, int decimals);

// The list price a line of this kind starts from: the sales price for sales,
// customer quotations and sales returns, the cost for purchases, purchase
// returns and supplier quotations.
KzMoney kzListPrice(TSelect_ProductType kind, KzMoney productPrice, KzMoney productCost);

// The discount percent (100 = full price) that a unit price is of a list
// price; none for a list price of 0, where no percent exists.
std::optional<KzMoney> kzDiscountOf(KzMoney unitPrice, KzMoney listPrice);

// The unit price a discount percent gives on a list price, at four decimals.
KzMoney kzPriceAtDiscount(KzMoney listPrice, KzMoney discount);

// A quantity typed as text ("2", "1.5", " 3 "); none when the text does not
// read as a number.
std::optional<KzMoney> kzReadQuantity(const QString &text);

// The guard of the pricing rules: shut for its scope, then given back as it
// was however the scope ends (an amount out of range throws), so a dialog
// stays usable.
class KzShutRules
{
public:
    explicit KzShutRules(bool &canChange) : m_canChange(canChange), m_was(canChange) { m_canChange = false; }
    ~KzShutRules() { m_canChange = m_was; }
    KzShutRules(const KzShutRules &) = delete;
    KzShutRules &operator=(const KzShutRules &) = delete;

private:
    bool &m_canChange;
    bool m_was;
};
