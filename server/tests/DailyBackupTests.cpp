/*
 * Checks the daily database backup: when it falls due, how its file is named, who may read it,
 * what a failure leaves behind and who is told of it. Clocks are passed in as functions or plain
 * times, so no test waits for a real time of day. The DailyBackupKinds tests run against the
 * database kind given as their parameter, the others set up their own. Failures are provoked with
 * a missing folder, a full file system, a file-size limit or an unreachable server, and are then
 * judged by the folder, the messages and the log. File-size limit, signal handling and PATH belong
 * to the whole process, so a test that changes them must put them back.
 */
#include "common/engine/KzSqliteBackup.h"
#include "common/engine/TKzDataBase.h"
#include "common/testsupport/LogCapture.h"
#include "common/types/KzError.h"
#include "server/KzBackupSchedule.h"
#include "server/KzDailyBackup.h"
#include "server/tests/ServerTestDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The text needs its milliseconds, as in 2026-03-01 02:00:00.000; without them the format does not
// match and the QDateTime is invalid. The result is in local time.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// The test database's settings with the backup's own added.
KzServerConfig withSettings(const KzServerConfig &base, const QHash<QString, QString> &extra)
{
    QHash<QString, QString> values;
    // A setting that base lacks is left out rather than copied as an empty value.
    for (const char *name : {"PoolSize", "Protocol", "ServerName", "DBName", "UserName", "DBPassword", "WindowsNT"})
        if (base.contains(QString::fromLatin1(name)))
            values.insert(QString::fromLatin1(name), base.GetServerConfig(QString::fromLatin1(name)));
    // Inserted last, so that a value in extra replaces one of the same name from base.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        values.insert(it.key(), it.value());
    return KzServerConfig::fromValues(values);
}

// Sorted by name, so that tests can compare with a fixed list. Folders and hidden files are not
// listed.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A file that cannot be opened reads as empty, so callers compare with bytes that are not empty to
// notice a missing file.
QByteArray contentOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An ASSERT leaves only this function: a failed write is recorded, but the calling test goes on.
void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The backup is a database the tools of its kind read back.
void expectReadableBackup(TKzDBType type, const QString &file)
{
    if (type == TKzDBType::ADO) {
        QProcess restore;
        // With --list the tool reads just the archive's table of contents, so no server is needed
        // to restore into.
        restore.start(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file});
        // Also false when pg_restore could not be started, so the test needs that tool on PATH.
        ASSERT_TRUE(restore.waitForFinished(60000));
        EXPECT_EQ(restore.exitCode(), 0) << restore.readAllStandardError().toStdString();
        const QString list = QString::fromUtf8(restore.readAllStandardOutput());
        EXPECT_TRUE(list.contains(QStringLiteral("TABLE public bulletin"), Qt::CaseInsensitive)) << list.toStdString();
    } else {
        EXPECT_EQ(messageOf([&] { kzSqliteQuickCheck(file); }), QString());
        // Opening the copy and querying it shows that it works as a database by itself, beyond
        // passing the file check.
        TKzDataBase copy(KzDialect::SQLite);
        copy.ConnectDB(file);
        EXPECT_TRUE(copy.tables().contains(QStringLiteral("Bulletin"), Qt::CaseInsensitive));
        const KzDataPacket users = copy.query(QStringLiteral("select count(*) from Users"));
        EXPECT_GE(users.rows.value(0).value(0).toInt(), 3);
    }
}

} // namespace

// Each case makes one schedule and asks it at the listed times in order. A true answer uses up
// that day, so the order of the looks matters.
TEST(BackupSchedule, RunsWhenTheTimeOfDayIsPassedOnceADay)
{
    struct Look
    {
        const char *now;
        bool due;
    };
    const struct
    {
        const char *name;
        const char *backupTime;
        // The moment the schedule is made, which decides whether the first day still counts. With
        // a backup time of 02:00:00, a start at 10:00:00 waits for the next day, while a start at
        // 02:00:00.300 lies within the backup second and still runs that day.
        const char *start;
        std::vector<Look> looks;
    } cases[] = {
        {"before, at and after the time",
         "02:00:00",
         "2026-03-01 01:59:58.000",
         {{"2026-03-01 01:59:59.000", false},
          {"2026-03-01 02:00:00.000", true},
          {"2026-03-01 02:00:01.000", false},
          {"2026-03-01 23:00:00.000", false},
          {"2026-03-02 01:59:59.500", false},
          {"2026-03-02 02:00:00.200", true}}},
        {"the backup second itself skipped by a slow look",
         "02:00:00",
         "2026-03-01 01:00:00.000",
         {{"2026-03-01 01:59:59.900", false}, {"2026-03-01 02:00:01.100", true}}},
        {"a suspended machine wakes after the time",
         "02:00:00",
         "2026-03-01 01:00:00.000",
         {{"2026-03-01 05:00:00.000", true}, {"2026-03-01 05:00:01.000", false}}},
        {"started after the time: next day only",
         "02:00:00",
         "2026-03-01 10:00:00.000",
         {{"2026-03-01 10:00:01.000", false}, {"2026-03-01 23:59:59.000", false}, {"2026-03-02 02:00:00.000", true}}},
        {"started within the backup second",
         "02:00:00",
         "2026-03-01 02:00:00.300",
         {{"2026-03-01 02:00:00.800", true}, {"2026-03-01 02:00:01.000", false}}},
        {"the day changes at midnight",
         "00:00:00",
         "2026-03-01 23:59:58.000",
         {{"2026-03-01 23:59:59.000", false}, {"2026-03-02 00:00:01.000", true}, {"2026-03-02 00:00:02.000", false}}},
        {"a clock set back does not run the day twice",
         "02:00:00",
         "2026-03-01 01:59:00.000",
         {{"2026-03-01 02:00:05.000", true},
          {"2026-03-01 01:59:00.000", false},
          {"2026-03-01 02:00:10.000", false},
          {"2026-03-02 02:00:10.000", true}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KzBackupSchedule schedule(QTime::fromString(QString::fromLatin1(c.backupTime), QStringLiteral("HH:mm:ss")),
                                  at(c.start));
        for (const Look &look : c.looks) {
            SCOPED_TRACE(look.now);
            // In the case of the clock set back, 02:00:05 is due. The clock then returns to
            // 01:59:00 and passes 02:00:10, which is not due, as 1 March is done; 2 March is due
            // again.
            EXPECT_EQ(schedule.due(at(look.now)), look.due);
        }
    }
}

TEST(DailyBackup, BackupTimeSetting)
{
    const struct
    {
        const char *value;
        const char *time; // nullptr: no backup; "error": start fails
    } cases[] = {
        {"02:00:00", "02:00:00"}, {"2:30", "02:30:00"}, {"1899-12-30 23:15:00", "23:15:00"}, {"", nullptr},
        {"25:00:00", "error"},    {"daily", "error"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const KzServerConfig config =
            KzServerConfig::fromValues({{QStringLiteral("BackupTime"), QString::fromUtf8(c.value)}});
        if (c.time && QByteArray(c.time) == "error") {
            // A value that is no time of day must throw, and the message must name the setting
            // that holds it.
            EXPECT_TRUE(messageOf([&] { KzDailyBackup::backupTimeOf(config); }).contains(QStringLiteral("BackupTime")));
            continue;
        }
        const std::optional<QTime> time = KzDailyBackup::backupTimeOf(config);
        // An empty value means no backup and is no error.
        if (!c.time) {
            EXPECT_FALSE(time.has_value());
            continue;
        }
        ASSERT_TRUE(time.has_value());
        // The value is compared in full form: 2:30 becomes 02:30:00, and a date in front of the
        // time is dropped.
        EXPECT_EQ(time->toString(QStringLiteral("HH:mm:ss")), QString::fromLatin1(c.time));
    }
    // A configuration without the setting counts the same as one where it is empty.
    EXPECT_FALSE(KzDailyBackup::backupTimeOf(KzServerConfig()).has_value());
}

// BackupPath is a prefix, not a folder. Without a closing slash, /srv/bak puts the file into /srv
// with a name that begins with "bak", so the other tests add the slash themselves where they mean
// a folder.
TEST(DailyBackup, TheFileNameIsJoinedToBackupPathAsWritten)
{
    const QDate day(2011, 5, 17);
    EXPECT_EQ(KzDailyBackup::backupFileName(QStringLiteral("/srv/bak/"), day),
              QStringLiteral("/srv/bak/MoravelBackup_2011-05-17.bak"));
    EXPECT_EQ(KzDailyBackup::backupFileName(QStringLiteral("/srv/bak"), day),
              QStringLiteral("/srv/bakMoravelBackup_2011-05-17.bak"));
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own, and
// GetParam() tells them the database kind.
class DailyBackupKinds : public ServerKindTest
{
};

TEST_P(DailyBackupKinds, TheClockPassingBackupTimeWritesADailyFileAndKeepsOlderOnes)
{
    ServerTestDb db(GetParam());
    QTemporaryDir folder;
    const QString path = folder.path() + QLatin1Char('/');
    writeFile(path + QStringLiteral("MoravelBackup_2026-02-28.bak"), "older");

    QDateTime now = at("2026-03-01 01:59:59.000");
    QStringList shown;
    // Both lambdas capture by reference, so assigning to now before a poll is what moves the
    // backup's clock.
    KzDailyBackup backup(
        withSettings(db.config(), {{QStringLiteral("BackupPath"), path}}), db.dataFolder(), QTime(2, 0),
        [&](const QString &m) { shown << m; }, [&] { return now; });
    now = at("2026-03-01 01:59:59.800");
    EXPECT_FALSE(backup.poll());
    now = at("2026-03-01 02:00:00.100");
    EXPECT_TRUE(backup.poll());
    now = at("2026-03-01 02:00:16.000");
    // Sixteen seconds later the same day is already done, so there is no second run.
    EXPECT_FALSE(backup.poll());
    EXPECT_EQ(filesIn(folder.path()), (QStringList{"MoravelBackup_2026-02-28.bak", "MoravelBackup_2026-03-01.bak"}));
    expectReadableBackup(GetParam(), path + QStringLiteral("MoravelBackup_2026-03-01.bak"));
    // Only the read bits of group and others are kept by the mask, and none may be set: the file
    // holds the whole database.
    EXPECT_EQ(QFileInfo(path + QStringLiteral("MoravelBackup_2026-03-01.bak")).permissions()
                  & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    now = at("2026-03-02 02:00:01.000");
    // The poll does the backup before it returns, as the new file is looked for right after it.
    EXPECT_TRUE(backup.poll());
    EXPECT_EQ(
        filesIn(folder.path()),
        (QStringList{"MoravelBackup_2026-02-28.bak", "MoravelBackup_2026-03-01.bak", "MoravelBackup_2026-03-02.bak"}));
    EXPECT_EQ(contentOf(path + QStringLiteral("MoravelBackup_2026-02-28.bak")), QByteArray("older"));
    // A backup that works shows no message and posts no bulletin; both belong to failures.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Bulletin")), 0);
}

TEST_P(DailyBackupKinds, TheThreadBacksUpWithoutTheCallerWaiting)
{
    ServerTestDb db(GetParam());
    QTemporaryDir folder;
    // Written by the test while the backup's thread reads it, hence atomic. The clock lambda
    // refers to it and to start, so both are declared before the backup and outlive it.
    std::atomic<qint64> offsetMs{0};
    const QDateTime start = QDateTime::currentDateTime();
    // A clock that reaches the backup time once the test moves it on.
    KzDailyBackup backup(withSettings(db.config(), {{QStringLiteral("BackupPath"), folder.path() + QLatin1Char('/')}}),
                         db.dataFolder(), start.addSecs(60).time(), {},
                         [&] { return start.addMSecs(offsetMs.load()); });
    backup.start(10);
    // The backup time is 60 seconds after start, so a jump of 61 seconds puts the clock one second
    // past it.
    offsetMs = 61000;
    // Dated by the moved clock, not by start. A test begun at 23:59:30 has its backup time at
    // 00:00:30, and the file bears the next day's date.
    const QString file = KzDailyBackup::backupFileName(folder.path() + QLatin1Char('/'), start.addSecs(61).date());
    // Waits for at most about 20 seconds, 1000 steps of 20 ms, and leaves as soon as the file is
    // there.
    for (int i = 0; i < 1000 && !QFileInfo::exists(file); ++i)
        QThread::msleep(20);
    backup.stop();
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_P(DailyBackupKinds, AFailedBackupIsPostedToEveryAdministrator)
{
    ServerTestDb db(GetParam());
    // Two more administrators beside the built-in system user.
    for (int i = 1; i <= 2; ++i) {
        const QString user = newId();
        db.exec(QStringLiteral("insert into Users (User_ID, User_Name, Department) values (%1, %2, %3)")
                    .arg(db.p(1), db.p(2), db.p(3)),
                {user, QStringLiteral("管理员%1").arg(i), QStringLiteral("5E0C1A47-2B8D-4F3A-9C61-7D2E4B9F0A13")});
        // This row makes the user an administrator: it ties the user to the administrators group,
        // which stands in the module column. The row in Users alone would not do so.
        db.exec(QStringLiteral("insert into Right_UserRight (Right_UserRight_ID, User_ID, Right_Module_ID, "
                               "Right_UserRight_PassWord, Right_UserRight_IsForbid) values (%1, %2, %3, %4, 0)")
                    .arg(db.p(1), db.p(2), db.p(3), db.p(4)),
                {newId(), user, QString::fromLatin1(KzDailyBackup::kAdministratorsGroup), QStringLiteral("x")});
    }
    const qint64 administrators =
        db.count(QStringLiteral("select count(*) from Right_UserRight where Right_Module_ID = %1").arg(db.p(1)),
                 {QString::fromLatin1(KzDailyBackup::kAdministratorsGroup)});
    // The two users added above and the built-in one. The counts of 3 below rest on this.
    ASSERT_EQ(administrators, 3);

    QTemporaryDir folder;
    // The test does not create this folder, so the backup has nowhere to write.
    const QString missing = folder.path() + QStringLiteral("/no-such-folder/");
    QStringList shown;
    LogCapture log;
    KzDailyBackup backup(withSettings(db.config(), {{QStringLiteral("BackupPath"), missing}}), db.dataFolder(),
                         QTime(2, 0), [&](const QString &m) { shown << m; });
    // RunBackup reports a failure by returning false, with a message, a log line and a bulletin.
    // The later tests call writeBackup instead, from which the error reaches the caller.
    EXPECT_FALSE(backup.RunBackup(QDate(2026, 3, 1)));

    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("备份数据库失败："))) << shown.first().toStdString();
    // Log, message and bulletin carry the same text; the log puts its own words in front.
    EXPECT_TRUE(log.text().contains(QStringLiteral("每日备份失败：") + shown.first())) << log.text().toStdString();
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Bulletin where User_Name = %1 and Bulletin_Title = %2 "
                                      "and Bulletin_Text = %3")
                           .arg(db.p(1), db.p(2), db.p(3)),
                       {QStringLiteral("系统后台备份程序"), QStringLiteral("系统备份出错"), shown.first()}),
              1);
    // The join counts only list entries whose user holds the administrators group, unread ones at
    // that: one for each of the three.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Bulletin_List l join Bulletin b on b.Bulletin_ID = "
                                      "l.Bulletin_ID join Right_UserRight r on r.User_ID = l.User_ID and "
                                      "r.Right_Module_ID = %1 where l.Bulletin_List_Readed = 0")
                           .arg(db.p(1)),
                       {QString::fromLatin1(KzDailyBackup::kAdministratorsGroup)}),
              3);
    // Counted again without the join, so that an entry for a user who is no administrator would
    // show up as a fourth.
    EXPECT_EQ(db.count(QStringLiteral("select count(*) from Bulletin_List")), 3);
    EXPECT_TRUE(filesIn(folder.path()).isEmpty());
}

TEST(DailyBackup, AnUnreachableDatabaseIsLoggedOnly)
{
    QTemporaryDir folder;
    // Nothing is expected to listen on this port, so connecting fails. A bulletin needs the
    // database, which leaves the log as the place for the error.
    const KzServerConfig config =
        KzServerConfig::fromValues({{QStringLiteral("ServerName"), QStringLiteral("127.0.0.1:1")},
                                    {QStringLiteral("DBName"), QStringLiteral("kz_none")},
                                    {QStringLiteral("UserName"), QStringLiteral("nobody")},
                                    {QStringLiteral("BackupPath"), folder.path() + "/"}});
    QStringList shown;
    LogCapture log;
    KzDailyBackup backup(config, folder.path(), QTime(2, 0), [&](const QString &m) { shown << m; });
    EXPECT_FALSE(backup.RunBackup(QDate(2026, 3, 1)));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(log.text().contains(QStringLiteral("无法连接数据库"))) << log.text().toStdString();
    EXPECT_TRUE(filesIn(folder.path()).isEmpty());
}

namespace {

// A folder where writing soon fails for want of room: a tiny tmpfs filled up
// when the test may mount one (root), else a small file-size limit on this
// process and its children (the dump tool) for as long as it lives.
class FullFolder
{
public:
    // Prepares the means but takes no room yet, so that a test can still write its earlier files
    // before fill(). Those files must come after this constructor, because a mount hides what the
    // folder held before.
    explicit FullFolder(const QString &path) : m_path(path)
    {
        // Even root may be refused the mount, for example in a container; the file-size limit is
        // used then.
        if (::geteuid() == 0 && ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=256k") == 0) {
            m_mounted = true;
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &m_savedLimit);
        // By default this signal ends the process that writes past the limit. When it is ignored,
        // the write fails with an error instead, and an ignored signal stays ignored in programs
        // started from here.
        m_savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FullFolder()
    {
        // MNT_DETACH takes the mount out of the folder tree at once, even if a file in it is still
        // open.
        if (m_mounted) {
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
            return;
        }
        // The limit is lifted before the signal gets its old handler back, so that no write in
        // between can end the process.
        if (m_limited)
            ::setrlimit(RLIMIT_FSIZE, &m_savedLimit);
        std::signal(SIGXFSZ, m_savedSignal);
    }
    const char *how() const { return m_mounted ? "tmpfs of 256 KiB" : "RLIMIT_FSIZE of 8 KiB"; }
    // Takes the room left (after the fixture's files are written).
    void fill()
    {
        // On the tmpfs, 256 KiB hold at most 64 blocks of 4096 bytes, so the loop soon ends. The
        // flush is needed because QFile buffers: without it a write could seem to succeed although
        // no room is left.
        if (m_mounted) {
            QFile filler(m_path + QStringLiteral("/filler"));
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            return;
        }
        rlimit small = m_savedLimit;
        // The limit holds for each file, not for the folder: short test files still fit, while a
        // backup stops at 8192 bytes. Only the soft limit is lowered, since a process without
        // privileges could not raise the hard one again.
        small.rlim_cur = 8 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        m_limited = true;
    }

private:
    QString m_path;
    bool m_mounted = false;
    // Set only after the limit was really lowered, so the destructor does not touch a limit that
    // never changed.
    bool m_limited = false;
    // This and the saved handler are filled only when no tmpfs was mounted, and are used only in
    // that case.
    rlimit m_savedLimit{};
    void (*m_savedSignal)(int) = SIG_DFL;
};

} // namespace

TEST_P(DailyBackupKinds, ABackupFailingOnAFullFileSystemKeepsTheEarlierFile)
{
    ServerTestDb db(GetParam());
    QTemporaryDir folder;
    const QString path = folder.path() + QLatin1Char('/');
    const QString file = KzDailyBackup::backupFileName(path, QDate(2026, 3, 1));
    KzDailyBackup backup(withSettings(db.config(), {{QStringLiteral("BackupPath"), path}}), db.dataFolder(),
                         QTime(2, 0));
    // Has to stand before the files are written, or a mount would hide them. Declared after
    // folder, it is destroyed first, so the mount is gone when the temporary folder is removed.
    FullFolder full(folder.path());
    // The two ways fail at different points, so the test output records which one was used.
    RecordProperty("full_file_system", full.how());
    std::cout << "[ full file system: " << full.how() << " ]" << std::endl;
    writeFile(file, "the earlier backup of the day");
    writeFile(path + QStringLiteral("MoravelBackup_2026-02-28.bak"), "older");
    full.fill();

    const QString message = messageOf([&] { backup.writeBackup(file); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("备份数据库失败："))) << message.toStdString();
    // The earlier file bears the very name the failed run was to write, so its unchanged bytes
    // show that the run did not write over it.
    EXPECT_EQ(contentOf(file), QByteArray("the earlier backup of the day"));
    EXPECT_EQ(contentOf(path + QStringLiteral("MoravelBackup_2026-02-28.bak")), QByteArray("older"));
    QStringList left = filesIn(folder.path());
    // The filler exists only on the tmpfs; with the size limit this removes nothing.
    left.removeAll(QStringLiteral("filler"));
    EXPECT_EQ(left, (QStringList{"MoravelBackup_2026-02-28.bak", "MoravelBackup_2026-03-01.bak"}));
}

// TEST_P cases do not run until their suite is given its parameters, here the database kinds.
KZ_SERVER_KINDS(DailyBackupKinds);

namespace {

// The mode bits of a file as stat() reads them; -1 when it is missing.
int modeOf(const QString &file)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return -1;
    // The mask drops the file type and keeps the permission bits, so a regular file for its owner
    // alone gives 0600.
    return int(st.st_mode & 07777);
}

// A pg_dump on PATH that writes its archive's first bytes, says so and then
// waits for the test before it ends: a dump slow enough to be looked at.
class SlowFakeDump
{
public:
    // Puts its folder in front of PATH, so that its script is found before a real pg_dump. PATH is
    // saved first and restored by the destructor.
    SlowFakeDump() : m_savedPath(qgetenv("PATH"))
    {
        const QString script = m_bin.filePath(QStringLiteral("pg_dump"));
        QFile f(script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The script takes its output from the --file= argument: --file=/x/a.tmp sets out to
        // /x/a.tmp. It creates "started" only after the five bytes are written, so whoever sees
        // that file can count on them. The wait ends after 400 steps of 0.05 s, about 20 seconds,
        // so the script does not hang if the test never releases it.
        f.write("#!/bin/sh\n"
                "for a; do case \"$a\" in --file=*) out=\"${a#--file=}\";; esac; done\n"
                "printf 'PGDMP' >> \"$out\"\n"
                "touch \""
                + QFile::encodeName(started())
                + "\"\n"
                  "i=0\n"
                  "while [ ! -e \""
                + QFile::encodeName(released())
                + "\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
                  "exit 0\n");
        // Closed before it is run: the text must have left the buffer, and Linux refuses to
        // execute a file that is still open for writing.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_savedPath);
    }
    ~SlowFakeDump() { qputenv("PATH", m_savedPath); }
    QString started() const { return m_bin.filePath(QStringLiteral("started")); }
    QString released() const { return m_bin.filePath(QStringLiteral("released")); }
    bool waitStarted() const
    {
        // Gives up after about 10 seconds and returns false, which lets the test release the
        // script and join its thread even then.
        for (int i = 0; i < 1000 && !QFileInfo::exists(started()); ++i)
            QThread::msleep(10);
        return QFileInfo::exists(started());
    }
    // The file's existence is the signal, so it stays empty.
    void release() const { QFile(released()).open(QIODevice::WriteOnly); }

private:
    QTemporaryDir m_bin;
    QByteArray m_savedPath;
};

} // namespace

TEST(DailyBackup, TheDumpIsOwnerOnlyFromItsFirstByte)
{
    QTemporaryDir folder;
    QTemporaryDir dataFolder; // no KzData.kz: the PostgreSQL way
    const QString path = folder.path() + QLatin1Char('/');
    const KzServerConfig config =
        KzServerConfig::fromValues({{QStringLiteral("ServerName"), QStringLiteral("127.0.0.1:1")},
                                    {QStringLiteral("DBName"), QStringLiteral("kz_none")},
                                    {QStringLiteral("BackupPath"), path}});
    KzDailyBackup backup(config, dataFolder.path(), QTime(2, 0));
    // On the embedded way the fake pg_dump would not be called and the test would show nothing.
    ASSERT_FALSE(backup.embedded());
    const QString file = KzDailyBackup::backupFileName(path, QDate(2026, 3, 1));
    SlowFakeDump dump;
    QString failure;
    // writeBackup waits for the dump to end, so it runs on a thread of its own while the test
    // looks at the folder. The variable failure may be read only after the join.
    std::thread run([&] { failure = messageOf([&] { backup.writeBackup(file); }); });
    // From here to the join, results are only stored. An ASSERT that returned earlier would
    // destroy a thread not yet joined, which ends the whole process.
    const bool started = dump.waitStarted();
    // While the dump is being written: one temporary file, the owner's only.
    const QStringList during = filesIn(folder.path());
    // Stays -1 unless exactly one file is there, so a wrong count cannot pass as a correct mode.
    const int modeDuring = during.size() == 1 ? modeOf(folder.filePath(during.first())) : -1;
    // Released even when the script did not start in time; otherwise the join could wait for the
    // script's own limit.
    dump.release();
    run.join();
    ASSERT_TRUE(started);
    ASSERT_EQ(during.size(), 1) << during.join(u' ').toStdString();
    EXPECT_TRUE(during.first().endsWith(QStringLiteral(".tmp"))) << during.first().toStdString();
    EXPECT_EQ(modeDuring, 0600);
    EXPECT_EQ(failure, QString());
    // The temporary name is gone and the final one is in its place, still with mode 0600.
    EXPECT_EQ(filesIn(folder.path()), QStringList{QFileInfo(file).fileName()});
    EXPECT_EQ(modeOf(file), 0600);
    // Exactly the bytes the script wrote, which shows that its output became the backup.
    EXPECT_EQ(contentOf(file), QByteArray("PGDMP"));
}

// A run killed half way leaves its temporary copy (owner-only, as above) and,
// on the embedded database, SQLite's side files; the next start removes them
// and nothing else.
TEST(DailyBackup, WhatAKilledRunLeftIsRemovedAtTheNextStart)
{
    QTemporaryDir folder;
    // A prefix without a closing slash: the backup's files lie in the folder and begin with
    // "daily_", so the cleaning has to go by that beginning too.
    const QString path = folder.path() + QStringLiteral("/daily_");
    const QStringList leftovers = {
        "daily_MoravelBackup_2026-03-01.bak.0a1b2c3d.tmp", "daily_MoravelBackup_2026-03-01.bak.0a1b2c3d.tmp-journal",
        "daily_MoravelBackup_2026-03-02.bak.ffee0011.tmp-wal", "daily_MoravelBackup_2026-03-02.bak.ffee0011.tmp-shm"};
    // Each of these misses a mark of a leftover: the first is a finished backup, the second lacks
    // the prefix, the third has neither prefix nor backup name, and the fourth has no part between
    // .bak and .tmp.
    const QStringList kept = {"daily_MoravelBackup_2026-02-28.bak", "MoravelBackup_2026-03-01.bak.0a1b2c3d.tmp",
                              "notes.tmp", "daily_MoravelBackup_2026-03-01.bak.tmp"};
    for (const QString &name : leftovers + kept)
        writeFile(folder.filePath(name), "x");
    // The clock stands at 01:00, before the backup time of 02:00, so no backup falls due and only
    // the cleaning can change the folder.
    KzDailyBackup backup(KzServerConfig::fromValues({{QStringLiteral("BackupPath"), path}}), folder.path(), QTime(2, 0),
                         {}, [] { return at("2026-03-03 01:00:00.000"); });
    backup.start(10);
    backup.stop();
    QStringList expected = kept;
    // filesIn returns its names sorted, so the expected list needs the same order.
    expected.sort();
    EXPECT_EQ(filesIn(folder.path()), expected);
}

// A copy that fails half way (the file-size limit reached while SQLite has
// spilled pages to the copy) leaves nothing: no copy, no "-journal".
TEST(DailyBackup, AnEmbeddedCopyFailingHalfWayLeavesNoSideFile)
{
    ServerTestDb db(TKzDBType::Jet);
    // Larger than SQLite's page cache, so the copy writes before it commits.
    const QString filler = QString(2000, u'备');
    // The recursive select makes 1000 rows with distinct IDs. The character takes three bytes in
    // UTF-8, so each text has 6000 bytes and all of them about 6 MB, well over the limit set
    // below.
    db.exec(QStringLiteral("insert into Bulletin (Bulletin_ID, Bulletin_Text) with recursive s(i) as (select 1 union "
                           "all select i + 1 from s where i < 1000) select 'filler-' || i, %1 from s")
                .arg(db.p(1)),
            {filler});
    QTemporaryDir folder;
    const QString path = folder.path() + QLatin1Char('/');
    const QString file = KzDailyBackup::backupFileName(path, QDate(2026, 3, 1));
    writeFile(file, "the earlier backup of the day");
    KzDailyBackup backup(withSettings(db.config(), {{QStringLiteral("BackupPath"), path}}), db.dataFolder(),
                         QTime(2, 0));
    // The test is about SQLite's side files, so it must be on the embedded way.
    ASSERT_TRUE(backup.embedded());

    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Ignored for the same reason as in FullFolder: the write has to fail with an error, not end
    // the test process.
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // With 1 MiB against about 6 MB of data, the copy gets under way and then fails in the middle.
    small.rlim_cur = 1024 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The message is only kept here and checked further down, because the limit holds for the
    // test's own writes as well and has to be lifted first.
    const QString message = messageOf([&] { backup.writeBackup(file); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);

    EXPECT_TRUE(message.startsWith(QStringLiteral("备份数据库失败："))) << message.toStdString();
    // The earlier backup is the only file left, so this one comparison rules out both a temporary
    // copy and a journal.
    EXPECT_EQ(filesIn(folder.path()), QStringList{QFileInfo(file).fileName()});
    EXPECT_EQ(contentOf(file), QByteArray("the earlier backup of the day"));
}
