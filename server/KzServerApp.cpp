/*
 * Starts the server program and runs its one-off commands. run parses the arguments, picks a GUI
 * or a console application, prepares the data folder and the log, and then hands over to one
 * action. The Run action goes to serve, which loads the settings, takes the instance lock, starts
 * the backup, the signal handling and the runtime in that order, and stays in the event loop until
 * a quit or a signal. Exit codes are 0 for success, 1 for a failure and 2 for a bad command line.
 */
#include "server/KzServerApp.h"

#include "common/engine/KzDatabaseCreator.h"
#include "common/engine/TKzDataBase.h"
#include "common/protocol/SocketDispatcher.h"
#include "common/settings/KzSecretBox.h"
#include "common/settings/KzServerConfig.h"
#include "common/types/KzError.h"
#include "common/util/KzDataFolder.h"
#include "common/util/KzFormatSettings.h"
#include "server/KzAddressReporter.h"
#include "server/KzDailyBackup.h"
#include "server/KzHeapTrimmer.h"
#include "server/KzServerCommandLine.h"
#include "server/KzServerRuntime.h"
#include "server/KzServerTray.h"
#include "server/KzServiceInstaller.h"
#include "server/KzUdpSessionRows.h"
#include "server/TKzPoolerManager.h"
#include "server/TSocketForm.h"
#include "server/TUDPServerConnection.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QMutex>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace KzServerApp {

namespace {

// Null until installLog opens the file, and it stays null if that fails; the log then goes to
// stderr alone.
QFile *g_logFile = nullptr;
QMutex g_logMutex;

// Qt calls this from whichever thread logs. The line is built before the lock and written whole
// under it, so lines from two threads do not mix. Both outputs are flushed each time, because Qt
// ends the process after a fatal message.
void logHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const char *level = "info";
    switch (type) {
    case QtDebugMsg: level = "debug"; break;
    case QtInfoMsg: level = "info"; break;
    case QtWarningMsg: level = "warning"; break;
    case QtCriticalMsg: level = "error"; break;
    case QtFatalMsg: level = "fatal"; break;
    }
    const QByteArray line = QStringLiteral("%1 [%2] %3\n")
                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                     QLatin1String(level), message)
                                .toUtf8();
    QMutexLocker lock(&g_logMutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    if (g_logFile) {
        g_logFile->write(line);
        g_logFile->flush();
    }
}

void installLog(const QString &dataFolder)
{
    // Static because g_logFile points to it for the rest of the run. The pointer is set before the
    // handler is installed, so the handler never runs against a file still being opened.
    static QFile file;
    file.setFileName(QDir(dataFolder).filePath(QStringLiteral("KzAppServer.log")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        g_logFile = &file;
    qInstallMessageHandler(logHandler);
}

// Errors reach the log always, and a message box when a desktop is there.
void reportError(bool gui, const QString &caption, const QString &text)
{
    qCritical().noquote() << text;
    // A message box needs a QApplication, and run creates one only when gui is true. The call
    // waits until the user closes the box.
    if (gui)
        QMessageBox::critical(nullptr, caption, text);
}

// Command results go to stdout as UTF-8, while the log and the prompts use stderr, so a script can
// capture the result alone.
void printOut(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// One line from stdin, without echo when it is a terminal.
QString readSecretLine(const QString &prompt, bool hide)
{
    // With piped input no prompt is shown and the terminal is left alone, so scripts can feed the
    // value.
    const bool tty = ::isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        std::fputs(prompt.toUtf8().constData(), stderr);
        std::fflush(stderr);
        if (hide && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios quiet = saved;
            // Only the echo bit is cleared, so line editing still works while the user types.
            quiet.c_lflag &= ~tcflag_t(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        }
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty && hide) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The Enter key was not echoed either, so the cursor is moved to the next line here.
        std::fputs("\n", stderr);
    }
    // getline removes the LF but not the CR of a CR LF line end, which would otherwise become part
    // of the password or value.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromUtf8(line.data(), qsizetype(line.size()));
}

// The command line wins over KZ_SYSTEMD_UNIT_DIR, and that over the default folder. An empty
// variable counts as not set.
QString unitDirOf(const KzServerCommandLine &cl)
{
    if (!cl.unitDir.isEmpty())
        return cl.unitDir;
    const QString env = qEnvironmentVariable("KZ_SYSTEMD_UNIT_DIR");
    return env.isEmpty() ? KzServiceInstaller::defaultUnitDir() : env;
}

int install(const KzServerCommandLine &cl, const QString &dataFolder)
{
    const QString dir = unitDirOf(cl);
    const QString path = KzServiceInstaller::install(dir, QCoreApplication::applicationFilePath(), dataFolder);
    // The trailing space belongs to the text: %2 stands directly before the systemctl verb, giving
    // "systemctl --user daemon-reload" for a user folder and "systemctl daemon-reload" for a
    // system one.
    const QString user = KzServiceInstaller::isSystemDir(dir) ? QString() : QStringLiteral("--user ");
    printOut(
        QStringLiteral(
            "已写入服务文件 %1\n启用并启动服务：systemctl %2daemon-reload && systemctl %2enable --now KzAppServer\n")
            .arg(path, user));
    return 0;
}

int uninstall(const KzServerCommandLine &cl)
{
    const QString dir = unitDirOf(cl);
    const QString user = KzServiceInstaller::isSystemDir(dir) ? QString() : QStringLiteral("--user ");
    // A service file that is not there is reported but still returns 0, so running the command
    // twice does not fail.
    if (!KzServiceInstaller::uninstall(dir)) {
        printOut(QStringLiteral("服务文件不存在：%1\n").arg(QDir(dir).filePath(KzServiceInstaller::unitFileName())));
        return 0;
    }
    printOut(
        QStringLiteral(
            "已删除服务文件。请停止服务并重新加载：systemctl %1disable --now KzAppServer; systemctl %1daemon-reload\n")
            .arg(user));
    return 0;
}

int createDatabase(const KzServerCommandLine &cl, const QString &dataFolder)
{
    QString password;
    // A variable that is set but empty is taken as it stands and does not lead to the prompt.
    if (qEnvironmentVariableIsSet("KZ_SYSTEM_PASSWORD"))
        password = qEnvironmentVariable("KZ_SYSTEM_PASSWORD");
    else
        password = readSecretLine(QStringLiteral("系统管理员密码: "), true);
    // The embedded database needs only the data folder; the settings file is read further down,
    // for the server database alone.
    if (cl.sqlite) {
        const QString path = TKzPoolerManager::embeddedDatabasePath(dataFolder);
        kzCreateDatabase(TKzDBType::Jet, path, password);
        printOut(QStringLiteral("已创建数据库 %1\n").arg(path));
        return 0;
    }
    const KzServerConfig config = KzServerConfig::loadFromFolder(dataFolder);
    const QString conn = kzServerPgConnectionString(config);
    kzCreateDatabase(TKzDBType::ADO, conn, password);
    printOut(QStringLiteral("已创建数据库 %1\n").arg(config.GetServerConfig(QStringLiteral("DBName"))));
    return 0;
}

int setConfig(const KzServerCommandLine &cl, const QString &dataFolder)
{
    // A secret is typed without echo and stored with the key box from the data folder; other
    // settings are stored with a null box, and no key file is opened for them.
    const bool secret = KzServerConfig::isSecretName(cl.configName);
    const QString value = readSecretLine(QStringLiteral("%1 的值: ").arg(cl.configName), secret);
    std::optional<KzSecretBox> box;
    if (secret)
        box = KzSecretBox::openOrCreate(KzServerConfig::keyFilePathIn(dataFolder));
    KzServerConfig::store(KzServerConfig::filePathIn(dataFolder), cl.configName, value, box ? &*box : nullptr);
    // Prints the name alone, so a secret value does not show up in the output.
    printOut(QStringLiteral("已保存配置项 %1\n").arg(cl.configName));
    return 0;
}

// SIGTERM and SIGINT end the event loop, so sessions roll back and close.
int g_signalPipe[2] = {-1, -1};

// A signal handler may call only async-signal-safe functions. write is one and
// QCoreApplication::exit is not, so the handler sends a byte and the event loop does the rest.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

void quitOnSignals(QCoreApplication &app)
{
    // The sockets must exist before the handlers are installed, since onSignal writes to them. If
    // they cannot be made, the signals keep their former action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char c;
        // Takes the byte out again; left unread, it would keep the notifier firing.
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &c, 1);
        qInfo("KzAppServer stops on a signal");
        // exit(), not quit(): a desktop's quit first closes the windows, and the
        // server window asks before it drops connected clients; a stop from the
        // system has nobody to answer that.
        app.exit(0);
    });
    struct sigaction sa
    {
    };
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // Lets interrupted system calls that support it resume, so other threads do not see them fail
    // because a signal came in.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

// The daily backup, when BackupTime is set; KzError when it is not a time.
std::unique_ptr<KzDailyBackup> startDailyBackup(const KzServerConfig &config, const QString &dataFolder, bool gui)
{
    const std::optional<QTime> backupTime = KzDailyBackup::backupTimeOf(config);
    // A missing time is allowed and gives no backup object. A malformed one throws, and serve then
    // refuses to start.
    if (!backupTime) {
        qWarning("BackupTime is not set: no daily backup");
        return nullptr;
    }
    // Stays empty without a desktop, as there is no one to show a box to.
    KzDailyBackup::Notify notify;
    if (gui) {
        // The box is the main thread's; the backup thread goes on at once.
        notify = [](const QString &message) {
            QMetaObject::invokeMethod(
                qApp,
                [message] {
                    auto *box = new QMessageBox(QMessageBox::Critical, kAppTitle, message);
                    // Nobody keeps a pointer to the box, so it deletes itself when closed. It is
                    // not modal, so the server window stays usable while it is open.
                    box->setAttribute(Qt::WA_DeleteOnClose);
                    box->setModal(false);
                    box->show();
                },
                Qt::QueuedConnection);
        };
    }
    auto backup = std::make_unique<KzDailyBackup>(config, dataFolder, *backupTime, std::move(notify));
    backup->start();
    const QString backupPath = config.GetServerConfig(QStringLiteral("BackupPath"));
    // The logged path is today's file name, as a sample of where the backups go.
    qInfo().noquote() << QStringLiteral("Daily backup at %1 into %2")
                             .arg(backupTime->toString(QStringLiteral("HH:mm:ss")),
                                  KzDailyBackup::backupFileName(backupPath, QDate::currentDate()));
    if (backupPath.isEmpty())
        qWarning("BackupPath is empty: the daily backup is written to the working folder");
    return backup;
}

// The public-address report, when UseTransferService is on for the TCP road;
// the account is read again from the settings file at each check.
std::unique_ptr<KzAddressReporter> startAddressReporter(const KzServerConfig &config, const QString &dataFolder)
{
    if (!KzAddressReporter::wanted(config))
        return nullptr;
    // The callback outlives this function, so it captures copies. If the settings file cannot be
    // read at a check, the account from the settings loaded at start is used.
    auto reporter = std::make_unique<KzAddressReporter>([config, dataFolder] {
        try {
            return KzAddressReportAccount::fromConfig(KzServerConfig::loadFromFolder(dataFolder));
        } catch (const KzError &) {
            return KzAddressReportAccount::fromConfig(config);
        }
    });
    reporter->start();
    return reporter;
}

// The order of the locals matters: they are destroyed in reverse, so the window and the reporter
// go before the runtime, and the instance lock is released last, when the runtime and the backup
// are gone.
int serve(QCoreApplication &app, bool gui, const QString &dataFolder)
{
    KzServerConfig config;
    // Errors are caught here and not left to run, because run reports without a message box and a
    // desktop user would see nothing.
    try {
        config = KzServerConfig::loadFromFolder(dataFolder);
    } catch (const KzError &e) {
        reportError(gui, QStringLiteral("错误"), e.message());
        return 1;
    }

    // Taken before the backup and the runtime, so a second server gives up without having started
    // either.
    std::unique_ptr<QLockFile> lock(acquireInstanceLock());
    if (!lock) {
        reportError(gui, kAppTitle, kAlreadyRunning);
        return 1;
    }

    std::unique_ptr<KzDailyBackup> backup;
    try {
        backup = startDailyBackup(config, dataFolder, gui);
    } catch (const KzError &e) {
        reportError(gui, kAppTitle, e.message());
        return 1;
    }

    // Before the start: a stop requested while the server starts (it may
    // already listen) still ends it cleanly once the event loop runs.
    quitOnSignals(app);
    KzServerRuntime runtime(config, dataFolder);
    try {
        runtime.start();
    } catch (const KzError &e) {
        reportError(gui, kAppTitle, e.message());
        return 1;
    }
    // Starts only once the runtime is up, so a server that failed to start reports no address.
    std::unique_ptr<KzAddressReporter> addressReporter = startAddressReporter(config, dataFolder);
    // What a burst of clients took goes back to the system when it is over.
    KzHeapTrimmer heapTrimmer;

    if (!gui)
        return app.exec();

    // Closing the server window must not end the server; quitting goes through the tray or the
    // handler below.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(kzServerIcon());
    TSocketForm form;
    // Each listener may be null, and the window then follows only the one that exists.
    if (TUDPServerConnection *udp = runtime.udpListener())
        kzFollowUdpSessions(form, udp);
    if (TSocketDispatcher *dispatcher = runtime.dispatcher())
        form.follow(dispatcher);
    if (addressReporter) {
        // The signal announces later changes only, so the present status is set by hand first.
        form.Label1()->setText(addressReporter->statusText());
        QObject::connect(addressReporter.get(), &KzAddressReporter::statusChanged, form.Label1(), &QLabel::setText);
    }
    KzServerTray tray(&form, false);
    QObject::connect(&tray, &KzServerTray::quitRequested, &app, &QCoreApplication::quit);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray.show();
    } else {
        // Without a notification area the window is the only way to reach the program.
        qInfo("No system tray: showing the server window");
        // Closing the dialog only hides it here, so without a tray the program would run on out of
        // reach. Either closeQuery agrees and the program quits, or the window comes back.
        QObject::connect(&form, &QDialog::finished, &app, [&form, &app] {
            if (form.closeQuery(true))
                app.quit();
            else
                form.show();
        });
        form.show();
    }
    return app.exec();
}

} // namespace

// Returns the held lock, which the caller owns and must keep for as long as the server runs, or
// null when another process holds it. The path does not depend on the data folder, so two servers
// with different data folders still exclude each other when they share this directory.
QLockFile *acquireInstanceLock()
{
    // The runtime location can be empty, for example for a service without a login session; the
    // temp folder then takes its place.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    auto lock = std::make_unique<QLockFile>(QDir(dir).filePath(QLatin1String(kInstanceName)));
    // A lock left by a process that died is taken over; a live holder keeps it.
    lock->setStaleLockTime(0);
    // Zero means no waiting: a second start fails at once.
    if (!lock->tryLock(0))
        return nullptr;
    return lock.release();
}

// Only asks whether the variables are set, not whether a display answers. QT_QPA_PLATFORM counts
// too, so a platform chosen by hand, such as offscreen, gets the GUI path.
bool hasDesktop()
{
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsSet("DISPLAY")
        || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

int run(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Parsed before the application object exists because the result decides its type: a
    // QApplication aborts when it finds no display, so commands and daemons get a
    // QCoreApplication.
    const KzServerCommandLine cl = KzServerCommandLine::parse(args);
    const bool gui = cl.error.isEmpty() && cl.action == KzServerCommandLine::Action::Run && !cl.daemon && hasDesktop();

    std::unique_ptr<QCoreApplication> app;
    if (gui)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KzAppServer"));
    KzFormatSettings::applyProgramDefaults();

    // Leaves before the data folder is created or the log opened, so a mistyped command leaves no
    // files behind.
    if (!cl.error.isEmpty()) {
        std::fputs((cl.error + QLatin1Char('\n') + KzServerCommandLine::usage()).toUtf8().constData(), stderr);
        return 2;
    }
    // Must come before path() is read, or dataFolder would not reflect the folder given on the
    // command line.
    KzDataFolder::setPath(cl.dataDir);
    const QString dataFolder = KzDataFolder::path();
    if (!KzDataFolder::ensureExists()) {
        // Written straight to stderr, since the log file belongs in the folder that could not be
        // made.
        std::fputs(QStringLiteral("无法创建数据目录 %1\n").arg(dataFolder).toUtf8().constData(), stderr);
        return 1;
    }
    installLog(dataFolder);

    try {
        switch (cl.action) {
        case KzServerCommandLine::Action::Install: return install(cl, dataFolder);
        case KzServerCommandLine::Action::Uninstall: return uninstall(cl);
        case KzServerCommandLine::Action::CreateDb: return createDatabase(cl, dataFolder);
        case KzServerCommandLine::Action::SetConfig: return setConfig(cl, dataFolder);
        case KzServerCommandLine::Action::Run: return serve(*app, gui, dataFolder);
        }
    } catch (const KzError &e) {
        // No message box: serve shows its own start errors, and the other actions run from a
        // terminal.
        reportError(false, kAppTitle, e.message());
        return 1;
    }
    return 0;
}

} // namespace KzServerApp
