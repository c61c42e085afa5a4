#pragma once

#include <QString>

class QDate;
class QTime;

// The program's date and time formats. Both programs install the defaults
// ("-", "yyyy-MM-dd", "HH:mm:ss") at start; every conversion between dates and
// their texts that the user sees goes through these settings.
//
// Formats use Qt's date letters (yyyy yy MM M dd d, HH mm ss); a "/" in a date
// format stands for the date separator. Texts are read by the order of the
// year, month and day letters in the format, between separators, so "yyyy-M-d"
// also reads "2010-08-25". A year of one or two digits is placed in the century
// window: the hundred years that start twoDigitYearWindow years before the
// current year (a window of 50 in 2026 reads 76 as 1976 and 75 as 2075).
struct KzFormatSettings
{
    QString dateSeparator = QStringLiteral("-");
    QString shortDateFormat = QStringLiteral("yyyy-MM-dd");
    QString shortTimeFormat = QStringLiteral("HH:mm:ss");
    int twoDigitYearWindow = 50;

    // The settings in force for the whole process (a copy; thread-safe).
    static KzFormatSettings current();
    static void setCurrent(const KzFormatSettings &settings);
    // Installs "-", "yyyy-MM-dd" and "HH:mm:ss", as both programs do at start.
    static void applyProgramDefaults();

    QString dateToText(const QDate &date) const;
    QString timeToText(const QTime &time) const;
    // An invalid QDate when the text is not a whole date in this format.
    QDate textToDate(const QString &text) const;

    // The full year of a one- or two-digit year for the given current year.
    int expandTwoDigitYear(int year, int currentYear) const;

    bool operator==(const KzFormatSettings &other) const = default;
};
