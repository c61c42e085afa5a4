#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTime>

#include <cstdlib>
#include <ctime>

// Local time zones whose clocks skipped an hour. In Asia/Shanghai several days
// of the 1940s began at 01:00 (1940-06-01, 1947-04-15, 1949-05-01 ...) and
// 1986-05-04 went from 02:00 straight to 03:00; in America/Sao_Paulo summer
// time began at midnight until 2018 (2018-11-04 began at 01:00).
inline const char *const kClockGapZones[] = {"Asia/Shanghai", "America/Sao_Paulo"};

// Makes `zone` the process's local time zone for one scope and puts back the
// one that was set before.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone)
        : m_hadZone(std::getenv("TZ") != nullptr), m_before(m_hadZone ? std::getenv("TZ") : "")
    {
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_hadZone)
            ::setenv("TZ", m_before.constData(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    bool m_hadZone;
    QByteArray m_before;
};

// Days whose local midnight does not exist in one of the zones above.
inline QList<QDate> datesWithoutLocalMidnight()
{
    return {QDate(1940, 6, 1), QDate(1947, 4, 15), QDate(1949, 5, 1), QDate(2018, 11, 4)};
}

// Wall-clock times that one of the zones above skipped, as date and time.
struct WallClock
{
    QDate date;
    QTime time;
};
inline QList<WallClock> wallClocksInClockGaps()
{
    return {{QDate(1949, 5, 1), QTime(0, 30, 15)},
            {QDate(1986, 5, 4), QTime(2, 30, 0)},
            {QDate(2018, 11, 4), QTime(0, 0, 1)},
            {QDate(1940, 6, 1), QTime(0, 59, 59)}};
}
