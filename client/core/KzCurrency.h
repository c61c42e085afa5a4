#pragma once

#include <QString>

// The process-wide money settings that the money formats read: the decimal
// places and the currency string of the last options load.
namespace KzCurrency {

int decimals();
void setDecimals(int decimals);
QString currencyString();
void setCurrencyString(const QString &currency);

// c + ",0" [+ "." n zeros] + ";" + c + ",-0" [+ "." n zeros] for n 0..9; empty otherwise.
QString displayFormat(int decimals, const QString &currency);
// The same without the currency string.
QString editFormat(int decimals);

} // namespace KzCurrency
