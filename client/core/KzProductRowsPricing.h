#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "common/types/KzMoney.h"

// One row of the dialog that prices several products at once. The list price
// is the price the row was added with; every discount applies to it.
struct KzPricedRow
{
    KzMoney listPrice;
    std::optional<KzMoney> Product_Price;
    std::optional<KzMoney> Product_Agio;
    std::optional<KzMoney> Product_Num;
    std::optional<KzMoney> Product_Total;
};

// The rules of those rows: what a typed price, discount or quantity changes,
// and the batch commands that give every row one quantity and one discount.
// A typed price or discount is rounded to the currency's places (ties to
// even); the batch commands are not rounded. The dialog calls the typed
// rules for the user's edits; each ends by calling `rowChanged` with the
// guard shut, so a discount written back there runs no discount rule.
class KzProductRowsPricing
{
public:
    explicit KzProductRowsPricing(int currencyDecimals);

    // A product as the picker adds it: its sales price, quantity 0, total 0,
    // full price.
    static KzPricedRow added(KzMoney productPrice);

    // A price typed into the row, or picked from the history.
    void priceTyped(KzPricedRow &row, std::optional<KzMoney> price);
    void discountTyped(KzPricedRow &row, std::optional<KzMoney> discount);
    // KzError "Product_AddForm_NumIsError" for a text that is not a number.
    void quantityTyped(KzPricedRow &row, const QString &text);

    // The batch commands and the batch OK.
    static void applyDiscount(KzPricedRow &row, KzMoney discount);
    static void applyQuantity(KzPricedRow &row, KzMoney quantity);
    static void applyBatch(KzPricedRow &row, KzMoney quantity, KzMoney discount);

    bool canChange() const { return m_canChange; }

    std::function<void(const KzPricedRow &row)> rowChanged;

private:
    void followDiscount(KzPricedRow &row, KzMoney price);
    void changed(const KzPricedRow &row);

    int m_decimals;
    bool m_canChange = true;
};
