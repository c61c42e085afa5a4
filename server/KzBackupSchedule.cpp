/*
 * Judges each look at the clock by whether a daily moment fell after the previous look and not
 * after this one.
 */
#include "server/KzBackupSchedule.h"

KzBackupSchedule::KzBackupSchedule(QTime backupTime, const QDateTime &start)
    : m_time(backupTime), m_lastLook(start.addSecs(-1))
{
}

bool KzBackupSchedule::due(const QDateTime &now)
{
    const QDateTime previous = m_lastLook;
    // Stored before any return, so a clock set back becomes the new baseline.
    m_lastLook = now;
    if (now <= previous)
        return false;
    // The latest backup moment at or before now.
    QDateTime moment(now.date(), m_time);
    if (moment > now)
        moment = QDateTime(now.date().addDays(-1), m_time);
    if (moment <= previous || m_lastRun == now.date())
        return false;
    m_lastRun = now.date();
    return true;
}
