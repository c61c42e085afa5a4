// KzClient: the CRM client. Start-up: the data folder and its first-run
// files, the single-instance guard, the data-access module (which opens the
// road in the client's mode), then the login dialog and the main window.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLockFile>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "client/admin/AdminModule.h"
#include "client/communication/CommunicationModule.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_Connection.h"
#include "client/core/DM_CustomField.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientFiles.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomersModule.h"
#include "client/faces/KzFormRegistry.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/frame/KzClientBridge.h"
#include "client/frame/KzFormOpener.h"
#include "client/frame/KzPlaceholderServices.h"
#include "client/frame/KzScriptRunner.h"
#include "client/frame/Login.h"
#include "client/frame/Main.h"
#include "client/kit/KzDocumentFiles.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/office/OfficeModule.h"
#include "client/orders/OrdersModule.h"
#include "client/partners/PartnersModule.h"
#include "client/pipeline/PipelineModule.h"
#include "client/products/ProductsModule.h"
#include "client/report/ReportModule.h"
#include "client/search/SearchModule.h"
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

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer started;
    started.start();
    kzPinLocalTimeZone();
    kzTuneHeap();
    // Storing a setting needs no screen.
    bool settingOnly = false;
    for (int i = 1; i < argc; ++i)
        settingOnly = settingOnly || std::strcmp(argv[i], "--set-config") == 0;
    std::unique_ptr<QCoreApplication> app;
    if (settingOnly)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<KzApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("KzClient"));
    // Message boxes are titled with the product's caption, from the first one.
    QGuiApplication::setApplicationDisplayName(TDM_CustomFieldForm::productCaption());
    // Chinese whatever the system's locale says.
    kzInstallChineseLocale();

    if (!settingOnly) {
        kzInstallWidgetServices();
        // Every window's icon, and the name that ties the windows to the
        // installed kzcrm.desktop.
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/kz/icons/kzcrm.png")));
        QGuiApplication::setDesktopFileName(QStringLiteral("kzcrm"));
    }
    KzFormatSettings::applyProgramDefaults();

    if (!KzDataFolder::setFromArguments(QCoreApplication::arguments())) {
        KzClientMessages::showError(kzUiText(QStringLiteral("KzClient_DataDirMissingFolder")));
        return 2;
    }
    const QString dataFolder = KzDataFolder::path();

    // "--set-config NAME": stores the value read from the standard input as a
    // row of UserConfig.kz (account passwords sealed) and ends.
    const QStringList args = QCoreApplication::arguments();
    const qsizetype setConfig = args.indexOf(QStringLiteral("--set-config"));
    if (setConfig > 0) {
        if (setConfig + 1 >= args.size()) {
            std::fputs("--set-config NAME: the value is read from the standard input\n", stderr);
            return 2;
        }
        std::string line;
        std::getline(std::cin, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        try {
            const QString userConfig = QDir(dataFolder).filePath(QString::fromLatin1(kzUserConfigFileName));
            if (!QDir().mkpath(dataFolder))
                throw KzError(kzUiText(QStringLiteral("KzClientFiles_CannotCreateDataFolder"))
                                  .replace(QLatin1String("%s"), dataFolder));
            if (!QFileInfo::exists(userConfig))
                kzCreateUserConfig(userConfig);
            kzStoreUserConfig(dataFolder, args.at(setConfig + 1), QString::fromStdString(line));
            if (const QStringList ignored = kzIgnoredServerSettings(dataFolder); !ignored.isEmpty())
                std::fputs((localDatabaseWinsText(dataFolder, ignored) + QLatin1Char('\n')).toUtf8().constData(),
                           stderr);
        } catch (const KzError &e) {
            std::fputs((e.message() + QLatin1Char('\n')).toUtf8().constData(), stderr);
            return 1;
        }
        return 0;
    }

    // One client per user session; a second start ends silently.
    const std::unique_ptr<QLockFile> instanceLock(kzAcquireClientInstanceLock());
    if (!instanceLock)
        return 0;

    // What the program needs in its data folder: the folder itself, writable,
    // and UserConfig.kz (made on the first run with the single-user database).
    try {
        if (kzPrepareClientDataFolder(dataFolder))
            qInfo("KzClient: first run, created the files of %s", qUtf8Printable(dataFolder));
    } catch (const KzError &e) {
        KzClientMessages::showError(e.message());
        return 1;
    }
    // What a crashed run left in the temporary folder (documents it showed).
    kzEmptyClientTempFolder(dataFolder);
    QString problem;
    if (!TDM_DataAccessForm::CheckFile(dataFolder, &problem)) {
        KzClientMessages::showError(problem);
        return 1;
    }
    // Server settings beside the single-user database are not used: say so
    // rather than start quietly on the local file.
    if (const QStringList ignored = kzIgnoredServerSettings(dataFolder); !ignored.isEmpty()) {
        const QString text = localDatabaseWinsText(dataFolder, ignored);
        qWarning("KzClient: %s", qUtf8Printable(text));
        KzClientMessages::showInformation(text);
    }

    std::unique_ptr<TDM_DataAccessForm> dataAccess;
    try {
        dataAccess = std::make_unique<TDM_DataAccessForm>(dataFolder);
    } catch (const KzError &e) {
        KzClientMessages::showError(e.message());
        return 1;
    } catch (const std::exception &e) {
        // Whatever stopped the start is shown, never a crash without a word.
        KzClientMessages::showError(QString::fromLocal8Bit(e.what()));
        return 1;
    }
    if (!dataAccess->roadOpen()) {
        // The connection module already said why.
        dataAccess->ConnectionForm()->CloseNet();
        return 1;
    }

    qInfo("KzClient: connected (mode %d)", dataAccess->ConnectionForm()->Version);

    // "--script FILE": the steps of a scripted run.
    std::unique_ptr<KzScriptRunner> script;
    const qsizetype scriptArg = args.indexOf(QStringLiteral("--script"));
    if (scriptArg > 0) {
        QStringList lines;
        QString why;
        if (scriptArg + 1 >= args.size() || !KzScriptRunner::readFile(args.at(scriptArg + 1), &lines, &why)) {
            std::fputs(("script: error " + (why.isEmpty() ? QStringLiteral("--script needs a file") : why) + "\n")
                           .toUtf8()
                           .constData(),
                       stdout);
            dataAccess->ConnectionForm()->CloseNet();
            return KzScriptRunner::kErrorExitCode;
        }
        KzScriptRunner::quietPlatformWarnings();
        script = std::make_unique<KzScriptRunner>(lines, started);
        script->mainForm = [] { return MainForm; };
    }
    kzInstallClientServicesUI();
    kzInstallPlaceholderServices();

    // The modules, one line each.
    kzRegisterCustomersModule();
    kzRegisterProductsModule();
    kzRegisterOrdersModule();
    kzRegisterPipelineModule();
    kzRegisterPartnersModule();
    kzRegisterOfficeModule();
    kzRegisterAdminModule();
    kzRegisterCommunicationModule();
    kzRegisterSearchModule();
    // The print modules behind the editors' print menus.
    kzRegisterReportModule();
    // A data module one module reaches in another by name must exist: a
    // misspelt or missing one stops the start here, with its name, instead
    // of quietly finding nothing later.
    if (const QStringList unknown = kzFormRegistry().unknownDataModules(); !unknown.isEmpty()) {
        const QString text =
            kzUiText(QStringLiteral("KzClient_UnknownDataModule")).replace(QLatin1String("%s"), unknown.join(u'、'));
        qCritical("KzClient: %s", qUtf8Printable(text));
        KzClientMessages::showError(text);
        dataAccess->ConnectionForm()->CloseNet();
        return 1;
    }

    // The login dialog; Cancel at start ends the program.
    KzClientLoginTarget loginTarget;
    TLoginForm::setTarget(&loginTarget);
    if (script)
        script->start();
    const bool loginShown = runLoginDialog();
    if (script && script->failed()) {
        delete DM_ClientForm;
        dataAccess->ConnectionForm()->CloseNet();
        return KzScriptRunner::kErrorExitCode;
    }
    if (!loginShown || !DM_ClientForm) {
        dataAccess->ConnectionForm()->CloseNet();
        return loginShown ? 0 : 1;
    }

    // The main window.
    KzClientFrameSession session;
    int exitCode = 0;
    {
        TMainForm *mainForm = CreateForm<TMainForm>(&session);
        DM_ClientForm->MainForm = mainForm;
        mainForm->showLoginDialog = [] { runLoginDialog(); };
        KzScriptRunner *runner = script.get();
        mainForm->restartProgram = [&instanceLock, runner] {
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
        KzMainWindowServices::setRestartProgram([mainForm] {
            mainForm->Exited = true;
            mainForm->restartProgram();
        });
        if (runner) {
            // A scripted run tells the addresses it would open instead of
            // starting the desktop's browser.
            mainForm->openUrl = [runner](const QString &url) { runner->print(QStringLiteral("script: open ") + url); };
            const auto printOpen = [runner](const QUrl &url) {
                runner->print(QStringLiteral("script: open ") + url.toString());
                return true;
            };
            KzDocumentFiles::setOpener(printOpen);
            TKzWebBrowser::setLinkOpener(printOpen);
        }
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
        mainForm->onFirstWindowsOpened = [runner] {
            if (runner)
                runner->mainWindowShown();
        };
        QApplication::setQuitOnLastWindowClosed(false);
        QObject::connect(
            mainForm, &TMainForm::closedForGood, qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        mainForm->showMaximized();
        exitCode = QCoreApplication::exec();
        kzFreeForm(mainForm);
        KzMainWindowServices::setExitedSource({});
        KzMainWindowServices::setCommandClick({});
        KzMainWindowServices::setCommandShown({});
        KzMainWindowServices::setCheckMailTimer({});
        KzMainWindowServices::setRunDialog({});
        KzMainWindowServices::setOpenWindow({});
        KzMainWindowServices::setShowMainWindow({});
        KzMainWindowServices::setRestartProgram({});
    }
    delete DM_ClientForm;
    dataAccess->ConnectionForm()->CloseNet();
    if (script && script->failed())
        return KzScriptRunner::kErrorExitCode;
    return exitCode;
}
