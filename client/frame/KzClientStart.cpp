#include "client/frame/KzClientStart.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLockFile>
#include <QProcess>
#include <QUrl>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "client/core/DM_Client.h"
#include "client/core/DM_Connection.h"
#include "client/core/DM_CustomField.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzBesidePasswordCheck.h"
#include "client/core/KzClientFiles.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzFormRegistry.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/frame/KzClientBridge.h"
#include "client/frame/KzEarlyInstanceLock.h"
#include "client/frame/KzFormOpener.h"
#include "client/frame/KzPlaceholderServices.h"
#include "client/frame/KzScriptRunner.h"
#include "client/frame/KzStartAccessibility.h"
#include "client/frame/KzStartWarmUp.h"
#include "client/frame/Login.h"
#include "client/frame/Main.h"
#include "client/kit/KzDocumentFiles.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzWebBrowser.h"
#include "client/widgets/KzWidgetServices.h"
#include "client/widgets/KzWindowTabStrip.h"
#include "common/types/KzError.h"
#include "common/types/KzHeapSetup.h"
#include "common/types/KzProcessSetup.h"
#include "common/util/KzDataFolder.h"
#include "common/util/KzFormatSettings.h"

namespace {

constexpr std::size_t kStartHeapBytes = 12u << 20;

// Shows the login dialog modally and frees it. False when it could not be
// made (the error was shown).
bool runLoginDialog()
{
    TLoginForm *login = nullptr;
    try {
        login = CreateForm<TLoginForm>(nullptr);
    } catch (const KzError &e) {
        KzClientMessages::showError(e.message());
        return false;
    }
    login->exec();
    kzFreeForm(login);
    return true;
}

QString localDatabaseWinsText(const QString &dataFolder, const QStringList &ignored)
{
    return kzUiText(QStringLiteral("KzClient_LocalDatabaseWins"))
        .arg(ignored.join(QStringLiteral(", ")),
             QDir::toNativeSeparators(QDir(dataFolder).filePath(QString::fromLatin1(kzLocalDatabaseFileName))));
}

void printTo(FILE *stream, const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stream);
}

// The main window's services for the modules, cleared when the window is
// gone so that nothing reaches a freed window.
class KzMainWindowServicesScope
{
public:
    KzMainWindowServicesScope() = default;
    KzMainWindowServicesScope(const KzMainWindowServicesScope &) = delete;
    KzMainWindowServicesScope &operator=(const KzMainWindowServicesScope &) = delete;
    ~KzMainWindowServicesScope()
    {
        KzMainWindowServices::setExitedSource({});
        KzMainWindowServices::setCommandClick({});
        KzMainWindowServices::setCommandShown({});
        KzMainWindowServices::setCheckMailTimer({});
        KzMainWindowServices::setRunDialog({});
        KzMainWindowServices::setOpenWindow({});
        KzMainWindowServices::setShowMainWindow({});
        KzMainWindowServices::setRestartProgram({});
    }
};

void setMainWindowServices(TMainForm *mainForm)
{
    KzMainWindowServices::setRestartProgram([mainForm] {
        mainForm->Exited = true;
        mainForm->restartProgram();
    });
    KzMainWindowServices::setExitedSource([mainForm] { return mainForm->Exited; });
    KzMainWindowServices::setCommandClick([mainForm](int tag) { mainForm->ItemClick(tag); });
    KzMainWindowServices::setCommandShown([mainForm](int tag) { return mainForm->commandVisible(tag); });
    KzMainWindowServices::setCheckMailTimer([mainForm] { mainForm->CheckMailTimer(); });
    KzMainWindowServices::setRunDialog(
        [mainForm](const QString &className, const KzMainWindowServices::DialogSetupFn &setup) {
            KzFormOpener::runDialog(className, mainForm, setup);
        });
    KzMainWindowServices::setOpenWindow([mainForm](const QString &className) -> QWidget * {
        return KzFormOpener::openWindow(className, mainForm).form.data();
    });
    KzMainWindowServices::setShowMainWindow([mainForm] {
        mainForm->showMaximized();
        mainForm->raise();
        mainForm->activateWindow();
        if (mainForm->TabStrip)
            mainForm->TabStrip->update();
    });
}

// A scripted run tells the addresses it would open instead of starting the
// desktop's browser.
void printOpenedAddresses(TMainForm *mainForm, KzScriptRunner *runner)
{
    mainForm->openUrl = [runner](const QString &url) { runner->print(QStringLiteral("script: open ") + url); };
    const auto printOpen = [runner](const QUrl &url) {
        runner->print(QStringLiteral("script: open ") + url.toString());
        return true;
    };
    KzDocumentFiles::setOpener(printOpen);
    TKzWebBrowser::setLinkOpener(printOpen);
}

} // namespace

KzClientStart::KzClientStart()
{
    m_started.start();
    kzPinLocalTimeZone();
    kzTuneHeap();
}

KzClientStart::~KzClientStart() = default;

void KzClientStart::makeApplication(int &argc, char **argv)
{
    // Storing a setting needs no screen.
    for (int i = 1; i < argc; ++i)
        m_settingOnly = m_settingOnly || std::strcmp(argv[i], "--set-config") == 0;
    // Beside the making of the application: the heap every start fills (some
    // 14 MB up to the main window over the network, 19 MB on the single-user
    // database) mapped in at once.
    if (!m_settingOnly)
        m_heapPrefault = kzPrefaultHeap(kStartHeapBytes);
    if (m_settingOnly)
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    else
        m_app = std::make_unique<KzApplication>(argc, argv);
    // The accessibility bridge and its bus connection, which may change the
    // environment for a moment: before the warm-up's thread can read it.
    if (!m_settingOnly) {
        kzStartAccessibility();
        // The single-instance lock's sync to disk, beside the rest of the start.
        m_instanceLockAttempt = std::make_unique<KzEarlyInstanceLock>();
    }
    // Only once the application is made: the first thread that makes a Qt
    // object becomes Qt's main thread, and the warm-up reads its data through
    // QFile. A warm-up that won that race left the application on a thread
    // that ends, and the heap was corrupted when the program quit.
    if (!m_settingOnly)
        m_warmUp = std::make_unique<KzStartWarmUp>();
    QCoreApplication::setApplicationName(QStringLiteral("KzClient"));
    // Message boxes are titled with the product's caption, from the first one.
    QGuiApplication::setApplicationDisplayName(TDM_CustomFieldForm::productCaption());
    // Chinese whatever the system's locale says.
    kzInstallChineseLocale();

    if (!m_settingOnly) {
        kzInstallWidgetServices();
        // Every window's icon, and the name that ties the windows to the
        // installed kzcrm.desktop.
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/kz/icons/kzcrm.png")));
        QGuiApplication::setDesktopFileName(QStringLiteral("kzcrm"));
    }
    KzFormatSettings::applyProgramDefaults();
    m_args = QCoreApplication::arguments();
}

std::optional<int> KzClientStart::openDataFolder()
{
    if (!KzDataFolder::setFromArguments(m_args)) {
        KzClientMessages::showError(kzUiText(QStringLiteral("KzClient_DataDirMissingFolder")));
        return 2;
    }
    m_dataFolder = KzDataFolder::path();
    if (m_warmUp)
        m_warmUp->setLocalEngine(kzHasLocalDatabase(m_dataFolder));
    return std::nullopt;
}

std::optional<int> KzClientStart::runSetConfig()
{
    const qsizetype setConfig = m_args.indexOf(QStringLiteral("--set-config"));
    if (setConfig <= 0)
        return std::nullopt;
    if (setConfig + 1 >= m_args.size()) {
        std::fputs("--set-config NAME: the value is read from the standard input\n", stderr);
        return 2;
    }
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    try {
        const QString userConfig = QDir(m_dataFolder).filePath(QString::fromLatin1(kzUserConfigFileName));
        if (!QDir().mkpath(m_dataFolder))
            throw KzError(kzUiText(QStringLiteral("KzClientFiles_CannotCreateDataFolder"))
                              .replace(QLatin1String("%s"), m_dataFolder));
        if (!QFileInfo::exists(userConfig))
            kzCreateUserConfig(userConfig);
        kzStoreUserConfig(m_dataFolder, m_args.at(setConfig + 1), QString::fromStdString(line));
        if (const QStringList ignored = kzIgnoredServerSettings(m_dataFolder); !ignored.isEmpty())
            printTo(stderr, localDatabaseWinsText(m_dataFolder, ignored));
    } catch (const KzError &e) {
        printTo(stderr, e.message());
        return 1;
    }
    return 0;
}

std::optional<int> KzClientStart::openClient()
{
    // One client per user session; a second start ends silently.
    m_instanceLock = m_instanceLockAttempt ? m_instanceLockAttempt->take()
                                           : std::unique_ptr<QLockFile>(kzAcquireClientInstanceLock());
    if (!m_instanceLock)
        return 0;
    if (const auto end = prepareDataFolder())
        return end;
    if (const auto end = openDataAccess())
        return end;
    qInfo("KzClient: connected (mode %d)", m_dataAccess->ConnectionForm()->Version);
    if (const auto end = readScript())
        return end;
    kzInstallClientServicesUI();
    kzInstallPlaceholderServices();
    // The login's password check in process leaves the main thread free for
    // what the main window will need whoever logs in.
    kzSetWorkBesidePasswordCheck([] { TMainForm::PrepareNavIcons(); });
    return std::nullopt;
}

std::optional<int> KzClientStart::prepareDataFolder()
{
    // What the program needs in its data folder: the folder itself, writable,
    // and UserConfig.kz (made on the first run with the single-user database).
    try {
        if (kzPrepareClientDataFolder(m_dataFolder))
            qInfo("KzClient: first run, created the files of %s", qUtf8Printable(m_dataFolder));
    } catch (const KzError &e) {
        KzClientMessages::showError(e.message());
        return 1;
    }
    // What a crashed run left in the temporary folder (documents it showed).
    kzEmptyClientTempFolder(m_dataFolder);
    QString problem;
    if (!TDM_DataAccessForm::CheckFile(m_dataFolder, &problem)) {
        KzClientMessages::showError(problem);
        return 1;
    }
    // Server settings beside the single-user database are not used: say so
    // rather than start quietly on the local file.
    if (const QStringList ignored = kzIgnoredServerSettings(m_dataFolder); !ignored.isEmpty()) {
        const QString text = localDatabaseWinsText(m_dataFolder, ignored);
        qWarning("KzClient: %s", qUtf8Printable(text));
        KzClientMessages::showInformation(text);
    }
    return std::nullopt;
}

std::optional<int> KzClientStart::openDataAccess()
{
    try {
        m_dataAccess = std::make_unique<TDM_DataAccessForm>(m_dataFolder);
    } catch (const KzError &e) {
        KzClientMessages::showError(e.message());
        return 1;
    } catch (const std::exception &e) {
        // Whatever stopped the start is shown, never a crash without a word.
        KzClientMessages::showError(QString::fromLocal8Bit(e.what()));
        return 1;
    }
    if (!m_dataAccess->roadOpen()) {
        // The connection module already said why.
        return closeRoad(1);
    }
    return std::nullopt;
}

std::optional<int> KzClientStart::readScript()
{
    // "--script FILE": the steps of a scripted run.
    const qsizetype scriptArg = m_args.indexOf(QStringLiteral("--script"));
    if (scriptArg <= 0)
        return std::nullopt;
    QStringList lines;
    QString why;
    if (scriptArg + 1 >= m_args.size() || !KzScriptRunner::readFile(m_args.at(scriptArg + 1), &lines, &why)) {
        printTo(stdout,
                QStringLiteral("script: error ") + (why.isEmpty() ? QStringLiteral("--script needs a file") : why));
        return closeRoad(KzScriptRunner::kErrorExitCode);
    }
    KzScriptRunner::quietPlatformWarnings();
    m_script = std::make_unique<KzScriptRunner>(lines, m_started);
    m_script->mainForm = [] { return MainForm; };
    return std::nullopt;
}

int KzClientStart::run()
{
    if (const auto end = checkDataModules())
        return *end;
    if (const auto end = runLogin())
        return *end;
    const int exitCode = runMainWindow();
    delete DM_ClientForm;
    return closeRoad(m_script && m_script->failed() ? KzScriptRunner::kErrorExitCode : exitCode);
}

std::optional<int> KzClientStart::checkDataModules()
{
    // A data module one module reaches in another by name must exist: a
    // misspelt or missing one stops the start here, with its name, instead
    // of quietly finding nothing later.
    const QStringList unknown = kzFormRegistry().unknownDataModules();
    if (unknown.isEmpty())
        return std::nullopt;
    const QString text =
        kzUiText(QStringLiteral("KzClient_UnknownDataModule")).replace(QLatin1String("%s"), unknown.join(u'、'));
    qCritical("KzClient: %s", qUtf8Printable(text));
    KzClientMessages::showError(text);
    return closeRoad(1);
}

std::optional<int> KzClientStart::runLogin()
{
    // The login dialog; Cancel at start ends the program.
    TLoginForm::setTarget(&m_loginTarget);
    if (m_script)
        m_script->start();
    const bool loginShown = runLoginDialog();
    if (m_script && m_script->failed()) {
        delete DM_ClientForm;
        return closeRoad(KzScriptRunner::kErrorExitCode);
    }
    if (!loginShown || !DM_ClientForm)
        return closeRoad(loginShown ? 0 : 1);
    return std::nullopt;
}

int KzClientStart::runMainWindow()
{
    KzClientFrameSession session;
    TMainForm *mainForm = CreateForm<TMainForm>(&session);
    DM_ClientForm->MainForm = mainForm;
    const KzMainWindowServicesScope services;
    wireMainWindow(mainForm);
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(
        mainForm, &TMainForm::closedForGood, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    mainForm->showMaximized();
    const int exitCode = QCoreApplication::exec();
    kzFreeForm(mainForm);
    return exitCode;
}

void KzClientStart::wireMainWindow(TMainForm *mainForm)
{
    mainForm->showLoginDialog = [] { runLoginDialog(); };
    // The server dropped the user's proof: he logs in again (or as another user).
    DM_DataAccessForm->onProofLost = [mainForm] { mainForm->switchUsers(); };
    KzScriptRunner *runner = m_script.get();
    QLockFile *instanceLock = m_instanceLock.get();
    mainForm->restartProgram = [instanceLock, runner] {
        // A scripted run ends instead: its steps would run again.
        if (runner) {
            runner->print(QStringLiteral("script: restart"));
            QCoreApplication::exit(0);
            return;
        }
        // The new process takes the instance lock: free it first.
        instanceLock->unlock();
        QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
        QCoreApplication::exit(0);
    };
    setMainWindowServices(mainForm);
    if (runner)
        printOpenedAddresses(mainForm, runner);
    mainForm->onFirstWindowsOpened = [runner] {
        if (runner)
            runner->mainWindowShown();
    };
}

int KzClientStart::closeRoad(int exitCode)
{
    m_dataAccess->ConnectionForm()->CloseNet();
    return exitCode;
}
