#include "common/types/KzMoney.h"

#include <cmath>

KzMoney KzMoney::fromDouble(double value)
{
    return fromUnits(qint64(std::llround(value * double(Scale))));
}

bool KzMoney::fromString(const QString &text, KzMoney *out)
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
    qint64 whole = 0;
    qint64 fraction = 0;
    int fractionDigits = 0;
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
        if (!c.isDigit() || c.unicode() > '9')
            return false;
        sawDigit = true;
        const int d = c.unicode() - '0';
        if (sawPoint) {
            if (++fractionDigits > 4)
                return false;
            fraction = fraction * 10 + d;
        } else {
            if (__builtin_mul_overflow(whole, qint64(10), &whole) || __builtin_add_overflow(whole, qint64(d), &whole))
                return false;
        }
    }
    if (!sawDigit)
        return false;
    while (fractionDigits++ < 4)
        fraction *= 10;
    qint64 units = 0;
    if (__builtin_mul_overflow(whole, Scale, &units) || __builtin_add_overflow(units, fraction, &units))
        return false;
    *out = fromUnits(negative ? -units : units);
    return true;
}

QString KzMoney::toString() const
{
    const bool negative = m_units < 0;
    const quint64 abs = negative ? quint64(0) - quint64(m_units) : quint64(m_units);
    QString text = QString::number(abs / Scale);
    quint64 frac = abs % Scale;
    if (frac != 0) {
        QString digits = QString::number(frac).rightJustified(4, u'0');
        while (digits.endsWith(u'0'))
            digits.chop(1);
        text += u'.' + digits;
    }
    return negative ? u'-' + text : text;
}
