#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

class KzMoneyProduct;

// An exact money amount: a 64-bit count of ten-thousandths, the same scale as
// the OLE currency type, so amounts cross the wire and the databases unrounded.
// Quantities and rates that money is multiplied or divided by travel at the
// same four-decimal scale (quantity columns are money columns in the schema).
//
// Arithmetic is exact while the result fits; where a product or quotient has
// more than four decimals it is rounded once, half away from zero at the fourth
// decimal (the rule of roundHalfAwayFromZero below, used by every operation
// here and by parsing). A result outside the 64-bit range, and a division by
// zero, throw KzError: money never wraps around silently.
class KzMoney
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr KzMoney() = default;
    static constexpr KzMoney fromUnits(qint64 units)
    {
        KzMoney m;
        m.m_units = units;
        return m;
    }
    // Whole numbers: 3 is 3.0000; KzError when beyond the range.
    static KzMoney fromInteger(qint64 value);
    // Rounds half away from zero to the fourth decimal. KzError "金额超出范围"
    // for NaN, an infinity or a value beyond the range (never a wrapped amount).
    static KzMoney fromDouble(double value);
    // The same without throwing: false, `out` untouched, where fromDouble throws.
    static bool fromDouble(double value, KzMoney *out);
    // Parses "-12.3456" style text ('.' as the point). More than four decimals
    // round half away from zero ("0.00005" is 0.0001). Returns false and leaves
    // `out` untouched on anything else, or when the amount is beyond the range.
    static bool fromString(const QString &text, KzMoney *out);
    // The same, for texts that must hold an amount exactly (seed rows of the
    // schema): decimals beyond the fourth must be zeros.
    static bool fromExactString(const QString &text, KzMoney *out);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(Scale); }
    // Plain text without trailing zeros beyond the point ("12.5", "3", "-0.0001").
    QString toString() const;

    friend constexpr bool operator==(KzMoney a, KzMoney b) { return a.m_units == b.m_units; }
    friend constexpr auto operator<=>(KzMoney a, KzMoney b) { return a.m_units <=> b.m_units; }
    friend KzMoney operator+(KzMoney a, KzMoney b);
    friend KzMoney operator-(KzMoney a, KzMoney b);
    friend KzMoney operator-(KzMoney a);
    KzMoney &operator+=(KzMoney other) { return *this = *this + other; }
    KzMoney &operator-=(KzMoney other) { return *this = *this - other; }

    // By a whole count (exact) and by a whole divisor (rounded).
    friend KzMoney operator*(KzMoney a, qint64 count);
    friend KzMoney operator*(qint64 count, KzMoney a) { return a * count; }
    friend KzMoney operator/(KzMoney a, qint64 divisor);
    // By a four-decimal quantity or rate: the exact product, eight decimals,
    // to be summed with others and rounded or divided once at the end:
    //   KzMoney average = (num * cost + q * price) / (num + q);
    friend KzMoneyProduct operator*(KzMoney a, KzMoney b);
    // Amount per four-decimal quantity (a unit price, a rate), rounded.
    friend KzMoney operator/(KzMoney a, KzMoney b);
    // a * b / c with the product kept whole: one rounding at the end.
    static KzMoney mulDiv(KzMoney a, KzMoney b, KzMoney c);

    // The one rounding rule: numerator / denominator to the nearest whole
    // number, halves away from zero. KzError for a zero denominator or a
    // result beyond 64 bits.
    static qint64 roundHalfAwayFromZero(__int128 numerator, __int128 denominator);

private:
    static bool parse(const QString &text, bool exact, KzMoney *out);

    qint64 m_units = 0;
};

// The exact product of two four-decimal values: a 128-bit count of
// hundred-millionths. Products add and subtract exactly; a sum of them becomes
// money again by rounding() or by dividing by a four-decimal value.
class KzMoneyProduct
{
public:
    static constexpr qint64 Scale = KzMoney::Scale * KzMoney::Scale;

    constexpr KzMoneyProduct() = default;
    static constexpr KzMoneyProduct fromRaw(__int128 raw)
    {
        KzMoneyProduct p;
        p.m_raw = raw;
        return p;
    }
    // A money amount as a product (the amount times 1).
    static constexpr KzMoneyProduct fromMoney(KzMoney m) { return fromRaw(__int128(m.units()) * KzMoney::Scale); }
    constexpr __int128 raw() const { return m_raw; }

    // Rounded to the fourth decimal, half away from zero.
    KzMoney rounded() const;

    friend constexpr bool operator==(KzMoneyProduct a, KzMoneyProduct b) { return a.m_raw == b.m_raw; }
    friend KzMoneyProduct operator+(KzMoneyProduct a, KzMoneyProduct b);
    friend KzMoneyProduct operator-(KzMoneyProduct a, KzMoneyProduct b);
    friend KzMoneyProduct operator+(KzMoneyProduct a, KzMoney b) { return a + fromMoney(b); }
    friend KzMoneyProduct operator-(KzMoneyProduct a, KzMoney b) { return a - fromMoney(b); }
    // Divided by a four-decimal value (a quantity, a rate), rounded.
    friend KzMoney operator/(KzMoneyProduct a, KzMoney b);

private:
    __int128 m_raw = 0;
};

Q_DECLARE_METATYPE(KzMoney)
