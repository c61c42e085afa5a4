/*
 * Runs PostgreSQL client tools as child processes and turns their failures into KzError.
 * kzRunPgTool connects to a database and leaves the tool's standard output unread; RestoreDatabase
 * goes through it. pgRestoreOutput only reads a dump file and returns the standard output, which
 * serves the listing and table-data functions. Both block the calling thread, with no time limit,
 * until the tool exits.
 */
#include "common/util/KzDatabaseAdmin.h"

#include "common/types/KzError.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Unset fields are left out rather than sent empty, so libpq applies its own defaults for them.
// Database "kz" with port 5433 and nothing else gives dbname='kz' port='5433'.
QString connectionString(const KzPgRestoreTarget &target)
{
    QStringList parts;
    parts << QStringLiteral("dbname=") + kzQuotedConnValue(target.database);
    if (!target.host.isEmpty())
        parts << QStringLiteral("host=") + kzQuotedConnValue(target.host);
    if (target.port > 0)
        parts << QStringLiteral("port=") + kzQuotedConnValue(QString::number(target.port));
    if (!target.user.isEmpty())
        parts << QStringLiteral("user=") + kzQuotedConnValue(target.user);
    return parts.join(QLatin1Char(' '));
}

} // namespace

QString kzQuotedConnValue(const QString &value)
{
    QString escaped = value;
    // Backslashes must be doubled before quotes are escaped; the other way round would double the
    // backslash that the quote's own escape adds. The value a'b becomes 'a\'b'.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

void kzRunPgTool(const KzPgRestoreTarget &target, const QString &toolName, const QStringList &arguments,
                 const QString &errorPrefix)
{
    const QString tool = target.toolFolder.isEmpty() ? QStandardPaths::findExecutable(toolName)
                                                     : QDir(target.toolFolder).filePath(toolName);
    if (tool.isEmpty() || !QFileInfo(tool).isExecutable())
        throw KzError(errorPrefix + QStringLiteral("找不到 %1 程序").arg(toolName));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited PGPASSWORD is dropped first, so a target without a password does not pick up
    // the one this program was started with.
    environment.remove(QStringLiteral("PGPASSWORD"));
    if (!target.password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), target.password);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(tool);
    // --no-password makes the tool fail instead of prompting, which matters because the wait below
    // never times out. The connection comes before the caller's arguments since those may end in
    // "--" and a file name, after which nothing is read as an option.
    process.setArguments(
        QStringList{QStringLiteral("--no-password"), QStringLiteral("--dbname=") + connectionString(target)}
        + arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw KzError(errorPrefix + process.errorString());
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    // An exit code means something only after a normal exit, so a crash is tested separately. A
    // tool that dies without writing to standard error is reported with QProcess's own text.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw KzError(errorPrefix + (errors.isEmpty() ? process.errorString() : errors));
}

void RestoreDatabase(const KzPgRestoreTarget &target, const QString &backupFile, const QString &listFile)
{
    const QString prefix = QStringLiteral("恢复数据库失败：");
    if (target.database.isEmpty())
        throw KzError(prefix + QStringLiteral("未指定数据库名称"));
    const QFileInfo backup(backupFile);
    if (!backup.isFile())
        throw KzError(prefix + QStringLiteral("备份文件“%1”不存在").arg(backupFile));
    // --if-exists lets --clean work on a database that lacks some of the objects; otherwise the
    // first missing one would be an error and undo the whole transaction. --no-owner leaves the
    // restored objects to the connecting account, so the roles named in the dump need not exist.
    QStringList arguments{QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                          QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error")};
    if (!listFile.isEmpty())
        arguments << QStringLiteral("--no-privileges") << QStringLiteral("--use-list=") + listFile;
    arguments << QStringLiteral("--") << backup.absoluteFilePath();
    kzRunPgTool(target, QStringLiteral("pg_restore"), arguments, prefix);
}

namespace {

// pg_restore writing a script of the dump to its standard output, without
// connecting; KzError with `prefix` and the tool's message when it fails.
QString pgRestoreOutput(const KzPgRestoreTarget &target, const QString &backupFile, const QStringList &arguments,
                        const QString &prefix)
{
    const QString tool = target.toolFolder.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("pg_restore"))
                                                     : QDir(target.toolFolder).filePath(QStringLiteral("pg_restore"));
    if (tool.isEmpty() || !QFileInfo(tool).isExecutable())
        throw KzError(prefix + QStringLiteral("找不到 pg_restore 程序"));
    QProcess process;
    process.setProgram(tool);
    process.setArguments(arguments + QStringList{QStringLiteral("--"), QFileInfo(backupFile).absoluteFilePath()});
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw KzError(prefix + process.errorString());
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw KzError(prefix + (errors.isEmpty() ? process.errorString() : errors));
    // The whole output is collected in memory before it is decoded, so the cost grows with the
    // size of the tables asked for.
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString kzPgRestoreList(const KzPgRestoreTarget &target, const QString &backupFile)
{
    return pgRestoreOutput(target, backupFile, {QStringLiteral("--list")}, QStringLiteral("读取备份文件目录失败："));
}

QString kzPgRestoreTableData(const KzPgRestoreTarget &target, const QString &backupFile, const QString &table)
{
    return kzPgRestoreTablesData(target, backupFile, {table});
}

QString kzPgRestoreTablesData(const KzPgRestoreTarget &target, const QString &backupFile, const QStringList &tables)
{
    // Repeated --table options add up, so one run covers all the names. An empty list adds no
    // filter and therefore yields the data of every table in schema public.
    QStringList arguments{QStringLiteral("--data-only"), QStringLiteral("--schema=public")};
    for (const QString &table : tables)
        arguments << QStringLiteral("--table=") + table;
    // "-" names standard output explicitly; current pg_restore refuses to write a script when
    // given neither a database nor an output file.
    arguments << QStringLiteral("--file=-");
    return pgRestoreOutput(target, backupFile, arguments, QStringLiteral("读取备份文件数据失败："));
}
