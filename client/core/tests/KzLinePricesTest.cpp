/*
 * Checks the arithmetic behind one document line: rounding a unit price to a currency's places,
 * picking the list price by kind of document, turning a price into a discount percentage and
 * reading a typed quantity. Amounts enter as decimal text through m() and are compared as text
 * through show(), so an expectation states exact digits and needs no tolerance.
 */
#include <gtest/gtest.h>

#include "client/core/KzLinePrices.h"
#include "client/core/tests/MoneyText.h"
#include "common/types/KzError.h"

namespace {

std::string show(KzMoney value)
{
    return value.toString().toStdString();
}

} // namespace

// Ties go to the even last digit at the currency's places; everything else to
// the nearest. A double would hold 1.015 as 1.01499... and give 1.01.
TEST(KzRoundUnitPrice, RoundsHalvesToEvenOnExactUnits)
{
    struct Case
    {
        const char *price;
        // Negative places act as 0, so 7.5 at -1 gives 8 and not a multiple of ten. Places beyond
        // the four an amount holds change nothing, as with 12.3456 at 6.
        int decimals;
        const char *rounded;
    } cases[] = {
        {"10.125", 2, "10.12"}, {"1.015", 2, "1.02"},     {"1.025", 2, "1.02"},       {"10.135", 2, "10.14"},
        {"-1.015", 2, "-1.02"}, {"-10.125", 2, "-10.12"}, {"10.1251", 2, "10.13"},    {"2.5", 0, "2"},
        {"3.5", 0, "4"},        {"0.0049", 2, "0"},       {"12.34567", 4, "12.3457"}, {"12.3456", 6, "12.3456"},
        {"7.5", -1, "8"},       {"0.125", 1, "0.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.price) + " at " + std::to_string(c.decimals));
        EXPECT_EQ(show(kzRoundUnitPrice(m(c.price), c.decimals)), c.rounded);
    }
}

// A product or a quotient is rounded once, from its exact value: rounding it
// to four places first would make 10.12500001 a tie and give 10.12.
TEST(KzRoundUnitPrice, RoundsProductsAndQuotientsBeforeAnyFourPlaceRounding)
{
    EXPECT_EQ(show(kzRoundUnitPrice(m("1.0125") * m("10"), 2)), "10.12");
    EXPECT_EQ(show(kzRoundUnitPrice(KzMoneyProduct::fromRaw(1012500001), 2)), "10.13");
    EXPECT_EQ(show(kzRoundUnitPrice(KzMoneyProduct::fromRaw(1012500001).rounded(), 2)), "10.12");
    EXPECT_EQ(show(kzRoundUnitPrice(KzMoneyProduct::fromMoney(m("20.25")), m("2"), 2)), "10.12");
    // The exact quotient is 10.12503..., just past the tie, so it rounds up. Plain division, next,
    // already stops at 10.125, which would then go down to 10.12.
    EXPECT_EQ(show(kzRoundUnitPrice(KzMoneyProduct::fromMoney(m("30.3751")), m("3"), 2)), "10.13");
    EXPECT_EQ(show((m("30.3751") / m("3"))), "10.125");
    // 500.5 / 100 is 5.005, a tie that goes to the even 5.00.
    EXPECT_EQ(show(kzRoundUnitPrice(m("10.01") * m("50"), m("100"), 2)), "5");
    // A zero divisor is an error for the caller to catch, not a price of 0.
    EXPECT_THROW(kzRoundUnitPrice(KzMoneyProduct::fromMoney(m("1")), KzMoney(), 2), KzError);
}

TEST(KzLinePrices, ListPriceFollowsTheKindOfDocument)
{
    struct Case
    {
        // Kinds on the customer's side, returns included, take the first amount; those on the
        // supplier's side take the second.
        TSelect_ProductType kind;
        const char *list;
    } cases[] = {{SPTSale, "12"},     {SPTStock, "7"},     {SPTCustomerQuote, "12"},
                 {SPTSaleback, "12"}, {SPTStockback, "7"}, {SPTProvideQuote, "7"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(show(kzListPrice(c.kind, m("12"), m("7"))), c.list);
    }
}

TEST(KzLinePrices, DiscountOfAListPriceOfZeroIsNone)
{
    EXPECT_EQ(show(*kzDiscountOf(m("9"), m("10"))), "90");
    // 10.12 / 10.125 * 100 is 99.95061..., kept to four decimals.
    EXPECT_EQ(show(*kzDiscountOf(m("10.12"), m("10.125"))), "99.9506");
    EXPECT_FALSE(kzDiscountOf(m("5"), KzMoney()).has_value());
}

TEST(KzLinePrices, QuantityTextReadsAsANumberOrNothing)
{
    struct Case
    {
        const char *text;
        const char *quantity; // nullptr: none
    } cases[] = {{"2", "2"},    {" 1.5 ", "1.5"}, {"0.00005", "0.0001"}, {"-3", "-3"},
                 {"", nullptr}, {"abc", nullptr}, {"1,5", nullptr},      {"1.2.3", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<KzMoney> q = kzReadQuantity(QString::fromLatin1(c.text));
        // Stops the test on a mismatch, so a null expected text is never compared below.
        ASSERT_EQ(q.has_value(), c.quantity != nullptr);
        if (q) {
            EXPECT_EQ(show(*q), c.quantity);
        }
    }
}
