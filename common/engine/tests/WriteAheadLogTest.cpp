#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/engine/KzSqliteBackup.h"
#include "common/engine/TKzDataBase.h"
#include "common/types/KzError.h"

namespace {

QString pragma(TKzDataBase &db, const char *name)
{
    return db.query(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))).rows.value(0).value(0).toString();
}

// A child process that saves one row per commit, as a user pressing OK
// does, and writes each row's number to `reportFd` once its commit returned.
[[noreturn]] void saveUntilKilled(const QString &file, int firstId, int reportFd)
{
    try {
        TKzDataBase db(KzDialect::SQLite);
        db.ConnectDB(file);
        for (int id = firstId;; ++id) {
            db.BeginTrans();
            db.exec(QStringLiteral("insert into Saved (Saved_ID, Saved_Text) values (?1, ?2)"),
                    {id, QStringLiteral("第%1行").arg(id).repeated(20)});
            db.exec(QStringLiteral("update Saved_Count set Saved_Count = Saved_Count + 1"));
            db.CommitTrans();
            const int n = id;
            if (::write(reportFd, &n, sizeof n) != sizeof n)
                ::_exit(2);
        }
    } catch (const KzError &e) {
        std::fprintf(stderr, "saver: %s\n", e.message().toUtf8().constData());
    }
    ::_exit(1);
}

// Reads the numbers the child reported: until `wanted` are read (0: until
// the pipe ends). False when the child stopped reporting.
bool readReports(int fd, QList<int> *reported, int wanted)
{
    while (wanted == 0 || reported->size() < wanted) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            return false;
        int n = 0;
        const ssize_t got = ::read(fd, &n, sizeof n);
        if (got == 0)
            return wanted == 0;
        if (got != sizeof n)
            return false;
        reported->append(n);
    }
    return true;
}

} // namespace

// The embedded files commit through the write-ahead log with a full sync at
// every commit (FULL: a commit that returned survives even a power cut).
TEST(WriteAheadLog, EmbeddedFilesUseTheLogWithFullSyncs)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KzData.kz"));
    {
        // A new, empty file is left as it is by the first connection.
        TKzDataBase made(KzDialect::SQLite);
        made.ConnectDB(file, nullptr, true);
        EXPECT_EQ(QFileInfo(file).size(), 0);
        made.exec(QStringLiteral("create table T (A integer)"));
    }
    {
        TKzDataBase db(KzDialect::SQLite);
        db.ConnectDB(file);
        EXPECT_EQ(pragma(db, "journal_mode"), QStringLiteral("wal"));
        EXPECT_EQ(pragma(db, "synchronous"), QStringLiteral("2"));
        // A second connection of the same process sees committed rows.
        TKzDataBase other(KzDialect::SQLite);
        other.ConnectDB(file);
        EXPECT_EQ(pragma(other, "synchronous"), QStringLiteral("2"));
        db.exec(QStringLiteral("insert into T values (1)"));
        EXPECT_EQ(other.query(QStringLiteral("select count(*) from T")).rows.value(0).value(0).toInt(), 1);
    }
    // Closed: the log is folded into the file and removed.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
    // A backup of it is one file in the rollback mode.
    const QString copy = dir.filePath(QStringLiteral("copy.bak"));
    kzSqliteOnlineBackup(file, copy);
    QFile header(copy);
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QByteArray bytes = header.read(20);
    EXPECT_EQ(int(bytes.at(18)), 1) << "write version: legacy (rollback journal)";
    for (const char *side : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(copy + QLatin1String(side))) << side;
}

// kill -9 during saves, three times over: every row whose commit returned is
// there, the count row agrees with the rows, and the file checks out.
TEST(WriteAheadLog, AProcessKilledDuringSavesLosesNoCommittedRow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("KzData.kz"));
    {
        TKzDataBase db(KzDialect::SQLite);
        db.ConnectDB(file, nullptr, true);
        db.exec(QStringLiteral("create table Saved (Saved_ID integer primary key, Saved_Text text)"));
        db.exec(QStringLiteral("create table Saved_Count (Saved_Count integer)"));
        db.exec(QStringLiteral("insert into Saved_Count values (0)"));
    }
    QList<int> committed;
    int nextId = 1;
    for (const int killAfter : {25, 7, 40}) {
        SCOPED_TRACE(killAfter);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            saveUntilKilled(file, nextId, fds[1]);
        }
        ::close(fds[1]);
        QList<int> reported;
        const bool running = readReports(fds[0], &reported, killAfter);
        // Killed in the middle of whatever it does now (most likely a commit).
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        readReports(fds[0], &reported, 0); // what it reported before it died
        ::close(fds[0]);
        ASSERT_TRUE(running) << "the saver stopped on its own";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        committed += reported;

        TKzDataBase db(KzDialect::SQLite);
        db.ConnectDB(file);
        EXPECT_EQ(pragma(db, "integrity_check"), QStringLiteral("ok"));
        const KzDataPacket rows = db.query(QStringLiteral("select Saved_ID from Saved order by Saved_ID"));
        QList<int> stored;
        for (const KzRow &row : rows.rows)
            stored << row.value(0).toInt();
        for (const int id : std::as_const(committed))
            EXPECT_TRUE(stored.contains(id)) << "row " << id << " was committed and is lost";
        // At most the one commit that had not been reported yet goes beyond.
        EXPECT_LE(stored.size(), committed.size() + 1);
        EXPECT_EQ(db.query(QStringLiteral("select Saved_Count from Saved_Count")).rows.value(0).value(0).toInt(),
                  stored.size())
            << "each commit whole or not at all";
        nextId = stored.isEmpty() ? 1 : stored.last() + 1;
        committed = stored;
    }
}
