#pragma once

#include <QString>
#include <QVariant>

class KzMoney;

// The money formats that grids and editors share. The process keeps one copy
// of the currency decimals and the currency string (2 and "￥" until the
// system options are read); the formats follow them:
//   display  <c>,0.00;<c>,-0.00     edit  ,0.00;,-0.00
// for 0 to 9 decimals, and empty for any other number of decimals.
namespace KzMoneyFormat {

int CurrencyDecimals();
void setCurrencyDecimals(int decimals);
QString CurrencyString();
void setCurrencyString(const QString &currency);

QString CurrentDisplayFormat();
QString CurrentEditFormat();
// The formats for given decimals and currency string.
QString displayFormat(int decimals, const QString &currency);
QString editFormat(int decimals);

// Formats a number by a format of the shapes above ("<prefix>,0.00<suffix>",
// "0.0000%", an optional ";" section for negative values whose own sign is
// written in it). Money is rounded exactly (half away from zero); an empty
// format gives the plain text of the value. Null gives "".
QString formatValue(const QString &format, const QVariant &value);

// The number of decimals a format shows (-1 for an empty format).
int formatDecimals(const QString &format);

} // namespace KzMoneyFormat
