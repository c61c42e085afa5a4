#include "common/util/KzDateUtils.h"

#include "common/types/KzWallClock.h"
#include "common/util/KzFormatSettings.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

QString DateToCompactText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString DateToCompactText(const QDateTime &dateTime)
{
    return DateToCompactText(dateTime.date());
}

bool TryParseDate(const QString &text, QDateTime &date)
{
    if (text.isEmpty())
        return false;

    struct Attempt
    {
        const char *separator;
        const char *format;
    };
    static const Attempt attempts[] = {
        {"-", "yyyy-M-d"}, {"-", "yy-M-d"}, {"-", "yy-MM-dd"}, {"-", "yyyy-MM-dd"},
        {"/", "yyyy/M/d"}, {"/", "yy/M/d"}, {"/", "yy/MM/dd"}, {"/", "yyyy/MM/dd"},
        {".", "yyyy.M.d"}, {".", "yy.M.d"}, {".", "yy.MM.dd"}, {".", "yyyy.MM.dd"},
    };

    // Each attempt works on its own copy of the program's settings.
    KzFormatSettings settings = KzFormatSettings::current();
    for (const Attempt &attempt : attempts) {
        settings.dateSeparator = QString::fromLatin1(attempt.separator);
        settings.shortDateFormat = QString::fromLatin1(attempt.format);
        const QDate parsed = settings.textToDate(text);
        if (parsed.isValid()) {
            // Once through text and back, as the matching format writes it.
            const QDate roundTrip = settings.textToDate(settings.dateToText(parsed));
            date = kzWallClock(roundTrip.isValid() ? roundTrip : parsed);
            return true;
        }
    }
    return false;
}

namespace {
int firstMonthOfQuarter(int month)
{
    return ((month - 1) / 3) * 3 + 1;
}
} // namespace

// A local value whose time fell in a clock gap is invalid, yet names its day:
// only the date counts here.
QDateTime StartOfQuarter(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    if (!date.isValid())
        return QDateTime();
    return kzWallClock(QDate(date.year(), firstMonthOfQuarter(date.month()), 1));
}

QDateTime EndOfQuarter(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    if (!date.isValid())
        return QDateTime();
    const QDate first(date.year(), firstMonthOfQuarter(date.month()), 1);
    const QDate last = first.addMonths(3).addDays(-1);
    return kzWallClock(last, QTime(23, 59, 59, 999));
}
