#pragma once

#include <QString>

class QDate;
class QDateTime;

// Eight digits: the year, then the month and the day with two digits each.
QString DateToCompactText(const QDate &date);
QString DateToCompactText(const QDateTime &dateTime);

// Reads a bare date written year-month-day with "-", "/" or "." and a year of
// two or four digits (two-digit years in the program's century window). On
// success `date` is that day at 00:00, a wall-clock value (KzWallClock.h).
// The program's format settings are read but never changed, so other threads
// never see a borrowed format.
bool TryParseDate(const QString &text, QDateTime &date);

// Wall-clock values (KzWallClock.h); the day of the argument is what counts.
// 00:00 of the first day of the calendar quarter holding the date.
QDateTime StartOfQuarter(const QDateTime &dateTime);
// 23:59:59.999 of the last day of that quarter.
QDateTime EndOfQuarter(const QDateTime &dateTime);
