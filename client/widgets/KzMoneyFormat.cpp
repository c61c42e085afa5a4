/*
 * Writes money and other numbers as text after a format of one or two sections, positive;negative,
 * such as "¥,0.00;¥-,0.00". formatValue rounds the absolute value to the digits first, then
 * settles the sign, and only then picks the section that supplies prefix, suffix and grouping. The
 * currency settings are not kept here but passed through to KzCurrency.
 */
#include "client/widgets/KzMoneyFormat.h"

#include <QRegularExpression>
#include <cmath>

#include "client/core/KzCurrency.h"
#include "common/types/KzMoney.h"
#include "common/types/KzVariant.h"

namespace {

struct Section
{
    QString prefix;
    QString suffix;
    bool thousands = false;
    int decimals = 0;
    bool hasSign = false; // the section writes the minus itself
};

// Splits a section at its first placeholder: what stands before is the prefix, what follows the
// decimals is the suffix. ",0.00" gives thousands and two decimals.
Section parseSection(const QString &text)
{
    Section s;
    const qsizetype first = text.indexOf(QRegularExpression(QStringLiteral("[,0#]")));
    if (first < 0) {
        s.prefix = text;
        return s;
    }
    qsizetype i = first;
    s.prefix = text.left(first);
    while (i < text.size() && (text[i] == u',' || text[i] == u'0' || text[i] == u'#' || text[i] == u'-')) {
        if (text[i] == u',')
            s.thousands = true;
        if (text[i] == u'-')
            s.hasSign = true;
        ++i;
    }
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && (text[i] == u'0' || text[i] == u'#')) {
            ++s.decimals;
            ++i;
        }
    }
    s.suffix = text.mid(i);
    if (s.prefix.endsWith(u'-')) {
        s.hasSign = true;
    }
    return s;
}

// Digits of |units| / 10^4 rounded to `decimals` places, as "1234.50".
QString moneyDigits(qint64 units, int decimals)
{
    const bool negative = units < 0;
    // Adding 1 before negating keeps the lowest qint64 from overflowing, as its absolute value
    // fits only the unsigned type.
    quint64 u = negative ? quint64(-(units + 1)) + 1 : quint64(units);
    if (decimals < 4) {
        quint64 div = 1;
        for (int k = decimals; k < 4; ++k)
            div *= 10;
        // Rounds halves away from zero in whole numbers: 12345678 units at 2 decimals give
        // (12345678 + 50) / 100 = 123457, shown as "1234.57".
        u = (u + div / 2) / div;
        QString digits = QString::number(u);
        if (decimals == 0)
            return digits;
        // Leaves at least one digit before the point: 500 units at 2 decimals become "5", then
        // "005", then "0.05".
        while (digits.size() <= decimals)
            digits.prepend(u'0');
        return digits.left(digits.size() - decimals) + u'.' + digits.right(decimals);
    }
    // Four or more decimals need no rounding; places past the fourth are filled with zeros.
    QString digits = QString::number(u);
    while (digits.size() <= 4)
        digits.prepend(u'0');
    QString out = digits.left(digits.size() - 4) + u'.' + digits.right(4);
    return out + QString(decimals - 4, u'0');
}

// Needs digits without a sign, since a minus would be counted as a digit. Commas go in from the
// right, so earlier positions stay valid: 1234567 becomes 1234,567, then 1,234,567.
QString groupThousands(const QString &digits)
{
    const qsizetype dot = digits.indexOf(u'.');
    QString whole = dot < 0 ? digits : digits.left(dot);
    const QString frac = dot < 0 ? QString() : digits.mid(dot);
    for (qsizetype k = whole.size() - 3; k > 0; k -= 3)
        whole.insert(k, u',');
    return whole + frac;
}

} // namespace

namespace KzMoneyFormat {

// The process-wide copy lives in the client core, which the options load sets.
int CurrencyDecimals()
{
    return KzCurrency::decimals();
}
void setCurrencyDecimals(int decimals)
{
    KzCurrency::setDecimals(decimals);
}
QString CurrencyString()
{
    return KzCurrency::currencyString();
}
void setCurrencyString(const QString &currency)
{
    KzCurrency::setCurrencyString(currency);
}

QString displayFormat(int decimals, const QString &currency)
{
    return KzCurrency::displayFormat(decimals, currency);
}
QString editFormat(int decimals)
{
    return KzCurrency::editFormat(decimals);
}
QString CurrentDisplayFormat()
{
    return displayFormat(CurrencyDecimals(), CurrencyString());
}
QString CurrentEditFormat()
{
    return editFormat(CurrencyDecimals());
}

// -1 stands for no format at all, while 0 is a format without decimals.
int formatDecimals(const QString &format)
{
    if (format.isEmpty())
        return -1;
    return parseSection(format.section(u';', 0, 0)).decimals;
}

QString formatValue(const QString &format, const QVariant &value)
{
    if (kzIsNull(value))
        return QString();
    const bool isMoney = value.metaType() == QMetaType::fromType<KzMoney>();
    if (format.isEmpty())
        return isMoney ? value.value<KzMoney>().toString() : value.toString();
    const qsizetype semi = format.indexOf(u';');
    // The positive section's decimals round every value, since the negative section is not chosen
    // until the rounded digits are known.
    const Section pos = parseSection(semi < 0 ? format : format.left(semi));
    bool negative = false;
    QString digits;
    if (isMoney) {
        const qint64 units = value.value<KzMoney>().units();
        negative = units < 0;
        digits = moneyDigits(units, pos.decimals);
    } else {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // Text that is no number comes back unchanged.
        if (!ok)
            return value.toString();
        negative = std::signbit(d) && d != 0.0;
        digits = QString::number(std::fabs(d), 'f', pos.decimals);
    }
    // A value that rounds to zero shows without a sign.
    if (negative && digits.count(u'0') + digits.count(u'.') == digits.size())
        negative = false;
    // Chosen after the zero test, so a negative value that rounded to zero takes the positive
    // section.
    const Section s = (negative && semi >= 0) ? parseSection(format.mid(semi + 1)) : pos;
    if (s.thousands)
        digits = groupThousands(digits);
    QString out = s.prefix;
    // Leaves a single minus between prefix and digits: with "¥,0.00;¥-,0.00", -1234.5 becomes
    // "¥-1,234.50".
    if (negative && semi >= 0 && s.hasSign) {
        // The negative section carries its own minus sign where it wrote it.
        if (out.endsWith(u'-'))
            out.chop(1);
        out += u'-';
    } else if (negative) {
        // With one section the minus goes before the prefix: "¥,0.00" gives "-¥1,234.50".
        out.prepend(u'-');
    }
    return out + digits + s.suffix;
}

} // namespace KzMoneyFormat
