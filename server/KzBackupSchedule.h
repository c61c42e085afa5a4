#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// When the daily backup is due: the clock's time of day has passed the backup
// time since the previous look, and this run of the program has not backed
// up on the day yet. Looking for a crossing rather than an equal second means
// a busy machine, a slow look or a suspended one cannot skip a day.
class KzBackupSchedule
{
public:
    // `start` is the moment the program started; a backup time in its very
    // second still counts.
    KzBackupSchedule(QTime backupTime, const QDateTime &start);

    // One look at the clock; true when the backup is due now (the day is then
    // marked as done). A clock set back is followed without running twice on
    // one day.
    bool due(const QDateTime &now);

    QTime backupTime() const { return m_time; }

private:
    QTime m_time;
    QDateTime m_lastLook;
    QDate m_lastRun;
};
