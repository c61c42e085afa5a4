/*
 * Holds the process-wide money settings and builds number format strings; the builders use their
 * arguments, not the stored settings.
 */
#include "client/core/KzCurrency.h"

namespace {

int g_decimals = 2;
QString g_currency = QStringLiteral("￥");

} // namespace

namespace KzCurrency {

int decimals()
{
    return g_decimals;
}
void setDecimals(int decimals)
{
    g_decimals = decimals;
}
QString currencyString()
{
    return g_currency;
}
void setCurrencyString(const QString &currency)
{
    g_currency = currency;
}

QString displayFormat(int decimals, const QString &currency)
{
    if (decimals < 0 || decimals > 9)
        return QString();
    const QString frac = decimals > 0 ? QStringLiteral(".") + QString(decimals, u'0') : QString();
    // A positive and a negative section: 2 places with "￥" give "￥,0.00;￥,-0.00", 0 places give
    // "￥,0;￥,-0".
    return currency + QStringLiteral(",0") + frac + u';' + currency + QStringLiteral(",-0") + frac;
}

QString editFormat(int decimals)
{
    return displayFormat(decimals, QString());
}

} // namespace KzCurrency
