#pragma once

#include "common/settings/KzServerConfig.h"
#include "server/KzBackupSchedule.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class TKzDataBase;

// The daily backup of the server's database, on a thread of its own: once a
// day, when the clock passes the setting BackupTime, the database is written
// to BackupPath + "MoravelBackup_yyyy-MM-dd.bak" (PostgreSQL by "pg_dump -Fc",
// the embedded KzData.kz by SQLite's online backup after a quick check). A
// failed backup is posted as a bulletin to the system administrators, shown
// in a box on a desktop and logged.
class KzDailyBackup
{
public:
    using Clock = std::function<QDateTime()>;
    // Shows a failure to the person at the server; must not block the caller.
    using Notify = std::function<void(const QString &message)>;

    static constexpr const char *kAdministratorsGroup = "DA6FBB87-0026-407D-AA4F-D591D00E3162";

    // The setting BackupTime's time of day: no value when the setting is
    // missing or empty; KzError when it is not a time or a date and time.
    static std::optional<QTime> backupTimeOf(const KzServerConfig &config);
    // BackupPath followed by the file name, joined as written.
    static QString backupFileName(const QString &backupPath, const QDate &day);

    // `dataFolder` holds KzData.kz when the server runs on the embedded
    // database. A missing clock reads the system clock.
    KzDailyBackup(KzServerConfig config, QString dataFolder, QTime backupTime, Notify notify = {}, Clock clock = {});
    ~KzDailyBackup();
    KzDailyBackup(const KzDailyBackup &) = delete;
    KzDailyBackup &operator=(const KzDailyBackup &) = delete;

    // Starts the thread that looks at the clock every `pollMs`, after removing
    // what an interrupted run left (removeLeftovers); stop() (or the
    // destructor) ends it after a run in progress.
    void start(int pollMs = 1000);
    void stop();

    // One look at the clock, on the caller's thread: runs the backup when it
    // is due. True when a run was made.
    bool poll();

    // One backup of the database for the day `day`. False when it failed (the
    // failure is then posted) or the database could not be reached (logged).
    bool RunBackup(const QDate &day);
    // The failure bulletin on `db` in one transaction, the box and the log line.
    void PostBackupError(TKzDataBase &db, const QString &message);

    // Writes the database into `file` through a temporary file beside it that
    // replaces `file` only when complete; KzError when it fails, the
    // temporary file then removed and an earlier `file` untouched.
    void writeBackup(const QString &file) const;

    bool embedded() const;

    // Removes the temporary files of earlier runs beside the backups (a run
    // killed half way leaves its ".tmp" copy and SQLite's side files).
    void removeLeftovers() const;

private:
    void loop(int pollMs);

    KzServerConfig m_config;
    QString m_dataFolder;
    QString m_backupPath;
    Notify m_notify;
    Clock m_clock;
    KzBackupSchedule m_schedule;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};
