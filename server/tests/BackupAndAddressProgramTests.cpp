/*
 * Runs the built server as a child process and judges it by its exit code, its output and the
 * files it leaves. A test copies a database into a temporary data folder, stores the settings
 * there and only then starts the process. The second test also plays the address service itself,
 * so its event loop has to keep turning while the child works.
 */
#include "common/engine/KzDatabaseCreator.h"
#include "common/settings/KzServerConfig.h"
#include "server/KzDailyBackup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "common/testsupport/BuildPaths.h"
#include "common/testsupport/ServerProgramSupport.h"
#include "server/tests/ServerTestDb.h"

// The daily backup and the address report as the built KzAppServer starts them.
namespace {

// Owns the child process and its folders. The destructor's body runs before the members go, so the
// process has ended by the time its folders are removed.
struct Daemon
{
    QTemporaryDir data;
    QTemporaryDir runtime; // the single-instance lock's folder
    QProcess process;

    QString file(const QString &name) const { return QDir(data.path()).filePath(name); }

    // Writes the settings into the data folder; call it before start(). A QHash has no fixed
    // order, so no value may rely on being stored after another.
    void configure(const QHash<QString, QString> &values) const
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            KzServerConfig::store(file(QStringLiteral("ServerConfig.kz")), it.key(), it.value(), nullptr);
    }

    void start()
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // A runtime folder of its own keeps the lock apart from a server already running for this
        // user or from a test running alongside.
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // Taken out so that the surrounding session has no say: the data folder comes from
        // --data-dir, and no display is on offer.
        for (const char *name : {"KZ_DATA_DIR", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            e.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(e);
        // Error output joins standard output, so one readAll() holds the messages of both.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(kzAppServerPath(), {QStringLiteral("--data-dir"), data.path(), QStringLiteral("--daemon")});
        ASSERT_TRUE(process.waitForStarted());
    }

    ~Daemon()
    {
        if (process.state() != QProcess::NotRunning) {
            // Asks for an orderly end first and kills only after 20 seconds. The last wait
            // collects a killed process, and returns at once if it has already finished.
            process.terminate();
            if (!process.waitForFinished(20000))
                process.kill();
            process.waitForFinished();
        }
    }
};

} // namespace

TEST(BackupProgram, ABackupTimeThatIsNoTimeStopsTheStart)
{
    Daemon daemon;
    kzCopyServerSqliteFile(daemon.file(QStringLiteral("KzData.kz")));
    // The other settings are usable ones, so that BackupTime is what stops the start.
    daemon.configure({{"Port", QString::number(kzFreeLoopbackPort())},
                      {"PoolSize", "1"},
                      {"Protocol", "TCP"},
                      {"BackupTime", "daily"}});
    daemon.start();
    ASSERT_TRUE(daemon.process.waitForFinished(30000));
    EXPECT_EQ(daemon.process.exitCode(), 1);
    const QString out = QString::fromUtf8(daemon.process.readAll());
    EXPECT_TRUE(out.contains(QStringLiteral("BackupTime"))) << out.toStdString();
}

TEST(BackupProgram, TheRunningServerBacksUpAndReportsItsAddress)
{
    // The address service of the test, answering on this thread's event loop.
    QTcpServer service;
    ASSERT_TRUE(service.listen(QHostAddress::LocalHost));
    QStringList requests;
    QObject::connect(&service, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = service.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &requests] {
                // peek() leaves the bytes in the socket until the headers are complete, so no
                // buffer is needed. The property prevents a second answer if more bytes follow.
                if (!socket->property("done").toBool() && socket->peek(65536).contains("\r\n\r\n")) {
                    socket->setProperty("done", true);
                    const QByteArray head = socket->readAll();
                    const QByteArray target = head.left(head.indexOf("\r\n")).split(' ').value(1);
                    requests << QString::fromLatin1(target);
                    const QByteArray body =
                        target.startsWith("/GetIP.aspx") ? "rsl:203.0.113.9:rsl" : "rsl:result:true:rsl";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size())
                                  + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });

    Daemon daemon;
    QTemporaryDir backups;
    kzCopyServerSqliteFile(daemon.file(QStringLiteral("KzData.kz")));
    // A backup time some seconds ahead: the server passes it while the test waits.
    const QDateTime backupMoment = QDateTime::currentDateTime().addSecs(6);
    daemon.configure({{"Port", QString::number(kzFreeLoopbackPort())},
                      {"PoolSize", "1"},
                      {"Protocol", "TCP"},
                      {"BackupTime", backupMoment.time().toString(QStringLiteral("HH:mm:ss"))},
                      {"BackupPath", backups.path() + QStringLiteral("/")},
                      {"UseTransferService", "true"},
                      {"TransferServiceHost", QStringLiteral("http://127.0.0.1:%1/").arg(service.serverPort())},
                      {"CommonUserName", "acct"}});
    daemon.start();
    // The date is taken from the backup moment, not from now: begun at 23:59:57, the moment is
    // 00:00:03 of the next day, and the file bears that day's date.
    const QString file = KzDailyBackup::backupFileName(backups.path() + QStringLiteral("/"), backupMoment.date());
    // Waiting this way keeps the event loop turning, so the address service can answer in the
    // meantime.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(file); }, 30000))
        << QString::fromUtf8(daemon.process.readAll()).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests.size() >= 2; }, 30000));
    // Later checks may add requests, so only the first two are compared. No password is
    // configured, hence the empty pw.
    EXPECT_EQ(
        requests.mid(0, 2),
        (QStringList{QStringLiteral("/GetIP.aspx"), QStringLiteral("/CSTransferService.aspx?ot=update&un=acct&pw=")}));
    daemon.process.terminate();
    // Once the process has ended, its output is complete and can be searched.
    ASSERT_TRUE(daemon.process.waitForFinished(20000));
    const QString out = QString::fromUtf8(daemon.process.readAll());
    EXPECT_TRUE(out.contains(QStringLiteral("已成功更新服务器的IP地址"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("每日备份已完成"))) << out.toStdString();
    // The request's path must not be in the output, as the account would stand next to it.
    EXPECT_FALSE(out.contains(QStringLiteral("CSTransferService"))) << out.toStdString();
}
