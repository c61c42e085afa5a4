#include <gtest/gtest.h>

#include "client/core/KzProductLinePricing.h"
#include "client/core/tests/MoneyText.h"

namespace {

// A box as text: "" for an empty one.
std::string box(std::optional<KzMoney> value)
{
    return value ? value->toString().toStdString() : std::string();
}

// The boxes after the dialog's first showing.
struct Boxes
{
    const char *list;
    const char *unit;
    const char *discount;
    const char *quantity;
    const char *total;
};

void expectBoxes(const KzProductLinePricing &p, const Boxes &want)
{
    EXPECT_EQ(box(p.listPrice()), want.list);
    EXPECT_EQ(box(p.unitPrice()), want.unit);
    EXPECT_EQ(box(p.discount()), want.discount);
    EXPECT_EQ(p.quantityText().toStdString(), want.quantity);
    EXPECT_EQ(box(p.total()), want.total);
}

KzProductLinePricing::Start newLine(TSelect_ProductType kind, const char *price, const char *cost,
                                    std::optional<KzMoney> history = std::nullopt)
{
    KzProductLinePricing::Start s;
    s.kind = kind;
    s.productPrice = m(price);
    s.productCost = m(cost);
    s.lineAgio = -KzProductLinePricing::one();
    s.newestHistoryAgio = history;
    return s;
}

} // namespace

// A new line: the list price by kind, the discount of the newest history row
// (sales and purchases only, else full price), quantity 1, the total from the
// rounded price.
TEST(KzProductLinePricing, ANewLineStartsFromTheListPriceAndTheHistory)
{
    struct Case
    {
        const char *name;
        KzProductLinePricing::Start start;
        Boxes want;
    } cases[] = {
        {"sale without history", newLine(SPTSale, "10", "6"), {"10", "10", "100", "1", "10"}},
        {"sale with history 90", newLine(SPTSale, "10", "6", m("90")), {"10", "9", "90", "1", "9"}},
        {"sale at 10.125", newLine(SPTSale, "10.125", "6"), {"10.125", "10.125", "99.9506", "1", "10.12"}},
        {"purchase from the cost", newLine(SPTStock, "10", "6"), {"6", "6", "100", "1", "6"}},
        {"purchase at cost 0", newLine(SPTStock, "10", "0"), {"0", "0", "100", "1", "0"}},
        {"purchase at cost 0, history 80", newLine(SPTStock, "10", "0", m("80")), {"0", "0", "80", "1", "0"}},
        {"quotation", newLine(SPTCustomerQuote, "10", "6", m("50")), {"10", "10", "100", "1", "10"}},
        {"quotation at list 0 keeps 1", newLine(SPTCustomerQuote, "0", "6"), {"0", "0", "1", "1", "0"}},
        {"sales return ignores history", newLine(SPTSaleback, "10", "6", m("50")), {"10", "10", "100", "1", "10"}},
        {"purchase return", newLine(SPTStockback, "10", "6"), {"6", "6", "100", "1", "6"}},
        {"supplier quotation", newLine(SPTProvideQuote, "10", "6"), {"6", "6", "100", "1", "6"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KzProductLinePricing p(2);
        p.start(c.start);
        expectBoxes(p, c.want);
    }
}

// An existing line: the stored discount applies to today's list price, and
// the caller's quantity gives the total.
TEST(KzProductLinePricing, AnExistingLineTakesItsDiscountOnTodaysListPrice)
{
    struct Case
    {
        const char *name;
        const char *listToday;
        const char *linePrice;
        const char *lineAgio;
        Boxes want;
    } cases[] = {
        {"list unchanged", "10", "8", "80", {"10", "8", "80", "2", "16"}},
        {"list raised to 12", "12", "8", "80", {"12", "9.6", "80", "2", "19.2"}},
        {"list now 0", "0", "8", "80", {"0", "0", "80", "2", "0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KzProductLinePricing p(2);
        p.preset(QStringLiteral("2"), m("16"));
        KzProductLinePricing::Start s;
        s.kind = SPTSale;
        s.productPrice = m(c.listToday);
        s.linePrice = m(c.linePrice);
        s.lineAgio = m(c.lineAgio);
        p.start(s);
        expectBoxes(p, c.want);
    }
}

// What the caller presets before the dialog shows runs no rule.
TEST(KzProductLinePricing, PresetValuesRunNoRuleBeforeTheStart)
{
    KzProductLinePricing p(2);
    p.preset(QStringLiteral("3"), m("45"));
    p.setUnitPrice(m("10"));
    expectBoxes(p, {"", "10", "1", "3", "45"});
}

// What a box typed by the user changes, from a sale line of list price 10,
// quantity 2.
TEST(KzProductLinePricing, TypedBoxesFollowTheRules)
{
    enum Box { Unit, Quantity, Discount, Total };
    struct Case
    {
        const char *name;
        Box typed;
        const char *value;
        Boxes want;
        const char *stored; // the unit price OK stores
    } cases[] = {
        {"unit price 10.125", Unit, "10.125", {"10", "10.125", "101.2", "2", "20.24"}, "10.12"},
        {"unit price 1.015", Unit, "1.015", {"10", "1.015", "10.2", "2", "2.04"}, "1.02"},
        {"quantity 3", Quantity, "3", {"10", "10", "100", "3", "30"}, "10"},
        {"quantity not a number", Quantity, "x", {"10", "10", "100", "x", "20"}, "10"},
        {"discount 50.05: price not rounded", Discount, "50.05", {"10", "5.005", "50.05", "2", "10.01"}, "5"},
        {"discount 0 changes nothing", Discount, "0", {"10", "10", "0", "2", "20"}, "10"},
        {"total 30", Total, "30", {"10", "15", "150", "2", "30"}, "15"},
        {"total 0 changes nothing", Total, "0", {"10", "10", "100", "2", "0"}, "10"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KzProductLinePricing p(2);
        KzProductLinePricing::Start s = newLine(SPTSale, "10", "6");
        p.start(s);
        p.setQuantityText(QStringLiteral("2"));
        switch (c.typed) {
        case Unit: p.setUnitPrice(m(c.value)); break;
        case Quantity: p.setQuantityText(QString::fromLatin1(c.value)); break;
        case Discount: p.setDiscount(m(c.value)); break;
        case Total: p.setTotal(m(c.value)); break;
        }
        expectBoxes(p, c.want);
        EXPECT_EQ(p.roundedUnitPrice().toString().toStdString(), c.stored);
    }
}

// The rules that would divide by zero are skipped, and later edits still
// recompute.
TEST(KzProductLinePricing, ARuleThatWouldDivideByZeroIsSkipped)
{
    KzProductLinePricing p(2);
    p.start(newLine(SPTSale, "10", "6"));
    p.setQuantityText(QStringLiteral("0"));
    p.setTotal(m("50"));
    expectBoxes(p, {"10", "10", "100", "0", "50"});
    p.setQuantityText(QStringLiteral("4"));
    expectBoxes(p, {"10", "10", "100", "4", "40"});
    p.setTotal(m("30"));
    expectBoxes(p, {"10", "7.5", "75", "4", "30"});

    KzProductLinePricing zero(2);
    zero.start(newLine(SPTStock, "10", "0"));
    zero.setUnitPrice(m("5"));
    expectBoxes(zero, {"0", "5", "100", "1", "5"});
    zero.setTotal(m("8"));
    expectBoxes(zero, {"0", "8", "100", "1", "8"});
}

// Amounts round half away from zero at the fourth decimal.
TEST(KzProductLinePricing, AmountsRoundHalfAwayFromZeroAtTheFourthDecimal)
{
    KzProductLinePricing p(4);
    p.start(newLine(SPTCustomerQuote, "0.0001", "0"));
    p.setQuantityText(QStringLiteral("0.5"));
    EXPECT_EQ(box(p.total()), "0.0001");
    p.setQuantityText(QStringLiteral("-0.5"));
    EXPECT_EQ(box(p.total()), "-0.0001");
}

// What the dialog writes back while a rule runs sets off no other rule.
TEST(KzProductLinePricing, WritesBackWhileARuleRunsRunNoRule)
{
    KzProductLinePricing p(2);
    p.start(newLine(SPTSale, "10", "6"));
    int calls = 0;
    p.boxesChanged = [&] {
        ++calls;
        EXPECT_FALSE(p.canChange());
        // The discount box's change signal, as the dialog shows the value.
        p.setDiscount(m("50"));
    };
    p.setUnitPrice(m("8"));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(p.canChange());
    // The discount the write-back stored ran no rule: the price is still 8.
    expectBoxes(p, {"10", "8", "50", "1", "8"});
}
