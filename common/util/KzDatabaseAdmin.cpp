#include "common/util/KzDatabaseAdmin.h"

#include "common/types/KzError.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

namespace {

// A libpq connection-string value in single quotes, so that no value can add
// keywords of its own.
QString quotedConnValue(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

QString connectionString(const KzPgRestoreTarget &target)
{
    QStringList parts;
    parts << QStringLiteral("dbname=") + quotedConnValue(target.database);
    if (!target.host.isEmpty())
        parts << QStringLiteral("host=") + quotedConnValue(target.host);
    if (target.port > 0)
        parts << QStringLiteral("port=") + quotedConnValue(QString::number(target.port));
    if (!target.user.isEmpty())
        parts << QStringLiteral("user=") + quotedConnValue(target.user);
    return parts.join(QLatin1Char(' '));
}

QString restoreTool(const KzPgRestoreTarget &target)
{
    if (!target.toolFolder.isEmpty())
        return QDir(target.toolFolder).filePath(QStringLiteral("pg_restore"));
    return QStandardPaths::findExecutable(QStringLiteral("pg_restore"));
}

} // namespace

void RestoreDatabase(const KzPgRestoreTarget &target, const QString &backupFile)
{
    const QString prefix = QStringLiteral("恢复数据库失败：");
    if (target.database.isEmpty())
        throw KzError(prefix + QStringLiteral("未指定数据库名称"));
    const QFileInfo backup(backupFile);
    if (!backup.isFile())
        throw KzError(prefix + QStringLiteral("备份文件“%1”不存在").arg(backupFile));
    const QString tool = restoreTool(target);
    if (tool.isEmpty() || !QFileInfo(tool).isExecutable())
        throw KzError(prefix + QStringLiteral("找不到 pg_restore 程序"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("PGPASSWORD"));
    if (!target.password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), target.password);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProgram(tool);
    process.setArguments({QStringLiteral("--clean"), QStringLiteral("--if-exists"),
                          QStringLiteral("--no-owner"), QStringLiteral("--single-transaction"),
                          QStringLiteral("--exit-on-error"), QStringLiteral("--no-password"),
                          QStringLiteral("--dbname=") + connectionString(target),
                          QStringLiteral("--"), backup.absoluteFilePath()});
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw KzError(prefix + process.errorString());
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw KzError(prefix + (errors.isEmpty() ? process.errorString() : errors));
}
