#include "common/types/KzWallClock.h"

QDateTime kzWallClock(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

QDateTime kzWallClock(const QDateTime &value)
{
    if (value.timeSpec() == Qt::UTC)
        return value;
    return kzWallClock(value.date(), value.time());
}

QDateTime kzWallClockNow()
{
    return kzWallClock(QDateTime::currentDateTime());
}

QDateTime kzParseWallClock(const QString &text, const QString &format)
{
    // QDateTime::fromString reads in local time, where a day without a
    // midnight parses as 01:00 and a skipped time not at all. A zone named in
    // the text makes it read in UTC; the text itself cannot bring a zone,
    // since the format ends at the one added here.
    const QDateTime parsed = QDateTime::fromString(text + QLatin1String(" UTC"), format + QLatin1String(" t"));
    return parsed.isValid() && parsed.timeSpec() == Qt::UTC ? parsed : QDateTime();
}
