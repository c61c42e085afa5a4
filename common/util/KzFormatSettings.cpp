/*
 * Keeps one process-wide set of formats behind a mutex and converts dates and times with it.
 * current() and setCurrent() copy the whole struct under the lock, so the conversions work on the
 * caller's object and need no lock. Writing hands the format to Qt, while reading uses only the
 * order of its letters and the separator.
 */
#include "common/util/KzFormatSettings.h"

#include <QDate>
#include <QMutex>
#include <QMutexLocker>
#include <QTime>

namespace {

QMutex &settingsMutex()
{
    static QMutex mutex;
    return mutex;
}

KzFormatSettings &processSettings()
{
    static KzFormatSettings settings;
    return settings;
}

// The order in which the format names year, month and day ('y', 'M', 'd').
QString fieldOrder(const QString &format)
{
    // Only the first of each letter counts: "yyyy-MM-dd" gives "yMd". A format lacking one of the
    // three gives a shorter text, which textToDate() refuses.
    QString order;
    for (const QChar c : format) {
        const char letter = c.toLatin1();
        if ((letter == 'y' || letter == 'M' || letter == 'd') && !order.contains(c))
            order.append(c);
    }
    return order;
}

bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Compared with ASCII digits because QChar::isDigit() also accepts the digits of other
        // scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

KzFormatSettings KzFormatSettings::current()
{
    QMutexLocker lock(&settingsMutex());
    return processSettings();
}

void KzFormatSettings::setCurrent(const KzFormatSettings &settings)
{
    QMutexLocker lock(&settingsMutex());
    processSettings() = settings;
}

void KzFormatSettings::applyProgramDefaults()
{
    setCurrent(KzFormatSettings());
}

QString KzFormatSettings::dateToText(const QDate &date) const
{
    if (!date.isValid())
        return QString();
    QString format = shortDateFormat;
    format.replace(QLatin1Char('/'), dateSeparator);
    return date.toString(format);
}

QString KzFormatSettings::timeToText(const QTime &time) const
{
    if (!time.isValid())
        return QString();
    return time.toString(shortTimeFormat);
}

int KzFormatSettings::expandTwoDigitYear(int year, int currentYear) const
{
    if (year < 0 || year > 99)
        return year;
    const int windowStart = currentYear - twoDigitYearWindow;
    // For 2026 and a window of 50 the start is 1976 and the base 1900: 76 gives 1976 and stays, 75
    // gives 1975, lies before the start and becomes 2075. A window of 0 skips the shift and keeps
    // the current century.
    int full = year + (windowStart / 100) * 100;
    if (twoDigitYearWindow > 0 && full < windowStart)
        full += 100;
    return full;
}

QDate KzFormatSettings::textToDate(const QString &text) const
{
    const QString order = fieldOrder(shortDateFormat);
    if (order.size() != 3 || dateSeparator.isEmpty())
        return QDate();
    const QStringList parts = text.trimmed().split(dateSeparator);
    if (parts.size() != 3)
        return QDate();

    int year = 0, month = 0, day = 0;
    bool yearWindowed = false;
    for (int i = 0; i < 3; ++i) {
        const QString &part = parts.at(i);
        if (!allDigits(part))
            return QDate();
        // A run of digits too long for an int gives 0 here, but the length checks below refuse it.
        const int value = part.toInt();
        switch (order.at(i).toLatin1()) {
        case 'y':
            if (part.size() > 4)
                return QDate();
            year = value;
            // The number of digits typed decides, not the value: "26" is windowed, "0026" stays
            // the year 26.
            yearWindowed = part.size() <= 2;
            break;
        case 'M':
            if (part.size() > 2)
                return QDate();
            month = value;
            break;
        default:
            if (part.size() > 2)
                return QDate();
            day = value;
            break;
        }
    }
    if (yearWindowed)
        year = expandTwoDigitYear(year, QDate::currentDate().year());
    if (year < 1)
        return QDate();
    return QDate(year, month, day); // invalid for a month or day out of range
}
