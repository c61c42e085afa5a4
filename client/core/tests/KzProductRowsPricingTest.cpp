/*
 * Checks how the cells of a product grid row follow one another when one of them is edited. A row
 * starts from added(), then goes through a typed rule (price, discount or quantity), which works
 * at the currency's places given to the constructor, or through the static batch functions, which
 * do not round to them. Expectations compare all four visible cells at once, so a cell that should
 * have stayed as it was is checked too. The last tests cover refused input and the guard, read
 * through canChange(), that keeps a rule from setting off another.
 */
#include <gtest/gtest.h>

#include "client/core/KzProductRowsPricing.h"
#include "client/core/KzUiText.h"
#include "client/core/tests/MoneyText.h"
#include "common/types/KzError.h"

namespace {

// An empty cell gives "" and a zero gives "0", so the two cannot be confused in an expectation.
std::string cell(std::optional<KzMoney> value)
{
    return value ? value->toString().toStdString() : std::string();
}

// Price, discount, quantity, total as the grid shows them ("" for empty).
struct Cells
{
    const char *price;
    const char *agio;
    const char *num;
    const char *total;
};

void expectCells(const KzPricedRow &row, const Cells &want)
{
    EXPECT_EQ(cell(row.Product_Price), want.price);
    EXPECT_EQ(cell(row.Product_Agio), want.agio);
    EXPECT_EQ(cell(row.Product_Num), want.num);
    EXPECT_EQ(cell(row.Product_Total), want.total);
}

} // namespace

// The list price is kept apart from the price cell, because later discounts are reckoned from it
// even after the price has been edited.
TEST(KzProductRowsPricing, ARowIsAddedAtItsSalesPriceWithQuantityZero)
{
    const KzPricedRow row = KzProductRowsPricing::added(m("10"));
    EXPECT_EQ(cell(row.listPrice), "10");
    expectCells(row, {"10", "100", "0", "0"});
}

// A typed price or discount is rounded to the currency's places (ties to
// even); a typed quantity uses the rounded price.
TEST(KzProductRowsPricing, TypedCellsFollowTheRules)
{
    enum Typed { Price, Agio, Num };
    struct Case
    {
        const char *name;
        const char *list;
        const char *num; // the row's quantity before
        Typed typed;
        const char *value;
        // A typed price moves the discount: 10.12 / 10.125 gives 99.9506. A typed discount moves
        // the price: 10.125 at 90 is 9.1125, rounded to 9.11, and three of them make 27.33. A
        // typed quantity leaves the price cell at 10.125 but takes total and discount from 10.12,
        // so 2.5 gives 25.3.
        Cells want;
    } cases[] = {
        {"price 10.125 on 2", "10.125", "2", Price, "10.125", {"10.12", "99.9506", "2", "20.24"}},
        {"price 1.015 on 1", "2", "1", Price, "1.015", {"1.02", "51", "1", "1.02"}},
        {"price 0 keeps the discount", "10", "2", Price, "0", {"0", "100", "2", "0"}},
        {"discount 50 on 10.01", "10.01", "2", Agio, "50", {"5", "50", "2", "10"}},
        {"discount 90 on 10.125", "10.125", "3", Agio, "90", {"9.11", "90", "3", "27.33"}},
        {"discount 0 changes nothing", "10", "2", Agio, "0", {"10", "0", "2", "0"}},
        {"quantity 3", "10", "0", Num, "3", {"10", "100", "3", "30"}},
        {"quantity 2.5 at 10.125", "10.125", "0", Num, "2.5", {"10.125", "99.9506", "2.5", "25.3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KzProductRowsPricing pricing(2);
        KzPricedRow row = KzProductRowsPricing::added(m(c.list));
        // Set directly, so no rule runs and the total is still 0. That is why the discount 0 case
        // expects a total of 0 beside a quantity of 2: the rule stopped before recomputing.
        row.Product_Num = m(c.num);
        switch (c.typed) {
        case Price: pricing.priceTyped(row, m(c.value)); break;
        case Agio: pricing.discountTyped(row, m(c.value)); break;
        case Num: pricing.quantityTyped(row, QString::fromLatin1(c.value)); break;
        }
        expectCells(row, c.want);
    }
}

// The batch: one quantity and one discount on every row, not rounded.
TEST(KzProductRowsPricing, TheBatchGivesEveryRowOneQuantityAndDiscount)
{
    struct Case
    {
        const char *list;
        // 10.125 at 90 stays 9.1125 and five of them make 45.5625, where a typed discount would
        // have given 9.11. A list price of 0 still stores the discount.
        Cells want;
    } cases[] = {{"10", {"9", "90", "5", "45"}},
                 {"20", {"18", "90", "5", "90"}},
                 {"10.125", {"9.1125", "90", "5", "45.5625"}},
                 {"0", {"0", "90", "5", "0"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        KzPricedRow batch = KzProductRowsPricing::added(m(c.list));
        KzProductRowsPricing::applyBatch(batch, m("5"), m("90"));
        expectCells(batch, c.want);

        // Quantity and discount applied one after the other must end in the same cells as the
        // batch in one step.
        KzPricedRow stepwise = KzProductRowsPricing::added(m(c.list));
        KzProductRowsPricing::applyQuantity(stepwise, m("5"));
        KzProductRowsPricing::applyDiscount(stepwise, m("90"));
        expectCells(stepwise, c.want);
    }
}

// A list price of 0 has no percent: the discount stays, and the row stays
// usable.
TEST(KzProductRowsPricing, AListPriceOfZeroKeepsTheDiscount)
{
    KzProductRowsPricing pricing(2);
    KzPricedRow row = KzProductRowsPricing::added(KzMoney());
    pricing.quantityTyped(row, QStringLiteral("2"));
    expectCells(row, {"0", "100", "2", "0"});
    // With no list price to compare against, the discount stays 100 while the total still follows
    // the price, 2 * 5.
    pricing.priceTyped(row, m("5"));
    expectCells(row, {"5", "100", "2", "10"});
    pricing.quantityTyped(row, QStringLiteral("3"));
    expectCells(row, {"5", "100", "3", "15"});
    // A discount is taken from the list price and not from the typed 5, so half of 0 brings price
    // and total back to 0.
    pricing.discountTyped(row, m("50"));
    expectCells(row, {"0", "50", "3", "0"});
}

TEST(KzProductRowsPricing, AQuantityThatIsNoNumberIsRefused)
{
    KzProductRowsPricing pricing(2);
    KzPricedRow row = KzProductRowsPricing::added(m("10"));
    row.Product_Num = m("2");
    // Brings the total to 20, which the assignment above did not, so the last check can tell a
    // kept total from one never computed.
    pricing.quantityTyped(row, QStringLiteral("2"));
    try {
        pricing.quantityTyped(row, QStringLiteral("two"));
        FAIL() << "accepted";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), kzUiText(QStringLiteral("Product_AddForm_NumIsError")));
        EXPECT_FALSE(e.message().isEmpty());
    }
    // The guard must be released when a rule throws; otherwise later edits of the row would only
    // be stored.
    EXPECT_TRUE(pricing.canChange());
    // Empty text is not an error: it clears the quantity and leaves the total at 20.
    pricing.quantityTyped(row, QString());
    expectCells(row, {"10", "100", "", "20"});
}

// The discount written back while a rule runs is only stored.
TEST(KzProductRowsPricing, WritesBackWhileARuleRunsRunNoRule)
{
    KzProductRowsPricing pricing(2);
    KzPricedRow row = KzProductRowsPricing::added(m("10"));
    row.Product_Num = m("2");
    KzPricedRow shown;
    pricing.rowChanged = [&](const KzPricedRow &changed) {
        // The guard is still held while the callback runs. This check matters because a second run
        // from discount 80 would also give 8 and 16, so the cells alone would not show it.
        EXPECT_FALSE(pricing.canChange());
        shown = changed;
        // The discount cell's change, as the dialog writes the row back.
        pricing.discountTyped(row, changed.Product_Agio);
    };
    pricing.priceTyped(row, m("8"));
    EXPECT_TRUE(pricing.canChange());
    expectCells(shown, {"8", "80", "2", "16"});
    expectCells(row, {"8", "80", "2", "16"});
}
