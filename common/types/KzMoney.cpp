/*
 * Carries out money arithmetic on whole counts of ten-thousandths, widened to 128 bits so that a
 * result exists in full before its range is judged. Sums and whole multiples go through
 * checkedUnits, quotients through roundHalfAwayFromZero, and both throw KzError instead of
 * wrapping. A product of two amounts stays unrounded in KzMoneyProduct until rounded() or a
 * division brings it back to four decimals. Text is read digit by digit with no double in between,
 * and failure is told by the return value.
 */
#include "common/types/KzMoney.h"

#include <cmath>
#include <limits>

#include "common/types/KzError.h"

namespace {

[[noreturn]] void outOfRange()
{
    throw KzError(QStringLiteral("金额超出范围"));
}

// Two 64-bit factors need at most 127 bits, so callers can compute first and check afterwards.
qint64 checkedUnits(__int128 units)
{
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        outOfRange();
    return qint64(units);
}

} // namespace

qint64 KzMoney::roundHalfAwayFromZero(__int128 numerator, __int128 denominator)
{
    if (denominator == 0)
        throw KzError(QStringLiteral("金额计算中除数为零"));
    // Work on unsigned magnitudes, so the rule reads the same for both signs
    // and even the most negative 128-bit value has one.
    const bool negative = (numerator < 0) != (denominator < 0);
    const unsigned __int128 n = numerator < 0 ? -(unsigned __int128)numerator : (unsigned __int128)numerator;
    const unsigned __int128 d = denominator < 0 ? -(unsigned __int128)denominator : (unsigned __int128)denominator;
    unsigned __int128 q = n / d;
    // Compares with the part missing to d, because doubling the remainder could overflow. For 5 /
    // 2, q is 2 and 1 >= 1 raises it to 3; for 7 / 3, 1 >= 2 fails and q stays 2.
    if (n % d >= d - n % d) // remainder at least half the divisor
        ++q;
    // The negative side reaches one further, to 2^63, the magnitude of the smallest qint64.
    if (q > (unsigned __int128)std::numeric_limits<qint64>::max() + (negative ? 1 : 0))
        outOfRange();
    return negative ? qint64(-(__int128)q) : qint64(q);
}

KzMoney KzMoney::fromInteger(qint64 value)
{
    return fromUnits(checkedUnits(__int128(value) * Scale));
}

bool KzMoney::fromDouble(double value, KzMoney *out)
{
    // 2^63 is exact as a double; every double below it converts to qint64.
    // The comparisons are false for NaN, so it is refused with the rest.
    constexpr double kLimit = 9223372036854775808.0;
    const double scaled = std::round(value * double(Scale));
    if (!(scaled >= -kLimit && scaled < kLimit))
        return false;
    *out = fromUnits(qint64(scaled));
    return true;
}

KzMoney KzMoney::fromDouble(double value)
{
    KzMoney m;
    if (!fromDouble(value, &m))
        outOfRange();
    return m;
}

bool KzMoney::fromString(const QString &text, KzMoney *out)
{
    return parse(text, false, out);
}
bool KzMoney::fromExactString(const QString &text, KzMoney *out)
{
    return parse(text, true, out);
}

bool KzMoney::parse(const QString &text, bool exact, KzMoney *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool negative = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++i;
    }
    // Digits collect as if there were no point, and the padding after the loop fixes the scale:
    // "1.5" gives 15 with one fraction digit, then three more zeros make 15000.
    __int128 units = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    bool sawDigit = false;
    bool sawPoint = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.') {
            if (sawPoint)
                return false;
            sawPoint = true;
            continue;
        }
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
        sawDigit = true;
        const int d = c.unicode() - '0';
        if (!sawPoint || fractionDigits < 4) {
            units = units * 10 + d;
            if (sawPoint)
                ++fractionDigits;
            // Checked at each digit, so the next step cannot overflow 128 bits however long the
            // text is.
            if (units > std::numeric_limits<qint64>::max())
                return false;
        } else if (exact && d != 0) {
            // In exact mode "1.23450" passes and "1.23451" is refused.
            return false;
        } else if (fractionDigits++ == 4) {
            // The fifth decimal decides: the digits after it only add to a
            // remainder that is already at least half, or can never reach it.
            roundUp = d >= 5;
        }
    }
    // A lone sign or point ends here, while ".5" and "5." hold a digit and pass.
    if (!sawDigit)
        return false;
    for (; fractionDigits < 4; ++fractionDigits)
        units *= 10;
    if (roundUp)
        ++units;
    // Needed again, since the padding and the rounding can both push the count past the limit.
    if (units > std::numeric_limits<qint64>::max())
        return false;
    *out = fromUnits(negative ? -qint64(units) : qint64(units));
    return true;
}

QString KzMoney::toString() const
{
    const bool negative = m_units < 0;
    // Negated as unsigned, because the smallest qint64 has no positive counterpart.
    const quint64 abs = negative ? quint64(0) - quint64(m_units) : quint64(m_units);
    QString text = QString::number(abs / Scale);
    quint64 frac = abs % Scale;
    if (frac != 0) {
        // The leading zeros carry the place value: 120500 units leave 500, padded to "0500" and
        // trimmed to "05", for "12.05".
        QString digits = QString::number(frac).rightJustified(4, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return negative ? u'-' + text : text;
}

KzMoney operator+(KzMoney a, KzMoney b)
{
    return KzMoney::fromUnits(checkedUnits(__int128(a.m_units) + b.m_units));
}
KzMoney operator-(KzMoney a, KzMoney b)
{
    return KzMoney::fromUnits(checkedUnits(__int128(a.m_units) - b.m_units));
}
KzMoney operator-(KzMoney a)
{
    return KzMoney::fromUnits(checkedUnits(-__int128(a.m_units)));
}

KzMoney operator*(KzMoney a, qint64 count)
{
    return KzMoney::fromUnits(checkedUnits(__int128(a.m_units) * count));
}

KzMoney operator/(KzMoney a, qint64 divisor)
{
    return KzMoney::fromUnits(KzMoney::roundHalfAwayFromZero(a.m_units, divisor));
}

KzMoneyProduct operator*(KzMoney a, KzMoney b)
{
    return KzMoneyProduct::fromRaw(__int128(a.m_units) * b.m_units);
}

KzMoney operator/(KzMoney a, KzMoney b)
{
    // Scaling the dividend first keeps four decimals: 10 / 3 is 1000000000 / 30000, so 33333 units
    // or 3.3333.
    return KzMoney::fromUnits(KzMoney::roundHalfAwayFromZero(__int128(a.m_units) * KzMoney::Scale, b.m_units));
}

KzMoney KzMoney::mulDiv(KzMoney a, KzMoney b, KzMoney c)
{
    // Rounding the product first could change the result: 0.0001 * 0.5 / 0.5 gives 0.0001 here,
    // but 0.0002 with a rounding in between.
    return (a * b) / c;
}

KzMoney KzMoneyProduct::rounded() const
{
    return KzMoney::fromUnits(KzMoney::roundHalfAwayFromZero(m_raw, KzMoney::Scale));
}

KzMoneyProduct operator+(KzMoneyProduct a, KzMoneyProduct b)
{
    __int128 sum = 0;
    // Summed products can outgrow even 128 bits, where plain signed addition would be undefined.
    if (__builtin_add_overflow(a.m_raw, b.m_raw, &sum))
        throw KzError(QStringLiteral("金额超出范围"));
    return KzMoneyProduct::fromRaw(sum);
}

KzMoneyProduct operator-(KzMoneyProduct a, KzMoneyProduct b)
{
    __int128 difference = 0;
    if (__builtin_sub_overflow(a.m_raw, b.m_raw, &difference))
        throw KzError(QStringLiteral("金额超出范围"));
    return KzMoneyProduct::fromRaw(difference);
}

KzMoney operator/(KzMoneyProduct a, KzMoney b)
{
    // Hundred-millionths divided by ten-thousandths leave ten-thousandths, so no rescaling is
    // needed.
    return KzMoney::fromUnits(KzMoney::roundHalfAwayFromZero(a.raw(), b.units()));
}
