/*
 * Pins down the exact behaviour of money and of the variant helpers around it. Money is counted in
 * whole ten-thousandths held in a qint64, so the money tests compare units() or printed text
 * instead of doubles. Arithmetic that cannot give a result throws KzError, while the parsers and
 * the two-argument fromDouble() return false and leave their target alone. The later tests check
 * how variants tell null from empty text, which OLE code a value gets, and how OLE dates map to
 * wall-clock values.
 */
#include "common/types/KzMoney.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

#include <gtest/gtest.h>

#include <limits>

// Text and units must agree both ways: 12.5 is 125000 units, and printing drops trailing zeros and
// a plus sign, so +3.10 comes back as 3.1.
TEST(KzMoney, ParsesAndPrintsExactly)
{
    struct Case
    {
        const char *text;
        qint64 units;
        const char *printed;
    };
    const Case cases[] = {
        {"0", 0, "0"},
        {"12.5", 125000, "12.5"},
        {"-0.0001", -1, "-0.0001"},
        {"922337203685477.5807", 9223372036854775807LL, "922337203685477.5807"},
        {"+3.10", 31000, "3.1"},
    };
    for (const Case &c : cases) {
        KzMoney m;
        ASSERT_TRUE(KzMoney::fromString(QString::fromLatin1(c.text), &m)) << c.text;
        EXPECT_EQ(m.units(), c.units) << c.text;
        EXPECT_EQ(m.toString(), QString::fromLatin1(c.printed)) << c.text;
    }
}

// The long texts probe the ends of the range: 922337203685477.5808 is 2^63 units, one past the
// top, 922337203685477.58075 gets there only by rounding, and -922337203685477.5809 is one below
// the bottom. In 1.23456x the bad character comes after the decimals that are kept, so the tail
// has to be checked too.
TEST(KzMoney, RefusesMalformedText)
{
    for (const char *bad : {"", "-", ".", "1,5", "1.2.3", "1.23456x", "abc", "1e5", "9223372036854775808",
                            "922337203685477.5808", "922337203685477.58075", "-922337203685477.5809"}) {
        // A marker value, so that a write to the target on failure shows.
        KzMoney m = KzMoney::fromUnits(7);
        EXPECT_FALSE(KzMoney::fromString(QString::fromLatin1(bad), &m)) << bad;
        EXPECT_EQ(m.units(), 7) << bad;
    }
}

TEST(KzMoney, TextWithMoreThanFourDecimalsRoundsHalfAwayFromZero)
{
    struct Case
    {
        const char *text;
        qint64 units;
    };
    // Rounding happens once, on the whole text: 1.23454999 is 12345 units, where rounding digit by
    // digit would creep up to 12346. The last case rounds down onto the highest amount and
    // therefore still fits.
    const Case cases[] = {
        {"1.23455", 12346},
        {"1.23454999", 12345},
        {"-1.23455", -12346},
        {"-1.234549", -12345},
        {"0.00005", 1},
        {"-0.00005", -1},
        {"0.00004999999999999999999", 0},
        {"9.99995", 100000},
        {"12.50000000", 125000},
        {"922337203685477.58074", 9223372036854775807LL},
    };
    for (const Case &c : cases) {
        KzMoney m;
        ASSERT_TRUE(KzMoney::fromString(QString::fromLatin1(c.text), &m)) << c.text;
        EXPECT_EQ(m.units(), c.units) << c.text;
    }
}

// Zeros past the fourth decimal lose nothing and are accepted, so -1.23450 gives -12345 units; a
// nonzero digit there is refused, even as late as in 1.234500001.
TEST(KzMoney, ExactTextRefusesDecimalsBeyondTheFourth)
{
    KzMoney m = KzMoney::fromUnits(7);
    EXPECT_FALSE(KzMoney::fromExactString(QStringLiteral("1.23455"), &m));
    EXPECT_FALSE(KzMoney::fromExactString(QStringLiteral("1.234500001"), &m));
    EXPECT_EQ(m.units(), 7);
    ASSERT_TRUE(KzMoney::fromExactString(QStringLiteral("-1.23450"), &m));
    EXPECT_EQ(m.units(), -12345);
}

namespace {
// Uses ADD_FAILURE because the ASSERT macros can't be used in a function that returns a value.
KzMoney money(const char *text)
{
    KzMoney m;
    if (!KzMoney::fromString(QString::fromLatin1(text), &m))
        ADD_FAILURE() << "not money: " << text;
    return m;
}
// The ends of the range are 922337203685477.5807 and -922337203685477.5808; the lowest amount has
// no positive counterpart.
const KzMoney kMax = KzMoney::fromUnits(std::numeric_limits<qint64>::max());
const KzMoney kMin = KzMoney::fromUnits(std::numeric_limits<qint64>::min());
} // namespace

// Money times money gives a product that is not money yet: it keeps its full precision until
// rounded() or a division brings it back, which is what makes a single rounding possible. Money
// times or divided by a count is money at once.
TEST(KzMoney, ArithmeticIsExactAndRoundsOnceHalfAwayFromZero)
{
    struct Case
    {
        const char *what;
        KzMoney result;
        const char *expected;
    };
    // 10 at 2.5 and 5 at 3.1 make 25 + 15.5 = 40.5, which over 15 gives the weighted average of
    // 2.7.
    const KzMoney num = money("10"), cost = money("2.5"), q = money("5"), price = money("3.1");
    // 0.0005 / 10 is half a unit and goes up to 0.0001, while 0.0004 / 10 drops to 0. 19.99 * 3 /
    // 7 is 8.56714..., so 8.5671. The cases with kMax and kMin pass 64 bits on the way and must
    // still come back exact.
    const Case cases[] = {
        {"sum", money("0.1") + money("0.2"), "0.3"},
        {"difference", money("0.1") - money("0.3"), "-0.2"},
        {"negation", -money("12.34"), "-12.34"},
        {"times a count", money("19.99") * 3, "59.97"},
        {"count times", 4 * money("-0.0001"), "-0.0004"},
        {"by a count, rounded down", money("10") / 3, "3.3333"},
        {"by a count, rounded up", money("20") / 3, "6.6667"},
        {"by a count, negative", money("-20") / 3, "-6.6667"},
        {"by a negative count", money("20") / -3, "-6.6667"},
        {"by a count, half up", money("0.0005") / 10, "0.0001"},
        {"by a count, half away from zero", money("-0.0005") / 10, "-0.0001"},
        {"by a count, just below half", money("0.0004") / 10, "0"},
        {"quantity times price", (money("1.5") * money("19.99")).rounded(), "29.985"},
        {"half a ten-thousandth up", (money("0.0001") * money("0.5")).rounded(), "0.0001"},
        {"half a ten-thousandth away from zero", (money("-0.0001") * money("0.5")).rounded(), "-0.0001"},
        {"rate below half", (money("0.0001") * money("0.4999")).rounded(), "0"},
        {"amount per quantity", money("100") / money("3"), "33.3333"},
        {"amount per small quantity", money("1") / money("0.0003"), "3333.3333"},
        {"amount per negative quantity", money("100") / money("-3"), "-33.3333"},
        {"mulDiv", KzMoney::mulDiv(money("19.99"), money("3"), money("7")), "8.5671"},
        {"mulDiv past 64 bits inside", KzMoney::mulDiv(kMax, money("3"), money("3")), "922337203685477.5807"},
        {"mulDiv of the lowest amount", KzMoney::mulDiv(kMin, money("0.5"), money("0.5")), "-922337203685477.5808"},
        {"weighted average", (num * cost + q * price) / (num + q), "2.7"},
        {"weighted average, repeating", (money("3") * money("1.01") + money("7") * money("1.02")) / money("10.0001"),
         "1.017"},
        {"weighted average past 64 bits", (kMax * money("1") + kMax * money("1")) / money("2"), "922337203685477.5807"},
        {"product plus money", (money("0.5") * money("0.0001") + money("0.0001")).rounded(), "0.0002"},
        {"product minus money", (money("2") * money("0.3333") - money("1")).rounded(), "-0.3334"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result.toString(), QString::fromLatin1(c.expected)) << c.what;
}

TEST(KzMoney, ArithmeticRefusesOverflowAndDivisionByZero)
{
    const KzMoney tiny = KzMoney::fromUnits(1);
    EXPECT_THROW(kMax + tiny, KzError);
    EXPECT_THROW(kMin - tiny, KzError);
    // Negating -2^63 units would give 2^63, one more than the top; kMin / -1 below meets the same
    // limit.
    EXPECT_THROW(-kMin, KzError);
    EXPECT_THROW(kMax * 2, KzError);
    // The highest whole amount is 922337203685477; one more would need 9223372036854780000 units.
    EXPECT_THROW(KzMoney::fromInteger(std::numeric_limits<qint64>::max() / 10000 + 1), KzError);
    // The product fits in 128 bits, so the refusal has to come from rounded().
    EXPECT_THROW((kMax * money("2")).rounded(), KzError);
    EXPECT_THROW(kMax / money("0.5"), KzError);
    EXPECT_THROW(KzMoney::mulDiv(kMax, kMax, money("1")), KzError);
    EXPECT_THROW(kMin / -1, KzError);
    EXPECT_THROW(money("1") / 0, KzError);
    EXPECT_THROW(money("1") / KzMoney(), KzError);
    EXPECT_THROW((money("1") * money("1")) / KzMoney(), KzError);
    // A sum of products beyond 128 bits cannot wrap either.
    const __int128 maxRaw = __int128((~(unsigned __int128)0) >> 1);
    // One below the largest 128-bit value, so adding 2 passes the top by one.
    const KzMoneyProduct huge = KzMoneyProduct::fromRaw(maxRaw - 1);
    EXPECT_THROW(huge + KzMoneyProduct::fromRaw(2), KzError);
    // -2 minus huge is exactly the lowest 128-bit value, so it is the further 2 that goes past the
    // bottom.
    EXPECT_THROW(KzMoneyProduct::fromRaw(-2) - huge - KzMoneyProduct::fromRaw(2), KzError);
    // Results just inside the range are kept.
    EXPECT_EQ((kMax - tiny + tiny), kMax);
    EXPECT_EQ(KzMoney::fromInteger(-3).toString(), QStringLiteral("-3"));
}

TEST(KzMoney, FromDoubleRoundsHalfAwayFromZero)
{
    EXPECT_EQ(KzMoney::fromDouble(0.00005).units(), 1);
    EXPECT_EQ(KzMoney::fromDouble(-0.00005).units(), -1);
    // 19.99 has no exact binary form and must still come to 199900 units, not one less.
    EXPECT_EQ(KzMoney::fromDouble(19.99).units(), 199900);
}

// Runs both overloads on the same values: the one with a target answers false and leaves it alone,
// the other throws KzError with the out-of-range message.
TEST(KzMoney, FromDoubleRefusesWhatMoneyCannotHold)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char *name;
        double value;
        bool fits;
        qint64 units;
    } cases[] = {
        {"9.5e14", 9.5e14, false, 0},
        {"-9.5e14", -9.5e14, false, 0},
        {"1e300", 1e300, false, 0},
        {"-1e300", -1e300, false, 0},
        {"NaN", nan, false, 0},
        {"infinity", inf, false, 0},
        {"-infinity", -inf, false, 0},
        // The largest amounts a double can bring: 2^63 - 1024 units.
        {"922337203685477.5", 922337203685477.5, true, 9223372036854774784LL},
        {"-922337203685477.5", -922337203685477.5, true, -9223372036854774784LL},
        // 922337203685477.6 is 2^63 units once a double: one past the top.
        {"922337203685477.6", 922337203685477.6, false, 0},
        // -2^63 units is the lowest amount itself.
        {"-922337203685477.5808", -922337203685477.5808, true, std::numeric_limits<qint64>::min()},
        {"-922337203685478", -922337203685478.0, false, 0},
        {"0", 0.0, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KzMoney out = KzMoney::fromUnits(42);
        EXPECT_EQ(KzMoney::fromDouble(c.value, &out), c.fits);
        if (c.fits) {
            EXPECT_EQ(out.units(), c.units);
            EXPECT_EQ(KzMoney::fromDouble(c.value).units(), c.units);
        } else {
            EXPECT_EQ(out.units(), 42) << "left untouched";
            try {
                (void)KzMoney::fromDouble(c.value);
                ADD_FAILURE() << "accepted";
            } catch (const KzError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("金额超出范围"));
            }
        }
    }
}

// QString() is null to Qt itself, yet as a variant it is text and must not read as null. kzNull()
// is null for data but still not unassigned.
TEST(KzVariant, NullIsDistinctFromEmptyText)
{
    EXPECT_TRUE(kzIsNull(QVariant()));
    EXPECT_TRUE(kzIsNull(kzNull()));
    EXPECT_FALSE(kzIsNull(QVariant(QString())));
    EXPECT_FALSE(kzIsNull(QVariant(QString(""))));
    EXPECT_TRUE(kzIsUnassigned(QVariant()));
    EXPECT_FALSE(kzIsUnassigned(kzNull()));
}

TEST(KzVariant, ToNumberReadsMoneyExactlyAndNullAsZero)
{
    // Charts and sheets sum what a list holds: money, counts, texts of
    // numbers and empty cells.
    struct Case
    {
        const char *name;
        QVariant value;
        double expected;
    };
    const Case cases[] = {
        {"money", QVariant::fromValue(KzMoney::fromUnits(123456)), 12.3456},
        {"negative money", QVariant::fromValue(KzMoney::fromUnits(-5)), -0.0005},
        {"null", kzNull(), 0},
        {"unassigned", QVariant(), 0},
        {"whole number", QVariant(qint64(7)), 7},
        {"float", QVariant(2.5), 2.5},
        {"text of a number", QVariant(QStringLiteral("3.25")), 3.25},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(kzToNumber(c.value), c.expected) << c.name;
}

// Bytes and lists carry the Array flag beside the element type: a QByteArray gives 0x2000 | 17 =
// 0x2011, a list 0x2000 | 12 = 0x200C.
TEST(KzVariant, OleTypeCodes)
{
    EXPECT_EQ(kzOleTypeOf(QVariant()), OleType::Empty);
    EXPECT_EQ(kzOleTypeOf(kzNull()), OleType::Null);
    EXPECT_EQ(kzOleTypeOf(QVariant(QStringLiteral("x"))), OleType::BStr);
    EXPECT_EQ(kzOleTypeOf(QVariant(3)), OleType::I4);
    EXPECT_EQ(kzOleTypeOf(QVariant(2.5)), OleType::R8);
    EXPECT_EQ(kzOleTypeOf(QVariant(true)), OleType::Bool);
    EXPECT_EQ(kzOleTypeOf(QVariant::fromValue(KzMoney::fromUnits(1))), OleType::Currency);
    EXPECT_EQ(kzOleTypeOf(QVariant(QByteArray("ab"))), OleType::Array | OleType::UI1);
    EXPECT_EQ(kzOleTypeOf(QVariant(QVariantList{1, 2})), OleType::Array | OleType::Variant);
    EXPECT_EQ(kzOleTypeOf(QVariant(QDateTime::currentDateTime())), OleType::Date);
}

// Before the base date the fraction still counts forward from midnight, though the number is
// negative: 1899-12-29 06:00 is day -1 with a quarter written behind it, so -1.25 and not -0.75.
// The round trip covers both sides of the base date, down to the millisecond.
TEST(KzVariant, OleDateRoundTrip)
{
    EXPECT_DOUBLE_EQ(kzToOleDate(kzWallClock(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(kzToOleDate(kzWallClock(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    EXPECT_DOUBLE_EQ(kzToOleDate(kzWallClock(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    for (const QDateTime &dt :
         {kzWallClock(QDate(2010, 8, 25), QTime(13, 45, 12, 345)), kzWallClock(QDate(1899, 12, 29), QTime(6, 0)),
          kzWallClock(QDate(1800, 1, 1), QTime(23, 59, 59, 999))})
        EXPECT_EQ(kzFromOleDate(kzToOleDate(dt)), dt) << dt.toString().toStdString();
}

// Accepted days run from 0001-01-01 (-693593) to 9999-12-31 (2958465). One day past either end,
// numbers too large for a 64-bit integer, the infinities and NaN must give an invalid QDateTime.
TEST(KzVariant, OleDatesOutsideTheCalendarGiveNoDate)
{
    for (const double outside :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(), 1e300, -1e300, 2958466.0, -693594.0, 9.3e18, -9.3e18})
        EXPECT_FALSE(kzFromOleDate(outside).isValid()) << outside;
    // -693593.5 is noon of the first day, not of a day before it: the half is a time of day, so a
    // value numerically below -693593.0 is still valid.
    const struct
    {
        double ole;
        QDateTime expected;
    } edges[] = {
        {-693593.5, kzWallClock(QDate(1, 1, 1), QTime(12, 0))},
        {-693593.0, kzWallClock(QDate(1, 1, 1), QTime(0, 0))},
        {2958465.5, kzWallClock(QDate(9999, 12, 31), QTime(12, 0))},
    };
    for (const auto &edge : edges)
        EXPECT_EQ(kzFromOleDate(edge.ole), edge.expected) << edge.ole;
}
