// Backup and restore of a main database holding 100,000 customers, as the
// backup dialog makes them, against the plain tools alone:
//  - PostgreSQL: our backup (pg_dump -Fc through kzPgDump) against pg_dump
//    -Fc; our restore (the table of contents read and vetted, then
//    pg_restore of exactly the vetted entries) against pg_restore of the
//    whole dump with the same flags;
//  - SQLite: our backup (the online backup into a new owner-only file)
//    against the sqlite3 shell's .backup; our restore (the file vetted: the
//    integrity check and its objects, then the copy over the live file)
//    against the shell's .backup from the backup file over the live one.
// Each figure is the median of interleaved pairs (ours, plain, ours, ...) in
// one run; the ratio is ours / plain. The machine's load is printed.
//
// Run: scripts/with-postgres.sh build/bench/bench_backup (KZ_BACKUP_ROUNDS:
// pairs per figure, default 5). Prints the figures; nothing is asserted.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "ClientTestSupport.h"
#include "bench/bench_machine.h"
#include "client/core/KzLocalBackup.h"
#include "common/testsupport/TestDatabases.h"
#include "common/types/KzError.h"
#include "common/util/KzDatabaseAdmin.h"

namespace {

constexpr int kCustomers = 100000;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

void run(const QString &program, const QStringList &args, const QProcessEnvironment &env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw KzError(program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError()));
}

void fill(const TestMainDb &db)
{
    db.exec(QStringLiteral("insert into Customers (Cust_ID, Cust_Name, User_ID) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                           "select 'C-' || i, '客户' || i, 'U-1' from n")
                .arg(kCustomers));
}

void report(const char *what, const std::vector<double> &ours, const std::vector<double> &plain)
{
    const double o = median(ours);
    const double p = median(plain);
    std::printf("%-28s ours %9.1f ms   plain %9.1f ms   ratio %.2f\n", what, o, p, p > 0 ? o / p : 0.0);
}

void benchPostgres(int rounds, const QString &folder)
{
    const TestPgServer server = TestPgServer::fromEnvironment();
    TestMainDb db(TKzDBType::ADO, folder);
    fill(db);
    KzPgRestoreTarget target;
    target.host = server.host;
    target.port = server.port;
    target.user = server.user;
    target.password = server.password;
    target.database = db.name();
    target.toolFolder = server.binDir;
    const QString tool = [&](const QString &name) {
        return server.binDir.isEmpty() ? QStandardPaths::findExecutable(name) : QDir(server.binDir).filePath(name);
    }(QStringLiteral("pg_dump"));
    const QString restoreTool = server.binDir.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("pg_restore"))
                                                        : QDir(server.binDir).filePath(QStringLiteral("pg_restore"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), server.password);
    const QString conn = server.connectionString(db.name());

    std::vector<double> oursDump, plainDump, oursRestore, plainRestore;
    QString lastDump;
    for (int r = 0; r < rounds; ++r) {
        const QString ours = QDir(folder).filePath(QStringLiteral("ours%1.dump").arg(r));
        const QString plain = QDir(folder).filePath(QStringLiteral("plain%1.dump").arg(r));
        oursDump.push_back(timed([&] { kzPgDump(target, ours); }));
        plainDump.push_back(timed([&] {
            run(tool, {QStringLiteral("-Fc"), QStringLiteral("--dbname=") + conn, QStringLiteral("-f"), plain}, env);
        }));
        lastDump = ours;
    }
    for (int r = 0; r < rounds; ++r) {
        oursRestore.push_back(timed([&] {
            const QString vetted = kzVettedPgRestoreList(target, lastDump);
            QTemporaryFile list;
            if (!list.open())
                throw KzError(QStringLiteral("no list file"));
            list.write(vetted.toUtf8());
            list.flush();
            RestoreDatabase(target, lastDump, list.fileName());
        }));
        plainRestore.push_back(timed([&] {
            run(restoreTool,
                {QStringLiteral("--no-password"), QStringLiteral("--dbname=") + conn, QStringLiteral("--clean"),
                 QStringLiteral("--if-exists"), QStringLiteral("--no-owner"), QStringLiteral("--single-transaction"),
                 QStringLiteral("--exit-on-error"), QStringLiteral("--"), lastDump},
                env);
        }));
    }
    report("PostgreSQL backup", oursDump, plainDump);
    report("PostgreSQL restore", oursRestore, plainRestore);
}

void benchSqlite(int rounds, const QString &folder)
{
    TestMainDb db(TKzDBType::Jet, folder);
    fill(db);
    const QString live = db.name();
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        std::printf("SQLite: no sqlite3 shell, skipped\n");
        return;
    }
    std::vector<double> oursBackup, plainBackup, oursRestore, plainRestore;
    QString lastBackup;
    for (int r = 0; r < rounds; ++r) {
        const QString ours = QDir(folder).filePath(QStringLiteral("ours%1.bak").arg(r));
        const QString plain = QDir(folder).filePath(QStringLiteral("plain%1.bak").arg(r));
        oursBackup.push_back(timed([&] { kzSqliteBackup(live, ours); }));
        plainBackup.push_back(timed([&] { run(shell, {live, QStringLiteral(".backup '%1'").arg(plain)}); }));
        lastBackup = ours;
    }
    for (int r = 0; r < rounds; ++r) {
        oursRestore.push_back(timed([&] {
            if (!kzIsSqliteMainDatabase(lastBackup))
                throw KzError(QStringLiteral("the backup was refused"));
            kzReplaceSqliteFile(lastBackup, live);
        }));
        plainRestore.push_back(timed([&] { run(shell, {lastBackup, QStringLiteral(".backup '%1'").arg(live)}); }));
    }
    std::vector<double> vetting;
    for (int r = 0; r < rounds; ++r)
        vetting.push_back(timed([&] { kzIsSqliteMainDatabase(lastBackup); }));
    report("SQLite backup", oursBackup, plainBackup);
    report("SQLite restore", oursRestore, plainRestore);
    report("SQLite restore: vetting", vetting, plainRestore);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const char *roundsText = std::getenv("KZ_BACKUP_ROUNDS");
    const int rounds = roundsText && *roundsText ? std::max(1, std::atoi(roundsText)) : 5;
    std::printf("Backup and restore of %d customers, median of %d interleaved pairs\n", kCustomers, rounds);
    try {
        QTemporaryDir folder;
        benchSqlite(rounds, folder.path());
        if (TestPgServer::available())
            benchPostgres(rounds, folder.path());
        else
            std::printf("PostgreSQL: no test cluster (run through scripts/with-postgres.sh), skipped\n");
    } catch (const KzError &e) {
        std::fprintf(stderr, "bench_backup: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    kzPrintLoadAverage();
    return 0;
}
