#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "client/faces/KzProductLineKinds.h"
#include "common/types/KzMoney.h"

// The money boxes of the order-line dialog and the rules that tie them: the
// list price (hidden), the unit price, the discount percent (100 = full
// price), the quantity as typed and the line total. A box without a value is
// empty (nullopt, or empty text for the quantity).
//
// Writing a box runs its rule while the guard is open: the unit price and
// the quantity recompute the total and then the discount, the discount the
// unit price and the total, the total the unit price and then the discount.
// A rule shuts the guard while it writes, so what it writes sets off no other
// rule; `boxesChanged` is called at the end of each rule with the guard still
// shut, so the dialog can show the values without its boxes' change signals
// running rules again. Before `start` the guard is shut: what the caller
// presets is only stored.
class KzProductLinePricing
{
public:
    static constexpr KzMoney one() { return KzMoney::fromUnits(KzMoney::Scale); }

    // What the caller and the product give the dialog when it is shown.
    struct Start
    {
        TSelect_ProductType kind = SPTSale;
        KzMoney productPrice;       // the product's sales price
        KzMoney productCost;        // the product's average cost
        KzMoney linePrice = -one(); // the line's unit price; -1: none given
        KzMoney lineAgio = one();   // the line's discount; -1: a new line
        // The discount of the newest reviewed history row, when there is one.
        std::optional<KzMoney> newestHistoryAgio;
    };

    // `currencyDecimals`: the places a unit price is rounded to.
    explicit KzProductLinePricing(int currencyDecimals);

    // The caller's values of an existing line, stored before the dialog shows.
    void preset(const QString &quantityText, std::optional<KzMoney> total);
    // The dialog's first showing: list price by kind, then the unit price,
    // the discount and (for a new line) the quantity 1, each through its rule.
    void start(const Start &values);

    void setUnitPrice(std::optional<KzMoney> price);
    void setQuantityText(const QString &text);
    void setDiscount(std::optional<KzMoney> discount);
    void setTotal(std::optional<KzMoney> total);

    std::optional<KzMoney> listPrice() const { return m_listPrice; }
    std::optional<KzMoney> unitPrice() const { return m_unitPrice; }
    std::optional<KzMoney> discount() const { return m_discount; }
    std::optional<KzMoney> total() const { return m_total; }
    const QString &quantityText() const { return m_quantityText; }

    // The unit price a line stores on OK: the box's price rounded to the
    // currency's places (ties to even); 0 for an empty box.
    KzMoney roundedUnitPrice() const;
    bool canChange() const { return m_canChange; }

    std::function<void()> boxesChanged;

private:
    template <class Rule>
    void runRule(Rule rule);
    void unitPriceOrQuantityRule();
    void percentRule();
    void discountRule();
    void totalRule();
    std::optional<KzMoney> quantity() const;

    int m_decimals;
    bool m_canChange = false;
    std::optional<KzMoney> m_listPrice;
    std::optional<KzMoney> m_unitPrice;
    // The discount box starts at 1, as the dialog's box does.
    std::optional<KzMoney> m_discount = one();
    std::optional<KzMoney> m_total;
    QString m_quantityText;
};
