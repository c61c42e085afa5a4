/*
 * Runs a backup when the schedule says one is due, on a worker thread or on the thread of whoever
 * calls poll. Each run picks SQLite or PostgreSQL by whether the embedded database file exists,
 * writes a temporary copy, flushes it and renames it to the day's name. Failures of the copy go to
 * PostBackupError, which logs them, posts a bulletin and calls the notifier. The mutex and
 * condition variable guard only the stop flag, so stop can interrupt the wait between looks but
 * not a backup in progress.
 */
#include "server/KzDailyBackup.h"

#include "common/engine/KzSqliteBackup.h"
#include "common/engine/KzTransactionGuard.h"
#include "common/engine/TKzDataBase.h"
#include "common/types/KzError.h"
#include "common/util/KzDatabaseAdmin.h"
#include "common/util/KzOwnerOnlyFiles.h"
#include "common/util/KzUtils.h"
#include "server/TKzPoolerManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kFailed = QStringLiteral("备份数据库失败：");

// The name stays in the target's folder, so the final rename does not cross file systems. Its
// eight hex digits and ".tmp" are what removeLeftovers matches; change both together.
QString tempNameBeside(const QString &file)
{
    return file + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".tmp");
}

// The data reach the disk before the name does, so a crash cannot leave an
// empty file in the place of yesterday's good one.
void syncFile(const QString &file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    // The reason is read before close, which may overwrite errno. A descriptor opened for reading
    // is enough for fsync.
    if (fd < 0 || ::fsync(fd) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        throw KzError(QStringLiteral("无法写入备份文件 %1：%2").arg(file, reason));
    }
    ::close(fd);
}

} // namespace

std::optional<QTime> KzDailyBackup::backupTimeOf(const KzServerConfig &config)
{
    const QString text = config.GetServerConfig(QStringLiteral("BackupTime")).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Times alone are tried before dates with times. "2020-03-05 02:30" fails the first four
    // formats and then yields 02:30, its date being dropped.
    for (const char *format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime time = QTime::fromString(text, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-M-d H:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-M-d H:mm"}) {
        const QDateTime when = QDateTime::fromString(text, QLatin1String(format));
        if (when.isValid())
            return when.time();
    }
    throw KzError(QStringLiteral("配置项 BackupTime 的值“%1”不是有效的时间").arg(text));
}

QString KzDailyBackup::backupFileName(const QString &backupPath, const QDate &day)
{
    return backupPath + QStringLiteral("MoravelBackup_") + day.toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(".bak");
}

// The initialisers depend on the members' declaration order: the path is read from m_config
// because the parameter has been moved from, and m_schedule calls m_clock, which must already be
// set.
KzDailyBackup::KzDailyBackup(KzServerConfig config, QString dataFolder, QTime backupTime, Notify notify, Clock clock)
    : m_config(std::move(config)), m_dataFolder(std::move(dataFolder)),
      m_backupPath(m_config.GetServerConfig(QStringLiteral("BackupPath"))), m_notify(std::move(notify)),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      m_schedule(backupTime, m_clock())
{
}

KzDailyBackup::~KzDailyBackup()
{
    stop();
}

void KzDailyBackup::start(int pollMs)
{
    // A joinable thread means the loop was started and not yet stopped, so a second start does
    // nothing. The leftovers go before the thread exists; later, the sweep could delete the copy a
    // running backup is writing.
    if (m_thread.joinable())
        return;
    removeLeftovers();
    m_stopping = false;
    m_thread = std::thread([this, pollMs] { loop(pollMs); });
}

void KzDailyBackup::stop()
{
    {
        // Set under the mutex, so the change cannot fall between the loop's test of the flag and
        // its wait, where the wake would be lost. A second stop, such as the destructor's, finds
        // nothing to join.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void KzDailyBackup::loop(int pollMs)
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // Released during the look, so stop can set the flag while a backup runs; the loop sees it
        // before it waits again.
        lock.unlock();
        // An exception leaving the thread's function would end the whole program. One caught here
        // costs a single look, and the loop goes on.
        try {
            poll();
        } catch (const std::exception &e) {
            qCritical().noquote() << QStringLiteral("每日备份出错：%1").arg(QString::fromLocal8Bit(e.what()));
        }
        lock.lock();
        m_wake.wait_for(lock, std::chrono::milliseconds(pollMs), [this] { return m_stopping; });
    }
}

bool KzDailyBackup::poll()
{
    const QDateTime now = m_clock();
    // The schedule marks the day as done before the backup starts, so a failed run is not repeated
    // at the next look.
    if (!m_schedule.due(now))
        return false;
    RunBackup(now.date());
    return true;
}

bool KzDailyBackup::embedded() const
{
    return QFileInfo(TKzPoolerManager::embeddedDatabasePath(m_dataFolder)).isFile();
}

bool KzDailyBackup::RunBackup(const QDate &day)
{
    // The bulletin goes through a connection of the backup's own; without one
    // there is no database to back up or to post to, and the log says so.
    TKzDataBase db(embedded() ? KzDialect::SQLite : KzDialect::PostgreSQL);
    try {
        db.ConnectDB(embedded() ? QFileInfo(TKzPoolerManager::embeddedDatabasePath(m_dataFolder)).absoluteFilePath()
                                : kzServerPgConnectionString(m_config));
    } catch (const KzError &e) {
        qCritical().noquote() << QStringLiteral("每日备份未进行：无法连接数据库：%1").arg(e.message());
        return false;
    }
    const QString file = backupFileName(m_backupPath, day);
    try {
        writeBackup(file);
    } catch (const KzError &e) {
        PostBackupError(db, e.message());
        return false;
    }
    qInfo().noquote() << QStringLiteral("每日备份已完成：%1").arg(file);
    return true;
}

void KzDailyBackup::writeBackup(const QString &file) const
{
    const QString temp = tempNameBeside(file);
    try {
        // The copy holds every password hash: the file is the owner's before
        // its first byte (pg_dump writes into the file as it finds it).
        kzCreateOwnerOnlyFile(temp);
    } catch (const KzError &e) {
        throw KzError(kFailed + e.message());
    }
    try {
        if (embedded()) {
            const QString source = TKzPoolerManager::embeddedDatabasePath(m_dataFolder);
            try {
                // The check comes first: when it raises an error, nothing is copied and the rename
                // is never reached.
                kzSqliteQuickCheck(source);
                kzSqliteOnlineBackup(source, temp);
            } catch (const KzError &e) {
                throw KzError(kFailed + e.message());
            }
        } else {
            kzRunPgTool(kzPgTargetFromConfig(m_config), QStringLiteral("pg_dump"),
                        {QStringLiteral("--format=custom"), QStringLiteral("--file=") + temp}, kFailed);
        }
        syncFile(temp);
        std::error_code ec;
        // The rename puts the complete copy in place of an earlier file of the same day in one
        // step, so a second run on one day keeps only the newer backup.
        std::filesystem::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData(), ec);
        if (ec)
            throw KzError(
                kFailed
                + QStringLiteral("无法写入备份文件 %1：%2").arg(file, QString::fromLocal8Bit(ec.message().c_str())));
    } catch (...) {
        // Covers failures from the copy to the rename. The bare throw passes the original
        // exception on to RunBackup.
        kzRemoveSqliteFileSet(temp);
        throw;
    }
}

void KzDailyBackup::removeLeftovers() const
{
    // BackupPath is a prefix joined as written: its last part may be the
    // start of the file names rather than a folder.
    const QFileInfo pattern(backupFileName(m_backupPath, QDate(2000, 1, 1)));
    // Any date serves, as only its length counts. With the path "/srv/bak/night_" the folder is
    // "/srv/bak" and the prefix "night_MoravelBackup_".
    const QString namePrefix =
        pattern.fileName().left(pattern.fileName().size() - QStringLiteral("2000-01-01.bak").size());
    // The prefix is escaped because the setting may hold characters special to a pattern. Finished
    // backups end in ".bak" and so never match.
    const QRegularExpression ours(
        QLatin1Char('^') + QRegularExpression::escape(namePrefix)
        + QStringLiteral(R"(\d{4}-\d{2}-\d{2}\.bak\.[0-9a-f]{8}\.tmp(-journal|-wal|-shm)?$)"));
    const QDir folder = pattern.absoluteDir();
    // Hidden files are listed too, since a prefix starting with a dot makes the copies hidden.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!ours.match(name).hasMatch())
            continue;
        if (QFile::remove(folder.filePath(name)))
            qInfo().noquote() << QStringLiteral("已删除上次未完成的备份临时文件：%1").arg(folder.filePath(name));
    }
}

void KzDailyBackup::PostBackupError(TKzDataBase &db, const QString &message)
{
    qCritical().noquote() << QStringLiteral("每日备份失败：%1").arg(message);
    try {
        KzTransactionGuard work(db);
        const QString bulletinId = NewGUIDText();
        // Gives the placeholder text for the connection's dialect, so the same statements serve
        // both databases.
        const auto p = [&db](int n) { return db.placeholder(n); };
        db.exec(QStringLiteral("insert into Bulletin (Bulletin_ID, User_Name, Bulletin_Title, Bulletin_Text, "
                               "Bulletin_Time) values (%1, %2, %3, %4, %5)")
                    .arg(p(1), p(2), p(3), p(4), p(5)),
                {bulletinId, QStringLiteral("系统后台备份程序"), QStringLiteral("系统备份出错"), message, m_clock()});
        const KzDataPacket users =
            db.query(QStringLiteral("select User_ID from Right_UserRight where Right_Module_ID = %1").arg(p(1)),
                     {QString::fromLatin1(kAdministratorsGroup)});
        const QString insertRow = QStringLiteral("insert into Bulletin_List (Bulletin_List_ID, Bulletin_ID, User_ID, "
                                                 "Bulletin_List_Readed) values (%1, %2, %3, 0)")
                                      .arg(p(1), p(2), p(3));
        // Each administrator gets a row of their own, marked unread. The commit follows the last
        // one, so the bulletin and its recipients are stored together.
        for (const auto &row : users.rows)
            db.exec(insertRow, {NewGUIDText(), bulletinId, row.value(0)});
        work.commit();
    } catch (const KzError &e) {
        qCritical().noquote() << QStringLiteral("备份出错的公告未能发出：%1").arg(e.message());
    }
    // Outside the try block, so the person at the server is told even when the bulletin could not
    // be posted.
    if (m_notify)
        m_notify(message);
}
